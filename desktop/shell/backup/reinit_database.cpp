/*
 * Replaces the working database file with a downloaded one. Both download functions end in
 * ReplaceWorkingDatabase: one extracts a ready starter database, the other extracts a backup and
 * restores it into a new file first. The replacement is copied beside the working file and opened
 * as a test before the primary connection is released; two renames then swap the files. Failures
 * before the release leave the program running, while every return after it asks the application
 * to terminate. Expected failures are shown to the user and returned as an outcome.
 */
#include "desktop/shell/backup/reinit_database.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/shell/backup/backup.h"
#include "core/database/firebird_services.h"
#include "desktop/shell/ftp/ftp_window.h"

namespace bovaris {

namespace fs = std::filesystem;

namespace {

void ShowError(const TReinitEnvironment& aEnv, const std::string& aText) {
  if (aEnv.messages) aEnv.messages->ShowErrorMessage(aText);
}

void Terminate(const TReinitEnvironment& aEnv) {
  if (aEnv.application) aEnv.application->Terminate();
}

// Whether the file opens as a Firebird database with the working credentials.
bool Opens(const TReinitEnvironment& aEnv, const std::string& aPath, std::string& aError) {
  // Tests a connection only, with a copy of the working settings that differs in the path. The
  // disconnect matters because callers go on to rename or use the file. aError is set only on
  // failure.
  try {
    TDatabaseConnectionInfo c = aEnv.connection;
    c.mDatabasePath = aPath;
    auto db = CreateIBDatabase(c);
    db->Connect();
    db->Disconnect();
    return true;
  } catch (const std::exception& e) {
    aError = e.what();
    return false;
  }
}

}  // namespace

// With prefix "BovarisVeche", 5 March 2024 14:07:09 gives BovarisVeche_2024_3_5_14_7_9.FDB;
// without padding, such names do not sort by date.
std::string ReinitFileName(const std::string& aPrefix, TDateTime aMoment) {
  const TDateTimeParts p = DecodeDateTime(aMoment);
  return aPrefix + "_" + std::to_string(p.year) + "_" + std::to_string(p.month) + "_" +
         std::to_string(p.day) + "_" + std::to_string(p.hour) + "_" + std::to_string(p.minute) + "_" +
         std::to_string(p.second) + ".FDB";
}

// aFromBackup changes only the wording of the messages, not the steps.
TReinitOutcome ReplaceWorkingDatabase(const TReinitEnvironment& aEnv, const std::string& aStarterFile,
                                      bool aFromBackup) {
  const fs::path working(aEnv.connection.mDatabasePath);
  const fs::path starter(aStarterFile);
  // Read once, so all names of this run carry the same time. The dated target name below is for a
  // starter named like the working file: without it the target would be the working file itself,
  // and the copy would aim at the live database.
  const TDateTime moment = aEnv.serverDate();
  // The target lies beside the working database, so the last rename stays on one file system.
  const fs::path target = working.filename() != starter.filename()
                              ? working.parent_path() / starter.filename()
                              : working.parent_path() / ReinitFileName("BovarisReinitializare", moment);
  std::error_code ec;
  fs::copy_file(starter, target, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    ShowError(
        aEnv,
        "Baza de date descarcata de pe server nu a putut fi copiata local pentru a fi inlocuita.\r\nPentru a "
        "remedia situatia puteti incerca din nou avand grija sa inchideti in prealabil toate programele si "
        "sa "
        "reporniti programul Bovaris.\r\nDaca nu doriti sa reincercati din nou puteti inlocui baza de date "
        "la "
        "care sunteti conectat din locatia[" +
            working.string() + "]\r\ncu baza de date descarcata de pe server care se afla in locatia[" +
            starter.string() + "].");
    return TReinitOutcome::CopyFailed;
  }
  std::string error;
  // Last point at which giving up costs nothing: only the copy is removed, and the primary
  // connection is still open.
  if (!Opens(aEnv, target.string(), error)) {
    fs::remove(target, ec);
    ShowError(
        aEnv,
        "Baza de date noua nu poate fi deschisa; baza de date curenta ramane neschimbata.\r\n\r\n" + error);
    return TReinitOutcome::StarterInvalid;
  }
  // The working file cannot be renamed reliably while this connection holds it, hence the release
  // and the pause before the rename.
  if (aEnv.releasePrimaryConnection) aEnv.releasePrimaryConnection();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  const fs::path old = working.parent_path() / ReinitFileName("BovarisVeche", moment);
  fs::rename(working, old, ec);
  if (ec) {
    ShowError(aEnv,
              aFromBackup
                  ? "Baza de date veche NU a putut fi redenumita pentru a fi inlocuita!\r\nVa rugam sa "
                    "reporniti aplicatia si sa repetati operatia!\r\nIn cazul in care problema persista "
                    "va rugam sa restartati calculatorul."
                  : "Baza de date veche nu a putut fi redenumita pentru a fi inlocuita.");
    Terminate(aEnv);
    return TReinitOutcome::RenameOldFailed;
  }
  fs::rename(target, working, ec);
  // If the rename failed, Opens is not called. Otherwise the new file is tested again, now under
  // the working path.
  if (ec || !Opens(aEnv, working.string(), error)) {
    // Put the old file back in its place.
    std::error_code back;
    // Frees the working name for the old file when the new one was moved but does not open. After
    // a failed rename the new file still has its target name.
    if (!ec) fs::rename(working, target, back);
    fs::rename(old, working, back);
    ShowError(
        aEnv,
        FormatMsg("Baza de date veche a fost redenumita dar cea de reinitializare nu a putut fi "
                  "redenumita.\r\nTrebuie ca manual sa modificati numele bazei de date din [%S] in [%S] in "
                  "folderul [%S]",
                  {target.filename().string(), working.filename().string(), working.parent_path().string()}));
    Terminate(aEnv);
    return TReinitOutcome::RenameNewFailed;
  }
  if (aEnv.messages)
    aEnv.messages->ShowInfoMessage(FormatMsg(
        aFromBackup ? "Restaurare incheiata cu succes!\r\nBaza de date veche a fost redenumita in [%S]."
                    : "Reinitializare incheiata cu succes!\r\nBaza de date veche a fost redenumita in [%S].",
        {old.string()}));
  Terminate(aEnv);
  return TReinitOutcome::Done;
}

TReinitOutcome DownloadBazaReinitializare(TFtpMaster& aFtp, int aKind, const TReinitEnvironment& aEnv) {
  try {
    if (!aFtp.DownloadArhivaBazaDate(aKind)) return TReinitOutcome::Abandoned;
  } catch (const std::exception& e) {
    ShowError(aEnv, e.what());
    return TReinitOutcome::DownloadFailed;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string starter = aFtp.GetNumeBazaDateLocal(aKind);
  std::error_code ec;
  // Removes the starter of an earlier download, so that the exists check below can be met only by
  // a file from this extraction.
  fs::remove(starter, ec);
  bool extracted = false;
  try {
    extracted = ExtractZipFile(aFtp.GetArhivaBazaDateLocal(aKind), aFtp.WritingPath) && fs::exists(starter);
  } catch (...) {
  }
  if (!extracted) {
    ShowError(aEnv, "Fisierul descarcat de pe server nu a putut fi dezarhivat!");
    return TReinitOutcome::ExtractFailed;
  }
  return ReplaceWorkingDatabase(aEnv, starter, false);
}

TReinitOutcome DownloadBazaReinitializare(TFtpMaster& aFtp, const std::string& aFileName, IBackupMemo& aMemo,
                                          const TReinitEnvironment& aEnv) {
  // The connection was opened by the caller but is closed here, on success and on failure alike.
  try {
    aFtp.GetFileFromFTP(aFileName);
    aFtp.CloseFTP();
  } catch (const std::exception& e) {
    aFtp.CloseFTP();
    ShowError(aEnv, e.what());
    return TReinitOutcome::DownloadFailed;
  }
  const fs::path archive = fs::path(aFtp.WritingPathImport) / aFileName;
  // For BOVARIS_X.ZIP the file looked for is BOVARIS_X.GBK, which an extracted Bovaris_x.gbk also
  // matches.
  const fs::path backup = fs::path(archive).replace_extension(".GBK");
  bool extracted = false;
  try {
    extracted = ExtractZipFile(archive.string(), aFtp.WritingPathImport);
  } catch (...) {
  }
  // The archive holds the backup under its own name, in any case.
  fs::path found;
  std::error_code ec;
  for (fs::directory_iterator it(aFtp.WritingPathImport, ec), end; !ec && it != end; it.increment(ec))
    if (SameText(it->path().filename().string(), backup.filename().string())) found = it->path();
  if (!extracted || found.empty()) {
    ShowError(aEnv, "Fisierul descarcat nu a putut fi dezarhivat!");
    return TReinitOutcome::ExtractFailed;
  }
  const fs::path restored = fs::path(archive).replace_extension(".FDB");
  // A successful run copies its restored file and leaves it in the import folder, so the same
  // archive may find one here.
  fs::remove(restored, ec);
  aMemo.AddLine("");
  aMemo.AddLine("");
  aMemo.AddLine("Restaurare in progres ...");
  // This empty line takes the dots, which are appended to the last line.
  aMemo.AddLine("");
  TServiceProgressCounter counter;
  try {
    FirebirdRestore(aEnv.connection, found.string(), restored.string(), false, [&](const std::string&) {
      if (counter.Next()) {
        aMemo.AppendToLastLine(".");
        aMemo.ProcessMessages();
      }
    });
  } catch (const std::exception& e) {
    // Drops a partly restored file. The engine's text goes to the memo, while the message box
    // shows a fixed one.
    fs::remove(restored, ec);
    aMemo.AddLine(e.what());
    ShowError(aEnv, "Fisierul descarcat nu a putut fi restaurat!");
    return TReinitOutcome::RestoreFailed;
  }
  aMemo.AddLine("");
  aMemo.AddLine("");
  aMemo.AddLine("Restaurare Incheiata.");
  return ReplaceWorkingDatabase(aEnv, restored.string(), true);
}

}  // namespace bovaris
