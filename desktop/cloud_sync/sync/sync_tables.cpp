/*
 * Holds the hand-written description of the synchronised tables: their parents, the members sent,
 * the columns received and the columns of the checksum. BuildTables fills the list once, on the
 * first lookup, and TTableIndex keeps it with maps by code and by name for the life of the
 * program. The query and record builders read these entries, so a change here changes both the SQL
 * and the JSON. The two order lists are kept by hand beside the entries, and a new table has to be
 * added to them separately.
 */
#include "desktop/cloud_sync/sync/sync_tables.h"

#include <deque>
#include <map>

#include "desktop/herd_data/lookups/herd_domain.h"

namespace bovaris {

namespace {

using K = TSyncKind;
using R = TSyncReceiveKind;
// Each parent entry carries two join kinds, one for sending and one for receiving. They may
// differ, which is why they are written side by side.
constexpr TSyncJoin kJ = TSyncJoin::Inner;
constexpr TSyncJoin kL = TSyncJoin::Left;

// Names made of a stem and a number ("VALUE_STRING_" 1..10) live here.
const char* Intern(std::string aText) {
  // The lists hold bare const char* names, so the text behind them must stay put. A deque does not
  // move its elements on push_back, while a vector would on growth and break pointers already
  // handed out for short strings. Being static, the pool outlives the function call. Equal names
  // are not merged: table 12 alone adds 3 lists of 19 names, 57 strings.
  static std::deque<std::string> pool;
  pool.push_back(std::move(aText));
  return pool.back().c_str();
}

// Both bounds are included: "VALUE_INTEGER_" with 1 and 3 appends VALUE_INTEGER_1, VALUE_INTEGER_2
// and VALUE_INTEGER_3. If aFirst is above aLast nothing is appended. aMake is one of the short
// helpers below or a lambda, and it decides the element type and kind.
template <typename T, typename F>
void AppendRange(std::vector<T>& aList, const char* aStem, int aFirst, int aLast, F aMake) {
  for (int i = aFirst; i <= aLast; ++i) aList.push_back(aMake(Intern(aStem + std::to_string(i))));
}

// These helpers make the Sent members, and the kind chosen decides how BuildSyncRecord formats the
// value. They leave Column unset, so the field read has the same name as the JSON member. A local
// variable in BuildTables with one of these short names would hide the helper, which is why the
// loops there use a longer name.
TSyncMember t(const char* n) { return {n, K::Text}; }
TSyncMember i(const char* n) { return {n, K::Integer}; }
TSyncMember f(const char* n) { return {n, K::Float}; }
TSyncMember d(const char* n) { return {n, K::DateTime}; }
// The name must equal the Alias of one of the table's parents, because the value is read from the
// column that the send query adds under that alias.
TSyncMember p(const char* n) { return {n, K::Parent}; }

// These make the Received columns. They name database columns, so a link appears here as IDJUDET
// where the Sent list has JUDET_IDGLOBAL.
TSyncReceived rt(const char* n) { return {n, R::Text}; }
TSyncReceived ri(const char* n) { return {n, R::Integer}; }
TSyncReceived rf(const char* n) { return {n, R::Float}; }
TSyncReceived rd(const char* n) { return {n, R::DateTime}; }
// The number is the one-based position in the table's own Parents list, not a table code.
// Inserting or moving a parent means renumbering the rp and cp entries of that table.
TSyncReceived rp(const char* n, int parent) { return {n, R::Parent, parent}; }

// 0 means the column is not a link to a parent, which is why the positions given to cp start at 1.
TSyncChecksumColumn c(const char* n) { return {n, 0}; }
TSyncChecksumColumn cp(const char* n, int parent) { return {n, parent}; }

// The parent list of an event of one animal by one operator.
std::vector<TSyncParent> AnimalOperatorParents() {
  // The animal is parent 1 and the operator parent 2, and the tables using this list rely on that
  // in their rp and cp entries. The aliases A and OP are taken, so such a table needs another
  // alias for itself. The animal's join differs between the two directions, while the operator is
  // left-joined in both.
  return {{"IDANIMAL", 31, "ANIMAL_IDGLOBAL", true, "A", kJ, kL},
          {"IDOPERATOR", 11, "OPERATOR_IDGLOBAL", true, "OP", kL, kL}};
}

// The entries are filled by position: code, table name, a column name, query alias, parents, then
// the Sent, Received and Checksum lists and a flag. The alias is empty exactly where the parent
// list is empty, since only the queries with joins use it. A table that gains a parent needs an
// alias as well. IDGLOBAL, where a table has it, stands in the Sent list but in no Received list.
// The order of the entries does not matter to the lookups, as they go through maps.
std::vector<TSyncTable> BuildTables() {
  std::vector<TSyncTable> all;

  // ISSYNC is not sent. On the receiving side it has the kind Constant with the value 1, in the
  // slot where rp puts a parent position. This agrees with the ISSYNC = 1 condition in both the
  // send and the receive query of this table. The checksum list is empty, and code 9 is not in
  // SyncChecksumTableOrder.
  all.push_back({9, "OPTIONS", "OPTIONTAG", "", {},
                 {i("OPTIONTAG"), t("VALUE_CONTROL")},
                 {ri("OPTIONTAG"), {"ISSYNC", R::Constant, 1}, rt("VALUE_CONTROL")},
                 {}, false});

  // The two directions are uneven here: only ID and ORDERINDEX go out, while names and codes such
  // as DENUMIRE only come in. A local change to DENUMIRE is therefore not part of the record.
  // ORDERINDEX is left out of the checksum.
  all.push_back({10, "RASE", "ID", "", {},
                 {i("ID"), i("ORDERINDEX")},
                 {ri("ID"), rt("DENUMIRE"), rt("COD_RASA"), rt("SIMBOL_RASA"), ri("ISACTIV"), rt("TULPINA"),
                  rt("GRUP_RASA"), ri("ORDERINDEX")},
                 {c("DENUMIRE"), c("COD_RASA"), c("SIMBOL_RASA"), c("ISACTIV"), c("TULPINA")}, true});

  all.push_back({11, "OPERATORI_AUTORIZATI", "IDGLOBAL", "", {},
                 {t("IDGLOBAL"), t("NUME"), t("PRENUME"), t("TELEFON"), t("ADRESA"), t("EMAIL"), t("PAROLA"),
                  t("COD_AUTORIZARE"), t("OTHER_INFO"), d("DATASTERGERE"), i("IDROLE"), i("ISRETEA")},
                 {rt("NUME"), rt("PRENUME"), rt("TELEFON"), rt("ADRESA"), rt("EMAIL"), rt("PAROLA"),
                  rt("COD_AUTORIZARE"), rt("OTHER_INFO"), rd("DATASTERGERE"), ri("IDROLE"), ri("ISRETEA")},
                 {c("NUME"), c("PRENUME"), c("TELEFON"), c("ADRESA"), c("EMAIL"), c("PAROLA"), c("COD_AUTORIZARE"),
                  c("OTHER_INFO"), c("DATASTERGERE"), c("IDROLE"), c("ISRETEA")},
                 true});

  {
    // The lists start empty and are filled below, because most columns are numbered. The parent is
    // inner-joined in both directions, so a row without its operator is neither read for sending
    // nor received.
    TSyncTable tb{12, "OPERATORI_AUTORIZATI_OPTIONS", "IDGLOBAL", "OA_O",
                  {{"IDOA", 11, "OA_IDGLOBAL", true, "OA", kJ, kJ}}, {}, {}, {}, true};
    tb.Sent = {p("OA_IDGLOBAL"), t("IDGLOBAL"), i("TYPEOF")};
    // The ranges must stay the same in all three lists. They add 10 + 3 + 3 + 3 = 19 names, which
    // with the 3 members above makes 22 sent members.
    AppendRange(tb.Sent, "VALUE_STRING_", 1, 10, t);
    AppendRange(tb.Sent, "VALUE_INTEGER_", 1, 3, i);
    AppendRange(tb.Sent, "VALUE_FLOAT_", 1, 3, f);
    AppendRange(tb.Sent, "VALUE_TIMESTAMP_", 1, 3, d);
    tb.Received = {rp("IDOA", 1), ri("TYPEOF")};
    AppendRange(tb.Received, "VALUE_STRING_", 1, 10, rt);
    AppendRange(tb.Received, "VALUE_INTEGER_", 1, 3, ri);
    AppendRange(tb.Received, "VALUE_FLOAT_", 1, 3, rf);
    // These columns use the kind DateTimeZeroKept and not the DateTime that rd gives. No short
    // helper makes that kind, so a lambda does.
    AppendRange(tb.Received, "VALUE_TIMESTAMP_", 1, 3,
                [](const char* n) { return TSyncReceived{n, R::DateTimeZeroKept}; });
    tb.Checksum = {cp("IDOA", 1), c("TYPEOF")};
    AppendRange(tb.Checksum, "VALUE_STRING_", 1, 10, c);
    AppendRange(tb.Checksum, "VALUE_INTEGER_", 1, 3, c);
    AppendRange(tb.Checksum, "VALUE_FLOAT_", 1, 3, c);
    AppendRange(tb.Checksum, "VALUE_TIMESTAMP_", 1, 3, c);
    // tb is not used after this and ends with the block, so its lists can be moved.
    all.push_back(std::move(tb));
  }

  all.push_back({13, "JUDETE", "IDGLOBAL", "", {},
                 {t("IDGLOBAL"), t("NUME"), t("COD")},
                 {rt("NUME"), rt("COD")},
                 {c("NUME"), c("COD")}, true});

  // An inner join in both directions ties each row to its parent. A dirty row whose IDJUDET has no
  // match is not in the send query and shows up in SyncKeptOutSQL instead, through the condition
  // J.ID IS NULL. The parent link is not a checksum column.
  all.push_back({14, "LOCALITATI", "IDGLOBAL", "L",
                 {{"IDJUDET", 13, "JUDET_IDGLOBAL", true, "J", kJ, kJ}},
                 {p("JUDET_IDGLOBAL"), t("IDGLOBAL"), t("NUME")},
                 {rp("IDJUDET", 1), rt("NUME")},
                 {c("NUME")}, true});

  all.push_back({15, "UNITATIMASURA", "IDGLOBAL", "", {},
                 {t("IDGLOBAL"), t("UNITATE")}, {rt("UNITATE")}, {c("UNITATE")}, true});

  all.push_back({16, "FURNIZORI", "IDGLOBAL", "", {},
                 {t("IDGLOBAL"), t("DENUMIRE"), t("OTHER_INFO"), d("DATASTERGERE")},
                 {rt("DENUMIRE"), rt("OTHER_INFO"), rd("DATASTERGERE")},
                 {c("DENUMIRE"), c("OTHER_INFO"), c("DATASTERGERE")}, true});

  // IDCLASIFICAREMASTER is an ordinary integer here, not a parent link. Its number travels as
  // stored, without being exchanged for an IDGLOBAL.
  all.push_back({17, "CLASIFICARE", "IDGLOBAL", "", {},
                 {t("IDGLOBAL"), i("IDCLASIFICAREMASTER"), t("DENUMIRE")},
                 {ri("IDCLASIFICAREMASTER"), rt("DENUMIRE")},
                 {c("IDCLASIFICAREMASTER"), c("DENUMIRE")}, true});

  all.push_back({18, "CLASIFICAREAFECTIUNI", "IDGLOBAL", "", {},
                 {t("IDGLOBAL"), t("DENUMIRE")}, {rt("DENUMIRE")}, {c("DENUMIRE")}, true});

  all.push_back({19, "CLASIFICAREMEDICAMENTE", "IDGLOBAL", "", {},
                 {t("IDGLOBAL"), t("DENUMIRE")}, {rt("DENUMIRE")}, {c("DENUMIRE")}, true});

  // The parent is left-joined, so a row without a classification is still sent, with
  // CLASIFICARE_IDGLOBAL as an empty string. An inner join would drop such rows.
  all.push_back({20, "AFECTIUNI", "IDGLOBAL", "A",
                 {{"IDCLASIFICARE", 18, "CLASIFICARE_IDGLOBAL", false, "CA", kL, kL}},
                 {p("CLASIFICARE_IDGLOBAL"), t("IDGLOBAL"), t("DENUMIRE"), t("DESCRIERE"), t("COD"), t("SIMBOL"),
                  i("ISSTANDARD"), d("DATASTERGERE")},
                 {rp("IDCLASIFICARE", 1), rt("DENUMIRE"), rt("COD"), rt("SIMBOL"), rd("DATASTERGERE"),
                  rt("DESCRIERE"), ri("ISSTANDARD")},
                 {cp("IDCLASIFICARE", 1), c("DENUMIRE"), c("COD"), c("SIMBOL"), c("DATASTERGERE"), c("DESCRIERE"),
                  c("ISSTANDARD")},
                 true});

  all.push_back({21, "TRATAMENTE", "IDGLOBAL", "", {},
                 {t("IDGLOBAL"), t("DENUMIRE"), t("COD"), t("SIMBOL"), f("PRETVANZARE"), i("ISSTANDARD"),
                  d("DATASTERGERE")},
                 {rt("DENUMIRE"), rt("COD"), rt("SIMBOL"), rd("DATASTERGERE"), rf("PRETVANZARE"), ri("ISSTANDARD")},
                 {c("DENUMIRE"), c("COD"), c("SIMBOL"), c("DATASTERGERE"), c("PRETVANZARE"), c("ISSTANDARD")},
                 true});

  // The positions follow the parent list and not the Sent list: IDUM is 1 and IDCLASIFICARE is 2,
  // although CLASIFICARE_IDGLOBAL is sent first.
  all.push_back({22, "MEDICAMENTE", "IDGLOBAL", "M",
                 {{"IDUM", 15, "UM_IDGLOBAL", true, "UM", kL, kL},
                  {"IDCLASIFICARE", 19, "CLASIFICARE_IDGLOBAL", false, "CM", kL, kL}},
                 {p("CLASIFICARE_IDGLOBAL"), p("UM_IDGLOBAL"), t("IDGLOBAL"), t("DENUMIRE"), t("SIMBOL"), t("COD"),
                  f("PRETVANZARE"), t("REACTII_ADVERSE"), i("ISSTANDARD"), i("ISSOLUTIE"), i("ISAFFECTING"),
                  i("DAYS_AFFECTING"), i("DAYS_AFFECTING_MEAT"), d("DATASTERGERE")},
                 {rp("IDUM", 1), rp("IDCLASIFICARE", 2), rt("DENUMIRE"), rt("COD"), rt("SIMBOL"), rd("DATASTERGERE"),
                  rt("REACTII_ADVERSE"), rf("PRETVANZARE"), ri("ISSOLUTIE"), ri("ISSTANDARD"), ri("ISAFFECTING"),
                  ri("DAYS_AFFECTING")},
                 {cp("IDUM", 1), cp("IDCLASIFICARE", 2), c("DENUMIRE"), c("COD"), c("SIMBOL"), c("DATASTERGERE"),
                  c("REACTII_ADVERSE"), c("PRETVANZARE"), c("ISSOLUTIE"), c("ISSTANDARD"), c("ISAFFECTING"),
                  c("DAYS_AFFECTING"), c("DAYS_AFFECTING_MEAT")},
                 true});

  // A row links two parents and is useless without either, so both are inner-joined in both
  // directions. The parent with code 30 has a higher code than this table, so handling tables by
  // rising code would be wrong; SyncTableOrder places 23 after 30. The closing false is shared
  // only with OPTIONS, and those are the two tables absent from SyncChecksumTableOrder.
  all.push_back({23, "OA_PROPRIETARI", "IDOA_P", "OAP",
                 {{"IDOA", 11, "OA_IDGLOBAL", true, "OA", kJ, kJ},
                  {"IDPROPRIETAR", 30, "P_IDGLOBAL", true, "P", kJ, kJ}},
                 {t("IDGLOBAL"), p("OA_IDGLOBAL"), p("P_IDGLOBAL")},
                 {rp("IDOA", 1), rp("IDPROPRIETAR", 2)},
                 {cp("IDOA", 1), cp("IDPROPRIETAR", 2)}, false});

  // Three columns point to the same table 17, so each needs its own query alias and its own result
  // name; otherwise the joins would clash. The positions are one ahead of the column numbers,
  // because IDLOCALITATE is parent 1: IDCLASIFICARE2 is parent 3.
  all.push_back({30, "PROPRIETARI", "IDGLOBAL", "P",
                 {{"IDLOCALITATE", 14, "LOCALITATE_IDGLOBAL", true, "L", kL, kL},
                  {"IDCLASIFICARE1", 17, "CLASIFICARE1_IDGLOBAL", false, "C1", kL, kL},
                  {"IDCLASIFICARE2", 17, "CLASIFICARE2_IDGLOBAL", false, "C2", kL, kL},
                  {"IDCLASIFICARE3", 17, "CLASIFICARE3_IDGLOBAL", false, "C3", kL, kL}},
                 {p("LOCALITATE_IDGLOBAL"), t("IDGLOBAL"), t("DENUMIRE"), t("CODEXPLOATATIE"), t("ADRESA"),
                  t("TELEFON_1"), t("TELEFON_2"), t("TELEFON_3"), t("OTHERINFO"), p("CLASIFICARE1_IDGLOBAL"),
                  p("CLASIFICARE2_IDGLOBAL"), p("CLASIFICARE3_IDGLOBAL"), i("ISCHECKRAPORT"), d("DATASTERGERE")},
                 {rp("IDLOCALITATE", 1), rt("DENUMIRE"), rt("CODEXPLOATATIE"), rt("ADRESA"), rt("TELEFON_1"),
                  rt("TELEFON_2"), rt("TELEFON_3"), rt("OTHERINFO"), rd("DATASTERGERE"), rp("IDCLASIFICARE1", 2),
                  rp("IDCLASIFICARE2", 3), rp("IDCLASIFICARE3", 4), ri("ISCHECKRAPORT")},
                 {cp("IDLOCALITATE", 1), cp("IDCLASIFICARE1", 2), cp("IDCLASIFICARE2", 3), cp("IDCLASIFICARE3", 4),
                  c("DENUMIRE"), c("CODEXPLOATATIE"), c("ADRESA"), c("TELEFON_1"), c("TELEFON_2"), c("TELEFON_3"),
                  c("OTHERINFO"), c("DATASTERGERE"), c("ISCHECKRAPORT")},
                 true});

  // Only the owner is a real parent link. IDGLOBAL_MAMA and IDGLOBAL_TATA are stored as text, so
  // they need no join and do not require the other animal to be handled first. IDRASA1 to IDRASA4
  // travel as plain integers, matching RASE, which sends its own ID. BuildSyncRecord sends a NULL
  // IDRASA2 as 0, and on the receiving side IDRASA2 to IDRASA4 have the kind IntegerPositiveOrNull
  // while IDRASA1 is a plain Integer. RASA_DENUMIRE is received but not sent.
  all.push_back(
      {31, "ANIMALE", "IDGLOBAL", "A",
       {{"IDPROPRIETAR", 30, "PROPRIETAR_IDGLOBAL", true, "P", kL, kL}},
       {p("PROPRIETAR_IDGLOBAL"), t("IDGLOBAL"), t("NUME"), t("COD_ANIMAL"), t("MATRICOL"), t("NUMAR"), t("LOT"),
        i("TYPEOF"), t("TRATAMENTE"), t("OBSERVATII"), t("OTHER_INFO"), t("DOCUMENT_INTRARE"),
        t("CODEXPLOATATIE_INTRARE"), t("DOCUMENT_IESIRE"), t("OBSERVATII_REGISTRU_EXPLOATATIE"), t("CAUZA_STERGERE"),
        t("IDGLOBAL_MAMA"), t("IDGLOBAL_TATA"), t("COD_ANIMAL_MAMA"), t("COD_ANIMAL_TATA"), i("IS_INTARCAT"),
        i("ISREFORMA"), i("IDRASA1"), i("IDRASA2"), i("IDRASA3"), i("IDRASA4"), f("PROCENT_RASA1"),
        f("PROCENT_RASA2"), f("PROCENT_RASA3"), f("PROCENT_RASA4"), d("DATANASTERII"), d("DATASTERGERE"),
        d("DATASTERGERE_EFECTIVA"), d("DATA_TRECERE"), d("DATA_INTRARE"), i("TYPEOF_INTRARE"), i("TYPEOF_IESIRE")},
       {rp("IDPROPRIETAR", 1), ri("IDRASA1"), rf("PROCENT_RASA1"), {"IDRASA2", R::IntegerPositiveOrNull},
        rf("PROCENT_RASA2"), {"IDRASA3", R::IntegerPositiveOrNull}, rf("PROCENT_RASA3"),
        {"IDRASA4", R::IntegerPositiveOrNull}, rf("PROCENT_RASA4"), ri("TYPEOF"), rt("IDGLOBAL_MAMA"),
        rt("IDGLOBAL_TATA"), rt("COD_ANIMAL_MAMA"), rt("COD_ANIMAL_TATA"), rt("NUME"), rt("COD_ANIMAL"),
        rt("MATRICOL"), rt("NUMAR"), rt("LOT"), rd("DATANASTERII"), rd("DATASTERGERE"), rt("CAUZA_STERGERE"),
        rd("DATASTERGERE_EFECTIVA"), rd("DATA_TRECERE"), rt("TRATAMENTE"), rt("OBSERVATII"), rt("OTHER_INFO"),
        rt("RASA_DENUMIRE"), rd("DATA_INTRARE"), ri("TYPEOF_INTRARE"), rt("DOCUMENT_INTRARE"),
        rt("CODEXPLOATATIE_INTRARE"), ri("TYPEOF_IESIRE"), rt("DOCUMENT_IESIRE"),
        rt("OBSERVATII_REGISTRU_EXPLOATATIE"), ri("IS_INTARCAT"), ri("ISREFORMA")},
       {cp("IDPROPRIETAR", 1), c("IDRASA1"), c("IDRASA2"), c("IDRASA3"), c("IDRASA4"), c("PROCENT_RASA1"),
        c("PROCENT_RASA2"), c("PROCENT_RASA3"), c("PROCENT_RASA4"), c("TYPEOF"), c("IDGLOBAL_MAMA"),
        c("IDGLOBAL_TATA"), c("COD_ANIMAL_MAMA"), c("COD_ANIMAL_TATA"), c("NUME"), c("COD_ANIMAL"), c("MATRICOL"),
        c("NUMAR"), c("LOT"), c("DATANASTERII"), c("DATASTERGERE"), c("CAUZA_STERGERE"), c("DATASTERGERE_EFECTIVA"),
        c("DATA_TRECERE"), c("TRATAMENTE"), c("OBSERVATII"), c("OTHER_INFO"), c("REC_VERSION"), c("DATA_INTRARE"),
        c("TYPEOF_INTRARE"), c("DOCUMENT_INTRARE"), c("CODEXPLOATATIE_INTRARE"), c("TYPEOF_IESIRE"),
        c("DOCUMENT_IESIRE"), c("OBSERVATII_REGISTRU_EXPLOATATIE"), c("IS_INTARCAT"), c("ISREFORMA")},
       true});

  // The join to the animal differs between the two directions, so the send and receive queries do
  // not drop the same rows. Other tables link to this one as well as to ANIMALE, so a bull is
  // reached by its own IDGLOBAL and not by that of its animal.
  all.push_back({32, "TAURI", "IDGLOBAL", "T",
                 {{"IDANIMAL", 31, "ANIMAL_IDGLOBAL", true, "A", kJ, kL}},
                 {p("ANIMAL_IDGLOBAL"), t("IDGLOBAL"), t("OTHER_INFO"), i("TYPEOF"), d("DATASTERGERE")},
                 {rp("IDANIMAL", 1), rt("OTHER_INFO"), rd("DATASTERGERE"), ri("TYPEOF")},
                 {cp("IDANIMAL", 1), c("OTHER_INFO"), c("DATASTERGERE"), c("TYPEOF")}, true});

  all.push_back({33, "CALDURI", "IDGLOBAL", "C", AnimalOperatorParents(),
                 {p("ANIMAL_IDGLOBAL"), p("OPERATOR_IDGLOBAL"), t("IDGLOBAL"), d("DATACALDURII"),
                  i("TYPEOF_ANIMAL")},
                 {rp("IDANIMAL", 1), rp("IDOPERATOR", 2), rd("DATACALDURII")},
                 {c("DATACALDURII"), c("TYPEOF_ANIMAL")}, true});

  // The table's alias cannot be A, because the shared parent list already gives A to the animal.
  all.push_back({34, "AVORTURI", "IDGLOBAL", "AV", AnimalOperatorParents(),
                 {p("ANIMAL_IDGLOBAL"), p("OPERATOR_IDGLOBAL"), t("IDGLOBAL"), d("DATAAVORT"), i("TYPEOF_ANIMAL"),
                  t("MODAVORT")},
                 {rp("IDANIMAL", 1), rp("IDOPERATOR", 2), rd("DATAAVORT"), rt("MODAVORT")},
                 {c("DATAAVORT"), c("TYPEOF_ANIMAL"), c("MODAVORT")}, true});

  all.push_back({35, "CANTARIRI", "IDGLOBAL", "C", AnimalOperatorParents(),
                 {p("ANIMAL_IDGLOBAL"), p("OPERATOR_IDGLOBAL"), t("IDGLOBAL"), d("DATA_CANTARIRII"), i("GREUTATE")},
                 {rp("IDANIMAL", 1), rp("IDOPERATOR", 2), rd("DATA_CANTARIRII"), ri("GREUTATE")},
                 {c("DATA_CANTARIRII"), c("GREUTATE")}, true});

  // The first two parents match the shared animal and operator list, but the third link means the
  // list is written out here. The bull is left-joined in both directions, so a row without IDTAUR
  // still travels, with TAUR_IDGLOBAL empty.
  all.push_back({36, "MONTE", "IDGLOBAL", "M",
                 {{"IDANIMAL", 31, "ANIMAL_IDGLOBAL", true, "A", kJ, kL},
                  {"IDOPERATOR", 11, "OPERATOR_IDGLOBAL", true, "OP", kL, kL},
                  {"IDTAUR", 32, "TAUR_IDGLOBAL", true, "T", kL, kL}},
                 {p("ANIMAL_IDGLOBAL"), p("OPERATOR_IDGLOBAL"), p("TAUR_IDGLOBAL"), t("IDGLOBAL"), d("DATAMONTEI"),
                  i("TYPEOF_ANIMAL"), i("NUMARMONTA"), t("CONFIRMARE_GESTATIE"), i("OBS_TYPEOF"), t("OBS_INFO"),
                  t("DOCUMENT_SERIE"), i("DOCUMENT_NUMBER")},
                 {rp("IDANIMAL", 1), rp("IDOPERATOR", 2), rp("IDTAUR", 3), ri("TYPEOF_ANIMAL"), rd("DATAMONTEI"),
                  ri("NUMARMONTA"), rt("CONFIRMARE_GESTATIE"), ri("OBS_TYPEOF"), rt("OBS_INFO"), rt("DOCUMENT_SERIE"),
                  ri("DOCUMENT_NUMBER")},
                 {cp("IDTAUR", 3), c("DATAMONTEI"), c("TYPEOF_ANIMAL"), c("NUMARMONTA"), c("CONFIRMARE_GESTATIE"),
                  c("OBS_TYPEOF"), c("OBS_INFO"), c("DOCUMENT_SERIE"), c("DOCUMENT_NUMBER")},
                 true});

  // Four of the six parents are rows of the same table 31, told apart by the aliases A, ATATA, A1
  // and A2. All parents are left-joined in both directions, so a missing one never hides the row:
  // with IDANIMAL2 NULL, ANIMAL2_IDGLOBAL is sent as an empty string. For the same reason
  // SyncKeptOutSQL returns an empty string for this table. The parent order differs from the Sent
  // order: IDMONTA is parent 3 and IDTATA parent 4, but TATA_IDGLOBAL is sent first.
  all.push_back(
      {37, "FATARI", "IDGLOBAL", "F",
       {{"IDANIMAL", 31, "ANIMAL_IDGLOBAL", true, "A", kL, kL},
        {"IDOPERATOR", 11, "OPERATOR_IDGLOBAL", true, "OP", kL, kL},
        {"IDMONTA", 36, "MONTA_IDGLOBAL", false, "M", kL, kL},
        {"IDTATA", 31, "TATA_IDGLOBAL", false, "ATATA", kL, kL},
        {"IDANIMAL1", 31, "ANIMAL1_IDGLOBAL", false, "A1", kL, kL},
        {"IDANIMAL2", 31, "ANIMAL2_IDGLOBAL", false, "A2", kL, kL}},
       {p("ANIMAL_IDGLOBAL"), p("OPERATOR_IDGLOBAL"), p("TATA_IDGLOBAL"), p("MONTA_IDGLOBAL"), p("ANIMAL1_IDGLOBAL"),
        p("ANIMAL2_IDGLOBAL"), t("IDGLOBAL"), d("DATAFATARII"), i("TYPEOF_ANIMAL"), t("MODFATARE"),
        i("GRAD_FATARE"), i("ISMORT1"), i("ISNEVIABIL1"), t("MATRICOLPR1"), t("COD_ANIMAL_PR1"), t("SEXPR1"),
        i("GR_PR1"), i("ISMORT2"), i("ISNEVIABIL2"), t("MATRICOLPR2"), t("COD_ANIMAL_PR2"), t("SEXPR2"),
        i("GR_PR2")},
       {rp("IDANIMAL", 1), rp("IDOPERATOR", 2), rp("IDMONTA", 3), rp("IDTATA", 4), rp("IDANIMAL1", 5),
        rp("IDANIMAL2", 6), rd("DATAFATARII"), ri("TYPEOF_ANIMAL"), rt("MODFATARE"), ri("GRAD_FATARE"),
        ri("ISMORT1"), ri("ISNEVIABIL1"), rt("MATRICOLPR1"), rt("COD_ANIMAL_PR1"), rt("SEXPR1"), ri("GR_PR1"),
        ri("ISMORT2"), ri("ISNEVIABIL2"), rt("MATRICOLPR2"), rt("COD_ANIMAL_PR2"), rt("SEXPR2"), ri("GR_PR2")},
       {cp("IDANIMAL", 1), c("DATAFATARII"), c("TYPEOF_ANIMAL"), c("MODFATARE"), c("GRAD_FATARE"), cp("IDTATA", 4),
        cp("IDMONTA", 3), cp("IDANIMAL1", 5), cp("IDANIMAL2", 6), c("ISMORT1"), c("ISNEVIABIL1"), c("MATRICOLPR1"),
        c("COD_ANIMAL_PR1"), c("SEXPR1"), c("GR_PR1"), c("ISMORT2"), c("ISNEVIABIL2"), c("MATRICOLPR2"),
        c("COD_ANIMAL_PR2"), c("SEXPR2"), c("GR_PR2")},
       true});

  all.push_back({38, "INTARCARI", "IDGLOBAL", "I", AnimalOperatorParents(),
                 {p("ANIMAL_IDGLOBAL"), p("OPERATOR_IDGLOBAL"), t("IDGLOBAL"), d("DATAINTARCARE"),
                  i("TYPEOF_ANIMAL")},
                 {rp("IDANIMAL", 1), rp("IDOPERATOR", 2), rd("DATAINTARCARE")},
                 {c("DATAINTARCARE"), c("TYPEOF_ANIMAL")}, true});

  // Among the tables with the shared parent list, this is the one whose checksum also covers the
  // animal and the operator.
  all.push_back({39, "INFOLIBERE", "IDGLOBAL", "I", AnimalOperatorParents(),
                 {p("ANIMAL_IDGLOBAL"), p("OPERATOR_IDGLOBAL"), t("IDGLOBAL"), d("DATAEVENIMENT"), i("TYPEOF"),
                  t("INFO")},
                 {rp("IDANIMAL", 1), rp("IDOPERATOR", 2), rd("DATAEVENIMENT"), ri("TYPEOF"), rt("INFO")},
                 {cp("IDANIMAL", 1), cp("IDOPERATOR", 2), c("DATAEVENIMENT"), c("TYPEOF"), c("INFO")}, true});

  // IDMASTEREVENT points into FATARI or AVORTURI, depending on TYPEOFMASTEREVENT. Both joins test
  // the type, since the same number may exist in both tables: with type 13 and ID 5 only row 5 of
  // FATARI matches, and AVORT_IDGLOBAL is sent empty. The type itself is not sent; which of the
  // two IDs is filled shows it. A single column of the kind MasterEvent takes in both on the
  // receiving side. The aliases L, F and AV are written inside the conditions and must be kept
  // equal to those of the entry.
  all.push_back({40, "LACTATIE", "IDGLOBAL", "L",
                 {{"IDANIMAL", 31, "ANIMAL_IDGLOBAL", true, "A", kL, kL},
                  {"IDMASTEREVENT", 37, "FATARE_IDGLOBAL", false, "F", kL, kL,
                   "F.ID = L.IDMASTEREVENT AND L.TYPEOFMASTEREVENT = 13"},
                  {"IDMASTEREVENT", 34, "AVORT_IDGLOBAL", false, "AV", kL, kL,
                   "AV.ID = L.IDMASTEREVENT AND L.TYPEOFMASTEREVENT = 11"}},
                 {p("ANIMAL_IDGLOBAL"), p("FATARE_IDGLOBAL"), p("AVORT_IDGLOBAL"), t("IDGLOBAL"), i("NRLACTATIE"),
                  d("DATALACTATIE"), d("DATASFARSIT")},
                 {rp("IDANIMAL", 1), {"IDMASTEREVENT", R::MasterEvent}, ri("NRLACTATIE"), rd("DATALACTATIE"),
                  rd("DATASFARSIT")},
                 {cp("IDANIMAL", 1), c("NRLACTATIE"), c("DATALACTATIE"), c("DATASFARSIT"), c("TYPEOFMASTEREVENT")},
                 true});

  // The four REZERVAT columns do not share a type: 1 and 2 are floats, 3 is a date-time and 4 is
  // text. Each helper has to match its column in both the Sent and the Received list, so they
  // cannot be produced by one AppendRange call.
  all.push_back(
      {41, "LACTATIEDETAILS", "IDGLOBAL", "LD",
       {{"IDLACTATIE", 40, "LACTATIE_IDGLOBAL", true, "L", kL, kL},
        {"IDOPERATOR", 11, "OPERATOR_IDGLOBAL", true, "OP", kL, kL}},
       {p("LACTATIE_IDGLOBAL"), p("OPERATOR_IDGLOBAL"), t("IDGLOBAL"), i("NRCONTROL"), d("DATAEVENIMENT"),
        f("SEARA"), f("DIMINEATA"), f("CANTITATE"), f("CANTITATELAPTE"), f("PROCENTPROTEINE"),
        f("CANTITATEPROTEINE"), f("PROCENTGRASIME"), f("CANTITATEGRASIME"), f("CELULESOMATICE"), f("GERMENI"),
        f("REZERVAT1"), f("REZERVAT2"), d("REZERVAT3"), t("REZERVAT4"), f("UREE"), f("SUBSTANTAUSCATA"),
        t("CODPROBA"), d("TIMEEVENIMENT"), i("TYPEOFMULSOARE")},
       {rp("IDLACTATIE", 1), rp("IDOPERATOR", 2), rd("DATAEVENIMENT"), rt("NRCONTROL"), rf("SEARA"),
        rf("DIMINEATA"), rf("CANTITATE"), rf("CANTITATELAPTE"), rf("PROCENTPROTEINE"), rf("CANTITATEPROTEINE"),
        rf("PROCENTGRASIME"), rf("CANTITATEGRASIME"), rf("CELULESOMATICE"), rf("GERMENI"), rf("REZERVAT1"),
        rf("REZERVAT2"), rd("REZERVAT3"), rt("REZERVAT4"), rf("UREE"), rf("SUBSTANTAUSCATA"), rt("CODPROBA"),
        rd("TIMEEVENIMENT"), ri("TYPEOFMULSOARE")},
       {cp("IDLACTATIE", 1), cp("IDOPERATOR", 2), c("DATAEVENIMENT"), c("NRCONTROL"), c("SEARA"), c("DIMINEATA"),
        c("CANTITATE"), c("CANTITATELAPTE"), c("PROCENTPROTEINE"), c("CANTITATEPROTEINE"), c("PROCENTGRASIME"),
        c("CANTITATEGRASIME"), c("CELULESOMATICE"), c("GERMENI"), c("REZERVAT1"), c("REZERVAT2"), c("REZERVAT3"),
        c("REZERVAT4"), c("UREE"), c("SUBSTANTAUSCATA"), c("CODPROBA"), c("TIMEEVENIMENT"), c("TYPEOFMULSOARE")},
       true});

  // IDTAUR may be empty: the bull is left-joined in both directions, so the row travels without
  // it. MISCARI_HAREM links to this table, which is why 45 stands before 46 in SyncTableOrder.
  all.push_back({45, "LOTURI_HAREM", "IDGLOBAL", "LH",
                 {{"IDTAUR", 32, "TAUR_IDGLOBAL", false, "T", kL, kL}},
                 {p("TAUR_IDGLOBAL"), t("IDGLOBAL"), t("NUME"), d("DATASTERGERE")},
                 {rp("IDTAUR", 1), rt("NUME"), rd("DATASTERGERE")},
                 {cp("IDTAUR", 1), c("NUME"), c("DATASTERGERE")}, true});

  // The animal and the lot are inner-joined in both directions, while the bull and both operators
  // may be missing. The two operator links go to the same table 11 and need separate aliases. A
  // row with no DATA_SFARSIT is sent with that date empty.
  all.push_back({46, "MISCARI_HAREM", "IDGLOBAL", "MH",
                 {{"IDANIMAL", 31, "ANIMAL_IDGLOBAL", true, "A", kJ, kJ},
                  {"IDLOT_HAREM", 45, "LOT_HAREM_IDGLOBAL", true, "LH", kJ, kJ},
                  {"IDTAUR", 32, "TAUR_IDGLOBAL", false, "T", kL, kL},
                  {"IDOPERATOR_INCEPUT", 11, "OPERATOR_INCEPUT_IDGLOBAL", true, "OP_INCEPUT", kL, kL},
                  {"IDOPERATOR_SFARSIT", 11, "OPERATOR_SFARSIT_IDGLOBAL", false, "OP_SFARSIT", kL, kL}},
                 {p("ANIMAL_IDGLOBAL"), p("LOT_HAREM_IDGLOBAL"), p("TAUR_IDGLOBAL"), t("IDGLOBAL"), d("DATA_INCEPUT"),
                  p("OPERATOR_INCEPUT_IDGLOBAL"), d("DATA_SFARSIT"), p("OPERATOR_SFARSIT_IDGLOBAL"),
                  t("NUME_LOT_HAREM")},
                 {rp("IDANIMAL", 1), rp("IDLOT_HAREM", 2), rp("IDTAUR", 3), rp("IDOPERATOR_INCEPUT", 4),
                  rp("IDOPERATOR_SFARSIT", 5), rd("DATA_INCEPUT"), rd("DATA_SFARSIT"), rt("NUME_LOT_HAREM")},
                 {cp("IDLOT_HAREM", 2), cp("IDTAUR", 3), cp("IDOPERATOR_INCEPUT", 4), cp("IDOPERATOR_SFARSIT", 5),
                  c("DATA_INCEPUT"), c("DATA_SFARSIT"), c("NUME_LOT_HAREM")},
                 true});

  // Parent 1 is the animal, so the bull positions are one ahead of the column numbers: IDTAUR_3 is
  // parent 4. The three bulls come from the same table under the aliases T1, T2 and T3, and any of
  // them may be absent because the joins are left joins.
  all.push_back({47, "TAURI_ASOCIATI", "IDANIMAL", "TA",
                 {{"IDANIMAL", 31, "ANIMAL_IDGLOBAL", true, "A", kL, kL},
                  {"IDTAUR_1", 32, "TAUR_IDGLOBAL_1", false, "T1", kL, kL},
                  {"IDTAUR_2", 32, "TAUR_IDGLOBAL_2", false, "T2", kL, kL},
                  {"IDTAUR_3", 32, "TAUR_IDGLOBAL_3", false, "T3", kL, kL}},
                 {p("ANIMAL_IDGLOBAL"), p("TAUR_IDGLOBAL_1"), p("TAUR_IDGLOBAL_2"), p("TAUR_IDGLOBAL_3"),
                  t("IDGLOBAL")},
                 {rp("IDANIMAL", 1), rp("IDTAUR_1", 2), rp("IDTAUR_2", 3), rp("IDTAUR_3", 4)},
                 {cp("IDTAUR_1", 2), cp("IDTAUR_2", 3), cp("IDTAUR_3", 4)}, true});

  // IDPARENT points to another row of this same table, hence the separate alias AAP beside AA. The
  // table order cannot put such a parent first; only the order of the rows within the table bears
  // on it, which is version and then ID when sending, and ID when receiving.
  all.push_back({50, "ANIMALE_AFECTIUNI", "IDGLOBAL", "AA",
                 {{"IDANIMAL", 31, "ANIMAL_IDGLOBAL", true, "A", kL, kL},
                  {"IDAFECTIUNE", 20, "AFECTIUNE_IDGLOBAL", true, "AF", kL, kL},
                  {"IDPARENT", 50, "AAPARENT_IDGLOBAL", false, "AAP", kL, kL}},
                 {p("ANIMAL_IDGLOBAL"), p("AFECTIUNE_IDGLOBAL"), p("AAPARENT_IDGLOBAL"), t("IDGLOBAL"),
                  d("DATAEVENT"), t("OTHER_INFO"), i("TYPEOF")},
                 {rp("IDANIMAL", 1), rp("IDAFECTIUNE", 2), rd("DATAEVENT"), rt("OTHER_INFO"), rp("IDPARENT", 3),
                  ri("TYPEOF")},
                 {cp("IDANIMAL", 1), cp("IDAFECTIUNE", 2), c("DATAEVENT"), c("TYPEOF"), c("OTHER_INFO")}, true});

  // The animal of a treatment line is the animal of its affliction.
  all.push_back({52, "ANIMALE_AFECTIUNI_TMED", "IDGLOBAL", "AATM",
                 {{"IDANIMAL", 31, "ANIMAL_IDGLOBAL", true, "A", kL, kL, "A.ID = AA.IDANIMAL"},
                  {"IDAA", 50, "AA_IDGLOBAL", true, "AA", kL, kL},
                  {"IDTRATAMENT", 21, "TRATAMENT_IDGLOBAL", false, "T", kL, kL},
                  {"IDMEDICAMENT", 22, "MEDICAMENT_IDGLOBAL", false, "M", kL, kL}},
                 {p("ANIMAL_IDGLOBAL"), p("AA_IDGLOBAL"), p("TRATAMENT_IDGLOBAL"), p("MEDICAMENT_IDGLOBAL"),
                  t("IDGLOBAL"), f("CANTITATE"), f("PRETVANZARE"), t("MODADMINISTRARE"), f("PROCENTSOLUTIE")},
                 {rp("IDANIMAL", 1), rp("IDAA", 2), rp("IDTRATAMENT", 3), rp("IDMEDICAMENT", 4), rf("CANTITATE"),
                  rf("PRETVANZARE"), rt("MODADMINISTRARE"), rf("PROCENTSOLUTIE")},
                 {cp("IDANIMAL", 1), cp("IDAA", 2), cp("IDTRATAMENT", 3), cp("IDMEDICAMENT", 4), c("CANTITATE"),
                  c("PRETVANZARE"), c("MODADMINISTRARE"), c("PROCENTSOLUTIE")},
                 true});

  // AA is the alias of AFECTIUNI here, whereas in the entry for table 52 it belongs to
  // ANIMALE_AFECTIUNI. Aliases only need to be unique within one entry, so a condition cannot be
  // copied between entries unchanged.
  all.push_back({53, "ANIMALE_AFECTIUNI_TODO", "IDGLOBAL", "AATD",
                 {{"IDANIMAL", 31, "ANIMAL_IDGLOBAL", true, "A", kL, kL},
                  {"IDAFECTIUNE", 20, "AFECTIUNE_IDGLOBAL", true, "AA", kL, kL},
                  {"IDTRATAMENT", 21, "TRATAMENT_IDGLOBAL", false, "T", kL, kL},
                  {"IDMEDICAMENT", 22, "MEDICAMENT_IDGLOBAL", false, "M", kL, kL}},
                 {p("ANIMAL_IDGLOBAL"), p("AFECTIUNE_IDGLOBAL"), p("TRATAMENT_IDGLOBAL"), p("MEDICAMENT_IDGLOBAL"),
                  t("IDGLOBAL"), d("DATAEVENT"), t("OTHER_INFO"), f("CANTITATE"), t("MODADMINISTRARE"),
                  f("PROCENTSOLUTIE")},
                 {rp("IDANIMAL", 1), rp("IDAFECTIUNE", 2), rp("IDTRATAMENT", 3), rp("IDMEDICAMENT", 4),
                  rd("DATAEVENT"), rt("OTHER_INFO"), rf("CANTITATE"), rt("MODADMINISTRARE"), rf("PROCENTSOLUTIE")},
                 {cp("IDANIMAL", 1), cp("IDAFECTIUNE", 2), cp("IDTRATAMENT", 3), cp("IDMEDICAMENT", 4),
                  c("DATAEVENT"), c("OTHER_INFO"), c("CANTITATE"), c("MODADMINISTRARE"), c("PROCENTSOLUTIE")},
                 true});

  // The two tables differ only in code and name, so a column added here must exist in both. The
  // supplier's join is not the same in the two directions.
  for (int code : {60, 70}) {
    all.push_back({code, code == 60 ? "INTRARI_MEDICAMENTE" : "INTRARI_MATERIALSEMINAL", "IDGLOBAL", "I",
                   {{"IDFURNIZOR", 16, "FURNIZOR_IDGLOBAL", true, "F", kJ, kL}},
                   {p("FURNIZOR_IDGLOBAL"), t("IDGLOBAL"), d("DATAFACTURA"), t("NRFACTURA"), d("DATAINCHIDERII")},
                   {rp("IDFURNIZOR", 1), rd("DATAFACTURA"), rt("NRFACTURA"), rd("DATAINCHIDERII")},
                   {cp("IDFURNIZOR", 1), c("DATAFACTURA"), c("NRFACTURA"), c("DATAINCHIDERII")}, true});
  }

  // This document has no parents, so its queries are the short ones without an alias.
  all.push_back({61, "IESIRI_MEDICAMENTE", "IDGLOBAL", "", {},
                 {t("IDGLOBAL"), d("DATAIESIRE"), t("NRDOCUMENT"), d("DATAINCHIDERII")},
                 {rd("DATAIESIRE"), rt("NRDOCUMENT"), rd("DATAINCHIDERII")},
                 {c("DATAIESIRE"), c("NRDOCUMENT"), c("DATAINCHIDERII")}, true});

  // One layout serves both inventories. They part in SyncReceiveSQL, where only 71 gets the extra
  // condition on DATAINCHIDERII; an open inventory of table 62 is received too.
  for (int code : {62, 71}) {
    all.push_back({code, code == 62 ? "INVENTAR_MEDICAMENTE" : "INVENTAR_MATERIALSEMINAL", "IDGLOBAL", "I",
                   {{"IDOPERATOR", 11, "OPERATOR_IDGLOBAL", true, "OP", kJ, kL}},
                   {p("OPERATOR_IDGLOBAL"), t("IDGLOBAL"), d("DATABEGIN"), i("NRINVENTAR"), d("DATAINCHIDERII"),
                    t("OTHER_INFO")},
                   {rp("IDOPERATOR", 1), rd("DATABEGIN"), ri("NRINVENTAR"), rd("DATAINCHIDERII"), rt("OTHER_INFO")},
                   {cp("IDOPERATOR", 1), c("DATABEGIN"), c("NRINVENTAR"), c("DATAINCHIDERII"), c("OTHER_INFO")},
                   true});
  }

  // Both parents are left-joined in both directions, so an item whose document or medicine cannot
  // be found is still read, with an empty ID for it. The matching table 72 uses an inner join in
  // one direction.
  all.push_back({63, "INTRARIITEMS_MEDICAMENTE", "IDGLOBAL", "II",
                 {{"IDINTRARE", 60, "INTRARE_IDGLOBAL", true, "I", kL, kL},
                  {"IDMEDICAMENT", 22, "MEDICAMENT_IDGLOBAL", true, "M", kL, kL}},
                 {p("INTRARE_IDGLOBAL"), p("MEDICAMENT_IDGLOBAL"), t("IDGLOBAL"), f("CANTITATE"), t("LOT"),
                  d("DATAEXPIRARE")},
                 {rp("IDINTRARE", 1), rp("IDMEDICAMENT", 2), rf("CANTITATE")},
                 {cp("IDINTRARE", 1), cp("IDMEDICAMENT", 2), c("CANTITATE"), c("LOT"), c("DATAEXPIRARE")}, true});

  // The Sent list has the medicine before the treatment line, but the positions follow the
  // parents: IDAATM is 2 and IDMEDICAMENT is 3. The link to table 52 means that treatment lines
  // have to be handled before these items.
  all.push_back({64, "IESIRIITEMS_MEDICAMENTE", "IDGLOBAL", "II",
                 {{"IDIESIRE", 61, "IESIRE_IDGLOBAL", true, "I", kL, kL},
                  {"IDAATM", 52, "AATM_IDGLOBAL", true, "AATM", kL, kL},
                  {"IDMEDICAMENT", 22, "MEDICAMENT_IDGLOBAL", true, "M", kL, kL}},
                 {p("IESIRE_IDGLOBAL"), p("MEDICAMENT_IDGLOBAL"), p("AATM_IDGLOBAL"), t("IDGLOBAL"), f("CANTITATE")},
                 {rp("IDIESIRE", 1), rp("IDAATM", 2), rp("IDMEDICAMENT", 3), rf("CANTITATE")},
                 {cp("IDIESIRE", 1), cp("IDAATM", 2), cp("IDMEDICAMENT", 3), c("CANTITATE")}, true});

  // The header row is table 62, and left joins in both directions let an item through even when
  // its inventory is missing. SCRIPTIC and FAPTIC are floats, so a NULL is sent just as a zero
  // would be.
  all.push_back({65, "INVENTARITEMS_MEDICAMENTE", "IDGLOBAL", "II",
                 {{"IDINVENTAR", 62, "INVENTAR_IDGLOBAL", true, "I", kL, kL},
                  {"IDMEDICAMENT", 22, "MEDICAMENT_IDGLOBAL", true, "M", kL, kL}},
                 {p("INVENTAR_IDGLOBAL"), p("MEDICAMENT_IDGLOBAL"), t("IDGLOBAL"), f("SCRIPTIC"), f("FAPTIC")},
                 {rp("IDINVENTAR", 1), rp("IDMEDICAMENT", 2), rf("SCRIPTIC"), rf("FAPTIC")},
                 {cp("IDINVENTAR", 1), cp("IDMEDICAMENT", 2), c("SCRIPTIC"), c("FAPTIC")}, true});

  all.push_back({72, "INTRARIITEMS_MATERIALSEMINAL", "IDGLOBAL", "II",
                 {{"IDINTRARE", 70, "INTRARE_IDGLOBAL", true, "I", kJ, kL},
                  {"IDTAUR", 32, "TAUR_IDGLOBAL", true, "T", kJ, kL}},
                 {p("INTRARE_IDGLOBAL"), p("TAUR_IDGLOBAL"), t("IDGLOBAL"), f("CANTITATE"), f("PRET_ACHIZITIE")},
                 {rp("IDINTRARE", 1), rp("IDTAUR", 2), rf("CANTITATE"), rf("PRET_ACHIZITIE")},
                 {cp("IDINTRARE", 1), cp("IDTAUR", 2), c("CANTITATE"), c("PRET_ACHIZITIE")}, true});

  // Unlike table 64, there is no exit document here: the item hangs on a row of MONTE, so 36 must
  // come before 73 in the table order.
  all.push_back({73, "IESIRIITEMS_MATERIALSEMINAL", "IDGLOBAL", "II",
                 {{"IDTAUR", 32, "TAUR_IDGLOBAL", true, "T", kJ, kL},
                  {"IDMONTA", 36, "MONTA_IDGLOBAL", true, "M", kJ, kL}},
                 {p("TAUR_IDGLOBAL"), p("MONTA_IDGLOBAL"), t("IDGLOBAL"), f("CANTITATE")},
                 {rp("IDTAUR", 1), rp("IDMONTA", 2), rf("CANTITATE")},
                 {cp("IDTAUR", 1), cp("IDMONTA", 2), c("CANTITATE")}, true});

  // The layout follows table 65 with the bull in place of the medicine, plus PRET_ACHIZITIE in all
  // three lists. The joins also differ: here they change with the direction, so one direction
  // drops items without a parent and the other keeps them.
  all.push_back({74, "INVENTARITEMS_MATERIALSEMINAL", "IDGLOBAL", "II",
                 {{"IDINVENTAR", 71, "INVENTAR_IDGLOBAL", true, "I", kJ, kL},
                  {"IDTAUR", 32, "TAUR_IDGLOBAL", true, "T", kJ, kL}},
                 {p("INVENTAR_IDGLOBAL"), p("TAUR_IDGLOBAL"), t("IDGLOBAL"), f("SCRIPTIC"), f("FAPTIC"),
                  f("PRET_ACHIZITIE")},
                 {rp("IDINVENTAR", 1), rp("IDTAUR", 2), rf("SCRIPTIC"), rf("FAPTIC"), rf("PRET_ACHIZITIE")},
                 {cp("IDINVENTAR", 1), cp("IDTAUR", 2), c("SCRIPTIC"), c("FAPTIC"), c("PRET_ACHIZITIE")}, true});

  // The first member is written out because its JSON name and its column differ: the value comes
  // from TABLENAME. BuildSyncRecord then swaps the name BS_DELETED_RECORDS for a key name, so that
  // text is only a marker and must stay equal to the one tested there. The Received list is empty.
  all.push_back({80, "DELETEDRECORDS", "IDGLOBAL", "", {},
                 {{"BS_DELETED_RECORDS", K::Text, "TABLENAME"}, t("IDGLOBAL")},
                 {},
                 {c("IDGLOBAL"), c("TABLENAME")}, true});
  return all;
}

// The maps store pointers into the vector. The vector must therefore not grow or be reassigned
// after the constructor, and a copy of this struct would have maps that still point into the
// original.
struct TTableIndex {
  // Declared with its initializer, the vector is filled before the constructor body runs, so the
  // loop there sees the complete list.
  std::vector<TSyncTable> tables = BuildTables();
  std::map<int, const TSyncTable*> byCode;
  std::map<std::string, const TSyncTable*> byName;
  TTableIndex() {
    // The reference matters: with a copy, the maps would hold the address of the loop variable.
    // Two entries with the same code or name would not raise an error; the later one would win.
    for (const auto& t : tables) {
      byCode[t.Code] = &t;
      byName[t.Name] = &t;
    }
  }
};

const TTableIndex& Index() {
  // Built on the first call, once even if several threads arrive together. The pool in Intern is
  // created during this construction, so it is destroyed after the index and the names stay valid
  // as long as the entries do.
  static const TTableIndex index;
  return index;
}

}  // namespace

// The returned reference belongs to the static index and stays valid until the program ends, so
// callers may keep it. There is no empty result: a code without an entry ends in an exception.
const TSyncTable& SyncTableByCode(int aCode) {
  const auto& byCode = Index().byCode;
  auto it = byCode.find(aCode);
  if (it == byCode.end()) {
    GetTableNameByIndex(aCode);  // raises the name table's error for an unknown code
    // Reached for a code that the name table knows but that has no entry here. The message says
    // that the table with this index is not synchronised.
    throw ENorvaError("Tabela cu indexul " + std::to_string(aCode) + " nu se sincronizeaza.");
  }
  return *it->second;
}

// Parents stand before the tables that link to them, so a parent row can be in place before its
// children. That is why 23 comes after 30, and 45 and 46 come after 32 but before 33. The
// exception is the link of table 50 to itself. Deleted records come last. The list has 45 codes,
// one for each entry of BuildTables; a new table must be inserted after the last of its parents.
const std::vector<int>& SyncTableOrder() {
  static const std::vector<int> order = {9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 30,
                                         31, 32, 45, 46, 23, 33, 34, 35, 36, 37, 38, 39, 40, 41, 47,
                                         50, 52, 53, 60, 61, 62, 63, 64, 65, 70, 71, 72, 73, 74, 80};
  return order;
}

// The codes simply rise here, since no parent order is kept: 45 and 46 stand after 41. With 9 and
// 23 left out, 43 codes remain.
const std::vector<int>& SyncChecksumTableOrder() {
  static const std::vector<int> order = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 30, 31, 32, 33,
                                         34, 35, 36, 37, 38, 39, 40, 41, 45, 46, 47, 50, 52, 53, 60, 61, 62,
                                         63, 64, 65, 70, 71, 72, 73, 74, 80};
  return order;
}

// An unknown name gives nullptr and not an exception, so the caller has to test the result. The
// match is exact, including upper and lower case. The pointer belongs to the index and must not be
// deleted.
const TSyncTable* SyncTableByName(const std::string& aName) {
  const auto& byName = Index().byName;
  auto it = byName.find(aName);
  return it == byName.end() ? nullptr : it->second;
}

}  // namespace bovaris
