// Report helpers: the detail line of a report row, the grouping, the lot
// condition and the current-events work rows in TEMP_TABLE.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/database/name_matching.h"
#include "core/settings/core_info.h"
#include "desktop/herd_data/lookups/sql_names.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/tests/herd_fixture.h"

namespace bovaris::testing {
namespace {

// Checks the report helpers from plain text up to database rows. The detail-line tests feed a
// one-row query to the formatting functions, the grouping tests pass in small fakes that keep what
// they are told, and the lot tests compare the generated condition and then run it on real
// animals. The event tests extend this fixture with a small herd, call the fill routine once per
// event kind and read TEMP_TABLE back. The order of those calls matters, because an animal already
// listed for the same operator and report type is not listed again by a later kind.
class DmMainReports : public HerdDataFixture {
 protected:
  // RDB$DATABASE holds exactly one row, so these literals become a one-record dataset without
  // touching any herd table. The cases below rely on two gaps in it: there is no P_TELEFON column,
  // and CLASIFICARE2 is NULL.
  static constexpr const char* kOwnerRow =
      "SELECT 'Ferma Unu' AS PROPRIETAR, 'RO501' AS CODEXPLOATATIE, 'Pop' AS O_NUME, 'Ion' AS O_PRENUME, "
      "'0722' AS O_TELEFON, 'A1' AS O_COD, 'Zona' AS CLASIFICARE1, NULL AS CLASIFICARE2, 'Grup' AS "
      "CLASIFICARE3 "
      "FROM RDB$DATABASE";
};

// ---- Detail lines ------------------------------------------------------------------

TEST_F(DmMainReports, DetailLineFromTheKeywordTemplate) {
  auto row = Open(kOwnerRow);
  // Keywords match in either case and are replaced by column values; the other characters stay. In
  // the second case the missing phone leaves "Ferma Unu (RO501), ", whose tail is trimmed. In the
  // fourth the leading ", " goes too, but the empty middle value keeps its separators, giving
  // "Zona, , Grup". The closing bracket in "[A1]" survives the trimming.
  const struct {
    const char* keywords;
    const char* expected;
  } cases[] = {
      {"p_nume", "Ferma Unu"},
      {"P_NUME (P_COD), P_TELEFON", "Ferma Unu (RO501)"},  // no phone column: the trailing separators go
      {"O_NUME O_PRENUME, O_TELEFON [O_COD]", "Pop Ion, 0722 [A1]"},
      {", 1_DENUMIRE, 2_DENUMIRE, 3_DENUMIRE", "Zona, , Grup"},
      {"P_NUME / p_nume", "Ferma Unu / Ferma Unu"},
      {"", ""},
  };
  // Both functions have to give the same text for one template. The streamed keywords name the
  // case when an expectation fails.
  for (const auto& c : cases) {
    TRaportBovarisRecord r;
    r.DetaliiRaportKeywords = c.keywords;
    EXPECT_EQ(GetDetaliiRaportString(row->q, r), c.expected) << c.keywords;
    EXPECT_EQ(GetProprietarFullString(row->q, r), c.expected) << c.keywords;
  }
  // The single replacement edits the text in place and trims nothing: the absent P_TELEFON becomes
  // an empty string, so two spaces remain before the slash. The third argument names the column
  // and the fourth the keyword, which is found here although the text has it in lower case.
  std::string text = "Tel: P_TELEFON / p_cod";
  ReplaceFieldInText(text, row->q, "CODEXPLOATATIE", "P_COD");
  ReplaceFieldInText(text, row->q, "P_TELEFON", "P_TELEFON");
  EXPECT_EQ(text, "Tel:  / RO501");
}

TEST_F(DmMainReports, CalculatedFieldsOfAReportRow) {
  // Built directly instead of through Open(), because the calculated fields and their handler are
  // put in place before the dataset is opened.
  auto q = std::make_unique<TModuleQuery>(*module, kOwnerRow);
  q->q.AddCalculatedField("DetaliiRaport", ftString, 160);
  q->q.AddCalculatedField("PROPRIETARFULL", ftString, 165);
  TRaportBovarisRecord r;
  r.DetaliiRaportKeywords = "P_NUME, P_COD";
  // The handler fills both fields from the one template in r, which is set before Open so that the
  // first calculated row already sees it.
  q->q.OnCalcFields = [&](TNativeDataSet& aDataSet) { SetRaportCalculatedFields(r, aDataSet); };
  q->q.Open();
  EXPECT_EQ(q->q.FieldByName("DetaliiRaport").AsString(), "Ferma Unu, RO501");
  EXPECT_EQ(q->q.FieldByName("PROPRIETARFULL").AsString(), "Ferma Unu, RO501");
  // A dataset without those fields is left alone.
  auto plain = Open(kOwnerRow);
  // No expectation follows because the call passes by not throwing; gtest reports an escaping
  // exception as a failure.
  SetRaportCalculatedFields(r, plain->q);
}

// ---- Grouping ----------------------------------------------------------------------

struct TFakeBand : IReportGroupBand {
  // The starting text tells "not called" apart from "set to an empty string", which the last
  // grouping case needs.
  std::string expression = "initial";
  void SetExpression(const std::string& a) override { expression = a; }
};
struct TFakeDataText : IReportDataText {
  std::string field = "initial";
  // A negative start shows that SetLeft was really called, since the expected position is
  // positive.
  int left = -1;
  void SetDataField(const std::string& a) override { field = a; }
  void SetLeft(int a) override { left = a; }
};
struct TFakeLabel : IReportLabel {
  std::string caption;
  void SetCaption(const std::string& a) override { caption = a; }
  // Left and width are fixed so that the expected position of the data text can be worked out: 40
  // + 75 is the label's right edge at 115, and the text starts 10 further on, at 125.
  int Left() const override { return 40; }
  int Width() const override { return 75; }
};

TEST(DmMainReportGroup, GroupByOwnerOrByClassification) {
  // With type 0 the classification id is ignored, which is why the first case passes 2 and still
  // groups by owner. With type 1 the ids 1 to 3 choose the matching column. Id 4 has no column, so
  // the band and the data field keep their initial values.
  const struct {
    int typeOf, idClasificare;
    const char* expression;
    const char* field;
  } cases[] = {
      {0, 2, "qMain.IDPROPRIETAR", "PROPRIETARFULL"},
      {1, 1, "qMain.IDCLASIFICARE1", "CLASIFICARE1"},
      {1, 2, "qMain.IDCLASIFICARE2", "CLASIFICARE2"},
      {1, 3, "qMain.IDCLASIFICARE3", "CLASIFICARE3"},
      {1, 4, "initial", "initial"},
  };
  for (const auto& c : cases) {
    TRaportBovarisRecord r;
    r.TypeOfRaport = c.typeOf;
    r.IDCLASIFICARE = c.idClasificare;
    r.groupHeaderString = "Zona";
    TFakeBand band;
    TFakeDataText text;
    TFakeLabel label;
    SetupRaportGroup(r, band, text, label);
    EXPECT_EQ(band.expression, c.expression);
    EXPECT_EQ(text.field, c.field);
    // The caption and the position are set in each case, including the one where no grouping is
    // chosen.
    EXPECT_EQ(label.caption, "Zona");
    EXPECT_EQ(text.left, 125);
  }
}

// ---- Lot condition -----------------------------------------------------------------

TEST(DmMainReportLot, ConditionByLotChoice) {
  // The helper looks at the statement's existing lines to decide how its condition is joined on:
  // WHERE when the statement has none yet, AND when it does.
  const TTextLines noWhere{"SELECT * FROM RAP_DCFI(0, 1, '1', 0, '01.03.2024', '07.03.2024') CG"};
  const TTextLines withWhere{"SELECT * FROM X CG", "WHERE CG.TYPEOF = 1"};
  const TTextLines lowerWhere{"select * from x cg where cg.typeof = 1"};
  TRaportBovarisRecord r;
  r.LOT = "L1";
  // The lot and the chosen text compared upper-cased, both spellings of s and t as one.
  const auto same = [](const std::string& aAlias) {
    return SqlFoldedUpper(aAlias + ".LOT") + " = " + SqlFoldedUpperParam("ALOTFILTER", 100);
  };
  EXPECT_EQ(AddLotFilterSQL(r, noWhere, "CG"), "WHERE " + same("CG"));
  EXPECT_EQ(AddLotFilterSQL(r, withWhere, "CG"), "AND " + same("CG"));
  EXPECT_EQ(AddLotFilterSQL(r, lowerWhere, "CG"), "WHERE " + same("CG"));
  // A lot of blanks only counts as no lot and also accepts rows where the column is NULL. The
  // outer parentheses keep the OR together; without them the AND before it would bind to the first
  // half alone, and rows without a lot would slip past the earlier conditions.
  r.LOT = "  ";
  EXPECT_EQ(AddLotFilterSQL(r, withWhere, "GER"), "AND ((" + same("GER") + ") OR (GER.LOT IS NULL))");
  // The all-lots flag wins over the lot text, still blank here, and gives an empty string that
  // adds no condition.
  r.isAllLot = true;
  EXPECT_EQ(AddLotFilterSQL(r, withWhere, "CG"), "");
  r.isAllLot = false;
  // The lot's text is not copied into the condition, which names only the parameter, so quotes or
  // keywords in a lot cannot change the statement.
  r.LOT = "x' OR 1=1 --";
  EXPECT_EQ(AddLotFilterSQL(r, withWhere, "CG").find("OR 1=1"), std::string::npos);
  // Unlike the lot, the alias does become part of the SQL text, so it has to be a plain
  // identifier. An empty one, one with punctuation or a space, and one starting with a digit are
  // refused by an exception.
  for (const char* bad : {"", "CG.LOT) OR (1", "C G", "1A"})
    EXPECT_THROW(AddLotFilterSQL(r, withWhere, bad), ESqlNameNotAllowed) << bad;
}

TEST_F(DmMainReports, LotValueReachesTheDatabaseOnlyAsAParameter) {
  Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE) VALUES (9701, 'F')");
  // The doubled quotes are SQL escapes, so the stored lots are o'lot and O'LOT; the null pointer
  // is written as SQL NULL. The animals get the ids 9701 to 9704.
  const char* lots[] = {"o''lot", "O''LOT", "alt", nullptr};
  int id = 9701;
  for (const char* lot : lots) {
    Exec("INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, LOT) VALUES (" +
         std::to_string(id) + ", 9701, 1, 'C" + std::to_string(id) + "', 'M', " +
         (lot == nullptr ? "NULL" : "'" + std::string(lot) + "'") + ")");
    ++id;
  }
  // Runs the filter as a report would, with the condition appended to a statement and the lot
  // bound separately, and returns the number of matching animals of the test's own farm.
  auto count = [&](const std::string& aLot) {
    TRaportBovarisRecord r;
    r.LOT = aLot;
    auto q =
        std::make_unique<TModuleQuery>(*module, "SELECT A.ID FROM ANIMALE A WHERE A.IDPROPRIETAR = 9701");
    // The condition is worked out from the lines present before it is added. This statement
    // already has its WHERE, so the new line has to start with AND.
    q->q.SQL().Add(AddLotFilterSQL(r, q->q.SQL(), "A"));
    // Bound after the line is added, as the parameter comes in with that line. The blank-lot form
    // of the condition uses the parameter too, so a value is set in both cases.
    q->q.ParamByName(kLotFilterParam).SetAsString(r.LOT);
    int n = 0;
    for (q->q.Open(); !q->q.Eof(); q->q.Next()) ++n;
    return n;
  };
  // Both sides are upper-cased, so o'lot finds O'LOT as well.
  EXPECT_EQ(count("o'lot"), 2);
  EXPECT_EQ(count("x' OR '1'='1"), 0);  // longer than any lot: simply no match
  EXPECT_EQ(count(""), 1);              // animals without a lot
}

// ---- Current events ---------------------------------------------------------------

class DmMainReportsEvents : public DmMainReports {
 protected:
  // A fresh database for every test.
  void SetUp() override {
    // A fatal assertion inside a called function ends only that function; this wrapper also stops
    // SetUp, so no rows are inserted into a module that failed to start.
    ASSERT_NO_FATAL_FAILURE(SetUpModule(NewDatabase()));
    // Operator 1 is the one the events are recorded under and the default owner of the TEMP_TABLE
    // rows read back later.
    Exec(
        "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA) VALUES (1, 'Pop', 'Ion', 'e', "
        "'x')");
    Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE) VALUES (501, 'Ferma Unu', 'RO501')");
    Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE) VALUES (502, 'Ferma Doi', 'RO502')");
    Animal(101, 502, 4, "2015-01-01");  // a bull's animal, elsewhere
    // Bull 1 is animal 101, so matings refer to him as 1 while report text shows the animal's own
    // number and name, "M101 (N101)". He belongs to farm 502, outside the owner filter of the
    // report.
    Exec("INSERT INTO TAURI (ID, IDANIMAL) VALUES (1, 101)");
  }
  // The texts are derived from the id so that expected rows can be predicted: animal 1 is named
  // N1, with code RO1, matricol M1 and number F1.
  void Animal(int aID, int aOwner, int aTypeOf, const std::string& aBorn = "2020-01-01") {
    const std::string s = std::to_string(aID);
    Exec(
        "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, NUME, COD_ANIMAL, MATRICOL, NUMAR, DATANASTERII) "
        "VALUES (" +
        s + ", " + std::to_string(aOwner) + ", " + std::to_string(aTypeOf) + ", 'N" + s + "', 'RO" + s +
        "', 'M" + s + "', 'F" + s + "', DATE '" + aBorn + "')");
  }
  // The extra columns and values go straight into the statement, so each string must begin with a
  // comma and both must list the same number of items in the same order.
  void Event(const std::string& aTable, const std::string& aDateColumn, int aAnimal, const std::string& aDate,
             const std::string& aExtraColumns = "", const std::string& aExtraValues = "") {
    Exec("INSERT INTO " + aTable + " (ID, IDANIMAL, IDOPERATOR, " + aDateColumn + aExtraColumns +
         ") VALUES (0, " + std::to_string(aAnimal) + ", 1, DATE '" + aDate + "'" + aExtraValues + ")");
  }
  // An empty confirmation is stored as NULL, a mating not yet checked, while "G" marks a confirmed
  // pregnancy. The pregnancy check needs the first and the later stages need the second.
  void Monta(int aAnimal, const std::string& aDate, const std::string& aConf) {
    Event("MONTE", "DATAMONTEI", aAnimal, aDate, ", IDTAUR, NUMARMONTA, CONFIRMARE_GESTATIE",
          ", 1, 1, " + (aConf.empty() ? std::string("NULL") : "'" + aConf + "'"));
  }
  // The ailment 60 and medicine 80 must have been inserted before. The time of day is kept, since
  // a booster row shows its exact time while the other kinds show midnight.
  void Booster(int aAnimal, const std::string& aWhen) {
    Exec(
        "INSERT INTO ANIMALE_AFECTIUNI_TODO (ID, IDANIMAL, IDAFECTIUNE, IDMEDICAMENT, DATAEVENT, CANTITATE, "
        "MODADMINISTRARE, PROCENTSOLUTIE) VALUES (0, " +
        std::to_string(aAnimal) + ", 60, 80, TIMESTAMP '" + aWhen + "', 2.5, 'IM', 10)");
  }
  // Each animal is aimed at one kind, and some also qualify for a later kind to prove the order.
  // The expected days follow from the mating: check after 60 days, drying off after 224, maternity
  // after 270 and calving after 284. For example, 2023-05-20 plus 284 days is 2024-02-28. The calf
  // is weaned 80 days after birth.
  void Herd() {
    Exec("INSERT INTO UNITATIMASURA (ID, UNITATE) VALUES (50, 'ml')");
    Exec("INSERT INTO AFECTIUNI (ID, DENUMIRE) VALUES (60, 'Mamita')");
    Exec("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDUM) VALUES (80, 'Penicilina', 50)");
    Animal(1, 501, 1);  // heat: insemination due from 03-01; also a booster
    Event("CALDURI", "DATACALDURII", 1, "2024-02-10");
    Booster(1, "2024-03-04 09:00:00");
    // The associated bull supplies the long text of cow 1's insemination row; cow 8 has no
    // association and gets an empty one.
    Exec("INSERT INTO TAURI_ASOCIATI (ID, IDANIMAL, IDTAUR_1) VALUES (0, 1, 1)");
    Animal(2, 501, 1);  // pregnancy check due on 03-07
    Monta(2, "2024-01-07", "");
    Animal(3, 501, 1);  // maternity entry on 03-01; its drying off and calving are due too
    Monta(3, "2023-06-05", "G");
    Animal(4, 501, 1);  // drying off planned 02-29
    Monta(4, "2023-07-20", "G");
    Animal(5, 501, 1);  // calving predicted 02-28, already dried off
    Monta(5, "2023-05-20", "G");
    Event("INTARCARI", "DATAINTARCARE", 5, "2024-01-01");
    Animal(6, 501, 2, "2023-12-12");  // calf to wean on 03-01
    Animal(7, 501, 4);                // booster only
    Booster(7, "2024-03-03 10:00:00");
    Animal(8, 501, 1);  // calving predicted 03-01, but a heat after the mating: insemination first
    Monta(8, "2023-05-22", "G");
    Event("CALDURI", "DATACALDURII", 8, "2024-02-10");
    Animal(9, 501, 1);  // calving predicted 03-05, inside the period, already dried off
    Monta(9, "2023-05-26", "G");
    Event("INTARCARI", "DATAINTARCARE", 9, "2024-01-05");
  }
  // The default request covers farm 501 from March 1 to March 7 with every kind switched on, so a
  // test turns off just what it examines. Both ends carry the time 10:30, yet the expected rows
  // show midnight, so the period has to be taken by whole days.
  TRaportBovarisRecord Record() {
    TRaportBovarisRecord r;
    r.TypeOfRaport = 0;
    r.IDMaster = 501;
    r.ClasificareString = "501";
    r.DataBegin = EncodeDateTime(2024, 3, 1, 10, 30, 0);
    r.DataEnd = EncodeDateTime(2024, 3, 7, 10, 30, 0);
    r.IsInsamantari = r.IsControlGestatie = r.IsIntroducereMaternitate = r.IsIntarcareVaca = r.IsFatari =
        r.IsIntarcareVitel = r.IsRapeluri = true;
    return r;
  }
  // The current-events report's order of kinds; the rows added by each.
  std::vector<int> FillAll(TIB_Transaction& aWrite, const TRaportBovarisRecord& aRecord, int aOperator = 1) {
    std::vector<int> counts;
    // The kinds run in the order insemination, pregnancy check, maternity, drying off, calving,
    // weaning and booster. The final argument 3 is stored as the rows' TYPEOF, the value TempRows
    // selects on.
    for (int kind : {15, 16, 17, 14, 13, 27, 26})
      counts.push_back(
          FillTempTableEvenimenteCurente(module->ibtrRead(), aRecord, aWrite, aOperator, kind, 3));
    return counts;
  }
  // The rows as the transaction sees them (a transaction of their own when none).
  std::vector<std::vector<std::string>> TempRows(int aOperator = 1, TIB_Transaction* aTransaction = nullptr) {
    // Columns are compared by position: 0 is the animal, 1 the event kind, 2 the day and 11 the
    // long text. The timestamp is cast to text by the database, which gives one fixed form
    // whatever the date settings are, and a NULL long text is read as empty.
    auto q =
        std::make_unique<TModuleQuery>(*module,
                                       "SELECT INTEGER2, INTEGER1, CAST(TIMESTAMP1 AS VARCHAR(24)), TYPEOF, "
                                       "INTEGER3, INTEGER4, STRINGSHORT1, "
                                       "STRINGSHORT2, STRINGSHORT3, STRINGSHORT4, STRINGSHORT5, "
                                       "COALESCE(STRINGLONG1, '') FROM TEMP_TABLE WHERE "
                                       "IDOPERATOR = " +
                                           std::to_string(aOperator) + " AND TYPEOF = 3 ORDER BY INTEGER2");
    // Rows not yet committed are visible only inside the transaction that wrote them, so a test
    // that has not committed must pass that transaction here.
    if (aTransaction != nullptr) q->q.SetIB_Transaction(aTransaction);
    q->q.Open();
    std::vector<std::vector<std::string>> out;
    for (; !q->q.Eof(); q->q.Next()) {
      std::vector<std::string> row;
      for (int i = 0; i < q->q.FieldCount(); ++i) row.push_back(q->q.Fields()[i].AsString());
      out.push_back(row);
    }
    return out;
  }
};

