// One statement on a transaction, with its values as bound parameters: the
// building block of the event, lactation and animal-change operations.
#pragma once

#include <string>
#include <string_view>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"

namespace bovaris {

// Holds one query whose SQL is set at construction. Values are bound by parameter name through
// chainable calls, then Exec runs a statement without rows, or Open, Eof and Next walk a result
// whose columns are read by name. Nothing here starts, commits or rolls back the transaction, so
// that stays with the caller.
class TDmStatement {
 public:
  TDmStatement(TIB_Transaction& aTransaction, std::string_view aSQL) {
    // The connection comes from the transaction itself, so the two cannot disagree.
    fQuery.SetIB_Connection(aTransaction.IB_Connection());
    fQuery.SetIB_Transaction(&aTransaction);
    fQuery.SQL().SetText(std::string(aSQL));
  }
  TDmStatement(const TDmStatement&) = delete;
  TDmStatement& operator=(const TDmStatement&) = delete;

  TDmStatement& Int(std::string_view aName, int aValue) {
    fQuery.ParamByName(aName).SetAsInteger(aValue);
    return *this;
  }
  // A value below 1 binds NULL (an optional key).
  TDmStatement& Key(std::string_view aName, int aValue) {
    // With 0 or -1 this binds NULL where Int would bind the number, so use Int when such values
    // are meaningful.
    if (aValue < 1)
      fQuery.ParamByName(aName).Clear();
    else
      fQuery.ParamByName(aName).SetAsInteger(aValue);
    return *this;
  }
  TDmStatement& Text(std::string_view aName, const std::string& aValue) {
    fQuery.ParamByName(aName).SetAsString(aValue);
    return *this;
  }
  TDmStatement& Float(std::string_view aName, double aValue) {
    fQuery.ParamByName(aName).SetAsFloat(aValue);
    return *this;
  }
  TDmStatement& Date(std::string_view aName, TDateTime aValue) {
    fQuery.ParamByName(aName).SetAsDateTime(aValue);
    return *this;
  }
  TDmStatement& Null(std::string_view aName) {
    fQuery.ParamByName(aName).Clear();
    return *this;
  }

  void Exec() { fQuery.ExecSQL(); }
  // Opens the statement; true when it has a row.
  bool Open() {
    fQuery.Open();
    // The first row is already current after a true result; read it before calling Next, or it is
    // skipped.
    return !fQuery.Eof();
  }
  bool Eof() { return fQuery.Eof(); }
  void Next() { fQuery.Next(); }
  void Close() { fQuery.Close(); }

  TIB_Column& F(std::string_view aName) { return fQuery.FieldByName(aName); }
  int I(std::string_view aName) { return fQuery.FieldByName(aName).AsInteger(); }
  std::string S(std::string_view aName) { return fQuery.FieldByName(aName).AsString(); }
  TDateTime D(std::string_view aName) {
    TIB_Column& c = fQuery.FieldByName(aName);
    // NULL and a stored 0 both return 0; call IsNull to tell them apart.
    return c.IsNull() ? 0 : c.AsDateTime();
  }
  bool IsNull(std::string_view aName) { return fQuery.FieldByName(aName).IsNull(); }
  TIB_Query& Query() { return fQuery; }

 private:
  TIB_Query fQuery;
};

}  // namespace bovaris
