// The seven wizards: their columns, checks, verdicts and line operations.
#include <stdexcept>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"
#include "desktop/animals/imports/import_wizard.h"
#include "desktop/herd_data/events/dm_animal_changes.h"
#include "desktop/herd_data/events/dm_events.h"
#include "desktop/herd_data/events/dm_lactations.h"
#include "desktop/herd_data/lookups/dm_lookups.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/dm_statement.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/exchange/imports.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/shell/framework/shared_lookups.h"

namespace bovaris {

namespace {

// The imports report a failed line through an error box: kept here and
// raised again, so the line's log gets it.
class TLineErrors : public IMessageBoxes {
 public:
  // The answer is fixed, so an import that asks for confirmation goes on without waiting for a
  // person.
  int ShowConfirmMessage(const std::string&) override { return 7; }
  void ShowInfoMessage(const std::string&) override {}
  void ShowWarningMessage(const std::string&) override {}
  // Only the latest text is kept: a second error before RaiseIfAny replaces the first.
  void ShowErrorMessage(const std::string& aText) override { error = aText; }
  void ShowPlainMessage(const std::string&) override {}
  void WriteDebugLogFile(const std::string&) override {}
  void WriteErrorLogFile(const std::string&) override {}
  // Turns a reported error into an exception. It has to be called inside the work given to
  // Protected, after the import call, so that the line is rolled back and its text logged; without
  // it a failed line would go on to be committed.
  void RaiseIfAny() {
    if (error.empty()) return;
    // The text is copied and the member emptied before the throw, otherwise the next line
    // processed with the same object would raise this line's error again.
    const std::string text = error;
    error.clear();
    throw ENorvaError(text);
  }
  std::string error;
};

// The data module's imports, failures raised.
struct TImportsRun {
  // Members are built in the order they are declared, not in the order of this list, so hooks and
  // errors must stay declared above imports, which receives both of them. The operator's id is
  // read once, when the wizard is created.
  TImportsRun() : hooks(DmEvents()), imports(hooks, &errors, Session().IDOperatorAUTH()) {}
  TdmEventsImportHooks hooks;
  TLineErrors errors;
  TImports imports;
};

// Answers 0 both for an empty code and for an unknown one, so callers test for > 0. The empty code
// is ruled out first and never reaches the lookup.
int AnimalByCod(const std::string& aCod, bool aOnlyActive) {
  int id = 0;
  if (aCod.empty() || !DmLookups().existCodAnimal(aCod, aOnlyActive, id)) return 0;
  return id;
}
// The same contract as AnimalByCod, for the short number: 0 when the text is empty or finds
// nothing.
int AnimalByMatricol(const std::string& aMatricol, bool aOnlyActive) {
  int id = 0;
  if (aMatricol.empty() || !DmLookups().existMatricol(aMatricol, aOnlyActive, id)) return 0;
  return id;
}

// For example, "Procesare linie", 5 and RO334000003879 give "Procesare linie 5 [Cod:
// RO334000003879]".
std::string Fmt(const std::string& aHead, int aRow, const std::string& aCod) {
  return aHead + " " + std::to_string(aRow) + " [Cod: " + aCod + "]";
}

// The log line of an animal line passed over for its empty code cell.
std::string EmptyCodeLine(int aRow, const std::string& aColumn) {
  return "Eroare linie " + std::to_string(aRow) + " - [Celula " + aColumn +
         " este goala: animalul nu a fost importat]";
}

const char* const kDateLegend = "de tipul ZI LUNA AN sau LUNA ZI AN (dupa cum este formatul configurat)";

// ---- Free notes ---------------------------------------------------------------
class TInfoLibere : public TImportWizard {
 public:
  std::string ClassName() const override { return "TfrmImportInfoLibere"; }
  std::string Caption() const override { return "Import Informatii Libere"; }
  std::vector<TColumn> Columns() const override {
    return {{"MATRICOL", "Matricolul Scurt Animal - de ex 3879"},
            {"CODANIMAL", "Codul Animalului - de ex RO334000003879"},
            {"DATA", "Data evenimentului"},
            {"INFO", "Informatiile introduse"}};
  }
  std::vector<std::string> DateOrders() const override { return {"ZZ.LL.AAAA", "LL.ZZ.AAAA"}; }
  std::vector<int> HiddenColumns() const override { return {6, 7, 8}; }
  TStorage Storage() const override { return {"Import Info Libere", false, true}; }

