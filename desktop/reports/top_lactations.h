// Top lactations: the selection (milk, fat and protein of each lactation up
// to a day of lactation, written as work rows of kind 20) and the report
// that ranks them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/herd_data/lookups/herd_records.h"
#include "desktop/reports/option_models.h"
#include "desktop/reports/report_window_base.h"

namespace bovaris {

class TIB_Transaction;

// A milk control as the computation reads it.
struct TLactationControl {
  int daysElapsedPartial = 0;
  double milkPartial = 0, proteinPartial = 0, fatPartial = 0;  // cumulative up to the control
  double proteinPercentAverage = 0, fatPercentAverage = 0;
  double dailyMilk = 0, proteinPercent = 0, fatPercent = 0;  // of the control's day
};

struct TLactationAtDay {
  double milk = 0, protein = 0, fat = 0, proteinPercent = 0, fatPercent = 0;
};

// The values at day aDay from the last control at or before it and the first
// after it; nothing when the lactation does not take part.
std::optional<TLactationAtDay> LactationAtDay(int aDay, const std::optional<TLactationControl>& aBefore,
                                              const std::optional<TLactationControl>& aAfter);

// TfrmSelectieRaportTopLactatii without its window.
class TTopLactatiiModel {
 public:
  TTopLactatiiModel();
  void Setup(TIB_Transaction* aRead);

  int rgLactatieNumber = 0;  // 0 any lactation, 1 one lactation number
  int edNrLactatie = 1;      // 1..10
  int edZiuaLactatiei = 100; // 5..500
  bool ckExcludeInactive = true;
  int rgFilterResult = 0;  // 0 all, 1 only the first lines
  int edTopLines = 100;    // 1..500
  int cbOrderBy = 0;
  static const std::vector<std::string>& OrderItems();
  // Owners, levels and classifications as in the report options.
  TReportOptionsModel lists;

  // Computes the work rows of kind 20 for the operator; aStep after each
  // lactation (position, count). Returns the data of report 97.
  TRaportCustomData Compute(const std::function<void(int, int)>& aStep = nullptr);
  TRaportCustomData CustomData() const;
};

// TfrmRaportTopLactatii's report.
class TRaportTopLactatii : public TRaportMasterReport {
 public:
  TRaportTopLactatii();
  void Setup() override;
  static std::string OrderClause(int aIndex);
  static std::string OrderText(int aIndex);
  std::string qrlNumarLactatie, qrlAnimaleActive, qrlResultLines, qrlOrderRaport;
};

}  // namespace bovaris
