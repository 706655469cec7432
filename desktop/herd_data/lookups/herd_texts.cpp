// Display texts and small herd helpers: free routines that turn rows of the
// farm database into the texts the user sees, and small helpers shared by
// the import, event and stock windows.
#include <cmath>
#include <cstdlib>
#include <functional>

#include "core/database/ib_obj_components.h"
#include "core/settings/core_info.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/lookups/sql_names.h"
#include "desktop/herd_data/lookups/text_helpers.h"

namespace bovaris {

namespace {

// Formats used when the matching option is empty. Tokens start with # and are matched without
// regard to case; everything else in a format is copied as it stands.
const char* const kDefaultFormatMatricol = "#MATRICOL / #CODFERMA";
const char* const kDefaultFormatTaur = "#MATRICOL (#NUME)";
const char* const kDefaultFormatRasaSingle = "#DENUMIRE";
const char* const kDefaultFormatRasaMultiple = "#SIMBOL";

// A display format of the options store, read at every call (the routines run
// once per row in calculated fields and keep no cache).
std::string OptionFormat(std::string TOptionsSnapshot::*aFormat, const char* aDefault) {
  const std::string value = (*CurrentOptions()).*aFormat;
  return value.empty() ? std::string(aDefault) : value;
}

// Upper-cases both sides, so a format typed as "#matricol" still matches the token "#MATRICOL".
// ReplaceTokens relies on this test to decide whether a value is read at all.
bool ContainsTextCI(const std::string& aText, const std::string& aToken) {
  return UpperCase(aText).find(UpperCase(aToken)) != std::string::npos;
}

// Replaces the tokens in order; a token's value is read only when the format holds it.
using TTokenValue = std::pair<const char*, std::function<std::string()>>;
// The values are callables, not strings, so a row needs only the columns that the chosen format
// names. With "#MATRICOL (#NUME)" the callable behind #CODANIMAL is never run, and a query lacking
// that column still works.
std::string ReplaceTokens(std::string aFormat, const std::vector<TTokenValue>& aTokens) {
  for (const auto& [token, value] : aTokens)
    if (ContainsTextCI(aFormat, token)) aFormat = ReplaceTextCI(aFormat, token, value());
  return aFormat;
}

std::string FieldText(TNativeDataSet& aRow, const std::string& aName) {
  return aRow.FieldByName(aName).AsString();
}

std::string JoinLines(const std::vector<std::string>& aLines) {
  std::string out;
  for (const auto& line : aLines) out = ConcatWithNewLine(out, line, true);
  return out;
}

}  // namespace

// ---- Identification texts ------------------------------------------------------

std::string GetFullCodAnimal(TNativeDataSet& aRow) {
  // The format is user-defined and may name a column that this row's query did not select. An
  // exception raised on the way drops the formatted text and falls back to the plain MATRICOL,
  // then to an empty text, so a calculated field does not fail the whole grid.
  try {
    return ReplaceTokens(OptionFormat(&TOptionsSnapshot::formatMatricol, kDefaultFormatMatricol),
                         {{"#MATRICOL", [&] { return FieldText(aRow, "MATRICOL"); }},
                          {"#CODFERMA", [&] { return FieldText(aRow, "NUMAR"); }},
                          {"#CODANIMAL", [&] { return FieldText(aRow, "COD_ANIMAL"); }},
                          {"#LOT", [&] { return FieldText(aRow, "LOT"); }},
                          {"#NUME", [&] { return FieldText(aRow, "NUME"); }}});
  } catch (const std::exception&) {
    try {
      return FieldText(aRow, "MATRICOL");
    } catch (const std::exception&) {
      return "";
    }
  }
}

// The column names are parameters because the bull's data may sit under different names from one
// query to the next. Tokens and fallback work as for animals, except that the fallback column is
// the one given in aMatricolField.
std::string GetFullCodTaur(TNativeDataSet& aRow, const std::string& aMatricolField,
                           const std::string& aNumeField, const std::string& aCodAnimalField) {
  try {
    return ReplaceTokens(OptionFormat(&TOptionsSnapshot::formatAfisareTaur, kDefaultFormatTaur),
                         {{"#MATRICOL", [&] { return FieldText(aRow, aMatricolField); }},
                          {"#NUME", [&] { return FieldText(aRow, aNumeField); }},
                          {"#CODANIMAL", [&] { return FieldText(aRow, aCodAnimalField); }}});
  } catch (const std::exception&) {
    try {
      return FieldText(aRow, aMatricolField);
    } catch (const std::exception&) {
      return "";
    }
  }
}

// Same format as the row version, but filled from a record already in memory. The fallback
// therefore needs no second try block: it only copies a member.
std::string GetFullCodTaur(const TTaurRecord& aTaur) {
  try {
    return ReplaceTokens(OptionFormat(&TOptionsSnapshot::formatAfisareTaur, kDefaultFormatTaur),
                         {{"#MATRICOL", [&] { return aTaur.Matricol; }},
                          {"#NUME", [&] { return aTaur.Nume; }},
                          {"#CODANIMAL", [&] { return aTaur.CodAnimal; }}});
  } catch (const std::exception&) {
    return aTaur.Matricol;
  }
}

// There is no fallback here, unlike in the routines above: an exception from reading DENUMIRE or
// COD reaches the caller. An empty code drops the brackets, so the result is the name alone rather
// than "name ()".
std::string GetDenumireCodString(TNativeDataSet& aRow) {
  const std::string denumire = FieldText(aRow, "DENUMIRE");
  const std::string cod = FieldText(aRow, "COD");
  return cod.empty() ? denumire : FormatMsg("%S (%S)", {denumire, cod});
}

std::string GetRasaFullString(TNativeDataSet& aRow) {
  return FormatMsg("%S [%S, %S, %S]", {FieldText(aRow, "DENUMIRE"), FieldText(aRow, "COD_RASA"),
                                       FieldText(aRow, "SIMBOL_RASA"), FieldText(aRow, "TULPINA")});
}

// Formats one breed of an animal. aSingle selects the purebred format and ignores aPercent and
// aFirst. Otherwise the share is put in front, and only the first breed of the mix can carry a
// "Metis" grade.
std::string FormatRasaString(bool aSingle, bool aFirst, const std::string& aDenumire,
                             const std::string& aSimbol, const std::string& aCod, const std::string& aTulpina,
                             double aPercent) {
  try {
    const std::string format =
        aSingle ? OptionFormat(&TOptionsSnapshot::formatRasaSingle, kDefaultFormatRasaSingle)
                : OptionFormat(&TOptionsSnapshot::formatRasaMultiple, kDefaultFormatRasaMultiple);
    const std::string breed = ReplaceTokens(format, {{"#DENUMIRE", [&] { return aDenumire; }},
                                                     {"#SIMBOL", [&] { return aSimbol; }},
                                                     {"#COD", [&] { return aCod; }},
                                                     {"#TULPINA", [&] { return aTulpina; }}});
    if (aSingle) return breed;
    const std::string percent = FormatFloat("##.##", aPercent) + "% ";
    if (!aFirst) return percent + breed;
    // The grade follows the share of the first breed, and the tests must stay in ascending order
    // because each one relies on the previous having failed. A share of 62.5 gives G1, 75 gives G2
    // and 87.5 gives G3. From 93.75 upwards the breed is shown alone, without grade or percentage.
    if (aPercent <= 68.74) return "Metis G1: " + percent + breed;
    if (aPercent <= 81.24) return "Metis G2: " + percent + breed;
    if (aPercent <= 93.74) return "Metis G3: " + percent + breed;
    return breed;
  } catch (const std::exception&) {
    // A failure while applying the format still leaves the breed recognisable by its plain name.
    return aDenumire;
  }
}

std::string GetRasaAnimalString(TNativeDataSet& aRow) {
  // Uses the data module's shared read transaction; callers that work in a transaction of their
  // own call the overload below.
  return GetRasaAnimalString(aRow, dmMain->ibtrRead());
}

std::string GetRasaAnimalString(TNativeDataSet& aRow, TIB_Transaction& aRead) {
  int ids[4];
  double shares[4];
  // The columns are numbered from 1 and the arrays from 0, so slot 0 holds IDRASA1 and
  // PROCENT_RASA1.
  for (int n = 0; n < 4; ++n) {
    const std::string suffix = std::to_string(n + 1);
    ids[n] = aRow.FieldByName("IDRASA" + suffix).AsInteger();
    shares[n] = aRow.FieldByName("PROCENT_RASA" + suffix).AsFloat();
  }
  // One query object serves up to four lookups: the SQL is set once and only the parameter
  // changes. The lambda captures it by reference, which is valid because GetRasaCompositionString
  // calls the lambda before this function returns.
  auto query = CreateQuery(aRead);
  query->SQL().SetText("SELECT * FROM RASE WHERE ID = :ID");
  return GetRasaCompositionString(ids, shares, [&](int aID) {
    // The query is closed before the parameter is changed, so that Open runs it again for the new
    // breed instead of staying on the previous result.
    query->Close();
    query->ParamByName("ID").SetAsInteger(aID);
    query->Open();
    TRasaNames names;
    // A breed id without a row in RASE leaves all four names empty; it is not treated as an error.
    if (!query->Eof()) {
      names.denumire = query->FieldByName("DENUMIRE").AsString();
      names.cod = query->FieldByName("COD_RASA").AsString();
      names.simbol = query->FieldByName("SIMBOL_RASA").AsString();
      names.tulpina = query->FieldByName("TULPINA").AsString();
    }
    query->Close();
    return names;
  });
}

// Builds the breed text without touching the database itself: aBreed supplies the names for an id.
// It is called only for slots with a positive id, so it never has to handle 0.
std::string GetRasaCompositionString(const int (&aIDs)[4], const double (&aShares)[4],
                                     const std::function<TRasaNames(int)>& aBreed) {
  auto breedText = [&](int aSlot, bool aSingle, bool aFirst) {
    const TRasaNames n = aBreed(aIDs[aSlot]);
    return FormatRasaString(aSingle, aFirst, n.denumire, n.simbol, n.cod, n.tulpina,
                            aSingle ? 100 : aShares[aSlot]);
  };
  // Only the first slot filled means a purebred animal, whatever share is stored for it. Ids {5,
  // 0, 0, 0} give the single format, while {5, 0, 7, 0} give a graded first breed followed by the
  // third slot with its percentage.
  if (aIDs[1] == 0 && aIDs[2] == 0 && aIDs[3] == 0) {
    if (aIDs[0] < 1) return "Rasa Necompletata";
    return breedText(0, true, false);
  }
  std::string result;
  // Only slot 0 is passed as first. If it is empty, the remaining breeds are listed with
  // percentages and no "Metis" grade.
  if (aIDs[0] > 0) result = breedText(0, false, true);
  for (int n = 1; n < 4; ++n)
    if (aIDs[n] > 0) result = ConcatWithComma(result, breedText(n, false, false));
  return result;
}

// ---- Names and small texts -----------------------------------------------------

std::string GetSexByTypeOf(int aTypeOf) { return aTypeOf == 4 ? "M" : "F"; }

// Codes 1 to 3 are the female types and 4 is the male one, the same split that GetSexByTypeOf
// makes. An unknown code, such as the -1 set by ClearAnimalRecord, gives an empty text.
std::string GetTypeOfAnimalShortString(int aTypeOf) {
  switch (aTypeOf) {
    case 1:
      return "Vaca";
    case 2:
      return "VDez";
    case 3:
      return "VGest";
    case 4:
      return "M";
    default:
      return "";
  }
}

// The reverse lookup compares against the texts of GetTypeOfAnimalString, so a changed wording
// there is followed here without a second table. The match is exact, including case and spaces,
// and -1 reports that no type fits.
int GetTypeOfAnimalByString(const std::string& aText) {
  for (int typeOf : {4, 3, 2, 1})
    if (aText == GetTypeOfAnimalString(typeOf)) return typeOf;
  return -1;
}

// Codes 1 to 6 are female groups, 11 to 14 male ones and 99 the cows. For the first three age
// bands the male code is the female code plus 10; males then have one open band above 12 months
// where females have two.
std::string GetCategorieVarstaString(int aCategorie) {
  switch (aCategorie) {
    case 1:
      return "Femele 0 - 3 luni (1-122 zile)";
    case 2:
      return "Femele 3 - 6 luni (123-213 zile)";
    case 3:
      return "Femele 6 - 12 luni (214-365 zile)";
    case 4:
      return "Femele 12 - 18 luni (366-548 zile)";
    case 5:
      return "Femele > 18 luni (> 549 zile)";
    case 6:
      return "Juninci";
    case 11:
      return "Masculi 0 - 3 luni (1-122 zile)";
    case 12:
      return "Masculi 3 - 6 luni (123-213 zile)";
    case 13:
      return "Masculi 6 - 12 luni (214-365 zile)";
    case 14:
      return "Masculi > 12 luni (> 366 zile)";
    case 99:
      return "Vaci";
    default:
      return "";
  }
}

// The fallback is the caller's text rather than an empty one, so a role outside 1 to 4 can still
// be shown under a name of its own.
std::string GetRoleString(int aRole, const std::string& aText) {
  switch (aRole) {
    case 1:
      return "Administrator - Manager";
    case 2:
      return "Medic";
    case 3:
      return "Operator";
    case 4:
      return "Raportor";
    default:
      return aText;
  }
}

// Code 0 is a known value shown as "None", while an unknown code gives an empty text. Callers can
// tell the two apart, as with the condition and milk exit texts below.
std::string GetTypeOfLotString(int aTypeOf) {
  switch (aTypeOf) {
    case 0:
      return "None";
    case 1:
      return "Localizare";
    case 2:
      return "Furajare(manuala)";
    case 3:
      return "Furajare(dinamica)";
    default:
      return "";
  }
}

std::string GetTypeOfConditionString(int aTypeOf) {
  switch (aTypeOf) {
    case 0:
      return "None";
    case 1:
      return "Varsta in zile";
    case 2:
      return "Tip Animal";
    default:
      return "";
  }
}

std::string GetTypeOfIesireLapteString(int aTypeOf) {
  switch (aTypeOf) {
    case 0:
      return "None";
    case 1:
      return "Vandut Procesator";
    case 2:
      return "Pentru Angajati";
    case 3:
      return "Pentru Vitei";
    case 4:
      return "Altele";
    default:
      return "";
  }
}

std::string GetSelectedRadioText(const IItemsControl& aRadioGroup) {
  // The index is checked at both ends because a group with nothing selected conventionally reports
  // -1. That case gives an empty text instead of an access outside the list.
  const int index = aRadioGroup.ItemIndex();
  return index >= 0 && index < aRadioGroup.ItemCount() ? aRadioGroup.Item(index) : "";
}

std::string GetLotExpiraString(const std::string& aLot, TDateTime aDataExpirare) {
  // Trim is used only for the test, so a lot made of spaces counts as missing while a real lot is
  // shown exactly as stored. A date of 0 or less means that no expiry is known.
  const bool hasLot = !Trim(aLot).empty();
  const bool hasDate = aDataExpirare > 0;
  if (hasLot && hasDate) return FormatMsg("lot \"%S\" expira %S", {aLot, DateToStr(aDataExpirare)});
  if (hasLot) return FormatMsg("lot \"%S\"", {aLot});
  if (hasDate) return FormatMsg("expira %S", {DateToStr(aDataExpirare)});
  return "";
}

// Reads from the current row to the end and does not rewind, so the caller must position the
// dataset first and will find it at the end afterwards. Rows are joined by commas in the order the
// query delivers them.
std::string GetProvenientaStocString(TNativeDataSet& aDataSet) {
  std::string result;
  while (!aDataSet.Eof()) {
    // A row that comes from an inventory is named as such even when it also has a lot or an expiry
    // date. "din " is added only when there is an origin to name.
    std::string origin = aDataSet.FieldByName("IDINVENTAR_ITEM").AsInteger() >= 1
                             ? std::string("intrare inventar")
                             : GetLotExpiraString(FieldText(aDataSet, "LOT"),
                                                  aDataSet.FieldByName("DATAEXPIRARE").AsDateTime());
    if (!origin.empty()) origin = "din " + origin;
    const std::string part = FormatMsg(
        "%S %S %S",
        {FormatNumber2(aDataSet.FieldByName("CANTITATE").AsFloat()), FieldText(aDataSet, "UNITATE"), origin});
    result = result.empty() ? part : result + ", " + part;
    aDataSet.Next();
  }
  return result;
}

std::string GetPretAchizitieString(TNativeDataSet& aQuery) {
  aQuery.First();
  if (aQuery.Eof()) return "";
  // A single row for one unit shows just the price. The sign of the quantity plays no part: one
  // row with -1 at 12.5 gives "12.5", whereas one row with -3 gives "3 x 12.5".
  if (aQuery.RecordCount() == 1) {
    const int qty = aQuery.FieldByName("QTY").AsInteger();
    if (qty == 1 || qty == -1) return FormatFloat("##0.##", aQuery.FieldByName("PRET_ACHIZITIE").AsFloat());
  }
  std::string result;
  // The loop rewinds on its own and leaves the query at its end. Two rows with quantities 1 and -2
  // are both listed in the "quantity x price" form, since the short form applies to one row only.
  for (aQuery.First(); !aQuery.Eof(); aQuery.Next()) {
    const int qty = std::abs(aQuery.FieldByName("QTY").AsInteger());
    result = ConcatWithComma(
        result,
        FormatMsg("%D x %S", {std::to_string(qty),
                              FormatFloat("##0.##", aQuery.FieldByName("PRET_ACHIZITIE").AsFloat())}));
  }
  return result;
}

// The local query lives until GetPretAchizitieString has walked through it, so only the finished
// text leaves this function. Without matching items the result is empty.
std::string GetPretAchizitieMontaString(TIB_Transaction& aTransaction, int aIDMonta) {
  auto query = CreateQuery(aTransaction);
  query->SQL().Add("SELECT * FROM FD_MATERIALSEMINAL_ITEMS");
  query->SQL().Add(FormatMsg("WHERE IDLINK = %D", {std::to_string(aIDMonta)}));
  query->SQL().Add("AND TYPEOF = 2");
  query->Open();
  return GetPretAchizitieString(*query);
}

TDateTime GetDataUltimEveniment(TIB_Transaction& aTransaction, int aIDAnimal) {
  auto query = CreateQuery(aTransaction);
  query->SQL().Add("SELECT *");
  query->SQL().Add("FROM GETLASTEVENTBYANIMAL(:AIDANIMAL)");
  query->ParamByName("AIDANIMAL").SetAsInteger(aIDAnimal);
  query->Open();
  // 0 stands for "no event", in line with the other routines here that treat only dates above 0 as
  // real.
  return query->Eof() ? 0 : query->FieldByName("LASTEVENIMENT").AsDateTime();
}

// Removes commas and spaces from both ends and leaves those inside: ", a, b, " becomes "a, b". At
// most 99 characters are taken from each end.
std::string TrimSeparators(const std::string& aText) {
  auto isSeparator = [](char c) { return c == ',' || c == ' '; };
  std::size_t begin = 0;
  while (begin < aText.size() && begin < 99 && isSeparator(aText[begin])) ++begin;
  std::size_t end = aText.size();
  // The test end > begin comes before aText[end - 1] is read. It keeps a text made only of
  // separators, or an empty one, from running below the start; substr then gets length 0.
  for (int removed = 0; end > begin && removed < 99 && isSeparator(aText[end - 1]); ++removed) --end;
  return aText.substr(begin, end - begin);
}

// ---- Pedigree ------------------------------------------------------------------

void GetParintiAnimal(const TAnimalRecord& aAnimal, TAnimalRecord& aMama, TAnimalRecord& aTata) {
  GetParintiAnimal(dmMain->Lookups(), dmMain->ibtrRead(), aAnimal, aMama, aTata);
}

// A parent whose code is empty is not looked up, and its record keeps whatever the caller passed
// in. Pass cleared records, otherwise a previous animal would appear as the parent.
void GetParintiAnimal(TdmLookups& aLookups, TIB_Transaction& aRead, const TAnimalRecord& aAnimal,
                      TAnimalRecord& aMama, TAnimalRecord& aTata) {
  if (!aAnimal.CodAnimalMama.empty()) aLookups.GetAnimalByCodAnimal(aRead, aAnimal.CodAnimalMama, aMama);
  if (!aAnimal.CodAnimalTata.empty()) aLookups.GetAnimalByCodAnimal(aRead, aAnimal.CodAnimalTata, aTata);
  // The prefixes are set after the lookups, so a lookup that rewrites the whole record cannot lose
  // them, and they are set for unknown parents too. GetPedigreeAnimalString uses them as heading
  // or as the label of an empty box.
  aMama.PrefixPedigree = "MAMA";
  aTata.PrefixPedigree = "TATA";
}

std::string GetPedigreeAnimalString(bool useLabelWhenUnknown, const TAnimalRecord& aAnimal, bool showMatricol,
                                    bool addMatricolLine) {
  // An ID below 1 marks an animal that was not found. The pedigree box then holds one line only,
  // either the prefix such as "MAMA" or "NECUNOSCUT".
  if (aAnimal.ID < 1) return useLabelWhenUnknown ? aAnimal.PrefixPedigree : std::string("NECUNOSCUT");
  std::vector<std::string> lines;
  lines.push_back(aAnimal.PrefixPedigree);
  lines.push_back(FormatMsg("%S / %S", {showMatricol ? aAnimal.Matricol : aAnimal.CodAnimal, aAnimal.Nume}));
  if (addMatricolLine) lines.push_back(FormatMsg("%S / %S", {aAnimal.Matricol, aAnimal.Nume}));
  lines.push_back(FormatMsg("DN: %S", {aAnimal.DataNasterii > 0 ? DateToStr(aAnimal.DataNasterii) : "-"}));
  const std::string performante = GetPerformanteAnimalString(aAnimal);
  // Animals without performance data add no line at all, which avoids a blank last line in the
  // box.
  if (!performante.empty()) lines.push_back(performante);
  return JoinLines(lines);
}

std::string GetPerformanteAnimalString(const TAnimalRecord& aAnimal) {
  // Females get two lines, the HL figures and the totals, unless TYPEOFDETAILS_F is 1. Males get
  // their fertility line further down. Anything else, including a cleared record with TYPEOF -1,
  // gives an empty text.
  if (aAnimal.TYPEOF >= 1 && aAnimal.TYPEOF <= 3 && aAnimal.TYPEOFDETAILS_F != 1) {
    const std::string hl = FormatMsg(
        "[HL: [%D/%D], L:%D, G:%S kg / %S, P:%S kg / %S]",
        {std::to_string(aAnimal.HLINDEX), std::to_string(aAnimal.NRLACTATII), std::to_string(aAnimal.HLLAPTE),
         FormatNumber2(aAnimal.HLGRASIME), FormatNumber2(aAnimal.HLGRASIMEPROCENT) + "%",
         FormatNumber2(aAnimal.HLPROTEINE), FormatNumber2(aAnimal.HLPROTEINEPROCENT) + "%"});
    const std::string total =
        FormatMsg("[Total L:%D, G:%S kg / %S, P:%S kg / %S]",
                  {std::to_string(aAnimal.TOTALLAPTE), FormatNumber2(aAnimal.TOTALGRASIME),
                   FormatNumber2(aAnimal.TOTALGRASIMEPROCENT) + "%", FormatNumber2(aAnimal.TOTALPROTEINE),
                   FormatNumber2(aAnimal.TOTALPROTEINEPROCENT) + "%"});
    return JoinLines({hl, total});
  }
  if (aAnimal.TYPEOF == 4)
    return FormatMsg("[Fecund: %S, PF:%D, PM:%D]",
                     {FormatNumber2(aAnimal.PROCENTFECUNDITATE) + "%", std::to_string(aAnimal.PRODUSIFEMELE),
                      std::to_string(aAnimal.PRODUSIMASCULI)});
  return "";
}

// ---- Record resets -------------------------------------------------------------

void ClearAnimalRecord(TAnimalRecord& aRecord) {
  // The four texts are saved before the reset and put back after it, because assigning a fresh
  // record overwrites every member. A new member that must survive clearing has to be added in
  // both places.
  const std::string tratamente = aRecord.Tratamente, observatii = aRecord.Observatii,
                    otherInfo = aRecord.OtherInfo, idGlobal = aRecord.IDGLOBAL;
  aRecord = TAnimalRecord();
  // -1 means "no type". It matches none of the codes 1 to 4, so the text routines above show
  // nothing for a cleared record.
  aRecord.TYPEOF = -1;
  aRecord.TYPEOFDETAILS_F = -1;
  aRecord.Tratamente = tratamente;
  aRecord.Observatii = observatii;
  aRecord.OtherInfo = otherInfo;
  aRecord.IDGLOBAL = idGlobal;
}

void ClearInsertAnimalRecord(TInsertAnimalRecord& aRecord) {
  // The chosen animal type survives the reset, so the entry can go on with the next animal of the
  // same type. The other Clear routines below reset their records completely.
  const int typeOf = aRecord.TypeOf;
  aRecord = TInsertAnimalRecord();
  aRecord.TypeOf = typeOf;
}

void ClearInsertLactatieDetailRecord(TInsertLactatieDetailRecord& aRecord) {
  aRecord = TInsertLactatieDetailRecord();
}

void ClearInsertCalduriRecord(TInsertCalduriRecord& aRecord) { aRecord = TInsertCalduriRecord(); }

void ClearInsertAvortRecord(TInsertAvortRecord& aRecord) { aRecord = TInsertAvortRecord(); }

void ClearInsertIntarcareRecord(TInsertIntarcareRecord& aRecord) { aRecord = TInsertIntarcareRecord(); }

void ClearInsertMontaRecord(TInsertMontaRecord& aRecord) { aRecord = TInsertMontaRecord(); }

void ClearScoatereEvidentaRecord(TScoatereEvidentaRecord& aRecord) { aRecord = TScoatereEvidentaRecord(); }

// ---- Import and combo helpers --------------------------------------------------

void NormalizeTypeOfAnimalImport(TInsertAnimalRecord& aRecord) {
  std::string t = UpperCase(Trim(aRecord.TypeOfString));
  if (t != "V" && t != "VD" && t != "VG" && t != "M") {
    // The three steps build on each other: "Femela" first becomes F, and only then does the last
    // step turn F into a type by age. F is therefore never left in the record.
    if (t == UpperCase("Mascul")) t = "M";
    if (t == UpperCase("Femela")) t = "F";
    // The age is counted in whole days between today and the birth date. 549 days still gives VD
    // and 550 gives V. VG cannot be derived from the age, so it comes only from the import text
    // itself.
    if (t == "F") t = std::floor(std::fabs(Today() - DateOf(aRecord.DataNasterii))) <= 549 ? "VD" : "V";
  }
  aRecord.TypeOfString = t;
}

// The items follow the order of the type codes 1 to 4, so an item's index plus one is its code.
// Reordering or inserting items would break that correspondence.
void FillComboTypeOfAnimal(IItemsControl& aCombo) {
  aCombo.ClearItems();
  aCombo.AddItem("Vaci");
  aCombo.AddItem("Vitele Dezvoltare");
  aCombo.AddItem("Vitele Gestatie");
  aCombo.AddItem("Masculi Dezvoltare");
}

void FillComboLoturiByProprietar(TIB_Transaction& aTransaction, int aIDProprietar, IItemsControl& aCombo,
                                 bool aWithAll) {
  aCombo.ClearItems();
  // With aWithAll the entry for all lots takes index 0 and the real lots start at 1. It is added
  // before the query runs, so it is there even when the owner has no lots.
  if (aWithAll) aCombo.AddItem("<Toate>");
  auto query = CreateQuery(aTransaction);
  query->SQL().SetText("SELECT * FROM GETDISTINCT_LOTBYIDPROPRIETAR(:AIDPROPRIETAR)");
  query->ParamByName("AIDPROPRIETAR").SetAsInteger(aIDProprietar);
  for (query->Open(); !query->Eof(); query->Next()) aCombo.AddItem(query->FieldByName("LOT").AsString());
}

std::string GetOrderByTauri(const std::string& aAlias, bool aWithKeyword) {
  // Table aliases cannot be bound as SQL parameters and have to be written into the statement
  // text. The alias therefore goes through AllowedTableAlias first, and only its result is used
  // below.
  const std::string a = AllowedTableAlias(aAlias);
  std::string clause;
  // Each ordering starts with TYPEOF, so bulls stay grouped by type whichever option is chosen.
  // Options 0 and 3 then put higher ORDERINDEX values first, before the number or code decides
  // among equals.
  switch (CurrentOptions()->ordonareTauri) {
    case 0:
      clause = FormatMsg(" %S.TYPEOF, %S.ORDERINDEX DESC, %S.MATRICOL", {a, a, a});
      break;
    case 1:
      clause = FormatMsg(" %S.TYPEOF, %S.MATRICOL", {a, a});
      break;
    case 2:
      clause = FormatMsg(" %S.TYPEOF, %S.COD_ANIMAL", {a, a});
      break;
    case 3:
      clause = FormatMsg(" %S.TYPEOF, %S.ORDERINDEX DESC, %S.COD_ANIMAL", {a, a, a});
      break;
    case 4:
      clause = FormatMsg(" %S.TYPEOF, %S.NUME", {a, a});
      break;
    default:
      break;
  }
  return (aWithKeyword ? std::string("ORDER BY ") : std::string()) + clause;
}

// ---- Recomputations ------------------------------------------------------------

bool RecomputeStocMedicament(TIB_Transaction& aTransaction, int aID) {
  if (aID <= 0) return true;
  auto work = CreateQuery(aTransaction);
  work->SQL().SetText("EXECUTE PROCEDURE RECOMPUTE_MEDICAMENTE_IESIRI(:AIDMEDICAMENT)");
  work->ParamByName("AIDMEDICAMENT").SetAsInteger(aID);
  // The procedure must run before the sums are read, so that they include whatever it changes in
  // the exits within this transaction.
  work->ExecSQL();

  // The quantities are decimals (thousandths of the unit): they are summed and
  // compared in whole thousandths so that no fraction is lost or misread.
  auto toThousandths = [](const TIB_Column& aColumn) -> std::int64_t {
    // SUM over no rows yields NULL in SQL, so a medicine without receipts, exits or inventories
    // counts as 0 for that part.
    return aColumn.IsNull() ? 0 : std::llround(aColumn.AsFloat() * 1000.0);
  };
  auto sums = CreateQuery(aTransaction);
  sums->SQL().Add("SELECT M.ID");
  // Receipts and inventories move stock only once closed (closing books them,
  // reopening takes them back); exits count as the treatments booked them.
  sums->SQL().Add(
      ", (SELECT SUM(IIMS.CANTITATE) FROM INTRARIITEMS_MEDICAMENTE IIMS"
      " JOIN INTRARI_MEDICAMENTE IMS ON IMS.ID = IIMS.IDINTRARE"
      " WHERE IIMS.IDMEDICAMENT = M.ID AND IMS.DATAINCHIDERII IS NOT NULL) AS SUM_INTRARI");
  sums->SQL().Add(
      ", (SELECT SUM(OIMS.CANTITATE) FROM IESIRIITEMS_MEDICAMENTE OIMS WHERE OIMS.IDMEDICAMENT = M.ID) AS "
      "SUM_IESIRI");
  sums->SQL().Add(
      ", (SELECT SUM(IVIMS.FAPTIC - IVIMS.SCRIPTIC) FROM INVENTARITEMS_MEDICAMENTE IVIMS"
      " JOIN INVENTAR_MEDICAMENTE IVMS ON IVMS.ID = IVIMS.IDINVENTAR"
      " WHERE IVIMS.IDMEDICAMENT = M.ID AND IVMS.DATAINCHIDERII IS NOT NULL) AS SUM_INVENTAR");
  sums->SQL().Add("FROM MEDICAMENTE M");
  sums->SQL().Add("WHERE M.ID = :AIDMEDICAMENT");
  sums->ParamByName("AIDMEDICAMENT").SetAsInteger(aID);
  sums->Open();
  std::int64_t stock = 0;
  // Receipts minus exits plus the inventory differences, which are negative when less was counted
  // than booked. Receipts of 10.5, exits of 3.25 and a difference of -0.25 give 10500 - 3250 - 250
  // = 7000 thousandths, stored as 7.0.
  if (!sums->Eof())
    stock = toThousandths(sums->FieldByName("SUM_INTRARI")) - toThousandths(sums->FieldByName("SUM_IESIRI")) +
            toThousandths(sums->FieldByName("SUM_INVENTAR"));
  sums->Close();

  auto stoc = CreateQuery(aTransaction);
  stoc->SQL().SetText("SELECT * FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = :AIDMEDICAMENT");
  // The link names the generator that supplies the ID of a new row, which is why the insert below
  // sets only the medicine and the quantity.
  stoc->GeneratorLinks().Add("ID=STOCURI_MEDICAMENTE_GEN");
  stoc->ParamByName("AIDMEDICAMENT").SetAsInteger(aID);
  stoc->Open();
  // A medicine without a stock row gets one with 0 first. The comparison below then handles new
  // and existing rows alike.
  if (stoc->Eof()) {
    stoc->Insert();
    stoc->FieldByName("IDMEDICAMENT").SetAsInteger(aID);
    stoc->FieldByName("STOC").SetAsFloat(0);
    stoc->Post();
  }
  // The row is written only when the value differs. Comparing in thousandths keeps tiny
  // floating-point differences from causing an update: 0.1 + 0.2 and 0.3 both become 300.
  if (toThousandths(stoc->FieldByName("STOC")) != stock) {
    stoc->Edit();
    stoc->FieldByName("STOC").SetAsFloat(static_cast<double>(stock) / 1000.0);
    stoc->Post();
  }
  return true;
}

void RecomputeLactatieDetails(TIB_Transaction& aTransaction, int aIDLactatie) {
  // Ids below 1 stand for "no lactation" and skip the database call, so callers need not test for
  // it.
  if (aIDLactatie < 1) return;
  auto query = CreateQuery(aTransaction);
  query->SQL().SetText("EXECUTE PROCEDURE RECOMPUTELACTATIEDETAILS(:AIDLACTATIE)");
  query->ParamByName("AIDLACTATIE").SetAsInteger(aIDLactatie);
  query->ExecSQL();
}

// The result is true both after the procedure ran and when the id was below 1. It does not tell
// whether anything was recomputed; a database error leaves as an exception.
bool RecomputeCantariri(TIB_Transaction& aTransaction, int aIDAnimal) {
  if (aIDAnimal >= 1) {
    auto query = CreateQuery(aTransaction);
    query->SQL().SetText("EXECUTE PROCEDURE RECOMPUTECANTARIRI(:AIDANIMAL)");
    query->ParamByName("AIDANIMAL").SetAsInteger(aIDAnimal);
    query->ExecSQL();
  }
  return true;
}

}  // namespace bovaris
