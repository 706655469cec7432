/*
 * Runs the entry form for one mating, a MONTE row held in qLocal. Some controls are bound to that
 * row, while the bull, the confirmation and the straw count are moved between row and controls by
 * code here. Setup opens the row, loads the bulls through qTaur and then sets those unbound
 * controls; Validate checks the date, the bull and the kinship, and Save writes the row together
 * with the semen exit and stock figures in ibtLocal. The flag canChange is false while code fills
 * the fields, so that DateChanged renumbers the mating just for dates entered afterwards.
 */
#include "desktop/animals/events/frm_event_monte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <cmath>

#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/herd_data/module/dm_components.h"
#include "desktop/herd_data/events/dm_events.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/stocks/stock_cards.h"
#include "desktop/herd_data/stocks/stock_exits.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

namespace {

// Option numbers looked up in CurrentOptions(). The first and third are read as switches (semen
// stock, recheck box); the second and fourth are read as day counts (the wait before a "G"
// confirmation, the gap that restarts the numbering).
constexpr int kOptionStocMaterialSeminal = 10020;
constexpr int kOptionZileControlGestatie = 10014;
constexpr int kOptionRecontrolGestatie = 10026;
constexpr int kOptionZileResetMonta = 10031;
// Combo text that stands for a null CONFIRMARE_GESTATIE. It has to stay the first item, since
// ShowConfirmare falls back to index 0.
constexpr const char* kNullConfirmare = "<NULL>";
// Dates before 9 January 1900 count as none.
constexpr TDateTime kNoDateBefore = 10;

// Drops the time of day so that differences count calendar days: 45000.9 and 45001.1 lie 0.2 apart
// but give 45000 and 45001, one day.
long long WholeDay(TDateTime aDate) { return static_cast<long long>(std::floor(aDate)); }

}  // namespace

// Reads three values through one query object, closing it before its SQL is replaced: the last
// major event, the last mating and the highest number since that event. aKind is set on each
// return path, and FillOwnDefaults uses it as an index into its texts, so the values 0 to 2 must
// keep their order.
int ComputeNumarMonta(TIB_Transaction& aTransaction, int aIDAnimal, TDateTime aDate, int aResetDays, int& aKind) {
  auto q = CreateQuery(aTransaction);
  q->SQL().SetText(
      "SELECT FIRST 1 GEA1.LASTEVENIMENT\nFROM GETLASTEVENTBYANIMAL(:AIDANIMAL) GEA1\nORDER BY GEA1.LASTEVENIMENT DESC");
  q->ParamByName("AIDANIMAL").SetAsInteger(aIDAnimal);
  q->Open();
  // No row and a null both become 0, which lets the third query below count matings from the whole
  // history of an animal without such an event.
  const TDateTime lastEvent = q->Eof() || q->FieldByName("LASTEVENIMENT").IsNull()
                                  ? 0
                                  : q->FieldByName("LASTEVENIMENT").AsDateTime();
  q->Close();
  q->SQL().SetText(
      "SELECT FIRST 1 GEA1.*\nFROM GETEVENTSBYANIMAL(:AIDANIMAL, 0, 0, 1, 0, 0, 0) GEA1\nORDER BY GEA1.DATAEVENT DESC");
  q->ParamByName("AIDANIMAL").SetAsInteger(aIDAnimal);
  q->Open();
  const TDateTime lastMonta =
      q->Eof() || q->FieldByName("DATAEVENT").IsNull() ? 0 : q->FieldByName("DATAEVENT").AsDateTime();
  q->Close();
  // The comparison is strict, so a mating stored with exactly the event's date and time belongs to
  // the old series. Without a later mating the query is empty and highest becomes 0.
  q->SQL().SetText(
      "SELECT FIRST 1 M.NUMARMONTA\nFROM MONTE M\nWHERE M.IDANIMAL = :AIDANIMAL\n"
      "AND M.DATAMONTEI > :ALASTEVENIMENT\nORDER BY M.NUMARMONTA DESC");
  q->ParamByName("AIDANIMAL").SetAsInteger(aIDAnimal);
  q->ParamByName("ALASTEVENIMENT").SetAsDateTime(lastEvent);
  q->Open();
  const int highest = q->Eof() ? 0 : q->FieldByName("NUMARMONTA").AsInteger();
  q->Close();
  // This test comes first because a missing date is 0, and the day difference below would then be
  // huge and be reported as a reset.
  if (lastMonta < kNoDateBefore) {
    aKind = 0;
    return 1;
  }
  // The limit itself still continues the series. With a limit of 60 and a last mating on 1 March,
  // 30 April is day 60 and increments, while 1 May is day 61 and starts again at 1.
  if (WholeDay(aDate) - WholeDay(lastMonta) > aResetDays) {
    aKind = 1;
    return 1;
  }
  aKind = 2;
  return highest + 1;
}

