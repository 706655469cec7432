/*
 * Ranks lactations by the milk, fat and protein they had reached at a chosen day. Compute selects
 * the lactations, reads the controls on either side of the day, lets LactationAtDay work out the
 * values and stores them in TEMP_TABLE as rows of kind 20 for the current operator. It returns the
 * choices as TRaportCustomData, from which the report builds its title, criteria, row limit and
 * order. Compute therefore has to finish before the report's Setup, which reads the same
 * operator's rows back joined with animals and lactations. A later Compute by that operator
 * replaces the rows.
 */
#include "desktop/reports/top_lactations.h"

#include <algorithm>

#include "core/database/ib_obj_components.h"
#include "core/settings/core_info.h"
#include "core/text/types.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/reports/report_environment.h"
#include "desktop/reports/report_form.h"

namespace bovaris {

// Starts from the cumulative values of the earlier control and, when that is not on the day
// itself, adds the missing days at the later control's daily rate. The caller must pass controls
// of one lactation, the earlier at or before aDay and the later after it; neither is checked here.
std::optional<TLactationAtDay> LactationAtDay(int aDay, const std::optional<TLactationControl>& aBefore,
                                              const std::optional<TLactationControl>& aAfter) {
  if (!aBefore) return std::nullopt;
  // The ten-day limit applies only when no later control exists. With one, a gap of any length is
  // bridged.
  if (!aAfter && aBefore->daysElapsedPartial + 10 < aDay) return std::nullopt;
  TLactationAtDay v;
  v.milk = aBefore->milkPartial;
  v.protein = aBefore->proteinPartial;
  v.fat = aBefore->fatPartial;
  // The stored averages remain the result when the control is on the day or when the total milk is
  // zero.
  v.proteinPercent = aBefore->proteinPercentAverage;
  v.fatPercent = aBefore->fatPercentAverage;
  if (aBefore->daysElapsedPartial != aDay) {
    // From a control on day 92 to day 100, d is 8; at 30 a day from the later control, 240 is
    // added to the milk.
    const double d = aDay - aBefore->daysElapsedPartial;
    // Without a later control nothing is added, yet the percentages below are still derived from
    // the cumulative quantities.
    const double q = aAfter ? aAfter->dailyMilk : 0;
    v.milk += d * q;
    if (aAfter) {
      // The percentage applies to the added milk only: 3.2 % of 240 adds 7.68 of protein.
      v.protein += aAfter->proteinPercent * d * q / 100;
      v.fat += aAfter->fatPercent * d * q / 100;
    }
    // Guards the division; zero milk keeps the averages copied above.
    if (v.milk != 0) {
      v.proteinPercent = v.protein * 100 / v.milk;
      v.fatPercent = v.fat * 100 / v.milk;
    }
  }
  return v;
}

// The positions must match the columns in OrderClause one by one, because cbOrderBy is a position
// used for both. Moving an entry here alone would print one order and sort by another.
const std::vector<std::string>& TTopLactatiiModel::OrderItems() {
  static const std::vector<std::string> items = {
      "Cantitate Lapte (descrescator)",   "Cantitate Lapte (crescator)",   "Cantitate Grasime (descrescator)",
      "Cantitate Grasime (crescator)",    "Procent Grasime (descrescator)", "Procent Grasime (crescator)",
      "Cantitate Proteine (descrescator)", "Cantitate Proteine (crescator)", "Procent Proteine (descrescator)",
      "Procent Proteine (crescator)"};
  return items;
}

TTopLactatiiModel::TTopLactatiiModel() : lists(TOptionsDialogKind::Options) {}

void TTopLactatiiModel::Setup(TIB_Transaction* aRead) { lists.Setup(97, aRead); }

// Packs the choices for the report. The limit and the lactation number become 0 when their option
// is off, and the report reads 0 as no restriction, so the values left in the edit fields do no
// harm.
TRaportCustomData TTopLactatiiModel::CustomData() const {
  TRaportCustomData d;
  d.ValueInteger1 = edZiuaLactatiei;
  d.ValueInteger2 = rgFilterResult == 1 ? edTopLines : 0;
  d.ValueInteger3 = cbOrderBy;
  d.ValueInteger4 = rgLactatieNumber == 1 ? edNrLactatie : 0;
  d.ValueBoolean1 = ckExcludeInactive;
  return d;
}

namespace {
// The control the query finds (opened and closed here) and its ID.
std::optional<TLactationControl> ReadControl(TIB_Query& q, int* aID = nullptr) {
  q.Open();
  std::optional<TLactationControl> c;
  // No matching control gives an empty result and leaves aID untouched, so the caller has to
  // preset it.
  if (!q.Eof()) {
    c = TLactationControl{};
    c->daysElapsedPartial = q.FieldByName("DAYSELAPSEDPARTIAL").AsInteger();
    c->milkPartial = q.FieldByName("CANTITATELAPTEPARTIAL").AsFloat();
    c->proteinPartial = q.FieldByName("CANTITATEPROTEINEPARTIAL").AsFloat();
    c->fatPartial = q.FieldByName("CANTITATEGRASIMEPARTIAL").AsFloat();
    c->proteinPercentAverage = q.FieldByName("PROCENTPROTEINEMEDIU").AsFloat();
    c->fatPercentAverage = q.FieldByName("PROCENTGRASIMEMEDIU").AsFloat();
    c->dailyMilk = q.FieldByName("CANTITATE").AsFloat();
    c->proteinPercent = q.FieldByName("PROCENTPROTEINE").AsFloat();
    c->fatPercent = q.FieldByName("PROCENTGRASIME").AsFloat();
    if (aID) *aID = q.FieldByName("ID").AsInteger();
  }
  // Closing lets the same query be opened again with the next lactation's parameters.
  q.Close();
  return c;
}
}  // namespace

// Deleting the old rows and writing the new ones share one transaction: if a step fails, the
// operator's previous rows remain and the exception goes on to the caller.
TRaportCustomData TTopLactatiiModel::Compute(const std::function<void(int, int)>& aStep) {
  TdmMain& data = ReportData();
  const int op = ReportEnvironment().idOperator();
  TIB_Transaction tr(&data.dbSource());
  tr.StartTransaction();
  // Each query is tied to the same connection and transaction. The queries made here belong to the
  // try block, so after an exception they are destroyed before the rollback runs.
  auto query = [&](const std::string& aSQL) {
    auto q = std::make_unique<TIB_Query>();
    q->SetIB_Connection(&data.dbSource());
    q->SetIB_Transaction(&tr);
    q->SQL().SetText(aSQL);
    return q;
  };
  try {
    // Limited to this operator and kind 20, so the rows of other operators and other reports stay.
    auto clear = query("DELETE FROM TEMP_TABLE WHERE IDOPERATOR = :AIDOPERATOR AND TYPEOF = 20");
    clear->ParamByName("AIDOPERATOR").SetAsInteger(op);
    clear->ExecSQL();
    std::string sql =
        "SELECT A.ID AS IDANIMAL, L.ID AS IDLACTATIE\nFROM ANIMALE A\nJOIN LACTATIE L ON L.IDANIMAL = A.ID\n"
        "JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR\n"
        "JOIN GETIDPROPRIETARBYIMPUT(:ATYPEOF, :AIDMASTER, :ASTRIMPUT, :AISSHOWINACTIVE) GPI ON GPI.IDPROPRIETAR = P.ID\n"
        "LEFT JOIN CLASIFICARE C1 ON C1.ID = P.IDCLASIFICARE1\nLEFT JOIN CLASIFICARE C2 ON C2.ID = P.IDCLASIFICARE2\n"
        "LEFT JOIN CLASIFICARE C3 ON C3.ID = P.IDCLASIFICARE3\nWHERE A.ID IS NOT NULL\n";
    if (ckExcludeInactive) sql += "AND A.DATASTERGERE IS NULL\n";
    // The parameter appears twice to make -1 mean any number. With 2, the second half is false and
    // NRLACTATIE has to be 2; with -1, it is true for each row.
    sql += "AND ((L.NRLACTATIE = :NRLACTATIE) or (-1 = :NRLACTATIE))";
    auto rows = query(sql);
    TRaportBovarisRecord sel;
    lists.FillRaportSettings(sel);
    std::string list = sel.ClasificareString;
    // For this type the list is passed with a space after each comma: 12,15 becomes 12, 15.
    if (sel.TypeOfRaport == 1) {
      std::string spaced;
      for (char ch : list) spaced += ch == ',' ? std::string(", ") : std::string(1, ch);
      list = spaced;
    }
    rows->ParamByName("ATYPEOF").SetAsInteger(sel.TypeOfRaport);
    rows->ParamByName("AIDMASTER").SetAsInteger(sel.IDMaster);
    rows->ParamByName("ASTRIMPUT").SetAsString(list);
    rows->ParamByName("AISSHOWINACTIVE").SetAsInteger(0);
    rows->ParamByName("NRLACTATIE").SetAsInteger(rgLactatieNumber == 1 ? edNrLactatie : -1);
    rows->Open();
    const int count = rows->RecordCount();
    // The nearest control up to and including the day: descending order with FIRST 1 picks the
    // latest. A control without an elapsed day fails the comparison and is not considered.
    auto before = query(
        "SELECT FIRST 1 LD.*\nFROM LACTATIEDETAILS LD\nWHERE LD.IDLACTATIE = :IDLACTATIE\n"
        "AND LD.DAYSELAPSEDPARTIAL <= :DAYSLACTATIE\nORDER BY LD.DAYSELAPSEDPARTIAL DESC");
    // Strictly later, so a control on the day itself is found by the other query alone and never
    // serves as both.
    auto after = query(
        "SELECT FIRST 1 LD.*\nFROM LACTATIEDETAILS LD\nWHERE LD.IDLACTATIE = :IDLACTATIE\n"
        "AND LD.DAYSELAPSEDPARTIAL > :DAYSLACTATIE\nORDER BY LD.DAYSELAPSEDPARTIAL");
    auto insert = query(
        "INSERT INTO TEMP_TABLE (ID, IDOPERATOR, TYPEOF, INTEGER1, INTEGER2, INTEGER3, NUMERIC1, NUMERIC2, "
        "NUMERIC3, NUMERIC4, NUMERIC5)\nVALUES (GEN_ID(TEMP_TABLE_GEN, 1), :IDOPERATOR, 20, :INTEGER1, :INTEGER2, "
        ":INTEGER3, :NUMERIC1, :NUMERIC2, :NUMERIC3, :NUMERIC4, :NUMERIC5)");
    int position = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
      const int lactation = rows->FieldByName("IDLACTATIE").AsInteger();
      before->ParamByName("IDLACTATIE").SetAsInteger(lactation);
      before->ParamByName("DAYSLACTATIE").SetAsInteger(edZiuaLactatiei);
      // Reset for each lactation, since ReadControl leaves it alone when it finds nothing.
      int controlId = 0;
      const auto b = ReadControl(*before, &controlId);
      after->ParamByName("IDLACTATIE").SetAsInteger(lactation);
      after->ParamByName("DAYSLACTATIE").SetAsInteger(edZiuaLactatiei);
      const auto a = ReadControl(*after);
      // A lactation without a value gets no row but still counts as a step below, so the progress
      // can reach the total.
      if (const auto v = LactationAtDay(edZiuaLactatiei, b, a)) {
        insert->ParamByName("IDOPERATOR").SetAsInteger(op);
        insert->ParamByName("INTEGER1").SetAsInteger(rows->FieldByName("IDANIMAL").AsInteger());
        insert->ParamByName("INTEGER2").SetAsInteger(lactation);
        insert->ParamByName("INTEGER3").SetAsInteger(controlId);
        // These positions are a contract with OrderClause and the report's query: 1 milk, 2
        // protein, 3 fat, 4 protein percentage, 5 fat percentage.
        insert->ParamByName("NUMERIC1").SetAsFloat(v->milk);
        insert->ParamByName("NUMERIC2").SetAsFloat(v->protein);
        insert->ParamByName("NUMERIC3").SetAsFloat(v->fat);
        insert->ParamByName("NUMERIC4").SetAsFloat(v->proteinPercent);
        insert->ParamByName("NUMERIC5").SetAsFloat(v->fatPercent);
        insert->ExecSQL();
      }
      if (aStep) aStep(++position, count);
    }
    rows->Close();
    // Other transactions can see the rows only from here on.
    tr.Commit();
  } catch (...) {
    // A failed commit may have ended the transaction already, so its state is tested first.
    if (tr.Active()) tr.Rollback();
    throw;
  }
  return CustomData();
}

