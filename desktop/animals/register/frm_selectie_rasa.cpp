/*
 * Edits the breed mix of one animal row in a dialog of four combo and percentage pairs. Setup from
 * a data set reads the row's fields, fills the pairs and remembers the row; a save checks the
 * pairs, writes them back into that row and closes the dialog. The row is held by pointer, so it
 * must live as long as the dialog may save. The breed lists come from one query per combo, run in
 * the dialog's own read transaction.
 */
#include "desktop/animals/register/frm_selectie_rasa.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <cmath>
#include <cstdio>

#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/exchange/utilities.h"

namespace bovaris {

namespace {
// Whole hundredths make comparisons and sums exact: 33.3 becomes 3330, whatever binary fraction
// lies behind it.
long long Hundredths(double aValue) { return std::llround(aValue * 100.0); }
std::string Fixed2(double aValue) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", aValue);
  return text;
}
}  // namespace

std::string ValidateRaseComposition(const std::array<int, 4>& id, const std::array<double, 4>& p) {
  if (id[0] < 1) return "Selectati rasa 1!";
  // id[0] is at least 1 here, so an empty slot, which holds 0, cannot match it and needs no test.
  for (int j = 1; j < 4; ++j)
    if (id[static_cast<std::size_t>(j)] == id[0])
      return "Rasei 1 nu poate fi identica cu Rasa " + std::to_string(j + 1) + "!";
  for (int i = 1; i < 3; ++i) {
    const int a = id[static_cast<std::size_t>(i)];
    // Without this skip, breeds 2 and 3 both left blank would be reported as identical, since both
    // hold 0.
    if (a < 1) continue;
    for (int j = i + 1; j < 4; ++j)
      if (id[static_cast<std::size_t>(j)] == a)
        return "Rasei " + std::to_string(i + 1) + " nu poate fi identica cu Rasa " + std::to_string(j + 1) + "!";
  }
  // Comparing neighbours is enough, and equal shares pass. 50, 30, 20, 0 is accepted; 40, 20, 40,
  // 0 stops at i = 1 with the message about breeds 2 and 3.
  for (int i = 0; i < 3; ++i)
    if (Hundredths(p[static_cast<std::size_t>(i)]) < Hundredths(p[static_cast<std::size_t>(i + 1)]))
      return "Procentajul rasei " + std::to_string(i + 1) + " nu poate fi mai mic decat procentajul rasei " +
             std::to_string(i + 2) + "!";
  // In hundredths: 33.4 + 33.3 + 33.3 is 100, as the edits show it.
  long long sum = 0;
  for (double v : p) sum += Hundredths(v);
  // Shares of 60, 30 and 5 add up to 9500, which the message shows as 95.00%.
  if (sum != 10000)
    return "Procentajul cumulat nu este egal cu 100%. Procentaj curent " +
           Fixed2(static_cast<double>(sum) / 100.0) + "%.";
  return "";
}

// The second half of the UNION brings in aID even when that breed is inactive, so an old choice
// can still be shown. UNION drops equal rows, so an active aID is listed once.
void SetupRaseQuery(TIB_Query& aQuery, int aID, bool aByOption) {
  aQuery.Close();
  std::string order = "ORDER BY 2";
  if (aByOption) {
    // The numbers are column positions in the SELECT below: 2 is DENUMIRE, 6 ORDERINDEX, 7
    // GRUP_RASA. Moving a column there changes the sort. Option 3 gives ORDER BY 6 DESC; a value
    // outside 0 to 5 gives no ORDER BY.
    static const char* kOrders[] = {"2 ASC", "2 DESC", "6 ASC", "6 DESC", "7 ASC", "7 DESC"};
    const int o = animal_options::OrdonareRase();
    order = o >= 0 && o <= 5 ? std::string("ORDER BY ") + kOrders[o] : "";
  }
  SetSQLLines(aQuery, {"SELECT ID, R.DENUMIRE, R.SIMBOL_RASA, R.COD_RASA, R.TULPINA, R.ORDERINDEX, R.GRUP_RASA",
                       "FROM RASE R", "WHERE ISACTIV = 1", "UNION",
                       "SELECT ID, R.DENUMIRE, R.SIMBOL_RASA, R.COD_RASA, R.TULPINA, R.ORDERINDEX, R.GRUP_RASA",
                       "FROM RASE R", "WHERE ID = :ID", order});
  aQuery.ParamByName("ID").SetAsInteger(aID);
  aQuery.Open();
}

