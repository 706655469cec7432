/*
 * Applies one key to the caller's search string, finds the dataset by the control's type and
 * locates the whole text afresh. Nothing is kept here between calls: the string passed by
 * reference carries the search, so the caller must hold on to it.
 */
#include "desktop/widgets/type_ahead.h"

#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {

void IncrementalLocate(QWidget* control, QChar key, const std::string& fieldNames, bool clearOnEsc,
                       QLabel* status, QString& searchText) {
  const ushort code = key.unicode();
  if (code == 13) return;
  if (code == 27 && !clearOnEsc) return;
  if (code == 8)
    searchText.chop(1);
  else if (code == 27)
    searchText.clear();
  else
    searchText += key;
  TDataSource* source = nullptr;
  if (auto* combo = qobject_cast<TIB_NorvaLookupCombo*>(control))
    source = combo->DataSource();
  else if (auto* grid = qobject_cast<TDBGrid*>(control))
    source = grid->Source();
  TNativeDataSet* ds = source ? source->DataSet() : nullptr;
  // An empty text leaves the dataset where it is, as an empty prefix would fit any row.
  if (ds && ds->Active() && !searchText.isEmpty()) {
    try {
      ds->Locate(fieldNames, TVariant(searchText.toStdString()), loCaseInsensitive | loPartialKey);
    } catch (const std::exception&) {
      // a failing locate is silent
    }
  }
  if (status) status->setText(QStringLiteral("Search ...   ") + searchText);
}

}  // namespace bovaris
