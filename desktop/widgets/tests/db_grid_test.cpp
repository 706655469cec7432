// The data grid over a large query: rows read as the view needs them, the
// current row tied to the dataset's, the column helpers and footer sums.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>

#include "desktop/widgets/data_source.h"
#include "desktop/widgets/db_grid.h"
#include "desktop/widgets/tests/widgets_test_support.h"
#include "desktop/widgets/type_ahead.h"

namespace bovaris {
namespace {

using testing::FarmDatabaseTest;
using testing::SaveScreenshot;

// The last row index (4999), the last code (RO005000) and the footer total (2500) all follow from
// this number. It must stay above the largest ID the tests look up, 4299, and above one fetch
// chunk, or nothing is left to read on demand.
constexpr int kAnimals = 5000;

QIcon ColourIcon(const QColor& c) {
  QPixmap p(12, 12);
  p.fill(c);
  return QIcon(p);
}

// Puts a grid on a data source on an ID-ordered query, built anew for each test over rows that the
// whole suite shares. A test that changes rows therefore has to roll back, or later tests see the
// change.
class DBGridTest : public FarmDatabaseTest {
 protected:
  // Hides the base class's static method, so it calls that one first to get sDatabase. The
  // per-test connection does not exist yet at this point, hence a local connection and
  // transaction.
  static void SetUpTestSuite() {
    FarmDatabaseTest::SetUpTestSuite();
    TIB_Connection c;
    c.DatabaseName = sDatabase;
    c.Username = "SYSDBA";
    TIB_Transaction t(&c);
    TIB_Query q;
    q.SetIB_Connection(&c);
    q.SetIB_Transaction(&t);
    // One block inserts every row on the server. For I = 4 it gives TYPEOF MOD(4, 4) + 1 = 1, code
    // RO000004 and name Animal 4; TYPEOF thus cycles through 1 to 4.
    q.SQL().Add(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kAnimals) +
        ") DO BEGIN INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, NUME, PROCENT_RASA1, "
        "DATANASTERII, IDGLOBAL) VALUES (:I, 0, MOD(:I, 4) + 1, 'RO' || LPAD(:I, 6, '0'), 'Animal ' || "
        ":I, 0.5, DATEADD(MOD(:I, 2000) DAY TO DATE '2015-01-01'), 'GRID_' || :I); I = I + 1; END END");
    t.StartTransaction();
    q.ExecSQL();
    // Without the commit the connections that the tests open later would not see the rows.
    t.Commit();
  }

  void SetUp() override {
    FarmDatabaseTest::SetUp();
    // Ordering by the gapless ID ties the numbers together: model row n holds ID n + 1, which is
    // also its RecNo.
    query = Query(
        "SELECT ID, TYPEOF, COD_ANIMAL, NUME, PROCENT_RASA1, DATANASTERII, INSERT_TIMESTAMP FROM ANIMALE "
        "ORDER BY ID");
    query->FieldsVisible().Add("INSERT_TIMESTAMP=FALSE");
    query->Open();
    source = std::make_unique<TDataSource>(query.get());
    grid = std::make_unique<TDBGrid>(source.get());
    grid->resize(700, 400);
    SetupReadOnlyGridView(grid.get());
    grid->show();
    // Lets the pending show and layout events run, so that a test starts from a grid already laid
    // out.
    QApplication::processEvents();
  }
  void TearDown() override {
    // Released in the reverse order of creation, since the grid was given the source and the
    // source the query. The base class then drops the transaction and connection that the query
    // runs on.
    grid.reset();
    source.reset();
    query.reset();
    FarmDatabaseTest::TearDown();
  }

