// Steps 331 to 356: rows never sent marked dirty, the operators' options,
// breeds, report and herd procedures, the semen exits tied to matings, the
// weighings recomputed, the holding register columns, and at most one event
// of a kind per animal and date.
#include <thread>

#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/text/core_functions.h"
#include "core/text/types.h"
#include "db_updater/edition7/dm_main7.h"
#include "db_updater/edition7/step7.h"

namespace bovaris {

namespace {

using K = TSqlObjectKind;

// Each table is tried by itself, so one that SetForcedIsDirty can't handle is passed over and the
// rest still get marked. Only std::exception is swallowed; anything else ends the step. Tables
// named by SkippedByTheFills are left out before the attempt.
void Step331(TStep7& s) {
  for (const std::string& table : s.UserTables()) {
    if (SkippedByTheFills(table)) continue;
    try {
      s.Update().SetForcedIsDirty(table);
    } catch (const std::exception&) {
      // A table without ISDIRTY or REC_VERSION.
    }
  }
  // The operator with the lowest ID takes over the rows that have none; rows with an operator keep
  // theirs. With no operators at all the subquery gives NULL and the rows stay as they are.
  s.Script(
      "UPDATE LACTATIEDETAILS SET IDOPERATOR = (SELECT FIRST 1 ID FROM OPERATORI_AUTORIZATI ORDER BY ID) "
      "WHERE IDOPERATOR IS NULL");
}

void Step335(TStep7& s) {
  s.Script("CREATE GENERATOR OA_OPTIONS_GEN");
  // Each later fragment brings its own leading comma, so this text has to come first and the loops
  // only append. The first round of the first loop adds ", VALUE_STRING_1 VARCHAR(200)". With the
  // three columns added last the table has 25 columns, in the order they are appended.
  std::string columns = "ID INTEGER NOT NULL, IDOA INTEGER NOT NULL, TYPEOF INTEGER";
  for (int i = 1; i <= 10; ++i) columns += ", VALUE_STRING_" + std::to_string(i) + " VARCHAR(200)";
  for (int i = 1; i <= 3; ++i) columns += ", VALUE_INTEGER_" + std::to_string(i) + " INTEGER";
  for (int i = 1; i <= 3; ++i) columns += ", VALUE_FLOAT_" + std::to_string(i) + " NUMERIC(15,5)";
  for (int i = 1; i <= 3; ++i) columns += ", VALUE_TIMESTAMP_" + std::to_string(i) + " TIMESTAMP";
  columns += ", ISDIRTY INTEGER, IDGLOBAL VARCHAR(128), REC_VERSION INTEGER";
  s.Script("CREATE TABLE OPERATORI_AUTORIZATI_OPTIONS (" + columns +
           ", CONSTRAINT PK_OPERATORI_AUTORIZATI_OPTIONS PRIMARY KEY (ID))");
  // The triggers come after the table they belong to, and the key trigger also names
  // OA_OPTIONS_GEN, which was created at the top of the step. Firebird compiles a trigger when it
  // is created, so both must exist by then.
  s.Script(SyncInsertTriggerText("OA_OPTIONS_1", "OPERATORI_AUTORIZATI_OPTIONS"));
  s.Script(DirtyTriggerText("OA_OPTIONS_2", "OPERATORI_AUTORIZATI_OPTIONS"));
  s.Script(DeleteTriggerTextNamed("OA_OPTIONS_3", "OPERATORI_AUTORIZATI_OPTIONS"));
  s.Script(KeyTriggerText("OA_OPTIONS_BI", "OPERATORI_AUTORIZATI_OPTIONS", "OA_OPTIONS_GEN"));
}

// Keeps of each group of exit items of one mating and one bull the row
// that comes last by REC_VERSION descending.
void RemoveDuplicateSemenExits(TStep7& s) {
  // The pairs are read into memory and the query is closed before anything is deleted, so no
  // cursor is open on the table that loses rows. GROUP BY puts NULL keys into a group too, but the
  // second query compares with =, which is never true for NULL, so rows with a NULL key stay in
  // place.
  std::unique_ptr<TUniQuery> groups = CreateUniQuery(s.Transaction());
  groups->SQL().SetText(
      "SELECT IDMONTA, IDTAUR, COUNT(ID) FROM IESIRIITEMS_MATERIALSEMINAL GROUP BY IDMONTA, IDTAUR "
      "HAVING COUNT(ID) > 1");
  groups->Open();
  std::vector<std::pair<int, int>> keys;
  for (; !groups->Eof(); groups->Next())
    keys.emplace_back(groups->FieldByName("IDMONTA").AsInteger(), groups->FieldByName("IDTAUR").AsInteger());
  groups->Close();
  for (const auto& [monta, taur] : keys) {
    std::unique_ptr<TUniQuery> rows = CreateUniQuery(s.Transaction());
    rows->SQL().SetText(
        "SELECT ID FROM IESIRIITEMS_MATERIALSEMINAL WHERE IDMONTA = :AIDMONTA AND IDTAUR = :AIDTAUR "
        "ORDER BY REC_VERSION DESC");
    rows->ParamByName("AIDMONTA").SetAsInteger(monta);
    rows->ParamByName("AIDTAUR").SetAsInteger(taur);
    rows->Open();
    std::vector<long long> ids;
    for (; !rows->Eof(); rows->Next()) ids.push_back(rows->FieldByName("ID").AsLargeInt());
    rows->Close();
    // The last id in the list is the one kept. With ids 9, 4 and 7 the loop runs for i = 0 and 1,
    // deletes 9 and 4 and leaves 7. Writing the test as i + 1 < size avoids the wrap-around that
    // size - 1 would give on an empty list.
    for (std::size_t i = 0; i + 1 < ids.size(); ++i)
      s.Script("DELETE FROM IESIRIITEMS_MATERIALSEMINAL WHERE ID = " + std::to_string(ids[i]), false);
    s.Main7().base.ProcessMessages();
  }
}

// The procedure is installed first because the loop below executes it once per animal. The ids are
// collected and the reading query closed before the first recomputation starts.
void Step350(TStep7& s) {
  s.FarmProcedure("RECOMPUTECANTARIRI");
  std::unique_ptr<TUniQuery> animals = CreateUniQuery(s.Transaction());
  animals->SQL().SetText("SELECT ID FROM ANIMALE");
  animals->Open();
  std::vector<int> ids;
  for (; !animals->Eof(); animals->Next()) ids.push_back(animals->FieldByName("ID").AsInteger());
  animals->Close();
  // One query serves all animals: its text is set once and only AIDANIMAL changes from call to
  // call.
  std::unique_ptr<TUniQuery> recompute = CreateUniQueryWithUpdate(s.Transaction());
  recompute->SQL().SetText("EXECUTE PROCEDURE RECOMPUTECANTARIRI(:AIDANIMAL)");
  for (int id : ids) {
    // Ids of zero or below are not recomputed, though the messages are still processed for them.
    if (id > 0) {
      recompute->ParamByName("AIDANIMAL").SetAsInteger(id);
      recompute->ExecSQL();
    }
    s.Main7().base.ProcessMessages();
  }
}

// The table and column names are pasted into SQL as identifiers, which can't be passed as
// parameters, so they must be plain names from this source.
struct TEventTable {
  const char* table;
  const char* dateColumn;
  const char* kind;  // for the log
};

// MoveDuplicateEvents reads this list, while step 356 has its own list of one index per table. A
// table added here gets its duplicates moved but no index unless that list grows too.
const TEventTable kEventTables[] = {{"MONTE", "DATAMONTEI", "monta"},
                                    {"FATARI", "DATAFATARII", "fatare"},
                                    {"AVORTURI", "DATAAVORT", "avort"},
                                    {"INTARCARI", "DATAINTARCARE", "intarcare"},
                                    {"CALDURI", "DATACALDURII", "calduri"}};

// Moves one event of every animal's duplicate date a day back, a pass at a
// time (each committed), at most ten passes per table; every move is logged.
void MoveDuplicateEvents(TStep7& s) {
  // Several passes are needed because a moved event can land on another one. Take ids 1, 2 and 3
  // of one animal on the 10th. Pass 1 moves 1 to the 9th, pass 2 moves 2 to the 9th as well, pass
  // 3 moves 1 on to the 8th, and pass 4 finds nothing and stops.
  for (const TEventTable& t : kEventTables) {
    const std::string table = t.table, column = t.dateColumn;
    for (int pass = 1; pass <= 10; ++pass) {
      std::unique_ptr<TUniQuery> groups = CreateUniQuery(s.Transaction());
      // MIN(E.ID) picks one row per group, so a group of three shrinks by one in each pass.
      // Grouping uses the column's full value; the cast to DATE only makes the text for the log.
      groups->SQL().SetText("SELECT COUNT(E.ID) AS NR, E.IDANIMAL, E." + column + " AS DATAEVENT, CAST(CAST(E." + column + " AS DATE) AS VARCHAR(10)) AS DATATEXT, MIN(E.ID) AS IDEVENT FROM " +
                            table + " E GROUP BY E.IDANIMAL, E." + column + " HAVING COUNT(E.ID) > 1");
      groups->Open();
      struct Move {
        long long id;
        int animal;
        std::string date;
      };
      std::vector<Move> moves;
      for (; !groups->Eof(); groups->Next())
        moves.push_back({groups->FieldByName("IDEVENT").AsLargeInt(), groups->FieldByName("IDANIMAL").AsInteger(),
                         groups->FieldByName("DATATEXT").AsString()});
      groups->Close();
      // Without duplicates the work goes on with the next table, and the remaining passes are not
      // run.
      if (moves.empty()) break;
      for (const Move& m : moves) {
        s.Script("UPDATE " + table + " SET " + column + " = " + column + " - 1 WHERE ID = " + std::to_string(m.id),
                 false);
        // The new date is read back from the row, so the log shows what the database really
        // stored.
        const std::string moved =
            s.Scalar("SELECT CAST(CAST(" + column + " AS DATE) AS VARCHAR(10)) FROM " + table + " WHERE ID = " + std::to_string(m.id));
        s.Log("Eveniment mutat: animal " + std::to_string(m.animal) + ", " + t.kind + ", din " + m.date + " in " +
              moved);
      }
      // Each pass is final once committed: a failure in a later pass or table doesn't take back
      // the moves already made.
      s.Commit();
    }
  }
}

}  // namespace

void AddSteps331To356(std::vector<TUpgradeStep>& aSteps, TdmMain7& aMain) {
  // The helper captures by reference and is used only inside this function. The step functions
  // passed to it capture nothing, so they can be kept and run after this function has returned.
  auto add = [&](int aVersion, std::function<void(TStep7&)> aWork) { AddStep7(aSteps, aMain, aVersion, aWork); };
  add(331, Step331);
  add(332, [](TStep7& s) {
    s.Script("DROP TRIGGER IESIRIITEMS_MEDICAMENTE_BD");
    s.FarmTrigger("MEDICAMENTE_AI");
  });
  add(333, [](TStep7& s) {
    s.FarmProcedure("RAP_VERIFICARECONTROLGESTATIE");
    s.Script("DROP TRIGGER LACTATIEDETAILS_AI");
    s.Script("DROP TRIGGER LACTATIEDETAILS_AD");
    s.FarmTrigger("LACTATIEDETAILS_2");
  });
  add(334, [](TStep7& s) { s.FarmProcedure("RAP_ANOESTRUS_FATARE"); });
  add(335, Step335);
  add(336, [](TStep7& s) {
    s.Script("ALTER TABLE RASE ADD RANK INTEGER");
    s.FarmProcedure("GET_RASE_USED");
    s.Script("ALTER TABLE RASE ADD GRUP_RASA VARCHAR(30)");
  });
  // Renames the column that step 336 added, so it can only run after that step. The values already
  // in the column are kept.
  add(337, [](TStep7& s) { s.Script("ALTER TABLE RASE ALTER COLUMN RANK TO ORDERINDEX"); });
  add(338, [](TStep7& s) {
    s.FarmProcedure("RAP_ANIMALEGESTANTE");
    s.FarmProcedure("RAP_ANIMALEINTARCATE");
  });
  add(339, [](TStep7& s) { s.FarmProcedure("RAP_MONTE_FECUNDE"); });
  add(340, [](TStep7& s) {
    // The date formatting function is one of the database's own PSQL functions.
    s.Farm(K::Function, "F_GFORMATD");
    s.FarmProcedure("ISANIMALGESTANT");
    s.FarmProcedure("RAP_ANIMALEGESTANTE");
  });
  add(341, [](TStep7& s) { s.FarmProcedure("RAP_INTARCARI"); });
  add(342, [](TStep7& s) { s.FarmProcedure("RAP_INTARCARI"); });
  add(343, [](TStep7& s) { s.FarmProcedure("RAP_MULTIEVENT"); });
  add(344, [](TStep7& s) {
    s.Script("ALTER TABLE MONTE ADD OBS_TYPEOF INTEGER, ADD OBS_INFO VARCHAR(100)");
    s.FarmProcedure("RAP_MULTIEVENT");
  });
  add(345, [](TStep7& s) {
    s.FarmProcedure("GETCATEGORIEVARSTA");
    s.FarmProcedure("RAP_STRUCTURA_CATEGORIIVARSTA");
  });
  // The duplicates go first, then the stock procedure is redefined before the column and the table
  // are dropped. Firebird refuses to drop a column or table that a stored procedure still refers
  // to, so the drops can't simply be moved up.
  add(346, [](TStep7& s) {
    RemoveDuplicateSemenExits(s);
    s.Log("pas 1 ok ...");
    s.FarmProcedure("GETSTOC_MS_BYIDTAURBYDATE");
    s.Script("ALTER TABLE IESIRIITEMS_MATERIALSEMINAL DROP IDIESIRE");
    s.Script("DROP TABLE IESIRI_MATERIALSEMINAL");
    s.Script("DROP GENERATOR IESIRI_MATERIALSEMINAL_GEN");
    s.FarmProcedure("RAP_ANOESTRUS_FATARE");
    s.FarmProcedure("RAP_MULTIEVENT");
  });
  add(347, [](TStep7& s) {
    for (const char* p : {"GET_NRDAYS_EVENTS", "GETEVENTSBYANIMAL", "GETEVENTLASTBYANIMAL",
                          "RAP_VERIFICARECONTROLGESTATIE", "RAP_MULTIEVENT"})
      s.FarmProcedure(p);
  });
  // Runs the same cleanup as step 346 again. Where no pair occurs twice, the list of groups is
  // empty and nothing is deleted.
  add(348, [](TStep7& s) { RemoveDuplicateSemenExits(s); });
  add(349, [](TStep7& s) {
    for (const char* p : {"RAP_DAYS_LACTATIE", "GETCATEGORIEVARSTA", "GETSERVICEPERIOD", "RAP_SP_MULTIFATARE"})
      s.FarmProcedure(p);
    BreedRow(s, "1045, 'Fleckvieh', '3030', 'SF', 1, '03', 1, '2015-03-07 20:03:41.88501549', 0, NULL, NULL");
  });
  add(350, Step350);
  add(351, [](TStep7& s) { s.FarmProcedure("RAP_STRUCTURA_CATEGORIIVARSTA"); });
  add(352, [](TStep7& s) { s.FarmProcedure("GETDISTINCT_LOTBYIDPROPRIETAR"); });
  add(353, [](TStep7& s) {
    for (const char* t : {"INVENTAR_MATERIALSEMINAL_1", "INVENTARITEMS_MATERIALSEMINAL_1", "INVENTAR_MATERIALSEMINAL_2",
                          "INVENTARITEMS_MATERIALSEMINAL_2", "INVENTAR_MATERIALSEMINAL_AU"})
      s.FarmTrigger(t);
  });
  // The new columns have no default, so existing animals hold NULL in them until someone fills
  // them in.
  add(354, [](TStep7& s) {
    s.Script(
        "ALTER TABLE ANIMALE ADD DATA_INTRARE DATE, ADD TYPEOF_INTRARE INTEGER, ADD DOCUMENT_INTRARE VARCHAR(50), "
        "ADD CODEXPLOATATIE_INTRARE VARCHAR(30), ADD TYPEOF_IESIRE INTEGER, ADD DOCUMENT_IESIRE VARCHAR(50), "
        "ADD OBSERVATII_REGISTRU_EXPLOATATIE VARCHAR(1000)");
    s.FarmProcedure("RAP_REGISTRU_EXPLOATATIE");
  });
  add(355, [](TStep7& s) { s.FarmProcedure("GETSTOC_MS_BYIDTAURBYDATE"); });
  // The order matters: a unique index can't be built over duplicate values, so the events are
  // moved apart before the five indexes are created.
  add(356, [](TStep7& s) {
    MoveDuplicateEvents(s);
    s.Script(TSqlScriptSet::FarmDatabase().Object(TSqlObjectKind::Procedure, "GETSTOC_MS_BYIDTAURBYDATE").text,
             false);
    s.Log("pas refacere 355 ok ...");
    for (const char* index :
         {"MONTE_EVENT_UNIQ", "FATARI_EVENT_UNIQ", "AVORTURI_EVENT_UNIQ", "INTARCARI_EVENT_UNIQ", "CALDURI_EVENT_UNIQ"})
      s.Farm(TSqlObjectKind::Index, index);
  });
}

}  // namespace bovaris
