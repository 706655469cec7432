// The control panel's data: the owners and feed administrations that get a
// card, the working list of animals for operations on groups of animals (its
// import from a workbook and adding by short code), and the internal
// operations log read from its SQLite file.
#pragma once

#include <functional>
#include <string>

#include "core/database/ib_obj_components.h"
#include "core/database/uni_dac_components.h"
#include "core/text/types.h"
#include "desktop/shell/framework/dm_master.h"

namespace bovaris {

class TXLSFile;

// The outcome of reading a working-list workbook.
struct TListaImportResult {
  bool valid = false;  // false: aWarning says why and nothing was added
  std::string warning;
  int lines = 0;   // rows read after the header
  int errors = 0;  // of those, rows whose animal was not found
};

enum class TAddByMatricol { Empty, NotFound, Added };

class TdmControlPanel : public TdmMasterBovaris {
  Q_OBJECT
 public:
  explicit TdmControlPanel(QObject* aParent = nullptr);
  ~TdmControlPanel() override;

  // Called for each owner marked for the report / each feed administration,
  // in order, with its ID and the row number from 1.
  std::function<void(int aID, int aIndex)> CreatePanelProprietar, CreatePanelFurajare;
  // Errors are shown with their text; the cards made so far remain.
  void OpenRefreshProprietari();
  void OpenRefreshFuraje();

  // The working list.
  void OpenRefreshListaAnimale();
  // IDANIMAL of the list's current row; -1 when the list is closed or empty.
  int GetIDANIMAL_LOT();
  int ListCount();
  // Looks up the animal by its short code and adds it to the list.
  TAddByMatricol AddByMatricol(const std::string& aMatricol);
  // Rows of the first sheet: column A an animal code (any state), else column
  // B a short code; a row whose cells are all empty ends the reading.
  // aProgress gets the row and the maximum.
  TListaImportResult ImportLista(const TXLSFile& aFile, const std::function<void(int, int)>& aProgress = {});
  // A workbook with one sheet "Import" and the header "COD ANIMAL", "MATRICOL".
  static void WriteListaTemplate(const std::string& aFile);

  // The internal operations log: rows of [begin at 00:00, end of the end day];
  // the marked ones too with aShowDeleted.
  void OpenRefreshInternalOperations(bool aShowDeleted, TDateTime aEnd, TDateTime aBegin);
  // Marks every row of the range deleted; rolled back and raised on an error.
  void MarkDeleteInternalOperations(TDateTime aBegin, TDateTime aEnd);
  void CloseDatabaseInternalOperations();
  // The log file (the main data module's internal operations log).
  static std::string LogFile();

  TIB_Query qGetListaAnimale;
  TIB_Transaction trLista;
  TUniConnection dbLite;
  TUniTransaction ibTranLite{&dbLite};
  TUniTransaction ibtrWrite{&dbLite};
  TUniQuery qGetInfoGeneral;
};

}  // namespace bovaris
