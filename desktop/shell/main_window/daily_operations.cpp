/*
 * Runs the once-a-day herd maintenance on a worker thread: presuming pregnancies and deleting old
 * planned boosters. Setup, SetLog and SetAlert fill members that the thread later reads without a
 * lock, so they belong before Start. Execute creates the connection and hands it to the two
 * operations in turn; each checks for today's marker row, writes a new one, does its work and logs
 * the outcome. Failures are logged, not passed on to the caller, and the finished flag is set
 * last.
 */
#include "desktop/shell/main_window/daily_operations.h"

#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "core/logging/syncronize_log.h"
#include "desktop/shell/backup/backup.h"

namespace bovaris {

namespace {

constexpr int kTypeOfPrezumare = 1;
constexpr int kTypeOfRapeluri = 2;

// Pads day and month to two digits: day 5 of month 3 comes out as "05.03." followed by the year.
std::string DateText(TDateTime aDate) {
  const TDateTimeParts p = DecodeDateTime(aDate);
  return PadWithZeros(2, p.day) + "." + PadWithZeros(2, p.month) + "." + std::to_string(p.year);
}

}  // namespace

TInternalOperationsSettings InternalOperationsSettingsFrom(const TOptionsSnapshot& aOptions,
                                                           int aIDOperator) {
  TInternalOperationsSettings s;
  s.connection = ConnectionFromOptions(aOptions);
  s.usePrezumareGestatie = aOptions.Bool(kTagPrezumareGestatie, false);
  s.termenNastere = aOptions.Int(kTagDaysNastere, 284);
  s.nrDaysPrezumareGestatie = aOptions.Int(kTagDaysPrezumareGestatie, 75);
  s.idOperator = aIDOperator;
  return s;
}

// The returned function keeps a reference to the log, so the log has to outlive the thread that
// uses it.
TInternalOperationsLog InternalOperationsLogOf(TSyncronizeLogSQLITE& aLog) {
  return [&aLog](int aTypeOf, const std::string& aFirst, const std::string& aSecond) {
    aLog.WriteLog(aTypeOf, aFirst, aSecond);
  };
}

// Joins before the members go away, as the thread works on this object and destroying a joinable
// std::thread would end the program.
TThreadInternalOperations::~TThreadInternalOperations() { WaitFor(); }

void TThreadInternalOperations::Start() {
  // A thread that has ended but was not joined still counts as joinable, so a second Start does
  // nothing until WaitFor has run.
  if (fThread.joinable()) return;
  fThread = std::thread([this] { Execute(); });
}

void TThreadInternalOperations::WaitFor() {
  if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id()) fThread.join();
}

void TThreadInternalOperations::Log(int aTypeOf, const std::string& aFirst, const std::string& aSecond) {
  if (fLog) fLog(aTypeOf, aFirst, aSecond);
}

// Reads only the newest marker of the given type and compares calendar days, not hours: a marker
// from 23:50 yesterday does not block a run at 00:10 today. With no row, or a null time, the date
// counts as 0 and the operation is free to run.
bool TThreadInternalOperations::AlreadyDoneToday(TIB_Connection& aDb, int aTypeOf) {
  auto tr = CreateTransaction(aDb);
  auto q = CreateQuery(*tr);
  q->SQL().SetText(
      "SELECT FIRST 1 * FROM INTERNAL_SEMAFOARE WHERE TYPEOF = :ATYPEOF ORDER BY LAST_EVENT DESC");
  q->ParamByName("ATYPEOF").SetAsInteger(aTypeOf);
  q->Open();
  const TDateTime last =
      q->Eof() || q->FieldByName("LAST_EVENT").IsNull() ? 0 : q->FieldByName("LAST_EVENT").AsDateTime();
  q->Close();
  RollbackRetainingIfActive(*tr);
  return DateOf(last) == DateOf(Clock());
}

