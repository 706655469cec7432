// Process-wide display formats (TGlobalSettings) and what the running program
// knows about itself (TNorvaCoreInfo).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/settings/settings_singletons.h"
#include "core/text/types.h"

namespace bovaris {

// ---- Display formats --------------------------------------------------------------

// Number and date formats of texts for people. Day names start with Sunday.
struct TFormatSettings {
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "MM/dd/yyyy";
  std::string LongDateFormat = "dddd, MMMM dd, yyyy";
  std::string ShortTimeFormat = "HH:mm";
  std::string LongTimeFormat = "HH:mm:ss";
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char ListSeparator = ',';
  std::array<std::string, 12> ShortMonthNames;
  std::array<std::string, 12> LongMonthNames;
  std::array<std::string, 7> ShortDayNames;
  std::array<std::string, 7> LongDayNames;

  // The separators and formats above with the names of the system locale
  // ($LC_ALL / $LC_TIME / $LANG; the C locale when it cannot be loaded).
  static TFormatSettings FromSystemLocale();
};

// The process-wide settings (set by TGlobalSettings::Setup; read from any thread
// afterwards).
const TFormatSettings& FormatSettings();

// Number by a mask: "0" a digit always written, "#" a digit when significant,
// "," anywhere in the integer part turns on thousands grouping, the first "."
// is the decimal point; up to three sections "positive;negative;zero"; text in
// quotes and other characters are copied. An empty mask gives the general
// form. Rounded half away from zero on the decimal digits.
std::string FormatFloat(const std::string& aMask, double aValue, const TFormatSettings& aSettings);
std::string FormatFloat(const std::string& aMask, double aValue);
// Date-time by a format: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes
// right after an hour), yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, "/" and ":"
// for the separators, quoted text copied; letters in any case.
std::string FormatDateTime(const std::string& aFormat, TDateTime aValue, const TFormatSettings& aSettings);
std::string FormatDateTime(const std::string& aFormat, TDateTime aValue);
std::string DateToStr(TDateTime aValue);      // ShortDateFormat
std::string TimeToStr(TDateTime aValue);      // LongTimeFormat
std::string DateTimeToStr(TDateTime aValue);  // date, and the time when not midnight

// ---- TGlobalSettings --------------------------------------------------------------

class TGlobalSettings {
 public:
  static TGlobalSettings& GetInstance();

  // Once per process: dates "dd.MM.yyyy" / "dd MMMM yyyy" with "." between the
  // parts, times "HH:mm" / "HH:mm:ss" with ":", "." as decimal point, a blank
  // between thousands, ";" between list items; month and day names of the
  // system locale. Later calls do nothing.
  void Setup();
  bool IsApplied() const;
};

// ---- TNorvaCoreInfo ---------------------------------------------------------------

class TNorvaCoreInfo : public TBaseWithCommands {
 public:
  using TBaseWithCommands::UpdatePropertyValue;

  TNorvaCoreInfo() = default;
  static TNorvaCoreInfo& GetInstance();

  std::string ClassName() const override { return "TNorvaCoreInfo"; }
  void DefineProperties(TPropertyList& list) override;

  // Sets the program's identity, reads the instance id from the INI file
  // (aAPPLICATION_INI, or the INI of aNORVA_APPLICATION beside the
  // executable when empty), starts the log for this application and writes
  // the settings to it. TLOG may be set up once per process, so this may too.
  void Setup(const std::string& aAPPLICATION_EXENAME, bool aISSERVICE, std::uint8_t aNORVA_APPLICATION,
             const std::string& aAPPLICATION_INI);

  int IDINSTANCE() const { return fIDINSTANCE; }
  void SetIDINSTANCE(int aValue) { fIDINSTANCE = aValue; }
  // Display name of the application, with " (service)" for a service.
  std::string PROGRAM_NAME() const;
  const std::string& PROGRAM_VERSION() const { return fPROGRAM_VERSION; }
  const std::string& APPLICATION_EXENAME() const { return fAPPLICATION_EXENAME; }
  // Folder parts, without a trailing "/"; an empty path raises "File name is empty".
  std::string APPLICATION_FOLDER() const;
  const std::string& APPLICATION_INI() const { return fAPPLICATION_INI; }
  std::string INI_FOLDER() const;
  std::string SERVICE_BASE_NAME() const;
  // "<SERVICE_BASE_NAME>_<IDINSTANCE>"; "Invalid IDINSTANCE!" below 1.
  std::string SERVICE_UNIQUE_NAME() const;
  std::string FULL_PROGRAM_NAME() const;  // "<PROGRAM_NAME> - <PROGRAM_VERSION>"
  bool ISSERVICE() const { return fISSERVICE; }
  std::uint8_t NORVA_APPLICATION() const { return fNORVA_APPLICATION; }

  bool IsCommand(const std::string& aName) override;
  bool IsPropertyCommand(const std::string& aName) override;
  void UpdatePropertyValue(const std::string& aName, const std::string& aValue) override;
  void ExecuteCommand(const std::string& aName) override;
  void OutputUserHelper(bool aForceHeaders) override;

 protected:
  bool InternalLoadSettings() override;
  bool InternalSaveSettings() override;
  void InternalSaveSettingsToLog() override;
  void InternalValidate() override;

 private:
  int fIDINSTANCE = 1;
  std::string fPROGRAM_VERSION;
  std::string fAPPLICATION_EXENAME;
  std::string fAPPLICATION_INI;
  bool fISSERVICE = false;
  std::uint8_t fNORVA_APPLICATION = 0;
};

}  // namespace bovaris
