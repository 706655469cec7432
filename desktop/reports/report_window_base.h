// The report of a report window (the base of the top-lactations window): the
// page header, the title, an operator note and the printed-by line on the last
// page, and the page footer on every page; its own query and language.
#pragma once

#include <string>

#include "core/database/ib_obj_components.h"
#include "desktop/herd_data/lookups/herd_records.h"
#include "desktop/reports/report_engine.h"

namespace bovaris {

enum class TLanguage { En, Ro };

class TRaportMasterReport {
 public:
  TRaportMasterReport();
  virtual ~TRaportMasterReport();
  TRaportMasterReport(const TRaportMasterReport&) = delete;
  TRaportMasterReport& operator=(const TRaportMasterReport&) = delete;

  // Descendants write and open their query here.
  virtual void Setup() {}
  // Closes qMain and opens it again on MainSQL.
  void Reopen();
  TPageList Prepare() { return report.Prepare(); }

  std::string ReportTitle = "< Here fill the Title !!! >";
  TLanguage Language = TLanguage::Ro;
  TRaportCustomData internalCustomData;
  std::string MainSQL;
  bool cbOperatorNote = false;
  std::string mOperatorNote;

  TIB_Transaction trMain;
  TIB_Query qMain;
  TBandReport report;
  TReportBand* qrbPageHeader = nullptr;
  TReportBand* qrbTitle = nullptr;
  TReportBand* qrbDetails = nullptr;
  TReportBand* qrbPageFooterText = nullptr;

 protected:
  void Bind();
  void OpenMain();
  std::string Field(const std::string& aName);
  double FieldFloat(const std::string& aName);
  int FieldInt(const std::string& aName);
  TDateTime FieldDate(const std::string& aName);
  double Width() const { return report.ContentWidthMM(); }
};

}  // namespace bovaris
