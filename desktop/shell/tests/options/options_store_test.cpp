// The headless options store: defaults, saving and loading OPTIONS, the
// failing save, the published snapshot, preconfig.ini and QSettings.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "core/database/firebird_db_conn.h"
#include "core/text/ini_file.h"
#include "core/text/secret_store.h"
#include "desktop/shell/options/options_binder.h"
#include "desktop/shell/options/options_store.h"
#include "desktop/shell/startup/scrambler.h"
#include "desktop/shell/tests/options/options_test_support.h"

namespace bovaris::testing {
namespace {

using Store = OptionsFixture;

// Setup on a farm database without saved options must give the default of each getter checked
// here, and the first Save must store those same defaults as rows. The tags 10010 to 10017 may
// already have rows in the starter database, so the row counts also show that Save reuses them
// instead of adding second ones.
TEST_F(Store, FirstStartShowsDefaultsAndSaveWritesOneRowPerOptionWithTheSynchronisedSet) {
  auto store = NewStore();
  store->Setup();
  EXPECT_EQ(store->GetNrZileAvort(), 210);
  EXPECT_EQ(store->GetOrdonareTauri(), 1);
  EXPECT_EQ(store->GetMetodaCalculLactatie(), 1);
  EXPECT_EQ(store->GetNrZileLactatie(), 24);
  EXPECT_EQ(store->GetNoSelectionString(), "<fara selectie>");
  EXPECT_TRUE(store->IsShowControlPanel());
  EXPECT_FALSE(store->IsUseFuraje());
  EXPECT_EQ(store->GetDataNasterImplicita(), EncodeDate(2000, 1, 1));
  EXPECT_EQ(store->GetInstance(), "Instalare1");
  EXPECT_EQ(store->UserNameText(), "SYSDBA");
  EXPECT_EQ(store->ServerPassText(), GetDefaultDatabaseAdminPassword());

  ASSERT_TRUE(store->Save()) << store->LastError();
  const auto rows = OptionRows();
  // The expected tags are written out here instead of being asked from OptionSyncFlag, so a change
  // of the synchronised list shows up as a failure. A tag moved into or out of that list must be
  // changed here too.
  const std::set<int> synchronised{10006, 10008, 10012, 10013, 10014, 10016, 10020, 10026,
                                   10028, 10031, 10034, 10052, 10072, 10105, 10106};
  // OptionRows is keyed by tag, so two rows with one tag would count as one here. The COUNT after
  // the second save counts the rows themselves and would show the duplicate.
  ASSERT_EQ(rows.size(), OptionDefinitions().size());
  for (const auto& def : OptionDefinitions()) {
    ASSERT_TRUE(rows.count(def.tag)) << def.tag;
    EXPECT_EQ(rows.at(def.tag).first, def.defaultValue) << def.control;
    EXPECT_EQ(rows.at(def.tag).second, synchronised.count(def.tag) ? 1 : 0) << def.tag;
  }
  // A second save updates the rows in place.
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OPTIONS"), static_cast<int>(OptionDefinitions().size()));
}

TEST_F(Store, SyncFlagFollowsTheListTextIncludingItsJoinedLastEntry) {
  // The flag depends on the tag alone and needs no option definition: 20000 is not among
  // OptionDefinitions and still gives 1.
  for (int tag : {10006, 10072, 20000, 10212, 10034}) EXPECT_EQ(OptionSyncFlag(tag), 1) << tag;
  for (int tag : {10001, 10007, 10071, 10200, 10204, 10239, 10082}) EXPECT_EQ(OptionSyncFlag(tag), 0) << tag;
}

TEST_F(Store, EveryOptionRoundTripsThroughTheDatabase) {
  auto store = NewStore();
  store->Setup();
  // OtherValue gives each option a value different from its default, so an option that was not
  // saved or not loaded comes back as its default and fails the comparison. The reading is done by
  // a second store because the first one still holds the values in memory.
  for (const auto& def : OptionDefinitions()) store->SetValue(def.tag, OtherValue(def));
  ASSERT_TRUE(store->Save()) << store->LastError();

  auto reread = NewStore();
  reread->Setup();
  for (const auto& def : OptionDefinitions())
    EXPECT_EQ(reread->Value(def.tag), OtherValue(def)) << def.control;
  EXPECT_EQ(reread->GetMetodaCalculLactatie(), 0);
  EXPECT_EQ(reread->TypeOfLactatie(), 0);
  EXPECT_EQ(reread->GetNrZileLactatie(), 48);
  // The font is put together from three options: 10111 gives the colour 255, 10112 the size 14,
  // and 10110 the four style flags, one character each from left to right, so "0110" becomes
  // false, true, true, false. The second font does the same with 10121, 10122 and 10120 in the
  // roles that OtherValue gives them.
  EXPECT_EQ(reread->GetFontNoEventMajor(), (TOptionFont{255, 14, false, true, true, false}));
  EXPECT_EQ(reread->GetFontNoEventFromMajor(), (TOptionFont{65280, 9, true, false, false, true}));
  EXPECT_DOUBLE_EQ(reread->GetPRET_VANZARE_DEFAULT(), 12.5);
}

TEST_F(Store, ValuesThatDoNotFitTheirControlAreLoggedAndKeepTheirValue) {
  // The rows must be in the table before Setup, which loads them. Each one breaks the rule of a
  // different kind of control, except the last, whose blanks around 15 are accepted and dropped.
  Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (GEN_ID(OPTIONS_GEN, 1), 10006, 'abc')");
  Exec(
      "INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (GEN_ID(OPTIONS_GEN, 1), 10008, 'Nu "
      "exista')");
  Exec(
      "INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (GEN_ID(OPTIONS_GEN, 1), 10107, "
      "'31.02.2020')");
  Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (GEN_ID(OPTIONS_GEN, 1), 10009, 'x')");
  Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (GEN_ID(OPTIONS_GEN, 1), 10031, '999')");
  Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (GEN_ID(OPTIONS_GEN, 1), 10004, ' 15 ')");
  auto store = NewStore();
  store->Setup();
  EXPECT_EQ(store->GetNrZileAvort(), 210);  // not an integer: kept
  EXPECT_EQ(store->GetOrdonareTauri(), 0);  // unknown item: the first item
  EXPECT_EQ(store->GetDataNasterImplicita(), EncodeDate(2000, 1, 1));
  EXPECT_EQ(store->GetNrClasificari(), 0);       // radio group: the first item
  EXPECT_EQ(store->GetNrZileResetMonta(), 300);  // clamped to the spin range
  EXPECT_EQ(store->GetCodAnimalLength(), 15);
  const auto logged = shell->messages.Of(TMessageKind::DebugLog);
  // Two of the six rows are logged: 'abc', which is no integer, and 31.02.2020, which is no date.
  // The unknown combo item, the radio text 'x' and the 999 cut down to 300 are replaced without a
  // log entry.
  ASSERT_EQ(logged.size(), 2u);
  // A search limited to position 0 tests that the message starts with this text. The line break
  // belongs to the expected start, as the details of the error follow it.
  EXPECT_EQ(logged[0].rfind(
                "error on TfrmOptions.PutValue - control name edNrZileAvort; class name TAdvSpinEdit\r\n", 0),
            0u);
  EXPECT_NE(logged[1].find("edDataNastereImplicita; class name TnorvaDateEdit"), std::string::npos);
  EXPECT_TRUE(shell->messages.Boxes().empty());
}

TEST_F(Store, FailingSaveRollsBackEveryOptionAndReportsFailure) {
  auto store = NewStore();
  store->Setup();
  store->SetInt(10006, 300);
  // A good save first gives the test rows and a published snapshot to compare with. Without it,
  // unchanged rows after the failure would prove little.
  ASSERT_TRUE(store->Save());
  const auto before = OptionRows();
  const auto publishedBefore = CurrentOptions();

  // This value is valid and would be stored on its own. It must vanish together with the text of
  // 5000 characters that makes the save fail, so the row of 10006 has to read 300 again and not
  // 111.
  store->SetInt(10006, 111);                       // written early
  store->SetValue(10221, std::string(5000, 'x'));  // longer than the column
  EXPECT_FALSE(store->Save());
  EXPECT_FALSE(store->LastError().empty());
  EXPECT_EQ(OptionRows(), before);
  // This compares the snapshot pointers, not their contents: a failed save must leave the very
  // same snapshot published.
  EXPECT_EQ(CurrentOptions(), publishedBefore);
  const auto errors = shell->messages.Of(TMessageKind::Error);
  ASSERT_EQ(errors.size(), 1u);
  // The user sees one error, with the same text that LastError keeps for the caller.
  EXPECT_EQ(errors[0], store->LastError());
}

TEST_F(Store, SnapshotIsPublishedAfterLoadAndAfterSave) {
  Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (GEN_ID(OPTIONS_GEN, 1), 10032, '90')");
  Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (GEN_ID(OPTIONS_GEN, 1), 20000, '1')");
  auto store = NewStore();
  store->Local().databasePath = "/srv/farm/BOVARIS.FDB";
  // The snapshot is shared by the whole program, and another test may have left one behind.
  // Clearing it first proves that what is read below was published by FillOptions.
  PublishOptions(nullptr);
  store->FillOptions();
  auto loaded = CurrentOptions();
  EXPECT_EQ(loaded->Int(10032), 90);
  EXPECT_TRUE(loaded->Bool(20000));  // rows of other tags are carried too
  // The extra entry is tag 20000, which has a row but no definition. Tag 10032 has a definition,
  // so its row replaces a default and adds nothing to the count.
  EXPECT_EQ(loaded->byTag.size(), OptionDefinitions().size() + 1);
  EXPECT_EQ(loaded->server, "");
  // An empty server stays empty in the snapshot. The local address appears when the server is
  // asked for, while the connection text is then the bare path with no server in front.
  EXPECT_EQ(ServerDatabaseOf(*loaded), "127.0.0.1");
  EXPECT_EQ(DatabaseConnectionOf(*loaded), "/srv/farm/BOVARIS.FDB");
  EXPECT_EQ(loaded->databasePath, "/srv/farm/BOVARIS.FDB");
  EXPECT_EQ(loaded->formatMatricol, "#MATRICOL / #CODFERMA");
  EXPECT_EQ(loaded->ordonareTauri, 1);
  EXPECT_EQ(loaded->syncronizareInterval, 10);

  store->SetBool(10029, true);
  store->SetInt(10016, 280);
  store->SetValue(10008, "Nume Taur");
  EXPECT_EQ(CurrentOptions(), loaded);  // edits are not published before saving
  ASSERT_TRUE(store->Save());
  auto saved = CurrentOptions();
  ASSERT_NE(saved, loaded);
  EXPECT_TRUE(saved->Bool(10029));
  EXPECT_EQ(saved->Int(10016), 280);
  // The field holds the position of the chosen item counted from 0, not its text: the default is
  // at 1 and "Nume Taur" at 4.
  EXPECT_EQ(saved->ordonareTauri, 4);

  // A worker thread reads the snapshot while the main thread saves.
  std::atomic<bool> stop{false};
  // The reader takes the current snapshot anew on each turn, so it may meet the one from before
  // the save or the one after it. Either 280 or 281 is right, and any other value would mean that
  // it saw a snapshot still being filled.
  std::thread reader([&] {
    while (!stop) {
      auto s = CurrentOptions();
      ASSERT_TRUE(s->Int(10016) == 280 || s->Int(10016) == 281);
    }
  });
  store->SetInt(10016, 281);
  ASSERT_TRUE(store->Save());
  // The reader loops until this flag is set, so joining first would wait forever. The join must
  // also come before the end of the test, as the thread uses the local flag by reference.
  stop = true;
  reader.join();
  EXPECT_EQ(CurrentOptions()->Int(10016), 281);
}

TEST_F(Store, ServerBackupFolderAndMessagesFallBackToTheirDefaults) {
  auto store = NewStore();
  store->Setup();
  const std::string farm = dir->Path() + "/farm";
  store->Local().databasePath = farm + "/BOVARIS.FDB";
  store->Local().server = "  ";
  EXPECT_EQ(store->GetServerDatabase(), "127.0.0.1");
  EXPECT_EQ(store->GetDatabasePath(), "127.0.0.1:" + farm + "/BOVARIS.FDB");
  EXPECT_EQ(store->ConnectionText(), farm + "/BOVARIS.FDB");  // embedded engine
  store->Local().server = "srv1";
  EXPECT_EQ(store->GetDatabasePath(), "srv1:" + farm + "/BOVARIS.FDB");
  EXPECT_EQ(store->ConnectionText(), "srv1:" + farm + "/BOVARIS.FDB");

  // Worker threads derive the folder from the snapshot and write nothing.
  store->Publish();
  EXPECT_EQ(BackupPathOf(*CurrentOptions()), farm + "/BKP/");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OPTIONS WHERE OPTIONTAG = 10018"), 0);
  EXPECT_FALSE(std::filesystem::exists(farm + "/BKP"));

  // Asking the store, unlike asking the snapshot, has lasting effects: the folder is created, its
  // path is written to the row of 10018 and the snapshot is published again. The returned path
  // ends in a slash, the stored one does not.
  EXPECT_EQ(store->GetBackupPath(), farm + "/BKP/");
  EXPECT_TRUE(std::filesystem::is_directory(farm + "/BKP"));
  EXPECT_EQ(Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10018"), farm + "/BKP");
  EXPECT_EQ(CurrentOptions()->Text(10018), farm + "/BKP");

  store->SetValue(10113, "   ");
  EXPECT_EQ(store->GetMessageNoEventMajor(), "Animalul nu are nici un eveniment MAJOR!");
  store->SetValue(10123, "");
  EXPECT_EQ(store->GetMessageNoEventFromMajor(),
            "Animalul nu are nici un eveniment de la ultimul eveniment MAJOR!");
  // Option 10034 alone is not enough: the answer is true once 10020 is on as well.
  store->SetBool(10020, false);
  store->SetBool(10034, true);
  EXPECT_FALSE(store->IsPretAchizitieOnMS());
  store->SetBool(10020, true);
  EXPECT_TRUE(store->IsPretAchizitieOnMS());
}

TEST_F(Store, FtpPasswordIsStoredProtectedAndAReadableValueIsAccepted) {
  auto store = NewStore();
  store->Setup();
  store->SetValue(10082, "parola FTP");
  ASSERT_TRUE(store->Save());
  // The column is read directly, past the store, because Value gives the password back in readable
  // form and could not show how it is stored.
  const std::string stored = Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10082");
  EXPECT_TRUE(IsInstallationSecret(stored)) << stored;
  EXPECT_EQ(stored.find("parola"), std::string::npos);
  auto reread = NewStore();
  reread->Setup();
  EXPECT_EQ(reread->Value(10082), "parola FTP");
  EXPECT_EQ(CurrentOptions()->Text(10082), "parola FTP");

  Exec("UPDATE OPTIONS SET VALUE_CONTROL = 'citibila' WHERE OPTIONTAG = 10082");
  reread->FillOptions();
  EXPECT_EQ(reread->Value(10082), "citibila");
  // Nothing was edited after loading, yet the row is written again: a password found in readable
  // form is put under protection by the next save.
  ASSERT_TRUE(reread->Save());
  EXPECT_TRUE(IsInstallationSecret(Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10082")));
}

// One workstation of the database: a data root of its own, with its own
// machine key; the installation key file is copied in from another one, or
// the workstation has none of its own yet.
class Workstation {
 public:
  explicit Workstation(const char* aName) : fRoot(aName) {
    std::filesystem::create_directories(fRoot.Path() + "/NorvaSoft");
  }
  // The variable holds for the whole process, so it decides for existing stores too which
  // workstation's keys are used. Call this before each change of workstation. The fixture's path
  // helpers, such as PreconfigFile, set the variable back to the common test root through
  // OptionsTestRoot, so they must not be called between Use and the work meant for that
  // workstation.
  void Use() const { ::setenv("BOVARIS_DATA_ROOT", fRoot.Path().c_str(), 1); }
  std::string KeyFile(const char* aName) const { return fRoot.Path() + "/NorvaSoft/" + aName; }
  // The other workstation must already have made its key file, and this one must not have one yet:
  // copy_file throws when the source is missing or the target exists. The target folder comes from
  // the constructor, as copy_file creates none.
  void CopyInstallationKeyOf(const Workstation& aOther) const {
    std::filesystem::copy_file(aOther.KeyFile("installation.key"), KeyFile("installation.key"));
  }

 private:
  TempDir fRoot;
};

// Restores the data root when the test is left, also when a failed ASSERT returns early. It must
// be declared before the first Use, or it would keep a workstation's folder as the value to
// restore. The variable is set by then, because SetUp goes through OptionsTestRoot; a std::string
// cannot be made from a null pointer.
struct TDataRootBack {
  std::string value = std::getenv("BOVARIS_DATA_ROOT");
  ~TDataRootBack() { ::setenv("BOVARIS_DATA_ROOT", value.c_str(), 1); }
};

TEST_F(Store, FtpPasswordIsReadByEveryWorkstationWithTheInstallationKey) {
  TDataRootBack back;
  const Workstation a("ws_a"), b("ws_b"), c("ws_c");
  auto ftpRow = [this] { return Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10082"); };

  a.Use();
  auto storeA = NewStore();
  storeA->Setup();
  storeA->SetValue(10082, "parola FTP");
  ASSERT_TRUE(storeA->Save()) << storeA->LastError();
  const std::string stored = ftpRow();
  EXPECT_TRUE(IsInstallationSecret(stored)) << stored;
  EXPECT_EQ(stored.find("parola"), std::string::npos);

  // B: its own machine key, the installation key of the database.
  b.Use();
  // The protected text is thrown away; the call is there so that B has a machine key of its own.
  // SlurpFile gives an empty text for a missing file, so the comparison below needs a real key
  // file on B to mean anything.
  ProtectSecret("b");
  b.CopyInstallationKeyOf(a);
  ASSERT_NE(SlurpFile(b.KeyFile("secret.key")), SlurpFile(a.KeyFile("secret.key")));
  auto storeB = NewStore();
  storeB->Setup();
  EXPECT_EQ(storeB->Value(10082), "parola FTP");
  EXPECT_EQ(DecryptString(CryptString("parola operator")), "parola operator");
  // An unrelated option is changed so that the save has something to write. The password row must
  // still hold exactly the same protected text.
  storeB->SetInt(10006, 150);
  ASSERT_TRUE(storeB->Save());
  EXPECT_EQ(ftpRow(), stored);  // left as it was read

  // C: no installation key of the database (it makes one of its own): the
  // password cannot be read there, and its saves leave it alone.
  c.Use();
  auto storeC = NewStore();
  storeC->Setup();
  EXPECT_EQ(storeC->Value(10082), "");
  // The value alone could not tell an unreadable password from an empty one, as both read "". The
  // set of unreadable tags keeps them apart, and without that the save below could replace the
  // password with an empty text for all workstations.
  EXPECT_EQ(storeC->UnreadableTags(), std::set<int>{10082});
  storeC->SetInt(10006, 160);
  ASSERT_TRUE(storeC->Save());
  EXPECT_EQ(ftpRow(), stored);
  EXPECT_EQ(Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10006"), "160");
  EXPECT_THROW(DecryptString(stored), ENorvaError);

  // A password typed on B is read on A.
  b.Use();
  // Both stores still hold what they read earlier, so each one loads the table again after the
  // change of workstation. Without this, A would go on showing "parola FTP" from its memory.
  storeB->FillOptions();
  storeB->SetValue(10082, "parola noua");
  ASSERT_TRUE(storeB->Save());
  a.Use();
  storeA->FillOptions();
  EXPECT_EQ(storeA->Value(10082), "parola noua");
}

TEST_F(Store, FtpPasswordUnderOneWorkstationsKeyMovesToTheInstallationKey) {
  TDataRootBack back;
  const Workstation a("ws_a"), b("ws_b");
  a.Use();
  // The row is written directly in the form protected by A's machine key, as the store itself now
  // saves the installation form. A must be the workstation in use while ProtectSecret runs.
  Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (GEN_ID(OPTIONS_GEN, 1), 10082, '" +
       ProtectSecret("parola veche") + "')");
  // The result is dropped: the call makes A's installation key file, which B copies next.
  ProtectInstallationSecret("a");
  b.Use();
  b.CopyInstallationKeyOf(a);
  const std::string older = Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10082");

  // B cannot read A's machine form: a save there keeps it.
  auto storeB = NewStore();
  storeB->Setup();
  // B has the installation key but the row is under A's machine key, so it reads as empty. The
  // save must then keep the stored text unchanged, or A could no longer recover the password.
  EXPECT_EQ(storeB->Value(10082), "");
  ASSERT_TRUE(storeB->Save());
  EXPECT_EQ(Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10082"), older);

  // A reads it and writes it again under the installation key; B reads that.
  a.Use();
  auto storeA = NewStore();
  storeA->Setup();
  EXPECT_EQ(storeA->Value(10082), "parola veche");
  // No option was edited. Saving on the workstation that can read the old form is enough to bring
  // the row under the shared key.
  ASSERT_TRUE(storeA->Save());
  EXPECT_TRUE(IsInstallationSecret(Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10082")));
  b.Use();
  storeB->FillOptions();
  EXPECT_EQ(storeB->Value(10082), "parola veche");
}

TEST_F(Store, SaveLeavesOptionsThatOthersMovedSinceTheyWereRead) {
  auto store = NewStore();
  store->Setup();
  ASSERT_TRUE(store->Save());
  // The data module moves the invoice counter; synchronisation brings a value.
  SaveOptionValue(*connection, 10062, "41");
  Exec("UPDATE OPTIONS SET VALUE_CONTROL = '250' WHERE OPTIONTAG = 10006");
  // The store still holds 210 for 10006 and its old invoice number, both now out of date. Save
  // must write the one option edited here and not put those old values back over 250 and 41.
  store->SetInt(10016, 290);
  ASSERT_TRUE(store->Save());
  // Column joins the rows with "|" in tag order: 250 for 10006 from outside, 290 for 10016 from
  // this store, 41 for 10062 from outside.
  EXPECT_EQ(
      Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG IN (10006, 10016, 10062) ORDER BY OPTIONTAG"),
      "250|290|41");
  // The store now holds what the database holds.
  EXPECT_EQ(store->GetNumarFactura(), 41);
  EXPECT_EQ(store->GetNrZileAvort(), 250);
  EXPECT_EQ(CurrentOptions()->Int(10062), 41);

  // A row someone else made while it was missing is not written over either.
  Exec("DELETE FROM OPTIONS WHERE OPTIONTAG = 10064");
  // Loading while the row is missing makes the store remember that there was none. The row
  // inserted afterwards must be noticed at saving: writing over it would lose the 7, and adding
  // another would make Column return two values.
  store->FillOptions();
  Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (GEN_ID(OPTIONS_GEN, 1), 10064, '7')");
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10064"), "7");
}

TEST_F(Store, PreconfigIniKeepsTheInstanceIdentifier) {
  {
    // The block ends this store before the file is looked at. The first Setup has to create
    // preconfig.ini with the default identifier, because the fixture removed the file before the
    // test.
    auto store = NewStore();
    store->Setup();
    EXPECT_EQ(store->GetInstance(), "Instalare1");
    EXPECT_EQ(store->OriginalInstance(), "Instalare1");
  }
  const std::string text = SlurpFile(PreconfigFile());
  EXPECT_NE(text.find("[Bovaris]"), std::string::npos);
  EXPECT_NE(text.find("edIdentificatorUnicInstanta_Text=Instalare1"), std::string::npos);

  {
    TIniFile ini(PreconfigFile());
    ini.WriteString("Bovaris", "edIdentificatorUnicInstanta_Text", "  Ferma2  ");
    // The new text must be in the file before the next store's Setup reads it. The blanks around
    // Ferma2 are stored on purpose and must be gone from GetInstance.
    ini.UpdateFile();
  }
  auto store = NewStore();
  store->Setup();
  EXPECT_EQ(store->GetInstance(), "Ferma2");
  store->InstanceText() = "Ferma3";
  ASSERT_TRUE(store->SaveInstanceFile());
  auto reread = NewStore();
  reread->Setup();
  EXPECT_EQ(reread->GetInstance(), "Ferma3");
}

TEST_F(Store, LocalSettingsRoundTripThroughQSettingsWithTheDatabasePasswordProtected) {
  {
    auto store = NewStore();
    store->Setup();
    auto& local = store->Local();
    local.server = "  10.0.0.5 ";
    local.databasePath = "/srv/farm/BOVARIS.FDB";
    local.userName = "OPERATOR";
    local.serverPass = "parola secreta";
    // The colour is stored as a decimal number: hexadecimal 123456 is the 1193046 expected in the
    // user file below.
    local.colours[TStateShape::shEdit] = 0x00123456;
    local.pdfWritingPath = "/home/farm/pdf/";
    store->SetBool(10001, true);
    store->SetLanguage("HU");
    ASSERT_TRUE(store->SaveLocalSettings());
  }
  // The settings are split over two files: server and password go to the machine's file, while the
  // debug flag, colours and language go to the user's. The server is already written without its
  // blanks, so the trimming happens when saving.
  const std::string machine = SlurpFile(MachineSettingsFile());
  EXPECT_NE(machine.find("[Instalare1"), std::string::npos) << machine;
  EXPECT_NE(machine.find("edtServer_Text=10.0.0.5"), std::string::npos) << machine;
  EXPECT_EQ(machine.find("parola"), std::string::npos) << machine;
  EXPECT_NE(machine.find("ServerPass_Text=enc:v1:"), std::string::npos) << machine;
  const std::string user = SlurpFile(UserSettingsFile());
  EXPECT_NE(user.find("ckDebugMessage_Checked=True"), std::string::npos) << user;
  EXPECT_NE(user.find("shEdit_BrushColor=1193046"), std::string::npos) << user;
  EXPECT_NE(user.find("labelLANGUAGE_Caption=HU"), std::string::npos) << user;

  std::string language;
  auto reread = std::make_unique<TOptionsStore>();  // no database: local settings only
  // The handler must be set before Setup, as the stored language is reported while the settings
  // are restored.
  reread->onLanguageChanged = [&](const std::string& aCode) { language = aCode; };
  reread->Setup();
  EXPECT_EQ(language, "HU");
  const auto& local = reread->Local();
  EXPECT_EQ(local.server, "10.0.0.5");
  EXPECT_EQ(local.databasePath, "/srv/farm/BOVARIS.FDB");
  EXPECT_EQ(local.userName, "OPERATOR");
  EXPECT_EQ(local.serverPass, "parola secreta");
  EXPECT_EQ(reread->StateColour(TStateShape::shEdit), 0x00123456u);
  EXPECT_EQ(reread->StateColour(TStateShape::shInsert), DefaultStateColours()[TStateShape::shInsert]);
  EXPECT_EQ(local.pdfWritingPath, "/home/farm/pdf/");
  EXPECT_TRUE(reread->IsShowDebugMessage());
  EXPECT_FALSE(local.appPath.empty());

  // A readable password is accepted and written protected at the next save.
  {
    // QSettings may keep a change in memory; leaving the block destroys the object, which writes
    // the file before RestoreLocalSettings reads it. The key starts with the instance identifier,
    // so it has to be the one the store is using.
    QSettings s(QSettings::IniFormat, QSettings::SystemScope, "NorvaSoft", "Bovaris");
    s.setValue("Instalare1/dbOptions/ServerPass_Text", "citibila");
  }
  reread->RestoreLocalSettings();
  EXPECT_EQ(reread->ServerPassText(), "citibila");
  ASSERT_TRUE(reread->SaveLocalSettings());
  EXPECT_EQ(SlurpFile(MachineSettingsFile()).find("citibila"), std::string::npos);
}

TEST_F(Store, DebugMessageFlagFromTheDatabaseWinsOverTheLocalSettings) {
  {
    auto store = NewStore();
    store->SetBool(10001, true);
    ASSERT_TRUE(store->SaveLocalSettings());
  }
  Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (GEN_ID(OPTIONS_GEN, 1), 10001, '0')");
  auto store = NewStore();
  store->Setup();
  EXPECT_FALSE(store->IsShowDebugMessage());
  // A store without a connection shows what the local file holds. It still reads true, so loading
  // the 0 from the database has not changed the local setting.
  auto offline = std::make_unique<TOptionsStore>();
  offline->Setup();
  EXPECT_TRUE(offline->IsShowDebugMessage());
}

TEST_F(Store, SingleOptionValuesOutsideTheWindow) {
  SaveOptionValueAsBoolean(*connection, 20000, true);
  SaveOptionValueAsInteger(*connection, 10100, 7);
  // The second write to tag 10100 must update the row made by the first, which the count at the
  // end checks. A tag without a row gives an empty text, or 0 as an integer, and no error.
  SaveOptionValue(*connection, 10100, "8");
  TIB_Transaction tr(connection.get());
  tr.StartTransaction();
  EXPECT_TRUE(GetOptionValueAsBoolean(tr, 20000));
  EXPECT_EQ(GetOptionValueAsInteger(tr, 10100), 8);
  EXPECT_EQ(ReadOptionValue(tr, 12345), "");
  EXPECT_EQ(GetOptionValueAsInteger(tr, 12345), 0);
  tr.Commit();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OPTIONS WHERE OPTIONTAG = 10100"), 1);
}

TEST_F(Store, BinderMovesTaggedControlsToAndFromUserOptions) {
  QWidget root;
  auto* edit = new QLineEdit(&root);
  SetOptionTag(edit, 501);
  auto* check = new QCheckBox(&root);
  SetOptionTag(check, 502);
  auto* combo = new QComboBox(&root);
  combo->addItems({"A", "B", "C"});
  SetOptionTag(combo, 503);
  auto* untagged = new QSpinBox(&root);
  SetOptionTag(untagged, 100);  // 100 and below take no part
  edit->setText("filtru");
  check->setChecked(true);
  combo->setCurrentIndex(2);
  untagged->setValue(9);

  TIB_Transaction tr(connection.get());
  SaveControlsToUserOptions(&root, tr, 7);
  // Saving for a second user shows that the rows are kept apart by user: user 7 still has three,
  // one for each control with a tag above 100.
  SaveControlsToUserOptions(&root, tr, 8);
  tr.Commit();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM USERS_OPTIONS WHERE IDUSER = 7"), 3);

  edit->clear();
  check->setChecked(false);
  combo->setCurrentIndex(0);
  // The spin box was 9 when the controls were saved. If its tag took part, loading would bring the
  // 9 back instead of leaving this 0.
  untagged->setValue(0);
  tr.StartTransaction();
  FillControlsFromUserOptions(&root, tr, 7);
  tr.Commit();
  EXPECT_EQ(edit->text(), "filtru");
  EXPECT_TRUE(check->isChecked());
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_EQ(untagged->value(), 0);

  // Program-wide rows through the same walk.
  tr.StartTransaction();
  // The last argument lists the tags to be marked for synchronisation, so 503 gets 1 while 501 and
  // 502 get 0.
  SaveControlsToOptions(&root, tr, "503");
  tr.Commit();
  EXPECT_EQ(Column("SELECT ISSYNC FROM OPTIONS WHERE OPTIONTAG IN (501, 502, 503) ORDER BY OPTIONTAG"),
            "0|0|1");
  // The combo stood at position 2 and the box was ticked before these rows are loaded, so the
  // different outcomes below show both rules: an unknown item moves the combo to 0 without a log
  // entry, while a bad number leaves the box alone and gives the one entry.
  Exec("UPDATE OPTIONS SET VALUE_CONTROL = 'Z' WHERE OPTIONTAG = 503");
  Exec("UPDATE OPTIONS SET VALUE_CONTROL = 'nu' WHERE OPTIONTAG = 502");
  tr.StartTransaction();
  FillControlsFromOptions(&root, tr);
  tr.Commit();
  EXPECT_EQ(combo->currentIndex(), 0);  // not an item: the first
  EXPECT_TRUE(check->isChecked());      // not an integer: kept, logged
  EXPECT_EQ(shell->messages.Of(TMessageKind::DebugLog).size(), 1u);
}

}  // namespace
}  // namespace bovaris::testing
