// Imports through the data module's own event hooks.
#include <gtest/gtest.h>

#include "desktop/herd_data/events/dm_events.h"
#include "desktop/herd_data/exchange/imports.h"
#include "desktop/herd_data/tests/herd_fixture.h"

namespace bovaris::testing {
namespace {

using ImportsWithModuleHooks = HerdDataFixture;

// Runs the imports with the data module's real event hooks, so the changes those hooks make in
// other tables can be checked. The animal must be imported first, because the mating refers to the
// id written back into its record.
TEST_F(ImportsWithModuleHooks, MatingMakesAHeiferPregnantAndDetailsFollow) {
  TdmEventsImportHooks hooks(module->Events());
  // Any existing operator will do; 0 is passed when there is none.
  const int op = QueryInt("SELECT FIRST 1 ID FROM OPERATORI_AUTORIZATI ORDER BY ID");
  TImports imports(hooks, nullptr, op > 0 ? op : 0);
  TIB_Transaction tr(&module->dbSource());
  TInsertAnimalRecord heifer;
  heifer.CodAnimal = "ROHOOK000001";
  heifer.TypeOfString = "VD";
  heifer.Rasa = "Bruna";
  heifer.DataNasterii = 45000;
  heifer.CodExploatatie = "ROHOOKFARM";
  heifer.Proprietar = "Ferma Hook";
  heifer.Localitate = "Loc Hook";
  heifer.Judet = "Hook";
  tr.StartTransaction();
  imports.InsertImportAnimal(tr, heifer);
  tr.Commit();
  ASSERT_GT(heifer.IDAnimal, 0) << MessagesText();
  const std::string id = std::to_string(heifer.IDAnimal);
  // The details row comes from the animal import, before any event exists.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DETALIIFEMELE WHERE IDANIMAL = " + id), 1);

  TInsertMontaRecord m;
  m.IDAnimal = heifer.IDAnimal;
  m.dataEveniment = 45600;
  m.numarMonta = 1;
  tr.StartTransaction();
  imports.InsertImportMonta(tr, m);
  tr.Commit();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE WHERE IDANIMAL = " + id), 1);
  // Type 3 is the state after mating; the heifer was imported as "VD".
  EXPECT_EQ(QueryInt("SELECT TYPEOF FROM ANIMALE WHERE ID = " + id), 3);
  // The mating date goes into the details row found above, not a second one.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DETALIIFEMELE WHERE DATAMONTEI IS NOT NULL AND IDANIMAL = " + id),
            1);
}

}  // namespace
}  // namespace bovaris::testing
