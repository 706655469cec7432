// The product editor's linked prices without a window: each case is what the
// user does in order and what the three parts then hold.
#include "desktop/management/products/product_price_model.h"

#include <gtest/gtest.h>

#include "desktop/management/declarations/management_declarations.h"

namespace bovaris {
namespace {

// Builds the model for one case with all amounts zero. The loading flag is cleared last, after
// Load and SetVatPercent, so that later EditChanged calls recompute the linked amounts instead of
// only storing the typed one.
TProductPriceModel Ready(int aPriceType, int aDiscountType, double aVat) {
  TProductPriceModel m;
  m.Load(aPriceType, aDiscountType, 0, 0, 0, 0, 0, 0);
  m.SetVatPercent(aVat);
  m.loading = false;
  return m;
}

TEST(ProductPrices, NineteenPercentVatWithATenPercentDiscount) {
  TProductPriceModel m = Ready(priceTYPE_NO_VAT, discountTYPE_PERCENT, 19);
  m.EditChanged(TProductPriceModel::partPRICE, 100);
  // The typed price is without VAT, so its counterpart is 100 * 1.19 = 119.
  EXPECT_EQ(m.PriceCounterpartText(), "119.00");
  m.EditChanged(TProductPriceModel::partDISCOUNT, 10);
  // The discount comes off first and VAT goes on the result: 100 - 10 = 90, then 90 * 1.19 =
  // 107.10.
  EXPECT_DOUBLE_EQ(m.FinalPrice(), 90);
  EXPECT_EQ(m.FinalCounterpartText(), "107.10");
  // What the row is saved with.
  EXPECT_DOUBLE_EQ(m.PRICE_NO_VAT(), 100);
  EXPECT_DOUBLE_EQ(m.PRICE_WITH_VAT(), 119);
  EXPECT_DOUBLE_EQ(m.DISCOUNT_PERCENT(), 10);
  EXPECT_DOUBLE_EQ(m.DISCOUNT_VALUE(), 10);
  EXPECT_DOUBLE_EQ(m.PRICE_DISCOUNTED_NO_VAT(), 90);
  EXPECT_DOUBLE_EQ(m.PRICE_DISCOUNTED_WITH_VAT(), 107.1);
  // The counterpart of a percent discount is its amount in money. At a price of 100 both are 10,
  // so the case below with 119 is the one that tells them apart.
  EXPECT_EQ(m.DiscountCounterpartText(), "10.00");
}

TEST(ProductPrices, TheSwapKeepsTheAmountOnTheOtherSideOfVat) {
  TProductPriceModel m = Ready(priceTYPE_WITH_VAT, discountTYPE_NONE, 19);
  m.EditChanged(TProductPriceModel::partPRICE, 119);
  EXPECT_DOUBLE_EQ(m.PriceCounterpart(), 100);
  EXPECT_EQ(m.PriceCaption(), "Pret cu TVA");
  EXPECT_EQ(m.PriceFormat(), "###,##0.##");
  // The swap changes which side is edited, not what the product costs: 119 with VAT becomes 100
  // without, and the old price turns into the counterpart.
  m.SwapPriceType();
  EXPECT_EQ(m.PriceType(), priceTYPE_NO_VAT);
  EXPECT_DOUBLE_EQ(m.Price(), 100);
  EXPECT_EQ(m.PriceCounterpartText(), "119.00");
  EXPECT_EQ(m.PriceCaption(), "Pret fara TVA");
  EXPECT_EQ(m.FinalCaption(), "Pret fara TVA (final)");
  EXPECT_EQ(m.FinalCounterpartCaption(), "Pret cu TVA (final)");
  // The format follows the price type: up to five decimals without VAT, two with it.
  EXPECT_EQ(m.PriceFormat(), "###,##0.#####");
  EXPECT_DOUBLE_EQ(m.FinalPrice(), 100);
}

TEST(ProductPrices, DiscountsAndTheFinalPrice) {
  struct Case {
    const char* name;
    int priceType, discountType;
    double price, discount;
    double final, finalCounterpart, percent, value;
  };
  // Row one: the final price stops at 0 instead of -30, but the percent is not capped, 80 / 50 =
  // 160. Row two: 119 - 11.9 = 107.1, which is 90 without VAT, and 11.9 / 119 = 10 percent. In the
  // last row the typed 25 has no effect, because the type is no discount.
  const Case cases[] = {
      // A value discount above the price leaves nothing to pay.
      {"value above price", priceTYPE_NO_VAT, discountTYPE_VALUE, 50, 80, 0, 0, 160, 80},
      {"value with VAT", priceTYPE_WITH_VAT, discountTYPE_VALUE, 119, 11.9, 107.1, 90, 10, 11.9},
      {"percent with VAT", priceTYPE_WITH_VAT, discountTYPE_PERCENT, 119, 10, 107.1, 90, 10, 11.9},
      {"no discount", priceTYPE_NO_VAT, discountTYPE_NONE, 100, 25, 100, 119, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProductPriceModel m = Ready(c.priceType, c.discountType, 19);
    m.EditChanged(TProductPriceModel::partPRICE, c.price);
    m.EditChanged(TProductPriceModel::partDISCOUNT, c.discount);
    // A tolerance is used because amounts divided by 1.19 or multiplied by a percent need not come
    // out exact in binary.
    EXPECT_NEAR(m.FinalPrice(), c.final, 1e-9);
    EXPECT_NEAR(m.FinalCounterpart(), c.finalCounterpart, 1e-9);
    EXPECT_NEAR(m.DISCOUNT_PERCENT(), c.percent, 1e-9);
    EXPECT_NEAR(m.DISCOUNT_VALUE(), c.value, 1e-9);
  }
}

TEST(ProductPrices, AFinalPriceTypedChangesOnlyItsCounterpart) {
  TProductPriceModel m = Ready(priceTYPE_NO_VAT, discountTYPE_PERCENT, 19);
  m.EditChanged(TProductPriceModel::partPRICE, 100);
  m.EditChanged(TProductPriceModel::partDISCOUNT, 10);
  // The typed 85 replaces the computed 90 and gives 85 * 1.19 = 101.15. Price and discount are not
  // worked back from it, so the saved final price may differ from price less discount.
  m.EditChanged(TProductPriceModel::partFINAL, 85);
  EXPECT_DOUBLE_EQ(m.FinalPrice(), 85);
  EXPECT_DOUBLE_EQ(m.FinalCounterpart(), 101.15);
  EXPECT_DOUBLE_EQ(m.Price(), 100);
  EXPECT_DOUBLE_EQ(m.DISCOUNT_PERCENT(), 10);
  EXPECT_DOUBLE_EQ(m.DISCOUNT_VALUE(), 10);
  EXPECT_DOUBLE_EQ(m.PRICE_DISCOUNTED_NO_VAT(), 85);
}

TEST(ProductPrices, NoRecomputationWhileLoadingOrFromItsOwnChanges) {
  TProductPriceModel m;
  m.Load(priceTYPE_NO_VAT, discountTYPE_NONE, 0, 0, 0, 0, 0, 0);
  m.SetVatPercent(19);
  // While loading, the typed price is stored but its counterpart stays at 0.
  m.EditChanged(TProductPriceModel::partPRICE, 100);  // still loading
  EXPECT_DOUBLE_EQ(m.Price(), 100);
  EXPECT_DOUBLE_EQ(m.PriceCounterpart(), 0);
  m.loading = false;
  // The window writes the new final price back into its edit while the
  // model runs; that write does not start another update.
  int updates = 0;
  // The callback calls back into the model. Both nested edits must be dropped whole: if the second
  // were stored, Price would end as 1, and if either were processed, updates would pass 1.
  m.OnChanged = [&] {
    ++updates;
    m.EditChanged(TProductPriceModel::partFINAL, m.FinalPrice());
    m.EditChanged(TProductPriceModel::partPRICE, 1);
  };
  m.EditChanged(TProductPriceModel::partPRICE, 200);
  EXPECT_EQ(updates, 1);
  EXPECT_DOUBLE_EQ(m.Price(), 200);
  // The counterpart belongs to the outer edit: 200 * 1.19 = 238.
  EXPECT_DOUBLE_EQ(m.PriceCounterpart(), 238);
}

TEST(ProductPrices, CaptionsAndFormatsByType) {
  struct Case {
    int priceType, discountType;
    const char *discountCaption, *discountCounterpartCaption, *discountFormat;
  };
  // The two captions trade places between percent and value. A percent has its own format, while a
  // value discount is money and takes the decimals of the price type, which is why it appears once
  // with VAT and once without.
  const Case cases[] = {
      {priceTYPE_WITH_VAT, discountTYPE_NONE, "", "", ""},
      {priceTYPE_WITH_VAT, discountTYPE_PERCENT, "Discount Procentual", "Discount Valoric", "#0.##"},
      {priceTYPE_WITH_VAT, discountTYPE_VALUE, "Discount Valoric", "Discount Procentual", "###,##0.##"},
      {priceTYPE_NO_VAT, discountTYPE_VALUE, "Discount Valoric", "Discount Procentual", "###,##0.#####"},
  };
  for (const Case& c : cases) {
    TProductPriceModel m = Ready(c.priceType, c.discountType, 19);
    EXPECT_EQ(m.DiscountCaption(), c.discountCaption);
    EXPECT_EQ(m.DiscountCounterpartCaption(), c.discountCounterpartCaption);
    EXPECT_EQ(m.DiscountFormat(), c.discountFormat);
  }
  // With no discount type the text is a plain "0", not the two-decimal form.
  EXPECT_EQ(Ready(priceTYPE_WITH_VAT, discountTYPE_NONE, 19).DiscountCounterpartText(), "0");
}

}  // namespace
}  // namespace bovaris
