// A management list window base over the 20,000 exit lines of the generated
// management database, read through the remote-database driver from the
// local test server until its first screen is painted, against a bare
// remote fetch of the same 20,000 rows (query and fetch requests, pages as
// the driver asks them). Prints "ratio management_list X.XX" (window / bare)
// and, for reference, the bare fetch of the first page alone.
#include <QApplication>
#include <cstdio>

#include "bench/bench_support.h"
#include "bench/management_generator.h"
#include "core/testing/remote_db_test_server.h"
#include "db/fresh_farm_db.h"
#include "desktop/management/declarations/management_declarations.h"
#include "desktop/management/edit/hbdb_modify.h"
#include "desktop/management/lists/hbdb_lists.h"

namespace bovaris::bench {
namespace {

constexpr const char* kToken = "bench-token";
constexpr const char* kSQL =
    "SELECT I.ID, I.IDIESIRE, I.NAME, I.QTY, I.SALE_TOTAL_VALUE_WITH_VAT, I.ACQ_TOTAL_VALUE_NO_VAT,"
    " I.ACQ_TOTAL_VALUE_WITH_VAT FROM MANAGEMENT_IESIRI_ITEMS I ORDER BY I.ID";

class TExitLinesList : public TfrmHBDB_DataAware {
 public:
  TExitLinesList() {
    setObjectName(QStringLiteral("frmBenchExitLines"));
    grid = new TDBGrid(dsMain, pClient);
    SetupReadOnlyGridView(grid);
    clientLayout->addWidget(grid);
  }
  std::unique_ptr<TfrmHBDB_CustomModify> CreateModifyForm() override { return nullptr; }
  void SetSQLQuery() override {
    qMain().Close();
    qMain().SQL().SetText(kSQL);
    qMain().Open();
  }
  TDBGrid* grid;
};

}  // namespace
}  // namespace bovaris::bench

int main(int argc, char** argv) {
  using namespace bovaris;
  using namespace bovaris::bench;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("FIREBIRD", BOVARIS_BENCH_FIREBIRD_ROOT, 1);
  QApplication app(argc, argv);
  testing::TempDir dir("bovaris_mg_list_");
  ::setenv("BOVARIS_DATA_ROOT", dir.File("data").c_str(), 1);
  const std::string file = testing::FreshFarmDatabase(dir.Path());
  GenerateManagement(file);

  RegisterRemoteDatabaseDrivers();
  testing::TRemoteDBTestServer server(file, kToken);
  server.Start();
  TRemoteDBDatabase remote;
  remote.SetServerAddress(server.Address());
  remote.SetToken(kToken);
  remote.Connect();
  ManagementRemoteDB = &remote;

  int firstRows = 0, bareRows = 0, pageRows = 0;
  const auto fetchAll = [&] {
    TJSONValue page = remote.Request(
        "query", TJSONValue{{"sql", kSQL}, {"params", TJSONValue::object()}, {"maxRows", remote.PageRows()}});
    int rows = static_cast<int>(page["rows"].size());
    while (!page["cursor"].is_null()) {
      page = remote.Request("fetch", TJSONValue{{"cursor", page["cursor"]}, {"maxRows", remote.PageRows()}});
      rows += static_cast<int>(page["rows"].size());
    }
    return rows;
  };
  const TInterleaved firstPage = RunInterleaved(
      1, 5,
      [&] {
        const TJSONValue page = remote.Request(
            "query",
            TJSONValue{{"sql", kSQL}, {"params", TJSONValue::object()}, {"maxRows", remote.PageRows()}});
        pageRows = static_cast<int>(page["rows"].size());
        if (!page["cursor"].is_null()) remote.Request("close", TJSONValue{{"cursor", page["cursor"]}});
      },
      [&] {});
  const TInterleaved r = RunInterleaved(
      2, 9, [&] { bareRows = fetchAll(); },
      [&] {
        TExitLinesList w;
        w.resize(1200, 800);
        w.Setup();
        w.show();
        QApplication::processEvents();
        firstRows = w.grid->Model()->rowCount();
      });
  std::fprintf(stderr, "first screen: %d rows in the grid's model; bare fetch: %d rows\n", firstRows,
               bareRows);
  std::printf("bare first page (%d rows): %.2f ms\n", pageRows, firstPage.MedianBare() * 1e3);
  return PrintInterleaved("management_list", r);
}
