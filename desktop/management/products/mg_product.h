// A product of the management database as an object (load by id, name, code
// or a supplier's name for it; insert; rename) and the two frames that the
// management dialogs embed: the product choice and the document-kind choice.
#pragma once

#include <string>

#include "core/database/universal_query.h"
#include "desktop/management/lists/selection_frames.h"

namespace bovaris {

enum TPRODUCT_SEARCH : int { prsNONE = 0, prsNAME = 1, prsSKU = 2, prsSUPPLIER_COMBO = 3 };

class TMG_PRODUCT : public TUniversalObject {
 public:
  explicit TMG_PRODUCT(TNorvaBaseClass* aReadTransaction);
  std::string ClassName() const override { return "TMG_PRODUCT"; }

  void Clear();
  void LoadFromQuery(TUniversalQuery& aQuery) override;
  // "Nu s-a putut localiza inregistrarea cu ID=%D" when asked to raise.
  void LoadFromDatabase(int aID, bool aRaiseExceptionIfEmpty) override;
  // The first product matching; without one every property reads 0 or empty.
  void LoadBy(const std::string& aSEARCH, TPRODUCT_SEARCH aPRODUCT_SEARCH, int aIDSUPPLIER);
  // A new product row; its id.
  int InsertObject(TNorvaBaseClass* aWriteTransaction, const std::string& aNAME, const std::string& aSKU,
                   int aPRODUCT_TYPEOF, int aPRODUCT_CATEGORY, int aIDUM, const std::string& aUNITATE_MASURA,
                   int aIDVAT, double aVAT_PERCENT, const std::string& aVAT_LETTER, int aPRICE_TYPEOF,
                   double aPRICE_NO_VAT, int aIDUSER, const std::string& aOTHER_INFO);
  // The same in a transaction of its own on the read object.
  int InsertObject(const std::string& aNAME, const std::string& aSKU, int aPRODUCT_TYPEOF,
                   int aPRODUCT_CATEGORY, int aIDUM, const std::string& aUNITATE_MASURA, int aIDVAT,
                   double aVAT_PERCENT, const std::string& aVAT_LETTER, int aPRICE_TYPEOF,
                   double aPRICE_NO_VAT, int aIDUSER, const std::string& aOTHER_INFO);
  void UpdateProductNameSKU(TNorvaBaseClass* aWriteTransaction, const std::string& aNAME,
                            const std::string& aSKU);

  std::string NAME, SKU, OTHER_INFO, UNITATE_MASURA, VAT_LETTER;
  int PRODUCT_TYPEOF = 0, IDUM = 0, IDVAT = 0, PRICE_TYPEOF = 0, DISCOUNT_TYPEOF = 0, IDSUPPLIER_DEFAULT = 0;
  double VAT_PERCENT = 0, PRICE_WITH_VAT = 0, PRICE_NO_VAT = 0, DISCOUNT_PERCENT = 0, DISCOUNT_VALUE = 0,
         PRICE_DISCOUNTED_WITH_VAT = 0, PRICE_DISCOUNTED_NO_VAT = 0, STOC_WARNING = 0, STOC_OPTIM = 0;
  TDateTime EVENT_CREATED = 0, EVENT_DELETED = 0;
  int IDUSER_CREATED = 0, IDUSER_DELETED = 0;
};

class TfrmBovarisSelectPRODUCT : public TfrmBovarisSelectByFilter {
  Q_OBJECT
 public:
  explicit TfrmBovarisSelectPRODUCT(QWidget* aParent = nullptr);
  void ApplyFilter() override;
  QLabel* labelUM;

  int IDUM() const;
  int IDVAT() const;
  std::string NAME() const;
  double PRICE_NO_VAT() const;
  int PRICE_TYPEOF() const;
  double PRICE_WITH_VAT() const;
  int PRODUCT_TYPEOF() const;
  std::string UNITATE_MASURA() const;
  std::string VAT_LETTER() const;
  double VAT_PERCENT() const;

 protected:
  void SetupSelection() override { SELECTED_OBJECT = "produsul"; }
};

class TfrmBovarisSelectDOCUMENT_TYPEOF : public TfrmBovarisSelectMaster {
  Q_OBJECT
 public:
  explicit TfrmBovarisSelectDOCUMENT_TYPEOF(QWidget* aParent = nullptr);
  // Kinds of one type code (all for 0); the list is read again by the refresh.
  void SetupDOC_TYPEOF(int aTypeOf);

 protected:
  void SetupSelection() override { SELECTED_OBJECT = "tipul de document"; }
};

}  // namespace bovaris
