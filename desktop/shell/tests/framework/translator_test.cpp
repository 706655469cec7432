// Caption translation: the table, the language choice and the component kinds.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include "core/database/native_types.h"
#include "desktop/shell/tests/framework_test_support.h"
#include "desktop/shell/framework/translator.h"

namespace bovaris::testing {
namespace {

// Checks how captions get their language: a fixed table of texts, a language set for the whole
// program, and functions that write the chosen text into a component. The language must be set
// before a component is translated, since the text is taken at the time of the call. A text
// missing in the chosen language falls back to Romanian, which is why every entry must have one.
// Further tests cover the kinds of component, texts joined or wrapped with signs, and the titles
// of data fields.
class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override { ShellTestRoot(); }
  // The language is shared by the whole process; left set, it would change the texts seen by later
  // tests.
  void TearDown() override { SetCurrentLanguage(""); }
};

TEST_F(TranslatorTest, TableHoldsEveryEntryInOrder) {
  const auto& table = TranslatedTexts();
  // Size, first, nineteenth and last entry together catch an entry that was added, dropped or
  // moved.
  ASSERT_EQ(table.size(), 198u);
  EXPECT_EQ(table.front()->ro, "Autentificare Utilizator");
  EXPECT_EQ(table[18]->ro, "Salvare");
  EXPECT_EQ(table.back()->ro, "Tratament");
  for (const TTranslatedText* entry : table) EXPECT_FALSE(entry->ro.empty());
}

TEST_F(TranslatorTest, TextByLanguageWithRomanianFallback) {
  struct Case {
    const TTranslatedText* entry;
    const char* language;
    const char* expected;
  };
  // Besides plain lookups, this covers an unknown language (DE), an empty one and entries with no
  // text in the chosen language. All of these give the Romanian text.
  const Case cases[] = {
      {&txtAutentificareUtilizator, "EN", "User Login"},
      {&txtAutentificareUtilizator, "HU", "Bejelentkezés"},
      {&txtAutentificareUtilizator, "RO", "Autentificare Utilizator"},
      {&txtAutentificareUtilizator, "", "Autentificare Utilizator"},
      {&txtAutentificareUtilizator, "DE", "Autentificare Utilizator"},
      {&txtParolaIncorecta, "EN", "Incorect Password!"},
      {&txtParolaIncorecta, "HU", "Helytelen jelszó!"},
      {&txtVaci, "EN", "Cow"},
      {&txtVaci, "HU", "Vaci"},  // no Hungarian text
      {&txtConsultareInternet, "HU", "Consultare Internet (Server NorvaSoft)"},
      {&txtConsultareInternet, "EN", "Internet Check (Server NorvaSoft)"},
      {&txtDataEveniment, "HU", "Data Eveniment"},  // the first entry has none
      {&txtDataEveniment2, "HU", "Esemény dátum"},
      {&txtCaleFisierCopieDeSiguranta, "HU", "Biztonsági mentési fájl elérési útja (*.gbk)"},
      {&txtSalvare, "HU", "Megment"},
  };
  for (const Case& c : cases) {
    SetCurrentLanguage(c.language);
    EXPECT_EQ(GetTranslatedText(*c.entry), c.expected) << c.entry->ro << " / " << c.language;
  }
  // Romanian, or no language at all, gives the Romanian text of every entry.
  for (const char* language : {"RO", ""}) {
    SetCurrentLanguage(language);
    for (const TTranslatedText* entry : TranslatedTexts()) EXPECT_EQ(GetTranslatedText(*entry), entry->ro);
  }
}

TEST_F(TranslatorTest, ComponentKinds) {
  SetCurrentLanguage("EN");
  QDialog form;
  auto* button = new QPushButton(&form);
  auto* check = new QCheckBox(&form);
  auto* label = new QLabel(&form);
  auto* combo = new QComboBox(&form);
  auto* tabs = new QTabWidget(&form);
  // Made without a parent, since addTab takes it over. A page has no caption of its own, so its
  // translation must land on the tab that shows it.
  auto* page = new QWidget();
  tabs->addTab(page, QStringLiteral("x"));
  QAction action(&form);
  QMenu menu;
  QWidget child(&form);  // neither of the kinds: left alone

  TranslateComponent(&form, txtAutentificareUtilizator);
  TranslateComponent(button, txtSalvare);
  TranslateComponent(check, txtInactiv);
  TranslateComponent(label, txtParola);
  TranslateComponent(page, txtAnimale);
  TranslateComponent(&action, txtRapoarte);
  TranslateComponent(&menu, txtAjutor);
  TranslateComponent(&child, txtAjutor);
  EXPECT_EQ(form.windowTitle(), "User Login");
  EXPECT_EQ(button->text(), "Save");
  EXPECT_EQ(check->text(), "Inactive");
  EXPECT_EQ(label->text(), "Password");
  EXPECT_EQ(tabs->tabText(0), "Animals");
  EXPECT_EQ(action.text(), "Reports");
  // The tool tip of an action is checked too, as it has to follow the text.
  EXPECT_EQ(action.toolTip(), "Reports");
  EXPECT_EQ(menu.title(), "Help");
  // For a kind that is not handled, reading gives an empty text just as writing does nothing.
  EXPECT_EQ(GetComponentCaption(&child), "");
  EXPECT_EQ(GetComponentCaption(page), "Animals");

  // A combo box gets one more item on every call.
  TranslateComponent(combo, txtToate);
  TranslateComponent(combo, txtToate);
  EXPECT_EQ(combo->count(), 2);
  // The caption of a combo box is its current item, so with none selected it is empty although two
  // items exist.
  combo->setCurrentIndex(-1);
  EXPECT_EQ(GetComponentCaption(combo), "");
  combo->setCurrentIndex(1);
  EXPECT_EQ(GetComponentCaption(combo), "All");

  // Here the text put in front comes before the one put behind: "* ", then "Password", then ":".
  TranslateComponentAffix(label, txtParola, "* ", ":");
  EXPECT_EQ(label->text(), "* Password:");
  // The parts are translated one by one and joined with a single space.
  TranslateComponentJoin(button, {&txtModificaDetaliu, &txtLotHarem});
  EXPECT_EQ(button->text(), "Edit Detail Harem Group");
  // The order of the two signs is the reverse of TranslateComponentAffix: the ending comes first
  // and the beginning second, giving "&Add Bull...".
  TranslateComponentJoinAffix(button, {&txtAdaugare, &txtTaur}, "...", "&");
  EXPECT_EQ(button->text(), "&Add Bull...");
}

TEST_F(TranslatorTest, FieldDisplayLabels) {
  SetCurrentLanguage("EN");
  // Each line is a field name and its title, split by "=". Only the title of the matching line is
  // replaced; its place and the other lines stay.
  TTextLines labels{"NUME=Nume", "COD_ANIMAL=Cod Animal", "DATA_NASTERII=Data Nasterii"};
  TranslateFieldDisplayLabel(labels, "NUME", txtNume);
  TranslateFieldDisplayLabel(labels, "DATA_NASTERII", txtDataNasterii);
  TranslateFieldDisplayLabel(labels, "RASA", txtRasa);  // no entry: nothing added
  EXPECT_EQ(labels.Lines(),
            (std::vector<std::string>{"NUME=Name", "COD_ANIMAL=Cod Animal", "DATA_NASTERII=Birth Date"}));
}

}  // namespace
}  // namespace bovaris::testing
