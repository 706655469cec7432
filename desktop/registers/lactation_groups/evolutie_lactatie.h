// The evolution chart of one lactation: its controls' values at their dates,
// printed in landscape, saved as a picture or as a workbook holding the
// picture at A1.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "core/database/ib_obj_components.h"

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineSeries;
class QPrinter;

namespace bovaris {

// Opens a written file with the desktop's program for it (tests replace it;
// an empty opener restores the desktop's).
using TFileOpener = std::function<void(const std::string&)>;
void SetEvolutieFileOpener(TFileOpener aOpener);

// Days since 30.12.1899 as milliseconds since 1970 (the chart's time axis).
double DateTimeToChartX(TDateTime aValue);

class TfrmEvolutieLactatie : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmEvolutieLactatie(QWidget* aParent = nullptr);
  ~TfrmEvolutieLactatie() override;

  // Opens the lactation, its cow and its controls and fills the chart.
  void Setup(int aID);
  // Refills the chart for the chosen measure (errors leave it as it is).
  void SetChartData();
  // The chart on the printer's page, landscape.
  void Printeaza(QPrinter& aPrinter);
  // "Printeaza": the print dialog, then the chart.
  void sbtnPrintClick();
  // The picture under a new image name, opened when written; the file name.
  std::string SalveazaCaImagine();
  // The picture at A1 of a new workbook, opened when written; the file name.
  std::string SalveazaImagineInExcel();

  QComboBox* cbTypeOfRaport = nullptr;
  QChartView* chartView = nullptr;
  QChart* chart = nullptr;
  QLineSeries* series = nullptr;
  QLabel* lMatricol = nullptr;
  QLabel* lProprietar = nullptr;
  QLabel* lTotal = nullptr;
  QLabel* lStandard = nullptr;

  TIB_Transaction trRead;
  TIB_Query qLactatie;
  TIB_Query qAnimal;
  TIB_Query qDetails;

 private:
  bool SavePicture(const std::string& aFileName);
};

}  // namespace bovaris
