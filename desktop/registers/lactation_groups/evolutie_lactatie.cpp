/*
 * Draws one lactation's controls as a line over time and passes the picture to a printer, an image
 * file or a workbook. Setup takes the lactation's id, opens the lactation, its cow and its
 * controls on one shared read transaction, fills the header and ends with SetChartData, which runs
 * again whenever another measure is chosen. Setup has to come first, because SetChartData walks
 * queries that are already open and opens none itself. The outputs work from the chart view, so
 * they show the measure chosen at that moment. That choice is kept in the program settings from
 * one window to the next.
 */
#include "desktop/registers/lactation_groups/evolutie_lactatie.h"

#include <xlsxwriter.h>

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDesktopServices>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/registers/lactation_groups/dm_lactatie.h"
#include "desktop/registers/lactation_groups/groups_common.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/shell/framework/window_placement.h"

namespace bovaris {

namespace {

// The static local is shared by all windows, and SetEvolutieFileOpener assigns through the
// returned reference. It starts empty, which OpenFile takes as the desktop's program.
TFileOpener& Opener() {
  static TFileOpener opener;
  return opener;
}

// fromLocalFile turns the path into a file URL, so spaces or a drive letter in it are not parsed
// as parts of a web address.
void OpenFile(const std::string& aFileName) {
  if (Opener()) {
    Opener()(aFileName);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(aFileName)));
}

// Gives an empty text without a row but "0.00" for a null column, so a missing lactation looks
// different from one without values. Otherwise two decimals with a point: 23.456 becomes "23.46".
QString Number(TIB_Query& aQuery, const char* aField) {
  if (!aQuery.Active() || aQuery.Eof()) return QString();
  const TIB_Column& column = aQuery.FieldByName(aField);
  return column.IsNull() ? QStringLiteral("0.00") : QString::number(column.AsFloat(), 'f', 2);
}

// The constructor reads and the destructor writes under this one key; both must keep using it or
// the choice is lost.
QString SettingsKey() {
  return SettingsGroupOf(SetFormStorageInstanceSection("", "EvolutieLactatie")) +
         QStringLiteral("/cbTypeOfRaport");
}

}  // namespace

void SetEvolutieFileOpener(TFileOpener aOpener) { Opener() = std::move(aOpener); }

// Day 25569 is 1.1.1970 and a day has 86400000 ms. For 1.1.2024, day 45292, that gives 19723 *
// 86400000 = 1704067200000.
double DateTimeToChartX(TDateTime aValue) { return (aValue - 25569.0) * 86400000.0; }

