/*
 * Ties input widgets to the fields of a dataset through its data source. Each widget owns a
 * TFieldDataLink and hands it two callbacks, one that shows the field and one that writes the
 * widget's value back. A user's change goes through BeginChange, which puts the source in edit and
 * marks the value as pending; UpdateData later writes it, and Reset throws it away. Signals of the
 * source run the other way and show the field again, sparing a pending value while its row is in
 * edit. The lookup combo also has a list source, whose current row supplies the key to write.
 */
#include "desktop/widgets/db_controls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QAbstractButton>
#include <QStyle>

#include "desktop/widgets/dataset_model.h"
#include "desktop/widgets/date_text.h"
#include "desktop/widgets/ui_dialogs.h"

namespace bovaris {

void ShowFieldError(const QString& text) { ShowDialog(TDialogKind::Warning, text); }

// ---------------------------------------------------------------- the link

TFieldDataLink::TFieldDataLink(QWidget* control, std::function<void()> show, std::function<void()> write)
    : QObject(control), fControl(control), fShow(std::move(show)), fWrite(std::move(write)) {
  // Recolor relies on this for the colour around a check box: a child widget paints its palette's
  // window colour only when it fills its own background.
  fControl->setAutoFillBackground(true);
}

void TFieldDataLink::SetDataSource(TDataSource* source) {
  // Dropping the old connections keeps the previous source from driving this control, and a
  // repeated call from connecting twice.
  for (auto& c : fConnections) QObject::disconnect(c);
  fSource = source;
  if (source) {
    fConnections[0] = connect(source, &TDataSource::recordChanged, this, [this] {
      // a row that moved or was reread: show it (a pending value of this
      // control survives only while the same row stays in edit)
      if (!fModified || !fSource || !fSource->Editing()) Show();
      Recolor();
    });
    fConnections[1] = connect(source, &TDataSource::fieldChanged, this, [this] {
      if (!fModified) Show();
    });
    fConnections[2] = connect(source, &TDataSource::stateChanged, this, [this](int state) {
      Recolor();
      emit stateChanged(state);
    });
    // The source asks for values not written yet; without this, text still being typed in the
    // focused control would be missing from the row.
    fConnections[3] = connect(source, &TDataSource::updateRecordRequested, this, [this] {
      if (fModified) UpdateData();
    });
    fConnections[4] = connect(source, &QObject::destroyed, this, [this] {
      // By the time this signal comes only the QObject part of the source is left, so the pointer
      // is cleared before Show; Field() then gives null.
      fSource = nullptr;
      Show();
    });
  }
  // A value pending for the former source does not belong to the new one and is dropped before the
  // field is shown.
  fModified = false;
  Show();
  Recolor();
}

void TFieldDataLink::SetDataField(const std::string& fieldName) {
  fFieldName = fieldName;
  fModified = false;
  Show();
}

TField* TFieldDataLink::Field() const {
  if (!fSource || fFieldName.empty()) return nullptr;
  return fSource->Field(fFieldName);
}

bool TFieldDataLink::CanModify() const {
  if (fReadOnly || !fSource || !Field()) return false;
  // A source not yet in edit also counts if it can be changed and has AutoEdit on. This only asks;
  // BeginChange does the switching.
  return fSource->Editing() || (fSource->CanModify() && fSource->AutoEdit());
}

bool TFieldDataLink::BeginChange() {
  // Changes made by the show callback are not the user's, so they pass without putting the row in
  // edit.
  if (fShowing) return true;
  if (!CanModify()) return false;
  // marked first: the state change that follows must not show the field
  // over what is being typed
  fModified = true;
  // The callers are Qt slots and event handlers, which an exception must not leave, so the error
  // is shown here and the caller gets false.
  try {
    if (fSource->EnsureEditing()) return true;
  } catch (const std::exception& e) {
    ShowFieldError(QString::fromStdString(e.what()));
  }
  // Nothing is pending after a refusal. A caller whose widget has already changed puts the field's
  // value back with Reset.
  fModified = false;
  return false;
}

// Returns false only when the write callback raised. The value then stays pending, so the user can
// correct it or give it up.
bool TFieldDataLink::UpdateData() {
  if (!fModified) return true;
  // The edit has ended in the meantime, so no row is open to take the value and it is given up.
  if (!Field() || !fSource || !fSource->Editing()) {
    fModified = false;
    return true;
  }
  try {
    fWrite();
  } catch (const std::exception& e) {
    ShowFieldError(QString::fromStdString(e.what()));
    return false;
  }
  // Cleared only after the write, so that a fieldChanged signal arriving during it does not show
  // the field over the user's text.
  fModified = false;
  return true;
}

void TFieldDataLink::Reset() {
  fModified = false;
  Show();
}

void TFieldDataLink::Show() {
  fShowing = true;
  try {
    fShow();
  } catch (...) {
    // If the flag stayed set, BeginChange would take every later change for a shown one, nothing
    // would be marked pending, and UpdateData would write nothing.
    fShowing = false;
    throw;
  }
  fShowing = false;
}

void TFieldDataLink::Recolor() {
  // Starting from the control's own palette keeps the roles not set below. The normal colours come
  // from the style, because this palette may still hold those of an earlier state.
  QPalette pal = fControl->palette();
  const QPalette standard = fControl->style()->standardPalette();
  const TDataSetState state = fSource ? fSource->State() : dsInactive;
  const bool editing = state == dsEdit || state == dsInsert;
  const QColor colour = editing ? DataStateColor(state) : standard.color(QPalette::Base);
  // Dark state colours take light text.
  const QColor text = colour.lightness() < 128 ? QColor(Qt::white) : standard.color(QPalette::Text);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    if (qobject_cast<QAbstractButton*>(fControl)) {
      // A check box shows the state around its box; the box itself stays
      // white, so an unchecked box never looks checked.
      pal.setColor(group, QPalette::Window, editing ? colour : standard.color(group, QPalette::Window));
      pal.setColor(group, QPalette::WindowText, editing ? text : standard.color(group, QPalette::WindowText));
      pal.setColor(group, QPalette::Base, standard.color(group, QPalette::Base));
    } else {
      pal.setColor(group, QPalette::Base, colour);
      pal.setColor(group, QPalette::Text, editing ? text : standard.color(group, QPalette::Text));
    }
  }
  // A disabled control looks disabled, whatever the state of its row.
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Text, QPalette::Window, QPalette::WindowText})
    pal.setColor(QPalette::Disabled, role, standard.color(QPalette::Disabled, role));
  fControl->setPalette(pal);
}

