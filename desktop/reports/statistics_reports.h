// The event statistics of a period: matings with their count per mating
// number, calvings with their calves, abortions and the journal of every
// event of the chosen animals.
#pragma once

#include <string>
#include <vector>

#include "desktop/reports/report_frames.h"

namespace bovaris {

// Counts one mating of number aNumarMonta: the list grows with "0" entries
// to hold it and entry n - 1 goes up by one. A number below 1 changes nothing.
void AddMontaToLista(std::vector<std::string>& aLista, int aNumarMonta);
// "Total insamantari: n", then "    IA i: count" for each entry.
std::string InsamantariTotalText(int aTotal, const std::vector<std::string>& aLista);
// A calf position counts when the calf was born dead or has a sex.
bool IsProdusViabil(int aIsMort, const std::string& aSex);
// "PR1: Fatat mort", "PR1: Fatat mort (neviabil)" or "sex, cod, matricol".
std::string InfoProdusText(int aPozitie, int aIsMort, int aIsNeviabil, const std::string& aSex,
                           const std::string& aCodAnimal, const std::string& aMatricol);
// The event kind's name: "Monta", "Avort", "Fatare", "Intarcare", "Caldura".
std::string TypeOfEventString(int aTypeOfEvent);

// The journal's description of one event.
struct TJurnalEvent {
  int typeOfEvent = 0;
  std::string taur;  // the bull's text
  int numarMonta = 0;
  std::string confirmareGestatie, operatorNume, operatorCod, modAvort;
  int isMort1 = 0;
  std::string sex1, matricol1, cod1, sex2, matricol2, cod2;
};
std::string FullEventText(const TJurnalEvent& aEvent, bool aIsMultiOperator);

// Matings (37).
class TfrmRaportStatisticsInsamantariNew : public TfrmRaportStatisticMaster {
 public:
  TfrmRaportStatisticsInsamantariNew();
  std::string ClassName() const override { return "TfrmRaportStatisticsInsamantariNew"; }
  int totalInsamantari = 0;
  std::vector<std::string> listaInsamantari;
  std::string qrmTotal;

 protected:
  void QuickRepBeforePrint() override;
};

// Calvings (38).
class TfrmRaportStatisticsFatariNew : public TfrmRaportStatisticMaster {
 public:
  TfrmRaportStatisticsFatariNew();
  std::string ClassName() const override { return "TfrmRaportStatisticsFatariNew"; }
  int totalProdusiT = 0, totalMasculiT = 0, totalFemeleT = 0, totalMortiT = 0, totalNeviabilT = 0;
  TReportBand* qrcbDetails = nullptr;

 protected:
  void QuickRepBeforePrint() override;

 private:
  void Count(int aIsMort, int aIsNeviabil, const std::string& aSex);
};

// Abortions (39).
class TfrmRaportStatisticsAvorturiNew : public TfrmRaportStatisticMaster {
 public:
  TfrmRaportStatisticsAvorturiNew();
  std::string ClassName() const override { return "TfrmRaportStatisticsAvorturiNew"; }
};

// The journal of every event (43).
class TfrmRaportJurnalEvenimenteNew : public TfrmRaportStatisticMaster {
 public:
  TfrmRaportJurnalEvenimenteNew();
  std::string ClassName() const override { return "TfrmRaportJurnalEvenimenteNew"; }
  int mIndex = 0;

 protected:
  void QuickRepBeforePrint() override;
};

}  // namespace bovaris
