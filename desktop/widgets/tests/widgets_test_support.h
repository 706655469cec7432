// Shared set-up of the window-layer tests: the offscreen application, the
// program's display formats, message boxes answered without a window, a
// fresh farm database per suite with a connection, and the screenshots.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/settings/core_info.h"
#include "core/testing/qt_test_application.h"
#include "db/fresh_farm_db.h"
#include "desktop/widgets/guarded_application.h"
#include "desktop/widgets/program_style.h"
#include "desktop/widgets/ui_dialogs.h"

namespace bovaris::testing {

// The desktop test programs run on the program's own application class, so
// that an exception of an event handler reaches the general error handler.
inline const bool kGuardedTestApplication = [] {
  TestApplicationFactory() = [](int& argc, char** argv) -> QApplication* {
    return new TGuardedApplication(argc, argv);
  };
  return true;
}();

inline void EnsureWidgetsEnvironment() {
  EnsureApplication();
  ApplyProgramStyle();
  ::setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
  TGlobalSettings::GetInstance().Setup();
}

// Clicks the button as a click arrives in the program: through the event loop,
// so that an exception of its handler reaches the general error handler.
inline void ClickThroughEventLoop(QAbstractButton* aButton) {
  QMetaObject::invokeMethod(aButton, &QAbstractButton::click, Qt::QueuedConnection);
  QCoreApplication::processEvents();
}

// Saves a picture of the widget as screenshots/<name>.png in the build tree.
inline void SaveScreenshot(QWidget* w, const std::string& name) {
  const QString dir = QStringLiteral(BOVARIS_BINARY_DIR) + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  // The layout the user sees, after the texts set since it last ran.
  QCoreApplication::processEvents();
  w->grab().save(dir + "/" + QString::fromStdString(name) + ".png");
}

// The message boxes shown while it lives, answered with `answer`.
class DialogRecorder {
 public:
  explicit DialogRecorder(bool answer = true) {
    fOld = SetDialogHandler([this, answer](TDialogKind kind, const QString& text) {
      shown.push_back({kind, text.toStdString()});
      return answer;
    });
  }
  ~DialogRecorder() { SetDialogHandler(std::move(fOld)); }
  DialogRecorder(const DialogRecorder&) = delete;
  DialogRecorder& operator=(const DialogRecorder&) = delete;
  struct Entry {
    TDialogKind kind;
    std::string text;
  };
  std::vector<Entry> shown;

 private:
  TDialogHandler fOld;
};

// A fresh farm database per suite and a connection to it per test.
class FarmDatabaseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureWidgetsEnvironment();
    sDir = std::make_unique<TempDir>("widgets_db");
    sDatabase = FreshFarmDatabase(sDir->Path());
  }
  static void TearDownTestSuite() { sDir.reset(); }

  void SetUp() override {
    connection = std::make_unique<TIB_Connection>();
    connection->DatabaseName = sDatabase;
    connection->Username = "SYSDBA";
    connection->Connect();
    transaction = std::make_unique<TIB_Transaction>(connection.get());
  }
  void TearDown() override {
    transaction.reset();
    connection.reset();
  }

  // Runs a statement in its own committed transaction.
  void Exec(const std::string& sql) {
    TIB_Transaction t(connection.get());
    TIB_Query q;
    q.SetIB_Connection(connection.get());
    q.SetIB_Transaction(&t);
    q.SQL().Add(sql);
    t.StartTransaction();
    q.ExecSQL();
    t.Commit();
  }
  // The first column of the first row of a query, as text ("" for none).
  std::string Scalar(const std::string& sql) {
    TIB_Transaction t(connection.get());
    TIB_Query q;
    q.SetIB_Connection(connection.get());
    q.SetIB_Transaction(&t);
    q.SQL().Add(sql);
    q.Open();
    std::string v = q.IsEmpty() ? "" : q.Fields()[0].AsString();
    q.Close();
    t.Commit();
    return v;
  }
  // A query on the test's transaction.
  std::unique_ptr<TIB_Query> Query(const std::string& sql) {
    auto q = std::make_unique<TIB_Query>();
    q->SetIB_Connection(connection.get());
    q->SetIB_Transaction(transaction.get());
    q->SQL().Add(sql);
    return q;
  }

  static inline std::unique_ptr<TempDir> sDir;
  static inline std::string sDatabase;
  std::unique_ptr<TIB_Connection> connection;
  std::unique_ptr<TIB_Transaction> transaction;
};

}  // namespace bovaris::testing
