/*
 * Runs Firebird administration tasks through the services manager. A task attaches with a
 * ServiceManager, describes itself in a Builder, starts, and then either reads the output to its
 * end or polls until the service stops; the destructors detach and free the interfaces. Engine
 * errors are collected in a ServiceStatus and become EFirebirdServiceError when Check is called.
 * The master interface and the dispatcher are shared by the whole process, and obtaining them
 * prepares the Firebird environment first.
 */
#include "core/database/firebird_services.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "core/database/firebird_env.h"

namespace bovaris {

using namespace Firebird;

namespace {

IMaster* Master() {
  static IMaster* master = [] {
    // The environment has to be ready before the first call into the client library. The static
    // initializer guarantees this order and runs once, even with several threads.
    EnsureFirebirdEnvironment();
    return fb_get_master_interface();
  }();
  return master;
}

// One dispatcher for the process (releasing it would end its attachments).
IProvider* Dispatcher() {
  static IProvider* provider = Master()->getDispatcher();
  return provider;
}

// A status wrapper that raises the engine's text.
class ServiceStatus {
 public:
  ServiceStatus() : fWrap(Master()->getStatus()) {}
  ~ServiceStatus() { fWrap.dispose(); }
  ServiceStatus(const ServiceStatus&) = delete;
  ServiceStatus& operator=(const ServiceStatus&) = delete;
  // Overloading the address operator lets a ServiceStatus be passed as &st wherever the interface
  // expects a status wrapper.
  CheckStatusWrapper* operator&() { return &fWrap; }
  bool Failed() { return (fWrap.getState() & IStatus::STATE_ERRORS) != 0; }
  // With aTolerated, that one error counts as success.
  void Check(ISC_STATUS aTolerated = 0) {
    if (!Failed()) return;
    const ISC_STATUS* errors = fWrap.getErrors();
    // The status vector starts with the pair isc_arg_gds and error code, so only the primary error
    // is compared. Clearing the wrapper afterwards lets the caller go on using the same status.
    if (aTolerated != 0 && errors[0] == isc_arg_gds && errors[1] == aTolerated) {
      fWrap.init();
      return;
    }
    char buf[4096];
    // The text is formatted before the wrapper is cleared, as clearing would erase the error. One
    // byte of the buffer is held back for the closing zero, and the min keeps that write in
    // bounds.
    const unsigned n = Master()->getUtilInterface()->formatStatus(buf, sizeof buf - 1, &fWrap);
    buf[std::min<unsigned>(n, sizeof buf - 1)] = 0;
    fWrap.init();
    throw EFirebirdServiceError(buf);
  }

 private:
  CheckStatusWrapper fWrap;
};

// Owns one parameter block under construction. It keeps a reference to the status, so the status
// must be declared before the builder and outlive it.
class Builder {
 public:
  Builder(ServiceStatus& st, unsigned kind) : fSt(st) {
    fXpb = Master()->getUtilInterface()->getXpbBuilder(&fSt, kind, nullptr, 0);
    fSt.Check();
  }
  ~Builder() { fXpb->dispose(); }
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;
  IXpbBuilder* operator->() { return fXpb; }
  unsigned Length() { return fXpb->getBufferLength(&fSt); }
  const unsigned char* Buffer() { return fXpb->getBuffer(&fSt); }

 private:
  ServiceStatus& fSt;
  IXpbBuilder* fXpb = nullptr;
};

// An attached services manager, detached by the destructor.
class ServiceManager {
 public:
  explicit ServiceManager(const TDatabaseConnectionInfo& c) {
    ServiceStatus st;
    Builder spb(st, IXpbBuilder::SPB_ATTACH);
    spb->insertString(&st, isc_spb_user_name, c.mFirebirdUser.c_str());
    // An empty password is left out of the block instead of being sent as an empty string.
    if (!c.mFirebirdPass.empty()) spb->insertString(&st, isc_spb_password, c.mFirebirdPass.c_str());
    st.Check();
    const std::string name = ServiceManagerName(c);
    fSvc = Dispatcher()->attachServiceManager(&st, name.c_str(), spb.Length(), spb.Buffer());
    st.Check();
  }
  ~ServiceManager() {
    if (!fSvc) return;
    ServiceStatus st;
    fSvc->detach(&st);
    // A successful detach also gives up the interface, so release is called only when the detach
    // failed. Errors are not raised here, because this is a destructor.
    if (st.Failed()) fSvc->release();
  }
  ServiceManager(const ServiceManager&) = delete;
  ServiceManager& operator=(const ServiceManager&) = delete;

