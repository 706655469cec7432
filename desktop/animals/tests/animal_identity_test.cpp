// What the farm enters for an animal through "Adauga" (breed composition,
// mother and father) is what the animal card, the lactation header and the
// affliction report show; parents linked by the import's "Asociaza doar
// parinti" too. The breed text is written by every writer of a composition
// and filled in for the animals stored without it.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "desktop/animals/register/frm_base_insert.h"
#include "desktop/animals/register/frm_selectie_animal.h"
#include "desktop/animals/register/frm_selectie_rasa.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/herd_data/events/dm_animal_changes.h"
#include "desktop/registers/lactation_groups/dm_lactatie.h"
#include "desktop/registers/lactation_groups/frm_lactatie.h"
#include "desktop/registers/lactation_groups/register_lactation_groups.h"
#include "desktop/reports/report_environment.h"
#include "desktop/reports/report_forms.h"
#include "desktop/reports/report_setup.h"
#include "desktop/reports/tests/reports_fixture.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris::testing {
namespace {

class AnimalIdentity : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    static const bool registered = [] {
      RegisterLactationGroupWindows();
      return true;
    }();
    (void)registered;
    Owner(10, "Ferma Deal", "RO100");
    Session().Update([](TSessionValues& v) {
      v.idProprietar = 10;
      v.proprietar = "Ferma Deal";
    });
    Exec("UPDATE RASE SET SIMBOL_RASA = 'HF' WHERE ID = 1015");
    Exec("INSERT INTO RASE (ID, DENUMIRE, SIMBOL_RASA, ISACTIV, IDGLOBAL) VALUES (901, 'Baltata', 'BR', 1, 'r901')");
  }
  void TearDown() override {
    for (const char* type : {"TfrmAnimale", "TfrmLactatie"})
      if (TfrmMaster* w = WindowFactories().Find(type)) delete w;
    AnimalsFixture::TearDown();
  }
  static void Type(TDBEdit* aEdit, const std::string& aText) {
    aEdit->setText(QString::fromStdString(aText));
    aEdit->DataLink().SetModified(true);
    aEdit->DataLink().UpdateData();
  }
  static void Choose(QComboBox* aCombo, int aID) {
    const int index = aCombo->findData(aID);
    ASSERT_GE(index, 0) << aID;
    aCombo->setCurrentIndex(index);
    emit aCombo->activated(index);
  }
  // "Adauga" of the register, filled as a user fills it: code, matricol,
  // category, birth date, the breeds (60 % Holstein and 40 % Baltata when
  // aCrossbred, else Holstein alone) and the parents found by matricol.
  int AddThroughTheRegister(TfrmAnimale& aWindow, const std::string& aCod, const std::string& aNume,
                            int aCategory, bool aCrossbred, const std::string& aMama = "",
                            const std::string& aTata = "") {
    std::string search;
    AnswerDialogs([&](QDialog& d) -> int {
      if (auto* rasa = dynamic_cast<TfrmSelectieRasa*>(&d)) {
        Choose(rasa->cbRasa[0], 1015);
        rasa->sePercent[0]->setValue(aCrossbred ? 60 : 100);
        if (aCrossbred) {
          Choose(rasa->cbRasa[1], 901);
          rasa->sePercent[1]->setValue(40);
        }
        rasa->SalvareClick();
        return rasa->result();
      }
      if (auto* picker = dynamic_cast<TfrmSelectieAnimal*>(&d)) {
        picker->edSearch->setText(QString::fromStdString(search));
        picker->FiltrareClick();
        picker->SelectieClick();
        return picker->result();
      }
      auto& insert = dynamic_cast<TfrmBaseInsert&>(d);
      Type(insert.edCodAnimal, aCod);
      Type(insert.edMatricol, aCod.substr(2));
      Type(insert.edNume, aNume);
      insert.cbTypeOf->setCurrentIndex(aCategory - 1);
      insert.qMain.FieldByName("DATANASTERII").SetAsDateTime(EncodeDate(2022, 3, 1));
      insert.sbRasa->click();
      for (const auto& [parent, button] : {std::pair{aMama, insert.sbMama}, std::pair{aTata, insert.sbTata}}) {
        if (parent.empty()) continue;
        search = parent;
        button->click();
      }
      insert.SalvareClick();
      return insert.result();
    });
    aWindow.btnAdauga->click();
    return QueryInt("SELECT ID FROM ANIMALE WHERE COD_ANIMAL = '" + aCod + "'");
  }
  std::string Text(const std::string& aSQL) {
    auto q = Open(aSQL);
    return q->q.Eof() ? "" : q->q.Fields()[0].AsString();
  }
};

