// The native data-access objects the query layer is built on: connections,
// transactions, fields, parameters and the buffered editable dataset. The
// library roles (UniDAC-style and IB Objects-style classes) derive from them.
//
// Rows are fetched lazily: Open reads the first row, Next reads on from the
// cursor, and every row read is kept in a compact buffer (First, RecNo,
// Locate and editing work on it); RecordCount and Last read all rows.
// Insert, Edit, Post and Delete write through generated statements on the
// SELECT's table (INSERT / UPDATE / DELETE by the key fields, with RETURNING
// to read back what triggers and defaults set).
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/database/native_backend.h"
#include "core/database/native_sql.h"
#include "core/database/native_types.h"
#include "core/text/norva_base.h"

namespace bovaris {

class TNativeConnection;
class TNativeTransaction;
class TNativeDataSet;

// ---------------------------------------------------------------- parameters

class TParam : public TNorvaBaseClass {
 public:
  explicit TParam(std::string name = "") : fName(std::move(name)) {}
  std::string ClassName() const override { return "TParam"; }

  const std::string& Name() const { return fName; }
  TFieldType DataType() const { return fDataType; }
  void SetDataType(TFieldType t) { fDataType = t; }
  const TVariant& Value() const { return fValue; }

  bool IsNull() const { return fValue.IsNull(); }
  void Clear() { fValue = TVariant(); }
  bool AsBoolean() const { return fValue.AsBoolean(); }
  int AsInteger() const { return fValue.AsInteger(); }
  std::int64_t AsLargeInt() const { return fValue.AsInt64(); }
  double AsFloat() const { return fValue.AsFloat(); }
  std::string AsString() const { return fValue.AsString(); }
  TDateTime AsDateTime() const { return fValue.IsNull() ? 0 : fValue.AsDateTime(); }
  TBytes AsBytes() const { return fValue.AsBytes(); }
  TVariant AsVariant() const { return fValue; }

  void SetAsBoolean(bool v) { Set(TVariant(v), ftBoolean); }
  void SetAsInteger(int v) { Set(TVariant(v), ftInteger); }
  void SetAsLargeInt(std::int64_t v) { Set(TVariant(static_cast<long long>(v)), ftLargeint); }
  void SetAsFloat(double v) { Set(TVariant(v), ftFloat); }
  void SetAsString(std::string v) { Set(TVariant(std::move(v)), ftString); }
  void SetAsMemo(std::string v) { Set(TVariant(std::move(v)), ftMemo); }
  void SetAsDateTime(TDateTime v) { Set(TVariant::FromDateTime(v), ftDateTime); }
  void SetAsDate(TDateTime v);
  void SetAsBytes(TBytes v) { Set(TVariant(std::move(v)), ftBlob); }
  void SetAsVariant(const TVariant& v);
  void Assign(const TParam& other);

 private:
  void Set(TVariant v, TFieldType t) {
    fValue = std::move(v);
    fDataType = t;
  }
  std::string fName;
  TFieldType fDataType = ftUnknown;
  TVariant fValue;
};

// The parameters of a dataset, one per distinct ":NAME" of its SQL.
class TParams {
 public:
  int Count() const { return static_cast<int>(fItems.size()); }
  TParam& operator[](int index) const { return *fItems.at(static_cast<std::size_t>(index)); }
  TParam& Items(int index) const { return (*this)[index]; }
  TParam* FindParam(std::string_view name) const;
  // Raises "Parameter '%s' not found".
  TParam& ParamByName(std::string_view name) const;
  TParam& CreateParam(const std::string& name);
  void Clear();
  // Becomes a copy of other (names, types and values).
  void Assign(const TParams& other);
  // Copies the values of the parameters of other that have a namesake here.
  void AssignValues(const TParams& other);
  std::uint64_t Version() const { return fVersion; }

