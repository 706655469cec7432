// The filter frames of the management lists: a date interval, a status
// (all / active-open / inactive-closed) and a typed text. Each fires its
// change event; the owning list turns them into lines of its query.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <string>

#include "core/text/types.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

// "AND ((alias.column >= 'yyyy-mm-dd') AND (alias.column <= 'yyyy-mm-dd'))".
std::string DateIntervalSQL(const std::string& aAlias, const std::string& aColumn, TDateTime aBegin,
                            TDateTime aEnd);
// Entry 0 (all) or none: ""; 1: "AND alias.column IS NULL"; 2: "... IS NOT NULL".
std::string StatusSQL(int aStatus, const std::string& aAlias, const std::string& aColumn);

class TfrmBovarisFilterRecordsByDate : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmBovarisFilterRecordsByDate(QWidget* aParent = nullptr);
  // Both edits from the date selection (Part of the declarations) to today;
  // the change event is kept only afterwards, so set-up fires nothing.
  void Setup(int aDateSelection, std::function<void()> aOnChange, TDateTime aToday = Today());
  TDateTime EVENT_BEGIN() const;
  TDateTime EVENT_END() const;
  void SetEVENT_BEGIN(TDateTime aValue);
  void SetEVENT_END(TDateTime aValue);
  std::string GetSQL_FILTER(const std::string& aAlias, const std::string& aColumn) const;

  TnorvaDateEdit* edEVENT_BEGIN;
  TnorvaDateEdit* edEVENT_END;

 private:
  std::function<void()> fOnChange;
};

class TfrmBovarisFilterRecordsByStatus : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmBovarisFilterRecordsByStatus(QWidget* aParent = nullptr);
  void SetupAsDOCUMENT(std::function<void()> aOnChange);  // "Deschise", "Inchise"
  void SetupAsMDATA(std::function<void()> aOnChange);     // "Active", "Inactive"
  int STATUS() const { return cbStatus->currentIndex(); }
  // An index the list does not have selects entry 1.
  void SetSTATUS(int aIndex);
  std::string GetSQL_FILTER_DOCUMENT(const std::string& aAlias) const;
  std::string GetSQL_FILTER_MDATA(const std::string& aAlias) const;

  QComboBox* cbStatus;

 private:
  void Keep(std::function<void()> aOnChange);
  std::function<void()> fOnChange;
};

class TfrmBovarisFilterRecordsByText : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmBovarisFilterRecordsByText(QWidget* aParent = nullptr);
  // Enter fires the change event; Escape empties the edit, then fires it.
  void Setup(std::function<void()> aOnChange);
  std::string FILTER_TEXT() const { return edFilter->text().toStdString(); }
  void SetFILTER_TEXT(const std::string& aText) { edFilter->setText(QString::fromStdString(aText)); }

  QLabel* labelInfoColumns;
  QLineEdit* edFilter;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  std::function<void()> fOnChange;
};

}  // namespace bovaris
