// One operation applied to every animal of the operations list, without its
// window: the operations and their codes, the option panels each shows, the
// rights, the checks of the inputs and the run in one transaction.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/text/types.h"
#include "desktop/herd_data/events/many_animals.h"

namespace bovaris {

class THealthOperations;

struct TMultipleOperation {
  const char* text;
  int code;
};
// The operation combo's items in order.
const std::vector<TMultipleOperation>& MultipleOperations();
// The code of an item, 0 for none.
int GetEventTYPEOF(int aItemIndex);

// The option panels an operation shows.
struct TOperationPanels {
  bool date = false, bull = false, position = false, inactivare = false, afectiuni = false,
       medicamente = false, medicamentMode = false, lot = false, confirmare = false;
  std::string dateCaption;
};
// aMedicamentMode: 1 when "Adauga medicament daca exista o afectiune identica cu cea selectata" is chosen.
TOperationPanels PanelsFor(int aCode, int aMedicamentMode);

// Codes 30 and 32 need a role below 3, the others below 4; the service login may run every one.
bool CanRunOperation(int aCode, int aRole, bool aVendor);

// What the window's controls hold.
struct TOperationInputs {
  int code = 0;
  TDateTime date = 0;  // 0 when the date edit is empty
  int idTaur = 0, pozitie = 1;
  int typeOfIesire = 0;
  std::string documentIesire, motivInactivare;
  int idAfectiune = 0;
  int medicamentMode = 0;  // 0 the latest affliction, 1 the chosen one
  bool medicamente = true;  // "Medicamente" (else "Tratamente")
  int idMedicament = 0;
  std::string modAdministrare;
  double procentSolutie = 0, cantitate = 1;
  std::string lot;
  std::string confirmare;  // "<NULL>", "N", "G", "R" or empty
  bool excludeMoreThan = false;
  int monteDays = 80;
};

// The first failed check: its warning and the control to focus; empty when they pass.
struct TOperationCheck {
  std::string message;
  std::string focus;
};
TOperationCheck ValidateOperation(const TOperationInputs& aInputs, TDateTime aToday);

// Runs the operation over the list in one transaction. A second call while a
// run is going is refused (answers a result with nothing done). aProgress
// hears after each animal how many are done of how many the list holds.
class TMultipleOperationsRun {
 public:
  TMultipleOperationsRun(TIB_Connection& aConnection, TManyAnimalsOperations& aOperations,
                         THealthOperations& aHealth);
  TManyAnimalsRunResult Run(const TOperationInputs& aInputs, IMemoLines* aMemo,
                            const std::function<void(int, int)>& aProgress = {});
  bool Running() const { return fRunning; }

 private:
  TIB_Connection& fConnection;
  TManyAnimalsOperations& fOperations;
  THealthOperations& fHealth;
  bool fRunning = false;
};

inline constexpr const char* kOperatieEroare =
    "A aparut o eroare in momentul activitatii si nici o operatie nu a fost efectuata!\r\nMesajul original de "
    "eroare este:";

}  // namespace bovaris
