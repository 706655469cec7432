/*
 * Wraps Firebird's object API so that tests send SQL as strings and get rows back as optional
 * texts. Execute and Rows go through Impl::Run, which uses the transaction opened by Begin or
 * starts and ends one of its own; Scalar is built on Rows and ErrorOf on Execute. An FbException
 * from the library is turned into an FbError, whose text is copied out before the status object is
 * disposed. An open transaction must end with Commit or Rollback before the next Begin, and the
 * destructor rolls back one that is still open.
 */
#include "db/tests/fb_test_client.h"

#include <firebird/Interface.h>
#include <ibase.h>
#include <stdlib.h>

#include <cstring>
#include <mutex>

namespace bovaris::testing {

namespace {

// The client library takes its root folder from FIREBIRD when it starts up, so the variable is set
// once, before the first request for the master interface.
Firebird::IMaster* Master() {
  static std::once_flag once;
  std::call_once(once, [] { setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1); });
  return Firebird::fb_get_master_interface();
}

std::string StatusText(const Firebird::IStatus* status) {
  char buf[4096];
  Master()->getUtilInterface()->formatStatus(buf, sizeof(buf), const_cast<Firebird::IStatus*>(status));
  return buf;
}

constexpr unsigned kUtf8 = 4;  // character set id of UTF8

}  // namespace

struct FbTestClient::Impl {
  Firebird::IMaster* master = Master();
  Firebird::IAttachment* att = nullptr;
  Firebird::ITransaction* tra = nullptr;  // the transaction opened by Begin()

  // Runs work(status, transaction) in the open transaction or in one of its own.
  template <typename Work>
  auto Run(Work work) {
    Firebird::ThrowStatusWrapper status(master->getStatus());
    Firebird::ITransaction* own = nullptr;
    try {
      Firebird::ITransaction* t = tra;
      // own stays null when Begin has opened a transaction, so the code below commits or rolls
      // back only what it started itself.
      if (t == nullptr) t = own = att->startTransaction(&status, 0, nullptr);
      auto result = work(&status, t);
      if (own != nullptr) {
        own->commit(&status);
        own = nullptr;
      }
      status.dispose();
      return result;
    } catch (const Firebird::FbException& e) {
      std::string text = StatusText(e.getStatus());
      if (own != nullptr) {
        // CheckStatusWrapper does not throw, so a failing rollback cannot replace the error that
        // is being reported.
        Firebird::CheckStatusWrapper quiet(master->getStatus());
        own->rollback(&quiet);
        quiet.dispose();
      }
      status.dispose();
      throw FbError(text);
    }
  }
};

FbTestClient::FbTestClient(const std::string& database) : f(std::make_unique<Impl>()) {
  Firebird::ThrowStatusWrapper status(f->master->getStatus());
  Firebird::IXpbBuilder* dpb = nullptr;
  try {
    dpb = f->master->getUtilInterface()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    f->att = f->master->getDispatcher()->attachDatabase(&status, database.c_str(), dpb->getBufferLength(&status),
                                                        dpb->getBuffer(&status));
    dpb->dispose();
    status.dispose();
  } catch (const Firebird::FbException& e) {
    std::string text = StatusText(e.getStatus());
    // The destructor does not run when a constructor throws, so the builder and the status have to
    // be freed here.
    if (dpb != nullptr) dpb->dispose();
    status.dispose();
    throw FbError("attach " + database + ": " + text);
  }
}

FbTestClient::~FbTestClient() {
  Firebird::CheckStatusWrapper status(f->master->getStatus());
  // The transaction belongs to the attachment, so it is ended before the detach.
  if (f->tra != nullptr) f->tra->rollback(&status);
  if (f->att != nullptr) f->att->detach(&status);
  status.dispose();
}

void FbTestClient::Begin() {
  if (f->tra != nullptr) throw FbError("Begin: a transaction is already open");
  Firebird::ThrowStatusWrapper status(f->master->getStatus());
  try {
    f->tra = f->att->startTransaction(&status, 0, nullptr);
    status.dispose();
  } catch (const Firebird::FbException& e) {
    std::string text = StatusText(e.getStatus());
    status.dispose();
    throw FbError(text);
  }
}

void FbTestClient::Commit() {
  if (f->tra == nullptr) throw FbError("Commit: no open transaction");
  Firebird::ThrowStatusWrapper status(f->master->getStatus());
  try {
    f->tra->commit(&status);
    // Cleared only after the commit has succeeded: on failure the transaction stays open for
    // Rollback or the destructor.
    f->tra = nullptr;
    status.dispose();
  } catch (const Firebird::FbException& e) {
    std::string text = StatusText(e.getStatus());
    status.dispose();
    throw FbError(text);
  }
}

