// The spreadsheet import wizards: loading, verdicts, the line-by-line import
// and its log, over workbooks written by python (.xlsx and .xls).
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <cstdlib>
#include <fstream>

#include "core/database/ib_obj_components.h"
#include "desktop/animals/imports/frm_import_wizard.h"
#include "desktop/animals/imports/import_wizard.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/animals/tests/animals_fixture.h"
#include "desktop/widgets/program_style.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/shell/main_window/main_actions.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/shell/exchange/utilities_excel.h"

namespace bovaris::testing {
namespace {

// A cell "@2024-03-05" is written as a date cell; "" leaves the cell empty.
using TRows = std::vector<std::vector<std::string>>;

// Builds a single-quoted Python literal. A backslash or a quote inside the text gets a backslash
// before it, so a'b becomes 'a\'b' and cannot end the literal early. The text must be on one line:
// a line break is copied as it stands, and this kind of literal cannot span lines.
std::string PyText(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// Turns the rows into a Python list literal, puts it into a small script beside the workbook and
// runs that script. The ending of the file name picks the writer: .xls goes to xlwt, anything else
// to openpyxl. A row given as {} becomes an empty list that enumerate still counts, so it leaves a
// gap in the sheet and the rows after it keep their positions.
void WriteBook(const std::string& aFile, const TRows& aRows) {
  std::string rows = "[";
  for (const auto& r : aRows) {
    rows += "[";
    // Python allows a comma after the last element, so no case is needed for the end of a row or
    // of the list.
    for (const auto& c : r) rows += PyText(c) + ",";
    rows += "],";
  }
  rows += "]";
  const std::string script = aFile + ".py";
  // The stream is a temporary that dies at the end of this statement. The script is therefore
  // flushed and closed before python is started on it; a named stream still open at that point
  // could leave it half written.
  std::ofstream(script) << "import datetime, sys\n"
                           "rows = " << rows << "\n"
                           "path = " << PyText(aFile) << "\n"
                           "def val(v):\n"
                           "    return datetime.date.fromisoformat(v[1:]) if v.startswith('@') else v\n"
                           "if path.endswith('.xls'):\n"
                           "    import xlwt\n"
                           "    wb = xlwt.Workbook(); ws = wb.add_sheet('Import')\n"
                           "    ds = xlwt.easyxf(num_format_str='DD.MM.YYYY')\n"
                           "    for r, row in enumerate(rows):\n"
                           "        for c, v in enumerate(row):\n"
                           "            if v == '': continue\n"
                           "            if v.startswith('@'): ws.write(r, c, val(v), ds)\n"
                           "            else: ws.write(r, c, v)\n"
                           "    wb.save(path)\n"
                           "else:\n"
                           "    import openpyxl\n"
                           "    wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Import'\n"
                           "    for r, row in enumerate(rows):\n"
                           "        for c, v in enumerate(row):\n"
                           "            if v != '': ws.cell(row=r + 1, column=c + 1, value=val(v))\n"
                           "    wb.save(path)\n";
  // ASSERT_EQ leaves just this function, which is why it returns void. A script that fails marks
  // the test as failed, but Book still returns the path and the test goes on. The quotes around
  // the path allow spaces in it, but not a single quote.
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "'").c_str()), 0);
}

// The shared ground of the tests: Book writes a workbook, Loaded puts it through a wizard's
// preview, Run imports it, and Text or QueryInt read back what reached the database.
class ImportWizards : public AnimalsFixture {
 protected:
  // The base fixture is set up first, since its helpers do the inserts. The tests count on these
  // ids: animal 1 is RO3879, animal 2 is RO4000 and out of the register, animal 3 is the bull
  // RO5000. Codes such as RO9999 are left out on purpose, to stand for unknown animals.
  void SetUp() override {
    AnimalsFixture::SetUp();
    Owner(10, "Ferma Deal", "RO100");
    Animal(1, 10, 1, "3879");
    Animal(2, 10, 1, "4000", ", DATASTERGERE", ", '2024-01-01'");  // out of the register
    Animal(3, 10, 4, "5000");                                       // a bull
    Exec("INSERT INTO RASE (ID, DENUMIRE, COD_RASA, SIMBOL_RASA, IDGLOBAL) VALUES (900, 'Holstein', '010', "
         "'HF', 'r900')");
  }
  // Writes the workbook into the test's temporary folder and returns its full path. A name used
  // again overwrites the earlier workbook, and a test can reopen one later through dir.File with
  // the same name.
  std::string Book(const std::string& aName, const TRows& aRows) {
    const std::string file = dir.File(aName);
    WriteBook(file, aRows);
    return file;
  }
  // Creates the wizard by its window class name and takes it as far as the preview, without the
  // window. The warning from Load comes back through aWarning; when no pointer is given it is
  // dropped, and a refused file then shows up in the later checks on cells or totals.
  std::unique_ptr<TImportWizard> Loaded(const std::string& aClass, const std::string& aFile,
                                        std::string* aWarning = nullptr,
                                        const std::function<void(TImportWizard&)>& aBefore = {}) {
    auto w = CreateImportWizard(aClass);
    const auto orders = w->DateOrders();
    // A wizard may offer no date orders, and then its dateOrder is left alone. Otherwise the first
    // one offered is the default here.
    if (!orders.empty()) w->dateOrder = orders.front();
    // This runs after the default date order, so that it can replace it, and before Load, because
    // the verdicts given while loading depend on the date order, the kind of event and the
    // options.
    if (aBefore) aBefore(*w);
    // The workbook object ends with this function, so the tests afterwards work on what the wizard
    // kept from it.
    TXLSFile file;
    OpenExcelFile(file, aFile);
    const std::string warning = w->Load(file);
    if (aWarning) *aWarning = warning;
    return w;
  }
  // Hands Import a transaction of its own for this run and returns the closing message. Nothing is
  // committed here; an exception from Import passes through to the test, and the transaction
  // object goes with it.
  std::string Run(TImportWizard& w) {
    TIB_Transaction t(&dmMain->dbSource());
    return w.Import(t);
  }
  // Returns the first field of the first row as text. No row gives "", the same as an empty value,
  // so a test that expects "" cannot tell the two apart.
  std::string Text(const std::string& aSQL) {
    TModuleQuery m(*module, aSQL);
    m.q.Open();
    std::string v = m.q.Eof() ? "" : m.q.Fields()[0].AsString();
    m.q.Close();
    m.tr.Commit();
    return v;
  }
  // Ends every log line with a line feed, the last one too, so a comparison with the whole log
  // must end in \n. An entry can hold a \r\n of its own, as the database errors do.
  static std::string Joined(const std::vector<std::string>& aLines) {
    std::string out;
    for (const auto& l : aLines) out += l + "\n";
    return out;
  }
  TempDir dir{"animals_imports"};
};

