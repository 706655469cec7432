/*
 * Rebuilds a database from a backup, first under a temporary name. RestoreDatabase attaches to the
 * service manager, has TServiceAttachment::Restore run the job and turns the lines read back into
 * progress dots. If the temporary file can be seen from this computer, it is renamed over the
 * target; otherwise it is dropped through the server and the backup is restored again, over the
 * target. TServiceStatus turns failed Firebird calls into exceptions, which end in
 * RestoreDatabase's handler, where the temporary copy is cleaned up and the text shown.
 */
#include "desktop/shell/backup/restore_database.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QApplication>
#include <QCursor>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "core/database/firebird_env.h"
#include "core/database/native_fb.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/module/shell_services.h"

namespace bovaris {

using namespace Firebird;

namespace {

IMaster* Master() {
  EnsureFirebirdEnvironment();
  return fb_get_master_interface();
}

// The status of one call, raised as a text when it failed.
class TServiceStatus {
 public:
  TServiceStatus() : fWrap(Master()->getStatus()) {}
  ~TServiceStatus() { fWrap.dispose(); }
  TServiceStatus(const TServiceStatus&) = delete;
  TServiceStatus& operator=(const TServiceStatus&) = delete;
  // Lets &st go straight into the API calls. CheckStatusWrapper only records an error, so the
  // caller has to follow up with Check or Failed.
  CheckStatusWrapper* operator&() { return &fWrap; }
  bool Failed() { return (fWrap.getState() & IStatus::STATE_ERRORS) != 0; }
  void Check() {
    if (!Failed()) return;
    char buf[2048];
    // One byte is held back for the terminating zero, and the returned length is clamped so that
    // the write stays within buf.
    const unsigned n = Master()->getUtilInterface()->formatStatus(buf, sizeof buf - 1, &fWrap);
    buf[std::min<unsigned>(n, sizeof buf - 1)] = 0;
    fWrap.init();
    throw std::runtime_error(buf);
  }

 private:
  CheckStatusWrapper fWrap;
};

// Owns a parameter block builder of one kind (service attach, service start or database attach).
// The buffer it hands out belongs to the builder, so the object must outlive the call that
// receives the buffer.
struct TXpb {
  IXpbBuilder* builder;
  explicit TXpb(unsigned aKind) {
    TServiceStatus st;
    builder = Master()->getUtilInterface()->getXpbBuilder(&st, aKind, nullptr, 0);
    st.Check();
  }
  ~TXpb() { builder->dispose(); }
  TXpb(const TXpb&) = delete;
  TXpb& operator=(const TXpb&) = delete;
};

// One attachment to the service manager, detached when it goes.
class TServiceAttachment {
 public:
  TServiceAttachment(const std::string& aServer, const std::string& aUser, const std::string& aPassword) {
    TServiceStatus st;
    TXpb spb(IXpbBuilder::SPB_ATTACH);
    // An empty user or password is left out of the block instead of being sent as an empty text.
    if (!aUser.empty()) spb.builder->insertString(&st, isc_spb_user_name, aUser.c_str());
    if (!aPassword.empty()) spb.builder->insertString(&st, isc_spb_password, aPassword.c_str());
    st.Check();
    const std::string name = ServiceManagerName(aServer);
    fService = Master()->getDispatcher()->attachServiceManager(
        &st, name.c_str(), spb.builder->getBufferLength(&st), spb.builder->getBuffer(&st));
    st.Check();
  }
  ~TServiceAttachment() {
    if (!fService) return;
    TServiceStatus st;
    fService->detach(&st);
    // A successful detach also gives up the interface; after a failed one the reference is still
    // held and is released here.
    if (st.Failed()) fService->release();
  }
  TServiceAttachment(const TServiceAttachment&) = delete;
  TServiceAttachment& operator=(const TServiceAttachment&) = delete;

  // Starts a restore and reads the service's output to its end; each line
  // goes to aOnLine. A failure of the service raises its text.
  void Restore(const std::string& aBackupFile, const std::string& aDatabaseFile, bool aReplace,
               const std::function<void(const std::string&)>& aOnLine) {
    TServiceStatus st;
    TXpb spb(IXpbBuilder::SPB_START);
    spb.builder->insertTag(&st, isc_action_svc_restore);
    spb.builder->insertString(&st, isc_spb_bkp_file, aBackupFile.c_str());
    spb.builder->insertString(&st, isc_spb_dbname, aDatabaseFile.c_str());
    // Create refuses an existing file, replace overwrites it. The trial restore uses the first,
    // the restore over the target the second.
    spb.builder->insertInt(&st, isc_spb_options, aReplace ? isc_spb_res_replace : isc_spb_res_create);
    spb.builder->insertTag(&st, isc_spb_verbose);
    st.Check();
    fService->start(&st, spb.builder->getBufferLength(&st), spb.builder->getBuffer(&st));
    st.Check();
    const unsigned char receive[] = {isc_info_svc_line};
    std::vector<unsigned char> buffer(16384);
    for (;;) {
      // Each query returns one output line as a tag byte, a two-byte little-endian length and the
      // text without a terminator: length bytes 5, 0 mean five characters from offset 3. Length 0
      // ends the reading. A restore can still fail after start has succeeded, hence the check in
      // every round.
      fService->query(&st, 0, nullptr, sizeof receive, receive, static_cast<unsigned>(buffer.size()),
                      buffer.data());
      st.Check();
      const unsigned char* p = buffer.data();
      if (*p != isc_info_svc_line) throw std::runtime_error("Unexpected answer of the service manager");
      ++p;
      const auto length = static_cast<unsigned>(isc_portable_integer(p, 2));
      p += 2;
      if (length == 0) break;
      aOnLine(std::string(reinterpret_cast<const char*>(p), length));
    }
  }