void FbTestClient::Rollback() {
  if (f->tra == nullptr) return;
  Firebird::CheckStatusWrapper status(f->master->getStatus());
  f->tra->rollback(&status);
  f->tra = nullptr;
  status.dispose();
}

void FbTestClient::Execute(const std::string& sql) {
  f->Run([&](Firebird::ThrowStatusWrapper* st, Firebird::ITransaction* t) {
    f->att->execute(st, t, 0, sql.c_str(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
    // Run keeps the result of work in a variable, so the lambda must return a value; this 0 is
    // ignored.
    return 0;
  });
}

std::vector<FbRow> FbTestClient::Rows(const std::string& sql) {
  return f->Run([&](Firebird::ThrowStatusWrapper* st, Firebird::ITransaction* t) {
    std::vector<FbRow> rows;
    Firebird::IStatement* stmt = nullptr;
    // Holds the statement's output columns as prepared, in spite of its name; out describes the
    // same columns as text.
    Firebird::IMessageMetadata* in = nullptr;
    Firebird::IMetadataBuilder* builder = nullptr;
    Firebird::IMessageMetadata* out = nullptr;
    Firebird::IResultSet* cursor = nullptr;
    auto release = [&] {
      if (cursor != nullptr) cursor->release();
      if (out != nullptr) out->release();
      if (builder != nullptr) builder->release();
      if (in != nullptr) in->release();
      if (stmt != nullptr) stmt->release();
    };
    try {
      stmt = f->att->prepare(st, t, 0, sql.c_str(), SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
      in = stmt->getOutputMetadata(st);
      const unsigned count = in->getCount(st);
      builder = in->getBuilder(st);
      // Let the server convert every column to UTF8 text.
      for (unsigned i = 0; i < count; ++i) {
        // The text of a value can be longer than its binary form, so the length is doubled and
        // then held between 64 and 32765, the largest VARCHAR. A 4-byte INTEGER gives 8, raised to
        // 64; an 80-byte column gives 160.
        unsigned length = in->getLength(st, i) * 2;
        if (length < 64) length = 64;
        if (length > 32765) length = 32765;
        builder->setType(st, i, SQL_VARYING);
        builder->setSubType(st, i, 0);
        builder->setScale(st, i, 0);
        builder->setCharSet(st, i, kUtf8);
        builder->setLength(st, i, length);
      }
      out = builder->getMetadata(st);
      std::vector<unsigned char> buffer(out->getMessageLength(st));
      cursor = stmt->openCursor(st, t, nullptr, nullptr, out, 0);
      while (cursor->fetchNext(st, buffer.data()) == Firebird::IStatus::RESULT_OK) {
        FbRow row;
        for (unsigned i = 0; i < count; ++i) {
          short isNull = 0;
          std::memcpy(&isNull, buffer.data() + out->getNullOffset(st, i), sizeof(isNull));
          if (isNull != 0) {
            row.emplace_back(std::nullopt);
            continue;
          }
          const unsigned char* p = buffer.data() + out->getOffset(st, i);
          unsigned short len = 0;
          // A VARYING value is a two-byte length followed by that many bytes, with no terminator:
          // "818" is stored as 3 and then three characters.
          std::memcpy(&len, p, sizeof(len));
          row.emplace_back(std::string(reinterpret_cast<const char*>(p + sizeof(len)), len));
        }
        rows.push_back(std::move(row));
      }
      cursor->close(st);
      // A successful close also releases the cursor, so release() must not touch it again.
      cursor = nullptr;
      release();
      return rows;
    } catch (...) {
      release();
      throw;
    }
  });
}

FbValue FbTestClient::Scalar(const std::string& sql) {
  auto rows = Rows(sql);
  // A first value of NULL comes back as std::nullopt; only an absent row is an error.
  if (rows.empty() || rows.front().empty()) throw FbError("Scalar: no row for " + sql);
  return rows.front().front();
}

std::string FbTestClient::ErrorOf(const std::string& sql) {
  try {
    // Outside Begin, a statement that succeeds is committed, so its changes remain after the
    // check.
    Execute(sql);
  } catch (const FbError& e) {
    return e.what();
  }
  return {};
}

}  // namespace bovaris::testing