// ---------------------------------------------------------------- edit

namespace {
bool IsNumberField(const TField* f) {
  if (!f) return false;
  const auto k = StorageOf(f->DataType());
  return k == TStorageKind::Int || k == TStorageKind::Float || k == TStorageKind::Scaled;
}
}  // namespace

TDBEdit::TDBEdit(QWidget* parent)
    : QLineEdit(parent),
      fLink(
          this, [this] { ShowField(); }, [this] { WriteField(); }) {
  // textEdited comes from the user's editing and not from setText in ShowField, so no Showing test
  // is needed. The text has already changed at this point, hence the Reset when editing is
  // refused.
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (!fLink.BeginChange()) fLink.Reset();
  });
  connect(this, &QLineEdit::returnPressed, this, [this] { fLink.UpdateData(); });
}

void TDBEdit::ShowField() {
  const TField* f = fLink.Field();
  if (!f) {
    setText({});
    setValidator(nullptr);
    return;
  }
  if (IsNumberField(f)) {
    const bool whole = StorageOf(f->DataType()) == TStorageKind::Int;
    // Both patterns accept unfinished input such as "-" or an empty text, since typing a number
    // passes through it.
    static const QRegularExpression wholeRe(QStringLiteral("-?\\d*"));
    static const QRegularExpression realRe(QStringLiteral("-?\\d*([.,]\\d*)?"));
    if (!validator()) setValidator(new QRegularExpressionValidator(whole ? wholeRe : realRe, this));
  } else {
    setValidator(nullptr);
    if (f->Size() > 0 && StorageOf(f->DataType()) == TStorageKind::Text) setMaxLength(f->Size());
  }
  setText(f->IsNull() ? QString() : DisplayText(f->AsVariant(), f->DataType()));
}