// Three things are checked in turn: the header row, the end of the data at the first empty row,
// and a sheet with nothing in it.
TEST_F(ImportWizards, HeaderCheckAndTheFirstEmptyRowEndsReading) {
  // A lower-case header passes; a wrong column is named by its ordinal.
  struct Case {
    std::vector<std::string> header;
    std::string warning;
  };
  for (const Case& c : {Case{{"matricol", "codanimal", "data", "info"}, ""},
                        Case{{"COD", "CODANIMAL", "DATA", "INFO"}, "Prima Coloana trebuie sa contina campul MATRICOL!"},
                        Case{{"MATRICOL", "CODANIMAL", "DATA", "NOTE"},
                             "A patra Coloana trebuie sa contina campul INFO!"}}) {
    std::string warning;
    // The same file name serves all three cases; each pass writes the workbook anew before loading
    // it.
    auto w = Loaded("TfrmImportInfoLibere", Book("h.xlsx", {c.header, {"3879", "", "01.02.2024", "x"}}), &warning);
    EXPECT_EQ(warning, c.warning);
    // The row count includes the header, so a header and one line give 2. A refused file keeps no
    // rows at all.
    EXPECT_EQ(w->RowCount(), c.warning.empty() ? 2 : 0);
  }
  // 10 lines, an empty row and 5 more: 10 are read and imported.
  TRows rows = {{"MATRICOL", "CODANIMAL", "DATA", "INFO"}};
  for (int i = 1; i <= 10; ++i) rows.push_back({"3879", "", "01.02.2024", "nota " + std::to_string(i)});
  // An empty row in the middle. The five lines after it are valid and carry the text "dupa", so
  // they would raise the total to 15 and show in the last count if reading went on.
  rows.push_back({});
  for (int i = 1; i <= 5; ++i) rows.push_back({"3879", "", "01.02.2024", "dupa " + std::to_string(i)});
  auto w = Loaded("TfrmImportInfoLibere", Book("lines.xlsx", rows));
  EXPECT_EQ(w->TotalsText(), "Total linii:10, linii cu errori:0");
  EXPECT_EQ(Run(*w), "Operatie incheiata.\r\nS-au efectuat 10 adaugari in baza de date.");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM INFOLIBERE WHERE IDANIMAL = 1"), 10);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM INFOLIBERE WHERE INFO STARTING WITH 'dupa'"), 0);
  // An empty sheet.
  std::string warning;
  // With no header to compare, the message is about the file as a whole and names no column.
  Loaded("TfrmImportInfoLibere", Book("empty.xlsx", {}), &warning);
  EXPECT_EQ(warning, "Fisierul nu contine informatii valide!");
}

// One line for each way a note can pass or fail: found by matricol, found by code, unknown animal,
// impossible date, animal out of the register.
TEST_F(ImportWizards, FreeNotesVerdicts) {
  auto w = Loaded("TfrmImportInfoLibere", Book("notes.xlsx", {{"MATRICOL", "CODANIMAL", "DATA", "INFO"},
                                                              {"3879", "", "05.03.2024", "by matricol"},
                                                              {"", "RO3879", "06.03.2024", "by code"},
                                                              {"9999", "RO9999", "05.03.2024", "unknown"},
                                                              {"3879", "", "31.02.2024", "no such day"},
                                                              {"4000", "", "05.03.2024", "inactive"}}));
  struct Row {
    int row;
    const char* verdict;
  };
  // The verdict stands in column 5: column 0 is the line mark and columns 1 to 4 hold the file's
  // data. Row 0 is the header, so the row number is also the number of the line.
  for (const Row r : {Row{1, "Ok"}, Row{2, "Ok"}, Row{3, "NOT OK"}, Row{4, "NOT OK"}, Row{5, "NOT OK"}})
    EXPECT_EQ(w->Cell(r.row, 5), r.verdict) << r.row;
  EXPECT_EQ(w->Mark(3), TLineMark::Red);
  EXPECT_EQ(w->TotalsText(), "Total linii:5, linii cu errori:3");
  Run(*w);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM INFOLIBERE"), 2);
  // Importing again (back to the preview and forward) writes them twice.
  Run(*w);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM INFOLIBERE"), 4);
}

// The order is month first throughout. A date cell for 5 March must stay 5 March; had it been
// turned into the text 05.03.2024 and read again by that order, it would have become 3 May.
TEST_F(ImportWizards, DateCellsAreTheirDateWhateverTheOrder) {
  for (const std::string name : {"dates.xlsx", "dates.xls"}) {
    SCOPED_TRACE(name);
    // Clears the row of the pass before, because Text reads the first row it gets, whichever file
    // that came from.
    Exec("DELETE FROM INFOLIBERE");
    auto w = Loaded("TfrmImportInfoLibere",
                    Book(name, {{"MATRICOL", "CODANIMAL", "DATA", "INFO"}, {"3879", "", "@2024-03-05", "cell"}}),
                    nullptr, [](TImportWizard& x) { x.dateOrder = "LL.ZZ.AAAA"; });
    EXPECT_EQ(w->Cell(1, 5), "Ok");
    Run(*w);
    EXPECT_EQ(Text("SELECT CAST(DATAEVENIMENT AS DATE) FROM INFOLIBERE"), "05.03.2024");
  }
  // A date written as text follows the order chosen.
  auto w = Loaded("TfrmImportInfoLibere",
                  Book("text.xls", {{"MATRICOL", "CODANIMAL", "DATA", "INFO"}, {"3879", "", "03.05.2024", "t"}}),
                  nullptr, [](TImportWizard& x) { x.dateOrder = "LL.ZZ.AAAA"; });
  Exec("DELETE FROM INFOLIBERE");
  Run(*w);
  // Month first, 03.05.2024 is 5 March. Day first it would have been 3 May, so this result shows
  // that the order was applied.
  EXPECT_EQ(Text("SELECT CAST(DATAEVENIMENT AS DATE) FROM INFOLIBERE"), "05.03.2024");
}

