/*
 * Makes the report forms, the report starter and the catalogue window available to the program,
 * and removes them again. SetupReports fills the form registry, builds gStarter on the Qt services
 * from ProgramServices, publishes it as a plain pointer and then registers the window factory. A
 * report started later creates its form from the registry and calls back into these services for
 * option dialogs, previews, the wait label and pauses. gStarter, gWait and gListForms are the
 * state shared here, and TearDownReports has to mirror whatever SetupReports adds.
 */
#include "desktop/reports/report_setup.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QThread>
#include <memory>
#include <string>
#include <vector>

#include "desktop/reports/current_reports.h"
#include "desktop/reports/followup_reports.h"
#include "desktop/reports/herd_list_reports.h"
#include "desktop/reports/interval_reports.h"
#include "desktop/reports/mating_reports.h"
#include "desktop/reports/option_dialogs.h"
#include "desktop/reports/report_catalogue.h"
#include "desktop/reports/report_forms.h"
#include "desktop/reports/report_starter.h"
#include "desktop/reports/report_windows.h"
#include "desktop/reports/statistics_reports.h"
#include "desktop/shell/framework/window_host.h"

namespace bovaris {

namespace {

// Owns the starter; SetReportStarter gets just the bare pointer, so that pointer must be cleared
// before this one is reset.
std::unique_ptr<TReportStarter> gStarter;

// The classes registered by RegisterForm, unregistered at the end.
std::vector<std::string> gListForms;

// T must be default constructible: one temporary is built here to ask for its class name, so its
// constructor already runs during setup, before the starter is published. The factory builds a
// fresh form per call.
template <class T>
void RegisterForm(TReportForms& aForms) {
  const std::string name = T().ClassName();
  aForms.Register(name, [] { return std::make_shared<T>(); });
  gListForms.push_back(name);
}

// The forms of the lists built on the common frames, by class.
void RegisterListForms(TReportForms& aForms) {
  RegisterForm<TfrmRaportDCFINew>(aForms);
  RegisterForm<TfrmRaportDCSINew>(aForms);
  RegisterForm<TfrmRaportControlGestatieNew>(aForms);
  RegisterForm<TfrmRaportIntarcariNew>(aForms);
  RegisterForm<TfrmRaportIntroducereMaternitateNew>(aForms);
  RegisterForm<TfrmRaportUrmarireFatari>(aForms);
  RegisterForm<TfrmRaportAnoestrusMontaNew>(aForms);
  RegisterForm<TfrmRaportAnoestrusFatareNew>(aForms);
  RegisterForm<TfrmRaportAnoestrusCalduriNew>(aForms);
  RegisterForm<TfrmRaportMonteFecundeNew>(aForms);
  RegisterForm<TfrmRaportMonteRepetateNew>(aForms);
  RegisterForm<TfrmRaportTaurMonteNew>(aForms);
  RegisterForm<TfrmRaportStatisticsInsamantariNew>(aForms);
  RegisterForm<TfrmRaportStatisticsFatariNew>(aForms);
  RegisterForm<TfrmRaportStatisticsAvorturiNew>(aForms);
  RegisterForm<TfrmRaportJurnalEvenimenteNew>(aForms);
  RegisterForm<TfrmRaportCalvingIntervalNew>(aForms);
  RegisterForm<TfrmRaportServicePeriodDetailsNew>(aForms);
  RegisterForm<TfrmRaportServicePeriodCentralizatorNew>(aForms);
  RegisterForm<TfrmRaportVarstaPrimeiMonteNew>(aForms);
  RegisterForm<TfrmRaportProprietariNew>(aForms);
  RegisterForm<TfrmRaportListaCantarNew>(aForms);
  RegisterForm<TfrmRaportStatisticsEfectiveAnimaleNew>(aForms);
  RegisterForm<TfrmRaportStructuraCategoriiVarstaNew>(aForms);
  RegisterForm<TfrmRaportLactatiiCurenteNew>(aForms);
  RegisterForm<TfrmRaportStocMaterialSeminalNew>(aForms);
  RegisterForm<TfrmRaportEvCurenteNew>(aForms);
  RegisterForm<TfrmRaportStatisticsEfectiveAnimaleDetailsNew>(aForms);
  RegisterForm<TfrmRaportStatisticsVaciLactatieDetails>(aForms);
}

// The single wait label, created on the first wait(true) and destroyed by wait(false); a repeated
// wait(true) shows the same one again.
std::unique_ptr<QLabel> gWait;

void OpenTopLactatii() {
  TfrmSelectieRaportTopLactatii dialog(QApplication::activeWindow());
  dialog.Setup();
  dialog.exec();
}

TReportStarter::TServices ProgramServices() {
  TReportStarter::TServices s;
  s.dialog = [](TOptionDialogKind aKind) { return NewReportOptionDialog(aKind); };
  s.preview = [](std::shared_ptr<TfrmRaportBovarisMaster> aForm, const std::string& aTitle) {
    // No owner is needed for the raw pointer: the viewer sets WA_DeleteOnClose and deletes itself
    // when closed.
    auto* w = new TfrmNorvaBasePreview(std::move(aForm), aTitle);
    w->showMaximized();
  };
  s.reportWindow = [](const TRaportCustomData& aData) {
    auto* w = new TfrmRaportTopLactatii(aData);
    // Opened from a modal dialog (the top-lactation criteria stay open to
    // compute again), the report window takes the input until it closes.
    if (QApplication::activeModalWidget()) w->setWindowModality(Qt::ApplicationModal);
    // Setup has to come before Preview, because it opens the query that Preview lays out. The
    // modality above is set before show(), since Qt ignores a change on a visible window.
    w->Setup();
    w->show();
    w->Preview();
  };
  s.wait = [](bool aOn) {
    if (aOn) {
      if (!gWait) {
        gWait = std::make_unique<QLabel>("Va rugam asteptati...");
        gWait->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        gWait->setAlignment(Qt::AlignCenter);
        gWait->resize(260, 60);
      }
      gWait->show();
      // The caller goes on to block the event loop with the report's work, so the label must be
      // painted now.
      QApplication::processEvents();
    } else {
      gWait.reset();
    }
  };
  s.pause = [](int aMilliseconds) {
    QApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(aMilliseconds));
    QApplication::processEvents();
  };
  // Qt keeps override cursors on a stack, so one restore would uncover the next; the loop empties
  // it.
  s.restoreCursor = [] {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  };
  return s;
}

}  // namespace

