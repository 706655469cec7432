/*
 * Builds and runs three management windows: the product editor, the product list that opens it,
 * and the list of received invoice items that have no product yet. In the editor, text fields are
 * bound to the local row, while prices go from the spin boxes into the price model, come back
 * through ShowPrices and reach the row only in BeforeSave. The flag fShowing marks values written
 * by the program, so that the price handlers do not take them for user edits. The product list
 * assembles its query from numbered lines that the filters fill in. The invoice item window sends
 * its changes through dmManagementDB and then reads its list again.
 */
#include "desktop/management/products/product_windows.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

#include "core/text/core_functions.h"
#include "core/text/universal_formats.h"
#include "desktop/management/data/dm_management_db.h"
#include "desktop/management/declarations/management_declarations.h"
#include "desktop/management/declarations/management_messages.h"
#include "desktop/management/lists/grid_columns.h"
#include "desktop/management/lists/option_controls.h"
#include "desktop/management/options/management_options.h"
#include "desktop/widgets/core_ui_functions.h"

namespace bovaris {

namespace {

// The range 0 to 999999 is enforced by the spin box itself, so a negative price or discount cannot
// be typed. Two decimals are only the start; RefreshCaptions sets them again from the model's
// masks.
QDoubleSpinBox* MoneyEdit(QWidget* aParent, const char* aName) {
  auto* e = new QDoubleSpinBox(aParent);
  e->setObjectName(QString::fromLatin1(aName));
  e->setDecimals(2);
  e->setMaximum(999999);
  e->setMinimum(0);
  e->setGroupSeparatorShown(true);
  return e;
}

// The decimals of a display mask ("###,##0.#####" gives 5).
int MaskDecimals(const std::string& aMask) {
  const auto dot = aMask.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(aMask.size() - dot - 1);
}

// For columns that need no calculation. The price edits are deliberately left unbound, because
// their values pass through the price model first.
TDBEdit* BoundEdit(QWidget* aParent, TDataSource* aSource, const char* aField, const char* aName) {
  auto* e = new TDBEdit(aParent);
  e->setObjectName(QString::fromLatin1(aName));
  e->SetDataSource(aSource);
  e->SetDataField(aField);
  return e;
}

}  // namespace

// ------------------------------------------------------------- the editor

TfrmHBDB_PRODUSE_Modify::TfrmHBDB_PRODUSE_Modify(QWidget* aParent) : TfrmHBDB_CustomModify(aParent) {
  setWindowTitle(QStringLiteral("Produs"));
  SetTABLE_NAME("PRODUCTS");

  pPRICES_MAIN = new QWidget(pClient);
  pPRICES_MAIN->setObjectName(QStringLiteral("pPRICES_MAIN"));
  auto* pricesRow = new QHBoxLayout(pPRICES_MAIN);
  // Returns the grid of a new titled box. Widgets added to that grid are moved by Qt from
  // pPRICES_MAIN to the box, so creating them with the panel as parent is enough for ownership.
  const auto part = [&](const char* aHeading) {
    auto* box = new QGroupBox(QString::fromUtf8(aHeading), pPRICES_MAIN);
    pricesRow->addWidget(box);
    return new QGridLayout(box);
  };
  QGridLayout* managed = part("Pret de Gestiune (la acest pret se opereaza gestiunea)");
  cbPRICE_TYPEOF = new QComboBox(pPRICES_MAIN);
  cbPRICE_TYPEOF->setObjectName(QStringLiteral("cbPRICE_TYPEOF"));
  labelPRICE = new QLabel(pPRICES_MAIN);
  edPRICE = MoneyEdit(pPRICES_MAIN, "edPRICE");
  labelPRICE_RESULT_CAPTION = new QLabel(pPRICES_MAIN);
  labelPRICE_RESULT = new QLabel(pPRICES_MAIN);
  labelPRICE_RESULT->setObjectName(QStringLiteral("labelPRICE_RESULT"));
  labelPRICE_RESULT->setToolTip(QStringLiteral("dublu click va schimba din fara TVA in cu TVA sau invers"));
  // A QLabel has no double-click signal, so the dialog watches the label's events and reacts in
  // eventFilter.
  labelPRICE_RESULT->installEventFilter(this);
  managed->addWidget(new QLabel(QStringLiteral("Tip pret de Vanzare"), pPRICES_MAIN), 0, 0);
  managed->addWidget(cbPRICE_TYPEOF, 0, 1);
  managed->addWidget(labelPRICE, 1, 0);
  managed->addWidget(edPRICE, 1, 1);
  managed->addWidget(labelPRICE_RESULT_CAPTION, 2, 0);
  managed->addWidget(labelPRICE_RESULT, 2, 1);
  QGridLayout* discount = part("Discount (daca este cazul)");
  cbDISCOUNT_TYPEOF = new QComboBox(pPRICES_MAIN);
  cbDISCOUNT_TYPEOF->setObjectName(QStringLiteral("cbDISCOUNT_TYPEOF"));
  labelDISCOUNT = new QLabel(pPRICES_MAIN);
  edDISCOUNT = MoneyEdit(pPRICES_MAIN, "edDISCOUNT");
  labelDISCOUNT_RESULT_CAPTION = new QLabel(pPRICES_MAIN);
  labelDISCOUNT_RESULT = new QLabel(pPRICES_MAIN);
  labelDISCOUNT_RESULT->setObjectName(QStringLiteral("labelDISCOUNT_RESULT"));
  discount->addWidget(new QLabel(QStringLiteral("Tip discount"), pPRICES_MAIN), 0, 0);
  discount->addWidget(cbDISCOUNT_TYPEOF, 0, 1);
  discount->addWidget(labelDISCOUNT, 1, 0);
  discount->addWidget(edDISCOUNT, 1, 1);
  discount->addWidget(labelDISCOUNT_RESULT_CAPTION, 2, 0);
  discount->addWidget(labelDISCOUNT_RESULT, 2, 1);
  // The word final is special to C++ only in certain positions of a declaration, so it is a valid
  // variable name here.
  QGridLayout* final = part("Pret Final (banii care vor fi incasati)");
  labelD_PRICE = new QLabel(pPRICES_MAIN);
  edD_PRICE = MoneyEdit(pPRICES_MAIN, "edD_PRICE");
  labelD_PRICE_RESULT_CAPTION = new QLabel(pPRICES_MAIN);
  labelD_PRICE_RESULT = new QLabel(pPRICES_MAIN);
  labelD_PRICE_RESULT->setObjectName(QStringLiteral("labelD_PRICE_RESULT"));
  final->addWidget(labelD_PRICE, 1, 0);
  final->addWidget(edD_PRICE, 1, 1);
  final->addWidget(labelD_PRICE_RESULT_CAPTION, 2, 0);
  final->addWidget(labelD_PRICE_RESULT, 2, 1);

  pBASE_INFO = new QWidget(pClient);
  auto* base = new QFormLayout(pBASE_INFO);
  edSKU = BoundEdit(pBASE_INFO, dsLocal, "SKU", "edSKU");
  edNAME = BoundEdit(pBASE_INFO, dsLocal, "NAME", "edNAME");
  cbPRODUCT_TYPEOF = new QComboBox(pBASE_INFO);
  cbPRODUCT_TYPEOF->setObjectName(QStringLiteral("cbPRODUCT_TYPEOF"));
  cbPRODUCT_CATEGORY = new QComboBox(pBASE_INFO);
  cbPRODUCT_CATEGORY->setObjectName(QStringLiteral("cbPRODUCT_CATEGORY"));
  frmBovarisSelectUM = new TfrmBovarisSelectUM(pBASE_INFO);
  frmBovarisSelectVAT = new TfrmBovarisSelectVAT(pBASE_INFO);
  base->addRow(QStringLiteral("Cod (sku)"), edSKU);
  base->addRow(QStringLiteral("Nume"), edNAME);
  base->addRow(QStringLiteral("Tip produs"), cbPRODUCT_TYPEOF);
  base->addRow(QStringLiteral("Categorie produs"), cbPRODUCT_CATEGORY);
  base->addRow(frmBovarisSelectUM);
  base->addRow(frmBovarisSelectVAT);

  pOTHER_INFO = new QWidget(pClient);
  auto* other = new QFormLayout(pOTHER_INFO);
  edOTHER_INFO = BoundEdit(pOTHER_INFO, dsLocal, "OTHER_INFO", "edOTHER_INFO");
  edSTOC_WARNING = BoundEdit(pOTHER_INFO, dsLocal, "STOC_WARNING", "edSTOC_WARNING");
  edSTOC_OPTIM = BoundEdit(pOTHER_INFO, dsLocal, "STOC_OPTIM", "edSTOC_OPTIM");
  frmBovarisSelectFurnizor = new TfrmBovarisSelectFurnizor(pOTHER_INFO);
  other->addRow(QStringLiteral("Alte Informatii"), edOTHER_INFO);
  other->addRow(QStringLiteral("Stoc Atentionare"), edSTOC_WARNING);
  other->addRow(QStringLiteral("Stoc Optim"), edSTOC_OPTIM);
  other->addRow(frmBovarisSelectFurnizor);
  // The order in this list is the order of the panels from top to bottom.
  for (QWidget* p : {pPRICES_MAIN, pBASE_INFO, pOTHER_INFO}) clientLayout->addWidget(p);

  // The callback captures this and writes to the widgets, so it must not outlive them; the
  // destructor clears it.
  prices.OnChanged = [this] { ShowPrices(); };
  // Common path of the three spin boxes. It drops the signals that ShowPrices causes, then gives
  // the model the current loading state and VAT percent before the value, because EditChanged may
  // recompute at once. The connections below copy this lambda, since the local variable is gone
  // when the constructor ends.
  const auto edited = [this](TProductPriceModel::TPart aPart, double aValue) {
    if (fShowing) return;
    prices.loading = IS_LOADING();
    prices.SetVatPercent(frmBovarisSelectVAT->VAT_PERCENT());
    prices.EditChanged(aPart, aValue);
  };
  connect(edPRICE, &QDoubleSpinBox::valueChanged, this,
          [edited](double v) { edited(TProductPriceModel::partPRICE, v); });
  connect(edDISCOUNT, &QDoubleSpinBox::valueChanged, this,
          [edited](double v) { edited(TProductPriceModel::partDISCOUNT, v); });
  connect(edD_PRICE, &QDoubleSpinBox::valueChanged, this,
          [edited](double v) { edited(TProductPriceModel::partFINAL, v); });
  // Captions and decimals are refreshed before the model gets the new type. SetPriceType then
  // calls ShowPrices through OnChanged, so the new figures land in edits that already have the
  // right number of decimals. Moving from a price with VAT to one without, the edit goes from two
  // decimals to five first.
  connect(cbPRICE_TYPEOF, &QComboBox::currentIndexChanged, this, [this] {
    if (fShowing || IS_LOADING()) return;
    prices.loading = false;
    prices.SetVatPercent(frmBovarisSelectVAT->VAT_PERCENT());
    RefreshCaptions();
    prices.SetPriceType(GetSelectedItemID(cbPRICE_TYPEOF));
  });
  // Here the model changes first. Its own ShowPrices call may still use the old decimals, but
  // RefreshCaptions sets the new ones and shows the prices again.
  connect(cbDISCOUNT_TYPEOF, &QComboBox::currentIndexChanged, this, [this] {
    if (fShowing || IS_LOADING()) return;
    prices.loading = false;
    prices.SetVatPercent(frmBovarisSelectVAT->VAT_PERCENT());
    prices.SetDiscountType(GetSelectedItemID(cbDISCOUNT_TYPEOF));
    RefreshCaptions();
  });
  // This handler and the category one do not test fShowing, so they also run when FillCombos
  // changes the selection, and the unit field then follows the loaded type.
  connect(cbPRODUCT_TYPEOF, &QComboBox::currentIndexChanged, this, [this] { RefreshUnitVisibility(); });
  // A category decides the product type: choosing one selects its type and locks the type combo.
  // Category 0 unlocks the combo and leaves the selected type as it is. A negative id from the
  // combo counts as category 0.
  connect(cbPRODUCT_CATEGORY, &QComboBox::currentIndexChanged, this, [this] {
    const int category = std::max(0, GetSelectedItemID(cbPRODUCT_CATEGORY));
    if (category == 0) {
      cbPRODUCT_TYPEOF->setEnabled(true);
    } else {
      SelectComboItemByID(cbPRODUCT_TYPEOF, GetPRODUCT_TYPEOF_By_CATEGORY(category));
      cbPRODUCT_TYPEOF->setEnabled(false);
    }
    RefreshUnitVisibility();
  });
}

// Cleared while the members and widgets still exist, so a late change of the model cannot call
// ShowPrices on a dialog that is being destroyed.
TfrmHBDB_PRODUSE_Modify::~TfrmHBDB_PRODUSE_Modify() { prices.OnChanged = nullptr; }

// Returning true ends the handling of the double click on the price counterpart; other events go
// on to the base class.
bool TfrmHBDB_PRODUSE_Modify::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == labelPRICE_RESULT && aEvent->type() == QEvent::MouseButtonDblClick) {
    labelPRICE_RESULTDblClick();
    return true;
  }
  return TfrmHBDB_CustomModify::eventFilter(aWatched, aEvent);
}