 private:
  friend class TNativeDataSet;
  void Touch();
  std::vector<std::unique_ptr<TParam>> fItems;
  std::uint64_t fVersion = 0;
};

// -------------------------------------------------------------------- fields

class TField : public TNorvaBaseClass {
 public:
  TField(TNativeDataSet* dataSet, int index, TBackendColumn column, bool calculated);
  // The platform's field class for the type ("TIntegerField", "TWideStringField", ...).
  std::string ClassName() const override;

  const std::string& FieldName() const { return fColumn.name; }
  // The table and column the value comes from ("" for expressions).
  const std::string& Origin() const { return fColumn.fieldName; }
  const std::string& OriginTable() const { return fColumn.relation; }
  TFieldType DataType() const { return fColumn.type; }
  int Size() const { return fColumn.size; }
  int Scale() const { return fColumn.scale; }
  int Index() const { return fIndex; }
  bool Calculated() const { return fCalculated; }
  bool Required() const { return fRequired; }
  void SetRequired(bool value) { fRequired = value; }
  // Blob fields and their descendants (memo fields).
  bool IsBlob() const;
  TNativeDataSet& DataSet() const { return *fDataSet; }

  bool IsNull() const;
  bool AsBoolean() const;
  int AsInteger() const;
  std::int64_t AsLargeInt() const;
  double AsFloat() const;
  std::string AsString() const;
  TDateTime AsDateTime() const;
  TBytes AsBytes() const;
  TVariant AsVariant() const;

  void SetAsBoolean(bool value);
  void SetAsInteger(int value);
  void SetAsLargeInt(std::int64_t value);
  void SetAsFloat(double value);
  // An empty text makes a non-text field null.
  void SetAsString(const std::string& value);
  void SetAsDateTime(TDateTime value);
  void SetAsBytes(const TBytes& value);
  void SetAsVariant(const TVariant& value);
  void Clear();

  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;
  void LoadFromStream(std::istream& stream);
  void SaveToStream(std::ostream& stream) const;

 private:
  friend class TNativeDataSet;
  [[noreturn]] void CannotAccess(const char* asType) const;
  void StoreText(std::string_view text);
  TNativeDataSet* fDataSet;
  int fIndex;
  TBackendColumn fColumn;
  TStorageKind fKind;
  bool fCalculated;
  bool fRequired;
};

class TFields {
 public:
  int Count() const { return static_cast<int>(fItems.size()); }
  TField& operator[](int index) const { return *fItems.at(static_cast<std::size_t>(index)); }
  TField& Fields(int index) const { return (*this)[index]; }
  TField* FindField(std::string_view name) const;
  // Raises "Field '%s' not found".
  TField& FieldByName(std::string_view name) const;

 private:
  friend class TNativeDataSet;
  std::vector<std::unique_ptr<TField>> fItems;
  std::unordered_map<std::string, int> fIndex;  // upper-case name -> index
};

// --------------------------------------------------------------- connections

class TNativeConnection : public TNorvaBaseClass {
 public:
  ~TNativeConnection() override;
  TNativeConnection(const TNativeConnection&) = delete;
  TNativeConnection& operator=(const TNativeConnection&) = delete;

  void Connect();
  // Closes every dataset and ends every transaction on the connection first
  // (each by its close action).
  void Disconnect();
  bool Connected() const { return fBackend != nullptr; }
  // The engine of the connection (connects when needed).
  IBackendConnection& Backend();
  // The kind of database the connection is set up for.
  virtual TDB_TYPEOF DatabaseKind() const = 0;

 protected:
  TNativeConnection() = default;
  virtual TConnectParams MakeConnectParams() const = 0;
  // The engine behind the connection (a connection that is no engine of its
  // own, such as a remote database, gives its own).
  virtual std::unique_ptr<IBackendConnection> CreateBackend();
  virtual void BeforeConnect() {}
  virtual void AfterConnect() {}

