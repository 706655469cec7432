/*
 * Talks to a Firebird server or database file through the client library's object interface and
 * offers it as backend connections, transactions and prepared statements. ConnectFirebird attaches
 * and hands the attachment to a connection, which gives it as a bare pointer to the transactions
 * and statements it makes, so these must be gone before the connection is. A statement describes
 * its columns and parameters when built; Execute then writes the parameters into an input message,
 * and Fetch decodes the output message into a row. Work on data needs a started transaction, and
 * blobs are read and written under that same transaction. Engine errors are collected in a Status
 * and leave as EDatabaseError.
 */
#include "core/database/native_fb.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "core/database/firebird_env.h"

namespace bovaris {

using namespace Firebird;

namespace {

// Days between the engine's day 0 (17 November 1858) and 30 December 1899.
constexpr std::int64_t kFbDateOffset = 15018;
// Dividing an engine time by this gives a fraction of a day: noon is 432000000 units, so 0.5.
constexpr double kTimeUnitsPerDay = 864000000.0;  // 1/10000 s
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;
// The two-byte length prefix of a varying field comes on top of this, which makes 32767 bytes in
// all.
constexpr unsigned kMaxVarying = 32765;

// Process-wide entry points of the client library, filled once by Fb() and shared by all
// connections.
struct Client {
  IMaster* master = nullptr;
  IUtil* util = nullptr;
  IProvider* provider = nullptr;
};

// The first caller does the setup while other threads wait in call_once. The environment has to be
// prepared before fb_get_master_interface, the first call into the client library here. If the
// setup throws, the flag stays unset and the next call tries again.
Client& Fb() {
  static Client client;
  static std::once_flag once;
  std::call_once(once, [] {
    EnsureFirebirdEnvironment();
    client.master = fb_get_master_interface();
    client.util = client.master->getUtilInterface();
    client.provider = client.master->getDispatcher();
  });
  return client;
}

// Owns one engine status vector for a scope or an object. The wrapper records errors instead of
// throwing them, so each result that matters has to be followed by Check or Failed.
class Status {
 public:
  Status() : fWrap(Fb().master->getStatus()) {}
  ~Status() { fWrap.dispose(); }
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;
  // Lets a Status be passed as &st to engine calls. It also means that &st never yields a Status
  // pointer.
  CheckStatusWrapper* operator&() { return &fWrap; }
  bool Failed() const {
    // Warnings have a state bit of their own and do not count as failure. The cast is there
    // because getState is not a const method.
    return (const_cast<CheckStatusWrapper&>(fWrap).getState() & IStatus::STATE_ERRORS) != 0;
  }
  void Check() {
    if (Failed()) Throw();
  }
  // Text and both codes are copied out before init() clears the vector, so a Status kept as a
  // member can be used again after the exception. The gds code is the second element, and only if
  // the first one tags it as such; otherwise it is 0.
  [[noreturn]] void Throw() {
    char buf[4096];
    const unsigned n = Fb().util->formatStatus(buf, sizeof buf - 1, &fWrap);
    buf[std::min<unsigned>(n, sizeof buf - 1)] = 0;
    const ISC_STATUS* v = fWrap.getErrors();
    const int gds = v && v[0] == isc_arg_gds ? static_cast<int>(v[1]) : 0;
    const int sqlcode = static_cast<int>(isc_sqlcode(v));
    fWrap.init();
    throw EDatabaseError(buf, gds, sqlcode);
  }

