/*
 * Runs one nomenclature query, writes its rows to an XML file and passes the file's name to the
 * sender. The public methods differ only in the static TShape they give to Export, which holds the
 * SQL, the element names and the field list. Export reads the rows into memory first, so an empty
 * result ends the run before a file is touched, and it calls the sender only after the file is
 * closed without an error. A standard exception on the way leaves Export as one ENorvaError that
 * names the public method.
 */
#include "desktop/herd_data/exchange/xml_exports.h"

#include <QFile>
#include <QXmlStreamWriter>
#include <exception>
#include <filesystem>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"

namespace bovaris {

// The entries of fields serve twice, as column names of the query and as XML element names, so a
// joined column needs an alias in sql that equals its element. filePattern is a printf format that
// takes exactly one string, the terminal identifier.
struct TXmlExports::TShape {
  const char* function;  // for the error text
  const char* filePattern;
  const char* root;
  const char* rowElement;
  const char* sql;
  std::vector<const char*> fields;
};

namespace {

// NULL and an empty string both end up as an empty element in the file. Integer columns go through
// the 64-bit value, which holds the three listed types without loss.
std::string FieldText(herdsql::TStatement& q, const char* aName) {
  TIB_Column& f = q.Field(aName);
  if (f.IsNull()) return {};
  switch (f.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
      return std::to_string(f.AsLargeInt());
    default:
      return f.AsString();
  }
}

// The text without the characters XML 1.0 cannot hold (control characters
// other than tab and line breaks, lone surrogates, U+FFFE and U+FFFF);
// aDropped tells whether any went.
QString XmlText(const std::string& aText, bool& aDropped) {
  const QString in = QString::fromStdString(aText);
  QString out;
  out.reserve(in.size());
  aDropped = false;
  for (qsizetype i = 0; i < in.size(); ++i) {
    const QChar c = in.at(i);
    // A valid surrogate pair is copied as a unit and the second half skipped. A lone half falls
    // through to the range test, where D800 to DFFF lies between the two allowed ranges, so it is
    // dropped. "A", 0x01, "B" gives "AB" with aDropped true.
    if (c.isHighSurrogate() && i + 1 < in.size() && in.at(i + 1).isLowSurrogate()) {
      out.append(c);
      out.append(in.at(++i));
      continue;
    }
    const char16_t u = c.unicode();
    const bool allowed =
        u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
    if (allowed)
      out.append(c);
    else
      aDropped = true;
  }
  return out;
}

}  // namespace

TXmlExports::TXmlExports(TIB_Transaction& aRead, IXmlFileSender& aSender, IMessageBoxes* aMessages,
                         IProgressWindow* aProgress, std::string aExportFolder, std::string aTerminalID)
    : fRead(aRead),
      fSender(aSender),
      fMessages(aMessages),
      fProgress(aProgress),
      fExportFolder(std::move(aExportFolder)),
      fTerminalID(std::move(aTerminalID)) {}

bool TXmlExports::Export(const TShape& s) {
  // Closes the progress window on every way out, exceptions included. shown is set once the window
  // is open and cleared after the regular close, so CloseProgress is not called twice.
  struct TCloser {
    IProgressWindow* p;
    bool shown = false;
    ~TCloser() {
      if (p && shown) p->CloseProgress();
    }
  } closer{fProgress};
  // The file being written: removed when the export fails before it is whole.
  std::string unfinished;
  try {
    if (!fRead.InTransaction()) fRead.StartTransaction();
    // The terminal identifier names a file in the export folder: it may not
    // lead out of it.
    if (fTerminalID.empty() || fTerminalID.find_first_of("/\\") != std::string::npos || fTerminalID == "." ||
        fTerminalID == "..")
      throw ENorvaError("Identificator de terminal invalid pentru numele fisierului: " + fTerminalID);
    // The rows are held in memory before the file is opened: the gauge needs their number, and a
    // query that fails or finds nothing leaves the file of an earlier run in place.
    herdsql::TStatement q(fRead, s.sql);
    q.Open();
    std::vector<std::vector<std::string>> rows;
    for (; !q.Eof(); q.Next()) {
      std::vector<std::string> row;
      for (const char* f : s.fields) row.push_back(FieldText(q, f));
      rows.push_back(std::move(row));
    }
    q.Close();
    if (rows.empty()) {
      if (fMessages) fMessages->ShowInfoMessage("Nu exista inregistrari de transmis.");
      return false;
    }
    if (fProgress) {
      fProgress->ShowProgress();
      closer.shown = true;
      fProgress->SetOperation("Incarcare fisier de trimis ...");
      fProgress->SetGauge(0, static_cast<int>(rows.size()));
    }
    char name[512];
    std::snprintf(name, sizeof name, s.filePattern, fTerminalID.c_str());
    const std::string path = (std::filesystem::path(fExportFolder) / name).string();
    // Errors of these two calls are ignored on purpose of the next step: a folder that cannot be
    // used makes the open below fail, and that is reported.
    std::error_code ec;
    std::filesystem::create_directories(fExportFolder, ec);
    std::filesystem::remove(path, ec);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw ENorvaError("Cannot create file " + path + ": " + file.errorString().toStdString());
    // Set only once the file is open and cleared once it is whole. A write error therefore removes
    // the file, while a refused transfer leaves it on disk.
    unfinished = path;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(s.root);
    xml.writeStartElement("SYSTEM");
    xml.writeTextElement("ID", QString::fromStdString(fTerminalID));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      xml.writeStartElement(s.rowElement);
      for (std::size_t f = 0; f < s.fields.size(); ++f) {
        bool dropped = false;
        xml.writeTextElement(s.fields[f], XmlText(rows[i][f], dropped));
        if (dropped && fMessages)
          fMessages->WriteDebugLogFile(std::string(s.function) +
                                       ": caractere nepermise in XML eliminate din " + s.fields[f] +
                                       ", inregistrarea " + std::to_string(i + 1));
      }
      xml.writeEndElement();
      if (fProgress) {
        fProgress->SetOperation("Procesare inregistrare [" + std::to_string(i + 1) + " / " +
                                std::to_string(rows.size()) + "]");
        fProgress->StepIt();
      }
    }
    // Closes SYSTEM, then the root element; the rows are children of SYSTEM, next to ID.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    file.close();
    // Tested after close, because closing flushes the buffer and a full disk may show up only
    // then.
    if (xml.hasError() || file.error() != QFileDevice::NoError)
      throw ENorvaError("Cannot write file " + path);
    unfinished.clear();
    // Set before the transfer, so LastFile names the written file even when the sender refuses it.
    fLastFile = path;
    if (fProgress) {
      fProgress->CloseProgress();
      closer.shown = false;
    }
    if (!fSender.TrimitereFisierXML(name))
      throw ENorvaError(std::string("Fisierul ") + name + " nu a fost transmis!");
    if (fMessages) fMessages->ShowInfoMessage("Operatie incheiata cu succes!");
    return true;
  } catch (const std::exception& e) {
    if (!unfinished.empty()) {
      std::error_code ec;
      std::filesystem::remove(unfinished, ec);
    }
    throw ENorvaError(std::string("Eroare interna a functiei ") + s.function + "!\r\n" + e.what());
  }
}

