// Reproduction intervals with group and overall averages in days: calving
// interval, service period per cow and summed per group, age at the first
// mating.
#pragma once

#include <string>

#include "desktop/reports/report_frames.h"

namespace bovaris {

// The average of a day sum ("###,##0.##"), "0" for no animal.
std::string MedieZileText(int aSum, int aCount);
// Whole days between birth and the first mating (absolute); 0 without a birth date.
int VarstaPrimeiMonte(TDateTime aDataNasterii, TDateTime aDataTrecere);

// A list counting animals and their days per group and in all, with the
// group footer and the summary "Animale:", "<X> mediu:", "<X> zile:".
class TfrmRaportIntervalMaster : public TfrmRaportGrupatMaster {
 public:
  TfrmRaportIntervalMaster(const std::string& aMeasure);
  int aNrAnimale = 0, aNrAnimaleT = 0, aZile = 0, aZileT = 0;
  bool qrlExcludeReformeEnabled = false;

 protected:
  // The days of the current row.
  virtual int RowDays() = 0;
  void QuickRepBeforePrint() override;
};

// Days between the last two calvings (33).
class TfrmRaportCalvingIntervalNew : public TfrmRaportIntervalMaster {
 public:
  TfrmRaportCalvingIntervalNew();
  std::string ClassName() const override { return "TfrmRaportCalvingIntervalNew"; }
  std::string GetOrdonareClause() override;

 protected:
  int RowDays() override { return FieldInt("CALVINGINTERVAL"); }
  void QuickRepBeforePrint() override;
};

// Service period of each cow (31).
class TfrmRaportServicePeriodDetailsNew : public TfrmRaportIntervalMaster {
 public:
  TfrmRaportServicePeriodDetailsNew();
  std::string ClassName() const override { return "TfrmRaportServicePeriodDetailsNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  std::string GetOrdonareClause() override;

 protected:
  int RowDays() override { return FieldInt("SPDAYS"); }
  void QuickRepBeforePrint() override;
};

// Service period summed per owner or classification (32).
class TfrmRaportServicePeriodCentralizatorNew : public TfrmRaportGrupatMaster {
 public:
  TfrmRaportServicePeriodCentralizatorNew();
  std::string ClassName() const override { return "TfrmRaportServicePeriodCentralizatorNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  std::string GetOrdonareClause() override { return ""; }
  int aNrAnimaleT = 0, aServisT = 0;
  bool qrlExcludeReformeEnabled = false;

 protected:
  void QuickRepBeforePrint() override;
};

// Age at the first mating (35).
class TfrmRaportVarstaPrimeiMonteNew : public TfrmRaportIntervalMaster {
 public:
  TfrmRaportVarstaPrimeiMonteNew();
  std::string ClassName() const override { return "TfrmRaportVarstaPrimeiMonteNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  std::string GetOrdonareClause() override;
  void SetRaportTitleBySelection();

 protected:
  int RowDays() override { return VarstaPrimeiMonte(FieldDate("DATANASTERII"), FieldDate("DATA_TRECERE")); }
  void QuickRepBeforePrint() override;
};

}  // namespace bovaris
