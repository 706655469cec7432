// Report helpers: the detail line of a report row, the grouping of a report,
// the lot condition of a report's statement and the current-events work rows.
#include <cctype>
#include <unordered_set>
#include "core/database/name_matching.h"

#include "core/database/ib_obj_components.h"
#include "core/settings/core_info.h"
#include "desktop/herd_data/exchange/herd_reports.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/lookups/sql_names.h"
#include "desktop/herd_data/lookups/text_helpers.h"

namespace bovaris {

namespace {

struct TDetailKeyword {
  const char* keyword;
  const char* column;
};

// Keywords of a detail-line template and the report-row columns they stand for.
const TDetailKeyword kDetailKeywords[] = {{"P_NUME", "PROPRIETAR"},
                                          {"P_COD", "CODEXPLOATATIE"},
                                          {"P_TELEFON", "P_TELEFON"},
                                          {"O_NUME", "O_NUME"},
                                          {"O_PRENUME", "O_PRENUME"},
                                          {"O_TELEFON", "O_TELEFON"},
                                          {"O_COD", "O_COD"},
                                          {"1_DENUMIRE", "CLASIFICARE1"},
                                          {"2_DENUMIRE", "CLASIFICARE2"},
                                          {"3_DENUMIRE", "CLASIFICARE3"}};

// A table alias that goes into SQL text: a plain identifier only.
std::string CheckedAlias(const std::string& aAlias) {
  // The alias must start with a letter and hold 1 to 31 characters: "A1" passes, while "", "1A"
  // and "A.B" throw. The casts to unsigned char are needed because the character tests are
  // undefined for negative values.
  bool ok = !aAlias.empty() && aAlias.size() <= 31 && std::isalpha(static_cast<unsigned char>(aAlias[0]));
  for (char c : aAlias) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (!ok) throw ESqlNameNotAllowed("Table alias not allowed: \"" + aAlias + "\"");
  return aAlias;
}

// The statement of one kind of due event, with the flag that enables it.
struct TEventSource {
  int kind;
  // Pointer to the record's switch for this kind, so one lookup in the table yields both the
  // statement and the test that enables it.
  bool TRaportBovarisRecord::*flag;
  const char* source;  // "%D" placeholders filled per kind
};

// Each statement names its procedure's result XX, which the join added later relies on. Only kinds
// 14 and 16 hold placeholders; a new kind with placeholders also needs its own FormatMsg call in
// FillTempTableEvenimenteCurente.
const TEventSource kEventSources[] = {
    {13, &TRaportBovarisRecord::IsFatari,
     "SELECT * FROM RAP_FATARI(:ATYPEOF, :AIDMASTER, :ASTRIMPUT, 0, 0, :ADATABEGIN, :ADATAEND) XX"},
    {14, &TRaportBovarisRecord::IsIntarcareVaca,
     "SELECT * FROM RAP_INTARCARI(:ATYPEOF, :AIDMASTER, :ASTRIMPUT, %D, %D, :ADATABEGIN, :ADATAEND) XX"},
    {15, &TRaportBovarisRecord::IsInsamantari,
     "SELECT * FROM RAP_DCSI(:ATYPEOF, :AIDMASTER, :ASTRIMPUT, 0, :ADATABEGIN, :ADATAEND) XX"},
    {16, &TRaportBovarisRecord::IsControlGestatie,
     "SELECT * FROM RAP_CONTROLGESTATIE(:ATYPEOF, :AIDMASTER, :ASTRIMPUT, 0, %D, :ADATABEGIN, :ADATAEND) XX"},
    {17, &TRaportBovarisRecord::IsIntroducereMaternitate,
     "SELECT * FROM RAP_INTRODUCERE_MATERNITATE(:ATYPEOF, :AIDMASTER, :ASTRIMPUT, 0, :ADATABEGIN, :ADATAEND) "
     "XX"},
    {26, &TRaportBovarisRecord::IsRapeluri,
     "SELECT * FROM GETEVENTS_RAPEL(:ATYPEOF, :AIDMASTER, :ASTRIMPUT, :ADATABEGIN, :ADATAEND) XX"},
    {27, &TRaportBovarisRecord::IsIntarcareVitel,
     "SELECT * FROM RAP_INTARCARI_VITEL(:ATYPEOF, :AIDMASTER, :ASTRIMPUT, 0, :ADATABEGIN, :ADATAEND) XX"},
};

// The booster's treatment text of a GETEVENTS_RAPEL row.
std::string RapelText(TIB_Query& aRow) {
  // Without a linked treatment row the text stays empty.
  if (aRow.FieldByName("IDAATD").AsInteger() < 1) return "";
  const std::string unitate = aRow.FieldByName("UNITATE").AsString();
  // No unit means there is no dose to compose, so the treatment's own text is used.
  if (unitate.empty()) return aRow.FieldByName("TRATAMENT").AsString();
  const std::string cantitate = FormatNumber2(aRow.FieldByName("CANTITATE").AsFloat());
  const std::string medicament = aRow.FieldByName("MEDICAMENT").AsString();
  const std::string mod = aRow.FieldByName("MODADMINISTRARE").AsString();
  const double procent = aRow.FieldByName("PROCENTSOLUTIE").AsFloat();
  // Quantity 10, unit ml, medicine X and mode im give "10 x (ml) x X (im)"; a concentration of 5
  // adds ", Solutie 5 %". The percent sign travels as an argument because it starts a placeholder
  // in the format text.
  if (procent > 0)
    return FormatMsg("%S x (%S) x %S (%S), Solutie %S %S",
                     {cantitate, unitate, medicament, mod, FormatNumber2(procent), "%"});
  return FormatMsg("%S x (%S) x %S (%S)", {cantitate, unitate, medicament, mod});
}

}  // namespace

void ReplaceFieldInText(std::string& aText, TNativeDataSet& aDataSet, const std::string& aFieldName,
                        const std::string& aKeyword) {
  TField* field = aDataSet.FindField(aFieldName);
  // A column absent from the data set counts as empty text, so its keyword disappears from the
  // line instead of being printed.
  aText = ReplaceTextCI(aText, aKeyword, field != nullptr ? field->AsString() : std::string());
}

std::string GetDetaliiRaportString(TNativeDataSet& aDataSet, const TRaportBovarisRecord& aRecord) {
  std::string text = aRecord.DetaliiRaportKeywords;
  // Replacements run one after another on the same text, in table order. Trimming comes last,
  // since only then is it known which values turned out empty.
  for (const auto& k : kDetailKeywords) ReplaceFieldInText(text, aDataSet, k.column, k.keyword);
  return TrimSeparators(text);
}

std::string GetProprietarFullString(TNativeDataSet& aDataSet, const TRaportBovarisRecord& aRecord) {
  return GetDetaliiRaportString(aDataSet, aRecord);
}

void SetRaportCalculatedFields(const TRaportBovarisRecord& aRecord, TNativeDataSet& aDataSet) {
  // Both fields are optional: a data set that lacks one is left as it is, so reports with
  // different columns can share this routine.
  if (TField* field = aDataSet.FindField("DetaliiRaport"))
    field->SetAsString(GetDetaliiRaportString(aDataSet, aRecord));
  if (TField* field = aDataSet.FindField("PROPRIETARFULL"))
    field->SetAsString(GetProprietarFullString(aDataSet, aRecord));
}

void SetupRaportGroup(const TRaportBovarisRecord& aRecord, IReportGroupBand& aGroupBand,
                      IReportDataText& aDataText, IReportLabel& aLabel) {
  // Type 0 groups by owner. Other types group by the chosen classification level: level 2 gives
  // "qMain.IDCLASIFICARE2" and the field "CLASIFICARE2". With a level outside 1 to 3 the band and
  // the field keep their previous settings, while the label is still updated.
  if (aRecord.TypeOfRaport == 0) {
    aGroupBand.SetExpression("qMain.IDPROPRIETAR");
    aDataText.SetDataField("PROPRIETARFULL");
  } else if (aRecord.IDCLASIFICARE >= 1 && aRecord.IDCLASIFICARE <= 3) {
    const std::string n = std::to_string(aRecord.IDCLASIFICARE);
    aGroupBand.SetExpression("qMain.IDCLASIFICARE" + n);
    aDataText.SetDataField("CLASIFICARE" + n);
  }
  aLabel.SetCaption(aRecord.groupHeaderString);
  // Read after the caption is set, so a label whose width follows its text is measured with the
  // new one. A label at 20 with width 80 puts the data text at 110.
  aDataText.SetLeft(aLabel.Left() + aLabel.Width() + 10);
}

std::string AddLotFilterSQL(const TRaportBovarisRecord& aRecord, const TTextLines& aStatement,
                            const std::string& aAlias) {
  // The condition joins an existing WHERE clause with AND or opens a new one. The search is
  // case-sensitive, so the statement must spell WHERE in capitals.
  const std::string keyword = aStatement.Text().find("WHERE") == std::string::npos ? "WHERE" : "AND";
  // With all lots wanted the result is empty and the statement gains no lot parameter, so the
  // caller has to bind one only when a condition was returned.
  if (aRecord.isAllLot) return "";
  const std::string alias = CheckedAlias(aAlias);
  // The value may be longer than the LOT column: typed as a wider text it
  // simply matches nothing instead of failing the statement.
  const std::string match =
      SqlFoldedUpper(alias + ".LOT") + " = " + SqlFoldedUpperParam(kLotFilterParam, 100);
  // The lot itself never enters the SQL text, only its parameter does. A blank lot asks for
  // animals without one, which may be stored as empty text or as NULL, hence the second form with
  // OR; its outer brackets keep the OR from loosening the conditions before it.
  if (!Trim(aRecord.LOT).empty()) return keyword + " " + match;
  return keyword + " ((" + match + ") OR (" + alias + ".LOT IS NULL))";
}

int FillTempTableEvenimenteCurente(TIB_Transaction& aReadTransaction, const TRaportBovarisRecord& aRecord,
                                   TIB_Transaction& aWriteTransaction, int aIDOperator, int aKind,
                                   int aReportKind) {
  // Works in three steps: pick the statement of the kind, read the animals already listed, then
  // copy the due rows that pass the day filter. Due events are read on one transaction, while the
  // list is read and written on the other, so rows added by an earlier call on the same write
  // transaction are seen here.
  const TEventSource* source = nullptr;
  for (const auto& s : kEventSources)
    if (s.kind == aKind) source = &s;
  if (source == nullptr)
    RaiseError(FormatMsg("FillTempTableEvenimenteCurente: tipul de eveniment %D nu este cunoscut!",
                         {std::to_string(aKind)}));
  // A kind switched off in the record returns before any query is created; an unknown kind has
  // already raised an error.
  if (!(aRecord.*(source->flag))) return 0;

  std::string statement = source->source;
  // The placeholders are filled in the order of the procedure's arguments: for kind 14 the
  // interval switch comes first, then the VG switch.
  if (aKind == 14)
    statement = FormatMsg(
        statement, {std::to_string(aRecord.isShowOnlyInterval), std::to_string(aRecord.isShowIntarcari_VG)});
  else if (aKind == 16)
    statement = FormatMsg(statement, {aRecord.isExcludeReforma ? "1" : "0"});

  auto rows = CreateQuery(aReadTransaction);
  rows->SQL().Add(statement);
  // An inner join, so events whose owner is missing from PROPRIETARI drop out.
  rows->SQL().Add("JOIN PROPRIETARI P ON P.ID = XX.IDPROPRIETAR");
  rows->SQL().Add("WHERE IDANIMAL IS NOT NULL");
  rows->SQL().Add("ORDER BY IDANIMAL");
  rows->ParamByName("ATYPEOF").SetAsInteger(aRecord.TypeOfRaport);
  rows->ParamByName("AIDMASTER").SetAsInteger(aRecord.IDMaster);
  rows->ParamByName("ASTRIMPUT").SetAsString(aRecord.ClasificareString);
  // Kind 16 passes the end of the period as both bounds; the day filter below then decides which
  // checks are kept.
  rows->ParamByName("ADATABEGIN").SetAsDateTime(aKind == 16 ? aRecord.DataEnd : aRecord.DataBegin);
  rows->ParamByName("ADATAEND").SetAsDateTime(aRecord.DataEnd);

  // An animal is listed once per operator and report, under the first kind
  // that finds it; rows of other operators or reports are not looked at. The
  // animals already listed are read once; the new ones are added as they go.
  std::unordered_set<int> listed;
  {
    auto temp = CreateQuery(aWriteTransaction);
    temp->SQL().Add("SELECT INTEGER2 FROM TEMP_TABLE");
    temp->SQL().Add("WHERE IDOPERATOR = :AIDOPERATOR AND TYPEOF = :ATYPEOF AND INTEGER2 IS NOT NULL");
    temp->ParamByName("AIDOPERATOR").SetAsInteger(aIDOperator);
    temp->ParamByName("ATYPEOF").SetAsInteger(aReportKind);
    // INTEGER2 holds the animal's ID, as the insert below writes it. The two must stay in step, or
    // the duplicate check stops working.
    for (temp->Open(); !temp->Eof(); temp->Next()) listed.insert(temp->FieldByName("INTEGER2").AsInteger());
  }
  auto insert = CreateQuery(aWriteTransaction);
  insert->SQL().Add(
      "INSERT INTO TEMP_TABLE (ID, IDOPERATOR, TYPEOF, TIMESTAMP1, INTEGER1, INTEGER2, INTEGER3,");
  insert->SQL().Add(
      "  INTEGER4, STRINGSHORT1, STRINGSHORT2, STRINGSHORT3, STRINGSHORT4, STRINGSHORT5, STRINGLONG1)");
  insert->SQL().Add("VALUES (0, :IDOPERATOR, :TYPEOF, :TIMESTAMP1, :INTEGER1, :INTEGER2, :INTEGER3,");
  insert->SQL().Add(
      "  :INTEGER4, :STRINGSHORT1, :STRINGSHORT2, :STRINGSHORT3, :STRINGSHORT4, :STRINGSHORT5, "
      ":STRINGLONG1)");

  // Whole days are compared, so the time of day in the period's bounds does not matter: a begin of
  // 10 May 14:30 counts as 10 May.
  const TDateTime dayBegin = DateOf(aRecord.DataBegin);
  const TDateTime dayEnd = DateOf(aRecord.DataEnd);
  int count = 0;
  for (rows->Open(); !rows->Eof(); rows->Next()) {
    const auto day = [&](const char* aField) { return DateOf(rows->FieldByName(aField).AsDateTime()); };
    bool kept = true;
    // For a period of 10 to 20 May, kind 15 keeps intervals beginning on 10 to 20 May, both ends
    // included. Kind 16 keeps checks due up to 20 May, overdue ones too. Kind 27 keeps only those
    // planned by 10 May. The remaining kinds rely on their procedure's own selection.
    if (aKind == 15) {
      const TDateTime begin = day("INTERVALBEGIN");
      kept = begin >= dayBegin && begin <= dayEnd;
    } else if (aKind == 16) {
      kept = day("DATAVERIFICARE") <= dayEnd;
    } else if (aKind == 27) {
      kept = day("INTARCARE_PLANIFICAT") <= dayBegin;
    }
    if (!kept) continue;

    const int idAnimal = rows->FieldByName("IDANIMAL").AsInteger();
    // Tested after the day filter, so a row that was filtered out does not stop a later row of the
    // same animal from being listed.
    if (listed.count(idAnimal) != 0) continue;

    TDateTime eventDate = 0;
    std::string details;
    switch (aKind) {
      case 13: {
        // As for the other kinds: a calving already due shows the period's first
        // day, a later one its own predicted day.
        const TDateTime previzibil = day("FATARE_PREVIZIBIL");
        eventDate = previzibil > dayBegin ? previzibil : dayBegin;
        break;
      }
      case 14:
        // Kinds 14, 15, 17 and 26 take the date from the row unchanged, so it may lie before the
        // period.
        eventDate = rows->FieldByName("INTARCARE_PLANIFICAT").AsDateTime();
        break;
      case 15:
        eventDate = rows->FieldByName("INTERVALBEGIN").AsDateTime();
        details = rows->FieldByName("ANIMAL_TAURI_ASOCIATI").AsString();
        break;
      case 16: {
        const TDateTime verificare = day("DATAVERIFICARE");
        // An overdue check moves to the first day of the period: with a begin of 10 May, 3 May
        // shows as 10 May, while 15 May stays.
        eventDate = verificare <= dayBegin ? dayBegin : verificare;
        break;
      }
      case 17:
        eventDate = rows->FieldByName("MATERNITATE_PLANIFICAT").AsDateTime();
        break;
      case 26:
        eventDate = rows->FieldByName("DATAEVENT").AsDateTime();
        details = RapelText(*rows);
        break;
      default:  // 27
        // The filter kept only weanings planned by the first day, so that day stands for all of
        // them.
        eventDate = dayBegin;
        break;
    }

    insert->ParamByName("IDOPERATOR").SetAsInteger(aIDOperator);
    insert->ParamByName("TYPEOF").SetAsInteger(aReportKind);
    insert->ParamByName("TIMESTAMP1").SetAsDateTime(eventDate);
    insert->ParamByName("INTEGER1").SetAsInteger(aKind);
    insert->ParamByName("INTEGER2").SetAsInteger(idAnimal);
    insert->ParamByName("INTEGER3").SetAsInteger(rows->FieldByName("IDPROPRIETAR").AsInteger());
    // Two different values share the name TYPEOF here: the row's own goes to INTEGER4, while the
    // column TYPEOF holds the report kind that the duplicate check selects on.
    insert->ParamByName("INTEGER4").SetAsInteger(rows->FieldByName("TYPEOF").AsInteger());
    insert->ParamByName("STRINGSHORT1").SetAsString(rows->FieldByName("COD_ANIMAL").AsString());
    insert->ParamByName("STRINGSHORT2").SetAsString(rows->FieldByName("MATRICOL").AsString());
    insert->ParamByName("STRINGSHORT3").SetAsString(rows->FieldByName("NUMAR").AsString());
    insert->ParamByName("STRINGSHORT4").SetAsString(rows->FieldByName("PROPRIETAR").AsString());
    insert->ParamByName("STRINGSHORT5").SetAsString(rows->FieldByName("CODEXPLOATATIE").AsString());
    insert->ParamByName("STRINGLONG1").SetAsString(details);
    insert->ExecSQL();
    // Recorded at once, because the result can hold several rows for one animal; only the first
    // one kept is inserted.
    listed.insert(idAnimal);
    ++count;
  }
  return count;
}

}  // namespace bovaris