TfrmEventMonte::TfrmEventMonte(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  setObjectName(QStringLiteral("frmEventMonte"));
  fDateField = "DATAMONTEI";
  // The bull list reads in the form's own transaction, so it sees the same data as the row being
  // edited.
  if (auto* connection = static_cast<TIB_Connection*>(ibtLocal.Connection())) qTaur.SetIB_Connection(connection);
  qTaur.SetIB_Transaction(&ibtLocal);

  deDataMontei = new TIB_norvaDateEdit(pClient);
  deDataMontei->SetDataSource(dsLocal);
  deDataMontei->SetDataField("DATAMONTEI");
  fDateEdit = deDataMontei;
  ClientForm()->addRow(QStringLiteral("Data Montei"), deDataMontei);

  auto* taurRow = new QWidget(pClient);
  auto* taurLayout = new QHBoxLayout(taurRow);
  taurLayout->setContentsMargins(0, 0, 0, 0);
  iblcTaur = new QComboBox(taurRow);
  iblcTaur->setObjectName(QStringLiteral("iblcTaur"));
  iblcTaur->setMinimumWidth(220);
  lStocCaption = new QLabel(QStringLiteral("Stoc MS:"), taurRow);
  lStoc = new QLabel(taurRow);
  lStoc->setObjectName(QStringLiteral("lStoc"));
  taurLayout->addWidget(iblcTaur, 1);
  taurLayout->addWidget(lStocCaption);
  taurLayout->addWidget(lStoc);
  ClientForm()->addRow(QStringLiteral("Taur"), taurRow);
  lInfoTaur1 = new QLabel(pClient);
  lInfoTaur1->setObjectName(QStringLiteral("lInfoTaur1"));
  lInfoTaur1->setVisible(false);
  ClientForm()->addRow(lInfoTaur1);

  edNumarMonta = new TDBEdit(pClient);
  edNumarMonta->SetDataSource(dsLocal);
  edNumarMonta->SetDataField("NUMARMONTA");
  ClientForm()->addRow(QStringLiteral("Numar Monta"), edNumarMonta);
  lInfoMonta = new QLabel(pClient);
  lInfoMonta->setObjectName(QStringLiteral("lInfoMonta"));
  ClientForm()->addRow(lInfoMonta);

  cbConfirmare = new QComboBox(pClient);
  cbConfirmare->setObjectName(QStringLiteral("cbConfirmare"));
  cbConfirmare->addItems({QString::fromLatin1(kNullConfirmare), QStringLiteral("N"), QStringLiteral("G"),
                          QStringLiteral("R")});
  ClientForm()->addRow(QStringLiteral("Confirmarea Gestatiei"), cbConfirmare);
  chkReconfirmare = new QCheckBox(QStringLiteral("Reconfirmare Gestatie"), pClient);
  chkReconfirmare->setVisible(false);
  ClientForm()->addRow(chkReconfirmare);
  edObs = new TDBEdit(pClient);
  edObs->SetDataSource(dsLocal);
  edObs->SetDataField("OBS_INFO");
  ClientForm()->addRow(QStringLiteral("Observatii"), edObs);

  rgPaieta = new QGroupBox(QStringLiteral("  Paieta  "), pClient);
  auto* paieta = new QHBoxLayout(rgPaieta);
  rbSimpla = new QRadioButton(QStringLiteral("simpla"), rgPaieta);
  rbDubla = new QRadioButton(QStringLiteral("dubla"), rgPaieta);
  paieta->addWidget(rbSimpla);
  paieta->addWidget(rbDubla);
  ClientForm()->addRow(rgPaieta);

  // Visibility is settled once, when the form is built, whereas Save asks UseStoc() again at the
  // time of saving.
  const bool stoc = UseStoc();
  lStocCaption->setVisible(stoc);
  lStoc->setVisible(stoc);
  rgPaieta->setVisible(stoc);

  connect(iblcTaur, &QComboBox::currentIndexChanged, this, [this] { UpdateInfoTaur(); });
  // The signal activated comes from the user's choice and not from setCurrentIndex, so
  // ShowConfirmare can set the combo without writing back to the row.
  connect(cbConfirmare, &QComboBox::activated, this, [this] {
    // Fields may be written just while the row is in edit or insert state; outside it the choice
    // is ignored.
    if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return;
    const std::string text = cbConfirmare->currentText().toStdString();
    if (text == kNullConfirmare)
      qLocal.FieldByName("CONFIRMARE_GESTATIE").Clear();
    else
      qLocal.FieldByName("CONFIRMARE_GESTATIE").SetAsString(text);
  });
  connect(deDataMontei, &TIB_norvaDateEdit::OnChange, this, [this] { DateChanged(); });
}

