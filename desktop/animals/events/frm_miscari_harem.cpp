/*
 * Records a female's stay in a harem group and keeps it from overlapping her other stays. Setup
 * fills the group list, opens the row and notes the days it starts with; Save and ExitDayChanged
 * later compare against those days to tell what was changed. A changed exit day triggers a search
 * for a mating with the group's bull, which only informs the user and does not block the save.
 * Validate checks the days against the stored stays, and Save copies the chosen group into the
 * row, because the combo is not bound to it.
 */
#include "desktop/animals/events/frm_miscari_harem.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <cmath>

#include "core/text/core_functions.h"
#include "core/text/universal_formats.h"
#include "desktop/animals/animals_common.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

namespace {

// Dates up to 9 January 1900 count as none.
constexpr TDateTime kNoDate = 10;

// Null becomes 0, which lies below kNoDate and so counts as no date. Other values lose their time,
// so comparisons work on whole days.
TDateTime DayOf(TIB_Column& aField) { return aField.IsNull() ? 0 : std::floor(aField.AsDateTime()); }

}  // namespace

TfrmMiscariHaremModify::TfrmMiscariHaremModify(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  setObjectName(QStringLiteral("frmMiscariHaremModify"));
  setWindowTitle(QStringLiteral("Miscare Lot Harem"));
  // FillNewRow and CheckEventDate find their columns through these two names, so they must be set
  // before Setup opens a row.
  fDateField = "DATA_INCEPUT";
  fOperatorField = "IDOPERATOR_INCEPUT";

  deDataInceput = new TIB_norvaDateEdit(pClient);
  deDataInceput->setObjectName(QStringLiteral("deDataInceput"));
  deDataInceput->SetDataSource(dsLocal);
  deDataInceput->SetDataField("DATA_INCEPUT");
  fDateEdit = deDataInceput;
  ClientForm()->addRow(QStringLiteral("Data Introducerii in Lot"), deDataInceput);

  iblcLotHarem = new QComboBox(pClient);
  iblcLotHarem->setObjectName(QStringLiteral("iblcLotHarem"));
  iblcLotHarem->setMinimumWidth(260);
  ClientForm()->addRow(QStringLiteral("Lot Harem"), iblcLotHarem);

  deDataSfarsit = new TIB_norvaDateEdit(pClient);
  deDataSfarsit->setObjectName(QStringLiteral("deDataSfarsit"));
  deDataSfarsit->SetDataSource(dsLocal);
  deDataSfarsit->SetDataField("DATA_SFARSIT");
  ClientForm()->addRow(QStringLiteral("Data Iesirii din Lot"), deDataSfarsit);

  lIDMONTA = new QLabel(pClient);
  lIDMONTA->setObjectName(QStringLiteral("lIDMONTA"));
  lIDMONTA->setVisible(false);
  ClientForm()->addRow(lIDMONTA);

  for (TIB_Query* q : {&qGetLoturiHarem, &qGetMonte}) {
    if (auto* connection = static_cast<TIB_Connection*>(ibtLocal.Connection())) q->SetIB_Connection(connection);
    q->SetIB_Transaction(&ibtLocal);
  }
  qGetLoturiHarem.SQL().SetText(
      "SELECT LH.*, A.MATRICOL, A.COD_ANIMAL, A.NUME AS NUME_TAUR\nFROM LOTURI_HAREM LH\n"
      "JOIN TAURI T ON T.ID = LH.IDTAUR\nJOIN ANIMALE A ON A.ID = T.IDANIMAL\nWHERE LH.DATASTERGERE IS NULL");
  // Both ends of the stay are included. The newest mating comes first, so the label, which reads
  // the first row, names the latest one.
  qGetMonte.SQL().SetText(
      "SELECT *\nFROM MONTE M\nWHERE M.IDANIMAL =:AIDANIMAL\nAND M.DATAMONTEI >= :ADATABEGIN\n"
      "AND M.DATAMONTEI <= :ADATAEND\nAND M.IDTAUR = :AIDTAUR\nORDER BY M.DATAMONTEI DESC");

  // The exit day is looked at whenever the row's fields change.
  connect(dsLocal, &TDataSource::fieldChanged, this, [this] { ExitDayChanged(); });
}