TfrmEvolutieLactatie::TfrmEvolutieLactatie(QWidget* aParent) : QDialog(aParent), trRead(&dmMain->dbSource()) {
  setObjectName(QStringLiteral("frmEvolutieLactatie"));
  setWindowTitle(QStringLiteral("Evolutie Lactatie"));
  trRead.SetIsolation(tiCommitted);
  trRead.SetReadOnly(true);
  for (TIB_Query* q : {&qLactatie, &qAnimal, &qDetails}) {
    q->SetIB_Connection(&dmMain->dbSource());
    q->SetIB_Transaction(&trRead);
  }
  qLactatie.SQL().SetText("SELECT * FROM LACTATIE L WHERE L.ID = :ID");
  // The inner join gives no row for a cow whose owner is not found; Setup then leaves both header
  // labels as they are.
  qAnimal.SQL().SetText(
      "SELECT A.*, P.DENUMIRE AS PROPRIETAR FROM ANIMALE A JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR "
      "WHERE A.ID = :ID");
  // FULLCOD is no column of the SELECT: the callback below computes it for each row, and Setup
  // reads it like a stored field.
  qAnimal.AddCalculatedField("FULLCOD", ftString, 120);
  qAnimal.OnCalcFields = [](TNativeDataSet& aRow) {
    aRow.FieldByName("FULLCOD").SetAsString(GetFullCodAnimal(aRow));
  };
  // Date order matters: SetChartData collects the controls in this order before it hands them to
  // BuildEvolutieSeries.
  qDetails.SQL().SetText("SELECT * FROM LACTATIEDETAILS WHERE IDLACTATIE = :ID ORDER BY DATAEVENIMENT");

  auto* root = new QVBoxLayout(this);
  auto* header = new QFormLayout();
  lMatricol = new QLabel(this);
  lProprietar = new QLabel(this);
  lTotal = new QLabel(this);
  lStandard = new QLabel(this);
  header->addRow(QStringLiteral("Matricol:"), lMatricol);
  header->addRow(QStringLiteral("Proprietar:"), lProprietar);
  header->addRow(QStringLiteral("Lactatie:"), lTotal);
  header->addRow(QStringLiteral("Lactatie Standard (305 zile)"), lStandard);
  root->addLayout(header);

  auto* measures = new QHBoxLayout();
  measures->addWidget(new QLabel(QStringLiteral("Afiseaza detalii despre:"), this));
  cbTypeOfRaport = new QComboBox(this);
  cbTypeOfRaport->setObjectName(QStringLiteral("cbTypeOfRaport"));
  // The position in this list is what GetChartMeasureField receives, so the order must stay in
  // step with that function, and the stored choice is a position too.
  for (const char* text :
       {"Cantitate Lapte (Seara+Dimineata)", "Cantitate Grasime", "Procent Grasime", "Cantitate Proteine",
        "Procent Proteine", "Celule Somatice", "Uree", "Substanta Uscata"})
    cbTypeOfRaport->addItem(QString::fromUtf8(text));
  measures->addWidget(cbTypeOfRaport, 1);
  root->addLayout(measures);

  chart = new QChart();
  chart->setTitle(QStringLiteral("Controale"));
  series = new QLineSeries();
  series->setName(QStringLiteral("Control Oficial"));
  QPen pen = series->pen();
  pen.setWidth(4);
  series->setPen(pen);
  series->setPointLabelsVisible(true);
  series->setPointLabelsFormat(QStringLiteral("@yPoint"));
  // The series must be in the chart before its axes are attached below. The chart owns the series
  // and both axes, and the view then owns the chart.
  chart->addSeries(series);
  auto* axisX = new QDateTimeAxis();
  axisX->setFormat(QStringLiteral("dd.MM.yyyy"));
  chart->addAxis(axisX, Qt::AlignBottom);
  series->attachAxis(axisX);
  auto* axisY = new QValueAxis();
  chart->addAxis(axisY, Qt::AlignLeft);
  series->attachAxis(axisY);
  chartView = new QChartView(chart, this);
  chartView->setRenderHint(QPainter::Antialiasing);
  root->addWidget(chartView, 1);

  auto* buttons = new QHBoxLayout();
  auto* print = new QPushButton(QStringLiteral("Printeaza"), this);
  auto* image = new QPushButton(QStringLiteral("Salveaza ca Imagine"), this);
  auto* excel = new QPushButton(QStringLiteral("Salveaza imagine in Excell"), this);
  buttons->addWidget(print);
  buttons->addWidget(image);
  buttons->addWidget(excel);
  buttons->addStretch(1);
  root->addLayout(buttons);
  connect(print, &QPushButton::clicked, this, &TfrmEvolutieLactatie::sbtnPrintClick);
  connect(image, &QPushButton::clicked, this, [this] { SalveazaCaImagine(); });
  connect(excel, &QPushButton::clicked, this, [this] { SalveazaImagineInExcel(); });

  {
    auto settings = ProgramSettings();
    const int stored = settings->value(SettingsKey(), 0).toInt();
    // A stored position outside the list falls back to the first measure: with 8 entries, 8 or -1
    // gives 0.
    cbTypeOfRaport->setCurrentIndex(stored >= 0 && stored < cbTypeOfRaport->count() ? stored : 0);
  }
  // Connected only after the stored choice is set, so restoring it does not run SetChartData
  // before Setup has opened the queries.
  connect(cbTypeOfRaport, &QComboBox::currentIndexChanged, this, &TfrmEvolutieLactatie::SetChartData);
  const QScreen* screen = this->screen();
  resize(820, screen && screen->availableGeometry().height() <= 600 ? 500 : 620);
}

