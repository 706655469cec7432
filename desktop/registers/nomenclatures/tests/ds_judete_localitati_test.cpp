// Counties and localities created on the server while synchronisation is on,
// reached from the windows' "Adauga". The server is a scripted double of the
// remote access over a farm database of its own.
#include <QLabel>
#include <QLineEdit>

#include "core/text/json_segments.h"
#include "desktop/herd_data/module/terminal_info.h"
#include "desktop/registers/nomenclatures/ds_judete_localitati.h"
#include "desktop/registers/nomenclatures/simple_nomenclatures.h"
#include "desktop/registers/nomenclatures/tests/registers_test_support.h"
#include "desktop/shell/framework/frm_custom_modify.h"
#include "desktop/shell/framework/modal_openers.h"

namespace bovaris::testing {
namespace {

// Drives the county and locality windows from a click on "Adauga" to the rows left on both sides.
// The fixture queues a script for the modal dialog and clicks the button; the save then goes
// through the registered factory to a double, which logs the call and runs SQL on a second
// database. The tests compare three things: the logged calls, the server's rows and the local
// rows. Flags in the shared script must be set before the click, since the whole save runs inside
// it.
constexpr const char* kToken = "tok-SECRET-4242";

// One instance belongs to the fixture and is shared by reference with the factory and the doubles,
// so it outlives each remote access. The flags steer the next save and the lists keep growing, so
// a test that loops clears the writes itself.
struct TServerScript {
  bool connectFails = false;
  bool refusesWrite = false;
  bool losesRow = false;  // the row written cannot be read back
  std::vector<std::string> writes;
  std::vector<std::string> lookups;  // statement | bound value
  std::string token;
};

// The farm's main server: its own database, written and read as the helper
// would.
class TServer {
 public:
  // The transaction takes the address of the connection, which is why fDb is declared before fTr.
  // The connection parameters have to be set before Connect.
  explicit TServer(const std::string& aDatabase) : fTr(&fDb) {
    fDb.DatabaseName = aDatabase;
    fDb.Username = "SYSDBA";
    fDb.Password = "masterkey";
    fDb.Connect();
    fQuery.SetIB_Connection(&fDb);
    fQuery.SetIB_Transaction(&fTr);
  }
  // Open leaves its cursor and transaction running, so both are ended here, the cursor first,
  // while the connection still exists.
  ~TServer() {
    fQuery.Close();
    if (fTr.InTransaction()) fTr.Commit();
  }
  // The reading cursor is closed first because the commit ends the transaction it lives in. A
  // separate query does the writing, so the statement held by fQuery stays as it was. After the
  // commit the row can be seen from other transactions.
  void Exec(const std::string& aSQL, const std::vector<std::pair<std::string, std::string>>& aParams = {}) {
    fQuery.Close();
    Start();
    TIB_Query q;
    q.SetIB_Connection(&fDb);
    q.SetIB_Transaction(&fTr);
    q.SQL().SetText(aSQL);
    for (const auto& [name, value] : aParams) q.ParamByName(name).SetAsString(value);
    q.ExecSQL();
    fTr.Commit();
  }
  // Returns whether a row was found and leaves the query open on it, so that the caller can read
  // the fields through Dataset(). The statement must contain :AIDGLOBAL, because the value is
  // bound without asking.
  bool Open(const std::string& aSQL, const std::string& aValue) {
    fQuery.Close();
    Start();
    fQuery.SQL().SetText(aSQL);
    fQuery.ParamByName("AIDGLOBAL").SetAsString(aValue);
    fQuery.Open();
    return !fQuery.Eof();
  }
  // The added condition supplies the parameter that Open binds. It is joined with AND, so aSQL
  // must already end in a WHERE clause; a query without a condition of its own passes "WHERE 1 =
  // 1". No row gives -1.
  int Int(const std::string& aSQL) {
    Open(aSQL + " AND '' = :AIDGLOBAL", "");
    const int v = fQuery.Eof() ? -1 : fQuery.Fields()[0].AsInteger();
    fQuery.Close();
    return v;
  }
  TIB_Query& Dataset() { return fQuery; }