// Runs before the base class is destroyed, so the query is closed while the transaction it uses
// still exists.
TfrmEventMonte::~TfrmEventMonte() { qTaur.Close(); }

bool TfrmEventMonte::UseStoc() const { return CurrentOptions()->Bool(kOptionStocMaterialSeminal); }

// Reloads the combo from the open qTaur. Each item carries a list read by position elsewhere: 0
// the bull's ID, 1 TYPEOF, 2 the bull's animal ID, 3 the stock. A change of this order must be
// followed in UpdateInfoTaur, SelectTaur, Setup and Validate.
void TfrmEventMonte::FillTaurCombo() {
  // Adding the first item to an empty combo changes its current index. Blocking the signal keeps
  // UpdateInfoTaur from querying kinship for a bull nobody has chosen yet.
  const QSignalBlocker block(iblcTaur);
  iblcTaur->clear();
  for (qTaur.First(); !qTaur.Eof(); qTaur.Next()) {
    const int id = qTaur.FieldByName("ID").AsInteger();
    const std::string text = id < 1 ? animal_options::NoSelectionString()
                                    : GetFullCodTaur(qTaur, "MATRICOL", "NUME", "COD_ANIMAL");
    QVariantList data{id, qTaur.FieldByName("TYPEOF").AsInteger(), qTaur.FieldByName("IDANIMAL_TAUR").AsInteger(),
                      qTaur.FieldByName("STOC").AsInteger()};
    iblcTaur->addItem(QString::fromStdString(text), data);
  }
}

// Gives -1 when the combo has no current item. The "no selection" entries have IDs below 1, so
// callers test for a positive ID rather than for -1.
int TfrmEventMonte::SelectedTaurID() const {
  const QVariantList data = iblcTaur->currentData().toList();
  return data.isEmpty() ? -1 : data[0].toInt();
}

bool TfrmEventMonte::SelectTaur(int aIDTaur) {
  for (int i = 0; i < iblcTaur->count(); ++i)
    if (iblcTaur->itemData(i).toList().value(0).toInt() == aIDTaur) {
      iblcTaur->setCurrentIndex(i);
      // Called directly because setCurrentIndex sends no signal when the index stays the same, for
      // example when the wanted bull is already the first item.
      UpdateInfoTaur();
      return true;
    }
  return false;
}

