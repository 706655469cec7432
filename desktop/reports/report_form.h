// The base of the farm report forms: the page frame (page header with the
// program and the date, title band with the title and the two filter
// captions, detail band, page footer with who printed and the page), the
// settings of the run and the main query. A derived form builds its bands in
// its constructor and writes its statement in Setup.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "desktop/herd_data/lookups/herd_records.h"
#include "desktop/reports/report_engine.h"

namespace bovaris {

class TfrmRaportBovarisMaster {
 public:
  TfrmRaportBovarisMaster();
  virtual ~TfrmRaportBovarisMaster();
  TfrmRaportBovarisMaster(const TfrmRaportBovarisMaster&) = delete;
  TfrmRaportBovarisMaster& operator=(const TfrmRaportBovarisMaster&) = delete;

  virtual std::string ClassName() const { return "TfrmRaportBovarisMaster"; }
  // Copies the settings, closes qMain and sets the filter captions; the
  // derived Setup writes and opens its statement.
  virtual void Setup(const TRaportBovarisRecord& workSettings);

  // Turns the page to landscape A4, the base's right-hand items moved to the
  // new right edge.
  void SetLandscape();

  // Lays the report out (qMain's rows) into pages.
  TPageList Prepare();
  // The PDF of the prepared report.
  bool ExportRaportToPDF(const std::string& aFileName);

  TRaportBovarisRecord workRaportSettings;
  std::string ReportTitle;
  TIB_Transaction trMain;
  TIB_Query qMain;
  TBandReport report;

  TReportBand* qrbPageHeader = nullptr;
  TReportBand* qrbTitle = nullptr;
  TReportBand* qrbDetails = nullptr;
  TReportBand* qrbReportFooter = nullptr;
  std::string qrlFiltrareTypeOfAnimal;
  std::string qrlFiltrareLOT;
  bool showFilterCaptions = true;

 protected:
  // Opens qMain on the statement and reads every row.
  void OpenMain();
  // The current row's field as text ("" when missing or null).
  std::string Field(const std::string& aName);
  double FieldFloat(const std::string& aName);
  int FieldInt(const std::string& aName);
  TDateTime FieldDate(const std::string& aName);
  bool FieldIsNull(const std::string& aName);
  // Band helpers in the base's fonts.
  static TReportFont Small(bool aBold = false) { return TReportFont{"Tahoma", 8, aBold, false}; }
  double Width() const { return report.ContentWidthMM(); }
};

// "DD.MM.YYYY".
std::string ReportDate(TDateTime aDate);

// The statement of a report procedure written from the settings: every value
// a bound parameter, the sort and grouping columns taken from fixed lists.
struct TReportParam {
  std::string name;
  enum Kind { Integer, Text, Date } kind = Integer;
  int i = 0;
  std::string s;
  TDateTime d = 0;
};
struct TReportStatement {
  std::string sql;
  std::vector<TReportParam> params;
};
struct TReportQueryPlan {
  std::string procedure;  // "RAP_DCFI"
  std::string alias = "R";
  bool withPeriod = true;
  bool categoryFilter = true;
  bool lotFilter = true;
  // The report's sort list by ordonareRaportIndex ("MATRICOL ASC", ...).
  std::vector<std::string> sorts;
};
TReportStatement BuildReportStatement(const TRaportBovarisRecord& aRecord, const TReportQueryPlan& aPlan);
void BindReportStatement(TIB_Query& aQuery, const TReportStatement& aStatement);

}  // namespace bovaris
