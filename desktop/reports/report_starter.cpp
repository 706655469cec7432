/*
 * Turns a report index and a kind of dispatch into a prepared form and hands it to the preview.
 * Most starts go through Run: option dialog, filled settings record, form chosen by FormClass and
 * created by FormFor, form setup, preview. Custom data goes straight to a report window, and
 * ready-made settings skip the dialog. Forms marked as kept live in fKept and are reused between
 * runs, while the others are created anew. The surroundings are reached through the functions in
 * fS, so the dispatch itself needs no widgets.
 */
#include "desktop/reports/report_starter.h"

#include "desktop/reports/report_environment.h"
#include "desktop/shell/main_window/main_actions.h"

namespace bovaris {

// Registering a name again replaces its factory.
void TReportForms::Register(const std::string& aClassName, TFactory aFactory) {
  fFactories[aClassName] = std::move(aFactory);
}
void TReportForms::Unregister(const std::string& aClassName) { fFactories.erase(aClassName); }
bool TReportForms::IsBuilt(const std::string& aClassName) const { return fFactories.count(aClassName) > 0; }
// An unknown class name gives null rather than an exception, and FormFor passes that null on to
// its callers.
std::shared_ptr<TfrmRaportBovarisMaster> TReportForms::Create(const std::string& aClassName) const {
  const auto it = fFactories.find(aClassName);
  return it == fFactories.end() ? nullptr : it->second();
}

TReportForms& ReportForms() {
  static TReportForms forms;
  return forms;
}

TReportStarter::TReportStarter(TServices aServices) : fS(std::move(aServices)) {
  if (!fS.wait) fS.wait = [](bool) {};
  if (!fS.pause) fS.pause = [](int) {};
  if (!fS.restoreCursor) fS.restoreCursor = [] {};
}

// aKept is cleared up front, so a caller reads false also when no form exists. An index counts
// only within its dispatch: 150 gives a class for Document but an empty string for MultiEvent.
std::string TReportStarter::FormClass(TReportDispatch aDispatch, int aRaportIndex, bool* aKept) {
  if (aKept) *aKept = false;
  std::optional<TReportFormDef> def;
  switch (aDispatch) {
    case TReportDispatch::New:
      def = GeneralReportForm(aRaportIndex, ReportEnvironment().useAfectiuniTratamenteDetaliat());
      break;
    case TReportDispatch::ByID:
      if (aRaportIndex == 52) def = GeneralReportForm(52, false);
      break;
    case TReportDispatch::AditionalOptions:
      def = AdditionalOptionsReportForm(aRaportIndex, ReportEnvironment().useBuletinMontaA5());
      break;
    case TReportDispatch::Document: {
      static const std::map<int, std::string> docs = {{150, "TfrmRaportBovarisDocumentInsamantari"},
                                                      {151, "TfrmRaportBovarisDocumentFatari"},
                                                      {153, "TfrmRaportBovarisDocumentIntrariIesiri"},
                                                      {154, "TfrmRaportBovarisDocumentInsamantariGeneral"}};
      const auto it = docs.find(aRaportIndex);
      if (it != docs.end()) def = TReportFormDef{it->second};
      break;
    }
    case TReportDispatch::MultiEvent:
      if (aRaportIndex == 200) def = TReportFormDef{"TfrmRaportMultiEvent1"};
      break;
    case TReportDispatch::CustomData:
      if (aRaportIndex == 97) def = TReportFormDef{"TfrmRaportTopLactatii"};
      break;
    case TReportDispatch::Direct:
      if (aRaportIndex == 92) def = TReportFormDef{"TfrmRaportAnimalAfectiuneNew"};
      if (aRaportIndex == 19) def = GeneralReportForm(19, false);
      if (aRaportIndex == 105) def = AdditionalOptionsReportForm(105, false);
      break;
  }
  if (!def) return "";
  if (aKept) *aKept = def->kept;
  return def->formClass;
}

// Report 97 is a window opened by a service and not a form in the registry, so it is answered from
// the services. A missing isReportWindowBuilt counts as yes.
bool TReportStarter::IsReportBuilt(TReportDispatch aDispatch, int aRaportIndex) const {
  if (aDispatch == TReportDispatch::CustomData)
    return aRaportIndex == 97 && fS.reportWindow && (!fS.isReportWindowBuilt || fS.isReportWindowBuilt());
  const std::string cls = FormClass(aDispatch, aRaportIndex);
  return !cls.empty() && ReportForms().IsBuilt(cls);
}

std::shared_ptr<TfrmRaportBovarisMaster> TReportStarter::KeptForm(const std::string& aClassName) const {
  const auto it = fKept.find(aClassName);
  return it == fKept.end() ? nullptr : it->second;
}

std::shared_ptr<TfrmRaportBovarisMaster> TReportStarter::FormFor(TReportDispatch aDispatch, int aRaportIndex) {
  bool kept = false;
  const std::string cls = FormClass(aDispatch, aRaportIndex, &kept);
  if (cls.empty()) return nullptr;
  if (kept) {
    // The slot is filled on first use and the same form is returned afterwards. If creation fails,
    // the entry is erased so that a later call tries again; slot then dangles, which is why the
    // result is looked up afresh through KeptForm.
    auto& slot = fKept[cls];
    if (!slot) slot = ReportForms().Create(cls);
    if (!slot) fKept.erase(cls);
    return KeptForm(cls);
  }
  return ReportForms().Create(cls);
}

void TReportStarter::Closing() {
  fS.pause(200);
  fS.restoreCursor();
}

// aShow false takes the settings as the dialog's Setup left them, without showing it. aUseID puts
// aID into the record, aWait shows the wait window during form setup, and aDispatch picks the
// table of forms.
void TReportStarter::Run(TOptionDialogKind aKind, int aRaportIndex, int aID, bool aShow, bool aUseID, bool aWait,
                         TReportDispatch aDispatch) {
  fS.pause(100);
  std::unique_ptr<IReportOptionDialog> dialog = fS.dialog ? fS.dialog(aKind) : nullptr;
  if (!dialog) return;
  bool waiting = false;
  try {
    if (aDispatch == TReportDispatch::ByID) dialog->SetID(aID);
    dialog->Setup(aRaportIndex);
    if (aShow && !dialog->ShowModal()) {
      dialog.reset();
      Closing();
      return;
    }
    TRaportBovarisRecord record;
    dialog->FillRaportSettings(record);
    // Written after FillRaportSettings, so the given ID wins over whatever the dialog filled in.
    if (aUseID) record.ValueInteger1 = aID;
    varReportTitle = GetRaportNameByIndex(record.RaportIndex);
    if (aWait) {
      fS.wait(true);
      waiting = true;
    }
    // The form follows the index in the record, which the dialog fills, and not the index the run
    // was started with.
    std::shared_ptr<TfrmRaportBovarisMaster> form = FormFor(aDispatch, record.RaportIndex);
    if (form) {
      varReportDataSet = form;
      if (record.RaportIndex == 13 || record.RaportIndex == 19) {
        const TDateTime now = ReportEnvironment().now();
        // Dates count in days, so these two reports cover seven days around now: at 100.5 the
        // range is 99.5 to 106.5. It replaces the dates from the dialog, and for 19 the ID as
        // well.
        record.DataBegin = now - 1.0;
        record.DataEnd = now + 6.0;
        if (record.RaportIndex == 19) record.ValueInteger1 = 200;
      }
      form->Setup(record);
    }
    // The wait window goes before the preview opens. Clearing the flag keeps the handler below
    // from releasing it twice if the preview throws.
    if (waiting) {
      fS.wait(false);
      waiting = false;
    }
    if (form && fS.preview) fS.preview(form, varReportTitle);
  } catch (...) {
    if (waiting) fS.wait(false);
    dialog.reset();
    Closing();
    throw;
  }
  dialog.reset();
  Closing();
}

void TReportStarter::StartReportNew(int aRaportIndex) {
  Run(TOptionDialogKind::Options, aRaportIndex, 0, true, false, true, TReportDispatch::New);
}
void TReportStarter::StartReportByID(int aRaportIndex, int aID) {
  Run(TOptionDialogKind::Options, aRaportIndex, aID, true, false, false, TReportDispatch::ByID);
}
void TReportStarter::StartReportAditionalOptions(int aRaportIndex, int aID, bool aForceOptions) {
  Run(TOptionDialogKind::AditionalOptions, aRaportIndex, aID, aForceOptions, true, false,
      TReportDispatch::AditionalOptions);
}
void TReportStarter::StartRaportDocument(int aRaportIndex) {
  Run(TOptionDialogKind::Document, aRaportIndex, 0, true, false, true, TReportDispatch::Document);
}
void TReportStarter::StartRaportMultiEvent(int aRaportIndex) {
  Run(TOptionDialogKind::MultiEvent, aRaportIndex, 0, true, false, true, TReportDispatch::MultiEvent);
}

// No option dialog and no registry form take part here: the caller's record goes directly to the
// report window. Closing runs on both paths, so override cursors are removed even after an
// exception.
void TReportStarter::StartReport(int aRaportIndex, const TRaportCustomData& aWorkRecord) {
  fS.pause(100);
  try {
    if (aRaportIndex == 97 && fS.reportWindow) fS.reportWindow(aWorkRecord);
  } catch (...) {
    Closing();
    throw;
  }
  Closing();
}

// For callers that already hold the settings: they reach the form unchanged, without the date
// range Run sets for report 19. Indexes outside the Direct cases of FormClass do nothing.
void TReportStarter::StartReportWithSettings(int aRaportIndex, const TRaportBovarisRecord& aSettings) {
  std::shared_ptr<TfrmRaportBovarisMaster> form = FormFor(TReportDispatch::Direct, aRaportIndex);
  if (!form) return;
  varReportTitle = GetRaportNameByIndex(aRaportIndex);
  varReportDataSet = form;
  form->Setup(aSettings);
  if (fS.preview) fS.preview(form, varReportTitle);
}

}  // namespace bovaris