// Shows the stock of the chosen bull and, when the pair has a common ancestor, its rank and code.
// The label is hidden first, so an early return or a failed query leaves no text from the previous
// bull on screen.
void TfrmEventMonte::UpdateInfoTaur() {
  const QVariantList data = iblcTaur->currentData().toList();
  lStoc->setText(data.size() > 3 && data[0].toInt() > 0 ? QString::number(data[3].toInt()) : QString());
  lInfoTaur1->setVisible(false);
  if (data.size() < 3 || data[0].toInt() < 1 || !dmMain) return;
  try {
    // This query belongs to the shared components and Validate uses it too, so it is closed before
    // new parameters are set and again after reading.
    TIB_Query& cs = dmMain->Components().qGetCS_STATUS();
    cs.Close();
    cs.ParamByName("AIDANIMAL").SetAsInteger(fIDAnimal);
    // Kinship is looked up with the bull's animal ID (position 2), not with the ID of its entry in
    // the bull list (position 0).
    cs.ParamByName("AIDANIMAL_TAUR").SetAsInteger(data[2].toInt());
    cs.Open();
    if (!cs.Eof() && cs.FieldByName("IDANIMAL_COMMON_ANCESTOR").AsInteger() >= 1) {
      lInfoTaur1->setText(QString::fromStdString(
          FormatMsg("Cs Rang: %D!, Cod: %S", {std::to_string(cs.FieldByName("CS_RANK").AsInteger()),
                                              cs.FieldByName("ANIMAL_COMMON_COD_ANIMAL").AsString()})));
      lInfoTaur1->setVisible(true);
    }
    cs.Close();
  } catch (const std::exception& e) {
    // A failure here just costs the hint. Validate runs the same lookup without catching, so there
    // the error does reach the caller.
    LogError(e);
  }
}

void TfrmEventMonte::ShowConfirmare() {
  TIB_Column& f = qLocal.FieldByName("CONFIRMARE_GESTATIE");
  const QString text = f.IsNull() || f.AsString().empty() ? QString::fromLatin1(kNullConfirmare)
                                                          : QString::fromStdString(f.AsString());
  // A stored text that is not in the combo gives -1 from findText and is shown as the null entry;
  // the row itself keeps its value.
  cbConfirmare->setCurrentIndex(std::max(0, cbConfirmare->findText(text)));
}

