/*
 * Stores dataset rows in pooled memory blocks, picks the engine for a connection, and converts
 * dates and scaled decimals to and from text. A row store cuts rows from cell blocks and texts
 * from heap blocks; cells hold addresses into the heap blocks, so blocks stay in place until Reset
 * or the end of the store. Freed blocks of standard size go to a pool of the current thread, which
 * is tried before malloc. A store needs Reset with its column count before it can take rows.
 */
#include "core/database/native_backend.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <new>

#include "core/database/native_fb.h"
#include "core/database/native_pg.h"
#include "core/database/native_sqlite.h"

namespace bovaris {

TStorageKind StorageOf(TFieldType type) {
  switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftLongWord:
    case ftShortint: case ftByte:
      return TStorageKind::Int;
    case ftBoolean:
      return TStorageKind::Bool;
    case ftBCD: case ftFMTBcd: case ftCurrency:
      return TStorageKind::Scaled;
    case ftFloat: case ftSingle: case ftExtended:
      return TStorageKind::Float;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp:
      return TStorageKind::DateTime;
    case ftBlob: case ftBytes: case ftVarBytes: case ftGraphic: case ftTypedBinary: case ftOraBlob:
      return TStorageKind::Bytes;
    default:
      // String and memo types arrive here, and so does any type without a case, ftUnknown
      // included.
      return TStorageKind::Text;
  }
}

namespace {
constexpr std::size_t kCellBlockBytes = 1 << 20;
constexpr std::size_t kHeapBlockBytes = 256 << 10;
// Ties the heap block to kLargeValueBytes, which is private to TRowStore. A value that does not
// fit the rest of a block is at most 64 KB, so less than a quarter of the block is left unused
// when a new one is started.
static_assert(kHeapBlockBytes / 4 == 64 << 10);
// Each block carries its size in front of it.
constexpr std::size_t kBlockHeader = 16;
// What one thread keeps for reuse at most.
constexpr std::size_t kPoolLimitBytes = 64u << 20;

// The longest row pointer list a thread keeps for reuse (8 MB), and the
// number of rows a store holds before it takes that list (small stores,
// such as the one of a row being edited, leave it alone).
constexpr std::size_t kSpareRowsLimit = 1u << 20;
constexpr std::size_t kSpareRowsFrom = 1024;

struct BlockPool {
  std::vector<char*> cells, heaps;  // raw allocations (header included)
  std::size_t bytes = 0;
  std::vector<TCell*> spareRows;  // empty, only its capacity counts
  ~BlockPool() {
    for (char* p : cells) std::free(p);
    for (char* p : heaps) std::free(p);
  }
  // Sizes must match exactly. Cell blocks qualify because a 16-byte TCell divides 1 MB into 65536
  // cells without remainder; a cell size that left a remainder would keep them out of the pool.
  // Other sizes go straight back to the heap.
  std::vector<char*>* ListFor(std::size_t size) {
    if (size == kCellBlockBytes) return &cells;
    if (size == kHeapBlockBytes) return &heaps;
    return nullptr;
  }
};

// The pool of the thread, or null once the thread's objects are being
// destroyed (datasets that outlive it, static ones among them, free their
// blocks directly).
thread_local bool tPoolGone = false;
struct PoolHolder {
  BlockPool pool;
  // This body runs before the pool member is destroyed, so no block can enter lists that are being
  // freed. The flag is a plain bool outside the holder and can still be read afterwards.
  ~PoolHolder() { tPoolGone = true; }
};
BlockPool* Pool() {
  if (tPoolGone) return nullptr;
  thread_local PoolHolder holder;
  return &holder.pool;
}
}  // namespace

TRowStore::Block TRowStore::AcquireBlock(std::size_t size) {
  BlockPool* pool = Pool();
  if (auto* list = pool ? pool->ListFor(size) : nullptr; list && !list->empty()) {
    // A reused block already has its size header and still holds old bytes, so its users must not
    // expect zeros.
    char* raw = list->back();
    list->pop_back();
    pool->bytes -= size;
    return Block(raw + kBlockHeader);
  }
  char* raw = static_cast<char*>(std::malloc(size + kBlockHeader));
  if (!raw) throw std::bad_alloc();
  // The deleter receives only the pointer and reads the size back from here to find the matching
  // list.
  std::memcpy(raw, &size, sizeof size);
  return Block(raw + kBlockHeader);
}