// Makes the counterpart price the managed one, as if the user had picked the other type and typed
// the converted amount.
void TfrmHBDB_PRODUSE_Modify::labelPRICE_RESULTDblClick() {
  prices.loading = false;
  prices.SetVatPercent(frmBovarisSelectVAT->VAT_PERCENT());
  prices.SwapPriceType();
  // Without the flag, the combo's handler would take this selection for a user choice and run
  // SetPriceType, recomputing what SwapPriceType has just done.
  fShowing = true;
  SelectComboItemByID(cbPRICE_TYPEOF, prices.PriceType());
  fShowing = false;
  // Must follow the combo selection, since the captions are read from the combos. It also shows
  // the prices again with the new decimals: a price of 8.40336 that the swap showed as 8.40 in a
  // two-decimal edit appears in full.
  RefreshCaptions();
}

// Ties the unit, VAT and supplier choices to their id columns in the local row. The unit's text
// and the VAT percent and letter are separate columns, which BeforeSave copies from the frames.
void TfrmHBDB_PRODUSE_Modify::InternalSetup() {
  TfrmHBDB_CustomModify::InternalSetup();
  frmBovarisSelectUM->Setup(dsLocal, "IDUM");
  frmBovarisSelectVAT->Setup(dsLocal, "IDVAT");
  frmBovarisSelectFurnizor->Setup(dsLocal, "IDSUPPLIER_DEFAULT");
}