TfrmMiscariHaremModify::~TfrmMiscariHaremModify() {
  qGetMonte.Close();
  qGetLoturiHarem.Close();
}

// Each entry carries a list of group ID, bull ID and group name, in that order. Other methods read
// it by position, so a change of order must be made there too. The first entry stands for no
// choice, with ID -1 and bull 0.
void TfrmMiscariHaremModify::FillLotCombo() {
  iblcLotHarem->clear();
  iblcLotHarem->addItem(QString::fromStdString(animal_options::NoSelectionString()), QVariantList{-1, 0, QString()});
  for (qGetLoturiHarem.First(); !qGetLoturiHarem.Eof(); qGetLoturiHarem.Next()) {
    const std::string nume = qGetLoturiHarem.FieldByName("NUME").AsString();
    const std::string text = FormatMsg(
        "Lot: %S (Taur: %S)", {nume, GetFullCodTaur(qGetLoturiHarem, "MATRICOL", "NUME_TAUR", "COD_ANIMAL")});
    iblcLotHarem->addItem(QString::fromStdString(text),
                          QVariantList{qGetLoturiHarem.FieldByName("ID").AsInteger(),
                                       qGetLoturiHarem.FieldByName("IDTAUR").AsInteger(), QString::fromStdString(nume)});
  }
}

// When the group is not listed, the current choice is left as it was.
bool TfrmMiscariHaremModify::SelectLot(int aIDLot) {
  for (int i = 0; i < iblcLotHarem->count(); ++i)
    if (iblcLotHarem->itemData(i).toList().value(0).toInt() == aIDLot) {
      iblcLotHarem->setCurrentIndex(i);
      return true;
    }
  return false;
}

int TfrmMiscariHaremModify::SelectedLotID() const {
  const QVariantList data = iblcLotHarem->currentData().toList();
  // With no current entry the list is empty, and -1 is returned like for the no-choice entry.
  return data.isEmpty() ? -1 : data[0].toInt();
}

void TfrmMiscariHaremModify::Setup(int aTypeOf, int aID) {
  isIntervalClosed = false;
  fMontaFound = false;
  lIDMONTA->setVisible(false);
  TfrmMasterEventModify::Setup(aTypeOf, aID);
  if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
  qGetLoturiHarem.Close();
  qGetLoturiHarem.Open();
  // The list must be filled before SelectLot below can find the stored group in it.
  FillLotCombo();
  OpenEventRow(aTypeOf, aID, "SELECT *\nFROM MISCARI_HAREM\nWHERE ID = :AID", "AID", "ID=MISCARI_HAREM_GEN");
  if (aTypeOf == dssEdit) SelectLot(qLocal.FieldByName("IDLOT_HAREM").AsInteger());
  iblcLotHarem->setPalette(deDataInceput->palette());
  // Taken after the row is open, so for an insert the entry day noted here is the one FillNewRow
  // already set. Save then rewrites the entry operator only if the user picks another day.
  oldDataInceput = DayOf(qLocal.FieldByName("DATA_INCEPUT"));
  oldDataSfarsit = DayOf(qLocal.FieldByName("DATA_SFARSIT"));
  oldChangeData = oldDataSfarsit;
}

