#include "desktop/animals/events/frm_femele.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/animals/events/event_deletes.h"
#include "desktop/animals/events/event_opener.h"
#include "desktop/animals/events/frm_event_fatare.h"
#include "desktop/animals/events/frm_event_monte.h"
#include "desktop/animals/events/frm_event_small.h"
#include "desktop/animals/events/frm_miscari_harem.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/herd_data/dm_deletes.h"
#include "desktop/herd_data/dm_events.h"
#include "desktop/herd_data/dm_main.h"
#include "desktop/herd_data/herd_texts.h"
#include "desktop/herd_data/ib_routines.h"
#include "desktop/herd_data/options_snapshot.h"
#include "desktop/herd_data/session.h"
#include "desktop/herd_data/shell_services.h"
#include "desktop/shell/message_boxes.h"
#include "desktop/widgets/date_text.h"

namespace bovaris {

namespace {

constexpr int kOptionNrZileAvort = 10006;
constexpr int kOptionTermenNastere = 10016;
constexpr int kOptionMonteHarem = 10028;

long long WholeDay(TDateTime aDate) { return static_cast<long long>(std::floor(aDate)); }

// "date (days ago)".
std::string DateAndDays(TDateTime aDate) {
  const long long days = std::max(0LL, WholeDay(Today()) - WholeDay(aDate));
  return DisplayDateText(aDate) + " (" + std::to_string(days) + ")";
}

std::string EventDetails(TIB_Query& q) {
  switch (q.FieldByName("TYPEOFEVENT").AsInteger()) {
    case kEventMonta: {
      std::string conf = FormatMsg("Conf G: %S", {q.FieldByName("CONFIRMARE_GESTATIE").AsString()});
      if (!q.FieldByName("OBS_INFO").AsString().empty()) conf += ". " + q.FieldByName("OBS_INFO").AsString();
      return FormatMsg("Taur:%S(%S), Nr Monta: %D, %S",
                       {q.FieldByName("TAUR_NUME").AsString(), q.FieldByName("TAUR_COD_ANIMAL").AsString(),
                        std::to_string(q.FieldByName("NUMARMONTA").AsInteger()), conf});
    }
    case kEventAvort:
      return q.FieldByName("MODAVORT").AsString();
    default:
      return "";
  }
}

}  // namespace

std::string EventKindName(int aTypeOfEvent) {
  switch (aTypeOfEvent) {
    case kEventMonta:
      return "Monta";
    case kEventAvort:
      return "Avort";
    case kEventFatare:
      return "Fatare";
    case kEventIntarcare:
      return "Intarcare";
    case kEventCalduri:
      return "Caldura";
    default:
      return "";
  }
}

std::string GestatieText(int aTypeOfEvent, const std::string& aConfirmare, TDateTime aDataMontei, int aTermen,
                         TDateTime aToday) {
  if (aTypeOfEvent != kEventMonta) return "";
  if (aConfirmare != "G") return "Animal montat dar neconfirmat";
  const TDateTime predicted = std::floor(aDataMontei) + aTermen;
  return FormatMsg("Animal gestant. DPrevF : %S (%D)",
                   {DisplayDateText(predicted), std::to_string(WholeDay(predicted) - WholeDay(aToday))});
}

TfrmFemele::TfrmFemele(TdmAnimale& aData, QWidget* aParent)
    : QWidget(aParent), trRead(dmMain ? &dmMain->dbSource() : nullptr), fData(aData) {
  setObjectName(QStringLiteral("frmFemele"));
  trRead.SetIsolation(tiCommitted);
  for (TIB_Query* q : {&qLastEventMajor, &qEvents, &qIsGestanta, &qMiscariHarem}) {
    if (dmMain) q->SetIB_Connection(&dmMain->dbSource());
    q->SetIB_Transaction(&trRead);
  }
  qLastEventMajor.SQL().SetText("SELECT * FROM GETEVENTSBYANIMAL(:IDANIMAL, 0, 0, 0, 1, 1, 0)\nORDER BY DATAEVENT DESC");
  qEvents.SQL().SetText("SELECT * FROM GETEVENTSBYANIMAL(:IDANIMAL, 0, 1, 1, 0, 0, 1)\nORDER BY DATAEVENT DESC");
  qMiscariHarem.SQL().SetText(
      "SELECT * FROM GETMISCARIHAREM(:AIDANIMAL) GMH\nWHERE GMH.DATA_SFARSIT IS NULL\nORDER BY GMH.DATA_INCEPUT");
  qIsGestanta.SQL().SetText(
      "SELECT FIRST 1 * FROM GETEVENTSBYANIMAL(:IDANIMAL, 0, 1, 1, 0, 0, 0)\nORDER BY DATAEVENT DESC");

  auto* main = new QHBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout();
  lMajor = new QLabel(QStringLiteral("Ultimul eveniment MAJOR"), this);
  left->addWidget(lMajor);
  auto table = [this](QTableWidget*& aTable, int aHeight) {
    aTable = new QTableWidget(0, 3, this);
    aTable->setHorizontalHeaderLabels({QStringLiteral("Tip Eveniment"), QStringLiteral("Data Eveniment"),
                                       QStringLiteral("Detalii")});
    aTable->horizontalHeader()->setStretchLastSection(true);
    aTable->verticalHeader()->setVisible(false);
    aTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    aTable->setSelectionMode(QAbstractItemView::SingleSelection);
    aTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (aHeight > 0) aTable->setFixedHeight(aHeight);
  };
  table(twMajor, 56);
  left->addWidget(twMajor);
  table(twEvents, 0);
  left->addWidget(twEvents, 1);
  lNoEvent = new QLabel(this);
  lNoEvent->setVisible(false);
  left->addWidget(lNoEvent);
  lGestatie = new QLabel(this);
  lGestatie->setObjectName(QStringLiteral("lGestatie"));
  left->addWidget(lGestatie);
  auto* memos = new QGridLayout();
  int column = 0;
  for (auto [memo, caption] : {std::pair{&mTratamente, "Tratamente"}, std::pair{&mObservatii, "Observatii"},
                               std::pair{&mOtherInfo, "Alte Informatii"}}) {
    *memo = new QPlainTextEdit(this);
    (*memo)->setReadOnly(true);
    (*memo)->setMaximumHeight(70);
    memos->addWidget(new QLabel(QString::fromUtf8(caption), this), 0, column);
    memos->addWidget(*memo, 1, column++);
  }
  btnModificaMemo = new QPushButton(QStringLiteral("Modifica"), this);
  memos->addWidget(btnModificaMemo, 1, column);
  left->addLayout(memos);
  auto* harem = new QGroupBox(QStringLiteral("Lot Harem"), this);
  pHarem = harem;
  auto* haremLayout = new QHBoxLayout(harem);
  lMiscareHarem = new QLabel(harem);
  lMiscareHarem->setObjectName(QStringLiteral("lMiscareHarem"));
  lMiscareHarem->setWordWrap(true);
  haremLayout->addWidget(lMiscareHarem, 1);
  for (auto [b, caption] : {std::pair{&btnAdaugaHarem, "Adauga"}, std::pair{&btnModificaHarem, "Modifica"},
                            std::pair{&btnStergeHarem, "Sterge"}}) {
    *b = new QPushButton(QString::fromUtf8(caption), harem);
    haremLayout->addWidget(*b);
  }
  left->addWidget(harem);
  main->addLayout(left, 1);

  auto* right = new QVBoxLayout();
  auto button = [&](QPushButton*& aButton, const char* aCaption) {
    aButton = new QPushButton(QString::fromUtf8(aCaption), this);
    right->addWidget(aButton);
  };
  button(btnAdaugaCaldura, "Adauga Caldura");
  button(btnAdaugaMonta, "Adauga Monta");
  button(btnAdaugaFatare, "Adauga Fatare");
  button(btnAdaugaIntarcare, "Adauga Intarcare");
  button(btnAdaugaAvort, "Adauga Avort");
  button(btnModificaEveniment, "Modifica Eveniment Selectat");
  button(btnStergeEveniment, "Sterge Eveniment Selectat");
  right->addStretch(1);
  main->addLayout(right);

  connect(btnAdaugaCaldura, &QPushButton::clicked, this, [this] { AdaugaClick(kEventCalduri); });
  connect(btnAdaugaMonta, &QPushButton::clicked, this, [this] { AdaugaClick(kEventMonta); });
  connect(btnAdaugaFatare, &QPushButton::clicked, this, [this] { AdaugaClick(kEventFatare); });
  connect(btnAdaugaIntarcare, &QPushButton::clicked, this, [this] { AdaugaClick(kEventIntarcare); });
  connect(btnAdaugaAvort, &QPushButton::clicked, this, [this] { AdaugaClick(kEventAvort); });
  connect(btnModificaEveniment, &QPushButton::clicked, this, [this] { ModificaEvenimentClick(); });
  connect(btnStergeEveniment, &QPushButton::clicked, this, [this] { StergeEvenimentClick(); });
  connect(btnModificaMemo, &QPushButton::clicked, this, [this] { ModificaMemoClick(); });
  connect(btnAdaugaHarem, &QPushButton::clicked, this, [this] { AdaugaHaremClick(); });
  connect(btnModificaHarem, &QPushButton::clicked, this, [this] { ModificaHaremClick(); });
  connect(btnStergeHarem, &QPushButton::clicked, this, [this] { StergeHaremClick(); });
  connect(twEvents, &QTableWidget::itemSelectionChanged, this, [this] {
    if (!twEvents->selectedItems().isEmpty()) Select(4);
  });
  connect(twMajor, &QTableWidget::itemSelectionChanged, this, [this] {
    if (!twMajor->selectedItems().isEmpty()) Select(2);
  });
  connect(twEvents, &QTableWidget::cellDoubleClicked, this, [this] { ModificaEvenimentClick(); });
  connect(twMajor, &QTableWidget::cellDoubleClicked, this, [this] { ModificaEvenimentClick(); });
}

TfrmFemele::~TfrmFemele() {
  for (TIB_Query* q : {&qLastEventMajor, &qEvents, &qIsGestanta, &qMiscariHarem}) q->Close();
  RollbackRetainingIfActive(trRead);
}

void TfrmFemele::Select(int aArea) {
  selectedTypeOfEvent = aArea;
  const QSignalBlocker a(twEvents), b(twMajor);
  if (aArea != 4) twEvents->clearSelection();
  if (aArea != 2) twMajor->clearSelection();
  SetControlsByTypeOf();
}

void TfrmFemele::RefreshInfo(int aIDEvent) {
  const int animal = fData.GetID();
  try {
    if (trRead.InTransaction()) trRead.Commit();
    trRead.StartTransaction();
    fData.OpenRefreshDetaliiBaza();
    TIB_Query& d = fData.qDetaliiBaza;
    const bool row = d.Active() && !d.IsEmpty();
    mTratamente->setPlainText(row ? QString::fromStdString(d.FieldByName("TRATAMENTE").AsString()) : QString());
    mObservatii->setPlainText(row ? QString::fromStdString(d.FieldByName("OBSERVATII").AsString()) : QString());
    mOtherInfo->setPlainText(row ? QString::fromStdString(d.FieldByName("OTHER_INFO").AsString()) : QString());
    const bool detailed = animal_options::IsUseAfectiuniTratamenteDetaliat();
    mTratamente->setVisible(!detailed);

    const QSignalBlocker a(twEvents), b(twMajor);
    auto fill = [](QTableWidget* aTable, TIB_Query& q, int aLimit) {
      aTable->setRowCount(0);
      for (q.First(); !q.Eof() && (aLimit < 0 || aTable->rowCount() < aLimit); q.Next()) {
        const int r = aTable->rowCount();
        aTable->insertRow(r);
        auto* kind = new QTableWidgetItem(QString::fromStdString(EventKindName(q.FieldByName("TYPEOFEVENT").AsInteger())));
        kind->setData(Qt::UserRole, q.FieldByName("IDEVENT").AsInteger());
        kind->setData(Qt::UserRole + 1, q.FieldByName("TYPEOFEVENT").AsInteger());
        aTable->setItem(r, 0, kind);
        aTable->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(DateAndDays(q.FieldByName("DATAEVENT").AsDateTime()))));
        aTable->setItem(r, 2, new QTableWidgetItem(QString::fromStdString(EventDetails(q))));
      }
    };
    qLastEventMajor.Close();
    qLastEventMajor.ParamByName("IDANIMAL").SetAsInteger(animal);
    qLastEventMajor.Open();
    fill(twMajor, qLastEventMajor, 1);
    twMajor->setVisible(twMajor->rowCount() > 0);
    lMajor->setText(twMajor->rowCount() > 0 ? QStringLiteral("Ultimul eveniment MAJOR")
                                            : QStringLiteral("Animalul nu are nici un eveniment MAJOR!"));
    qEvents.Close();
    qEvents.ParamByName("IDANIMAL").SetAsInteger(animal);
    qEvents.Open();
    fill(twEvents, qEvents, -1);
    twEvents->setVisible(twEvents->rowCount() > 0);
    lNoEvent->setVisible(twEvents->rowCount() == 0);
    lNoEvent->setText(QStringLiteral("          Animalul nu are nici un eveniment de la ultimul eveniment MAJOR!"));
    qIsGestanta.Close();
    qIsGestanta.ParamByName("IDANIMAL").SetAsInteger(animal);
    qIsGestanta.Open();
    lGestatie->setText(qIsGestanta.Eof()
                           ? QString()
                           : QString::fromStdString(GestatieText(
                                 qIsGestanta.FieldByName("TYPEOFEVENT").AsInteger(),
                                 qIsGestanta.FieldByName("CONFIRMARE_GESTATIE").AsString(),
                                 qIsGestanta.FieldByName("DATAEVENT").AsDateTime(),
                                 CurrentOptions()->Int(kOptionTermenNastere), Today())));
    OpenRefreshMiscariHarem();
    selectedTypeOfEvent = 0;
    if (aIDEvent > 0)
      for (int r = 0; r < twEvents->rowCount(); ++r)
        if (twEvents->item(r, 0)->data(Qt::UserRole).toInt() == aIDEvent) {
          twEvents->selectRow(r);
          selectedTypeOfEvent = 4;
        }
  } catch (const std::exception& e) {
    if (auto* m = ShellServices().messages) m->WriteErrorLogFile(e.what());
  }
  SetControlsByTypeOf();
}

