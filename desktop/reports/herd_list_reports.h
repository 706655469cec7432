// Lists of the herd register: the owners, the weighing sheets, the head
// counts per owner or classification and the age-class structure at a date.
#pragma once

#include <string>

#include "desktop/reports/report_frames.h"

namespace bovaris {

// The weighing date and the days since it: "DD.MM.YYYY (n)"; empty without one.
std::string DataCantaririiText(TDateTime aDataEvent, TDateTime aNow);
// An average weight ("###,##0.##"), "0.00" for no animal.
std::string GreutateMedieText(int aSum, int aCount);

// The owners (51).
class TfrmRaportProprietariNew : public TfrmRaportBovarisMaster {
 public:
  TfrmRaportProprietariNew();
  std::string ClassName() const override { return "TfrmRaportProprietariNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  TReportTemplate qMainSQL;
};

// Weighing sheets with each animal's last weighing (10).
class TfrmRaportListaCantarNew : public TfrmRaportGrupatMaster {
 public:
  TfrmRaportListaCantarNew();
  std::string ClassName() const override { return "TfrmRaportListaCantarNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  std::string GetOrdonareClause() override;
  int sumAnimale = 0, sumGreutate = 0, sumAnimaleT = 0, sumGreutateT = 0;

 protected:
  void QuickRepBeforePrint() override;
};

// Head counts by category per owner or classification (40).
class TfrmRaportStatisticsEfectiveAnimaleNew : public TfrmRaportGrupatMaster {
 public:
  TfrmRaportStatisticsEfectiveAnimaleNew();
  std::string ClassName() const override { return "TfrmRaportStatisticsEfectiveAnimaleNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  std::string GetOrdonareClause() override { return "ORDER BY RSEA.PROPRIETAR, RSEA.CLASIFICARE"; }
  int totalAnimale = 0, totalVaci = 0, totalViteleDez = 0, totalViteleGest = 0, totalMasculi = 0;

 protected:
  void QuickRepBeforePrint() override;
};

// Every animal with its age, breed and last reproduction or weighing data
// (41); with each cow's latest milk control (206).
class TfrmRaportStatisticsEfectiveAnimaleDetailsNew : public TfrmRaportGrupatMaster {
 public:
  explicit TfrmRaportStatisticsEfectiveAnimaleDetailsNew(bool aLactatie = false);
  std::string ClassName() const override { return "TfrmRaportStatisticsEfectiveAnimaleDetailsNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  std::string GetOrdonareClause() override;
  std::string qrlFiltrareRaport, qrlNumele = "Numele";
  TReportBand* cbLactatieDetails = nullptr;

 protected:
  void QuickRepBeforePrint() override;
  bool fLactatie;
};
class TfrmRaportStatisticsVaciLactatieDetails : public TfrmRaportStatisticsEfectiveAnimaleDetailsNew {
 public:
  TfrmRaportStatisticsVaciLactatieDetails() : TfrmRaportStatisticsEfectiveAnimaleDetailsNew(true) {}
  std::string ClassName() const override { return "TfrmRaportStatisticsVaciLactatieDetails"; }
};
// The age condition on the birth date: "AND RSEAD.DATANASTERII < :ADATAVARSTA"
// (sign 1 "<", 2 ">", 3 "="); empty for a sign below 1.
std::string VarstaConditionLine(int aIndexAgeSign);

// Animals, weight and age per age class at a date (36).
class TfrmRaportStructuraCategoriiVarstaNew : public TfrmRaportGrupatMaster {
 public:
  TfrmRaportStructuraCategoriiVarstaNew();
  std::string ClassName() const override { return "TfrmRaportStructuraCategoriiVarstaNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  std::string GetOrdonareClause() override { return ""; }
  int aNrAnimale = 0, aGreutate = 0, aAge_In_Days = 0, aNrAnimaleT = 0, aGreutateT = 0, aAge_In_DaysT = 0;

 protected:
  void QuickRepBeforePrint() override;
};

}  // namespace bovaris
