// Engine back ends of the query layer (Firebird, SQLite, PostgreSQL) and the
// compact row store the datasets keep their rows in.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/db_declarations.h"
#include "core/database/native_types.h"
#include "core/text/types.h"

namespace bovaris {

// How a column's values are held in a row.
enum class TStorageKind : std::uint8_t { Int, Bool, Scaled, Float, DateTime, Text, Bytes };
TStorageKind StorageOf(TFieldType type);

// One value of a row: numbers in place, texts and bytes in the store's heap.
struct TCell {
  union {
    std::int64_t i = 0;
    double d;
    std::uint64_t off;
  };
  std::uint32_t len = 0;
  bool null = true;
};

// Rows of fixed-width cells plus texts and bytes, kept in blocks that never
// move: rows are appended without copying what is already there, and a row
// is found through one pointer per row (inserting and erasing rows moves only
// these pointers).
class TRowStore {
 public:
  TRowStore() = default;
  ~TRowStore();
  TRowStore(const TRowStore&) = delete;
  TRowStore& operator=(const TRowStore&) = delete;

  void Reset(std::size_t columns);
  std::size_t Columns() const { return fColumns; }
  std::size_t RowCount() const { return fRows.size(); }
  TCell* Row(std::size_t r) { return fRows[r]; }
  const TCell* Row(std::size_t r) const { return fRows[r]; }
  // A new null row at the end.
  TCell* AppendRow();
  // A new row at the end whose cells are left as they are: the caller sets
  // every one of them.
  TCell* AppendRowToFill() {
    if (fCellBlocks.empty() || fCellsUsed + fColumns > fCellsPerBlock || fRows.size() == fRows.capacity())
      return AppendRowSlow();
    TCell* row = fCellBase + fCellsUsed;
    fCellsUsed += fColumns;
    fRows.push_back(row);
    return row;
  }
  void InsertRow(std::size_t r);
  void EraseRow(std::size_t r);
  // Gives up the last row (a fetch that ended without data).
  void DropLastRow();
  void PutText(TCell& cell, const char* data, std::size_t size) {
    cell.null = false;
    cell.len = static_cast<std::uint32_t>(size);
    if (!size) {
      cell.off = 0;
      return;
    }
    char* dst;
    if (size <= fHeapLeft && size <= kLargeValueBytes) {
      dst = fHeapPos;
      fHeapPos += size;
      fHeapLeft -= size;
    } else {
      dst = HeapSpace(size);
    }
    std::memcpy(dst, data, size);
    cell.off = reinterpret_cast<std::uint64_t>(dst);
  }
  void PutText(TCell& cell, std::string_view s) { PutText(cell, s.data(), s.size()); }
  std::string_view Text(const TCell& cell) const {
    return cell.len ? std::string_view(reinterpret_cast<const char*>(cell.off), cell.len)
                    : std::string_view();
  }
  // Copies one row of another store (same width) over row r of this one.
  void CopyRow(std::size_t r, const TRowStore& from, std::size_t fromRow);