// Errors while saving are swallowed because an exception leaving a destructor would end the
// program. The queries are closed before the transaction they read in is committed.
TfrmEvolutieLactatie::~TfrmEvolutieLactatie() {
  try {
    auto settings = ProgramSettings();
    settings->setValue(SettingsKey(), cbTypeOfRaport->currentIndex());
  } catch (const std::exception&) {
    // The choice is only a convenience.
  }
  for (TIB_Query* q : {&qLactatie, &qAnimal, &qDetails}) q->Close();
  if (trRead.Active()) trRead.Commit();
}

void TfrmEvolutieLactatie::Setup(int aID) {
  qLactatie.Close();
  qLactatie.ParamByName("ID").SetAsInteger(aID);
  qLactatie.Open();
  qAnimal.Close();
  // Without a lactation row the cow is asked for as -1, so the parameter never keeps the cow of an
  // earlier call.
  qAnimal.ParamByName("ID").SetAsInteger(qLactatie.Eof() ? -1
                                                         : qLactatie.FieldByName("IDANIMAL").AsInteger());
  qAnimal.Open();
  qDetails.Close();
  qDetails.ParamByName("ID").SetAsInteger(aID);
  qDetails.Open();
  if (!qAnimal.Eof()) {
    lMatricol->setText(QString::fromStdString(qAnimal.FieldByName("FULLCOD").AsString()));
    lProprietar->setText(QString::fromStdString(qAnimal.FieldByName("PROPRIETAR").AsString()));
  }
  // Without a lactation row the days show 0 and the other values stay blank, as Number returns an
  // empty text.
  lTotal->setText(
      QStringLiteral("Zile %1, Lapte %2, Grasime %3 %, Proteine %4 %")
          .arg(QString::number(qLactatie.Eof() ? 0 : qLactatie.FieldByName("DAYSLACTATIE").AsInteger()),
               Number(qLactatie, "LAPTETOTAL"), Number(qLactatie, "PROCENTGRASIME"),
               Number(qLactatie, "PROCENTPROTEINE")));
  lStandard->setText(QStringLiteral("Lapte %1, Grasime %2 %, Proteine %3 %")
                         .arg(Number(qLactatie, "LAPTETOTAL35"), Number(qLactatie, "PROCENTGRASIME35"),
                              Number(qLactatie, "PROCENTPROTEINE35")));
  SetChartData();
}