// Thirteen columns, which puts the verdict of this wizard in column 14, after the line mark in
// column 0. AnimalLine must give its values in the same order.
const std::vector<std::string> kAnimalHeader = {"CODANIMAL", "TIPANIMAL", "RASA",       "DATA NASTERII", "NUME ANIMAL",
                                                "COD MAMA",  "COD TATA",  "COD EXPLOATATIE", "PROPRIETAR", "ADRESA",
                                                "LOCALITATE", "JUDET",    "ALTE INFO"};

// A full line for the header above, with the columns that matter to a test as parameters. The
// holding and the owner are those of the fixture's owner 10, and the animal's name is its code
// with an N in front.
std::vector<std::string> AnimalLine(const std::string& aCod, const std::string& aTip, const std::string& aRasa,
                                    const std::string& aMama = "", const std::string& aTata = "") {
  return {aCod, aTip, aRasa, "01.02.2023", "N" + aCod, aMama, aTata, "RO100", "Ferma Deal", "Str 1", "Dej",
          "Cluj", ""};
}

// The preview and the import judge a line separately, and this test holds lines that fail in the
// one, in the other, or in neither.
TEST_F(ImportWizards, AnimalsVerdictsAndTheLineLog) {
  auto w = Loaded("TfrmImportAnimale", Book("animals.xlsx", {kAnimalHeader, AnimalLine("RO7001", "vd", "Holstein"),
                                                             AnimalLine("RO7002", "X", "Holstein"),
                                                             AnimalLine("RO7003", "V", "Necunoscuta"),
                                                             AnimalLine("RO4000", "V", "Holstein"),
                                                             AnimalLine("RO7005", "M", "Holstein")}));
  struct Row {
    int row;
    const char* verdict;
    TLineMark mark;
  };
  for (const Row r : {Row{1, "Ok", TLineMark::None}, Row{2, "NOT OK", TLineMark::Red}, Row{3, "Ok", TLineMark::None},
                      Row{4, "Deja Exista", TLineMark::Yellow}, Row{5, "Ok", TLineMark::None}}) {
    EXPECT_EQ(w->Cell(r.row, 14), r.verdict) << r.row;
    EXPECT_EQ(w->Mark(r.row), r.mark) << r.row;
  }
  // The preview shows a short title of its own in place of the file's TIPANIMAL.
  EXPECT_EQ(w->Cell(0, 2), "T A");
  EXPECT_EQ(w->TotalsText(), "Total linii:5, linii cu errori:2");
  EXPECT_EQ(Run(*w), "Operatie incheiata.\r\nS-au efectuat 2 adaugari in baza de date.");
  const std::string log = Joined(w->Log());
  EXPECT_NE(log.find("Procesare linie 1 - Ok [Cod: RO7001]"), std::string::npos) << log;
  // A database error on line 3 is logged and the run goes on.
  EXPECT_NE(log.find("Eroare la linia 3.\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Nu exista rasa Necunoscuta in nomeclator"), std::string::npos) << log;
  EXPECT_NE(log.find("Procesare linie 5 - Ok [Cod: RO7005]"), std::string::npos) << log;
  EXPECT_EQ(Text("SELECT TYPEOF FROM ANIMALE WHERE COD_ANIMAL = 'RO7001'"), "2");  // "vd" became "VD"
  EXPECT_EQ(Text("SELECT RASA_DENUMIRE FROM ANIMALE WHERE COD_ANIMAL = 'RO7001'"), "Holstein");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE COD_ANIMAL IN ('RO7002', 'RO7003')"), 0);
  // The existing RO4000 is left as the one row it was; the import does not add a second.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE COD_ANIMAL = 'RO4000'"), 1);
}

// A line without the animal's code is refused in the preview, passed over by
// the import and named in the log; the lines around it are imported.
TEST_F(ImportWizards, AnimalLinesWithoutACodeAreNotImported) {
  auto w = Loaded("TfrmImportAnimale", Book("nocode.xlsx", {kAnimalHeader, AnimalLine("RO7101", "V", "Holstein"),
                                                             AnimalLine("", "V", "Holstein"),
                                                             AnimalLine("RO7103", "V", "Holstein")}));
  EXPECT_EQ(w->Cell(2, 14), "NOT OK");
  EXPECT_EQ(w->Mark(2), TLineMark::Red);
  EXPECT_EQ(w->TotalsText(), "Total linii:3, linii cu errori:1");
  EXPECT_EQ(Run(*w), "Operatie incheiata.\r\nS-au efectuat 2 adaugari in baza de date.");
  EXPECT_NE(Joined(w->Log()).find("Eroare linie 2 - [Celula CODANIMAL este goala: animalul nu a fost importat]"),
            std::string::npos)
      << Joined(w->Log());
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE COD_ANIMAL IS NULL OR TRIM(COD_ANIMAL) = ''"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE COD_ANIMAL IN ('RO7101', 'RO7103')"), 2);

  // The national register's export the same.
  auto snia = Loaded("TfrmImportAnimaleSNIA",
                     Book("snia_nocode.xlsx", {{"Lista animale exploatatie RO100"},
                                               {"Holstein", "", "2023-02-01", "F", "", "Ferma Deal", "RO100"},
                                               {"Holstein", "RO8101", "2023-02-01", "F", "", "Ferma Deal", "RO100"}}),
                     nullptr, [](TImportWizard& x) { x.dateOrder = "YYYY-MM-DD"; });
  // An assertion, since the checks below read cells of these rows.
  ASSERT_EQ(snia->RowCount(), 3);
  EXPECT_EQ(snia->Cell(1, 10), "NOT OK");
  EXPECT_EQ(Run(*snia), "Operatie incheiata.\r\nS-au efectuat 1 adaugari in baza de date.");
  EXPECT_NE(Joined(snia->Log()).find("Eroare linie 1 - [Celula CROTALIE este goala"), std::string::npos)
      << Joined(snia->Log());
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE COD_ANIMAL IS NULL OR TRIM(COD_ANIMAL) = ''"), 0);
}

