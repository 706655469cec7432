// A 5,000-line workbook of the animal template through the animal import
// wizard (preview: read, header check, per-line checks and verdicts; then
// the import, one transaction per line, with its log), against reading the
// same workbook with TXLSFile and calling the same InsertImportAnimal bare,
// one transaction per line. Every round of each way imports a workbook of
// new codes, so both ways insert 5,000 animals per round. Interleaved
// rounds, median ratio; BOVARIS_IMPORT_BENCH_LINES and _ROUNDS change the
// size and the number of rounds.
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "core/database/ib_obj_components.h"
#include "core/text/types.h"
#include "desktop/animals/imports/import_wizard.h"
#include "desktop/herd_data/events/dm_events.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/exchange/imports.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/exchange/utilities_excel.h"
#include "desktop/widgets/date_text.h"

namespace bovaris::bench {
namespace {

constexpr int kOwners = 5;
constexpr const char* kDateOrder = "ZZ.LL.AAAA";

int Lines() {
  const char* v = std::getenv("BOVARIS_IMPORT_BENCH_LINES");
  return v ? std::atoi(v) : 5000;
}
int Rounds() {
  const char* v = std::getenv("BOVARIS_IMPORT_BENCH_ROUNDS");
  return v ? std::atoi(v) : 3;
}

// A line's code is the prefix plus its number in six digits, so codes differ between books only as
// long as the prefixes do. Both ways read this file afterwards, so a change of column here has to
// be followed in ImportBare.
void WriteBook(const std::string& aFile, const std::string& aPrefix, int aLines) {
  lxw_workbook* book = workbook_new(aFile.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Import");
  const char* header[] = {
      "CODANIMAL",       "TIPANIMAL",  "RASA",   "DATA NASTERII", "NUME ANIMAL", "COD MAMA", "COD TATA",
      "COD EXPLOATATIE", "PROPRIETAR", "ADRESA", "LOCALITATE",    "JUDET",       "ALTE INFO"};
  for (int c = 0; c < 13; ++c)
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), header[c], nullptr);
  const char* kinds[] = {"V", "vd", "VG", "M"};
  for (int i = 1; i <= aLines; ++i) {
    const auto row = static_cast<lxw_row_t>(i);
    const int owner = i % kOwners + 1;
    char code[32], date[16];
    std::snprintf(code, sizeof code, "%s%06d", aPrefix.c_str(), i);
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", i % 28 + 1, i % 12 + 1, 2015 + i % 8);
    const std::string o = std::to_string(owner);
    worksheet_write_string(sheet, row, 0, code, nullptr);
    worksheet_write_string(sheet, row, 1, kinds[i % 4], nullptr);
    worksheet_write_string(sheet, row, 2, "Holstein", nullptr);
    worksheet_write_string(sheet, row, 3, date, nullptr);
    worksheet_write_string(sheet, row, 4, ("N" + std::to_string(i)).c_str(), nullptr);
    // Columns 5 and 6 are skipped, so no line names a mother or a father, and column 12 is left
    // unwritten as well.
    worksheet_write_string(sheet, row, 7, ("RO" + o).c_str(), nullptr);
    worksheet_write_string(sheet, row, 8, ("Ferma " + o).c_str(), nullptr);
    worksheet_write_string(sheet, row, 9, ("Strada " + o).c_str(), nullptr);
    worksheet_write_string(sheet, row, 10, ("Localitatea " + o).c_str(), nullptr);
    worksheet_write_string(sheet, row, 11, ("Judetul " + o).c_str(), nullptr);
  }
  // The library writes the file when the book is closed, so this is where a bad path or a full
  // disk shows.
  if (workbook_close(book) != LXW_NO_ERROR) throw std::runtime_error("the workbook was not written");
}

// The bare way's message boxes: a failed line is an error of the benchmark.
class TFailOnError : public IMessageBoxes {
 public:
  int ShowConfirmMessage(const std::string&) override { return 7; }
  void ShowInfoMessage(const std::string&) override {}
  void ShowWarningMessage(const std::string&) override {}
  void ShowErrorMessage(const std::string& aText) override { throw std::runtime_error(aText); }
  void ShowPlainMessage(const std::string&) override {}
  void WriteDebugLogFile(const std::string&) override {}
  void WriteErrorLogFile(const std::string&) override {}
};

// Reading the workbook is part of what is timed, as it is in ImportByWizard. The count returned is
// of lines handed to InsertImportAnimal without an exception, and Run compares it with the lines
// written.
int ImportBare(TIB_Connection& aConnection, const std::string& aFile) {
  TXLSFile file;
  OpenExcelFile(file, aFile);
  TdmEventsImportHooks hooks(DmEvents());
  TFailOnError errors;
  TImports imports(hooks, &errors, Session().IDOperatorAUTH());
  TIB_Transaction tr(&aConnection);
  int count = 0;
  // Row 0 is the header and RowCount includes it, so a book of 5,000 lines runs r from 1 to 5,000.
  for (int r = 1; r < file.RowCount(0); ++r) {
    TInsertAnimalRecord rec;
    ClearInsertAnimalRecord(rec);
    auto cell = [&](int c) { return file.Cell(0, r, c); };
    rec.CodAnimal = Trim(cell(0));
    rec.TypeOfString = Trim(cell(1));
    rec.Rasa = cell(2);
    rec.DataNasterii = StrToDateByFormat(Trim(cell(3)), kDateOrder);
    rec.NumeAnimal = cell(4);
    rec.CodMama = Trim(cell(5));
    rec.CodTata = Trim(cell(6));
    rec.CodExploatatie = cell(7);
    rec.Proprietar = cell(8);
    rec.Adresa = cell(9);
    rec.Localitate = cell(10);
    rec.Judet = cell(11);
    rec.OtherInfo = cell(12);
    // Works on the filled record, so it must follow the copying: the sheet's type texts, such as
    // "vd", are in TypeOfString by now.
    NormalizeTypeOfAnimalImport(rec);
    // As the wizard writes a line: its own transaction, committed keeping
    // the context.
    if (!tr.InTransaction()) tr.StartTransaction();
    imports.InsertImportAnimal(tr, rec);
    tr.CommitRetaining();
    ++count;
  }
  // The last CommitRetaining leaves its context open, and this commit ends it. For a book without
  // lines nothing was started and it is skipped.
  if (tr.InTransaction()) tr.Commit();
  return count;
}

int ImportByWizard(TIB_Connection& aConnection, const std::string& aFile) {
  auto wizard = CreateImportWizard("TfrmImportAnimale");
  // Has to be set before Load, which already checks the lines.
  wizard->dateOrder = kDateOrder;
  TXLSFile file;
  OpenExcelFile(file, aFile);
  const std::string warning = wizard->Load(file);
  if (!warning.empty()) throw std::runtime_error(warning);
  // One refused line would leave the wizard with fewer animals to insert than the bare way, so the
  // run stops instead of giving a ratio of unequal work.
  if (wizard->Refused() != 0) throw std::runtime_error("the preview refused lines: " + wizard->TotalsText());
  TIB_Transaction tr(&aConnection);
  wizard->Import(tr);
  // Searching backwards from position 0 can match only at the start, so this asks whether the last
  // log line begins with the word; earlier log lines are not looked at.
  if (!wizard->Log().empty() && wizard->Log().back().rfind("Eroare", 0) == 0)
    throw std::runtime_error(wizard->Log().back());
  return wizard->Count();
}

// The herd benchmarks' module set-up, with the database's forced writes off
// before anything attaches: a flush per line's commit is the same in both
// ways and, on a shared machine, only blurs the comparison.
class TAsyncModule {
 public:
  // The order matters: the environment first, as the Firebird client reads it, then the database
  // file, then gfix, which needs that file, and the module last, so that it attaches with the new
  // write mode.
  TAsyncModule() : fRoot("herd_import_wizard") {
    ::setenv("FIREBIRD", BOVARIS_BENCH_FIREBIRD_ROOT, 1);
    ::setenv("BOVARIS_DATA_ROOT", (fRoot.Path() + "/data").c_str(), 1);
    ::setenv("BOVARIS_CONFIG_DIR", (fRoot.Path() + "/config").c_str(), 1);
    TLOG& log = TLOG::GetInstance();
    log.SetupPROGRAM_INFO("Bovaris 8", "8.0.0.0", 1);
    if (!log.IsInitialized()) log.Setup(20);
    TFIREBIRD_DB_CONN::GetInstance().Setup(fRoot.Path() + "/config/Bovaris8.ini");
    fDatabase = testing::FreshFarmDatabase(fRoot.Path());
    const std::string gfix = "gfix -write async '" + fDatabase + "' -user SYSDBA -password masterkey";
    if (std::system(gfix.c_str()) != 0) throw std::runtime_error("gfix failed");
    fShell = std::make_unique<testing::TShellDoubles>();
    fShell->options.databasePath = fDatabase;
    fModule = std::make_unique<TdmMain>();
    dmMain = fModule.get();
    fModule->Setup();
    if (!fModule->IsConnectedOk) throw std::runtime_error("the data module did not connect");
  }
  // The module goes while the global still points to it, and only then is the pointer cleared.
  // Members are destroyed in reverse order, so the shell and the directory with the database
  // outlast the module.
  ~TAsyncModule() {
    fModule.reset();
    dmMain = nullptr;
  }
  TdmMain& Module() { return *fModule; }