 private:
  CheckStatusWrapper fWrap;
};

// Drops trailing blanks only and turns a null pointer into an empty string.
std::string Trimmed(const char* s) {
  std::string out = s ? s : "";
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Converts byte lengths to character counts: a VARCHAR(20) in UTF8 is described with 80 bytes, and
// 80 / 4 gives 20. Character sets not listed count as one byte per character.
unsigned BytesPerChar(unsigned charset) {
  switch (charset) {
    case 4:
      return 4;  // UTF8
    case 3:
      return 3;  // UNICODE_FSS
    default:
      return 1;
  }
}

class FbConnection;

// A non-null fTra is what makes the transaction active. The object can be started again after a
// final commit or rollback.
class FbTransaction final : public IBackendTransaction {
 public:
  explicit FbTransaction(IAttachment* att) : fAtt(att) {}
  // A transaction still open here is rolled back. A successful rollback also gives up the
  // interface, so release() is needed only when it failed; errors are not raised from the
  // destructor.
  ~FbTransaction() override {
    if (!fTra) return;
    Status st;
    fTra->rollback(&st);
    if (st.Failed()) fTra->release();
  }

  // Builds the parameter block from the isolation, access and lock settings and starts the
  // transaction with it. Throws if one is already active, as its handle would be lost.
  void Start(const TTransactionParams& p) override {
    if (fTra) throw EDatabaseError("Transaction is active");
    Status st;
    IXpbBuilder* tpb = Fb().util->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    st.Check();
    tpb->insertTag(&st, p.readOnly ? isc_tpb_read : isc_tpb_write);
    switch (p.isolation) {
      case TIsolation::ReadCommitted:
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, isc_tpb_rec_version);
        break;
      case TIsolation::Snapshot:
        tpb->insertTag(&st, isc_tpb_concurrency);
        break;
      case TIsolation::Serializable:
        tpb->insertTag(&st, isc_tpb_consistency);
        break;
    }
    // Zero fails at once on a lock conflict, a positive value waits that many seconds, and a
    // negative one waits without a limit.
    if (p.lockTimeout == 0) {
      tpb->insertTag(&st, isc_tpb_nowait);
    } else {
      tpb->insertTag(&st, isc_tpb_wait);
      if (p.lockTimeout > 0) tpb->insertInt(&st, isc_tpb_lock_timeout, p.lockTimeout);
    }
    const unsigned len = tpb->getBufferLength(&st);
    const unsigned char* buf = tpb->getBuffer(&st);
    // The buffer belongs to the builder, so the builder may be disposed of only after this call.
    fTra = fAtt->startTransaction(&st, len, buf);
    tpb->dispose();
    if (st.Failed()) {
      // Keeps Active() false after a failed start, so the destructor has nothing to roll back.
      fTra = nullptr;
      st.Throw();
    }
  }

  void Commit(bool retaining) override {
    if (!fTra) throw EDatabaseError("Transaction is not active");
    // The retaining form ends the unit of work but keeps the handle and its context, so the
    // transaction stays active.
    if (retaining) {
      fTra->commitRetaining(&fSt);
      fSt.Check();
    } else {
      fTra->commit(&fSt);
      fSt.Check();
      // Reached only on success, when the engine has already given up the interface. After a
      // failed commit the handle stays, and the caller can still roll back.
      fTra = nullptr;
    }
  }

  void Rollback(bool retaining) override {
    if (!fTra) throw EDatabaseError("Transaction is not active");
    if (retaining) {
      fTra->rollbackRetaining(&fSt);
      fSt.Check();
    } else {
      fTra->rollback(&fSt);
      fSt.Check();
      fTra = nullptr;
    }
  }

  bool Active() const override { return fTra != nullptr; }
  ITransaction* Handle() const { return fTra; }

 private:
  IAttachment* fAtt;
  ITransaction* fTra = nullptr;
  Status fSt;
};

// The cast is unchecked, so the argument must come from FbConnection::NewTransaction. Null and
// inactive transactions end in the same error.
ITransaction* HandleOf(IBackendTransaction* tra) {
  auto* t = static_cast<FbTransaction*>(tra);
  if (!t || !t->Active()) throw EDatabaseError("Transaction is not active");
  return t->Handle();
}

// The type of one input message field.
struct InSpec {
  // Zero means that no type has been chosen yet.
  unsigned type = 0;
  unsigned length = 0;
  int scale = 0;
  unsigned charset = 0;
  int subType = 0;
  bool operator==(const InSpec&) const = default;
};

// Keeps the type the engine asked for beside the type really sent, which follows the values. The
// offsets refer to the sent layout and change whenever BuildInputMetadata runs.
struct InCol {
  InSpec described;
  InSpec sent;
  unsigned offset = 0;
  unsigned nullOffset = 0;
};

// Where and how one column lies in the output message; type has its nullable bit removed.
struct OutCol {
  unsigned type = 0;
  unsigned offset = 0;
  unsigned nullOffset = 0;
  unsigned length = 0;
  unsigned charset = 0;
  TStorageKind kind = TStorageKind::Text;
};

// One prepared statement with its message buffers. It has a result either as an open cursor or as
// a single row already in fOutBuf, marked by fSingleton; Fetch serves both.
class FbStatement final : public IBackendStatement {
 public:
  FbStatement(IAttachment* att, IStatement* stmt, const std::string& sql) : fAtt(att), fStmt(stmt) {
    fType = fStmt->getType(&fSt);
    fSt.Check();
    // DML with RETURNING reports itself as a procedure call: it gives its
    // row only when it changed one.
    std::size_t b = sql.find_first_not_of(" \t\r\n(");
    // Six letters are enough to tell the verbs apart: "  insert into t" gives "INSERT", and "merge
    // into t" gives "MERGE ", which is why the test below compares prefixes.
    const std::string first = UpperCase(sql.substr(b == std::string::npos ? 0 : b, 6));
    fDmlReturning = fType == isc_info_sql_stmt_exec_procedure &&
                    (first.starts_with("INSERT") || first.starts_with("UPDATE") ||
                     first.starts_with("DELETE") || first.starts_with("MERGE"));
    DescribeOutput();
    DescribeInput();
  }

