// Herd domain functions: synchronised table codes, breed composition, the
// category, age and register-kind texts, the result records and the settings
// object.
#include "desktop/herd_data/lookups/herd_domain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/universal_query.h"
#include "core/settings/core_info.h"
#include "desktop/herd_data/tests/herd_fixture.h"

namespace bovaris::testing {
namespace {

// ---- Table codes -------------------------------------------------------------------

TEST(HerdDomainTableCodes, NamesColumnsAndGeneratorsOfTheCodes) {
  struct Case {
    int code;
    const char* table;
    const char* column;
    const char* generator;
  };
  // Generator names cannot be derived from the table name: code 12 goes with OA_OPTIONS_GEN and
  // code 74 shortens its suffix to MS. The key column varies too, so each row spells out all three
  // names.
  const Case cases[] = {
      {9, "OPTIONS", "OPTIONTAG", "OPTIONS_GEN"},
      {10, "RASE", "ID", "RASE_GEN"},
      {12, "OPERATORI_AUTORIZATI_OPTIONS", "IDGLOBAL", "OA_OPTIONS_GEN"},
      {23, "OA_PROPRIETARI", "IDOA_P", "OA_PROPRIETARI_GEN"},
      {31, "ANIMALE", "IDGLOBAL", "ANIMALE_GEN"},
      {47, "TAURI_ASOCIATI", "IDANIMAL", "TAURI_ASOCIATI_GEN"},
      {53, "ANIMALE_AFECTIUNI_TODO", "IDGLOBAL", "ANIMALE_AFECTIUNI_TODO_GEN"},
      {65, "INVENTARITEMS_MEDICAMENTE", "IDGLOBAL", "INVENTARITEMS_MEDICAMENTE_GEN"},
      {72, "INTRARIITEMS_MATERIALSEMINAL", "IDGLOBAL", "INTRARIITEMS_MATERIAL_GEN"},
      {73, "IESIRIITEMS_MATERIALSEMINAL", "IDGLOBAL", "IESIRIITEMS_MATERIAL_GEN"},
      {74, "INVENTARITEMS_MATERIALSEMINAL", "IDGLOBAL", "INVENTARITEMS_MS_GEN"},
      {80, "DELETEDRECORDS", "IDGLOBAL", "DELETEDRECORDS_GEN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetTableNameByIndex(c.code), c.table) << c.code;
    EXPECT_EQ(GetTableSyncColumnByIndex(c.code), c.column) << c.code;
    EXPECT_EQ(GetTableGeneratorByIndex(c.code), c.generator) << c.code;
  }
}

TEST(HerdDomainTableCodes, UnknownCodesRaiseTheTechnicalErrorButHaveASyncColumn) {
  for (int code : {0, 1, 8, 24, 29, 42, 44, 48, 49, 51, 54, 59, 66, 69, 75, 79, 81, 99, 255}) {
    // A try block instead of EXPECT_THROW, because the message is compared as well and has to name
    // the code asked for. ADD_FAILURE is reached when nothing was thrown.
    try {
      GetTableNameByIndex(code);
      ADD_FAILURE() << code;
    } catch (const ENorvaError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Eroare Tehnica in functia GetTableNameByIndex.\r\n"
                "Nu s-a putut identifica tipul intern al tabelei cu indexul " +
                    std::to_string(code) + "!");
    }
    EXPECT_THROW(GetTableGeneratorByIndex(code), ENorvaError);
    // The column lookup does not raise for these codes, so its answer cannot tell a caller whether
    // a code exists.
    EXPECT_EQ(GetTableSyncColumnByIndex(code), "IDGLOBAL");
  }
}

// A suite of its own, since GoogleTest does not allow TEST and TEST_F under one suite name and
// these tests need the database.
class HerdDomainNewID : public HerdDataFixture {};

// Every code names a table of the farm database, a column of it and a generator.
TEST_F(HerdDomainNewID, EveryCodeNamesATableColumnAndGeneratorOfTheStarterDatabase) {
  int codes = 0;
  for (int code = 0; code < 256; ++code) {
    std::string table;
    try {
      // This lookup decides which codes exist: its exception skips the code instead of failing the
      // test.
      table = GetTableNameByIndex(code);
    } catch (const ENorvaError&) {
      continue;
    }
    ++codes;
    SCOPED_TRACE(std::to_string(code) + " " + table);
    const std::string column = GetTableSyncColumnByIndex(code);
    const std::string generator = GetTableGeneratorByIndex(code);
    // Firebird keeps unquoted identifiers in upper case and compares these names case-sensitively,
    // so a name in the wrong case would count 0.
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" + table + "'"), 1);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '" + table +
                       "' AND RDB$FIELD_NAME = '" + column + "'"),
              1)
        << column;
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = '" + generator + "'"),
              1)
        << generator;
  }
  // Without this total the loop would also pass if every code raised. Adding or dropping a table
  // code means changing the number.
  EXPECT_EQ(codes, 45);
}

