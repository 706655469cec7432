// Row convention of the base tables in a fresh farm database: keys and global identities made
// by the database, the dirty flag, deletion records, named foreign keys, refused values that
// leave nothing written, the delete rules around an animal and the protected generic rows.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "db/tests/farm_db_fixture.h"

using bovaris::testing::FarmDbTest;
using bovaris::testing::FbRow;
using bovaris::testing::FbValue;

namespace {

class BaseRowConvention : public FarmDbTest {
 protected:
  std::string Value(const std::string& sql) {
    FbValue v = db.Scalar(sql);
    return v ? *v : "<null>";
  }
  // An animal with the given code; returns its ID.
  std::string AddAnimal(const std::string& code) {
    db.Execute("INSERT INTO ANIMALE (COD_ANIMAL, NUME, TYPEOF) VALUES ('" + code + "', 'N', 1)");
    return Value("SELECT ID FROM ANIMALE WHERE COD_ANIMAL = '" + code + "'");
  }
  // A bull (and its animal); returns the TAURI ID.
  std::string AddBull(const std::string& code) {
    std::string animal = AddAnimal(code);
    db.Execute("INSERT INTO TAURI (IDANIMAL) VALUES (" + animal + ")");
    return Value("SELECT ID FROM TAURI WHERE IDANIMAL = " + animal);
  }
};

// A database-made global identity has the program's shape "YYYY.MM.DD HH:MM:SS.<n>_<n>".
const std::regex kIdGlobalShape(R"(\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2}\.\d{1,5}_\d+)");

struct InsertCase {
  const char* table;
  const char* generator;
  const char* insert;  // names neither ID nor IDGLOBAL
};

// Base, nomenclature and event tables: the row gets its key from the table's generator, a
// global identity, the dirty flag, REC_VERSION 0 and its creation time.
TEST_F(BaseRowConvention, InsertFillsKeyGlobalIdentityAndFlags) {
  const std::vector<InsertCase> cases = {
      {"PROPRIETARI", "PROPRIETARI_GEN", "INSERT INTO PROPRIETARI (DENUMIRE, CODEXPLOATATIE) VALUES ('Ferma', 'RO1')"},
      {"ANIMALE", "ANIMALE_GEN", "INSERT INTO ANIMALE (COD_ANIMAL, NUME, TYPEOF) VALUES ('RO100', 'Joiana', 1)"},
      {"JUDETE", "JUDETE_GEN", "INSERT INTO JUDETE (NUME, COD) VALUES ('Alba', 'AB')"},
      {"OPERATORI_AUTORIZATI", "OPERATORI_AUTORIZATI_GEN",
       "INSERT INTO OPERATORI_AUTORIZATI (NUME, PRENUME, EMAIL, PAROLA) VALUES ('Pop', 'Ion', 'a@b.ro', 'X')"},
      {"CALDURI", "CALDURI_GEN",
       "INSERT INTO CALDURI (IDANIMAL, IDOPERATOR, DATACALDURII) VALUES (1, 1, DATE '2024-03-01')"},
      {"MONTE", "MONTE_GEN",
       "INSERT INTO MONTE (IDANIMAL, IDOPERATOR, DATAMONTEI, NUMARMONTA) VALUES (1, 1, DATE '2024-03-02', 1)"},
      {"LACTATIE", "LACTATIE_GEN",
       "INSERT INTO LACTATIE (IDANIMAL, NRLACTATIE, DATALACTATIE) VALUES (1, 1, DATE '2024-03-03')"},
      // The free-note insert of the program names no IDGLOBAL.
      {"INFOLIBERE", "INFOLIBERE_GEN",
       "INSERT INTO INFOLIBERE (IDANIMAL, DATAEVENIMENT, INFO, IDOPERATOR, ISDIRTY) "
       "VALUES (1, CURRENT_TIMESTAMP, 'nota', 1, 1)"},
      {"OPERATORI_AUTORIZATI_OPTIONS", "OA_OPTIONS_GEN",
       "INSERT INTO OPERATORI_AUTORIZATI_OPTIONS (IDOA, TYPEOF) VALUES (1, 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    db.Execute(c.insert);
    FbRow row = db.Rows(std::string("SELECT ID, IDGLOBAL, ISDIRTY, REC_VERSION, ") +
                        "IIF(INSERT_TIMESTAMP IS NULL, 0, 1) FROM " + c.table +
                        " ORDER BY ID DESC ROWS 1")
                    .at(0);
    EXPECT_EQ(row[0], Value(std::string("SELECT GEN_ID(") + c.generator + ", 0) FROM RDB$DATABASE"));
    ASSERT_TRUE(row[1].has_value());
    EXPECT_TRUE(std::regex_match(*row[1], kIdGlobalShape)) << *row[1];
    EXPECT_EQ(row[2], FbValue("1"));
    EXPECT_EQ(row[3], FbValue("0"));
    EXPECT_EQ(row[4], FbValue("1"));
  }
}

TEST_F(BaseRowConvention, GivenKeyAndIdentityAreKeptAndMadeIdentitiesDiffer) {
  db.Execute("INSERT INTO JUDETE (ID, NUME, IDGLOBAL) VALUES (500, 'Cluj', 'JUDET_CJ')");
  EXPECT_EQ(Value("SELECT IDGLOBAL FROM JUDETE WHERE ID = 500"), "JUDET_CJ");

  // ID 0 means "make one", as the writers of TEMP_TABLE and the stock items expect.
  db.Execute("INSERT INTO TEMP_TABLE (ID, IDOPERATOR, TYPEOF) VALUES (0, 7, 3)");
  db.Execute("INSERT INTO TEMP_TABLE (ID, IDOPERATOR, TYPEOF) VALUES (0, 7, 3)");
  EXPECT_EQ(Count("TEMP_TABLE", "ID > 0"), "2");
  EXPECT_EQ(Value("SELECT COUNT(DISTINCT ID) FROM TEMP_TABLE"), "2");

  for (int i = 0; i < 5; ++i) db.Execute("INSERT INTO CLASIFICAREAFECTIUNI (DENUMIRE) VALUES ('C')");
  EXPECT_EQ(Value("SELECT COUNT(DISTINCT IDGLOBAL) FROM CLASIFICAREAFECTIUNI"), "5");
}

// A local change marks a clean row dirty; an update of a dirty row keeps what it writes, which
// is how the synchronisation clears the flag after it stored a row.
TEST_F(BaseRowConvention, DirtyFlagFollowsLocalChangesAndTheSynchronisationClearing) {
  struct Case {
    const char* table;
    const char* change;
  };
  const std::vector<Case> cases = {
      {"ANIMALE", "NUME = 'Alt nume'"},
      {"MONTE", "CONFIRMARE_GESTATIE = 'G'"},
      {"LACTATIEDETAILS", "SEARA = 12"},
      {"UNITATIMASURA", "UNITATE = 'Buc'"},
  };
  AddAnimal("RO200");
  db.Execute("INSERT INTO MONTE (IDANIMAL, IDOPERATOR, DATAMONTEI) VALUES (1, 1, DATE '2024-01-10')");
  db.Execute("INSERT INTO LACTATIEDETAILS (IDLACTATIE, IDOPERATOR, DATAEVENIMENT) VALUES (1, 1, DATE '2024-01-11')");
  db.Execute("INSERT INTO UNITATIMASURA (UNITATE) VALUES ('Doza')");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    std::string t = c.table;
    std::string id = Value("SELECT MAX(ID) FROM " + t);
    // The synchronisation stores the row, then clears the flag in a second update.
    db.Execute("UPDATE " + t + " SET REC_VERSION = 3 WHERE ID = " + id);
    db.Execute("UPDATE " + t + " SET ISDIRTY = 0 WHERE ID = " + id);
    EXPECT_EQ(Value("SELECT ISDIRTY FROM " + t + " WHERE ID = " + id), "0");
    EXPECT_EQ(Value("SELECT REC_VERSION FROM " + t + " WHERE ID = " + id), "3");

    db.Execute("UPDATE " + t + " SET " + c.change + " WHERE ID = " + id);
    EXPECT_EQ(Value("SELECT ISDIRTY FROM " + t + " WHERE ID = " + id), "1");
    EXPECT_EQ(Value("SELECT IIF(UPDATE_TIMESTAMP IS NULL, 0, 1) FROM " + t + " WHERE ID = " + id), "1");

    // Even an update that writes 0 into a clean row leaves it dirty.
    db.Execute("UPDATE " + t + " SET ISDIRTY = 0 WHERE ID = " + id);
    db.Execute("UPDATE " + t + " SET ISDIRTY = 0, " + c.change + " WHERE ID = " + id);
    EXPECT_EQ(Value("SELECT ISDIRTY FROM " + t + " WHERE ID = " + id), "1");
  }
}

TEST_F(BaseRowConvention, OptionRowBecomesDirtyOnlyWhenItsValueChanges) {
  db.Execute("INSERT INTO OPTIONS (OPTIONTAG, VALUE_CONTROL, ISSYNC) VALUES (10072, '1', 1)");
  db.Execute("UPDATE OPTIONS SET ISDIRTY = 0 WHERE OPTIONTAG = 10072");
  db.Execute("UPDATE OPTIONS SET ISSYNC = 1 WHERE OPTIONTAG = 10072");
  EXPECT_EQ(Value("SELECT ISDIRTY FROM OPTIONS WHERE OPTIONTAG = 10072"), "0");
  db.Execute("UPDATE OPTIONS SET VALUE_CONTROL = '2' WHERE OPTIONTAG = 10072");
  EXPECT_EQ(Value("SELECT ISDIRTY FROM OPTIONS WHERE OPTIONTAG = 10072"), "1");
}

// Deleting a row that reached the server records its table and global identity as a new dirty
// deletion row; a row never synchronised leaves no record.
TEST_F(BaseRowConvention, DeleteRecordsSynchronisedRowsOnly) {
  struct Case {
    const char* table;
    const char* insert;
  };
  const std::vector<Case> cases = {
      {"PROPRIETARI", "INSERT INTO PROPRIETARI (DENUMIRE, IDGLOBAL, REC_VERSION) VALUES ('F', 'G-%s', %s)"},
      {"CALDURI",
       "INSERT INTO CALDURI (IDANIMAL, IDOPERATOR, DATACALDURII, IDGLOBAL, REC_VERSION) "
       "VALUES (1, 1, CURRENT_DATE - %s, 'G-%s', %s)"},
      {"OPERATORI_AUTORIZATI_OPTIONS",
       "INSERT INTO OPERATORI_AUTORIZATI_OPTIONS (IDOA, IDGLOBAL, REC_VERSION) VALUES (1, 'G-%s', %s)"},
  };
  auto fill = [](std::string text, const std::vector<std::string>& args) {
    for (const auto& a : args) text.replace(text.find("%s"), 2, a);
    return text;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    std::string t = c.table;
    bool dated = t == "CALDURI";
    // The insert trigger forces REC_VERSION only when NULL: 7 is kept, 0 stays 0.
    db.Execute(dated ? fill(c.insert, {"1", t + "-SENT", "7"}) : fill(c.insert, {t + "-SENT", "7"}));
    db.Execute(dated ? fill(c.insert, {"2", t + "-LOCAL", "0"}) : fill(c.insert, {t + "-LOCAL", "0"}));
    db.Execute("DELETE FROM " + t + " WHERE IDGLOBAL IN ('G-" + t + "-SENT', 'G-" + t + "-LOCAL')");
    EXPECT_EQ(db.Rows("SELECT TABLENAME, IDGLOBAL, ISDIRTY, REC_VERSION FROM DELETEDRECORDS "
                      "WHERE IDGLOBAL STARTING WITH 'G-" +
                      t + "'"),
              (std::vector<FbRow>{{FbValue(t), FbValue("G-" + t + "-SENT"), FbValue("1"), FbValue("0")}}));
  }
  EXPECT_EQ(Value("SELECT MIN(ID) FROM DELETEDRECORDS"), "1");
}

struct FkCase {
  const char* constraint;
  const char* orphan;  // an insert whose reference points nowhere
  const char* table;
};

// A named foreign key refuses an orphan, the error names the constraint, nothing is written.
TEST_F(BaseRowConvention, NamedForeignKeysRefuseOrphans) {
  const std::vector<FkCase> cases = {
      {"FK_MONTE_2", "INSERT INTO MONTE (IDANIMAL, IDOPERATOR, DATAMONTEI, IDTAUR) VALUES (1, 1, CURRENT_DATE, 999)",
       "MONTE"},
      {"FK_TAURI_ASOCIATI_ANIMALE", "INSERT INTO TAURI_ASOCIATI (IDANIMAL) VALUES (999)", "TAURI_ASOCIATI"},
      {"FK_MISCARI_HAREM_LOT_HAREM",
       "INSERT INTO MISCARI_HAREM (IDANIMAL, IDLOT_HAREM, DATA_INCEPUT, IDOPERATOR_INCEPUT, NUME_LOT_HAREM, IDTAUR) "
       "SELECT FIRST 1 ID, 999, CURRENT_DATE, 1, 'L', 1 FROM ANIMALE",
       "MISCARI_HAREM"},
      {"FK_LOCALITATI_JUDETE", "INSERT INTO LOCALITATI (NUME, IDJUDET) VALUES ('Sat', 999)", "LOCALITATI"},
      {"FK_ANIMALE_LA_LOCATIE", "INSERT INTO ANIMALE (COD_ANIMAL, IDLOT_LOCATIE) VALUES ('RO9', 999)", "ANIMALE"},
      {"FK_OA_PROPRIETARI_P", "INSERT INTO OA_PROPRIETARI (IDOA, IDPROPRIETAR) VALUES (1, 999)", "OA_PROPRIETARI"},
      {"FK_LA_CONDITIONS_LA", "INSERT INTO LA_CONDITIONS (IDLOT, TYPEOF) VALUES (999, 1)", "LA_CONDITIONS"},
  };
  AddBull("RO300");  // MISCARI_HAREM gets a real animal and bull (ID 1) so that only the group is missing
  db.Execute("INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA) VALUES (1, 'O', 'P', 'e', 'x')");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.constraint);
    std::string before = Count(c.table);
    std::string error = db.ErrorOf(c.orphan);
    EXPECT_NE(error.find("FOREIGN KEY"), std::string::npos) << error;
    EXPECT_NE(error.find(c.constraint), std::string::npos) << error;
    EXPECT_EQ(Count(c.table), before);
  }
}

