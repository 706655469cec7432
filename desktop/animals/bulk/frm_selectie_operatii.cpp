/*
 * Turns the choices of five combos into a query over the animals and then adds each animal found
 * to the shared operations list, or takes it out. The constructor only builds and wires the
 * controls, so Setup has to run before the window is of use. From then on a choice in a filter
 * combo goes through Filter and SelectieAnimaleLines into qGetAnimale, and the save button walks
 * the records of that same open query. The reads share ibtrRead, which is started on demand and
 * committed when the window is destroyed.
 */
#include "desktop/animals/bulk/frm_selectie_operatii.h"

#include <QComboBox>
#include <algorithm>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/animals/animals_common.h"
#include "desktop/animals/combo_items.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/module/window_registry.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/shared_lookups.h"

namespace bovaris {

// The position in this table links the combo to the database: Setup adds the items in this order
// after "Toate Tipurile", and SelectieAnimaleLines reads item n back as entry n - 1. Item 7
// therefore means class 11, and item 11 means class 99.
const std::vector<int>& CategoriiVarsta() {
  static const std::vector<int> kClasses = {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 99};
  return kClasses;
}

// Starts from conditions that hold for every filter and appends the optional ones. A type of -1
// needs no separate text, because the first half of its OR is then true for every row. PROPRIETARI
// is left-joined, so an animal without a matching owner row also passes the P.DATASTERGERE test.
std::vector<std::string> SelectieAnimaleLines(const TSelectieAnimale& f) {
  std::vector<std::string> lines = {
      "SELECT * ",
      "FROM GETANIMALEDETAILSBYIMPUT(0, :AIDPROPRIETAR_1, :AIDPROPRIETAR, 0) GA",
      "LEFT JOIN GETCATEGORIEVARSTA(GA.IDANIMAL, CURRENT_DATE) GCV ON GCV.ID = GA.IDANIMAL",
      "LEFT JOIN PROPRIETARI P ON P.ID = GA.IDPROPRIETAR",
      "WHERE GA.IDANIMAL IS NOT NULL",
      "AND GA.DATASTERGERE IS NULL",
      "AND P.DATASTERGERE IS NULL",
      "AND ((-1 = :ATYPEOFANIMAL) OR (GA.TYPEOF = :ATYPEOFANIMAL))"};
  // Item 0 adds nothing, and an empty text looks for a missing group, stored either as '' or as
  // NULL. Only the last form contains :ALOT, so OpenRefreshAnimale must bind it under exactly the
  // same condition.
  if (f.lotItem > 0) lines.push_back(f.lot.empty() ? "AND ((GA.LOT = '') OR (GA.LOT IS NULL))" : "AND GA.LOT = :ALOT");
  const auto& classes = CategoriiVarsta();
  // The range check keeps the index inside the table. The class can be written straight into the
  // statement because it is an integer from that table, not text from the user.
  if (f.categorieVarsta >= 1 && f.categorieVarsta <= static_cast<int>(classes.size()))
    lines.push_back("AND GCV.ARESULT = " + std::to_string(classes[static_cast<std::size_t>(f.categorieVarsta - 1)]));
  return lines;
}

TfrmSelectieAnimaleOperationsLot::TfrmSelectieAnimaleOperationsLot(QWidget* aParent)
    : QDialog(aParent), ibtrRead(&dmMain->dbSource()) {
  setObjectName("TfrmSelectieAnimaleOperationsLot");
  setWindowTitle("Selectati optiunile...");
  qGetAnimale.SetIB_Connection(&dmMain->dbSource());
  qGetAnimale.SetIB_Transaction(&ibtrRead);
  auto* main = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  iblcProprietari = new QComboBox;
  cbDistinctLot = new QComboBox;
  cbTypeOfAnimal = new QComboBox;
  cbCategorieVarsta = new QComboBox;
  cbTypeOfAction = new QComboBox;
  cbTypeOfAction->addItems({"Adaugare animale in lista curenta", "Excludere animale din lista curenta"});
  form->addRow("Proprietar", iblcProprietari);
  form->addRow("Lot", cbDistinctLot);
  form->addRow("Categorie", cbTypeOfAnimal);
  form->addRow("Categorie Varsta", cbCategorieVarsta);
  form->addRow("Actiune", cbTypeOfAction);
  main->addLayout(form);
  lInfoAnimaleFiltrate = new QLabel;
  main->addWidget(lInfoAnimaleFiltrate);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  sbtnSave = new QPushButton("Adaugare la Lista Curenta");
  sbtnCancel = new QPushButton("Iesire");
  buttons->addWidget(sbtnSave);
  buttons->addWidget(sbtnCancel);
  main->addLayout(buttons);
  connect(sbtnSave, &QPushButton::clicked, this, [this] { sbtnSaveClick(); });
  connect(sbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Unlike activated below, currentIndexChanged also fires when code changes the index, so the
  // button's caption follows the action however it was set.
  connect(cbTypeOfAction, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    sbtnSave->setText(aIndex == 1 ? "Excludere din Lista Curenta" : "Adaugare la Lista Curenta");
  });
  // The activated signal comes only from the user's choice, so the setCurrentIndex calls in Setup
  // and FillLoturi start no extra queries. The groups depend on the owner and are refilled first,
  // since the refresh reads the group combo.
  connect(iblcProprietari, &QComboBox::activated, this, [this] {
    FillLoturi();
    OpenRefreshAnimale();
  });
  for (QComboBox* c : {cbDistinctLot, cbTypeOfAnimal, cbCategorieVarsta})
    connect(c, &QComboBox::activated, this, [this] { OpenRefreshAnimale(); });
}

// The query is closed before its transaction is committed. Exceptions are swallowed because one
// that leaves a destructor ends the program.
TfrmSelectieAnimaleOperationsLot::~TfrmSelectieAnimaleOperationsLot() {
  try {
    qGetAnimale.Close();
    if (ibtrRead.InTransaction()) ibtrRead.Commit();
  } catch (...) {
  }
}

// Call it once per window, since the type, age and owner items are appended without clearing the
// combos. The owner must be selected before FillLoturi, which reads it, and the query comes last,
// when every combo has its starting value.
void TfrmSelectieAnimaleOperationsLot::Setup() {
  cbTypeOfAnimal->addItem("Toate Tipurile");
  // The order matters for display only: Filter gets the code back from the item's text, not from
  // its index.
  for (int t : {1, 3, 2, 4}) cbTypeOfAnimal->addItem(QString::fromStdString(GetTypeOfAnimalString(t)));
  cbCategorieVarsta->addItem("Toate Tipurile");
  for (int c : CategoriiVarsta()) cbCategorieVarsta->addItem(QString::fromStdString(GetCategorieVarstaString(c)));
  // The active owners after the procedure's row -1, "Toti Proprietarii".
  if (!ibtrRead.InTransaction()) ibtrRead.StartTransaction();
  TIB_Query q;
  q.SetIB_Connection(&dmMain->dbSource());
  q.SetIB_Transaction(&ibtrRead);
  q.SQL().SetText("SELECT P.ID, P.DENUMIRE, P.CODEXPLOATATIE FROM GETPROPRIETARI P WHERE P.DATASTERGERE IS NULL");
  for (q.Open(); !q.Eof(); q.Next()) {
    const int id = q.FieldByName("ID").AsInteger();
    // The id travels as the item's data, so Filter and FillLoturi never have to parse the caption.
    iblcProprietari->addItem(id == -1 ? QStringLiteral("Toti Proprietarii")
                                      : QString::fromStdString(q.FieldByName("DENUMIRE").AsString() + " (" +
                                                               q.FieldByName("CODEXPLOATATIE").AsString() + ")"),
                             id);
  }
  q.Close();
  // Preselects the session's owner; when that owner is not among the items, the first one is
  // taken.
  const int current = iblcProprietari->findData(Session().IDProprietar());
  iblcProprietari->setCurrentIndex(current >= 0 ? current : 0);
  FillLoturi();
  cbTypeOfAnimal->setCurrentIndex(0);
  cbCategorieVarsta->setCurrentIndex(0);
  cbTypeOfAction->setCurrentIndex(0);
  OpenRefreshAnimale();
}

void TfrmSelectieAnimaleOperationsLot::FillLoturi() {
  if (!ibtrRead.InTransaction()) ibtrRead.StartTransaction();
  TComboItems items(cbDistinctLot);
  FillComboLoturiByProprietar(ibtrRead, iblcProprietari->currentData().toInt(), items, true);
  cbDistinctLot->setCurrentIndex(0);
}

// Qt reports -1 for a combo without a selection. The max calls turn that into item 0, which adds
// no condition, and a missing owner becomes -1, every owner.
TSelectieAnimale TfrmSelectieAnimaleOperationsLot::Filter() const {
  TSelectieAnimale f;
  f.idProprietar = iblcProprietari->currentIndex() >= 0 ? iblcProprietari->currentData().toInt() : -1;
  f.lotItem = std::max(0, cbDistinctLot->currentIndex());
  f.lot = cbDistinctLot->currentText().toStdString();
  f.typeOf = GetTypeOfAnimalByString(cbTypeOfAnimal->currentText().toStdString());
  f.categorieVarsta = std::max(0, cbCategorieVarsta->currentIndex());
  return f;
}

// Closes the query before replacing its text, since the conditions and even the set of parameters
// change with the filter. The owner's id is bound twice, as text and as an integer, for two
// separate arguments of the procedure. A failure is shown here and does not reach the caller.
void TfrmSelectieAnimaleOperationsLot::OpenRefreshAnimale() {
  try {
    qGetAnimale.Close();
    if (!ibtrRead.InTransaction()) ibtrRead.StartTransaction();
    const TSelectieAnimale f = Filter();
    SetSQLLines(qGetAnimale, SelectieAnimaleLines(f));
    qGetAnimale.ParamByName("AIDPROPRIETAR").SetAsString(std::to_string(f.idProprietar));
    qGetAnimale.ParamByName("AIDPROPRIETAR_1").SetAsInteger(f.idProprietar);
    qGetAnimale.ParamByName("ATYPEOFANIMAL").SetAsInteger(f.typeOf);
    if (f.lotItem > 0 && !f.lot.empty()) qGetAnimale.ParamByName("ALOT").SetAsString(f.lot);
    qGetAnimale.Open();
    lInfoAnimaleFiltrate->setText(
        QString::fromStdString("Total animale filtrate: " + std::to_string(qGetAnimale.RecordCount())));
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

// Works on the records that the last refresh left open and does not query again; First rewinds
// them, so a second click covers the whole set too.
void TfrmSelectieAnimaleOperationsLot::sbtnSaveClick() {
  const bool exclude = cbTypeOfAction->currentIndex() == 1;
  IProgressWindow* progress = ShellServices().progress;
  if (progress) {
    progress->ShowProgress();
    progress->SetOperation("Adaugare multipla animale la lista de operatii...");
    progress->SetGauge(0, qGetAnimale.Active() ? qGetAnimale.RecordCount() : 0);
  }
  try {
    if (qGetAnimale.Active())
      for (qGetAnimale.First(); !qGetAnimale.Eof(); qGetAnimale.Next()) {
        const int id = qGetAnimale.FieldByName("IDANIMAL").AsInteger();
        // Rows without a positive id are passed over, yet they still step the gauge, which was
        // sized by the full record count.
        if (id > 0) {
          if (exclude)
            dmMain->ManyAnimals().Operations().DeleteOperatieLot(id);
          else
            dmMain->ManyAnimals().Operations().AdaugaAnimalToOperatieLot(id);
        }
        if (progress) progress->StepIt();
      }
    ShowInfoMessage("Operatie incheiata cu succes!");
  } catch (const std::exception& e) {
    // The progress window is closed before the error box appears, and the pointer is cleared so
    // that the last line does not close it again.
    if (progress) progress->CloseProgress();
    progress = nullptr;
    ShowErrorMessage(e.what());
  }
  // Sent after a failure as well, because animals handled before the error may already have
  // changed the list.
  WindowRegistry().NotifyChanged(kControlPanelListaAnimaleType);
  if (progress) progress->CloseProgress();
}

}  // namespace bovaris