 private:
  friend class TNativeTransaction;
  friend class TNativeDataSet;
  void Register(TNativeTransaction* t);
  void Unregister(TNativeTransaction* t);
  void Register(TNativeDataSet* d);
  void Unregister(TNativeDataSet* d);
  std::vector<TNativeDataSet*> DataSets();
  std::unique_ptr<IBackendConnection> fBackend;
  std::mutex fMutex;
  std::vector<TNativeTransaction*> fTransactions;
  std::vector<TNativeDataSet*> fDataSets;
};

// -------------------------------------------------------------- transactions

enum class TCloseAction { Rollback, Commit };

class TNativeTransaction : public TNorvaBaseClass {
 public:
  ~TNativeTransaction() override;
  TNativeTransaction(const TNativeTransaction&) = delete;
  TNativeTransaction& operator=(const TNativeTransaction&) = delete;

  TNativeConnection* Connection() const { return fConnection; }
  void SetConnection(TNativeConnection* connection);

  // Raises "Transaction is active" when work was started explicitly and is
  // still in progress; a transaction that a query started by itself becomes
  // an explicit one.
  void StartTransaction();
  // Raise "Transaction is not active" when no work is in progress.
  void Commit();
  void Rollback();
  void CommitRetaining();
  void RollbackRetaining();
  // Work is in progress. On SQLite and PostgreSQL this is the connection's
  // one transaction, shared by every transaction object on the connection.
  bool Active() const;

  TTransactionParams& Params() { return fParams; }
  const TTransactionParams& Params() const { return fParams; }
  TCloseAction CloseAction() const { return fCloseAction; }
  void SetCloseAction(TCloseAction a) { fCloseAction = a; }

  // The engine transaction for a statement. On Firebird an inactive
  // transaction is started (implicitly); SQLite and PostgreSQL run outside
  // a transaction by themselves.
  IBackendTransaction* ForWork();
  // After a write: commits (retaining) work that was started implicitly when
  // the transaction commits by itself (AutoCommitsImplicitWork).
  void AfterWrite();

 protected:
  explicit TNativeTransaction(TNativeConnection* connection);
  // Whether implicitly started work is committed after each write.
  virtual bool AutoCommitsImplicitWork() const { return false; }

 private:
  friend class TNativeConnection;
  void EndWork(bool commit, bool retaining);
  void BeforeEnd(bool retaining);
  void ConnectionClosing();
  IBackendTransaction* BackendTx();
  TNativeConnection* fConnection = nullptr;
  std::unique_ptr<IBackendTransaction> fBackendTx;
  TTransactionParams fParams;
  TCloseAction fCloseAction = TCloseAction::Rollback;
  bool fExplicit = false;
  bool fStartedHere = false;
};

// ------------------------------------------------------------------ datasets

enum class TDataEvent { Opened, Closed, Scrolled, StateChanged, FieldChanged, DataChanged };

class TNativeDataSet : public TNorvaBaseClass {
 public:
  ~TNativeDataSet() override;
  TNativeDataSet(const TNativeDataSet&) = delete;
  TNativeDataSet& operator=(const TNativeDataSet&) = delete;

  TNativeConnection* Connection() const;
  TNativeTransaction* Transaction() const { return fTransaction; }
  // The transaction writes run in (the dataset's transaction when none).
  TNativeTransaction* UpdateTransaction() const { return fUpdateTransaction; }

  // SQL text (a live list: edits are noticed) and its parameters.
  TTextLines& SQL() { return fSQL; }
  const TTextLines& SQL() const { return fSQL; }
  bool ParamCheck() const { return fParamCheck; }
  void SetParamCheck(bool v) { fParamCheck = v; }
  TParams& Params();
  TParam* FindParam(std::string_view name);
  TParam& ParamByName(std::string_view name);

  void Prepare();
  void Unprepare();
  bool Prepared() const { return fStmt != nullptr; }
  void Open();
  void Close();
  bool Active() const { return fActive; }
  void ExecSQL();
  std::int64_t RowsAffected() const;
  // Runs the SELECT again and goes back to the same row (by key, else by number).
  void Refresh();