// Reads the ids to select from the local row, so the row must hold its values before the call. The
// flag keeps the price and discount combos from recomputing while they are filled.
void TfrmHBDB_PRODUSE_Modify::FillCombos() {
  fShowing = true;
  const TXDataset& q = qLocal();
  FillComboPRODUCT_TYPEOF(cbPRODUCT_TYPEOF, q.FieldByName("PRODUCT_TYPEOF").AsInteger());
  FillComboPRODUCT_CATEGORY(cbPRODUCT_CATEGORY, q.FieldByName("PRODUCT_CATEGORY").AsInteger());
  FillComboPRICE_TYPEOF(cbPRICE_TYPEOF, q.FieldByName("PRICE_TYPEOF").AsInteger());
  FillComboDISCOUNT_TYPEOF(cbDISCOUNT_TYPEOF, q.FieldByName("DISCOUNT_TYPEOF").AsInteger());
  fShowing = false;
}

void TfrmHBDB_PRODUSE_Modify::InitNewRecord() {
  TfrmHBDB_CustomModify::InitNewRecord();
  const TManagementOptions& o = GetManagementOptions();
  TXDataset& q = qLocal();
  // Defaults are written to the row before FillCombos, which takes the selections from there. The
  // model then gets the same two types with zero amounts, so combos and model start equal.
  q.FieldByName("PRODUCT_TYPEOF").SetAsInteger(o.PRODUCT_TYPEOF());
  q.FieldByName("PRICE_TYPEOF").SetAsInteger(o.PRICE_TYPEOF());
  q.FieldByName("DISCOUNT_TYPEOF").SetAsInteger(o.DISCOUNT_TYPEOF());
  q.FieldByName("IDVAT").SetAsInteger(o.IDVAT_DEFAULT());
  q.FieldByName("IDUM").SetAsInteger(o.IDUM_DEFAULT());
  FillCombos();
  prices.Load(o.PRICE_TYPEOF(), o.DISCOUNT_TYPEOF(), 0, 0, 0, 0, 0, 0);
}

