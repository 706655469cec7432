// The global animal search: animals of every owner by identification, name,
// category and state, each text condition a bound parameter.
#pragma once

#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "desktop/shell/framework/dm_master.h"

namespace bovaris {

// The window's criteria: a text criterion applies while its box is checked.
struct TGlobalSearchCriteria {
  bool useMatricol = false, useCodAnimal = false, useNumar = false, useNume = false;
  std::string matricol, codAnimal, numar, nume;
  bool useCategorie = false;
  int categorie = 0;  // 0 all, 1..4 the category
  bool useStare = false;
  int stare = 0;  // 0 all, 1 active, 2 inactive
};

class TdmGlobalSearch : public TdmMasterBovaris {
  Q_OBJECT
 public:
  explicit TdmGlobalSearch(QObject* aParent = nullptr);

  void DoSearch(const TGlobalSearchCriteria& aCriteria);
  // The classification columns shown by the options' levels.
  void SetFieldsVisible();
  // The grid's columns in order, with their headings, by the levels in use.
  std::vector<std::pair<std::string, std::string>> ShownColumns() const;
  void GoAnimal();
  // Writes the result to "<export folder><time stamp>.XLSX"; the file name, "" when not open.
  std::string ExportData(const std::string& aExportFolder);
  bool IsAnimalSelected();
  int GetIDANIMAL();
  void AddSelectedToGroup();
  void AddAllToGroup();

  TIB_Query qSearch;
  TIB_Query qExport;
};

}  // namespace bovaris
