// Shared lookups, dirty marks and the quick-add openers.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTimer>
#include <filesystem>

#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/window_registry.h"
#include "desktop/shell/framework/frm_custom_modify.h"
#include "desktop/shell/framework/quick_add.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/shell/tests/framework_test_support.h"

namespace bovaris::testing {
namespace {

// Checks the lookups shared by several windows: codes turned into texts, icons and animal types,
// names for new files, change marks sent to open windows, and the openers that add a record from
// within another dialog. The lookups are plain calls compared with tables of expected values. The
// openers take a dialog from a registry, run it through a replaceable runner and pass back the new
// ID. Options, window registrations and dialog registrations are shared by the whole process, so
// the tests that change them put them back.
class SharedLookupsTest : public ::testing::Test {
 protected:
  void SetUp() override { ShellTestRoot(); }
};

TEST_F(SharedLookupsTest, AnimalTypes) {
  struct Case {
    const char* code;
    bool valid;
    int byCode;
  };
  // The two functions differ on case: "vg" and "m" count as valid, but looking them up by code
  // gives -1, the same as for an unknown code.
  for (const Case c :
       {Case{"V", true, 1}, Case{"VD", true, 2}, Case{"VG", true, 3}, Case{"M", true, 4},
        Case{"vg", true, -1}, Case{"m", true, -1}, Case{"X", false, -1}, Case{"", false, -1}}) {
    EXPECT_EQ(IsTipAnimalValid(c.code), c.valid) << c.code;
    EXPECT_EQ(GetTipAnimalByCod(c.code), c.byCode) << c.code;
  }
  // A fixed day is passed in, so the ages do not depend on when the test runs.
  const TDateTime today = EncodeDate(2025, 6, 1);
  struct Age {
    const char* sex;
    int days;
    int expected;
  };
  // Both sides of each limit for females: 364 days still gives 2, 365 to 547 give 3, and from 548
  // on it is 1. Blanks around the sex are ignored, and an unknown sex gives -1.
  for (const Age a : {Age{"F", 0, 2}, Age{"F", 364, 2}, Age{"F", 365, 3}, Age{"F", 547, 3}, Age{"F", 548, 1},
                      Age{" M ", 10, 4}, Age{"X", 10, -1}})
    EXPECT_EQ(GetTipAnimalBySexDataNasterii(a.sex, today - a.days, today), a.expected) << a.sex << a.days;
}

TEST_F(SharedLookupsTest, TextsAndIcons) {
  EXPECT_EQ(GetEvenimentNameByType(13, "x"), "Fatare");
  EXPECT_EQ(GetEvenimentNameByType(27), "Intarcare Vitel");
  // An unknown code returns the text passed in, so a caller can keep what it already shows.
  EXPECT_EQ(GetEvenimentNameByType(99, "neschimbat"), "neschimbat");
  for (int code : {1, 11, 21}) EXPECT_EQ(GetTipDocumentStocText(code), "Intrare Receptie");
  EXPECT_EQ(GetTipDocumentStocText(23), "Iesire Monta");
  EXPECT_EQ(GetTipDocumentStocText(13), "Iesire");
  EXPECT_EQ(GetTipDocumentStocText(4, "t"), "t");

  struct Icon {
    TVariant value;
    int expected;
  };
  // The second argument, 9, comes back for a value without an icon of its own, such as 5. Null and
  // -1 are different: they give -1 and not the default.
  for (const Icon& i : {Icon{TVariant(1), 2}, Icon{TVariant(202), 7}, Icon{TVariant(-1), -1},
                        Icon{TVariant(), -1}, Icon{TVariant(5), 9}})
    EXPECT_EQ(GetTypeOfIcon(i.value, 9), i.expected);
  EXPECT_EQ(GetIsPublishedIcon(TVariant(1), 9), 1);
  EXPECT_EQ(GetIsPublishedIcon(TVariant(2), 9), 9);
  EXPECT_EQ(GetDocumentLapteIcon(TVariant(4), 9), 3);
}

TEST_F(SharedLookupsTest, RegisterMovementsFromTheOptions) {
  auto saved = CurrentOptions();
  auto options = std::make_shared<TOptionsSnapshot>(*saved);
  // The text for code 12 is read from the options under this tag, so it is set in a copy that is
  // published for the test.
  options->byTag[10233] = "Vanzare la abator";
  PublishOptions(options);
  EXPECT_EQ(GetTipIntrareIesireText(1), "CI");
  EXPECT_EQ(GetTipIntrareIesireText(12), "Vanzare la abator");
  EXPECT_EQ(GetTipIntrareIesireText(5), "");
  QComboBox combo;
  combo.addItem(QStringLiteral("vechi"));
  // The old item must go: three items remain and the first carries code 11. Code 12 is then
  // selected by its data, not by its position.
  FillTipIntrareIesireCombo(combo, 2, 12);
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemData(0).toString(), "11");
  EXPECT_EQ(combo.currentText(), "Vanzare la abator");
  // Code 13 is not among the two items of this list, so nothing is selected, rather than the first
  // item by default.
  FillTipIntrareIesireCombo(combo, 1, 13);
  EXPECT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.currentIndex(), -1);
  PublishOptions(saved);
}

