// The animal window and the generic animal dialog in the program language.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "desktop/animals/captions.h"
#include "desktop/animals/events/frm_afectiuni_tratamente.h"
#include "desktop/animals/register/frm_animal_generic.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/shell/framework/translator.h"
#include "desktop/widgets/dataset_model.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris::testing {
namespace {

// Opens the animal window and the generic animal dialog under a chosen program language and
// compares their visible texts with literal expectations. The language is process-wide state: a
// test sets it before it creates a window, and TearDown sets it back so that later tests are not
// affected. The last test calls the translator directly on a bare widget, without the database.
class Captions : public AnimalsFixture {
 protected:
  void TearDown() override {
    // A failed assertion leaves a test before its own delete, so a window still registered is
    // removed here, while the fixture it works on exists.
    if (TfrmMaster* w = WindowFactories().Find("TfrmAnimale")) delete w;
    SetCurrentLanguage("");
    AnimalsFixture::TearDown();
  }
  static QStringList Items(QComboBox* aCombo) {
    QStringList out;
    for (int i = 0; i < aCombo->count(); ++i) out << aCombo->itemText(i);
    return out;
  }
  // Looks for one exact text among all descendants, at any depth. T may also be QAction, which is
  // not a widget but is a child object with a text.
  template <typename T>
  static bool Shows(QWidget* aRoot, const QString& aText) {
    for (T* w : aRoot->findChildren<T*>())
      if (w->text() == aText) return true;
    return false;
  }
};

TEST_F(Captions, AnimalWindowAndGenericDialogInEachLanguage) {
  struct Case {
    const char* language;
    QStringList categories, states;
    QString basePage, owner, reactivate, deleteButton, markAction, composition, breed1;
  };
  const Case cases[] = {
      {"RO",
       {"Toate", "Vaci", "Tineret Dezvoltare (Femele)", "Tineret Gestatie (Femele)", "Tineret Masculi"},
       {"Toate", "Active", "Inactive"},
       "Detalii Baza", "Proprietar:", "Reactivare", "Inactivare", "Marcheaza Animal pentru trimitere la Server",
       "Compunerea RASEI", "Rasa 1"},
      {"EN",
       {"All", "Cow", "Young Stock in Development (Females)", "Pregnant Young Stock (Females)", "Young Males"},
       {"All", "Active", "Inactive"},
       "Basic Details", "Owner:", "Reactivate", "Deactivate", "Mark Animal for Sending to the Server",
       "Breed Composition", "Breed 1"},
      {"HU",
       {"Összes", "Vaci", "Fejlődő növendék (nőivarú)", "Vemhes növendék (nőivarú)", "Hímivarú növendék"},
       {"Összes", "Aktív", "Inaktív"},
       "Alapadatok", "Tulajdonos:", "Újraaktiválás", "Inaktiválás", "Állat megjelölése a szerverre küldéshez",
       "Fajtaösszetétel", "Fajta 1"},
  };
  Owner(10, "Alfa", "RO1");
  Animal(1, 10, 1, "0001");  // an active animal: the delete button inactivates
  // The owner is put in the session before the window opens, so that the window has an owner to
  // work for.
  Session().Update([](TSessionValues& v) {
    v.idProprietar = 10;
    v.proprietar = "Alfa";
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // Set before both windows are created, since their captions are compared right after opening,
    // with no change of language in between.
    SetCurrentLanguage(c.language);
    std::string error;
    auto* w = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
    ASSERT_NE(w, nullptr) << error;
    EXPECT_EQ(Items(w->cbSelectieCategorie), c.categories);
    EXPECT_EQ(Items(w->cbSelectieStare), c.states);
    EXPECT_EQ(w->pcAnimaleDetails->tabText(0), c.basePage);
    EXPECT_TRUE(Shows<QLabel>(w, c.owner));
    EXPECT_EQ(w->btnReactivare->text(), c.reactivate);
    EXPECT_EQ(w->btnSterge->text(), c.deleteButton);
    EXPECT_TRUE(Shows<QAction>(w, c.markAction));
    SaveWindowPicture(*w, QStringLiteral("frmAnimale_") + c.language);
    // Deleted at the end of the round so that the next language gets a newly built window and not
    // this one with its old captions.
    delete w;
    TfrmAnimalGeneric dialog;
    dialog.Setup(5, -1);
    bool group = false;
    // The group's caption is a title, not a text, so Shows cannot be used for it.
    for (QGroupBox* g : dialog.findChildren<QGroupBox*>()) group = group || g->title() == c.composition;
    EXPECT_TRUE(group);
    EXPECT_TRUE(Shows<QLabel>(&dialog, c.breed1));
  }
}

TEST_F(Captions, AfflictionTitlesInTheProgramLanguage) {
  shell->options.byTag[10024] = "1";  // the afflictions page is shown
  Owner(10, "Alfa", "RO1");
  Animal(1, 10, 1, "0001");
  Session().Update([](TSessionValues& v) {
    v.idProprietar = 10;
    v.proprietar = "Alfa";
  });
  SetCurrentLanguage("EN");
  std::string error;
  auto* w = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
  ASSERT_NE(w, nullptr) << error;
  w->pcAnimaleDetails->setCurrentWidget(w->frmAfectiuniTratamente);
  TDataSetModel& m = *w->ibgAfectiuni->Model();
  const std::pair<const char*, const char*> titles[] = {
      {"TYPESTRING", "Type"}, {"DATAEVENT_STR", "Event Date"}, {"AFECTIUNE_STR", "Disease"},
      {"TRATAMENT_STR", "Medication/Treatment"}};
  // The columns are looked up by field name, so the test does not depend on their order in the
  // grid.
  for (const auto& [field, title] : titles) {
    const int column = m.ColumnOfField(field);
    // Stops here for a missing field, because a negative column must not be used as an index
    // below.
    ASSERT_GE(column, 0) << field;
    EXPECT_EQ(m.Column(column).caption, title) << field;
  }
}

// The translator runs twice over the same labels. One keeps the text it was given by the first run
// and must follow the new language; the other was overwritten in between and must be left as it
// is.
TEST_F(Captions, ACaptionShowingDataIsLeftAloneWhenTheLanguageChanges) {
  QWidget root;
  auto* caption = new QLabel(QStringLiteral("Matricol"), &root);
  auto* data = new QLabel(QStringLiteral("Nume"), &root);
  SetCurrentLanguage("EN");
  TranslateWindowCaptions(&root);
  EXPECT_EQ(caption->text(), "Registration No.");
  data->setText(QStringLiteral("Tata"));  // the label now shows an animal's name
  SetCurrentLanguage("HU");
  TranslateWindowCaptions(&root);
  EXPECT_EQ(caption->text(), "Törzsszám");
  EXPECT_EQ(data->text(), "Tata");
  // The number at the end is carried over to the translated caption.
  EXPECT_EQ(TranslateCaption("Procentaj Rasa 3"), "Fajta százaléka 3");
  // A text without a translation comes back unchanged.
  EXPECT_EQ(TranslateCaption("Fara Traducere"), "Fara Traducere");
}

}  // namespace
}  // namespace bovaris::testing