 protected:
  // Grid layout: column 0 the marker, 1 to 4 the sheet's data, 5 the verdict, 6 to 8 the hidden
  // flags, nine in all. The numbers are written out again in CheckCell, Verdict and ImportLine, so
  // a new data column means changing them together.
  int StatusColumn() const override { return 5; }
  int GridColumns() const override { return 9; }
  std::string StatusHeading() const override { return "Status"; }
  // Stores "1" or "0" in the hidden flags: 6 for the short number, 7 for the code, 8 for the date.
  // It runs for non-empty cells only, so an empty cell leaves its flag blank, which Verdict treats
  // like "0" because it compares with "1".
  void CheckCell(int r, int c, const std::string&) override {
    if (c == 1) At(r, 6) = AnimalByMatricol(Trimmed(r, 1), true) > 0 ? "1" : "0";
    if (c == 2) At(r, 7) = AnimalByCod(Trimmed(r, 2), true) > 0 ? "1" : "0";
    if (c == 3) At(r, 8) = TryDate(r, 3) ? "1" : "0";
  }
  bool Verdict(int r) override {
    // One way of finding the animal is enough, but the date is required. A line with a known short
    // number, no code and a readable date has the flags "1", "" and "1" and passes; the same line
    // without a date is refused.
    const bool ok = (Cell(r, 6) == "1" || Cell(r, 7) == "1") && Cell(r, 8) == "1";
    At(r, 5) = ok ? "Ok" : "NOT OK";
    SetMark(r, ok ? TLineMark::None : TLineMark::Red);
    return !ok;
  }
  void ImportLine(TIB_Transaction& t, int r) override {
    TInfoLiberRecord rec;
    rec.Matricol = Cell(r, 1);
    rec.CodAnimal = Cell(r, 2);
    // The date is read before Protected starts, so a failure here is not logged as a line error:
    // it leaves ImportLine and ends the run.
    rec.DataEveniment = ReadDate(r, 3);
    rec.Info = Cell(r, 4);
    Protected(t, r, [&] { DmEvents().InsertInfoLiber(t, rec); });
  }
};

// ---- Animals of the program's template ------------------------------------------
class TAnimale : public TImportWizard {
 public:
  std::string ClassName() const override { return "TfrmImportAnimale"; }
  std::string Caption() const override { return "Import Animale"; }
  std::vector<TColumn> Columns() const override {
    return {{"CODANIMAL", "Codul Animalului - de ex RO334000003879"},
            {"TIPANIMAL",
             "Tipul de Animal. Nu sunt permise decat valorile: (V-Vaca, VD - Vitea Dezvoltare, VG - Vitea Gestatie, "
             "M - Mascul)"},
            {"RASA", "Numele Rasei"},
            {"DATA NASTERII", "Data Nasterii"},
            {"NUME ANIMAL", "Numele Animalului"},
            {"COD MAMA", "Codul de Animal al Mamei"},
            {"COD TATA", "Codul de Animal al Tatalui"},
            {"COD EXPLOATATIE",
             "Codul de Exploatatie a proprietarului. (Introdus gresit produce greseli la introducere!)"},
            {"PROPRIETAR", "Numele Proprietarului"},
            {"ADRESA", "Adresa Proprietarului"},
            {"LOCALITATE", "Localitatea Proprietarului"},
            {"JUDET", "Numele Judetului"},
            {"ALTE INFO", "Alte Informatii Proprietar"}};
  }
  std::vector<std::string> DateOrders() const override { return {"ZZ.LL.AAAA", "LL.ZZ.AAAA", "YYYY.MM.DD"}; }
  std::vector<std::string> ShortHeadings() const override {
    return {"Cod Animal", "T A",    "Rasa",       "Data Nast", "Nume",  "Mama", "Tata",
            "Cod E",      "Proprietar", "Adresa", "Localitate", "Judet", "Info"};
  }
  // The box holds a pointer to the member below, so ticking it changes this wizard directly, and
  // the pointer is valid only as long as the wizard lives.
  std::vector<TOptionBox> Options() override { return {{"Asociaza doar parinti", false, &asociere, -1, "ckIsAsociere", ""}}; }
  std::vector<int> HiddenColumns() const override { return {15, 16, 17}; }
  TStorage Storage() const override { return {"Import Animale", true, true}; }
  bool asociere = false;

 protected:
  // Columns 1 to 13 hold the sheet's data, 14 the verdict, and 15 to 17 the hidden flags: type
  // accepted, date readable, code already present. With the marker column that makes 18.
  int StatusColumn() const override { return 14; }
  int GridColumns() const override { return 18; }
  std::string StatusHeading() const override { return "Stare"; }
  void CheckCell(int r, int c, const std::string&) override {
    // The lookup is not limited to active animals, so a code that belongs to an inactive one also
    // counts as taken.
    if (c == 1) At(r, 17) = AnimalByCod(Trimmed(r, 1), false) > 0 ? "1" : "0";
    if (c == 2) At(r, 15) = IsTipAnimalValid(Trimmed(r, 2)) ? "1" : "0";
    if (c == 4) At(r, 16) = TryDate(r, 4) ? "1" : "0";
  }
  // The tests run from strongest to weakest. A missing code refuses the line outright; a known
  // code gives "Deja Exista" even when the type or date is bad; only a new code goes on to need
  // both flags. A new code with type flag "1" and date flag "0" therefore stays "NOT OK".
  bool Verdict(int r) override {
    std::string v = "NOT OK";
    if (Trimmed(r, 1).empty())
      v = "NOT OK";  // no code: nobody could find or tell the animal apart
    else if (Cell(r, 17) == "1")
      v = "Deja Exista";
    else if (Cell(r, 15) == "1" && Cell(r, 16) == "1")
      v = "Ok";
    At(r, 14) = v;
    SetReason(r, v);
    SetMark(r, v == "Ok" ? TLineMark::None : v == "Deja Exista" ? TLineMark::Yellow : TLineMark::Red);
    // An existing animal counts as refused in the totals but is painted yellow, not red. As only
    // red lines are passed over, it still reaches ImportLine, which the parents-only mode depends
    // on.
    return v != "Ok";
  }
  void ImportLine(TIB_Transaction& t, int r) override {
    TInsertAnimalRecord rec;
    ClearInsertAnimalRecord(rec);
    rec.CodAnimal = Trimmed(r, 1);
    rec.TypeOfString = Trimmed(r, 2);
    rec.Rasa = Cell(r, 3);
    rec.DataNasterii = ReadDate(r, 4);
    rec.NumeAnimal = Cell(r, 5);
    rec.CodMama = Trimmed(r, 6);
    rec.CodTata = Trimmed(r, 7);
    rec.CodExploatatie = Cell(r, 8);
    rec.Proprietar = Cell(r, 9);
    rec.Adresa = Cell(r, 10);
    rec.Localitate = Cell(r, 11);
    rec.Judet = Cell(r, 12);
    rec.OtherInfo = Cell(r, 13);
    NormalizeTypeOfAnimalImport(rec);
    // The code is looked up again instead of reading the flag in column 17, because an earlier
    // line of the same sheet may have added the animal since the preview.
    const int id = AnimalByCod(rec.CodAnimal, false);
    if (!asociere) {
      // A code that is present by now is left alone without a log line or a count, so when a sheet
      // lists the same new animal twice, the second line does nothing.
      if (id > 0) return;
      Protected(t, r, [&] {
        run.imports.InsertImportAnimal(t, rec);
        // Must stand between the import and the log line: a reported error leaves the work here,
        // and the "Ok" line is not written.
        run.errors.RaiseIfAny();
        AddLog("Procesare linie " + std::to_string(r) + " - Ok [Cod: " + rec.CodAnimal + "]");
      });
      return;
    }
    // In the parents-only mode the test is reversed: the animal must already exist, and a new one
    // is logged as an error instead of being added.
    if (id <= 0) {
      AddLog("Eroare linie " + std::to_string(r) + " - [Nu exista Cod: " + rec.CodAnimal + "]");
      return;
    }
    // The last argument keeps these updates out of Count(); the parents wizard below passes true
    // for the same work.
    UpdateParents(t, r, id, rec.CodAnimal, rec.CodMama, rec.CodTata, false);
  }
  void RefusedLine(int r) override {
    // Only a missing code gets a log line. Lines refused for their type or date are passed over
    // silently.
    if (Trimmed(r, 1).empty()) AddLog(EmptyCodeLine(r, "CODANIMAL"));
  }

