// Comparing the synchronised rows of two databases: each table's rows by its
// row key over the columns that travel both ways, parents by IDGLOBAL.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "desktop/cloud_sync/sync/sync_queries.h"
#include "desktop/cloud_sync/sync/sync_tables.h"
#include "desktop/cloud_sync/sync/tests/sync_world.h"

namespace bovaris::synctest {

// The columns a table sends and receives both ways (own columns), and its
// parents' aliases, with the text a NULL of the column's kind travels as
// ("" for texts and parent keys, 0 for numbers; a date stays NULL).
inline std::vector<std::pair<std::string, std::string>> ComparedColumns(const TSyncTable& aTable) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& m : aTable.Sent) {
    const char* null = m.Kind == TSyncKind::Integer || m.Kind == TSyncKind::Float ? "0"
                       : m.Kind == TSyncKind::DateTime                            ? "<null>"
                                                                                  : "";
    if (m.Kind == TSyncKind::Parent) {
      out.push_back({m.Name, null});
      continue;
    }
    const std::string column = m.Column ? m.Column : m.Name;
    for (const auto& r : aTable.Received)
      if (column == r.Column) out.push_back({column, null});
  }
  return out;
}

// Rows of every synchronised table (but the deletions), each as a text of
// its row key and compared values; parents by their IDGLOBAL.
inline std::map<std::string, std::vector<std::string>> Snapshot(TWorkstation& aDb) {
  std::map<std::string, std::vector<std::string>> out;
  for (int code : SyncTableOrder()) {
    if (code == 80) continue;
    const TSyncTable& t = SyncTableByCode(code);
    const auto columns = ComparedColumns(t);
    std::vector<std::string> rows;
    TUniversalQuery q(aDb.Read());
    q.SQL().SetText(SyncReceiveSQL(code, 0));
    q.Open();
    for (; !q.Eof(); q.Next()) {
      std::string key;
      if (code == 23)
        key = q.FieldByName("OA_IDGLOBAL")->GetAsString() + "/" + q.FieldByName("P_IDGLOBAL")->GetAsString();
      else if (code == 47)
        key = q.FieldByName("ANIMAL_IDGLOBAL")->GetAsString();
      else
        key = q.FieldByName(t.RowKey)->GetAsString();
      std::string row = key + " |";
      for (const auto& [c, null] : columns) {
        auto f = q.FieldByName(c);
        row += " " + c + "=" + (f->GetIsNull() ? null : f->GetAsString());
      }
      rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    out[t.Name] = rows;
  }
  if (IsUniTransactionActive(aDb.Read())) CommitUniTransaction(aDb.Read());
  return out;
}

inline std::string Diff(const std::map<std::string, std::vector<std::string>>& a,
                 const std::map<std::string, std::vector<std::string>>& b) {
  std::string out;
  for (const auto& [table, rows] : a) {
    const auto& other = b.at(table);
    if (rows == other) continue;
    out += table + ": " + std::to_string(rows.size()) + " / " + std::to_string(other.size()) + " rows\n";
    std::vector<std::string> onlyA, onlyB;
    std::set_difference(rows.begin(), rows.end(), other.begin(), other.end(), std::back_inserter(onlyA));
    std::set_difference(other.begin(), other.end(), rows.begin(), rows.end(), std::back_inserter(onlyB));
    for (std::size_t i = 0; i < std::min<std::size_t>(onlyA.size(), 3); ++i) out += "  < " + onlyA[i] + "\n";
    for (std::size_t i = 0; i < std::min<std::size_t>(onlyB.size(), 3); ++i) out += "  > " + onlyB[i] + "\n";
  }
  return out;
}

}  // namespace bovaris::synctest