// The block goes to the pool of the thread that runs this, which need not be the one that acquired
// it.
void TRowStore::BlockDeleter::operator()(char* p) const {
  if (!p) return;
  char* raw = p - kBlockHeader;
  std::size_t size;
  std::memcpy(&size, raw, sizeof size);
  BlockPool* pool = Pool();
  auto* list = pool ? pool->ListFor(size) : nullptr;
  // The limit covers cell and heap blocks together; a block that would exceed it is freed.
  if (list && pool->bytes + size <= kPoolLimitBytes) {
    list->push_back(raw);
    pool->bytes += size;
    return;
  }
  std::free(raw);
}

// Ends the life of all rows and texts handed out so far, while the row list keeps its capacity.
void TRowStore::Reset(std::size_t columns) {
  fColumns = columns;
  fRows.clear();
  // keep one block of each kind for the next rows
  const std::size_t perBlock = std::max<std::size_t>(kCellBlockBytes / sizeof(TCell), columns);
  // Blocks cut for another cell count cannot be reused. The count is 65536 unless a row is wider
  // than that, in which case each block holds one row.
  if (perBlock != fCellsPerBlock) fCellBlocks.clear();
  if (fCellBlocks.size() > 1) fCellBlocks.resize(1);
  fCellsPerBlock = perBlock;
  fCellBlock = 0;
  fCellsUsed = 0;
  fCellBase = fCellBlocks.empty() ? nullptr : reinterpret_cast<TCell*>(fCellBlocks[0].get());
  // a standard text block is kept for reuse, large ones are freed
  std::size_t keep = 0;
  while (keep < fHeapBlocks.size() && fHeapSizes[keep] != kHeapBlockBytes) ++keep;
  if (keep < fHeapBlocks.size()) {
    std::swap(fHeapBlocks[0], fHeapBlocks[keep]);
    fHeapBlocks.resize(1);
    // The sizes run parallel to fHeapBlocks, so the list is rewritten to describe the single block
    // that remains.
    fHeapSizes.assign(1, kHeapBlockBytes);
  } else {
    fHeapBlocks.clear();
    fHeapSizes.clear();
  }
  if (!fHeapBlocks.empty()) {
    fHeapPos = fHeapBlocks[0].get();
    fHeapLeft = kHeapBlockBytes;
  } else {
    fHeapPos = nullptr;
    fHeapLeft = 0;
  }
}

TCell* TRowStore::NewRow() {
  // A row never spans two blocks. With 3 columns, a block of 65536 cells takes 21845 rows and
  // leaves one cell unused.
  if (fCellBlocks.empty() || fCellsUsed + fColumns > fCellsPerBlock) {
    if (!fCellBlocks.empty()) ++fCellBlock;
    if (fCellBlock >= fCellBlocks.size()) {
      fCellBlocks.push_back(AcquireBlock(fCellsPerBlock * sizeof(TCell)));
      fCellBlock = fCellBlocks.size() - 1;
    }
    fCellsUsed = 0;
    fCellBase = reinterpret_cast<TCell*>(fCellBlocks[fCellBlock].get());
  }
  TCell* row = fCellBase + fCellsUsed;
  fCellsUsed += fColumns;
  // The memory may hold cells of earlier rows, so each cell is reset to null. The fast path of
  // AppendRowToFill skips this and relies on its caller.
  std::fill_n(row, fColumns, TCell{});
  return row;
}

TCell* TRowStore::AppendRowSlow() { return AppendRow(); }

TRowStore::~TRowStore() {
  BlockPool* pool = Pool();
  // The blocks return through their deleters; only the pointer list is handled here. It replaces
  // the spare list when it is longer but within the limit, and the shorter one is freed with this
  // store.
  if (!pool || fRows.capacity() <= pool->spareRows.capacity() || fRows.capacity() > kSpareRowsLimit) return;
  fRows.clear();
  pool->spareRows.swap(fRows);
}

void TRowStore::GrowRowList() {
  if (fRows.size() < fRows.capacity()) return;
  BlockPool* pool = Pool();
  // The spare list must be longer than the current row count, so that the copy fits without a new
  // allocation and leaves room for at least one more pointer.
  if (pool && fRows.size() >= kSpareRowsFrom && pool->spareRows.capacity() > fRows.size()) {
    pool->spareRows.assign(fRows.begin(), fRows.end());
    pool->spareRows.swap(fRows);
    pool->spareRows.clear();
    pool->spareRows.shrink_to_fit();  // the smaller list is not worth keeping
    return;
  }
  // Doubling from 256 keeps the cost of many appends proportional to the number of rows.
  fRows.reserve(std::max<std::size_t>(256, fRows.capacity() * 2));
}