 public:
  // The parents' lines of the log and the update; counted when aCount.
  void UpdateParents(TIB_Transaction& t, int r, int aID, const std::string& aCod, const std::string& aMama,
                     const std::string& aTata, bool aCount) {
    // Written before the parents are looked up, so the log shows the line even when no update
    // follows.
    AddLog(Fmt("Procesare linie", r, aCod));
    // Zero stands both for a parent that was not given and for one that was not found.
    int mama = 0, tata = 0;
    if (!aMama.empty()) {
      AddLog("     Procesare mama [COD " + aMama + "] pentru Animal " + aCod);
      mama = AnimalByCod(aMama, false);
    }
    if (!aTata.empty()) {
      AddLog("     Procesare tata [COD " + aTata + "] pentru Animal " + aCod);
      tata = AnimalByCod(aTata, false);
    }
    // One known parent is enough for the update, and the other is then passed as 0. When both are
    // 0 no transaction is started and nothing is counted.
    if (mama > 0 || tata > 0)
      Protected(t, r, [&] { DmAnimalChanges().UpdateAnimalParents(t, aID, mama, tata); }, aCount);
  }

 private:
  TImportsRun run;
};

// ---- Animals of the national register -------------------------------------------
class TAnimaleSNIA : public TImportWizard {
 public:
  std::string ClassName() const override { return "TfrmImportAnimaleSNIA"; }
  std::string Caption() const override { return "Import Animale"; }
  std::vector<TColumn> Columns() const override {
    return {{"RASA", "Rasa - Rasa animalului"},
            {"CROTALIE", "Crotalie - Codul International"},
            {"DATA NASTERII", "Data nasterii - Data Nasterii"},
            {"SEX", "Sex - F sau M"},
            {"CROTALIE MAMA", "Crotalie mama - Codul de Animal al Mamei"},
            {"PROPRIETAR", "Pe nume - Numele Proprietarului"},
            {"COD EXPLOATATIE", "Cod Exploatatie - Cod Exploatatie - facultativ"}};
  }
  std::vector<std::string> DateOrders() const override {
    return {"ZZ.LL.AAAA", "LL.ZZ.AAAA", "YYYY.MM.DD", "ZZ-LL-AAAA", "LL-ZZ-AAAA", "YYYY-MM-DD"};
  }
  bool DateOrderOnFilePage() const override { return true; }
  std::vector<std::string> ShortHeadings() const override {
    return {"Rasa", "Crotalie", "Data Nasterii", "Sex", "Crotalie Mama", "Proprietar", "Exploatatie"};
  }
  std::vector<int> HiddenColumns() const override { return {8, 9}; }
  TStorage Storage() const override { return {"Import Animale", true, true}; }

 protected:
  // Here the flags come before the verdict: 1 to 7 are the sheet's data, 8 tells that the code
  // exists, 9 that the date reads, and 10 holds the verdict.
  int StatusColumn() const override { return 10; }
  int GridColumns() const override { return 11; }
  bool ChecksHeader() const override { return false; }
  // Red lines are handed to ImportLine as well, so that method has to turn away empty and known
  // codes itself.
  bool SkipsRefused() const override { return false; }
  void CheckCell(int r, int c, const std::string&) override {
    if (c == 2) At(r, 8) = AnimalByCod(Trimmed(r, 2), false) > 0 ? "1" : "0";
    if (c == 3) At(r, 9) = TryDate(r, 3) ? "1" : "0";
  }
  bool Verdict(int r) override {
    std::string v;
    if (Cell(r, 8) == "1") v = "Deja Exista";
    // Tested second on purpose: "NOT OK" replaces "Deja Exista", so a known animal with an
    // unreadable date is shown red, not yellow.
    if (Cell(r, 9) == "0" || Trimmed(r, 2).empty()) v = "NOT OK";
    At(r, 10) = v;
    SetReason(r, v);
    SetMark(r, v.empty() ? TLineMark::None : v == "NOT OK" ? TLineMark::Red : TLineMark::Yellow);
    // An accepted line has an empty verdict here, not "Ok", so any text at all means refused.
    return !v.empty();
  }
  void ImportLine(TIB_Transaction& t, int r) override {
    TInsertAnimalRecord rec;
    ClearInsertAnimalRecord(rec);
    rec.Rasa = Cell(r, 1);
    rec.CodAnimal = Trimmed(r, 2);
    rec.DataNasterii = ReadDate(r, 3);
    rec.TypeOfString = Trimmed(r, 4);
    rec.CodMama = Trimmed(r, 5);
    rec.Proprietar = Cell(r, 6);
    rec.CodExploatatie = Cell(r, 7);
    // Refused lines are not filtered out beforehand, so the missing code is caught and logged
    // here; RefusedLine is not overridden in this wizard.
    if (rec.CodAnimal.empty()) {
      AddLog(EmptyCodeLine(r, "CROTALIE"));
      return;
    }
    // Looked up afresh, which also covers a code repeated within the sheet: its second line ends
    // here without a log entry.
    if (AnimalByCod(rec.CodAnimal, false) > 0) return;
    Protected(t, r, [&] {
      run.imports.InsertImportAnimalBySNIA(t, rec);
      run.errors.RaiseIfAny();
      AddLog("Procesare linie " + std::to_string(r) + " - Ok [Cod: " + rec.CodAnimal + "]");
    });
  }

