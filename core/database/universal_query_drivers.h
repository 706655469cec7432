// The query drivers of the universal layer: one per data-access library this
// build supplies (UniDAC-style and IB Objects-style). The IBX and FireDAC
// drivers are not part of this build; the remote-database driver is
// registered by the remote-database client (universal_query.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/database/uni_dac_components.h"
#include "core/database/universal_field_param.h"
#include "core/database/universal_interfaces.h"

namespace bovaris {

// Wrappers handed out by name, reused while the native objects stay the
// same (each held on its own: references to them stay valid as others are
// added). The search starts after the last hit: loops read fields in order,
// so the usual lookup compares one name.
class TWrapperCache {
 public:
  // Forgets everything when the generation of the native objects changed.
  void Sync(std::uint64_t generation) {
    if (generation == fGeneration) return;
    fItems.clear();
    fNext = 0;
    fGeneration = generation;
  }
  // The wrapper when the generation is still the same and the name is the
  // one after the last hit (the loop case); null otherwise.
  const IQueryFieldParamPtr* FindSynced(std::uint64_t generation, std::string_view name) {
    if (generation != fGeneration || fItems.empty()) return nullptr;
    const std::size_t i = fNext < fItems.size() ? fNext : 0;
    Entry& e = *fItems[i];
    if (e.name.size() != name.size() || !SameBytes(e.name.data(), name.data(), name.size())) return nullptr;
    fNext = i + 1;
    return &e.wrapper;
  }
  const IQueryFieldParamPtr* Find(std::string_view name) {
    const std::size_t n = fItems.size();
    std::size_t i = fNext < n ? fNext : 0;
    for (std::size_t k = 0; k < n; ++k) {
      Entry& e = *fItems[i];
      ++i;
      if (e.name.size() == name.size() && SameBytes(e.name.data(), name.data(), name.size())) {
        fNext = i;
        return &e.wrapper;
      }
      if (i == n) i = 0;
    }
    return nullptr;
  }
  const IQueryFieldParamPtr& Add(std::string_view name, IQueryFieldParamPtr wrapper) {
    fItems.push_back(std::make_unique<Entry>(Entry{std::string(name), std::move(wrapper)}));
    fNext = fItems.size();
    return fItems.back()->wrapper;
  }

 private:
  struct Entry {
    std::string name;
    IQueryFieldParamPtr wrapper;
  };
  // Field names are short: a plain loop beats a library call.
  static bool SameBytes(const char* a, const char* b, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k)
      if (a[k] != b[k]) return false;
    return true;
  }
  std::vector<std::unique_ptr<Entry>> fItems;
  std::size_t fNext = 0;
  std::uint64_t fGeneration = ~0ull;
};

// What every driver hands straight to its native query, and the field and
// parameter wrappers it gives out by name.
template <class TQuery>
class TNativeQueryDriver : public TUniversalQueryDriver {
 public:
  void Open() override { fQuery->Open(); }
  void Close() override { fQuery->Close(); }
  void ExecSQL() override { fQuery->ExecSQL(); }
  void EnableControls() override { fQuery->EnableControls(); }
  void DisableControls() override { fQuery->DisableControls(); }
  bool Eof() override { return fQuery->Eof(); }
  void First() override { fQuery->First(); }
  void Next() override { fQuery->Next(); }
  const IQueryFieldParamPtr& FieldByName(std::string_view FieldName) override {
    if (const IQueryFieldParamPtr* w = fFieldWrappers.FindSynced(fQuery->FieldsGeneration(), FieldName))
      return *w;
    return NewFieldWrapper(FieldName);
  }
  const IQueryFieldParamPtr& ParamByName(std::string_view ParamName) override {
    fParamWrappers.Sync(fQuery->Params().Version());  // a changed text is parsed first
    if (const IQueryFieldParamPtr* w = fParamWrappers.Find(ParamName)) return *w;
    return fParamWrappers.Add(ParamName, TUniversalParam::AsIQueryFieldParam(&fQuery->ParamByName(ParamName)));
  }
  TTextLines* GetSQL() override { return &fQuery->SQL(); }
  void SetSQL(const TTextLines& Value) override { fQuery->SQL().Assign(Value); }
  TTextLines* GetSELECT_SQL() override { return nullptr; }
  TTextLines* GetUPDATE_SQL() override { return nullptr; }
  void SetSELECT_SQL(const TTextLines&) override {}
  void SetUPDATE_SQL(const TTextLines&) override {}
  bool HasSQL() override { return fQuery->SQL().Count() > 0; }
  void Insert() override { fQuery->Insert(); }
  void Edit() override { fQuery->Edit(); }
  void Post() override { fQuery->Post(); }
  void Delete() override { fQuery->Delete(); }
  bool IsEmpty() override { return fQuery->IsEmpty(); }
  int RecNo() override { return fQuery->RecNo(); }
  int RecordCount() override { return fQuery->RecordCount(); }
  TNorvaBaseClass* GetNativeObject() override { return fQuery.get(); }