void SetupReports() {
  TReportForms& forms = ReportForms();
  forms.Register("TfrmRaportEvCurenteByProprietari", [] { return std::make_shared<TfrmRaportEvCurenteByProprietari>(); });
  forms.Register("TfrmRaportRetetaFuraj", [] { return std::make_shared<TfrmRaportRetetaFuraj>(); });
  forms.Register("TfrmRaportCertificatOrigineNew", [] { return std::make_shared<TfrmRaportCertificatOrigineNew>(); });
  forms.Register("TfrmRaportAnimalAfectiuneNew", [] { return std::make_shared<TfrmRaportAnimalAfectiuneNew>(); });
  RegisterListForms(forms);
  // isReportWindowBuilt is left unset in these services, which the starter reads as built.
  gStarter = std::make_unique<TReportStarter>(ProgramServices());
  SetReportStarter(gStarter.get());
  WindowFactories().Register("TfrmRapoarte", [] { return new TfrmRapoarte(&OpenTopLactatii); });
}

void TearDownReports() {
  WindowFactories().Unregister("TfrmRapoarte");
  // The published pointer is cleared first, so that nobody can reach the starter while it is being
  // destroyed.
  SetReportStarter(nullptr);
  gStarter.reset();
  // These names repeat the literals in SetupReports; a form added there by hand needs its name
  // here too, while the RegisterForm ones are covered by gListForms.
  for (const char* c : {"TfrmRaportEvCurenteByProprietari", "TfrmRaportRetetaFuraj", "TfrmRaportCertificatOrigineNew",
                        "TfrmRaportAnimalAfectiuneNew"})
    ReportForms().Unregister(c);
  for (const std::string& c : gListForms) ReportForms().Unregister(c);
  gListForms.clear();
}

}  // namespace bovaris
