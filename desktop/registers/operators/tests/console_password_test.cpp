// The SQL console (what it runs, its transaction, the statement splitter,
// the export, who may open it) and the program user's password change.
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <cstdio>
#include <fstream>

#include "desktop/registers/nomenclatures/tests/registers_test_support.h"
#include "desktop/registers/operators/execute_sql.h"
#include "desktop/registers/operators/operator_dialogs.h"
#include "desktop/registers/operators/register_operators.h"
#include "desktop/registers/operators/sql_console.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/startup/scrambler.h"
#include "desktop/shell/framework/shared_lookups.h"

namespace bovaris::testing {
namespace {

// Drives the SQL console, and further down the password dialog, through the program's own action
// table and modal openers, against the fixture's database. A test first queues a script; opening
// the window then runs that script inside the modal dialog. What the console executes stays in its
// own transaction until Commit or RollBack, so the checks made after WithConsole returns see just
// what was committed. ModifyPassword reuses this setup and points the session at a user row of its
// own. The tests of IsSelect and of the splitter need no window and no database.
class Console : public RegistersFixture {
 protected:
  void SetUp() override {
    RegistersFixture::SetUp();
    // SetUp runs before each test, but the initializer of a local static runs once per process, so
    // the windows are registered a single time.
    static const bool registered = [] {
      RegisterOperatorWindows();
      return true;
    }();
    (void)registered;
  }
  // Opens the console as its action does and runs aBody inside it.
  void WithConsole(const std::function<void(TfrmExecuteSQL&)>& aBody) {
    // The script has to be queued before Open, because Open is modal and comes back after the
    // script has finished. The cast to a reference throws if another dialog is opened.
    scripts.push_back([aBody](QDialog& aDialog) {
      aBody(dynamic_cast<TfrmExecuteSQL&>(aDialog));
      return static_cast<int>(QDialog::Accepted);
    });
    const TActionDef* action = FindMainAction("actExecutaSQL");
    ASSERT_NE(action, nullptr);
    TModalOpenArgs args;
    ModalOpeners().Open(action->windowType, args);
  }
  // Replaces the whole text, so each run executes aSQL alone. click() calls the handler directly,
  // and the caller can check the result on its next line.
  static void Run(TfrmExecuteSQL& aConsole, const std::string& aSQL) {
    aConsole.mSQL->setPlainText(QString::fromStdString(aSQL));
    aConsole.bbtnExec->click();
  }
};

TEST(IsSelect, OnlyTextBeginningWithSelectIsAQuery) {
  struct Case {
    const char* text;
    bool select;
  };
  // Leading blanks and letter case don't matter, but the first word does: WITH returns rows and
  // still counts as no SELECT, and so does a text that starts with a comment.
  for (const Case c : {Case{"SELECT 1 FROM RDB$DATABASE", true}, Case{"   \n\tselect * from animale", true},
                       Case{"WITH X AS (SELECT 1 A FROM RDB$DATABASE) SELECT A FROM X", false},
                       Case{"UPDATE ANIMALE SET ISDIRTY = 1", false}, Case{"", false},
                       Case{"-- SELECT\nDELETE FROM X", false}}) {
    EXPECT_EQ(IsSelect(c.text), c.select) << c.text;
  }
}

TEST(SplitSqlStatements, KeepsQuotedTerminatorsAndFollowsSetTerm) {
  const std::string script =
      "INSERT INTO T (A) VALUES ('a;b');\n"
      "-- a comment; with a semicolon\n"
      "UPDATE \"Odd;Name\" SET A = 'it''s; fine' /* ; */ WHERE 1 = 1;\n"
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE P AS BEGIN UPDATE T SET A = 1; END^\n"
      "SET TERM ; ^\n"
      "DELETE FROM T";
  // Two SET TERM lines are obeyed and left out, so four statements remain. The comment stays with
  // the UPDATE that follows it, the procedure keeps its inner semicolons because ^ ends it, and
  // the last DELETE counts without a terminator.
  const std::vector<std::string> expected = {
      "INSERT INTO T (A) VALUES ('a;b')",
      "-- a comment; with a semicolon\nUPDATE \"Odd;Name\" SET A = 'it''s; fine' /* ; */ WHERE 1 = 1",
      "CREATE PROCEDURE P AS BEGIN UPDATE T SET A = 1; END", "DELETE FROM T"};
  EXPECT_EQ(SplitSqlStatements(script), expected);
  // A comment line before SET TERM: the terminator still changes.
  EXPECT_EQ(SplitSqlStatements("-- procedura\n/* noua */ SET TERM ^ ;\n"
                               "CREATE PROCEDURE P AS BEGIN UPDATE T SET A = 1; END^\nSET TERM ; ^\nSELECT 1 FROM T"),
            (std::vector<std::string>{"CREATE PROCEDURE P AS BEGIN UPDATE T SET A = 1; END", "SELECT 1 FROM T"}));
  // Firebird pads system names with blanks, which must not end up inside the quotes.
  EXPECT_EQ(QuoteIdentifier("RDB$PRIMARY1   "), "\"RDB$PRIMARY1\"");
  EXPECT_EQ(QuoteIdentifier("A\"B"), "\"A\"\"B\"");
}

TEST_F(Console, AQueryFillsTheGridAndAnUpdateRolledBackChangesNothing) {
  Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (9801, 'Vrancea', 'VN', 'J9801')");
  WithConsole([this](TfrmExecuteSQL& aConsole) {
    // Nothing has run yet, so there is no transaction to commit.
    EXPECT_FALSE(aConsole.bbtnCommit->isEnabled());
    Run(aConsole, "  select ID, NUME from JUDETE where ID = 9801");
    EXPECT_EQ(aConsole.pcMain->currentWidget(), aConsole.ibgResult);
    EXPECT_EQ(aConsole.lRecCount->text(), "[ 1 / 1 ]");
    // A plain SELECT opens the transaction too. Tests that only read therefore end with RollBack,
    // or closing the console would raise the commit question.
    EXPECT_TRUE(aConsole.bbtnCommit->isEnabled());
    SaveScreenshot(&aConsole, "TfrmExecuteSQL");
    // Neither button was clicked since the SELECT, so the update joins the same open transaction.
    Run(aConsole, "UPDATE JUDETE SET NUME = 'Schimbat' WHERE ID = 9801");
    EXPECT_EQ(aConsole.mMessages->toPlainText(), "SQL executat cu succes");
    EXPECT_TRUE(aConsole.mHistory->toPlainText().contains("UPDATE JUDETE"));
    aConsole.bbtnRollBack->click();
    EXPECT_FALSE(aConsole.bbtnRollBack->isEnabled());
  });
  // Read after the console has closed: the old name shows that the update was undone in the
  // database and not just on screen.
  auto q = Open("SELECT NUME FROM JUDETE WHERE ID = 9801");
  EXPECT_EQ(q->q.Fields()[0].AsString(), "Vrancea");
}

TEST_F(Console, AFailingStatementKeepsTheEarlierWorkOpenAndCommitWritesIt) {
  WithConsole([](TfrmExecuteSQL& aConsole) {
    // The semicolon in 'Gorj; Sud' is quoted, so this makes two statements: the first succeeds,
    // the second names a table that doesn't exist.
    Run(aConsole,
        "INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (9811, 'Gorj; Sud', 'GJ', 'J9811');\n"
        "INSERT INTO JUDETE_NU_EXISTA (ID) VALUES (1);");
    EXPECT_TRUE(aConsole.mMessages->toPlainText().startsWith("ERROR\n"))
        << aConsole.mMessages->toPlainText().toStdString();
    EXPECT_TRUE(aConsole.bbtnCommit->isEnabled());
    EXPECT_FALSE(aConsole.mHistory->toPlainText().contains("JUDETE_NU_EXISTA"));
    // The failure did not undo the first insert, so this commit writes it and the count below is
    // 1.
    aConsole.bbtnCommit->click();
  });
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM JUDETE WHERE ID = 9811 AND NUME = 'Gorj; Sud'"), 1);
}

TEST_F(Console, ClosingWithAnOpenTransactionAsksAndNoRollsBack) {
  // 7 is the answer No to the commit question; the insert must then be gone.
  shell->messages.confirmResult = 7;
  WithConsole([](TfrmExecuteSQL& aConsole) {
    Run(aConsole, "INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (9821, 'Olt', 'OT', 'J9821')");
    aConsole.close();
  });
  EXPECT_EQ(Texts(TMessageKind::Confirm), std::vector<std::string>{"Tranzactia este activa. Commit ?"});
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM JUDETE WHERE ID = 9821"), 0);
}

// Closing the question without an answer keeps the console open with its
// transaction; the next answer ends it.
TEST_F(Console, ClosingTheQuestionWithoutAnAnswerKeepsTheConsoleOpen) {
  shell->messages.confirmResult = kMessageResultNone;
  WithConsole([this](TfrmExecuteSQL& aConsole) {
    // The console is shown so that isVisible can tell a refused close from an accepted one.
    aConsole.show();
    Run(aConsole, "INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (9822, 'Dolj', 'DJ', 'J9822')");
    aConsole.close();
    EXPECT_TRUE(aConsole.isVisible());
    // Escape is another way out than close() and has to raise the same question, or the open work
    // would be lost without asking.
    QTest::keyClick(&aConsole, Qt::Key_Escape);
    EXPECT_TRUE(aConsole.isVisible());
    EXPECT_TRUE(aConsole.bbtnCommit->isEnabled());
    shell->messages.confirmResult = kMessageResultYes;
    aConsole.close();
    EXPECT_FALSE(aConsole.isVisible());
  });
  // One question each for the first close, Escape and the last close. Only the third was answered,
  // with Yes, so the row is there afterwards.
  EXPECT_EQ(Texts(TMessageKind::Confirm).size(), 3u);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM JUDETE WHERE ID = 9822"), 1);
}

// An export that cannot write its file stops and reaches the general error
// handler; the console stays with its result.
TEST_F(Console, AFailedExportIsShownAndTheConsoleStays) {
  namespace fs = std::filesystem;
  // The writing folder is a file for the time of the test.
  const std::string folder = GetWritingPath().substr(0, GetWritingPath().size() - 1);
  // folder has lost the final separator of the writing path, so this names a sibling of the folder
  // and not an entry inside it.
  const std::string aside = folder + ".aside";
  std::error_code ec;
  // Makes sure that there is a folder to rename; an existing one is left as it is.
  fs::create_directories(folder);
  fs::rename(folder, aside);
  // With a plain file under the folder's name, no path below it can be created, whatever rights
  // the test runs with. The temporary stream closes the file at the end of the statement.
  std::ofstream(folder) << "not a folder";
  WithConsole([this](TfrmExecuteSQL& aConsole) {
    aConsole.show();
    Run(aConsole, "SELECT ID, NUME FROM JUDETE");
    // The click goes through the event loop, so that the failure takes the route to the general
    // error handler instead of coming back into this script.
    ClickThroughEventLoop(aConsole.bbtnExport);
    EXPECT_TRUE(aConsole.isVisible());
    // The progress display must be closed even though the export broke off.
    EXPECT_FALSE(shell->progress.shown);
    aConsole.bbtnRollBack->click();
  });
  // The file has to go before the folder can take its name back. The error code keeps a failing
  // cleanup from throwing.
  fs::remove(folder, ec);
  fs::rename(aside, folder, ec);
  EXPECT_EQ(Texts(TMessageKind::Error).size(), 1u);
}

TEST_F(Console, ExportWritesTheResultToASpreadsheetInTheExportFolder) {
  Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (9831, 'Iasi', 'IS', 'J9831')");
  std::string path;
  WithConsole([&path](TfrmExecuteSQL& aConsole) {
    std::string opened;
    // Replaces the opening of the finished file, so no outside program starts and the path can be
    // compared.
    aConsole.OpenFile = [&opened](const std::string& aPath) { opened = aPath; };
    // The casts add a date and a floating-point column, so that the integer, date and decimal
    // formats are each checked.
    Run(aConsole,
        "SELECT ID, NUME, COD, CAST('2024-03-05' AS DATE) AS D, CAST(1234.5 AS DOUBLE PRECISION) AS R FROM "
        "JUDETE "
        "WHERE ID = 9831");
    path = aConsole.ExportExcel();
    EXPECT_EQ(opened, path);
    aConsole.bbtnRollBack->click();
  });
  ASSERT_FALSE(path.empty());
  // rfind with start 0 can match only at the beginning, so 0 means that the path starts with the
  // writing folder.
  EXPECT_EQ(path.rfind(GetWritingPath(), 0), 0u) << path;
  // The workbook is read back with openpyxl, independently of the code that wrote it; the machine
  // needs Python 3 with that module.
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral(
                    "import sys, openpyxl\n"
                    "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                    "print(ws.title, ws.oddFooter.center.text, ws['A1'].font.b, sep='|')\n"
                    "print(ws['A2'].number_format, ws['D2'].number_format, ws['E2'].number_format, sep='|')\n"
                    "print('|'.join(str(c.value) for row in ws.iter_rows() for c in row))"),
                QString::fromStdString(path)});
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  // First line: sheet name, footer and bold heading; second: the number formats; third: all cells
  // in row order. The date comes back with midnight as its time because openpyxl returns a
  // datetime.
  EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(),
            "Sheet 1|Page &P of &N|True\n"
            "#,###,##0|dd/mm/yyyy|#,###,##0.00\n"
            "ID|NUME|COD|D|R|9831|Iasi|IS|2024-03-05 00:00:00|1234.5");
  std::remove(path.c_str());
}