// The program ending during an import: the run stops between two lines, the
// lines before are whole, the log says where it stopped; the open register
// shows the animals imported.
TEST_F(ImportWizards, AnImportStopsBetweenLinesWhenTheProgramEnds) {
  TRows rows = {kAnimalHeader};
  for (int i = 1; i <= 6; ++i) rows.push_back(AnimalLine("RO72" + std::to_string(i), "V", "Holstein"));
  const std::string file = Book("stop.xlsx", rows);
  // The register is opened for owner 10, the owner whose holding AnimalLine puts on every line, so
  // the new animals belong in its list.
  Session().Update([](TSessionValues& v) { v.idProprietar = 10; });
  std::string error;
  auto* animale = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
  ASSERT_NE(animale, nullptr) << error;
  const int listed = animale->Data().qMain.RecordCount();
  std::string log;
  // The handler is set before Open, because Open runs the dialog modally and comes back when the
  // dialog is closed.
  AnswerDialogs([&](QDialog& d) {
    auto& w = dynamic_cast<TfrmImportWizard&>(d);
    w.edFilePath->setText(QString::fromStdString(file));
    // The first step forward loads the preview. It is done before the timer is set, so that the
    // stop cannot arrive while the file is still being read.
    w.btnFwdClick();
    // The end of the program arrives while the lines are imported.
    QTimer::singleShot(0, [this] { shell->application.Terminate(); });
    w.btnFwdClick();
    log = w.mDebugOperatii->toPlainText().toStdString();
    return 1;
  });
  ModalOpeners().Open("TfrmImportAnimale");
  const int imported = QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE COD_ANIMAL STARTING WITH 'RO72'");
  // At least one line must be in and at least one left out; all six would mean that the stop was
  // not noticed.
  EXPECT_GE(imported, 1);
  EXPECT_LT(imported, 6);
  // The log names the lines not imported. With two imported it must say 3 - 6.
  EXPECT_NE(log.find("Import oprit la inchiderea programului: liniile " + std::to_string(imported + 1) + " - 6"),
            std::string::npos)
      << log;
  // The register's refresh may still be waiting in the event queue, so the queue is emptied before
  // the records are counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(animale->Data().qMain.RecordCount(), listed + imported);
  // The window came from the factory straight to the test, which has to delete it.
  delete animale;
}

// The first option makes this wizard set the parents of animals that already exist, in place of
// adding new ones. The existing RO3879 is therefore processed and no addition is counted.
TEST_F(ImportWizards, ParentsOnlyLinksTheParentsFound) {
  auto w = Loaded("TfrmImportAnimale",
                  Book("parents.xlsx", {kAnimalHeader, AnimalLine("RO3879", "V", "Holstein", "RO4000", "RO9999")}),
                  nullptr, [](TImportWizard& x) { *x.Options().front().value = true; });
  EXPECT_EQ(Run(*w), "Operatie incheiata.\r\nS-au efectuat 0 adaugari in baza de date.");
  // The log names both parents it looked for and does not say which was found; the two queries
  // below show that.
  EXPECT_EQ(Joined(w->Log()),
            "Procesare linie 1 [Cod: RO3879]\n     Procesare mama [COD RO4000] pentru Animal RO3879\n"
            "     Procesare tata [COD RO9999] pentru Animal RO3879\n");
  // The mother is linked although RO4000 is out of the register. RO9999 does not exist, so the
  // father stays empty.
  EXPECT_EQ(Text("SELECT COD_ANIMAL_MAMA FROM ANIMALE WHERE ID = 1"), "RO4000");
  EXPECT_EQ(Text("SELECT COALESCE(COD_ANIMAL_TATA, '') FROM ANIMALE WHERE ID = 1"), "");

  // The parents-update wizard: an absent mother, an existing father sets only the father and counts.
  auto p = Loaded("TfrmImportUpdateAnimaleParents",
                  Book("upd.xls", {{"CODANIMAL", "COD MAMA", "COD TATA"},
                                   {"RO4000", "RO9999", "RO5000"},
                                   {"RO3879", "", ""},
                                   {"RO1111", "RO4000", ""}}));
  // Each parent has a verdict of its own, the mother in column 5 and the father in column 6.
  EXPECT_EQ(p->Cell(1, 5), "Nu Exista");
  EXPECT_EQ(p->Cell(1, 6), "Ok");
  EXPECT_EQ(p->TotalsText(), "Total linii:3, linii cu errori:1");
  EXPECT_EQ(Run(*p), "Operatie incheiata.\r\nS-au efectuat 1 actualizari in baza de date.");
  EXPECT_EQ(Text("SELECT COD_ANIMAL_TATA FROM ANIMALE WHERE ID = 2"), "RO5000");
  const std::string log = Joined(p->Log());
  EXPECT_NE(log.find("Procesare linie 2 [Cod: RO3879]"), std::string::npos);
  EXPECT_NE(log.find("Eroare linie 3 - [Nu exista Cod: RO1111]"), std::string::npos);
}

