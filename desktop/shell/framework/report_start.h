// Reports are started through one interface: the reports library implements
// it and the program sets it at start, so no window library links the reports.
// A report button is enabled only when the starter has a form for its index.
#pragma once

namespace bovaris {

struct TRaportCustomData;
struct TRaportBovarisRecord;

// The six ways of starting a report, by the dispatcher that opens it.
enum class TReportDispatch {
  New,                // StartReportNew
  ByID,               // StartReportByID
  AditionalOptions,   // StartReportAditionalOptions
  Document,           // StartRaportDocument
  MultiEvent,         // StartRaportMultiEvent
  CustomData,         // StartReport
  Direct,             // a form opened with settings its opener filled
};

class IReportStarter {
 public:
  virtual ~IReportStarter() = default;
  // Whether the dispatcher has a built form for the index.
  virtual bool IsReportBuilt(TReportDispatch aDispatch, int aRaportIndex) const = 0;

  virtual void StartReportNew(int aRaportIndex) = 0;
  virtual void StartReportByID(int aRaportIndex, int aID) = 0;
  virtual void StartReportAditionalOptions(int aRaportIndex, int aID, bool aForceOptions) = 0;
  virtual void StartRaportDocument(int aRaportIndex) = 0;
  virtual void StartRaportMultiEvent(int aRaportIndex) = 0;
  virtual void StartReport(int aRaportIndex, const TRaportCustomData& aWorkRecord) = 0;
  // The form of the index set up with the opener's settings and previewed,
  // without an option dialog (the afflictions window, the control panel).
  virtual void StartReportWithSettings(int aRaportIndex, const TRaportBovarisRecord& aSettings) = 0;
};

// The program's starter (null until the reports library is set up).
IReportStarter* ReportStarter();
void SetReportStarter(IReportStarter* aStarter);
// True when a starter is set and it has a form for the index.
bool IsReportAvailable(TReportDispatch aDispatch, int aRaportIndex);

}  // namespace bovaris
