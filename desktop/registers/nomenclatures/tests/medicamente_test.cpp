// Medicines: stock recomputation through the window (batches, open and
// closed documents, a failing medicine), the classification tabs and the
// edit dialog.
#include <QCheckBox>
#include <QHeaderView>

#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/stocks/stock_documents.h"
#include "desktop/registers/nomenclatures/medicamente.h"
#include "desktop/registers/nomenclatures/tests/registers_test_support.h"

namespace bovaris::testing {
namespace {

// Checks the medicines window against rows inserted directly into the database. Each test seeds
// its medicines and documents first, then opens the window by its action and works it through
// clicks, and finally reads the stock tables or the window's own dataset. The stocks option is
// switched on in SetUp; a test that wants it off changes it before opening the window. IDs are
// fixed numbers from 9401 up, so expected results can name them.
class Medicamente : public RegistersFixture {
 protected:
  void SetUp() override {
    RegistersFixture::SetUp();
    shell->options.byTag[10052] = "1";
  }
  // aClasificare goes into the statement as it is, either an ID or the word NULL. The name is put
  // between quotes without doubling, so it must not contain an apostrophe.
  void Medicine(int aID, const std::string& aName, const std::string& aClasificare = "NULL") {
    Exec("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDCLASIFICARE, IDGLOBAL) VALUES (" + std::to_string(aID) +
         ", '" + aName + "', " + aClasificare + ", 'M" + std::to_string(aID) + "')");
  }
  // A receipt with one line; closed when aClosed.
  void Receipt(int aID, int aMed, const std::string& aQty, const std::string& aDate, bool aClosed) {
    const std::string n = std::to_string(aID);
    Exec("INSERT INTO INTRARI_MEDICAMENTE (ID, NRFACTURA, DATAFACTURA, DATAINCHIDERII) VALUES (" + n +
         ", 'F" + n + "', DATE '" + aDate + "', " +
         (aClosed ? "TIMESTAMP '" + aDate + " 10:00:00'" : std::string("NULL")) + ")");
    Exec("INSERT INTO INTRARIITEMS_MEDICAMENTE (ID, IDINTRARE, IDMEDICAMENT, CANTITATE, LOT) VALUES (" + n +
         ", " + n + ", " + std::to_string(aMed) + ", " + aQty + ", 'L" + n + "')");
  }
  // The exit is closed from the start and names no lot; choosing the receipts it draws from is
  // left to the recomputation.
  void Exit(int aID, int aMed, const std::string& aQty, const std::string& aDate) {
    const std::string n = std::to_string(aID);
    Exec("INSERT INTO IESIRI_MEDICAMENTE (ID, DATAIESIRE, DATAINCHIDERII) VALUES (" + n + ", DATE '" + aDate +
         "', TIMESTAMP '" + aDate + " 10:00:00')");
    Exec("INSERT INTO IESIRIITEMS_MEDICAMENTE (ID, IDIESIRE, IDMEDICAMENT, CANTITATE) VALUES (" + n + ", " +
         n + ", " + std::to_string(aMed) + ", " + aQty + ")");
  }
  // A medicine without a stock row gives "none", which keeps it apart from one whose stock is 0.
  std::string Stoc(int aMed) {
    auto q = Open("SELECT STOC FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = " + std::to_string(aMed));
    return q->q.Eof() ? "none" : q->q.Fields()[0].AsString();
  }
  // Writes each assignment as quantity@receipt line in the order of their IDs, with a space after
  // each, the last included; the expected texts must end with that space.
  std::string Lots(int aMed) {
    auto q = Open("SELECT CANTITATE, IDINTRARE_ITEM FROM IESIRIITEMS_MEDICAMENTE_LOT WHERE IDMEDICAMENT = " +
                  std::to_string(aMed) + " ORDER BY ID");
    std::string out;
    for (; !q->q.Eof(); q->q.Next())
      out += q->q.Fields()[0].AsString() + "@" + q->q.Fields()[1].AsString() + " ";
    return out;
  }
};

TEST_F(Medicamente, RecomputeAssignsTheExitToReceiptBatchesAndCountsOnlyClosedDocuments) {
  Medicine(9401, "Alfa");
  Receipt(9401, 9401, "6", "2024-01-02", true);
  Receipt(9402, 9401, "8", "2024-01-05", true);
  Exit(9401, 9401, "10", "2024-01-10");
  Medicine(9402, "Beta");
  Receipt(9403, 9402, "5", "2024-01-03", false);
  auto* window = OpenByAction<TfrmMedicamente>("actMedicamente");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->bbtnRecomputeStoc->isVisible());
  window->bbtnRecomputeStoc->click();
  // The exit of 10 empties the older receipt of 6 and takes the remaining 4 from the next one,
  // which held 8. The stock is then 6 + 8 - 10 = 4.
  EXPECT_EQ(Lots(9401), "6@9401 4@9402 ");
  EXPECT_EQ(Stoc(9401), "4");
  // The open receipt moves nothing until it is closed; closing books it once.
  EXPECT_EQ(Stoc(9402), "0");
  {
    // Closing runs in a transaction of the test's own and must be committed before the stock is
    // read again.
    TIB_Transaction tr(&module->dbSource());
    tr.StartTransaction();
    InchideIntrareMedicamente(tr, 9403);
    tr.Commit();
  }
  EXPECT_EQ(Stoc(9402), "5");
  // A second recomputation after the closing must still give 5; counting the receipt again on top
  // of the booked stock would give 10.
  window->bbtnRecomputeStoc->click();
  EXPECT_EQ(Stoc(9402), "5");
  EXPECT_EQ(Row(*window, 9401), 9401);
  EXPECT_EQ(window->Module().qMain().FieldByName("STOC").AsString(), "4");
  EXPECT_FALSE(shell->progress.shown);
  // One progress step for each of the two medicines, Alfa and Beta.
  EXPECT_EQ(shell->progress.maximum, 2);
  EXPECT_TRUE(Texts(TMessageKind::Warning).empty());
  SaveScreenshot(window, "TfrmMedicamente");
}

TEST_F(Medicamente, AFailingMedicineIsRolledBackLoggedAndNamedWhileTheOthersAreRecomputed) {
  // A database of its own whose stock row of one medicine refuses any change.
  const std::string database = NewDatabase();
  {
    // The trigger is created over a separate connection, closed again before the module opens the
    // same database.
    TIB_Connection connection;
    connection.DatabaseName = database;
    connection.Username = "SYSDBA";
    connection.Password = "masterkey";
    connection.Connect();
    TIB_Transaction tr(&connection);
    TIB_Query q;
    q.SetIB_Connection(&connection);
    q.SetIB_Transaction(&tr);
    // For 9412 the divisor is 9412 - 9412 = 0, so the update fails with an arithmetic error; other
    // medicines skip the division. Inserting a stock row is not affected, as the trigger fires on
    // updates.
    q.SQL().SetText(
        "CREATE TRIGGER TEST_REFUSE_STOC FOR STOCURI_MEDICAMENTE BEFORE UPDATE AS BEGIN"
        " IF (NEW.IDMEDICAMENT = 9412) THEN NEW.STOC = NEW.STOC / (NEW.IDMEDICAMENT - 9412); END");
    tr.StartTransaction();
    q.ExecSQL();
    tr.Commit();
    connection.Disconnect();
  }
  ASSERT_NO_FATAL_FAILURE(SetUpModule(database));
  shell->options.byTag[10052] = "1";
  Medicine(9411, "Gama");
  Receipt(9411, 9411, "3", "2024-01-02", true);
  Medicine(9412, "Delta");
  Receipt(9412, 9412, "2", "2024-01-02", true);
  // There is a medicine on each side of the failing one by ID, and by name Delta comes first. In
  // either order at least one follows it, which shows that the run goes on after the failure.
  Medicine(9413, "Epsilon");
  Receipt(9413, 9413, "4", "2024-01-02", true);
  auto* window = OpenByAction<TfrmMedicamente>("actMedicamente");
  ASSERT_NE(window, nullptr);
  window->bbtnRecomputeStoc->click();
  EXPECT_EQ(Stoc(9413), "4");
  EXPECT_EQ(Stoc(9411), "3");
  // The receipt of 2 is not in the stock, because the work on this medicine was undone.
  EXPECT_EQ(Stoc(9412), "0");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM IESIRIITEMS_MEDICAMENTE_LOT WHERE IDMEDICAMENT = 9412"), 0);
  const auto warnings = Texts(TMessageKind::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  // First and last position agree when the name occurs once, but also when it is missing; the next
  // check rules out the second case and wants the name at the start of a line.
  EXPECT_EQ(warnings[0].find("Delta"), warnings[0].rfind("Delta"));
  EXPECT_NE(warnings[0].find("\r\nDelta"), std::string::npos) << warnings[0];
  EXPECT_EQ(warnings[0].find("Gama"), std::string::npos);
  bool logged = false;
  for (const std::string& line : Texts(TMessageKind::ErrorLog))
    logged |= line.find("Delta") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(Medicamente, WithoutTheStocksOptionTheStockAndItsCommandsAreHidden) {
  // Changed before the window is opened, so that it is built without stocks.
  shell->options.byTag[10052] = "0";
  auto* window = OpenByAction<TfrmMedicamente>("actMedicamente");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->bbtnRecomputeStoc->isVisible());
  EXPECT_FALSE(window->bbtnFisaDepozit->isVisible());
  // The column is still part of the grid and can be found by its field; it is merely not shown.
  EXPECT_TRUE(window->ibgMain->ColumnHidden(window->ibgMain->ColumnByFieldName("STOC")));
}

TEST_F(Medicamente, ReportButtonsWaitForTheReportForms) {
  auto* window = OpenByAction<TfrmMedicamente>("actMedicamente");
  ASSERT_NE(window, nullptr);
  // The stocks option is on here, so this is a different condition from the hidden button above:
  // the command is there but cannot be used.
  EXPECT_FALSE(window->bbtnFisaDepozit->isEnabled());
  EXPECT_FALSE(window->bbtnRaportStoc->isEnabled());
}

TEST_F(Medicamente, TabsFollowTheClassificationsAndAnApostropheIsPassedAsData) {
  // The doubled apostrophe is SQL notation for a single one, so the stored name and the tab read
  // "Antibiotice d'uz".
  Exec(
      "INSERT INTO CLASIFICAREMEDICAMENTE (ID, DENUMIRE, IDGLOBAL) VALUES (9421, 'Antibiotice d''uz', "
      "'C9421')");
  Exec("INSERT INTO CLASIFICAREMEDICAMENTE (ID, DENUMIRE, IDGLOBAL) VALUES (9422, 'Vitamine', 'C9422')");
  Medicine(9421, "Penicilina", "9421");
  Medicine(9422, "Vitamina C", "9422");
  Medicine(9423, "Fara clasa");
  auto* window = OpenByAction<TfrmNomenclature>("actMedicamente");
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->tcMain, nullptr);
  QStringList tabs;
  for (int i = 0; i < window->tcMain->count(); ++i) tabs << window->tcMain->tabText(i);
  EXPECT_EQ(tabs, QStringList({"Antibiotice d'uz", "Vitamine", "Toate"}));
  // The first classification is selected at opening.
  EXPECT_EQ(window->tcMain->currentIndex(), 0);
  EXPECT_EQ(window->Module().RecordCount(), 1);
  EXPECT_EQ(window->Module().GetID(), 9421);
  // This medicine has no classification, so it is missing under the first tab and appears under
  // the last one, "Toate".
  EXPECT_NE(Row(*window, 9423), 9423);
  window->tcMain->setCurrentIndex(2);
  EXPECT_EQ(Row(*window, 9423), 9423);
  EXPECT_EQ(Row(*window, 9422), 9422);
  SaveScreenshot(window, "TfrmMedicamente_tabs");
  // A tab selects by the beginning of the name, ignoring case.
  window->Module().Filter().clasificare = "antibiotice D'";
  // The filter was changed directly and not through a tab, so the query has to be reopened by
  // hand. The text differs in case and stops after the apostrophe, yet it must still find
  // Penicilina alone.
  window->Module().OpenRefresh(-1);
  EXPECT_EQ(window->Module().RecordCount(), 1);
}

// The two medicines are ordered one way by name and the other way by code: Alfa2 has B02 and Zeta
// has A01. Each change of sorting therefore swaps their positions.
TEST_F(Medicamente, ATitleClickSortsByItsColumnThenTheOtherWay) {
  Exec("INSERT INTO MEDICAMENTE (ID, DENUMIRE, COD, IDGLOBAL) VALUES (9431, 'Zeta', 'A01', 'M9431')");
  Exec("INSERT INTO MEDICAMENTE (ID, DENUMIRE, COD, IDGLOBAL) VALUES (9432, 'Alfa2', 'B02', 'M9432')");
  auto* window = OpenByAction<TfrmNomenclature>("actMedicamente");
  ASSERT_NE(window, nullptr);
  // The last tab is the one without a classification filter; these medicines have none and would
  // not show elsewhere.
  window->tcMain->setCurrentIndex(window->tcMain->count() - 1);
  // Moves the dataset to the medicine and returns its row number, so comparing two results tells
  // which one stands higher.
  auto position = [window](int aID) {
    window->Module().qMain().Locate("ID", TVariant(aID), 0);
    return window->Module().qMain().RecNo();
  };
  EXPECT_LT(position(9432), position(9431));
  QHeaderView* header = window->ibgMain->View()->horizontalHeader();
  const int cod = window->ibgMain->ColumnByFieldName("COD");
  // A point 5 pixels inside the column's title at half height. The position is relative to the
  // visible part of the header, which is why the click goes to its viewport.
  const QPoint title(header->sectionViewportPosition(cod) + 5, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
  EXPECT_LT(position(9431), position(9432));
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
  EXPECT_LT(position(9432), position(9431));
  // "Solutie" does not sort.
  const int solutie = window->ibgMain->ColumnByFieldName("ISSOLUTIESTRING");
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(solutie) + 5, header->height() / 2));
  // The click on this title leaves the former sort column in place instead of clearing it.
  EXPECT_EQ(window->Module().Filter().sortColumn, "COD");
}