 private:
  TImportsRun run;
};

// ---- Reproduction events -----------------------------------------------------------
class TEvenimente : public TImportWizard {
 public:
  std::string ClassName() const override { return "TfrmImportEvenimenteAnimale"; }
  std::string Caption() const override { return "Import Evenimente Animale"; }
  std::vector<std::string> Kinds() const override { return {"Calduri", "Monte", "Fatari", "Avorturi", "Intarcari"}; }
  // The kind is an index into Kinds(), so 1 starts the wizard on "Monte". The switches in
  // Columns() and ImportLine and the option box's kind 2 use the same numbers, so the order of
  // that list cannot change alone.
  TEvenimente() { kind = 1; }
  std::vector<TColumn> Columns() const override {
    // Each kind has the code in grid column 1 and its date in column 2, which lets ImportLine read
    // both before it looks at the kind.
    std::vector<TColumn> c = {{"CODANIMAL", "Codul Animalului - de ex RO334000003879"}};
    switch (kind) {
      case 0:
        c.push_back({"DATACALDURII", kDateLegend});
        break;
      case 1:
        // Grid columns are one above the position in this list counted from zero: the bull's code
        // is entry 5 of the whole list and is read as column 6 at import.
        c.insert(c.end(), {{"DATAMONTEI", kDateLegend},
                           {"NUMARMONTA", "Numarul de monta (1,2,3 etc)"},
                           {"CG", "Confirmare gestatie: G gestanta, R reverificare, N negestanta sau gol"},
                           {"NUMETAUR", "Numele Taurului cu care s-a efectuat monta(ex Wissing)"},
                           {"CODTAUR", "Codul Taurului (de ex 41134)"},
                           {"RASATAUR", "Denumirea Rasei Taurului (de ex Baltata Romaneasca)"},
                           {"CODRASATAUR", "Codul Rasei Taurului (de ex 009)"},
                           {"SIMBOLRASATAUR", "Simbolul Rasei Taurului (de ex 9) cautarea rasei se face dupa SIMBOL"}});
        break;
      case 2:
        // The first calf takes grid columns 4 to 6 and the second 7 to 9, each as code, short
        // number, sex. With nine columns this kind, like the matings, fills all the data columns
        // of the grid.
        c.insert(c.end(),
                 {{"DATAFATARII", kDateLegend},
                  {"MODFATARE", "semnifica tipul fatarii (de ex Usor, Greu, Distocie, sir vid etc)"},
                  {"CODANIMALPR1", "Codul Animal 1 (de ex RO334000003812)"},
                  {"MATRICOLPR1", "Matricol produs 1 (de ex 0976)"},
                  {"SEXPR1", "F femela sau M mascul"},
                  {"CODANIMALPR2", "Codul Animal 2 (de ex RO334000003813) - DACA NU EXISTA NU SE COMPLETEAZA"},
                  {"MATRICOLPR2", "Matricol produs 2 (de ex 0976) - DACA NU EXISTA NU SE COMPLETEAZA"},
                  {"SEXPR2", "F femela sau M mascul"}});
        break;
      case 3:
        c.insert(c.end(), {{"DATAAVORT", kDateLegend},
                           {"MODAVORT", "semnifica tipul avortului (de ex Usor, Greu, sir vid etc)"}});
        break;
      default:
        c.push_back({"DATAINTARCARE", kDateLegend});
    }
    return c;
  }
  std::vector<std::string> DateOrders() const override { return {"ZZ.LL.AAAA", "LL.ZZ.AAAA"}; }
  bool DateOrderOnFilePage() const override { return true; }
  std::vector<TOptionBox> Options() override {
    return {{"Adauga produsi in baza de date!", true, &produsi, 2, "ckAdaugaProdusi",
             "Aceasta optiune se foloseste pentru a adauga pe langa istoricul de fatare, produsii in baza de date "
             "(automat)!\r\nDaca produsii au fost adaugati anterior prin alt import, aceasta optiune TREBUIE "
             "DEBIFATA, deoarece va dubla animalele fatate!"}};
  }
  std::vector<int> HiddenColumns() const override { return {10}; }
  // One width for each of the twelve grid columns; the 1 at position 10 matches HiddenColumns(),
  // so the two must change together.
  std::vector<int> ColumnWidths() const override { return {12, 125, 90, 90, 80, 80, 80, 80, 80, 80, 1, 65}; }
  TStorage Storage() const override { return {"Import Animale", true, false, true, true, true, true}; }
  bool produsi = false;
  void WriteFatare(TIB_Transaction& t, const TAnimalRecord& aAnimal, const TInsertFatareRecord& r);

