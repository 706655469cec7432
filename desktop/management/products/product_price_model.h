// The product editor's three linked prices without any window: the managed
// price (with or without VAT), the discount (none, percent or value) and the
// final price, each with its counterpart on the other side of VAT. A change
// of one part recomputes the others; while loading, or while a recomputation
// runs, a change only stores its value.
#pragma once

#include <functional>
#include <string>

namespace bovaris {

class TProductPriceModel {
 public:
  enum TPart { partPRICE, partDISCOUNT, partFINAL };

  // While loading the edits take values without recomputing.
  bool loading = true;
  // Told after every recomputation (the dialog shows the values again).
  std::function<void()> OnChanged;

  int PriceType() const { return fPriceType; }
  int DiscountType() const { return fDiscountType; }
  double VatPercent() const { return fVat; }
  void SetVatPercent(double aVat) { fVat = aVat; }

  // The three edits and their counterparts.
  double Price() const { return fPrice; }
  double Discount() const { return fDiscount; }
  double FinalPrice() const { return fFinal; }
  double PriceCounterpart() const { return fPriceC; }
  double DiscountCounterpart() const { return fDiscountC; }
  double FinalCounterpart() const { return fFinalC; }

  // Loads the values as they are (no recomputation).
  void Load(int aPriceType, int aDiscountType, double aPrice, double aDiscount, double aFinal, double aPriceC,
            double aDiscountC, double aFinalC);

  // The user changed an edit.
  void EditChanged(TPart aPart, double aValue);
  // The type combos and the swap of the managed price.
  void SetPriceType(int aPriceType);
  void SetDiscountType(int aDiscountType);
  void SwapPriceType();

  // The values the row is saved with.
  double PRICE_WITH_VAT() const;
  double PRICE_NO_VAT() const;
  double PRICE_DISCOUNTED_WITH_VAT() const;
  double PRICE_DISCOUNTED_NO_VAT() const;
  double DISCOUNT_PERCENT() const;
  double DISCOUNT_VALUE() const;

  // Captions over each edit and its counterpart, the edits' formats and the
  // counterpart labels' texts.
  std::string PriceCaption() const;
  std::string PriceCounterpartCaption() const;
  std::string FinalCaption() const;
  std::string FinalCounterpartCaption() const;
  std::string DiscountCaption() const;
  std::string DiscountCounterpartCaption() const;
  std::string PriceFormat() const;
  std::string DiscountFormat() const;
  std::string PriceCounterpartText() const;
  std::string DiscountCounterpartText() const;
  std::string FinalCounterpartText() const;

 private:
  void Update(TPart aPart);
  void RecomputeFinalPrice();

  int fPriceType = 0, fDiscountType = 0;
  double fVat = 0;
  double fPrice = 0, fDiscount = 0, fFinal = 0;
  double fPriceC = 0, fDiscountC = 0, fFinalC = 0;
  bool fRunning = false;
};

}  // namespace bovaris