void TDBEdit::WriteField() {
  TField* f = fLink.Field();
  if (!f) return;
  QString t = text();
  // The validator lets "3,5" through; the field receives "3.5".
  if (IsNumberField(f)) t.replace(QLatin1Char(','), QLatin1Char('.'));
  if (StorageOf(f->DataType()) == TStorageKind::DateTime) {
    TDateTime d = 0;
    // Blank text stores null. Text that is no date raises instead, and UpdateData reports it with
    // the field unchanged and the text still there to correct.
    if (t.trimmed().isEmpty()) {
      f->Clear();
    } else if (ReadDisplayDate(t.toStdString(), d)) {
      f->SetAsDateTime(d);
    } else {
      throw EConvertError(FormatMsg("'%S' is not a valid date", {t.toStdString()}));
    }
    return;
  }
  f->SetAsString(t.toStdString());
}

void TDBEdit::keyPressEvent(QKeyEvent* e) {
  // Escape undoes a pending change and goes no further, so a surrounding dialog stays open. A
  // second Escape finds nothing pending and takes its usual way.
  if (e->key() == Qt::Key_Escape && fLink.Modified()) {
    fLink.Reset();
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TDBEdit::focusOutEvent(QFocusEvent* e) {
  if (!fLink.UpdateData()) {
    // The base class handles the loss of focus before the focus is taken back, so its own
    // bookkeeping of leaving and entering stays in order.
    QLineEdit::focusOutEvent(e);
    setFocus();
    return;
  }
  QLineEdit::focusOutEvent(e);
}

// ---------------------------------------------------------------- memo

TDBMemo::TDBMemo(QWidget* parent)
    : QPlainTextEdit(parent),
      fLink(
          this,
          [this] {
            const TField* f = fLink.Field();
            setPlainText(f && !f->IsNull() ? QString::fromStdString(f->AsString()) : QString());
          },
          [this] {
            if (TField* f = fLink.Field()) f->SetAsString(toPlainText().toStdString());
          }) {
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    // textChanged also fires for setPlainText in the show callback, unlike textEdited of a line
    // edit, so shown text is sorted out first.
    if (fLink.Showing()) return;
    if (!fLink.BeginChange()) fLink.Reset();
  });
}