 private:
  testing::TempDir fRoot;
  std::string fDatabase;
  std::unique_ptr<testing::TShellDoubles> fShell;
  std::unique_ptr<TdmMain> fModule;
};

int Run() {
  TAsyncModule bench;
  TIB_Connection& db = bench.Module().dbSource();
  {
    TIB_Transaction tr(&db);
    TIB_Query q;
    q.SetIB_Connection(&db);
    q.SetIB_Transaction(&tr);
    // Each workbook line names the breed Holstein, so its row is committed before the first
    // import.
    q.SQL().SetText(
        "INSERT INTO RASE (ID, DENUMIRE, COD_RASA, SIMBOL_RASA, IDGLOBAL) VALUES "
        "(900, 'Holstein', '010', 'HF', 'r900')");
    tr.StartTransaction();
    q.ExecSQL();
    tr.Commit();
  }
  const int lines = Lines();
  const int rounds = Rounds();
  testing::TempDir dir("herd_import_wizard_books");
  int book = 0;
  // Both ways share the counter, so no prefix comes twice: a first call for "B" gives codes such
  // as ROB1-000001, the next for "W" ROW2-000001. The book is written here, outside the timed
  // part.
  auto next = [&](const char* aWay) {
    const std::string prefix = std::string("RO") + aWay + std::to_string(++book) + "-";
    const std::string file = dir.Path() + "/" + prefix + ".xlsx";
    WriteBook(file, prefix, lines);
    return file;
  };
  auto bare = [&] {
    const std::string file = next("B");
    int count = 0;
    const double s = TimeOnce([&] { count = ImportBare(db, file); });
    if (count != lines) throw std::runtime_error("the bare way imported " + std::to_string(count));
    return s;
  };
  auto ours = [&] {
    const std::string file = next("W");
    int count = 0;
    const double s = TimeOnce([&] { count = ImportByWizard(db, file); });
    if (count != lines) throw std::runtime_error("the wizard imported " + std::to_string(count));
    return s;
  };
  std::printf("%d lines per workbook, %d rounds\n", lines, rounds);
  const TInterleaved result = RunInterleavedTimed(0, rounds, bare, ours);
  return PrintInterleaved("import_wizard_animals", result);
}

}  // namespace
}  // namespace bovaris::bench

int main() {
  try {
    return bovaris::bench::Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