 private:
  // Open does not commit, so a transaction may still be running when the next call comes; it is
  // then reused instead of started twice.
  void Start() {
    if (!fTr.InTransaction()) fTr.StartTransaction();
  }
  // The order matters: the members are built from the connection to the query and destroyed the
  // other way round, so neither the query nor the transaction outlives its connection.
  TIB_Connection fDb;
  TIB_Transaction fTr;
  TIB_Query fQuery;
};

// Holds no data of its own: what is asked goes to the script's lists and what is stored goes to
// the server database, so a test can look at both after the access object is gone.
class TServerDouble : public IRemoteRecordAccess {
 public:
  TServerDouble(TServer& aServer, TServerScript& aScript) : fServer(aServer), fScript(aScript) {}
  void ConnectToRemoteDatabase() override {
    if (fScript.connectFails) throw std::runtime_error("Serverul nu raspunde");
  }
  void DisconnectFromRemoteDatabase() override {}
  // The record is logged before the refusal is considered, so a refused write still counts as one
  // attempt. The inserts give no ID, which leaves it to the server's generator. The versions 3 and
  // 4 differ from the 0 in the record sent, so a local copy showing them must have been read back.
  // A locality finds its county by global key: "g-cluj" becomes 602 here, while the local ID is
  // 12.
  bool InsertUpdateData(const std::string& aJSON) override {
    fScript.writes.push_back(aJSON);
    if (fScript.refusesWrite) return false;
    const std::string table = GetSegmentString(aJSON, "TABLE_NAME", true);
    const std::string global = GetSegmentString(aJSON, "IDGLOBAL", true);
    if (table == "JUDETE")
      fServer.Exec("INSERT INTO JUDETE (NUME, COD, IDGLOBAL, REC_VERSION) VALUES (:N, :C, :G, 3)",
                   {{"N", GetSegmentString(aJSON, "NUME", true)},
                    {"C", GetSegmentString(aJSON, "COD", true)},
                    {"G", global}});
    else
      fServer.Exec(
          "INSERT INTO LOCALITATI (NUME, IDJUDET, IDGLOBAL, REC_VERSION) "
          "SELECT :N, ID, :G, 4 FROM JUDETE WHERE IDGLOBAL = :J",
          {{"N", GetSegmentString(aJSON, "NUME", true)},
           {"G", global},
           {"J", GetSegmentString(aJSON, "JUDET_IDGLOBAL", true)}});
    return true;
  }
  // Goes through the statement variant so that the logging and the lost-row switch apply to both
  // kinds of lookup.
  bool GetRecordFromServerByTABLE_IDGLOBAL(const std::string& aTable, const std::string& aIDGlobal) override {
    return GetRecordFromServerBySQL_IDGLOBAL("SELECT * FROM " + aTable + " WHERE IDGLOBAL = :AIDGLOBAL",
                                             aIDGlobal);
  }
  bool GetRecordFromServerBySQL_IDGLOBAL(const std::string& aSQL, const std::string& aIDGlobal) override {
    fScript.lookups.push_back(aSQL + " | " + aIDGlobal);
    // Statements with UPPER are still answered truthfully. Any other lookup is bound to a key that
    // no row has, so the save passes the name check, writes, and then fails to read its row back.
    if (fScript.losesRow && aSQL.find("UPPER") == std::string::npos) return fServer.Open(aSQL, "missing");
    return fServer.Open(aSQL, aIDGlobal);
  }
  bool GetRecordFromServerBySQL(const std::string&) override { return false; }
  void ExecSQL(const std::string&) override {}
  bool DeleteRecordByTABLE_IDGLOBAL(const std::string&, const std::string&) override { return false; }
  std::string CreateInventarMaterialSeminalOnServer(const std::string&) override { return {}; }
  // The same query that the last lookup left open; its row is readable until the next Open or Exec
  // on the server closes it.
  TNativeDataSet& RemoteDataset() override { return fServer.Dataset(); }
  int ClientPort() const override { return 1; }

