// The date edits of the windows: TnorvaDateEdit (a free date, day-and-month
// or time edit) and TIB_norvaDateEdit (a date bound to a field), both with
// the popup calendar TfrmCalendar; and the routines that set the calendar
// language of a window's date edits and confirm dates before 1970.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <array>
#include <cstdint>
#include <functional>

#include "desktop/widgets/data_source.h"
#include "desktop/widgets/date_text.h"

namespace bovaris {

class TFieldDataLink;

// Shared by an edit and its popup.
struct TDateInfo {
  bool IsNow = false;
  std::uint16_t FYear = 0, FMonth = 0, FDay = 0;
  bool Changed = false;
  bool isNULL = true;
  TDateTime FMinDate = 0, FMaxDate = 0;
  bool XNull = true;
  bool Xyear = true;
};

// 31 December 2100, the latest date an edit takes.
TDateTime MaxEditDate();

class TfrmCalendar : public QFrame {
  Q_OBJECT
 public:
  explicit TfrmCalendar(QWidget* parent = nullptr);

  void SetLanguage(TLanguage language);
  TLanguage Language() const { return fLanguage; }
  // Where "today" comes from (the clock when unset).
  std::function<TDateTime()> Today;

  // Prepares the popup from the shared record (range, null, today).
  void Setup(TDateInfo* info);
  // Shows a month (nothing for year 0).
  void ShowMonth(int year, int month);
  void PreviousMonth();
  void NextMonth();
  // A four-digit year typed in the spin.
  void GoToYear(int year);
  // A choice: a day button (by index 0..37), today, or the empty value.
  void ChooseButton(int index);
  void ChooseToday();
  void ChooseNull();

  int ShownYear() const { return fYear; }
  int ShownMonth() const { return fMonth; }
  QPushButton* DayButton(int index) const { return fButtons[static_cast<std::size_t>(index)]; }
  int DayButtonTag(int index) const { return fTags[static_cast<std::size_t>(index)]; }
  QLabel* MonthL;
  QPushButton *PrevB, *NextB, *sbToday, *sbNull;
  QSpinBox* YearSE;
  QLabel* lYear;
  std::array<QLabel*, 7> lWeekDays{};

 signals:
  void closedWithChoice();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void Choose(int year, int month, int day, bool null);
  TDateTime Now() const;
  TDateInfo* fInfo = nullptr;
  TLanguage fLanguage = Ro;
  int fYear = 0, fMonth = 0;
  bool fDrawing = false;
  std::array<QPushButton*, kCalendarButtons> fButtons{};
  std::array<int, kCalendarButtons> fTags{};
};

class TnorvaDateEdit : public QComboBox {
  Q_OBJECT
 public:
  explicit TnorvaDateEdit(QWidget* parent = nullptr);
  ~TnorvaDateEdit() override;

  TDEType Kind() const { return fKind; }
  void SetKind(TDEType kind);
  // The value (date and time); a null edit gives the value it last held.
  // Reading validates the text silently.
  TDateTime Date();
  void SetDate(TDateTime value);
  TDateTime Time() { return Date(); }
  void SetTime(TDateTime value) { SetDate(value); }
  bool DataNull() const { return fNull; }
  void SetDataNull(bool value);
  bool CanNull() const { return fCanNull; }
  void SetCanNull(bool value);
  TDateTime MinDate() const { return fMinDate; }
  void SetMinDate(TDateTime value);
  TDateTime MaxDate() const { return fMaxDate; }
  void SetMaxDate(TDateTime value);
  TLanguage Language() const { return fCalendar->Language(); }
  void SetLanguage(TLanguage language) { fCalendar->SetLanguage(language); }
  QString Error = QStringLiteral("Data sau Timp invalid. Verificati va rog ce ati introdus!");
  bool ShowYear = true;  // kept for stored windows; not used
  // The validation of the text, silently (the getter of Valid).
  bool Valid();
  // Validation with the error box, as when the edit is left.
  bool ValidateWithMessages();
  // The parts the last validation took by default ("" when none).
  const QString& DefaultedParts() const { return fDefaulted; }
  // Supplies "today" (the clock when unset).
  std::function<void(QObject* sender, TDateTime& now)> OnGetNow;
  TfrmCalendar* Calendar() const { return fCalendar; }
  TDateInfo& DateInfo() { return fInfo; }
  // Takes the popup's choice (called when it closes with one).
  void TakeCalendarChoice();

  void showPopup() override;
  void hidePopup() override;
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 signals:
  void OnChange();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool Validate(bool messages);
  void ShowText();
  TDateTime Now();
  TDateTime CurrentValue() const;
  TDEType fKind = deDate;
  int fYear, fMonth, fDay, fHour = 0, fMinute = 0;
  bool fNull = true;
  bool fCanNull = true;
  TDateTime fMinDate = 0;
  TDateTime fMaxDate;
  bool fLeaving = false;
  bool fEnterPressed = false;
  bool fChanging = false;
  QString fDefaulted;
  TDateInfo fInfo;
  TfrmCalendar* fCalendar;
};

// A date field's edit: digits, ".", "/" and "\" only, ten characters; the
// ellipsis button opens the calendar (or, with the calendar open, writes
// now into the field).
class TIB_norvaDateEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TIB_norvaDateEdit(QWidget* parent = nullptr);
  ~TIB_norvaDateEdit() override;

  void SetDataSource(TDataSource* source);
  void SetDataField(const std::string& field);
  TFieldDataLink& DataLink() { return *fLink; }
  bool CanNull = true;
  TDateTime DateMin = 0;
  TDateTime DateMax;
  bool ShowYear = true;
  QString Error = QStringLiteral("Date or Time invalid. Please check imput!");
  TLanguage Language() const { return fCalendar->Language(); }
  void SetLanguage(TLanguage language) { fCalendar->SetLanguage(language); }
  // The text read as a date (0 when it is not one) and whether it is empty.
  TDateTime Date() const;
  bool IsNullDate() const;
  // Valid when unbound, closed, not editing or empty; otherwise a date in
  // DateMin..DateMax (whole days). Shows the error box when not.
  bool ValidateEdit();
  // The ellipsis button.
  void EllipsisClick();
  TfrmCalendar* Calendar() const { return fCalendar; }

 signals:
  void OnChange();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void TextChanged();
  void TakeCalendarChoice();
  std::unique_ptr<TFieldDataLink> fLink;
  TDateInfo fInfo;
  TfrmCalendar* fCalendar;
  bool fTyped = false;
};

// Sets the calendar language of every date edit inside the window.
void SetFormDateEditsLanguage(QWidget* form, TLanguage language);
void SetDateEditLanguage(QWidget* control, TLanguage language);
// Makes the active control finish its edit, then asks about every date
// before 1 January 1970; false at the first "No".
bool CheckFormDateEdits(QWidget* form);
bool ConfirmOldDateEdits(QWidget* control);
bool CheckFormDates(QWidget* form);
bool ConfirmOldDates(QObject* component);

}  // namespace bovaris
