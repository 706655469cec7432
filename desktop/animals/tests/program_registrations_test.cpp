// The owners and animal windows' buttons that open other libraries' dialogs
// and reports, with those libraries registered as the program registers them.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>

#include "desktop/animals/owners/frm_proprietari.h"
#include "desktop/animals/owners/frm_proprietari_modify.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/animals/register/frm_base_insert.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/registers/lactation_groups/loturi_animale.h"
#include "desktop/registers/lactation_groups/register_lactation_groups.h"
#include "desktop/registers/nomenclatures/nomenclature_dialog.h"
#include "desktop/registers/nomenclatures/register_nomenclatures.h"
#include "desktop/registers/nomenclatures/registers_common.h"
#include "desktop/registers/operators/operator_dialogs.h"
#include "desktop/registers/operators/register_operators.h"
#include "desktop/reports/report_environment.h"
#include "desktop/reports/report_setup.h"
#include "desktop/reports/report_windows.h"
#include "desktop/shell/framework/quick_add.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris::testing {
namespace {

// Adds the program's own registrations for nomenclatures, operators, lactation groups and reports
// to the animals fixture, so a button in a test reaches the real dialog of another library.
// Dialogs that would wait for a user are answered by runner callbacks that a test installs.
class ProgramRegistrations : public AnimalsFixture {
 protected:
  void SetUp() override {
    AnimalsFixture::SetUp();
    RegisterNomenclatureWindows();
    RegisterOperatorWindows();
    RegisterLactationGroupWindows();
    SetupReports();
    // The callback asks the fixture for its module at the time of the call and holds this, so
    // TearDown resets the report environment before the base fixture goes.
    ReportEnvironment().data = [this] { return module.get(); };
    SetRegisterDialogRunner({});
    SetQuickAddModalRunner({});
    SetRole(1);
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmNorvaBasePreview*>(w)) w->close();
    QApplication::processEvents();
    // Find gives null for a window the test did not open; the others are deleted here, while the
    // base fixture they were opened on still stands.
    for (const char* type : {"TfrmAnimale", "TfrmProprietari"})
      if (TfrmMaster* w = WindowFactories().Find(type)) delete w;
    SetRegisterDialogRunner({});
    SetQuickAddModalRunner({});
    TearDownReports();
    ResetReportEnvironment();
    AnimalsFixture::TearDown();
  }
  // Opens a window through the factory. The result is null both when the factory fails and when
  // the window is of another class, and EXPECT lets the test run on, so a caller checks the
  // pointer first.
  template <typename T>
  T* Open(const char* aType) {
    std::string error;
    auto* w = dynamic_cast<T*>(WindowFactories().Open(aType, &error));
    EXPECT_NE(w, nullptr) << error;
    return w;
  }
};

TEST_F(ProgramRegistrations, BillingDetailsOpenFromTheOwnersWindowAndShowWhatWasSaved) {
  shell->options.byTag[10053] = "1";
  Owner(10, "Alfa", "RO1");
  auto* w = Open<TfrmProprietari>("TfrmProprietari");
  ASSERT_NE(w, nullptr);
  w->SelectLetter("A");
  ASSERT_TRUE(w->btnModificaDetalii->isEnabled());
  bool shown = false;
  // The runner takes the place of the modal loop: it works the dialog's controls in code and hands
  // back the result, so click() returns with the dialog finished.
  SetRegisterDialogRunner([&](QDialog& aDialog) {
    auto* dialog = dynamic_cast<TfrmProprietariDetailsModify*>(&aDialog);
    EXPECT_NE(dialog, nullptr);
    // A lambda that returns a value cannot use ASSERT, hence EXPECT with an explicit return. The
    // int cast gives both returns one type, which the deduced return type requires.
    if (!dialog) return int(QDialog::Rejected);
    shown = true;
    dialog->ckIsPF->click();  // a company
    auto* cui = dialog->findChild<TDBEdit*>(QStringLiteral("ibedCUI"));
    EXPECT_NE(cui, nullptr);
    if (cui) {
      cui->setText(QStringLiteral("RO123"));
      // setText is not a user edit, so the link is marked modified by hand before UpdateData
      // passes the text on.
      cui->DataLink().SetModified(true);
      cui->DataLink().UpdateData();
    }
    dialog->sbtnSaveClick();
    return dialog->result();
  });
  w->btnModificaDetalii->click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM PROPRIETARI_DETAILS WHERE IDPROPRIETAR = 10 AND CUI = 'RO123' AND ISPF = 0"),
            1);
  // The details page follows the saved row.
  EXPECT_FALSE(w->ckPersoanaFizica->isChecked());
  // isVisibleTo(w) asks about the panel within its window, so the answer does not depend on the
  // window itself being on screen.
  EXPECT_TRUE(w->pPersoanaJuridica->isVisibleTo(w));
  EXPECT_FALSE(w->pPersoanaFizica->isVisibleTo(w));
}