// An empty row and a title stand before the data here. The empty row at the top does not end the
// reading, as one between lines does in the other test.
TEST_F(ImportWizards, NationalRegisterSkipsItsTitleRow) {
  auto w = Loaded("TfrmImportAnimaleSNIA",
                  Book("snia.xlsx", {{},
                                     {"Lista animale exploatatie RO100"},
                                     {"Holstein", "RO8001", "2023-02-01", "F", "", "Ferma Deal", "RO100"},
                                     {"Holstein", "RO3879", "2023-02-01", "F", "", "Ferma Deal", "RO100"}}),
                  nullptr, [](TImportWizard& x) { x.dateOrder = "YYYY-MM-DD"; });
  // Four sheet rows give three: a first row that holds no animal, and the two animals as rows 1
  // and 2.
  EXPECT_EQ(w->RowCount(), 3);
  // This wizard leaves the verdict of an acceptable line empty, where others write Ok.
  EXPECT_EQ(w->Cell(1, 10), "");
  EXPECT_EQ(w->Cell(2, 10), "Deja Exista");
  EXPECT_EQ(Run(*w), "Operatie incheiata.\r\nS-au efectuat 1 adaugari in baza de date.");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE COD_ANIMAL = 'RO8001'"), 1);
  // Year first is refused with the day-first order.
  auto v = Loaded("TfrmImportAnimaleSNIA", dir.File("snia.xlsx"));
  EXPECT_EQ(v->Cell(1, 10), "NOT OK");
}

// The kind is left at its default for the first file, which is the one that reads matings. Later
// parts set it: 0 for heats, 3 for abortions.
TEST_F(ImportWizards, EventsMatingsTakeTheirColumnsAndTheBull) {
  // The bull needs a row of its own in TAURI that points to animal 3. The mating stores the id of
  // this row, 50, and not the animal's id.
  Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (50, 3, 0, 't50')");
  auto w = Loaded("TfrmImportEvenimenteAnimale",
                  Book("monte.xlsx", {{"CODANIMAL", "DATAMONTEI", "NUMARMONTA", "CG", "NUMETAUR", "CODTAUR", "RASATAUR",
                                       "CODRASATAUR", "SIMBOLRASATAUR"},
                                      {"RO3879", "05.03.2024", "2", "g", "Bull", "RO5000", "", "", ""},
                                      {"RO4000", "05.03.2024", "1", "", "", "", "", "", ""}}));
  // Nine data columns and a hidden one put the verdict in column 11. Its spelling differs from the
  // other wizards, OK and Not Ok, and the comparison is exact.
  EXPECT_EQ(w->Cell(1, 11), "OK");
  EXPECT_EQ(w->Cell(2, 11), "Not Ok");  // out of the register
  EXPECT_EQ(Run(*w), "Operatie incheiata.\r\nS-au efectuat 1 adaugari in baza de date.");
  // Three fields joined in one text: mating number 2, the confirmation g stored as a capital G,
  // and bull 50, found through the code RO5000.
  EXPECT_EQ(Text("SELECT NUMARMONTA || CONFIRMARE_GESTATIE || IDTAUR FROM MONTE WHERE IDANIMAL = 1"), "2G50");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE WHERE IDANIMAL = 2"), 0);
  // A heat file with a mating header.
  std::string warning;
  // Both layouts begin with CODANIMAL, so the first column passes and the second is the one named.
  Loaded("TfrmImportEvenimenteAnimale", dir.File("monte.xlsx"), &warning, [](TImportWizard& x) { x.kind = 0; });
  EXPECT_EQ(warning, "A doua Coloana trebuie sa contina campul DATACALDURII!");
  // Abortions keep the kind trimmed.
  auto a = Loaded("TfrmImportEvenimenteAnimale",
                  Book("avort.xls", {{"CODANIMAL", "DATAAVORT", "MODAVORT"}, {"RO3879", "07.04.2024", "  Usor  "}}),
                  nullptr, [](TImportWizard& x) { x.kind = 3; });
  Run(*a);
  EXPECT_EQ(Text("SELECT MODAVORT FROM AVORTURI WHERE IDANIMAL = 1"), "Usor");
}

// The calving row is written in both cases, and the calf becomes an animal just when the box is
// set. Running the same file again must leave one row of each.
TEST_F(ImportWizards, CalvingsWriteTheRowAndCalvesOnlyWithTheBox) {
  const TRows rows = {{"CODANIMAL", "DATAFATARII", "MODFATARE", "CODANIMALPR1", "MATRICOLPR1", "SEXPR1",
                       "CODANIMALPR2", "MATRICOLPR2", "SEXPR2"},
                      {"RO3879", "10.04.2024", "Usor", "RO9101", "9101", "F", "", "", ""}};
  struct Case {
    bool box;
    int calves;
  };
  // The case without the box must come first. The calvings are cleared between the cases but the
  // animals are not, so a calf from the other case would still be there and spoil the count of 0.
  for (const Case c : {Case{false, 0}, Case{true, 1}}) {
    SCOPED_TRACE(c.box);
    Exec("DELETE FROM FATARI");
    // The workbook is written and loaded anew for the second run, so the repeat is recognised from
    // the database and not from anything the wizard remembers.
    for (int run = 0; run < 2; ++run) {  // a second run adds nothing
      auto w = Loaded("TfrmImportEvenimenteAnimale", Book("fatari.xlsx", rows), nullptr, [&](TImportWizard& x) {
        x.kind = 2;
        *x.Options().front().value = c.box;
      });
      Run(*w);
      // The log is the same on both runs: a calving already present is still reported as Ok.
      EXPECT_EQ(Joined(w->Log()), "Procesare linie 1 - Ok [Cod: RO3879]\n");
    }
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FATARI WHERE IDANIMAL = 1 AND MODFATARE = 'Usor' AND "
                       "COD_ANIMAL_PR1 = 'RO9101'"),
              1);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE COD_ANIMAL = 'RO9101'"), c.calves);
    // A calf carries the breed text of the composition it got from its parents.
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE COD_ANIMAL = 'RO9101' AND RASA_DENUMIRE > ''"), c.calves);
  }
}