 protected:
  // The flag in column 10 and the verdict in 11 keep their places for each kind, although the
  // shortest kinds fill only columns 1 and 2.
  int StatusColumn() const override { return 11; }
  int GridColumns() const override { return 12; }
  void CheckCell(int r, int c, const std::string&) override {
    // The only check made for the preview is that an active animal has this code. Dates and
    // numbers are converted for the first time in ImportLine.
    if (c == 1) At(r, 10) = AnimalByCod(Trimmed(r, 1), true) > 0 ? "1" : "0";
  }
  bool Verdict(int r) override {
    const bool ok = Cell(r, 10) == "1";
    At(r, 11) = ok ? "OK" : "Not Ok";
    SetMark(r, ok ? TLineMark::None : TLineMark::Red);
    return !ok;
  }
  void ImportLine(TIB_Transaction& t, int r) override {
    const std::string cod = Cell(r, 1);
    // Read outside Protected, so a date that does not fit the chosen order ends the run and does
    // not become a logged line error.
    const TDateTime date = ReadDate(r, 2);
    TInsertMontaRecord monta;
    TInsertFatareRecord fatare;
    if (kind == 1) {
      const std::string nr = Trimmed(r, 3);
      // An empty number becomes 0. Other text that is not a whole number raises here, before the
      // line's transaction has begun.
      monta.numarMonta = nr.empty() ? 0 : static_cast<int>(StrToInt64(nr));
      monta.ConfirmareG = UpperCase(Trimmed(r, 4));
    }
    if (kind == 2) {
      fatare.modFatare = Trimmed(r, 3);
      fatare.codPR1 = Trimmed(r, 4);
      fatare.matricolPR1 = Trimmed(r, 5);
      fatare.sexPR1 = Trimmed(r, 6);
      fatare.codPR2 = Trimmed(r, 7);
      fatare.matricolPR2 = Trimmed(r, 8);
      fatare.sexPR2 = Trimmed(r, 9);
    }
    // Protected is told not to count, because the work can end normally without writing anything;
    // it calls CountLine itself once the event is in.
    Protected(
        t, r,
        [&] {
          TAnimalRecord animal;
          DmLookups().GetAnimalByCodAnimal(t, cod, animal);
          // Leaving here is not an error: the transaction is committed with nothing written, and
          // the line is neither counted nor logged.
          if (animal.ID <= 0) return;
          switch (kind) {
            case 0: {
              TInsertCalduriRecord rec;
              rec.IDAnimal = animal.ID;
              rec.dataEveniment = date;
              run.imports.InsertImportCalduri(t, rec);
              break;
            }
            case 1: {
              monta.IDAnimal = animal.ID;
              monta.dataEveniment = date;
              const std::string codTaur = Trimmed(r, 6);
              if (!codTaur.empty()) {
                TTaurRecord taur;
                DmLookups().GetTaurByCodTaur(t, codTaur, taur);
                // A bull's code that is not found does not stop the line: the mating is imported
                // with bull id 0, the same as an unknown bull.
                monta.IDTaur = taur.IDTaur > 0 ? taur.IDTaur : 0;
              }
              run.imports.InsertImportMonta(t, monta);
              break;
            }
            case 2:
              fatare.IDAnimal = animal.ID;
              // The calving takes the mother's first breed, which WriteFatare then stores in
              // IDRASA1.
              fatare.IDRasa = animal.IDRasa1;
              fatare.dataEveniment = date;
              run.imports.InsertImportFatare(t, produsi, fatare);
              // Checked before WriteFatare so that no calving row follows a failed import. Both
              // steps use the same transaction, so an exception in the second also undoes what the
              // first wrote through it.
              run.errors.RaiseIfAny();
              WriteFatare(t, animal, fatare);
              break;
            case 3: {
              TInsertAvortRecord rec;
              rec.IDAnimal = animal.ID;
              rec.dataEveniment = date;
              rec.modAvort = Trimmed(r, 3);
              run.imports.InsertImportAvort(t, rec);
              break;
            }
            default: {
              TInsertIntarcareRecord rec;
              rec.IDAnimal = animal.ID;
              rec.dataEveniment = date;
              run.imports.InsertImportIntarcare(t, rec);
            }
          }
          // Stands before the count and the log line, so a kind whose import reported an error is
          // neither counted nor logged as "Ok".
          run.errors.RaiseIfAny();
          CountLine();
          AddLog("Procesare linie " + std::to_string(r) + " - Ok [Cod: " + cod + "]");
        },
        false);
  }