// Turns the stored with-VAT and without-VAT columns into the model's edit and counterpart pairs.
// With 119 and 100 stored, a with-VAT product loads price 119 and counterpart 100; another price
// type loads 100 and 119. The discount pair is ordered by discount type in the same way, and a
// type that is neither percent nor value loads 0 for both.
void TfrmHBDB_PRODUSE_Modify::InitEditRecord() {
  FillCombos();
  const TXDataset& q = qLocal();
  const int priceType = q.FieldByName("PRICE_TYPEOF").AsInteger();
  const int discountType = q.FieldByName("DISCOUNT_TYPEOF").AsInteger();
  const double withVat = q.FieldByName("PRICE_WITH_VAT").AsFloat();
  const double noVat = q.FieldByName("PRICE_NO_VAT").AsFloat();
  const double dWithVat = q.FieldByName("PRICE_DISCOUNTED_WITH_VAT").AsFloat();
  const double dNoVat = q.FieldByName("PRICE_DISCOUNTED_NO_VAT").AsFloat();
  const double percent = q.FieldByName("DISCOUNT_PERCENT").AsFloat();
  const double value = q.FieldByName("DISCOUNT_VALUE").AsFloat();
  const bool withType = priceType == priceTYPE_WITH_VAT;
  const double discount = discountType == discountTYPE_PERCENT ? percent : discountType == discountTYPE_VALUE ? value : 0;
  const double discountC = discountType == discountTYPE_PERCENT ? value : discountType == discountTYPE_VALUE ? percent : 0;
  // Load takes the stored figures without recalculating, so opening a product does not by itself
  // change its prices.
  prices.Load(priceType, discountType, withType ? withVat : noVat, discount, withType ? dWithVat : dNoVat,
              withType ? noVat : withVat, discountC, withType ? dNoVat : dWithVat);
  // An existing product keeps its type and category.
  cbPRODUCT_TYPEOF->setEnabled(false);
  // Locking comes after FillCombos because the category handler enables the type combo when it
  // sees category 0.
  cbPRODUCT_CATEGORY->setEnabled(false);
}

// Runs once the row and the model are filled: unit visibility depends on the selected type, and
// captions and decimals on the selected price and discount types.
void TfrmHBDB_PRODUSE_Modify::AfterInternalSetup() {
  TfrmHBDB_CustomModify::AfterInternalSetup();
  RefreshUnitVisibility();
  RefreshCaptions();
  ShowPrices();
  edNAME->setFocus();
}

// The unit is offered only for productMARFA; another type, or no selection, hides the field.
void TfrmHBDB_PRODUSE_Modify::RefreshUnitVisibility() {
  SetInputControlVisible(frmBovarisSelectUM, GetSelectedItemID(cbPRODUCT_TYPEOF) == productMARFA);
}