// A failure here is logged and swallowed, so the calling operation carries on without a marker,
// and the next run of that day would do it again.
void TThreadInternalOperations::WriteMarker(TIB_Connection& aDb, int aTypeOf, const std::string& aOk,
                                            const std::string& aError) {
  auto tr = CreateTransaction(aDb);
  auto q = CreateQuery(*tr);
  try {
    RestartTransaction(*tr);
    const int id = GetGeneratorValue(*tr, "INTERNAL_SEMAFOARE_GEN", 1);
    q->SQL().SetText(
        "INSERT INTO INTERNAL_SEMAFOARE (ID, TYPEOF, LAST_EVENT, IDOPERATOR) VALUES (:AID, :ATYPEOF, :ALAST, "
        ":AOP)");
    q->ParamByName("AID").SetAsInteger(id);
    q->ParamByName("ATYPEOF").SetAsInteger(aTypeOf);
    q->ParamByName("ALAST").SetAsDateTime(Clock());
    q->ParamByName("AOP").SetAsInteger(fSettings.idOperator);
    q->ExecSQL();
    tr->CommitRetaining();
    Log(2, aOk);
  } catch (const std::exception& e) {
    RollbackRetainingIfActive(*tr);
    Log(1, aError, e.what());
  }
}

void TThreadInternalOperations::DoPrezumare(TIB_Connection& aDb) {
  fPrezumate = 0;
  try {
    Log(2, "Inceput operatie de prezumare monte!");
    if (!aDb.Connected()) aDb.Connect();
    if (AlreadyDoneToday(aDb, kTypeOfPrezumare)) {
      Log(2, "Operatia de prezumare monte este deja efectuata pe ziua de azi!");
      return;
    }
    // The marker is committed before the work, so a start on another workstation from here on
    // skips the operation. For the same reason, matings that fail below wait until another day.
    WriteMarker(aDb, kTypeOfPrezumare, "Operatia de marcare semafor prezumare monte realizata cu succes!",
                "Eroare la operatia de marcare semafor prezumare monte!");
    struct Candidate {
      int id;
      TDateTime date;
      std::string animal;
    };
    // The rows are read into memory and the read transaction is ended first, so no cursor stays
    // open on MONTE while its rows are updated.
    std::vector<Candidate> candidates;
    auto readTr = CreateTransaction(aDb);
    {
      auto q = CreateQuery(*readTr);
      q->SQL().SetText(
          "SELECT M.*, A.COD_ANIMAL, A.MATRICOL\n"
          "FROM MONTE M\n"
          "LEFT JOIN ANIMALE A ON A.ID = M.IDANIMAL\n"
          "WHERE M.DATAMONTEI >= :ADATABEGIN\n"
          "AND M.DATAMONTEI <= :ADATAEND\n"
          "AND ((M.CONFIRMARE_GESTATIE IS NULL) OR (M.CONFIRMARE_GESTATIE = ''))");
      // With the defaults 284 and 75, a mating from 75 to 284 days ago is taken, both ends
      // included; one of 74 days is still too recent and one of 285 is too old to presume.
      const TDateTime today = DateOf(Clock());
      q->ParamByName("ADATABEGIN").SetAsDateTime(today - fSettings.termenNastere);
      q->ParamByName("ADATAEND").SetAsDateTime(today - fSettings.nrDaysPrezumareGestatie);
      q->Open();
      for (; !q->Eof(); q->Next()) {
        std::string animal = q->FieldByName("COD_ANIMAL").AsString();
        if (Trim(animal).empty()) animal = q->FieldByName("MATRICOL").AsString();
        candidates.push_back(
            {q->FieldByName("ID").AsInteger(), q->FieldByName("DATAMONTEI").AsDateTime(), animal});
      }
      q->Close();
      RollbackRetainingIfActive(*readTr);
    }
    auto writeTr = CreateTransaction(aDb);
    auto w = CreateQuery(*writeTr);
    w->SQL().SetText("UPDATE MONTE SET CONFIRMARE_GESTATIE = 'G' WHERE ID = :AID");
    for (const Candidate& c : candidates) {
      const std::string id = std::to_string(c.id);
      // Each mating has its own transaction, so one failed update is rolled back alone and the
      // others stay committed.
      try {
        RestartTransaction(*writeTr);
        w->ParamByName("AID").SetAsInteger(c.id);
        w->ExecSQL();
        // No affected row means the mating vanished after it was read; it is logged as an error
        // and not counted.
        if (w->RowsAffected() < 1) {
          RollbackRetainingIfActive(*writeTr);
          Log(1,
              FormatMsg("Eroare tehnica prezumare monta cu ID=%D, din data %S, la animalul=%S!",
                        {id, DateText(c.date), c.animal}),
              "Nu s-a localizat inregistrarea!");
          continue;
        }
        writeTr->CommitRetaining();
        Log(4, FormatMsg("Prezumare monta cu ID=%D, din data %S, la animalul=%S efectuata cu succes!",
                         {id, DateText(c.date), c.animal}));
        ++fPrezumate;
      } catch (const std::exception& e) {
        RollbackRetainingIfActive(*writeTr);
        Log(1, FormatMsg("Eroare la operatia de prezumare monta cu ID=%D!", {id}), e.what());
      }
    }
    Log(2, "Sfarsit operatie de prezumare monte!");
    if (fPrezumate > 0 && fAlert)
      fAlert(1, "Rezultat operatie prezumare monte G", 3600,
             FormatMsg("Au fost prezumate %D monte!\r\nPentru vizualizarea lor mergeti la panoul de control.",
                       {std::to_string(fPrezumate.load())}));
  } catch (const std::exception& e) {
    Log(1, "Eroare generala la operatia de prezumare monte!", e.what());
  }
}