  // The cursor goes first because it depends on the statement. A successful free() also gives up
  // the interface, so release() is only for the failed case.
  ~FbStatement() override {
    CloseCursor();
    if (fOutMeta) fOutMeta->release();
    if (fInMeta) fInMeta->release();
    fStmt->free(&fSt);
    if (fSt.Failed()) fStmt->release();
  }

  const std::vector<TBackendColumn>& Columns() const override { return fColumns; }
  std::size_t ParamCount() const override { return fIn.size(); }

  // Takes one of three paths: a select opens a cursor, a statement with output columns runs at
  // once and leaves one row in fOutBuf, and anything else just runs. A result left from the
  // previous run is closed first.
  void Execute(IBackendTransaction* tra, const TVariant* const* params) override {
    CloseCursor();
    ITransaction* t = HandleOf(tra);
    // Run as SQL, these would start or end a transaction without FbTransaction knowing, and its
    // handle would no longer match its state.
    if (fType == isc_info_sql_stmt_start_trans || fType == isc_info_sql_stmt_commit ||
        fType == isc_info_sql_stmt_rollback)
      throw EDatabaseError("Transaction statements cannot run as queries; use the transaction object");
    BindInput(t, params);
    fAffectedKnown = false;
    if (fType == isc_info_sql_stmt_select || fType == isc_info_sql_stmt_select_for_upd) {
      fCursor = fStmt->openCursor(&fSt, t, fInMeta, fInBuf.data(), fOutMeta, 0);
      if (fSt.Failed()) {
        fCursor = nullptr;
        fSt.Throw();
      }
      // ReadBlob opens the blobs of the fetched rows under this transaction.
      fCursorTra = t;
      return;
    }
    if (!fColumns.empty()) {  // procedure outputs or RETURNING: one row
      fStmt->execute(&fSt, t, fInMeta, fInBuf.data(), fOutMeta, fOutBuf.data());
      fSt.Check();
      fCursorTra = t;
      // An UPDATE with RETURNING that matched nothing has a count of 0, so no row is offered
      // although the buffer was passed. A real procedure gives its row whatever the count.
      fSingleton = !fDmlReturning || RowsAffected() > 0;
      return;
    }
    fStmt->execute(&fSt, t, fInMeta, fInBuf.data(), nullptr, nullptr);
    fSt.Check();
  }

  bool Fetch(TRowStore& rows) override {
    if (fSingleton) {
      // Cleared before decoding, so the next call finds neither a row nor a cursor and returns
      // false.
      fSingleton = false;
      Decode(rows);
      return true;
    }
    if (!fCursor) return false;
    const int r = fCursor->fetchNext(&fSt, fOutBuf.data());
    fSt.Check();
    // End of data closes the cursor at once, so CursorOpen() turns false without the caller doing
    // anything.
    if (r != IStatus::RESULT_OK) {
      CloseCursor();
      return false;
    }
    Decode(rows);
    return true;
  }

  bool CursorOpen() const override { return fCursor != nullptr || fSingleton; }

  // May be called repeatedly and does not throw. It uses its own Status, which leaves an error
  // held in fSt untouched.
  void CloseCursor() override {
    fSingleton = false;
    if (!fCursor) return;
    Status st;
    fCursor->close(&st);
    if (st.Failed()) fCursor->release();
    fCursor = nullptr;
  }

  // Asks the engine once per execution and then answers from the cached count; Execute resets the
  // cache.
  std::int64_t RowsAffected() override {
    if (!fAffectedKnown) {
      fAffected = static_cast<std::int64_t>(fStmt->getAffectedRecords(&fSt));
      fSt.Check();
      fAffectedKnown = true;
    }
    return fAffected;
  }

  bool CursorBoundToTransaction() const override { return true; }

