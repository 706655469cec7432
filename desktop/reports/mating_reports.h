// Anoestrus lists (after a mating found not pregnant, after a calving or an
// abortion, after a heat), fertile and repeated matings, and the matings of
// one bull with its pregnancy rate.
#pragma once

#include <string>

#include "desktop/reports/report_frames.h"

namespace bovaris {

// "[Av]: <manner>" for an abortion (1), else "[F]: <manner of calving>".
std::string DetaliiEventText(int aLastTypeEv, const std::string& aModAvort, const std::string& aModFatare);
// Matings per pregnancy ("###,##0.##"); "0" without a pregnancy.
std::string IndiceFecunditateText(int aMonte, int aGestatii);
// The pregnant share in percent ("###,##0.##" and " %"); "0 %" without a mating.
std::string ProcentajGestatieText(int aMonteG, int aMonteNeG);

// Anoestrus after a mating found not pregnant (7).
class TfrmRaportAnoestrusMontaNew : public TfrmRaportGrupatMaster {
 public:
  TfrmRaportAnoestrusMontaNew();
  std::string ClassName() const override { return "TfrmRaportAnoestrusMontaNew"; }
  std::string GetOrdonareClause() override;

 protected:
  void QuickRepBeforePrint() override;
};

// Anoestrus after a calving or an abortion (8).
class TfrmRaportAnoestrusFatareNew : public TfrmRaportGrupatMaster {
 public:
  TfrmRaportAnoestrusFatareNew();
  std::string ClassName() const override { return "TfrmRaportAnoestrusFatareNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  std::string GetOrdonareClause() override;
  std::string qrlInfoNumarZile;

 protected:
  void QuickRepBeforePrint() override;
};

// Anoestrus after a heat (9).
class TfrmRaportAnoestrusCalduriNew : public TfrmRaportGrupatMaster {
 public:
  TfrmRaportAnoestrusCalduriNew();
  std::string ClassName() const override { return "TfrmRaportAnoestrusCalduriNew"; }
  std::string GetOrdonareClause() override;

 protected:
  void QuickRepBeforePrint() override;
};

// The matings of the current series of each animal (11, 12): its columns
// and statement lines.
class TfrmRaportMonteSerieMaster : public TfrmRaportGrupatMaster {
 public:
  TfrmRaportMonteSerieMaster(const std::string& aTitle, const std::string& aProcedure);
  std::string GetOrdonareClause() override;
};

// Fertile matings with the matings-per-pregnancy index (11).
class TfrmRaportMonteFecundeNew : public TfrmRaportMonteSerieMaster {
 public:
  TfrmRaportMonteFecundeNew();
  std::string ClassName() const override { return "TfrmRaportMonteFecundeNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  int subTotalMonte = 0, subTotalGestatii = 0, TotalMonte = 0, TotalGestatii = 0;

 protected:
  void QuickRepBeforePrint() override;
};

// Matings repeated without a pregnancy (12).
class TfrmRaportMonteRepetateNew : public TfrmRaportMonteSerieMaster {
 public:
  TfrmRaportMonteRepetateNew();
  std::string ClassName() const override { return "TfrmRaportMonteRepetateNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  std::string qrlInfo;

 protected:
  void QuickRepBeforePrint() override;
};

// Every mating of one bull in a period with the pregnancy rate (52).
class TfrmRaportTaurMonteNew : public TfrmRaportBovarisMaster {
 public:
  TfrmRaportTaurMonteNew();
  std::string ClassName() const override { return "TfrmRaportTaurMonteNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  TReportTemplate qMainSQL;
  int monteG = 0, monteNeG = 0;
  std::string qrlPerioada, qrlTaur;
};

}  // namespace bovaris
