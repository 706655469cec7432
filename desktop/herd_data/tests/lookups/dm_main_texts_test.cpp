// Display texts and small herd helpers: identification and breed texts after
// the display formats, names, pedigree blocks, record resets, import and combo
// helpers, the bull order and the recomputations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/settings/core_info.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/lookups/sql_names.h"
#include "desktop/herd_data/tests/herd_fixture.h"

namespace bovaris::testing {
namespace {

// The decimal text of the process-wide number format ("12.5" or "12,5").
std::string Dec(const std::string& aText) {
  // Every point is swapped, so pass only texts in which each point is a decimal point, such as
  // "Metis G1: 68.74% HO".
  std::string out = aText;
  for (char& c : out)
    if (c == '.') c = FormatSettings().DecimalSeparator;
  return out;
}

// Options and plain texts: no database needed.
class DmMainTexts : public ::testing::Test {
 protected:
  // A new set for each test, so an option changed in one test does not carry over to the next.
  TShellDoubles shell;
};

// For texts that are read from a query row or need herd tables. Here shell is used through a
// pointer, unlike in DmMainTexts.
class DmMainTextsDb : public HerdDataFixture {
 protected:
  // RDB$DATABASE holds exactly one row in Firebird, so selecting constants from it gives a single
  // made-up animal without touching the herd tables. aExtra is appended to the column list and has
  // to begin with a comma.
  static std::string AnimalRow(const std::string& aExtra = "") {
    return "SELECT '000123' AS MATRICOL, '77' AS NUMAR, 'RO0000000123' AS COD_ANIMAL, 'L2' AS LOT, 'Joiana' "
           "AS NUME" +
           aExtra + " FROM RDB$DATABASE";
  }
};

// ---- Identification texts --------------------------------------------------------

TEST_F(DmMainTextsDb, AnimalIdentificationAfterTheFormat) {
  // Codes are recognised in any case and all other text is kept. #CODFERMA is filled from NUMAR,
  // here 77, and #CODANIMAL from COD_ANIMAL. A format without codes comes back unchanged.
  const struct {
    const char* format;
    const char* expected;
  } cases[] = {
      {"#MATRICOL / #CODFERMA", "000123 / 77"},
      {"#matricol-#Nume", "000123-Joiana"},
      {"#CODANIMAL [#LOT] #NUME #MATRICOL", "RO0000000123 [L2] Joiana 000123"},
      {"fara cod", "fara cod"},
  };
  // One row serves all formats, because the option is read again at each call.
  auto row = Open(AnimalRow());
  for (const auto& c : cases) {
    shell->options.formatMatricol = c.format;
    EXPECT_EQ(GetFullCodAnimal(row->q), c.expected) << c.format;
  }
  // A column the format needs is missing: the matricol alone.
  auto partial = Open("SELECT '000123' AS MATRICOL, 'Joiana' AS NUME FROM RDB$DATABASE");
  // #CODFERMA needs NUMAR, which this row lacks, so the whole format is given up and "000123"
  // remains. "#NUME" below uses only a column that is present and still works.
  shell->options.formatMatricol = "#MATRICOL / #CODFERMA";
  EXPECT_EQ(GetFullCodAnimal(partial->q), "000123");
  shell->options.formatMatricol = "#NUME";
  EXPECT_EQ(GetFullCodAnimal(partial->q), "Joiana");
}

TEST_F(DmMainTextsDb, BullIdentificationFromARowOrARecord) {
  // The bull's columns have no fixed names; the caller passes them, so a bull can be read from a
  // row that also carries other animals.
  auto row = Open("SELECT '000777' AS T_M, 'Bravo' AS T_N, 'DE123' AS T_C FROM RDB$DATABASE");
  shell->options.formatAfisareTaur = "#MATRICOL (#NUME)";
  EXPECT_EQ(GetFullCodTaur(row->q, "T_M", "T_N", "T_C"), "000777 (Bravo)");
  shell->options.formatAfisareTaur = "#codanimal - #nume";
  EXPECT_EQ(GetFullCodTaur(row->q, "T_M", "T_N", "T_C"), "DE123 - Bravo");
  // There is no column LIPSA and the format asks for the code, so the result falls back to the
  // matricol.
  EXPECT_EQ(GetFullCodTaur(row->q, "T_M", "T_N", "LIPSA"), "000777");
  // The overload for a record follows the same option, still "#codanimal - #nume" from above.
  TTaurRecord t;
  t.Matricol = "000888";
  t.Nume = "Max";
  t.CodAnimal = "AT9";
  EXPECT_EQ(GetFullCodTaur(t), "AT9 - Max");
}

TEST_F(DmMainTextsDb, NameWithCodeAndBreedFullText) {
  auto withCod = Open("SELECT 'Mamita' AS DENUMIRE, 'M1' AS COD FROM RDB$DATABASE");
  EXPECT_EQ(GetDenumireCodString(withCod->q), "Mamita (M1)");
  // An empty code drops the brackets as well, so no "Mamita ()" appears.
  auto noCod = Open("SELECT 'Mamita' AS DENUMIRE, '' AS COD FROM RDB$DATABASE");
  EXPECT_EQ(GetDenumireCodString(noCod->q), "Mamita");
  // The order inside the brackets is code, symbol, strain.
  auto rasa = Open(
      "SELECT 'Holstein' AS DENUMIRE, '15' AS COD_RASA, 'HO' AS SIMBOL_RASA, 'T1' AS TULPINA FROM "
      "RDB$DATABASE");
  EXPECT_EQ(GetRasaFullString(rasa->q), "Holstein [15, HO, T1]");
}

TEST_F(DmMainTexts, OneBreedAfterTheSingleOrMultipleFormat) {
  // A single breed shows its full name whatever the percentage. In a mixture the first breed
  // carries the crossing grade: G1 up to 68.74, G2 from 68.75, G3 from 81.25, and at 95 just the
  // symbol. Later breeds show only percentage and symbol. The pairs such as 81.24 and 81.25 pin
  // the limits.
  const struct {
    bool single, first;
    double percent;
    const char* expected;
  } cases[] = {
      {true, false, 100, "Holstein"},
      {true, true, 40, "Holstein"},
      {false, false, 25, "25% HO"},
      {false, false, 12.5, "12.5% HO"},
      {false, true, 50, "Metis G1: 50% HO"},
      {false, true, 68.74, "Metis G1: 68.74% HO"},
      {false, true, 68.75, "Metis G2: 68.75% HO"},
      {false, true, 81.24, "Metis G2: 81.24% HO"},
      {false, true, 81.25, "Metis G3: 81.25% HO"},
      {false, true, 93.74, "Metis G3: 93.74% HO"},
      {false, true, 95, "HO"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatRasaString(c.single, c.first, "Holstein", "HO", "15", "T1", c.percent), Dec(c.expected))
        << c.percent;
  // The option shapes only the breed part; the percentage is still put in front, giving "25% 15/T1
  // Holstein".
  shell.options.formatRasaMultiple = "#cod/#tulpina #Denumire";
  EXPECT_EQ(FormatRasaString(false, false, "Holstein", "HO", "15", "T1", 25), "25% 15/T1 Holstein");
}

TEST_F(DmMainTextsDb, BreedCompositionOfAnAnimal) {
  // The animal rows below refer to breeds by ID, so the name and symbol have to come from RASE.
  Exec(
      "INSERT INTO RASE (ID, DENUMIRE, COD_RASA, SIMBOL_RASA, TULPINA) VALUES (2001, 'Holstein', '15', 'HO', "
      "'')");
  Exec(
      "INSERT INTO RASE (ID, DENUMIRE, COD_RASA, SIMBOL_RASA, TULPINA) VALUES (2002, 'Bruna', '09', 'BR', "
      "'')");
  // Wraps the given breed columns in a one-row query, so each case states only its IDs and
  // percentages.
  auto composition = [&](const std::string& aIds) {
    auto row = Open("SELECT " + aIds + " FROM RDB$DATABASE");
    return GetRasaAnimalString(row->q);
  };
  // Slot 3 is empty as 0 and slot 4 as NULL; both have to be passed over.
  const std::string zero34 = ", 0 AS IDRASA3, 0 AS PROCENT_RASA3, NULL AS IDRASA4, NULL AS PROCENT_RASA4";
  // 75 lies between 68.75 and 81.25, hence G2. Only the first breed gets the grade; the second is
  // added as "25% BR".
  EXPECT_EQ(
      composition("2001 AS IDRASA1, 75 AS PROCENT_RASA1, 2002 AS IDRASA2, 25 AS PROCENT_RASA2" + zero34),
      "Metis G2: 75% HO, 25% BR");
  // At 95 the first breed counts as pure and loses its percentage, but the remaining 5% is still
  // listed.
  EXPECT_EQ(composition("2001 AS IDRASA1, 95 AS PROCENT_RASA1, 2002 AS IDRASA2, 5 AS PROCENT_RASA2" + zero34),
            "HO, 5% BR");
  // With one slot filled the single format applies, so the full name appears instead of the
  // symbol.
  EXPECT_EQ(composition("2002 AS IDRASA1, 100 AS PROCENT_RASA1, 0 AS IDRASA2, 0 AS PROCENT_RASA2" + zero34),
            "Bruna");
  // No breed in any slot gives a fixed text, not an empty one.
  EXPECT_EQ(composition("0 AS IDRASA1, 0 AS PROCENT_RASA1, 0 AS IDRASA2, 0 AS PROCENT_RASA2" + zero34),
            "Rasa Necompletata");
  // The grade belongs to slot 1, not to the first breed found: with slot 1 empty, slot 2 is
  // written without "Metis".
  EXPECT_EQ(composition("0 AS IDRASA1, 0 AS PROCENT_RASA1, 2002 AS IDRASA2, 30 AS PROCENT_RASA2" + zero34),
            "30% BR");
}

// ---- Names and small texts ------------------------------------------------------

TEST_F(DmMainTexts, CodeNames) {
  // Only 4 is male; every other value tried, including the unset 0, gives "F".
  EXPECT_EQ(GetSexByTypeOf(4), "M");
  EXPECT_EQ(GetSexByTypeOf(1), "F");
  EXPECT_EQ(GetSexByTypeOf(0), "F");
  const std::pair<int, const char*> shortNames[] = {
      {1, "Vaca"}, {2, "VDez"}, {3, "VGest"}, {4, "M"}, {5, ""}};
  for (const auto& [k, t] : shortNames) EXPECT_EQ(GetTypeOfAnimalShortString(k), t);
  // The names must match exactly: "vaca" in lower case is unknown and gives -1, as does an empty
  // text.
  const std::pair<const char*, int> byName[] = {{"Mascul", 4}, {"Vitea Gestatie", 3}, {"Vitea Dezvoltare", 2},
                                                {"Vaca", 1},   {"vaca", -1},          {"", -1}};
  for (const auto& [t, k] : byName) EXPECT_EQ(GetTypeOfAnimalByString(t), k) << t;
  EXPECT_EQ(GetCategorieVarstaString(1), "Femele 0 - 3 luni (1-122 zile)");
  EXPECT_EQ(GetCategorieVarstaString(5), "Femele > 18 luni (> 549 zile)");
  EXPECT_EQ(GetCategorieVarstaString(6), "Juninci");
  EXPECT_EQ(GetCategorieVarstaString(14), "Masculi > 12 luni (> 366 zile)");
  // The numbering has gaps: 99 stands for cows, while 7 has no name and gives an empty text.
  EXPECT_EQ(GetCategorieVarstaString(99), "Vaci");
  EXPECT_EQ(GetCategorieVarstaString(7), "");
  EXPECT_EQ(GetRoleString(1, "x"), "Administrator - Manager");
  EXPECT_EQ(GetRoleString(4, "x"), "Raportor");
  // For an unknown role the second argument is returned unchanged, so the caller chooses the
  // fallback.
  EXPECT_EQ(GetRoleString(9, "neschimbat"), "neschimbat");
  EXPECT_EQ(GetTypeOfLotString(2), "Furajare(manuala)");
  EXPECT_EQ(GetTypeOfLotString(4), "");
  EXPECT_EQ(GetTypeOfConditionString(1), "Varsta in zile");
  EXPECT_EQ(GetTypeOfConditionString(3), "");
  EXPECT_EQ(GetTypeOfIesireLapteString(1), "Vandut Procesator");
  EXPECT_EQ(GetTypeOfIesireLapteString(4), "Altele");
  EXPECT_EQ(GetTypeOfIesireLapteString(-1), "");
}

TEST_F(DmMainTexts, RadioTextLotExpiryAndTrimmedSeparators) {
  TItemsList radio;
  // With nothing selected the answer is an empty text, so callers need not check the index first.
  EXPECT_EQ(GetSelectedRadioText(radio), "");
  radio.AddItem("Proprietari");
  radio.AddItem("Zone");
  radio.SetItemIndex(1);
  EXPECT_EQ(GetSelectedRadioText(radio), "Zone");

  // The expected texts use DateToStr too, because the date follows the regional format. A date of
  // 0 means no expiry, and either part can be missing without leaving a stray word.
  const TDateTime expiry = EncodeDate(2025, 6, 30);
  EXPECT_EQ(GetLotExpiraString("A12", expiry), "lot \"A12\" expira " + DateToStr(expiry));
  EXPECT_EQ(GetLotExpiraString("A12", 0), "lot \"A12\"");
  EXPECT_EQ(GetLotExpiraString("", expiry), "expira " + DateToStr(expiry));
  EXPECT_EQ(GetLotExpiraString("", 0), "");

  // Commas and blanks are removed at both ends only; the separator inside "a, b" stays.
  const std::pair<const char*, const char*> trims[] = {
      {", Ferma, Zona A, ", "Ferma, Zona A"}, {" ,, x ,", "x"}, {"a, b", "a, b"}, {", , ", ""}, {"", ""}};
  for (const auto& [in, out] : trims) EXPECT_EQ(TrimSeparators(in), out) << in;
  // Trimming is bounded: of 150 commas on each side 99 are removed and 51 remain.
  const std::string many(150, ',');
  EXPECT_EQ(TrimSeparators(many + "x" + many), std::string(51, ',') + "x" + std::string(51, ','));
}

TEST_F(DmMainTextsDb, StockOriginOfTheRemainingRows) {
  // Three origins: a lot, an inventory item, and neither. In row 2 the inventory item takes
  // precedence over lot L2. The cast gives the expiry column a type for the whole union.
  auto rows = Open(
      "SELECT 1 AS K, 2.5 AS CANTITATE, 'ml' AS UNITATE, 0 AS IDINVENTAR_ITEM, 'L1' AS LOT, CAST(NULL AS "
      "DATE) AS "
      "DATAEXPIRARE FROM RDB$DATABASE UNION ALL "
      "SELECT 2, 1234.5, 'ml', 7, 'L2', NULL FROM RDB$DATABASE UNION ALL "
      "SELECT 3, 3, 'buc', 0, NULL, NULL FROM RDB$DATABASE ORDER BY 1");
  const std::string text = GetProvenientaStocString(rows->q);
  // FormatFloat supplies the regional separators. The row without an origin ends in a blank, which
  // is part of the expected text.
  EXPECT_EQ(text, FormatFloat("###,##0.##", 2.5) + " ml din lot \"L1\", " +
                      FormatFloat("###,##0.##", 1234.5) + " ml din intrare inventar, 3 buc ");
  // The routine moves the caller's query to its end, so rows wanted again need First, as below.
  EXPECT_TRUE(rows->q.Eof());
  rows->q.First();
  rows->q.Next();  // from the current row on
  EXPECT_EQ(GetProvenientaStocString(rows->q),
            FormatFloat("###,##0.##", 1234.5) + " ml din intrare inventar, 3 buc ");
}

TEST_F(DmMainTextsDb, PurchasePriceOfSemenLines) {
  // Stock exits have negative quantities; the sign is dropped, and for a single piece so is the "1
  // x".
  auto single = Open("SELECT -1 AS QTY, 12.5 AS PRET_ACHIZITIE FROM RDB$DATABASE");
  EXPECT_EQ(GetPretAchizitieString(single->q), Dec("12.5"));
  auto three = Open("SELECT 3 AS QTY, 12.5 AS PRET_ACHIZITIE FROM RDB$DATABASE");
  EXPECT_EQ(GetPretAchizitieString(three->q), Dec("3 x 12.5"));
  // As soon as there are several lines each one shows its quantity, even "1 x 10".
  auto two = Open(
      "SELECT -2 AS QTY, 12.5 AS PRET_ACHIZITIE FROM RDB$DATABASE UNION ALL SELECT -1, 10 FROM RDB$DATABASE");
  EXPECT_EQ(GetPretAchizitieString(two->q), Dec("2 x 12.5, 1 x 10"));

  // The bull is both an animal and a TAURI row; the same ID is used for both to keep the inserts
  // short.
  Exec("INSERT INTO ANIMALE (ID, TYPEOF, COD_ANIMAL, MATRICOL) VALUES (9101, 4, 'DE1', '000001')");
  Exec("INSERT INTO TAURI (ID, IDANIMAL) VALUES (9101, 9101)");
  // The bull's card (made by the database with the bull, or here).
  Exec(
      "INSERT INTO FD_MATERIALSEMINAL (ID, IDTAUR) SELECT 0, 9101 FROM RDB$DATABASE WHERE NOT EXISTS (SELECT "
      "1 "
      "FROM FD_MATERIALSEMINAL WHERE IDTAUR = 9101)");
  // The card's ID is not known here, since the database may have made it, so it is looked up by
  // the bull. The price is passed as SQL text, which keeps its decimal point under any regional
  // setting.
  auto line = [&](int aID, int aLink, int aTypeOf, int aQty, const char* aPrice) {
    Exec(
        "INSERT INTO FD_MATERIALSEMINAL_ITEMS (ID, IDFISA, IDTAUR, EVENT_DATE, TYPEOF, IDLINK, QTY, "
        "PRET_ACHIZITIE, "
        "STOCK) VALUES (" +
        std::to_string(aID) +
        ", (SELECT ID FROM FD_MATERIALSEMINAL WHERE IDTAUR = 9101), 9101, DATE '2024-01-01', " +
        std::to_string(aTypeOf) + ", " + std::to_string(aLink) + ", " + std::to_string(aQty) + ", " + aPrice +
        ", 0)");
  };
  line(9101, 55, 2, -1, "20");
  line(9102, 55, 2, -1, "22.5");
  // Shares link 55 but has TYPEOF 1; its price of 99 must not appear in the text.
  line(9103, 55, 1, 10, "99");
  line(9104, 56, 2, -1, "20");
  // Two exits on one link are listed separately. Link 56 has one exit and shows the bare price,
  // and link 57 has none and gives an empty text.
  EXPECT_EQ(GetPretAchizitieMontaString(module->ibtrRead(), 55), Dec("1 x 20, 1 x 22.5"));
  EXPECT_EQ(GetPretAchizitieMontaString(module->ibtrRead(), 56), "20");
  EXPECT_EQ(GetPretAchizitieMontaString(module->ibtrRead(), 57), "");
}

TEST_F(DmMainTextsDb, DateOfTheLastCalvingOrAbortion) {
  // The calving and the abortion below both refer to this operator.
  Exec(
      "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA) VALUES (9201, 'Pop', 'Ion', 'e', "
      "'x')");
  Exec("INSERT INTO ANIMALE (ID, TYPEOF, COD_ANIMAL, MATRICOL) VALUES (9201, 1, 'RO9201', '009201')");
  Exec("INSERT INTO ANIMALE (ID, TYPEOF, COD_ANIMAL, MATRICOL) VALUES (9202, 1, 'RO9202', '009202')");
  Exec(
      "INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII) VALUES (0, 9201, 9201, DATE '2023-03-04')");
  Exec(
      "INSERT INTO AVORTURI (ID, IDANIMAL, IDOPERATOR, DATAAVORT) VALUES (0, 9201, 9201, DATE '2024-02-05')");
  // The abortion of February 2024 is later than the calving of March 2023, so its date wins. An
  // animal with neither gives 0.
  EXPECT_EQ(GetDataUltimEveniment(module->ibtrRead(), 9201), EncodeDate(2024, 2, 5));
  EXPECT_EQ(GetDataUltimEveniment(module->ibtrRead(), 9202), 0);
}

// ---- Pedigree --------------------------------------------------------------------

TAnimalRecord Cow() {
  // Shared by the performance, pedigree and reset tests, so changing a value here changes their
  // expected texts. Callers get their own copy and may alter it freely.
  TAnimalRecord a;
  a.ID = 5;
  a.TYPEOF = 1;
  a.PrefixPedigree = "MAMA";
  a.Matricol = "000123";
  a.CodAnimal = "RO0000000123";
  a.Nume = "Joiana";
  a.DataNasterii = EncodeDate(2019, 4, 2);
  a.HLINDEX = 2;
  a.NRLACTATII = 3;
  a.HLLAPTE = 7500;
  a.HLGRASIME = 300.25;
  a.HLGRASIMEPROCENT = 4;
  a.HLPROTEINE = 250;
  a.HLPROTEINEPROCENT = 3.33;
  a.TOTALLAPTE = 20000;
  a.TOTALGRASIME = 800;
  a.TOTALGRASIMEPROCENT = 4;
  a.TOTALPROTEINE = 660.5;
  a.TOTALPROTEINEPROCENT = 3.3;
  return a;
}

TEST_F(DmMainTexts, PerformanceLinesByCategory) {
  const auto n = [](double v) { return FormatFloat("###,##0.##", v); };
  TAnimalRecord cow = Cow();
  // "[2/3]" is HLINDEX 2 out of NRLACTATII 3. The milk amounts are written without a thousands
  // separator, so they are plain text here, while values with decimals go through the regional
  // format.
  EXPECT_EQ(GetPerformanteAnimalString(cow), "[HL: [2/3], L:7500, G:" + n(300.25) + " kg / 4%, P:250 kg / " +
                                                 n(3.33) + "%]\r\n[Total L:20000, G:800 kg " +
                                                 "/ 4%, P:" + n(660.5) + " kg / " + n(3.3) + "%]");
  // With this detail value the animal gives no performance text, although its figures are filled.
  cow.TYPEOFDETAILS_F = 1;
  EXPECT_EQ(GetPerformanteAnimalString(cow), "");
  TAnimalRecord bull;
  bull.TYPEOF = 4;
  bull.PROCENTFECUNDITATE = 62.5;
  bull.PRODUSIFEMELE = 10;
  bull.PRODUSIMASCULI = 8;
  EXPECT_EQ(GetPerformanteAnimalString(bull), "[Fecund: " + n(62.5) + "%, PF:10, PM:8]");
  // The same figures under a TYPEOF that is neither cow nor bull give nothing: the category alone
  // decides which lines are written.
  bull.TYPEOF = 0;
  EXPECT_EQ(GetPerformanteAnimalString(bull), "");
}

TEST_F(DmMainTexts, PedigreeBlockOfOneAncestor) {
  TAnimalRecord unknown;
  unknown.PrefixPedigree = "TATA";
  // For an ancestor without data the first argument decides between its prefix, "TATA", and the
  // word "NECUNOSCUT".
  EXPECT_EQ(GetPedigreeAnimalString(true, unknown, true, false), "TATA");
  EXPECT_EQ(GetPedigreeAnimalString(false, unknown, true, false), "NECUNOSCUT");

  TAnimalRecord cow = Cow();
  cow.TYPEOFDETAILS_F = 1;  // no performance lines
  EXPECT_EQ(GetPedigreeAnimalString(false, cow, true, false),
            "MAMA\r\n000123 / Joiana\r\nDN: " + DateToStr(cow.DataNasterii));
  // Compared with the call above, the last two arguments are swapped, which puts a line with the
  // animal code and name before the matricol line.
  EXPECT_EQ(GetPedigreeAnimalString(false, cow, false, true),
            "MAMA\r\nRO0000000123 / Joiana\r\n000123 / Joiana\r\nDN: " + DateToStr(cow.DataNasterii));
  // A missing birth date becomes "DN: -" instead of the date for 0. With the detail value back at
  // 0, the performance lines follow at the end.
  cow.DataNasterii = 0;
  cow.TYPEOFDETAILS_F = 0;
  EXPECT_EQ(GetPedigreeAnimalString(false, cow, true, false),
            "MAMA\r\n000123 / Joiana\r\nDN: -\r\n" + GetPerformanteAnimalString(cow));
}

TEST_F(DmMainTextsDb, ParentsByTheirCodes) {
  Exec(
      "INSERT INTO ANIMALE (ID, TYPEOF, NUME, COD_ANIMAL, MATRICOL) VALUES (9301, 1, 'Mama', 'RO9301', "
      "'009301')");
  TAnimalRecord calf;
  // Given in lower case while the row has "RO9301", so the search must ignore case.
  calf.CodAnimalMama = "ro9301";
  TAnimalRecord mama, tata;
  tata.ID = 77;  // left as it is: the father's code is empty
  GetParintiAnimal(calf, mama, tata);
  EXPECT_EQ(mama.ID, 9301);
  EXPECT_EQ(mama.Nume, "Mama");
  EXPECT_EQ(mama.PrefixPedigree, "MAMA");
  EXPECT_EQ(tata.ID, 77);
  // The prefix is set even though no father was looked up, so the pedigree block still has its
  // heading.
  EXPECT_EQ(tata.PrefixPedigree, "TATA");
}

// ---- Record resets ---------------------------------------------------------------

TEST_F(DmMainTexts, RecordResets) {
  // Starts from filled records, because a reset of blank ones would prove nothing.
  TAnimalRecord a = Cow();
  a.Proprietar = "P";
  a.PrefixPedigree = "MAMA";
  a.IsActiv = true;
  a.Tratamente = "T";
  a.Observatii = "O";
  a.OtherInfo = "I";
  a.IDGLOBAL = "G";
  a.DATAACTUALIZARE_M = 3;
  ClearAnimalRecord(a);
  EXPECT_EQ(a.ID, 0);
  // The two type fields go back to -1, not 0.
  EXPECT_EQ(a.TYPEOF, -1);
  EXPECT_EQ(a.TYPEOFDETAILS_F, -1);
  EXPECT_EQ(a.HLGRASIME, 0);
  EXPECT_EQ(a.DataNasterii, 0);
  EXPECT_EQ(a.DATAACTUALIZARE_M, 0);
  EXPECT_FALSE(a.IsActiv);
  // Joined texts are empty only if each part is, so one comparison covers them all.
  EXPECT_EQ(a.Proprietar + a.Matricol + a.Nume + a.PrefixPedigree, "");
  // These four texts survive the reset; a caller that reuses the record has to clear them itself.
  EXPECT_EQ(a.Tratamente + a.Observatii + a.OtherInfo + a.IDGLOBAL, "TOIG");

  TInsertAnimalRecord ia;
  ia.IDAnimal = 3;
  ia.TypeOf = 2;
  ia.CodAnimal = "X";
  ia.DataNasterii = 9;
  ClearInsertAnimalRecord(ia);
  EXPECT_EQ(ia.IDAnimal, 0);
  // TypeOf also survives, unlike the other fields checked here.
  EXPECT_EQ(ia.TypeOf, 2);
  EXPECT_EQ(ia.CodAnimal, "");
  EXPECT_EQ(ia.DataNasterii, 0);

  // Filled by position, so reordering the members of the record would change what is set here.
  TInsertMontaRecord m{1, 2, 3, 4, "G", true, "r", true};
  ClearInsertMontaRecord(m);
  EXPECT_EQ(m.IDAnimal + m.numarMonta + m.IDTaur, 0);
  EXPECT_EQ(m.ConfirmareG + m.strResult, "");
  EXPECT_FALSE(m.isNewEvent || m.needChange);

  TInsertAvortRecord av{1, 2, "mod", true, "r", true};
  ClearInsertAvortRecord(av);
  EXPECT_EQ(av.modAvort + av.strResult, "");
  EXPECT_EQ(av.dataEveniment, 0);

  TInsertLactatieDetailRecord l;
  l.IDLactatie = 4;
  l.NRCONTROL = "3";
  l.germeni = 5;
  l.needChange = true;
  ClearInsertLactatieDetailRecord(l);
  EXPECT_EQ(l.IDLactatie, 0);
  EXPECT_EQ(l.NRCONTROL, "");
  EXPECT_EQ(l.germeni, 0);
  EXPECT_FALSE(l.needChange);

  TScoatereEvidentaRecord s{1, "C", 2, "T", "D"};
  ClearScoatereEvidentaRecord(s);
  EXPECT_EQ(s.IDAnimal, 0);
  EXPECT_EQ(s.CodAnimal + s.TipIesire + s.DocumentIesire, "");
}

// ---- Import and combo helpers -----------------------------------------------------

TEST_F(DmMainTexts, ImportedCategoryIsNormalised) {
  // The text is trimmed and put in upper case. Only a bare "F" or "FEMELA" is then split by age:
  // up to 549 days VD, from 550 V. A category already given stays, so "vd" at 900 days is still
  // VD, and an unknown "x" merely becomes "X".
  const struct {
    const char* in;
    double ageDays;
    const char* out;
  } cases[] = {
      {"femela", 100, "VD"}, {"Femela", 3 * 365, "V"}, {" f ", 549, "VD"}, {"F", 550, "V"},
      {"MASCUL", 10, "M"},   {" vg ", 10, "VG"},       {"vd", 900, "VD"},  {"x", 10, "X"},
  };
  for (const auto& c : cases) {
    TInsertAnimalRecord r;
    r.TypeOfString = c.in;
    // Counted back from today, so the ages hold on whatever day the test runs.
    r.DataNasterii = Today() - c.ageDays;
    NormalizeTypeOfAnimalImport(r);
    EXPECT_EQ(r.TypeOfString, c.out) << c.in << " " << c.ageDays;
  }
}

TEST_F(DmMainTexts, BullOrderClauseByTheOption) {
  const struct {
    int option;
    const char* clause;
  } cases[] = {
      {0, " G.TYPEOF, G.ORDERINDEX DESC, G.MATRICOL"},
      {1, " G.TYPEOF, G.MATRICOL"},
      {2, " G.TYPEOF, G.COD_ANIMAL"},
      {3, " G.TYPEOF, G.ORDERINDEX DESC, G.COD_ANIMAL"},
      {4, " G.TYPEOF, G.NUME"},
      {5, ""},
  };
  // The option is read at each call, and the alias is put before every column.
  for (const auto& c : cases) {
    shell.options.ordonareTauri = c.option;
    EXPECT_EQ(GetOrderByTauri("G", false), c.clause) << c.option;
    EXPECT_EQ(GetOrderByTauri("G", true), std::string("ORDER BY ") + c.clause) << c.option;
  }
  shell.options.ordonareTauri = 3;
  // The clause starts with a blank of its own, so two blanks follow "ORDER BY".
  EXPECT_EQ(GetOrderByTauri("GT", true), "ORDER BY  GT.TYPEOF, GT.ORDERINDEX DESC, GT.COD_ANIMAL");
  // The alias becomes part of the SQL text, so it is checked first. Being well formed is not
  // enough: "ANIMALE" is a valid name and is still refused.
  for (const char* bad : {"", "G; DROP TABLE ANIMALE", "G.X", "ANIMALE"})
    EXPECT_THROW(GetOrderByTauri(bad, true), ESqlNameNotAllowed) << bad;
}

TEST_F(DmMainTextsDb, CombosOfCategoriesAndOwnerLots) {
  TItemsList combo;
  combo.AddItem("vechi");
  FillComboTypeOfAnimal(combo);
  // The items follow TYPEOF 1 to 4, so an item's index is its TYPEOF less one.
  EXPECT_EQ(combo.Items(),
            (std::vector<std::string>{"Vaci", "Vitele Dezvoltare", "Vitele Gestatie", "Masculi Dezvoltare"}));
  Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE) VALUES (9401, 'F')");
  // The lots are stored as 'l2' and then 'L1', so both the upper case and the sorting below are
  // the routine's work.
  Exec(
      "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, LOT) VALUES (9401, 9401, 1, 'A', "
      "'1', 'l2')");
  Exec(
      "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, LOT) VALUES (9402, 9401, 1, 'B', "
      "'2', 'L1')");
  FillComboLoturiByProprietar(module->ibtrRead(), 9401, combo, true);
  // The last argument adds "<Toate>" at the top. The empty lot is listed in both forms, and each
  // call replaces the previous items.
  EXPECT_EQ(combo.Items(), (std::vector<std::string>{"<Toate>", "", "L1", "L2"}));
  FillComboLoturiByProprietar(module->ibtrRead(), 9401, combo, false);
  EXPECT_EQ(combo.Items(), (std::vector<std::string>{"", "L1", "L2"}));
}

// ---- Recomputations ---------------------------------------------------------------

class DmMainTextsStock : public DmMainTextsDb {
 protected:
  void Medicine(int aID) {
    Exec("INSERT INTO MEDICAMENTE (ID, DENUMIRE) VALUES (" + std::to_string(aID) + ", 'Med" +
         std::to_string(aID) + "')");
  }
  // Books one closed entry, exit and inventory for the medicine. Its ID is also used for the three
  // documents, so call this once per medicine in a test. Quantities are SQL number texts, such as
  // "2.75". DATAINCHIDERII is set on all of them because an open inventory is not counted.
  void Documents(int aMed, const std::string& aIn, const std::string& aOut, const std::string& aScriptic,
                 const std::string& aFaptic) {
    const std::string m = std::to_string(aMed);
    Exec("INSERT INTO INTRARI_MEDICAMENTE (ID, NRFACTURA, DATAFACTURA, DATAINCHIDERII) VALUES (" + m +
         ", 'F1', DATE '2024-01-02', TIMESTAMP '2024-01-02 10:00:00')");
    Exec("INSERT INTO INTRARIITEMS_MEDICAMENTE (ID, IDINTRARE, IDMEDICAMENT, CANTITATE) VALUES (0, " + m +
         ", " + m + ", " + aIn + ")");
    Exec("INSERT INTO IESIRI_MEDICAMENTE (ID, DATAIESIRE, DATAINCHIDERII) VALUES (" + m +
         ", DATE '2024-01-05', TIMESTAMP '2024-01-05 10:00:00')");
    Exec("INSERT INTO IESIRIITEMS_MEDICAMENTE (ID, IDIESIRE, IDMEDICAMENT, CANTITATE) VALUES (0, " + m +
         ", " + m + ", " + aOut + ")");
    Exec("INSERT INTO INVENTAR_MEDICAMENTE (ID, NRINVENTAR, DATABEGIN, DATAINCHIDERII) VALUES (" + m +
         ", 1, TIMESTAMP '2024-01-10 00:00:00', TIMESTAMP '2024-01-10 10:00:00')");
    Exec(
        "INSERT INTO INVENTARITEMS_MEDICAMENTE (ID, IDINVENTAR, IDMEDICAMENT, SCRIPTIC, FAPTIC) VALUES (0, " +
        m + ", " + m + ", " + aScriptic + ", " + aFaptic + ")");
  }
  // Gives stock and row count in one text, such as "5 x1", so a duplicate stock row shows up as
  // "x2". "none" means that the medicine has no row.
  std::string Stoc(int aMed) {
    auto q = Open("SELECT STOC, (SELECT COUNT(*) FROM STOCURI_MEDICAMENTE S2 WHERE S2.IDMEDICAMENT = " +
                  std::to_string(aMed) +
                  ") FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = " + std::to_string(aMed));
    return q->q.Eof() ? "none" : q->q.Fields()[0].AsString() + " x" + q->q.Fields()[1].AsString();
  }
  // Runs the routine in a transaction of its own and then commits or rolls back, since ending the
  // transaction is left to the caller.
  void Recompute(int aMed, bool aCommit) {
    TIB_Transaction tr(&module->dbSource());
    tr.StartTransaction();
    EXPECT_TRUE(RecomputeStocMedicament(tr, aMed));
    if (aCommit)
      tr.Commit();
    else
      tr.Rollback();
  }
};

TEST_F(DmMainTextsStock, MedicineStockIsEntriesMinusExitsPlusInventory) {
  Medicine(9501);
  // 10 in, 4 out and an inventory difference of 5 - 6 = -1 give a stock of 5.
  Documents(9501, "10", "4", "6", "5");
  // Puts a wrong value in any existing row, so the 5 below must come from the recomputation.
  Exec("UPDATE STOCURI_MEDICAMENTE SET STOC = 0 WHERE IDMEDICAMENT = 9501");
  Recompute(9501, true);
  EXPECT_EQ(Stoc(9501), "5 x1");
}

// An inventory still open counts for nothing; closed, its difference does.
TEST_F(DmMainTextsStock, AnOpenMedicineInventoryIsNotCounted) {
  Medicine(9504);
  // Here the closed inventory found no difference, so the stock is 10 - 4 = 6.
  Documents(9504, "10", "4", "6", "6");
  Exec("INSERT INTO INVENTAR_MEDICAMENTE (ID, NRINVENTAR, DATABEGIN) VALUES (95041, 2, "
       "TIMESTAMP '2024-02-01 00:00:00')");
  Exec("INSERT INTO INVENTARITEMS_MEDICAMENTE (ID, IDINVENTAR, IDMEDICAMENT, SCRIPTIC, FAPTIC) VALUES (0, 95041, "
       "9504, 6, 1)");
  Recompute(9504, true);
  EXPECT_EQ(Stoc(9504), "6 x1");
  // Closing the inventory brings in its difference 1 - 6 = -5, and the stock drops from 6 to 1.
  // The new value needs another Recompute.
  Exec("UPDATE INVENTAR_MEDICAMENTE SET DATAINCHIDERII = TIMESTAMP '2024-02-01 10:00:00' WHERE ID = 95041");
  Recompute(9504, true);
  EXPECT_EQ(Stoc(9504), "1 x1");
}

TEST_F(DmMainTextsStock, MedicineStockKeepsFractionsOfTheUnit) {
  Medicine(9502);
  // The third decimal of 2.125 must survive, so the routine may not round to two places.
  Documents(9502, "2.75", "0.5", "2.25", "2.125");
  Recompute(9502, true);
  EXPECT_EQ(Stoc(9502), "2.125 x1");  // 2.75 - 0.5 - 0.125
}

TEST_F(DmMainTextsStock, MissingStockRowIsCreatedAndNothingIsCommittedByTheRoutine) {
  Medicine(9503);
  Documents(9503, "3", "1", "0", "0");
  // Removes any stock row, so the routine has to create it.
  Exec("DELETE FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = 9503");
  // After the rollback no row is left, which shows that the routine did not commit by itself.
  Recompute(9503, false);
  EXPECT_EQ(Stoc(9503), "none");
  Recompute(9503, true);
  EXPECT_EQ(Stoc(9503), "2 x1");
  // IDs of 0 or below are accepted without an error; the helper still expects true.
  Recompute(0, true);
  Recompute(-4, true);
}

TEST_F(DmMainTextsStock, WeighingAndLactationRecomputationsRunTheirProcedures) {
  Exec(
      "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA) VALUES (9601, 'Pop', 'Ion', 'e6', "
      "'x')");
  // Born on 1 January and weighed on 11 January, which gives the 10 elapsed days checked at the
  // end.
  Exec(
      "INSERT INTO ANIMALE (ID, TYPEOF, COD_ANIMAL, MATRICOL, DATANASTERII) VALUES (9601, 2, 'RO9601', "
      "'9601', DATE "
      "'2024-01-01')");
  Exec(
      "INSERT INTO CANTARIRI (ID, IDANIMAL, IDOPERATOR, DATA_CANTARIRII, GREUTATE) VALUES (0, 9601, 9601, "
      "DATE "
      "'2024-01-11', 50)");
  TIB_Transaction tr(&module->dbSource());
  tr.StartTransaction();
  EXPECT_TRUE(RecomputeCantariri(tr, 9601));
  // Animal 0 is accepted too and reports success.
  EXPECT_TRUE(RecomputeCantariri(tr, 0));
  // Nothing is compared here; the call only has to return without throwing.
  RecomputeLactatieDetails(tr, 0);
  // Committed before the query below, so that the result can be seen outside this transaction.
  tr.Commit();
  EXPECT_EQ(QueryInt("SELECT DAYSELAPSEDT FROM CANTARIRI WHERE IDANIMAL = 9601"), 10);
}

}  // namespace
}  // namespace bovaris::testing
