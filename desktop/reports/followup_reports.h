// The reproduction work lists: heats to detect without and with
// insemination, pregnancy checks, drying off, entry into the maternity pen
// and calvings to follow. Each reads one report procedure and groups its
// rows by owner or owner classification.
#pragma once

#include <string>

#include "desktop/reports/report_frames.h"

namespace bovaris {

// "[Av]" for an abortion (1), "[F]" otherwise.
std::string TipEvenimentText(int aLastTypeEv);
// "[M]" for a mating (1), "[C]" for a heat (5), else empty.
std::string TipEvMontaCaldText(int aTypeOfEvent);
// "[Av]" for 1, "[F]" for 2, else empty.
std::string TipEvFatareAvortText(int aLastTypeEv);
// The later of the period's start and the end of the rest (last event +
// the cycle's lower bound), the earlier of the period's end and the last
// event + the rest days.
TDateTime InceputUrmarire(TDateTime aDataBegin, TDateTime aLastEveniment, int aMinInterval);
TDateTime SfarsitUrmarire(TDateTime aDataEnd, TDateTime aLastEveniment45);
// Whole days from the last calving or abortion to today; 0 without one.
int DaysLactatie(TDateTime aNow, TDateTime aLastEveniment);
// "(n)": whole days from the mating to today.
std::string DaysElapsedText(TDateTime aNow, TDateTime aDataMontei);
// "[R]" when the calving window's end has passed.
std::string RestantaText(TDateTime aNow, TDateTime aFatarePrevizibil);

// Heats to detect without inseminating (1).
class TfrmRaportDCFINew : public TfrmRaportGrupatMaster {
 public:
  TfrmRaportDCFINew();
  std::string ClassName() const override { return "TfrmRaportDCFINew"; }
  std::string GetOrdonareClause() override;
  std::string qrlLastEv_45;

 protected:
  void QuickRepBeforePrint() override;
};

// Heats to detect and inseminate (2).
class TfrmRaportDCSINew : public TfrmRaportGrupatMaster {
 public:
  TfrmRaportDCSINew();
  std::string ClassName() const override { return "TfrmRaportDCSINew"; }
  std::string GetOrdonareClause() override;
  std::string qrlLastEv_45;

 protected:
  void QuickRepBeforePrint() override;
};

// Pregnancy checks due (3).
class TfrmRaportControlGestatieNew : public TfrmRaportGrupatMaster {
 public:
  TfrmRaportControlGestatieNew();
  std::string ClassName() const override { return "TfrmRaportControlGestatieNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  std::string GetOrdonareClause() override;
  bool qrlExcludeReformeEnabled = false;
  std::string qrlNumele = "Numele";

 protected:
  void QuickRepBeforePrint() override;
};

// Cows to dry off (4).
class TfrmRaportIntarcariNew : public TfrmRaportGrupatMaster {
 public:
  TfrmRaportIntarcariNew();
  std::string ClassName() const override { return "TfrmRaportIntarcariNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  std::string GetOrdonareClause() override;
  std::string qrlDataPrevizibila, qrlDataPlanificata;

 protected:
  void QuickRepBeforePrint() override;
};

// Cows to move to the maternity pen (5).
class TfrmRaportIntroducereMaternitateNew : public TfrmRaportGrupatMaster {
 public:
  TfrmRaportIntroducereMaternitateNew();
  std::string ClassName() const override { return "TfrmRaportIntroducereMaternitateNew"; }
  std::string GetOrdonareClause() override;
  std::string qrlDataPrevizibila, qrlDataPlanificata;

 protected:
  void QuickRepBeforePrint() override;
};

// Calvings to follow (6).
class TfrmRaportUrmarireFatari : public TfrmRaportGrupatMaster {
 public:
  TfrmRaportUrmarireFatari();
  std::string ClassName() const override { return "TfrmRaportUrmarireFatari"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  std::string GetOrdonareClause() override;
  std::string qrlFatarePrevizibil;

 protected:
  void QuickRepBeforePrint() override;
};

}  // namespace bovaris
