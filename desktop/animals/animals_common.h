// What the owners and the animal register share: the rights of the session,
// the options they read, the modal runner of their dialogs and small texts.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/text/types.h"

class QDialog;
class QWidget;

namespace bovaris {

class TNativeDataSet;

// Replaces the query's SQL with the lines.
void SetSQLLines(TNativeDataSet& aQuery, const std::vector<std::string>& aLines);

// Rights by the logged-in role (1 highest, 4 "Raportor"); the service login
// may do everything.
bool CanAddChange();  // role below 4
bool CanDelete();     // role below 3

// Options of the program read by these windows.
namespace animal_options {
int NrClasificari();                  // classification levels in use, 0..3
bool IsUseProprietariDetaliiExtinse();
bool IsShowDetaliiExploatareOnAnimal();
bool IsAtentionareCodAnimal();
int CodAnimalLength();
bool IsUseInfoLibere();
bool IsUseAfectiuniTratamenteDetaliat();
int OrdonareRase();                   // 0..5, -1 when not set
TDateTime DataNasterImplicita();      // 0 when not set
std::string NoSelectionString();
// Synchronisation is on and more than one operator is active: the event texts name the operator.
bool IsMultiOperator();
}  // namespace animal_options

// Shows a dialog modally; tests replace it to answer without a user.
using TAnimalsModalRunner = std::function<int(QDialog&)>;
int RunAnimalsModal(QDialog& aDialog);
void SetAnimalsModalRunner(TAnimalsModalRunner aRunner);

// The screen height the windows lay themselves out for (the primary
// screen's); a value set here replaces it, 0 goes back to the screen.
int RezolutieHeight();
void SetRezolutieHeight(int aHeight);

// A text for a LIKE pattern that matches it literally (escape character "\").
std::string EscapeLike(const std::string& aText);

// The registry type through which the animal window's owner label follows
// the current owner.
inline constexpr const char* kAnimaleOwnerLabelType = "TfrmAnimale.Proprietar";

// Shows and hides the widgets (those already so are left alone) with the layouts above and inside them held:
// a shown widget otherwise lays its whole window out at once; the window is laid out once, at its next
// layout request.
void SetVisibleTogether(const std::vector<std::pair<QWidget*, bool>>& aChanges);

inline constexpr const char* kNuEsteSelectataInregistrare = "Nu este selectata o inregistrare valida!";

// The error box's text of a delete or update the database refused; a
// foreign-key violation says that other rows depend on the row.
std::string DatabaseError(const std::string& aMessage);

}  // namespace bovaris