// Sets captions and decimals for the types selected in the combos, which can be ahead of the
// model: the price combo's handler calls this before SetPriceType. A temporary copy of the model
// carries those types, so the real one is not touched.
void TfrmHBDB_PRODUSE_Modify::RefreshCaptions() {
  fShowing = true;
  TProductPriceModel shown = prices;
  shown.OnChanged = nullptr;
  // Captions follow the combos as they are now.
  shown.Load(GetSelectedItemID(cbPRICE_TYPEOF), std::max(0, GetSelectedItemID(cbDISCOUNT_TYPEOF)), prices.Price(),
             prices.Discount(), prices.FinalPrice(), prices.PriceCounterpart(), prices.DiscountCounterpart(),
             prices.FinalCounterpart());
  labelPRICE->setText(QString::fromStdString(shown.PriceCaption()));
  labelPRICE_RESULT_CAPTION->setText(QString::fromStdString(shown.PriceCounterpartCaption()));
  labelD_PRICE->setText(QString::fromStdString(shown.FinalCaption()));
  labelD_PRICE_RESULT_CAPTION->setText(QString::fromStdString(shown.FinalCounterpartCaption()));
  labelDISCOUNT->setText(QString::fromStdString(shown.DiscountCaption()));
  labelDISCOUNT_RESULT_CAPTION->setText(QString::fromStdString(shown.DiscountCounterpartCaption()));
  // Changing the decimals makes a spin box round its value and possibly emit valueChanged. With
  // fShowing set, that rounded value does not reach the model.
  edPRICE->setDecimals(MaskDecimals(shown.PriceFormat()));
  edD_PRICE->setDecimals(MaskDecimals(shown.PriceFormat()));
  // The mask is empty when there is no discount, which would give 0 decimals, so two is the
  // minimum. A percent uses two, and a value discount on a price without VAT uses five.
  edDISCOUNT->setDecimals(std::max(2, MaskDecimals(shown.DiscountFormat())));
  // The flag is a plain bool that ShowPrices clears on its way out, so it cannot be nested; code
  // that still needs the guard must not call ShowPrices inside it.
  fShowing = false;
  ShowPrices();
}

// Copies the model to the screen, never the other way. The spin boxes round and limit what they
// show, and fShowing keeps those adjusted numbers from replacing the exact ones in the model.
void TfrmHBDB_PRODUSE_Modify::ShowPrices() {
  fShowing = true;
  edPRICE->setValue(prices.Price());
  edDISCOUNT->setValue(prices.Discount());
  edD_PRICE->setValue(prices.FinalPrice());
  labelPRICE_RESULT->setText(QString::fromStdString(prices.PriceCounterpartText()));
  labelDISCOUNT_RESULT->setText(QString::fromStdString(prices.DiscountCounterpartText()));
  labelD_PRICE_RESULT->setText(QString::fromStdString(prices.FinalCounterpartText()));
  fShowing = false;
}

// Hides the price panel when sale prices are ignored, then fits the height to the panels that
// remain. Validate relies on this hidden state to decide whether a price is required.
void TfrmHBDB_PRODUSE_Modify::InternalSetInterface() {
  pPRICES_MAIN->setVisible(!GetManagementOptions().IGNORE_SALE_PRICE());
  int height = buttons.pSave->sizeHint().height() + 1;
  for (QWidget* p : {pPRICES_MAIN, pBASE_INFO, pOTHER_INFO}) {
    // isHidden tells whether the panel itself was hidden. isVisible would also be false for a
    // panel whose window is not on screen yet, and would leave it out of the height.
    if (p->isHidden()) continue;
    p->setAutoFillBackground(true);
    p->setBackgroundRole(QPalette::Button);
    height += p->sizeHint().height();
  }
  resize(width(), height);
}

// Stops at the first problem, warns and puts the focus on the field concerned. A name made only of
// blanks counts as empty.
bool TfrmHBDB_PRODUSE_Modify::Validate() {
  if (Trim(qLocal().FieldByName("NAME").AsString()).empty()) {
    MgShowWarning("Introduceti Numele!");
    edNAME->setFocus();
    return false;
  }
  // Tests the value in the edit, which is already rounded: 0.004 in a two-decimal edit is 0 and is
  // refused. The check is skipped when prices are hidden, because the user could not correct it.
  if (!pPRICES_MAIN->isHidden() && !(edPRICE->value() > 0)) {
    MgShowWarning("Introduceti un pret pozitiv!");
    edPRICE->setFocus();
    return false;
  }
  return frmBovarisSelectUM->Validate();
}

// Moves into the row what is not bound to it: the unit and VAT details of the chosen records, the
// combo ids and the model's prices. Column edits outside this method would miss these values.
void TfrmHBDB_PRODUSE_Modify::BeforeSave() {
  TfrmHBDB_CustomModify::BeforeSave();
  TXDataset& q = qLocal();
  q.FieldByName("UNITATE_MASURA").SetAsString(frmBovarisSelectUM->UM_SELECTED());
  q.FieldByName("VAT_PERCENT").SetAsFloat(frmBovarisSelectVAT->VAT_PERCENT());
  q.FieldByName("VAT_LETTER").SetAsString(frmBovarisSelectVAT->VAT_LETTER());
  // A negative id from a combo is stored as 0, here and in the three lines below.
  q.FieldByName("PRODUCT_TYPEOF").SetAsInteger(std::max(0, GetSelectedItemID(cbPRODUCT_TYPEOF)));
  q.FieldByName("PRODUCT_CATEGORY").SetAsInteger(std::max(0, GetSelectedItemID(cbPRODUCT_CATEGORY)));
  q.FieldByName("PRICE_TYPEOF").SetAsInteger(std::max(0, GetSelectedItemID(cbPRICE_TYPEOF)));
  q.FieldByName("DISCOUNT_TYPEOF").SetAsInteger(std::max(0, GetSelectedItemID(cbDISCOUNT_TYPEOF)));
  // Prices come from the model and not from the spin boxes, so the row gets the unrounded figures
  // and both sides of VAT.
  q.FieldByName("PRICE_WITH_VAT").SetAsFloat(prices.PRICE_WITH_VAT());
  q.FieldByName("PRICE_NO_VAT").SetAsFloat(prices.PRICE_NO_VAT());
  q.FieldByName("DISCOUNT_PERCENT").SetAsFloat(prices.DISCOUNT_PERCENT());
  q.FieldByName("DISCOUNT_VALUE").SetAsFloat(prices.DISCOUNT_VALUE());
  q.FieldByName("PRICE_DISCOUNTED_WITH_VAT").SetAsFloat(prices.PRICE_DISCOUNTED_WITH_VAT());
  q.FieldByName("PRICE_DISCOUNTED_NO_VAT").SetAsFloat(prices.PRICE_DISCOUNTED_NO_VAT());
}