void TfrmFemele::HideNoRightPages() { SetControlsByTypeOf(); }

void TfrmFemele::SetControlsByTypeOf() {
  const TSessionValues v = Session().Values();
  const bool change = v.isVendor || v.idRole < 4;
  const bool remove = v.isVendor || v.idRole < 3;
  for (QPushButton* b : {btnAdaugaCaldura, btnAdaugaMonta, btnAdaugaFatare, btnAdaugaIntarcare, btnAdaugaAvort,
                         btnModificaMemo})
    b->setEnabled(change);
  btnModificaEveniment->setEnabled(change && selectedTypeOfEvent >= 1);
  btnAdaugaHarem->setEnabled(change);
  btnModificaHarem->setEnabled(change);
  btnStergeHarem->setEnabled(remove);
  btnStergeEveniment->setEnabled(remove && selectedTypeOfEvent >= 1);
}

int TfrmFemele::GetIDEventSelected() {
  QTableWidget* t = selectedTypeOfEvent == 4 ? twEvents : selectedTypeOfEvent == 2 ? twMajor : nullptr;
  if (!t || t->selectedItems().isEmpty()) return 0;
  return t->item(t->selectedItems().first()->row(), 0)->data(Qt::UserRole).toInt();
}

int TfrmFemele::GetTypeOfEventSelected() {
  QTableWidget* t = selectedTypeOfEvent == 4 ? twEvents : selectedTypeOfEvent == 2 ? twMajor : nullptr;
  if (!t || t->selectedItems().isEmpty()) return 0;
  return t->item(t->selectedItems().first()->row(), 0)->data(Qt::UserRole + 1).toInt();
}

