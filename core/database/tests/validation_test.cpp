/*
 * These tests check how a list of field conditions becomes one duplicate-search query, and what
 * that query finds. The SQLite fixture passes ExistDuplicateRecord a callback that records each
 * query, binds its parameters and runs it on a two-row table, so a test can compare both the
 * generated SQL and the row found. Refused field types are tested by the exception text and by the
 * record staying empty. The last test runs the same search through a real Firebird transaction
 * instead of the callback.
 */
#include <gtest/gtest.h>
#include "core/database/name_matching.h"

#include <string>
#include <vector>

#include "core/logging/log_sqlite.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/validation.h"
#include "core/testing/native_test_support.h"

namespace bovaris {
namespace {

// Runs the duplicate query on an in-memory SQLite table.
class ValidationTest : public ::testing::Test {
 protected:
  logdb::Connection db;
  // Filled before a query is prepared, so an empty list proves that the validation stopped before
  // it reached the runner.
  std::vector<TValidationQuery> ran;

  void SetUp() override {
    db.Open(":memory:");
    db.Execute(
        "CREATE TABLE PROPRIETARI (ID INTEGER PRIMARY KEY, CODEXPLOATATIE VARCHAR(20), ACTIV INTEGER,"
        " SUPRAFATA DOUBLE PRECISION, DATA_INREG DATE)");
    db.Execute("INSERT INTO PROPRIETARI VALUES (1, 'RO123', 1, 2.5, '2024-03-05')");
    db.Execute("INSERT INTO PROPRIETARI VALUES (2, 'ro999', 0, 7.25, '2023-01-10')");
  }

