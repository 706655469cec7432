/*
 * Makes a database behind an HTTP server usable through the general connection, dataset and query
 * classes. TRemoteDBDatabase sends JSON requests; its CreateBackend returns a TRemoteBackend,
 * which makes a TRemoteStatement for each SQL text. A SELECT is read in pages through a server
 * cursor, the next page being fetched on another thread while the caller reads, and other
 * statements go out in one "exec" call. Backend and statements hold a reference to the database,
 * which must outlive them.
 */
#include "core/remote_db/remote_db.h"

#include <future>
#include <memory>

#include "core/database/universal_field_param.h"
#include "core/database/universal_query.h"
#include "core/remote_db/remote_http.h"
#include "core/remote_db/remote_wire.h"
#include "core/text/core_functions.h"

namespace bovaris {

namespace {

using remote_db::TStatementKind;

class TXTransaction : public TNativeTransaction {
 public:
  explicit TXTransaction(TNativeConnection* connection) : TNativeTransaction(connection) {}
  std::string ClassName() const override { return "TXTransaction"; }
};

// Writes are applied by the server as they are sent: there is no work to
// start or end on this side.
class TRemoteTransaction : public IBackendTransaction {
 public:
  void Start(const TTransactionParams&) override {}
  void Commit(bool) override {}
  void Rollback(bool) override {}
  bool Active() const override { return false; }
};

// Names count from 1, so two values become P1 and P2, sent along with the SQL that
// NamePlaceholders has rewritten. A null pointer is sent as kNull.
TJSONValue ParamsObject(std::size_t count, const TVariant* const* params) {
  TJSONValue p = TJSONValue::object();
  for (std::size_t i = 0; i < count; ++i)
    p["P" + std::to_string(i + 1)] = remote_db::VariantToParam(params[i] ? *params[i] : kNull);
  return p;
}

// fPage holds the current page and fNext the row to give out next. The cursor for the following
// page is either in fCursor or with the request pending in fAhead, not in both; when it is in
// neither, the result has ended.
class TRemoteStatement : public IBackendStatement {
 public:
  TRemoteStatement(const TRemoteDBDatabase& db, const std::string& sql) : fDb(db) {
    // Also sets fParamCount, by which Execute knows how many values to read from params.
    fSQL = remote_db::NamePlaceholders(sql, fParamCount);
    fSelect = remote_db::AnalyseStatement(sql).kind == TStatementKind::Select;
    // The columns are known once the server answered; until then a SELECT
    // says that it gives rows.
    if (fSelect) fColumns.push_back(TBackendColumn{"?", "", "", ftUnknown, 0, 0, 0, false});
  }
  // Closing may send a request and throw, and an exception that left a destructor would end the
  // program.
  ~TRemoteStatement() override {
    try {
      CloseCursor();
    } catch (...) {
    }
  }

  const std::vector<TBackendColumn>& Columns() const override { return fColumns; }
  std::size_t ParamCount() const override { return fParamCount; }

  void Execute(IBackendTransaction*, const TVariant* const* params) override {
    // An earlier run may still have a page under way or a cursor open on the server; both are
    // settled before the state is used again.
    CloseCursor();
    fRowsAffected = 0;
    fNext = 0;
    if (fSelect) {
      TJSONValue body = {{"sql", fSQL}, {"params", ParamsObject(fParamCount, params)}, {"maxRows", fDb.PageRows()}};
      // Removes the "?" column or those of an earlier run, so that the list holds only what the
      // server's answer gives.
      fColumns.clear();
      remote_db::ReadPage(fDb.RequestText("query", body), fColumns, *fPage, fCursor);
      AskAhead();
    } else {
      // The route takes a list of statements; one is sent, so only the first result is read.
      TJSONValue statement = {{"sql", fSQL}, {"params", ParamsObject(fParamCount, params)}};
      TJSONValue body = {{"statements", TJSONValue::array({statement})}};
      const TJSONValue reply = fDb.Request("exec", body);
      if (!reply.contains("results") || !reply["results"].is_array() || reply["results"].empty())
        throw EDatabaseError("Invalid answer of the remote database");
      const TJSONValue& answer = reply["results"][0];
      fRowsAffected = answer.value("rowsAffected", std::int64_t{0});
      fColumns.clear();
      if (answer.contains("columns") && answer["columns"].is_array())
        for (const auto& c : answer["columns"]) fColumns.push_back(remote_db::ColumnFromJSON(c));
      // The page takes its width from the columns, so they must be read before the first row is
      // added.
      fPage->Reset(fColumns.size());
      if (answer.contains("rows") && answer["rows"].is_array())
        for (const auto& row : answer["rows"]) {
          // The loop below uses one index for cells, columns and values, so the counts must agree.
          if (!row.is_array() || row.size() != fColumns.size())
            throw EDatabaseError("Invalid row in the answer of the remote database");
          TCell* cells = fPage->AppendRow();
          for (std::size_t i = 0; i < fColumns.size(); ++i)
            remote_db::CellFromJSON(*fPage, cells[i], fColumns[i], row[i]);
        }
    }
    // Open means that there are columns, not that there are rows: a SELECT without rows is open
    // until the first Fetch finds nothing. A statement that is no SELECT but returns rows can be
    // fetched in the same way.
    fOpen = !fColumns.empty();
  }