TEST_F(HerdDomainNewID, DrawsTheGeneratorOnlyInInsertState) {
  TUniversalQuery query(&module->ibtrRead());
  query.SQL().SetText("SELECT * FROM JUDETE WHERE ID = -1");
  query.Open();
  // GEN_ID with step 0 reads the generator without advancing it. Generators stand outside
  // transaction control, so a draw made through another transaction shows here at once.
  const int before = QueryInt("SELECT GEN_ID(JUDETE_GEN, 0) FROM RDB$DATABASE");
  SetNewIDByTableIndex(query, 13);  // browse state: nothing
  EXPECT_EQ(QueryInt("SELECT GEN_ID(JUDETE_GEN, 0) FROM RDB$DATABASE"), before);

  query.Insert();
  SetNewIDByTableIndex(query, 13);
  EXPECT_EQ(query.FieldByName("ID")->GetAsInteger(), before + 1);
  // An unknown code raises in insert state too, and the ID already drawn stays in the field.
  EXPECT_THROW(SetNewIDByTableIndex(query, 99), ENorvaError);
  EXPECT_EQ(query.FieldByName("ID")->GetAsInteger(), before + 1);
}

// ---- Breed composition ---------------------------------------------------------------

struct TParent {
  // Pairs of breed ID and percentage. Their order matters, because equal shares come out in the
  // order they were added.
  std::vector<std::pair<int, double>> shares;
};

// Pools the shares of both parents in one collection, lets ComputeRasa turn the sums into the
// calf's composition and reads back the four result slots.
std::vector<std::pair<int, double>> Calf(const TParent& aFirst, const TParent& aSecond) {
  TComputeRasaCollection c;
  for (const auto& [id, share] : aFirst.shares) c.AddRasaValues(id, share);
  for (const auto& [id, share] : aSecond.shares) c.AddRasaValues(id, share);
  c.ComputeRasa();
  std::vector<std::pair<int, double>> out;
  const int ids[] = {c.IDRASA1(), c.IDRASA2(), c.IDRASA3(), c.IDRASA4()};
  const double shares[] = {c.PROCENT_RASA1(), c.PROCENT_RASA2(), c.PROCENT_RASA3(), c.PROCENT_RASA4()};
  // ID 0 marks an unused slot; leaving it out lets the expected lists hold just the breeds
  // present.
  for (int i = 0; i < 4; ++i)
    if (ids[i] != 0) out.emplace_back(ids[i], shares[i]);
  return out;
}