// --------------------------------------------------------------- the list

TfrmHBDB_PRODUSE::TfrmHBDB_PRODUSE(QWidget* aParent) : TfrmHBDB_MasterData(aParent) {
  setObjectName(QStringLiteral("frmHBDB_PRODUSE"));
  MASTER_NAME = "Produse";
  TABLE_NAME = "PRODUCTS";
  frmFilterText->labelInfoColumns->setText(QStringLiteral("include: nume, cod"));
  // These two columns are not in the query; CalcFields fills them for each row. Their names must
  // match there and in the grid's column list.
  qMain().AddCalculatedField("PT_STRING", ftString, 50);
  qMain().AddCalculatedField("UM_SHOWN", ftString, 10);
  SetGridColumns(gtvMain, {{"PT_STRING", "Tip"},
                           {"NAME", "Nume"},
                           {"SKU", "Cod (sku)"},
                           {"UM_SHOWN", "UM"},
                           {"VAT_PERCENT", "TVA"},
                           {"PRICE_WITH_VAT", "Pret cu TVA"},
                           {"PRICE_NO_VAT", "Pret fara TVA"},
                           {"DISCOUNT_PERCENT", "Discount%"},
                           {"DISCOUNT_VALUE", "Disc val"},
                           {"PRICE_DISCOUNTED_WITH_VAT", "Pret cu Discount cu TVA"},
                           {"PRICE_DISCOUNTED_NO_VAT", "Pret cu Discount fara TVA"},
                           {"STOCK", "Stoc"},
                           {"STOC_WARNING", "Stoc Atentionare"},
                           {"STOC_OPTIM", "Stoc Optim"}});
  pRapoarte = new QGroupBox(QStringLiteral("Rapoarte"), pLeft);
  auto* reports = new QVBoxLayout(pRapoarte);
  bbtnFisaDepozit = new QPushButton(QStringLiteral("Fisa Depozit"), pRapoarte);
  bbtnEvolutieStoc = new QPushButton(QStringLiteral("Evolutie Stoc"), pRapoarte);
  bbtnFisaDepozit->setObjectName(QStringLiteral("bbtnFisaDepozit"));
  bbtnEvolutieStoc->setObjectName(QStringLiteral("bbtnEvolutieStoc"));
  reports->addWidget(bbtnFisaDepozit);
  reports->addWidget(bbtnEvolutieStoc);
  // The two stock reports are not part of this build.
  bbtnFisaDepozit->setEnabled(false);
  bbtnEvolutieStoc->setEnabled(false);
  // The cast is unchecked, so the left panel must have a vertical box layout. Position 2 places
  // the reports after its first two items.
  static_cast<QVBoxLayout*>(pLeft->layout())->insertWidget(2, pRapoarte);
}

// Makes a new editor at each call and hands its ownership to the caller.
std::unique_ptr<TfrmHBDB_CustomModify> TfrmHBDB_PRODUSE::CreateModifyForm() {
  return std::make_unique<TfrmHBDB_PRODUSE_Modify>();
}

// The base class fills its own calculated fields first. The type name and the shown unit are then
// derived from the row, so they are not stored with the product.
void TfrmHBDB_PRODUSE::CalcFields(TNativeDataSet& aDataSet) {
  TfrmHBDB_MasterData::CalcFields(aDataSet);
  const int type = aDataSet.FieldByName("PRODUCT_TYPEOF").AsInteger();
  aDataSet.FieldByName("PT_STRING").SetAsString(GetPRODUCT_TYPEOFName(type));
  // A service shows no unit.
  aDataSet.FieldByName("UM_SHOWN").SetAsString(type == productMARFA ? aDataSet.FieldByName("UNITATE_MASURA").AsString()
                                                                   : std::string());
}

void TfrmHBDB_PRODUSE::SetupWindow() {
  TfrmHBDB_MasterData::SetupWindow();
  setWindowTitle(QStringLiteral("Master Data - Produse"));
  // The same option that hides the price panel in the editor hides the six price and discount
  // columns here. The grid columns were created in the constructor, so they exist by now.
  if (GetManagementOptions().IGNORE_SALE_PRICE())
    for (const char* f : {"PRICE_WITH_VAT", "PRICE_NO_VAT", "DISCOUNT_PERCENT", "DISCOUNT_VALUE",
                          "PRICE_DISCOUNTED_WITH_VAT", "PRICE_DISCOUNTED_NO_VAT"})
      HideGridColumn(gtvMain, f);
}