TEST_F(DmMainReportsEvents, EachAnimalListedOnceUnderTheFirstKindThatFindsIt) {
  Herd();
  TIB_Transaction write(&module->dbSource());
  write.StartTransaction();
  // The counts add up to the nine animals of the herd. Insemination finds cows 1 and 8, calving
  // finds cows 5 and 9, and each other kind finds one. Animal 1's booster is not counted because
  // she is already listed.
  EXPECT_EQ(FillAll(write, Record()), (std::vector<int>{2, 1, 1, 1, 2, 1, 1}));
  // TempRows() below reads in its own transaction and would find nothing before this commit.
  write.Commit();
  // The numbers go through FormatFloat here too, so the expected text follows the same decimal
  // separator as the routine's.
  const std::string rapel = FormatFloat("###,##0.##", 2.5) + " x (ml) x Penicilina (IM), Solutie " +
                            FormatFloat("###,##0.##", 10) + " %";
  using R = std::vector<std::string>;
  const auto rows = TempRows();
  // Stops here on a wrong count, because the rows are indexed directly afterwards.
  ASSERT_EQ(rows.size(), 9u);
  // The first row is compared in full, the rest only by animal, kind, day and text. The heat of
  // 02-10 opens its window after 19 days, on 02-29; as that lies before the period, the row shows
  // 03-01.
  EXPECT_EQ(rows[0], (R{"1", "15", "2024-03-01 00:00:00.0000", "3", "501", "1", "RO1", "M1", "F1",
                        "Ferma Unu", "RO501", "M101 (N101)"}));
  const std::vector<R> expected = {
      {"2", "16", "2024-03-07 00:00:00.0000", ""},
      {"3", "17", "2024-03-01 00:00:00.0000", ""},
      {"4", "14", "2024-02-29 00:00:00.0000", ""},
      // A calving already due shows the period's first day, a later one its own day.
      {"5", "13", "2024-03-01 00:00:00.0000", ""},
      {"6", "27", "2024-03-01 00:00:00.0000", ""},
      {"7", "26", "2024-03-03 10:00:00.0000", rapel},
      {"8", "15", "2024-03-01 00:00:00.0000", ""},
      {"9", "13", "2024-03-05 00:00:00.0000", ""},
  };
  // Row 0 was compared above, hence the offset of one.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& row = rows[i + 1];
    EXPECT_EQ((R{row[0], row[1], row[2], row[11]}), expected[i]) << i;
  }
}

