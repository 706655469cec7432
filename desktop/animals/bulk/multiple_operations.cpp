/*
 * Drives a bulk operation by its numeric code, from the combo item to the call made for each
 * animal. GetEventTYPEOF turns the item into a code, and that code then selects the panels, the
 * rights, the input checks and the branch of the run. ValidateOperation asks PanelsFor what
 * applies, so a field whose panel is hidden is not demanded. Run checks neither rights nor inputs
 * itself; its caller has to use CanRunOperation and ValidateOperation first.
 */
#include "desktop/animals/bulk/multiple_operations.h"

#include <cmath>

#include "desktop/herd_data/events/health_operations.h"

namespace bovaris {

// The order is that of the combo, while the code is what the rest of the logic tests. A new row
// also needs a case in Run, otherwise the default branch does nothing for each animal while
// progress still counts it.
const std::vector<TMultipleOperation>& MultipleOperations() {
  static const std::vector<TMultipleOperation> kOps = {{"Adauga Caldura", 20},
                                                       {"Adauga Monta", 15},
                                                       {"Adauga Intarcare", 14},
                                                       {"Inactivare Animal", 30},
                                                       {"Adauga Afectiune", 21},
                                                       {"Adauga Tratament/Medicament", 23},
                                                       {"Adauga Rapel", 26},
                                                       {"Inregistrare Rapel ca Efectuat", 31},
                                                       {"Sterge toate afectiunile din data", 32},
                                                       {"Modifica LOT", 33},
                                                       {"Confirmare Gestatie", 34},
                                                       {"Asociere Taur pentru Monte", 35}};
  return kOps;
}

// Item 0 gives 20 and item 11 gives 35; -1 (no selection) and 12 fall outside the table and give
// 0.
int GetEventTYPEOF(int aItemIndex) {
  const auto& ops = MultipleOperations();
  return aItemIndex >= 0 && aItemIndex < static_cast<int>(ops.size()) ? ops[static_cast<std::size_t>(aItemIndex)].code
                                                                      : 0;
}

// Code 0 shows no panel. Code 23 depends on the mode: with 0 it shows the date, the medicine and
// the mode choice, and with 1 the affliction as well. Code 26 shows the affliction and the
// medicine whatever the mode.
TOperationPanels PanelsFor(int aCode, int aMedicamentMode) {
  TOperationPanels p;
  if (aCode == 0) return p;
  p.date = aCode != 33 && aCode != 34 && aCode != 35;
  p.dateCaption = aCode == 30 ? "Data Efectiva Inactivare" : "Data Eveniment";
  p.bull = aCode == 15 || aCode == 35;
  p.position = aCode == 35;
  p.inactivare = aCode == 30;
  p.afectiuni = aCode == 21 || aCode == 26 || (aCode == 23 && aMedicamentMode == 1);
  p.medicamente = aCode == 23 || aCode == 26;
  p.medicamentMode = aCode == 23;
  p.lot = aCode == 33;
  p.confirmare = aCode == 34;
  return p;
}

bool CanRunOperation(int aCode, int aRole, bool aVendor) {
  if (aVendor) return true;
  // The || binds tighter than the ?:, so both codes share the stricter limit. Role 3 may run code
  // 20 but not code 30.
  return aCode == 30 || aCode == 32 ? aRole < 3 : aRole < 4;
}

// Stops at the first failure, so the order of the tests decides which warning the user sees when
// several inputs are wrong.
TOperationCheck ValidateOperation(const TOperationInputs& in, TDateTime aToday) {
  if (in.code == 0) return {"Selectati o operatie!", "cbOperatieTypeOf"};
  const TOperationPanels p = PanelsFor(in.code, in.medicamentMode);
  if (p.date) {
    if (in.date <= 0) return {"Introduceti Data Evenimentului!", "deDataEvent"};
    // Whole days are compared: 45000.75 against a current 45000.25 becomes 45000 against 45000, so
    // a later hour of today does not count as the future.
    const TDateTime day = std::floor(in.date), today = std::floor(aToday);
    // Code 26 accepts today and later days. Code 31 has to pass this test and the next one, and
    // the remaining dated codes meet only the next.
    if ((in.code == 26 || in.code == 31) && day < today)
      return {"Data introdusa trebuie sa fie mai mare decat data curenta!", "deDataEvent"};
    // A booster is recorded as given on the day it is given: today only.
    if (in.code != 26 && day > today)
      return {"Data introdusa trebuie sa fie mai mica sau egala cu data curenta!", "deDataEvent"};
  }
  if (p.bull && in.idTaur < 1) return {"Selectati un Taur!", "iblcTaur"};
  if (p.afectiuni && in.idAfectiune < 1) return {"Selectati o afectiune!", "iblcAfectiuni"};
  if (p.medicamente) {
    if (in.idMedicament <= 0) return {"Selectati un tratament/medicament!", "iblcMedicamente"};
    // The way of administration and the quantity are required only for "Medicamente"; with
    // "Tratamente" the chosen item is enough.
    if (in.medicamente && in.modAdministrare.empty())
      return {"Selectati modul de administrare!", "cbModAdministrare"};
    if (in.medicamente && in.cantitate <= 0) return {"Introduceti cantitatea!", "cxCantitate"};
  }
  return {};
}

TMultipleOperationsRun::TMultipleOperationsRun(TIB_Connection& aConnection, TManyAnimalsOperations& aOperations,
                                               THealthOperations& aHealth)
    : fConnection(aConnection), fOperations(aOperations), fHealth(aHealth) {}

TManyAnimalsRunResult TMultipleOperationsRun::Run(const TOperationInputs& in, IMemoLines* aMemo,
                                                  const std::function<void(int, int)>& aProgress) {
  // The progress callback is called in the middle of a run, so a call made from it ends here with
  // a default result. The flag is a plain bool and guards against re-entry on one thread, not
  // between threads.
  if (fRunning) return {};
  fRunning = true;
  // The destructor clears the flag on every way out, exceptions included; without it one failed
  // run would block all later ones.
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{fRunning};
  TManyAnimalsOperations& ops = fOperations;
  THealthOperations& health = fHealth;
  const int medicament = in.medicamente ? 1 : 0;
  TManyAnimalsRun run(fConnection, ops);
  int done = 0, total = -1;
  return run.Run(
      [&](TIB_Transaction& t, const TOperatieLotAnimal& a, IMemoLines* memo) {
        // The list as the run reads it, in the run's transaction.
        if (aProgress && total < 0) total = static_cast<int>(ops.GetOperatieLot(t).size());
        const int id = a.IDAnimal;
        const std::string& s = a.strAnimal;
        switch (in.code) {
          case 20: ops.AddCalduraByAnimal(t, id, in.date, s, memo); break;
          case 15: ops.AddMontaByAnimal(t, id, in.date, in.idTaur, s, memo); break;
          case 14: ops.AddIntarcareByAnimal(t, id, in.date, s, memo); break;
          case 30:
            ops.InactivareAnimal(t, id, in.date, in.typeOfIesire, in.documentIesire, in.motivInactivare, s, memo);
            break;
          case 21: health.AddAfectiuneByAnimal(t, id, in.date, in.idAfectiune, s, memo); break;
          case 23:
            // In mode 0 the affliction goes as 0 even if the inputs still hold an id from the
            // hidden panel.
            health.AddMedicamentByAnimal(t, id, in.date, in.medicamentMode == 1 ? in.idAfectiune : 0, medicament,
                                         in.idMedicament, in.modAdministrare, in.procentSolutie, in.cantitate, s,
                                         memo);
            break;
          case 26:
            health.AddRapelByAnimal(t, id, in.date, in.idAfectiune, medicament, in.idMedicament, in.modAdministrare,
                                    in.procentSolutie, in.cantitate, s, memo);
            break;
          case 31: health.AddRapelEfectuatByAnimal(t, id, in.date, s, memo); break;
          case 32: {
            // This call takes the memo by reference, so a missing memo is replaced by a local one
            // whose lines are dropped.
            TMemoLines none;
            health.DeleteAfectiuniByAnimal(t, id, in.date, s, memo ? *memo : none);
            break;
          }
          case 33: ops.MutaAnimal(t, id, in.lot, s, memo); break;
          // The inputs carry 80 days by default, so the check box decides: unticked, 0 is passed
          // instead.
          case 34: ops.ConfirmaMonta(t, id, in.confirmare, in.excludeMoreThan ? in.monteDays : 0, s, memo); break;
          case 35: ops.AsociereTaurAnimal(t, id, in.idTaur, in.pozitie, s, memo); break;
          default: break;
        }
        // Reported after the operation, so an animal whose call throws is not counted as done.
        if (aProgress) aProgress(++done, total);
      },
      aMemo);
}

}  // namespace bovaris