 private:
  IService* fService = nullptr;
};

// Drops a database that a failed or replaced restore left behind.
void DropDatabase(const TDatabaseConnectionInfo& aConnection, const std::string& aDatabaseFile) {
  TServiceStatus st;
  TXpb dpb(IXpbBuilder::DPB);
  if (!aConnection.mFirebirdUser.empty())
    dpb.builder->insertString(&st, isc_dpb_user_name, aConnection.mFirebirdUser.c_str());
  if (!aConnection.mFirebirdPass.empty())
    dpb.builder->insertString(&st, isc_dpb_password, aConnection.mFirebirdPass.c_str());
  st.Check();
  const std::string target = FirebirdConnectString(aConnection.mServerName, aDatabaseFile);
  IAttachment* att = Master()->getDispatcher()->attachDatabase(
      &st, target.c_str(), dpb.builder->getBufferLength(&st), dpb.builder->getBuffer(&st));
  // A failed attach is taken as nothing to drop and raises no error; a failed drop only releases
  // the attachment.
  if (st.Failed() || !att) return;
  att->dropDatabase(&st);
  if (st.Failed()) att->release();
}

std::string ChangeExtension(const std::string& aFile, const std::string& aExtension) {
  std::filesystem::path path(aFile);
  path.replace_extension(aExtension);
  return path.string();
}

class TWaitCursor {
 public:
  // Override cursors need a QApplication; without one both ends do nothing, and the flag keeps set
  // and restore paired.
  TWaitCursor() : fActive(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    if (fActive) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TWaitCursor() {
    if (fActive) QApplication::restoreOverrideCursor();
  }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  bool fActive;
};

}  // namespace

void TMemoRestoreLog::AddLine(const std::string& aText) {
  if (fMemo) fMemo->appendPlainText(QString::fromStdString(aText));
}

void TMemoRestoreLog::AppendToLastLine(const std::string& aText) {
  if (!fMemo) return;
  // textCursor returns a copy, so moving it to the end does not move the memo's own cursor.
  QTextCursor cursor = fMemo->textCursor();
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString::fromStdString(aText));
}

void TMemoRestoreLog::ProcessMessages() { QCoreApplication::processEvents(); }

std::string ServiceManagerName(const std::string& aServer) {
  std::string server = aServer;
  // For a blank text the search gives npos and everything is erased; the next line then erases
  // from npos + 1, which is 0. "  herd1 " ends as "herd1:service_mgr".
  server.erase(0, server.find_first_not_of(" \t"));
  server.erase(server.find_last_not_of(" \t") + 1);
  return server.empty() ? std::string("service_mgr") : server + ":service_mgr";
}

bool RestoreDatabase(const std::string& aBackupFile, std::string& aDatabaseFile, IRestoreLog* aLog,
                     const TDatabaseConnectionInfo& aConnection) {
  TWaitCursor wait;
  if (aLog) {
    aLog->AddLine("");
    aLog->AddLine("");
    aLog->AddLine("Restaurare in progres ...");
    aLog->AddLine("");
  }
  if (aDatabaseFile.empty()) aDatabaseFile = ChangeExtension(aBackupFile, ".FDB");
  // The restore goes into a new file beside the target first.
  const std::string temporary = aDatabaseFile + ".restoring." + GetRandomAlphaNumeric(8) + ".fdb";
  bool result = false;
  try {
    long lines = 0;
    auto onLine = [&](const std::string&) {
      // The count runs on through both restores; 1200 lines give dots at counts 0, 500 and 1000.
      if (lines % 500 == 0 && aLog) {
        aLog->AppendToLastLine(".");
        aLog->ProcessMessages();
      }
      ++lines;
    };
    {
      // The inner block detaches the service before the new file is looked up and moved.
      TServiceAttachment service(aConnection.mServerName, aConnection.mFirebirdUser,
                                 aConnection.mFirebirdPass);
      service.Restore(aBackupFile, temporary, false, onLine);
    }
    std::error_code ec;
    if (std::filesystem::exists(temporary, ec)) {
      // The engine's files are on this computer: the new file replaces the target.
      std::filesystem::rename(temporary, aDatabaseFile, ec);
      if (ec) throw std::runtime_error("Cannot replace " + aDatabaseFile + ": " + ec.message());
    } else {
      // A server elsewhere: the backup is known to restore; restore it over the
      // target and drop the trial copy.
      DropDatabase(aConnection, temporary);
      TServiceAttachment service(aConnection.mServerName, aConnection.mFirebirdUser,
                                 aConnection.mFirebirdPass);
      service.Restore(aBackupFile, aDatabaseFile, true, onLine);
    }
    result = true;
  } catch (const std::exception& e) {
    std::error_code ec;
    if (std::filesystem::exists(temporary, ec))
      std::filesystem::remove(temporary, ec);
    else
      try {
        // An exception from this clean-up is swallowed so that the original error still reaches
        // the message box.
        DropDatabase(aConnection, temporary);
      } catch (const std::exception&) {
      }
    if (IMessageBoxes* boxes = ShellServices().messages) boxes->ShowPlainMessage(e.what());
  }
  // Written after a failure too; only the return value tells the two outcomes apart.
  if (aLog) {
    aLog->AddLine("");
    aLog->AddLine("");
    aLog->AddLine("Restaurare Incheiata.");
    aLog->ProcessMessages();
  }
  return result;
}

}  // namespace bovaris