  bool Fetch(TRowStore& rows) override {
    if (!fOpen) return false;
    // A loop, since a page may come back empty and still carry a cursor. With a page of 100 rows,
    // fNext runs from 0 to 99, and the call that finds it at 100 takes the next page.
    while (fNext >= fPage->RowCount()) {
      if (!fAhead.valid()) AskAhead();
      if (!fAhead.valid()) {
        fOpen = false;
        return false;
      }
      // Waits if the page is not there yet. An exception from the other thread is thrown again
      // here, in the caller's.
      TPage next = fAhead.get();
      fPage = std::move(next.rows);
      fCursor = std::move(next.cursor);
      fNext = 0;
      // The page after this one is asked for while the caller reads this one.
      AskAhead();
    }
    // The row is copied into the caller's store, so fPage can be replaced without harm to rows
    // already given out.
    rows.AppendRow();
    rows.CopyRow(rows.RowCount() - 1, *fPage, fNext++);
    return true;
  }

  bool CursorOpen() const override { return fOpen; }

  // May be called repeatedly: once no cursor and no pending page are left, it sends nothing.
  void CloseCursor() override {
    fOpen = false;
    fPage->Reset(fColumns.size());
    fNext = 0;
    if (fAhead.valid()) {
      // The page asked for ahead may hold the cursor still open on the server.
      try {
        fCursor = fAhead.get().cursor;
      } catch (...) {
        // The request failed, so no cursor is known that could be closed.
        fCursor.clear();
      }
    }
    if (fCursor.empty()) return;
    // fCursor is emptied before the request, so that a failed close is not sent again by the next
    // call or the destructor.
    const std::string cursor = std::move(fCursor);
    fCursor.clear();
    fDb.Request("close", TJSONValue{{"cursor", cursor}});
  }

  std::int64_t RowsAffected() override { return fRowsAffected; }
  bool CursorBoundToTransaction() const override { return false; }

 private:
  struct TPage {
    std::unique_ptr<TRowStore> rows;
    std::string cursor;
  };

  // Asks the server for the page after the current one on a thread of its
  // own and reads the answer there; Fetch takes it when the caller has read
  // the current page. Nothing is asked for when the cursor has ended.
  void AskAhead() {
    if (fCursor.empty()) return;
    TJSONValue body = {{"cursor", fCursor}, {"maxRows", fDb.PageRows()}};
    // The cursor now belongs to the request, and an empty fCursor keeps a second call from asking
    // for the same page.
    fCursor.clear();
    fAhead =
        std::async(std::launch::async, [&db = fDb, columns = fColumns, body = std::move(body)]() mutable {
          // The thread works on its own copies of the columns and the body and touches no member
          // of the statement, so the caller can read fPage meanwhile. Only the database is shared.
          TPage page{std::make_unique<TRowStore>(), {}};
          remote_db::ReadPage(db.RequestText("fetch", body), columns, *page.rows, page.cursor);
          return page;
        });
  }

