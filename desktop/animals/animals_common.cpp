/*
 * Helpers shared by the animal screens: role checks, typed access to options by tag, a replaceable
 * way to run dialogs, SQL text helpers, and showing or hiding several widgets in one go. The
 * option getters read the current options on each call and keep no copy. The dialog runner and the
 * screen height are process-wide state that a caller can override.
 */
#include "desktop/animals/animals_common.h"

#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include "core/database/native_dataset.h"
#include "desktop/herd_data/lookups/dm_operators.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"

namespace bovaris {

// A lower role number carries more rights: role 3 may add and change but not delete, and role 4
// may do neither unless the session is a vendor's.
bool CanAddChange() { return Session().IsVendor() || Session().IDRole() < 4; }
bool CanDelete() { return Session().IsVendor() || Session().IDRole() < 3; }

namespace animal_options {
namespace {
bool Bool(int aTag) { return CurrentOptions()->Bool(aTag); }
}  // namespace
int NrClasificari() {
  const auto o = CurrentOptions();
  // A stored tag wins even when its value is 0; the field is used only when the tag is absent.
  return o->byTag.count(10009) ? o->Int(10009) : o->nrClasificari;
}
bool IsUseProprietariDetaliiExtinse() { return Bool(10053); }
bool IsShowDetaliiExploatareOnAnimal() { return Bool(10126); }
bool IsAtentionareCodAnimal() { return Bool(10003); }
int CodAnimalLength() { return CurrentOptions()->Int(10004); }
bool IsUseInfoLibere() { return Bool(10050); }
bool IsUseAfectiuniTratamenteDetaliat() { return Bool(10024); }
int OrdonareRase() { return CurrentOptions()->Int(10025, -1); }
TDateTime DataNasterImplicita() {
  const QDate d = QDate::fromString(QString::fromStdString(CurrentOptions()->Text(10107)), "dd.MM.yyyy");
  // Text that is not a real date, such as 31.02.2020, gives 0.
  return d.isValid() ? EncodeDate(d.year(), d.month(), d.day()) : 0;
}
std::string NoSelectionString() { return CurrentOptions()->Text(10007, "<fara selectie>"); }
// The operators are counted only when the option is on.
bool IsMultiOperator() { return Bool(10200) && DmOperators().GetOperatoriActiviCount() > 1; }
}  // namespace animal_options

namespace {
TAnimalsModalRunner& Runner() {
  // Created on first use, so a runner can be set at any point of the start-up.
  static TAnimalsModalRunner runner;
  return runner;
}
}  // namespace

int RunAnimalsModal(QDialog& aDialog) { return Runner() ? Runner()(aDialog) : aDialog.exec(); }
// An empty runner brings back the plain exec().
void SetAnimalsModalRunner(TAnimalsModalRunner aRunner) { Runner() = std::move(aRunner); }

void SetSQLLines(TNativeDataSet& aQuery, const std::vector<std::string>& aLines) {
  std::string text;
  for (const std::string& line : aLines) text += line + "\n";
  aQuery.SQL().SetText(text);
}

// Turns 50%_a into 50\%\_a. The query must declare the backslash as its ESCAPE character.
std::string EscapeLike(const std::string& aText) {
  std::string out;
  for (char c : aText) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

namespace {
int gRezolutieHeight = 0;
}  // namespace

int RezolutieHeight() {
  if (gRezolutieHeight > 0) return gRezolutieHeight;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 0;
}

// Zero or a negative height returns to the real screen.
void SetRezolutieHeight(int aHeight) { gRezolutieHeight = aHeight; }

void SetVisibleTogether(const std::vector<std::pair<QWidget*, bool>>& aChanges) {
  std::vector<QLayout*> held;
  auto hold = [&](QWidget* aWidget) {
    // Layouts already disabled are skipped, so each is held once and none is enabled that was off
    // before.
    if (QLayout* l = aWidget->layout(); l && l->isEnabled()) {
      l->setEnabled(false);
      held.push_back(l);
    }
  };
  for (const auto& [w, visible] : aChanges) {
    // Skips widgets already in the wanted state.
    if (w->isHidden() != visible) continue;
    if (visible) hold(w);
    // Climbs up to and including the window.
    for (QWidget* p = w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget()) hold(p);
  }
  // Hides first, then shows.
  for (bool pass : {false, true})
    for (const auto& [w, visible] : aChanges)
      if (visible == pass && w->isHidden() == visible) w->setVisible(visible);
  // Every held layout (a shown widget's own among them) lays out at the next layout request, its widget's
  // size hint renewed for the layout above it (inner ones first).
  for (QLayout* l : held) {
    l->setEnabled(true);
    l->invalidate();
    l->parentWidget()->updateGeometry();
    QCoreApplication::postEvent(l->parentWidget(), new QEvent(QEvent::LayoutRequest));
  }
}

std::string DatabaseError(const std::string& aMessage) {
  // Matches the server's English wording.
  if (aMessage.find("violation of FOREIGN KEY") != std::string::npos)
    return "Operatie imposibila!\r\nInregistrarea are legaturi cu alte inregistrari si nu poate fi stersa!\r\n\r\n"
           "Mesaj original returnat de server:\r\n\r\n" +
           aMessage;
  return "Operatie imposibila!\r\nMesaj original returnat de server:\r\n\r\n" + aMessage;
}

}  // namespace bovaris