int TfrmFemele::OpenDialogFor(int aTypeOfEvent, int aState, int aID) {
  const int animal = fData.GetID();
  switch (aTypeOfEvent) {
    case kEventMonta: {
      TfrmEventMonte d(this);
      return OpenEventDialog(d, animal, aState, aID);
    }
    case kEventAvort: {
      TfrmEventAvort d(this);
      return OpenEventDialog(d, animal, aState, aID);
    }
    case kEventFatare: {
      TfrmEventFatare d(this);
      return OpenEventDialog(d, animal, aState, aID);
    }
    case kEventIntarcare: {
      TfrmEventIntarcare d(this);
      return OpenEventDialog(d, animal, aState, aID);
    }
    case kEventCalduri: {
      TfrmEventCalduri d(this);
      return OpenEventDialog(d, animal, aState, aID);
    }
    default:
      return -1;
  }
}

void TfrmFemele::AdaugaClick(int aTypeOfEvent) {
  if (aTypeOfEvent == kEventAvort && fData.GetTypeOf() == kTypeViteaGestatie &&
      ShowConfirmMessage(FormatMsg("Adaugarea unui avort valid (cu mai mult de %D zile de la ultima monta) va "
                                   "transfera aceasta vitea de la Gestatie la Vaci.\r\nSunteti Sigur?",
                                   {std::to_string(CurrentOptions()->Int(kOptionNrZileAvort))})) != kMessageResultYes)
    return;
  const int result = OpenDialogFor(aTypeOfEvent, dssInsert, -1);
  if (result >= 0) RefreshInfo(result);
}

