/*
 * Puts Qt's own texts and the calendars into the program's language. ApplyProgramSettings swaps
 * the installed translator for one that suits the language, and an event filter on the application
 * sets the locale of calendars as they are polished. Both are kept in the static behind Installed,
 * so a later call replaces the translator and reuses the filter.
 */
#include "desktop/shell/startup/program_settings.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "core/settings/core_info.h"
#include "desktop/widgets/program_style.h"

namespace bovaris {

namespace {

struct TQtText {
  const char* context;
  const char* source;
  const char* translation;
};

const TQtText kRomanian[] = {
#include "desktop/shell/startup/qt_texts_ro.inc"
};

// Built from kRomanian on first use; if a context and source pair stands twice in the table, the
// later row wins.
const std::map<std::pair<std::string, std::string>, const char*>& RomanianTexts() {
  static const auto texts = [] {
    std::map<std::pair<std::string, std::string>, const char*> m;
    for (const TQtText& t : kRomanian) m[{t.context, t.source}] = t.translation;
    return m;
  }();
  return texts;
}

QLocale CalendarLocale(const std::string& aLanguage) {
  if (aLanguage == "EN") return QLocale(QLocale::English, QLocale::UnitedKingdom);
  if (aLanguage == "HU") return QLocale(QLocale::Hungarian, QLocale::Hungary);
  return QLocale(QLocale::Romanian, QLocale::Romania);
}

// Gives each calendar the program's language for its month and day names
// (the process keeps its own number formats).
class TCalendarLanguage : public QObject {
 public:
  using QObject::QObject;
  QLocale locale;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    // Polish comes before a calendar is first shown, so its names are right from the start.
    if (aEvent->type() == QEvent::Polish)
      if (auto* c = qobject_cast<QCalendarWidget*>(aWatched); c && c->locale() != locale) c->setLocale(locale);
    return false;
  }
};

struct TInstalled {
  std::unique_ptr<QTranslator> translator;
  TCalendarLanguage* calendars = nullptr;
};
TInstalled& Installed() {
  static TInstalled installed;
  return installed;
}

}  // namespace

QString TRomanianQtTranslator::translate(const char* aContext, const char* aSourceText, const char*,
                                         int) const {
  if (!aContext || !aSourceText) return {};
  const auto& texts = RomanianTexts();
  const auto it = texts.find({aContext, aSourceText});
  // A null QString makes Qt try its other translators and finally show the source text.
  return it == texts.end() ? QString() : QString::fromUtf8(it->second);
}

void ApplyProgramSettings(const std::string& aLanguage) {
  TGlobalSettings::GetInstance().Setup();
  auto* app = QCoreApplication::instance();
  if (!app) return;
  ApplyProgramStyle();
  TInstalled& installed = Installed();
  // Qt keeps only a pointer to an installed translator, so it must be removed before it is
  // destroyed.
  if (installed.translator) {
    QCoreApplication::removeTranslator(installed.translator.get());
    installed.translator.reset();
  }
  if (aLanguage == "HU") {
    auto hu = std::make_unique<QTranslator>();
    // If the load fails, no translator is installed and Qt's texts stay in their source language.
    if (hu->load(QStringLiteral("qtbase_hu"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      installed.translator = std::move(hu);
  } else if (aLanguage != "EN") {
    installed.translator = std::make_unique<TRomanianQtTranslator>();
  }
  if (installed.translator) QCoreApplication::installTranslator(installed.translator.get());
  if (!installed.calendars) {
    installed.calendars = new TCalendarLanguage(app);
    app->installEventFilter(installed.calendars);
  }
  installed.calendars->locale = CalendarLocale(aLanguage);
}

}  // namespace bovaris