void TDBMemo::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && fLink.Modified()) {
    fLink.Reset();
    e->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

void TDBMemo::focusOutEvent(QFocusEvent* e) {
  // Enter breaks the line in a memo, so in this class leaving the control takes the place of the
  // edit's write on Enter.
  fLink.UpdateData();
  QPlainTextEdit::focusOutEvent(e);
}

// ---------------------------------------------------------------- check box

TDBCheckBox::TDBCheckBox(QWidget* parent)
    : QCheckBox(parent),
      fLink(
          this,
          [this] {
            const TField* f = fLink.Field();
            bool on = false;
            if (f && !f->IsNull()) {
              // A field that is not boolean is on only when its trimmed text equals ValueChecked.
              // Padding blanks do not matter, and an unexpected value shows as off.
              if (StorageOf(f->DataType()) == TStorageKind::Bool)
                on = f->AsBoolean();
              else
                on = QString::fromStdString(Trim(f->AsString())) == ValueChecked;
            }
            // setChecked does not go through nextCheckState, so showing a value never starts an
            // edit.
            setChecked(on);
          },
          [this] {
            TField* f = fLink.Field();
            if (!f) return;
            if (StorageOf(f->DataType()) == TStorageKind::Bool)
              f->SetAsBoolean(isChecked());
            else
              f->SetAsString((isChecked() ? ValueChecked : ValueUnchecked).toStdString());
          }) {}

void TDBCheckBox::nextCheckState() {
  // Asked before the box turns, so a refusal leaves it as it is and no Reset is needed. An
  // accepted change is written at once, without waiting for the focus to leave.
  if (!fLink.BeginChange()) return;
  QCheckBox::nextCheckState();
  fLink.UpdateData();
}

// ---------------------------------------------------------------- lookup combo

TIB_NorvaLookupCombo::TIB_NorvaLookupCombo(QWidget* parent)
    : QComboBox(parent),
      fLink(
          this, [this] { ShowField(); }, [this] { WriteField(); }) {
  setEditable(false);
  // activated comes from a choice by the user, not from setCurrentIndex. The list moves to the
  // chosen row first (row 4 is record 5), because WriteField takes the key from the list's current
  // row.
  connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
    TNativeDataSet* list = fList ? fList->DataSet() : nullptr;
    if (!list || !list->Active()) return;
    if (list->RecNo() != row + 1) list->SetRecNo(row + 1);
    FollowListRow();
  });
}

void TIB_NorvaLookupCombo::SetDataSource(TDataSource* listSource) {
  fList = listSource;
  delete fModel;
  fModel = new TDataSetModel(listSource, this);
  setModel(fModel);
  // The column number belongs to the model, so the display field is looked up again in the new
  // one.
  if (!fDisplayField.empty()) SetDisplayField(fDisplayField);
  // a lookup list is short: the whole list is read for the drop-down
  fModel->FetchAll();
  if (listSource) {
    connect(listSource, &TDataSource::opened, this, [this] {
      fModel->FetchAll();
      ShowField();
    });
    connect(listSource, &TDataSource::recordChanged, this, [this] {
      // the list moved (type-ahead, the user): the combo shows its row
      TNativeDataSet* list = fList ? fList->DataSet() : nullptr;
      // fFollowing marks a move made by ShowField, which sets the index itself.
      if (!list || !list->Active() || fFollowing) return;
      // If the model holds 256 rows, record 301 is row 300 and cannot be selected yet; chunks are
      // fetched until it is there or nothing is left.
      const int row = list->RecNo() - 1;
      while (row >= fModel->rowCount() && fModel->canFetchMore()) fModel->fetchMore();
      if (row != currentIndex()) setCurrentIndex(row);
    });
  }
}

void TIB_NorvaLookupCombo::SetDisplayField(const std::string& field) {
  // Kept even while there is no model, so that SetDataSource can apply it later.
  fDisplayField = field;
  if (!fModel) return;
  const int c = fModel->ColumnOfField(field);
  if (c >= 0) setModelColumn(c);
}

void TIB_NorvaLookupCombo::SetKeySource(TDataSource* source) { fLink.SetDataSource(source); }

void TIB_NorvaLookupCombo::SetKeyDataField(const std::string& field) { fLink.SetDataField(field); }

void TIB_NorvaLookupCombo::ShowField() {
  // the list row of the bound field's key
  TNativeDataSet* list = fList ? fList->DataSet() : nullptr;
  const TField* f = fLink.Field();
  if (!list || !list->Active() || KeyField.empty()) return;
  // Locate moves the list; without the flag the recordChanged handler would set the index in the
  // middle of this.
  fFollowing = true;
  try {
    // No bound field, a null key and a key missing from the list all show an empty choice, so the
    // entry of the previous row does not linger.
    if (!f || f->IsNull() || !list->Locate(KeyField, f->AsVariant(), 0)) {
      setCurrentIndex(-1);
    } else {
      const int row = list->RecNo() - 1;
      while (row >= fModel->rowCount() && fModel->canFetchMore()) fModel->fetchMore();
      setCurrentIndex(row);
    }
  } catch (const std::exception&) {
    setCurrentIndex(-1);
  }
  fFollowing = false;
}

