/*
 * Fills a farm database with an invented herd, drawing each random choice from one seeded engine.
 * Rows go in through prepared inserts, one per table, and IDs are counted in memory by blocks that
 * move the database generators only when finished. The order matters: owners, operator and breeds
 * come first, then the animals, planned and sorted by birth before they are written, then the bull
 * entries, and last each animal's events, which refer to the IDs made before. One transaction
 * carries the work, with retained commits along the way and a final commit after the generators
 * are moved.
 */
#include "bench/herd_generator.h"

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>

namespace bovaris::bench {

namespace {

// One prepared INSERT with a parameter per column, run row after row.
class TInserter {
 public:
  // Numbers the parameters by column position, so three columns give ":P0, :P1, :P2". The table
  // and column names go into the SQL text as they are, so they must be valid identifiers.
  TInserter(TIB_Connection& aConnection, TIB_Transaction& aTransaction, const std::string& aTable,
            const std::vector<std::string>& aColumns)
      : fColumns(aColumns.size()) {
    std::string cols, params;
    for (std::size_t i = 0; i < aColumns.size(); ++i) {
      cols += (i ? ", " : "") + aColumns[i];
      params += (i ? ", :P" : ":P") + std::to_string(i);
    }
    fQuery.SetIB_Connection(&aConnection);
    fQuery.SetIB_Transaction(&aTransaction);
    fQuery.SQL().SetText("INSERT INTO " + aTable + " (" + cols + ") VALUES (" + params + ")");
  }
  // Values are matched to columns by position alone. A wrong number of values throws before
  // anything is bound, but two values in the wrong order would go unnoticed here. Callers pass a
  // braced list, which C++ evaluates from left to right, so random draws inside a row happen in a
  // fixed order.
  void Row(std::initializer_list<TVariant> aValues) {
    if (aValues.size() != fColumns) throw std::logic_error("column count");
    int i = 0;
    for (const TVariant& v : aValues) fQuery.Params()[i++].SetAsVariant(v);
    fQuery.ExecSQL();
    ++fRows;
  }
  std::int64_t Rows() const { return fRows; }

 private:
  TIB_Query fQuery;
  std::size_t fColumns;
  std::int64_t fRows = 0;
};

// IDs drawn from a table's generator; the generator is moved past the IDs
// used when the block is finished.
class TIdBlock {
 public:
  // A step of 0 reads the generator without moving it. With the generator at 100 the block starts
  // at 101; after three calls of Next it stands at 104, and Finish moves the generator by 3 to
  // 103, the last ID used. Nobody else may draw from the same generator between construction and
  // Finish, or IDs would collide.
  TIdBlock(TIB_Transaction& aTransaction, std::string aGenerator)
      : fTransaction(aTransaction), fGenerator(std::move(aGenerator)) {
    fFirst = fNext = Generator(0) + 1;
  }
  int Next() { return fNext++; }
  void Finish() {
    // An unused block leaves its generator alone. Setting fFirst to fNext afterwards makes a
    // second Finish harmless and lets the block go on handing out IDs.
    if (fNext > fFirst) Generator(fNext - fFirst);
    fFirst = fNext;
  }

