/*
 * Builds the SELECT text for the synchronised tables as plain strings and runs nothing itself.
 * Each builder fetches the table's entry by code, so a code without an entry raises there. Tables
 * without parents get a short query with no alias; the others go through SelectWithParents, which
 * takes the join kind of the wanted direction. The kept-out query repeats the send query's inner
 * joins as left joins, so the two must change together.
 */
#include "desktop/cloud_sync/sync/sync_queries.h"

#include <vector>

#include "desktop/cloud_sync/sync/sync_tables.h"
#include "desktop/herd_data/lookups/herd_domain.h"

namespace bovaris {

namespace {

const char* const kCRLF = "\r\n";

std::string JoinLines(const std::vector<std::string>& aLines) {
  std::string out;
  for (std::size_t i = 0; i < aLines.size(); ++i) {
    if (i) out += kCRLF;
    out += aLines[i];
  }
  return out;
}

// A parent's own JoinOn replaces the usual condition. Otherwise the table's column points at the
// parent's ID, as in J.ID = L.IDJUDET for table 14.
std::string JoinCondition(const TSyncTable& aTable, const TSyncParent& aParent) {
  if (aParent.JoinOn != nullptr) return aParent.JoinOn;
  return std::string(aParent.QueryAlias) + ".ID = " + aTable.Alias + "." + aParent.Column;
}

// SELECT, FROM and join lines of a table with parents. A join whose condition
// names another parent comes after the plain ones.
std::vector<std::string> SelectWithParents(const TSyncTable& aTable, bool aSend) {
  std::string select = std::string("SELECT ") + aTable.Alias + ".*";
  for (const auto& p : aTable.Parents) select += std::string(", ") + p.QueryAlias + ".IDGLOBAL AS " + p.Alias;
  std::vector<std::string> lines = {select, std::string("FROM ") + aTable.Name + " " + aTable.Alias};
  // Table 52 needs the two passes: its A join reads AA.IDANIMAL, so AA has to be joined first
  // although A is listed before it.
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& p : aTable.Parents) {
      if ((p.JoinOn != nullptr) != (pass == 1)) continue;
      const TSyncJoin join = aSend ? p.SendJoin : p.ReceiveJoin;
      lines.push_back(std::string(join == TSyncJoin::Inner ? "JOIN " : "LEFT JOIN ") +
                      GetTableNameByIndex(p.Code) + " " + p.QueryAlias + " ON " + JoinCondition(aTable, p));
    }
  return lines;
}

}  // namespace

std::string SyncReceiveSQL(int aCode, int aStartVersion) {
  const TSyncTable& t = SyncTableByCode(aCode);
  const std::string version = std::to_string(aStartVersion);
  if (t.Parents.empty()) {
    std::vector<std::string> lines = {std::string("SELECT * FROM ") + t.Name, "WHERE REC_VERSION >= " + version};
    if (aCode == 9) lines.push_back("AND ISSYNC = 1");
    lines.push_back("ORDER BY ID");
    return JoinLines(lines);
  }
  std::vector<std::string> lines = SelectWithParents(t, false);
  lines.push_back(std::string("WHERE ") + t.Alias + ".REC_VERSION >= " + version);
  // Only closed semen inventories are received.
  if (aCode == 71) lines.push_back(std::string("AND ") + t.Alias + ".DATAINCHIDERII IS NOT NULL");
  lines.push_back(std::string("ORDER BY ") + t.Alias + ".ID");
  return JoinLines(lines);
}

std::string SyncSendSQL(int aCode) {
  const TSyncTable& t = SyncTableByCode(aCode);
  if (t.Parents.empty()) {
    if (aCode == 9) return "SELECT * FROM OPTIONS WHERE ISDIRTY = 1 AND ISSYNC = 1 ORDER BY ID";
    return std::string("SELECT * FROM ") + t.Name + " WHERE ISDIRTY = 1 ORDER BY ID";
  }
  std::vector<std::string> lines = SelectWithParents(t, true);
  const std::string a = t.Alias;
  std::string order;
  switch (aCode) {
    case 12:
    case 14:
    case 23:
      order = a + ".ID";
      break;
    case 47:  // associated bulls go newest version first
      order = a + ".REC_VERSION DESC, " + a + ".ID";
      break;
    default:
      // ID settles the order of rows that share a version.
      order = a + ".REC_VERSION, " + a + ".ID";
  }
  lines.push_back("WHERE " + a + ".ISDIRTY = 1 ORDER BY " + order);
  return JoinLines(lines);
}

std::string SyncKeptOutSQL(int aCode) {
  const TSyncTable& t = SyncTableByCode(aCode);
  std::string missing;
  std::vector<std::string> lines = {std::string("SELECT ") + t.Alias + ".ID FROM " + t.Name + " " + t.Alias};
  for (const auto& p : t.Parents) {
    if (p.SendJoin != TSyncJoin::Inner) continue;
    // One pass is enough because the inner-joined parents all use the plain condition. One with a
    // JoinOn naming another parent would need that parent joined first.
    lines.push_back(std::string("LEFT JOIN ") + GetTableNameByIndex(p.Code) + " " + p.QueryAlias + " ON " +
                    JoinCondition(t, p));
    // A left join leaves the parent's ID NULL when nothing matches; table 46 gives A.ID IS NULL OR
    // LH.ID IS NULL.
    missing += std::string(missing.empty() ? "" : " OR ") + p.QueryAlias + ".ID IS NULL";
  }
  // Without an inner join no row can be kept out, and the SELECT line begun above is dropped.
  if (missing.empty()) return {};
  lines.push_back(std::string("WHERE ") + t.Alias + ".ISDIRTY = 1 AND (" + missing + ")");
  lines.push_back(std::string("ORDER BY ") + t.Alias + ".ID");
  return JoinLines(lines);
}

}  // namespace bovaris
