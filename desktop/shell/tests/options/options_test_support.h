// Test set-up of the options store and window: temporary data root,
// configuration folder and QSettings folders for the whole program, a fresh
// farm database per test with a connection, and the shell doubles.
#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "core/database/ib_obj_components.h"
#include "core/testing/qt_test_application.h"
#include "db/fresh_farm_db.h"
#include "desktop/herd_data/tests/shell_doubles.h"
#include "desktop/shell/options/options_store.h"

namespace bovaris::testing {

// Firebird root, data root, configuration folder and the QSettings folders of
// both scopes, all under one temporary folder; applied again at every call, as
// the other fixtures of the test program set their own folders and the tests
// run in any order.
inline const std::string& OptionsTestRoot() {
  static TempDir root("options_env");
  ::setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
  ::setenv("BOVARIS_DATA_ROOT", (root.Path() + "/data").c_str(), 1);
  ::setenv("BOVARIS_CONFIG_DIR", (root.Path() + "/config").c_str(), 1);
  std::error_code ec;
  std::filesystem::create_directories(root.Path() + "/data", ec);
  std::filesystem::create_directories(root.Path() + "/config", ec);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(root.Path() + "/user"));
  QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, QString::fromStdString(root.Path() + "/system"));
  EnsureApplication();
  return root.Path();
}

inline std::string SlurpFile(const std::string& aName) {
  std::ifstream in(aName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class OptionsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    OptionsTestRoot();
    ClearLocalFiles();
    dir = std::make_unique<TempDir>("options_db");
    database = FreshFarmDatabase(dir->Path());
    connection = Connect(database);
    shell = std::make_unique<TShellDoubles>();
  }

  void TearDown() override {
    connection.reset();
    shell.reset();
    dir.reset();
    ClearLocalFiles();
  }

  // Removes preconfig.ini and both QSettings files.
  static void ClearLocalFiles() {
    const std::string& root = OptionsTestRoot();
    std::error_code ec;
    std::filesystem::remove(root + "/config/preconfig.ini", ec);
    std::filesystem::remove_all(root + "/user", ec);
    std::filesystem::remove_all(root + "/system", ec);
  }
  static std::string UserSettingsFile() { return OptionsTestRoot() + "/user/NorvaSoft/Bovaris.ini"; }
  static std::string MachineSettingsFile() { return OptionsTestRoot() + "/system/NorvaSoft/Bovaris.ini"; }
  static std::string PreconfigFile() { return OptionsTestRoot() + "/config/preconfig.ini"; }

  static std::unique_ptr<TIB_Connection> Connect(const std::string& aDatabase) {
    auto c = std::make_unique<TIB_Connection>();
    c->DatabaseName = aDatabase;
    c->Username = "SYSDBA";
    c->Password = "masterkey";
    c->Connect();
    return c;
  }

  // A store on the test's database (not yet set up).
  std::unique_ptr<TOptionsStore> NewStore() {
    auto s = std::make_unique<TOptionsStore>();
    s->SetConnection(connection.get());
    return s;
  }

  // Runs statements in a transaction of their own.
  void Exec(const std::string& aSQL) {
    TIB_Transaction tr(connection.get());
    tr.StartTransaction();
    TIB_Query q;
    q.SetIB_Connection(connection.get());
    q.SetIB_Transaction(&tr);
    q.SQL().SetText(aSQL);
    q.ExecSQL();
    tr.Commit();
  }

  // The first column of every row of a SELECT, as texts joined by "|".
  std::string Column(const std::string& aSQL) {
    TIB_Transaction tr(connection.get());
    tr.StartTransaction();
    TIB_Query q;
    q.SetIB_Connection(connection.get());
    q.SetIB_Transaction(&tr);
    q.SQL().SetText(aSQL);
    q.Open();
    std::string out;
    for (; !q.Eof(); q.Next()) out += (out.empty() ? "" : "|") + q.Fields()[0].AsString();
    q.Close();
    tr.Commit();
    return out;
  }

  int Count(const std::string& aSQL) { return std::stoi(Column(aSQL)); }

  // OPTIONS as tag -> (value, ISSYNC).
  std::map<int, std::pair<std::string, int>> OptionRows() {
    TIB_Transaction tr(connection.get());
    tr.StartTransaction();
    TIB_Query q;
    q.SetIB_Connection(connection.get());
    q.SetIB_Transaction(&tr);
    q.SQL().SetText("SELECT OPTIONTAG, VALUE_CONTROL, ISSYNC FROM OPTIONS");
    q.Open();
    std::map<int, std::pair<std::string, int>> rows;
    for (; !q.Eof(); q.Next())
      rows[q.FieldByName("OPTIONTAG").AsInteger()] = {q.FieldByName("VALUE_CONTROL").AsString(),
                                                      q.FieldByName("ISSYNC").AsInteger()};
    q.Close();
    tr.Commit();
    return rows;
  }

  std::unique_ptr<TempDir> dir;
  std::string database;
  std::unique_ptr<TIB_Connection> connection;
  std::unique_ptr<TShellDoubles> shell;
};

// A value of the option that differs from its default, in stored form.
inline std::string OtherValue(const TOptionDef& aDef) {
  switch (aDef.kind) {
    case TOptionKind::Check:
      return aDef.defaultValue == "1" ? "0" : "1";
    case TOptionKind::Spin: {
      const int d = std::stoi(aDef.defaultValue);
      const int v = (aDef.maxValue != 0 && d >= aDef.maxValue) ? d - 1 : d + 1;
      return std::to_string(v);
    }
    case TOptionKind::Date:
      return "15.03.2021";
    case TOptionKind::Combo:
      return aDef.items[aDef.items.front() == aDef.defaultValue ? 1 : 0];
    case TOptionKind::RadioGroup:
      return "2";
    case TOptionKind::Currency:
      return "12.5";
    case TOptionKind::Memo:
      return "Linia 1 " + aDef.control + "\nLinia 2 ăîșțâ";
    default:
      if (aDef.tag == 10072) return "0";  // follows the lactation method (its first item below)
      if (aDef.tag >= 10110 && aDef.tag <= 10112)
        return aDef.tag == 10110 ? "0110" : aDef.tag == 10111 ? "255" : "14";
      if (aDef.tag >= 10120 && aDef.tag <= 10122)
        return aDef.tag == 10122 ? "1001" : aDef.tag == 10120 ? "65280" : "9";
      return "Valoare " + aDef.control + " ș";
  }
}

}  // namespace bovaris::testing
