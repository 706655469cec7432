/*
 * Keeps a list module's window and, in the Bovaris variant, then translates the module and hides
 * the audit columns of the queries registered so far.
 */
#include "desktop/shell/framework/dm_master.h"

#include <typeinfo>

#include "core/database/ib_obj_components.h"

namespace bovaris {

namespace {

std::string Upper(std::string aText) {
  for (char& c : aText)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return aText;
}

// The name before "=" is compared in capitals, so "insert_timestamp=TRUE" counts as an entry and
// is left alone; aColumn must already be in capitals.
bool HasEntry(const TTextLines& aLines, const std::string& aColumn) {
  for (const std::string& line : aLines.Lines()) {
    const auto eq = line.find('=');
    if (Upper(line.substr(0, eq)) == aColumn) return true;
  }
  return false;
}

}  // namespace

void TdmMaster::Setup(QWidget* aSender) { fSender = aSender; }

void TdmMasterBovaris::Setup(QWidget* aSender) {
  TdmMaster::Setup(aSender);
  SetInterfaceByLanguage();
  HideTimestampFields();
}

void TdmMasterBovaris::HideTimestampFields() {
  for (TNorvaBaseClass* component : Components()) {
    // The exact type match is also what makes the static_cast below valid.
    if (!component || typeid(*component) != typeid(TIB_Query)) continue;
    TTextLines& visible = static_cast<TIB_Query*>(component)->FieldsVisible();
    for (const char* column : {"INSERT_TIMESTAMP", "UPDATE_TIMESTAMP"})
      if (!HasEntry(visible, column)) visible.Add(std::string(column) + "=FALSE");
  }
}

}  // namespace bovaris