TEST(HerdDomainBreed, CalfCompositionFromBothParents) {
  constexpr int A = 1001, B = 1002, C = 1003;
  using V = std::vector<std::pair<int, double>>;
  const TParent ab{{{A, 50}, {B, 50}}}, c100{{{C, 100}}}, a100{{{A, 100}}}, b100{{{B, 100}}};
  // The sums A 50, B 50 and C 100 are halved to 25, 25 and 50, then ordered by falling share, so C
  // comes first whichever parent is given first.
  EXPECT_EQ(Calf(ab, c100), (V{{C, 50}, {A, 25}, {B, 25}}));
  EXPECT_EQ(Calf(c100, ab), (V{{C, 50}, {A, 25}, {B, 25}}));
  // B would get 12.5 / 2 = 6.25 and is dropped, while A keeps 187.5 / 2 = 93.75 and is not scaled
  // up to 100. In the next case B reaches 25 / 2 = 12.5 and stays.
  EXPECT_EQ(Calf(a100, TParent{{{A, 87.5}, {B, 12.5}}}), (V{{A, 93.75}}));
  EXPECT_EQ(Calf(a100, TParent{{{A, 75}, {B, 25}}}), (V{{A, 87.5}, {B, 12.5}}));
  // On a tie the first parent's breed leads, as the swapped call below confirms.
  EXPECT_EQ(Calf(a100, b100), (V{{A, 50}, {B, 50}}));
  EXPECT_EQ(Calf(b100, a100), (V{{B, 50}, {A, 50}}));
  EXPECT_EQ(Calf(TParent{{{0, 100}, {-5, 10}}}, a100), (V{{A, 50}}));  // keys below 1 are ignored
}

TEST(HerdDomainBreed, ItemsBeyondTheLastReadZeroAndLookupsFindTheFirst) {
  TComputeRasaCollection c;
  EXPECT_EQ(c.IDRASA1(), 0);
  EXPECT_EQ(c.PROCENT_RASA4(), 0);
  EXPECT_EQ(c.LocateItemByIDRasa(7), nullptr);
  c.AddRasaValues(7, 40);
  // A second share for the same breed is added to the existing item, 40 + 60 = 100, and makes no
  // new one.
  c.AddRasaValues(7, 60);
  ASSERT_EQ(c.Count(), 1);
  EXPECT_EQ(c.LocateItemByIDRasa(7)->ProcentRasa, 100);
  // Unlike the numbered slot getters, which read 0 past the end, GetItem raises for an index equal
  // to the count.
  EXPECT_THROW(c.GetItem(1), ENorvaError);
  TRasaItem copy;
  EXPECT_TRUE(copy.CopyFrom(c.GetItem(0)));
  EXPECT_EQ(copy.IDRASA, 7);
}

// ---- Texts -----------------------------------------------------------------------------

TEST(HerdDomainTexts, CategoryAndRegisterKindNames) {
  const std::pair<int, const char*> categories[] = {
      {1, "Vaca"}, {2, "Vitea Dezvoltare"}, {3, "Vitea Gestatie"}, {4, "Mascul"}, {0, ""}, {5, ""}};
  for (const auto& [k, name] : categories) EXPECT_EQ(GetTypeOfAnimalString(k), name) << k;
  const std::pair<int, const char*> kinds[] = {
      {1, "Nastere"}, {2, "Cumparare"}, {11, "Sacrificare"}, {12, "Vanzare"}, {13, "Deces"}};
  // Each kind is checked in both directions, so code and text have to stay exact inverses.
  for (const auto& [k, name] : kinds) {
    EXPECT_EQ(GetTypeOfIntrareIesireString(k), name);
    EXPECT_EQ(GetTypeOfIntrareIesireByString(name), k);
  }
  EXPECT_EQ(GetTypeOfIntrareIesireString(3), "");
  // The reverse lookup is case-sensitive and answers 0 for a text it does not know.
  EXPECT_EQ(GetTypeOfIntrareIesireByString("vanzare"), 0);
}