TEST_F(Medicamente, DialogChecksInOrderAddsAUnitOnTheSpotAndZeroesTheDaysWhenUnticked) {
  auto* window = OpenByAction<TfrmNomenclature>("actMedicamente");
  ASSERT_NE(window, nullptr);
  window->tcMain->setCurrentIndex(window->tcMain->count() - 1);
  // The script presses Save again and again in one dialog, filling in just what the last warning
  // asked for, which fixes the order of the checks.
  scripts.push_back([this](QDialog& aDialog) {
    auto& dialog = dynamic_cast<TfrmNomenclatureModify&>(aDialog);
    EXPECT_EQ(dialog.windowTitle(), "Adaugare");
    dialog.sbtnSave->click();
    EXPECT_EQ(LastWarning(), "Introduceti Denumirea!");
    Type(dialog.Control("ibedDenumire"), "Oxitetraciclina");
    dialog.sbtnSave->click();
    EXPECT_EQ(LastWarning(), "Introduceti Unitatea de Masura!");
    // "+" beside the unit: the new unit is chosen.
    scripts.push_front(Fill({{"ibedUnitate", "flacon"}}, "TfrmUnitatiMasuraModify"));
    // The unit dialog opens inside this click while the outer script is still running, so its own
    // script was put at the front of the queue. When click() returns, the new unit is already
    // chosen.
    dialog.AddButton("iblcUM")->click();
    EXPECT_EQ(dialog.ControlAs<QComboBox>("iblcUM")->currentText(), "flacon");
    auto* affecting = dialog.ControlAs<QCheckBox>("ckIsAffectLactatie");
    EXPECT_FALSE(dialog.Control("ibedDaysAffecting")->isEnabled());
    affecting->click();
    EXPECT_TRUE(dialog.Control("ibedDaysAffecting")->isEnabled());
    // Two different numbers, 5 and 7, so that an exchange of the two fields would be noticed in
    // the saved row.
    Type(dialog.Control("ibedDaysAffecting"), "5");
    Type(dialog.Control("ibedDaysAffectingMeat"), "7");
    SaveScreenshot(&aDialog, "TfrmMedicamenteModify");
    dialog.sbtnSave->click();
    return dialog.result();
  });
  window->bbtnInsert->click();
  const int id = window->Module().GetID();
  ASSERT_GT(id, 0);
  EXPECT_EQ(window->Module().qMain().FieldByName("DENUMIRE").AsString(), "Oxitetraciclina");
  EXPECT_EQ(window->Module().qMain().FieldByName("UNITATE").AsString(), "flacon");
  EXPECT_EQ(QueryInt("SELECT DAYS_AFFECTING_MEAT FROM MEDICAMENTE WHERE ID = " + std::to_string(id)), 7);
  EXPECT_EQ(QueryInt("SELECT ISSTANDARD FROM MEDICAMENTE WHERE ID = " + std::to_string(id)), 0);

  // Unticked: both day counts become 0; a standard medicine keeps its code.
  Exec("UPDATE MEDICAMENTE SET ISSTANDARD = 1, COD = 'J01AA06' WHERE ID = " + std::to_string(id));
  // The window still stands on the medicine just added, so "Modifica" opens that one, now marked
  // as standard in the database.
  scripts.push_back([](QDialog& aDialog) {
    auto& dialog = dynamic_cast<TfrmNomenclatureModify&>(aDialog);
    EXPECT_EQ(dialog.windowTitle(), "Modificare");
    EXPECT_FALSE(dialog.Control("ibedCod")->isEnabled());
    // The box was saved ticked, so one click clears it. The 5 and 7 are left in the fields, and it
    // is the save that has to turn them into 0.
    dialog.ControlAs<QCheckBox>("ckIsAffectLactatie")->click();
    dialog.sbtnSave->click();
    return dialog.result();
  });
  window->bbtnEdit->click();
  // The three values are added so that one query checks them all; day counts of 5 and 7 left
  // behind would give at least 12.
  EXPECT_EQ(
      QueryInt("SELECT DAYS_AFFECTING + DAYS_AFFECTING_MEAT + ISAFFECTING FROM MEDICAMENTE WHERE ID = " +
               std::to_string(id)),
      0);
}

}  // namespace
}  // namespace bovaris::testing