void TfrmMiscariHaremModify::ExitDayChanged() {
  if (!qLocal.Active() || (qLocal.State() != dssEdit && qLocal.State() != dssInsert)) return;
  const TDateTime sfarsit = DayOf(qLocal.FieldByName("DATA_SFARSIT"));
  // The signal also arrives for other columns, so the search is skipped while the exit day is the
  // one last looked at.
  if (sfarsit == oldChangeData) return;
  try {
    if (sfarsit > kNoDate) {
      qGetMonte.Close();
      qGetMonte.ParamByName("AIDANIMAL").SetAsInteger(fIDAnimal);
      qGetMonte.ParamByName("ADATABEGIN").SetAsDateTime(DayOf(qLocal.FieldByName("DATA_INCEPUT")));
      qGetMonte.ParamByName("ADATAEND").SetAsDateTime(sfarsit);
      qGetMonte.ParamByName("AIDTAUR").SetAsInteger(iblcLotHarem->currentData().toList().value(1).toInt());
      qGetMonte.Open();
      fMontaFound = !qGetMonte.IsEmpty();
      if (fMontaFound)
        lIDMONTA->setText(QString::fromStdString(
            FormatMsg("Monta nr %D in %S", {std::to_string(qGetMonte.FieldByName("NUMARMONTA").AsInteger()),
                                             FormatDate_DDMMYYYY(qGetMonte.FieldByName("DATAMONTEI").AsDateTime())})));
      lIDMONTA->setVisible(fMontaFound);
    } else {
      qGetMonte.Close();
      fMontaFound = false;
      lIDMONTA->setVisible(false);
    }
  } catch (const std::exception& e) {
    LogError(e);
  }
  // Noted even after a failed search, so the same day is not searched again at each later field
  // change.
  oldChangeData = sfarsit;
}

// aWhere becomes part of the SQL text, and each parameter it names needs its entry in aDates.
bool TfrmMiscariHaremModify::OtherStayMatches(const std::string& aWhere,
                                              const std::vector<std::pair<std::string, TDateTime>>& aDates) {
  auto q = CreateQuery(ibtLocal);
  q->SQL().SetText("SELECT * FROM MISCARI_HAREM MH\nWHERE MH.IDANIMAL = :AIDANIMAL\n" + aWhere +
                   "\nAND MH.ID <> :AID");
  q->ParamByName("AIDANIMAL").SetAsInteger(fIDAnimal);
  for (const auto& [name, date] : aDates) q->ParamByName(name).SetAsDateTime(date);
  // When editing, the stay's own stored row is left out, since it would otherwise collide with
  // itself. A new stay has no stored row yet, so -1 is passed.
  q->ParamByName("AID").SetAsInteger(fInternalState == dssEdit ? qLocal.FieldByName("ID").AsInteger() : -1);
  q->Open();
  return !q->IsEmpty();
}

bool TfrmMiscariHaremModify::Validate() {
  const TDateTime inceput = DayOf(qLocal.FieldByName("DATA_INCEPUT"));
  if (!deDataInceput->text().trimmed().isEmpty()) {
    if (!CheckEventDate(deDataInceput)) return false;
    if (SelectedLotID() <= 0) {
      ShowWarningMessage("Salvare imposibila!\r\nVa rugam sa selectati lotul harem!");
      iblcLotHarem->setFocus();
      return false;
    }
  }
  // Both limits are inclusive: with a stored stay from day 10 to day 20, a new entry on day 20 is
  // refused and one on day 21 passes.
  const std::string inside = "AND MH.DATA_INCEPUT <= :ADATAEVENT\nAND MH.DATA_SFARSIT >= :ADATAEVENT";
  if (OtherStayMatches(inside, {{"ADATAEVENT", inceput}})) {
    ShowWarningMessage("Mai exista deja un interval care contine aceasta data de inceput!");
    deDataInceput->setFocus();
    return false;
  }
  const TDateTime sfarsit = DayOf(qLocal.FieldByName("DATA_SFARSIT"));
  // Without an exit day the stay is still open, so the checks that need both ends are skipped.
  if (sfarsit <= kNoDate) return CheckDates();
  if (inceput >= sfarsit) {
    ShowWarningMessage("Data de inceput nu poate fi identica cu data de sfarsit!");
    deDataSfarsit->setFocus();
    return false;
  }
  if (OtherStayMatches(inside, {{"ADATAEVENT", sfarsit}})) {
    ShowWarningMessage("Mai exista deja un interval care contine aceasta data de sfarsit!");
    deDataSfarsit->setFocus();
    return false;
  }
  // Catches a stay that encloses another one, which the two checks above let through. With 10 to
  // 20 stored and 5 to 25 entered, neither 5 nor 25 lies inside, but 10 <= 25 and 20 >= 5 match.
  if (OtherStayMatches("AND MH.DATA_INCEPUT <= :ADATASFARSIT\nAND MH.DATA_SFARSIT >= :ADATABEGIN",
                       {{"ADATASFARSIT", sfarsit}, {"ADATABEGIN", inceput}})) {
    ShowWarningMessage("Mai exista deja un interval care se suprapune peste aceste date!");
    deDataSfarsit->setFocus();
    return false;
  }
  return CheckDates();
}