void TIB_NorvaLookupCombo::WriteField() {
  TField* f = fLink.Field();
  TNativeDataSet* list = fList ? fList->DataSet() : nullptr;
  if (!f || !list || !list->Active() || KeyField.empty() || list->IsEmpty()) return;
  // The key comes from the list's current row and not from the combo's index, so the list must
  // stand on the chosen row before this runs.
  f->SetAsVariant(list->FieldByName(KeyField).AsVariant());
}

void TIB_NorvaLookupCombo::FollowListRow() {
  // the chosen list row's key goes into the bound field
  if (!fLink.Field()) return;
  // The pending mark set in here protects the choice. If the switch to edit showed the field
  // again, ShowField would locate the old key, move the list off the chosen row, and the old key
  // would be written.
  if (!fLink.BeginChange()) {
    // Takes the list and the combo back to the key the field still holds.
    fLink.Reset();
    return;
  }
  fLink.UpdateData();
}

void TIB_NorvaLookupCombo::DoSearchKeyPress(QChar key) {
  // With a MasterDataset set, keys are ignored unless it is being edited or inserted into.
  if (MasterDataset && MasterDataset->State() != dsEdit && MasterDataset->State() != dsInsert) return;
  // Codes 13, 27 and 8 are Enter, Escape and Backspace as keyPressEvent sends them. Enter leaves
  // the search text alone, and Escape clears it only with ClearOnEsc.
  const ushort code = key.unicode();
  if (code == 13) return;
  if (code == 27 && !ClearOnEsc) return;
  if (code == 8) {
    fSearch.chop(1);
  } else if (code == 27) {
    fSearch.clear();
  } else {
    fSearch += key;
  }
  std::string field = SearchStringField;
  // isDigit also accepts the digits of other scripts; the limit of 128 lets only 0 to 9 choose the
  // integer field.
  if (UseSmartSearch && key.isDigit() && code < 128) field = SearchIntegerField;
  fLastSearchField = field;
  TNativeDataSet* list = fList ? fList->DataSet() : nullptr;
  // The whole text is searched each time: after "b" and "u" the partial, case-insensitive locate
  // looks for "bu". Empty text locates nothing, so clearing it keeps the row and the field's
  // value.
  if (list && list->Active() && !field.empty() && !fSearch.isEmpty()) {
    try {
      if (list->Locate(field, TVariant(fSearch.toStdString()), loCaseInsensitive | loPartialKey))
        FollowListRow();
    } catch (const std::exception&) {
      // a failing locate is silent
    }
  }
  if (SearchLabel) SearchLabel->setText(QStringLiteral("Search ...   ") + fSearch);
}

void TIB_NorvaLookupCombo::DoSearchEnter() {
  if (!SearchLabel) return;
  fSearch.clear();
  SearchLabel->clear();
}

void TIB_NorvaLookupCombo::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  const bool control = e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Escape ||
                       e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (control) {
    const QChar k = e->key() == Qt::Key_Backspace ? QChar(8)
                    : e->key() == Qt::Key_Escape  ? QChar(27)
                                                  : QChar(13);
    DoSearchKeyPress(k);
    // Enter goes on to the combo box as well, while Backspace and Escape end here.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) QComboBox::keyPressEvent(e);
    e->accept();
    return;
  }
  // Arrow and function keys have no printable text and keep the combo's own behaviour. A blank is
  // printable, so it joins the search text instead of opening the list.
  if (t.size() == 1 && t.at(0).isPrint()) {
    DoSearchKeyPress(t.at(0));
    e->accept();
    return;
  }
  QComboBox::keyPressEvent(e);
}

void TIB_NorvaLookupCombo::focusInEvent(QFocusEvent* e) {
  // Coming back into the combo begins a new search text when there is a SearchLabel.
  DoSearchEnter();
  QComboBox::focusInEvent(e);
}

}  // namespace bovaris