void TfrmEventMonte::Setup(int aTypeOf, int aID) {
  // Opening the row fills the bound date edit. With the flag off, that is not taken for a date
  // typed by the user.
  canChange = false;
  TfrmMasterEventModify::Setup(aTypeOf, aID);
  // The row first (insert computes the number), then the bulls with the row's bull forced in.
  OpenEventRow(aTypeOf, aID, "SELECT *\nFROM MONTE\nWHERE ID = :ID", "ID", "ID=MONTE_GEN");
  qTaur.Close();
  qTaur.SQL().SetText(
      "SELECT ID, NUME, MATRICOL, COD_ANIMAL, OTHER_INFO, ORDERINDEX, STOC, TYPEOF, IDANIMAL_TAUR\n"
      "FROM GETTAURI_BYANIMAL(:AIDANIMAL, :AFORCEID) GT\n\n" +
      GetOrderByTauri("GT", true));
  qTaur.ParamByName("AIDANIMAL").SetAsInteger(fIDAnimal);
  qTaur.ParamByName("AFORCEID").SetAsInteger(qLocal.FieldByName("IDTAUR").AsInteger());
  qTaur.Open();
  FillTaurCombo();
  if (aTypeOf == dssEdit) {
    SelectTaur(qLocal.FieldByName("IDTAUR").AsInteger());
    // The bull is fixed once the mating is stored: the edit branch of Save moves the dates of the
    // semen exit but does not rebook it to another bull.
    iblcTaur->setEnabled(false);
    oldCF = qLocal.FieldByName("CONFIRMARE_GESTATIE").AsString();
    // Kept so that Save can tell whether the day was changed and the exit lines must follow.
    fOldDate = qLocal.FieldByName("DATAMONTEI").AsDateTime();
    chkReconfirmare->setChecked(qLocal.FieldByName("OBS_TYPEOF").AsInteger() == 1);
    // One straw is assumed when the mating has no exit line or when the lines can't be read, so
    // the row can still be opened.
    int cantitate = 1;
    try {
      auto items = CreateQuery(ibtLocal);
      items->SQL().SetText("SELECT *\nFROM IESIRIITEMS_MATERIALSEMINAL\nWHERE IDMONTA = :IDMONTA");
      items->ParamByName("IDMONTA").SetAsInteger(aID);
      items->Open();
      if (!items->Eof()) cantitate = static_cast<int>(items->FieldByName("CANTITATE").AsFloat());
    } catch (const std::exception&) {
      cantitate = 1;
    }
    (cantitate == 2 ? rbDubla : rbSimpla)->setChecked(true);
    // The straw count is display only here, because saving an edit leaves CANTITATE as it is.
    rgPaieta->setEnabled(false);
  } else if (aTypeOf == dssInsert) {
    // With an empty old value, any "G" chosen on insert counts as a change and meets the waiting
    // time in Validate.
    oldCF.clear();
    // The bull asked for, else the first associated bull, when there is one.
    if (fPreselectedTaur <= 0 || !SelectTaur(fPreselectedTaur))
      for (int i = 0; i < iblcTaur->count(); ++i)
        if (iblcTaur->itemData(i).toList().value(1).toInt() == 1) {
          iblcTaur->setCurrentIndex(i);
          break;
        }
    // Needed even after the loop: if the first associated bull is item 0, the index does not
    // change, no signal comes and the stock label would stay empty.
    UpdateInfoTaur();
  }
  ShowConfirmare();
  // Tests the confirmation as stored when the form opened, so choosing "G" now does not bring up
  // the box, and on insert it stays hidden.
  chkReconfirmare->setVisible(oldCF == "G" && CurrentOptions()->Bool(kOptionRecontrolGestatie));
  canChange = true;
}

// Numbers the mating as if it took place today; DateChanged corrects the number once another date
// is entered.
void TfrmEventMonte::FillOwnDefaults() {
  int kind = 0;
  const int numar =
      ComputeNumarMonta(ibtLocal, fIDAnimal, std::floor(Today()), CurrentOptions()->Int(kOptionZileResetMonta), kind);
  qLocal.FieldByName("NUMARMONTA").SetAsInteger(numar);
  static const char* const kInfo[] = {"Numarul de monta a fost initializat", "Numarul de monta a fost resetat",
                                      "Numarul de monta a fost incrementat"};
  lInfoMonta->setText(QString::fromLatin1(kInfo[kind]));
}

// Renumbers a new mating after its date was changed. It leaves stored rows, empty dates and
// changes made by code alone, and a failed lookup is logged while the number stays as it was.
void TfrmEventMonte::DateChanged() {
  if (!canChange || fInternalState != dssInsert || !qLocal.Active()) return;
  if (deDataMontei->IsNullDate()) return;
  const TDateTime date = deDataMontei->Date();
  if (date <= 0) return;
  try {
    int kind = 0;
    const int numar =
        ComputeNumarMonta(ibtLocal, fIDAnimal, date, CurrentOptions()->Int(kOptionZileResetMonta), kind);
    // The typed date goes to the row first: the number's change redisplays every field.
    if (WholeDay(qLocal.FieldByName("DATAMONTEI").AsDateTime()) != WholeDay(date) ||
        qLocal.FieldByName("DATAMONTEI").IsNull())
      qLocal.FieldByName("DATAMONTEI").SetAsDateTime(std::floor(date));
    // Kind 0 does not depend on the date, so the 1 set by FillOwnDefaults needs no rewriting.
    if (kind != 0) qLocal.FieldByName("NUMARMONTA").SetAsInteger(numar);
  } catch (const std::exception& e) {
    LogError(e);
  }
}