  std::unique_ptr<TIB_Query> query;
  std::unique_ptr<TDataSource> source;
  std::unique_ptr<TDBGrid> grid;
};

TEST_F(DBGridTest, ScrollsToTheEndReadingRowsAsNeeded) {
  TDataSetModel* model = grid->Model();
  // the first screen needs only the first chunk
  EXPECT_LT(query->FetchedRecordCount(), kAnimals);
  // The model reports only the rows read so far, not the size of the result.
  EXPECT_EQ(model->rowCount(), TDataSetModel::kFetchChunk);
  EXPECT_TRUE(model->canFetchMore());
  EXPECT_EQ(model->data(model->index(0, grid->ColumnByFieldName("COD_ANIMAL"))).toString().toStdString(),
            "RO000001");
  int fetches = 0;
  QObject::connect(model, &TDataSetModel::rowsFetched, [&] { ++fetches; });
  // scrolling down reads on, chunk by chunk, until every row is there
  for (int guard = 0; guard < 1000 && model->canFetchMore(); ++guard) {
    // Each pass jumps to the end of the rows known so far, which makes the view ask for more. The
    // limit of 1000 passes turns a model that never finishes into a failed expectation instead of
    // an endless loop.
    grid->View()->scrollToBottom();
    QApplication::processEvents();
  }
  EXPECT_FALSE(model->canFetchMore());
  EXPECT_EQ(model->rowCount(), kAnimals);
  grid->View()->scrollToBottom();
  // The first chunk was read before the counter was connected, hence the minus one. Were a chunk
  // 500 rows, 5000 rows would take 10 chunks, 9 of them counted here.
  EXPECT_GE(fetches, kAnimals / TDataSetModel::kFetchChunk - 1);
  const int last = kAnimals - 1;
  EXPECT_EQ(model->data(model->index(last, grid->ColumnByFieldName("COD_ANIMAL"))).toString().toStdString(),
            "RO005000");
  EXPECT_EQ(grid->View()->verticalScrollBar()->value(), grid->View()->verticalScrollBar()->maximum());
  SaveScreenshot(grid.get(), "db_grid_5000_animals_end");
}

TEST_F(DBGridTest, CurrentRowFollowsTheDataSetBothWays) {
  TDataSetModel* model = grid->Model();
  // Model rows count from 0 and RecNo from 1, so row 7 is record 8.
  grid->View()->setCurrentIndex(model->index(7, 0));
  EXPECT_EQ(query->RecNo(), 8);
  EXPECT_EQ(query->FieldByName("ID").AsInteger(), 8);
  ASSERT_TRUE(query->Locate("ID", TVariant(1200), 0));  // beyond the rows shown so far
  // The dataset had to read up to record 1200 to find it, and the model has to grow along, or row
  // 1199 could not become the current one.
  EXPECT_GE(model->rowCount(), 1200);
  EXPECT_EQ(grid->View()->currentIndex().row(), 1199);
  // Ctrl+End goes to the last row, Ctrl+Home back to the first
  QTest::keyClick(grid->View(), Qt::Key_End, Qt::ControlModifier);
  // Reaching the real last row means reading all the rest first; stopping at the last row already
  // loaded would give a smaller RecNo.
  EXPECT_EQ(query->RecNo(), kAnimals);
  EXPECT_EQ(grid->View()->currentIndex().row(), kAnimals - 1);
  QTest::keyClick(grid->View(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(query->RecNo(), 1);
  QTest::keyClick(grid->View(), Qt::Key_Down);
  EXPECT_EQ(query->RecNo(), 2);
}

TEST_F(DBGridTest, ColumnsByFieldNameAndHiddenColumns) {
  // The lookup ignores case, and the index is the field's place in the SELECT list: ID 0, TYPEOF
  // 1, COD_ANIMAL 2, NUME 3.
  EXPECT_EQ(grid->ColumnByFieldName("nume"), 3);
  EXPECT_EQ(grid->ColumnByFieldName("MISSING"), -1);
  // With true as second argument a missing column raises an error instead of giving -1.
  // ADD_FAILURE catches the case where nothing is thrown.
  try {
    grid->ColumnByFieldName("MISSING", true);
    ADD_FAILURE() << "no error";
  } catch (const ENorvaError& e) {
    EXPECT_STREQ(e.what(), "Column not found for field MISSING!");
  }
  // the audit column the query marks invisible is hidden
  EXPECT_TRUE(grid->ColumnHidden(grid->ColumnByFieldName("INSERT_TIMESTAMP")));
  HideGridColumnIf(grid.get(), "NUME", false);
  EXPECT_FALSE(grid->ColumnHidden(3));
  HideGridColumnIf(grid.get(), "NUME", true);
  EXPECT_TRUE(grid->ColumnHidden(3));
  EXPECT_FALSE(grid->InCustomization(3));
  HideGridColumn(grid.get(), "NOT_A_FIELD");  // nothing happens
  EXPECT_EQ(grid->View()->EmptyText().toStdString(), "Nu exista inregistrari");
  EXPECT_EQ(grid->View()->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(grid->View()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(DBGridTest, AReadOnlyGridSelectsWholeRows) {
  // Made read-only by itself, without the read-only grid set-up.
  TDBGrid plain(source.get());
  plain.resize(700, 300);
  plain.SetReadOnly(true);
  plain.show();
  QApplication::processEvents();
  // visualRect answers in viewport coordinates, so the click has to go to the viewport and not to
  // the view itself.
  const QRect cell = plain.View()->visualRect(plain.Model()->index(3, 2));
  QTest::mouseClick(plain.View()->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(query->RecNo(), 4);
  const auto rows = plain.View()->selectionModel()->selectedRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].row(), 3);
  // One selected index per column shows that the click on a single cell took the whole row.
  EXPECT_EQ(plain.View()->selectionModel()->selectedIndexes().size(), plain.Model()->columnCount());
  // An editing grid selects cells.
  plain.SetReadOnly(false);
  EXPECT_EQ(plain.View()->selectionBehavior(), QAbstractItemView::SelectItems);
}

TEST_F(DBGridTest, StatusColumnShowsTheImageOfItsValue) {
  // A single image covers value 1 only; the values 2 to 4 have none.
  const std::vector<QIcon> images{ColourIcon(Qt::green)};
  SetupStatusGridColumn(grid.get(), "TYPEOF", images);
  const int c = grid->ColumnByFieldName("TYPEOF");
  TDataSetModel* model = grid->Model();
  // Moving a header section changes its visual position but not its logical index, so c stays
  // valid for the model calls below.
  EXPECT_EQ(grid->View()->horizontalHeader()->visualIndex(c), 0);
  EXPECT_TRUE(model->headerData(c, Qt::Horizontal).toString().isEmpty());
  EXPECT_EQ(model->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString().toStdString(), "Stare");
  EXPECT_EQ(grid->View()->columnWidth(c), 20);
  // row ID 4 has TYPEOF 1 (shown), row ID 1 has TYPEOF 2 (no image, no text)
  EXPECT_FALSE(model->data(model->index(3, c), Qt::DecorationRole).isNull());
  EXPECT_TRUE(model->data(model->index(0, c), Qt::DecorationRole).isNull());
  EXPECT_TRUE(model->data(model->index(3, c), Qt::DisplayRole).isNull());
  // a status column added for a field that already has one is a second column
  const int added = grid->AddStatusColumn("TYPEOF", images);
  EXPECT_EQ(added, model->ColumnCount() - 1);
  // Lookup by field name still finds the first column, so the added one is reachable only through
  // the index returned.
  EXPECT_EQ(grid->ColumnByFieldName("TYPEOF"), c);
  SaveScreenshot(grid.get(), "db_grid_status_column");
}

TEST_F(DBGridTest, FooterSumsCoverEveryRow) {
  grid->AddFooterSum("PROCENT_RASA1", "###,##0.00");
  // Had this call replaced the first format, the footer text below would have no thousands
  // separator and no decimals.
  grid->AddFooterSum("PROCENT_RASA1", "0");  // a column has one sum
  grid->AddFooterSum("NOT_A_FIELD", "0");    // no column: nothing
  ASSERT_NE(grid->FooterSummaryByFieldName("procent_rasa1"), nullptr);
  EXPECT_EQ(grid->FooterSummaryByFieldName("NOT_A_FIELD"), nullptr);
  EXPECT_TRUE(grid->FooterVisible());
  // 5000 rows of 0.5 give 2500, though the view itself has needed only the first rows. The value
  // 0.5 is exact in binary, so the sum gathers no rounding error.
  EXPECT_DOUBLE_EQ(grid->FooterSummaryByFieldName("PROCENT_RASA1")->value, kAnimals * 0.5);
  EXPECT_EQ(grid->FooterText(grid->ColumnByFieldName("PROCENT_RASA1")).toStdString(), "2 500.00");
  EXPECT_TRUE(grid->FooterText(grid->ColumnByFieldName("NUME")).isEmpty());
  SaveScreenshot(grid.get(), "db_grid_footer_sum");
}

TEST_F(DBGridTest, EditingInTheGridPostsThroughTheDataSet) {
  grid->SetReadOnly(false);
  TDataSetModel* model = grid->Model();
  const int c = grid->ColumnByFieldName("NUME");
  // Started explicitly so that the final Rollback undoes whatever the test wrote to the shared
  // rows.
  transaction->StartTransaction();
  // Setting the value puts the dataset into edit state by itself; row 2 is ID 3.
  ASSERT_TRUE(model->setData(model->index(2, c), QString("Schimbat")));
  EXPECT_EQ(source->State(), dsEdit);
  EXPECT_EQ(model->data(model->index(2, c), Qt::BackgroundRole).value<QColor>(), DataStateColors().edit);
  EXPECT_EQ(model->headerData(2, Qt::Vertical).toString().toStdString(), "I");
  source->Post();
  EXPECT_EQ(model->data(model->index(2, c)).toString().toStdString(), "Schimbat");
  // Undoes the posted change while the dataset stays usable, so the same cell can be read again
  // and shows its old name.
  source->RollbackRetaining();
  EXPECT_EQ(model->data(model->index(2, c)).toString().toStdString(), "Animal 3");
  transaction->Rollback();
}

TEST_F(DBGridTest, AClosedDataSetEmptiesTheGrid) {
  query->Close();
  EXPECT_EQ(grid->Model()->rowCount(), 0);
  EXPECT_FALSE(grid->Model()->canFetchMore());
  // Paints at once, so that drawing a grid without rows is exercised too.
  grid->View()->repaint();
  SaveScreenshot(grid.get(), "db_grid_empty");
  query->Open();
  EXPECT_GT(grid->Model()->rowCount(), 0);
}

}  // namespace
}  // namespace bovaris

namespace bovaris {
namespace {

TEST_F(DBGridTest, TypeAheadLocatesTheRowsAsTheUserTypes) {
  QLabel status;
  QString search;
  // The search text lives in this test's local string, and the handler passes it on by reference,
  // so it grows from key to key.
  grid->View()->OnSearchKey = [&](QChar key) {
    IncrementalLocate(grid.get(), key, "NUME", true, &status, search);
    return true;
  };
  QTest::keyClicks(grid->View(), "animal 420");
  EXPECT_EQ(search.toStdString(), "animal 420");
  EXPECT_EQ(status.text().toStdString(), "Search ...   animal 420");
  EXPECT_EQ(query->FieldByName("ID").AsInteger(), 420);
  EXPECT_EQ(grid->View()->currentIndex().row(), 419);
  QTest::keyClick(grid->View(), Qt::Key_Backspace);
  EXPECT_EQ(search.toStdString(), "animal 42");
  // Animal 42 comes before Animal 420 in ID order, so the shorter text moves the dataset back and
  // not on from the current row.
  EXPECT_EQ(query->FieldByName("ID").AsInteger(), 42);  // the first row that starts so
  QTest::keyClicks(grid->View(), "99");
  EXPECT_EQ(query->FieldByName("ID").AsInteger(), 4299);  // read on as far as needed
  QTest::keyClick(grid->View(), Qt::Key_Escape);
  EXPECT_TRUE(search.isEmpty());
  EXPECT_EQ(status.text().toStdString(), "Search ...   ");
  // without clearing on Escape, Escape and Enter leave the text
  search = "ab";
  IncrementalLocate(grid.get(), QChar(27), "NUME", false, &status, search);
  IncrementalLocate(grid.get(), QChar(13), "NUME", false, &status, search);
  EXPECT_EQ(search.toStdString(), "ab");
  // another control locates nothing; a wrong field is silent
  QLineEdit edit;
  IncrementalLocate(&edit, QChar('x'), "NUME", true, &status, search);
  EXPECT_EQ(search.toStdString(), "abx");
  IncrementalLocate(grid.get(), QChar('y'), "NOT_A_FIELD", true, &status, search);
  // Still the row found for "animal 4299": emptying the text moves nothing, the line edit has no
  // dataset, and the search for "abxy" in an unknown field comes to nothing.
  EXPECT_EQ(query->FieldByName("ID").AsInteger(), 4299);
}

}  // namespace
}  // namespace bovaris

namespace bovaris {
namespace {

TEST_F(DBGridTest, ARefusedCellValueIsShownAndNotWritten) {
  // Takes the place of the message box, which would otherwise wait for a user and block the test.
  testing::DialogRecorder dialogs;
  grid->SetReadOnly(false);
  transaction->StartTransaction();
  TDataSetModel* model = grid->Model();
  const int c = grid->ColumnByFieldName("PROCENT_RASA1");
  EXPECT_FALSE(model->setData(model->index(1, c), QString("abc")));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, TDialogKind::Error);
  EXPECT_EQ(model->data(model->index(1, c)).toString().toStdString(), "0.5");
  // Drops any edit that the refused value may have begun, before the transaction under it ends.
  source->Cancel();
  transaction->Rollback();
}

}  // namespace
}  // namespace bovaris