 private:
  TImportsRun run;
};

// The calving row (once per animal and date) and, with the box, its calves.
void TEvenimente::WriteFatare(TIB_Transaction& t, const TAnimalRecord& aAnimal, const TInsertFatareRecord& r) {
  {
    // The time of day is cut off both here and in the insert below, so a second line for the same
    // animal and day finds the first one's row. The inner block ends the query before any insert
    // begins.
    TDmStatement found(t, "SELECT FIRST 1 ID FROM FATARI WHERE IDANIMAL = :IDANIMAL AND DATAFATARII = :DATAFATARII");
    found.Int("IDANIMAL", aAnimal.ID).Date("DATAFATARII", DateOf(r.dataEveniment));
    // Returning before the calves are made keeps a repeated line from adding them twice. No error
    // is raised, so the caller still counts the line and logs it as "Ok".
    if (found.Open()) return;
  }
  // A calf with a sex but neither code nor short number is taken as stillborn. Sex "F" alone gives
  // 1; "F" with short number 0976 gives 0; three empty cells give 0, as there was no such calf.
  auto dead = [](const std::string& aCod, const std::string& aMatricol, const std::string& aSex) {
    return !aSex.empty() && aCod.empty() && aMatricol.empty() ? 1 : 0;
  };
  TFatareRecord calves;
  calves.DataFatarii = DateOf(r.dataEveniment);
  calves.ModFatare = r.modFatare;
  calves.IDProprietar = aAnimal.IDProprietar;
  calves.IDGlobalMama = aAnimal.IDGLOBAL;
  calves.Cod_AnimalPR1 = r.codPR1;
  calves.MatricolPR1 = r.matricolPR1;
  calves.SexPR1 = r.sexPR1;
  // Worked out whether or not the box is ticked, because the calving row stores the value too.
  calves.IsMort1 = dead(r.codPR1, r.matricolPR1, r.sexPR1);
  calves.Cod_AnimalPR2 = r.codPR2;
  calves.MatricolPR2 = r.matricolPR2;
  calves.SexPR2 = r.sexPR2;
  calves.IsMort2 = dead(r.codPR2, r.matricolPR2, r.sexPR2);
  // Without the box both ids stay 0: the calves' codes, short numbers and sexes are still stored
  // in the calving row, but it points to no animal.
  int ids[2] = {0, 0};
  if (produsi)
    for (int nr = 1; nr <= 2; ++nr) {
      TInsertResultRecord result;
      DmEvents().InsertProdusByFatare(t, nr, calves, result);
      // The id answered for the new calf is kept twice: in ids for the row below, and in calves,
      // so the second call already sees the first calf's id.
      ids[nr - 1] = result.IDEveniment;
      (nr == 1 ? calves.IDAnimal1 : calves.IDAnimal2) = result.IDEveniment;
    }
  TDmStatement ins(t,
                   "INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, TYPEOF_ANIMAL, MODFATARE, IDANIMAL1,\n"
                   "IDANIMAL2, IDRASA1, MATRICOLPR1, COD_ANIMAL_PR1, SEXPR1, ISMORT1, MATRICOLPR2, COD_ANIMAL_PR2,\n"
                   "SEXPR2, ISMORT2, ISDIRTY, IDGLOBAL)\nVALUES (:ID, :IDANIMAL, :IDOPERATOR, :DATAFATARII,\n"
                   ":TYPEOF_ANIMAL, :MODFATARE, :IDANIMAL1, :IDANIMAL2, :IDRASA1, :MATRICOLPR1, :COD_ANIMAL_PR1,\n"
                   ":SEXPR1, :ISMORT1, :MATRICOLPR2, :COD_ANIMAL_PR2, :SEXPR2, :ISMORT2, 1, :IDGLOBAL)");
  // The id comes from a database generator, which a rollback does not turn back, so a failed line
  // can leave a gap in the numbering.
  ins.Int("ID", GetGeneratorValue(t, "FATARI_GEN", 1))
      .Int("IDANIMAL", aAnimal.ID)
      .Int("IDOPERATOR", Session().IDOperatorAUTH())
      .Date("DATAFATARII", DateOf(r.dataEveniment))
      .Int("TYPEOF_ANIMAL", aAnimal.TYPEOF)
      .Text("MODFATARE", r.modFatare)
      .Key("IDANIMAL1", ids[0])
      .Key("IDANIMAL2", ids[1])
      .Key("IDRASA1", r.IDRasa)
      .Text("MATRICOLPR1", r.matricolPR1)
      .Text("COD_ANIMAL_PR1", r.codPR1)
      .Text("SEXPR1", r.sexPR1)
      .Int("ISMORT1", calves.IsMort1)
      .Text("MATRICOLPR2", r.matricolPR2)
      .Text("COD_ANIMAL_PR2", r.codPR2)
      .Text("SEXPR2", r.sexPR2)
      .Int("ISMORT2", calves.IsMort2)
      .Text("IDGLOBAL", GetNewIDGLOBAL());
  ins.Exec();
}

// ---- Milk controls ---------------------------------------------------------------------
class TControlLactatii : public TImportWizard {
 public:
  std::string ClassName() const override { return "TfrmImportControlLactatii"; }
  std::string Caption() const override { return "Import Controale Lactatie"; }
  std::vector<TColumn> Columns() const override {
    // The second heading depends on the box, and the header check uses these names, so the box has
    // to be set before the sheet is loaded. That is why it sits on the file page.
    return {{"NR CRT", "Numerotatia probelor (nefolosit la import)"},
            useMatricol ? TColumn{"NR MATRICOL", "Matricolul Animalului - de ex 3879"}
                        : TColumn{"COD ANIMAL", "Codul Animalului - de ex RO334000003879"},
            {"CANTITATE LAPTE", "Cantitatea de lapte inregistrata"},
            {"COD CUPA", "Codul de identificare unic a probei de lapte"},
            {"GRASIME%", "Procentul de grasime"},
            {"PROTEINA%", "Procentul de Proteine"},
            {"CELULEx1000", "Celule Somatice"},
            {"UREE", "Uree"},
            {"LACTOZA%", "Procentul de Lactoza"},
            {"CONDUCTIVIT", "Nefolosit (inca)"},
            {"SUBST USC", "Substanta Uscata"}};
  }
  std::vector<TOptionBox> Options() override {
    return {{"Foloseste Matricol Animal in loc de Cod Animal pentru identificarea animalului (NERECOMANDAT!!!)",
             true, &useMatricol, -1, "ckUseMatricol", ""}};
  }
  bool HasGeneralDataPage() const override { return true; }
  // Hides the sheet's running number (1), lactose (9) and conductivity (10), none of which the
  // import reads, together with the wizard's own flag (12) and reason (14).
  std::vector<int> HiddenColumns() const override { return {1, 9, 10, 12, 14}; }
  std::vector<int> ColumnWidths() const override {
    // Fifteen widths, one for each grid column, with 1 at positions 1, 9, 10, 12 and 14, exactly
    // those in HiddenColumns().
    return {12, 1, 125, 90, 80, 80, 80, 80, 80, 1, 1, 80, 1, 65, 1};
  }
  TStorage Storage() const override { return {"Import Animale", true, false, false, false, false, true}; }
  bool useMatricol = false;
  // Set through SetControlLactatie, and needed before the verdicts are made, because Verdict looks
  // for a lactation on this control's date.
  TControlLactatie control;

