// TValidation: tells before a save whether a row with given values already
// exists in a table (one parameterised query, first matching row's ID).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/text/norva_base.h"
#include "core/text/types.h"

// The field types and the item kinds are shared declarations of the core
// library; until those headers are present the same declarations stand here.
#include "core/database/native_types.h"
#include "core/text/norva_tables.h"

namespace bovaris {

class TValidationItem : public TNorvaBaseClass {
 public:
  std::string ClassName() const override { return "TValidationItem"; }
  void DefineProperties(TPropertyList& list) override;

  const std::string& FIELD_NAME() const { return fFIELD_NAME; }
  void SetFIELD_NAME(const std::string& v) { fFIELD_NAME = v; }
  TFieldType FIELD_TYPE() const { return fFIELD_TYPE; }
  void SetFIELD_TYPE(TFieldType v) { fFIELD_TYPE = v; }
  const TVariant& FIELD_VALUE() const { return fFIELD_VALUE; }
  void SetFIELD_VALUE(const TVariant& v) { fFIELD_VALUE = v; }
  TVALIDATION_ITEM_TYPEOF ITEM_TYPEOF() const { return fITEM_TYPEOF; }
  void SetITEM_TYPEOF(TVALIDATION_ITEM_TYPEOF v) { fITEM_TYPEOF = v; }

  // "=" for a validation, "<>" for an exclusion; otherwise "Invalid Sign".
  std::string ITEM_SIGN() const;
  // "yyyy-mm-dd" of the whole-day part of the value.
  std::string FIELD_AsDateStr() const;

 private:
  std::string fFIELD_NAME;
  TFieldType fFIELD_TYPE = ftUnknown;
  TVariant fFIELD_VALUE;
  TVALIDATION_ITEM_TYPEOF fITEM_TYPEOF = vitNone;
};

// One parameter of the duplicate query, by the setter it needs.
struct TValidationParam {
  enum class Kind { String, Integer, Boolean, Float };
  std::string name;
  Kind kind = Kind::String;
  TVariant value;
};

struct TValidationQuery {
  std::vector<std::string> sql;  // the SQL lines
  std::vector<TValidationParam> params;
};

// Runs the query on the caller's read transaction: true when a row comes
// back, with the integer column ID of the first row in firstID.
using TValidationQueryRunner = std::function<bool(const TValidationQuery& query, int& firstID)>;

class TValidation : public TNorvaBaseClass {
 public:
  std::string ClassName() const override { return "TValidation"; }

  // Append an item; the date-time type raises "Invalid field type ftDateTime.
  // Use ftDate instead." (the item stays in the list, without a kind).
  void AddValidationItem(const std::string& aFIELD_NAME, TFieldType aFieldType, const TVariant& aValue);
  void AddExclusionItem(const std::string& aFIELD_NAME, TFieldType aFieldType, const TVariant& aValue);
  void ClearListOnly();
  const std::vector<std::unique_ptr<TValidationItem>>& LISTA_ITEMS() const { return fLISTA_ITEMS; }

  // "SELECT * FROM <table>", "WHERE 1 = 1", one line per item; the values
  // travel only as parameters (field name + item index).
  TValidationQuery BuildDuplicateQuery(const std::string& aTABLE_NAME) const;
  // True when a matching row exists; retID gets its ID.
  bool ExistDuplicateRecord(const TValidationQueryRunner& aRunner, const std::string& aTABLE_NAME,
                            int& retID) const;
  // The same through a universal query on the caller's read transaction.
  bool ExistDuplicateRecord(TNorvaBaseClass* readTransaction, const std::string& aTABLE_NAME, int& retID) const;

 private:
  TValidationItem& AppendItem(const std::string& aFIELD_NAME, TFieldType aFieldType, const TVariant& aValue);
  std::vector<std::unique_ptr<TValidationItem>> fLISTA_ITEMS;
};

// The process-wide instance used by the edit dialogs (main thread only).
class TValidationSingleton : public TValidation {
 public:
  std::string ClassName() const override { return "TValidationSingleton"; }
  static TValidationSingleton& GetInstance();
};

}  // namespace bovaris