// A line whose later insert fails (the calving row, after its calf) leaves
// nothing of itself: the calf goes with the failed line.
TEST_F(ImportWizards, ALineThatFailsAfterItsCalfKeepsNoCalf) {
  // The exception is created first, because the body of the trigger names it.
  Exec("CREATE EXCEPTION E_TEST_FATARE 'Fatare refuzata'");
  Exec("CREATE TRIGGER T_TEST_FATARE FOR FATARI ACTIVE BEFORE INSERT POSITION 20 AS BEGIN "
       "EXCEPTION E_TEST_FATARE; END");
  const TRows rows = {{"CODANIMAL", "DATAFATARII", "MODFATARE", "CODANIMALPR1", "MATRICOLPR1", "SEXPR1",
                       "CODANIMALPR2", "MATRICOLPR2", "SEXPR2"},
                      {"RO3879", "10.04.2024", "Usor", "RO9201", "9201", "F", "", "", ""}};
  auto w = Loaded("TfrmImportEvenimenteAnimale", Book("fatari_refuz.xlsx", rows), nullptr, [&](TImportWizard& x) {
    x.kind = 2;
    *x.Options().front().value = true;
  });
  EXPECT_EQ(Run(*w), "Operatie incheiata.\r\nS-au efectuat 0 adaugari in baza de date.");
  const std::string log = Joined(w->Log());
  EXPECT_NE(log.find("Eroare la linia 1."), std::string::npos) << log;
  EXPECT_NE(log.find("Fatare refuzata"), std::string::npos) << log;
  // The error itself is caught and logged, and Run ends normally. This count is what shows that
  // the calf was taken back.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE COD_ANIMAL = 'RO9201'"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FATARI"), 0);
}

// One file is imported for a morning and for an evening control, then checked at a date with no
// lactation, and at last a second file fails on a number. Control number, date and time are not in
// the workbook; the test gives them.
TEST_F(ImportWizards, MilkControlsMorningEveningAndConversionStop) {
  // The lactation starts on 2024-01-01, so the controls of March 2024 fall into it and the one of
  // March 2023 comes before it.
  Exec("INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, IDGLOBAL) VALUES (70, 1, 1, '2024-01-01', "
       "'l70')");
  const std::vector<std::string> header = {"NR CRT",   "COD ANIMAL", "CANTITATE LAPTE", "COD CUPA",
                                           "GRASIME%", "PROTEINA%",  "CELULEx1000",     "UREE",
                                           "LACTOZA%", "CONDUCTIVIT", "SUBST USC"};
  const std::string file = Book("milk.xlsx", {header,
                                              {"1", "RO3879", "20.5", "C1", "3.9", "3.3", "120", "25", "4.8", "", "12"},
                                              {"2", "RO4000", "18", "C2", "3.9", "3.3", "120", "25", "4.8", "", "12"}});
  struct Case {
    int hour, minute;
    const char* column;
  };
  // The hour of the control chooses the column for the quantity: 7:30 goes to DIMINEATA and 18:00
  // to SEARA.
  for (const Case c : {Case{7, 30, "DIMINEATA"}, Case{18, 0, "SEARA"}}) {
    Exec("DELETE FROM LACTATIEDETAILS");
    auto w = Loaded("TfrmImportControlLactatii", file, nullptr, [&](TImportWizard& x) {
      // Must be set before loading, since the preview already looks for a lactation at this date.
      SetControlLactatie(x, {"7", EncodeDate(2024, 3, 5), EncodeTime(c.hour, c.minute, 0)});
    });
    EXPECT_EQ(w->Cell(1, 13), "OK");
    // RO4000 does have a row, but it is out of the register, and the reason given is the same as
    // for a code that does not exist.
    EXPECT_EQ(w->Cell(2, 13), "Not Ok");
    EXPECT_EQ(w->Reason(2), "Codul Animal nu exista in baza de date!");
    EXPECT_EQ(Run(*w), "Operatie incheiata.\r\nS-au efectuat 1 adaugari in baza de date.");
    // The cast fixes one decimal, so that the text is 20.5 however the column stores the number.
    // The table was cleared at the start of the pass, so there is one row to read.
    EXPECT_EQ(Text(std::string("SELECT CAST(") + c.column + " AS NUMERIC(18,1)) FROM LACTATIEDETAILS"), "20.5");
  }
  // No lactation at the date; the matricol box finds the cow by its short code.
  auto none = Loaded("TfrmImportControlLactatii", file, nullptr, [](TImportWizard& x) {
    SetControlLactatie(x, {"8", EncodeDate(2023, 3, 5), EncodeTime(8, 0, 0)});
  });
  EXPECT_EQ(none->Reason(1), "Nu exista o lactatie valida la data controlului!");
  std::vector<std::string> byMatricol = header;
  // With the matricol option the second column must carry this title and hold the short number,
  // here 3879 in place of RO3879.
  byMatricol[1] = "NR MATRICOL";
  auto m = Loaded("TfrmImportControlLactatii",
                  Book("matricol.xlsx", {byMatricol, {"1", "3879", "3,5", "C1", "3.9", "3.3", "120", "25", "", "", "12"}}),
                  nullptr, [](TImportWizard& x) {
                    *x.Options().front().value = true;
                    SetControlLactatie(x, {"9", EncodeDate(2024, 3, 6), EncodeTime(8, 0, 0)});
                  });
  // The preview accepts the line: it finds the animal and the lactation but does not check that
  // the quantity is a number.
  EXPECT_EQ(m->Cell(1, 13), "OK");
  // "3,5" is no number: the run stops with the conversion error.
  EXPECT_THROW(Run(*m), std::exception);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS WHERE NRCONTROL = '9'"), 0);
  // Each call leaves out one of the three values. A number made of blanks counts as missing, and a
  // zero date or time counts as not entered.
  EXPECT_EQ(ValidateControlLactatie({" ", 1, 1}), "Introduceti Numarul Controlului!");
  EXPECT_EQ(ValidateControlLactatie({"1", 0, 1}), "Introduceti Data Controlului!");
  EXPECT_EQ(ValidateControlLactatie({"1", 1, 0}), "Introduceti Ora Controlului!");
}

