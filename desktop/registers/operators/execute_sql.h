// The SQL console window ("Executa SQL"): a thin view over TSqlConsole. It
// opens only for the roles "Administrator - Manager" and "Medic" and the
// service login, checked against the session by the window itself.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <string>

#include "desktop/registers/operators/sql_console.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {

inline constexpr const char* kConsolaSqlInterzisa =
    "Consola SQL poate fi folosita doar de rolurile \"Administrator - Manager\" si \"Medic\"!";

class TfrmExecuteSQL : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmExecuteSQL(QWidget* aParent = nullptr);
  ~TfrmExecuteSQL() override;
  // The session's role may use the console.
  static bool IsAllowed();

  void ExecuteSQL();
  void Commit();
  void RollBack();
  // Writes the result to a new .xlsx in the export folder; answers its path
  // (empty when there is no result).
  std::string ExportExcel();
  void RecomputeIndexes();
  void RecomputeCantariri();
  TSqlConsole& Console() { return *fConsole; }

  // Opens an exported file (the desktop's viewer unless replaced).
  std::function<void(const std::string&)> OpenFile;

  QPlainTextEdit* mSQL = nullptr;
  QPlainTextEdit* mHistory = nullptr;
  QPlainTextEdit* mMessages = nullptr;
  QTabWidget* pcMain = nullptr;
  TDBGrid* ibgResult = nullptr;
  QLabel* lRecCount = nullptr;
  QLabel* lStatus = nullptr;
  QPushButton* bbtnExec = nullptr;
  QPushButton* bbtnCommit = nullptr;
  QPushButton* bbtnRollBack = nullptr;
  QPushButton* bbtnExport = nullptr;
  QPushButton* bbtnRecomputeIndexes = nullptr;
  QPushButton* bbtnRecomputeCantariri = nullptr;

 protected:
  void closeEvent(QCloseEvent* aEvent) override;
  void reject() override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void ShowState();
  void ShowMessages();
  bool AskToEndTransaction();
  std::unique_ptr<TSqlConsole> fConsole;
  TDataSource* fSource = nullptr;
};

// The modal opener: refuses with kConsolaSqlInterzisa when the role may not.
int OpenExecuteSQL(QWidget* aParent);

}  // namespace bovaris
