// XML exports compared with the document shape of each nomenclature.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/herd_data/tests/stock_cards_fixture.h"
#include "desktop/herd_data/exchange/xml_exports.h"

namespace bovaris::testing {
namespace {

// Checks the XML exports of diseases, medicines and treatments from database row to finished file.
// A test inserts rows, runs an export over a read transaction into a temporary folder, and then
// looks at three places: the file, the names handed to the sender double and the texts kept by the
// message recorder. The sender double answers with its confirm flag, so a test can play a refused
// transfer without any real one. Failures while writing are provoked through a progress window
// that throws.
class TSenderDouble : public IXmlFileSender {
 public:
  bool TrimitereFisierXML(const std::string& aFileName) override {
    sent.push_back(aFileName);
    return confirm;
  }
  bool confirm = true;
  std::vector<std::string> sent;
};

// Reads in binary mode so that line ends reach the comparison as they were written. A file that
// cannot be opened gives an empty text, which then fails the comparison.
std::string ReadAll(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file without line breaks and indentation.
std::string Compact(const std::string& aText) {
  std::string out;
  bool lineStart = false;
  for (char c : aText) {
    if (c == '\n') {
      lineStart = true;
      continue;
    }
    // Spaces are dropped just between a line break and the first other character, so those inside
    // a value survive. A line break, two spaces and then <B>x y</B> come out as <B>x y</B>.
    if (lineStart && c == ' ') continue;
    lineStart = false;
    out += c;
  }
  return out;
}

class XmlExports : public StockDbFixture {
 protected:
  void SetUp() override {
    // The override replaces the base SetUp, so it has to call it for the database to be ready
    // before a test body uses it.
    StockDbFixture::SetUp();
    folder = std::make_unique<TempDir>("herd3_xml");
  }
  std::unique_ptr<TempDir> folder;
  TSenderDouble sender;
  TMessageRecorder messages;
};

TEST_F(XmlExports, ShapesOfTheThreeDocuments) {
  // Empties the three tables so that the documents hold nothing but the rows inserted below, and
  // so that the first export meets an empty table.
  Exec("DELETE FROM AFECTIUNI");
  Exec("DELETE FROM MEDICAMENTE");
  Exec("DELETE FROM TRATAMENTE");
  TIB_Transaction read(db.get());
  // The null pointer stands in the place of the progress window, so the exports must also run
  // without one. T42 ends up both in the file names and in the ID element.
  TXmlExports exports(read, sender, &messages, nullptr, folder->Path(), "T42");
  // Empty tables: nothing written, nothing sent.
  EXPECT_FALSE(exports.DoExportTratamente());
  EXPECT_EQ(messages.info, std::vector<std::string>{"Nu exista inregistrari de transmis."});
  EXPECT_TRUE(sender.sent.empty());
  // The key of the new classification is needed for the disease row; the document must show its
  // name, Infectioase, and not this number.
  const int cls = Insert("CLASIFICAREAFECTIUNI", "DENUMIRE", "'Infectioase'");
  Insert("AFECTIUNI", "COD, DENUMIRE, SIMBOL, DESCRIERE, IDCLASIFICARE, ISSTANDARD",
         "'A1', 'Mastită', 'MS', 'Descriere <1> & 2', " + std::to_string(cls) + ", 1");
  Insert("MEDICAMENTE", "COD, DENUMIRE, SIMBOL, ISSOLUTIE, ISSTANDARD, ISAFFECTING, DAYS_AFFECTING",
         "'M1', 'Penicilina', 'PN', 1, 0, 1, 7");
  Insert("TRATAMENTE", "COD, DENUMIRE, SIMBOL, ISSTANDARD", "'T1', 'Spalare', 'SP', 0");
  // The export from the empty table has already used this transaction. It is ended here, before
  // the exports that must find the new rows.
  read.Commit();

  struct TCase {
    bool (TXmlExports::*run)();
    std::string file, body;
  };
  // The medicine row leaves unit, adverse reactions and classification unset, and the document
  // still carries their elements, empty. The description of the disease checks the escaping of
  // angle brackets and the ampersand.
  const std::vector<TCase> cases{
      {&TXmlExports::DoExportAfectiuni, "A_EXP_T42.XML",
       "<NOMENCLATOR_AFECTIUNI><SYSTEM><ID>T42</ID><AFECTIUNE><DENUMIRE>Mastită</DENUMIRE><COD>A1</COD>"
       "<SIMBOL>MS</SIMBOL><DESCRIERE>Descriere &lt;1&gt; &amp; "
       "2</DESCRIERE><CLASIFICARE>Infectioase</CLASIFICARE>"
       "<ISSTANDARD>1</ISSTANDARD></AFECTIUNE></SYSTEM></NOMENCLATOR_AFECTIUNI>"},
      {&TXmlExports::DoExportMedicamente, "M_EXP_T42.XML",
       "<NOMENCLATOR_MEDICAMENTE><SYSTEM><ID>T42</ID><MEDICAMENT><DENUMIRE>Penicilina</DENUMIRE><COD>M1</COD>"
       "<SIMBOL>PN</SIMBOL><UM></UM><REACTII_ADVERSE></REACTII_ADVERSE><CLASIFICARE></CLASIFICARE>"
       "<ISSOLUTIE>1</ISSOLUTIE><ISSTANDARD>0</ISSTANDARD><ISAFFECTING>1</ISAFFECTING>"
       "<DAYS_AFFECTING>7</DAYS_AFFECTING></MEDICAMENT></SYSTEM></NOMENCLATOR_MEDICAMENTE>"},
      {&TXmlExports::DoExportTratamente, "T_EXP_T42.XML",
       "<NOMENCLATOR_TRATAMENTE><SYSTEM><ID>T42</ID><TRATAMENT><DENUMIRE>Spalare</DENUMIRE><COD>T1</COD>"
       "<SIMBOL>SP</SIMBOL><ISSTANDARD>0</ISSTANDARD></TRATAMENT></SYSTEM></NOMENCLATOR_TRATAMENTE>"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    // The recorder keeps its texts from one case to the next; without clearing, the comparison
    // with two success messages would fail from the second case on.
    messages.info.clear();
    // Twice: the second export replaces the first file.
    for (int round = 0; round < 2; ++round) EXPECT_TRUE((exports.*c.run)());
    read.Commit();
    // LastFile gives the full path, while the sender receives the bare file name.
    EXPECT_EQ(exports.LastFile(), folder->File(c.file));
    EXPECT_EQ(sender.sent.back(), c.file);
    EXPECT_EQ(messages.info,
              (std::vector<std::string>{"Operatie incheiata cu succes!", "Operatie incheiata cu succes!"}));
    const std::string text = Compact(ReadAll(folder->File(c.file)));
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + c.body);
  }
}

TEST_F(XmlExports, UnconfirmedTransferIsAnError) {
  Insert("TRATAMENTE", "COD, DENUMIRE", "'T9', 'X'");
  TIB_Transaction read(db.get());
  sender.confirm = false;
  TXmlExports exports(read, sender, &messages, nullptr, folder->Path(), "T42");
  // The exception is caught by hand because its text is compared too; ADD_FAILURE reports an
  // export that returns without throwing.
  try {
    exports.DoExportTratamente();
    ADD_FAILURE();
  } catch (const ENorvaError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Eroare interna a functiei DoExportTratamente!\r\nFisierul T_EXP_T42.XML nu a fost transmis!");
  }
  // The success message must not have been shown before the transfer was refused.
  EXPECT_TRUE(messages.info.empty());
  TXmlExports escaping(read, sender, &messages, nullptr, folder->Path(), "../x");
  EXPECT_THROW(escaping.DoExportTratamente(), ENorvaError);
  read.Commit();
}

// A name holding control characters is exported without them, and the
// dropping is logged; the rest of the text (Romanian letters, tab, line
// break) stays.
TEST_F(XmlExports, CharactersXmlCannotHoldAreDroppedAndLogged) {
  Exec("DELETE FROM TRATAMENTE");
  // The control characters are built with ASCII_CHAR inside the SQL. Codes 1, 31 and 11 must
  // disappear, while the tab, code 9, stays in the symbol.
  Insert(
      "TRATAMENTE", "COD, DENUMIRE, SIMBOL, ISSTANDARD",
      "'T1', 'Spă' || ASCII_CHAR(1) || 'lare' || ASCII_CHAR(31) || ASCII_CHAR(11), 'A' || ASCII_CHAR(9) || "
      "'B', 0");
  TIB_Transaction read(db.get());
  TXmlExports exports(read, sender, &messages, nullptr, folder->Path(), "T42");
  EXPECT_TRUE(exports.DoExportTratamente());
  read.Commit();
  const std::string text = ReadAll(folder->File("T_EXP_T42.XML"));
  EXPECT_NE(text.find("<DENUMIRE>Spălare</DENUMIRE>"), std::string::npos) << text;
  EXPECT_NE(text.find("<SIMBOL>A\tB</SIMBOL>"), std::string::npos) << text;
  // Two runs of dropped characters in one value give a single log entry, which names the export,
  // the column and the record counted from 1.
  EXPECT_EQ(messages.debug, (std::vector<std::string>{"DoExportTratamente: caractere nepermise in XML "
                                                      "eliminate din DENUMIRE, inregistrarea 1"}));
}

// A progress window that fails while the rows are written.
class TFailingProgress : public IProgressWindow {
 public:
  void ShowProgress() override {}
  void SetOperation(const std::string&) override {}
  void SetGauge(int, int) override {}
  // The one member that fails: the error rises from the step call of the export, after the window
  // has been opened normally.
  void StepIt() override { throw ENorvaError("Oprit"); }
  void CloseProgress() override {}
};

TEST_F(XmlExports, AnExportThatFailsWhileWritingLeavesNoFile) {
  // At least one row is needed, since an export from an empty table ends before it writes
  // anything.
  Insert("TRATAMENTE", "COD, DENUMIRE", "'T8', 'Y'");
  TIB_Transaction read(db.get());
  TFailingProgress progress;
  TXmlExports exports(read, sender, &messages, &progress, folder->Path(), "T42");
  EXPECT_THROW(exports.DoExportTratamente(), ENorvaError);
  read.Commit();
  // The error has to reach the caller and the file must be gone under its final name, so that a
  // half-written document cannot be taken for a complete one.
  EXPECT_FALSE(std::filesystem::exists(folder->File("T_EXP_T42.XML")));
  EXPECT_TRUE(sender.sent.empty());
}

}  // namespace
}  // namespace bovaris::testing