void TThreadInternalOperations::DoStergereRapeluri(TIB_Connection& aDb) {
  fRapeluriSterse = 0;
  try {
    Log(2, "Inceput operatie de stergere rapeluri neefectuate!");
    if (!aDb.Connected()) aDb.Connect();
    if (AlreadyDoneToday(aDb, kTypeOfRapeluri)) {
      Log(2, "Operatia de stergere rapeluri neefectuate este deja efectuata pe ziua de azi!");
      return;
    }
    WriteMarker(aDb, kTypeOfRapeluri,
                "Operatia de marcare semafor stergere rapeluri neefectuate realizata cu succes!",
                "Eroare la operatia de marcare semafor stergere rapeluri neefectuate!");
    auto tr = CreateTransaction(aDb);
    auto q = CreateQuery(*tr);
    try {
      RestartTransaction(*tr);
      // The comparison is strict: a booster planned 30 days ago stays, one planned 31 days ago is
      // deleted.
      const TDateTime begin = DateOf(Clock()) - 30;
      q->SQL().SetText(
          "SELECT COUNT(ID) AS REC_COUNT FROM ANIMALE_AFECTIUNI_TODO\nWHERE DATAEVENT < :ADATABEGIN");
      q->ParamByName("ADATABEGIN").SetAsDateTime(begin);
      q->Open();
      // Counted with the same cutoff before the delete; fRapeluriSterse takes the number only
      // after the commit.
      const int count = q->FieldByName("REC_COUNT").AsInteger();
      q->Close();
      q->SQL().SetText("DELETE FROM ANIMALE_AFECTIUNI_TODO\nWHERE DATAEVENT < :ADATABEGIN");
      q->ParamByName("ADATABEGIN").SetAsDateTime(begin);
      q->ExecSQL();
      tr->CommitRetaining();
      fRapeluriSterse = count;
      if (count > 0) {
        const std::string text =
            FormatMsg("Au fost sterse %D rapeluri neefectuate!", {std::to_string(count)});
        Log(2, text);
        if (fAlert) fAlert(1, "Rezultat operatie stergere rapeluri neefectuate", 3600, text);
      }
    } catch (const std::exception& e) {
      RollbackRetainingIfActive(*tr);
      Log(1, "Eroare la operatia de stergere rapeluri neefectuate!", e.what());
    }
    Log(2, "Sfarsit operatie de stergere rapeluri neefectuate!");
  } catch (const std::exception& e) {
    Log(1, "Eroare generala la operatia de stergere rapeluri neefectuate!", e.what());
  }
}

void TThreadInternalOperations::Execute() {
  Log(2, "Inceput operatii automate...");
  try {
    auto db = CreateIBDatabase(fSettings.connection);
    // Both operations catch their own standard exceptions, so a failed presumption does not keep
    // the deletion from running.
    if (fSettings.usePrezumareGestatie) DoPrezumare(*db);
    DoStergereRapeluri(*db);
    db->Disconnect();
  } catch (const std::exception& e) {
    Log(1, "Eroare generala la operatia de stergere rapeluri neefectuate!", e.what());
  }
  Log(2, "Sfarsit operatii automate...");
  // Comes last because TBackgroundWork takes this flag as the sign that the worker can be joined
  // or replaced.
  fFinished = true;
}

}  // namespace bovaris
