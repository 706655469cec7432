// The report dispatch with recording doubles of the dialog and the preview,
// and the current-events report it opens.
#include <gtest/gtest.h>

#include "desktop/reports/report_forms.h"
#include "desktop/reports/report_starter.h"
#include "desktop/reports/tests/reports_fixture.h"

namespace bovaris::testing {
namespace {

// Kept outside the dialog because the starter destroys the dialog before the test looks at the
// results. ok is the answer ShowModal gives, and fill holds the settings the user would have
// chosen.
struct TDialogLog {
  int created = 0, released = 0, shown = 0, filled = 0;
  int setupIndex = 0, id = 0;
  bool ok = true;
  TRaportBovarisRecord fill;
};

class TFakeDialog : public IReportOptionDialog {
 public:
  // Holds only a reference, so the log must outlive each dialog; the fixture owns it. Comparing
  // created with released shows whether a dialog was left behind.
  explicit TFakeDialog(TDialogLog& aLog) : fLog(aLog) { ++fLog.created; }
  ~TFakeDialog() override { ++fLog.released; }
  void SetID(int aID) override { fLog.id = aID; }
  void Setup(int aRaportIndex) override { fLog.setupIndex = aRaportIndex; }
  bool ShowModal() override {
    ++fLog.shown;
    return fLog.ok;
  }
  void FillRaportSettings(TRaportBovarisRecord& aRecord) override {
    ++fLog.filled;
    // Replaces the whole record, so anything the starter wrote earlier is lost. A value that must
    // win over the dialog has to be set after this call.
    aRecord = fLog.fill;
    aRecord.RaportIndex = fLog.setupIndex;
  }

