// The management options and the per-window values bound to controls: a
// control whose Tag is above 100 shows and saves the option of that tag;
// combo boxes of the management enumerations carry their codes as item ids.
#pragma once

#include <QComboBox>
#include <QWidget>

#include "core/database/universal_query.h"
#include "core/remote_db/remote_db.h"

namespace bovaris {

// Walks the controls from aStart (containers descended): every other control
// with a Tag above 100 takes its option's value; an empty value leaves it.
void LoadControlsFromOptions(TUniversalQuery& aOptions, QWidget* aStart);
// The control's option (Tag above 100) upserted on the remote database.
void SaveControlOptionManagement(TRemoteDBDatabase* aDatabase, QWidget* aControl);
// The control's value as the user option aTag of its window (the form's name).
void SaveUserOptionControl(TRemoteDBDatabase* aDatabase, int aTag, QWidget* aControl);

// Selects the item carrying the code; a negative code keeps the selection,
// a code not in the list selects nothing.
void SelectComboItemByID(QComboBox* aCombo, int aCode);
// Each fills a plain drop-down list (other controls are left alone) and
// selects aCode.
void FillComboPRODUCT_CATEGORY(QWidget* aCombo, int aCode);
void FillComboPRODUCT_TYPEOF(QWidget* aCombo, int aCode);
void FillComboPRICE_TYPEOF(QWidget* aCombo, int aCode);
void FillComboDISCOUNT_TYPEOF(QWidget* aCombo, int aCode);
void FillComboDocumentType(QWidget* aCombo, int aCode);
void FillComboEXT_DOC_TYPEOF(QWidget* aCombo, int aCode);

}  // namespace bovaris
