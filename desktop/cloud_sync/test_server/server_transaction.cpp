/*
 * Runs the test server's own SQL inside one transaction that spans the object's life. The
 * constructor locks the database and starts the transaction; Exec, Scalar and Integer all go
 * through Rows, which turns fetched cells into text. Commit ends the work, and without it the
 * destructor rolls back. The lock is a plain std::mutex, so a thread must not open a second
 * transaction on the same database while one lives.
 */
#include "desktop/cloud_sync/test_server/server_transaction.h"

#include "core/remote_db/remote_wire.h"

namespace bovaris::testing {

TServerTransaction::TServerTransaction(TRemoteDatabaseService& database)
    : fLock(database.Mutex()), fBackend(database.Backend()), fTx(database.Backend().NewTransaction()) {
  fTx->Start(TTransactionParams{});
}

// A Commit that throws leaves fDone false, so the rollback is still tried here. Its errors are
// swallowed because an exception leaving a destructor ends the program.
TServerTransaction::~TServerTransaction() {
  if (fDone) return;
  try {
    fTx->Rollback(false);
  } catch (...) {
  }
}

void TServerTransaction::Exec(const std::string& sql, const std::vector<TVariant>& params) {
  Rows(sql, params);
}

std::vector<TServerRow> TServerTransaction::Rows(const std::string& sql,
                                                 const std::vector<TVariant>& params) {
  auto stmt = fBackend.Prepare(fTx.get(), sql);
  // These pointers refer to the caller's values, which outlive the Execute call below.
  std::vector<const TVariant*> pointers;
  for (const auto& p : params) pointers.push_back(&p);
  stmt->Execute(fTx.get(), pointers.data());
  std::vector<TServerRow> out;
  const auto& cols = stmt->Columns();
  // A statement without result columns, such as an UPDATE, has run by now and has nothing to
  // fetch.
  if (cols.empty()) return out;
  TRowStore rows;
  rows.Reset(cols.size());
  while (stmt->Fetch(rows)) {
  }
  for (std::size_t r = 0; r < rows.RowCount(); ++r) {
    TServerRow row;
    for (std::size_t c = 0; c < cols.size(); ++c) {
      const TJSONValue v = remote_db::CellToJSON(rows, rows.Row(r)[c], cols[c]);
      if (v.is_null())
        row.emplace_back(std::nullopt);
      else
        row.emplace_back(JSONValueText(v));
    }
    out.push_back(std::move(row));
  }
  return out;
}

TServerValue TServerTransaction::Scalar(const std::string& sql, const std::vector<TVariant>& params) {
  const auto rows = Rows(sql, params);
  if (rows.empty() || rows[0].empty()) return std::nullopt;
  return rows[0][0];
}

// Null and no row both give 0, so a caller can't tell them from a stored 0; text that is not a
// number makes stoi throw.
int TServerTransaction::Integer(const std::string& sql, const std::vector<TVariant>& params) {
  const TServerValue v = Scalar(sql, params);
  return v ? std::stoi(*v) : 0;
}

void TServerTransaction::Commit() {
  fTx->Commit(false);
  fDone = true;
}

// For example "exception 5\n-NO_STOCK\n-Not enough\n-At procedure X" gives "Not enough". A message
// without "exception " or without the two line ends after it comes back whole.
std::string BusinessTextOf(const std::string& engineMessage) {
  // Firebird: "exception N\n-NAME\n-<text>\n-At procedure ..."; the user's text is
  // the line after the exception's name.
  const std::size_t at = engineMessage.find("exception ");
  if (at == std::string::npos) return engineMessage;
  std::size_t line = engineMessage.find('\n', at);  // end of "exception N"
  if (line == std::string::npos) return engineMessage;
  line = engineMessage.find('\n', line + 1);  // end of "-NAME"
  if (line == std::string::npos) return engineMessage;
  std::size_t start = line + 1;
  if (start < engineMessage.size() && engineMessage[start] == '-') ++start;
  const std::size_t end = engineMessage.find('\n', start);
  return engineMessage.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace bovaris::testing
