/*
 * Builds the dialog that applies one chosen operation to many animals. Choosing an operation turns
 * its index into a code, and PanelsFor says which panels that code needs; only the lists of those
 * panels are then queried. Saving gathers the controls into one TOperationInputs, checks the right
 * and the values, and hands it to fRun, which reports back through the memo and the progress bar.
 * The run happens on the window's own thread, so both reports process pending events to keep the
 * window painted.
 */
#include "desktop/animals/bulk/frm_multiple_operations.h"
#include "core/database/name_matching.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "desktop/animals/animals_common.h"
#include "desktop/animals/combo_items.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/framework/message_boxes.h"

namespace bovaris {

namespace {
// A memo line also advances nothing else: the window's memo.
class TWindowMemo : public IMemoLines {
 public:
  // The memo is only borrowed and must outlive this object.
  explicit TWindowMemo(QPlainTextEdit* aMemo) : fMemo(aMemo) {}
  void Add(const std::string& aLine) override {
    fMemo->appendPlainText(QString::fromStdString(aLine));
    // Run does not return to the event loop between lines; without this call they would appear
    // only at the end. It also lets clicks through, so controls can react during a run.
    QApplication::processEvents();
  }

 private:
  QPlainTextEdit* fMemo;
};

// Returns a hidden panel and points aForm at its form. The constructor reuses one variable for
// this, so rows added after a call land in the panel made last.
QWidget* Panel(QVBoxLayout* aMain, QFormLayout*& aForm) {
  auto* w = new QWidget;
  aForm = new QFormLayout(w);
  aForm->setContentsMargins(0, 0, 0, 0);
  aMain->addWidget(w);
  w->setVisible(false);
  return w;
}

// Rows of a query into a combo: the text and the ID as item data.
void FillCombo(QComboBox* aCombo, const std::string& aSQL, const std::function<void(TIB_Query&)>& aBind,
               const std::function<std::string(TIB_Query&)>& aText) {
  // Refilling drops the earlier choice along with the items.
  aCombo->clear();
  // Declared before the query, so the query is destroyed first and does not outlive its
  // transaction.
  TIB_Transaction t(&dmMain->dbSource());
  TIB_Query q;
  q.SetIB_Connection(&dmMain->dbSource());
  q.SetIB_Transaction(&t);
  t.StartTransaction();
  q.SQL().SetText(aSQL);
  // The binder may be empty, as it is for the bulls, whose SQL has no parameters.
  if (aBind) aBind(q);
  q.Open();
  for (; !q.Eof(); q.Next())
    aCombo->addItem(QString::fromStdString(aText(q)), q.FieldByName("ID").AsInteger());
  q.Close();
  t.Commit();
  // Qt makes the first item added to an empty combo current. Clearing that leaves ItemID at 0
  // until the user really chooses.
  aCombo->setCurrentIndex(-1);
}

// Code "A12" with name "Mastita" reads "(A12) Mastita"; without a code the name stands alone.
std::string CodDenumire(TIB_Query& q) {
  const std::string cod = q.FieldByName("COD").AsString();
  return cod.empty() ? q.FieldByName("DENUMIRE").AsString() : "(" + cod + ") " + q.FieldByName("DENUMIRE").AsString();
}

// 0 means nothing chosen.
int ItemID(const QComboBox* aCombo) { return aCombo->currentIndex() >= 0 ? aCombo->currentData().toInt() : 0; }
}  // namespace

// fRun takes the database and modules from dmMain, which must therefore exist before the dialog is
// created.
TfrmMultipleOperations::TfrmMultipleOperations(QWidget* aParent)
    : QDialog(aParent), fRun(dmMain->dbSource(), dmMain->ManyAnimalsOperations(), dmMain->Health()) {
  setObjectName("TfrmMultipleOperations");
  setWindowTitle("Operatii multiple");
  resize(640, 500);
  auto* main = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  cbOperatieTypeOf = new QComboBox;
  // GetEventTYPEOF receives the index in this combo, so the items have to stay in the order of
  // MultipleOperations.
  for (const auto& op : MultipleOperations()) cbOperatieTypeOf->addItem(op.text);
  cbOperatieTypeOf->setCurrentIndex(-1);
  top->addRow("Operatie", cbOperatieTypeOf);
  main->addLayout(top);
  QFormLayout* f = nullptr;
  pDataEvent = Panel(main, f);
  lDataEvent = new QLabel("Data Eveniment");
  deDataEvent = new QDateEdit(QDate::currentDate());
  deDataEvent->setDisplayFormat("dd.MM.yyyy");
  f->addRow(lDataEvent, deDataEvent);
  pSelectieTaur = Panel(main, f);
  iblcTaur = new QComboBox;
  f->addRow("Selectie Taur", iblcTaur);
  lPozitie = new QLabel("Pozitie");
  cbTaurPosition = new QComboBox;
  cbTaurPosition->addItems({"1", "2", "3"});
  f->addRow(lPozitie, cbTaurPosition);
  pInactivare = Panel(main, f);
  f->addRow(new QLabel("Aceste informatii vor aparea pe registrul de exploatatie"));
  cbTypeOfIesire = new QComboBox;
  edDocumentIesire = new QLineEdit;
  edMotivInactivare = new QLineEdit;
  f->addRow("Tip Iesire", cbTypeOfIesire);
  f->addRow("Document Iesire", edDocumentIesire);
  f->addRow("Motiv Inactivare", edMotivInactivare);
  pAfectiuni = Panel(main, f);
  edFiltrare = new QLineEdit;
  auto* filtrare = new QPushButton("Filtrare");
  auto* row = new QHBoxLayout;
  row->addWidget(edFiltrare);
  row->addWidget(filtrare);
  f->addRow("Filtrare Afectiuni", row);
  iblcAfectiuni = new QComboBox;
  iblcAfectiuni->setMaxVisibleItems(12);
  f->addRow("Afectiune", iblcAfectiuni);
  connect(filtrare, &QPushButton::clicked, this, [this] { FillAfectiuni(); });
  pMedicamente = Panel(main, f);
  rbTratamente = new QRadioButton("Tratamente");
  rbMedicamente = new QRadioButton("Medicamente");
  // Set before the toggled handlers are connected, so building the dialog does not query the
  // medicines.
  rbMedicamente->setChecked(true);
  edFiltrareMedicament = new QLineEdit;
  auto* filtrareM = new QPushButton("Filtrare");
  row = new QHBoxLayout;
  row->addWidget(rbTratamente);
  row->addWidget(rbMedicamente);
  row->addWidget(edFiltrareMedicament);
  row->addWidget(filtrareM);
  f->addRow("Filtrare Tratamente/Medicamente", row);
  iblcMedicamente = new QComboBox;
  f->addRow("Tratament/Medicament", iblcMedicamente);
  cbAdaugareMedicamentTypeOf = new QComboBox;
  // The index is the value: it goes to PanelsFor and into medicamentMode, so the order of the two
  // items matters.
  cbAdaugareMedicamentTypeOf->addItems({"Adauga medicament la ultima afectiune gasita la animal",
                                        "Adauga medicament daca exista o afectiune identica cu cea selectata"});
  f->addRow(cbAdaugareMedicamentTypeOf);
  // These details apply to medicines only and are hidden while treatments are selected.
  pMedicamenteDetail = new QWidget;
  auto* detail = new QFormLayout(pMedicamenteDetail);
  detail->setContentsMargins(0, 0, 0, 0);
  cbModAdministrare = new QComboBox;
  cbModAdministrare->addItems({"Intravenos", "Intrauterin", "Intramuscular", "Subcutanat", "Per os",
                               "Intraperitoneal", "Intravaginal", "Intramamar"});
  cbModAdministrare->setCurrentIndex(-1);
  cxProcentSolutie = new QDoubleSpinBox;
  cxProcentSolutie->setSuffix(" %");
  cxCantitate = new QDoubleSpinBox;
  // Qt's default maximum is 99.99, and larger quantities would be cut to it.
  cxCantitate->setMaximum(100000);
  cxCantitate->setValue(1);
  detail->addRow("Mod Administrare", cbModAdministrare);
  detail->addRow("Procent Solutie", cxProcentSolutie);
  detail->addRow("Cantitate", cxCantitate);
  f->addRow(pMedicamenteDetail);
  connect(filtrareM, &QPushButton::clicked, this, [this] { FillMedicamente(); });
  // One switch toggles both buttons. The handler therefore reads rbMedicamente instead of the
  // sender and comes to the same result each time.
  for (QRadioButton* r : {rbTratamente, rbMedicamente})
    connect(r, &QRadioButton::toggled, this, [this] {
      pMedicamenteDetail->setVisible(rbMedicamente->isChecked());
      FillMedicamente();
    });
  // Whether a condition has to be chosen depends on the operation and on this mode together, so a
  // change of mode asks PanelsFor again. The refill also clears a condition chosen before.
  connect(cbAdaugareMedicamentTypeOf, &QComboBox::activated, this, [this] {
    pAfectiuni->setVisible(PanelsFor(GetEventTYPEOF(cbOperatieTypeOf->currentIndex()),
                                     cbAdaugareMedicamentTypeOf->currentIndex())
                               .afectiuni);
    FillAfectiuni();
  });
  pLot = Panel(main, f);
  edLot = new QLineEdit;
  f->addRow("Lot", edLot);
  pConfirmareGestatie = Panel(main, f);
  cbConfirmareGestatie = new QComboBox;
  // Inputs passes on the item's text, not its index, so these strings are values as well as
  // captions.
  cbConfirmareGestatie->addItems({"<NULL>", "N", "G", "R"});
  cbConfirmareGestatie->setCurrentIndex(-1);
  f->addRow("Confirma ultima monta gasita cu ...", cbConfirmareGestatie);
  ckIsExcludeMoreThan = new QCheckBox("Exclude monte mai vechi de ");
  edMonteDays = new QSpinBox;
  edMonteDays->setMaximum(10000);
  edMonteDays->setValue(80);
  // Matches the unchecked box at the start; the toggled connection below keeps the two in step.
  edMonteDays->setEnabled(false);
  row = new QHBoxLayout;
  row->addWidget(ckIsExcludeMoreThan);
  row->addWidget(edMonteDays);
  row->addWidget(new QLabel("zile"));
  row->addStretch();
  f->addRow(row);
  connect(ckIsExcludeMoreThan, &QCheckBox::toggled, edMonteDays, &QWidget::setEnabled);
  mInfo = new QPlainTextEdit;
  mInfo->setReadOnly(true);
  mInfo->setVisible(false);
  main->addWidget(mInfo, 1);
  gpMain = new QProgressBar;
  gpMain->setVisible(false);
  main->addWidget(gpMain);
  main->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  sbtnSave = new QPushButton("Salvare");
  sbtnCancel = new QPushButton("Iesire");
  buttons->addWidget(sbtnSave);
  buttons->addWidget(sbtnCancel);
  main->addLayout(buttons);
  // The activated signal comes only from the user's choice, also when the same item is picked
  // again, which then refills the lists.
  connect(cbOperatieTypeOf, &QComboBox::activated, this, [this] { cbOperatieTypeOfCloseUp(); });
  connect(sbtnSave, &QPushButton::clicked, this, [this] { sbtnSaveClick(); });
  connect(sbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMultipleOperations::FillTauri() {
  FillCombo(iblcTaur, "SELECT * FROM GETTAURI(0) WHERE ID > 0", {},
            [](TIB_Query& q) { return GetFullCodTaur(q, "MATRICOL", "NUME", "COD_ANIMAL"); });
}

// Filters by a part of the name, so "mast" is bound as "%mast%". The highest RANK comes first,
// then the names in order.
void TfrmMultipleOperations::FillAfectiuni() {
  const std::string filter = Trim(edFiltrare->text().toStdString());
  FillCombo(
      iblcAfectiuni,
      std::string("SELECT ID, COD, DENUMIRE, RANK FROM AFECTIUNI WHERE DATASTERGERE IS NULL") +
          (filter.empty() ? ""
                          : " AND " + SqlFoldedUpper("DENUMIRE") + " LIKE " + SqlFoldedUpperParam("FILTRU") +
                                " ESCAPE '\\'") +
          " ORDER BY RANK DESC, DENUMIRE",
      [&](TIB_Query& q) {
        // FILTRU is in the SQL only when the filter is not empty, so the binder has to test the
        // same condition as the text.
        if (!filter.empty()) q.ParamByName("FILTRU").SetAsString("%" + EscapeLike(filter) + "%");
      },
      CodDenumire);
}

void TfrmMultipleOperations::FillMedicamente() {
  const std::string filter = Trim(edFiltrareMedicament->text().toStdString());
  // The table name cannot be a parameter. It is one of two constants picked by the radio button,
  // and no typed text reaches the SQL.
  const std::string table = rbMedicamente->isChecked() ? "MEDICAMENTE" : "TRATAMENTE";
  FillCombo(
      iblcMedicamente,
      "SELECT ID, COD, DENUMIRE FROM " + table + " WHERE DATASTERGERE IS NULL" +
          (filter.empty() ? ""
                          : " AND " + SqlFoldedUpper("DENUMIRE") + " LIKE " + SqlFoldedUpperParam("FILTRU") +
                                " ESCAPE '\\'") +
          " ORDER BY DENUMIRE DESC",
      [&](TIB_Query& q) {
        if (!filter.empty()) q.ParamByName("FILTRU").SetAsString("%" + EscapeLike(filter) + "%");
      },
      CodDenumire);
}

// Sets the panels both ways, so those of the previously chosen operation disappear. Lists are
// queried anew on each choice and lose their selection.
void TfrmMultipleOperations::cbOperatieTypeOfCloseUp() {
  const int code = GetEventTYPEOF(cbOperatieTypeOf->currentIndex());
  const TOperationPanels p = PanelsFor(code, cbAdaugareMedicamentTypeOf->currentIndex());
  try {
    pDataEvent->setVisible(p.date);
    lDataEvent->setText(QString::fromStdString(p.dateCaption));
    pSelectieTaur->setVisible(p.bull);
    // Label and combo are switched separately, because the position can be unwanted while the bull
    // in the same panel is needed.
    lPozitie->setVisible(p.position);
    cbTaurPosition->setVisible(p.position);
    if (p.bull) FillTauri();
    pInactivare->setVisible(p.inactivare);
    if (p.inactivare) {
      TComboItems items(cbTypeOfIesire);
      FillComboTypeOfIntrareIesire(items, 2, 0);
      // Leaves the kind of exit unchosen; Inputs then reports it as 0.
      cbTypeOfIesire->setCurrentIndex(-1);
    }
    pAfectiuni->setVisible(p.afectiuni);
    if (p.afectiuni) FillAfectiuni();
    pMedicamente->setVisible(p.medicamente);
    cbAdaugareMedicamentTypeOf->setVisible(p.medicamentMode);
    if (p.medicamente) {
      FillMedicamente();
      pMedicamenteDetail->setVisible(rbMedicamente->isChecked());
    }
    pLot->setVisible(p.lot);
    pConfirmareGestatie->setVisible(p.confirmare);
  } catch (const std::exception& e) {
    // An error in filling a list skips the panels after it, but the save button is still set below
    // according to the user's right.
    ShowErrorMessage(e.what());
  }
  // The operation needs its right.
  sbtnSave->setEnabled(code == 0 || CanRunOperation(code, Session().IDRole(), Session().IsVendor()));
}

// Reads the controls of hidden panels too; the code in the result says which operation the values
// are for.
TOperationInputs TfrmMultipleOperations::Inputs() const {
  TOperationInputs in;
  in.code = GetEventTYPEOF(cbOperatieTypeOf->currentIndex());
  const QDate d = deDataEvent->date();
  // 0 marks an invalid date.
  in.date = d.isValid() ? EncodeDate(d.year(), d.month(), d.day()) : 0;
  in.idTaur = ItemID(iblcTaur);
  // The item "2" has index 1 and gives 2; with nothing chosen, index -1 gives 0.
  in.pozitie = cbTaurPosition->currentIndex() + 1;
  const std::string kind = cbTypeOfIesire->currentText().toStdString();
  // The kind is recognised by its displayed text, so these words must equal the combo's items:
  // "Vanzare" gives 12, and an unknown or empty text gives 0.
  in.typeOfIesire = kind == "Sacrificare" ? 11 : kind == "Vanzare" ? 12 : kind == "Deces" ? 13 : 0;
  in.documentIesire = edDocumentIesire->text().toStdString();
  in.motivInactivare = edMotivInactivare->text().toStdString();
  in.idAfectiune = ItemID(iblcAfectiuni);
  in.medicamentMode = cbAdaugareMedicamentTypeOf->currentIndex();
  in.medicamente = rbMedicamente->isChecked();
  in.idMedicament = ItemID(iblcMedicamente);
  in.modAdministrare = cbModAdministrare->currentText().toStdString();
  in.procentSolutie = cxProcentSolutie->value();
  in.cantitate = cxCantitate->value();
  in.lot = edLot->text().toStdString();
  in.confirmare = cbConfirmareGestatie->currentText().toStdString();
  in.excludeMoreThan = ckIsExcludeMoreThan->isChecked();
  in.monteDays = edMonteDays->value();
  return in;
}

void TfrmMultipleOperations::sbtnSaveClick() {
  // Taken once, so the check and the run use the same values even if a control changes while
  // events are processed.
  const TOperationInputs in = Inputs();
  // Checked again here because the button is also enabled while no operation is chosen.
  if (!CanRunOperation(in.code, Session().IDRole(), Session().IsVendor())) return;
  // An empty message means the inputs are accepted; otherwise the user is warned and nothing is
  // run.
  const TOperationCheck check = ValidateOperation(in, Today());
  if (!check.message.empty()) {
    if (QWidget* w = findChild<QWidget*>(QString::fromStdString(check.focus))) w->setFocus();
    ShowWarningMessage(check.message);
    return;
  }
  pMedicamenteDetail->setVisible(rbMedicamente->isChecked());
  mInfo->clear();
  mInfo->setVisible(true);
  gpMain->setVisible(true);
  // One run per opening; no second click while it goes on.
  sbtnSave->setEnabled(false);
  // Lives on the stack, which is enough because Run returns only when the work is over.
  TWindowMemo memo(mInfo);
  gpMain->setMaximum(100);
  gpMain->setValue(0);
  const TManyAnimalsRunResult r = fRun.Run(in, &memo, [this](int aDone, int aTotal) {
    // With a maximum of 0 a Qt progress bar shows an endless busy state, so an empty run counts as
    // 1.
    gpMain->setMaximum(std::max(1, aTotal));
    gpMain->setValue(aDone);
    QApplication::processEvents();
  });
  // After a commit the save button stays disabled.
  if (r.committed) {
    ShowInfoMessage(r.message);
  } else {
    // A run that was not committed may be tried again, so the button comes back before the error
    // is shown.
    sbtnSave->setEnabled(true);
    ShowErrorMessage(std::string(kOperatieEroare) + r.message);
  }
}

}  // namespace bovaris