void TfrmEvolutieLactatie::SetChartData() {
  try {
    const std::string field = GetChartMeasureField(cbTypeOfRaport->currentIndex());
    std::vector<std::pair<TDateTime, double>> controls;
    for (qDetails.First(); !qDetails.Eof(); qDetails.Next()) {
      const TIB_Column& value = qDetails.FieldByName(field);
      // floor drops the time of day, so 45292.75 is drawn at 45292; a null value counts as 0 and
      // keeps its date on the chart.
      controls.emplace_back(std::floor(qDetails.FieldByName("DATAEVENIMENT").AsDateTime()),
                            value.IsNull() ? 0 : value.AsFloat());
    }
    const TDateTime start =
        qLactatie.Eof() ? 0 : std::floor(qLactatie.FieldByName("DATALACTATIE").AsDateTime());
    QList<QPointF> points;
    // Starting at 0 and 1 keeps zero on the axis and its height above nothing: an empty or
    // all-zero series gives 0 to 1.2, a highest value of 30 gives 0 to 36.
    double low = 0, high = 1;
    for (const TChartPoint& p : BuildEvolutieSeries(start, controls)) {
      points.append(QPointF(DateTimeToChartX(p.x), p.y));
      high = std::max(high, p.y);
      low = std::min(low, p.y);
    }
    series->replace(points);
    if (!points.isEmpty()) {
      // Room before the first and after the last control for their value labels.
      constexpr double kDay = 86400000.0;
      const double span = points.back().x() - points.front().x();
      // At least three days on each side, otherwise 6 % of the span: 30 days give 1.8, so 3 is
      // used; 300 days give 18. A single control has span 0 and still gets a range of six days.
      const double pad = std::max(3 * kDay, span * 0.06);
      chart->axes(Qt::Horizontal)
          .front()
          ->setRange(QDateTime::fromMSecsSinceEpoch(qint64(points.front().x() - pad), Qt::UTC),
                     QDateTime::fromMSecsSinceEpoch(qint64(points.back().x() + pad), Qt::UTC));
    }
    // Room above the highest value for its label.
    chart->axes(Qt::Vertical).front()->setRange(low, high * 1.2);
  } catch (const std::exception&) {
    // The chart keeps what it had.
  }
}

void TfrmEvolutieLactatie::Printeaza(QPrinter& aPrinter) {
  // Set before the painter starts on the printer, as the page layout has to be settled by then.
  aPrinter.setPageOrientation(QPageLayout::Landscape);
  QPainter painter(&aPrinter);
  const QRect page = painter.viewport();
  QSize size = chartView->size();
  // The largest size with the view's proportions that fits the page: a view of 800x500 on a page
  // of 4000x3000 gives 4000x2500.
  size.scale(page.size(), Qt::KeepAspectRatio);
  painter.setViewport(page.x(), page.y(), size.width(), size.height());
  painter.setWindow(chartView->rect());
  chartView->render(&painter);
}

void TfrmEvolutieLactatie::sbtnPrintClick() {
  QPrinter printer(QPrinter::HighResolution);
  // Landscape is preset so the dialog opens with it; Printeaza sets it again, so another choice
  // made there does not last.
  printer.setPageOrientation(QPageLayout::Landscape);
  QPrintDialog dialog(&printer, this);
  if (RunGroupDialog(dialog) == QDialog::Accepted) Printeaza(printer);
}

// grab takes the view at its present size, so a larger window gives a larger picture. The format
// is PNG whatever the name's ending.
bool TfrmEvolutieLactatie::SavePicture(const std::string& aFileName) {
  return chartView->grab().save(QString::fromStdString(aFileName), "PNG");
}

// The name is returned even when the picture could not be written; only the opening depends on the
// file being there.
std::string TfrmEvolutieLactatie::SalveazaCaImagine() {
  const std::string fileName = GetNewImageFileName();
  if (SavePicture(fileName) && QFile::exists(QString::fromStdString(fileName))) OpenFile(fileName);
  return fileName;
}

std::string TfrmEvolutieLactatie::SalveazaImagineInExcel() {
  const std::string image = GetNewImageFileName();
  if (!SavePicture(image)) return "";
  const std::string fileName = GetNewExcelFileName();
  lxw_workbook* workbook = workbook_new(fileName.c_str());
  if (!workbook) return "";
  lxw_worksheet* worksheet = workbook_add_worksheet(workbook, nullptr);
  // The picture must stay on disk until workbook_close, which assembles the file. The image file
  // is not removed afterwards.
  worksheet_insert_image(worksheet, 0, 0, image.c_str());
  // Closing writes the file and frees the workbook, so neither workbook nor worksheet may be used
  // after this line.
  const lxw_error error = workbook_close(workbook);
  if (error == LXW_NO_ERROR && QFile::exists(QString::fromStdString(fileName))) OpenFile(fileName);
  return error == LXW_NO_ERROR ? fileName : "";
}

}  // namespace bovaris