TEST_F(ImportWizards, RegisterExitsApplyTheLegendDefaults) {
  auto w = Loaded("TfrmImportScoatereEvidenta",
                  Book("exits.xlsx", {{"COD ANIMAL", "DATA IESIRE", "TIP IESIRE", "DOCUMENT IESIRE"},
                                      {"RO3879", "10.03.2024", "vanzare", "F12"},
                                      {"RO5000", "", "", ""},
                                      {"RO9999", "10.03.2024", "Deces", ""},
                                      {"RO4000", "xx", "Deces", ""}}));
  EXPECT_EQ(w->Cell(3, 5), "Nu Exista");
  // The unreadable date of line 4 stops the run after the lines before it.
  EXPECT_THROW(Run(*w), std::exception);
  // Type 12, its name and the document in one text. The file says vanzare in small letters; the
  // name stored is Vanzare.
  EXPECT_EQ(Text("SELECT TYPEOF_IESIRE || CAUZA_STERGERE || DOCUMENT_IESIRE FROM ANIMALE WHERE ID = 1"),
            "12VanzareF12");
  EXPECT_EQ(Text("SELECT TYPEOF_IESIRE || CAUZA_STERGERE FROM ANIMALE WHERE ID = 3"), "11Sacrificare");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 3 AND CAST(DATASTERGERE_EFECTIVA AS DATE) = "
                     "CURRENT_DATE"),
            1);
  EXPECT_NE(Joined(w->Log()).find("Eroare linie 3 - [Nu exista Cod: RO9999]"), std::string::npos);
}

// The windows, opened as the main window's actions open them.
TEST_F(ImportWizards, EveryActionOpensItsWizard) {
  struct Act {
    const char* action;
    const char* caption;
  };
  for (const Act a : {Act{"actImportInfoLibere", "Import Informatii Libere"}, Act{"actImportAnimale", "Import Animale"},
                      Act{"actImportAnimaleSNIA", "Import Animale"},
                      Act{"actImportEvenimente", "Import Evenimente Animale"},
                      Act{"actImportLactatiiDetails", "Import Controale Lactatie"},
                      Act{"actImportUpdateParents", "Actualizare Parinti"},
                      Act{"actImportScoatereEvidenta", "Scoatere din Evidenta"}}) {
    SCOPED_TRACE(a.action);
    const TActionDef* def = FindMainAction(a.action);
    ASSERT_NE(def, nullptr);
    ASSERT_TRUE(ModalOpeners().IsBuilt(def->windowType));
    // Empty on every pass, so a dialog that did not open fails the comparison instead of passing
    // with the caption of the one before.
    std::string caption;
    AnswerDialogs([&](QDialog& d) {
      // Read inside the handler, while the dialog is open.
      caption = d.windowTitle().toStdString();
      SaveWindowPicture(d, QString::fromStdString(def->windowType));
      return 0;
    });
    ModalOpeners().Open(def->windowType);
    EXPECT_EQ(caption, a.caption);
  }
}

// Takes the window through its steps by its own buttons: a refused step with no file, the saving
// of a template, the preview, and the import with its log.
TEST_F(ImportWizards, WindowStepsFromFileToLog) {
  const std::string file = Book("w.xlsx", {{"MATRICOL", "CODANIMAL", "DATA", "INFO"},
                                           {"3879", "", "05.03.2024", "a"},
                                           {"9999", "", "05.03.2024", "b"}});
  std::string totals, log;
  std::vector<std::string> opened;
  // The question for the template's path is a replaceable function shared by these windows. The
  // present one is kept here and put back at the end, because the replacement uses this test's
  // folder.
  const auto ask = TfrmImportWizard::AskTemplateFile();
  AnswerDialogs([&](QDialog& d) {
    auto& w = dynamic_cast<TfrmImportWizard&>(d);
    w.btnFwdClick();  // no file yet
    // The path is entered with quotation marks around it, and the wizard must accept it in that
    // form.
    w.edFilePath->setText(QString::fromStdString("\"" + file + "\""));
    TfrmImportWizard::AskTemplateFile() = [&](QWidget*) -> std::string { return dir.File("matrita.xlsx"); };
    const TFileOpener opener = FileOpener();
    // Records the file in place of opening it in a program. It is put back right after the click,
    // as it holds a reference to a variable of this test.
    FileOpener() = [&](const std::string& aFile) { opened.push_back(aFile); };
    w.btnSaveMatrita->click();
    FileOpener() = opener;
    w.btnFwdClick();
    totals = w.lProgres->text().toStdString();
    SaveWindowPicture(d, "TfrmImportInfoLibere_preview");
    w.btnFwdClick();
    log = w.mDebugOperatii->toPlainText().toStdString();
    SaveWindowPicture(d, "TfrmImportInfoLibere_import");
    return 1;
  });
  ModalOpeners().Open("TfrmImportInfoLibere");
  EXPECT_EQ(Texts(TMessageKind::Warning).at(0), "Selectati un fisier valid pentru import!");
  // Matricol 9999 is unknown, so one of the two lines is an error and one note is written.
  EXPECT_EQ(totals, "Total linii:2, linii cu errori:1");
  EXPECT_EQ(Texts(TMessageKind::Info).back(), "Operatie incheiata.\r\nS-au efectuat 1 adaugari in baza de date.");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM INFOLIBERE"), 1);
  // The template is opened, and reads back with its header row.
  EXPECT_EQ(opened, std::vector<std::string>{dir.File("matrita.xlsx")});
  TXLSFile back;
  OpenExcelFile(back, dir.File("matrita.xlsx"));
  EXPECT_EQ(back.SheetName(0), "Import");
  // Sheet 0, row 0, the first and the fourth column: the same header names that the import asks
  // for.
  EXPECT_EQ(back.Cell(0, 0, 0) + "," + back.Cell(0, 0, 3), "MATRICOL,INFO");
  TfrmImportWizard::AskTemplateFile() = ask;
}