  const TRemoteDBDatabase& fDb;
  std::string fSQL;
  std::size_t fParamCount = 0;
  bool fSelect = false;
  std::vector<TBackendColumn> fColumns;
  std::unique_ptr<TRowStore> fPage = std::make_unique<TRowStore>();
  std::size_t fNext = 0;
  std::string fCursor;
  // A future from std::async waits for its thread when destroyed, so the thread cannot outlive the
  // statement.
  std::future<TPage> fAhead;
  bool fOpen = false;
  std::int64_t fRowsAffected = 0;
};

class TRemoteBackend : public IBackendConnection {
 public:
  explicit TRemoteBackend(const TRemoteDBDatabase& db) : fDb(db) {}
  TDB_TYPEOF Kind() const override { return dbFIREBIRD; }
  bool SingleTransaction() const override { return false; }
  std::unique_ptr<IBackendTransaction> NewTransaction() override { return std::make_unique<TRemoteTransaction>(); }
  std::unique_ptr<IBackendStatement> Prepare(IBackendTransaction*, const std::string& sql) override {
    return std::make_unique<TRemoteStatement>(fDb, sql);
  }
  std::string PlaceHolder(std::size_t) const override { return "?"; }
  // An answer without a key list gives an empty result, not an error.
  std::vector<std::string> PrimaryKey(IBackendTransaction*, const std::string& table) override {
    const TJSONValue answer = fDb.Request("keys", TJSONValue{{"table", table}});
    std::vector<std::string> keys;
    if (answer.contains("keys") && answer["keys"].is_array())
      for (const auto& k : answer["keys"])
        if (k.is_string()) keys.push_back(k.get<std::string>());
    return keys;
  }
  // Fits TRemoteTransaction, whose Commit and Rollback do nothing.
  bool AutoCommitsOutsideTransactions() const override { return true; }