 protected:
  TNativeQueryDriver() : TUniversalQueryDriver(FromTransaction{}) {}
  std::unique_ptr<TQuery> fQuery;

 private:
  const IQueryFieldParamPtr& NewFieldWrapper(std::string_view FieldName) {
    fFieldWrappers.Sync(fQuery->FieldsGeneration());
    if (const IQueryFieldParamPtr* w = fFieldWrappers.Find(FieldName)) return *w;
    return fFieldWrappers.Add(FieldName, TUniversalField::AsIQueryFieldParam(&fQuery->FieldByName(FieldName)));
  }
  TWrapperCache fFieldWrappers;
  TWrapperCache fParamWrappers;
};

class TUniQueryDriver : public TNativeQueryDriver<TUniQuery> {
 public:
  explicit TUniQueryDriver(TNorvaBaseClass* transactionObject);
  ~TUniQueryDriver() override;
  std::string ClassName() const override { return "TUniQueryDriver"; }

  TTextLines* GetDELETE_SQL() override { return nullptr; }
  TTextLines* GetINSERT_SQL() override { return nullptr; }
  void SetDELETE_SQL(const TTextLines&) override {}
  void SetINSERT_SQL(const TTextLines&) override {}
  bool HasParams() override { return fQuery->Params().Count() > 0; }
  void SetKeyFields(const std::string&) override {}
  bool Locate(const std::string& KeyFields, const TVariant& KeyValues, TLocateOptions Options) override {
    return fQuery->Locate(KeyFields, KeyValues, Options);
  }
  TNorvaBaseClass* GetTransaction() override { return fQuery->Transaction(); }
  TParams* GetParams() override { return &fQuery->Params(); }
  TFields* GetFields() override { return &fQuery->Fields(); }
  TDataSetState GetState() override { return fQuery->State(); }
  bool GetIsDriverFirebird() override;
  bool GetIsDriverMSSQL() override;
  bool GetisDriverSQLITE() override;

 private:
  std::string ProviderName() const;
};

class TIB_Obj_QueryDriver : public TNativeQueryDriver<TIB_Query> {
 public:
  explicit TIB_Obj_QueryDriver(TNorvaBaseClass* transactionObject);
  ~TIB_Obj_QueryDriver() override;
  std::string ClassName() const override { return "TIB_Obj_QueryDriver"; }

  TTextLines* GetDELETE_SQL() override { return &fQuery->DeleteSQL(); }
  TTextLines* GetINSERT_SQL() override { return &fQuery->InsertSQL(); }
  void SetDELETE_SQL(const TTextLines& Value) override { fQuery->DeleteSQL().Assign(Value); }
  void SetINSERT_SQL(const TTextLines& Value) override { fQuery->InsertSQL().Assign(Value); }
  bool HasParams() override { return fQuery->ParamCount() > 0; }
  void SetKeyFields(const std::string&) override {}
  bool Locate(const std::string& KeyFields, const TVariant& KeyValues, TLocateOptions Options) override;
  TNorvaBaseClass* GetTransaction() override { return fQuery->IB_Transaction(); }
  TParams* GetParams() override { return nullptr; }
  TFields* GetFields() override;
  TDataSetState GetState() override;
  bool GetIsDriverFirebird() override { return true; }
  bool GetIsDriverMSSQL() override { return false; }
  bool GetisDriverSQLITE() override { return false; }
};

}  // namespace bovaris