void TfrmFemele::ModificaEvenimentClick() {
  if (!btnModificaEveniment->isEnabled()) return;
  const int id = GetIDEventSelected();
  if (id < 1) {
    ShowWarningMessage("Nu este selectata nici o inregistrare!");
    return;
  }
  const int result = OpenDialogFor(GetTypeOfEventSelected(), dssEdit, id);
  if (result >= 0) RefreshInfo(result);
}

void TfrmFemele::StergeEvenimentClick() {
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa stergeti acesta inregistrare?") != kMessageResultYes) return;
  const int id = GetIDEventSelected();
  if (id >= 1) {
    try {
      DeleteHistoryEvent(fData.ibtrDeleteLocal, fData.GetID(), GetTypeOfEventSelected(), id);
    } catch (const std::exception& e) {
      const std::string text = e.what();
      ShowErrorMessage(text.find("violation of FOREIGN KEY") != std::string::npos
                           ? "Operatie imposibila!\r\nInregistrarea are legaturi cu alte inregistrari si nu poate fi "
                             "stearsa!\r\n\r\nMesaj original returnat de server:\r\n\r\n" + text
                           : "Operatie imposibila!\r\nMesaj original returnat de server:\r\n\r\n" + text);
    }
  }
  RefreshInfo(-1);
}