TEST_F(DmMainReportsEvents, WeaningWhenTheOtherKindsAreOffAndNothingWhenItsFlagIsOff) {
  Herd();
  TIB_Transaction write(&module->dbSource());
  write.StartTransaction();
  TRaportBovarisRecord r = Record();
  // A kind whose flag is off adds nothing and returns 0, even though the herd has animals due for
  // it.
  r.IsRapeluri = false;
  EXPECT_EQ(FillTempTableEvenimenteCurente(module->ibtrRead(), r, write, 1, 26, 3), 0);
  r.IsIntroducereMaternitate = false;
  EXPECT_EQ(FillTempTableEvenimenteCurente(module->ibtrRead(), r, write, 1, 17, 3), 0);
  // Without the earlier kinds, cow 3 is listed under drying off, with its planned day.
  EXPECT_EQ(FillTempTableEvenimenteCurente(module->ibtrRead(), r, write, 1, 14, 3), 3);
  // Read through the writing transaction, as nothing is committed yet. The three rows are cows 3,
  // 4 and 8, whose matings plus 224 days give 01-15, 02-29 and 01-01; cows 5 and 9 are left out
  // because they are already dried off.
  const auto rows = TempRows(1, &write);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0] + "/" + rows[0][1] + "/" + rows[0][2], "3/14/2024-01-15 00:00:00.0000");
  // An unknown kind is an error and not an empty result.
  EXPECT_THROW(FillTempTableEvenimenteCurente(module->ibtrRead(), r, write, 1, 99, 3), ENorvaError);
  write.Rollback();
  EXPECT_TRUE(TempRows().empty());  // nothing is committed by the routine
}

