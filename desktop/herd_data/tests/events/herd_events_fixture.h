// Fixture of the event, lactation and animal-change tests: the herd data
// fixture plus rows of animals and events, and the caller's side of a hook
// (a transaction of its own and a row being inserted, as an event dialog has).
#pragma once

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "core/database/ib_obj_components.h"
#include "desktop/herd_data/tests/herd_fixture.h"

namespace bovaris::testing {

// The text of the std::exception f raises, or "(nothing raised)".
inline std::string ErrorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing raised)";
}

inline std::string N(int aValue) { return std::to_string(aValue); }

// 'YYYY-MM-DD' of a date.
inline std::string SqlDate(TDateTime aDate) {
  const TDateTimeParts p = DecodeDateTime(aDate);
  char text[16];
  std::snprintf(text, sizeof text, "'%04d-%02d-%02d'", p.year, p.month, p.day);
  return text;
}

class HerdEventsFixture : public HerdDataFixture {
 protected:
  // An animal of the owner with its category and (optional) breed composition.
  void AddAnimal(int aID, int aTypeOf, int aIDProprietar = 1, const std::string& aBreeds = "") {
    Exec("INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, IDGLOBAL" +
         std::string(aBreeds.empty() ? "" : ", IDRASA1, PROCENT_RASA1, IDRASA2, PROCENT_RASA2") +
         ") VALUES (" + N(aID) + ", " + N(aIDProprietar) + ", " + N(aTypeOf) + ", 'RO" + N(aID) + "', 'M" +
         N(aID) + "', 'G" + N(aID) + "'" + (aBreeds.empty() ? "" : ", " + aBreeds) + ")");
  }
  void AddMonta(int aID, int aIDAnimal, TDateTime aDate, const std::string& aCG = "NULL") {
    Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, DATAMONTEI, CONFIRMARE_GESTATIE) VALUES (" + N(aID) +
         ", " + N(aIDAnimal) + ", 1, " + SqlDate(aDate) + ", " + aCG + ")");
  }
  void AddEvent(const std::string& aTable, const std::string& aDateColumn, int aID, int aIDAnimal,
                TDateTime aDate) {
    Exec("INSERT INTO " + aTable + " (ID, IDANIMAL, IDOPERATOR, " + aDateColumn + ") VALUES (" + N(aID) +
         ", " + N(aIDAnimal) + ", 1, " + SqlDate(aDate) + ")");
  }
  std::string QueryText(const std::string& aSQL) {
    TModuleQuery m(*module, aSQL);
    m.q.Open();
    const std::string value = m.q.Eof() ? "<none>" : m.q.Fields()[0].AsString();
    m.q.Close();
    m.tr.Commit();
    return value;
  }

  // The caller's side: its own transaction and a row of an event table
  // being inserted (its ID already drawn, as the dialogs' queries do).
  struct TCaller {
    TIB_Transaction tr;
    TIB_Query q;
    TCaller(TdmMain& aModule, const std::string& aTable) : tr(&aModule.dbSource()) {
      tr.StartTransaction();
      q.SetIB_Connection(&aModule.dbSource());
      q.SetIB_Transaction(&tr);
      q.SQL().SetText("SELECT * FROM " + aTable + " WHERE ID = -1");
      q.GeneratorLinks().Add("ID=" + aTable + "_GEN");
      q.Open();
      q.Insert();
      q.FieldByName("IDOPERATOR").SetAsInteger(1);
    }
    TCaller& Set(const char* aField, int aValue) {
      q.FieldByName(aField).SetAsInteger(aValue);
      return *this;
    }
    TCaller& Set(const char* aField, TDateTime aValue) {
      q.FieldByName(aField).SetAsDateTime(aValue);
      return *this;
    }
    TCaller& Set(const char* aField, const char* aValue) {
      q.FieldByName(aField).SetAsString(aValue);
      return *this;
    }
    int ID() { return q.FieldByName("ID").AsInteger(); }
    // Post and commit, as the dialog does after the hook.
    void Save() {
      q.Post();
      tr.Commit();
    }
    // Commit what the hook wrote, without the caller's own row.
    void Keep() {
      q.Cancel();
      tr.Commit();
    }
    void Undo() {
      q.Cancel();
      tr.Rollback();
    }
  };
  std::unique_ptr<TCaller> Caller(const std::string& aTable) {
    return std::make_unique<TCaller>(*module, aTable);
  }
};

}  // namespace bovaris::testing
