// Authorized operators: the dialog's checks, passwords the login accepts, the
// 45-day rule, the owners an operator may see, the rights; the operator
// identification and the owner's billing details.
#include <QLineEdit>
#include <QListWidget>

#include "core/settings/md5.h"
#include "desktop/registers/nomenclatures/tests/registers_test_support.h"
#include "desktop/registers/operators/operator_dialogs.h"
#include "desktop/registers/operators/operatori.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/registers/operators/register_operators.h"
#include "desktop/shell/startup/login_logic.h"
#include "desktop/shell/framework/modal_openers.h"

namespace bovaris::testing {
namespace {

// Works through the operators' register and its dialogs as a user would, then checks the database,
// the warnings and the session. Tests insert their rows directly, set a role, open the register by
// its action and queue a script for the dialog that the next button opens. The role must be set
// before the window or dialog that is to obey it is created. Windows are closed and destroyed
// before the same register is opened again, so each opening reads rights and settings afresh.
class Operators : public RegistersFixture {
 protected:
  void SetUp() override {
    RegistersFixture::SetUp();
    static const bool registered = [] {
      RegisterOperatorWindows();
      return true;
    }();
    (void)registered;
  }
  // Every operator gets the password "veche", stored as its digest. aDataStergere goes into the
  // statement unquoted, so it must be an SQL expression such as NULL or CURRENT_TIMESTAMP. The id
  // also makes the name and the global id unique: 9730 becomes Op9730 and o9730.
  void Operator(int aID, const std::string& aCod, const std::string& aEmail, int aRole = 3,
                const std::string& aDataStergere = "NULL", int aRestricted = 0) {
    const std::string n = std::to_string(aID);
    Exec(
        "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, COD_AUTORIZARE, IDROLE, "
        "DATASTERGERE, "
        "ISRESTRICTED, IDGLOBAL) VALUES (" +
        n + ", 'Op" + n + "', 'P', '" + aEmail + "', '" + GetPasswordHash("veche") + "', '" + aCod + "', " +
        std::to_string(aRole) + ", " + aDataStergere + ", " + std::to_string(aRestricted) + ", 'o" + n +
        "')");
  }
  // The stored digest, or an empty text when the operator has no row.
  std::string Parola(int aID) {
    auto q = Open("SELECT PAROLA FROM OPERATORI_AUTORIZATI WHERE ID = " + std::to_string(aID));
    return q->q.Eof() ? "" : q->q.Fields()[0].AsString();
  }
  // Builds a script that fills the dialog and saves. A role of 0 and empty passwords leave their
  // fields untouched, so a test can tell "not typed" from "typed". The values are captured by copy
  // because the script runs after this function has returned.
  static TDialogScript OperatorScript(std::vector<std::pair<std::string, QString>> aValues, int aRole,
                                      QString aParola, QString aRepetare, std::string aShot = {}) {
    return [=](QDialog& aDialog) {
      auto& dialog = dynamic_cast<TfrmOperatorModify&>(aDialog);
      for (const auto& [name, text] : aValues) Type(dialog.Control(name), text);
      if (aRole > 0) {
        dialog.cbRole->setCurrentIndex(dialog.cbRole->findData(aRole));
        // Setting the index from code doesn't emit activated, which Qt sends only for a choice
        // made by the user; the handler behind it would not run.
        emit dialog.cbRole->activated(dialog.cbRole->currentIndex());
      }
      if (!aParola.isEmpty()) Type(dialog.edParola, aParola);
      if (!aRepetare.isEmpty()) Type(dialog.edRepetareParola, aRepetare);
      if (!aShot.empty()) SaveScreenshot(&aDialog, aShot);
      dialog.sbtnSave->click();
      // A refused save keeps the dialog open, and the modal run would not end without the Cancel.
      if (dialog.result() != QDialog::Accepted) dialog.sbtnCancel->click();
      return dialog.result();
    };
  }
};

// values holds control names with the text to type, in that order; role 0 means that no role is
// chosen.
struct ValidationCase {
  const char* name;
  std::vector<std::pair<std::string, QString>> values;
  int role;
  const char* parola;
  const char* repetare;
  const char* warning;  // "" when saved
};

class OperatorValidation : public Operators, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(OperatorValidation, ChecksComeInOrder) {
  const ValidationCase& c = GetParam();
  SetRole(2);
  // Clears the row of an earlier case, so that the operator with code AB12 can be inserted again
  // for the duplicate check.
  Exec("DELETE FROM OPERATORI_AUTORIZATI WHERE ID = 9701");
  Operator(9701, "AB12", "ab@ferma.ro", 3);
  auto* window = OpenByAction<TfrmOperatoriMaster>("actOperatori");
  ASSERT_NE(window, nullptr);
  // Insert is enabled for role 1 but not for role 2, and click() on a disabled button does
  // nothing. The buttons are therefore refreshed as administrator; the role then goes back to 2
  // without another refresh, so Insert stays enabled while the dialog checks against role 2.
  SetRole(1);
  window->HideNoRightPages();
  // The logged-in operator below holds role 2.
  SetRole(2, true);
  scripts.push_back(OperatorScript(c.values, c.role, c.parola, c.repetare));
  window->bbtnInsert->click();
  EXPECT_EQ(LastWarning(), c.warning);
}

// All the mandatory texts, for the cases that are meant to fail on something later.
const std::vector<std::pair<std::string, QString>> kComplet = {
    {"ibedNume", "Pop"}, {"ibedCod", "X1"}, {"ibedEmail", "pop@ferma.ro"}};

// The first two cases lack several fields and fix the order of the messages: name before code,
// code before email. The others break a single rule. "ab12" collides with the stored AB12, so
// letter case doesn't make a code new. A lower number is a higher role: an operator with role 2
// can't grant role 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperatorValidation,
    ::testing::Values(ValidationCase{"FaraNume", {}, 3, "p", "p", "Introduceti numele Operatorului!"},
                      ValidationCase{
                          "FaraCod", {{"ibedNume", "Pop"}}, 3, "p", "p", "Introduceti Codul de Autorizare!"},
                      ValidationCase{"FaraEmail",
                                     {{"ibedNume", "Pop"}, {"ibedCod", "X1"}},
                                     3,
                                     "p",
                                     "p",
                                     "Introduceti emailul Operatorului!"},
                      ValidationCase{"FaraRol", kComplet, 0, "p", "p", "Selectati rolul Operatorului!"},
                      ValidationCase{"FaraParola", kComplet, 3, "", "", "Introduceti parola!"},
                      ValidationCase{"ParoleDiferite", kComplet, 3, "p1", "p2", "Parola nu se potriveste!"},
                      ValidationCase{"CodExistentAltaLitera",
                                     {{"ibedNume", "Pop"}, {"ibedCod", "ab12"}, {"ibedEmail", "x@y.ro"}},
                                     3,
                                     "p",
                                     "p",
                                     "Aceast cod exista deja in nomenclator!"},
                      ValidationCase{"RolMaiMare", kComplet, 1, "p", "p",
                                     "Nu puteti acorda un rol mai mare decat cel propriu!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Operators, PasswordSetHereIsAcceptedByTheLoginAndEmptyFieldsKeepIt) {
  auto* window = OpenByAction<TfrmOperatoriMaster>("actOperatori");
  ASSERT_NE(window, nullptr);
  scripts.push_back(
      OperatorScript({{"ibedNume", "Ionescu"}, {"ibedCod", "IO1"}, {"ibedEmail", "io@ferma.ro"}}, 2,
                     "Secret#1", "Secret#1", "TfrmOperatorModify"));
  window->bbtnInsert->click();
  // After the insert the register stands on the new row, so its current id is that of the operator
  // just saved.
  const int id = window->Module().GetID();
  ASSERT_GT(id, 0);
  Exec("UPDATE OPERATORI_AUTORIZATI SET IDGLOBAL = 'login" + std::to_string(id) +
       "' WHERE ID = " + std::to_string(id));
  const auto operators = LoadLoginOperators(module->dbSource());
  // The typed password has to match to the letter: "Secret#1" gets in, "secret#1" below does not.
  EXPECT_EQ(LoginOperator(operators, "io@ferma.ro", "Secret#1", "RO").outcome, TLoginOutcome::Ok);
  EXPECT_EQ(LoginOperator(operators, "io@ferma.ro", "secret#1", "RO").outcome, TLoginOutcome::WrongPassword);
  // The login above made the new operator (role 2) the session's; back to the administrator.
  SetRole(1);
  // The list never reads the digest.
  EXPECT_EQ(window->Module().qMain().FindField("PAROLA"), nullptr);

  // Kept for comparison: the next save changes only the telephone and must leave this digest
  // alone.
  const std::string before = Parola(id);
  scripts.push_back([](QDialog& aDialog) {
    auto& dialog = dynamic_cast<TfrmOperatorModify&>(aDialog);
    // The password is never shown on editing, so an empty field has to mean "keep it" and not
    // "clear it".
    EXPECT_TRUE(dialog.edParola->text().isEmpty());
    EXPECT_TRUE(dialog.edParola->isEnabled());
    Type(dialog.Control("ibedTelefon"), "0740");
    dialog.sbtnSave->click();
    return dialog.result();
  });
  window->bbtnEdit->click();
  EXPECT_EQ(Parola(id), before);
  // A new password, typed by the administrator.
  scripts.push_back(OperatorScript({}, 0, "Nou#2", "Nou#2"));
  window->bbtnEdit->click();
  // GetPasswordHash gives the same digest for the same text, so the stored value can be compared
  // directly.
  EXPECT_EQ(Parola(id), GetPasswordHash("Nou#2"));
  // Another role: the password fields are locked.
  SetRole(2, true);
  // The register was opened as administrator, but this dialog is created after the role change and
  // must follow the new role.
  scripts.push_back([](QDialog& aDialog) {
    auto& dialog = dynamic_cast<TfrmOperatorModify&>(aDialog);
    EXPECT_FALSE(dialog.edParola->isEnabled());
    EXPECT_FALSE(dialog.edRepetareParola->isEnabled());
    dialog.sbtnCancel->click();
    return dialog.result();
  });
  window->bbtnEdit->click();
  // The error log must not carry the password typed at the insert.
  for (const std::string& line : Texts(TMessageKind::ErrorLog))
    EXPECT_EQ(line.find("Secret#1"), std::string::npos);
  SaveScreenshot(window, "TfrmOperatoriMaster");
}

// The operators' "Selectie" is kept in the section "Operatori" for the next opening.
TEST_F(Operators, TheSelectionIsKeptUnderOperatori) {
  auto* window = OpenByAction<TfrmOperatoriMaster>("actOperatori");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->rgActiveItems[0]->isChecked());  // "Toti" the first time
  window->rgActiveItems[1]->click();
  // The choice is written at the click, before the window closes.
  EXPECT_EQ(ReadWindowValue("Operatori", "rgActive").toInt(), 1);
  window->close();
  // Destroys the closed window now instead of at the next turn of the event loop, so the next
  // opening builds a new one that has to read the saved choice. The old pointer is invalid from
  // here on.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  window = OpenByAction<TfrmOperatoriMaster>("actOperatori");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->rgActiveItems[1]->isChecked());
  // The button alone would prove little; the filter of the list must have taken over the restored
  // choice too.
  EXPECT_EQ(window->Module().Filter().isActiv, 1);
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto settings = ProgramSettings();
  // Looks into the settings directly, to show that the value lies under the section Operatori.
  settings->beginGroup(SettingsGroupOf(SetFormStorageInstanceSection("", "Operatori")));
  EXPECT_TRUE(settings->contains("rgActive"));
  EXPECT_FALSE(settings->childKeys().isEmpty());
}

TEST_F(Operators, ReactivationWaitsMoreThan45Days) {
  struct Case {
    int days;
    bool allowed;
  };
  // The two sides of the limit: exactly 45 days is still refused, 46 is enough.
  for (const Case c : {Case{45, false}, Case{46, true}}) {
    SCOPED_TRACE(c.days);
    // Gives each round its own operator, 9755 and 9756, so the first can't affect the second.
    const int id = 9710 + c.days;
    // The server works out the deactivation time from its own clock, counted back by the days of
    // the case.
    Operator(id, "R" + std::to_string(id), "r" + std::to_string(id) + "@f.ro", 3,
             "DATEADD(-" + std::to_string(c.days) + " DAY TO CURRENT_TIMESTAMP)");
    auto* window = OpenByAction<TfrmOperatoriMaster>("actOperatori");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(Row(*window, id), id);
    EXPECT_EQ(window->bbtnDelete->text(), "Stergere");
    shell->messages.Clear();
    window->bbtnReActivare->click();
    // An empty DATASTERGERE marks an active operator, so the count is 1 only if the reactivation
    // was written.
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM OPERATORI_AUTORIZATI WHERE DATASTERGERE IS NULL AND ID = " +
                       std::to_string(id)),
              c.allowed ? 1 : 0);
    if (!c.allowed) {
      // Only the beginning is compared, because the message goes on with the date of the
      // deactivation.
      EXPECT_EQ(
          LastWarning().rfind("Acest operator nu poate fi reactivat deoarece nu au trecut 45 zile de la "
                              "inactivarea lui!\r\nData inactivarii ",
                              0),
          0u);
      // The refusal has to come before any question, not after the user has already confirmed.
      EXPECT_TRUE(Texts(TMessageKind::Confirm).empty());
    }
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(Operators, OnlyTheAdministratorChangesOperators) {
  // Role, vendor flag and whether the buttons are enabled. The vendor flag opens the register for
  // changes even with role 4.
  for (const auto& [role, vendor, enabled] :
       std::vector<std::tuple<int, bool, bool>>{{1, false, true}, {2, false, false}, {4, true, true}}) {
    SetRole(role, vendor);
    auto* window = OpenByAction<TfrmOperatoriMaster>("actOperatori");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->bbtnInsert->isEnabled(), enabled);
    EXPECT_EQ(window->bbtnDelete->isEnabled(), enabled);
    EXPECT_EQ(window->bbtnReActivare->isEnabled(), enabled);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(Operators, OwnerLinksAreAddedAndRemovedAsTheListsSay) {
  // The last argument marks the operator as restricted to certain owners.
  Operator(9720, "OW1", "ow@f.ro", 3, "NULL", 1);
  for (int p : {9721, 9722, 9723})
    Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, IDGLOBAL) VALUES (" + std::to_string(p) +
         ", 'Ferma" + std::to_string(p) + "', 'RO" + std::to_string(p) + "', 'p" + std::to_string(p) + "')");
  // An owner that is already closed; the link to it, added below, must survive a save that never
  // shows it.
  Exec(
      "INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, DATASTERGERE, IDGLOBAL) VALUES (9724, "
      "'Inchisa', "
      "'RO9724', CURRENT_TIMESTAMP, 'p9724')");
  Exec("INSERT INTO OA_PROPRIETARI (ID, IDOA, IDPROPRIETAR, IDGLOBAL) VALUES (9721, 9720, 9721, 'l1')");
  Exec("INSERT INTO OA_PROPRIETARI (ID, IDOA, IDPROPRIETAR, IDGLOBAL) VALUES (9724, 9720, 9724, 'l4')");
  auto* window = OpenByAction<TfrmOperatoriMaster>("actOperatori");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(Row(*window, 9720), 9720);
  EXPECT_TRUE(window->bbtnProprietari->isVisible());
  scripts.push_back([](QDialog& aDialog) {
    auto& dialog = dynamic_cast<TfrmOperatoriProprietariModify&>(aDialog);
    // Two links exist but only one is listed: the closed owner appears neither here nor among the
    // owners that can be added.
    EXPECT_EQ(dialog.lbInclusi->count(), 1);
    EXPECT_EQ(dialog.lbInclusi->item(0)->text(), "Ferma9721 (RO9721)");
    for (int i = 0; i < dialog.lbNeinclusi->count(); ++i)
      EXPECT_NE(dialog.lbNeinclusi->item(i)->text(), "Inchisa (RO9724)");
    dialog.lbInclusi->setCurrentRow(0);
    // false takes the selected owner out of the included list, true below brings one in.
    dialog.MoveSelected(false);
    dialog.lbNeinclusi->setCurrentRow(dialog.lbNeinclusi->count() - 1);
    // Finds the owner by name, since the list may hold other owners and has just received
    // Ferma9721.
    for (int i = 0; i < dialog.lbNeinclusi->count(); ++i)
      if (dialog.lbNeinclusi->item(i)->text().startsWith("Ferma9722")) dialog.lbNeinclusi->setCurrentRow(i);
    dialog.MoveSelected(true);
    SaveScreenshot(&aDialog, "TfrmOperatoriProprietariModify");
    dialog.sbtnSave->click();
    return dialog.result();
  });
  window->bbtnProprietari->click();
  // Starting from 9721 and 9724, the dialog removed 9721 and added 9722. The inner query sorts the
  // owners so that the list can be compared as one text.
  auto links = Open(
      "SELECT LIST(IDPROPRIETAR) FROM (SELECT IDPROPRIETAR FROM OA_PROPRIETARI WHERE IDOA = 9720 "
      "ORDER BY IDPROPRIETAR)");
  // The closed owner's link stays as it was.
  EXPECT_EQ(links->q.Fields()[0].AsString(), "9722,9724");
}

TEST_F(Operators, IdentificationSetsTheActingOperatorOnlyAndRefusesNoChoice) {
  Operator(9730, "ID1", "id@f.ro", 4);
  // A deactivated operator, who must not be offered for identification.
  Operator(9731, "ID2", "id2@f.ro", 4, "CURRENT_TIMESTAMP");
  SetRole(2);
  scripts.push_back([](QDialog& aDialog) {
    auto& dialog = dynamic_cast<TfrmAutentificareOperator&>(aDialog);
    EXPECT_EQ(dialog.cbOperator->findText("Op9731 (ID2)"), -1);
    // The box is editable, so both the index and the typed text are emptied; either could still
    // name an operator.
    dialog.cbOperator->setCurrentIndex(-1);
    dialog.cbOperator->setEditText({});
    dialog.btnOk->click();
    // The refused OK leaves the dialog open with result 0, so the same script can go on and choose
    // properly.
    EXPECT_EQ(dialog.result(), 0);
    dialog.cbOperator->setCurrentIndex(dialog.cbOperator->findText("Op9730 (ID1)"));
    SaveScreenshot(&aDialog, "TfrmAutentificareOperator");
    dialog.btnOk->click();
    return dialog.result();
  });
  const TActionDef* action = FindMainAction("actAutentificareOperator");
  ASSERT_NE(action, nullptr);
  TModalOpenArgs args;
  EXPECT_EQ(ModalOpeners().Open(action->windowType, args), 1);
  EXPECT_EQ(LastWarning(), "Operatorul nu e corect selectat!");
  // Identification changes the acting operator and nothing about the rights: Op9730 has role 4,
  // yet the session stays at role 2.
  EXPECT_EQ(Session().IDOperatorAUTH(), 9730);
  EXPECT_EQ(Session().OperatorAuth(), "Op9730");
  EXPECT_EQ(Session().IDRole(), 2);
}

TEST_F(Operators, BillingDetailsCreateTheMissingRowAndKeepThePersonsNumbersForACompany) {
  Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE, IDGLOBAL) VALUES (9740, 'Ferma Noua', 'p9740')");
  // The order matters: the first round creates the missing row as a person, the second finds it
  // and turns it into a company.
  for (const bool company : {false, true}) {
    scripts.push_back([company](QDialog& aDialog) {
      auto& dialog = dynamic_cast<TfrmProprietariDetailsModify&>(aDialog);
      if (!company) {
        EXPECT_TRUE(dialog.ckIsPF->isChecked());
        Type(dialog.findChild<QLineEdit*>("ibedCNP"), "1800101123456");
      } else {
        // The box is still ticked from the first round, so this click clears it and hides the
        // person's fields.
        dialog.ckIsPF->click();
        EXPECT_FALSE(dialog.pPersoanaFizica->isVisible());
        Type(dialog.findChild<QLineEdit*>("ibedCUI"), "RO123");
      }
      SaveScreenshot(&aDialog,
                     company ? "TfrmProprietariDetailsModify_firma" : "TfrmProprietariDetailsModify");
      dialog.sbtnSave->click();
      return dialog.result();
    });
    TModalOpenArgs args;
    args.id = 9740;
    args.edit = true;
    EXPECT_EQ(ModalOpeners().Open("TfrmProprietariDetailsModify", args), 1);
    // Still one row after the second round, so the save updated it. args.id went in as the owner's
    // id and comes back as the id of the details row.
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM PROPRIETARI_DETAILS WHERE IDPROPRIETAR = 9740"), 1);
    EXPECT_EQ(QueryInt("SELECT ID FROM PROPRIETARI_DETAILS WHERE IDPROPRIETAR = 9740"), args.id);
  }
  auto q = Open("SELECT ISPF, CNP, CUI FROM PROPRIETARI_DETAILS WHERE IDPROPRIETAR = 9740");
  EXPECT_EQ(q->q.Fields()[0].AsInteger(), 0);
  // Typed in the first round and hidden in the second; switching to a company must not erase it.
  EXPECT_EQ(q->q.Fields()[1].AsString(), "1800101123456");
  EXPECT_EQ(q->q.Fields()[2].AsString(), "RO123");
  for (const std::string& line : Texts(TMessageKind::ErrorLog))
    EXPECT_EQ(line.find("1800101123456"), std::string::npos);
}

// A save the database refuses with the personal numbers in its text: the log
// and what the user reads carry "***" in their place.
TEST_F(Operators, BillingDetailsKeepThePersonsNumbersOutOfARefusal) {
  Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE, IDGLOBAL) VALUES (9741, 'Ferma Refuz', 'p9741')");
  Exec("CREATE EXCEPTION E_TEST_DETALII 'refuzat'");
  // Puts the personal values into the database's own error text. In SQL a NULL operand makes the
  // whole concatenation NULL, which is why the script below fills all three fields.
  Exec("CREATE TRIGGER T_TEST_DETALII FOR PROPRIETARI_DETAILS ACTIVE BEFORE INSERT OR UPDATE POSITION 20 AS "
       "BEGIN EXCEPTION E_TEST_DETALII 'Refuzat pentru ' || NEW.CNP || ', CI ' || NEW.SERIECI || ' ' || "
       "NEW.NUMARCI; END");
  scripts.push_back([](QDialog& aDialog) {
    auto& dialog = dynamic_cast<TfrmProprietariDetailsModify&>(aDialog);
    Type(dialog.findChild<QLineEdit*>("ibedCNP"), "2790202123457");
    Type(dialog.findChild<QLineEdit*>("ibedSERIECI"), "KX");
    Type(dialog.findChild<QLineEdit*>("ibedNUMARCI"), "554433");
    dialog.sbtnSave->click();
    // The trigger refused the row, so the dialog must not count as accepted and still needs the
    // Cancel.
    EXPECT_NE(dialog.result(), 1);
    dialog.sbtnCancel->click();
    return dialog.result();
  });
  TModalOpenArgs args;
  args.id = 9741;
  args.edit = true;
  // Has to exist before the dialog opens, to collect what is shown meanwhile.
  ShownDialogs shown;
  ModalOpeners().Open("TfrmProprietariDetailsModify", args);
  // Joins the three places where the refusal could appear: dialogs, message boxes and the error
  // log.
  std::string everything;
  for (const auto& d : shown.shown) everything += d.text + "\n";
  for (const auto& m : shell->messages.Boxes()) everything += m.text + "\n";
  for (const std::string& line : Texts(TMessageKind::ErrorLog)) everything += line + "\n";
  // The message must still arrive, with each of the three values masked by itself; an empty log
  // would pass the search below but not this one.
  EXPECT_NE(everything.find("Refuzat pentru ***, CI *** ***"), std::string::npos) << everything;
  for (const char* secret : {"2790202123457", "554433"})
    EXPECT_EQ(everything.find(secret), std::string::npos) << everything;
  // While it exists, the trigger refuses every insert and update of PROPRIETARI_DETAILS, which
  // would break other tests on the same database.
  Exec("DROP TRIGGER T_TEST_DETALII");
}

}  // namespace
}  // namespace bovaris::testing