// Writes the query into numbered lines, each filter owning fixed ones, so a filter that adds
// nothing leaves its line empty without moving the others. A change in the number of lines means
// renumbering the calls below.
void TfrmHBDB_PRODUSE::SetSQLQuery() {
  TXDataset& q = qMain();
  q.Close();
  q.SQL().Clear();
  for (int i = 0; i < 13; ++i) q.SQL().Add("");
  q.SQL().Set(0, "SELECT P.*, S.NAME AS SUPPLIER_NAME, SP.STOCK");
  q.SQL().Set(1, "FROM PRODUCTS P");
  // The left joins keep products without a default supplier or without a stock row; their supplier
  // name or stock is then null.
  q.SQL().Set(2, "LEFT JOIN SUPPLIERS S ON S.ID = P.IDSUPPLIER_DEFAULT");
  q.SQL().Set(3, "LEFT JOIN STOCK_PRODUCTS SP ON SP.IDPRODUCT = P.ID");
  // Gives the bracket a first condition, so the status and text filters can follow it with AND,
  // and the statement stays complete when they add nothing.
  q.SQL().Set(4, "WHERE (P.ID IS NOT NULL");
  q.SQL().Set(5, frmFilterStatus->GetSQL_FILTER_MDATA("P"));
  const std::string text = frmFilterText->FILTER_TEXT();
  // Opening and closing use the same test, so the brackets always pair. They keep the name and
  // code conditions together; otherwise the OR would let a matching code bypass the status filter.
  SetFilterOpenBracket(&q, !Trim(text).empty(), 6);
  SetFilterLikeAnd(&q, "P.NAME", text, 7);
  SetFilterLikeOr(&q, "P.SKU", text, 8);
  SetFilterCloseBracket(&q, !Trim(text).empty(), 9);
  q.SQL().Set(10, ")");
  // Stands after the closing bracket, outside the filters, so the record with INCLUDED_ID can be
  // listed even when it does not pass them.
  SetFilterOrID(&q, "P", INCLUDED_ID, 11);
  q.SQL().Set(12, "ORDER BY P.NAME");
  q.Open();
}

// ------------------------------------------------ inbound e-invoice items

TfrmHBDB_PRODUCTS_SUPPLIERS::TfrmHBDB_PRODUCTS_SUPPLIERS(QWidget* aParent) : TfrmHBDB_Master(aParent) {
  setObjectName(QStringLiteral("frmHBDB_PRODUCTS_SUPPLIERS"));
  setWindowTitle(QStringLiteral("Asociere produse primite prin eFactura"));
  fqMain = CreateXDataset(ManagementRemoteDB);
  fqMain->SetAutoApply(false);
  // Lists invoice items without a product whose document has a known supplier. The supplier test
  // also drops items that have no document, despite the left join. ADI.ID is not selected and the
  // supplier id has an alias, so the field ID read by GetID is the item's.
  for (const char* l :
       {"SELECT ADII.*, ADI.IDSUPPLIER AS ADI_IDSUPPLIER, ADI.DOCUMENT_SENDER, ADI.DOCUMENT_SENDER_CUI, "
        "ADI.DOCUMENT_NUMBER, ADI.DOCUMENT_DATE",
        "FROM ANAF_DOCUMENTS_INBOUND_ITEMS ADII", "LEFT JOIN ANAF_DOCUMENTS_INBOUND ADI ON ADI.ID = ADII.IDDOCUMENT",
        "WHERE ADII.IDPRODUCT IS NULL", "AND ADI.IDSUPPLIER IS NOT NULL", "ORDER BY ADII.ID"})
    fqMain->SQL().Add(l);
  fqMain->AddCalculatedField("PRODUCT_TYPEOF_STRING", ftString, 50);
  fqMain->OnCalcFields = [](TNativeDataSet& d) {
    d.FieldByName("PRODUCT_TYPEOF_STRING").SetAsString(GetPRODUCT_TYPEOFName(d.FieldByName("PRODUCT_TYPEOF").AsInteger()));
  };
  dsMain = new TDataSource(fqMain.get(), this);
  fdxPRODUCT = CreateXDataset(ManagementRemoteDB);
  fdxPRODUCT->SetAutoApply(false);
  // RDB$DATABASE is Firebird's one-row system table. The query yields a single row with a null
  // IDPRODUCT, typed as integer by the cast, which gives the product choice a field to bind to
  // without a real table.
  fdxPRODUCT->SQL().Add("SELECT CAST(NULL AS INTEGER) AS IDPRODUCT FROM RDB$DATABASE");
  dsPRODUCT = new TDataSource(fdxPRODUCT.get(), this);

  auto* l = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  bbtnReload = new QPushButton(QStringLiteral("Actualizare articole neasociate"), this);
  bbtnAddMarfa = new QPushButton(QStringLiteral("Adauga Articol ca si Marfa"), this);
  bbtnAddServicii = new QPushButton(QStringLiteral("Adauga Articol ca si Servicii"), this);
  bbtnAssociate = new QPushButton(QStringLiteral("Asociaza Articol"), this);
  frmBovarisSelectPRODUCT = new TfrmBovarisSelectPRODUCT(this);
  for (QWidget* w : std::initializer_list<QWidget*>{bbtnReload, bbtnAddMarfa, bbtnAddServicii}) top->addWidget(w);
  top->addWidget(frmBovarisSelectPRODUCT, 1);
  top->addWidget(bbtnAssociate);
  l->addLayout(top);
  gtvMain = new TDBGrid(dsMain, this);
  gtvMain->setObjectName(QStringLiteral("gtvMain"));
  SetGridColumns(gtvMain, {{"ITEM_NAME", "Produs"},
                           {"ANAF_UM", "UM"},
                           {"QTY", "Cantitate"},
                           {"ACQ_PRICE_NO_VAT", "Pret Achizitie"},
                           {"VAT_PERCENT", "Procent TVA"},
                           {"PRODUCT_TYPEOF_STRING", "Tip Produs"},
                           {"DOCUMENT_SENDER", "Furnizor"},
                           {"DOCUMENT_SENDER_CUI", "Furnizor CUI"},
                           {"DOCUMENT_NUMBER", "Numar Document"},
                           {"DOCUMENT_DATE", "Data Document"}});
  l->addWidget(gtvMain, 1);
  connect(bbtnReload, &QPushButton::clicked, this, [this] { Reload(); });
  connect(bbtnAddMarfa, &QPushButton::clicked, this, [this] { AddProductClicked(productMARFA); });
  connect(bbtnAddServicii, &QPushButton::clicked, this, [this] { AddProductClicked(productSERVICIU); });
  connect(bbtnAssociate, &QPushButton::clicked, this, [this] { AssociateClicked(); });
}

