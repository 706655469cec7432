/*
 * Runs FTP operations over one shared connection and HTTP downloads from the download host,
 * turning failures into exceptions with a message for the user. On the FTP side ConectareFTP must
 * come first, then an optional ChangeDirectory, then transfers in that folder, then CloseFTP. A
 * failed step goes through Fail, which closes the connection, so later steps are refused until a
 * new connect. The HTTP side does not use that connection: small wrappers build a host path and a
 * local path, and DownloadFile moves the bytes on a worker thread while the calling thread keeps
 * the view alive.
 */
#include "desktop/shell/ftp/ftp_window.h"

#include <QFile>
#include <QXmlStreamReader>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/settings/core_info.h"
#include "core/text/ini_file.h"
#include "desktop/herd_data/module/shell_services.h"

namespace bovaris {

namespace fs = std::filesystem;

namespace {

// Starts with a slash because DownloadFile strips the slashes at the end of the host, and ends
// with one so that file names can be appended directly.
constexpr const char* kHostFolder = "/download/bovaris/";

struct NomenclatorKind {
  int kind;
  const char* fileName;
  const char* localXml;
  const char* root;
};

// Each fileName ends with its dot, so callers pass the extension without one: "tauri." and "XML"
// give "tauri.XML". The root is the element name that GetNomenclatorLocalVersion requires in
// localXml.
constexpr NomenclatorKind kNomenclatoare[] = {
    {21, "afectiuni.", "Afectiuni.XML", "NOMENCLATOR_AFECTIUNI"},
    {22, "tratamente.", "Tratamente.XML", "NOMENCLATOR_TRATAMENTE"},
    {24, "medicamente.", "Medicamente.XML", "NOMENCLATOR_MEDICAMENTE"},
    {50, "tauri.", "Tauri.XML", "NOMENCLATOR_TAURI"},
    {51, "rase.", "Rase.XML", "NOMENCLATOR_RASE"},
};

const NomenclatorKind* FindKind(int aKind) {
  for (const auto& k : kNomenclatoare)
    if (k.kind == aKind) return &k;
  return nullptr;
}

}  // namespace

// Turns the tester's exception into a result, so the caller gets a text to show in both cases and
// needs no handler of its own for standard exceptions.
TFtpTestResult TestareFTP(IFtpTester& aTester, const TFTPRecord& aRecord) {
  try {
    aTester.TestFtp(aRecord);
    return {true, "FTP-ul pentru salvarea copiilor de siguranta este configurat corect."};
  } catch (const std::exception& e) {
    return {
        false,
        std::string(
            "FTP-ul pentru salvarea copiilor de siguranta este configurat incorect!\r\n\r\nMesaj original "
            "de eroare:\r\n") +
            e.what()};
  }
}

// A settings failure is swallowed and gives the same empty string as a missing key. An empty
// DownloadHost is reported later, when DownloadFile refuses to start.
std::string DownloadHostFromSettings() {
  try {
    const std::string ini = TNorvaCoreInfo::GetInstance().APPLICATION_INI();
    if (!ini.empty()) return TIniFile(ini).ReadString("DOWNLOAD", "HOST", "");
  } catch (...) {
  }
  return {};
}

// ---- FTP ---------------------------------------------------------------------

void TFtpMaster::Step(const std::string& aMessage) {
  if (fProgress) fProgress->SetStep("FTP", aMessage);
}

// Closes before throwing, so Connected() turns false and the next operation stops at its own check
// instead of working on after an error. The exception's text is appended to the prefix, which is
// why callers end the prefix with a line break.
void TFtpMaster::Fail(const std::string& aPrefix, const std::exception& e) {
  fFtp.Close();
  throw EFtpError(aPrefix + e.what());
}

void TFtpMaster::ConectareFTP(const TFTPRecord& aRecord) {
  if (fProgress) fProgress->ShowProgress();
  Step("Conectare server...");
  try {
    fFtp.Open(aRecord);
  } catch (const std::exception& e) {
    Fail("Eroare la conectare FTP!\rVerificati setarile server-ului si incercati din nou\r\n", e);
  }
}

void TFtpMaster::ConectareFTP(const std::string& aServer, const std::string& aUserName, int aSecurity,
                              int aPort, const std::string& aPassword) {
  TFTPRecord r;
  r.FTPServer = aServer;
  r.FTPUserName = aUserName;
  r.FTPSecurity = aSecurity;
  r.FTPPort = aPort;
  r.FTPPassword = aPassword;
  try {
    // The authority file is optional: if the INI is missing or cannot be read, the field stays
    // empty and the system's authorities apply. FTPLocatie is also left empty, so a caller of this
    // overload changes folder itself.
    const std::string ini = TNorvaCoreInfo::GetInstance().APPLICATION_INI();
    if (!ini.empty()) r.FTPCAFile = TIniFile(ini).ReadString("FTP", "CA_FILE", "");
  } catch (...) {
  }
  ConectareFTP(r);
}

void TFtpMaster::ChangeDirectory(const std::string& aFolder) {
  if (!fFtp.Connected()) throw EFtpError("Conexiunea FTP inchisa!");
  Step("Schimbare director...");
  try {
    // The first attempt does not create anything. Any failure here, not just a missing folder,
    // leads to the second attempt, which may create the folder; only a failure of that one closes
    // the connection and reaches the caller.
    fFtp.ChangeDirectory(aFolder, false);
  } catch (const std::exception&) {
    try {
      Step("Creare director...");
      fFtp.ChangeDirectory(aFolder, true);
      Step("Schimbare director...");
    } catch (const std::exception& e) {
      Fail("Eroare la schimbarea locatiei pe server!\r\n", e);
    }
  }
}

void TFtpMaster::ListaFTP(std::vector<std::string>& aList, const std::string& aMask) {
  if (!fFtp.Connected()) throw EFtpError("Conexiunea FTP inchisa!");
  Step("Listare server...");
  // Emptied before the request, so after a failed listing the member holds no names from an
  // earlier one. The caller's aList is replaced only on success.
  listaFileName.clear();
  try {
    listaFileName = fFtp.ListFiles(aMask);
  } catch (const std::exception& e) {
    Fail("Listare esuata!\r\n", e);
  }
  aList = listaFileName;
}

void TFtpMaster::GetFileFromFTP(const std::string& aFileName) {
  if (!fFtp.Connected()) throw EFtpError("Conexiunea FTP inchisa!");
  Step("Copiere fisier " + aFileName + " de pe server...");
  std::int64_t size = -1;
  try {
    size = fFtp.RemoteSize(aFileName);
    // Thrown inside the try on purpose: a size of -1 then takes the same path through Fail as a
    // failed query, with the file name as the detail.
    if (size < 0) throw EFtpError(aFileName);
  } catch (const std::exception& e) {
    Fail("Fisier inexistent pe server!\r\n", e);
  }
  // Keeps the gauge within a 32-bit int. A file of 3221225472 bytes gets a maximum of 2147483646,
  // and the callback clips the bytes done to it, so the gauge stays full while the rest arrives.
  const std::int64_t maximum = std::min<std::int64_t>(size, 2147483646);
  if (fProgress) fProgress->SetGauge(0, maximum);
  try {
    std::error_code ec;
    fs::create_directories(WritingPathImport, ec);
    const std::string local = WritingPathImport + aFileName;
    fs::remove(local, ec);
    fFtp.Download(aFileName, local, [this, maximum](std::int64_t done, std::int64_t) {
      if (fProgress) fProgress->SetGauge(std::min(done, maximum), maximum);
      // FTP transfers have no abandon here, so the callback always lets them continue; isAbort
      // serves the HTTP downloads only.
      return true;
    });
  } catch (const std::exception& e) {
    Fail("Primire esuata!\r\n", e);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void TFtpMaster::SendFileToFTP(const std::string& aFileName, bool aNeedMessage) {
  if (!fFtp.Connected()) throw EFtpError("Conexiunea FTP inchisa!");
  const std::string name = fs::path(aFileName).filename().string();
  Step("Copiere fisier " + name + " pe server...");
  try {
    // A size of 0 or more means the server already has the name, so the old copy is removed first.
    // An error in that delete is ignored and the upload goes ahead.
    if (fFtp.RemoteSize(name) >= 0) fFtp.DeleteSilent(name);
    std::error_code ec;
    const auto size = static_cast<std::int64_t>(fs::file_size(aFileName, ec));
    // Must be tested before size is used, because file_size returns the largest unsigned value on
    // error, which the cast turns into -1.
    if (ec) throw EFtpError(ec.message());
    if (fProgress) fProgress->SetGauge(0, size);
    fFtp.Upload(aFileName, name, [this, size](std::int64_t done, std::int64_t) {
      if (fProgress) fProgress->SetGauge(done, size);
      return true;
    });
    // The upload counts as done only when the server reports the local size; a missing file gives
    // -1 and fails the same test.
    if (fFtp.RemoteSize(name) != size)
      throw EFtpError("Dimensiunea fisierului pe server difera de cea locala.");
  } catch (const std::exception& e) {
    Fail("Trimitere esuata!\r\n", e);
  }
  if (aNeedMessage && fMessages) fMessages->ShowInfoMessage("Transfer finalizat cu succes.");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void TFtpMaster::StergereFTP(const std::string& aFileName) {
  if (!fFtp.Connected()) throw EFtpError("Conexiunea FTP inchisa!");
  Step("Stergere fisier " + aFileName + " de pe server...");
  try {
    fFtp.Delete(aFileName);
  } catch (const std::exception& e) {
    Fail("Stergere esuata!\r\n", e);
  }
}

void TFtpMaster::StergereFTPSilent(const std::string& aFileName) { fFtp.DeleteSilent(aFileName); }

void TFtpMaster::CloseFTP() {
  // Can be called again, or after Fail has closed the connection: the step text is skipped, but
  // the progress box is still closed.
  if (fFtp.Connected()) {
    Step("Inchidere conexiune...");
    fFtp.Close();
  }
  if (fProgress) fProgress->CloseProgress();
}

// Returns true or throws, never false. The settings are fetched at each call, so a change in the
// options applies to the next file.
bool TFtpMaster::TrimitereFisierXML(const std::string& aFileName) {
  if (!XmlFtpRecord) throw EFtpError("Setarile FTP lipsesc.");
  const TFTPRecord record = XmlFtpRecord();
  try {
    ConectareFTP(record);
    if (!Trim(record.FTPLocatie).empty()) ChangeDirectory(Trim(record.FTPLocatie));
    // Only the last part of the name is used, so "x/a.xml" is still read as "a.xml" in the export
    // folder.
    SendFileToFTP(WritingPathExport + fs::path(aFileName).filename().string(), false);
  } catch (...) {
    fFtp.Close();
    throw;
  }
  CloseFTP();
  return true;
}

void TFtpMaster::TestFtp(const TFTPRecord& aRecord) {
  try {
    ConectareFTP(aRecord);
    if (!Trim(aRecord.FTPLocatie).empty()) ChangeDirectory(Trim(aRecord.FTPLocatie));
  } catch (...) {
    // CloseFTP rather than a plain Close, so the progress box opened by ConectareFTP also goes
    // away before the error is passed on.
    CloseFTP();
    throw;
  }
  CloseFTP();
}

// ---- HTTP --------------------------------------------------------------------

std::string TFtpMaster::GetArhivaBazaDateServer(int aKind) const {
  if (aKind == kBazaGoala) return std::string(kHostFolder) + "DataEmpty/BovarisNE.ZIP";
  if (aKind == kBazaPlina) return std::string(kHostFolder) + "DataFull/BovarisNF.ZIP";
  return {};
}

std::string TFtpMaster::GetArhivaBazaDateLocal(int aKind) const {
  if (aKind == kBazaGoala) return WritingPath + "BovarisNE.ZIP";
  if (aKind == kBazaPlina) return WritingPath + "BovarisNF.ZIP";
  // An unknown kind gives an empty path, which DownloadArhivaBazaDate relies on to refuse it
  // before touching the disk.
  return {};
}

std::string TFtpMaster::GetNumeBazaDateLocal(int aKind) const {
  if (aKind == kBazaGoala) return WritingPath + "BovarisNE.FDB";
  if (aKind == kBazaPlina) return WritingPath + "BovarisNF.FDB";
  return {};
}

// Kind 50 with "XML" gives "/download/bovaris/Nomenclatoare/tauri.XML"; an unknown kind gives the
// folder alone.
std::string TFtpMaster::GetNomenclatorServerURL(int aKind, const std::string& aExtension) const {
  const NomenclatorKind* k = FindKind(aKind);
  const std::string folder = std::string(kHostFolder) + "Nomenclatoare/";
  return k ? folder + k->fileName + aExtension : folder;
}

std::string TFtpMaster::GetNomenclatorLocalFileName(int aKind, const std::string& aExtension) const {
  const NomenclatorKind* k = FindKind(aKind);
  return k ? WritingPath + k->fileName + aExtension : WritingPath;
}

// Reads the first VERSIUNE element directly under the root. The result is 0 for an unknown kind, a
// file that does not open, another root element, no such element or a text that is not a number,
// so callers cannot tell these cases apart.
int TFtpMaster::GetNomenclatorLocalVersion(int aKind) const {
  const NomenclatorKind* k = FindKind(aKind);
  if (!k) return 0;
  QFile file(QString::fromStdString(WritingPath + k->localXml));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  QXmlStreamReader xml(&file);
  if (!xml.readNextStartElement() || xml.name() != QLatin1String(k->root)) return 0;
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("VERSIUNE")) return xml.readElementText().trimmed().toInt();
    // Moves past the whole element with its children; without it the next readNextStartElement
    // would descend into them instead of going on to the sibling.
    xml.skipCurrentElement();
  }
  return 0;
}

// The transfer runs on a worker thread while this one wakes every 200 ms to pass on the progress
// and let the windows handle events, which is how a click on "Abandon" can set isAbort. Returns
// false when abandoned and throws when the transfer fails.
bool TFtpMaster::DownloadFile(const std::string& aHostPath, const std::string& aLocalFile,
                              const std::string& aOperation, const std::string& aMessage) {
  if (Trim(DownloadHost).empty()) throw ENorvaError("Adresa serverului de descarcare nu este setata.");
  std::string host = DownloadHost;
  while (!host.empty() && host.back() == '/') host.pop_back();
  const std::string url = host + aHostPath;
  if (DownloadView) DownloadView->Show(aOperation, aMessage);
  // Cleared for each download, otherwise an earlier abandon would stop this one at its first
  // progress call.
  isAbort = false;
  net::TTransferOptions o;
  o.connectTimeoutSec = 30;
  o.lowSpeedBytes = 1;
  o.lowSpeedSec = 60;
  o.caFile = DownloadCAFile;
  // Written by the worker and read by the waiting loop, hence atomic. The callback and the worker
  // hold references to these locals, so the function must not leave before the join.
  std::atomic<std::int64_t> done{0}, total{0};
  o.progress = [&](std::int64_t d, std::int64_t t) {
    done = d;
    total = t;
    return !isAbort.load();
  };
  net::TTransferResult result;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    result = net::TNetClient().DownloadToFile(url, aLocalFile, o);
    // Set last, after result is stored; result itself is not atomic and is read only after the
    // join.
    finished = true;
  });
  while (!finished) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (DownloadView) {
      DownloadView->SetProgress(done, total);
      DownloadView->ProcessMessages();
    }
  }
  worker.join();
  if (DownloadView) DownloadView->Hide();
  // Tested before result.ok, so an abandoned transfer returns false instead of being raised as an
  // error.
  if (isAbort || result.aborted) {
    // Abandoned, also when the transfer ended just before the abandon was seen:
    // no file is left behind.
    std::error_code ec;
    fs::remove(aLocalFile, ec);
    return false;
  }
  if (!result.ok) throw ENorvaError(result.error);
  return true;
}

