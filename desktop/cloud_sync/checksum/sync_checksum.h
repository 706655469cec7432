// The checksum tree of a farm database: database -> table -> record ->
// column, each node with a 64-bit wrapping sum of the nodes below it, so that
// the local database and the farm server's copy can be compared and the
// first differing table, row and column named. Both ends build the tree with
// this code; the server's tree travels in the JSON form of docs/cloud-wire.md.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/database/native_types.h"
#include "core/text/norva_base.h"

namespace bovaris {

class TUniversalQuery;
class IQueryFieldParam;

// The columns of one synchronised table that its rows' checksums cover.
struct TChecksumColumnDef {
  std::string name;
  // A local foreign key summed over the parent row's IDGLOBAL: the parent's
  // table name; empty for a plain column.
  std::string parentTable;
};

struct TChecksumTableDef {
  int code = 0;
  std::string tableName;
  std::string rowKey;
  // Set when the row key is itself a local foreign key (the associated bulls
  // keyed by their animal): the record is keyed by the parent's IDGLOBAL.
  std::string rowKeyParentTable;
  std::vector<TChecksumColumnDef> columns;
};

// The codes of the whole-database checksum, in filling order.
const std::vector<int>& ChecksumTableCodes();
// The checksum description of a code; raises for a code without one.
using TChecksumTableSource = std::function<TChecksumTableDef(int aCode)>;
// The checksum description of a synchronised table, from its lists.
TChecksumTableDef ChecksumTableOf(int aCode);
// The source used when none is given (ChecksumTableOf).
TChecksumTableSource DefaultChecksumTableSource();

enum TChecksumOutput { ck_None = 0, ck_Full = 1, ck_First = 2, ck_OnlyWrong = 3 };

class TBS_ChecksumBase : public TNorvaBaseClass {
 public:
  std::string ClassName() const override { return "TBS_ChecksumBase"; }
};

class TBS_ChecksumColumn : public TBS_ChecksumBase {
 public:
  std::string ClassName() const override { return "TBS_ChecksumColumn"; }
  void DefineProperties(TPropertyList& list) override;

  // The column of the query's current row, by the field type.
  void FillChecksum(TUniversalQuery& workQuery, const std::string& aFIELD_NAME);
  void FillChecksum(IQueryFieldParam& aField, const std::string& aFIELD_NAME);
  // A parent column: the parent row's IDGLOBAL ("" when there is none).
  void FillParentChecksum(const std::string& aFIELD_NAME, const std::string& aParentIDGLOBAL);
  bool CompareChecksum(const TBS_ChecksumColumn* workCompare, TChecksumOutput ckTYPEOF,
                       std::vector<std::string>* workOutput, const std::string& prefixSelf,
                       const std::string& prefixCompare) const;
  std::string COLUMN_AsString() const;

  std::string COLUMN_NAME;
  std::int64_t COLUMN_CHECKSUM = 0;
  TVariant COLUMN_VALUE;
  TFieldType COLUMN_TYPE = ftUnknown;
};

class TBS_ChecksumRecord : public TBS_ChecksumBase {
 public:
  std::string ClassName() const override { return "TBS_ChecksumRecord"; }
  void DefineProperties(TPropertyList& list) override;

  // Fills the record from the current row of a query made by the table's
  // filling (parents' IDGLOBAL read under the aliases CK_P<n>).
  void FillChecksum(TUniversalQuery& aQuery, const TChecksumTableDef& aTable);
  // The same with the query's fields found once per table: the row key, then
  // per listed column its own field or its parent's IDGLOBAL.
  void FillChecksum(const std::vector<IQueryFieldParam*>& aFields, const TChecksumTableDef& aTable);
  bool CompareChecksum(const TBS_ChecksumRecord* workCompare, TChecksumOutput ckTYPEOF,
                       std::vector<std::string>* workOutput, const std::string& prefixSelf,
                       const std::string& prefixCompare) const;
  const TBS_ChecksumColumn* FindColumn(const std::string& aName) const;
  TBS_ChecksumColumn& AddColumn();

  std::string RECORD_PK_VALUE;
  std::int64_t RECORD_CHECKSUM = 0;
  std::vector<std::unique_ptr<TBS_ChecksumColumn>> LISTA_COLUMNS;
};

class TBS_ChecksumTable : public TBS_ChecksumBase {
 public:
  std::string ClassName() const override { return "TBS_ChecksumTable"; }
  void DefineProperties(TPropertyList& list) override;

  void FillChecksum(TNorvaBaseClass* aTransaction, const TChecksumTableDef& aTable);
  bool CompareChecksum(const TBS_ChecksumTable* workCompare, TChecksumOutput ckTYPEOF,
                       std::vector<std::string>* workOutput, const std::string& prefixSelf,
                       const std::string& prefixCompare) const;
  const TBS_ChecksumRecord* FindRecord(const std::string& aPK) const;
  TBS_ChecksumRecord& AddRecord();
  int TableCode() const { return fTableCode; }

  std::string TABLE_NAME;
  std::int64_t TABLE_CHECKSUM = 0;
  std::vector<std::unique_ptr<TBS_ChecksumRecord>> LISTA_RECORDS;

 private:
  int fTableCode = 0;
};

class TBS_ChecksumDatabase : public TBS_ChecksumBase {
 public:
  std::string ClassName() const override { return "TBS_ChecksumDatabase"; }
  void DefineProperties(TPropertyList& list) override;

  // Fills the tree from the local database on the read transaction, table by
  // table in the order of ChecksumTableCodes().
  void FillChecksum(TNorvaBaseClass* readTransaction);
  void FillChecksum(TNorvaBaseClass* readTransaction, const std::vector<int>& aCodes,
                    const TChecksumTableSource& aSource);
  void AddChecksumByTable(int aCode);
  // True when the totals are equal; the lines go to workOutput.
  bool CompareChecksum(const TBS_ChecksumDatabase* workCompare, TChecksumOutput ckTYPEOF,
                       std::vector<std::string>* workOutput, const std::string& prefixSelf,
                       const std::string& prefixCompare) const;
  // First table with that name, none when absent.
  const TBS_ChecksumTable* FindTable(const std::string& aTableName) const;
  const TBS_ChecksumTable* FindTableByCode(int aCode) const;
  TBS_ChecksumTable& AddTable();

  std::int64_t TOTAL_CHECKSUM = 0;
  std::vector<std::unique_ptr<TBS_ChecksumTable>> LISTA_TABLES;

 private:
  TNorvaBaseClass* fInternalTransaction = nullptr;
  TChecksumTableSource fSource;
};

// The 64-bit wrapping sum.
inline std::int64_t AddChecksum(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

}  // namespace bovaris
