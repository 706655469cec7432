// The five small registers of the management module: suppliers, clients, VAT
// rates, units of measure and document kinds, each a master-data list with
// its numbered query template and an edit dialog with its checks.
#pragma once

#include <QComboBox>
#include <QFormLayout>

#include "desktop/management/edit/hbdb_modify.h"
#include "desktop/management/lists/hbdb_lists.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris {

// ------------------------------------------------------------------ dialogs

// Supplier and client: the same eleven fields.
class TfrmHBDB_PartnerModify : public TfrmHBDB_CustomModify {
  Q_OBJECT
 public:
  // The derived classes supply the caption and the table and add no behaviour of their own.
  TfrmHBDB_PartnerModify(const char* aCaption, const char* aTable, QWidget* aParent);
  // Created by the constructor and owned by the widget tree through their Qt parent.
  TDBEdit *edNAME, *edLAST_NAME, *edFIRST_NAME, *edPHONE, *edVAT_NUMBER, *edTRADE_REGISTER_NUMBER, *edBANK_NAME,
      *edBANK_ACCOUNT, *edEMAIL, *edINVOICE_EMAIL, *edOTHER_INFO;

 protected:
  void AfterInternalSetup() override;
  // Refuses an empty or blank name; the other ten fields are not checked here.
  bool Validate() override;
};

// Fixes the table to SUPPLIERS; fields, focus and checks come from the base.
class TfrmHBDB_FURNIZORI_Modify : public TfrmHBDB_PartnerModify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_FURNIZORI_Modify(QWidget* aParent = nullptr)
      : TfrmHBDB_PartnerModify("Furnizor", "SUPPLIERS", aParent) {}
};

// The same dialog over CLIENTS.
class TfrmHBDB_CLIENTI_Modify : public TfrmHBDB_PartnerModify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_CLIENTI_Modify(QWidget* aParent = nullptr)
      : TfrmHBDB_PartnerModify("Client", "CLIENTS", aParent) {}
};

// One VAT rate: a letter from A to E and a percent. The percent is bound to the record, while the
// letter passes through the combo box by way of InitEditRecord and BeforeSave.
class TfrmHBDB_VAT_Modify : public TfrmHBDB_CustomModify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_VAT_Modify(QWidget* aParent = nullptr);
  QComboBox* cbVAT_LETTER;
  TDBEdit* edVAT_PERCENT;

 protected:
  void AfterInternalSetup() override;
  void InitNewRecord() override;
  // Selects the stored letter, or nothing when the list does not hold it.
  void InitEditRecord() override;
  bool Validate() override;
  void BeforeSave() override;
};

// Both fields are bound to the record, so no Init or BeforeSave override is needed.
class TfrmHBDB_UM_Modify : public TfrmHBDB_CustomModify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_UM_Modify(QWidget* aParent = nullptr);
  TDBEdit *edNAME, *edOTHER_INFO;

 protected:
  void AfterInternalSetup() override;
  bool Validate() override;
};

class TfrmHBDB_DOCUMENTS_TYPEOF_Modify : public TfrmHBDB_CustomModify {
  Q_OBJECT
 public:
  explicit TfrmHBDB_DOCUMENTS_TYPEOF_Modify(QWidget* aParent = nullptr);
  TDBEdit *edNAME, *edOTHER_INFO;
  // Holds the kind by ID. It is not bound, so both Init steps fill it and BeforeSave writes it
  // back.
  QComboBox* cbTYPEOF;

 protected:
  void AfterInternalSetup() override;
  void InitNewRecord() override;
  void InitEditRecord() override;
  bool Validate() override;
  void BeforeSave() override;
};

// -------------------------------------------------------------------- lists

// A master-data register over one table with its alias.
class TfrmHBDB_PartnerList : public TfrmHBDB_MasterData {
  Q_OBJECT
 public:
  TfrmHBDB_PartnerList(const char* aObjectName, const char* aMasterName, const char* aTable, QWidget* aParent);
  // The details of the current row (suppliers and clients).
  QFormLayout* detailsLayout = nullptr;
  // Each pair is a caption and a column name; the column must be in the SELECT of the list.
  void AddDetails(const std::vector<std::pair<std::string, std::string>>& aFields);
};

// Suppliers, read under the alias S, which the filter helpers must receive too.
class TfrmHBDB_FURNIZORI : public TfrmHBDB_PartnerList {
  Q_OBJECT
 public:
  explicit TfrmHBDB_FURNIZORI(QWidget* aParent = nullptr);

 protected:
  std::unique_ptr<TfrmHBDB_CustomModify> CreateModifyForm() override;
  void SetSQLQuery() override;
};

// Clients, read under the alias C, with billing and shipping addresses in the query.
class TfrmHBDB_CLIENTI : public TfrmHBDB_PartnerList {
  Q_OBJECT
 public:
  explicit TfrmHBDB_CLIENTI(QWidget* aParent = nullptr);

 protected:
  std::unique_ptr<TfrmHBDB_CustomModify> CreateModifyForm() override;
  void SetSQLQuery() override;
};

// VAT rates, filtered by status only and sorted by letter.
class TfrmHBDB_VAT : public TfrmHBDB_PartnerList {
  Q_OBJECT
 public:
  explicit TfrmHBDB_VAT(QWidget* aParent = nullptr);

 protected:
  std::unique_ptr<TfrmHBDB_CustomModify> CreateModifyForm() override;
  void SetSQLQuery() override;
};

// Units of measure, searched and sorted by name.
class TfrmHBDB_UM : public TfrmHBDB_PartnerList {
  Q_OBJECT
 public:
  explicit TfrmHBDB_UM(QWidget* aParent = nullptr);

 protected:
  std::unique_ptr<TfrmHBDB_CustomModify> CreateModifyForm() override;
  void SetSQLQuery() override;
};

// Document kinds, sorted by ID. The number in TYPEOF is shown as a name through a calculated
// field.
class TfrmHBDB_DOCUMENTS_TYPEOF : public TfrmHBDB_PartnerList {
  Q_OBJECT
 public:
  explicit TfrmHBDB_DOCUMENTS_TYPEOF(QWidget* aParent = nullptr);

 protected:
  std::unique_ptr<TfrmHBDB_CustomModify> CreateModifyForm() override;
  void SetSQLQuery() override;
  // Runs the base version, then fills TYPEOF_STRING from TYPEOF.
  void CalcFields(TNativeDataSet& aDataSet) override;
};

}  // namespace bovaris