// The checks run from cheap to costly and stop at the first refusal. The question about kinship
// comes after the bull check, since the lookup needs a chosen bull.
bool TfrmEventMonte::Validate() {
  // An empty date would store a mating with neither date nor bull.
  if (deDataMontei->text().trimmed().isEmpty()) {
    ShowWarningMessage("Salvare imposibila!\r\nIntroduceti data montei!");
    deDataMontei->setFocus();
    return false;
  }
  if (!CheckEventDate(deDataMontei)) return false;
  const int idTaur = SelectedTaurID();
  if (idTaur <= 0) {
    ShowWarningMessage("Salvare imposibila!\r\nAti introdus o data de monta dar nu ati selectat un taur valid!");
    iblcTaur->setFocus();
    return false;
  }
  // The combo is not bound, so the choice is copied into the row by hand.
  qLocal.FieldByName("IDTAUR").SetAsInteger(idTaur);
  TIB_Query& cs = dmMain->Components().qGetCS_STATUS();
  cs.Close();
  cs.ParamByName("AIDANIMAL").SetAsInteger(fIDAnimal);
  cs.ParamByName("AIDANIMAL_TAUR").SetAsInteger(iblcTaur->currentData().toList().value(2).toInt());
  cs.Open();
  const bool related = !cs.Eof() && cs.FieldByName("IDANIMAL_COMMON_ANCESTOR").AsInteger() >= 1;
  const int rank = related ? cs.FieldByName("CS_RANK").AsInteger() : 0;
  cs.Close();
  // Kinship does not forbid the mating; any answer other than Yes keeps the form open with the
  // data unchanged.
  if (related &&
      ShowConfirmMessage("Atentie!\r\n" +
                         FormatMsg("Exista o consangvinizare de rang %D cu acest taur!", {std::to_string(rank)}) +
                         "\r\nSunteti sigur ca doriti sa efectuati aceasta monta?") != kMessageResultYes)
    return false;
  if (fInternalState == dssInsert) {
    const std::string cf = cbConfirmare->currentText().toStdString();
    if (cf != oldCF && cf == "G") {
      const int zile = CurrentOptions()->Int(kOptionZileControlGestatie);
      const long long date = WholeDay(qLocal.FieldByName("DATAMONTEI").AsDateTime());
      const long long today = WholeDay(Today());
      // With a wait of 30 days and a mating on 1 March, "G" is refused through 30 March, when 29
      // days have passed, and accepted from 31 March.
      if (today < date + zile) {
        ShowWarningMessage(FormatMsg(
            "Salvare imposibila!\r\nConfirmarea gestatie nu se poate face. De la data montei nu au trecut %D zile!\r\n"
            "De la data montei au trecut %D zile",
            {std::to_string(zile), std::to_string(std::llabs(today - date))}));
        deDataMontei->setFocus();
        return false;
      }
    }
  }
  return CheckDates();
}