// The preview grid's widths: the marker, the data, the verdict; flags hidden.
TEST_F(ImportWizards, PreviewColumnWidths) {
  struct Case {
    const char* wizard;
    TRows rows;
    std::string widths;  // per grid column, "h" for a hidden one
  };
  const std::vector<std::string> milk = {"NR CRT",   "COD ANIMAL", "CANTITATE LAPTE", "COD CUPA",
                                         "GRASIME%", "PROTEINA%",  "CELULEx1000",     "UREE",
                                         "LACTOZA%", "CONDUCTIVIT", "SUBST USC"};
  const Case cases[] = {
      {"TfrmImportInfoLibere",
       {{"MATRICOL", "CODANIMAL", "DATA", "INFO"}, {"3879", "", "05.03.2024", "a"}},
       "12 125 90 90 90 65 h h h "},
      {"TfrmImportEvenimenteAnimale",
       {{"CODANIMAL", "DATAMONTEI", "NUMARMONTA", "CG", "NUMETAUR", "CODTAUR", "RASATAUR", "CODRASATAUR",
         "SIMBOLRASATAUR"},
        {"RO3879", "05.03.2024", "1", "", "", "", "", "", ""}},
       "12 125 90 90 80 80 80 80 80 80 h 65 "},
      {"TfrmImportControlLactatii",
       {milk, {"1", "RO3879", "20", "C1", "3.9", "3.3", "120", "25", "4.8", "", "12"}},
       "12 h 125 90 80 80 80 80 80 h h 80 h 65 h "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wizard);
    const std::string file = Book(std::string(c.wizard) + ".xlsx", c.rows);
    std::string widths;
    AnswerDialogs([&](QDialog& d) {
      auto& w = dynamic_cast<TfrmImportWizard&>(d);
      w.edFilePath->setText(QString::fromStdString(file));
      w.btnFwdClick();
      // A wizard with a page for general data, as the milk controls have, needs its control number
      // and time before the next step forward reaches the preview.
      if (w.Wizard().HasGeneralDataPage()) {
        w.edNumarControl->setText("5");
        w.edOraControl->setTime(QTime(8, 0));
        w.btnFwdClick();
      }
      // Goes by the columns' own order and not by their place on the screen. The verdict, shown
      // second, therefore stands in the text at its own number, as the 65 at position 5, counted
      // from 0, for the notes.
      for (int col = 0; col < w.advgMain->columnCount(); ++col)
        widths += (w.advgMain->isColumnHidden(col) ? std::string("h") : std::to_string(w.advgMain->columnWidth(col))) +
                  " ";
      SaveWindowPicture(d, QString::fromStdString(std::string(c.wizard) + "_preview_widths"));
      // The verdict column is in sight next to the line mark, its title whole.
      const int verdict = w.Wizard().VerdictColumn();
      // The verdict's own number differs from wizard to wizard, 5, 11 or 13 here, but its place on
      // the screen is right after the line mark.
      EXPECT_EQ(w.advgMain->horizontalHeader()->visualIndex(verdict), 1);
      EXPECT_LE(w.advgMain->columnViewportPosition(verdict) + w.advgMain->columnWidth(verdict),
                w.advgMain->viewport()->width());
      for (int col = 0; col < w.advgMain->columnCount(); ++col) {
        // Hidden columns show no title, so there is nothing to measure.
        if (w.advgMain->isColumnHidden(col)) continue;
        EXPECT_GE(w.advgMain->columnWidth(col), HeaderCaptionWidth(w.advgMain->horizontalHeader(), col)) << col;
      }
      return 0;
    });
    ModalOpeners().Open(c.wizard);
    EXPECT_EQ(widths, c.widths);
  }
}

// "Adauga produsi in baza de date!" carries its warning note, with it only
// for calvings.
TEST_F(ImportWizards, TheCalvesBoxShowsItsWarningNote) {
  AnswerDialogs([&](QDialog& d) {
    auto& w = dynamic_cast<TfrmImportWizard&>(d);
    auto* box = w.findChild<QCheckBox*>("ckAdaugaProdusi");
    auto* note = w.findChild<QLabel*>("ckAdaugaProdusiNote");
    EXPECT_NE(box, nullptr);
    EXPECT_NE(note, nullptr);
    // The handler returns a number, so ASSERT_NE, which returns nothing, cannot be used in it.
    // This return keeps the lines below from using a null pointer.
    if (!box || !note) return 0;
    EXPECT_EQ(note->text().toStdString(),
              "Aceasta optiune se foloseste pentru a adauga pe langa istoricul de fatare, produsii in baza de date "
              "(automat)!\r\nDaca produsii au fost adaugati anterior prin alt import, aceasta optiune TREBUIE "
              "DEBIFATA, deoarece va dubla animalele fatate!");
    w.rgTypeOfEvent[1]->setChecked(true);
    EXPECT_FALSE(note->isVisibleTo(&w));
    // The buttons are numbered like the kinds of event, so 2 is calvings.
    w.rgTypeOfEvent[2]->setChecked(true);
    EXPECT_TRUE(box->isVisibleTo(&w));
    EXPECT_TRUE(note->isVisibleTo(&w));
    SaveWindowPicture(d, "TfrmImportEvenimenteAnimale_fatari");
    w.rgTypeOfEvent[1]->setChecked(true);
    EXPECT_FALSE(note->isVisibleTo(&w));
    return 0;
  });
  ModalOpeners().Open("TfrmImportEvenimenteAnimale");
}

// The first dialog is closed without importing and its choices must still be there in the second.
// The file need not exist, as its path is just entered and never loaded.
TEST_F(ImportWizards, TheEventWizardRemembersItsChoices) {
  AnswerDialogs([&](QDialog& d) {
    auto& w = dynamic_cast<TfrmImportWizard&>(d);
    w.rgTypeOfEvent[3]->setChecked(true);
    w.cbFormatDate->setCurrentIndex(1);
    w.edFilePath->setText("/tmp/evenimente.xlsx");
    return 0;
  });
  ModalOpeners().Open("TfrmImportEvenimenteAnimale");
  AnswerDialogs([&](QDialog& d) {
    auto& w = dynamic_cast<TfrmImportWizard&>(d);
    // The choice has to reach the wizard object as well as the controls, since loading goes by the
    // wizard's kind and date order.
    EXPECT_EQ(w.Wizard().kind, 3);
    EXPECT_EQ(w.cbFormatDate->currentText().toStdString(), "LL.ZZ.AAAA");
    EXPECT_EQ(w.Wizard().dateOrder, "LL.ZZ.AAAA");
    EXPECT_EQ(w.edFilePath->text().toStdString(), "/tmp/evenimente.xlsx");
    return 0;
  });
  ModalOpeners().Open("TfrmImportEvenimenteAnimale");
}

}  // namespace
}  // namespace bovaris::testing