 private:
  const TRemoteDBDatabase& fDb;
};

// Removes all slashes at the end, so DatabaseUrl puts exactly one before "RemoteDB" whether the
// address was entered with or without them.
std::string WithoutTrailingSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

// ---------------------------------------------------------- TRemoteDBDatabase

TRemoteDBDatabase::TRemoteDBDatabase() : fOwnTransaction(std::make_unique<TXTransaction>(this)) {}

TRemoteDBDatabase::~TRemoteDBDatabase() {
  try {
    Disconnect();
  } catch (...) {
  }
  // The transaction was built on this connection, so it goes after Disconnect but before the base
  // class is destroyed.
  fOwnTransaction.reset();
}

std::string TRemoteDBDatabase::DatabaseUrl() const { return WithoutTrailingSlash(fServerAddress) + "/RemoteDB"; }

// For routes that answer with a JSON object. Other text counts as a failed request even though the
// status was good, so callers can look up members without checking the type.
TJSONValue TRemoteDBDatabase::Request(const std::string& route, const TJSONValue& body) const {
  const std::string text = RequestText(route, body);
  TJSONValue answer;
  if (!TryParseJSON(text, answer) || !answer.is_object())
    throw ERemoteDBRequestError("RemoteDB request error: " + DatabaseUrl() + "\r\n200 Invalid JSON");
  return answer;
}

// Can run on several threads at once, as AskAhead calls it from its own. Each request therefore
// uses a new TNetClient, and the token is copied under the lock, which is not held during the
// transfer.
std::string TRemoteDBDatabase::RequestText(const std::string& route, const TJSONValue& body) const {
  const std::string url = DatabaseUrl() + "/" + route;
  net::TTransferOptions options;
  options.connectTimeoutSec = fLimits.connectTimeoutSec;
  options.timeoutSec = fLimits.callTimeoutSec;
  options.caFile = fLimits.caFile;
  std::string token;
  {
    std::lock_guard lock(fTokenMutex);
    token = fToken;
  }
  if (!token.empty()) options.headers["Authorization"] = "Bearer " + token;
  net::TTransferResult r = net::TNetClient().Post(url, body.dump(), "application/json", options);
  // The renewal happens once per call: if the second answer is 401 too, it ends in the error
  // below.
  if (r.responseCode == 401 && fRenewToken) {
    // An expired token: a new one, and the request once more.
    // The renewal may itself set the token: it runs without the lock.
    const std::string renewed = fRenewToken();
    {
      std::lock_guard lock(fTokenMutex);
      fToken = renewed;
    }
    token = renewed;
    options.headers["Authorization"] = "Bearer " + token;
    r = net::TNetClient().Post(url, body.dump(), "application/json", options);
  }
  // A transfer that failed is reported apart from an answer with an error status, whose body
  // supplies the message.
  if (TransferFailed(r)) throw ERemoteDBRequestError(XDataFailureText(url, r));
  if (!r.ok) {
    std::string code, message;
    ReadErrorBody(r.body, code, message);
    throw ERemoteDBRequestError("RemoteDB request error: " + DatabaseUrl() + "\r\n" +
                                std::to_string(r.responseCode) + " " + message);
  }
  return r.body;
}

std::unique_ptr<IBackendConnection> TRemoteDBDatabase::CreateBackend() {
  if (Trim(fServerAddress).empty()) throw EDatabaseError("Invalid URI");
  // The answer is not used; the call makes a wrong address or a refused login fail on connecting
  // and not at the first query.
  Request("connect", TJSONValue::object());
  return std::make_unique<TRemoteBackend>(*this);
}

// ------------------------------------------------------------------ TXDataset

TXDataset::TXDataset(TRemoteDBDatabase* database) {
  if (database) SetDatabase(database);
}

void TXDataset::SetDatabase(TRemoteDBDatabase* database) { SetConnectionInternal(database); }

TNativeTransaction* TXDataset::DefaultTransaction() const {
  const TRemoteDBDatabase* db = Database();
  return db ? db->OwnTransaction() : nullptr;
}

// ------------------------------------------------------------------- drivers

TX_QueryDriver::TX_QueryDriver(TNorvaBaseClass* transactionObject) {
  auto* db = dynamic_cast<TRemoteDBDatabase*>(transactionObject);
  // The cast gives null for a null pointer as well as for another class, so one check covers both.
  if (!db) RaiseError("TX_QueryDriver.Create->transactionObject is not TRemoteDBDatabase!");
  fQuery = CreateXDatasetAutoApply(db);
}

TX_QueryDriver::~TX_QueryDriver() = default;

void RegisterRemoteDatabaseDrivers() {
  TRemoteDatabaseDrivers drivers;
  // typeid asks for the exact class, so an object of a derived class is not accepted. The
  // static_cast in CreateTransactionDriver does no check of its own and relies on this one.
  drivers.IsRemoteDatabase = [](const TNorvaBaseClass& o) { return typeid(o) == typeid(TRemoteDBDatabase); };
  drivers.CreateQueryDriver = [](TNorvaBaseClass& o) -> std::unique_ptr<TUniversalQueryDriver> {
    return std::make_unique<TX_QueryDriver>(&o);
  };
  drivers.CreateTransactionDriver = [](TNorvaBaseClass& o) -> IUniversalTransactionDriverPtr {
    return std::make_shared<TX_TransactionDriver>(static_cast<TRemoteDBDatabase*>(&o));
  };
  drivers.DatasetSQL = [](TNorvaBaseClass& o) -> TTextLines* {
    auto* d = dynamic_cast<TXDataset*>(&o);
    // Null tells the caller that the object is not one of these datasets.
    return d ? &d->SQL() : nullptr;
  };
  RegisterRemoteDatabaseDrivers(std::move(drivers));
}

// ------------------------------------------------------------------- helpers

std::unique_ptr<TXDataset> CreateXDataset(TRemoteDBDatabase* database) {
  return std::make_unique<TXDataset>(database);
}

std::unique_ptr<TXDataset> CreateXDatasetAutoApply(TRemoteDBDatabase* database) {
  auto d = CreateXDataset(database);
  d->SetAutoApply(true);
  return d;
}

// -1 stands for an empty result, so the field should be one that does not hold -1 itself.
int GetXDatasetInteger(TXDataset& dataset, const std::string& fieldName) {
  if (dataset.IsEmpty()) return -1;
  return dataset.FieldByName(fieldName).AsInteger();
}

// GEN_ID moves the generator and returns the new value: at 41, an increment of 1 gives 42, while 0
// reads 41 and changes nothing. RDB$DATABASE has one row, so the generator moves once. The name is
// an identifier, which cannot be passed as a parameter, so it is put into the text.
int GetRemoteGeneratorValue(TRemoteDBDatabase* database, const std::string& generatorName, int increment) {
  auto d = CreateXDataset(database);
  d->SQL().SetText(FormatMsg("SELECT GEN_ID(%S, %D) AS GENVALUE FROM RDB$DATABASE",
                             {generatorName, std::to_string(increment)}));
  d->Open();
  return d->FieldByName("GENVALUE").AsInteger();
}

}  // namespace bovaris