void TfrmFemele::ModificaMemoClick() {
  TfrmEventOtherData d(this);
  const int result = OpenEventDialog(d, fData.GetID(), dssInsert, -1);
  if (result >= 0) RefreshInfo(result);
}

void TfrmFemele::OpenRefreshMiscariHarem() {
  pHarem->setVisible(CurrentOptions()->Bool(kOptionMonteHarem));
  qMiscariHarem.Close();
  lMiscareHarem->clear();
  if (pHarem->isHidden()) return;
  if (!trRead.InTransaction()) trRead.StartTransaction();
  qMiscariHarem.ParamByName("AIDANIMAL").SetAsInteger(fData.GetID());
  qMiscariHarem.Open();
  if (qMiscariHarem.Eof() || qMiscariHarem.FieldByName("ID").AsInteger() <= 0) return;
  const TDateTime inceput = qMiscariHarem.FieldByName("DATA_INCEPUT").AsDateTime();
  lMiscareHarem->setText(QString::fromStdString(FormatMsg(
      "Lot Harem:%S, Taur: %S, din data %S (%D zile), operator %S",
      {qMiscariHarem.FieldByName("NUME_LOT_HAREM").AsString(),
       GetFullCodTaur(qMiscariHarem, "TAUR_MATRICOL", "TAUR_NUME", "TAUR_COD_ANIMAL"), DisplayDateText(inceput),
       std::to_string(static_cast<long long>(std::floor(Today()) - std::floor(inceput))),
       qMiscariHarem.FieldByName("OPERATOR_INCEPUT_NUME").AsString() + " " +
           qMiscariHarem.FieldByName("OPERATOR_INCEPUT_PRENUME").AsString()})));
}