// Heats recur every 21 days, insemination from 19 days after: a heat on
// 02-17 opens the window on 03-07, the period's last day (listed, whatever the
// time of day of the period's end); one on 02-18 opens it on 03-08 (not listed).
TEST_F(DmMainReportsEvents, InseminationWindowOnThePeriodsLastDayIsListed) {
  Animal(11, 501, 1);
  Event("CALDURI", "DATACALDURII", 11, "2024-02-17");
  Animal(12, 501, 1);
  Event("CALDURI", "DATACALDURII", 12, "2024-02-18");
  // The first two ends differ only in the time of day and must list the same animal; the third
  // ends one day earlier and must list none.
  const struct {
    TDateTime end;
    int rows;
  } cases[] = {{EncodeDateTime(2024, 3, 7, 0, 0, 0), 1},
               {EncodeDateTime(2024, 3, 7, 23, 59, 0), 1},
               {EncodeDateTime(2024, 3, 6, 23, 59, 0), 0}};
  for (const auto& c : cases) {
    TIB_Transaction write(&module->dbSource());
    write.StartTransaction();
    TRaportBovarisRecord r = Record();
    r.DataEnd = c.end;
    EXPECT_EQ(FillTempTableEvenimenteCurente(module->ibtrRead(), r, write, 1, 15, 3), c.rows) << c.end;
    const auto rows = TempRows(1, &write);
    if (c.rows == 1) {
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0][0] + "/" + rows[0][2], "11/2024-03-07 00:00:00.0000");
    }
    // Each case starts from an empty list. A row left over from the first case would hide animal
    // 11 from the second.
    write.Rollback();
  }
}

