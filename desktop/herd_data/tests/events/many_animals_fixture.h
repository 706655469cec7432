// Fixture of the operations on many animals and the health record: a small
// farm on the suite's fresh database (an operator, an owner, a cow, a male
// with its bull entry, a heifer, a second bull, a daughter of the first, two afflictions, two medicines with
// 100 units in stock each, one treatment) and a work transaction per test that is rolled back at its end, so
// every test starts from the same farm.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/tests/herd_fixture.h"

namespace bovaris::testing {

inline constexpr int kCow = 101, kMale = 102, kHeifer = 103, kDaughter = 105, kBullOfMale = 7, kBull2 = 8;
inline constexpr int kMastita = 1, kSchiopatura = 2;
inline constexpr int kMed1 = 1, kMed2 = 2, kTratament1 = 1;

class ManyAnimalsFixture : public HerdDataFixture {
 protected:
  void SetUp() override {
    HerdDataFixture::SetUp();
    if (HasFatalFailure()) return;
    SeedFarm();
    tr = CreateTransaction(module->dbSource());
    tr->StartTransaction();
  }
  void TearDown() override {
    if (tr && tr->InTransaction()) tr->Rollback();
    tr.reset();
    HerdDataFixture::TearDown();
  }

  void SeedFarm() {
    if (QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 101") == 1) return;
    Exec(
        "INSERT INTO OPERATORI_AUTORIZATI (ID, PRENUME, EMAIL, PAROLA, IDGLOBAL) VALUES (1, 'Ion', 'i@x', "
        "'p', 'o1')");
    Exec(
        "INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, IDGLOBAL) VALUES (50, 'Ferma', 'RO50', "
        "'P50')");
    const char* animals[] = {"(101, 50, 1, 'RO101', '101', 'Joiana', 'G101', 'Lot A')",
                             "(102, 50, 4, 'RO102', '102', 'Bruno', 'G102', 'Lot B')",
                             "(103, 50, 2, 'RO103', '103', 'Mura', 'G103', 'Lot A')",
                             "(104, 50, 4, 'RO104', '104', 'Zeus', 'G104', NULL)",
                             "(105, 50, 2, 'RO105', '105', 'Fiica', 'G105', 'Lot A')"};
    for (const char* a : animals)
      Exec(std::string(
               "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, NUME, IDGLOBAL, LOT) "
               "VALUES ") +
           a);
    Exec("UPDATE ANIMALE SET NUMAR = 'N' || ID");
    Exec("UPDATE ANIMALE SET IDGLOBAL_TATA = 'G102' WHERE ID = 105");  // a daughter of the bull 7
    Exec("INSERT INTO TAURI (ID, IDANIMAL, IDGLOBAL) VALUES (7, 102, 'T7')");
    Exec("INSERT INTO TAURI (ID, IDANIMAL, IDGLOBAL) VALUES (8, 104, 'T8')");
    Exec("INSERT INTO AFECTIUNI (ID, COD, DENUMIRE, IDGLOBAL) VALUES (1, 'MAST', 'Mastita', 'af1')");
    Exec("INSERT INTO AFECTIUNI (ID, COD, DENUMIRE, IDGLOBAL) VALUES (2, 'SCH', 'Schiopatura', 'af2')");
    Exec("INSERT INTO TRATAMENTE (ID, COD, DENUMIRE, IDGLOBAL) VALUES (1, 'PED', 'Pedichiura', 'tr1')");
    Exec("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDGLOBAL) VALUES (1, 'Penicilina', 'm1')");
    Exec("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDGLOBAL) VALUES (2, 'Oxitetraciclina', 'm2')");
    Exec(
        "INSERT INTO INTRARI_MEDICAMENTE (ID, NRFACTURA, DATAFACTURA, DATAINCHIDERII, IDGLOBAL) VALUES (1, "
        "'F1', "
        "'2024-01-01', '2024-01-01', 'im1')");
    Exec(
        "INSERT INTO INTRARIITEMS_MEDICAMENTE (ID, IDINTRARE, IDMEDICAMENT, CANTITATE, IDGLOBAL) VALUES (1, "
        "1, 1, "
        "100, 'iim1')");
    Exec(
        "INSERT INTO INTRARIITEMS_MEDICAMENTE (ID, IDINTRARE, IDMEDICAMENT, CANTITATE, IDGLOBAL) VALUES (2, "
        "1, 2, "
        "100, 'iim2')");
    Exec(
        "UPDATE OR INSERT INTO STOCURI_MEDICAMENTE (IDMEDICAMENT, STOC) VALUES (1, 100) MATCHING "
        "(IDMEDICAMENT)");
    Exec(
        "UPDATE OR INSERT INTO STOCURI_MEDICAMENTE (IDMEDICAMENT, STOC) VALUES (2, 100) MATCHING "
        "(IDMEDICAMENT)");
  }

  // The first column of the first row, read in the work transaction; -1 without a row.
  double Num(const std::string& aSQL) {
    auto q = CreateQuery(*tr);
    q->SQL().SetText(aSQL);
    q->Open();
    const double value = q->Eof() || q->Fields()[0].IsNull() ? -1 : q->Fields()[0].AsFloat();
    q->Close();
    return value;
  }
  int Int(const std::string& aSQL) { return static_cast<int>(Num(aSQL)); }
  std::string Text(const std::string& aSQL) {
    auto q = CreateQuery(*tr);
    q->SQL().SetText(aSQL);
    q->Open();
    const std::string value = q->Eof()                  ? "<none>"
                              : q->Fields()[0].IsNull() ? "<null>"
                                                        : q->Fields()[0].AsString();
    q->Close();
    return value;
  }
  double Stoc(int aIDMedicament) {
    return Num("SELECT STOC FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = " + std::to_string(aIDMedicament));
  }

  std::unique_ptr<TIB_Transaction> tr;
};

// Options published for one test and restored afterwards.
class TScopedOptions {
 public:
  explicit TScopedOptions(const std::map<int, std::string>& aByTag) : fSaved(CurrentOptions()) {
    auto next = std::make_shared<TOptionsSnapshot>(*fSaved);
    for (const auto& [tag, value] : aByTag) next->byTag[tag] = value;
    PublishOptions(next);
  }
  ~TScopedOptions() { PublishOptions(fSaved); }

 private:
  std::shared_ptr<const TOptionsSnapshot> fSaved;
};

}  // namespace bovaris::testing