 private:
  // Blocks come from, and go back to, a small per-thread pool of the two
  // standard sizes, so a dataset opened again (or a new one) writes into
  // memory the process already has instead of fresh pages. The list of row
  // pointers of a store that is gone is kept the same way for the next one.
  struct BlockDeleter {
    void operator()(char* p) const;
  };
  using Block = std::unique_ptr<char, BlockDeleter>;
  // Values larger than this get a block of their own.
  static constexpr std::size_t kLargeValueBytes = 64 << 10;
  static Block AcquireBlock(std::size_t size);
  TCell* NewRow();
  TCell* AppendRowSlow();
  // Room for one more row pointer.
  void GrowRowList();
  char* HeapSpace(std::size_t size);
  std::size_t fColumns = 0;
  std::vector<TCell*> fRows;
  std::vector<Block> fCellBlocks;
  std::size_t fCellBlock = 0;  // block rows are taken from
  TCell* fCellBase = nullptr;  // its first cell
  std::size_t fCellsUsed = 0;  // cells taken from it
  std::size_t fCellsPerBlock = 0;
  std::vector<Block> fHeapBlocks;
  std::vector<std::size_t> fHeapSizes;
  char* fHeapPos = nullptr;
  std::size_t fHeapLeft = 0;
};

// A result or parameter column as the engine describes it.
struct TBackendColumn {
  std::string name;       // the column's name in the result (alias)
  std::string fieldName;  // the table column it comes from ("" for expressions)
  std::string relation;   // the table it comes from ("" for expressions)
  TFieldType type = ftUnknown;
  int size = 0;       // characters of a text column
  int scale = 0;      // decimal places of a scaled number
  int precision = 0;  // digits of a scaled number
  bool required = false;
};

enum class TIsolation { ReadCommitted, Snapshot, Serializable };

struct TTransactionParams {
  TIsolation isolation = TIsolation::ReadCommitted;
  bool readOnly = false;
  // Seconds to wait for a lock held by another transaction; 0 = no wait,
  // negative = wait without limit.
  int lockTimeout = 10;
};

class IBackendTransaction {
 public:
  virtual ~IBackendTransaction() = default;
  virtual void Start(const TTransactionParams& params) = 0;
  virtual void Commit(bool retaining) = 0;
  virtual void Rollback(bool retaining) = 0;
  virtual bool Active() const = 0;
};

class IBackendStatement {
 public:
  virtual ~IBackendStatement() = default;
  virtual const std::vector<TBackendColumn>& Columns() const = 0;
  virtual std::size_t ParamCount() const = 0;
  // Runs the statement with one value per parameter position. When it gives
  // rows, they are read by Fetch afterwards.
  virtual void Execute(IBackendTransaction* tra, const TVariant* const* params) = 0;
  // Appends the next row to `rows` (same width as Columns()); false at the end.
  virtual bool Fetch(TRowStore& rows) = 0;
  virtual bool CursorOpen() const = 0;
  virtual void CloseCursor() = 0;
  // Rows changed by the last execution.
  virtual std::int64_t RowsAffected() = 0;
  // The cursor must be read to its end before its transaction ends.
  virtual bool CursorBoundToTransaction() const = 0;
};

struct TConnectParams {
  TDB_TYPEOF kind = dbFIREBIRD;
  std::string server;
  std::string database;
  std::string user;
  std::string password;
  int port = 0;
  std::string role;
  std::string charset = "UTF8";
  // Engine options ("BusyTimeout", "JournalMode", ...).
  std::vector<std::pair<std::string, std::string>> options;
};

class IBackendConnection {
 public:
  virtual ~IBackendConnection() = default;
  virtual TDB_TYPEOF Kind() const = 0;
  // SQLite and PostgreSQL: one transaction per connection, shared by every
  // transaction object on it; Firebird: independent transactions.
  virtual bool SingleTransaction() const = 0;
  virtual std::unique_ptr<IBackendTransaction> NewTransaction() = 0;
  // `sql` uses the engine's positional parameters (PlaceHolder()).
  virtual std::unique_ptr<IBackendStatement> Prepare(IBackendTransaction* tra, const std::string& sql) = 0;
  // Placeholder of parameter position n (0-based): "?" or "$n+1".
  virtual std::string PlaceHolder(std::size_t n) const = 0;
  // Key columns of a table, in key order; empty when it has no primary key.
  virtual std::vector<std::string> PrimaryKey(IBackendTransaction* tra, const std::string& table) = 0;
  // The engine runs statements outside a started transaction by itself
  // (SQLite, PostgreSQL); Firebird needs a started transaction.
  virtual bool AutoCommitsOutsideTransactions() const = 0;
  virtual std::string QuoteIdentifier(std::string_view name) const;
};

std::unique_ptr<IBackendConnection> ConnectBackend(const TConnectParams& params);

// Conversions between engine date and time parts and TDateTime.
TDateTime DaysAndMillisecondsToDateTime(std::int64_t daysSince18991230, std::int64_t msOfDay);
void DateTimeToDaysAndMilliseconds(TDateTime value, std::int64_t& days, std::int64_t& ms);
// "YYYY-MM-DD[ HH:NN:SS[.ZZZ...]]" (also with T between); false when not such a text.
bool TryParseIsoDateTime(std::string_view s, TDateTime& value);
// "YYYY-MM-DD HH:NN:SS" with ".ZZZ" when there are milliseconds.
std::string FormatIsoDateTime(TDateTime value);
// Exact decimal text of a scaled integer, trailing zeros removed.
std::string ScaledToString(std::int64_t value, int scale);
// Reads a decimal text into a scaled integer (rounded half away from zero).
bool TryParseScaled(std::string_view s, int scale, std::int64_t& value);

}  // namespace bovaris