TEST_F(ProgramRegistrations, OwnerDialogsQuickAddsAddAndChooseTheNewEntry) {
  shell->options.byTag[10009] = "1";  // one classification level
  Exec("ALTER SEQUENCE LOCALITATI_GEN RESTART WITH 1000");  // past the fixture's locality
  auto* w = Open<TfrmProprietari>("TfrmProprietari");
  ASSERT_NE(w, nullptr);
  bool checked = false;
  AnswerDialogs([&](QDialog& d) {
    // A reference cast throws bad_cast if some other dialog turns up, so the test fails instead of
    // working on the wrong window.
    auto& dialog = dynamic_cast<TfrmProprietariModify&>(d);
    EXPECT_TRUE(dialog.sbAddLocalitate->isEnabled());
    EXPECT_TRUE(dialog.sbAddClasificare[0]->isEnabled());
    // The runner holds this list by reference: assigning it again further down changes what the
    // second quick add fills in, with no new runner. Both clicks happen while the list is still in
    // scope.
    std::vector<std::pair<std::string, QString>> values = {{"ibedNume", "Gherla"}, {"iblcJudet", "Cluj ( CJ )"}};
    SetQuickAddModalRunner([&values](TfrmCustomModify& aQuick) {
      auto& q = dynamic_cast<TfrmNomenclatureModify&>(aQuick);
      for (const auto& [name, text] : values) {
        QWidget* control = q.Control(name);
        EXPECT_NE(control, nullptr) << name;
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
          const int index = combo->findText(text);
          EXPECT_GE(index, 0) << text.toStdString();
          combo->setCurrentIndex(index);
          // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is
          // emitted by hand.
          emit combo->activated(index);
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
          edit->setFocus();
          edit->selectAll();
          QTest::keyClicks(edit, text);
        }
      }
      q.sbtnSave->click();
      return q.result();
    });
    dialog.sbAddLocalitate->click();
    EXPECT_EQ(dialog.cbLocalitate->currentText(), "Gherla ( CJ )") << WindowDialogs();
    values = {{"ibedDenumire", "Munte"}};
    dialog.sbAddClasificare[0]->click();
    EXPECT_EQ(dialog.cbClasificare[0]->currentText(), "Munte");
    checked = true;
    // The owner dialog is cancelled, yet the counts after it expect both new rows: a quick add
    // saves on its own.
    dialog.sbtnCancel->click();
    return dialog.result();
  });
  w->btnAdauga->click();
  EXPECT_TRUE(checked);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOCALITATI WHERE NUME = 'Gherla'"), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CLASIFICARE WHERE DENUMIRE = 'Munte' AND IDCLASIFICAREMASTER = 1"), 1);
}

TEST_F(ProgramRegistrations, FeedingGroupQuickAddAddsAFeedingGroupAndChoosesIt) {
  ASSERT_TRUE(IsQuickAddBuilt(kLoturiAnimaleModify));
  TfrmBaseInsert dialog;
  dialog.Setup(-1, -1);
  ASSERT_TRUE(dialog.sbAddLotFurajare->isEnabled());
  // -1 and false cannot pass the checks below, so the test fails if the runner is not called.
  int kind = -1;
  bool kindLocked = false;
  SetQuickAddModalRunner([&](TfrmCustomModify& aQuick) {
    auto& lot = dynamic_cast<TfrmLoturiAnimaleModify&>(aQuick);
    kind = lot.fTYPEOF;
    kindLocked = !lot.cbTypeOf->isEnabled();
    lot.edNume->setFocus();
    QTest::keyClicks(lot.edNume, QStringLiteral("Tineret"));
    lot.sbtnSave->click();
    return lot.result();
  });
  dialog.sbAddLotFurajare->click();
  EXPECT_EQ(kind, 2);
  EXPECT_TRUE(kindLocked);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOTURI_ANIMALE WHERE NUME = 'Tineret' AND TYPEOF = 2"), 1);
  EXPECT_EQ(dialog.cbLotFurajare->currentText(), QStringLiteral("Tineret"));
}

TEST_F(ProgramRegistrations, PedigreeButtonOpensTheCertificateOfOrigin) {
  Owner(10, "Alfa", "RO1");
  Animal(1, 10, 1, "0001", ", DATANASTERII", ", DATE '2020-01-01'");
  Session().Update([](TSessionValues& v) {
    v.idProprietar = 10;
    v.proprietar = "Alfa";
  });
  auto* w = Open<TfrmAnimale>("TfrmAnimale");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->btnPedigree->isEnabled());
  w->btnPedigree->click();
  TfrmNorvaBasePreview* preview = nullptr;
  // click() has returned with the preview still open, so it is looked up among the top-level
  // windows; hidden previews are skipped.
  for (QWidget* t : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<TfrmNorvaBasePreview*>(t); p && p->isVisible()) preview = p;
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->windowTitle(), "PEDIGREE");
  EXPECT_FALSE(w->ckShowOptionsCertificat->isChecked());
}

}  // namespace
}  // namespace bovaris::testing
