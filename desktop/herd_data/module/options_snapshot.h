// A read-only copy of the program-wide options. The options store takes it on
// the main thread after loading or saving and publishes it; data code and
// worker threads read the published copy and never touch the store.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace bovaris {

// The four data-state colour shapes of the options window.
enum class TStateShape { shInsert, shEdit, shBrowse, shDelete };

struct TOptionsSnapshot {
  // The database connection as the options window holds it.
  std::string server;
  std::string databasePath;
  std::string userName;
  std::string serverPass;
  // Brush colours of the data-state shapes, 0x00BBGGRR.
  std::map<TStateShape, std::uint32_t> stateColours;
  int idInstance = 1;
  std::string instance = "Instalare1";
  int syncronizareInterval = 0;  // minutes between automatic synchronisations
  int nrClasificari = 0;         // classification masters in use, 0..3
  std::string formatMatricol;
  std::string formatAfisareTaur;
  std::string formatRasaSingle;
  std::string formatRasaMultiple;
  int ordonareTauri = 0;  // 0..4
  // Every option of the store by its tag, in its stored text form.
  std::map<int, std::string> byTag;

  std::string Text(int aTag, const std::string& aDefault = {}) const;
  int Int(int aTag, int aDefault = 0) const;
  double Float(int aTag, double aDefault = 0) const;
  bool Bool(int aTag, bool aDefault = false) const;
  std::uint32_t StateColour(TStateShape aShape) const;
};

// The published options (never null: defaults until the store publishes).
std::shared_ptr<const TOptionsSnapshot> CurrentOptions();
// Called by the options store on the main thread.
void PublishOptions(std::shared_ptr<const TOptionsSnapshot> aSnapshot);

}  // namespace bovaris
