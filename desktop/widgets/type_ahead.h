// Type-ahead search in a lookup combo or a data grid: each key builds the
// search text, and the dataset behind the control is moved to the first row
// whose field starts with it (partial key, case-insensitive).
#pragma once

#include <QChar>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <string>

namespace bovaris {

// Enter (13) does nothing; Escape (27) empties the text when clearOnEsc and
// otherwise does nothing; Backspace (8) takes the last character off; any
// other key is added. Then the dataset behind the control (a
// TIB_NorvaLookupCombo's list or a TDBGrid's rows) is located on fieldNames
// (errors are ignored) and the status control shows "Search ...   " and the
// text. Other controls locate nothing.
void IncrementalLocate(QWidget* control, QChar key, const std::string& fieldNames, bool clearOnEsc,
                       QLabel* status, QString& searchText);

}  // namespace bovaris
