// The option dialogs' models: panels and height, the filled settings, kept
// values per operator and the presets of each index.
#include <gtest/gtest.h>

#include "desktop/reports/option_models.h"
#include "desktop/reports/tests/reports_fixture.h"

namespace bovaris::testing {
namespace {

using K = TOptionsDialogKind;

// The order of the names counts as well, since whole lists are compared. Report 201 has the panels
// of report 3 plus one at the end, and report 19 has none.
TEST(ReportOptionPanels, PanelsAndHeightByIndex) {
  struct Case {
    int index;
    std::vector<std::string> panels;
  } cases[] = {
      {3, {"pProprietariGrupare", "pRaportDetailsOptions", "pShowCodAnimal", "pDateInterval", "pOrdonareRaport"}},
      {19, {}},
      {201,
       {"pProprietariGrupare", "pRaportDetailsOptions", "pShowCodAnimal", "pDateInterval", "pOrdonareRaport",
        "pShowExcludeIntarcari"}},
      {92, {"pShowAllAfections"}},
  };
  for (const Case& c : cases) EXPECT_EQ(TReportOptionsModel::PanelsFor(K::Options, c.index, true), c.panels) << c.index;
  // The last argument matters for report 16: with false it shows two panels, with true four.
  EXPECT_EQ(TReportOptionsModel::PanelsFor(K::Options, 16, false),
            (std::vector<std::string>{"pProprietariGrupare", "pRaportDetailsOptions"}));
  EXPECT_EQ(TReportOptionsModel::PanelsFor(K::Options, 16, true).size(), 4u);
}

TEST(ReportOptionPanels, CategoryAndSortLists) {
  EXPECT_EQ(TReportOptionsModel::CategoryItems(K::Options, 20),
            (std::vector<std::string>{"Toate Tipurile", "Vitea Dezvoltare", "Mascul"}));
  EXPECT_FALSE(TReportOptionsModel::CategoryVisible(K::Options, 13));
  EXPECT_TRUE(TReportOptionsModel::CategoryVisible(K::Options, 3));
  EXPECT_EQ(TReportOptionsModel::SortItems(K::Options, 3).size(), 4u);
  // Report 10 has at least five sort entries and report 3 has four, so the same position need not
  // mean the same order in both. The test of the kept values depends on this difference.
  EXPECT_EQ(TReportOptionsModel::SortItems(K::Options, 10)[4], "Greutate Crescator");
  EXPECT_EQ(TReportOptionsModel::SortItems(K::Document, 150)[0], "Data Eveniment Crescator");
}

TEST(ReportOptionPanels, CheckedPositions) {
  std::vector<bool> checked(5, false);
  // Positions 0 and 3 are set before "x" ends the reading, so the valid 1 behind it is lost while
  // the earlier ones stay checked.
  SetCheckedIndexesText(checked, "0,3,x,1");
  EXPECT_EQ(CheckedIndexesText(checked), "0,3") << "stops at the first bad entry";
  std::vector<bool> other(3, false);
  // The list has three places: 2 is set, 7 lies outside it and the 0 after it is not reached.
  SetCheckedIndexesText(other, "2,7,0");
  EXPECT_EQ(CheckedIndexesText(other), "2") << "a position past the list ends the restoring";
}

class ReportOptions : public ReportsFixture {
 protected:
  // Owner 502 is only marked as deleted through DATASTERGERE; his row remains. Both
  // classifications belong to master 2, the second of the two levels, and their IDs 5 and 9 differ
  // from their positions in a list.
  void SetUp() override {
    ReportsFixture::SetUp();
    shell->options.nrClasificari = 2;
    Owner(501, "Ferma Unu", "RO501");
    Owner(502, "Ferma Doi", "RO502");
    Exec("UPDATE PROPRIETARI SET DATASTERGERE = CURRENT_TIMESTAMP WHERE ID = 502");
    Exec("INSERT INTO CLASIFICARE (ID, IDCLASIFICAREMASTER, DENUMIRE, IDGLOBAL) VALUES (5, 2, 'Zona A', 'c5')");
    Exec("INSERT INTO CLASIFICARE (ID, IDCLASIFICAREMASTER, DENUMIRE, IDGLOBAL) VALUES (9, 2, 'Zona B', 'c9')");
  }
  TIB_Transaction& Read() { return module->ibtrRead(); }
  // Saving uses a write transaction of its own, while the models load through the module's shared
  // read transaction. A failed ASSERT_TRUE leaves only this helper, and the calling test goes on.
  void Save(TReportOptionsModel& m) {
    TIB_Transaction write(&module->dbSource());
    ASSERT_TRUE(m.SaveOptions(&write));
  }
  // The models select by position, not by ID, so this turns an ID into the position of its row, or
  // -1 if no row has it.
  int Index(const std::vector<TListRow>& aRows, int aId) {
    for (size_t i = 0; i < aRows.size(); ++i)
      if (aRows[i].id == aId) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(ReportOptions, OwnersListAndGroupingFillTheRecord) {
  TReportOptionsModel m;
  m.Setup(3, &Read());
  std::vector<std::string> owners;
  for (const TListRow& r : m.owners) owners.push_back(r.text);
  EXPECT_EQ(owners.front(), "Toti Proprietarii");
  EXPECT_NE(std::find(owners.begin(), owners.end(), "Ferma Unu (RO501)"), owners.end());
  EXPECT_EQ(std::find(owners.begin(), owners.end(), "Ferma Doi (RO502)"), owners.end()) << "deleted owner";
  // Owners: the owner's ID, "Proprietar", all animal kinds.
  m.ownerIndex = Index(m.owners, 501);
  TRaportBovarisRecord r;
  m.FillRaportSettings(r);
  EXPECT_EQ(r.RaportIndex, 3);
  EXPECT_EQ(r.TypeOfRaport, 0);
  EXPECT_EQ(r.IDMaster, 501);
  // In owner mode ClasificareString carries the owner's ID as text; with grouping it carries the
  // IDs of the checked classifications.
  EXPECT_EQ(r.ClasificareString, "501");
  EXPECT_EQ(r.groupHeaderString, "Proprietar");
  EXPECT_EQ(r.TypeOfAnimal, -1) << "Toate Tipurile";
  EXPECT_TRUE(r.isAllLot);
  EXPECT_EQ(r.LOT, "<Toate>");
  EXPECT_DOUBLE_EQ(r.DataBegin, DateOf(now)) << "one date: the current date";
  EXPECT_DOUBLE_EQ(r.DataEnd, DateOf(now)) << "one date: DataEnd stays today";
  EXPECT_EQ(r.IDOPERATORAUTORIZAT, -1);
  EXPECT_EQ(r.DetaliiRaportKeywords, "P_NUME");
  // Grouping by the second level with two classifications checked.
  m.SetGrupare(true);
  // Levels count from 0, so 1 is the second level and ends up as IDMaster 2 in the record. This
  // call also loads the classifications and clears the checks, so checked may only be filled after
  // it.
  m.SetLevel(1, &Read());
  ASSERT_EQ(m.classifications.size(), 3u);  // "Necompletat", then by name
  // The checks run parallel to the classifications. Positions 1 and 2 are "Zona A" and "Zona B",
  // which gives "5,9".
  m.checked = {false, true, true};
  // Position 1 gives the animal kind 1, while position 0, "Toate Tipurile", gave -1 above.
  m.categoryIndex = 1;
  m.FillRaportSettings(r);
  EXPECT_EQ(r.TypeOfRaport, 1);
  EXPECT_EQ(r.IDMaster, 2);
  EXPECT_EQ(r.IDCLASIFICARE, 2);
  EXPECT_EQ(r.ClasificareString, "5,9");
  EXPECT_EQ(r.TypeOfAnimal, 1);
  m.SetLevel(0, &Read());
  m.FillRaportSettings(r);
  EXPECT_EQ(r.ClasificareString, "") << "switching the level clears the checks";
}

TEST_F(ReportOptions, KeptValuesComeBackAndSortRestoresOnlyWhereItExists) {
  {
    // The model lives only in this block, so what the later ones show must come from the saved
    // options.
    TReportOptionsModel m;
    m.Setup(3, &Read());
    m.sortIndex = 2;  // "Data Montei Crescator"
    m.SetValue("ckIsRapeluri", "0");
    m.SetValue("edRaportKeywords", "P_COD, O_NUME");
    m.SetGrupare(true);
    m.SetLevel(1, &Read());
    m.checked = {false, false, true};
    Save(m);
  }
  TReportOptionsModel three;
  three.Setup(3, &Read());
  EXPECT_EQ(three.sortIndex, 2);
  EXPECT_TRUE(three.IsGrupare());
  EXPECT_EQ(three.levelIndex, 1);
  EXPECT_EQ(three.checked, (std::vector<bool>{false, false, true}));
  TReportOptionsModel ten;
  ten.Setup(10, &Read());
  // Position 2 exists in report 10's longer list too, so the kept sort cannot be restored by
  // position alone; an order that is missing there falls back to the first entry.
  EXPECT_EQ(ten.sortIndex, 0) << "not in report 10's list: Matricol Crescator";
  // Report 19 shows no panel but carries the kept event switches.
  TReportOptionsModel nineteen;
  nineteen.Setup(19, &Read());
  EXPECT_TRUE(nineteen.VisiblePanels().empty());
  TRaportBovarisRecord r;
  nineteen.FillRaportSettings(r);
  // The switch was saved as "0" from report 3 and is read here by report 19, so the two share it.
  // IsInsamantari was not changed and keeps its default, true.
  EXPECT_FALSE(r.IsRapeluri);
  EXPECT_TRUE(r.IsInsamantari);
  EXPECT_EQ(r.DetaliiRaportKeywords, "P_COD, O_NUME");
  // Another operator has values of his own.
  operatorId = 2;
  TReportOptionsModel other;
  other.Setup(19, &Read());
  other.FillRaportSettings(r);
  EXPECT_TRUE(r.IsRapeluri);
}

TEST_F(ReportOptions, SharedOldKeyIsReadUntilTheOwnKeyIsSaved) {
  // 10021 holds the days since mating; the inactive-animals box has a key of its own.
  Exec("INSERT INTO USERS_OPTIONS (ID, IDUSER, TYPEOF, VALUE_STRING_1) VALUES (GEN_ID(OPTIONS_GEN, 1), 1, 10021, '45')");
  // Report 34's box has no value under its own key yet, so it falls back to the number 45 under
  // 10021 and counts as checked.
  TReportOptionsModel m;
  m.Setup(34, &Read());
  EXPECT_TRUE(m.Checked("ckShowAnimaleInactive")) << "read from the old key";
  m.SetValue("ckShowAnimaleInactive", "0");
  Save(m);
  // Report 8 reads both values: the box now has its own key with "0", and 10021 still holds the 45
  // days. Had the box been saved under the old key, the days would be gone.
  TReportOptionsModel again;
  again.Setup(8, &Read());
  EXPECT_FALSE(again.Checked("ckShowAnimaleInactive"));
  TRaportBovarisRecord r;
  again.FillRaportSettings(r);
  EXPECT_EQ(r.ValueInteger1, 45) << "the days are no longer overwritten by the box";
  // A kept text that a number control cannot take is skipped.
  Exec("UPDATE USERS_OPTIONS SET VALUE_STRING_1 = 'ANIMAL' WHERE TYPEOF = 10015 AND IDUSER = 1");
  // The update changes a row that already exists and this insert adds one only when there is none,
  // so the text is in place either way. RDB$DATABASE is Firebird's system table with a single row,
  // which makes the SELECT yield one row at most.
  Exec("INSERT INTO USERS_OPTIONS (ID, IDUSER, TYPEOF, VALUE_STRING_1) SELECT GEN_ID(OPTIONS_GEN, 1), 1, 10015, 'ANIMAL' "
       "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM USERS_OPTIONS WHERE TYPEOF = 10015 AND IDUSER = 1)");
  TReportOptionsModel twelve;
  twelve.Setup(12, &Read());
  // "ANIMAL" cannot be read as a number, so the control keeps its preset of 4.
  EXPECT_EQ(twelve.Value("edNrMonte"), "4");
}

TEST_F(ReportOptions, AdditionalOptionsPresetsAndKeys) {
  TAditionalOptionsModel m53;
  m53.Setup(53, &Read());
  TRaportBovarisRecord r;
  m53.FillRaportSettings(r);
  // The presets come from the current date: the start is the first day of its year and the end is
  // that day without its time.
  EXPECT_DOUBLE_EQ(r.DataBegin, EncodeDate(2024, 1, 1));
  EXPECT_DOUBLE_EQ(r.DataEnd, DateOf(now));
  EXPECT_EQ(r.ValueInteger2, 1);
  EXPECT_EQ(r.prefixCertificat, "ANIMAL");
  TAditionalOptionsModel m54;
  m54.Setup(54, &Read());
  m54.FillRaportSettings(r);
  // The record still holds the end date of report 53, so this also shows that report 54 writes its
  // own over it.
  EXPECT_DOUBLE_EQ(r.DataEnd, EncodeDate(2001, 8, 20)) << "the hidden end date keeps its design value";
  // The certificate's prefix no longer lands on the age spin edit of the report options.
  m54.SetValue("edPrefix", "VITEL");
  m54.SetValue("ckShowOtherInfo", "1");
  TIB_Transaction write(&module->dbSource());
  ASSERT_TRUE(m54.SaveOptions(&write));
  TAditionalOptionsModel m14;
  // The prefix saved from report 54 is read by report 14, so they share its key. The box
  // ckShowOtherInfo saved with it must not switch on the field checked below.
  m14.Setup(14, &Read());
  m14.FillRaportSettings(r);
  EXPECT_EQ(r.prefixCertificat, "VITEL");
  EXPECT_FALSE(r.isShowCodTaurOfCodAnimal) << "the box of report 70 has its own key";
  TReportOptionsModel o;
  // The age keeps its 365 although a prefix was just saved, which shows that the two values no
  // longer share a key.
  o.Setup(41, &Read());
  EXPECT_EQ(o.Value("edAgeInDays"), "365");
}

TEST_F(ReportOptions, MultiEventAndDocumentDialogs) {
  TReportOptionsModel me(K::MultiEvent);
  me.Setup(200, &Read());
  TRaportBovarisRecord r;
  me.FillRaportSettings(r);
  // Dates count in days, so the difference of 14 is two weeks. The end comes from the preset, as
  // the dialog does not show an end date.
  EXPECT_DOUBLE_EQ(r.DataEnd - r.DataBegin, 14);
  EXPECT_TRUE(r.ValueBoolean1 && r.ValueBoolean2 && r.ValueBoolean3);
  EXPECT_FALSE(r.ValueBoolean4);
  EXPECT_EQ(r.ValueInteger2, 60);
  EXPECT_FALSE(me.dateEndVisible);
  // A grouping kept from report 154 is ignored by 150.
  TReportOptionsModel g(K::Document);
  g.Setup(154, &Read());
  // Report 154 starts with the row for all owners, whose ID is -1. Report 150 must offer only real
  // owners, hence the check for IDs above 0 further down.
  EXPECT_EQ(g.owners.front().id, -1);
  g.SetGrupare(true);
  TIB_Transaction write(&module->dbSource());
  ASSERT_TRUE(g.SaveOptions(&write));
  TReportOptionsModel d(K::Document);
  d.Setup(150, &Read());
  EXPECT_FALSE(d.IsGrupare());
  for (const TListRow& o : d.owners) EXPECT_GT(o.id, 0);
  d.FillRaportSettings(r);
  EXPECT_EQ(r.TypeOfRaport, 0);
  EXPECT_EQ(r.IDOPERATORAUTORIZAT, -1);
  EXPECT_DOUBLE_EQ(r.DataBegin, EncodeDate(2024, 3, 1));
  // The end lies after the start of 31 March and before 1 April, so it has a time of day and
  // events during the last day are still included.
  EXPECT_GT(r.DataEnd, EncodeDate(2024, 3, 31));
  EXPECT_LT(r.DataEnd, EncodeDate(2024, 4, 1));
}

TEST_F(ReportOptions, AfflictionFilterIsABoundParameter) {
  Exec("INSERT INTO AFECTIUNI (ID, COD, DENUMIRE, RANK) VALUES (60, 'M1', 'Mamita acuta', 1)");
  Exec("INSERT INTO AFECTIUNI (ID, DENUMIRE, RANK) VALUES (61, 'Șchiopătură', 1)");
  TReportOptionsModel m;
  m.Setup(16, &Read());
  // Two afflictions and the row for all of them make three. An affliction with a code shows it in
  // brackets before the name.
  ASSERT_EQ(m.afflictions.size(), 3u);
  EXPECT_EQ(m.afflictions[0].text, "Toate Afectiunile");
  EXPECT_EQ(m.afflictions[1].text, "(M1) Mamita acuta");
  m.FilterAfflictions("mamita", &Read());
  EXPECT_EQ(m.afflictions.size(), 2u) << "without regard to case, the all row stays";
  // The typed text has a lower-case "ș" where the stored name has "Ș", and capitals where it has
  // small letters. Ignoring case must therefore work beyond the ASCII letters.
  m.FilterAfflictions("șCHIOP", &Read());
  ASSERT_EQ(m.afflictions.size(), 2u);
  EXPECT_EQ(m.afflictions[1].id, 61);
  // Each text is searched for as it stands and matches no name, so only the row for all remains.
  // As a LIKE wildcard, "%" would have matched both afflictions.
  for (const char* hostile : {"' OR '1'='1", "x'); DELETE FROM AFECTIUNI; --", "%"}) {
    m.FilterAfflictions(hostile, &Read());
    EXPECT_EQ(m.afflictions.size(), 1u) << hostile;
  }
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM AFECTIUNI"), 2);
  // A filter of blanks counts as no filter and brings the whole list back.
  m.FilterAfflictions("   ", &Read());
  EXPECT_EQ(m.afflictions.size(), 3u);
}

}  // namespace
}  // namespace bovaris::testing

namespace bovaris::testing {
namespace {

class ReportOptionBulls : public ReportsFixture {};

TEST_F(ReportOptionBulls, BullAskedForByIDIsFoundAmongTheInactiveOnes) {
  Owner(501, "Ferma Unu", "RO501");
  Animal(10, 501, 4);
  Animal(11, 501, 4);
  Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (100, 10, 1, 't100')");
  Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL, DATASTERGERE) VALUES (101, 11, 1, 't101', CURRENT_TIMESTAMP)");
  TReportOptionsModel m;
  // The bull is asked for before Setup, because Setup loads the list and picks the row. Bull 101
  // is marked as deleted and would otherwise not be offered.
  m.mID = 101;
  m.Setup(52, &module->ibtrRead());
  ASSERT_GE(m.bullIndex, 0);
  TRaportBovarisRecord r;
  m.FillRaportSettings(r);
  EXPECT_EQ(r.IDTAUR, 101);
  // Number 101 is the bull's row in TAURI and 11 his row as an animal. The name, matricol and code
  // below come from the animal.
  EXPECT_EQ(r.IDANIMAL_TAUR, 11);
  EXPECT_EQ(r.TAUR_NUME, "Nume11");
  EXPECT_EQ(r.TAUR_MATRICOL, "M11");
  EXPECT_EQ(r.TAUR_COD_ANIMAL, "RO11");
  for (const auto& b : m.bulls) EXPECT_GT(b.id, 0) << "52 leaves out the all row";
  TReportOptionsModel eleven;
  eleven.Setup(11, &module->ibtrRead());
  ASSERT_FALSE(eleven.bulls.empty());
  EXPECT_EQ(eleven.bulls.front().id, -1) << "11 keeps the all row";
  // The two rows are the one for all bulls and bull 100. This model was not asked for 101, so the
  // deleted bull stays out.
  EXPECT_EQ(eleven.bulls.size(), 2u) << "only the active bull";
  TReportOptionsModel none;
  none.Setup(3, &module->ibtrRead());
  // The assignment empties the reused record and hands it on in the same call. Without it the 101
  // from above would still be there, and the 0 below could not show that the field was left alone.
  none.FillRaportSettings(r = TRaportBovarisRecord{});
  EXPECT_EQ(r.IDTAUR, 0) << "the list is not opened for other reports";
}

}  // namespace
}  // namespace bovaris::testing
