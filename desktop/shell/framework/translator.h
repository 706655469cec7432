// Caption translation: each translatable text is one constant entry with its
// Romanian, English and Hungarian versions; the program language picks one
// and writes it into a control's caption or a column's display label.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QObject;

namespace bovaris {

class TTextLines;
class TDataSetModel;

struct TTranslatedText {
  std::string_view ro;
  std::string_view en;  // empty: the Romanian text
  std::string_view hu;  // empty: the Romanian text
};

// The entries, by name (see translator_texts.inc).
#define BOVARIS_TEXT(name, ro, en, hu) inline constexpr TTranslatedText name{ro, en, hu};
#include "desktop/shell/framework/translator_texts.inc"
#undef BOVARIS_TEXT

// Every entry, in table order.
const std::vector<const TTranslatedText*>& TranslatedTexts();

// The program language: "EN", "HU", anything else Romanian. Empty at start.
std::string CurrentLanguage();
void SetCurrentLanguage(const std::string& aLanguage);

// The text of the program language; an empty translation gives the Romanian text.
std::string GetTranslatedText(const TTranslatedText& aEntry);

// Caption of a button (push, tool or check box), a label, a tab page, a
// window (its title), an action (text and tool tip) or a menu (title); a combo
// box gets the text added as a new item. Other objects are left alone.
void SetComponentCaption(QObject* aComponent, const std::string& aText);
// The caption of the same kinds; of a combo box the selected item's text.
std::string GetComponentCaption(QObject* aComponent);

void TranslateComponent(QObject* aComponent, const TTranslatedText& aEntry);
// Then the prefix before and the suffix after the caption, when given.
void TranslateComponentAffix(QObject* aComponent, const TTranslatedText& aEntry, const std::string& aPrefix,
                             const std::string& aSuffix);
// The translated texts joined by one blank.
void TranslateComponentJoin(QObject* aComponent, std::initializer_list<const TTranslatedText*> aEntries);
void TranslateComponentJoinAffix(QObject* aComponent, std::initializer_list<const TTranslatedText*> aEntries,
                                 const std::string& aSuffix, const std::string& aPrefix);

// In a list of display labels ("FIELD=Label" lines), the field's entry
// becomes "FIELD=<translated text>"; a field without an entry is left alone.
void TranslateFieldDisplayLabel(TTextLines& aDisplayLabels, const std::string& aFieldName,
                                const TTranslatedText& aEntry);

// The same for a grid: the caption of the field's column, when it has one.
void TranslateFieldDisplayLabel(TDataSetModel& aModel, const std::string& aFieldName,
                                const TTranslatedText& aEntry);

}  // namespace bovaris