TEST_F(AnimalIdentity, BreedAndParentsEnteredThroughAdaugaShowOnTheCardTheLactationAndReport92) {
  std::string error;
  auto* w = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
  ASSERT_NE(w, nullptr) << error;
  w->cbSelectieCategorie->setCurrentIndex(0);
  ASSERT_GT(AddThroughTheRegister(*w, "RO4000", "Joiana", 1, false), 0) << MessagesText();
  ASSERT_GT(AddThroughTheRegister(*w, "DE4001", "Zeus", 4, false), 0) << MessagesText();
  const int vaca = AddThroughTheRegister(*w, "RO4002", "Mina", 1, true, "4000", "4001");
  ASSERT_GT(vaca, 0) << MessagesText();
  EXPECT_EQ(Text("SELECT RASA_DENUMIRE FROM ANIMALE WHERE COD_ANIMAL = 'RO4000'"), "Holstein");
  EXPECT_EQ(Text("SELECT RASA_DENUMIRE FROM ANIMALE WHERE ID = " + std::to_string(vaca)),
            "Metis G1: 60% HF, 40% BR");

  // The animal card.
  ASSERT_TRUE(w->LocateAnimal(vaca));
  EXPECT_EQ(w->DetailText("RASA_DENUMIRE"), "Metis G1: 60% HF, 40% BR");
  EXPECT_EQ(w->DetailText("FULLMAMA"), "RO4000(Joiana)");
  EXPECT_EQ(w->DetailText("FULLTATA"), "4001 (Zeus)");  // the bull format "#MATRICOL (#NUME)"
  SaveWindowPicture(*w, "frmAnimale_parinti_rasa");

  // The lactation window's cow header.
  auto* lactatie = dynamic_cast<TfrmLactatie*>(WindowFactories().Open("TfrmLactatie", &error));
  ASSERT_NE(lactatie, nullptr) << error;
  lactatie->rgButtons->button(0)->click();
  ASSERT_TRUE(lactatie->Module().SearchByField("4002"));
  EXPECT_EQ(lactatie->values.at(QStringLiteral("Rasa"))->text().toStdString(), "Metis G1: 60% HF, 40% BR");
  EXPECT_EQ(lactatie->values.at(QStringLiteral("Mama"))->text().toStdString(), "RO4000(Joiana)");
  EXPECT_EQ(lactatie->values.at(QStringLiteral("Tata"))->text().toStdString(), "DE4001(Zeus)");

  // Report 92 of one of its afflictions.
  Exec("INSERT INTO AFECTIUNI (ID, DENUMIRE, IDGLOBAL) VALUES (30, 'Mastita', 'af30')");
  Exec("INSERT INTO ANIMALE_AFECTIUNI (ID, IDANIMAL, IDAFECTIUNE, TYPEOF, DATAEVENT, IDGLOBAL) VALUES (1, " +
       std::to_string(vaca) + ", 30, 21, CURRENT_DATE, 'aa1')");
  SetupReports();
  ReportEnvironment().data = [this] { return module.get(); };
  {
    TfrmRaportAnimalAfectiuneNew form;
    TRaportBovarisRecord r;
    r.ValueInteger1 = 1;  // the affliction entry
    r.ValueInteger2 = vaca;
    form.Setup(r);
    const std::string text = PagesText(form.Prepare());
    for (const char* s : {"Metis G1: 60% HF, 40% BR", "RO4000 (Joiana)", "DE4001 (Zeus)"})
      EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }
  TearDownReports();
  ResetReportEnvironment();
}

// The import's "Asociaza doar parinti" links the parents: the card shows them.
TEST_F(AnimalIdentity, ParentsLinkedByTheImportShowOnTheCard) {
  Animal(400, 10, 1, "4000");
  Animal(401, 10, 4, "4001");
  Animal(402, 10, 1, "4002");
  {
    TIB_Transaction t(&module->dbSource());
    t.StartTransaction();
    DmAnimalChanges().UpdateAnimalParents(t, 402, 400, 401);
    t.Commit();
  }
  TfrmAnimale* w = OpenOn(402);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->DetailText("FULLMAMA"), "RO4000(N4000)");
  EXPECT_EQ(w->DetailText("FULLTATA"), "4001 (N4001)");
}

// Animals stored before the breed text was written get it; the row's state
// for the synchronisation stays as it was; animals without a breed or with a
// text are left alone.
TEST_F(AnimalIdentity, TheBreedTextIsFilledForAnimalsWithoutIt) {
  Animal(500, 10, 1, "5000", ", IDRASA1, PROCENT_RASA1", ", 1015, 100");
  Animal(501, 10, 1, "5001", ", IDRASA1, PROCENT_RASA1, IDRASA2, PROCENT_RASA2", ", 1015, 75, 901, 25");
  Animal(502, 10, 1, "5002");
  Animal(503, 10, 1, "5003", ", IDRASA1, PROCENT_RASA1, RASA_DENUMIRE", ", 1015, 100, 'Scris deja'");
  // Written dirty when inserted: one update leaves them clean, as after a synchronisation.
  Exec("UPDATE ANIMALE SET ISDIRTY = 0 WHERE ID IN (500, 502, 503)");
  ASSERT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 500 AND ISDIRTY = 0"), 1);
  module->EnsureRasaDenumire();
  EXPECT_EQ(Text("SELECT RASA_DENUMIRE FROM ANIMALE WHERE ID = 500"), "Holstein");
  EXPECT_EQ(Text("SELECT RASA_DENUMIRE FROM ANIMALE WHERE ID = 501"), "Metis G2: 75% HF, 25% BR");
  EXPECT_EQ(Text("SELECT COALESCE(RASA_DENUMIRE, '-') FROM ANIMALE WHERE ID = 502"), "-");
  EXPECT_EQ(Text("SELECT RASA_DENUMIRE FROM ANIMALE WHERE ID = 503"), "Scris deja");
  EXPECT_EQ(QueryInt("SELECT ISDIRTY FROM ANIMALE WHERE ID = 500"), 0);
  EXPECT_EQ(QueryInt("SELECT ISDIRTY FROM ANIMALE WHERE ID = 501"), 1);
}

}  // namespace
}  // namespace bovaris::testing