// The widgets and data sources are children of this window, and Qt would delete them only after
// the members, datasets included, are gone. Deleting them here, with the users before the sources,
// means they never point to a destroyed dataset. A deleted child leaves its parent's list, so it
// is not deleted twice.
TfrmHBDB_PRODUCTS_SUPPLIERS::~TfrmHBDB_PRODUCTS_SUPPLIERS() {
  delete gtvMain;
  delete frmBovarisSelectPRODUCT;
  delete dsMain;
  delete dsPRODUCT;
}

void TfrmHBDB_PRODUCTS_SUPPLIERS::SetupWindow() {
  SetupReadOnlyGridView(gtvMain);
  // The one-row dataset is opened before the product choice is bound to its field.
  fdxPRODUCT->Open();
  frmBovarisSelectPRODUCT->Setup(dsPRODUCT, "IDPRODUCT");
  Reload();
}

// Closing and opening runs the query again, so items that have received a product in the meantime
// drop out of the list.
void TfrmHBDB_PRODUCTS_SUPPLIERS::Reload() {
  fqMain->Close();
  fqMain->Open();
}

// Id of the current item, or -1 when the dataset is closed or empty. Both click handlers treat a
// value below 1 as no selection.
int TfrmHBDB_PRODUCTS_SUPPLIERS::GetID() {
  if (!fqMain->Active() || fqMain->IsEmpty()) return -1;
  return fqMain->FieldByName("ID").AsInteger();
}

// Creates a product of the given type from the current item. The id is taken before the question
// is asked, so the answer applies to the item that was current at the click.
void TfrmHBDB_PRODUCTS_SUPPLIERS::AddProductClicked(TPRODUCT_TYPEOF aType) {
  const int id = GetID();
  if (id < 1) return MgShowWarning(kNuEsteSelectata);
  if (!MgAskConfirmation("Sunteti sigur ca doriti sa adaugati acest articol in nomenclator?")) return;
  try {
    // Only a positive result reloads the list. An exception is shown as a message and goes no
    // further, because it must not escape from a Qt slot.
    if (dmManagementDB->InsertProductAndProductSupplier_OnServer(id, aType, ManagementIDUSER) > 0) Reload();
  } catch (const std::exception& e) {
    MgShowError(e.what());
  }
}

// Links the item to an existing product instead of creating one. Both sides are checked before the
// question: an item must be current and the product choice must pass its own validation.
void TfrmHBDB_PRODUCTS_SUPPLIERS::AssociateClicked() {
  const int id = GetID();
  if (id < 1) return MgShowWarning(kNuEsteSelectata);
  if (!frmBovarisSelectPRODUCT->Validate()) return;
  if (!MgAskConfirmation("Sunteti sigur ca doriti sa adaugati acest articol in nomenclator?")) return;
  try {
    dmManagementDB->AssociateProductWithProductSupplier_OnServer(id, frmBovarisSelectPRODUCT->ID_SELECTED(),
                                                                ManagementIDUSER);
    // Reached only when the call did not throw; after a failure the list and its current row stay
    // as they were.
    Reload();
  } catch (const std::exception& e) {
    MgShowError(e.what());
  }
}

}  // namespace bovaris
