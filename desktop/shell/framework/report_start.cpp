/*
 * Holds a plain pointer to the report starter without owning it; while it is null, no report
 * counts as available.
 */
#include "desktop/shell/framework/report_start.h"

namespace bovaris {

namespace {
IReportStarter* gStarter = nullptr;
}  // namespace

IReportStarter* ReportStarter() { return gStarter; }
void SetReportStarter(IReportStarter* aStarter) { gStarter = aStarter; }

bool IsReportAvailable(TReportDispatch aDispatch, int aRaportIndex) {
  return gStarter && gStarter->IsReportBuilt(aDispatch, aRaportIndex);
}

}  // namespace bovaris