  TFields& Fields() { return fFields; }
  int FieldCount() const { return fFields.Count(); }
  TField* FindField(std::string_view name) const { return fFields.FindField(name); }
  TField& FieldByName(std::string_view name) const { return fFields.FieldByName(name); }
  // Calculated fields are added before Open; OnCalcFields fills them for
  // the current row whenever it changes.
  void AddCalculatedField(const std::string& name, TFieldType type, int size = 0);
  std::function<void(TNativeDataSet&)> OnCalcFields;

  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const { return !fActive || fEof; }
  bool Bof() const { return !fActive || fBof; }
  bool IsEmpty() const;
  int RecNo() const;
  void SetRecNo(int value);
  int RecordCount();
  // For grids: rows read so far, reading more, and the value of any row's
  // field without moving to it (recNo from 1; calculated fields included).
  int FetchedRecordCount() const { return static_cast<int>(fRows.RowCount()); }
  bool AllRecordsFetched() const { return !fCursorOpen; }
  // Reads up to `count` more rows from the cursor; returns how many came.
  int FetchRecords(int count);
  TVariant ValueAt(int recNo, int fieldIndex);
  // KeyFields: names separated by ";"; KeyValues: one value or an array.
  bool Locate(const std::string& KeyFields, const TVariant& KeyValues, TLocateOptions Options);

  void Insert();
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  bool Modified() const { return fModified; }
  TDataSetState State() const { return fInCalc ? dsCalcFields : fState; }
  TDataSetState DataSetState() const { return State(); }

  // Key columns for writing rows back ("ID" or "A;B"); when empty, the
  // table's primary key.
  void SetKeyFields(const std::string& Value) { fKeyFieldsText = Value; }
  const std::string& KeyFields() const { return fKeyFieldsText; }
  // The table rows are written to; when empty, the SELECT's first table.
  void SetUpdatingTable(const std::string& table) { fUpdatingTable = table; }

  void DisableControls() { ++fDisableCount; }
  void EnableControls();
  bool ControlsDisabled() const { return fDisableCount > 0; }
  int AddListener(std::function<void(TDataEvent)> listener);
  void RemoveListener(int id);

  // Changes whenever the field objects are rebuilt.
  std::uint64_t FieldsGeneration() const { return fFieldsGeneration; }

 protected:
  TNativeDataSet() = default;
  // Binds the dataset (closing it first).
  void Bind(TNativeConnection* connection, TNativeTransaction* transaction);
  void SetUpdateTransactionInternal(TNativeTransaction* transaction);
  void SetConnectionInternal(TNativeConnection* connection);
  void SetTransactionInternal(TNativeTransaction* transaction) { Bind(fConnection, transaction); }
  // "FIELD=GENERATOR" lines: on Insert the field gets the generator's next value.
  TTextLines fGeneratorLinks;
  // Statements that replace the generated ones when not empty; their
  // parameters are field names, "OLD_" + field name for the row's former values.
  virtual const TTextLines* CustomInsertSQL() const { return nullptr; }
  virtual const TTextLines* CustomEditSQL() const { return nullptr; }
  virtual const TTextLines* CustomDeleteSQL() const { return nullptr; }
  // The transaction queries run in when none is bound (a connection's default).
  virtual TNativeTransaction* DefaultTransaction() const { return nullptr; }
  TNativeTransaction* EffectiveTransaction() const;

 private:
  friend class TField;
  friend class TNativeTransaction;
  friend class TNativeConnection;

