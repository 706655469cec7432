// Data-aware edit controls: each is bound to one field of the current row of
// a data source, shows it as the row moves, puts the dataset in edit state
// when the user types (when the source allows), writes the value back when
// the control is left or the row is posted, and takes the colour of the
// dataset's state. Escape gives back the field's value.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <string>

#include "desktop/widgets/data_source.h"

namespace bovaris {

class TDataSetModel;

// The binding of one control to one field.
class TFieldDataLink : public QObject {
  Q_OBJECT
 public:
  // show: puts the field's value into the control; write: writes the
  // control's value into the field (may raise).
  TFieldDataLink(QWidget* control, std::function<void()> show, std::function<void()> write);

  void SetDataSource(TDataSource* source);
  TDataSource* DataSource() const { return fSource; }
  void SetDataField(const std::string& fieldName);
  const std::string& DataField() const { return fFieldName; }
  // The bound field of the open dataset, or null.
  TField* Field() const;
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }
  // The control may change the field now.
  bool CanModify() const;

  // Before a change by the user: puts the dataset in edit state when it can;
  // false when the field cannot be changed (the control then shows the
  // field again).
  bool BeginChange();
  // The control holds a value not yet written to the field.
  bool Modified() const { return fModified; }
  void SetModified(bool value) { fModified = value; }
  // Writes a pending value into the field; false (with the error shown) when
  // the field refused it.
  bool UpdateData();
  // Shows the field's value again and forgets the pending one.
  void Reset();
  // The control is being filled from the field (its change signals are not
  // the user's).
  bool Showing() const { return fShowing; }

 signals:
  void stateChanged(int state);

 private:
  void Show();
  void Recolor();
  QWidget* fControl;
  std::function<void()> fShow;
  std::function<void()> fWrite;
  QPointer<TDataSource> fSource;
  std::string fFieldName;
  QMetaObject::Connection fConnections[5];
  bool fReadOnly = false;
  bool fModified = false;
  bool fShowing = false;
};

// A text or number edit. Number fields accept digits, one sign and one
// decimal point ("," reads as ".").
class TDBEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TDBEdit(QWidget* parent = nullptr);
  TFieldDataLink& DataLink() { return fLink; }
  void SetDataSource(TDataSource* source) { fLink.SetDataSource(source); }
  void SetDataField(const std::string& field) { fLink.SetDataField(field); }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void ShowField();
  void WriteField();
  TFieldDataLink fLink;
};

class TDBMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TDBMemo(QWidget* parent = nullptr);
  TFieldDataLink& DataLink() { return fLink; }
  void SetDataSource(TDataSource* source) { fLink.SetDataSource(source); }
  void SetDataField(const std::string& field) { fLink.SetDataField(field); }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  TFieldDataLink fLink;
};

// Checked when the field holds ValueChecked (a Boolean field: true); a
// click writes ValueChecked or ValueUnchecked at once.
class TDBCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit TDBCheckBox(QWidget* parent = nullptr);
  TFieldDataLink& DataLink() { return fLink; }
  void SetDataSource(TDataSource* source) { fLink.SetDataSource(source); }
  void SetDataField(const std::string& field) { fLink.SetDataField(field); }
  QString ValueChecked = QStringLiteral("1");
  QString ValueUnchecked = QStringLiteral("0");

 protected:
  void nextCheckState() override;

 private:
  TFieldDataLink fLink;
};

// The lookup combo: lists the rows of a lookup data source (DataSource,
// showing DisplayField) and writes the chosen row's KeyField into the bound
// field (KeySource, KeyDataField). The list row follows the bound field.
// Type-ahead: typed keys build a search text that is located, partially
// and without regard to case, in SearchStringField of the list, or in
// SearchIntegerField when the key is a digit and UseSmartSearch is set;
// SearchLabel shows "Search ...   " and the text. Backspace takes the last
// character off; Escape empties it when ClearOnEsc; Enter is ignored. The
// search runs only while MasterDataset (when set) is editing or inserting.
class TIB_NorvaLookupCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit TIB_NorvaLookupCombo(QWidget* parent = nullptr);

  void SetDataSource(TDataSource* listSource);
  TDataSource* DataSource() const { return fList; }
  void SetDisplayField(const std::string& field);
  std::string KeyField;
  void SetKeySource(TDataSource* source);
  void SetKeyDataField(const std::string& field);
  TFieldDataLink& DataLink() { return fLink; }

  bool ClearOnEsc = true;
  bool UseSmartSearch = true;
  QPointer<QLabel> SearchLabel;
  std::string SearchStringField;
  std::string SearchIntegerField;
  TNativeDataSet* MasterDataset = nullptr;
  const QString& SearchText() const { return fSearch; }
  // The field the last key searched ("" before any search).
  const std::string& LastSearchField() const { return fLastSearchField; }

  // One key of the type-ahead (the character typed, or 8, 13, 27).
  void DoSearchKeyPress(QChar key);
  void DoSearchEnter();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  void ShowField();
  void WriteField();
  void FollowListRow();
  QPointer<TDataSource> fList;
  TDataSetModel* fModel = nullptr;
  std::string fDisplayField;
  TFieldDataLink fLink;
  QString fSearch;
  std::string fLastSearchField;
  bool fFollowing = false;
};

// The error handler of the data-aware controls: a refused value shows the
// error's text in a warning box.
void ShowFieldError(const QString& text);

}  // namespace bovaris