TCell* TRowStore::AppendRow() {
  GrowRowList();
  TCell* row = NewRow();
  fRows.push_back(row);
  return row;
}

// The cells come from the current block as for an appended row; only the pointer list knows the
// position. r may run from 0 to RowCount(), the latter meaning the end.
void TRowStore::InsertRow(std::size_t r) {
  TCell* row = NewRow();
  fRows.insert(fRows.begin() + static_cast<std::ptrdiff_t>(r), row);
}

// Only the pointer goes. The cells and texts stay in their blocks until Reset or the end of the
// store, and the same holds for DropLastRow.
void TRowStore::EraseRow(std::size_t r) { fRows.erase(fRows.begin() + static_cast<std::ptrdiff_t>(r)); }

void TRowStore::DropLastRow() {
  if (!fRows.empty()) fRows.pop_back();
}

char* TRowStore::HeapSpace(std::size_t size) {
  if (size > kLargeValueBytes) {
    // a large value gets a block of its own; the current block goes on
    fHeapBlocks.push_back(AcquireBlock(size));
    fHeapSizes.push_back(size);
    return fHeapBlocks.back().get();
  }
  if (size > fHeapLeft) {
    fHeapBlocks.push_back(AcquireBlock(kHeapBlockBytes));
    fHeapSizes.push_back(kHeapBlockBytes);
    fHeapPos = fHeapBlocks.back().get();
    fHeapLeft = kHeapBlockBytes;
  }
  char* out = fHeapPos;
  fHeapPos += size;
  fHeapLeft -= size;
  return out;
}

void TRowStore::CopyRow(std::size_t r, const TRowStore& from, std::size_t fromRow) {
  const TCell* src = from.Row(fromRow);
  TCell* dst = Row(r);
  for (std::size_t c = 0; c < fColumns; ++c) {
    dst[c] = src[c];
    // The assignment above also copied the address of the source's text. PutText replaces it with
    // one in this store; otherwise the cell would dangle once the source is reset or destroyed. A
    // length other than 0 marks a text, so number cells must keep len at 0.
    if (!src[c].null && src[c].len) {
      // texts and bytes move into this store
      const std::string_view t = from.Text(src[c]);
      PutText(dst[c], t.data(), t.size());
    }
  }
}

std::string IBackendConnection::QuoteIdentifier(std::string_view name) const {
  std::string out = "\"";
  for (char c : name) {
    // An inner quote is doubled, so a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::unique_ptr<IBackendConnection> ConnectBackend(const TConnectParams& params) {
  switch (params.kind) {
    case dbFIREBIRD:
      return ConnectFirebird(params);
    case dbSQLITE:
      return ConnectSqlite(params);
    case dbPOSTGRES:
      return ConnectPostgres(params);
    case dbMSSQL:
      throw EDatabaseError("SQL Server connections are not supported on this platform");
    default:
      throw EDatabaseError("Invalid database kind for a connection");
  }
}

TDateTime DaysAndMillisecondsToDateTime(std::int64_t days, std::int64_t ms) {
  // Day -1 with 21600000 ms, which is 06:00, gives -1.25 and not -0.75.
  const double t = static_cast<double>(ms) / 86400000.0;
  // Before 30 December 1899 the time of day still counts forward from the day.
  return days >= 0 ? static_cast<double>(days) + t : static_cast<double>(days) - t;
}

void DateTimeToDaysAndMilliseconds(TDateTime value, std::int64_t& days, std::int64_t& ms) {
  days = static_cast<std::int64_t>(std::trunc(value));
  // The absolute value undoes the sign of the time part: -1.25 gives day -1 and 21600000 ms.
  ms = std::llround(std::fabs(value - static_cast<double>(days)) * 86400000.0);
  // Rounding can reach a full day: 1.999999999999 gives 86400000 ms, which becomes day 2 with 0
  // ms.
  if (ms >= 86400000) {
    ms -= 86400000;
    days += value >= 0 ? 1 : -1;
  }
}

namespace {
// Needs exactly count digits. On failure pos stays at the offending character and out holds the
// digits read so far.
bool ReadDigits(std::string_view s, std::size_t& pos, int count, int& out) {
  out = 0;
  for (int i = 0; i < count; ++i, ++pos) {
    if (pos >= s.size() || s[pos] < '0' || s[pos] > '9') return false;
    out = out * 10 + (s[pos] - '0');
  }
  return true;
}
}  // namespace

// Walks the text once and gives up at the first part that does not fit. Only the digit counts and
// separators are checked here; whether the parts form a real date is left to TryEncodeDateTime.
bool TryParseIsoDateTime(std::string_view s, TDateTime& value) {
  TDateTimeParts p;
  std::size_t pos = 0;
  while (pos < s.size() && s[pos] == ' ') ++pos;
  if (!ReadDigits(s, pos, 4, p.year) || pos >= s.size() || s[pos++] != '-') return false;
  if (!ReadDigits(s, pos, 2, p.month) || pos >= s.size() || s[pos++] != '-') return false;
  if (!ReadDigits(s, pos, 2, p.day)) return false;
  if (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T')) {
    ++pos;
    if (!ReadDigits(s, pos, 2, p.hour) || pos >= s.size() || s[pos++] != ':') return false;
    if (!ReadDigits(s, pos, 2, p.minute)) return false;
    if (pos < s.size() && s[pos] == ':') {
      ++pos;
      if (!ReadDigits(s, pos, 2, p.second)) return false;
      if (pos < s.size() && s[pos] == '.') {
        ++pos;
        double frac = 0, scale = 0.1;
        bool any = false;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
          frac += (s[pos++] - '0') * scale;
          scale /= 10;
          any = true;
        }
        if (!any) return false;
        p.msec = static_cast<int>(std::lround(frac * 1000));
        // A fraction of .9996 rounds to 1000, so it is held at 999 instead of being carried into
        // the seconds.
        if (p.msec > 999) p.msec = 999;
      }
    }
  }
  while (pos < s.size() && s[pos] == ' ') ++pos;
  // Text left over, such as a time zone offset, makes the whole value invalid.
  if (pos != s.size()) return false;
  return TryEncodeDateTime(p, value);
}