 protected:
  int StatusColumn() const override { return 13; }
  int GridColumns() const override { return 15; }
  // Used by both the preview and the import, so they identify the animal in the same way, and only
  // among active animals.
  int Find(const std::string& aText) const {
    return useMatricol ? AnimalByMatricol(aText, true) : AnimalByCod(aText, true);
  }
  // Nothing is done cell by cell: the line has to be judged even when its identifier is empty, and
  // this method is not called for empty cells.
  void CheckCell(int, int, const std::string&) override {}
  bool Verdict(int r) override {
    // An empty identifier gives 0 and is refused with the same reason as an unknown one.
    const int id = Find(Trimmed(r, 2));
    std::string reason;
    if (id <= 0) {
      reason = useMatricol ? "Matricolul nu exista in baza de date!" : "Codul Animal nu exista in baza de date!";
    } else {
      // The lookup has a short transaction of its own, closed before the grid is touched, so none
      // stays open while the preview is on screen.
      TIB_Transaction read(&dmMain->dbSource());
      read.StartTransaction();
      const TLactatieRecord l = DmLactations().GetLactatieByDataControl(read, id, DateOf(control.data));
      read.Commit();
      if (l.ID < 1) reason = "Nu exista o lactatie valida la data controlului!";
    }
    At(r, 12) = reason.empty() ? "1" : "0";
    At(r, 13) = reason.empty() ? "OK" : "Not Ok";
    // The reason goes both into hidden column 14 and to SetReason; an accepted line has it empty
    // in both places.
    At(r, 14) = reason;
    SetReason(r, reason);
    SetMark(r, reason.empty() ? TLineMark::None : TLineMark::Red);
    return !reason.empty();
  }
  void ImportLine(TIB_Transaction& t, int r) override {
    const std::string cod = Trimmed(r, 2);
    const int id = Find(cod);
    TInsertLactatieDetailRecord rec;
    rec.IDAnimal = id;
    rec.NRCONTROL = control.numar;
    rec.dataEveniment = DateOf(control.data);
    rec.timeEveniment = control.ora;
    // These conversions run before Protected, so an empty cell or "3,5" raises out of the method
    // and ends the run, while the lines before it stay written.
    rec.lapteDimineata = ImportNumber(Cell(r, 3));
    rec.codProba = Cell(r, 4);
    rec.procentGrasime = ImportNumber(Cell(r, 5));
    rec.procentProteine = ImportNumber(Cell(r, 6));
    rec.celuleSomatice = ImportNumber(Cell(r, 7));
    rec.uree = ImportNumber(Cell(r, 8));
    rec.substantaUscata = ImportNumber(Cell(r, 11));
    // The animal is looked up again at import, and one that can no longer be found is left out
    // without a log line.
    if (id <= 0) return;
    Protected(
        t, r,
        [&] {
          run.imports.InsertImportLactatieDetail(t, rec);
          run.errors.RaiseIfAny();
          // The import call leaves the lactation's id in the record. Below 1 the line is logged as
          // "Not Ok" but nothing is raised, so its transaction is still committed; only the count
          // is withheld, which is why Protected is called with false.
          if (rec.IDLactatie < 1) {
            AddLog("Procesare linie " + std::to_string(r) + " - Not Ok (fara Lactatie) [Cod: " + cod + "]");
          } else {
            AddLog("Procesare linie " + std::to_string(r) + " - Ok [Cod: " + cod + "]");
            CountLine();
          }
        },
        false);
  }

 private:
  TImportsRun run;
};

// ---- Parents update -----------------------------------------------------------------------
class TParinti : public TAnimale {
 public:
  std::string ClassName() const override { return "TfrmImportUpdateAnimaleParents"; }
  std::string Caption() const override { return "Actualizare Parinti"; }
  std::vector<TColumn> Columns() const override {
    return {{"CODANIMAL", "COD ANIMAL - Codul Animalului - de ex RO334000003879 (Obligatoriu)"},
            {"COD MAMA", "Codul de Animal al Mamei (Optional)"},
            {"COD TATA", "Codul de Animal al Tatalui (Optional)"}};
  }
  // Cancels the patterns inherited from the animal wizard, as these lines hold no dates.
  std::vector<std::string> DateOrders() const override { return {}; }
  std::vector<std::string> ShortHeadings() const override {
    // The last three headings belong to the verdict columns 4 to 6, not to the sheet.
    return {"Cod Animal", "Cod Mama", "Cod Tata", "Animal", "Mama", "Tata"};
  }
  // Drops the inherited box. Its flag plays no part here, because ImportLine is replaced and goes
  // straight to the parents' update.
  std::vector<TOptionBox> Options() override { return {}; }
  std::vector<int> HiddenColumns() const override { return {}; }
  TStorage Storage() const override { return {"Import Animale", true}; }