 private:
  // Fills two parallel lists, fOut for decoding and fColumns for the caller, and sizes the buffer
  // that receives each row.
  void DescribeOutput() {
    fOutMeta = fStmt->getOutputMetadata(&fSt);
    fSt.Check();
    const unsigned n = fOutMeta->getCount(&fSt);
    fSt.Check();
    fOutBuf.assign(fOutMeta->getMessageLength(&fSt), 0);
    for (unsigned i = 0; i < n; ++i) {
      OutCol oc;
      // The lowest bit only says that the column is nullable: 449 becomes 448, SQL_VARYING.
      oc.type = fOutMeta->getType(&fSt, i) & ~1u;
      oc.offset = fOutMeta->getOffset(&fSt, i);
      oc.nullOffset = fOutMeta->getNullOffset(&fSt, i);
      oc.length = fOutMeta->getLength(&fSt, i);
      oc.charset = fOutMeta->getCharSet(&fSt, i);
      const int scale = fOutMeta->getScale(&fSt, i);
      const int subType = fOutMeta->getSubType(&fSt, i);
      TBackendColumn c;
      c.name = Trimmed(fOutMeta->getAlias(&fSt, i));
      c.fieldName = Trimmed(fOutMeta->getField(&fSt, i));
      c.relation = Trimmed(fOutMeta->getRelation(&fSt, i));
      c.required = !fOutMeta->isNullable(&fSt, i);
      fSt.Check();
      // Columns without an alias take the name of the field below them.
      if (c.name.empty()) c.name = c.fieldName;
      switch (oc.type) {
        case SQL_TEXT:
        case SQL_VARYING:
          // Octets hold raw bytes and not text. For all others the size is given in characters.
          c.type = oc.charset == kCharsetOctets ? ftVarBytes : ftWideString;
          c.size = static_cast<int>(oc.length / BytesPerChar(oc.charset));
          break;
        case SQL_SHORT:
          // A negative scale means a fixed-point number stored as an integer: 12.34 with scale -2
          // arrives as 1234. The same rule holds for the two wider integer types.
          c.type = scale < 0 ? ftBCD : ftSmallint;
          c.precision = 4;
          break;
        case SQL_LONG:
          c.type = scale < 0 ? ftBCD : ftInteger;
          c.precision = 9;
          break;
        case SQL_INT64:
          c.type = scale < 0 ? ftBCD : ftLargeint;
          c.precision = 18;
          break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
          c.type = ftFloat;
          break;
        case SQL_TIMESTAMP:
          c.type = ftDateTime;
          break;
        case SQL_TYPE_DATE:
          c.type = ftDate;
          break;
        case SQL_TYPE_TIME:
          c.type = ftTime;
          break;
        case SQL_BLOB:
          // Subtype 1 is text; the other subtypes are treated as binary.
          c.type = subType == 1 ? ftMemo : ftBlob;
          break;
        case SQL_BOOLEAN:
          c.type = ftBoolean;
          break;
        case SQL_NULL:
          c.type = ftWideString;
          break;
        default:
          // Decode has no case for such a type either and delivers its values as null.
          c.type = ftUnknown;
          break;
      }
      c.scale = scale < 0 ? -scale : 0;
      oc.kind = StorageOf(c.type);
      if (oc.type == SQL_BLOB) fHasBlob = true;
      fOut.push_back(oc);
      fColumns.push_back(std::move(c));
    }
  }

  // Only copies the descriptions and releases the metadata, because the message sent later has a
  // layout of its own, built by BuildInputMetadata.
  void DescribeInput() {
    IMessageMetadata* meta = fStmt->getInputMetadata(&fSt);
    fSt.Check();
    const unsigned n = meta->getCount(&fSt);
    for (unsigned i = 0; i < n; ++i) {
      InCol ic;
      ic.described.type = meta->getType(&fSt, i) & ~1u;
      ic.described.length = meta->getLength(&fSt, i);
      ic.described.scale = meta->getScale(&fSt, i);
      ic.described.charset = meta->getCharSet(&fSt, i);
      ic.described.subType = meta->getSubType(&fSt, i);
      // Sending CHAR parameters as varying carries the real length, so the value needs no padding
      // here.
      if (ic.described.type == SQL_TEXT) ic.described.type = SQL_VARYING;
      if (ic.described.type == SQL_NULL) {  // "? IS NULL": any type will do
        ic.described = InSpec{SQL_VARYING, 1, 0, kCharsetUtf8, 0};
      }
      fIn.push_back(ic);
    }
    meta->release();
    fSt.Check();
  }

