/*
 * Describes the medicines register to the shared nomenclature window and dialog, then adds what is
 * particular to medicines. One definition holds the list's query, columns and details, the other
 * the fields of the edit dialog; the base classes do the loading, checking and saving from them.
 * The window adds two report buttons and a stock recalculation, and the stock controls appear only
 * under the stocks option. Recalculation collects the listed rows first, then handles each
 * medicine in its own transaction and refreshes the list. The dialog keeps the two day counts at 0
 * while the lactation box is clear, both on screen and again just before the post.
 */
#include "desktop/registers/nomenclatures/medicamente.h"

#include <QHeaderView>

#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/registers/nomenclatures/registers_common.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/quick_add.h"
#include "desktop/shell/framework/report_start.h"
#include "desktop/widgets/dataset_model.h"

namespace bovaris {

namespace {

constexpr int kRaportFisaDepozit = 95;
constexpr int kRaportStocMedicament = 96;

}  // namespace

TNomenclatureDef MedicamenteDef() {
  TNomenclatureDef d;
  d.windowType = "TfrmMedicamente";
  d.caption = "Medicamente";
  d.table = "MEDICAMENTE";
  d.xmlExport = &TXmlExports::DoExportMedicamente;
  d.pattern = TDeletePattern::Soft;
  // The same text as dialogClass in MedicamenteModifyDef, the name RegisterNomenclatureDialog
  // files a definition under; change both together.
  d.dialogClass = "TfrmMedicamenteModify";
  // Left joins keep a medicine that has no stock row or no unit in the list, with STOC or UNITATE
  // null. The CASE columns turn the flags into text for the grid, and a null flag reads as 'Nu'.
  d.selectSQL =
      "SELECT M.ID, M.DENUMIRE, M.COD, M.SIMBOL, M.DATASTERGERE, M.REACTII_ADVERSE, M.PRETVANZARE, "
      "UM.UNITATE,"
      " M.ISSOLUTIE, M.ISAFFECTING, M.DAYS_AFFECTING, M.DAYS_AFFECTING_MEAT, ST.STOC,"
      " CASE WHEN M.ISSOLUTIE = 1 THEN 'Da' ELSE 'Nu' END AS ISSOLUTIESTRING,"
      " CASE WHEN M.ISAFFECTING = 1 THEN 'Da' ELSE 'Nu' END AS ISAFFECTINGSTRING"
      " FROM MEDICAMENTE M LEFT JOIN STOCURI_MEDICAMENTE ST ON ST.IDMEDICAMENT = M.ID"
      " LEFT JOIN UNITATIMASURA UM ON UM.ID = M.IDUM";
  d.orderBy = "M.DENUMIRE";
  d.sortableColumns = {"DENUMIRE", "COD", "SIMBOL"};
  d.noRowWarning = kNuEsteSelectataNiciO;
  d.inactivateQuestion = kIntrebareInactivareInregistrare;
  d.tabTable = "CLASIFICAREMEDICAMENTE";
  d.tabColumn = "IDCLASIFICARE";
  d.columns = {{"DENUMIRE", "Denumire", 0},
               {"COD", "Cod ATC", 74},
               {"SIMBOL", "Abreviere", 75},
               {"ISSOLUTIESTRING", "Solutie", 56},
               {"ISAFFECTINGSTRING", "Afect L", 56},
               {"STOC", "Stoc", 45},
               {"UNITATE", "UM", 54}};
  d.details = {{"DENUMIRE", "Denumire"},
               {"COD", "Cod ATC"},
               {"SIMBOL", "Abreviere"},
               {"REACTII_ADVERSE", "Reactii Adverse"},
               {"ISAFFECTINGSTRING", "Afecteaza Lactatia (timp asteptare)"},
               {"DAYS_AFFECTING", "Nr Zile Lapte"},
               {"DAYS_AFFECTING_MEAT", "Carne"},
               {"STOC", "Stoc:"}};
  return d;
}

TDialogDef MedicamenteModifyDef() {
  TDialogDef d;
  d.dialogClass = "TfrmMedicamenteModify";
  d.table = "MEDICAMENTE";
  // The table must have an ISSTANDARD column: the dialog reads it on edit and writes 0 on insert.
  d.hasIsStandard = true;
  TDialogFieldDef cod{"ibedCod", "Cod ATC (Anatomo Terapeutico Chimic)", "COD"};
  // Only the code is locked on a standard row; the other fields stay editable. A new row starts
  // with ISSTANDARD 0, so its code can be typed.
  cod.lockedWhenStandard = true;
  TDialogFieldDef denumire{"ibedDenumire", "Denumire *", "DENUMIRE"};
  denumire.requiredText = "Introduceti Denumirea!";
  TDialogFieldDef simbol{"ibedSimbol", "Abreviere", "SIMBOL"};
  TDialogFieldDef um{"iblcUM", "Unitate De Masura *", "IDUM", TFieldKind::Lookup};
  um.requiredText = "Introduceti Unitatea de Masura!";
  um.lookupSQL = "SELECT ID, UNITATE FROM UNITATIMASURA ORDER BY UNITATE";
  um.lookupDisplay = "UNITATE";
  // Puts the new unit's ID in aID; the dialog selects it only when the call answers true and the
  // ID is above 0.
  um.quickAdd = [](int& aID) { return AddUnitateMasura(aID); };
  TDialogFieldDef reactii{"ibmDescriere", "Reactii Adverse", "REACTII_ADVERSE", TFieldKind::Memo};
  TDialogFieldDef solutie{"ckIsSolutie", "Produs concentrat (se va utiliza in solutii).", "ISSOLUTIE",
                          TFieldKind::Check};
  TDialogFieldDef clasificare{"iblcClasificare", "Clasificare", "IDCLASIFICARE", TFieldKind::Lookup};
  clasificare.lookupSQL = "SELECT ID, DENUMIRE FROM CLASIFICAREMEDICAMENTE ORDER BY DENUMIRE";
  clasificare.lookupDisplay = "DENUMIRE";
  clasificare.quickAdd = [](int& aID) { return AddClasificareMedicament(aID); };
  TDialogFieldDef afecteaza{"ckIsAffectLactatie", "Afecteaza Lactatia (timp asteptare)", "ISAFFECTING",
                            TFieldKind::Check};
  TDialogFieldDef lapte{"ibedDaysAffecting", "zile pentru lapte", "DAYS_AFFECTING"};
  TDialogFieldDef carne{"ibedDaysAffectingMeat", "zile pentru carne", "DAYS_AFFECTING_MEAT"};
  TDialogFieldDef pret{"ibedPretVanzare", "Pret Vanzare per UM", "PRETVANZARE"};
  // The control is still created and bound to PRETVANZARE, only not displayed.
  pret.hidden = true;
  // This order is both the order of the rows on the form and, as checkOrder is empty, that of the
  // required checks: a missing name is reported before a missing unit.
  d.fields = {cod, denumire, simbol, um, reactii, solutie, clasificare, afecteaza, lapte, carne, pret};
  // Runs after the controls have been written to the row and a null check box column has become 0,
  // so ISAFFECTING is final here. With the box clear, day counts of 5 and 3 are posted as 0 and 0.
  d.beforePost = [](TfrmNomenclatureModify& aDialog) {
    if (aDialog.qLocal.FieldByName("ISAFFECTING").AsInteger() != 1) {
      aDialog.qLocal.FieldByName("DAYS_AFFECTING").SetAsInteger(0);
      aDialog.qLocal.FieldByName("DAYS_AFFECTING_MEAT").SetAsInteger(0);
    }
  };
  return d;
}

TdmMedicamente::TdmMedicamente() : TdmNomenclature(MedicamenteDef()) {}

// Works on a copy of the IDs and names, so the list's cursor is not needed while the transactions
// run. With the list closed there are no rows: nothing is recomputed, but the list is still
// refreshed.
std::vector<std::string> TdmMedicamente::RecomputeStoc() {
  std::vector<std::pair<int, std::string>> rows;
  // Taken before the scan, which leaves the list at its end; OpenRefresh gets it afterwards to
  // return to the same medicine.
  const int locate = GetID();
  TIB_Query& list = qMain();
  if (list.Active()) {
    // Keeps the bound controls from following every step of the scan; EnableControls must follow
    // once it is done.
    list.DisableControls();
    for (list.First(); !list.Eof(); list.Next())
      rows.emplace_back(list.FieldByName("ID").AsInteger(), list.FieldByName("DENUMIRE").AsString());
    list.EnableControls();
  }
  IProgressWindow* progress = ShellServices().progress;
  if (progress) {
    progress->ShowProgress();
    progress->SetOperation("Recalculare Stoc Medicamente...");
    progress->SetGauge(0, static_cast<int>(rows.size()));
  }
  std::vector<std::string> failed;
  TIB_Transaction ibtrUpdate(&dmMain->dbSource());
  ibtrUpdate.SetIsolation(tiCommitted);
  int n = 0;
  for (const auto& [id, name] : rows) {
    ++n;
    if (progress)
      progress->SetOperation("Procesare inregistrare [" + std::to_string(n) + " / " +
                             std::to_string(rows.size()) + "]");
    try {
      // Started inside the try, so a transaction that cannot start counts as a failure of this
      // medicine and the loop goes on.
      ibtrUpdate.StartTransaction();
      RecomputeStocMedicament(ibtrUpdate, id);
      ibtrUpdate.Commit();
    } catch (const std::exception& e) {
      // Nothing is left to roll back when StartTransaction itself failed. An error from the
      // rollback is swallowed, so that the medicine is still recorded and the remaining ones still
      // get their turn.
      if (ibtrUpdate.InTransaction()) {
        try {
          ibtrUpdate.Rollback();
        } catch (const std::exception&) {
        }
      }
      failed.push_back(name);
      if (IMessageBoxes* messages = ShellServices().messages)
        messages->WriteErrorLogFile("Recalculare stoc medicament " + name + " (ID=" + std::to_string(id) +
                                    "): " + e.what());
    }
    if (progress) progress->StepIt();
  }
  // After the last commit, so that the list reads the new stock values.
  OpenRefresh(locate);
  if (progress) progress->CloseProgress();
  if (!failed.empty()) {
    std::string text = "Stocul nu a putut fi recalculat pentru medicamentele:";
    for (const std::string& name : failed) text += "\r\n" + name;
    ShowWarningMessage(text);
  }
  return failed;
}

TfrmMedicamente::TfrmMedicamente() : TfrmNomenclature(std::make_unique<TdmMedicamente>()) {
  auto button = [this](const char* aName, const char* aText) {
    auto* b = new QPushButton(QString::fromUtf8(aText), this);
    b->setObjectName(QString::fromUtf8(aName));
    // Inserts before the layout's last item, which therefore stays last. With 3 items the first
    // button goes to index 2, the next to index 3, so the buttons keep the order of the calls.
    fButtons->insertWidget(fButtons->count() - 1, b);
    return b;
  };
  bbtnFisaDepozit = button("bbtnFisaDepozit", "Fisa Depozit");
  bbtnRaportStoc = button("bbtnRaportStoc", "Raport Stoc");
  bbtnRecomputeStoc = button("bbtnRecomputeStoc", "Recalculare STOC");
  connect(bbtnFisaDepozit, &QPushButton::clicked, this, [this] {
    if (ReportStarter())
      ReportStarter()->StartReportAditionalOptions(kRaportFisaDepozit, Module().GetID(), true);
  });
  connect(bbtnRaportStoc, &QPushButton::clicked, this, [this] {
    if (ReportStarter())
      ReportStarter()->StartReportAditionalOptions(kRaportStocMedicament, Module().GetID(), true);
  });
  // The returned names are not needed here, since RecomputeStoc shows the failures itself.
  connect(bbtnRecomputeStoc, &QPushButton::clicked, this, [this] { Medicamente().RecomputeStoc(); });
  // The price is never shown; the stock only under the stocks option.
  const bool stoc = IsUseStocAfectiuniTratamente();
  // A negative index means the grid has no such column, and there is then nothing to hide.
  const int stocColumn = ibgMain->ColumnByFieldName("STOC");
  if (stocColumn >= 0 && !stoc) HideGridDBColumn(ibgMain, stocColumn);
  for (auto& [field, label] : fDetailValues)
    if (field == "STOC" && !stoc) {
      label->setVisible(false);
      if (QWidget* caption = fDetails->labelForField(label)) caption->setVisible(false);
    }
}

// The base class goes first, then the stocks option decides whether the three buttons are visible.
// The report buttons must also have their report available to be enabled; the recalculation
// depends on the option alone.
void TfrmMedicamente::HideNoRightPages() {
  TfrmNomenclature::HideNoRightPages();
  const bool stoc = IsUseStocAfectiuniTratamente();
  bbtnFisaDepozit->setVisible(stoc);
  bbtnRaportStoc->setVisible(stoc);
  bbtnRecomputeStoc->setVisible(stoc);
  // The reports start once the reports library has their forms.
  bbtnFisaDepozit->setEnabled(IsReportAvailable(TReportDispatch::AditionalOptions, kRaportFisaDepozit));
  bbtnRaportStoc->setEnabled(IsReportAvailable(TReportDispatch::AditionalOptions, kRaportStocMedicament));
}

// Passes 0 as the opener's argument, which goes unused because the definition has no masterColumn.
// The clicked signal comes from the user's action and not from a value set by code, which is why
// Setup calls the handler itself.
TfrmMedicamenteModify::TfrmMedicamenteModify(QWidget* aParent)
    : TfrmNomenclatureModify(MedicamenteModifyDef(), 0, aParent) {
  if (auto* check = ControlAs<QCheckBox>("ckIsAffectLactatie"))
    connect(check, &QCheckBox::clicked, this, [this] { ckIsAffectLactatieClick(); });
}

// The base class must load or insert the row first; the handler then reads the box and brings the
// day counts into line with it.
void TfrmMedicamenteModify::Setup(int aTypeOf, int aID) {
  TfrmNomenclatureModify::Setup(aTypeOf, aID);
  ckIsAffectLactatieClick();
}

// Enables or disables the day counts with their labels, then zeroes the columns when the box is
// clear. Both control names must remain in MedicamenteModifyDef, as the edits are used without a
// null test.
void TfrmMedicamenteModify::ckIsAffectLactatieClick() {
  auto* check = ControlAs<QCheckBox>("ckIsAffectLactatie");
  const bool on = check && check->isChecked();
  for (const char* name : {"ibedDaysAffecting", "ibedDaysAffectingMeat"}) {
    QWidget* edit = Control(name);
    edit->setEnabled(on);
    if (QWidget* label = ClientForm()->labelForField(edit)) label->setEnabled(on);
  }
  // The columns can be written only while the row is being edited or inserted.
  if (!on && qLocal.Active() && (qLocal.State() == dssEdit || qLocal.State() == dssInsert))
    for (const char* column : {"DAYS_AFFECTING", "DAYS_AFFECTING_MEAT"}) {
      TIB_Column& days = qLocal.FieldByName(column);
      // Writes only on a real change: 5 and null become 0, while a value already 0 is left
      // untouched.
      if (days.IsNull() || days.AsInteger() != 0) days.SetAsInteger(0);
    }
}

}  // namespace bovaris