// ---- The report ------------------------------------------------------------------

std::string TRaportTopLactatii::OrderClause(int aIndex) {
  // The list goes milk, fat, fat percentage, protein, protein percentage, hence the column numbers
  // 1, 3, 5, 2, 4.
  static const char* const cols[] = {"NUMERIC1 DESC", "NUMERIC1 ASC", "NUMERIC3 DESC", "NUMERIC3 ASC",
                                     "NUMERIC5 DESC", "NUMERIC5 ASC", "NUMERIC2 DESC", "NUMERIC2 ASC",
                                     "NUMERIC4 DESC", "NUMERIC4 ASC"};
  // An empty clause leaves the query valid but unsorted, so a row limit would then keep arbitrary
  // rows.
  if (aIndex < 0 || aIndex > 9) return "";
  return std::string("ORDER BY T.") + cols[aIndex];
}

std::string TRaportTopLactatii::OrderText(int aIndex) {
  // Tested before the cast, which would turn -1 into a huge position.
  if (aIndex < 0 || aIndex > 9) return "";
  return TTopLactatiiModel::OrderItems()[static_cast<size_t>(aIndex)];
}

// Lays out the bands once. What varies is read through functions at print time, so Setup can be
// called again with other data without rebuilding the layout.
TRaportTopLactatii::TRaportTopLactatii() {
  const double w = Width();
  const TReportFont s{"Tahoma", 8, false, false}, b{"Tahoma", 8, true, false};
  qrbTitle->height = 32;
  qrbTitle->AddLabel("crit", 0, 11, 60, 4, "Criterii de selectie aplicate:", b);
  qrbTitle->AddField("qrlNumarLactatie", 5, 15, 90, 4, [this] { return qrlNumarLactatie; }, s);
  qrbTitle->AddField("qrlAnimaleActive", 5, 19, 90, 4, [this] { return qrlAnimaleActive; }, s);
  qrbTitle->AddField("qrlResultLines", 100, 15, 90, 4, [this] { return qrlResultLines; }, s);
  qrbTitle->AddField("qrlOrderRaport", 100, 19, 90, 4, [this] { return qrlOrderRaport; }, s);
  // Turns the choices into the four criteria texts, which the fields above read from the members.
  // It uses the same data as Setup, so the printed criteria match the query.
  qrbTitle->beforePrint = [this] {
    const TRaportCustomData& d = internalCustomData;
    qrlNumarLactatie = d.ValueInteger4 == 0 ? "Oricare lactatie."
                                            : FormatMsg("Doar lactatiile cu numarul %D.", {std::to_string(d.ValueInteger4)});
    qrlAnimaleActive = d.ValueBoolean1 ? "Doar animalele active la data raportului." : "Toate animalele.";
    qrlResultLines = d.ValueInteger2 == 0 ? "Toate rezultatele."
                                          : FormatMsg("Doar primele %D rezultate.", {std::to_string(d.ValueInteger2)});
    qrlOrderRaport = OrderText(d.ValueInteger3);
    return true;
  };
  TReportBand* h = report.AddChild(qrbTitle, "qrcbHeader", 9);
  struct Col {
    const char* top;
    const char* bottom;
    double left, width;
    TTextAlign align;
  };
  // One unit separates neighbouring columns: Numele covers 10 to 36 and Matricol starts at 37. The
  // detail fields below repeat each left edge and width, so a change has to be made in both
  // places.
  static const Col cols[] = {{"Nr Crt", "", 0, 9, TTextAlign::Left},           {"Numele", "", 10, 26, TTextAlign::Left},
                             {"Matricol", "", 37, 26, TTextAlign::Left},        {"Numar", "lactatie", 64, 11, TTextAlign::Left},
                             {"Tip", "", 76, 8, TTextAlign::Left},              {"Data incep.", "lactatie", 85, 18, TTextAlign::Left},
                             {"Cantitate Lapte", "", 104, 22, TTextAlign::Right}, {"Procent Grasime", "", 127, 14, TTextAlign::Right},
                             {"Grasime", "", 142, 14, TTextAlign::Right},        {"Procent Proteine", "", 157, 16, TTextAlign::Right},
                             {"Proteine", "", 174, 16, TTextAlign::Right}};
  for (const Col& c : cols) {
    // The function keeps its own copy of the heading, as it runs long after the loop variable is
    // gone.
    h->AddMemo(c.top, c.left, 0.5, c.width, 4, [t = std::string(c.top)] { return t; }, b).align = c.align;
    if (*c.bottom) h->AddLabel(c.bottom, c.left, 4.5, c.width, 4, c.bottom, b, c.align);
  }
  h->AddRule(0, 8.5, w);
  // Makes the text function of a numeric column. Only the pointers to the field name and unit are
  // kept, so both must be literals or live as long as the report.
  auto num = [this](const char* f, const char* unit) {
    return [this, f, unit] { return FormatFloat("#,###,##0.00", FieldFloat(f)) + " " + unit; };
  };
  qrbDetails->AddField("nr", 0, 0.5, 9, 4, [this] { return std::to_string(report.DetailNumber()); }, s);
  // A 14-character tag fits its column; longer names and tags wrap and the band grows.
  qrbDetails->AddMemo("NUME", 10, 0.5, 26, 4, [this] { return Field("NUME"); }, b);
  qrbDetails->AddMemo("MATRICOL", 37, 0.5, 26, 4, [this] { return Field("MATRICOL"); }, s);
  qrbDetails->AddField("NRLACTATIE", 64, 0.5, 11, 4, [this] { return Field("NRLACTATIE"); }, s);
  // Master event 11 prints [Av], 13 prints [F]; other values leave the column blank.
  qrbDetails->AddField("TypeOfEventString", 76, 0.5, 8, 4, [this] {
    const int t = FieldInt("TYPEOFMASTEREVENT");
    return std::string(t == 11 ? "[Av]" : t == 13 ? "[F]" : "");
  }, s);
  qrbDetails->AddField("DATALACTATIE", 85, 0.5, 18, 4, [this] { return ReportDate(FieldDate("DATALACTATIE")); }, s);
  qrbDetails->AddField("LAPTE", 104, 0.5, 22, 4, num("LAPTE", "Kg"), s, TTextAlign::Right);
  qrbDetails->AddField("PROCENTGRASIME", 127, 0.5, 14, 4, num("PROCENTGRASIME", "%"), s, TTextAlign::Right);
  qrbDetails->AddField("CANTITATEGRASIME", 142, 0.5, 14, 4, num("CANTITATEGRASIME", "Kg"), s, TTextAlign::Right);
  qrbDetails->AddField("PROCENTPROTEINE", 157, 0.5, 16, 4, num("PROCENTPROTEINE", "%"), s, TTextAlign::Right);
  qrbDetails->AddField("CANTITATEPROTEINE", 174, 0.5, 16, 4, num("CANTITATEPROTEINE", "Kg"), s, TTextAlign::Right);
}