 protected:
  int StatusColumn() const override { return 4; }
  int GridColumns() const override { return 7; }
  std::string StatusHeading() const override { return ""; }
  bool SkipsRefused() const override { return false; }
  bool CountsUpdates() const override { return true; }
  void CheckCell(int r, int c, const std::string&) override {
    // Each code's verdict stands three columns to its right: animal 1 to 4, mother 2 to 5, father
    // 3 to 6. An empty parent cell is not checked and leaves its verdict blank.
    if (c >= 1 && c <= 3) At(r, c + 3) = AnimalByCod(Trimmed(r, c), false) > 0 ? "Ok" : "Nu Exista";
  }
  // Only the animal itself decides. An unknown mother shows "Nu Exista" in column 5 but does not
  // refuse the line, since the father may still be updated. An empty code leaves column 4 blank
  // and is refused.
  bool Verdict(int r) override { return Cell(r, 4) != "Ok"; }
  void ImportLine(TIB_Transaction& t, int r) override {
    const std::string cod = Trimmed(r, 1);
    const int id = AnimalByCod(cod, false);
    // Refused lines are not passed over in this wizard, so this is where an unknown or empty code
    // is stopped and logged.
    if (id <= 0) {
      AddLog("Eroare linie " + std::to_string(r) + " - [Nu exista Cod: " + cod + "]");
      return;
    }
    UpdateParents(t, r, id, cod, Trimmed(r, 2), Trimmed(r, 3), true);
  }
};

// ---- Register exits ------------------------------------------------------------------------
class TScoatereEvidenta : public TImportWizard {
 public:
  std::string ClassName() const override { return "TfrmImportScoatereEvidenta"; }
  std::string Caption() const override { return "Scoatere din Evidenta"; }
  std::vector<TColumn> Columns() const override {
    return {{"COD ANIMAL", "Codul Animalului - de ex RO334000003879 (Obligatoriu)"},
            {"DATA IESIRE", "Data Iesirii din efectiv (daca nu e completata se pune data curenta) (Optional)"},
            {"TIP IESIRE",
             "Tipul iesirii (daca nu e completat se pune implicit sacrificare) (Optional): SACRIFICARE, VANZARE, "
             "DECES"},
            {"DOCUMENT IESIRE", "Documentul iesirii (Optional)"}};
  }
  std::vector<std::string> DateOrders() const override { return {"ZZ.LL.AAAA", "LL.ZZ.AAAA", "YYYY.MM.DD"}; }
  std::vector<std::string> ShortHeadings() const override {
    return {"COD ANIMAL", "DATA IESIRE", "TIP IESIRE", "DOCUMENT IESIRE"};
  }
  std::vector<int> HiddenColumns() const override { return {}; }
  TStorage Storage() const override { return {"Import Scoatere din Evidenta", true, true}; }

  // The legend's defaults: an empty kind is a slaughter; the three kinds in any letter case.
  static std::string NormalKind(const std::string& aText) {
    const std::string t = Trim(aText);
    // An empty text matches only "Sacrificare", which gives the default; other texts are compared
    // without regard to case, so " VANZARE " becomes "Vanzare". The spelling returned is the one
    // in this list.
    for (const char* k : {"Sacrificare", "Vanzare", "Deces"})
      if (t.empty() ? std::string(k) == "Sacrificare" : UpperCase(t) == UpperCase(k)) return k;
    // A kind outside the list is passed on as typed, only trimmed; it is neither refused nor
    // replaced by the default.
    return t;
  }

 protected:
  int StatusColumn() const override { return 5; }
  int GridColumns() const override { return 6; }
  bool SkipsRefused() const override { return false; }
  bool CountsUpdates() const override { return true; }
  void CheckCell(int r, int c, const std::string&) override {
    if (c == 1) At(r, 5) = AnimalByCod(Trimmed(r, 1), false) > 0 ? "Ok" : "Nu Exista";
  }
  bool Verdict(int r) override { return Cell(r, 5) == "Nu Exista"; }
  void ImportLine(TIB_Transaction& t, int r) override {
    TScoatereEvidentaRecord rec;
    rec.CodAnimal = Trimmed(r, 1);
    // An empty date means today. A filled one must read with the chosen order, otherwise ReadDate
    // raises and the run ends at this line.
    rec.DataIesire = Trimmed(r, 2).empty() ? Today() : ReadDate(r, 2);
    rec.TipIesire = NormalKind(Cell(r, 3));
    rec.DocumentIesire = Cell(r, 4);
    rec.IDAnimal = AnimalByCod(rec.CodAnimal, false);
    if (rec.IDAnimal <= 0) {
      AddLog("Eroare linie " + std::to_string(r) + " - [Nu exista Cod: " + rec.CodAnimal + "]");
      return;
    }
    // Logged ahead of the write, so that an error text from the update follows the line it belongs
    // to.
    AddLog(Fmt("Procesare linie", r, rec.CodAnimal));
    std::string error;
    // Protected is not used, because the update handles its own transaction and reports failure by
    // its result and a text. Counting and logging the error are therefore done by hand here.
    if (DmAnimalChanges().UpdateAnimalScoatereEvidenta(t, rec, error))
      CountLine();
    else
      LineError(r, error);
  }
};

}  // namespace

// The milk-control class is local to this source file, so callers hand over the general data
// through this function. Any other wizard is left unchanged, without an error.
void SetControlLactatie(TImportWizard& aWizard, const TControlLactatie& aControl) {
  if (auto* w = dynamic_cast<TControlLactatii*>(&aWizard)) w->control = aControl;
}

const std::vector<std::string>& ImportWizardClasses() {
  // The names must match CreateImportWizard and each class's ClassName(), so a new wizard has to
  // be added in all three places. The list is built once and lives until the program ends, so the
  // reference can be kept.
  static const std::vector<std::string> kClasses = {
      "TfrmImportInfoLibere",      "TfrmImportAnimale",         "TfrmImportAnimaleSNIA",
      "TfrmImportEvenimenteAnimale", "TfrmImportControlLactatii", "TfrmImportUpdateAnimaleParents",
      "TfrmImportScoatereEvidenta"};
  return kClasses;
}

// The name must match exactly, including letter case. Each call gives a new wizard that belongs to
// the caller, so options and log lines do not carry over from one to the next.
std::unique_ptr<TImportWizard> CreateImportWizard(const std::string& aClassName) {
  if (aClassName == "TfrmImportInfoLibere") return std::make_unique<TInfoLibere>();
  if (aClassName == "TfrmImportAnimale") return std::make_unique<TAnimale>();
  if (aClassName == "TfrmImportAnimaleSNIA") return std::make_unique<TAnimaleSNIA>();
  if (aClassName == "TfrmImportEvenimenteAnimale") return std::make_unique<TEvenimente>();
  if (aClassName == "TfrmImportControlLactatii") return std::make_unique<TControlLactatii>();
  if (aClassName == "TfrmImportUpdateAnimaleParents") return std::make_unique<TParinti>();
  if (aClassName == "TfrmImportScoatereEvidenta") return std::make_unique<TScoatereEvidenta>();
  return nullptr;
}

}  // namespace bovaris