 private:
  TServer& fServer;
  TServerScript& fScript;
};

// Creates a new double for each request over the same server and script, so what one access wrote
// is there for the next.
class TServerFactory : public IRemoteRecordAccessFactory {
 public:
  TServerFactory(TServer& aServer, TServerScript& aScript) : fServer(aServer), fScript(aScript) {}
  std::unique_ptr<IRemoteRecordAccess> Create(const TTerminalInfo&, const std::string& aToken) override {
    fScript.token = aToken;
    return std::make_unique<TServerDouble>(fServer, fScript);
  }

 private:
  TServer& fServer;
  TServerScript& fScript;
};

// Works with two separate databases, the module's own and the server's, so a row found locally
// after a save can only have come through the save itself or the test's inserts.
class DSJudeteLocalitati : public RegistersFixture {
 protected:
  void SetUp() override {
    RegistersFixture::SetUp();
    // Fresh databases here and on the server for every test.
    ASSERT_NO_FATAL_FAILURE(SetUpModule(NewDatabase()));
    server = std::make_unique<TServer>(NewDatabase());
    // The server's counties; the local ones came with a synchronisation,
    // Cluj under another local ID.
    server->Exec("SET GENERATOR JUDETE_GEN TO 700");
    // With the generators at 700 and 900 the next server IDs are 701 for a county and 901 for a
    // locality. Such numbers are easy to recognise when they turn up, or must not turn up, in the
    // local tables.
    server->Exec("SET GENERATOR LOCALITATI_GEN TO 900");
    server->Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (500, 'Bihor', 'BH', 'g-bihor')");
    // The same global key stands for 602 here and 12 locally. A locality saved under Cluj must end
    // up with 12 in the local table, which fails if the server's county ID is copied as it is.
    server->Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (602, 'Cluj', 'CJ', 'g-cluj')");
    // Oradea is not inserted locally, so a refusal of that name has to come from asking the
    // server.
    server->Exec(
        "INSERT INTO LOCALITATI (ID, NUME, IDJUDET, IDGLOBAL) VALUES (800, 'Oradea', 500, 'g-oradea')");
    Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (500, 'Bihor', 'BH', 'g-bihor')");
    Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (12, 'Cluj', 'CJ', 'g-cluj')");
    factory = std::make_unique<TServerFactory>(*server, script);
    // A plain pointer is registered and the fixture keeps the ownership, so it must be withdrawn
    // before the factory is destroyed.
    SetRemoteRecordAccessFactory(factory.get());
    // The token is a global of the program; the old value is kept so that TearDown can put it back
    // for the tests that follow.
    oldToken = TerminalAdminToken;
    TerminalAdminToken = kToken;
    // This option switches synchronisation on for these windows; with "0" the label disappears, as
    // the last test shows. It has to be set before a window is opened.
    shell->options.byTag[10200] = "1";
  }
  // The factory is withdrawn first, so nothing can ask for a new access during the teardown. The
  // server goes last because the factory and the doubles refer to it.
  void TearDown() override {
    SetRemoteRecordAccessFactory(nullptr);
    TerminalAdminToken = oldToken;
    RegistersFixture::TearDown();
    server.reset();
  }
  // The window of the action with synchronisation on; its "Adauga" opens
  // the server dialog, which aScript fills.
  TfrmJudeteLocalitati* AddThrough(const std::string& aAction, TDialogScript aScript) {
    auto* window = OpenByAction<TfrmJudeteLocalitati>(aAction);
    EXPECT_NE(window, nullptr);
    if (!window) return nullptr;
    // click() on a disabled button does nothing, so without this check the queued script would
    // stay unused and the later failures would be hard to explain.
    EXPECT_TRUE(window->bbtnInsert->isEnabled());
    // The script has to be queued before the click, because the dialog is modal and click()
    // returns only after it has closed.
    scripts.push_back(std::move(aScript));
    window->bbtnInsert->click();
    return window;
  }
  // Fills the dialog, takes the optional screenshot before saving, and presses Save. aResult is
  // written while click() is still running, so it may point to a local variable of the test.
  static TDialogScript Press(std::function<void(TfrmCustomDataSnapModify&)> aFill, int* aResult = nullptr,
                             std::string aShot = {}) {
    return [aFill, aResult, aShot](QDialog& aDialog) {
      auto& dialog = dynamic_cast<TfrmCustomDataSnapModify&>(aDialog);
      aFill(dialog);
      if (!aShot.empty()) SaveScreenshot(&aDialog, aShot);
      dialog.sbtnSave->click();
      // A dialog still visible after Save has refused it, noted as -1 to tell it from Accepted (1)
      // and Rejected (0). It is then cancelled, so the value returned to the modal call may differ
      // from the one noted.
      if (aResult) *aResult = dialog.isVisible() ? -1 : dialog.result();
      if (dialog.isVisible()) dialog.sbtnCancel->click();
      return dialog.result();
    };
  }
  // The texts are captured by value because the filler runs later, inside the click. The cast to a
  // reference throws if another dialog has opened.
  static std::function<void(TfrmCustomDataSnapModify&)> County(const QString& aName, const QString& aCod) {
    return [aName, aCod](TfrmCustomDataSnapModify& d) {
      auto& c = dynamic_cast<TfrmDSJudeteModify&>(d);
      Type(c.edName, aName);
      Type(c.edCod, aCod);
    };
  }
  static std::function<void(TfrmCustomDataSnapModify&)> Locality(const QString& aJudet,
                                                                 const QString& aName) {
    return [aJudet, aName](TfrmCustomDataSnapModify& d) {
      auto& l = dynamic_cast<TfrmDSLocalitatiModify&>(d);
      // An empty county leaves the present choice alone.
      if (!aJudet.isEmpty()) {
        const int i = l.iblcJudet->findText(aJudet);
        EXPECT_GE(i, 0) << aJudet.toStdString();
        l.iblcJudet->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user;
        // it is emitted by hand so that the dialog reacts as to a real pick.
        emit l.iblcJudet->activated(i);
      }
      Type(l.edNume, aName);
    };
  }
  // Gives the first row as one text, fields joined with "|", for instance
  // "701|Caras-Severin-Judetu|cs". Further rows are ignored and no row gives an empty text. The
  // transaction is ended at once, so no old view of the data is kept.
  std::string Local(const std::string& aSQL) {
    TModuleQuery m(*module, aSQL);
    m.q.Open();
    std::string v;
    if (!m.q.Eof())
      for (int i = 0; i < m.q.FieldCount(); ++i) v += (i ? "|" : "") + m.q.Fields()[i].AsString();
    m.q.Close();
    m.tr.Commit();
    return v;
  }