 private:
  int Generator(int aStep) {
    TIB_Query q;
    q.SetIB_Connection(fTransaction.IB_Connection());
    q.SetIB_Transaction(&fTransaction);
    // RDB$DATABASE holds exactly one row, so GEN_ID is evaluated once. Firebird generators stand
    // outside transaction control: a rollback does not undo the step.
    q.SQL().SetText("SELECT GEN_ID(" + fGenerator + ", " + std::to_string(aStep) + ") FROM RDB$DATABASE");
    q.Open();
    return q.Fields()[0].AsInteger();
  }
  TIB_Transaction& fTransaction;
  std::string fGenerator;
  int fFirst = 0, fNext = 0;
};

TVariant D(TDateTime aValue) { return TVariant::FromDateTime(aValue); }
const TVariant kNullValue;

// An animal as decided before any row is written. The whole herd is planned first because the rows
// must go in by birth date for mothers to precede their calves.
struct TAnimalPlan {
  int id = 0;
  bool male = false;
  TDateTime birth = 0;
  TDateTime removed = 0;  // 0: still in the herd
  int owner = 0;
};

}  // namespace

// The options need at least one owner and one bull, and no fewer animals than bulls. All draws
// share one engine, so adding, removing or reordering a draw changes everything generated after
// it.
THerdSummary GenerateHerd(TIB_Connection& aConnection, const THerdGeneratorOptions& o) {
  THerdSummary summary;
  std::mt19937 rng(o.seed);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto between = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  // Gives 0 to n - 1, so the result can index a list of n entries directly; n must be at least 1.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

  TIB_Transaction tr(&aConnection);
  tr.StartTransaction();
  const TDateTime end = o.endDate;
  // Ten years put the start 3652.5 days before the end, so start can fall in the middle of a day.
  // Event dates are floored further down for that reason.
  const TDateTime start = end - 365.25 * o.years;

  // Owners, an operator and the breeds the animals use.
  TIdBlock ownerIds(tr, "PROPRIETARI_GEN");
  std::vector<int> owners;
  {
    TInserter ins(aConnection, tr, "PROPRIETARI", {"ID", "DENUMIRE", "CODEXPLOATATIE", "ADRESA", "IDGLOBAL"});
    for (int i = 0; i < o.owners; ++i) {
      const int id = ownerIds.Next();
      owners.push_back(id);
      ins.Row({id, "Ferma " + std::to_string(i + 1), "RO" + std::to_string(1000000 + id),
               "Strada " + std::to_string(i), "HG.P." + std::to_string(id)});
    }
  }
  ownerIds.Finish();
  summary.owners = o.owners;

  TIdBlock operatorIds(tr, "OPERATORI_AUTORIZATI_GEN");
  const int idOperator = operatorIds.Next();
  TInserter(aConnection, tr, "OPERATORI_AUTORIZATI", {"ID", "NUME", "PRENUME", "EMAIL", "PAROLA", "IDGLOBAL"})
      .Row({idOperator, "Operator", "Herd", "herd@example.invalid", "-",
            "HG.O." + std::to_string(idOperator)});
  operatorIds.Finish();

  // The IDs are fixed rather than drawn from a generator, because the animal rows below store them
  // directly as IDRASA1 and IDRASA2.
  const std::vector<std::pair<int, const char*>> breeds = {
      {1003, "Siementhal"}, {1009, "Bruna"},          {1011, "Braunvieh"},     {1014, "Baltata neagra"},
      {1015, "Holstein"},   {1028, "Aberdeen-Angus"}, {1033, "Montbelliarde"}, {1044, "Metis"}};
  {
    // A new farm database already has these breeds; any that is missing is added.
    TIB_Query missing;
    missing.SetIB_Connection(&aConnection);
    missing.SetIB_Transaction(&tr);
    missing.SQL().SetText("SELECT COUNT(*) FROM RASE WHERE ID = :ID");
    TInserter ins(aConnection, tr, "RASE",
                  {"ID", "DENUMIRE", "COD_RASA", "SIMBOL_RASA", "ISACTIV", "IDGLOBAL"});
    for (const auto& [id, name] : breeds) {
      missing.ParamByName("ID").SetAsInteger(id);
      missing.Open();
      const bool present = missing.Fields()[0].AsInteger() > 0;
      // The query is closed in each pass so that the next breed's ID can be bound and the count
      // run again.
      missing.Close();
      if (!present)
        ins.Row(
            {id, name, std::to_string(id), std::string(name).substr(0, 2), 1, "HG.R." + std::to_string(id)});
    }
  }

  // The animals: the bulls' animals first, then founders born before the
  // window, then the animals born in it, each with a mother born earlier.
  TIdBlock animalIds(tr, "ANIMALE_GEN");
  std::vector<TAnimalPlan> plans;
  // With the default 5000 animals and 40 bulls this is max(40, 1500) = 1500. It is never below the
  // number of bulls, so the bulls' animals are all born before the window.
  const int founders = std::max(o.bulls, o.animals * 3 / 10);
  for (int i = 0; i < o.animals; ++i) {
    TAnimalPlan p;
    p.id = animalIds.Next();
    p.male = i < o.bulls || chance(0.22);
    // Founders are born up to six years before the window starts, the others inside it and at
    // least 30 days before its end.
    p.birth = i < founders ? start - between(0, 6 * 365.25) : between(start, end - 30);
    p.owner = owners[static_cast<std::size_t>(pick(o.owners))];
    // The bulls' animals are never removed, so they stay in the herd as sires to the end. For the
    // others the removal date is capped at the day before the end.
    if (i >= o.bulls && chance(0.15)) p.removed = std::min(end - 1, p.birth + between(200, 3000));
    if (p.removed >= end) p.removed = 0;
    plans.push_back(p);
  }
  // The first o.bulls entries stay in place because the bull entries and the fathers are taken
  // from them by index. The rest are ordered by birth, and since founders are born before the
  // window they still fill the indexes below founders. IDs were given out before the sort, so they
  // do not follow birth order.
  std::sort(plans.begin() + o.bulls, plans.end(),
            [](const TAnimalPlan& a, const TAnimalPlan& b) { return a.birth < b.birth; });
  animalIds.Finish();

  // Holds only females already written, so a mother picked from it always has her row before the
  // calf's.
  std::vector<int> femalesSoFar;  // indexes into plans
  {
    TInserter ins(aConnection, tr, "ANIMALE",
                  {"ID",
                   "IDPROPRIETAR",
                   "TYPEOF",
                   "NUME",
                   "COD_ANIMAL",
                   "MATRICOL",
                   "NUMAR",
                   "LOT",
                   "DATANASTERII",
                   "IDRASA1",
                   "PROCENT_RASA1",
                   "IDRASA2",
                   "PROCENT_RASA2",
                   "RASA_DENUMIRE",
                   "IDGLOBAL_MAMA",
                   "IDGLOBAL_TATA",
                   "COD_ANIMAL_MAMA",
                   "DATASTERGERE",
                   "CAUZA_STERGERE",
                   "OBSERVATII",
                   "ISDIRTY",
                   "IDGLOBAL"});
    for (std::size_t i = 0; i < plans.size(); ++i) {
      const TAnimalPlan& p = plans[i];
      const TDateTime ageEnd = (p.removed > 0 ? p.removed : end) - p.birth;
      // Females are classed by their age at removal or at the end of the window: above 839.5 days
      // gives 1, above 474.5 gives 3, anything younger 2. A female of 600 days gets 3.
      const int typeOf = p.male ? 4 : ageEnd > 2.3 * 365 ? 1 : ageEnd > 1.3 * 365 ? 3 : 2;
      // ID 7 gives RO4000000007, and its last six characters, 000007, become MATRICOL. The
      // mother's code below is built by the same formula and must change together with this one.
      const std::string code = "RO" + std::to_string(4000000000LL + p.id);
      std::string mother, motherCode, father;
      if (!femalesSoFar.empty() && static_cast<int>(i) >= founders) {
        const TAnimalPlan& m = plans[static_cast<std::size_t>(
            femalesSoFar[static_cast<std::size_t>(pick(static_cast<int>(femalesSoFar.size())))])];
        // A picked female born less than 700 days earlier is not accepted and no other is tried:
        // the mother columns stay null while the father is still set.
        if (m.birth < p.birth - 700) {
          mother = "HG.A." + std::to_string(m.id);
          motherCode = "RO" + std::to_string(4000000000LL + m.id);
        }
        father = "HG.A." + std::to_string(plans[static_cast<std::size_t>(pick(o.bulls))].id);
      }
      const auto& b1 = breeds[static_cast<std::size_t>(pick(static_cast<int>(breeds.size())))];
      const bool two = chance(0.3);
      const auto& b2 = breeds[static_cast<std::size_t>(pick(static_cast<int>(breeds.size())))];
      // Drawing the same breed twice counts as purebred, so about 26% of the animals are crossed
      // (0.3 times 7/8) rather than 30%.
      const bool crossed = two && b2.first != b1.first;
      ins.Row({p.id,
               p.owner,
               typeOf,
               "Animal " + std::to_string(p.id),
               code,
               code.substr(code.size() - 6),
               std::to_string(i + 1),
               "L" + std::to_string(1 + pick(9)),
               D(p.birth),
               b1.first,
               crossed ? 50.0 : 100.0,
               crossed ? TVariant(b2.first) : kNullValue,
               crossed ? TVariant(50.0) : kNullValue,
               crossed ? std::string(b1.second) + " 50% " + b2.second + " 50%" : std::string(b1.second),
               mother.empty() ? kNullValue : TVariant(mother),
               father.empty() ? kNullValue : TVariant(father),
               motherCode.empty() ? kNullValue : TVariant(motherCode),
               p.removed > 0 ? D(p.removed) : kNullValue,
               p.removed > 0 ? TVariant(chance(0.5) ? "Vanduta" : "Sacrificata") : kNullValue,
               chance(0.2) ? TVariant("observatie") : kNullValue,
               0,
               "HG.A." + std::to_string(p.id)});
      summary.animalIDs.push_back(p.id);
      summary.animalCodes.push_back(code);
      // Added after the row is written, so an animal can never be picked as its own mother.
      if (!p.male) femalesSoFar.push_back(static_cast<int>(i));
    }
  }
  summary.animals = static_cast<int>(plans.size());

  TIdBlock bullIds(tr, "TAURI_GEN");
  {
    TInserter ins(aConnection, tr, "TAURI", {"ID", "IDANIMAL", "RANK", "ORDERINDEX", "IDGLOBAL"});
    // Relies on the first o.bulls plans having kept their places in the sort. The IDs collected
    // here are those of TAURI, not of ANIMALE, and the matings refer to them.
    for (int i = 0; i < o.bulls; ++i) {
      const int id = bullIds.Next();
      ins.Row({id, plans[static_cast<std::size_t>(i)].id, 0, i, "HG.T." + std::to_string(id)});
      summary.bullIDs.push_back(id);
    }
  }
  bullIds.Finish();
  summary.bulls = o.bulls;

  // Events.
  TIdBlock heatIds(tr, "CALDURI_GEN"), matingIds(tr, "MONTE_GEN"), calvingIds(tr, "FATARI_GEN"),
      abortionIds(tr, "AVORTURI_GEN"), weaningIds(tr, "INTARCARI_GEN"), weighingIds(tr, "CANTARIRI_GEN"),
      lactationIds(tr, "LACTATIE_GEN"), controlIds(tr, "LACTATIEDETAILS_GEN"),
      femaleDetailIds(tr, "DETALIIFEMELEAVANSATE_GEN"), maleDetailIds(tr, "DETALIIMASCULIAVANSATE_GEN");
  TInserter heats(aConnection, tr, "CALDURI", {"ID", "IDANIMAL", "IDOPERATOR", "DATACALDURII", "IDGLOBAL"});
  TInserter matings(aConnection, tr, "MONTE",
                    {"ID", "IDANIMAL", "IDOPERATOR", "IDTAUR", "DATAMONTEI", "NUMARMONTA",
                     "CONFIRMARE_GESTATIE", "IDGLOBAL"});
  TInserter calvings(
      aConnection, tr, "FATARI",
      {"ID", "IDANIMAL", "IDOPERATOR", "DATAFATARII", "IDMONTA", "MODFATARE", "SEXPR1", "IDGLOBAL"});
  TInserter abortions(aConnection, tr, "AVORTURI", {"ID", "IDANIMAL", "IDOPERATOR", "DATAAVORT", "IDGLOBAL"});
  TInserter weanings(aConnection, tr, "INTARCARI",
                     {"ID", "IDANIMAL", "IDOPERATOR", "DATAINTARCARE", "IDGLOBAL"});
  TInserter weighings(aConnection, tr, "CANTARIRI",
                      {"ID", "IDANIMAL", "IDOPERATOR", "DATA_CANTARIRII", "GREUTATE", "IDGLOBAL"});
  TInserter lactations(aConnection, tr, "LACTATIE",
                       {"ID", "IDANIMAL", "NRLACTATIE", "DATALACTATIE", "DATASFARSIT", "ORDERFIELD",
                        "IDMASTEREVENT", "TYPEOFMASTEREVENT", "IDGLOBAL"});
  TInserter controls(aConnection, tr, "LACTATIEDETAILS",
                     {"ID", "IDLACTATIE", "IDOPERATOR", "NRCONTROL", "DATAEVENIMENT", "DIMINEATA", "SEARA",
                      "PROCENTPROTEINE", "PROCENTGRASIME", "IDGLOBAL"});
  TInserter femaleDetails(
      aConnection, tr, "DETALIIFEMELEAVANSATE",
      {"ID", "IDANIMAL", "TYPEOFDETAILS", "DATAACTUALIZARE", "NRLACTATII", "HLINDEX", "HLLAPTE", "HLPROTEINE",
       "HLPROTEINEPROCENT", "HLGRASIME", "HLGRASIMEPROCENT", "TOTALLAPTE", "TOTALPROTEINE", "COPNRLACTATII",
       "COPHLINDEX", "COPHLLAPTE", "IDGLOBAL"});
  TInserter maleDetails(aConnection, tr, "DETALIIMASCULIAVANSATE",
                        {"ID", "IDANIMAL", "PROCENTFECUNDITATE", "PRODUSIFEMELE", "PRODUSIMASCULI",
                         "DATAACTUALIZARE", "IDGLOBAL"});
  auto global = [](const char* aKind, int aID) {
    return std::string("HG.") + aKind + "." + std::to_string(aID);
  };
  std::int64_t sinceCommit = 0;
  // Counts calls, not rows: a whole calving cycle adds one call besides those of its milk
  // controls. The retaining commit keeps the transaction open, so the inserters go on using it. If
  // a later step fails, the rows committed so far remain in the database.
  auto maybeCommit = [&] {
    if (++sinceCommit < 50000) return;
    tr.CommitRetaining();
    sinceCommit = 0;
  };

  for (const TAnimalPlan& p : plans) {
    // Event dates stay before this day. An animal removed before the window starts gets no dated
    // events, since its first date already lies beyond the limit.
    const TDateTime last = p.removed > 0 ? p.removed : end;
    // Weighings: twice a year while in the window.
    for (TDateTime d = std::max(start, p.birth) + between(1, 180); d < last; d += between(160, 200)) {
      const int id = weighingIds.Next();
      const double ageYears = (d - p.birth) / 365.25;
      weighings.Row({id, p.id, idOperator, D(std::floor(d)),
                     static_cast<int>(40 + std::min(ageYears, 3.0) * 190), global("C", id)});
      maybeCommit();
    }
    if (p.male) {
      const int id = maleDetailIds.Next();
      maleDetails.Row({id, p.id, std::round(between(40, 95) * 100) / 100, pick(40), pick(40),
                       D(end - pick(60)), global("DM", id)});
      continue;
    }
    // Reproduction cycles from the first service on.
    int lactation = 0;
    // The first heat falls 457.5 days after birth, or at the window start for older animals, plus
    // up to 60 days. Flooring it here keeps the whole cycle on whole days, as every later step
    // adds whole days.
    TDateTime d = std::floor(std::max(start, p.birth + 15 * 30.5) + between(0, 60));
    while (d < last - 2) {
      const int heat = heatIds.Next();
      heats.Row({heat, p.id, idOperator, D(d), global("CD", heat)});
      const int mating = matingIds.Next();
      const int bull = summary.bullIDs[static_cast<std::size_t>(pick(o.bulls))];
      matings.Row({mating, p.id, idOperator, bull, D(d + 1), 1, "G", global("MO", mating)});
      TDateTime conceived = d + 1;
      // A second mating comes 22 days after the heat and moves conception, and so the calving or
      // abortion, to its own date.
      if (chance(0.2) && d + 22 < last) {
        const int again = matingIds.Next();
        matings.Row({again, p.id, idOperator, bull, D(d + 22), 2, "G", global("MO", again)});
        conceived = d + 22;
      }
      if (chance(0.05)) {
        const TDateTime a = conceived + 120;
        // The outcome would fall after the animal's last day, so the pregnancy stays open: the
        // heat and mating rows remain without an abortion. The calving check below ends the loop
        // in the same way.
        if (a >= last) break;
        const int id = abortionIds.Next();
        abortions.Row({id, p.id, idOperator, D(a), global("AV", id)});
        d = a + 45;
        continue;
      }
      const TDateTime calving = conceived + 283;
      if (calving >= last) break;
      const int fat = calvingIds.Next();
      calvings.Row(
          {fat, p.id, idOperator, D(calving), mating, "Normal", chance(0.5) ? "M" : "F", global("FA", fat)});
      ++lactation;
      const int lac = lactationIds.Next();
      const TDateTime dryOff = calving + 305;
      // A lactation still running on the last day has no end date.
      lactations.Row({lac, p.id, lactation, D(calving), dryOff < last ? D(dryOff) : kNullValue, lactation,
                      fat, 13, global("LA", lac)});
      // Controls come every 30 days, so a full set ends on day 300, before the dry-off on day 305.
      for (int c = 1; c <= 10; ++c) {
        const TDateTime cd = calving + 30.0 * c;
        if (cd >= last || cd >= dryOff) break;
        const int ctl = controlIds.Next();
        controls.Row({ctl, lac, idOperator, std::to_string(c), D(cd), std::round(between(8, 20) * 10) / 10,
                      std::round(between(7, 18) * 10) / 10, std::round(between(3.0, 3.8) * 100) / 100,
                      std::round(between(3.5, 4.6) * 100) / 100, global("LD", ctl)});
        maybeCommit();
      }
      if (calving + 240 < last) {
        const int w = weaningIds.Next();
        weanings.Row({w, p.id, idOperator, D(calving + 240), global("IN", w)});
      }
      // The next heat comes 60 to 89 days after calving. With one day to mating and 283 of
      // gestation, calvings are at least 344 days apart, so a cow's 305-day lactations never
      // overlap.
      d = calving + 60 + std::floor(between(0, 30));
      maybeCommit();
    }
    // Only females that calved in the window get a details row. Totals scale with the count: three
    // lactations give 24000 in TOTALLAPTE.
    if (lactation > 0) {
      const int id = femaleDetailIds.Next();
      femaleDetails.Row({id, p.id, chance(0.1) ? 1 : 0, D(end - pick(30)), lactation, 90 + pick(30),
                         6000 + pick(5000), std::round(between(200, 320) * 100) / 100, 3.3,
                         std::round(between(250, 400) * 100) / 100, 4.1, 8000 * lactation, 280.5 * lactation,
                         lactation, 95 + pick(10), 7000 + pick(3000), global("DF", id)});
    }
  }
  // Each block opened for the events must be listed here, or its generator would stay behind the
  // IDs already used. Finish runs its query in the transaction, so this comes before the commit.
  for (TIdBlock* b : {&heatIds, &matingIds, &calvingIds, &abortionIds, &weaningIds, &weighingIds,
                      &lactationIds, &controlIds, &femaleDetailIds, &maleDetailIds})
    b->Finish();
  // The female and male detail rows are not counted as events.
  summary.events = heats.Rows() + matings.Rows() + calvings.Rows() + abortions.Rows() + weanings.Rows() +
                   weighings.Rows() + lactations.Rows() + controls.Rows();
  tr.Commit();
  return summary;
}

}  // namespace bovaris::bench
