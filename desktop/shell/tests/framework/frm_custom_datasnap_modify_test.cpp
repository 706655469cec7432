// The server-first edit dialog over a scripted remote access double.
#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

#include "desktop/herd_data/sync/dm_sync.h"
#include "desktop/shell/framework/frm_custom_datasnap_modify.h"
#include "desktop/shell/framework/frm_custom_modify.h"
#include "desktop/shell/tests/framework_test_support.h"
#include "desktop/shell/framework/translator.h"

namespace bovaris::testing {
namespace {

// Drives a server-first edit dialog against a remote access whose answers are scripted for each
// test. A save runs Validate, then Save, which writes on the server, then CopyRecord, which reads
// the written record back by its global key. The outcome of each step decides whether the next one
// runs, which message appears and whether the dialog closes. TRemoteScript holds both the planned
// outcomes and the record of calls, and the double plays the one and fills the other. The dialog
// owns the double but not the script, so a script must be declared before its dialog.
enum class TOutcome { Ok, False, Raises };

// Turns a planned outcome into behaviour: Raises throws aError as a runtime_error, False and Ok
// become the returned value.
bool Play(TOutcome aOutcome, const char* aError) {
  if (aOutcome == TOutcome::Raises) throw std::runtime_error(aError);
  return aOutcome == TOutcome::Ok;
}

// Kept apart from the double because the double dies with its dialog, while the disconnect count
// is read after that.
struct TRemoteScript {
  TOutcome connect = TOutcome::Ok;
  TOutcome write = TOutcome::Ok;
  TOutcome readBack = TOutcome::Ok;
  int connects = 0;
  int disconnects = 0;
  std::vector<std::string> writes;
  std::vector<std::string> readBacks;
};

class TRemoteDouble : public IRemoteRecordAccess {
 public:
  explicit TRemoteDouble(TRemoteScript& aScript) : fScript(aScript) {}
  void ConnectToRemoteDatabase() override {
    ++fScript.connects;
    // The returned value is dropped, so a connection planned as False behaves like Ok; Raises
    // alone makes it fail.
    Play(fScript.connect, "Serverul nu raspunde");
  }
  void DisconnectFromRemoteDatabase() override { ++fScript.disconnects; }
  bool InsertUpdateData(const std::string& aJSON) override {
    // Recorded before the outcome is played, so an attempt that is refused or raises still counts
    // as a write.
    fScript.writes.push_back(aJSON);
    return Play(fScript.write, "Eroare pe server");
  }
  bool GetRecordFromServerByTABLE_IDGLOBAL(const std::string& aTable, const std::string& aIDGlobal) override {
    // Table and key are joined so that one comparison checks both.
    fScript.readBacks.push_back(aTable + "/" + aIDGlobal);
    return Play(fScript.readBack, "Legatura pierduta");
  }
  // The calls from here on do not follow the script; they give fixed empty answers because this
  // dialog's steps do not use them.
  bool GetRecordFromServerBySQL_IDGLOBAL(const std::string&, const std::string&) override { return false; }
  bool GetRecordFromServerBySQL(const std::string&) override { return false; }
  void ExecSQL(const std::string&) override {}
  bool DeleteRecordByTABLE_IDGLOBAL(const std::string&, const std::string&) override { return false; }
  std::string CreateInventarMaterialSeminalOnServer(const std::string&) override { return {}; }
  TNativeDataSet& RemoteDataset() override { return fDataset; }
  int ClientPort() const override { return 0; }

 private:
  TRemoteScript& fScript;
  TIB_Query fDataset;
};

// A county dialog as the nomenclatures build theirs: the name is written on
// the server, then read back by its global key.
class TfrmSampleRemoteJudet : public TfrmCustomDataSnapModify {
 public:
  TfrmSampleRemoteJudet(std::unique_ptr<IRemoteRecordAccess> aRemote, bool aValid)
      : TfrmCustomDataSnapModify(nullptr, std::move(aRemote)), fValid(aValid) {
    fTableName = "JUDETE";
    edNume = new QLineEdit(QStringLiteral("Bihor"), pClient);
    ClientForm()->addRow(QStringLiteral("Nume"), edNume);
    resize(380, 170);
  }
  bool Validate() override {
    ++validates;
    return fValid;
  }
  bool Save() override {
    // A false answer ends the save quietly, while an exception passes through to the dialog, which
    // shows its text.
    if (!workREMOTE->InsertUpdateData("{\"NUME\":\"" + edNume->text().toStdString() + "\"}")) return false;
    // Set after the write has succeeded, because CopyRecord uses this key to ask for the record.
    resultIDGlobal = "G-1";
    return true;
  }
  bool CopyRecord() override {
    if (!workREMOTE->GetRecordFromServerByTABLE_IDGLOBAL(fTableName, resultIDGlobal)) return false;
    // The local ID is known once the record has been read back; until then GetResultID gives -1.
    fResultID = 7;
    return true;
  }
  QLineEdit* edNume = nullptr;
  int validates = 0;