bool TfrmEventMonte::Save() {
  strResult.clear();
  // Folds the "no selection" IDs into 0, which is stored as null below.
  const int idTaur = SelectedTaurID() >= 1 ? SelectedTaurID() : 0;
  if (fInternalState == dssInsert) {
    if (idTaur > 0)
      qLocal.FieldByName("IDTAUR").SetAsInteger(idTaur);
    else
      qLocal.FieldByName("IDTAUR").Clear();
    qLocal.FieldByName("OBS_TYPEOF").SetAsInteger(chkReconfirmare->isChecked() ? 1 : 0);
    const bool stoc = UseStoc();
    // With stock kept, an insert without a straw choice is booked as one straw.
    if (stoc && !rbSimpla->isChecked() && !rbDubla->isChecked()) rbSimpla->setChecked(true);
    const int paiete = rbDubla->isChecked() ? 2 : 1;
    return SaveInsertWithOperation(
        [](TIB_Transaction& t, TNativeDataSet& q, TInsertResultRecord& r) { DmEvents().InsertAfterMonta(t, q, r); },
        {"DATAMONTEI", "IDTAUR", "NUMARMONTA", "CONFIRMARE_GESTATIE", "OBS_INFO", "OBS_TYPEOF"},
        [this, stoc, idTaur, paiete] {
          const TDateTime date = qLocal.FieldByName("DATAMONTEI").AsDateTime();
          if (stoc && idTaur > 0) {
            // Runs once fResultID holds the new mating's ID, because the exit line refers to it.
            // The stock is marked dirty and recomputed after the exit, so that the figure includes
            // the straws just used.
            dmMain->StockExits().InsertIesireItemMS(ibtLocal, idTaur, fResultID, date, paiete);
            SetFD_MaterialSeminalDirty(ibtLocal, idTaur);
            RecomputeFD_MaterialSeminal(ibtLocal, idTaur, false);
          }
          // In the same transaction: a failure leaves no mating behind.
          dmMain->AnimalChanges().UpdateDataTrecere(ibtLocal, fIDAnimal);
        });
  }
  if (fInternalState == dssEdit) {
    qLocal.FieldByName("OBS_TYPEOF").SetAsInteger(chkReconfirmare->isChecked() ? 1 : 0);
    return SavePosted([this] {
      if (!UseStoc()) return;
      const int bull = qLocal.FieldByName("IDTAUR").AsInteger();
      const TIB_Column& date = qLocal.FieldByName("DATAMONTEI");
      // Days are compared, not times, so a changed time of day alone leaves the exit lines
      // untouched.
      if (!date.IsNull() && WholeDay(date.AsDateTime()) != WholeDay(fOldDate)) {
        auto q = CreateQuery(ibtLocal);
        // The exit lines carry the dates themselves (there is no exit document).
        q->SQL().SetText(
            "UPDATE IESIRIITEMS_MATERIALSEMINAL SET DATAIESIRE = :ADATA, DATAINCHIDERII = :ADATA\n"
            "WHERE IDMONTA = :IDMONTA");
        q->ParamByName("ADATA").SetAsDateTime(std::floor(date.AsDateTime()));
        q->ParamByName("IDMONTA").SetAsInteger(fResultID);
        q->ExecSQL();
      }
      // The recompute runs even when the date is unchanged, as long as stock is kept and the row
      // has a bull.
      if (bull > 0) {
        SetFD_MaterialSeminalDirty(ibtLocal, bull);
        RecomputeFD_MaterialSeminal(ibtLocal, bull, false);
      }
    });
  }
  return false;
}

// Shows the row's bull and confirmation again in the two unbound combos. The previous canChange is
// put back rather than set to true, so a call made while changes are blocked does not unblock
// them.
void TfrmEventMonte::RestoreUnboundControls() {
  const bool was = canChange;
  canChange = false;
  const int bull = qLocal.FieldByName("IDTAUR").AsInteger();
  if (bull > 0) SelectTaur(bull);
  ShowConfirmare();
  canChange = was;
}

bool TfrmEventMonte::Cancel() {
  // Keeps date changes during the cancelling from writing into a row that is being dropped. The
  // flag stays off until the next Setup.
  canChange = false;
  return TfrmMasterEventModify::Cancel();
}

void TfrmEventMonte::ClearData() {
  const bool was = canChange;
  canChange = false;
  // On edit the stored confirmation survives the clearing; the date, the bull and the number are
  // emptied in both states.
  if (fInternalState == dssInsert) qLocal.FieldByName("CONFIRMARE_GESTATIE").Clear();
  qLocal.FieldByName("DATAMONTEI").Clear();
  qLocal.FieldByName("IDTAUR").Clear();
  qLocal.FieldByName("NUMARMONTA").Clear();
  SelectTaur(-1);
  ShowConfirmare();
  canChange = was;
}

}  // namespace bovaris