bool TFtpMaster::DownloadVersionFile() {
  const std::string line = "Conectare la server pentru verificare...";
  if (!DownloadFile(std::string(kHostFolder) + "version.txt", WritingPath + "version.txt",
                    "Verificare versiune noua update...", line))
    return false;
  // Abandon is honoured during the first file only.
  DownloadFile(std::string(kHostFolder) + "version_db.txt", WritingPath + "version_db.txt",
               "Verificare versiune noua update...", line);
  return true;
}

bool TFtpMaster::DownloadNewVersionFile() {
  return DownloadFile(std::string(kHostFolder) + "newversion.txt", WritingPath + "newversion.txt",
                      "Verificare versiune noua update...", "Conectare la server pentru verificare...");
}

bool TFtpMaster::DownloadVersionFileByTypeOf(int aKind) {
  return DownloadFile(GetNomenclatorServerURL(aKind, "txt"), GetNomenclatorLocalFileName(aKind, "txt"),
                      "Verificare fisier...", "");
}

bool TFtpMaster::DownloadXMLFileByTypeOf(int aKind) {
  return DownloadFile(GetNomenclatorServerURL(aKind, "XML"), GetNomenclatorLocalFileName(aKind, "XML"),
                      "Verificare fisier...", "");
}

bool TFtpMaster::DownloadUpdate() {
  return DownloadFile(std::string(kHostFolder) + "setupUpdateBovarisKit.exe",
                      WritingPath + "setupUpdateBovarisKit.exe", "Download fisier update...",
                      "Descarcare fisier ...");
}

bool TFtpMaster::DownloadArhivaBazaDate(int aKind) {
  const std::string local = GetArhivaBazaDateLocal(aKind);
  if (local.empty()) throw ENorvaError("Tip de baza de date necunoscut.");
  std::error_code ec;
  // The old archive goes first, so after a failed download it cannot be taken for the new one. A
  // missing file is no error here.
  fs::remove(local, ec);
  return DownloadFile(GetArhivaBazaDateServer(aKind), local, "Descarcare fisier baza de date...",
                      "Descarcare fisier ...");
}

}  // namespace bovaris