  static void Close(QWidget* aWindow) {
    aWindow->close();
    // Objects released with deleteLater go away only when their event is delivered. Sending it by
    // hand lets the next round of a loop start without the closed window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::unique_ptr<TServer> server;
  TServerScript script;
  // Declared after the server and the script it refers to, so it is destroyed before them.
  std::unique_ptr<TServerFactory> factory;
  std::string oldToken;
};

TEST_F(DSJudeteLocalitati, ANewCountyIsWrittenOnTheServerAndKeepsItsIDHere) {
  ShownDialogs dialogs;
  int result = 0;
  std::string caption, notice;
  auto* window = AddThrough("actJudete", Press(
                                             [&](TfrmCustomDataSnapModify& d) {
                                               // Read inside the script, while the dialog still
                                               // exists.
                                               caption = d.windowTitle().toStdString();
                                               notice = d.lNotice->text().toStdString();
                                               County("Caras-Severin-Judetul-Lung", "cse")(d);
                                             },
                                             &result, "TfrmDSJudeteModify"));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(caption, "Adaugare");
  EXPECT_EQ(notice, kDoarConectatLaServer);
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(script.token, kToken);
  // The name goes cut to 20 characters, the code to 2 and as typed.
  ASSERT_EQ(script.writes.size(), 1u);
  // The global key is made during the save, so the test cannot know it beforehand; it is taken
  // from the record sent and used to build the expected one.
  const std::string global = GetSegmentString(script.writes[0], "IDGLOBAL", true);
  EXPECT_EQ(script.writes[0], JudetServerRecord(global, "Caras-Severin-Judetul-Lung", "cse"));
  EXPECT_EQ(GetSegmentString(script.writes[0], "COD", true), "cs");
  // The duplicate question carried the typed name as its bound value.
  ASSERT_FALSE(script.lookups.empty());
  EXPECT_NE(script.lookups[0].find(":AIDGLOBAL"), std::string::npos);
  // The question carries all 26 characters typed, although the stored name ends after 20, at
  // "Caras-Severin-Judetu".
  EXPECT_NE(script.lookups[0].find("| Caras-Severin-Judetul-Lung"), std::string::npos);
  // Copied here with the server's ID and version, clean; the list stands on it.
  EXPECT_EQ(server->Int("SELECT ID FROM JUDETE WHERE NUME = 'Caras-Severin-Judetu'"), 701);
  // The record was sent with ISDIRTY 1 and version 0; the local row has 0 and 3, so it comes from
  // the server's row and not from what was typed.
  EXPECT_EQ(Local("SELECT ID, NUME, COD, IDGLOBAL, ISDIRTY, REC_VERSION FROM JUDETE WHERE ID = 701"),
            "701|Caras-Severin-Judetu|cs|" + global + "|0|3");
  EXPECT_EQ(window->Module().GetID(), 701);
  SaveScreenshot(window, "TfrmJudete_adaugare_server");
}

// Each case passes the checks before its own: a blank name, then a good name with a blank code,
// then both filled with a name the server has. A single space counts as not filled in.
TEST_F(DSJudeteLocalitati, CountyChecksComeInOrderAndAServerNameStopsTheSave) {
  const std::string refused = std::string(kDateleNuAuFostSalvate) + "\n" + kJudetExistaPeServer;
  struct Case {
    const char* name;
    QString typedName, typedCod;
    const char* warning;  // through the program's warning box
    std::string dialogWarning;
  };
  const Case cases[] = {
      {"no name", " ", "SJ", "Introduceti numele judetului!", ""},
      {"no code", "Salaj", " ", "Introduceti codul judetului!", ""},
      {"on the server in another case", "bIHOR", "BH", "", refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownDialogs dialogs;
    // Messages gather over the rounds; without clearing, the third case would find the code
    // warning of the second.
    shell->messages.Clear();
    script.writes.clear();
    int result = 0;
    auto* window = AddThrough("actJudete", Press(County(c.typedName, c.typedCod), &result));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(result, -1) << "the dialog stays open";
    EXPECT_TRUE(script.writes.empty());
    EXPECT_EQ(LastWarning(), c.warning);
    // Two channels are told apart: field checks use the program's warning box, while the server's
    // answer comes as a dialog of its own. Each case must use one and leave the other silent.
    if (c.dialogWarning.empty()) {
      EXPECT_TRUE(dialogs.shown.empty());
    } else {
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].text, c.dialogWarning);
    }
    Close(window);
  }
  // A quoted name goes bound: no statement error, no duplicate.
  ShownDialogs dialogs;
  int result = 0;
  AddThrough("actJudete", Press(County("O'Bihor", "ob"), &result));
  EXPECT_EQ(result, QDialog::Accepted);
  // Looked up by code, so the test's own statement needs no quoted apostrophe.
  EXPECT_EQ(Local("SELECT NUME FROM JUDETE WHERE COD = 'ob'"), "O'Bihor");
}

TEST_F(DSJudeteLocalitati, ANewLocalityGetsALocalIDAndItsCountyByGlobalKey) {
  ShownDialogs dialogs;
  int result = 0;
  auto* window = AddThrough("actLocalitati", Press(
                                                 [&](TfrmCustomDataSnapModify& d) {
                                                   auto& l = dynamic_cast<TfrmDSLocalitatiModify&>(d);
                                                   // No county yet.
                                                   Type(l.edNume, "Turda");
                                                   // Save is pressed several times within one script.
                                                   // Each refusal leaves the dialog open, so the same
                                                   // dialog passes through all the checks before Press
                                                   // makes the save that succeeds.
                                                   l.sbtnSave->click();
                                                   EXPECT_EQ(LastWarning(), "Selectati Judetul!");
                                                   // The county is now chosen and the name blanked,
                                                   // which gets past the first check and stops at the
                                                   // second.
                                                   Locality("Cluj ( CJ )", " ")(d);
                                                   l.sbtnSave->click();
                                                   EXPECT_EQ(LastWarning(), "Introduceti Localitatea!");
                                                   // On the server in another county.
                                                   Type(l.edNume, "ORADEA");
                                                   l.sbtnSave->click();
                                                   // A failed ASSERT leaves only this lambda; Press
                                                   // still goes on to click Save.
                                                   ASSERT_EQ(dialogs.shown.size(), 1u);
                                                   EXPECT_EQ(dialogs.shown[0].text,
                                                             std::string(kDateleNuAuFostSalvate) + "\n" +
                                                                 kLocalitateExistaPeServer);
                                                   EXPECT_TRUE(script.writes.empty());
                                                   // Emptied so that the check after the dialog speaks
                                                   // of the last save alone.
                                                   dialogs.shown.clear();
                                                   Type(l.edNume, "Turda");
                                                 },
                                                 &result, "TfrmDSLocalitatiModify"));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(dialogs.shown.empty());
  ASSERT_EQ(script.writes.size(), 1u);
  const std::string global = GetSegmentString(script.writes[0], "IDGLOBAL", true);
  EXPECT_EQ(script.writes[0], LocalitateServerRecord(global, "g-cluj", "Turda"));
  EXPECT_EQ(server->Int("SELECT ID FROM LOCALITATI WHERE NUME = 'Turda'"), 901);
  const int id = window->Module().GetID();
  EXPECT_GT(id, 0);
  // Unlike a county, a locality does not take over the server's ID: the server has 901, the local
  // row a number of its own, and the global key links the two.
  EXPECT_NE(id, 901);
  // The county is 12, the local ID of "g-cluj", and not the server's 602; version 4 shows that the
  // row was read back.
  EXPECT_EQ(Local("SELECT NUME, IDJUDET, IDGLOBAL, ISDIRTY, REC_VERSION FROM LOCALITATI WHERE ID = " +
                  std::to_string(id)),
            "Turda|12|" + global + "|0|4");
  EXPECT_EQ(window->Module().qMain().FieldByName("JUDET").AsString(), "Cluj");
}

// Covers what can happen from the write onwards. A refusal keeps the dialog open without a message
// box; once the server has the row, the dialog closes as accepted even if the local copy fails,
// and a warning says so.
TEST_F(DSJudeteLocalitati, EachServerOutcomeDecidesTheMessageAndWhatIsWritten) {
  struct Case {
    const char* name;
    bool refuses, loses, localClash;
    int result;  // -1: stays open
    const char* warning;
    int localRows;  // rows named "Vrancea" here afterwards
  };
  const Case cases[] = {
      {"the server refuses", true, false, false, -1, nullptr, 0},
      {"the row cannot be read back", false, true, false, QDialog::Accepted, kSalvataPeServerDarNuLocal, 0},
      {"the local copy fails", false, false, true, QDialog::Accepted, kSalvataPeServerDarNuLocal, 0},
  };
  // Numbers the names Vrancea1 to Vrancea3. The server keeps the row of the second round, so a
  // repeated name would be stopped by the duplicate check before any write.
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownDialogs dialogs;
    script.writes.clear();
    // Both switches are set anew in each round, so a failure asked for earlier does not carry
    // over.
    script.refusesWrite = c.refuses;
    script.losesRow = c.loses;
    // A local county already holds the ID the server gives next.
    const int next = server->Int("SELECT GEN_ID(JUDETE_GEN, 0) + 1 FROM RDB$DATABASE WHERE 1 = 1");
    if (c.localClash)
      Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (" + std::to_string(next) +
           ", 'Local', 'LC', 'g-local')");
    int result = 0;
    const QString name = QStringLiteral("Vrancea%1").arg(++round);
    auto* window = AddThrough("actJudete", Press(County(name, "VN"), &result));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(result, c.result);
    // Written once, whatever came after the write.
    EXPECT_EQ(script.writes.size(), 1u);
    if (c.warning) {
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].text, c.warning);
    } else {
      EXPECT_TRUE(dialogs.shown.empty());
    }
    EXPECT_EQ(Local("SELECT COUNT(*) FROM JUDETE WHERE NUME = '" + name.toStdString() + "'"),
              std::to_string(c.localRows));
    Close(window);
  }
}