  struct CellRef {
    const TRowStore* store;
    const TCell* cell;
  };
  // The cell of a column in the current row (the browsed row inline).
  [[gnu::always_inline]] CellRef CellAt(int column) const {
    if (static_cast<std::size_t>(column) < fDataColumns && fState == dsBrowse && fCur >= 0 && fActive)
      return {&fRows, fRows.Row(static_cast<std::size_t>(fCur)) + column};
    return CellAtOther(column);
  }
  CellRef CellAtOther(int column) const;
  TCell& WritableCell(int column, TRowStore*& store);
  void FieldChanged(int column);

  void CheckActive() const;
  void CheckBrowseMode();
  void EnsureParsed();
  void EnsurePrepared();
  const TVariant* const* BoundValues();
  void BuildFields();
  bool FetchOne();
  void FetchAll();
  void RecomputeCalc();
  void Notify(TDataEvent e);
  void ApplyGeneratorLinks();

  struct WriteTarget {
    std::string table;
    std::vector<int> columns;  // data columns of the table
    std::vector<int> keys;     // key columns
    bool keysResolved = false;
  };
  const WriteTarget& Target();
  const std::vector<int>& Keys();
  void WriteInsert(TNativeTransaction* tra);
  void WriteUpdate(TNativeTransaction* tra);
  void WriteDelete(TNativeTransaction* tra);
  void RunCustom(const TTextLines& sql, TNativeTransaction* tra, const TCell* oldRow);
  void ReadReturned(IBackendStatement& stmt, const std::vector<int>& columns);
  TVariant CellValue(const TRowStore& store, const TCell& cell, int column) const;
  IBackendStatement& WriteStatement(const std::string& key, const std::string& sql, IBackendTransaction* tra);

  // Called by the transaction before it ends and by the connection.
  void DrainCursor();
  void ConnectionClosing();
  void TransactionGone(TNativeTransaction* t);
  void RegisterWith(TNativeConnection* c);

  TNativeConnection* fConnection = nullptr;
  TNativeConnection* fRegisteredWith = nullptr;
  TNativeTransaction* fTransaction = nullptr;
  TNativeTransaction* fUpdateTransaction = nullptr;

  TTextLines fSQL;
  bool fParamCheck = true;
  std::uint64_t fParsedVersion = ~0ull;  // SQL version the parse is of
  bool fParsedParamCheck = true;
  std::uint64_t fParseCount = 0;  // bumps with every new parse
  TParsedSQL fParsed;
  std::string fParsedFor;  // the text fParsed was made from
  TParams fParams;

  std::unique_ptr<IBackendStatement> fStmt;
  std::uint64_t fStmtVersion = ~0ull;
  std::uint64_t fPrepareCount = 0;       // bumps with every prepared statement
  std::uint64_t fFieldsBuiltFor = ~0ull;  // the prepare the fields were last built for
  std::vector<const TVariant*> fBound;
  std::uint64_t fBoundParamsVersion = ~0ull;
  std::uint64_t fBoundParsedVersion = ~0ull;
  IBackendStatement* fLastExecuted = nullptr;

  std::vector<TBackendColumn> fCalcColumns;
  std::vector<TBackendColumn> fColumns;  // data columns then calculated ones
  std::size_t fDataColumns = 0;
  TFields fFields;
  std::uint64_t fFieldsGeneration = 0;

  TRowStore fRows;
  TRowStore fEdit;
  TRowStore fCalc;
  std::vector<bool> fChanged;
  long fCur = -1;
  long fInsertAt = 0;
  bool fActive = false;
  bool fBof = true;
  bool fEof = true;
  bool fCursorOpen = false;
  bool fModified = false;
  bool fInCalc = false;
  TDataSetState fState = dsInactive;

  std::string fKeyFieldsText;
  std::string fUpdatingTable;
  std::unique_ptr<WriteTarget> fTarget;
  std::unordered_map<std::string, std::unique_ptr<IBackendStatement>> fWriteStmts;

  int fDisableCount = 0;
  bool fPendingNotify = false;
  int fNextListener = 1;
  std::vector<std::pair<int, std::function<void(TDataEvent)>>> fListeners;
};

}  // namespace bovaris
