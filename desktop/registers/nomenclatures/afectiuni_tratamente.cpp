/*
 * Describes two registers, afflictions and treatments, as data that the shared nomenclature window
 * and dialog work from: the query, columns, details, fields and the texts of the checks. A
 * definition and its dialog are tied by the dialogClass text, which must be the same in both. The
 * affliction classes add what the data can't express, namely captions by language and stored panel
 * widths. Translation finds its targets by field name and control name, so a name changed in a
 * definition must be changed in the language methods as well.
 */
#include "desktop/registers/nomenclatures/afectiuni_tratamente.h"

#include <QFormLayout>
#include <QSplitter>

#include "desktop/registers/nomenclatures/registers_common.h"
#include "desktop/shell/framework/quick_add.h"
#include "desktop/shell/framework/translator.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/dataset_model.h"

namespace bovaris {

namespace {

// The afflictions' captions in Romanian, English and Hungarian.
constexpr TTranslatedText kAdaugare{"Adaugare", "Insert", "Beszúrás"};
constexpr TTranslatedText kModificare{"Modificare", "Edit", "Szerkesztés"};
constexpr TTranslatedText kStergere{"Stergere", "Delete", "Töröl"};
constexpr TTranslatedText kInactivare{"Inactivare", "Inactivation", ""};
constexpr TTranslatedText kReactivare{"Reactivare", "Reactivation", ""};
constexpr TTranslatedText kToate{"Toate", "All", ""};
constexpr TTranslatedText kActive{"Active", "Active", ""};
constexpr TTranslatedText kInactive{"Inactive", "Inactive", ""};
constexpr TTranslatedText kDenumire{"Denumire", "Name", ""};
constexpr TTranslatedText kCod{"Cod", "Cod", ""};
constexpr TTranslatedText kAbreviere{"Abreviere", "Simbol", ""};
constexpr TTranslatedText kDescriere{"Descriere Detaliata", "Other Info", ""};
constexpr TTranslatedText kDataStergere{"Data Stergere", "Deleted Date", ""};
constexpr TTranslatedText kCategorie{"Categorie", "Clasification", ""};

QString Tr(const TTranslatedText& aText) { return QString::fromStdString(GetTranslatedText(aText)); }

}  // namespace

// Column, detail and sort names refer to the fields of selectSQL, so a field has to be selected
// there before it can be shown. DATASTERGERE is selected although it is in neither list, since it
// carries the deletion date of the soft pattern.
TNomenclatureDef AfectiuniDef() {
  TNomenclatureDef d;
  d.windowType = "TfrmAfectiuni";
  d.caption = "Afectiuni";
  d.table = "AFECTIUNI";
  d.xmlExport = &TXmlExports::DoExportAfectiuni;
  d.pattern = TDeletePattern::Soft;
  d.dialogClass = "TfrmAfectiuniModify";
  d.selectSQL = "SELECT M.ID, M.DENUMIRE, M.COD, M.SIMBOL, M.DATASTERGERE, M.DESCRIERE FROM AFECTIUNI M";
  d.orderBy = "M.DENUMIRE";
  d.sortableColumns = {"DENUMIRE", "COD", "SIMBOL"};
  d.noRowWarning = kNuEsteSelectataValida;
  d.inactivateQuestion = kIntrebareInactivareRecord;
  // The tabs come from the classification table, and IDCLASIFICARE is the column that ties an
  // affliction to its tab.
  d.tabTable = "CLASIFICAREAFECTIUNI";
  d.tabColumn = "IDCLASIFICARE";
  d.tabsAfterReactivation = false;
  d.columns = {{"DENUMIRE", "Denumire", 0}, {"COD", "Cod", 74}, {"SIMBOL", "Abreviere", 75}};
  d.details = {{"DENUMIRE", "Denumire"},
               {"COD", "Cod"},
               {"SIMBOL", "Abreviere"},
               {"DESCRIERE", "Descriere Detaliata"}};
  return d;
}

// Follows the afflictions' layout but sets no tab table. PRETVANZARE is selected, yet listed in
// neither the columns nor the details.
TNomenclatureDef TratamenteDef() {
  TNomenclatureDef d;
  d.windowType = "TfrmTratamente";
  d.caption = "Tratamente";
  d.table = "TRATAMENTE";
  d.xmlExport = &TXmlExports::DoExportTratamente;
  d.pattern = TDeletePattern::Soft;
  d.dialogClass = "TfrmTratamenteModify";
  d.selectSQL = "SELECT M.ID, M.DENUMIRE, M.COD, M.SIMBOL, M.DATASTERGERE, M.PRETVANZARE FROM TRATAMENTE M";
  d.orderBy = "M.DENUMIRE";
  d.sortableColumns = {"DENUMIRE", "COD", "SIMBOL"};
  d.noRowWarning = kNuEsteSelectataValida;
  d.inactivateQuestion = kIntrebareInactivareRecord;
  d.columns = {{"DENUMIRE", "Denumire", 0}, {"COD", "Cod", 74}, {"SIMBOL", "Abreviere", 75}};
  d.details = {{"DENUMIRE", "Denumire"}, {"COD", "Cod"}, {"SIMBOL", "Abreviere"}};
  return d;
}

TDialogDef AfectiuniModifyDef() {
  TDialogDef d;
  d.dialogClass = "TfrmAfectiuniModify";
  d.table = "AFECTIUNI";
  d.hasIsStandard = true;
  TDialogFieldDef cod{"ibedCod", "Cod *", "COD"};
  // A standard record's code is locked against editing, while its name stays open.
  cod.lockedWhenStandard = true;
  cod.requiredText = "Introduceti Codul!";
  TDialogFieldDef denumire{"ibedDenumire", "Denumire *", "DENUMIRE"};
  denumire.requiredText = "Introduceti Denumirea!";
  TDialogFieldDef simbol{"ibedSimbol", "Abreviere", "SIMBOL"};
  TDialogFieldDef descriere{"ibmDescriere", "Descriere Detaliata", "DESCRIERE", TFieldKind::Memo};
  TDialogFieldDef categorie{"iblcCategorie", "Categorie", "IDCLASIFICARE", TFieldKind::Lookup};
  categorie.lookupSQL = "SELECT ID, DENUMIRE FROM CLASIFICAREAFECTIUNI ORDER BY DENUMIRE";
  categorie.lookupDisplay = "DENUMIRE";
  // The adder receives aID by reference, which lets it hand back the ID of the classification it
  // added.
  categorie.quickAdd = [](int& aID) { return AddClasificareAfectiune(aID); };
  d.fields = {cod, denumire, simbol, descriere, categorie};
  // The check order differs from the field order: the code stands first on screen, but the name is
  // checked first, so with both empty the name's text is the one to expect.
  d.checkOrder = {"ibedDenumire", "ibedCod"};
  return d;
}

TDialogDef TratamenteModifyDef() {
  TDialogDef d;
  d.dialogClass = "TfrmTratamenteModify";
  d.table = "TRATAMENTE";
  d.hasIsStandard = true;
  TDialogFieldDef cod{"ibedCod", "Cod *", "COD"};
  cod.lockedWhenStandard = true;
  cod.requiredText = "Introduceti Codul!";
  TDialogFieldDef denumire{"ibedDenumire", "Denumire *", "DENUMIRE"};
  denumire.requiredText = "Introduceti Denumirea!";
  TDialogFieldDef simbol{"ibedSimbol", "Abreviere", "SIMBOL"};
  TDialogFieldDef pret{"ibedPretVanzare", "Pret Vanzare", "PRETVANZARE"};
  // The price is a field of the dialog but is kept out of sight.
  pret.hidden = true;
  d.fields = {cod, denumire, simbol, pret};
  d.checkOrder = {"ibedDenumire", "ibedCod"};
  return d;
}

TfrmAfectiuni::TfrmAfectiuni() : TfrmNomenclature(std::make_unique<TdmNomenclature>(AfectiuniDef())) {}

// The base has to run first, as it sets up the window in which the splitter is looked for. With no
// stored widths the layout is left as the base made it.
void TfrmAfectiuni::Setup() {
  TfrmNomenclature::Setup();
  if (auto* panels = findChild<QSplitter*>()) {
    const QByteArray widths = ReadWindowValue(WindowType(), "PanelWidths").toByteArray();
    if (!widths.isEmpty()) panels->restoreState(widths);
  }
}

// The widths are read while the splitter still exists, before the base handles the closing. They
// are stored under the same window type and key that Setup reads.
void TfrmAfectiuni::closeEvent(QCloseEvent* aEvent) {
  if (auto* panels = findChild<QSplitter*>()) SaveWindowValue(WindowType(), "PanelWidths", panels->saveState());
  TfrmNomenclature::closeEvent(aEvent);
}

// Only the two captions of the delete button's states are translated; any other text comes back
// unchanged. The keys are the Romanian texts, so they must match the base's exactly.
std::string TfrmAfectiuni::CaptionText(const std::string& aRomanian) const {
  if (aRomanian == "Inactivare") return GetTranslatedText(kInactivare);
  if (aRomanian == "Stergere") return GetTranslatedText(kStergere);
  return aRomanian;
}

void TfrmAfectiuni::SetInterfaceByLanguage() {
  bbtnInsert->setText(Tr(kAdaugare));
  bbtnEdit->setText(Tr(kModificare));
  bbtnReActivare->setText(Tr(kReactivare));
  // The order here must match the radio items: all, active, inactive. The loop runs over the
  // items, so there may be no more of them than the three texts.
  const TTranslatedText* items[] = {&kToate, &kActive, &kInactive};
  for (std::size_t i = 0; i < rgActiveItems.size(); ++i) rgActiveItems[i]->setText(Tr(*items[i]));
  TranslateFieldDisplayLabel(*ibgMain->Model(), "DENUMIRE", kDenumire);
  TranslateFieldDisplayLabel(*ibgMain->Model(), "COD", kCod);
  TranslateFieldDisplayLabel(*ibgMain->Model(), "SIMBOL", kAbreviere);
  const std::map<std::string, const TTranslatedText*> labels = {
      {"DENUMIRE", &kDenumire}, {"COD", &kCod}, {"SIMBOL", &kAbreviere}, {"DESCRIERE", &kDescriere}};
  // labels.at throws for an unknown field, so a detail added to AfectiuniDef needs an entry in the
  // map above as well.
  for (auto& [field, value] : fDetailValues)
    if (auto* label = qobject_cast<QLabel*>(fDetails->labelForField(value)))
      label->setText(Tr(*labels.at(field)));
  lDataStergere->setText(Tr(kDataStergere));
  SetRecCount();
}

TfrmAfectiuniModify::TfrmAfectiuniModify(QWidget* aParent)
    : TfrmNomenclatureModify(AfectiuniModifyDef(), 0, aParent) {}

void TfrmAfectiuniModify::SetInterfaceByLanguage() {
  TfrmNomenclatureModify::SetInterfaceByLanguage();
  // The " *" of the required fields is added here because the translated text replaces the whole
  // label, star included.
  const std::pair<const char*, std::string> labels[] = {{"ibedCod", GetTranslatedText(kCod) + " *"},
                                                        {"ibedDenumire", GetTranslatedText(kDenumire) + " *"},
                                                        {"ibedSimbol", GetTranslatedText(kAbreviere)},
                                                        {"ibmDescriere", GetTranslatedText(kDescriere)}};
  for (const auto& [name, text] : labels)
    if (auto* label = qobject_cast<QLabel*>(ClientForm()->labelForField(Control(name))))
      label->setText(QString::fromStdString(text));
  // The classification combo sits inside a wrapper widget, and that wrapper is what the form row
  // holds. Asking for the label of the combo itself would find none.
  if (auto* label =
          qobject_cast<QLabel*>(ClientForm()->labelForField(Control("iblcCategorie")->parentWidget())))
    label->setText(Tr(kCategorie));
}

}  // namespace bovaris
