// The soft-delete cycle of the medicines, afflictions and treatments windows,
// and the rights of every nomenclature window by role.
#include <QRadioButton>

#include "desktop/registers/nomenclatures/tests/registers_test_support.h"

namespace bovaris::testing {
namespace {

// Runs one row through its whole life in three windows: active, inactive, refused deletion,
// reactivated, inactive again, deleted. SoftCase holds what differs between the windows, and
// SoftDelete reads the row's state straight from the table. The delete button has two meanings
// that follow the row's state, so the steps of the test depend on their order. A second
// parameterised test opens nine windows under each role and compares their buttons with the
// expected rights.
struct SoftCase {
  const char* name;
  const char* action;
  const char* table;
  const char* referenceColumn;  // of ANIMALE_AFECTIUNI_TODO
  // Warning shown when a button is pressed with no current row; the windows do not share one text.
  const char* noRow;
  const char* inactivateQuestion;
  int id;  // the suite shares one database
};

// Both helpers take the table name from the case, so the test body is the same for each window.
class SoftDelete : public RegistersFixture, public ::testing::WithParamInterface<SoftCase> {
 protected:
  bool Exists(int aID) {
    return QueryInt("SELECT COUNT(*) FROM " + std::string(GetParam().table) +
                    " WHERE ID = " + std::to_string(aID)) == 1;
  }
  // A row is inactive when DATASTERGERE has a value. The result is also false for a row that no
  // longer exists, so Exists is asked separately after the final delete.
  bool Inactive(int aID) {
    return QueryInt("SELECT COUNT(*) FROM " + std::string(GetParam().table) +
                    " WHERE DATASTERGERE IS NOT NULL AND ID = " + std::to_string(aID)) == 1;
  }
};

TEST_P(SoftDelete, ActiveRowIsInactivatedThenDeletedUnlessReferencedAndCanBeReactivated) {
  const SoftCase& c = GetParam();
  const std::string table = c.table;
  const int id = c.id;
  const std::string n = std::to_string(id);
  // DATASTERGERE is not given, and the row is expected to start as active.
  Exec("INSERT INTO " + table + " (ID, DENUMIRE, COD, IDGLOBAL) VALUES (" + n + ", 'Alfa', 'A1', 'S" + n +
       "')");
  auto* window = OpenByAction<TfrmNomenclature>(c.action);
  ASSERT_NE(window, nullptr);
  SaveScreenshot(window, std::string(c.action) + "_window");

  // Nothing listed under "Inactive": the delete warns.
  window->rgActiveItems[2]->click();
  // -1 is the module's answer when the list has no current row.
  EXPECT_EQ(window->Module().GetID(), -1);
  window->bbtnDelete->click();
  EXPECT_EQ(LastWarning(), c.noRow);
  window->bbtnReActivare->click();
  EXPECT_EQ(LastWarning(), c.noRow);

  // The second choice lists the active rows. There the button only inactivates, and there is
  // nothing to reactivate.
  window->rgActiveItems[1]->click();
  ASSERT_EQ(Row(*window, id), id);
  EXPECT_EQ(window->bbtnDelete->text(), "Inactivare");
  EXPECT_FALSE(window->bbtnReActivare->isVisible());
  window->bbtnDelete->click();
  EXPECT_EQ(Texts(TMessageKind::Confirm).back(), c.inactivateQuestion);
  EXPECT_TRUE(Inactive(id));
  // The reload asks for the same ID, but the active list no longer holds it, so another value
  // comes back.
  EXPECT_NE(Row(*window, id), id) << "an inactive row left the active list";

  // The first choice lists active and inactive rows alike. For the inactive one the same button
  // now deletes for good.
  window->rgActiveItems[0]->click();
  ASSERT_EQ(Row(*window, id), id);
  EXPECT_EQ(window->bbtnDelete->text(), "Stergere");
  EXPECT_TRUE(window->bbtnReActivare->isVisible());

  // Still referenced: refused with the linked-records message; the row stays.
  Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE, IDGLOBAL) VALUES (" + n + ", 'P', 'p" + n + "')");
  Exec("INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, IDGLOBAL) VALUES (" + n + ", " + n + ", 1, 'a" + n +
       "')");
  // The linking record names an affliction in each case. When the tested row is itself an
  // affliction it fills that column; otherwise a helper affliction with the same ID is added.
  const bool afectiune = std::string(c.referenceColumn) == "IDAFECTIUNE";
  if (!afectiune)
    Exec("INSERT INTO AFECTIUNI (ID, DENUMIRE, COD, IDGLOBAL) VALUES (" + n + ", 'Ref', 'R', 'r" + n + "')");
  // For 9101 the columns are ID, IDANIMAL, IDAFECTIUNE, IDMEDICAMENT and so on, with 9101 in the
  // first four. For afflictions the extra column and its value are both left out, which keeps the
  // two lists equally long.
  Exec("INSERT INTO ANIMALE_AFECTIUNI_TODO (ID, IDANIMAL, IDAFECTIUNE" +
       (afectiune ? std::string() : ", " + std::string(c.referenceColumn)) +
       ", DATAEVENT, CANTITATE, IDGLOBAL) VALUES (" + n + ", " + n + ", " + n +
       (afectiune ? std::string() : ", " + n) + ", TIMESTAMP '2024-03-01 00:00:00', 1, 'T" + n + "')");
  // Cleared so that exactly one error can be expected after the refused delete.
  shell->messages.Clear();
  window->bbtnDelete->click();
  EXPECT_EQ(Texts(TMessageKind::Confirm).back(), kIntrebareStergere);
  const auto errors = Texts(TMessageKind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Operatie imposibila!\r\nInregistrarea are legaturi cu alte inregistrari si nu "
                            "poate fi stersa!\r\n\r\n"
                            "Mesaj original returnat de server:\r\n\r\n",
                            0),
            0u)
      << errors[0];
  EXPECT_TRUE(Exists(id));