bool TfrmMiscariHaremModify::Save() {
  if (fInternalState != dssEdit && fInternalState != dssInsert) return false;
  // A failure leaves nothing of this save and the row pending with the typed values.
  const TIB_DatasetState stateBefore = qLocal.State();
  std::vector<TVariant> valuesBefore;
  for (int i = 0; i < qLocal.FieldCount(); ++i) valuesBefore.push_back(qLocal.Fields()[i].AsVariant());
  // Brings the mating search up to date with the exit day before the row is written.
  ExitDayChanged();
  bool savepoint = false;
  try {
    auto sp = CreateQuery(ibtLocal);
    // The savepoint lets a failure undo only this save's work while the transaction stays open.
    sp->SQL().SetText("SAVEPOINT HAREM_SAVE");
    sp->ExecSQL();
    savepoint = true;
    const QVariantList lot = iblcLotHarem->currentData().toList();
    qLocal.FieldByName("IDLOT_HAREM").SetAsInteger(lot.value(0).toInt());
    qLocal.FieldByName("NUME_LOT_HAREM").SetAsString(lot.value(2).toString().toStdString());
    qLocal.FieldByName("IDTAUR").SetAsInteger(lot.value(1).toInt());
    if (DayOf(qLocal.FieldByName("DATA_INCEPUT")) != oldDataInceput)
      qLocal.FieldByName("IDOPERATOR_INCEPUT").SetAsInteger(Session().IDOperatorAUTH());
    // Kept local until the commit succeeds, so a failed save does not report a closed interval.
    bool closed = false;
    if (DayOf(qLocal.FieldByName("DATA_SFARSIT")) != oldDataSfarsit) {
      qLocal.FieldByName("IDOPERATOR_SFARSIT").SetAsInteger(Session().IDOperatorAUTH());
      closed = true;
    }
    fIDTAUR_Selected = qLocal.FieldByName("IDTAUR").AsInteger();
    qLocal.Post();
    fResultID = qLocal.FieldByName("ID").AsInteger();
    ibtLocal.CommitRetaining();
    isIntervalClosed = closed;
    return true;
  } catch (const std::exception& e) {
    fResultID = -1;
    try {
      if (savepoint) {
        auto back = CreateQuery(ibtLocal);
        back->SQL().SetText("ROLLBACK TO SAVEPOINT HAREM_SAVE");
        back->ExecSQL();
      }
      // The state differs when, for example, the post went through but the commit failed. The row
      // is then put back into insert or edit before its values are restored; otherwise writing the
      // values is enough.
      if (qLocal.State() != stateBefore) {
        if (qLocal.State() == dssEdit || qLocal.State() == dssInsert) qLocal.Cancel();
        if (stateBefore == dssInsert) {
          qLocal.Insert();
        } else {
          qLocal.Refresh();
          qLocal.Edit();
        }
      }
      for (int i = 0; i < qLocal.FieldCount() && i < static_cast<int>(valuesBefore.size()); ++i)
        if (!qLocal.Fields()[i].Calculated()) qLocal.Fields()[i].SetAsVariant(valuesBefore[static_cast<std::size_t>(i)]);
    } catch (const std::exception&) {
    }
    // The error is shown here and turned into false, unlike SaveInsertWithOperation, which raises
    // it again.
    ShowErrorMessage(e.what());
    return false;
  }
}

void TfrmMiscariHaremModify::ClearData() {
  qLocal.FieldByName("IDLOT_HAREM").Clear();
  qLocal.FieldByName("DATA_INCEPUT").Clear();
  qLocal.FieldByName("DATA_SFARSIT").Clear();
}

}  // namespace bovaris
