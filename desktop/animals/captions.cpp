/*
 * Translates the captions of a window's child widgets in place, so that it can be repeated after a
 * change of language. The first pass stores each object's text as its Romanian original in a
 * dynamic property, so it has to run while the captions are still Romanian. Later passes translate
 * from that original, and leave alone a caption that the program has since replaced with other
 * text.
 */
#include "desktop/animals/captions.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QVariant>
#include <map>

#include "desktop/shell/framework/translator.h"

namespace bovaris {

namespace {

const char* const kRomanian = "bovarisCaptionRo";

// The index is built on the first call and keeps pointers to the entries, not copies, so the
// entries must stay in place.
const TTranslatedText* Find(const std::string& aRomanian) {
  static const std::map<std::string, const TTranslatedText*> byRomanian = [] {
    std::map<std::string, const TTranslatedText*> m;
    for (const TTranslatedText* t : TranslatedTexts()) m.emplace(std::string(t->ro), t);  // the first entry wins
    return m;
  }();
  const auto it = byRomanian.find(aRomanian);
  return it == byRomanian.end() ? nullptr : it->second;
}

// The caption without its suffix (":" or " 1"), and the suffix.
std::pair<std::string, std::string> Split(const std::string& aText) {
  // "Lot 1:" splits into "Lot" and " 1:", and "Lot:" into "Lot" and ":". Digits are cut only after
  // a space with text before it, so "A1" and "12" stay whole.
  std::size_t end = aText.size();
  if (end > 0 && aText[end - 1] == ':') --end;
  std::size_t digits = end;
  while (digits > 0 && aText[digits - 1] >= '0' && aText[digits - 1] <= '9') --digits;
  if (digits < end && digits > 1 && aText[digits - 1] == ' ') end = digits - 1;
  return {aText.substr(0, end), aText.substr(end)};
}

// Accepts the original or one of its translations with the same suffix, because the caption may
// still show the language of an earlier pass.
bool IsOneOf(const std::string& aText, const std::string& aRomanian) {
  if (aText == aRomanian) return true;
  const auto [base, suffix] = Split(aRomanian);
  const TTranslatedText* t = Find(base);
  if (!t) return false;
  for (std::string_view v : {t->en, t->hu})
    if (!v.empty() && aText == std::string(v) + suffix) return true;
  return false;
}

// The Romanian caption kept on the object (the current text the first time);
// empty when the object now shows something else.
std::string Romanian(QObject* aObject, const QString& aCurrent, const char* aKey = kRomanian) {
  const std::string current = aCurrent.toStdString();
  const QVariant kept = aObject->property(aKey);
  if (!kept.isValid()) {
    aObject->setProperty(aKey, aCurrent);
    return current;
  }
  const std::string ro = kept.toString().toStdString();
  return IsOneOf(current, ro) ? ro : std::string();
}

}  // namespace

// The whole caption is looked up first, so an entry that itself ends in a colon or number wins
// over its base. Text without an entry comes back unchanged.
std::string TranslateCaption(const std::string& aRomanian) {
  if (Find(aRomanian)) return GetTranslatedText(*Find(aRomanian));
  const auto [base, suffix] = Split(aRomanian);
  const TTranslatedText* t = suffix.empty() ? nullptr : Find(base);
  return t ? GetTranslatedText(*t) + suffix : aRomanian;
}

void TranslateWindowCaptions(QWidget* aRoot) {
  if (!aRoot) return;
  auto apply = [](QObject* aObject, const QString& aCurrent, auto aSet) {
    // Nothing is stored for an empty caption; the first text seen by a later pass becomes the
    // original.
    if (aCurrent.isEmpty()) return;
    const std::string ro = Romanian(aObject, aCurrent);
    if (ro.empty()) return;
    const std::string text = TranslateCaption(ro);
    if (QString::fromStdString(text) != aCurrent) aSet(QString::fromStdString(text));
  };
  for (QLabel* l : aRoot->findChildren<QLabel*>())
    apply(l, l->text(), [l](const QString& t) { l->setText(t); });
  for (QAbstractButton* b : aRoot->findChildren<QAbstractButton*>())
    apply(b, b->text(), [b](const QString& t) { b->setText(t); });
  for (QGroupBox* g : aRoot->findChildren<QGroupBox*>())
    apply(g, g->title(), [g](const QString& t) { g->setTitle(t); });
  for (QAction* a : aRoot->findChildren<QAction*>())
    apply(a, a->text(), [a](const QString& t) { a->setText(t); });
  for (QTabWidget* tabs : aRoot->findChildren<QTabWidget*>()) {
    for (int i = 0; i < tabs->count(); ++i) {
      QWidget* page = tabs->widget(i);
      const QString current = tabs->tabText(i);
      if (current.isEmpty()) continue;
      // The tab's text is kept on its page under a key of its own, since the page may be a group
      // box or label that already stores its own caption.
      const std::string ro = Romanian(page, current, "bovarisTabRo");
      if (ro.empty()) continue;
      tabs->setTabText(i, QString::fromStdString(TranslateCaption(ro)));
    }
  }
}

}  // namespace bovaris
