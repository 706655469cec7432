/*
 * Keeps the price, the discount and the final price in step when one of them or its type changes.
 * An edit or a type change stores its value and goes through Update, which works out the
 * counterpart, then the final price where needed, and calls OnChanged. The VAT percent is only
 * stored by its setter, so the caller sets it before the change that should use it. The upper-case
 * getters turn the edit and counterpart pairs into with-VAT and without-VAT values according to
 * the price type.
 */
#include "desktop/management/products/product_price_model.h"

#include "core/text/universal_formats.h"
#include "desktop/management/declarations/management_declarations.h"

namespace bovaris {

// Counterparts come from the caller as well, so stored figures are not rounded again by a
// recomputation. OnChanged is not called, so the caller has to show the values itself.
void TProductPriceModel::Load(int aPriceType, int aDiscountType, double aPrice, double aDiscount, double aFinal,
                              double aPriceC, double aDiscountC, double aFinalC) {
  fPriceType = aPriceType;
  fDiscountType = aDiscountType;
  fPrice = aPrice;
  fDiscount = aDiscount;
  fFinal = aFinal;
  fPriceC = aPriceC;
  fDiscountC = aDiscountC;
  fFinalC = aFinalC;
}

void TProductPriceModel::EditChanged(TPart aPart, double aValue) {
  if (fRunning) return;  // a value this model is writing itself
  switch (aPart) {
    case partPRICE: fPrice = aValue; break;
    case partDISCOUNT: fDiscount = aValue; break;
    case partFINAL: fFinal = aValue; break;
  }
  Update(aPart);
}

void TProductPriceModel::SetPriceType(int aPriceType) {
  fPriceType = aPriceType;
  Update(partPRICE);
}

// The number in fDiscount stays and only its meaning changes: 10 entered as a percent is then read
// as an amount of 10.
void TProductPriceModel::SetDiscountType(int aDiscountType) {
  fDiscountType = aDiscountType;
  Update(partDISCOUNT);
}

void TProductPriceModel::SwapPriceType() {
  // The same amount, expressed on the other side of VAT.
  fPrice = fPriceC;
  // The type must flip before Update, which reads it to choose the direction of the VAT
  // conversion. With VAT, price 119 and counterpart 100 become price 100 without VAT, and the
  // counterpart is worked out from that 100.
  fPriceType = fPriceType == priceTYPE_WITH_VAT ? priceTYPE_NO_VAT : priceTYPE_WITH_VAT;
  Update(partPRICE);
}

void TProductPriceModel::Update(TPart aPart) {
  if (loading || fRunning) return;
  // Stays set until OnChanged returns, so a listener that writes the values back into its edits
  // neither stores them again nor starts a second recomputation.
  fRunning = true;
  switch (aPart) {
    case partPRICE:
      fPriceC = fPriceType == priceTYPE_WITH_VAT ? GetPRICE_NO_VAT_By_PRICE_WITH_VAT(fPrice, fVat)
                                                 : GetPRICE_WITH_VAT_By_PRICE_NO_VAT(fPrice, fVat);
      RecomputeFinalPrice();
      break;
    case partDISCOUNT:
      fDiscountC = fDiscountType == discountTYPE_PERCENT ? GetPercentAmount(fPriceType, fDiscount, fPrice)
                   : fDiscountType == discountTYPE_VALUE ? GetPercentOfValue(fPrice, fDiscount)
                                                         : 0;
      RecomputeFinalPrice();
      break;
    case partFINAL:
      // Only the final price's counterpart follows; price and discount stay.
      fFinalC = fPriceType == priceTYPE_WITH_VAT ? GetPRICE_NO_VAT_By_PRICE_WITH_VAT(fFinal, fVat)
                                                 : GetPRICE_WITH_VAT_By_PRICE_NO_VAT(fFinal, fVat);
      break;
  }
  if (OnChanged) OnChanged();
  fRunning = false;
}

// The discount is applied on the managed side of VAT first and the result is then converted, so
// fFinal comes straight from the price the user manages and fFinalC is derived from it.
void TProductPriceModel::RecomputeFinalPrice() {
  if (fPriceType == priceTYPE_WITH_VAT) {
    fFinal = GetPRICE_DISCOUNTED_WITH_VAT(fDiscountType, PRICE_WITH_VAT(), DISCOUNT_PERCENT(), DISCOUNT_VALUE());
    fFinalC = GetPRICE_NO_VAT_By_PRICE_WITH_VAT(fFinal, fVat);
  } else {
    fFinal = GetPRICE_DISCOUNTED_NO_VAT(fDiscountType, PRICE_NO_VAT(), DISCOUNT_PERCENT(), DISCOUNT_VALUE());
    fFinalC = GetPRICE_WITH_VAT_By_PRICE_NO_VAT(fFinal, fVat);
  }
}

// The four price getters pick the edit or its counterpart by type. With fPrice 119 and fPriceC 100
// under the with-VAT type, this returns 119 and PRICE_NO_VAT returns 100. A type that is neither
// of the two gives 0.
double TProductPriceModel::PRICE_WITH_VAT() const {
  return fPriceType == priceTYPE_WITH_VAT ? fPrice : fPriceType == priceTYPE_NO_VAT ? fPriceC : 0;
}
double TProductPriceModel::PRICE_NO_VAT() const {
  return fPriceType == priceTYPE_WITH_VAT ? fPriceC : fPriceType == priceTYPE_NO_VAT ? fPrice : 0;
}
double TProductPriceModel::PRICE_DISCOUNTED_WITH_VAT() const {
  return fPriceType == priceTYPE_WITH_VAT ? fFinal : fPriceType == priceTYPE_NO_VAT ? fFinalC : 0;
}
double TProductPriceModel::PRICE_DISCOUNTED_NO_VAT() const {
  return fPriceType == priceTYPE_WITH_VAT ? fFinalC : fPriceType == priceTYPE_NO_VAT ? fFinal : 0;
}
// Worked out from the current fPrice at the call instead of being read from fDiscountC, so
// RecomputeFinalPrice and the saved row use the same discount.
double TProductPriceModel::DISCOUNT_PERCENT() const {
  if (fDiscountType == discountTYPE_PERCENT) return fDiscount;
  if (fDiscountType == discountTYPE_VALUE) return GetPercentOfValue(fPrice, fDiscount);
  return 0;
}
double TProductPriceModel::DISCOUNT_VALUE() const {
  if (fDiscountType == discountTYPE_PERCENT) return GetPercentAmount(fPriceType, fDiscount, fPrice);
  if (fDiscountType == discountTYPE_VALUE) return fDiscount;
  return 0;
}

std::string TProductPriceModel::PriceCaption() const {
  return fPriceType == priceTYPE_NO_VAT ? "Pret fara TVA" : "Pret cu TVA";
}
std::string TProductPriceModel::PriceCounterpartCaption() const {
  return fPriceType == priceTYPE_NO_VAT ? "Pret cu TVA" : "Pret fara TVA";
}
std::string TProductPriceModel::FinalCaption() const { return PriceCaption() + " (final)"; }
std::string TProductPriceModel::FinalCounterpartCaption() const { return PriceCounterpartCaption() + " (final)"; }
std::string TProductPriceModel::DiscountCaption() const {
  return fDiscountType == discountTYPE_PERCENT ? "Discount Procentual"
         : fDiscountType == discountTYPE_VALUE ? "Discount Valoric"
                                               : "";
}
std::string TProductPriceModel::DiscountCounterpartCaption() const {
  return fDiscountType == discountTYPE_PERCENT ? "Discount Valoric"
         : fDiscountType == discountTYPE_VALUE ? "Discount Procentual"
                                               : "";
}
// Prices without VAT carry up to five decimals and the others two; the dialog also takes the
// decimals of its spin boxes from this mask.
std::string TProductPriceModel::PriceFormat() const {
  return fPriceType == priceTYPE_NO_VAT ? "###,##0.#####" : "###,##0.##";
}
std::string TProductPriceModel::DiscountFormat() const {
  if (fDiscountType == discountTYPE_PERCENT) return "#0.##";
  if (fDiscountType == discountTYPE_VALUE) return PriceFormat();
  return "";
}
std::string TProductPriceModel::PriceCounterpartText() const {
  return FormatFloatByDecimals(fPriceType == priceTYPE_WITH_VAT ? 5 : 2, fPriceC);
}
std::string TProductPriceModel::DiscountCounterpartText() const {
  if (fDiscountType == discountTYPE_PERCENT) return FormatFloatByDecimals(2, fDiscountC);
  if (fDiscountType == discountTYPE_VALUE) return FormatFloatByDecimals(fPriceType == priceTYPE_WITH_VAT ? 2 : 5, fDiscountC);
  return "0";
}
std::string TProductPriceModel::FinalCounterpartText() const {
  return FormatFloatByDecimals(fPriceType == priceTYPE_WITH_VAT ? 5 : 2, fFinalC);
}

}  // namespace bovaris
