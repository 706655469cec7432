// The data-exchange core that the hidden FTP window holds: FTP operations on
// the user's server (connect, folders, list, download, upload, delete, close)
// and HTTP downloads from the download host (version files, nomenclatures,
// the setup kit, the starter databases). Progress goes through interfaces,
// so the core runs without windows.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "desktop/herd_data/exchange/xml_exports.h"
#include "desktop/shell/ftp/ftp_upload.h"

namespace bovaris {

class IMessageBoxes;

// The main window's progress box as the FTP operations use it.
class IFtpMasterProgress {
 public:
  virtual ~IFtpMasterProgress() = default;
  virtual void ShowProgress() = 0;
  // lOperatie and lMesaj.
  virtual void SetStep(const std::string& aOperation, const std::string& aMessage) = 0;
  virtual void SetGauge(std::int64_t aPosition, std::int64_t aMaximum) = 0;
  virtual void CloseProgress() = 0;
};

// The download window of an HTTP operation.
class IDownloadView {
 public:
  virtual ~IDownloadView() = default;
  virtual void Show(const std::string& aOperation, const std::string& aMessage) = 0;
  virtual void SetProgress(std::int64_t aDone, std::int64_t aTotal) = 0;
  virtual void Hide() = 0;
  // Lets the windows handle pending events (called every 200 ms while waiting).
  virtual void ProcessMessages() = 0;
};

// "Testare FTP" of the options window: connects with the settings, changes
// into the folder when one is set, closes. Raises EFtpError with the text.
class IFtpTester {
 public:
  virtual ~IFtpTester() = default;
  virtual void TestFtp(const TFTPRecord& aRecord) = 0;
};

struct TFtpTestResult {
  bool ok = false;
  std::string message;  // the information or warning text to show
};
TFtpTestResult TestareFTP(IFtpTester& aTester, const TFTPRecord& aRecord);

// Kinds of the download host's files.
inline constexpr int kBazaGoala = 0;
inline constexpr int kBazaPlina = 1;

class TFtpMaster : public IFtpTester, public IXmlFileSender {
 public:
  explicit TFtpMaster(IFtpMasterProgress* aProgress = nullptr, IMessageBoxes* aMessages = nullptr)
      : fProgress(aProgress), fMessages(aMessages) {}

  // Folders of the workstation (each ends with "/").
  std::string WritingPath;
  std::string WritingPathImport;
  std::string WritingPathExport;
  // The FTP settings the exported XML files go to (the options' backup FTP).
  std::function<TFTPRecord()> XmlFtpRecord;
  // Scheme and host of the download host ("https://host"); from the
  // application INI, section "DOWNLOAD", key "HOST".
  std::string DownloadHost;
  // The authority file for HTTPS (empty: the system's authorities).
  std::string DownloadCAFile;
  IDownloadView* DownloadView = nullptr;
  // Set by the download window's "Abandon".
  std::atomic<bool> isAbort{false};
  // The file names of the last listing.
  std::vector<std::string> listaFileName;

  // ---- FTP ----
  void ConectareFTP(const TFTPRecord& aRecord);
  void ConectareFTP(const std::string& aServer, const std::string& aUserName, int aSecurity, int aPort,
                    const std::string& aPassword);
  bool Connected() const { return fFtp.Connected(); }
  void ChangeDirectory(const std::string& aFolder);
  void ListaFTP(std::vector<std::string>& aList, const std::string& aMask);
  // Into the import folder.
  void GetFileFromFTP(const std::string& aFileName);
  void SendFileToFTP(const std::string& aFileName, bool aNeedMessage);
  void StergereFTP(const std::string& aFileName);
  void StergereFTPSilent(const std::string& aFileName);
  void CloseFTP();
  // Sends an exported XML file (its name in the export folder) to the FTP
  // server of XmlFtpRecord, into its folder; true once the server holds it
  // whole (sizes compared). Raises the FTP error with its text.
  bool TrimitereFisierXML(const std::string& aFileName) override;
  // Every line of the FTP conversation, never the password.
  void SetConversation(std::function<void(bool aSent, const std::string& aLine)> aConversation) {
    fFtp.Conversation = std::move(aConversation);
  }
  void TestFtp(const TFTPRecord& aRecord) override;

  // ---- HTTP ----
  // Each returns false when abandoned; raises ENorvaError with the error text.
  bool DownloadVersionFile();
  bool DownloadNewVersionFile();
  bool DownloadVersionFileByTypeOf(int aKind);
  bool DownloadXMLFileByTypeOf(int aKind);
  // Downloads the setup kit only: it is never started from here.
  bool DownloadUpdate();
  // The starter database archive of a kind into the writing folder.
  bool DownloadArhivaBazaDate(int aKind);

  std::string GetArhivaBazaDateServer(int aKind) const;
  std::string GetArhivaBazaDateLocal(int aKind) const;
  std::string GetNumeBazaDateLocal(int aKind) const;
  std::string GetNomenclatorServerURL(int aKind, const std::string& aExtension) const;
  std::string GetNomenclatorLocalFileName(int aKind, const std::string& aExtension) const;
  int GetNomenclatorLocalVersion(int aKind) const;

  // One HTTP download of a host path into the writing folder (the common frame).
  bool DownloadFile(const std::string& aHostPath, const std::string& aLocalFile,
                    const std::string& aOperation, const std::string& aMessage);

 private:
  void Step(const std::string& aMessage);
  [[noreturn]] void Fail(const std::string& aPrefix, const std::exception& e);
  TFtpConnection fFtp;
  IFtpMasterProgress* fProgress;
  IMessageBoxes* fMessages;
};

// The download host from the application INI ("" when not set).
std::string DownloadHostFromSettings();

}  // namespace bovaris
