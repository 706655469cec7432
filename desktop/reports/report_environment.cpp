/*
 * Holds the callbacks through which the reports reach the running program, in one object shared by
 * the whole process. Defaults() builds them and the first call of ReportEnvironment() stores them;
 * later calls hand out the same object. The callbacks read the session, options and data module
 * when they are called, so a change of operator or option shows without a reset.
 */
#include "desktop/reports/report_environment.h"

#include <QDesktopServices>
#include <QPrinterInfo>
#include <QSettings>
#include <QUrl>
#include <stdexcept>

#include "core/settings/core_info.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/main_window/main_actions.h"
#include "desktop/shell/main_window/text_logs.h"

namespace bovaris {

namespace {
TReportEnvironment Defaults() {
  TReportEnvironment e;
  e.programText = [] {
    return std::string("Bovaris 8 - versiune program ") + TNorvaCoreInfo::GetInstance().PROGRAM_VERSION();
  };
  e.userName = [] { return Session().OperatorAuth(); };
  e.idOperator = [] { return Session().IDOperatorAUTH(); };
  e.idUser = [] { return Session().IDUSER(); };
  // The PDF folder of the options (kept per instance by the options store), else the writing folder.
  e.writingPathPDF = [] {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "NorvaSoft", "Bovaris");
    const std::string instance = Trim(CurrentOptions()->instance);
    const std::string folder =
        s.value(QString::fromStdString(instance + "/Options/edPDFWritingPath_Text")).toString().toStdString();
    return MainWritingPaths(GetLocalDataFolder(), folder).pdf;
  };
  // Falls back on Now() while there is no data module, so the page header can still be dated.
  e.now = [] { return dmMain ? dmMain->GetServerDate() : Now(); };
  e.isSyncronize = [] { return CurrentOptions()->Bool(10200); };
  e.useAfectiuniTratamenteDetaliat = [] { return CurrentOptions()->Bool(10024); };
  e.useBuletinMontaA5 = [] { return CurrentOptions()->Bool(10023); };
  e.data = [] { return dmMain; };
  e.openFile = [](const std::string& aFile) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(aFile)));
  };
  e.mailCAFile = [] {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "NorvaSoft", "Bovaris");
    return s.value("Mail/CAFile").toString().toStdString();
  };
  e.hasPrinter = [] { return !QPrinterInfo::availablePrinterNames().isEmpty(); };
  e.isMultiOperator = [] {
    // dmMain is tested first because the last term dereferences it; the operator count is asked
    // for only with option 10200 on.
    return dmMain && CurrentOptions()->Bool(10200) && dmMain->GetOperatoriActiviCount() > 1;
  };
  return e;
}
}  // namespace

TReportEnvironment& ReportEnvironment() {
  static TReportEnvironment env = Defaults();
  return env;
}

// Assigns into the same object, so references handed out earlier stay valid and see the defaults.
void ResetReportEnvironment() { ReportEnvironment() = Defaults(); }

TdmMain& ReportData() {
  TdmMain* d = ReportEnvironment().data();
  if (!d) throw std::runtime_error("Nu exista conexiune la baza de date!");
  return *d;
}

}  // namespace bovaris
