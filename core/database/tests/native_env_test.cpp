// The project's Firebird root and the dataset's notifications, parameter
// collections and refresh (on an SQLite file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/database/firebird_env.h"
#include "core/testing/native_test_support.h"
#include "core/database/uni_dac_functions.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;

TEST(FirebirdEnvironment, RootFolderUnderTheDataRoot) {
  const std::string dir = testing::MakeTempDir();
  ::setenv("BOVARIS_DATA_ROOT", dir.c_str(), 1);
  // The root has to be computed while the variable is still set; the calls below work from the
  // stored string.
  const std::string root = DefaultFirebirdRoot();
  ::unsetenv("BOVARIS_DATA_ROOT");
  EXPECT_EQ(root, dir + "/NorvaSoft/Firebird");
  PrepareFirebirdRoot(root);
  PrepareFirebirdRoot(root);  // a second time changes nothing
  std::ifstream conf(root + "/firebird.conf");
  // The extra parentheses around the first iterator keep the compiler from reading this as a
  // function declaration.
  const std::string text((std::istreambuf_iterator<char>(conf)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ServerMode = SuperClassic"), std::string::npos);
  EXPECT_NE(text.find("UdfAccess = Restrict UDF"), std::string::npos);
  // is_symlink looks at the link itself while exists follows it, so a link whose target is missing
  // fails the second check.
  for (const char* item : {"plugins", "intl", "firebird.msg"}) {
    EXPECT_TRUE(fs::is_symlink(root + "/" + item)) << item;
    EXPECT_TRUE(fs::exists(root + "/" + item)) << item;
  }
  // with FIREBIRD set, that is what is used
  ::setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
  EXPECT_EQ(EnsureFirebirdEnvironment(), BOVARIS_TEST_FIREBIRD_ROOT);
  // Removing the folder deletes the symbolic links but not the engine files they point to.
  fs::remove_all(dir);
}

class DataSetBehaviour : public ::testing::Test {
 protected:
  // Each object is built on a raw pointer to the one before it: connection, transaction, query.
  // The rows are never committed, so tests read them through this same transaction.
  void SetUp() override {
    fDir = testing::MakeTempDir();
    SetupUniDacConnection(&fConn, R"({"DB_TYPEOF":3,"DB_DATABASE":")" + fDir + R"(/d.db"})");
    fTr = CreateUniTransaction(&fConn);
    fQ = CreateUniQuery(fTr.get());
    for (const char* s : {"CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))",
                          "INSERT INTO T VALUES (1, 'one'), (2, 'two'), (3, 'three')"}) {
      fQ->SQL().SetText(s);
      fQ->ExecSQL();
    }
  }
  // Released in the reverse order of creation, because the query still points to the transaction
  // and the transaction to the connection. The file goes last, once nothing has it open.
  void TearDown() override {
    fQ.reset();
    fTr.reset();
    fConn.Disconnect();
    fs::remove_all(fDir);
  }
  std::string fDir;
  TUniConnection fConn;
  std::unique_ptr<TUniTransaction> fTr;
  std::unique_ptr<TUniQuery> fQ;
};

TEST_F(DataSetBehaviour, ListenersHearChangesUnlessControlsAreDisabled) {
  std::vector<TDataEvent> events;
  const int id = fQ->AddListener([&](TDataEvent e) { events.push_back(e); });
  fQ->SQL().SetText("SELECT * FROM T ORDER BY ID");
  fQ->Open();
  fQ->Next();
  fQ->Edit();
  fQ->FieldByName("NAME").SetAsString("TWO");
  fQ->Post();
  // One event for each call from Open to Post, in order. Post reports DataChanged alone, with no
  // separate StateChanged for leaving edit mode.
  EXPECT_EQ(events, (std::vector<TDataEvent>{TDataEvent::Opened, TDataEvent::Scrolled, TDataEvent::StateChanged,
                                             TDataEvent::FieldChanged, TDataEvent::DataChanged}));
  events.clear();
  fQ->DisableControls();
  fQ->First();
  fQ->Next();
  EXPECT_TRUE(events.empty());
  fQ->EnableControls();
  // The two moves made while controls were disabled aren't replayed; a single DataChanged stands
  // for both.
  EXPECT_EQ(events, std::vector<TDataEvent>{TDataEvent::DataChanged});
  fQ->RemoveListener(id);
  fQ->Next();
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(DataSetBehaviour, ParametersAreAssignedBetweenQueries) {
  auto other = CreateUniQuery(fTr.get());
  other->SQL().SetText("SELECT * FROM T WHERE ID >= :LO AND ID <= :HI");
  other->ParamByName("LO").SetAsInteger(2);
  other->ParamByName("HI").SetAsInteger(3);
  fQ->SQL().SetText("SELECT COUNT(*) AS N FROM T WHERE ID >= :LO AND ID <= :HI");
  // The parameters of fQ come from its own text and only the values 2 and 3 are brought over, so
  // rows 2 and 3 are counted.
  fQ->Params().AssignValues(other->Params());
  fQ->Open();
  EXPECT_EQ(fQ->FieldByName("N").AsInteger(), 2);
  fQ->Close();
  fQ->Params().Assign(other->Params());
  fQ->ParamByName("HI").SetAsInteger(2);
  fQ->Open();
  EXPECT_EQ(fQ->FieldByName("N").AsInteger(), 1);
  EXPECT_EQ(other->ParamByName("HI").AsInteger(), 3);  // a copy, not shared
  fQ->Close();
  // The text still names LO and HI, so opening without their parameters is refused instead of
  // binding nulls.
  fQ->Params().Clear();
  EXPECT_THROW(fQ->Open(), EDatabaseError);  // "Parameter 'LO' not found"
}

TEST_F(DataSetBehaviour, GridsReadAnyRowWithoutMoving) {
  fQ->SQL().SetText("SELECT ID, NAME FROM T ORDER BY ID");
  fQ->AddCalculatedField("LABEL", ftWideString, 30);
  fQ->OnCalcFields = [](TNativeDataSet& ds) {
    ds.FieldByName("LABEL").SetAsString("#" + ds.FieldByName("ID").AsString());
  };
  fQ->Open();
  // Open reads a single row; the others are fetched when something asks for them.
  EXPECT_EQ(fQ->FetchedRecordCount(), 1);
  EXPECT_FALSE(fQ->AllRecordsFetched());
  // Rows count from 1 and columns from 0, so this is NAME in the third row. Asking for it fetches
  // the rows up to it.
  EXPECT_EQ(fQ->ValueAt(3, 1), TVariant("three"));
  // The calculated field follows the selected columns as column 2, and its handler has to run for
  // row 2 while row 1 stays current.
  EXPECT_EQ(fQ->ValueAt(2, 2), TVariant("#2"));
  EXPECT_EQ(fQ->RecNo(), 1);  // still on the first row
  EXPECT_EQ(fQ->FieldByName("LABEL").AsString(), "#1");
  // All three rows are already held, so nothing is added.
  EXPECT_EQ(fQ->FetchRecords(10), 0);
  EXPECT_TRUE(fQ->AllRecordsFetched());
  EXPECT_THROW(fQ->ValueAt(4, 0), EDatabaseError);
  fQ->Edit();
  fQ->FieldByName("NAME").SetAsString("uno");
  // For the row being edited the unsaved value is returned, before any Post.
  EXPECT_EQ(fQ->ValueAt(1, 1), TVariant("uno"));
  fQ->Cancel();
}

TEST_F(DataSetBehaviour, RefreshKeepsTheRow) {
  // Sorted by name the rows are one, three, two, so ID 2 is third. After the insert of "a first"
  // the third row is ID 3, so keeping the old row number would land on the wrong record.
  fQ->SQL().SetText("SELECT * FROM T ORDER BY NAME");
  fQ->Open();
  ASSERT_TRUE(fQ->Locate("ID", TVariant(2), 0));
  auto w = CreateUniQuery(fTr.get());
  w->SQL().SetText("INSERT INTO T VALUES (4, 'a first')");
  w->ExecSQL();
  fQ->Refresh();
  EXPECT_EQ(fQ->FieldByName("ID").AsInteger(), 2);
  EXPECT_EQ(fQ->RecordCount(), 4);
  fQ->Last();
  fQ->Delete();
  EXPECT_EQ(fQ->RecordCount(), 3);
  // Deleting the last row moves to the row before it, so the dataset isn't at its end.
  EXPECT_FALSE(fQ->Eof());
  fQ->First();
  fQ->Prior();
  // Prior on the first row stays there and only raises Bof.
  EXPECT_TRUE(fQ->Bof());
  EXPECT_EQ(fQ->FieldByName("NAME").AsString(), "a first");
}

}  // namespace
}  // namespace bovaris
