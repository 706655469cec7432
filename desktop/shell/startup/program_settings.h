// What the user sees, set once at start and by the tests alike: the number
// and date formats of the process, Qt's own texts (dialog buttons, file
// dialogs, menus of edits) in the program's language, the calendars' month
// and day names and the window layer's style.
#pragma once

#include <QTranslator>
#include <string>

namespace bovaris {

// Qt's own texts in Romanian, from the program's own table.
class TRomanianQtTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* aContext, const char* aSourceText, const char* aDisambiguation = nullptr,
                    int aCount = -1) const override;
  bool isEmpty() const override { return false; }
};

// The program's formats and style, and Qt's texts for the language ("RO" or
// empty, "EN", "HU": Qt's own Hungarian translation when the system has it).
// May be called again with another language.
void ApplyProgramSettings(const std::string& aLanguage);

}  // namespace bovaris
