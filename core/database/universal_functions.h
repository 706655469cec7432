// Cross-driver helpers: start, commit or roll back any transaction object
// of the universal layer, read a generator, delete rows, read and write one
// SQL line, and the IB Objects state and locate-option translations.
#pragma once

#include <string>

#include "core/database/ib_obj_components.h"
#include "core/database/native_types.h"
#include "core/text/norva_base.h"

namespace bovaris {

void StartObjectTransaction(TNorvaBaseClass* transactionObject, bool isRollback);
void CommitObjectTransaction(TNorvaBaseClass* transactionObject);
void RollbackObjectTransaction(TNorvaBaseClass* transactionObject);
int GetObjectGeneratorValue(TNorvaBaseClass* transactionObject, const std::string& aGenName, int aIncValue);
// "DELETE FROM <table>" and, when not empty, the condition as a second line.
void DeleteFromTable(TNorvaBaseClass* transactionObject, const std::string& tableName, const std::string& condition);
std::string GetSQL_Line(TNorvaBaseClass* dataset, int index);
void SetSQL_Line(TNorvaBaseClass* dataset, int index, const std::string& text);

TDataSetState MapIBObjDatasetState(TIB_DatasetState state);
TIB_LocateOptions MapIBObjLocateOptions(TLocateOptions options);

}  // namespace bovaris