  // The returned callback holds this fixture's pointer and must not outlive it. When no row comes
  // back it returns false and leaves firstID as it was; otherwise it takes the ID of the first row
  // only.
  TValidationQueryRunner Runner() {
    return [this](const TValidationQuery& q, int& firstID) {
      ran.push_back(q);
      std::string sql;
      for (const auto& line : q.sql) sql += line + "\n";
      logdb::Statement st(db, sql);
      for (const auto& p : q.params) {
        // SQLite counts the colon as part of a parameter's name, while the query's own names come
        // without it.
        const int index = st.ParameterIndex(":" + p.name);
        switch (p.kind) {
          case TValidationParam::Kind::String:
            st.BindText(index, p.value.AsString());
            break;
          case TValidationParam::Kind::Integer:
            st.BindInt64(index, p.value.AsInt64());
            break;
          case TValidationParam::Kind::Boolean:
            // ACTIV is an INTEGER column here, so true has to be bound as 1 to match the stored
            // value.
            st.BindInt64(index, p.value.AsBoolean() ? 1 : 0);
            break;
          case TValidationParam::Kind::Float:
            st.BindDouble(index, p.value.AsFloat());
            break;
        }
      }
      if (!st.Step()) return false;
      firstID = static_cast<int>(st.ColumnInt64(st.ColumnIndex("ID")));
      return true;
    };
  }
};

TEST_F(ValidationTest, NoItemsFindsAnyRow) {
  TValidation v;
  int id = -1;
  EXPECT_TRUE(v.ExistDuplicateRecord(Runner(), "PROPRIETARI", id));
  EXPECT_EQ(id, 1);
  EXPECT_EQ(ran.back().sql, (std::vector<std::string>{"SELECT * FROM PROPRIETARI", "WHERE 1 = 1"}));
  db.Execute("DELETE FROM PROPRIETARI");
  // A value no row has, so the last check shows that an unsuccessful search does not touch the id.
  id = -1;
  EXPECT_FALSE(v.ExistDuplicateRecord(Runner(), "PROPRIETARI", id));
  EXPECT_EQ(id, -1);
}

TEST_F(ValidationTest, CodeDuplicateIgnoresCaseAndExcludesTheRecordItself) {
  // This instance is shared by the whole process, so the list is emptied before each case and
  // again at the end. Otherwise conditions left by one case would narrow the next.
  TValidation& v = TValidationSingleton::GetInstance();
  struct Case {
    const char* code;
    int ownID;
    bool found;
    int foundID;
  } cases[] = {{"rO123", 5, true, 1}, {"RO123", 1, false, 0}, {"RO999", 1, true, 2}, {"RO000", 0, false, 0}};
  // Code rO123 with own ID 5 matches row 1, since case is folded and 1 differs from 5. RO123 with
  // own ID 1 matches only the row being excluded, so nothing is found. RO999 reaches row 2, stored
  // in lower case.
  for (const auto& c : cases) {
    v.ClearListOnly();
    v.AddValidationItem("CODEXPLOATATIE", ftString, c.code);
    v.AddExclusionItem("ID", ftInteger, c.ownID);
    int id = 0;
    EXPECT_EQ(v.ExistDuplicateRecord(Runner(), "PROPRIETARI", id), c.found) << c.code;
    if (c.found) {
      EXPECT_EQ(id, c.foundID) << c.code;
    }
  }
  // The number after a parameter's name is the item's position in the list: 0 for the code, 1 for
  // the exclusion.
  EXPECT_EQ(ran.back().sql, (std::vector<std::string>{"SELECT * FROM PROPRIETARI", "WHERE 1 = 1",
                                                      "AND " + SqlFoldedUpper("CODEXPLOATATIE") + " = " +
                                                          SqlFoldedUpperParam("CODEXPLOATATIE0"),
                                                      "AND ID <> :ID1"}));
  v.ClearListOnly();
  EXPECT_TRUE(v.LISTA_ITEMS().empty());
}

TEST_F(ValidationTest, ValueKindsAndRepeatedField) {
  TValidation v;
  // The time of 14:30 must be dropped: the column holds the text 2024-03-05, and a value with a
  // time would not equal it.
  v.AddValidationItem("DATA_INREG", ftDate, TVariant::FromDateTime(EncodeDateTime(2024, 3, 5, 14, 30, 0)));
  v.AddValidationItem("ACTIV", ftBoolean, true);
  v.AddValidationItem("SUPRAFATA", ftFloat, 2.5);
  // Two exclusions on one field need two parameters; their positions 3 and 4 keep the names ID3
  // and ID4 apart. Row 1 satisfies both.
  v.AddExclusionItem("ID", ftInteger, 2);
  v.AddExclusionItem("ID", ftInteger, 3);
  int id = 0;
  EXPECT_TRUE(v.ExistDuplicateRecord(Runner(), "PROPRIETARI", id));
  EXPECT_EQ(id, 1);
  const auto& params = ran.back().params;
  ASSERT_EQ(params.size(), 5u);
  EXPECT_EQ(params[0].name, "DATA_INREG0");
  EXPECT_EQ(params[0].value.AsString(), "2024-03-05");
  EXPECT_EQ(params[3].name, "ID3");
  EXPECT_EQ(params[4].name, "ID4");
  EXPECT_EQ(v.LISTA_ITEMS()[0]->FIELD_AsDateStr(), "2024-03-05");
  EXPECT_EQ(v.LISTA_ITEMS()[3]->ITEM_SIGN(), "<>");
}

TEST_F(ValidationTest, RefusedTypesAndKinds) {
  TValidation v;
  try {
    v.AddValidationItem("DATA_INREG", ftDateTime, TVariant::FromDateTime(45000.5));
    ADD_FAILURE();
  } catch (const ENorvaError& e) {
    EXPECT_STREQ(e.what(), "Invalid field type ftDateTime. Use ftDate instead.");
  }
  ASSERT_EQ(v.LISTA_ITEMS().size(), 1u);  // kept, without a kind
  EXPECT_EQ(v.LISTA_ITEMS()[0]->ITEM_TYPEOF(), vitNone);
  int id = 0;
  // The item without a kind is still in the list, so the search itself must refuse it rather than
  // skip the condition and match too many rows.
  try {
    v.ExistDuplicateRecord(Runner(), "PROPRIETARI", id);
    ADD_FAILURE();
  } catch (const ENorvaError& e) {
    EXPECT_STREQ(e.what(), "Invalid Sign");
  }
  EXPECT_TRUE(ran.empty());

  v.ClearListOnly();
  // Unlike ftDateTime, this type is accepted when added and refused only when the query is built.
  v.AddValidationItem("CODEXPLOATATIE", ftWideString, "x");
  try {
    v.ExistDuplicateRecord(Runner(), "PROPRIETARI", id);
    ADD_FAILURE();
  } catch (const ENorvaError& e) {
    EXPECT_EQ(std::string(e.what()),
              "TValidation.ExistDuplicateRecord: FIELD_TYPE nesuportat (24) pentru campul "
              "\"CODEXPLOATATIE\" -- adauga un caz nou in acest case.");
  }
  EXPECT_TRUE(ran.empty());

  v.ClearListOnly();
  v.AddValidationItem("NO_SUCH_COLUMN", ftInteger, 1);
  EXPECT_THROW(v.ExistDuplicateRecord(Runner(), "PROPRIETARI", id),
               ENorvaError);  // query errors reach the caller
}

}  // namespace
}  // namespace bovaris

namespace bovaris {

class ValidationOnFirebird : public testing::FirebirdFixture {};

TEST_F(ValidationOnFirebird, FindsTheDuplicateThroughTheReadTransaction) {
  Exec({"CREATE TABLE PROPRIETARI (ID INTEGER NOT NULL PRIMARY KEY, CODEXPLOATATIE VARCHAR(30))"});
  Exec({"INSERT INTO PROPRIETARI VALUES (7, 'RO123')", "INSERT INTO PROPRIETARI VALUES (8, 'RO456')"});
  // A local of the test body, so it is destroyed before the fixture and the connection it works
  // on.
  auto read = CreateUniTransaction(fConn.get());
  struct Case {
    const char* code;
    int ownID;
    bool found;
    int id;
  } cases[] = {
      {"ro123", 0, true, 7},   // texts compare without regard to case
      {"RO123", 7, false, 0},  // the row itself is excluded
      {"RO999", 0, false, 0},
  };
  for (const auto& c : cases) {
    TValidation v;
    v.AddValidationItem("CODEXPLOATATIE", ftString, c.code);
    v.AddExclusionItem("ID", ftInteger, c.ownID);
    int id = 0;
    EXPECT_EQ(v.ExistDuplicateRecord(read.get(), "PROPRIETARI", id), c.found) << c.code;
    // Checked for unsuccessful cases too: the id must still be the 0 it started with.
    EXPECT_EQ(id, c.id) << c.code;
  }
}

}  // namespace bovaris