int TfrmFemele::GetIDMiscareLotHarem() {
  if (!qMiscariHarem.Active() || qMiscariHarem.Eof()) return -1;
  return qMiscariHarem.FieldByName("ID").AsInteger();
}

void TfrmFemele::OpenHaremDialog(int aState, int aID) {
  TfrmMiscariHaremModify d(this);
  if (OpenEventDialog(d, fData.GetID(), aState, aID) < 0) return;
  RefreshInfo(-1);
  // A stay closed without a mating of its bull inside it: offer to record that mating.
  if (!d.isIntervalClosed || d.MontaFound()) return;
  if (ShowConfirmMessage("Animalul a fost montat?") != kMessageResultYes) return;
  TfrmEventMonte monta(this);
  monta.SetPreselectedTaur(d.fIDTAUR_Selected);
  const int result = OpenEventDialog(monta, fData.GetID(), dssInsert, -1);
  if (result >= 0) RefreshInfo(result);
}

void TfrmFemele::AdaugaHaremClick() {
  if (GetIDMiscareLotHarem() > 0) {
    ShowWarningMessage("Animalul se gaseste deja intr-un lot in acest moment!");
    return;
  }
  OpenHaremDialog(dssInsert, -1);
}

void TfrmFemele::ModificaHaremClick() {
  const int id = GetIDMiscareLotHarem();
  if (id < 1) {
    ShowWarningMessage("Nu este selectata nici o inregistrare!");
    return;
  }
  OpenHaremDialog(dssEdit, id);
}

void TfrmFemele::StergeHaremClick() {
  const int id = GetIDMiscareLotHarem();
  if (id < 1) {
    ShowWarningMessage("Nu este selectata nici o inregistrare!");
    return;
  }
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa stergeti acesta inregistrare?") != kMessageResultYes) return;
  TIB_Transaction& t = fData.ibtrDeleteLocal;
  try {
    if (!t.InTransaction()) t.StartTransaction();
    DmDeletes().DeleteRecord(t, "MISCARI_HAREM", id);
    t.CommitRetaining();
  } catch (const std::exception& e) {
    RollbackRetainingIfActive(t);
    ShowErrorMessage("Operatie imposibila!\r\nMesaj original returnat de server:\r\n\r\n" + std::string(e.what()));
  }
  RefreshInfo(-1);
}

}  // namespace bovaris