 private:
  bool fValid;
};

class CustomDataSnapModifyTest : public ShellDatabaseFixture {
 protected:
  // Setup comes before show because it makes the connection and sets the state the captions
  // follow. An insert gets the ID -1, any other state gets 3.
  std::unique_ptr<TfrmSampleRemoteJudet> NewDialog(TRemoteScript& aScript, bool aValid = true,
                                                   int aState = dssInsert) {
    auto dialog = std::make_unique<TfrmSampleRemoteJudet>(std::make_unique<TRemoteDouble>(aScript), aValid);
    dialog->Setup(aState, aState == dssInsert ? -1 : 3);
    dialog->show();
    QCoreApplication::processEvents();
    return dialog;
  }
};

TEST_F(CustomDataSnapModifyTest, EachStepsOutcomeDecidesMessageAndClosing) {
  // The heading put before the server's own text when a write raises.
  const std::string notSaved = std::string(kDateleNuAuFostSalvate) + "\n";
  struct Case {
    const char* name;
    bool valid;
    TOutcome write;
    TOutcome readBack;
    size_t writes;
    size_t readBacks;
    const char* warning;  // null: no message
    bool closesWithOk;
    int resultID;
  };
  // A refused step is silent and a raising write shows its error. Once the server holds the
  // record, a failed copy closes the dialog with OK and a warning, yet the result ID stays -1.
  const Case cases[] = {
      {"all steps pass", true, TOutcome::Ok, TOutcome::Ok, 1, 1, nullptr, true, 7},
      {"validation refuses", false, TOutcome::Ok, TOutcome::Ok, 0, 0, nullptr, false, -1},
      {"server refuses", true, TOutcome::False, TOutcome::Ok, 1, 0, nullptr, false, -1},
      {"server raises", true, TOutcome::Raises, TOutcome::Ok, 1, 0, "Eroare pe server", false, -1},
      {"copy fails", true, TOutcome::Ok, TOutcome::False, 1, 1, kSalvataPeServerDarNuLocal, true, -1},
      {"copy raises", true, TOutcome::Ok, TOutcome::Raises, 1, 1, kSalvataPeServerDarNuLocal, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created anew for each case, so the message count starts from zero.
    ShownDialogs dialogs;
    // Declared before the dialog and therefore destroyed after it: the dialog disconnects through
    // this script while it is being destroyed.
    TRemoteScript script;
    script.write = c.write;
    script.readBack = c.readBack;
    auto dialog = NewDialog(script, c.valid);
    dialog->sbtnSave->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->validates, 1);
    EXPECT_EQ(script.writes.size(), c.writes);
    EXPECT_EQ(script.readBacks.size(), c.readBacks);
    // Guards the index below, since the list is empty in the cases that stop earlier.
    if (c.readBacks) {
      EXPECT_EQ(script.readBacks[0], "JUDETE/G-1");
    }
    if (c.writes) {
      EXPECT_EQ(script.writes[0], "{\"NUME\":\"Bihor\"}");
    }
    if (c.warning == nullptr) {
      EXPECT_TRUE(dialogs.shown.empty());
    } else {
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].kind, TDialogKind::Warning);
      // The pointers can be compared because the table stores the constant itself. That message
      // stands alone, while a server error follows the heading: notSaved, then "Eroare pe server"
      // on the next line.
      const std::string expected =
          c.warning == kSalvataPeServerDarNuLocal ? std::string(c.warning) : notSaved + c.warning;
      EXPECT_EQ(dialogs.shown[0].text, expected);
    }
    EXPECT_EQ(dialog->isVisible(), !c.closesWithOk);
    if (c.closesWithOk) {
      EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
    EXPECT_EQ(dialog->GetResultID(), c.resultID);
    if (std::string(c.name) == "server raises") SaveScreenshot(dialog.get(), "frmCustomDataSnapModify_insert");
  }
}

TEST_F(CustomDataSnapModifyTest, AFailedCopyIsNotWrittenTwiceOnTheServer) {
  ShownDialogs dialogs;
  TRemoteScript script;
  // Whether the copy raises or answers false, the record is already on the server, so staying open
  // would invite a second write of it.
  script.readBack = TOutcome::Raises;
  auto dialog = NewDialog(script);
  dialog->sbtnSave->click();
  // The dialog has closed: no second press can reach the server.
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(script.writes.size(), 1u);
}

TEST_F(CustomDataSnapModifyTest, TheConnectionLivesFromSetupToTheEndOfTheDialog) {
  TRemoteScript script;
  {
    // The inner block ends the dialog's life, which makes the disconnect countable right after it.
    auto dialog = NewDialog(script);
    EXPECT_EQ(script.connects, 1);
    EXPECT_EQ(script.disconnects, 0);
  }
  EXPECT_EQ(script.disconnects, 1);

  TRemoteScript down;
  down.connect = TOutcome::Raises;
  // Built directly instead of through NewDialog, because Setup itself is expected to raise.
  TfrmSampleRemoteJudet dialog(std::make_unique<TRemoteDouble>(down), true);
  try {
    dialog.Setup(dssInsert, -1);
    FAIL() << "the connection error must reach the opener";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Serverul nu raspunde");
  }
}

TEST_F(CustomDataSnapModifyTest, EnterDoesNotSaveAndAbandonCancels) {
  ShownDialogs dialogs;
  TRemoteScript script;
  auto dialog = NewDialog(script);
  // Enter is tried on the edit and on the dialog itself, as either could set off a default button.
  QTest::keyClick(dialog->edNume, Qt::Key_Return);
  QTest::keyClick(dialog.get(), Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(script.writes.empty());
  dialog->sbtnCancel->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_TRUE(script.writes.empty());
}

TEST_F(CustomDataSnapModifyTest, TheFactoryGetsTheWorkstationsCachedToken) {
  // Hands out doubles that share one script and keeps the token it was given. The terminal details
  // are ignored.
  struct TFactory : IRemoteRecordAccessFactory {
    std::unique_ptr<IRemoteRecordAccess> Create(const TTerminalInfo&, const std::string& aToken) override {
      token = aToken;
      return std::make_unique<TRemoteDouble>(script);
    }
    TRemoteScript script;
    std::string token;
  } factory;
  // The token is global, so it is put back at the end for the tests that follow.
  const std::string oldToken = TerminalAdminToken;
  TerminalAdminToken = "tok-123";
  SetRemoteRecordAccessFactory(&factory);
  {
    // No remote access is passed in, so the dialog has to obtain one from the installed factory.
    TfrmCustomDataSnapModify dialog;
    dialog.Setup(dssEdit, 4);
    EXPECT_EQ(factory.token, "tok-123");
    EXPECT_EQ(factory.script.connects, 1);
  }
  // The factory is a local object, so its address must not stay installed after this test.
  SetRemoteRecordAccessFactory(nullptr);
  TerminalAdminToken = oldToken;
  // Without an installed factory the dialog cannot reach the server.
  TfrmCustomDataSnapModify dialog;
  EXPECT_THROW(dialog.Setup(dssInsert, -1), std::runtime_error);
}

TEST_F(CustomDataSnapModifyTest, CaptionsAndButtonsFollowStateAndLanguage) {
  struct Case {
    const char* language;
    int state;
    const char* caption;
    const char* save;
    const char* cancel;
  };
  for (const Case c : {Case{"RO", dssInsert, "Adaugare", "Salvare", "Abandon"},
                       Case{"RO", dssEdit, "Modificare", "Salvare", "Abandon"},
                       Case{"EN", dssEdit, "Edit", "Save", "Cancel"},
                       Case{"HU", dssInsert, "Beszúrás", "Megment", "Megszünteti"}}) {
    SCOPED_TRACE(c.caption);
    // Set before the dialog is built, so that its texts are made in this language.
    SetCurrentLanguage(c.language);
    TRemoteScript script;
    auto dialog = NewDialog(script, true, c.state);
    EXPECT_EQ(dialog->windowTitle().toStdString(), c.caption);
    EXPECT_EQ(dialog->sbtnSave->text().toStdString(), c.save);
    EXPECT_EQ(dialog->sbtnCancel->text().toStdString(), c.cancel);
    // The notice is expected to be the same text in each of the languages tried.
    EXPECT_EQ(dialog->lNotice->text().toStdString(), kDoarConectatLaServer);
  }
  // The language is shared by the whole program; leaving HU set would change the captions that
  // other tests compare.
  SetCurrentLanguage("");
}

}  // namespace
}  // namespace bovaris::testing