  // Picks the field type from the value rather than from the parameter and leaves the conversion
  // to the engine. Nulls and blob parameters keep the layout already in use, so a null between two
  // integers causes no rebuild.
  InSpec Wanted(const InCol& c, const TVariant& v) const {
    const InSpec& d = c.described;
    const bool describedText = d.type == SQL_VARYING;
    if (v.IsNull() || d.type == SQL_BLOB) return c.sent.type ? c.sent : d;
    InSpec s;
    // The numbers are positions of the alternatives in the variant of TVariant and have to follow
    // any change of their order.
    switch (v.Raw().index()) {
      case 1:  // bool
        // A parameter that is not boolean gets 1 or 0 as a small integer.
        return d.type == SQL_BOOLEAN ? InSpec{SQL_BOOLEAN, 1, 0, 0, 0} : InSpec{SQL_SHORT, 2, 0, 0, 0};
      case 2:  // integer
        return InSpec{SQL_INT64, 8, 0, 0, 0};
      case 3:  // float
        return InSpec{SQL_DOUBLE, 8, 0, 0, 0};
      case 5:  // date-time
        return InSpec{SQL_TIMESTAMP, 8, 0, 0, 0};
      case 4:    // text
      case 6: {  // bytes
        const std::size_t size =
            v.IsString() ? std::get<std::string>(v.Raw()).size() : std::get<TBytes>(v.Raw()).size();
        if (size > kMaxVarying)
          throw EDatabaseError(
              "arithmetic exception, numeric overflow, or string truncation\n-string right truncation");
        s.type = SQL_VARYING;
        // Text for a text parameter is labelled with the character set the engine described, text
        // for any other parameter with UTF-8, and bytes with octets.
        s.charset = v.IsString() ? (describedText ? d.charset : kCharsetUtf8) : kCharsetOctets;
        unsigned capacity = describedText ? d.length : 0;
        if (c.sent.type == SQL_VARYING && c.sent.charset == s.charset)
          capacity = std::max(capacity, c.sent.length);
        // The field grows but does not shrink while its character set stays. With 20 bytes
        // described, a 50-byte text makes it 50; a 30-byte text after that still fits, and the
        // message is not rebuilt.
        s.length = std::max<unsigned>(capacity, static_cast<unsigned>(size));
        // An empty text for a parameter that is not text would otherwise ask for a field of length
        // zero.
        if (s.length == 0) s.length = 1;
        return s;
      }
      default:
        throw EDatabaseError("Unsupported parameter value");
    }
  }

  // Works in two passes: the first settles the type of every field, the second writes the values.
  // They cannot be merged, since a rebuild moves the offsets and clears the buffer. The params
  // array must hold one non-null pointer per parameter.
  void BindInput(ITransaction* t, const TVariant* const* params) {
    if (fIn.empty()) return;
    bool rebuild = fInMeta == nullptr;
    for (std::size_t i = 0; i < fIn.size(); ++i) {
      InCol& c = fIn[i];
      const InSpec w = Wanted(c, *params[i]);
      if (!(w == c.sent)) {
        // a longer text fits into a larger field of the same kind
        if (!(c.sent.type == SQL_VARYING && w.type == SQL_VARYING && w.charset == c.sent.charset &&
              w.length <= c.sent.length)) {
          c.sent = w;
          rebuild = true;
        }
      }
    }
    if (rebuild) BuildInputMetadata();
    unsigned char* buf = fInBuf.data();
    for (std::size_t i = 0; i < fIn.size(); ++i) {
      const InCol& c = fIn[i];
      const TVariant& v = *params[i];
      auto* nullFlag = reinterpret_cast<short*>(buf + c.nullOffset);
      unsigned char* p = buf + c.offset;
      if (v.IsNull()) {
        *nullFlag = -1;
        // The flag alone makes the value null, so the data bytes may keep what an earlier run
        // left.
        continue;
      }
      *nullFlag = 0;
      switch (c.sent.type) {
        case SQL_BOOLEAN:
          *reinterpret_cast<FB_BOOLEAN*>(p) = v.AsBoolean() ? FB_TRUE : FB_FALSE;
          break;
        case SQL_SHORT:
          *reinterpret_cast<short*>(p) = v.AsBoolean() ? 1 : 0;
          break;
        case SQL_INT64: {
          const std::int64_t x = v.AsInt64();
          std::memcpy(p, &x, 8);
          break;
        }
        case SQL_DOUBLE: {
          const double x = v.AsFloat();
          std::memcpy(p, &x, 8);
          break;
        }
        case SQL_TIMESTAMP: {
          std::int64_t days, ms;
          DateTimeToDaysAndMilliseconds(v.AsDateTime(), days, ms);
          ISC_TIMESTAMP ts;
          // 1 January 2000 is day 36526 counted from 30 December 1899, and 36526 + 15018 gives the
          // engine's day 51544.
          ts.timestamp_date = static_cast<ISC_DATE>(days + kFbDateOffset);
          // One millisecond is ten engine units.
          ts.timestamp_time = static_cast<ISC_TIME>(ms * 10);
          std::memcpy(p, &ts, sizeof ts);
          break;
        }
        case SQL_VARYING: {
          const char* data;
          std::size_t size;
          if (v.IsString()) {
            const auto& s = std::get<std::string>(v.Raw());
            data = s.data();
            size = s.size();
          } else {
            const auto& b = std::get<TBytes>(v.Raw());
            data = reinterpret_cast<const char*>(b.data());
            size = b.size();
          }
          // Fits into 16 bits because Wanted has refused anything above kMaxVarying.
          const auto len = static_cast<unsigned short>(size);
          std::memcpy(p, &len, 2);
          if (size) std::memcpy(p + 2, data, size);
          break;
        }
        case SQL_BLOB:
          // Stores the blob first, in the transaction that will run the statement, and leaves its
          // id in the message field.
          WriteBlob(t, v, reinterpret_cast<ISC_QUAD*>(p));
          break;
        default:
          // the described numeric, date or time type with a text value
          throw EDatabaseError("Unsupported parameter type");
      }
    }
  }