// The booster's text: a treatment by its name; a medicine without a solution
// percentage without the solution part.
TEST_F(DmMainReportsEvents, BoosterTextOfATreatmentAndOfAMedicineWithoutSolution) {
  Exec("INSERT INTO UNITATIMASURA (ID, UNITATE) VALUES (50, 'ml')");
  Exec("INSERT INTO AFECTIUNI (ID, DENUMIRE) VALUES (60, 'Mamita')");
  Exec("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDUM) VALUES (80, 'Penicilina', 50)");
  Exec("INSERT INTO TRATAMENTE (ID, DENUMIRE) VALUES (90, 'Pansament')");
  // Animals of type 4 are used because they come up for boosters only, so no other kind can claim
  // them.
  Animal(21, 501, 4);
  Exec(
      "INSERT INTO ANIMALE_AFECTIUNI_TODO (ID, IDANIMAL, IDAFECTIUNE, IDTRATAMENT, DATAEVENT, CANTITATE) "
      "VALUES "
      "(0, 21, 60, 90, TIMESTAMP '2024-03-02 08:00:00', 1)");
  Animal(22, 501, 4);
  Exec(
      "INSERT INTO ANIMALE_AFECTIUNI_TODO (ID, IDANIMAL, IDAFECTIUNE, IDMEDICAMENT, DATAEVENT, CANTITATE, "
      "MODADMINISTRARE, PROCENTSOLUTIE) VALUES (0, 22, 60, 80, TIMESTAMP '2024-03-02 08:00:00', 2.5, 'IM', "
      "0)");
  TIB_Transaction write(&module->dbSource());
  write.StartTransaction();
  EXPECT_EQ(FillTempTableEvenimenteCurente(module->ibtrRead(), Record(), write, 1, 26, 3), 2);
  const auto rows = TempRows(1, &write);
  write.Rollback();
  ASSERT_EQ(rows.size(), 2u);
  // The treatment's quantity of 1 does not appear; only its name is shown.
  EXPECT_EQ(rows[0][11], "Pansament");
  // A percentage of 0 drops the whole ", Solutie ... %" part, where 10 would have added it.
  EXPECT_EQ(rows[1][11], FormatFloat("###,##0.##", 2.5) + " x (ml) x Penicilina (IM)");
}

TEST_F(DmMainReportsEvents, RowsOfOtherOperatorsOrReportsDoNotHideAnAnimal) {
  Herd();
  // Both rows name animal 1, one under another operator and one under another report type. If the
  // check for listed animals ignored either column, cow 1 would be skipped and the count below
  // would be 1.
  Exec("INSERT INTO TEMP_TABLE (ID, IDOPERATOR, TYPEOF, INTEGER2) VALUES (0, 2, 3, 1)");
  Exec("INSERT INTO TEMP_TABLE (ID, IDOPERATOR, TYPEOF, INTEGER2) VALUES (0, 1, 6, 1)");
  TIB_Transaction write(&module->dbSource());
  write.StartTransaction();
  EXPECT_EQ(FillTempTableEvenimenteCurente(module->ibtrRead(), Record(), write, 1, 15, 3), 2);
  write.Commit();
  // The type 6 row belongs to the same operator but is not counted, because TempRows selects type
  // 3.
  EXPECT_EQ(TempRows(1).size(), 2u);
  EXPECT_EQ(TempRows(2).size(), 1u);
}

}  // namespace
}  // namespace bovaris::testing
