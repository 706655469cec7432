// The report forms of this library, each on the report form base.
#pragma once

#include <string>

#include "desktop/herd_data/lookups/herd_records.h"
#include "desktop/reports/report_form.h"

namespace bovaris {

// Current events by owner (19): work rows of kind 6, grouped by due date.
class TfrmRaportEvCurenteByProprietari : public TfrmRaportBovarisMaster {
 public:
  TfrmRaportEvCurenteByProprietari();
  std::string ClassName() const override { return "TfrmRaportEvCurenteByProprietari"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  bool isPrinted = false;
  std::string qrlPerioada;
  bool qrlExcludeReformeEnabled = false;
  static constexpr int kTempKind = 6;
  // The work-table kind of the rows.
  int tempKind = kTempKind;
};

// Feed recipe (105): the ingredients of one recipe, multiplied.
class TfrmRaportRetetaFuraj : public TfrmRaportBovarisMaster {
 public:
  TfrmRaportRetetaFuraj();
  std::string ClassName() const override { return "TfrmRaportRetetaFuraj"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  std::string qrlQTY_MULTIPLY;

 private:
  double fTOTAL_QTY = 0;
  double fTOTAL_QTY_MULTIPLY = 0;
};

// Pedigree certificate (14): the animal, its parents and grandparents.
class TfrmRaportCertificatOrigineNew : public TfrmRaportBovarisMaster {
 public:
  TfrmRaportCertificatOrigineNew();
  std::string ClassName() const override { return "TfrmRaportCertificatOrigineNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  TAnimalRecord workRec, workRecordM, workRecordT, workRecordMM, workRecordMT, workRecordTM, workRecordTT;
  std::string qrlPedigreeAnimal, qrlPedigreeM, qrlPedigreeT, qrlPedigreeMM, qrlPedigreeMT, qrlPedigreeTM,
      qrlPedigreeTT;
};

// One affliction of an animal with its treatments (92).
class TfrmRaportAnimalAfectiuneNew : public TfrmRaportBovarisMaster {
 public:
  TfrmRaportAnimalAfectiuneNew();
  std::string ClassName() const override { return "TfrmRaportAnimalAfectiuneNew"; }
  void Setup(const TRaportBovarisRecord& workSettings) override;
  TAnimalRecord workAnimal;
  TProprietarRecord workProprietar;
  // The texts of the calculated fields for the current row.
  struct TRowTexts {
    std::string AFECTIUNE_STR, DATAEVENT_STR, TRATAMENT_STR, AFFECTING_MILK_STR, AFFECTING_MEAT_STR;
  };
  TRowTexts RowTexts();
  std::string qrlLoturi;

 private:
  std::string fHeader[9];
};

// The treatment line of an affliction report row.
std::string AfectiuneTratamentText(const std::string& aTratament, double aCantitate, const std::string& aUnitate,
                                   const std::string& aMedicament, const std::string& aModAdministrare,
                                   double aProcentSolutie);
// "afectare lapte pana in DD.MM.YYYY (N zile)".
std::string AfectareText(const std::string& aWhat, TDateTime aDataEvent, int aDays);

}  // namespace bovaris