  // Turns the chosen types into a message layout, then allocates a zeroed buffer for it and reads
  // back where each field lies. Everything written to the old buffer is lost.
  void BuildInputMetadata() {
    IMetadataBuilder* b = Fb().master->getMetadataBuilder(&fSt, static_cast<unsigned>(fIn.size()));
    fSt.Check();
    for (unsigned i = 0; i < fIn.size(); ++i) {
      InCol& c = fIn[i];
      if (!c.sent.type) c.sent = c.described;
      // Adding 1 sets the nullable bit, 448 to 449, so each parameter can carry a null.
      b->setType(&fSt, i, c.sent.type + 1);
      b->setLength(&fSt, i, c.sent.length);
      b->setScale(&fSt, i, c.sent.scale);
      b->setCharSet(&fSt, i, c.sent.charset);
      b->setSubType(&fSt, i, c.sent.subType);
    }
    IMessageMetadata* m = b->getMetadata(&fSt);
    b->release();
    fSt.Check();
    if (fInMeta) fInMeta->release();
    fInMeta = m;
    fInBuf.assign(fInMeta->getMessageLength(&fSt), 0);
    for (unsigned i = 0; i < fIn.size(); ++i) {
      fIn[i].offset = fInMeta->getOffset(&fSt, i);
      fIn[i].nullOffset = fInMeta->getNullOffset(&fSt, i);
    }
    fSt.Check();
  }

  // Creates a blob, writes the value in pieces and returns its id through the last argument. Bytes
  // and strings are used in place; other values are converted, with the local string keeping the
  // converted text alive until it is written.
  void WriteBlob(ITransaction* t, const TVariant& v, ISC_QUAD* id) {
    std::string text;
    const char* data;
    std::size_t size;
    if (v.IsBytes()) {
      const auto& b = std::get<TBytes>(v.Raw());
      data = reinterpret_cast<const char*>(b.data());
      size = b.size();
    } else {
      if (v.IsString()) {
        data = std::get<std::string>(v.Raw()).data();
        size = std::get<std::string>(v.Raw()).size();
      } else {
        text = v.AsString();
        data = text.data();
        size = text.size();
      }
    }
    IBlob* blob = fAtt->createBlob(&fSt, t, id, 0, nullptr);
    fSt.Check();
    // Segment lengths are limited to 16 bits, hence the pieces: 70000 bytes go out as 32768, 32768
    // and 4464. An empty value writes no segment and yields an empty blob, not a null.
    for (std::size_t pos = 0; pos < size && !fSt.Failed(); pos += 32768)
      blob->putSegment(&fSt, static_cast<unsigned>(std::min<std::size_t>(32768, size - pos)), data + pos);
    if (fSt.Failed()) {
      // A second Status is used for the cancel, because the first one still holds the error to be
      // thrown.
      Status st;
      blob->cancel(&st);
      if (st.Failed()) blob->release();
      fSt.Throw();
    }
    blob->close(&fSt);
    if (fSt.Failed()) {
      blob->release();
      fSt.Throw();
    }
  }

  // Loads the whole content into the cell. It relies on fCursorTra, so that transaction must still
  // be active when rows are fetched.
  void ReadBlob(ISC_QUAD* id, TRowStore& rows, TCell& cell) {
    IBlob* blob = fAtt->openBlob(&fSt, fCursorTra, id, 0, nullptr);
    fSt.Check();
    fBlobBuf.clear();
    char seg[32768];
    for (;;) {
      unsigned got = 0;
      const int r = blob->getSegment(&fSt, sizeof seg, seg, &got);
      if (fSt.Failed()) {
        blob->release();
        fSt.Throw();
      }
      // Only this result ends the loop. A segment longer than the buffer comes in parts, and the
      // next call continues it.
      if (r == IStatus::RESULT_NO_DATA) break;
      fBlobBuf.append(seg, got);
    }
    blob->close(&fSt);
    if (fSt.Failed()) blob->release();
    rows.PutText(cell, fBlobBuf.data(), fBlobBuf.size());
  }

