/*
 * Loads, inserts and renames rows of PRODUCTS through an object that mirrors one row, and provides
 * two selection frames, for products and for document kinds. The load methods and the insert end
 * in LoadFromQuery, so the object's fields match the row just read or written; an ID of 0 means
 * that nothing is loaded. Methods that take a write transaction leave the commit to the caller,
 * while the shorter InsertObject runs its own. The frames keep a blank or replaceable line at
 * index 3 of their SQL for the filter.
 */
#include "desktop/management/products/mg_product.h"

#include <QHBoxLayout>

#include "core/database/universal_functions.h"
#include "core/text/core_functions.h"
#include "desktop/management/declarations/management_declarations.h"
#include "desktop/widgets/core_ui_functions.h"

namespace bovaris {

TMG_PRODUCT::TMG_PRODUCT(TNorvaBaseClass* aReadTransaction) : TUniversalObject(aReadTransaction) { Clear(); }

// Brings the object to the not loaded state. SetID(0) is the part others rely on:
// UpdateProductNameSKU refuses to run with such an ID.
void TMG_PRODUCT::Clear() {
  NAME = SKU = OTHER_INFO = UNITATE_MASURA = VAT_LETTER = "";
  PRODUCT_TYPEOF = IDUM = IDVAT = PRICE_TYPEOF = DISCOUNT_TYPEOF = IDSUPPLIER_DEFAULT = 0;
  VAT_PERCENT = PRICE_WITH_VAT = PRICE_NO_VAT = DISCOUNT_PERCENT = DISCOUNT_VALUE = 0;
  PRICE_DISCOUNTED_WITH_VAT = PRICE_DISCOUNTED_NO_VAT = STOC_WARNING = STOC_OPTIM = 0;
  EVENT_CREATED = EVENT_DELETED = 0;
  IDUSER_CREATED = IDUSER_DELETED = 0;
  SetID(0);
}

// The query must stand on a row and contain each column named below. A null number or date becomes
// 0, so EVENT_DELETED is 0 for a product that was not deleted. The fields assigned are the same
// ones that Clear resets, so nothing of an earlier product remains and no Clear is needed first.
void TMG_PRODUCT::LoadFromQuery(TUniversalQuery& q) {
  const auto s = [&](const char* f) { return q.FieldByName(f)->GetAsString(); };
  const auto i = [&](const char* f) {
    return q.FieldByName(f)->GetIsNull() ? 0 : q.FieldByName(f)->GetAsInteger();
  };
  const auto d = [&](const char* f) {
    return q.FieldByName(f)->GetIsNull() ? 0.0 : q.FieldByName(f)->GetAsFloat();
  };
  const auto t = [&](const char* f) {
    return q.FieldByName(f)->GetIsNull() ? 0.0 : q.FieldByName(f)->GetAsDateTime();
  };
  SetID(i("ID"));
  NAME = s("NAME");
  SKU = s("SKU");
  OTHER_INFO = s("OTHER_INFO");
  PRODUCT_TYPEOF = i("PRODUCT_TYPEOF");
  IDUM = i("IDUM");
  UNITATE_MASURA = s("UNITATE_MASURA");
  IDVAT = i("IDVAT");
  VAT_PERCENT = d("VAT_PERCENT");
  VAT_LETTER = s("VAT_LETTER");
  PRICE_TYPEOF = i("PRICE_TYPEOF");
  PRICE_WITH_VAT = d("PRICE_WITH_VAT");
  PRICE_NO_VAT = d("PRICE_NO_VAT");
  DISCOUNT_TYPEOF = i("DISCOUNT_TYPEOF");
  DISCOUNT_PERCENT = d("DISCOUNT_PERCENT");
  DISCOUNT_VALUE = d("DISCOUNT_VALUE");
  PRICE_DISCOUNTED_WITH_VAT = d("PRICE_DISCOUNTED_WITH_VAT");
  PRICE_DISCOUNTED_NO_VAT = d("PRICE_DISCOUNTED_NO_VAT");
  STOC_WARNING = d("STOC_WARNING");
  STOC_OPTIM = d("STOC_OPTIM");
  IDSUPPLIER_DEFAULT = i("IDSUPPLIER_DEFAULT");
  EVENT_CREATED = t("EVENT_CREATED");
  IDUSER_CREATED = i("IDUSER_CREATED");
  EVENT_DELETED = t("EVENT_DELETED");
  IDUSER_DELETED = i("IDUSER_DELETED");
}

// Deleted products are found as well, since only the ID is tested. When there is no such row the
// object is cleared, and this happens before the error is raised, so a caller that catches it does
// not see the previous product.
void TMG_PRODUCT::LoadFromDatabase(int aID, bool aRaiseExceptionIfEmpty) {
  TUniversalQuery q(InternalTransaction());
  q.SQL().Add("SELECT * FROM PRODUCTS");
  q.SQL().Add("WHERE ID = :ID");
  q.ParamByName("ID")->SetAsInteger(aID);
  q.Open();
  if (!q.IsEmpty()) {
    LoadFromQuery(q);
    return;
  }
  Clear();
  if (aRaiseExceptionIfEmpty)
    RaiseError(FormatMsg("Nu s-a putut localiza inregistrarea cu ID=%D", {std::to_string(aID)}));
}

// Looks for an exact match without regard to case. Finding nothing is no error: the object is left
// cleared with ID 0, which the caller has to test. With several matches the first row returned is
// taken, and no order is set.
void TMG_PRODUCT::LoadBy(const std::string& aSEARCH, TPRODUCT_SEARCH aPRODUCT_SEARCH, int aIDSUPPLIER) {
  TUniversalQuery q(InternalTransaction());
  switch (aPRODUCT_SEARCH) {
    case prsNAME:
      q.SQL().Add("SELECT * FROM PRODUCTS");
      q.SQL().Add("WHERE UPPER(NAME) = UPPER(:ANAME)");
      q.ParamByName("ANAME")->SetAsString(aSEARCH);
      break;
    case prsSKU:
      q.SQL().Add("SELECT * FROM PRODUCTS");
      q.SQL().Add("WHERE UPPER(SKU) = UPPER(:ASKU)");
      q.ParamByName("ASKU")->SetAsString(aSEARCH);
      break;
    case prsSUPPLIER_COMBO:
      // Matches the supplier's own name for the product, PS.NAME, and returns the product linked
      // to it. aIDSUPPLIER counts in this case only. If the link has no product, the LEFT JOIN
      // gives a row of nulls, which loads as ID 0.
      q.SQL().Add("SELECT P.*");
      q.SQL().Add("FROM PRODUCTS_SUPPLIERS PS");
      q.SQL().Add("LEFT JOIN PRODUCTS P ON P.ID = PS.IDPRODUCT");
      q.SQL().Add(FormatMsg("WHERE PS.IDSUPPLIER = %d", {std::to_string(aIDSUPPLIER)}));
      q.SQL().Add("AND UPPER(PS.NAME) = UPPER(:ANAME)");
      q.ParamByName("ANAME")->SetAsString(aSEARCH);
      break;
    default:
      break;  // no statement: the query's own error
  }
  q.Open();
  // Cleared only after Open has succeeded, so a failing query leaves the earlier contents in
  // place.
  Clear();
  if (!q.IsEmpty()) LoadFromQuery(q);
}

// Inserts within the caller's transaction and neither commits nor rolls back. The object then
// holds the new row, so a caller that rolls back must not go on using it as a stored product.
int TMG_PRODUCT::InsertObject(TNorvaBaseClass* aWriteTransaction, const std::string& aNAME,
                              const std::string& aSKU, int aPRODUCT_TYPEOF, int aPRODUCT_CATEGORY, int aIDUM,
                              const std::string& aUNITATE_MASURA, int aIDVAT, double aVAT_PERCENT,
                              const std::string& aVAT_LETTER, int aPRICE_TYPEOF, double aPRICE_NO_VAT,
                              int aIDUSER, const std::string& aOTHER_INFO) {
  const double priceWithVat = GetPRICE_WITH_VAT_By_PRICE_NO_VAT(aPRICE_NO_VAT, aVAT_PERCENT);
  TUniversalQuery q(aWriteTransaction);
  q.SetKeyFields("ID");
  // No product is wanted from this SELECT: it opens a dataset with the table's columns, to which
  // the new row is added.
  q.SQL().Add("SELECT * FROM PRODUCTS WHERE ID = -1");
  q.Open();
  q.Insert();
  q.FieldByName("ID")->SetAsInteger(GetObjectGeneratorValue(aWriteTransaction, "PRODUCTS_GEN", 1));
  q.FieldByName("NAME")->SetAsString(aNAME);
  q.FieldByName("SKU")->SetAsString(aSKU);
  q.FieldByName("OTHER_INFO")->SetAsString(aOTHER_INFO);
  q.FieldByName("PRODUCT_TYPEOF")->SetAsInteger(aPRODUCT_TYPEOF);
  q.FieldByName("PRODUCT_CATEGORY")->SetAsInteger(aPRODUCT_CATEGORY);
  q.FieldByName("IDUM")->SetAsInteger(aIDUM);
  q.FieldByName("UNITATE_MASURA")->SetAsString(aUNITATE_MASURA);
  q.FieldByName("IDVAT")->SetAsInteger(aIDVAT);
  q.FieldByName("VAT_PERCENT")->SetAsFloat(aVAT_PERCENT);
  q.FieldByName("VAT_LETTER")->SetAsString(aVAT_LETTER);
  q.FieldByName("PRICE_TYPEOF")->SetAsInteger(aPRICE_TYPEOF);
  q.FieldByName("PRICE_NO_VAT")->SetAsFloat(aPRICE_NO_VAT);
  q.FieldByName("PRICE_WITH_VAT")->SetAsFloat(priceWithVat);
  q.FieldByName("DISCOUNT_TYPEOF")->SetAsInteger(0);
  q.FieldByName("DISCOUNT_PERCENT")->SetAsFloat(0);
  q.FieldByName("DISCOUNT_VALUE")->SetAsFloat(0);
  // A new product has no discount, so the discounted prices equal the full ones: a net price of
  // 100 is stored in both PRICE_NO_VAT and PRICE_DISCOUNTED_NO_VAT.
  q.FieldByName("PRICE_DISCOUNTED_WITH_VAT")->SetAsFloat(priceWithVat);
  q.FieldByName("PRICE_DISCOUNTED_NO_VAT")->SetAsFloat(aPRICE_NO_VAT);
  q.FieldByName("STOC_WARNING")->SetAsFloat(0);
  q.FieldByName("STOC_OPTIM")->SetAsFloat(0);
  q.FieldByName("EVENT_CREATED")->SetAsDateTime(Now());
  q.FieldByName("IDUSER_CREATED")->SetAsInteger(aIDUSER);
  q.Post();
  LoadFromQuery(q);
  return ID();
}

// Wraps the other overload in a transaction of its own, so the product is committed when the ID is
// returned. On any exception the transaction is rolled back and the same exception goes on to the
// caller.
int TMG_PRODUCT::InsertObject(const std::string& aNAME, const std::string& aSKU, int aPRODUCT_TYPEOF,
                              int aPRODUCT_CATEGORY, int aIDUM, const std::string& aUNITATE_MASURA,
                              int aIDVAT, double aVAT_PERCENT, const std::string& aVAT_LETTER,
                              int aPRICE_TYPEOF, double aPRICE_NO_VAT, int aIDUSER,
                              const std::string& aOTHER_INFO) {
  TUniversalTransaction t(InternalTransaction());
  t.StartTransaction(false);
  try {
    const int id =
        InsertObject(&t, aNAME, aSKU, aPRODUCT_TYPEOF, aPRODUCT_CATEGORY, aIDUM, aUNITATE_MASURA, aIDVAT,
                     aVAT_PERCENT, aVAT_LETTER, aPRICE_TYPEOF, aPRICE_NO_VAT, aIDUSER, aOTHER_INFO);
    t.CommitTransaction();
    return id;
  } catch (...) {
    t.RollbackTransaction();
    throw;
  }
}

void TMG_PRODUCT::UpdateProductNameSKU(TNorvaBaseClass* aWriteTransaction, const std::string& aNAME,
                                       const std::string& aSKU) {
  // The ID selects the row to update, so a product must be loaded or inserted first.
  if (ID() <= 0) RaiseError("UpdateProductNameSKU: obiectul nu este incarcat (ID <= 0)");
  TUniversalQuery q(aWriteTransaction);
  q.SQL().Add("UPDATE PRODUCTS");
  q.SQL().Add("SET    NAME    = :ANAME,");
  q.SQL().Add("       SKU     = :ASKU");
  q.SQL().Add("WHERE  ID      = :AID");
  q.ParamByName("ANAME")->SetAsString(aNAME);
  q.ParamByName("ASKU")->SetAsString(aSKU);
  q.ParamByName("AID")->SetAsInteger(ID());
  q.ExecSQL();
  // The members change only after the statement has run, so a failed update leaves them as they
  // were. The commit remains with the caller.
  NAME = aNAME;
  SKU = aSKU;
}

// ------------------------------------------------------------------ frames

TfrmBovarisSelectPRODUCT::TfrmBovarisSelectPRODUCT(QWidget* aParent) : TfrmBovarisSelectByFilter(aParent) {
  labelSELECT->setText(QStringLiteral("Selectie produs (sunt filtrate maxim 100)"));
  labelUM = new QLabel(this);
  labelUM->setAlignment(Qt::AlignRight);
  FrameLayout()->addWidget(labelUM);
  TTextLines& sql = qLocal().SQL();
  sql.Add(
      "SELECT FIRST 100 ID, NAME, PRODUCT_TYPEOF, IDUM, UNITATE_MASURA, IDVAT, VAT_PERCENT, VAT_LETTER, "
      "PRICE_TYPEOF, PRICE_WITH_VAT, PRICE_NO_VAT");
  sql.Add("FROM PRODUCTS P");
  sql.Add("WHERE P.EVENT_DELETED IS NULL");
  sql.Add("");
  sql.Add("ORDER BY P.NAME");
  dblcLocal->SetDisplayField("NAME");
  // Keeps the unit label in step with the current row of the list.
  connect(dsLocal, &TDataSource::recordChanged, this,
          [this] { labelUM->setText(QString::fromStdString(UNITATE_MASURA())); });
}

void TfrmBovarisSelectPRODUCT::ApplyFilter() {
  qLocal().Close();
  SetFilterLikeAnd(&qLocal(), "P.NAME", edFilter->text().toStdString(), 3);
  qLocal().Open();
}

namespace {
// ListField may give no field, and then the result is 0; callers cannot tell this from a stored 0.
// FloatOf and TextOf follow the same rule with 0 and an empty string.
int IntOf(const TfrmBovarisSelectMaster& f, const char* name) {
  TField* x = f.ListField(name);
  return x ? x->AsInteger() : 0;
}
double FloatOf(const TfrmBovarisSelectMaster& f, const char* name) {
  TField* x = f.ListField(name);
  return x ? x->AsFloat() : 0;
}
std::string TextOf(const TfrmBovarisSelectMaster& f, const char* name) {
  TField* x = f.ListField(name);
  return x ? x->AsString() : "";
}
}  // namespace

// These getters read the list by column name, so each name must stay in the SELECT built by the
// constructor.
int TfrmBovarisSelectPRODUCT::IDUM() const { return IntOf(*this, "IDUM"); }
int TfrmBovarisSelectPRODUCT::IDVAT() const { return IntOf(*this, "IDVAT"); }
std::string TfrmBovarisSelectPRODUCT::NAME() const { return TextOf(*this, "NAME"); }
double TfrmBovarisSelectPRODUCT::PRICE_NO_VAT() const { return FloatOf(*this, "PRICE_NO_VAT"); }
int TfrmBovarisSelectPRODUCT::PRICE_TYPEOF() const { return IntOf(*this, "PRICE_TYPEOF"); }
double TfrmBovarisSelectPRODUCT::PRICE_WITH_VAT() const { return FloatOf(*this, "PRICE_WITH_VAT"); }
int TfrmBovarisSelectPRODUCT::PRODUCT_TYPEOF() const { return IntOf(*this, "PRODUCT_TYPEOF"); }
std::string TfrmBovarisSelectPRODUCT::UNITATE_MASURA() const { return TextOf(*this, "UNITATE_MASURA"); }
std::string TfrmBovarisSelectPRODUCT::VAT_LETTER() const { return TextOf(*this, "VAT_LETTER"); }
double TfrmBovarisSelectPRODUCT::VAT_PERCENT() const { return FloatOf(*this, "VAT_PERCENT"); }

TfrmBovarisSelectDOCUMENT_TYPEOF::TfrmBovarisSelectDOCUMENT_TYPEOF(QWidget* aParent)
    : TfrmBovarisSelectMaster(aParent) {
  labelSELECT->setText(QStringLiteral("Selectie Tip Document"));
  TTextLines& sql = qLocal().SQL();
  sql.Add("SELECT ID, NAME ");
  sql.Add("FROM DOCUMENTS_TYPEOF");
  sql.Add("");
  sql.Add("WHERE TYPEOF = 1");
  sql.Add("");
  sql.Add("ORDER BY NAME");
  dblcLocal->SetDisplayField("NAME");
}

// Kind 0 blanks the line and so lists all kinds, while 3 gives WHERE TYPEOF = 3. The query is left
// closed, so it has to be opened afterwards for the new condition to take effect.
void TfrmBovarisSelectDOCUMENT_TYPEOF::SetupDOC_TYPEOF(int aTypeOf) {
  qLocal().Close();
  qLocal().SQL().Set(
      3, aTypeOf == 0 ? std::string() : FormatMsg("WHERE TYPEOF = %d", {std::to_string(aTypeOf)}));
}

}  // namespace bovaris
