/*
 * Answers a farm's management calls over HTTP by running them as SQL on the farm's database. A
 * request passes a common wrapper that tries a canned reply, checks the token, unpacks the
 * parameters and turns the handler's result or exception into a response. Handlers that touch the
 * database open one transaction, work through the shared helpers and commit last, so a refusal
 * thrown on the way leaves before the commit. Entries, exits and general costs share the close,
 * reopen and delete code, which tells them apart by their table descriptor and feeds the worker's
 * queue in the same transaction.
 */
#include "desktop/cloud_sync/test_server/management_server.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/text/core_functions.h"
#include "desktop/cloud_sync/test_server/server_transaction.h"

namespace bovaris::testing {

namespace {

using TParams = TJSONValue;
using THandler = std::function<TJSONValue(const TParams&)>;

// A missing parameter is a business refusal and ends as a 400. The conversion reads the leading
// digits, so the text "12.7" gives 12; text without a leading number throws a standard exception,
// which the route handles in its second catch.
int IntOf(const TParams& p, const char* name) {
  if (!p.contains(name)) throw eNorvaBusinessException(std::string("Invalid Segment ") + name + "!");
  return std::stoi(JSONValueText(p[name]));
}
// Same contract as IntOf for a missing parameter. stod also accepts "nan", which is why callers
// that need a positive number test it with a negated comparison.
double FloatOf(const TParams& p, const char* name) {
  if (!p.contains(name)) throw eNorvaBusinessException(std::string("Invalid Segment ") + name + "!");
  return std::stod(JSONValueText(p[name]));
}
// For optional parameters: a missing one and an empty one look the same to the caller, which
// decides whether that is refused.
std::string TextOf(const TParams& p, const char* name) {
  return p.contains(name) ? JSONValueText(p[name]) : "";
}
// "yyyy.mm.dd hh:nn:ss" -> "yyyy-mm-dd".
std::string DateOf(const TParams& p, const char* name) {
  // "2024.03.05 10:20:00" is cut to "2024.03.05" and becomes "2024-03-05", the form the CAST to
  // DATE in the inserts is given.
  std::string d = TextOf(p, name).substr(0, 10);
  for (char& c : d)
    if (c == '.') c = '-';
  // Only the length is checked here, which catches a missing or short date; whether the day exists
  // is left to the database's cast.
  if (d.size() != 10) throw eNorvaBusinessException("Data documentului nu este valida!");
  return d;
}

// Marked noreturn because callers go on to use values that the refusal has just ruled out, such as
// the first row of an empty result.
[[noreturn]] void Refuse(const std::string& text) { throw eNorvaBusinessException(text); }

// Inserts a line for a product, copying its name, unit, VAT and sale price.
void InsertExitLine(TServerTransaction& t, int exitId, int product, double qty, const TVariant& sourceItem,
                    int user) {
  // The insert below selects from PRODUCTS, so an unknown product would add no line and raise no
  // error. This check turns that into a refusal.
  if (!t.Scalar("SELECT ID FROM PRODUCTS WHERE ID = ?", {product})) Refuse("Produsul nu este valid!");
  // The parameters are positional: qty is bound four times, once for QTY and once for each total.
  // With qty 3 and prices of 10 without and 12 with VAT, the totals are 30, 36 and a VAT of 6.
  t.Exec(
      "INSERT INTO MANAGEMENT_IESIRI_ITEMS (IDIESIRE, IDPRODUCT, ID_ITEM_SOURCE, NAME, PRODUCT_TYPEOF, IDUM,"
      " UNITATE_MASURA, SALE_IDVAT, SALE_VAT_PERCENT, SALE_VAT_LETTER, QTY, SALE_PRICE_TYPEOF, "
      "SALE_PRICE_WITH_VAT,"
      " SALE_PRICE_NO_VAT, SALE_TOTAL_VALUE_NO_VAT, SALE_TOTAL_VALUE_WITH_VAT, SALE_TOTAL_VALUE_VAT, "
      "IDUSER_CREATED)"
      " SELECT ?, P.ID, ?, P.NAME, P.PRODUCT_TYPEOF, P.IDUM, P.UNITATE_MASURA, P.IDVAT, P.VAT_PERCENT, "
      "P.VAT_LETTER,"
      " CAST(? AS DOUBLE PRECISION), P.PRICE_TYPEOF, P.PRICE_WITH_VAT, P.PRICE_NO_VAT,"
      " CAST(? AS DOUBLE PRECISION) * P.PRICE_NO_VAT, CAST(? AS DOUBLE PRECISION) * P.PRICE_WITH_VAT,"
      " CAST(? AS DOUBLE PRECISION) * (P.PRICE_WITH_VAT - P.PRICE_NO_VAT), ? FROM PRODUCTS P WHERE P.ID = ?",
      {exitId, sourceItem, qty, qty, qty, qty, user, product});
}

// A new exit of a document kind (a DOCUMENTS_TYPEOF row of an exit type); its id.
int InsertExit(TServerTransaction& t, int kindId, const std::string& date, const std::string& number,
               const std::string& otherInfo, const TVariant& source, int user) {
  // Kinds whose TYPEOF is 30 to 34 are exits: 34 passes, 29 is refused, and so is an unknown kind
  // or one with a null TYPEOF.
  const TServerValue typeOf = t.Scalar("SELECT TYPEOF FROM DOCUMENTS_TYPEOF WHERE ID = ?", {kindId});
  if (!typeOf || std::stoi(*typeOf) < 30 || std::stoi(*typeOf) > 34)
    Refuse("Tipul de document nu este valid!");
  // The id is drawn before the insert because it also serves as the default document number and is
  // what the caller needs for the lines. Generators stand outside transactions, so a refused
  // document leaves a gap in the ids.
  const int id = t.Integer("SELECT GEN_ID(MANAGEMENT_IESIRI_GEN, 1) FROM RDB$DATABASE");
  // An empty number is replaced by the id as text, while an empty OTHER_INFO is stored as null.
  t.Exec(
      "INSERT INTO MANAGEMENT_IESIRI (ID, TYPEOF, IDDOCUMENT_TYPEOF, ID_DOCUMENT_SOURCE, INT_DOC_DATE,"
      " INT_DOC_NUMBER, OTHER_INFO, IDUSER_CREATED) VALUES (?, ?, ?, ?, CAST(? AS DATE), ?, ?, ?)",
      {id, std::stoi(*typeOf), kindId, source, date, number.empty() ? std::to_string(id) : number,
       otherInfo.empty() ? TVariant() : TVariant(otherInfo), user});
  return id;
}

// --- documents: close, reopen, delete

struct TDocTable {
  // Joined straight into the SQL text, since a table name cannot be a parameter; the values come
  // only from the constants below.
  const char* table;
  const char* queue;  // the queue feeder
};
// The functions below recognise a document type by comparing addresses with these three objects.
// Pass them by reference or pointer: a copy would match none of them and take the branch meant for
// another type.
constexpr TDocTable kIntrari{"MANAGEMENT_INTRARI", "ADD_DIRTY_QUEUE_M_INTRARE"};
constexpr TDocTable kIesiri{"MANAGEMENT_IESIRI", "ADD_DIRTY_QUEUE_M_IESIRE"};
constexpr TDocTable kCosts{"MANAGEMENT_GENERAL_COSTS", "ADD_DIRTY_QUEUE_M_GENERAL_COST"};

// The document's EVENT_CLOSED as text ("" when open); refused when missing.
std::string ClosedOf(TServerTransaction& t, const TDocTable& d, int id) {
  // A row marked in EVENT_DELETED counts as missing. No row is a refusal and a null EVENT_CLOSED
  // gives "", so callers can take an empty text to mean an existing, open document.
  const auto rows = t.Rows(
      std::string("SELECT EVENT_CLOSED FROM ") + d.table + " WHERE ID = ? AND EVENT_DELETED IS NULL", {id});
  if (rows.empty()) Refuse("Documentul nu a fost gasit!");
  return rows[0][0].value_or("");
}

// Runs in the caller's transaction, so the queue call is committed together with the change it
// announces.
void Queue(TServerTransaction& t, const TDocTable& d, int id) {
  t.Exec(std::string("EXECUTE PROCEDURE ") + d.queue + "(?)", {id});
}

// Returns false for a document that is already closed, without touching its closing time or
// queueing it again. The caller owns the commit, which lets the add calls insert and close in one
// transaction.
bool CloseDocument(TServerTransaction& t, const TDocTable& d, int id, int user) {
  if (!ClosedOf(t, d, id).empty()) return false;
  // Exits have their source checked before the update. An exception raised by the procedure skips
  // the rest, so the document is neither closed nor queued.
  if (&d == &kIesiri) t.Exec("EXECUTE PROCEDURE VALIDATE_M_IESIRE_SOURCE(?)", {id});
  // A general cost is stamped as computed at the moment it closes; for entries and exits
  // EVENT_COMPUTED is left as it was.
  t.Exec(std::string("UPDATE ") + d.table + " SET EVENT_CLOSED = CURRENT_TIMESTAMP, IDUSER_CLOSED = ?" +
             (&d == &kCosts ? ", EVENT_COMPUTED = CURRENT_TIMESTAMP" : "") + " WHERE ID = ?",
         {user, id});
  Queue(t, d, id);
  return true;
}

// The reverse of CloseDocument, with the same rule: false and no change when the document is
// already open.
bool ReopenDocument(TServerTransaction& t, const TDocTable& d, int id) {
  if (ClosedOf(t, d, id).empty()) return false;
  // For an entry, the check of what was allocated from it must pass before it is opened again.
  if (&d == &kIntrari) t.Exec("EXECUTE PROCEDURE VALIDATE_M_INTRARE_ALLOCATIONS(?)", {id});
  // Entries and costs lose their computed mark, so they no longer count as computed while open.
  // For an exit only the closing fields are cleared.
  t.Exec(std::string("UPDATE ") + d.table + " SET EVENT_CLOSED = NULL, IDUSER_CLOSED = NULL" +
             (&d == &kIesiri ? "" : ", EVENT_COMPUTED = NULL") + " WHERE ID = ?",
         {id});
  Queue(t, d, id);
  return true;
}

// An exit's allocations go before its lines: their stacks are queued from
// the oldest one's day, so that the worker gives the quantities back.
void DeleteExitRows(TServerTransaction& t, int id) {
  // This must be read before the deletes, because the join starts from the allocation rows. Each
  // product is queued once: if product 7 was taken from stacks of 3 March and 10 March, it is
  // queued from 3 March.
  for (const auto& row : t.Rows("SELECT A.IDPRODUCT, MIN(S.EVENT_DATE) FROM MANAGEMENT_IESIRI_ITEMS_ACQ A"
                                " JOIN STACK_PRODUCTS S ON S.ID = A.IDSTACK_PRODUCT WHERE A.IDIESIRE = ?"
                                " GROUP BY A.IDPRODUCT",
                                {id}))
    t.Exec("EXECUTE PROCEDURE ADD_PRODUCTS_AFE_DIRTY_QUEUE(?, CAST(? AS DATE))",
           {std::stoi(*row[0]), *row[1]});
  // Queued while the exit and its lines are still in the tables; the other branches of
  // DeleteDocument keep the same order.
  Queue(t, kIesiri, id);
  t.Exec("DELETE FROM MANAGEMENT_IESIRI_ITEMS_ACQ WHERE IDIESIRE = ?", {id});
  t.Exec("DELETE FROM MANAGEMENT_IESIRI_ITEMS WHERE IDIESIRE = ?", {id});
  t.Exec("DELETE FROM MANAGEMENT_IESIRI WHERE ID = ?", {id});
}

// Removes the rows physically instead of setting EVENT_DELETED. A closed document has to be
// reopened first, and a missing one is refused by ClosedOf, so the function either returns true or
// throws.
bool DeleteDocument(TServerTransaction& t, const TDocTable& d, int id) {
  if (!ClosedOf(t, d, id).empty()) Refuse("Documentul este inchis si nu poate fi sters!");
  if (&d == &kIesiri) {
    DeleteExitRows(t, id);
  } else if (&d == &kIntrari) {
    // Closed consumptions from it block; open ones go with it.
    t.Exec("EXECUTE PROCEDURE VALIDATE_M_INTRARE_ALLOCATIONS(?)", {id});
    // The loop does not look at EVENT_CLOSED itself; it relies on the allocation check above
    // having run first. Each exit made from this entry is removed whole, with its allocations and
    // lines, before the entry's own rows go.
    for (const auto& row : t.Rows("SELECT ID FROM MANAGEMENT_IESIRI WHERE ID_DOCUMENT_SOURCE = ?", {id}))
      DeleteExitRows(t, std::stoi(*row[0]));
    Queue(t, d, id);
    t.Exec("DELETE FROM MANAGEMENT_INTRARI_ITEMS WHERE IDINTRARE = ?", {id});
    t.Exec("DELETE FROM MANAGEMENT_INTRARI WHERE ID = ?", {id});
  } else {
    Queue(t, d, id);
    t.Exec("DELETE FROM MGC_ITEMS WHERE IDMGC = ?", {id});
    t.Exec("DELETE FROM MANAGEMENT_GENERAL_COSTS WHERE ID = ?", {id});
  }
  return true;
}

}  // namespace

// The registered handlers keep this object and the server by reference, so both must outlive the
// serving of requests. The token test is copied into each route.
void TManagementTestSide::Mount(TLocalHttpServer& local,
                                std::function<bool(const std::string&)> acceptToken) {
  httplib::Server& server = local.Http();
  // Wraps a handler that knows only its parameters and its result into an HTTP handler, so that
  // the methods share one treatment of tokens, bad JSON and errors.
  const auto route = [&local, acceptToken](THandler handler) {
    return [&local, acceptToken, handler](const httplib::Request& req, httplib::Response& res) {
      // Comes before the token check, so a reply set by a test is given even to a request without
      // a valid token, and can stand in for a method served here.
      if (local.AnswerCanned(req.path, res)) return;
      if (!acceptToken(BearerOf(req))) return SendWireError(res, 401, "Unauthorized", "Invalid token");
      std::string text;
      // GET carries the parameters as a query value. POST carries them as text inside a JSON body,
      // as in {"aJSON_PARAMS":"{\"IDUSER\":1}"}, so a POST is parsed twice.
      if (req.method == "GET") {
        text = req.get_param_value("aJSON_PARAMS");
      } else {
        TJSONValue body;
        if (!TryParseJSON(req.body, body) || !body.is_object())
          return SendWireError(res, 400, "Exception", "Invalid JSON");
        // A body without the field gives an empty text, which is not an object and is refused
        // below like other malformed parameters.
        text = body.value("aJSON_PARAMS", "");
      }
      TJSONValue params;
      if (!TryParseJSON(text, params) || !params.is_object())
        return SendWireError(res, 400, "Exception", "Invalid JSON");
      try {
        // The result always travels under "value". The handler has committed before it returns, so
        // a success is not sent for work that is still open.
        SendWireJSON(res, TJSONValue{{"value", handler(params)}});
      } catch (const eNorvaBusinessException& e) {
        SendWireError(res, 400, "Exception", e.what());
      } catch (const std::exception& e) {
        // The database's own exceptions are business rules (source checks, stacks).
        const std::string m = e.what();
        // The word in the message separates an exception raised inside the database, answered as a
        // 400 with its business text, from other failures, such as a number that cannot be read,
        // which become a 500.
        if (m.find("exception ") != std::string::npos)
          SendWireError(res, 400, "Exception", BusinessTextOf(m));
        else
          SendWireError(res, 500, "ServerError", m);
      }
    };
  };
  // Used only while Mount runs, so capturing its locals by reference is enough here; what the
  // server keeps is the closure made by route.
  const auto post = [&](const std::string& method, THandler handler) {
    server.Post("/xDATA/NorvaManagement/" + method, route(std::move(handler)));
  };

  const std::pair<const char*, const TDocTable*> tables[] = {{"MANAGEMENT_INTRARI", &kIntrari},
                                                             {"MANAGEMENT_IESIRI", &kIesiri},
                                                             {"MANAGEMENT_GENERAL_COSTS", &kCosts}};
  for (const auto& [name, table] : tables) {
    // A plain pointer is taken because lambdas cannot capture a structured binding before C++20.
    // It points to a namespace constant, so it stays valid after Mount returns.
    const TDocTable* d = table;
    post(std::string("CloseDocument") + name + "_OnServer", [this, d](const TParams& p) {
      const int user = IntOf(p, "IDUSER"), id = IntOf(p, "IDDOCUMENT");
      TServerTransaction t(fDatabase);
      // False means the document was already closed; the commit that follows then has nothing to
      // store.
      const bool done = CloseDocument(t, *d, id, user);
      t.Commit();
      return TJSONValue(done);
    });
    post(std::string("ReopenDocument") + name + "_OnServer", [this, d](const TParams& p) {
      // The value is not used, but a call without a numeric IDUSER still has to fail as it does
      // for closing.
      IntOf(p, "IDUSER");
      const int id = IntOf(p, "IDDOCUMENT");
      TServerTransaction t(fDatabase);
      const bool done = ReopenDocument(t, *d, id);
      t.Commit();
      return TJSONValue(done);
    });
    post(std::string("DeleteDocument") + name + "_OnServer", [this, d](const TParams& p) {
      // Read only for its check, as in the reopen call.
      IntOf(p, "IDUSER");
      const int id = IntOf(p, "IDDOCUMENT");
      TServerTransaction t(fDatabase);
      const bool done = DeleteDocument(t, *d, id);
      t.Commit();
      return TJSONValue(done);
    });
  }

  // Header, lines and optional closing share one transaction: if the third line names an unknown
  // product, the header and the first two lines are not committed either.
  post("AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer", [this](const TParams& p) {
    const int user = IntOf(p, "IDUSER");
    // An exit without a source document stores null, not 0; the lines treat ID_ITEM_SOURCE the
    // same way.
    const TVariant source =
        p.contains("ID_DOCUMENT_SOURCE") ? TVariant(IntOf(p, "ID_DOCUMENT_SOURCE")) : TVariant();
    // The array must be present but may be empty, which creates an exit without lines.
    if (!p.contains("ITEMS") || !p["ITEMS"].is_array()) Refuse("Invalid Segment ITEMS!");
    TServerTransaction t(fDatabase);
    const int id = InsertExit(t, IntOf(p, "IDDOCUMENT_TYPEOF"), DateOf(p, "INT_DOC_DATE"),
                              TextOf(p, "EXT_DOC_NUMBER"), TextOf(p, "OTHER_INFO"), source, user);
    for (const auto& item : p["ITEMS"]) {
      if (!item.is_object()) Refuse("Invalid Segment ITEMS!");
      const TVariant sourceItem =
          item.contains("ID_ITEM_SOURCE") ? TVariant(IntOf(item, "ID_ITEM_SOURCE")) : TVariant();
      InsertExitLine(t, id, IntOf(item, "IDPRODUCT"), FloatOf(item, "QTY"), sourceItem, user);
    }
    // Closing comes after the lines are in, so the source check sees the whole document. If it
    // fails, the new exit is not committed.
    if (p.value("IS_CLOSE_DOCUMENT", false)) CloseDocument(t, kIesiri, id, user);
    t.Commit();
    return TJSONValue(id);
  });

  // A milk consumption is an exit with a single line and no source, closed at once, so the caller
  // never gets the id of an open document.
  post("AddDocumentConsumLapte_OnServer", [this](const TParams& p) {
    const int user = IntOf(p, "IDUSER");
    const double qty = FloatOf(p, "QTY");
    // Written as a negation so that NaN is refused as well; qty <= 0 would be false for it and let
    // it through.
    if (!(qty > 0)) Refuse("Cantitatea trebuie sa fie mai mare decat zero!");
    TServerTransaction t(fDatabase);
    const int id =
        InsertExit(t, IntOf(p, "IDDOCUMENT_TYPEOF"), DateOf(p, "INT_DOC_DATE"), "", "", TVariant(), user);
    InsertExitLine(t, id, IntOf(p, "IDPRODUCT"), qty, TVariant(), user);
    CloseDocument(t, kIesiri, id, user);
    t.Commit();
    return TJSONValue(id);
  });

  // Creates an entry with one line and closes it in the same transaction. Quantity, price and date
  // are checked before the transaction is opened.
  post("AddDocumentProductieLapte_OnServer", [this](const TParams& p) {
    const int user = IntOf(p, "IDUSER"), product = IntOf(p, "IDPRODUCT");
    const double qty = FloatOf(p, "QTY"), price = FloatOf(p, "ACQ_PRICE");
    if (!(qty > 0)) Refuse("Cantitatea trebuie sa fie mai mare decat zero!");
    if (!(price > 0)) Refuse("Pretul de achizitie trebuie sa fie mai mare decat zero!");
    const std::string date = DateOf(p, "INT_DOC_DATE");
    TServerTransaction t(fDatabase);
    // Needed because the line is inserted by a select from PRODUCTS: an unknown product would
    // otherwise leave an entry with no line.
    if (!t.Scalar("SELECT ID FROM PRODUCTS WHERE ID = ?", {product})) Refuse("Produsul nu este valid!");
    const int id = t.Integer("SELECT GEN_ID(MANAGEMENT_INTRARI_GEN, 1) FROM RDB$DATABASE");
    // A milk production entry (kind 4 "Intrare productie lapte").
    t.Exec(
        "INSERT INTO MANAGEMENT_INTRARI (ID, TYPEOF, IDDOCUMENT_TYPEOF, EXT_DOC_TYPEOF, EXT_DOC_DATE,"
        " EXT_DOC_NUMBER, INT_DOC_DATE, INT_DOC_NUMBER, IDUSER_CREATED)"
        " VALUES (?, 4, 4, 1, CAST(? AS DATE), ?, CAST(? AS DATE), ?, ?)",
        {id, date, std::to_string(id), date, std::to_string(id), user});
    // The one quantity fills both QTY_SCRIPTIC and QTY_FAPTIC, and qty and price are bound again
    // wherever a total needs them, in placeholder order. For 100 units at 2 with 9 percent VAT,
    // the acquisition total is 200 without VAT and 218 with it.
    t.Exec(
        "INSERT INTO MANAGEMENT_INTRARI_ITEMS (IDINTRARE, IDPRODUCT, NAME, PRODUCT_TYPEOF, IDUM, "
        "UNITATE_MASURA,"
        " SALE_IDVAT, SALE_VAT_PERCENT, SALE_VAT_LETTER, ACQ_IDVAT, ACQ_VAT_PERCENT, ACQ_VAT_LETTER, "
        "QTY_SCRIPTIC,"
        " QTY_FAPTIC, SALE_PRICE_TYPEOF, SALE_PRICE_WITH_VAT, SALE_PRICE_NO_VAT, ACQ_PRICE_NO_VAT,"
        " SALE_TOTAL_VALUE_NO_VAT, SALE_TOTAL_VALUE_WITH_VAT, ACQ_TOTAL_VALUE_NO_VAT, "
        "ACQ_TOTAL_VALUE_WITH_VAT,"
        " ACQ_TOTAL_VALUE_VAT, IDUSER_CREATED)"
        " SELECT ?, P.ID, P.NAME, P.PRODUCT_TYPEOF, P.IDUM, P.UNITATE_MASURA, P.IDVAT, P.VAT_PERCENT, "
        "P.VAT_LETTER,"
        " P.IDVAT, P.VAT_PERCENT, P.VAT_LETTER, CAST(? AS DOUBLE PRECISION), CAST(? AS DOUBLE PRECISION),"
        " P.PRICE_TYPEOF, P.PRICE_WITH_VAT, P.PRICE_NO_VAT, CAST(? AS DOUBLE PRECISION),"
        " CAST(? AS DOUBLE PRECISION) * P.PRICE_NO_VAT, CAST(? AS DOUBLE PRECISION) * P.PRICE_WITH_VAT,"
        " CAST(? AS DOUBLE PRECISION) * CAST(? AS DOUBLE PRECISION),"
        " CAST(? AS DOUBLE PRECISION) * CAST(? AS DOUBLE PRECISION) * (100 + P.VAT_PERCENT) / 100,"
        " CAST(? AS DOUBLE PRECISION) * CAST(? AS DOUBLE PRECISION) * (100 + P.VAT_PERCENT) / 100, ?"
        " FROM PRODUCTS P WHERE P.ID = ?",
        {id, qty, qty, price, qty, qty, qty, price, qty, price, qty, price, user, product});
    // Closing also queues the entry; an entry has no source check at this point, unlike an exit.
    CloseDocument(t, kIntrari, id, user);
    t.Commit();
    return TJSONValue(id);
  });

  // Turns a line of an inbound document into a new product, records the supplier's name for it and
  // ties the line to it, all in one transaction.
  post("InsertProductAndProductSupplier_OnServer", [this](const TParams& p) {
    const int user = IntOf(p, "IDUSER"), item = IntOf(p, "IDADII"), type = IntOf(p, "PRODUCT_TYPEOF");
    TServerTransaction t(fDatabase);
    const auto rows = t.Rows(
        "SELECT ITEM_NAME, IDSUPPLIER, ACQ_PRICE_NO_VAT, VAT_PERCENT, ANAF_UM"
        " FROM ANAF_DOCUMENTS_INBOUND_ITEMS WHERE ID = ?",
        {item});
    if (rows.empty()) Refuse("Documentul nu este valid!");
    // The rate of the line's percent and the unit of its code, else the first ones.
    const int vat = t.Integer(
        "SELECT COALESCE((SELECT FIRST 1 ID FROM VAT_RATES WHERE VAT_PERCENT = ?"
        " AND EVENT_DELETED IS NULL), 1) FROM RDB$DATABASE",
        {rows[0][3] ? TVariant(*rows[0][3]) : TVariant(-1)});
    // The line's unit code is looked up as a unit's NAME. Without a match the unit with id 1 is
    // taken, just as the rate falls back to id 1.
    const int unit = t.Integer(
        "SELECT COALESCE((SELECT FIRST 1 ID FROM UNITS_OF_MEASURE WHERE NAME = ?), 1)"
        " FROM RDB$DATABASE",
        {rows[0][4] ? TVariant(*rows[0][4]) : TVariant("")});
    const int id = t.Integer("SELECT GEN_ID(PRODUCTS_GEN, 1) FROM RDB$DATABASE");
    // The three tables are each fixed by id, so the select gives one row. The sale price starts
    // from the acquisition price and the rate that was found: 100 at 19 percent gives 119 with
    // VAT. With no discount, the discounted prices equal the full ones.
    t.Exec(
        "INSERT INTO PRODUCTS (ID, NAME, PRODUCT_TYPEOF, IDUM, UNITATE_MASURA, IDVAT, VAT_PERCENT, "
        "VAT_LETTER,"
        " PRICE_TYPEOF, PRICE_WITH_VAT, PRICE_NO_VAT, DISCOUNT_TYPEOF, DISCOUNT_PERCENT, DISCOUNT_VALUE,"
        " PRICE_DISCOUNTED_WITH_VAT, PRICE_DISCOUNTED_NO_VAT, IDSUPPLIER_DEFAULT, IDUSER_CREATED)"
        " SELECT ?, I.ITEM_NAME, ?, U.ID, U.NAME, V.ID, V.VAT_PERCENT, V.VAT_LETTER, 2,"
        " I.ACQ_PRICE_NO_VAT * (100 + V.VAT_PERCENT) / 100, I.ACQ_PRICE_NO_VAT, 0, 0, 0,"
        " I.ACQ_PRICE_NO_VAT * (100 + V.VAT_PERCENT) / 100, I.ACQ_PRICE_NO_VAT, I.IDSUPPLIER, ?"
        " FROM ANAF_DOCUMENTS_INBOUND_ITEMS I, UNITS_OF_MEASURE U, VAT_RATES V"
        " WHERE I.ID = ? AND U.ID = ? AND V.ID = ?",
        {id, type, user, item, unit, vat});
    // A line without a supplier still gets its product, only without the supplier link; the test
    // also guards the conversion of a null below.
    if (rows[0][1])
      t.Exec("INSERT INTO PRODUCTS_SUPPLIERS (IDPRODUCT, IDSUPPLIER, NAME) VALUES (?, ?, ?)",
             {id, std::stoi(*rows[0][1]), *rows[0][0]});
    // Done last, when the product exists, and in the same transaction, so the line never points to
    // a product that was not stored.
    t.Exec("UPDATE ANAF_DOCUMENTS_INBOUND_ITEMS SET IDPRODUCT = ?, PRODUCT_TYPEOF = ? WHERE ID = ?",
           {id, type, item});
    t.Commit();
    return TJSONValue(id);
  });

  // Ties an inbound line to a product that already exists, and remembers the supplier's name for
  // it.
  post("AssociateProductWithProductSupplier_OnServer", [this](const TParams& p) {
    IntOf(p, "IDUSER");
    const int item = IntOf(p, "IDADII"), product = IntOf(p, "IDPRODUCT");
    TServerTransaction t(fDatabase);
    const auto rows =
        t.Rows("SELECT ITEM_NAME, IDSUPPLIER FROM ANAF_DOCUMENTS_INBOUND_ITEMS WHERE ID = ?", {item});
    if (rows.empty()) Refuse("Documentul nu este valid!");
    if (!t.Scalar("SELECT ID FROM PRODUCTS WHERE ID = ?", {product})) Refuse("Produsul nu este valid!");
    // The null test must come first, since the supplier id is converted right after it. Names are
    // compared without case, so repeating the association adds no second link.
    if (rows[0][1] && !t.Scalar("SELECT ID FROM PRODUCTS_SUPPLIERS WHERE IDPRODUCT = ? AND IDSUPPLIER = ?"
                                " AND UPPER(NAME) = UPPER(?)",
                                {product, std::stoi(*rows[0][1]), *rows[0][0]}))
      t.Exec("INSERT INTO PRODUCTS_SUPPLIERS (IDPRODUCT, IDSUPPLIER, NAME) VALUES (?, ?, ?)",
             {product, std::stoi(*rows[0][1]), *rows[0][0]});
    // The type is read from the product itself, so line and product agree; the insert call above
    // takes it from the parameters instead.
    t.Exec(
        "UPDATE ANAF_DOCUMENTS_INBOUND_ITEMS SET IDPRODUCT = ?,"
        " PRODUCT_TYPEOF = (SELECT PRODUCT_TYPEOF FROM PRODUCTS WHERE ID = ?) WHERE ID = ?",
        {product, product, item});
    t.Commit();
    return TJSONValue();
  });

  post("AddScanCodeList_OnServer", [this](const TParams& p) {
    const std::string name = TextOf(p, "LISTA_NAME");
    // Trimming serves only this test, which refuses a name made of blanks; the name is stored as
    // it was sent.
    if (Trim(name).empty()) Refuse("Numele listei este obligatoriu!");
    TServerTransaction t(fDatabase);
    if (t.Scalar("SELECT ID FROM SCAN_CODE_LISTS WHERE NAME = ?", {name})) Refuse("Lista exista deja!");
    const int id = t.Integer("SELECT GEN_ID(SCAN_CODE_LISTS_GEN, 1) FROM RDB$DATABASE");
    t.Exec("INSERT INTO SCAN_CODE_LISTS (ID, NAME) VALUES (?, ?)", {id, name});
    t.Commit();
    // The result is JSON written as text, so the client receives {"value":"{\"ID\":5}"} and has to
    // parse the value again. The item call below answers in the same way.
    return TJSONValue(TJSONValue{{"ID", id}}.dump());
  });
  post("DeleteScanCodeList_OnServer", [this](const TParams& p) {
    const int id = IntOf(p, "IDLISTA");
    TServerTransaction t(fDatabase);
    // Looked up before the delete, as the row is gone afterwards. An unknown id is not refused:
    // the answer is false.
    const bool found = t.Scalar("SELECT ID FROM SCAN_CODE_LISTS WHERE ID = ?", {id}).has_value();
    t.Exec("DELETE FROM SCAN_CODE_LISTS WHERE ID = ?", {id});
    t.Commit();
    return TJSONValue(found);
  });
  post("AddScanCodeListItem_OnServer", [this](const TParams& p) {
    const int list = IntOf(p, "IDLISTA");
    const std::string code = TextOf(p, "SCAN_CODE");
    if (Trim(code).empty()) Refuse("Codul scanat este obligatoriu!");
    TServerTransaction t(fDatabase);
    if (!t.Scalar("SELECT ID FROM SCAN_CODE_LISTS WHERE ID = ?", {list}))
      Refuse("Lista selectata nu este valida!");
    // A code is unique within its list, not across lists: the same code may stand in two of them.
    const TServerValue existing =
        t.Scalar("SELECT ID FROM SCAN_CODE_LIST_ITEMS WHERE IDLISTA = ? AND SCAN_CODE = ?", {list, code});
    // Scanning a code twice is not an error: the existing item's id comes back with ALREADY_EXIST
    // true. This leaves before the commit, as nothing was written.
    if (existing) return TJSONValue(TJSONValue{{"ID", std::stoi(*existing)}, {"ALREADY_EXIST", true}}.dump());
    const int id = t.Integer("SELECT GEN_ID(SCAN_CODE_LIST_ITEMS_GEN, 1) FROM RDB$DATABASE");
    // The animal whose code was scanned, when the farm has it.
    t.Exec(
        "INSERT INTO SCAN_CODE_LIST_ITEMS (ID, IDLISTA, SCAN_CODE, IDANIMAL)"
        " VALUES (?, ?, ?, (SELECT FIRST 1 ID FROM ANIMALE WHERE COD_ANIMAL = ?))",
        {id, list, code, code});
    t.Commit();
    return TJSONValue(TJSONValue{{"ID", id}, {"ALREADY_EXIST", false}}.dump());
  });
  post("DeleteScanCodeListItem_OnServer", [this](const TParams& p) {
    const int id = IntOf(p, "IDITEM");
    TServerTransaction t(fDatabase);
    // Same order and same answer as for a list: look up, delete, then report whether it was there.
    const bool found = t.Scalar("SELECT ID FROM SCAN_CODE_LIST_ITEMS WHERE ID = ?", {id}).has_value();
    t.Exec("DELETE FROM SCAN_CODE_LIST_ITEMS WHERE ID = ?", {id});
    t.Commit();
    return TJSONValue(found);
  });

  const THandler file = [this](const TParams& p) {
    // Only files of the served folder: a name that leaves it is not found.
    namespace fs = std::filesystem;
    const std::string name = TextOf(p, "FILE_NAME");
    // With no folder set, no file is served. The folder is read at each request, so it may be set
    // after Mount.
    if (fFilesFolder.empty() || name.empty()) Refuse("Fisierul nu a fost gasit!");
    // Both paths are resolved, links and dots included, so the comparison below is made on where
    // they really lead.
    const fs::path root = fs::weakly_canonical(fFilesFolder);
    // relative_path drops a leading root: "/a/b.txt" becomes "a/b.txt" under the folder. Without
    // it, joining an absolute name would replace the folder altogether.
    const fs::path path = fs::weakly_canonical(root / fs::path(name).relative_path());
    const auto rel = path.lexically_relative(root);
    // For "../b.txt" the relative path begins with "..", and it is empty when the two paths have
    // no common root. A folder fails the regular-file test, and these cases share one message.
    if (rel.empty() || *rel.begin() == ".." || !fs::is_regular_file(path))
      Refuse("Fisierul nu a fost gasit!");
    // Binary mode keeps the bytes as they are on Windows too, where text mode would change line
    // ends before the Base64 step.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string bytes = s.str();
    return TJSONValue(StreamToBase64(TBytes(bytes.begin(), bytes.end())));
  };
  // Registered for both verbs with the same handler, since the wrapper finds the parameters in
  // either form.
  server.Post("/xDATA/NorvaManagement/GetFileFromDisk", route(file));
  server.Get("/xDATA/NorvaManagement/GetFileFromDisk", route(file));
}

}  // namespace bovaris::testing