  // Decodes the output buffer straight into a new row, every cell set.
  void Decode(TRowStore& rows) {
    TCell* row = rows.AppendRowToFill();
    const unsigned char* buf = fOutBuf.data();
    const OutCol* cols = fOut.data();
    const std::size_t n = fOut.size();
    // a blob read can fail halfway: the row then holds nulls after it
    if (fHasBlob) std::fill_n(row, n, TCell{});
    for (std::size_t i = 0; i < n; ++i) {
      const OutCol& c = cols[i];
      TCell& cell = row[i];
      cell.i = 0;
      cell.len = 0;
      // Any non-zero flag means null, and the data bytes are then not looked at.
      if (*reinterpret_cast<const short*>(buf + c.nullOffset)) {
        cell.null = true;
        continue;
      }
      const unsigned char* p = buf + c.offset;
      cell.null = false;
      switch (c.type) {
        case SQL_VARYING: {
          unsigned short len;
          std::memcpy(&len, p, 2);
          rows.PutText(cell, reinterpret_cast<const char*>(p + 2), len);
          break;
        }
        case SQL_TEXT: {
          // CHAR values come padded to their full length. The blanks are cut from text but kept
          // for octets, where the byte 0x20 is data.
          std::size_t len = c.length;
          if (c.charset != kCharsetOctets)
            while (len && p[len - 1] == ' ') --len;
          rows.PutText(cell, reinterpret_cast<const char*>(p), len);
          break;
        }
        case SQL_SHORT: {
          short x;
          std::memcpy(&x, p, 2);
          cell.i = x;
          break;
        }
        case SQL_LONG: {
          std::int32_t x;
          std::memcpy(&x, p, 4);
          // Fixed-point columns keep the raw integer: 12.34 is stored as 1234, and the scale of 2
          // stands in the column description.
          cell.i = x;
          break;
        }
        case SQL_INT64:
          std::memcpy(&cell.i, p, 8);
          break;
        case SQL_FLOAT: {
          float x;
          std::memcpy(&x, p, 4);
          cell.d = x;
          break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
          std::memcpy(&cell.d, p, 8);
          break;
        case SQL_TIMESTAMP: {
          ISC_TIMESTAMP ts;
          std::memcpy(&ts, p, sizeof ts);
          const std::int64_t days = static_cast<std::int64_t>(ts.timestamp_date) - kFbDateOffset;
          const double t = ts.timestamp_time / kTimeUnitsPerDay;
          // Before day 0 the fraction still counts forwards in time but carries the sign of the
          // day: 29 December 1899, 06:00 has days = -1 and t = 0.25 and becomes -1.25, not -0.75.
          cell.d = days >= 0 ? static_cast<double>(days) + t : static_cast<double>(days) - t;
          break;
        }
        case SQL_TYPE_DATE: {
          ISC_DATE d;
          std::memcpy(&d, p, sizeof d);
          cell.d = static_cast<double>(static_cast<std::int64_t>(d) - kFbDateOffset);
          break;
        }
        case SQL_TYPE_TIME: {
          ISC_TIME t;
          std::memcpy(&t, p, sizeof t);
          // 18:00 is 648000000 units and becomes 0.75, a time without a day part.
          cell.d = t / kTimeUnitsPerDay;
          break;
        }
        case SQL_BOOLEAN:
          cell.i = *p ? 1 : 0;
          break;
        case SQL_BLOB: {
          ISC_QUAD id;
          std::memcpy(&id, p, sizeof id);
          ReadBlob(&id, rows, cell);
          break;
        }
        default:
          cell.null = true;
          break;
      }
    }
  }

  // Borrowed from the connection; needed to create and open blobs.
  IAttachment* fAtt;
  IStatement* fStmt;
  unsigned fType = 0;
  bool fDmlReturning = false;
  Status fSt;
  std::vector<TBackendColumn> fColumns;
  std::vector<OutCol> fOut;
  bool fHasBlob = false;
  IMessageMetadata* fOutMeta = nullptr;
  // Holds one row, which the next fetch or execution overwrites.
  std::vector<unsigned char> fOutBuf;
  std::vector<InCol> fIn;
  // Stays null for a statement without parameters.
  IMessageMetadata* fInMeta = nullptr;
  std::vector<unsigned char> fInBuf;
  IResultSet* fCursor = nullptr;
  ITransaction* fCursorTra = nullptr;
  bool fSingleton = false;
  bool fAffectedKnown = false;
  std::int64_t fAffected = 0;
  std::string fBlobBuf;
};

// Owns the attachment and detaches it at the end. The objects it creates hold the same pointer
// without owning it.
class FbConnection final : public IBackendConnection {
 public:
  explicit FbConnection(IAttachment* att) : fAtt(att) {}
  ~FbConnection() override {
    Status st;
    fAtt->detach(&st);
    if (st.Failed()) fAtt->release();
  }

  TDB_TYPEOF Kind() const override { return dbFIREBIRD; }
  bool SingleTransaction() const override { return false; }
  bool AutoCommitsOutsideTransactions() const override { return false; }
  std::unique_ptr<IBackendTransaction> NewTransaction() override {
    return std::make_unique<FbTransaction>(fAtt);
  }