std::string FormatIsoDateTime(TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(value);
  char buf[48];
  if (p.msec)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second, p.msec);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
  return buf;
}

std::string ScaledToString(std::int64_t value, int scale) {
  if (scale <= 0) return std::to_string(value);
  const bool negative = value < 0;
  // Unsigned negation also covers the smallest int64, whose magnitude does not fit the signed
  // type.
  const unsigned long long magnitude =
      negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(magnitude);
  while (static_cast<int>(digits.size()) <= scale) digits.insert(digits.begin(), '0');
  // Padding has left at least one digit before the point. For -50 at scale 3 the digits are 0050,
  // split into 0 and 050; dropping the trailing zero gives -0.05.
  std::string out = digits.substr(0, digits.size() - static_cast<std::size_t>(scale));
  std::string frac = digits.substr(digits.size() - static_cast<std::size_t>(scale));
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty()) out += "." + frac;
  return negative ? "-" + out : out;
}

bool TryParseScaled(std::string_view s, int scale, std::int64_t& value) {
  std::size_t pos = 0;
  while (pos < s.size() && s[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) negative = s[pos++] == '-';
  __int128 acc = 0;
  int fracDigits = 0;
  bool any = false, dot = false, roundUp = false;
  for (; pos < s.size(); ++pos) {
    const char c = s[pos];
    if (c == '.' && !dot) {
      dot = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    any = true;
    if (dot && fracDigits >= scale) {
      // Only the first digit beyond the scale decides the rounding: 2.345 at scale 2 collects 234,
      // sees the 5 and ends as 235. The sign is applied last, so -2.345 gives -235.
      if (fracDigits == scale) roundUp = c >= '5';
      ++fracDigits;
      continue;
    }
    acc = acc * 10 + (c - '0');
    if (dot) ++fracDigits;
    if (acc > (static_cast<__int128>(1) << 100)) return false;
  }
  while (pos < s.size() && s[pos] == ' ') ++pos;
  if (!any || pos != s.size()) return false;
  // Missing decimals are filled with zeros: 1.5 at scale 3 collects 15 and becomes 1500.
  for (int i = std::min(fracDigits, scale); i < scale; ++i) acc *= 10;
  if (roundUp) acc += 1;
  if (acc > INT64_MAX) return false;
  // The result is assigned only here, so a failed parse leaves the caller's number as it was.
  value = negative ? -static_cast<std::int64_t>(acc) : static_cast<std::int64_t>(acc);
  return true;
}

}  // namespace bovaris