TEST_F(Console, IndexStatisticsAndWeighingsAreRecomputed) {
  Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE, IDGLOBAL) VALUES (9841, 'P', 'p9841')");
  // One animal is enough for the weighings to have a step to count, hence a maximum of at least 1
  // below.
  Exec("INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, IDGLOBAL) VALUES (9841, 9841, 1, 'a9841')");
  WithConsole([this](TfrmExecuteSQL& aConsole) {
    aConsole.bbtnRecomputeIndexes->click();
    EXPECT_EQ(aConsole.lStatus->text(), "Recompute done!");
    EXPECT_FALSE(aConsole.mMessages->toPlainText().contains("Error on index"));
    EXPECT_TRUE(aConsole.mMessages->toPlainText().contains("PK_JUDETE"));
    aConsole.bbtnRecomputeCantariri->click();
    EXPECT_EQ(shell->progress.operation, "Recalculare Cantariri...");
    EXPECT_GE(shell->progress.maximum, 1);
    EXPECT_FALSE(shell->progress.shown);
  });
}

TEST_F(Console, OnlyAdministratorAndMedicMayOpenIt) {
  // Each entry holds role, vendor flag and whether the console may open. Role 4 is refused by
  // itself and admitted with the vendor flag.
  for (const auto& [role, vendor, allowed] : std::vector<std::tuple<int, bool, bool>>{
           {3, false, false}, {4, false, false}, {2, false, true}, {4, true, true}}) {
    SetRole(role, vendor);
    shell->messages.Clear();
    const int before = dialogsRun;
    // A script is queued only where a dialog is expected; after a refusal it would be left in the
    // queue for the next dialog.
    if (allowed) scripts.push_back([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    TModalOpenArgs args;
    ModalOpeners().Open("TfrmExecuteSQL", args);
    EXPECT_EQ(dialogsRun - before, allowed ? 1 : 0) << role;
    EXPECT_EQ(LastWarning(), allowed ? "" : kConsolaSqlInterzisa);
  }
}

// ---- Password change --------------------------------------------------------------------

class ModifyPassword : public Console {
 protected:
  // Leaves exactly one password row for the user and makes that user the session's, since the
  // dialog changes the password of whoever is logged in. User 7 gets row 9907.
  void User(int aIDUser, const std::string& aStored) {
    Exec("DELETE FROM USERS_OPTIONS WHERE IDUSER = " + std::to_string(aIDUser));
    Exec("INSERT INTO USERS_OPTIONS (ID, IDUSER, TYPEOF, VALUE_STRING_2) VALUES (" +
         std::to_string(9900 + aIDUser) + ", " + std::to_string(aIDUser) + ", 5, '" + aStored + "')");
    Session().Update([aIDUser](TSessionValues& v) { v.idUser = aIDUser; });
  }
  std::string Stored(int aIDUser) {
    auto q = Open("SELECT VALUE_STRING_2 FROM USERS_OPTIONS WHERE TYPEOF = 5 AND IDUSER = " +
                  std::to_string(aIDUser));
    return q->q.Eof() ? "" : q->q.Fields()[0].AsString();
  }
  // Returns 1 when the change was saved, 0 when it was refused and -1 when the opener gave no
  // result.
  int Change(const QString& aOld, const QString& aNew, const QString& aConfirm) {
    scripts.push_back([=](QDialog& aDialog) {
      auto& dialog = dynamic_cast<TfrmModifyPassword&>(aDialog);
      Type(dialog.edOldPass, aOld);
      Type(dialog.edField1, aNew);
      Type(dialog.edField2, aConfirm);
      SaveScreenshot(&aDialog, "TfrmModifyPassword");
      dialog.findChild<QPushButton*>("sbtnSave")->click();
      // A refused save leaves the dialog open; rejecting it ends the modal run with 0.
      if (dialog.result() != QDialog::Accepted) dialog.reject();
      return dialog.result();
    });
    const TActionDef* action = FindMainAction("actModifyPassword");
    EXPECT_NE(action, nullptr);
    TModalOpenArgs args;
    return ModalOpeners().Open(action->windowType, args).value_or(-1);
  }
};

TEST_F(ModifyPassword, OlderReversibleValueIsReplacedOnceBySaltedVerifier) {
  // The stored value starts in the older form that CryptString writes, which the dialog must still
  // be able to check.
  User(7, CryptString("veche"));
  EXPECT_EQ(Change("gresita", "noua", "noua"), 0);
  EXPECT_EQ(LastWarning(), "Parola veche nu este corecta!");
  EXPECT_EQ(Change("veche", "", ""), 0);
  EXPECT_EQ(LastWarning(), "Introduceti noua parola!");
  EXPECT_EQ(Change("veche", "noua", "alta"), 0);
  EXPECT_EQ(LastWarning(), "Parola nu se potriveste!");
  // Three refusals, and the stored value is still in its old form: only a successful change
  // converts it.
  EXPECT_FALSE(IsPasswordVerifier(Stored(7)));
  EXPECT_EQ(Change("veche", "noua", "noua"), 1);
  EXPECT_EQ(Texts(TMessageKind::Info).back(), "Parola modificata cu succes!");
  const std::string first = Stored(7);
  EXPECT_TRUE(IsPasswordVerifier(first));
  EXPECT_TRUE(CheckPasswordVerifier("noua", first));
  // The same password again: a new salt.
  EXPECT_EQ(Change("noua", "noua", "noua"), 1);
  // The salt makes two verifiers of one password differ, so they can't be compared as text;
  // CheckPasswordVerifier has to do it.
  EXPECT_NE(Stored(7), first);
  EXPECT_TRUE(CheckPasswordVerifier("noua", Stored(7)));
  for (const std::string& line : Texts(TMessageKind::ErrorLog))
    EXPECT_EQ(line.find("noua"), std::string::npos);
}

TEST_F(ModifyPassword, AnOperatorLoginHasNoRowToChange) {
  // No password row belongs to user -1, so the dialog reports the missing operator and no old
  // password can be right.
  Session().Update([](TSessionValues& v) { v.idUser = -1; });
  EXPECT_EQ(Change("x", "y", "y"), 0);
  EXPECT_EQ(Texts(TMessageKind::Error).front(), "Nu sa putut localiza Operatorul in baza de date!");
  EXPECT_EQ(LastWarning(), "Parola veche nu este corecta!");
}

}  // namespace
}  // namespace bovaris::testing
