// The evolution chart window: its points, the stored measure, the picture,
// the workbook holding it at A1 and the landscape print.
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineSeries>
#include <QPrinter>
#include <QProcess>

#include "desktop/registers/lactation_groups/evolutie_lactatie.h"
#include "desktop/registers/lactation_groups/tests/groups_test_support.h"

namespace bovaris::testing {
namespace {

// Seeds one cow with a lactation and two controls, then drives the chart window over that data and
// checks its points, its label positions, the files it saves and the page it prints. SetUp inserts
// the rows, runs the recompute and swaps the file opener, so the path of a saved file lands in
// opened instead of starting a viewer. The tests read the window's members, the recorded paths
// and, through outside programs, the files themselves. The chosen measure outlives a window, so a
// test that depends on it selects it first.
class EvolutieLactatieTest : public GroupsFixture {
 protected:
  void SetUp() override {
    GroupsFixture::SetUp();
    Exec(
        "INSERT INTO OPERATORI_AUTORIZATI (ID, PRENUME, EMAIL, PAROLA, IDGLOBAL) VALUES (1, 'Ion', 'i@x', "
        "'x', "
        "'o1')");
    Exec(
        "INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, IDGLOBAL) VALUES (101, 'Ferma Deal', 'RO1', "
        "'p')");
    Exec(
        "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, IDGLOBAL) VALUES (201, 101, 1, "
        "'RO201', 'M201', 'a')");
    Exec(
        "INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, IDGLOBAL) VALUES (1, 201, 1, "
        "'2024-03-01', "
        "'l1')");
    int id = 10;
    // The evening milking carries the whole amount, and the fat percent is derived from the id:
    // control 10 gets 10 - 6 = 4 and control 11 gets 11 - 6 = 5.
    for (const auto& [date, milk] : {std::pair{"2024-03-11", "20"}, std::pair{"2024-04-10", "30"}}) {
      Exec(
          "INSERT INTO LACTATIEDETAILS (ID, IDLACTATIE, IDOPERATOR, DATAEVENIMENT, TIMEEVENIMENT, SEARA, "
          "DIMINEATA, "
          "PROCENTGRASIME, IDGLOBAL) VALUES (" +
          std::to_string(id) + ", 1, 1, '" + date + "', '07:00', " + milk + ", 0, " + std::to_string(id - 6) +
          ", 'd" + std::to_string(id) + "')");
      ++id;
    }
    Exec("EXECUTE PROCEDURE RECOMPUTELACTATIEDETAILS(1)");
    SetEvolutieFileOpener([this](const std::string& aFile) { opened.push_back(aFile); });
  }
  void TearDown() override {
    // The opener set in SetUp captures this fixture, so it must be replaced before the fixture is
    // destroyed.
    SetEvolutieFileOpener({});
    GroupsFixture::TearDown();
  }
  static std::vector<QPointF> Points(TfrmEvolutieLactatie& aWindow) {
    const auto list = aWindow.series->points();
    return std::vector<QPointF>(list.begin(), list.end());
  }
  // Waits up to 30 seconds and returns the trimmed standard output. Failures are recorded with
  // EXPECT, so the caller still gets whatever was printed and its own checks run too.
  static std::string Run(const QString& aProgram, const QStringList& aArguments) {
    QProcess process;
    process.start(aProgram, aArguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed().toStdString();
  }
  std::vector<std::string> opened;
};

TEST_F(EvolutieLactatieTest, PointsFollowTheMeasureFromTheLactationStart) {
  {
    TfrmEvolutieLactatie window;
    window.cbTypeOfRaport->setCurrentIndex(0);
    window.Setup(1);
    EXPECT_EQ(window.windowTitle(), "Evolutie Lactatie");
    EXPECT_EQ(window.series->name(), "Control Oficial");
    const double start = DateTimeToChartX(EncodeDate(2024, 3, 1));
    const double first = DateTimeToChartX(EncodeDate(2024, 3, 11));
    const double second = DateTimeToChartX(EncodeDate(2024, 4, 10));
    // Two controls give three points: the first control's value is repeated at the lactation
    // start, so the line begins on 1 March at 20 instead of on 11 March.
    EXPECT_EQ(Points(window), (std::vector<QPointF>{{start, 20}, {first, 20}, {second, 30}}));
    EXPECT_EQ(window.lProprietar->text(), "Ferma Deal");
    // Fat percent: 4 and 5.
    window.cbTypeOfRaport->setCurrentIndex(2);
    EXPECT_EQ(Points(window), (std::vector<QPointF>{{start, 4}, {first, 4}, {second, 5}}));
    SaveScreenshot(&window, "frmEvolutieLactatie");
  }
  // The measure is remembered.
  TfrmEvolutieLactatie again;
  EXPECT_EQ(again.cbTypeOfRaport->currentIndex(), 2);
  // Puts the stored measure back to the first one, because the choice would otherwise carry over
  // to windows opened later.
  again.cbTypeOfRaport->setCurrentIndex(0);
}

// The value labels of the first and last controls and of the highest one lie
// inside the chart's plot (window, picture and workbook show the same chart).
TEST_F(EvolutieLactatieTest, ValueLabelsOfTheEndsStayInsideThePlot) {
  TfrmEvolutieLactatie window;
  window.cbTypeOfRaport->setCurrentIndex(0);
  window.Setup(1);
  window.show();
  // The plot area has its real size once the show and layout events have been handled, so they
  // must run before it is read.
  QCoreApplication::processEvents();
  const QRectF plot = window.chart->plotArea();
  const QFontMetricsF metrics(window.series->pointLabelsFont());
  for (const QPointF& p : window.series->points()) {
    const QPointF at = window.chart->mapToPosition(p, window.series);
    // A label is taken as centred over its point and one text height above it, so half the width
    // is checked to each side and the full height upwards.
    const double half = metrics.horizontalAdvance(QString::number(p.y())) / 2;
    EXPECT_GE(at.x() - half, plot.left()) << p.y();
    EXPECT_LE(at.x() + half, plot.right()) << p.y();
    EXPECT_GE(at.y() - metrics.height(), plot.top()) << p.y();
  }
  SaveScreenshot(&window, "frmEvolutieLactatie_labels");
}

TEST_F(EvolutieLactatieTest, PictureWorkbookAndLandscapePrint) {
  TfrmEvolutieLactatie window;
  window.Setup(1);
  window.show();
  QCoreApplication::processEvents();

  const std::string image = window.SalveazaCaImagine();
  ASSERT_EQ(opened, std::vector<std::string>{image});
  EXPECT_FALSE(QImage(QString::fromStdString(image)).isNull());

  const std::string workbook = window.SalveazaImagineInExcel();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], workbook);
  // openpyxl counts anchor columns and rows from zero, so one picture placed at A1 prints as "1 0
  // 0".
  EXPECT_EQ(Run("/usr/bin/python3", {"-c",
                                     "import sys, openpyxl\n"
                                     "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                     "a = [i.anchor._from for i in ws._images]\n"
                                     "print(len(a), a[0].col, a[0].row)\n",
                                     QString::fromStdString(workbook)}),
            "1 0 0");

  const QString pdf = QString::fromStdString(sDir->Path()) + "/evolutie.pdf";
  {
    // The inner block destroys the printer before pdfinfo reads the file it wrote.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    window.Printeaza(printer);
  }
  const std::string info = Run("pdfinfo", {pdf});
  const auto at = info.find("Page size:");
  ASSERT_NE(at, std::string::npos) << info;
  double width = 0, height = 0;
  // The blank in the format matches any run of spaces in pdfinfo's output. A page of 842 x 595
  // would pass as landscape, 595 x 842 would not.
  ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height), 2) << info;
  EXPECT_GT(width, height) << info;
}

}  // namespace
}  // namespace bovaris::testing