  // Needs an active transaction. The 3 is the SQL dialect, the same as in BuildDpb. Asking for the
  // metadata in advance spares the FbStatement constructor separate requests for it.
  std::unique_ptr<IBackendStatement> Prepare(IBackendTransaction* tra, const std::string& sql) override {
    Status st;
    IStatement* stmt = fAtt->prepare(&st, HandleOf(tra), static_cast<unsigned>(sql.size()), sql.data(), 3,
                                     IStatement::PREPARE_PREFETCH_METADATA);
    st.Check();
    return std::make_unique<FbStatement>(fAtt, stmt, sql);
  }

  std::string PlaceHolder(std::size_t) const override { return "?"; }

  // Returns the key columns in key order, or an empty list for a table without a primary key.
  // Answers, empty ones included, are kept for the life of the connection.
  std::vector<std::string> PrimaryKey(IBackendTransaction* tra, const std::string& table) override {
    {
      // The lock covers only the lookup and not the query below. Two threads may therefore both
      // query the same table, and the later one stores its result over the first.
      std::lock_guard lock(fMutex);
      if (auto it = fKeys.find(table); it != fKeys.end()) return it->second;
    }
    auto stmt = Prepare(tra,
                        "SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS RC "
                        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
                        "WHERE RC.RDB$RELATION_NAME = ? AND RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                        "ORDER BY S.RDB$FIELD_POSITION");
    // Compared exactly with the name in the system tables, where identifiers created without
    // quotes stand in upper case.
    const TVariant name(table);
    const TVariant* args[] = {&name};
    stmt->Execute(tra, args);
    TRowStore rows;
    rows.Reset(1);
    std::vector<std::string> keys;
    while (stmt->Fetch(rows)) keys.emplace_back(Trim(rows.Text(rows.Row(rows.RowCount() - 1)[0])));
    std::lock_guard lock(fMutex);
    fKeys[table] = keys;
    return keys;
  }

 private:
  IAttachment* fAtt;
  std::mutex fMutex;
  std::map<std::string, std::vector<std::string>> fKeys;
};

// Collects the attachment parameters common to connecting and creating. An empty user becomes
// SYSDBA and an empty character set UTF8, while an empty password or role is left out. The caller
// owns the returned builder and must dispose of it.
IXpbBuilder* BuildDpb(Status& st, const std::string& user, const std::string& password,
                      const std::string& charset, const std::string& role) {
  IXpbBuilder* dpb = Fb().util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
  st.Check();
  dpb->insertString(&st, isc_dpb_user_name, user.empty() ? "SYSDBA" : user.c_str());
  if (!password.empty()) dpb->insertString(&st, isc_dpb_password, password.c_str());
  dpb->insertString(&st, isc_dpb_lc_ctype, charset.empty() ? "UTF8" : charset.c_str());
  dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
  if (!role.empty()) dpb->insertString(&st, isc_dpb_sql_role_name, role.c_str());
  if (st.Failed()) {
    dpb->dispose();
    st.Throw();
  }
  return dpb;
}

}  // namespace

// Server "db1", port 3051 and database "/data/x.fdb" give "db1/3051:/data/x.fdb"; a port of 0 or
// less is left out. With a blank server the database stands alone and the port is ignored.
std::string FirebirdConnectString(const std::string& server, const std::string& database, int port) {
  if (Trim(server).empty()) return database;
  std::string s = Trim(server);
  if (port > 0) {
    s += '/';
    s += std::to_string(port);
  }
  s += ':';
  s += database;
  return s;
}

std::unique_ptr<IBackendConnection> ConnectFirebird(const TConnectParams& p) {
  Fb();
  Status st;
  IXpbBuilder* dpb = BuildDpb(st, p.user, p.password, p.charset, p.role);
  const std::string target = FirebirdConnectString(p.server, p.database, p.port);
  IAttachment* att =
      Fb().provider->attachDatabase(&st, target.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
  // Disposed of before the check, so the builder is freed whether or not the attach succeeded.
  dpb->dispose();
  st.Check();
  return std::make_unique<FbConnection>(att);
}

// Creates the database with UTF8 as its default character set and detaches again; using it takes a
// separate ConnectFirebird call.
void CreateFirebirdDatabase(const std::string& connectString, const std::string& user,
                            const std::string& password, int pageSize) {
  Fb();
  Status st;
  IXpbBuilder* dpb = BuildDpb(st, user, password, "UTF8", "");
  dpb->insertInt(&st, isc_dpb_page_size, pageSize);
  dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
  IAttachment* att = Fb().provider->createDatabase(&st, connectString.c_str(), dpb->getBufferLength(&st),
                                                   dpb->getBuffer(&st));
  dpb->dispose();
  st.Check();
  att->detach(&st);
  // A failed detach is reported too, although the database exists by then. The interface has to be
  // released by hand in that case.
  if (st.Failed()) {
    att->release();
    st.Throw();
  }
}

}  // namespace bovaris