TEST(HerdDomainTexts, BirthDateWithAgeInYearsAndMonths) {
  EXPECT_EQ(GetDataNasteriiVarstaString(0), "");
  const TDateTime born400 = Today() - 400;
  // 400 days are one year plus 34 or 35 days, which is more than one month and less than two on
  // whatever day the test runs.
  EXPECT_EQ(GetDataNasteriiVarstaString(born400), FormatDateTime("dd.mm.yyyy", born400) + " (1 ani 1 luni)");
  const TDateTime born20 = Today() - 20;
  EXPECT_EQ(GetDataNasteriiVarstaString(born20), FormatDateTime("dd.mm.yyyy", born20) + " (0 ani 0 luni)");
  // The age grows with the calendar, so just the ten characters of the date and the blank after it
  // are compared.
  EXPECT_EQ(GetDataNasteriiVarstaString(EncodeDate(2000, 1, 2)).substr(0, 11), "02.01.2000 ");
}

TEST(HerdDomainTexts, ComboOfEntryOrExitKinds) {
  TItemsList combo;
  // An old entry that each fill has to remove, even the last one, which adds nothing.
  combo.AddItem("vechi");
  FillComboTypeOfIntrareIesire(combo, 2, 12);
  EXPECT_EQ(combo.Items(), (std::vector<std::string>{"Sacrificare", "Vanzare", "Deces"}));
  // The third argument is a kind code, not a position: 12 is the second of the exit kinds 11, 12
  // and 13, hence index 1. Among the entry kinds it is not found and nothing is selected.
  EXPECT_EQ(combo.ItemIndex(), 1);
  FillComboTypeOfIntrareIesire(combo, 1, 12);
  EXPECT_EQ(combo.Items(), (std::vector<std::string>{"Nastere", "Cumparare"}));
  EXPECT_EQ(combo.ItemIndex(), -1);
  FillComboTypeOfIntrareIesire(combo, 3, 1);
  EXPECT_EQ(combo.ItemCount(), 0);
}

// ---- Records and settings ---------------------------------------------------------------

TEST(HerdDomainRecords, ResultTextLinesAndResets) {
  // Every field starts with a value other than its cleared one, so a field missed by the reset
  // would show.
  TInsertResultRecord r{5, 6, 7.5, true, "x", true};
  ClearInsertResultRecord(r);
  EXPECT_EQ(r.IDEveniment, 0);
  EXPECT_EQ(r.IDAnimal, 0);
  EXPECT_EQ(r.dataEveniment, 0);
  EXPECT_FALSE(r.isNewEvent);
  EXPECT_FALSE(r.needChange);
  EXPECT_EQ(r.strResult, "");
  // The line break is put in front of a text only when one is already there, so the result neither
  // starts nor ends with an empty line.
  AddInsertResultText(r, "unu");
  AddInsertResultText(r, "doi");
  EXPECT_EQ(r.strResult, "unu\r\ndoi");

  TInfoLiberRecord i{1, 2, "M", "C", 3, "info"};
  ClearInfoLiberRecord(i);
  EXPECT_EQ(i.ID + i.IDAnimal, 0);
  EXPECT_EQ(i.DataEveniment, 0);
  EXPECT_EQ(i.Matricol + i.CodAnimal + i.Info, "");
}

TEST(HerdDomainSettings, SingleInstanceResetBySetup) {
  TBovarisGlobal& g = TBovarisGlobal::GetInstance();
  EXPECT_EQ(&g, &TBovarisGlobal::GetInstance());
  g.TermenNastere = 284;
  g.INDEX_AFISARE_TATA = 2;
  g.IsUseStocMaterialSeminal = true;
  g.IsUsePretAchizitieOnMS = true;
  // Setup on the existing instance has to undo all four values changed above.
  g.Setup();
  EXPECT_EQ(g.TermenNastere, 0);
  EXPECT_EQ(g.INDEX_AFISARE_TATA, 0);
  EXPECT_FALSE(g.IsUseStocMaterialSeminal);
  EXPECT_FALSE(g.IsUsePretAchizitieOnMS);
  EXPECT_EQ(g.Properties().Items().size(), 18u);
  // Comes last because g refers to the instance given up here.
  TBovarisGlobal::FreeInstance();
}

}  // namespace
}  // namespace bovaris::testing