TEST_F(SharedLookupsTest, NewFileNamesInTheWritingFolder) {
  const std::string image = GetNewImageFileName();
  EXPECT_EQ(image.rfind(ShellTestRoot() + "/data/NorvaSoft/Bovaris/Images/", 0), 0u) << image;
  EXPECT_EQ(image.substr(image.size() - 4), ".PNG");
  // Asking for a name is enough to have the folder in place, so the caller can write the file
  // directly.
  EXPECT_TRUE(std::filesystem::is_directory(GetWritingPath() + "Images"));
  const std::string sheet = GetNewExcelFileName();
  // parent_path() drops the closing slash that GetWritingPath() has, so it is added before
  // comparing.
  EXPECT_EQ(std::filesystem::path(sheet).parent_path().string() + "/", GetWritingPath());
}

TEST_F(SharedLookupsTest, DirtyMarksReachTheOpenWindows) {
  EXPECT_FALSE(WindowRegistry().IsOpen(kProduseFurajeWindowType));
  SetProduseFurajeDirty();  // nothing open: nothing happens
  int produse = 0, furajare = 0;
  const int a = WindowRegistry().Register(kProduseFurajeWindowType, [&] { ++produse; });
  const int b = WindowRegistry().Register(kControlPanelFurajareType, [&] { ++furajare; });
  SetProduseFurajeDirty();
  SetControlPanelFurajareDirty();
  // Marked twice, called twice: marks are not merged. The counters are right without running
  // events, so the calls are made at once on this thread.
  SetControlPanelFurajareDirty();
  EXPECT_EQ(produse, 1);
  EXPECT_EQ(furajare, 2);
  // The callbacks refer to local counters and must be gone before those are.
  WindowRegistry().Unregister(a);
  WindowRegistry().Unregister(b);
}

// A dialog that answers by itself with the id it would have saved.
class TAnsweringDialog : public TfrmCustomModify {
 public:
  explicit TAnsweringDialog(int aArgument) : TfrmCustomModify(nullptr, nullptr), argument(aArgument) {}
  // The base Setup runs first, so the ID set here is the one that remains. It is 500 plus the
  // argument, which lets a test tell from the ID what the opener passed to the dialog.
  void Setup(int aTypeOf, int aID) override {
    TfrmCustomModify::Setup(aTypeOf, aID);
    setupState = aTypeOf;
    fResultID = 500 + argument;
  }
  int argument;
  int setupState = -1;
};

class QuickAddTest : public SharedLookupsTest {
 protected:
  // Runner and registrations outlive a test but refer to its local variables, so they are removed
  // even after a failed assertion.
  void TearDown() override {
    SetQuickAddModalRunner(nullptr);
    for (const char* name : {kJudeteModify, kClasificareModify, kLoturiAnimaleModify})
      UnregisterQuickAddDialog(name);
  }
};

TEST_F(QuickAddTest, OpenersWaitForTheirDialogsAndPassTheNewID) {
  int id = 7;
  // With no dialog registered the openers return false and leave id at 7.
  EXPECT_FALSE(IsQuickAddBuilt(kJudeteModify));
  EXPECT_FALSE(AddJudet(id));
  EXPECT_FALSE(AddClasificare(id, 3));
  EXPECT_EQ(id, 7);

  int answer = QDialog::Accepted;
  int lastState = -1;
  // Stands in for showing the dialog and waiting. The cast holds because the registered creators
  // build only TAnsweringDialog, and answer is taken by reference so that the test can change it
  // later.
  SetQuickAddModalRunner([&](TfrmCustomModify& aDialog) {
    lastState = static_cast<TAnsweringDialog&>(aDialog).setupState;
    return answer;
  });
  auto create = [](int aArgument) -> std::unique_ptr<TfrmCustomModify> {
    return std::make_unique<TAnsweringDialog>(aArgument);
  };
  RegisterQuickAddDialog(kJudeteModify, {create, nullptr});
  RegisterQuickAddDialog(kClasificareModify, {create, nullptr});
  int lotKind = 0;
  // This entry brings its own setup function, which receives the kind and must call Setup itself.
  // The entries with nullptr leave that to the opener, as lastState shows.
  RegisterQuickAddDialog(kLoturiAnimaleModify, {create, [&](TfrmCustomModify& aDialog, int aKind) {
                                                  lotKind = aKind;
                                                  aDialog.Setup(dssInsert, -1);
                                                }});
  EXPECT_TRUE(IsQuickAddBuilt(kJudeteModify));
  EXPECT_TRUE(AddJudet(id));
  EXPECT_EQ(id, 500);
  EXPECT_EQ(lastState, dssInsert);
  EXPECT_TRUE(AddClasificare(id, 3));
  // 500 plus the argument 3 handed to the creator.
  EXPECT_EQ(id, 503);
  EXPECT_TRUE(AddLotAnimale(id, 2));
  EXPECT_EQ(lotKind, 2);
  EXPECT_EQ(id, 502);

  answer = QDialog::Rejected;
  id = 7;
  EXPECT_FALSE(AddJudet(id));
  EXPECT_TRUE(AddClasificare(id, 4));  // cancelled: still true, id unchanged
  EXPECT_EQ(id, 7);
}

}  // namespace
}  // namespace bovaris::testing
