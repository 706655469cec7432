/*
 * Lets the user narrow a management list by date interval, status or typed text. The date and
 * status frames turn their current values into an SQL condition starting with AND, meant to follow
 * an existing WHERE condition, while the text frame only hands out its text. Each frame keeps one
 * callback, given by its set-up method, and runs it after a change; the owner then reads the
 * filter values back from the frame. Until that set-up, changes are silent.
 */
#include "desktop/management/lists/filter_frames.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "core/text/core_functions.h"
#include "desktop/management/declarations/management_declarations.h"

namespace bovaris {

std::string DateIntervalSQL(const std::string& aAlias, const std::string& aColumn, TDateTime aBegin,
                            TDateTime aEnd) {
  // Both ends belong to the interval. Alias D and column DAY from 1 to 31 March 2024 give "AND
  // ((D.DAY >= '2024-03-01') AND (D.DAY <= '2024-03-31'))".
  const std::string b = DateToStrISO(aBegin), e = DateToStrISO(aEnd);
  return "AND ((" + aAlias + "." + aColumn + " >= '" + b + "') AND (" + aAlias + "." + aColumn + " <= '" + e +
         "'))";
}

// The numbers are the entry positions of cbStatus, so the order of its entries must stay in step
// with these cases. A row counts as active or open while its event column is still null.
std::string StatusSQL(int aStatus, const std::string& aAlias, const std::string& aColumn) {
  if (aStatus == 1) return "AND " + aAlias + "." + aColumn + " IS NULL";
  if (aStatus == 2) return "AND " + aAlias + "." + aColumn + " IS NOT NULL";
  // Also reached with -1, the index of a combo box without a selection, which then filters
  // nothing.
  return "";
}

// ------------------------------------------------------------------- dates

TfrmBovarisFilterRecordsByDate::TfrmBovarisFilterRecordsByDate(QWidget* aParent) : QWidget(aParent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  l->addWidget(new QLabel(QStringLiteral("Data Inceput"), this));
  edEVENT_BEGIN = new TnorvaDateEdit(this);
  edEVENT_BEGIN->setObjectName(QStringLiteral("edEVENT_BEGIN"));
  l->addWidget(edEVENT_BEGIN);
  l->addWidget(new QLabel(QStringLiteral("Data Sfarsit"), this));
  edEVENT_END = new TnorvaDateEdit(this);
  edEVENT_END->setObjectName(QStringLiteral("edEVENT_END"));
  l->addWidget(edEVENT_END);
  for (auto* e : {edEVENT_BEGIN, edEVENT_END}) {
    e->SetCanNull(true);
    e->SetMaxDate(EncodeDate(2100, 12, 31));
    connect(e, &TnorvaDateEdit::OnChange, this, [this] {
      // Both edits share this handler. The test is needed because calling an empty std::function
      // throws.
      if (fOnChange) fOnChange();
    });
  }
}

void TfrmBovarisFilterRecordsByDate::Setup(int aDateSelection, std::function<void()> aOnChange,
                                           TDateTime aToday) {
  // Matters when Setup is called again: the callback of the earlier call would otherwise run for
  // each of the date changes below.
  fOnChange = nullptr;
  const TDateTime epoch = EncodeDate(1970, 1, 1);
  edEVENT_BEGIN->SetDate(epoch);
  edEVENT_END->SetDate(epoch);
  SetEVENT_BEGIN(GetDateBySelection(aDateSelection, aToday));
  SetEVENT_END(DateOf(aToday));
  fOnChange = std::move(aOnChange);
}

TDateTime TfrmBovarisFilterRecordsByDate::EVENT_BEGIN() const { return edEVENT_BEGIN->Date(); }
TDateTime TfrmBovarisFilterRecordsByDate::EVENT_END() const { return edEVENT_END->Date(); }
void TfrmBovarisFilterRecordsByDate::SetEVENT_BEGIN(TDateTime aValue) { edEVENT_BEGIN->SetDate(aValue); }
void TfrmBovarisFilterRecordsByDate::SetEVENT_END(TDateTime aValue) { edEVENT_END->SetDate(aValue); }

std::string TfrmBovarisFilterRecordsByDate::GetSQL_FILTER(const std::string& aAlias,
                                                          const std::string& aColumn) const {
  return DateIntervalSQL(aAlias, aColumn, EVENT_BEGIN(), EVENT_END());
}

// ------------------------------------------------------------------ status

TfrmBovarisFilterRecordsByStatus::TfrmBovarisFilterRecordsByStatus(QWidget* aParent) : QWidget(aParent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  cbStatus = new QComboBox(this);
  cbStatus->setObjectName(QStringLiteral("cbStatus"));
  cbStatus->addItems({QStringLiteral("Toate"), QStringLiteral("Active"), QStringLiteral("Inactive")});
  // Chosen before the signal is connected, and no callback is kept yet, so a new frame starts on
  // the active rows without firing.
  cbStatus->setCurrentIndex(1);
  l->addWidget(cbStatus);
  connect(cbStatus, &QComboBox::currentIndexChanged, this, [this] {
    if (fOnChange) fOnChange();
  });
}

void TfrmBovarisFilterRecordsByStatus::Keep(std::function<void()> aOnChange) {
  fOnChange = std::move(aOnChange);
}

void TfrmBovarisFilterRecordsByStatus::SetupAsDOCUMENT(std::function<void()> aOnChange) {
  // Only the texts change; the selected index stays, so no change event comes from here. Entry 0
  // keeps its "Toate".
  cbStatus->setItemText(1, QStringLiteral("Deschise"));
  cbStatus->setItemText(2, QStringLiteral("Inchise"));
  Keep(std::move(aOnChange));
}

void TfrmBovarisFilterRecordsByStatus::SetupAsMDATA(std::function<void()> aOnChange) {
  cbStatus->setItemText(1, QStringLiteral("Active"));
  cbStatus->setItemText(2, QStringLiteral("Inactive"));
  Keep(std::move(aOnChange));
}

void TfrmBovarisFilterRecordsByStatus::SetSTATUS(int aIndex) {
  // With the three entries, 0 to 2 are taken as they are, while -1 or 3 becomes 1. The callback
  // runs only if the index really changes.
  cbStatus->setCurrentIndex(aIndex >= 0 && aIndex < cbStatus->count() ? aIndex : 1);
}

std::string TfrmBovarisFilterRecordsByStatus::GetSQL_FILTER_DOCUMENT(const std::string& aAlias) const {
  // Documents are judged by EVENT_CLOSED, master rows by EVENT_DELETED; the entry numbers mean the
  // same for both.
  return StatusSQL(STATUS(), aAlias, "EVENT_CLOSED");
}

std::string TfrmBovarisFilterRecordsByStatus::GetSQL_FILTER_MDATA(const std::string& aAlias) const {
  return StatusSQL(STATUS(), aAlias, "EVENT_DELETED");
}

// -------------------------------------------------------------------- text

TfrmBovarisFilterRecordsByText::TfrmBovarisFilterRecordsByText(QWidget* aParent) : QWidget(aParent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  labelInfoColumns = new QLabel(QStringLiteral("include: "), this);
  edFilter = new QLineEdit(this);
  edFilter->setObjectName(QStringLiteral("edFilter"));
  l->addWidget(labelInfoColumns);
  l->addWidget(edFilter);
  // Sends the edit's key presses through eventFilter before the edit handles them. Typing alone
  // fires nothing; the list is refreshed on Enter or Escape.
  edFilter->installEventFilter(this);
}

void TfrmBovarisFilterRecordsByText::Setup(std::function<void()> aOnChange) {
  fOnChange = std::move(aOnChange);
}

bool TfrmBovarisFilterRecordsByText::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == edFilter && aEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(aEvent)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (fOnChange) fOnChange();
      // True ends the handling of the key here. Otherwise Enter could go on to press a surrounding
      // dialog's default button, and Escape could close that dialog.
      return true;
    }
    if (key == Qt::Key_Escape) {
      // Emptied before the callback, so an owner that reads FILTER_TEXT there already gets the
      // empty text.
      edFilter->clear();
      if (fOnChange) fOnChange();
      return true;
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

}  // namespace bovaris
