// The checksum descriptions of the synchronised tables, from the tables' lists.
#include "desktop/cloud_sync/checksum/sync_checksum.h"

#include "desktop/cloud_sync/sync/sync_tables.h"

namespace bovaris {

const std::vector<int>& ChecksumTableCodes() { return SyncChecksumTableOrder(); }

TChecksumTableDef ChecksumTableOf(int aCode) {
  const TSyncTable& table = SyncTableByCode(aCode);
  TChecksumTableDef def;
  def.code = table.Code;
  def.tableName = table.Name;
  def.rowKey = table.RowKey;
  // A row key that is itself a parent column (the associated bulls' animal)
  // keys the record by that parent's IDGLOBAL.
  for (const TSyncParent& parent : table.Parents)
    if (def.rowKey == parent.Column) def.rowKeyParentTable = SyncTableByCode(parent.Code).Name;
  for (const TSyncChecksumColumn& column : table.Checksum) {
    TChecksumColumnDef c;
    c.name = column.Column;
    if (column.Parent > 0) c.parentTable = SyncTableByCode(table.Parents.at(column.Parent - 1).Code).Name;
    def.columns.push_back(std::move(c));
  }
  return def;
}

TChecksumTableSource DefaultChecksumTableSource() { return ChecksumTableOf; }

}  // namespace bovaris