  // Starting only hands the request to the engine. The caller must follow with ReadOutput or
  // WaitWhileRunning to learn when the work is done.
  void Start(Builder& request, ServiceStatus& st, ISC_STATUS aTolerated = 0) {
    fSvc->start(&st, request.Length(), request.Buffer());
    st.Check(aTolerated);
  }

  // Reads the verbose output to its end, handing over whole lines.
  void ReadOutput(const TServiceLineHandler& onLine) {
    const unsigned char items[] = {isc_info_svc_to_eof};
    // The reply carries lengths of 16 bits, and the engine waits for a large
    // buffer to fill while the backup waits for its output to be read: a few
    // KB keeps both moving (8 KB measured as fast as gbak itself).
    std::vector<unsigned char> buffer(8192);
    // Holds the unfinished line across replies: if one reply ends in "abc" and the next begins
    // with "d" and a line feed, the handler gets "abcd" once.
    std::string pending;
    for (;;) {
      ServiceStatus st;
      fSvc->query(&st, 0, nullptr, sizeof items, items, static_cast<unsigned>(buffer.size()), buffer.data());
      st.Check();
      const unsigned char* p = buffer.data();
      const unsigned char* end = p + buffer.size();
      bool more = false;
      std::size_t got = 0;
      // A reply is a row of items, each opened by a tag byte. For text, two length bytes follow,
      // low byte first, so 0x2C 0x01 means 300 characters.
      while (p < end && *p != isc_info_end) {
        const unsigned char item = *p++;
        if (item == isc_info_svc_to_eof) {
          if (end - p < 2) break;
          const unsigned length = static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
          p += 2;
          // The length is limited to what is left in the buffer, so a larger announced length
          // cannot lead the loop past its end.
          const std::size_t n = std::min<std::size_t>(length, static_cast<std::size_t>(end - p));
          got += n;
          for (std::size_t i = 0; i < n; ++i) {
            const char ch = static_cast<char>(p[i]);
            if (ch == '\n') {
              // The carriage return is dropped only directly before a line feed. An empty line is
              // still handed over, as an empty string.
              if (!pending.empty() && pending.back() == '\r') pending.pop_back();
              if (onLine) onLine(pending);
              pending.clear();
            } else {
              pending += ch;
            }
          }
          p += n;
        } else if (item == isc_info_truncated || item == isc_info_data_not_ready ||
                   item == isc_info_svc_timeout) {
          // These tags say that the output is not finished, even when this reply brought no text.
          more = true;
        } else {
          break;
        }
      }
      // The end is a reply with neither text nor a sign of more. A reply with text always leads to
      // another query, so the last piece is not mistaken for the end.
      if (!more && got == 0) break;
      // Nothing yet but more to come: do not spin on the engine.
      if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Output that stops without a line feed still delivers its last line.
    if (!pending.empty() && onLine) onLine(pending);
  }

  // The text of one information item (a string with a 16-bit length).
  std::string QueryText(unsigned char aItem) {
    const unsigned char items[] = {aItem};
    unsigned char buffer[512] = {};
    ServiceStatus st;
    fSvc->query(&st, 0, nullptr, sizeof items, items, sizeof buffer, buffer);
    st.Check();
    // A reply that opens with another tag does not hold the requested item and gives an empty
    // text.
    if (buffer[0] != aItem) return "";
    const unsigned length = static_cast<unsigned>(buffer[1]) | (static_cast<unsigned>(buffer[2]) << 8);
    // Tag and length take three bytes, so at most 509 characters fit in the buffer of 512.
    return std::string(reinterpret_cast<const char*>(buffer + 3), std::min<unsigned>(length, sizeof buffer - 3));
  }

  // Polls every 10 ms until the service reports that it no longer runs.
  void WaitWhileRunning(ISC_STATUS aTolerated = 0) {
    const unsigned char items[] = {isc_info_svc_running};
    for (;;) {
      // The buffer is zeroed in every round, so a reply without the running tag ends the wait
      // instead of being judged by old bytes.
      unsigned char buffer[64] = {};
      ServiceStatus st;
      fSvc->query(&st, 0, nullptr, sizeof items, items, sizeof buffer, buffer);
      // The tolerated error may show up in a query as well as at the start, so it is accepted here
      // too.
      st.Check(aTolerated);
      if (buffer[0] != isc_info_svc_running) return;
      if (isc_vax_integer(reinterpret_cast<const char*>(buffer + 1), 4) == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  IService* fSvc = nullptr;
};

}  // namespace

// Keeps the Firebird interface types out of the header, which only declares this struct.
struct TFirebirdServiceManager::Impl {
  explicit Impl(const TDatabaseConnectionInfo& c) : manager(c) {}
  ServiceManager manager;

  // Sends one database-properties request and waits for its end. The action tag opens the request,
  // the database name follows, and fill adds what differs between shutdown and online.
  void Properties(const std::string& aDatabaseFile, const std::function<void(Builder&, ServiceStatus&)>& fill,
                  ISC_STATUS aTolerated = 0) {
    ServiceStatus st;
    Builder request(st, IXpbBuilder::SPB_START);
    request->insertTag(&st, isc_action_svc_properties);
    request->insertString(&st, isc_spb_dbname, aDatabaseFile.c_str());
    fill(request, st);
    st.Check();
    manager.Start(request, st, aTolerated);
    manager.WaitWhileRunning(aTolerated);
  }
};

// If attaching fails, the exception leaves the new expression, which frees the memory itself, so
// no half-built object remains.
TFirebirdServiceManager::TFirebirdServiceManager(const TDatabaseConnectionInfo& aConnection)
    : f(new Impl(aConnection)) {}

TFirebirdServiceManager::~TFirebirdServiceManager() { delete f; }

void TFirebirdServiceManager::ShutdownDatabase(const std::string& aDatabaseFile) {
  // A database already in that state is shut down as asked.
  f->Properties(
      aDatabaseFile,
      [](Builder& request, ServiceStatus& st) {
        request->insertBytes(&st, isc_spb_prp_shutdown_mode, "\x01", 1);  // isc_spb_prp_sm_multi
        request->insertInt(&st, isc_spb_prp_force_shutdown, 0);
      },
      isc_bad_shutdown_mode);
}

void TFirebirdServiceManager::BringDatabaseOnline(const std::string& aDatabaseFile) {
  // A database already online is online as asked.
  f->Properties(
      aDatabaseFile,
      [](Builder& request, ServiceStatus& st) {
        // The explicit length of 1 is needed: the mode is a zero byte, which a function taking a C
        // string would read as empty.
        request->insertBytes(&st, isc_spb_prp_online_mode, "\x00", 1);  // isc_spb_prp_sm_normal
      },
      isc_bad_shutdown_mode);
}

std::string ServiceManagerName(const TDatabaseConnectionInfo& aConnection) {
  // Trimming makes a server name of blanks count as none, which selects the embedded engine. "
  // host/3051 " gives "host/3051:service_mgr".
  const std::string server = Trim(aConnection.mServerName);
  return server.empty() ? std::string("service_mgr") : server + ":service_mgr";
}

// The engine behind the services manager does the work, so with a server both paths are opened on
// the server's machine, not on the caller's.
void FirebirdBackup(const TDatabaseConnectionInfo& aConnection, const std::string& aBackupFile,
                    const TServiceLineHandler& aOnLine) {
  ServiceManager manager(aConnection);
  ServiceStatus st;
  Builder request(st, IXpbBuilder::SPB_START);
  request->insertTag(&st, isc_action_svc_backup);
  request->insertString(&st, isc_spb_dbname, aConnection.mDatabasePath.c_str());
  request->insertString(&st, isc_spb_bkp_file, aBackupFile.c_str());
  request->insertInt(&st, isc_spb_options, isc_spb_bkp_ignore_limbo);
  request->insertTag(&st, isc_spb_verbose);
  st.Check();
  manager.Start(request, st);
  // This call also waits for the backup to finish. It is needed without a line handler too,
  // because the output must be drained for the service to go on.
  manager.ReadOutput(aOnLine);
}

void FirebirdRestore(const TDatabaseConnectionInfo& aConnection, const std::string& aBackupFile,
                     const std::string& aDatabaseFile, bool aReplace, const TServiceLineHandler& aOnLine,
                     int aPageSize) {
  ServiceManager manager(aConnection);
  ServiceStatus st;
  Builder request(st, IXpbBuilder::SPB_START);
  request->insertTag(&st, isc_action_svc_restore);
  request->insertString(&st, isc_spb_bkp_file, aBackupFile.c_str());
  request->insertString(&st, isc_spb_dbname, aDatabaseFile.c_str());
  request->insertInt(&st, isc_spb_options, aReplace ? isc_spb_res_replace : isc_spb_res_create);
  // Leaving the item out for zero or a negative value keeps the page size recorded in the backup.
  if (aPageSize > 0) request->insertInt(&st, isc_spb_res_page_size, aPageSize);
  request->insertTag(&st, isc_spb_verbose);
  st.Check();
  manager.Start(request, st);
  manager.ReadOutput(aOnLine);
}

std::string FirebirdServerVersion(const TDatabaseConnectionInfo& aConnection) {
  ServiceManager manager(aConnection);
  // The version is an information item of the attached manager, so no service has to be started or
  // waited for.
  return manager.QueryText(isc_info_svc_server_version);
}

}  // namespace bovaris
