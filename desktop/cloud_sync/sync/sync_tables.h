// The synchronised tables as data: for every table code, the row key, the
// parents, the members of the record sent to the server, the columns written
// from a received row and the columns of the row checksum. The record writer,
// the receiving and sending flows and the checksum read these lists; no table
// has code of its own where a list says it.
//
//   Parents   numbered from 1 in the order the receiving side resolves them;
//             each names the local foreign-key column, the code of the table it
//             points to, and the alias under which the parent's IDGLOBAL travels
//             (JSON member and server column). A required parent is written as
//             an integer (NULL fails the row), an optional one may become NULL.
//   Sent      the record's members after REC_VERSION and TABLE_NAME, in order.
//             A Parent member carries the IDGLOBAL of the parent named by its
//             alias (read from the alias column of the send query).
//   Received  the local columns written from a server row, in order; after
//             them every table but code 9 also gets IDGLOBAL, every table
//             REC_VERSION.
//   Checksum  the columns summed after the row key (which always comes first);
//             a parent column (Parent > 0) is summed over the parent row's
//             IDGLOBAL instead of the local ID.
//
// The lists differ between directions on purpose (columns that travel one way
// only); each is built exactly as listed here.
#pragma once

#include <string>
#include <vector>

namespace bovaris {

// Kinds of a sent member (and of a received or checksum value).
enum class TSyncKind { Text, Integer, Float, DateTime, Parent };

enum class TSyncJoin { Inner, Left };

struct TSyncParent {
  const char* Column;  // local foreign-key column
  int Code;            // table code of the parent table
  const char* Alias;   // member / server column with the parent's IDGLOBAL
  bool Required;
  // Shape of the receive and send queries (the local and the server copy are
  // read with the same query): the parent table's alias and the joins.
  const char* QueryAlias;
  TSyncJoin ReceiveJoin;
  TSyncJoin SendJoin;
  // A join condition other than "<QueryAlias>.ID = <table alias>.<Column>";
  // nullptr for the plain one.
  const char* JoinOn = nullptr;
};

struct TSyncMember {
  const char* Name;  // member name; for a Parent, the parent's alias
  TSyncKind Kind;
  // The column the value is read from when it is not Name (code 80's
  // BS_DELETED_RECORDS comes from TABLENAME); nullptr otherwise.
  const char* Column = nullptr;
};

enum class TSyncReceiveKind {
  Text,                 // read as text (NULL as ""), written as text
  Integer,              // 32-bit integer (NULL as 0)
  Float,                // double (NULL as 0)
  DateTime,             // date-time; day 0 (NULL included) is stored as NULL
  DateTimeZeroKept,     // date-time written as read, day 0 included
  IntegerPositiveOrNull,  // integer; NULL when not above 0
  Parent,               // the local ID resolved for parent Arg
  Constant,             // the integer Arg
  // IDMASTEREVENT and TYPEOFMASTEREVENT of a lactation: NULL, then parent 2
  // with 13 when not NULL, then parent 3 with 11 when not NULL.
  MasterEvent,
};

struct TSyncReceived {
  const char* Column;
  TSyncReceiveKind Kind;
  int Arg = 0;  // parent number (Parent) or the value (Constant)
};

struct TSyncChecksumColumn {
  const char* Column;
  int Parent = 0;  // 1-based parent number whose IDGLOBAL is summed; 0 for an own column
};

struct TSyncTable {
  int Code;
  const char* Name;    // as GetTableNameByIndex gives it
  const char* RowKey;  // as GetTableSyncColumnByIndex gives it
  const char* Alias;   // the table's alias in its queries ("" without parents)
  std::vector<TSyncParent> Parents;
  std::vector<TSyncMember> Sent;
  std::vector<TSyncReceived> Received;  // empty for code 80 (deletions are applied apart)
  std::vector<TSyncChecksumColumn> Checksum;
  bool InDatabaseChecksum;  // summed into the whole-database checksum
};

// The table of a code; a code without one raises GetTableNameByIndex's error.
const TSyncTable& SyncTableByCode(int aCode);
// Every synchronised table, in the receive and send order, code 80 last.
const std::vector<int>& SyncTableOrder();
// The codes of the whole-database checksum, in its order.
const std::vector<int>& SyncChecksumTableOrder();
// The table named aName (exactly as GetTableNameByIndex gives it), or null.
const TSyncTable* SyncTableByName(const std::string& aName);

}  // namespace bovaris
