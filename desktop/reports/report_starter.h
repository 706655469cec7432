// The report dispatch: the six ways of starting a report by index, each
// showing its option dialog, creating the report form of the index by class
// name, setting it up with the filled settings and previewing it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "desktop/herd_data/lookups/herd_records.h"
#include "desktop/reports/report_form.h"
#include "desktop/shell/framework/report_start.h"

namespace bovaris {

// An option dialog as the dispatch uses it.
class IReportOptionDialog {
 public:
  virtual ~IReportOptionDialog() = default;
  virtual void SetID(int aID) = 0;  // mID, before Setup
  virtual void Setup(int aRaportIndex) = 0;
  // Shown modally; true when closed with OK.
  virtual bool ShowModal() = 0;
  virtual void FillRaportSettings(TRaportBovarisRecord& aRecord) = 0;
};

enum class TOptionDialogKind { Options, AditionalOptions, MultiEvent, Document };

// The report forms by class name.
class TReportForms {
 public:
  using TFactory = std::function<std::shared_ptr<TfrmRaportBovarisMaster>()>;
  void Register(const std::string& aClassName, TFactory aFactory);
  void Unregister(const std::string& aClassName);
  bool IsBuilt(const std::string& aClassName) const;
  std::shared_ptr<TfrmRaportBovarisMaster> Create(const std::string& aClassName) const;

 private:
  std::map<std::string, TFactory> fFactories;
};
TReportForms& ReportForms();

class TReportStarter : public IReportStarter {
 public:
  struct TServices {
    std::function<std::unique_ptr<IReportOptionDialog>(TOptionDialogKind)> dialog;
    // Shows the prepared form (the program's preview window).
    std::function<void(std::shared_ptr<TfrmRaportBovarisMaster>, const std::string& aTitle)> preview;
    // Opens the report window of report 97 with its data.
    std::function<void(const TRaportCustomData&)> reportWindow;
    std::function<bool()> isReportWindowBuilt;
    // The wait window shown (true) and released (false).
    std::function<void(bool)> wait;
    // Lets pending events run and pauses (milliseconds).
    std::function<void(int)> pause;
    std::function<void()> restoreCursor;
  };
  explicit TReportStarter(TServices aServices);

  bool IsReportBuilt(TReportDispatch aDispatch, int aRaportIndex) const override;
  void StartReportNew(int aRaportIndex) override;
  void StartReportByID(int aRaportIndex, int aID) override;
  void StartReportAditionalOptions(int aRaportIndex, int aID, bool aForceOptions) override;
  void StartRaportDocument(int aRaportIndex) override;
  void StartRaportMultiEvent(int aRaportIndex) override;
  void StartReport(int aRaportIndex, const TRaportCustomData& aWorkRecord) override;
  void StartReportWithSettings(int aRaportIndex, const TRaportBovarisRecord& aSettings) override;

  // Title and form of the last run (the main window's varReportTitle and
  // varReportDataSet).
  std::string varReportTitle;
  std::shared_ptr<TfrmRaportBovarisMaster> varReportDataSet;
  // A kept form, or null when it was not created yet.
  std::shared_ptr<TfrmRaportBovarisMaster> KeptForm(const std::string& aClassName) const;

  // The form class of an index for a dispatch ("" when none).
  static std::string FormClass(TReportDispatch aDispatch, int aRaportIndex, bool* aKept = nullptr);

 private:
  void Run(TOptionDialogKind aKind, int aRaportIndex, int aID, bool aShow, bool aUseID, bool aWait,
           TReportDispatch aDispatch);
  std::shared_ptr<TfrmRaportBovarisMaster> FormFor(TReportDispatch aDispatch, int aRaportIndex);
  void Closing();
  TServices fS;
  std::map<std::string, std::shared_ptr<TfrmRaportBovarisMaster>> fKept;
};

}  // namespace bovaris
