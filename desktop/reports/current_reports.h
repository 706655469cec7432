// The active lactations of one owner, the semen stock of every bull at a
// date and the events due from yesterday to six days ahead.
#pragma once

#include <string>

#include "desktop/reports/report_forms.h"
#include "desktop/reports/report_frames.h"

namespace bovaris {

// "[Av]" for a lactation begun by an abortion (11), "[F]" by a calving (13).
std::string LactatieEventText(int aTypeOfMasterEvent);

// Active lactations of one owner's cows (15).
class TfrmRaportLactatiiCurenteNew : public TfrmRaportBovarisMaster {
 public:
  TfrmRaportLactatiiCurenteNew();
  std::string ClassName() const override { return "TfrmRaportLactatiiCurenteNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  std::string GetStringOrderClause() const { return "ORDER BY GA.ORDERFIELD, GA.MATRICOL"; }
  TReportTemplate qMainSQL;
  TDateTime nextDateControl = 0;
  std::string qrlPerioada, qrlNextControl, qrlProprietar;
};

// The semen stock of every bull at a date (54).
class TfrmRaportStocMaterialSeminalNew : public TfrmRaportBovarisMaster {
 public:
  TfrmRaportStocMaterialSeminalNew();
  std::string ClassName() const override { return "TfrmRaportStocMaterialSeminalNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  TReportTemplate qMainSQL;
  int StocTotal = 0;
  std::string qrlPerioada;
};

// The events due around today of the chosen animals, by date (13): the
// rows of the current events by owner, in work-table kind 3.
class TfrmRaportEvCurenteNew : public TfrmRaportEvCurenteByProprietari {
 public:
  TfrmRaportEvCurenteNew();
  std::string ClassName() const override { return "TfrmRaportEvCurenteNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
};

}  // namespace bovaris