TEST_F(DSJudeteLocalitati, NoServerNoDialogAndTheTokenIsNeverShown) {
  script.connectFails = true;
  auto* window = OpenByAction<TfrmJudeteLocalitati>("actJudete");
  ASSERT_NE(window, nullptr);
  window->bbtnInsert->click();  // no script: the dialog must not open
  EXPECT_EQ(Texts(TMessageKind::Error), std::vector<std::string>{"Serverul nu raspunde"});
  EXPECT_TRUE(script.writes.empty());
  // The token did reach the factory before the connection failed, which gives the search through
  // the messages below something to look for.
  EXPECT_EQ(script.token, kToken);
  // The log kinds are searched as well as the messages meant for the user.
  for (const TMessageKind kind : {TMessageKind::Error, TMessageKind::ErrorLog, TMessageKind::Warning,
                                  TMessageKind::DebugLog, TMessageKind::Info})
    for (const std::string& text : Texts(kind)) EXPECT_EQ(text.find(kToken), std::string::npos) << text;
}

TEST_F(DSJudeteLocalitati, WithoutTheServerDialogsAddingWaitsAndEditingStaysLocal) {
  for (const char* action : {"actJudete", "actLocalitati"}) {
    auto* window = OpenByAction<TfrmJudeteLocalitati>(action);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->lAtentie->isVisible());
    EXPECT_EQ(window->lAtentie->text(), kAdaugareDoarConectat);
    EXPECT_TRUE(window->bbtnInsert->isEnabled());
    EXPECT_TRUE(window->bbtnEdit->isEnabled());
    SaveScreenshot(window, std::string(action) + "_sincronizare");
    Close(window);
  }
  // "Modifica" opens the local dialog.
  auto* window = OpenByAction<TfrmJudeteLocalitati>("actJudete");
  ASSERT_NE(window, nullptr);
  // 12 is the local Cluj; "Modifica" needs a current row to work on.
  window->Module().OpenRefresh(12);
  scripts.push_back([](QDialog& aDialog) {
    EXPECT_NE(dynamic_cast<TfrmNomenclatureModify*>(&aDialog), nullptr);
    // Rejected at once: the type of the dialog is what matters here and nothing is to be saved.
    aDialog.reject();
    return static_cast<int>(QDialog::Rejected);
  });
  window->bbtnEdit->click();
  Close(window);
  // Without the server dialogs "Adauga" is disabled.
  ModalOpeners().Unregister(kDSJudeteModify);
  // Opened anew so that the window meets the registry without the county dialog.
  window = OpenByAction<TfrmJudeteLocalitati>("actJudete");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->bbtnInsert->isEnabled());
  Close(window);
  // The registry is shared by the whole program, so the dialogs are put back for the rest of this
  // test and for later ones.
  RegisterDSJudeteLocalitati();
  shell->options.byTag[10200] = "0";
  window = OpenByAction<TfrmJudeteLocalitati>("actJudete");
  ASSERT_NE(window, nullptr);
  // The dialogs are registered again, so the hidden label is due to the option alone; without
  // synchronisation adding needs no server.
  EXPECT_FALSE(window->lAtentie->isVisible());
  EXPECT_TRUE(window->bbtnInsert->isEnabled());
}

}  // namespace
}  // namespace bovaris::testing