bool TXmlExports::DoExportAfectiuni() {
  // An affliction without a classification stays in the export with an empty CLASIFICARE, thanks
  // to the left join.
  static const TShape shape{"DoExportAfectiuni",
                            "A_EXP_%s.XML",
                            "NOMENCLATOR_AFECTIUNI",
                            "AFECTIUNE",
                            "SELECT A.*, CA.DENUMIRE AS CLASIFICARE\r\nFROM AFECTIUNI A\r\n"
                            "LEFT JOIN CLASIFICAREAFECTIUNI CA ON CA.ID = A.IDCLASIFICARE",
                            {"DENUMIRE", "COD", "SIMBOL", "DESCRIERE", "CLASIFICARE", "ISSTANDARD"}};
  return Export(shape);
}

bool TXmlExports::DoExportMedicamente() {
  static const TShape shape{
      "DoExportMedicamente",
      "M_EXP_%s.XML",
      "NOMENCLATOR_MEDICAMENTE",
      "MEDICAMENT",
      "SELECT M.*, UM.UNITATE AS UM, CM.DENUMIRE AS CLASIFICARE\r\nFROM MEDICAMENTE M\r\n"
      "LEFT JOIN UNITATIMASURA UM ON UM.ID = M.IDUM\r\nLEFT JOIN CLASIFICAREMEDICAMENTE CM ON CM.ID = "
      "M.IDCLASIFICARE",
      {"DENUMIRE", "COD", "SIMBOL", "UM", "REACTII_ADVERSE", "CLASIFICARE", "ISSOLUTIE", "ISSTANDARD",
       "ISAFFECTING", "DAYS_AFFECTING"}};
  return Export(shape);
}

bool TXmlExports::DoExportTratamente() {
  static const TShape shape{"DoExportTratamente",          "T_EXP_%s.XML",
                            "NOMENCLATOR_TRATAMENTE",      "TRATAMENT",
                            "SELECT *\r\nFROM TRATAMENTE", {"DENUMIRE", "COD", "SIMBOL", "ISSTANDARD"}};
  return Export(shape);
}

}  // namespace bovaris