TfrmSelectieRasa::TfrmSelectieRasa(QWidget* aParent) : QDialog(aParent), fRead(&dmMain->dbSource()) {
  setObjectName(QStringLiteral("frmSelectieRasa"));
  setWindowTitle(QStringLiteral("Selectie Rasa"));
  auto* form = new QFormLayout(this);
  for (int i = 0; i < 4; ++i) {
    cbRasa[static_cast<std::size_t>(i)] = new QComboBox(this);
    cbRasa[static_cast<std::size_t>(i)]->setMinimumWidth(300);
    auto* spin = new QDoubleSpinBox(this);
    spin->setDecimals(2);
    spin->setSingleStep(0.1);
    // A later breed may not exceed an earlier one and the total is 100, so breeds 2 to 4 cannot
    // pass 50.
    spin->setRange(0, i == 0 ? 100 : 50);
    sePercent[static_cast<std::size_t>(i)] = spin;
    form->addRow(QString::fromStdString("Rasa " + std::to_string(i + 1)), cbRasa[static_cast<std::size_t>(i)]);
    form->addRow(QString::fromStdString("Procentaj Rasa " + std::to_string(i + 1)), spin);
  }
  auto* buttons = new QHBoxLayout();
  btnCurata = new QPushButton(QStringLiteral("Curata"), this);
  btnSalvare = new QPushButton(QStringLiteral("Salvare"), this);
  btnAbandon = new QPushButton(QStringLiteral("Abandon"), this);
  buttons->addWidget(btnCurata);
  buttons->addStretch();
  buttons->addWidget(btnSalvare);
  buttons->addWidget(btnAbandon);
  form->addRow(buttons);
  connect(btnCurata, &QPushButton::clicked, this, &TfrmSelectieRasa::CurataClick);
  connect(btnSalvare, &QPushButton::clicked, this, &TfrmSelectieRasa::SalvareClick);
  connect(btnAbandon, &QPushButton::clicked, this, &QDialog::reject);
  Setup({0, 0, 0, 0}, {100, 0, 0, 0});
}

TfrmSelectieRasa::~TfrmSelectieRasa() = default;

// The breed ID travels as item data and the choice is found by ID, because positions shift with
// the sort option. An ID below 1, or one not in the list, leaves the combo with no choice.
void TfrmSelectieRasa::ShowRasa(int aIndex, int aID) {
  QComboBox* combo = cbRasa[static_cast<std::size_t>(aIndex)];
  TIB_Query q;
  q.SetIB_Connection(&dmMain->dbSource());
  q.SetIB_Transaction(&fRead);
  SetupRaseQuery(q, aID, true);
  combo->clear();
  for (; !q.Eof(); q.Next())
    combo->addItem(QString::fromStdString(GetRasaFullString(q)), q.FieldByName("ID").AsInteger());
  q.Close();
  combo->setCurrentIndex(aID >= 1 ? combo->findData(aID) : -1);
}

void TfrmSelectieRasa::Setup(TNativeDataSet& aQuery) {
  std::array<int, 4> ids{};
  std::array<double, 4> p{};
  for (int i = 0; i < 4; ++i) {
    ids[static_cast<std::size_t>(i)] = aQuery.FieldByName("IDRASA" + std::to_string(i + 1)).AsInteger();
    p[static_cast<std::size_t>(i)] = aQuery.FieldByName("PROCENT_RASA" + std::to_string(i + 1)).AsFloat();
  }
  if (p[0] == 0) p[0] = 100;
  Setup(ids, p);
  // Must follow the call above, which clears fSender; in the other order Save would write nothing.
  fSender = &aQuery;
}

void TfrmSelectieRasa::Setup(const std::array<int, 4>& aIDs, const std::array<double, 4>& aProcente) {
  fSender = nullptr;
  for (int i = 0; i < 4; ++i) {
    ShowRasa(i, aIDs[static_cast<std::size_t>(i)]);
    sePercent[static_cast<std::size_t>(i)]->setValue(aProcente[static_cast<std::size_t>(i)]);
  }
}

std::array<int, 4> TfrmSelectieRasa::IDs() const {
  std::array<int, 4> ids{};
  for (std::size_t i = 0; i < 4; ++i) ids[i] = cbRasa[i]->currentIndex() >= 0 ? cbRasa[i]->currentData().toInt() : 0;
  return ids;
}

std::array<double, 4> TfrmSelectieRasa::Procente() const {
  std::array<double, 4> p{};
  for (std::size_t i = 0; i < 4; ++i) p[i] = sePercent[i]->value();
  return p;
}

bool TfrmSelectieRasa::Validate() {
  const std::string message = ValidateRaseComposition(IDs(), Procente());
  if (message.empty()) return true;
  ShowWarningMessage(message);
  return false;
}

// For breeds 2 to 4 the percentage decides: a breed chosen with a share of 0 is stored as NULL.
// Breed 1 is written untested and relies on Validate having run before.
void TfrmSelectieRasa::Save() {
  if (!fSender) return;
  const auto ids = IDs();
  const auto p = Procente();
  fSender->FieldByName("IDRASA1").SetAsInteger(ids[0]);
  fSender->FieldByName("PROCENT_RASA1").SetAsFloat(p[0]);
  for (std::size_t i = 1; i < 4; ++i) {
    TField& id = fSender->FieldByName("IDRASA" + std::to_string(i + 1));
    TField& pct = fSender->FieldByName("PROCENT_RASA" + std::to_string(i + 1));
    if (p[i] > 0) {
      id.SetAsInteger(ids[i]);
      pct.SetAsFloat(p[i]);
    } else {
      id.Clear();
      pct.SetAsFloat(0);
    }
  }
}

void TfrmSelectieRasa::CurataClick() {
  for (std::size_t i = 0; i < 4; ++i) {
    cbRasa[i]->setCurrentIndex(-1);
    sePercent[i]->setValue(i == 0 ? 100 : 0);
  }
}

void TfrmSelectieRasa::SalvareClick() {
  if (!Validate()) return;
  Save();
  accept();
}

}  // namespace bovaris