  // Makes the row current again after the refusal, since reactivation acts on the current row.
  ASSERT_EQ(Row(*window, id), id);
  window->bbtnReActivare->click();
  EXPECT_EQ(Texts(TMessageKind::Confirm).back(), kIntrebareReactivare);
  EXPECT_FALSE(Inactive(id));

  // A "No" changes nothing.
  Exec("DELETE FROM ANIMALE_AFECTIUNI_TODO WHERE ID = " + n);
  // The row is active again, so the next click would inactivate it if the answer were yes.
  ASSERT_EQ(Row(*window, id), id);
  shell->messages.confirmResult = 7;
  window->bbtnDelete->click();
  EXPECT_FALSE(Inactive(id));
  // Restored before the remaining steps, which need their questions accepted.
  shell->messages.confirmResult = kMessageResultYes;

  // Two deletes are needed: the first inactivates, and the second, after a reload, removes the row
  // now that nothing refers to it.
  window->bbtnDelete->click();
  ASSERT_TRUE(Inactive(id));
  ASSERT_EQ(Row(*window, id), id);
  window->bbtnDelete->click();
  EXPECT_FALSE(Exists(id));
  // Still the one error from the refused delete; the later steps added none.
  EXPECT_TRUE(Texts(TMessageKind::Error).size() == 1u);
}

// The IDs lie far apart because each run also inserts an owner, an animal and perhaps an
// affliction under its own number. The helper affliction 9101 therefore cannot collide with the
// tested affliction 9201.
INSTANTIATE_TEST_SUITE_P(
    Windows, SoftDelete,
    ::testing::Values(SoftCase{"Medicamente", "actMedicamente", "MEDICAMENTE", "IDMEDICAMENT",
                               kNuEsteSelectataNiciO, kIntrebareInactivareInregistrare, 9101},
                      SoftCase{"Afectiuni", "actAfectiuni", "AFECTIUNI", "IDAFECTIUNE",
                               kNuEsteSelectataValida, kIntrebareInactivareRecord, 9201},
                      SoftCase{"Tratamente", "actTratamente", "TRATAMENTE", "IDTRATAMENT",
                               kNuEsteSelectataValida, kIntrebareInactivareRecord, 9301}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Rights by role -------------------------------------------------------------

struct RightsCase {
  const char* name;
  int role;
  bool vendor;
  bool add, edit, del;
};

// One test for each role, with the windows looped inside it.
class NomenclatureRights : public RegistersFixture, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(NomenclatureRights, ButtonsFollowTheRoleOnEveryWindow) {
  const RightsCase& c = GetParam();
  // Set before any window opens, so the buttons are read as the window first presents them.
  SetRole(c.role, c.vendor);
  for (const char* action :
       {"actMedicamente", "actAfectiuni", "actTratamente", "actJudete", "actLocalitati", "actClasificare",
        "actClasificareAfectiuni", "actClasificareMedicamente", "actUnitatiMasura"}) {
    SCOPED_TRACE(action);
    auto* window = OpenByAction<TfrmNomenclature>(action);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->bbtnInsert->isEnabled(), c.add);
    EXPECT_EQ(window->bbtnEdit->isEnabled(), c.edit);
    EXPECT_EQ(window->bbtnDelete->isEnabled(), c.del);
    // The pointer is null on windows without a reactivate button, so it is tested first.
    if (window->bbtnReActivare) {
      EXPECT_EQ(window->bbtnReActivare->isEnabled(), c.del);
    }
    window->close();
    // Destroys the closed window now, so the next one opens without it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Operator may add and edit but not delete. Role 4 has no rights by itself and full rights with
// the vendor flag.
INSTANTIATE_TEST_SUITE_P(Roles, NomenclatureRights,
                         ::testing::Values(RightsCase{"Administrator", 1, false, true, true, true},
                                           RightsCase{"Medic", 2, false, true, true, true},
                                           RightsCase{"Operator", 3, false, true, true, false},
                                           RightsCase{"Raportor", 4, false, false, false, false},
                                           RightsCase{"ServiceLogin", 4, true, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bovaris::testing
