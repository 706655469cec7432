/*
 * Reads and stores one version number in the row a select on HOME yields first, through a query
 * that lives for a single call.
 */
#include "core/database/home_version.h"

#include "core/database/universal_query.h"
#include "core/text/types.h"

namespace bovaris {

int GetHomeDBVersion(TNorvaBaseClass* aTransaction) {
  TUniversalQuery query(aTransaction);
  query.SQL().SetText("SELECT * FROM HOME");
  query.Open();
  const int version = query.IsEmpty() ? 0 : query.FieldByName("DBVERSION")->GetAsInteger();
  query.Close();
  return version;
}

void SetHomeDBVersion(TNorvaBaseClass* aTransaction, int aVersion) {
  TUniversalQuery query(aTransaction);
  query.SQL().SetText("SELECT * FROM HOME");
  query.Open();
  // Reading can answer 0 for an empty table, but writing needs a row to edit, since none is
  // inserted here.
  if (query.IsEmpty()) RaiseError("Tabela HOME este goala!");
  query.Edit();
  query.FieldByName("DBVERSION")->SetAsInteger(aVersion);
  query.Post();
  query.Close();
}

}  // namespace bovaris