TEST_F(BaseRowConvention, BullStillReferencedByAMatingCannotBeDeleted) {
  std::string bull = AddBull("RO-T1");
  db.Execute("INSERT INTO MONTE (IDANIMAL, IDOPERATOR, DATAMONTEI, IDTAUR) VALUES (1, 1, CURRENT_DATE, " + bull + ")");
  std::string error = db.ErrorOf("DELETE FROM TAURI WHERE ID = " + bull);
  EXPECT_NE(error.find("FK_MONTE_2"), std::string::npos) << error;
  EXPECT_EQ(Count("TAURI"), "1");
  EXPECT_EQ(Count("DELETEDRECORDS", "TABLENAME = 'TAURI'"), "0");
}

// Refused values: nothing of the statement is written, the old row stays as it was.
TEST_F(BaseRowConvention, RefusedValuesLeaveNothingWritten) {
  struct Case {
    const char* statement;
    const char* expectedError;
    const char* table;
  };
  AddAnimal("RO400");
  db.Execute("INSERT INTO MONTE (IDANIMAL, IDOPERATOR, DATAMONTEI) VALUES (1, 1, DATE '2024-05-01')");
  const std::vector<Case> cases = {
      {"INSERT INTO CALDURI (IDANIMAL, IDOPERATOR, DATACALDURII) VALUES (1, 1, DATE '1950-01-01')", "INVALID_DATETIME",
       "CALDURI"},
      {"INSERT INTO LACTATIE (IDANIMAL, DATALACTATIE) VALUES (1, DATE '1949-06-30')", "INVALID_DATETIME", "LACTATIE"},
      {"UPDATE MONTE SET DATAMONTEI = DATE '1901-01-01'", "INVALID_DATETIME", "MONTE"},
      // Two rows in one statement, the second one refused: neither is kept.
      {"INSERT INTO CANTARIRI (IDANIMAL, IDOPERATOR, DATA_CANTARIRII, GREUTATE) "
       "SELECT 1, 1, DATE '2024-01-01', 100 FROM RDB$DATABASE UNION ALL "
       "SELECT 1, 1, DATE '1940-01-01', 90 FROM RDB$DATABASE",
       "INVALID_DATETIME", "CANTARIRI"},
      {"INSERT INTO DETALIIMASCULIAVANSATE (IDANIMAL, PROCENTFECUNDITATE) VALUES (1, 100.5)",
       "CHK_DMA_PROCENTFECUNDITATE", "DETALIIMASCULIAVANSATE"},
      {"INSERT INTO MONTE (IDANIMAL, IDOPERATOR, DATAMONTEI) VALUES (1, 2, DATE '2024-05-01')", "MONTE_EVENT_UNIQ",
       "MONTE"},
      {"INSERT INTO CALDURI (IDANIMAL, DATACALDURII) VALUES (1, DATE '2024-05-01')", "IDOPERATOR", "CALDURI"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    std::string before = Count(c.table);
    std::string error = db.ErrorOf(c.statement);
    EXPECT_NE(error.find(c.expectedError), std::string::npos) << error;
    EXPECT_EQ(Count(c.table), before);
  }
  EXPECT_EQ(Value("SELECT DATAMONTEI FROM MONTE"), "2024-05-01");
  EXPECT_NE(db.ErrorOf("INSERT INTO CALDURI (IDANIMAL, IDOPERATOR, DATACALDURII) VALUES (1, 1, DATE '1950-01-01')")
                .find("Data introdusa este invalida! (mai mica de anul 1950)."),
            std::string::npos);
  // The limit itself is refused, the next day is accepted.
  EXPECT_EQ(db.ErrorOf("INSERT INTO CALDURI (IDANIMAL, IDOPERATOR, DATACALDURII) VALUES (1, 1, DATE '1950-01-02')"),
            "");
}

// Deleting an animal takes along the rows that only make sense with it and records their
// deletions; groups, bulls and operators it referred to stay.
TEST_F(BaseRowConvention, DeletingAnAnimalTakesItsOwnRowsAlong) {
  std::string bull = AddBull("RO-T2");
  std::string cow = AddAnimal("RO500");
  db.Execute("INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA) VALUES (1, 'O', 'P', 'e', 'x')");
  db.Execute("INSERT INTO LOTURI_HAREM (NUME, IDTAUR) VALUES ('Harem 1', " + bull + ")");
  db.Execute("INSERT INTO AFECTIUNI (DENUMIRE) VALUES ('Mamita')");
  db.Execute("INSERT INTO MISCARI_HAREM (IDANIMAL, IDLOT_HAREM, DATA_INCEPUT, IDOPERATOR_INCEPUT, NUME_LOT_HAREM, "
             "IDTAUR, REC_VERSION) SELECT " +
             cow + ", ID, CURRENT_DATE, 1, NUME, IDTAUR, 4 FROM LOTURI_HAREM");
  db.Execute("INSERT INTO TAURI_ASOCIATI (IDANIMAL, IDTAUR_1) VALUES (" + cow + ", " + bull + ")");
  db.Execute("INSERT INTO ANIMALE_AFECTIUNI_TODO (IDANIMAL, IDAFECTIUNE, DATAEVENT, CANTITATE) "
             "SELECT " + cow + ", ID, CURRENT_TIMESTAMP, 1 FROM AFECTIUNI");
  db.Execute("INSERT INTO LOT_OPERATIONS_ANIMALE (IDANIMAL) VALUES (" + cow + ")");
  db.Execute("INSERT INTO ANIMALE_AFECTIUNI (IDANIMAL, IDAFECTIUNE, TYPEOF, DATAEVENT) "
             "SELECT " + cow + ", ID, 21, CURRENT_TIMESTAMP FROM AFECTIUNI");
  db.Execute("INSERT INTO ANIMALE_AFECTIUNI_TMED (IDAA, IDANIMAL, CANTITATE) "
             "SELECT ID, IDANIMAL, 2 FROM ANIMALE_AFECTIUNI");
  db.Execute("UPDATE ANIMALE SET REC_VERSION = 4 WHERE ID = " + cow);

  db.Begin();
  db.Execute("DELETE FROM ANIMALE_AFECTIUNI WHERE IDANIMAL = " + cow);
  db.Execute("DELETE FROM ANIMALE WHERE ID = " + cow);
  db.Commit();

  for (const char* t : {"MISCARI_HAREM", "TAURI_ASOCIATI", "ANIMALE_AFECTIUNI_TODO", "LOT_OPERATIONS_ANIMALE",
                        "ANIMALE_AFECTIUNI", "ANIMALE_AFECTIUNI_TMED"}) {
    EXPECT_EQ(Count(t), "0") << t;
  }
  EXPECT_EQ(Count("LOTURI_HAREM"), "1");
  EXPECT_EQ(Count("TAURI"), "1");
  EXPECT_EQ(Count("AFECTIUNI"), "1");
  EXPECT_EQ(Count("DELETEDRECORDS", "TABLENAME IN ('ANIMALE', 'MISCARI_HAREM')"), "2");
}

TEST_F(BaseRowConvention, DeletingAnOwnerTakesItsOperatorAccessRowsAlong) {
  db.Execute("INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA) VALUES (1, 'O', 'P', 'e', 'x')");
  db.Execute("INSERT INTO PROPRIETARI (ID, DENUMIRE) VALUES (50, 'Ferma')");
  db.Execute("INSERT INTO OA_PROPRIETARI (IDOA, IDPROPRIETAR) VALUES (1, 50)");
  EXPECT_EQ(Value("SELECT IDOA_P FROM OA_PROPRIETARI"), "1_50");
  EXPECT_EQ(db.ErrorOf("DELETE FROM PROPRIETARI WHERE ID = 50"), "");
  EXPECT_EQ(Count("OA_PROPRIETARI"), "0");
  EXPECT_EQ(Count("OPERATORI_AUTORIZATI"), "1");
}

TEST_F(BaseRowConvention, GenericOwnerAndUnitsAreProtected) {
  struct Case {
    const char* statement;
    const char* exception;
  };
  const std::vector<Case> refused = {
      {"DELETE FROM PROPRIETARI WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'", "CANNOT_DELETE"},
      {"UPDATE PROPRIETARI SET DENUMIRE = 'Alt' WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'", "CANNOT_MODIFY"},
      {"UPDATE PROPRIETARI SET IDGLOBAL = 'X' WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'", "CANNOT_MODIFY"},
      {"DELETE FROM UNITATIMASURA WHERE IDGLOBAL = 'UM_LITRU_GENERIC_12345'", "CANNOT_DELETE"},
      {"UPDATE UNITATIMASURA SET UNITATE = 'Kilogram' WHERE IDGLOBAL = 'UM_KG_GENERIC_12345'", "CANNOT_MODIFY"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.statement);
    EXPECT_NE(db.ErrorOf(c.statement).find(c.exception), std::string::npos);
  }
  EXPECT_EQ(Value("SELECT DENUMIRE FROM PROPRIETARI WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'"),
            "PROPRIETAR GENERIC");
  EXPECT_EQ(Count("UNITATIMASURA"), "2");
  EXPECT_EQ(Count("DELETEDRECORDS"), "0");
  // Other changes of the generic rows are allowed.
  EXPECT_EQ(db.ErrorOf("UPDATE PROPRIETARI SET ADRESA = 'Str. 1' WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'"), "");
  EXPECT_EQ(db.ErrorOf("UPDATE UNITATIMASURA SET REC_VERSION = 2 WHERE IDGLOBAL = 'UM_KG_GENERIC_12345'"), "");
}

TEST_F(BaseRowConvention, NewOwnerGetsTheDefaultClassifications) {
  db.Execute("INSERT INTO PROPRIETARI (DENUMIRE, IDCLASIFICARE2) VALUES ('Ferma', 3)");
  EXPECT_EQ(db.Rows("SELECT IDCLASIFICARE1, IDCLASIFICARE2, IDCLASIFICARE3 FROM PROPRIETARI WHERE DENUMIRE = 'Ferma'"),
            (std::vector<FbRow>{{FbValue("1"), FbValue("3"), FbValue("3")}}));
}

TEST_F(BaseRowConvention, StarterRows) {
  EXPECT_EQ(db.Rows("SELECT DBVERSION, UPDATEPROGRESS FROM HOME"), (std::vector<FbRow>{{FbValue("818"), FbValue("0")}}));
  EXPECT_EQ(db.Rows("SELECT ID, IDCLASIFICAREMASTER FROM CLASIFICARE ORDER BY ID"),
            (std::vector<FbRow>{{FbValue("1"), FbValue("1")}, {FbValue("2"), FbValue("2")}, {FbValue("3"), FbValue("3")}}));
  EXPECT_EQ(Count("CLASIFICAREMASTER", "ID IN (1, 2, 3)"), "3");
  EXPECT_EQ(Count("RASE", "ID IN (1003, 1009, 1011, 1014, 1015, 1028, 1033, 1044, 1045, 1046, 1047, 1048, 1049)"), "13");
  EXPECT_EQ(Value("SELECT DENUMIRE FROM RASE WHERE ID = 1015"), "Holstein");
  EXPECT_EQ(db.Rows("SELECT UNITATE FROM UNITATIMASURA ORDER BY ID"),
            (std::vector<FbRow>{{FbValue("Kg")}, {FbValue("L")}}));
  EXPECT_EQ(Count("TABLES_INDEXES", "LAST_INDEX = 0"), "43");
  EXPECT_EQ(Count("OPTIONS", "OPTIONTAG IN (10062, 10064)"), "2");
  // New rows of the seeded tables do not collide with the fixed ids.
  db.Execute("INSERT INTO CLASIFICARE (IDCLASIFICAREMASTER, DENUMIRE) VALUES (1, 'Zona A')");
  EXPECT_EQ(Value("SELECT MAX(ID) FROM CLASIFICARE"), "4");
  db.Execute("INSERT INTO RASE (DENUMIRE) VALUES ('Noua')");
  EXPECT_EQ(Value("SELECT MAX(ID) FROM RASE"), "1050");
}

}  // namespace