 private:
  TDialogLog& fLog;
};

// A form whose Setup records the settings or fails.
class TRecordingForm : public TfrmRaportBovarisMaster {
 public:
  // Static, because the forms are built inside the starter, where a test cannot reach them
  // beforehand. The values would carry over between tests, so the fixture resets both in SetUp.
  static inline int created = 0;
  static inline bool fail = false;
  TRecordingForm() { ++created; }
  void Setup(const TRaportBovarisRecord& s) override {
    // Throws before the settings are stored, as a form would that cannot open its data.
    if (fail) throw std::runtime_error("Eroare la deschidere");
    workRaportSettings = s;
  }
};

class ReportStarter : public ReportsFixture {
 protected:
  void SetUp() override {
    ReportsFixture::SetUp();
    TRecordingForm::created = 0;
    TRecordingForm::fail = false;
    TReportStarter::TServices s;
    s.dialog = [this](TOptionDialogKind aKind) {
      kinds.push_back(aKind);
      return std::make_unique<TFakeDialog>(log);
    };
    // Keeps a shared pointer to each form, so its settings can be read after the starter has
    // returned, and two entries can be compared to see whether they are the same object.
    s.preview = [this](std::shared_ptr<TfrmRaportBovarisMaster> f, const std::string& t) {
      previewed.push_back(f);
      titles.push_back(t);
    };
    // Writes the wait window as a string: "+-" is shown once and then hidden, and an empty string
    // means it was never touched.
    s.wait = [this](bool on) { waits += on ? "+" : "-"; };
    starter = std::make_unique<TReportStarter>(s);
  }
  void TearDown() override {
    // The registry is shared by the whole program, so a class left registered would make reports
    // look built in later tests.
    for (const char* c : {"TfrmRaportEvCurenteByProprietari", "TfrmRaportRetetaFuraj", "TfrmRaportCertificatOrigineNew",
                          "TfrmRaportAnimaleGestante"})
      bovaris::ReportForms().Unregister(c);
    starter.reset();
    previewed.clear();
    ReportsFixture::TearDown();
  }
  void Register(const std::string& aClass) {
    bovaris::ReportForms().Register(aClass, [] { return std::make_shared<TRecordingForm>(); });
  }
  TDialogLog log;
  std::vector<TOptionDialogKind> kinds;
  std::vector<std::shared_ptr<TfrmRaportBovarisMaster>> previewed;
  std::vector<std::string> titles;
  std::string waits;
  std::unique_ptr<TReportStarter> starter;
};

TEST_F(ReportStarter, CurrentEventsRunCoversTheDayBeforeAndSixDaysAfter) {
  Register("TfrmRaportEvCurenteByProprietari");
  // The dialog supplies a date in 2001 and the value 5. Report 19 must overwrite both with its own
  // period and with 200, so neither may survive in the form.
  log.fill.DataBegin = EncodeDate(2001, 1, 1);
  log.fill.ValueInteger1 = 5;
  starter->StartReportNew(19);
  ASSERT_EQ(previewed.size(), 1u);
  const TRaportBovarisRecord& r = previewed[0]->workRaportSettings;
  EXPECT_EQ(r.ValueInteger1, 200);
  // The period starts one day before the current moment and ends six days after it, both with the
  // same time of day.
  EXPECT_DOUBLE_EQ(r.DataBegin, now - 1.0);
  EXPECT_DOUBLE_EQ(r.DataEnd, now + 6.0);
  EXPECT_EQ(titles[0], "Raport");
  EXPECT_EQ(waits, "+-");
  EXPECT_EQ(log.released, 1);
  EXPECT_EQ(kinds, (std::vector<TOptionDialogKind>{TOptionDialogKind::Options}));
}

TEST_F(ReportStarter, KeptFormIsReusedAndOthersAreNew) {
  Register("TfrmRaportAnimaleGestante");  // 99 keeps its form
  Register("TfrmRaportRetetaFuraj");
  starter->StartReportNew(99);
  // Changes the answer between the two runs. A kept form must be set up again on each start,
  // otherwise it would still hold the settings of the first run.
  log.fill.ValueInteger2 = 7;
  starter->StartReportNew(99);
  ASSERT_EQ(previewed.size(), 2u);
  EXPECT_EQ(previewed[0], previewed[1]);
  EXPECT_EQ(previewed[1]->workRaportSettings.ValueInteger2, 7);
  EXPECT_EQ(TRecordingForm::created, 1);
  EXPECT_EQ(titles[1], "Animale Gestante");
  starter->StartReportAditionalOptions(105, 7, false);
  starter->StartReportAditionalOptions(105, 7, false);
  // One form for both runs of 99, plus a new one for each run of 105.
  EXPECT_EQ(TRecordingForm::created, 3);
}

TEST_F(ReportStarter, UnshownAdditionalDialogStillFillsTheRecordWithTheID) {
  Register("TfrmRaportRetetaFuraj");
  // This value competes with the ID given to the starter. The form must end up with 77, so the ID
  // has to be written after the dialog has filled the record.
  log.fill.ValueInteger1 = 1234;
  starter->StartReportAditionalOptions(105, 77, false);
  // With false the dialog is created and asked for its settings but never shown, so its defaults
  // still reach the form.
  EXPECT_EQ(log.shown, 0);
  EXPECT_EQ(log.filled, 1);
  ASSERT_EQ(previewed.size(), 1u);
  EXPECT_EQ(previewed[0]->workRaportSettings.ValueInteger1, 77);
  EXPECT_EQ(previewed[0]->workRaportSettings.RaportIndex, 105);
  EXPECT_EQ(waits, "") << "no wait window for this dispatcher";
  starter->StartReportAditionalOptions(105, 78, true);
  EXPECT_EQ(log.shown, 1);
  EXPECT_EQ(kinds.back(), TOptionDialogKind::AditionalOptions);
}

TEST_F(ReportStarter, CancelOpensNothing) {
  Register("TfrmRaportEvCurenteByProprietari");
  // ShowModal now answers false. Both dispatchers have to stop there: no settings read, no wait
  // window and no form, but each dialog still released.
  log.ok = false;
  starter->StartReportNew(19);
  starter->StartReportAditionalOptions(105, 1, true);
  EXPECT_TRUE(previewed.empty());
  EXPECT_EQ(log.filled, 0);
  EXPECT_EQ(log.released, log.created);
  EXPECT_EQ(TRecordingForm::created, 0);
  EXPECT_EQ(waits, "");
}

TEST_F(ReportStarter, SetupErrorStillReleasesTheDialogAndTheWaitWindow) {
  Register("TfrmRaportEvCurenteByProprietari");
  TRecordingForm::fail = true;
  // The exception must reach the caller, and on its way out the dialog is destroyed and the wait
  // window hidden. Without that cleanup, waits would end at "+".
  EXPECT_THROW(starter->StartReportNew(19), std::runtime_error);
  EXPECT_EQ(log.released, 1);
  EXPECT_EQ(waits, "+-");
  EXPECT_TRUE(previewed.empty());
}

TEST_F(ReportStarter, IndexWithoutBuiltFormOpensNothingAndIsNotAvailable) {
  // IsReportAvailable is a free function that asks the installed starter. This one belongs to the
  // fixture, so it has to be taken out again before TearDown destroys it.
  SetReportStarter(starter.get());
  EXPECT_FALSE(IsReportAvailable(TReportDispatch::New, 1));
  starter->StartReportNew(1);
  EXPECT_TRUE(previewed.empty());
  // The missing form is noticed only after the dialog was accepted, so the wait window opens and
  // must close again.
  EXPECT_EQ(waits, "+-");
  EXPECT_EQ(log.released, 1);
  Register("TfrmRaportEvCurenteByProprietari");
  EXPECT_TRUE(IsReportAvailable(TReportDispatch::New, 19));
  // The index alone does not identify a report. 19 is available under New but not under
  // AditionalOptions, although its form class is registered.
  EXPECT_FALSE(IsReportAvailable(TReportDispatch::AditionalOptions, 19));
  EXPECT_FALSE(IsReportAvailable(TReportDispatch::New, 61));
  EXPECT_FALSE(IsReportAvailable(TReportDispatch::CustomData, 97)) << "no report window";
  SetReportStarter(nullptr);
  EXPECT_FALSE(IsReportAvailable(TReportDispatch::New, 19));
}

TEST_F(ReportStarter, ByIDPresetsTheDialogAndOnlyFiftyTwoOpensAForm) {
  // No class is registered for 52 here, so the test looks at what reached the dialog and at the
  // table of class names; an empty name means that no form belongs to the index.
  starter->StartReportByID(52, 31);
  EXPECT_EQ(log.id, 31);
  EXPECT_EQ(log.setupIndex, 52);
  EXPECT_EQ(TReportStarter::FormClass(TReportDispatch::ByID, 52), "TfrmRaportTaurMonteNew");
  EXPECT_EQ(TReportStarter::FormClass(TReportDispatch::ByID, 51), "");
}

TEST_F(ReportStarter, DirectOpenersSetUpTheFormWithTheirSettings) {
  EXPECT_FALSE(starter->IsReportBuilt(TReportDispatch::Direct, 92));
  // This class is not in the list that TearDown unregisters, so the test removes it itself at the
  // end.
  Register("TfrmRaportAnimalAfectiuneNew");
  Register("TfrmRaportRetetaFuraj");
  EXPECT_TRUE(starter->IsReportBuilt(TReportDispatch::Direct, 92));
  EXPECT_TRUE(starter->IsReportBuilt(TReportDispatch::Direct, 105));
  TRaportBovarisRecord r;
  r.ValueInteger1 = 12;
  r.ValueInteger2 = 3;
  // The given record goes straight to the form's Setup; no dialog stands between them that could
  // replace its values.
  starter->StartReportWithSettings(92, r);
  ASSERT_EQ(previewed.size(), 1u);
  EXPECT_EQ(previewed[0]->workRaportSettings.ValueInteger1, 12);
  EXPECT_EQ(titles[0], "AnimalAfectiuni");
  EXPECT_EQ(log.created, 0) << "no option dialog";
  bovaris::ReportForms().Unregister("TfrmRaportAnimalAfectiuneNew");
}

// ---- The current-events report ---------------------------------------------------

class CurrentEvents : public ReportStarter {
 protected:
  // Three owners with one animal in heat each. Owners 501 and 502 are marked and 503 is not, so a
  // correct run finds exactly two animals.
  void Herd() {
    Exec("INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA) VALUES (1, 'Pop', 'Ion', 'e', 'x')");
    Exec("INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA) VALUES (2, 'Rus', 'Ana', 'f', 'y')");
    Owner(501, "Ferma Unu", "RO501");
    Owner(502, "Ferma Doi", "RO502");
    Owner(503, "Ferma Trei", "RO503", 0);  // not marked for the report
    Animal(1, 501, 1);
    Heat(1, 18);  // insemination due tomorrow
    Animal(2, 502, 1);
    // One day less since the heat moves the due date one day on: 06.03.2024, against 05.03.2024
    // for animal 1. Both lie inside the period.
    Heat(2, 17);
    Animal(3, 503, 1);
    Heat(3, 18);
    Exec("INSERT INTO UNITATIMASURA (ID, UNITATE) VALUES (50, 'ml')");
    Exec("INSERT INTO AFECTIUNI (ID, DENUMIRE) VALUES (60, 'Mamita')");
    Exec("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDUM) VALUES (80, 'Penicilina', 50)");
    // Animal 1 also has a booster: still one line, as an insemination.
    Exec("INSERT INTO ANIMALE_AFECTIUNI_TODO (ID, IDANIMAL, IDAFECTIUNE, IDMEDICAMENT, DATAEVENT, CANTITATE, "
         "MODADMINISTRARE, PROCENTSOLUTIE) VALUES (0, 1, 60, 80, TIMESTAMP '" + D(now + 2) + " 09:00:00', 2.5, 'IM', 10)");
  }
  void SetUp() override {
    ReportStarter::SetUp();
    // Registers the real form under the name the starter looks up, in place of the recording one,
    // so these tests run from the dispatch to the PDF. The inherited TearDown removes it.
    bovaris::ReportForms().Register("TfrmRaportEvCurenteByProprietari",
                                    [] { return std::make_shared<TfrmRaportEvCurenteByProprietari>(); });
    log.fill.IsInsamantari = log.fill.IsControlGestatie = log.fill.IsIntroducereMaternitate = true;
    log.fill.IsIntarcareVaca = log.fill.IsFatari = log.fill.IsIntarcareVitel = log.fill.IsRapeluri = true;
    log.fill.TypeOfAnimal = -1;
    log.fill.isAllLot = true;
    log.fill.IDMaster = 503;  // replaced by the marked owners
    log.fill.ClasificareString = "503";
  }
};

TEST_F(CurrentEvents, MarkedOwnersOneLinePerAnimalInThePdf) {
  Herd();
  starter->StartReportNew(19);
  ASSERT_EQ(previewed.size(), 1u);
  // The cast holds because the fixture registers exactly this class under the name used for report
  // 19.
  auto& form = static_cast<TfrmRaportEvCurenteByProprietari&>(*previewed[0]);
  // "Ferma Doi" sorts before "Ferma Unu", so 502 comes first although its id is higher. The 503
  // from the dialog must be gone.
  EXPECT_EQ(form.workRaportSettings.ClasificareString, "502, 501") << "by owner name";
  EXPECT_EQ(form.workRaportSettings.IDMaster, -1);
  const std::string file = OutFile("ev.pdf");
  ASSERT_TRUE(form.ExportRaportToPDF(file));
  SavePdfFirstPage(file, "report_19_evenimente_curente");
  const std::string text = PdfText(file);
  for (const char* s : {"Evenimente Curente", "Perioada 03.03.2024 - 10.03.2024", "Data Eveniment", "05.03.2024",
                        "06.03.2024", "Monta", "M1", "M2", "Ferma Unu", "RO502", "Nr Crt", "Detalii Extra"})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  EXPECT_EQ(text.find("M3"), std::string::npos) << "owner 503 is not marked";
  EXPECT_EQ(text.find("Rapel"), std::string::npos) << "one line per animal";
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TEMP_TABLE WHERE TYPEOF = 6 AND IDOPERATOR = 1"), 2);
}

TEST_F(CurrentEvents, OperatorsKeepTheirOwnRowsAndNoMarkedOwnerFillsNothing) {
  Herd();
  starter->StartReportNew(19);
  operatorId = 2;
  // Leaves only owner 501 marked, so operator 2 gets one row. The two rows of operator 1 must
  // stay, which shows that a run clears and fills only its own operator's rows.
  Exec("UPDATE PROPRIETARI SET ISCHECKRAPORT = 0 WHERE ID = 502");
  starter->StartReportNew(19);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TEMP_TABLE WHERE TYPEOF = 6 AND IDOPERATOR = 1"), 2);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TEMP_TABLE WHERE TYPEOF = 6 AND IDOPERATOR = 2"), 1);
  // With nobody marked, the run must still remove the row operator 2 had from the run before;
  // skipping the whole step would leave the old row to be printed.
  Exec("UPDATE PROPRIETARI SET ISCHECKRAPORT = 0");
  starter->StartReportNew(19);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TEMP_TABLE WHERE TYPEOF = 6 AND IDOPERATOR = 2"), 0);
  // The same kept form each time, showing only the last run's rows.
  EXPECT_EQ(previewed[1], previewed[2]);
  EXPECT_EQ(PagesText(previewed[2]->Prepare()).find("M1"), std::string::npos);
}

}  // namespace
}  // namespace bovaris::testing
