/*
 * Picks one language version of a text and writes it into a control, a display-label line or a
 * grid column header. The Translate functions for controls pass the chosen text to
 * SetComponentCaption, which selects the setter by the object's Qt type; the affix forms then
 * change the caption just written. The language is shared state behind a mutex. Setting it does
 * not touch captions already written, so controls have to be translated again after a change.
 */
#include "desktop/shell/framework/translator.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <mutex>

#include "core/database/native_types.h"
#include "desktop/widgets/dataset_model.h"

namespace bovaris {

namespace {

std::mutex gLanguageMutex;
std::string gLanguage;

QString Q(const std::string& aText) { return QString::fromStdString(aText); }

// The tab widget and index of a page, when the widget is one.
QTabWidget* TabOfPage(QWidget* aWidget, int& aIndex) {
  // A tab widget keeps its pages in an inner stacked widget, so the page's parent is the stack and
  // its grandparent the tab widget. A missing parent is fine, since qobject_cast of null gives
  // null.
  auto* stack = qobject_cast<QStackedWidget*>(aWidget->parentWidget());
  if (!stack) return nullptr;
  auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
  if (!tabs) return nullptr;
  aIndex = tabs->indexOf(aWidget);
  return aIndex >= 0 ? tabs : nullptr;
}

std::string UpperAscii(std::string aText) {
  for (char& c : aText)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return aText;
}

}  // namespace

const std::vector<const TTranslatedText*>& TranslatedTexts() {
  // The header defines the entries from the same include file; here each line of it expands to an
  // entry's address, so a text added there appears in this table too.
  static const std::vector<const TTranslatedText*> table = {
#define BOVARIS_TEXT(name, ro, en, hu) &name,
#include "desktop/shell/framework/translator_texts.inc"
#undef BOVARIS_TEXT
  };
  return table;
}

// Returns a copy made under the lock, so the caller never reads the string while another thread
// sets it.
std::string CurrentLanguage() {
  std::lock_guard<std::mutex> lock(gLanguageMutex);
  return gLanguage;
}

void SetCurrentLanguage(const std::string& aLanguage) {
  std::lock_guard<std::mutex> lock(gLanguageMutex);
  gLanguage = aLanguage;
}

std::string GetTranslatedText(const TTranslatedText& aEntry) {
  const std::string language = CurrentLanguage();
  std::string_view text = aEntry.ro;
  // The comparison is exact: "hu" in lower case counts as another language and gives the Romanian
  // text.
  if (language == "HU")
    text = aEntry.hu;
  else if (language == "EN")
    text = aEntry.en;
  return std::string(text.empty() ? aEntry.ro : text);
}

void SetComponentCaption(QObject* aComponent, const std::string& aText) {
  if (!aComponent) return;
  // The plain QWidget test has to come last: buttons, labels, combo boxes and menus are widgets
  // too and would otherwise be taken for tab pages or windows.
  if (auto* button = qobject_cast<QAbstractButton*>(aComponent)) {
    button->setText(Q(aText));
  } else if (auto* label = qobject_cast<QLabel*>(aComponent)) {
    label->setText(Q(aText));
  } else if (auto* combo = qobject_cast<QComboBox*>(aComponent)) {
    // Each call appends an item, so translating the same combo again needs it cleared first or the
    // old text stays beside the new one.
    combo->addItem(Q(aText));
  } else if (auto* menu = qobject_cast<QMenu*>(aComponent)) {
    menu->setTitle(Q(aText));
  } else if (auto* action = qobject_cast<QAction*>(aComponent)) {
    action->setText(Q(aText));
    action->setToolTip(Q(aText));
  } else if (auto* widget = qobject_cast<QWidget*>(aComponent)) {
    int index = -1;
    if (QTabWidget* tabs = TabOfPage(widget, index))
      tabs->setTabText(index, Q(aText));
    else if (widget->isWindow())
      widget->setWindowTitle(Q(aText));
  }
}

std::string GetComponentCaption(QObject* aComponent) {
  if (!aComponent) return {};
  if (auto* button = qobject_cast<QAbstractButton*>(aComponent)) return button->text().toStdString();
  if (auto* label = qobject_cast<QLabel*>(aComponent)) return label->text().toStdString();
  // This reads the selected item, whereas SetComponentCaption appends one, so for a combo box the
  // two do not mirror each other. AddAffix handles combo boxes itself for that reason.
  if (auto* combo = qobject_cast<QComboBox*>(aComponent))
    return combo->currentIndex() >= 0 ? combo->currentText().toStdString() : std::string();
  if (auto* menu = qobject_cast<QMenu*>(aComponent)) return menu->title().toStdString();
  if (auto* action = qobject_cast<QAction*>(aComponent)) return action->text().toStdString();
  if (auto* widget = qobject_cast<QWidget*>(aComponent)) {
    int index = -1;
    if (QTabWidget* tabs = TabOfPage(widget, index)) return tabs->tabText(index).toStdString();
    if (widget->isWindow()) return widget->windowTitle().toStdString();
  }
  return {};
}

void TranslateComponent(QObject* aComponent, const TTranslatedText& aEntry) {
  SetComponentCaption(aComponent, GetTranslatedText(aEntry));
}

namespace {
void AddAffix(QObject* aComponent, const std::string& aPrefix, const std::string& aSuffix) {
  if (aPrefix.empty() && aSuffix.empty()) return;
  // A combo box got a new item: the affixes go on that item.
  if (auto* combo = qobject_cast<QComboBox*>(aComponent)) {
    const int last = combo->count() - 1;
    if (last >= 0) combo->setItemText(last, Q(aPrefix) + combo->itemText(last) + Q(aSuffix));
    return;
  }
  // Reads the caption back and wraps it: "Lot" with prefix "1. " and suffix ":" becomes "1. Lot:".
  // A second call would wrap it again, so the public functions write the bare caption first.
  SetComponentCaption(aComponent, aPrefix + GetComponentCaption(aComponent) + aSuffix);
}

// Null entries are skipped without leaving a blank: a first text, null and a second text give the
// two texts with one blank between them. An empty list gives an empty text.
std::string Joined(std::initializer_list<const TTranslatedText*> aEntries) {
  std::string text;
  bool first = true;
  for (const TTranslatedText* entry : aEntries) {
    if (!entry) continue;
    if (!first) text += ' ';
    text += GetTranslatedText(*entry);
    first = false;
  }
  return text;
}
}  // namespace

void TranslateComponentAffix(QObject* aComponent, const TTranslatedText& aEntry, const std::string& aPrefix,
                             const std::string& aSuffix) {
  TranslateComponent(aComponent, aEntry);
  AddAffix(aComponent, aPrefix, aSuffix);
}

void TranslateComponentJoin(QObject* aComponent, std::initializer_list<const TTranslatedText*> aEntries) {
  SetComponentCaption(aComponent, Joined(aEntries));
}

// The suffix comes before the prefix here, the reverse of TranslateComponentAffix. Both are
// strings, so swapped arguments still compile.
void TranslateComponentJoinAffix(QObject* aComponent, std::initializer_list<const TTranslatedText*> aEntries,
                                 const std::string& aSuffix, const std::string& aPrefix) {
  TranslateComponentJoin(aComponent, aEntries);
  AddAffix(aComponent, aPrefix, aSuffix);
}

void TranslateFieldDisplayLabel(TTextLines& aDisplayLabels, const std::string& aFieldName,
                                const TTranslatedText& aEntry) {
  // Names match without regard to ASCII case, and the line is rewritten with the caller's
  // spelling: "Nume=x" asked for as "NUME" becomes "NUME=" plus the translation. Lines without "="
  // are passed over, and only the first match changes.
  const std::string wanted = UpperAscii(aFieldName);
  for (int i = 0; i < aDisplayLabels.Count(); ++i) {
    const std::string& line = aDisplayLabels[i];
    const auto eq = line.find('=');
    if (eq == std::string::npos || UpperAscii(line.substr(0, eq)) != wanted) continue;
    aDisplayLabels.Set(i, aFieldName + "=" + GetTranslatedText(aEntry));
    return;
  }
}

void TranslateFieldDisplayLabel(TDataSetModel& aModel, const std::string& aFieldName,
                                const TTranslatedText& aEntry) {
  const int column = aModel.ColumnOfField(aFieldName);
  if (column < 0) return;
  aModel.Column(column).caption = QString::fromStdString(GetTranslatedText(aEntry));
  // The caption was written straight into the column, so attached views have to be told to redraw
  // that one header section.
  emit aModel.headerDataChanged(Qt::Horizontal, column, column);
}

}  // namespace bovaris
