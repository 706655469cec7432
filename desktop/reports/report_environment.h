// What the report side reads of the running program: the program text of the
// page header, who prints, the export folder, the clock and the options that
// choose a form. The program fills it at start; tests set their own values.
#pragma once

#include <functional>
#include <string>

#include "core/text/types.h"

namespace bovaris {

class TdmMain;

struct TReportEnvironment {
  std::function<std::string()> programText;     // "Bovaris 8 - versiune program 8.0.0.1"
  std::function<std::string()> userName;        // the logged-in operator's name
  std::function<int()> idOperator;              // the logged-in authorised operator
  std::function<int()> idUser;                  // the logged-in user
  std::function<std::string()> writingPathPDF;  // export folder, ending with "/"
  std::function<TDateTime()> now;               // the data module's clock
  std::function<bool()> isSyncronize;
  std::function<bool()> useAfectiuniTratamenteDetaliat;
  std::function<bool()> useBuletinMontaA5;
  std::function<TdmMain*()> data;               // the main data module
  std::function<void(const std::string&)> openFile;  // a file opened in its program
  std::function<std::string()> mailCAFile;      // certificate authorities of SMTP ("": the system's)
  std::function<bool()> hasPrinter;             // a printer is installed
  // Several authorised operators record events (synchronised, more than one active).
  std::function<bool()> isMultiOperator;
};

// The environment of the program (defaults read the session, options and clock).
TReportEnvironment& ReportEnvironment();
// Puts the defaults back.
void ResetReportEnvironment();

// The data module, or an error when there is none.
TdmMain& ReportData();

}  // namespace bovaris
