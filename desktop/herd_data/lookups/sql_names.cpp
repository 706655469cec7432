/*
 * Checks table, column and alias names against fixed lists before they go into SQL text, and tells
 * the delete code which other rows refer to a row or go with it. A name first passes through
 * PlainUpper, which gives its upper-case form or an empty string, and is then compared exactly, so
 * list entries have to be written in upper case. The Allowed routines return the listed spelling
 * or throw through NotAllowed. DeleteReferences and DeleteOwnedRows do not throw for an unknown
 * table but return an empty list. The lists do not change after start-up, so the routines can hand
 * out references to them.
 */
#include "desktop/herd_data/lookups/sql_names.h"

#include <algorithm>
#include <map>

namespace bovaris {

namespace {

// Tables whose rows the windows delete one by one, by ID.
const std::vector<std::string> kDeleteTables = {
    // nomenclatures
    "AFECTIUNI", "CLASIFICARE", "CLASIFICAREAFECTIUNI", "CLASIFICAREMEDICAMENTE", "JUDETE", "LOCALITATI",
    "MEDICAMENTE", "OPERATORI_AUTORIZATI", "PRODUSE", "PROPRIETARI", "RASE", "TAURI", "TRATAMENTE",
    "UNITATIMASURA", "FURNIZORI",
    // groups, recipes and feeding
    "LOTURI_ANIMALE", "LA_CONDITIONS", "LOTURI_HAREM", "MISCARI_HAREM", "RETETE_PRODUSE",
    "RETETE_PRODUSE_ITEMS", "ADMINISTRARE_FURAJE",
    // events of an animal
    "AVORTURI", "CALDURI", "CANTARIRI", "FATARI", "INFOLIBERE", "INTARCARI", "LACTATIEDETAILS",
    // positions of stock documents
    "INTRARIITEMS_MATERIALSEMINAL", "INVENTARITEMS_MATERIALSEMINAL", "INTRARIITEMS_MEDICAMENTE",
    "INVENTARITEMS_MEDICAMENTE", "INTRARIITEMS_PRODUSE", "INVENTARITEMS_PRODUSE", "IESIRIITEMS_PRODUSE",
    // milk documents
    "DOCUMENTE_LAPTE"};

// Table and column count as a pair: RASE with DATASTERGERE is refused although both names occur in
// these lists, because no entry joins them.
const std::vector<TSqlTableColumn> kDateColumns = {{"TAURI", "DATASTERGERE"},
                                                   {"MEDICAMENTE", "DATASTERGERE"},
                                                   {"PRODUSE", "DATASTERGERE"},
                                                   {"PROPRIETARI", "DATASTERGERE"},
                                                   {"OPERATORI_AUTORIZATI", "DATASTERGERE"},
                                                   {"AFECTIUNI", "DATASTERGERE"},
                                                   {"TRATAMENTE", "DATASTERGERE"},
                                                   {"LOTURI_HAREM", "DATASTERGERE"},
                                                   {"ADMINISTRARE_FURAJE", "DATASTERGERE"},
                                                   {"ANIMALE", "DATASTERGERE"}};

// RASE is switched on and off by a flag, so it is accepted for the Integer kind and refused for
// the Date kind.
const std::vector<TSqlTableColumn> kIntegerColumns = {{"RASE", "ISACTIV"}};

// Aliases the bull lists order by.
const std::vector<std::string> kAliases = {"G", "GT", "T", "A"};

// Upper case of a plain name; empty when it holds anything but letters,
// digits and underscores (so nothing with blanks, quotes or separators).
std::string PlainUpper(std::string_view aName) {
  // An empty result stands both for an empty name and for a refused one, so callers treat the two
  // alike.
  std::string out;
  out.reserve(aName.size());
  for (char c : aName) {
    // The ranges are compared directly, so the result does not depend on the locale, and the bytes
    // of accented UTF-8 letters are refused.
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    // One foreign character refuses the whole name instead of being dropped: "RASE X" gives an
    // empty string, not "RASEX".
    if (!letter && !digit && c != '_') return std::string();
    // Lower case is shifted by the distance between the alphabets: 'r' is 114, and 114 - 97 + 65 =
    // 82, which is 'R'. Digits, underscores and capitals pass unchanged.
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

// Because of [[noreturn]], the Allowed routines can end with this call and need no return value
// after it. It is given the caller's own spelling, so the message shows what was really passed.
[[noreturn]] void NotAllowed(std::string_view aWhat, std::string_view aName) {
  throw ESqlNameNotAllowed(
      FormatMsg("%S not allowed in SQL: \"%S\"", {std::string(aWhat), std::string(aName)}));
}

// The rows that name a row of a deletable table without a foreign key in the
// farm database: a delete by ID is refused while one of them exists (where a
// foreign key exists the database refuses by itself, naming its constraint).
const std::map<std::string, std::vector<TSqlTableColumn>> kDeleteReferences = {
    {"PROPRIETARI", {{"ANIMALE", "IDPROPRIETAR"}, {"PROPRIETARI_DETAILS", "IDPROPRIETAR"}}},
    {"RASE",
     {{"ANIMALE", "IDRASA"},
      {"ANIMALE", "IDRASA1"},
      {"ANIMALE", "IDRASA2"},
      {"ANIMALE", "IDRASA3"},
      {"ANIMALE", "IDRASA4"},
      {"DETALIIFEMELE", "IDRASA1"},
      {"DETALIIFEMELE", "IDRASA2"},
      {"FATARI", "IDRASA1"}}},
    {"LOCALITATI", {{"PROPRIETARI", "IDLOCALITATE"}}},
    {"CLASIFICARE",
     {{"PROPRIETARI", "IDCLASIFICARE1"},
      {"PROPRIETARI", "IDCLASIFICARE2"},
      {"PROPRIETARI", "IDCLASIFICARE3"},
      {"CLASIFICARE", "IDCLASIFICAREMASTER"}}},
    {"CLASIFICAREAFECTIUNI", {{"AFECTIUNI", "IDCLASIFICARE"}}},
    {"AFECTIUNI", {{"ANIMALE_AFECTIUNI", "IDAFECTIUNE"}}},
    {"TRATAMENTE", {{"ANIMALE_AFECTIUNI_TMED", "IDTRATAMENT"}}},
    {"MEDICAMENTE", {{"ANIMALE_AFECTIUNI_TMED", "IDMEDICAMENT"}}},
    {"TAURI", {{"DETALIIFEMELE", "IDTAUR"}}},
    {"RETETE_PRODUSE", {{"ADMINISTRARE_FURAJE", "IDRETETA"}}},
    {"LOTURI_ANIMALE", {{"ADMINISTRARE_FURAJE", "IDLINK"}}},
    {"OPERATORI_AUTORIZATI",
     {{"CALDURI", "IDOPERATOR"},
      {"MONTE", "IDOPERATOR"},
      {"FATARI", "IDOPERATOR"},
      {"AVORTURI", "IDOPERATOR"},
      {"INTARCARI", "IDOPERATOR"},
      {"CANTARIRI", "IDOPERATOR"},
      {"INFOLIBERE", "IDOPERATOR"},
      {"LACTATIEDETAILS", "IDOPERATOR"},
      {"INVENTAR_MATERIALSEMINAL", "IDOPERATOR"},
      {"INVENTAR_MEDICAMENTE", "IDOPERATOR"},
      {"LOT_OPERATIONS_LOG", "IDOPERATOR"},
      {"OPERATORI_AUTORIZATI_OPTIONS", "IDOA"},
      {"RETETE_PRODUSE", "IDOPERATOR_INSERT"},
      {"RETETE_PRODUSE", "IDOPERATOR_UPDATE"},
      {"RETETE_PRODUSE_ITEMS", "IDOPERATOR_INSERT"},
      {"RETETE_PRODUSE_ITEMS", "IDOPERATOR_UPDATE"},
      {"RETETE_PRODUSE_HISTORY", "IDOPERATOR_INSERT"},
      {"RETETE_PRODUSE_HISTORY", "IDOPERATOR_UPDATE"},
      {"RPI_HISTORY", "IDOPERATOR_INSERT"},
      {"RPI_HISTORY", "IDOPERATOR_UPDATE"},
      {"RETETE_TRANSFORMARI", "IDOPERATOR_INSERT"},
      {"RETETE_TRANSFORMARI", "IDOPERATOR_UPDATE"},
      {"RETETE_TRANSFORMARI_ITEMS", "IDOPERATOR_INSERT"},
      {"RETETE_TRANSFORMARI_ITEMS", "IDOPERATOR_UPDATE"},
      {"FURAJARE_EFECTIVA", "IDOPERATOR_INSERT"},
      {"FURAJARE_EFECTIVA", "IDOPERATOR_UPDATE"},
      {"FURAJARE_EFECTIVA_ITEMS", "IDOPERATOR_INSERT"},
      {"FURAJARE_EFECTIVA_ITEMS", "IDOPERATOR_UPDATE"},
      {"FURAJARE_EFECTIVA_ANIMALE", "IDOPERATOR_INSERT"},
      {"FURAJARE_EFECTIVA_ANIMALE", "IDOPERATOR_UPDATE"}}},
};

// Rows that only serve the deleted row and go with it: stock cards (rebuilt
// from the documents), medicine lot rows (rebuilt by the stock recompute) and
// an operator's working rows.
const std::map<std::string, std::vector<TSqlTableColumn>> kDeleteOwnedRows = {
    {"MEDICAMENTE", {{"STOCURI_MEDICAMENTE", "IDMEDICAMENT"}}},
    {"PRODUSE", {{"STOCURI_PRODUSE", "IDPRODUS"}}},
    {"TAURI", {{"STOCURI_TAUR", "IDTAUR"}}},
    {"OPERATORI_AUTORIZATI", {{"TEMP_TABLE", "IDOPERATOR"}, {"INTERNAL_SEMAFOARE", "IDOPERATOR"}}},
    {"INTRARIITEMS_MEDICAMENTE",
     {{"IESIRIITEMS_MEDICAMENTE_LOT", "IDINTRARE_ITEM"},
      {"INVENTARITEMS_MEDICAMENTE_LOT", "IDINTRARE_ITEM"}}},
    {"INVENTARITEMS_MEDICAMENTE",
     {{"IESIRIITEMS_MEDICAMENTE_LOT", "IDINVENTAR_ITEM"},
      {"INVENTARITEMS_MEDICAMENTE_LOT", "IDINVENTAR_ITEM"}}},
};

}  // namespace

// An empty list does not mean that the table may be deleted from, since an unknown or refused name
// gives the same result; AllowedDeleteTable decides that. One table can appear several times with
// different columns: RASE lists five columns of ANIMALE, and each has to be checked.
const std::vector<TSqlTableColumn>& DeleteReferences(std::string_view aTableName) {
  // The empty list is static because a reference to it is returned and has to stay valid after the
  // call.
  static const std::vector<TSqlTableColumn> kNone;
  const auto it = kDeleteReferences.find(PlainUpper(aTableName));
  return it == kDeleteReferences.end() ? kNone : it->second;
}

// For INTRARIITEMS_MEDICAMENTE this gives two lot tables, both matched by IDINTRARE_ITEM. The same
// tables are listed for INVENTARITEMS_MEDICAMENTE, but by IDINVENTAR_ITEM, so the column must be
// taken from the entry together with the table.
const std::vector<TSqlTableColumn>& DeleteOwnedRows(std::string_view aTableName) {
  static const std::vector<TSqlTableColumn> kNone;
  const auto it = kDeleteOwnedRows.find(PlainUpper(aTableName));
  return it == kDeleteOwnedRows.end() ? kNone : it->second;
}

// "fatari" returns "FATARI", while "FATARI " with a trailing blank becomes empty in PlainUpper and
// throws. Callers should build the SQL from the returned name, not from their argument.
std::string AllowedDeleteTable(std::string_view aTableName) {
  const std::string name = PlainUpper(aTableName);
  if (!name.empty() && std::find(kDeleteTables.begin(), kDeleteTables.end(), name) != kDeleteTables.end())
    return name;
  NotAllowed("Table name", aTableName);
}

// The kind selects the list that is searched, so a correct pair passed with the wrong kind throws
// too. The result is a copy of the list entry.
TSqlTableColumn AllowedSoftDeleteColumn(std::string_view aTableName, std::string_view aFieldName,
                                        TSoftDeleteKind aKind) {
  const std::string table = PlainUpper(aTableName);
  const std::string column = PlainUpper(aFieldName);
  if (!table.empty() && !column.empty())
    for (const auto& item : SoftDeleteColumns(aKind))
      if (item.table == table && item.column == column) return item;
  // The two names are joined with a dot for the message, as in "RASE.DATASTERGERE".
  NotAllowed("Table and column", std::string(aTableName) + "." + std::string(aFieldName));
}

// Accepts a short alias in either letter case, so "gt" gives "GT"; a full table name such as TAURI
// is refused.
std::string AllowedTableAlias(std::string_view aAlias) {
  const std::string name = PlainUpper(aAlias);
  if (!name.empty() && std::find(kAliases.begin(), kAliases.end(), name) != kAliases.end()) return name;
  NotAllowed("Table alias", aAlias);
}

const std::vector<std::string>& DeleteTableNames() { return kDeleteTables; }

// Any kind other than Date gets the integer list, so a new kind needs its own branch here.
const std::vector<TSqlTableColumn>& SoftDeleteColumns(TSoftDeleteKind aKind) {
  return aKind == TSoftDeleteKind::Date ? kDateColumns : kIntegerColumns;
}

const std::vector<std::string>& TableAliasNames() { return kAliases; }

}  // namespace bovaris