// Needs internalCustomData filled beforehand. It can be repeated: title and query are built anew
// on each call.
void TRaportTopLactatii::Setup() {
  Bind();
  const TRaportCustomData& d = internalCustomData;
  ReportTitle = FormatMsg("Top Lactatii la %D zile", {std::to_string(d.ValueInteger1)});
  // Firebird applies FIRST after the sorting, so the limit keeps the top rows of the chosen order.
  const std::string first = d.ValueInteger2 > 0 ? "SELECT FIRST " + std::to_string(d.ValueInteger2) : "SELECT";
  // The work rows lead and the joins are outer ones, so a ranked row is kept even if its animal or
  // lactation is gone. The aliases are the names the detail fields ask for.
  MainSQL = first +
            "\n      A.ID AS IDANIMAL, A.NUME, A.MATRICOL, A.COD_ANIMAL\n"
            "      , L.ID AS IDLACTATIE, L.NRLACTATIE, L.DATALACTATIE, L.TYPEOFMASTEREVENT\n"
            "      , T.NUMERIC1 AS LAPTE, T.NUMERIC2 AS CANTITATEPROTEINE, T.NUMERIC3 AS CANTITATEGRASIME, "
            "T.NUMERIC4 AS PROCENTPROTEINE, T.NUMERIC5 AS PROCENTGRASIME\n"
            "FROM TEMP_TABLE T\nLEFT JOIN ANIMALE A ON A.ID = T.INTEGER1\nLEFT JOIN LACTATIE L ON L.ID = T.INTEGER2\n"
            "WHERE T.TYPEOF = 20\nAND T.IDOPERATOR = " +
            std::to_string(ReportEnvironment().idOperator()) + "\n\n\n" + OrderClause(d.ValueInteger3);
  qMain.SQL().SetText(MainSQL);
  OpenMain();
}

}  // namespace bovaris
