// The data side of the lactation window: the current owner's cows with their
// active lactation, the selected cow's lactation, controls and history, the
// display fields, the chart values and the order numbers of the list.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"

namespace bovaris {

inline constexpr const char* kCautareFaraSucces =
    "Cautarea nu a avut succes in filtrul existent!\r\nVa rugam sa extindeti filtrul si sa incercati din "
    "nou.";

// Icon codes of the cow list.
inline constexpr int kIconAnimalSters = 30;
inline constexpr int kIconLactatieActiva = 31;
inline constexpr int kIconFaraLactatie = 32;

// "ORDER BY ..." for an order index 0 to 5 (empty for any other); the alias
// gets a "." unless it holds one already.
std::string GetOrderByClause(const std::string& aAlias, int aIndex);
// The two condition lines of a selection index 0 to 3; none for another
// index (the lines stay as they were).
std::optional<std::pair<std::string, std::string>> GetSelectionLines(int aTypeOfLactatie);
// The cow list's statement for the owner parameter, the condition lines and
// the order line.
std::string GetLactatieMainSQL(const std::pair<std::string, std::string>& aLines,
                               const std::string& aOrderBy);
// 30 for a deleted animal, else 31 with an active lactation, 32 without.
int GetTypeOfNewLactatie(bool aDeleted, int aIDLactatieActiva);
// "G (%D)": whole days from the mating to aNow when it is confirmed "G";
// empty otherwise (aDataMontei 0: no mating).
std::string GetLactatieInfo(TDateTime aDataMontei, const std::string& aConfirmare, TDateTime aNow);
// A parent's text: code, then "(" name ")" when the name is not blank.
std::string GetFullParinte(const std::string& aCod, const std::string& aNume);
// The column of a chart measure 0 to 7 ("" for another).
std::string GetChartMeasureField(int aMeasure);

struct TChartPoint {
  double x = 0;
  double y = 0;
  bool operator==(const TChartPoint&) const = default;
};
// The small chart: one point per value, at its position 0, 1, 2 ...
std::vector<TChartPoint> BuildMiniChartSeries(const std::vector<double>& aValues);
// The evolution chart ("Control Oficial"): one point per control at its date,
// and before the first a point of the same value at the lactation's start.
std::vector<TChartPoint> BuildEvolutieSeries(TDateTime aDataLactatie,
                                             const std::vector<std::pair<TDateTime, double>>& aControls);

class TdmLactatie {
 public:
  TdmLactatie();
  ~TdmLactatie();

  // Reopens the cow list of the session's owner with the selection and order,
  // locates aLocateID (IDANIMAL) when above 0, then the lactation and its
  // controls.
  void OpenRefresh(int aTypeOfLactatie, int mOrderByIndex, int aLocateID);
  void OpenRefreshLactatieDetails();
  void OpenRefreshLactatii();
  // Locates the first cow whose matricol is exactly aValue; warns and stays
  // when there is none.
  bool SearchByField(const std::string& aValue);

  int GetIDAnimal();
  int GetIDLactatieActiva();
  // The active lactation, else the last one.
  int GetIDLactatie();
  // Start of the active lactation (whole days), 0 without one.
  TDateTime GetDataLactatie();
  int GetIDLactatieDetails();
  int GetIDLactatieDetailsEvents();

  // The list's order numbers, in tbReordonare, all or nothing; a failure
  // reaches the caller. The list is reloaded on the remembered lactation in
  // every case.
  void Renumeroteaza();
  void RenumeroteazaDupaData();
  void MutaInSus();
  void MutaInJos();

  // Deletes a control and recomputes its lactation in ibDelete; a failure is
  // rolled back and shown. True when deleted.
  bool DeleteLactatieDetails(int aID);

  // The values of a measure over the current lactation's controls by date.
  std::vector<double> GetChartValues(int aMeasure);

  // After the current cow changed and its rows were reloaded.
  std::function<void()> OnAnimalChanged;

  TIB_Transaction trRead;
  TIB_Transaction tbReordonare;
  TIB_Transaction ibDelete;
  TIB_Query qMain;
  TIB_Query qMainByDate;
  TIB_Query qLactatie;
  TIB_Query qLactatieDetails;
  TIB_Query qLactatieDetailsChart;
  TIB_Query qLactatii;
  TIB_Query qDetaliiBaza;

 private:
  void AfterScroll();
  void Move(bool aUp);
  // Runs aWork in tbReordonare (rolled back and raised again on error), then
  // reloads the list on the lactation.
  void Reorder(int aLocateLactatie, const std::function<void()>& aWork);
  void SetOrderField(int aIDLactatie, int aValue);
  void ReloadOn(int aIDLactatie);
  int fTypeOfLactatie = 1;
  int fOrderBy = 2;
  int fListener = 0;
  bool fReloading = false;
};

}  // namespace bovaris
