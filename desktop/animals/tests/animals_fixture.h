// A fresh farm database with the shell doubles, the animal windows
// registered, one county and locality, and helpers to add owners and
// animals and to answer the dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QMdiArea>
#include <functional>
#include <string>

#include "desktop/animals/animals_common.h"
#include "desktop/animals/animals_registration.h"
#include "desktop/animals/register/frm_animale.h"
#include "desktop/shell/tests/framework_test_support.h"
#include "desktop/shell/tests/shell_window_test_support.h"
#include "desktop/shell/framework/window_host.h"
#include "desktop/shell/framework/window_placement.h"

namespace bovaris::testing {

class AnimalsFixture : public ShellDatabaseFixture {
 protected:
  void SetUp() override {
    ShellDatabaseFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(SetUpModule(NewDatabase()));
    RegisterAnimalWindows();
    Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (1, 'Cluj', 'CJ', 'j1')");
    Exec("INSERT INTO LOCALITATI (ID, IDJUDET, NUME, IDGLOBAL) VALUES (1, 1, 'Dej', 'l1')");
    Exec("UPDATE PROPRIETARI SET IDLOCALITATE = 1 WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'");
    // Rows the tests add by hand take small keys; new rows from the dialogs come after them.
    Exec("ALTER SEQUENCE ANIMALE_GEN RESTART WITH 1000");
    Exec("ALTER SEQUENCE PROPRIETARI_GEN RESTART WITH 1000");
    Exec("ALTER SEQUENCE JUDETE_GEN RESTART WITH 1000");
    Exec("ALTER SEQUENCE LOCALITATI_GEN RESTART WITH 1000");
    SetAnimalsModalRunner({});
    // Each test starts from no stored window choices (the store is in the temporary folder).
    ProgramSettings()->clear();
  }
  void TearDown() override {
    SetAnimalsModalRunner({});
    ShellDatabaseFixture::TearDown();
  }

  // An owner; aInactive sets its DATASTERGERE.
  void Owner(int aID, const std::string& aName, const std::string& aCod, bool aInactive = false) {
    Exec("INSERT INTO PROPRIETARI (ID, IDLOCALITATE, DENUMIRE, CODEXPLOATATIE, IDGLOBAL, DATASTERGERE) VALUES (" +
         std::to_string(aID) + ", 1, '" + aName + "', '" + aCod + "', 'p" + std::to_string(aID) + "', " +
         (aInactive ? "'2024-01-01'" : "NULL") + ")");
  }
  // An animal of an owner.
  void Animal(int aID, int aOwner, int aTypeOf, const std::string& aMatricol, const std::string& aExtra = "",
              const std::string& aExtraValues = "") {
    Exec("INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, NUME, IDGLOBAL" + aExtra +
         ") VALUES (" + std::to_string(aID) + ", " + std::to_string(aOwner) + ", " + std::to_string(aTypeOf) +
         ", 'RO" + aMatricol + "', '" + aMatricol + "', 'N" + aMatricol + "', 'a" + std::to_string(aID) + "'" +
         aExtraValues + ")");
  }
  // The register, open on the animal.
  TfrmAnimale* OpenOn(int aID) {
    std::string error;
    auto* w = dynamic_cast<TfrmAnimale*>(WindowFactories().Open("TfrmAnimale", &error));
    EXPECT_NE(w, nullptr) << error;
    if (w) {
      EXPECT_TRUE(w->LocateAnimal(aID));
    }
    return w;
  }
  // A date aDaysFromToday away from the server's today, as SQL.
  static std::string Day(int aDaysFromToday) {
    return "DATEADD(" + std::to_string(aDaysFromToday) + " DAY TO CURRENT_DATE)";
  }
  void SetRole(int aRole, bool aVendor = false) {
    Session().Update([&](TSessionValues& v) {
      v.idRole = aRole;
      v.isVendor = aVendor;
    });
  }
  // The next modal dialogs are answered by the function (it gets the dialog
  // and returns its result).
  void AnswerDialogs(std::function<int(QDialog&)> aAnswer) { SetAnimalsModalRunner(std::move(aAnswer)); }

  std::vector<std::string> Texts(TMessageKind aKind) const { return shell->messages.Of(aKind); }
  // The window layer's own boxes (the edit dialogs' "Datele NU au fost salvate!!!").
  std::string WindowDialogs() const {
    std::string out;
    for (const auto& d : windowDialogs.shown) out += d.text + "\n";
    return out;
  }

  ShownDialogs windowDialogs;
};

}  // namespace bovaris::testing
