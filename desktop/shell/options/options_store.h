// The program-wide options store: every option of the options window by its
// tag (in the stored text form of its control), the workstation's local
// settings ("preconfig.ini" and the QSettings sections), loading from and
// saving to the farm database, and the getters. It needs no window; the
// options window is a view over it. All of it runs on the main thread; worker
// threads read the snapshot it publishes after each load and save.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "core/text/types.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/shell/options/options_definitions.h"

class QSettings;

namespace bovaris {

class TIB_Connection;

// Local settings of the workstation (the registry sections of the desktop).
struct TOptionsLocalSettings {
  // "<instance>\dbOptions", machine scope.
  std::string server;
  std::string userName = "SYSDBA";
  std::string serverPass;  // plain in memory, protected on disk
  std::string appPath;
  std::string databasePath;
  // "<instance>\Options", user scope.
  std::map<TStateShape, std::uint32_t> colours;
  std::string language = "NU STERGE";  // "Arata tot Mesajul de eroare" is option 10001
  std::string pdfWritingPath;
};

// The data-state colours of "Restaureaza", 0x00BBGGRR.
std::map<TStateShape, std::uint32_t> DefaultStateColours();

// The font of a message label (colour 0x00BBGGRR).
struct TOptionFont {
  std::uint32_t colour = 0;
  int size = 12;
  bool bold = true, italic = false, underline = false, strikeOut = false;
  bool operator==(const TOptionFont&) const = default;
};

// "0"/"1" characters for bold, italic, underline and strike-out.
std::string FontStyleToText(const TOptionFont& aFont);

// Protection of the FTP password kept in OPTIONS: by default the installation
// key of core/text/secret_store.h, which every workstation of the database
// shares. A readable stored value is accepted when read.
struct TOptionSecretCodec {
  std::function<std::string(std::string_view)> protect;
  std::function<std::string(std::string_view)> unprotect;
};
void SetOptionSecretCodec(TOptionSecretCodec aCodec);
const TOptionSecretCodec& OptionSecretCodec();

// The folder of "preconfig.ini": $BOVARIS_CONFIG_DIR, else the program's folder.
std::string DefaultConfigFolder();

// What a worker thread derives from the published options without writing
// anything: the server ("127.0.0.1" when empty), the connection text (the
// path alone for the embedded engine when no server is named, else
// "server:path") and the backup folder (option 10018, or the database file's
// folder + "BKP/").
std::string ServerDatabaseOf(const TOptionsSnapshot& aOptions);
std::string DatabaseConnectionOf(const TOptionsSnapshot& aOptions);
std::string BackupPathOf(const TOptionsSnapshot& aOptions);

class TOptionsStore {
 public:
  TOptionsStore();
  ~TOptionsStore();

  // ---- Places --------------------------------------------------------------
  void SetConfigFolder(std::string aFolder) { fConfigFolder = std::move(aFolder); }
  std::string PreconfigFileName() const;
  // The primary connection (not owned); loading and saving the database
  // options are skipped while it is null or disconnected.
  void SetConnection(TIB_Connection* aConnection) { fConnection = aConnection; }
  TIB_Connection* Connection() const { return fConnection; }
  bool IsDatabaseConnected() const;

  // ---- Loading and saving --------------------------------------------------
  // Instance file, local settings, then the database options; publishes.
  void Setup();
  // Reads the instance identifier from "preconfig.ini" ("Instalare1" written
  // when empty); false when the file cannot be read or written.
  bool RestoreInstanceFile();
  bool SaveInstanceFile();
  // The two QSettings sections of the current instance.
  void RestoreLocalSettings();
  bool SaveLocalSettings();
  bool SaveDbOptionsSettings();
  // Every option from OPTIONS; a row whose value cannot be applied (or a
  // password that cannot be decrypted here) is logged and the option keeps
  // its value. What was read becomes the base that Save compares with.
  // Publishes.
  void FillOptions();
  // Writes, in one transaction, the options whose value differs from what was
  // last read or written, and inserts the rows of the others that the
  // database does not hold yet; an option left as it was read is never
  // written over a row, so values moved by others since (counters, values
  // brought by synchronisation, a password this workstation cannot read)
  // stay. On any failure rolls back, shows the error, keeps LastError and
  // returns false (nothing written). Reads the options again and publishes on
  // success.
  bool Save();
  // Tags whose stored row could not be applied at the last FillOptions.
  const std::set<int>& UnreadableTags() const { return fUnreadable; }
  const std::string& LastError() const { return fLastError; }

  // ---- Values --------------------------------------------------------------
  // The stored form of a tagged option (its default when never set).
  std::string Value(int aTag) const;
  // Sets an option from a stored-form text with the rules of its control
  // kind; false (and the value unchanged) when the text does not fit.
  bool ApplyStoredValue(int aTag, const std::string& aText);
  // The same, raising ENorvaError with the reason.
  void SetValue(int aTag, const std::string& aText);
  void SetBool(int aTag, bool aValue) { SetValue(aTag, aValue ? "1" : "0"); }
  void SetInt(int aTag, int aValue) { SetValue(aTag, std::to_string(aValue)); }
  // Every option back to its default.
  void ResetToDefaults();

  TOptionsLocalSettings& Local() { return fLocal; }
  const TOptionsLocalSettings& Local() const { return fLocal; }
  std::string& InstanceText() { return fInstance; }
  const std::string& OriginalInstance() const { return fOriginalInstance; }
  // The lactation method as last loaded.
  int TypeOfLactatie() const { return fTypeOfLactatie; }

  // Everything the store holds in memory, to put back after a failed save.
  struct TState {
    std::map<int, std::string> values;
    TOptionsLocalSettings local;
    std::string instance;
  };
  TState State() const { return {fValues, fLocal, fInstance}; }
  void SetState(const TState& aState) {
    fValues = aState.values;
    fLocal = aState.local;
    fInstance = aState.instance;
  }
  // Puts the values the store holds into the program's data-aware controls:
  // the four state colours. Done by every Publish.
  void ApplyStateColours() const;

  // ---- The snapshot --------------------------------------------------------
  std::shared_ptr<TOptionsSnapshot> MakeSnapshot() const;
  void Publish() const;

  // ---- Getters -------------------------------------------------------------
  // The server, "127.0.0.1" when blank (the setting itself stays blank).
  std::string GetServerDatabase();
  // GetServerDatabase + ":" + the database file path.
  std::string GetDatabasePath();
  // What a connection opens: the path alone (embedded engine) when no server
  // is named, else "server:path".
  std::string ConnectionText() const;
  std::string GetBackupPath();
  int GetNrZileBackup() const { return Int(10084); }
  bool IsSaveBackupOnFTP() const { return Bool(10077); }
  bool IsUseAfectiuniTratamenteDetaliat() const { return Bool(10024); }
  bool IsUseStocMaterialSeminal() const { return Bool(10020); }
  bool IsUseFuraje() const { return Bool(10021); }
  bool IsInactiveazaAutomatOperatoriAutorizati() const { return Bool(10046); }
  bool IsUseBuletinMontaA5() const { return Bool(10023); }
  bool IsUseInfoLibere() const { return Bool(10050); }
  bool IsUseStocAfectiuniTratamente() const { return Bool(10052); }
  bool IsUseProprietariDetaliiExtinse() const { return Bool(10053); }
  bool IsDecizieOperatorAdaugareProdusiFatare() const { return Bool(10076); }
  bool IsShowControlPanel() const { return Bool(10124); }
  bool IsShowDetaliiExploatareOnAnimal() const { return Bool(10126); }
  bool IsAtentionareCodAnimal() const { return Bool(10003); }
  int GetCodAnimalLength() const { return Int(10004); }
  std::string GetNoSelectionString() const { return Value(10007); }
  int GetOrdonareRase() const { return ItemIndex(10025); }
  TDateTime GetDataNasterImplicita() const;
  bool IsMonteHarem() const { return Bool(10028); }
  bool IsPretAchizitieOnMS() const { return IsUseStocMaterialSeminal() && Bool(10034); }
  int GetNrZileAvort() const { return Int(10006); }
  bool IsInsertGreutateFatare() const { return Bool(10105); }
  int GetGreutateFatare() const { return Int(10106); }
  int GetTermenNastere() const { return Int(10016); }
  int GetNrZileControlGestatie() const { return Int(10014); }
  bool IsUseRecontrolGestatie() const { return Bool(10026); }
  int GetNrDaysRecontrolGestatie() const { return Int(10027); }
  bool IsUsePrezumareGestatie() const { return Bool(10029); }
  int GetNrDaysPrezumareGestatie() const { return Int(10032); }
  int GetTermenIntarcareVitei() const { return Int(10030); }
  int GetNrZileResetMonta() const { return Int(10031); }
  std::string GetMessageNoEventMajor();
  std::string GetMessageNoEventFromMajor();
  TOptionFont GetFontNoEventMajor() const;
  TOptionFont GetFontNoEventFromMajor() const;
  void SetFontNoEventMajor(const TOptionFont& aFont);
  void SetFontNoEventFromMajor(const TOptionFont& aFont);
  int GetNrZileLactatie() const { return ItemIndex(10049) == 1 ? 48 : 24; }
  int GetMetodaCalculLactatie() const { return ItemIndex(10071); }
  bool IsDetaliiExtinseLactatii() const { return Bool(10073); }
  bool IsValidareProcentGrasime() const { return Bool(10093); }
  bool IsValidareProcentProteine() const { return Bool(10094); }
  std::string GetNrBuletinAutomat() const { return Value(10095); }
  int GetControlDecrementDays() const { return Int(10085); }
  std::string GetReportDocumentFooter() const { return Value(10221); }
  bool IsValidatePretVanzare() const { return Bool(10236); }
  bool IsValidatePretAchizitie() const { return Bool(10237); }
  bool IsUseDocumenteLapte() const { return Bool(10235); }
  double GetPRET_VANZARE_DEFAULT() const;
  bool IsUseSingleDocumentDL() const { return Bool(10239); }
  bool IsSyncronize() const { return Bool(10200); }
  std::string GetFirma() const { return Value(10054); }
  std::string GetRegCom() const { return Value(10055); }
  std::string GetCUI() const { return Value(10056); }
  std::string GetSediul() const { return Value(10057); }
  std::string GetLocalitatea() const { return Value(10058); }
  std::string GetBanca() const { return Value(10059); }
  std::string GetCont() const { return Value(10060); }
  std::string GetSerieFactura() const { return Value(10061); }
  int GetNumarFactura() const { return Int(10062); }
  std::string GetSerieChitanta() const { return Value(10063); }
  int GetNumarChitanta() const { return Int(10064); }
  std::string GetDelegatNume() const { return Value(10065); }
  std::string GetDelegatCNP() const { return Value(10066); }
  std::string GetDelegatSeria() const { return Value(10067); }
  std::string GetDelegatNumar() const { return Value(10068); }
  std::string GetDelegatEliberat() const { return Value(10069); }
  std::string GetDelegatTransport() const { return Value(10070); }
  bool IsShowDebugMessage() const { return Bool(10001); }
  std::string GetPDFWritingPath() const { return fLocal.pdfWritingPath; }
  std::string GetReportHeader() const { return {}; }
  std::string GetReportFooter() const { return {}; }
  bool IsReportHeaderChecked() const { return false; }
  bool IsReportFooterChecked() const { return false; }
  bool IsUseDetaliiAvansate() const { return false; }
  // The interface language code; also sets the caption translator's language
  // when a setter is installed.
  void SetLanguage(const std::string& aCode);
  std::function<void(const std::string&)> onLanguageChanged;

  // ---- Connection controls and what the data module reads -----------------
  std::string ServerText() { return fLocal.server; }
  std::string DatabasePathText() { return fLocal.databasePath; }
  std::string UserNameText() { return fLocal.userName; }
  std::string ServerPassText() { return fLocal.serverPass; }
  std::uint32_t StateColour(TStateShape aShape);
  int GetIDINSTANCE() { return 1; }
  std::string GetInstance() { return fInstance; }
  int GetSyncronizareInterval() { return Int(10204); }
  int GetNrClasificari() { return ItemIndex(10009); }
  std::string GetFormatMatricol() { return Value(10002); }
  std::string GetFormatAfisareTaur() { return Value(10092); }
  std::string GetFormatRasaSingle() { return Value(10090); }
  std::string GetFormatRasaMultiple() { return Value(10091); }
  int GetOrdonareTauri() { return ItemIndex(10008); }

 private:
  bool Bool(int aTag) const;
  int Int(int aTag) const;
  int ItemIndex(int aTag) const;
  TOptionFont FontOf(int aColourTag, int aSizeTag, int aStyleTag) const;
  void SetFontOf(int aColourTag, int aSizeTag, int aStyleTag, const TOptionFont& aFont);
  std::unique_ptr<QSettings> MachineSettings() const;
  std::unique_ptr<QSettings> UserSettings() const;
  std::string SectionOf(const char* aName) const;
  void ReportDebug(const std::string& aText) const;

  std::string fConfigFolder;
  TIB_Connection* fConnection = nullptr;
  std::map<int, std::string> fValues;
  std::map<int, std::string> fOtherRows;  // OPTIONS rows of tags the window does not edit
  std::map<int, std::string> fBase;       // values as last read or written
  std::set<int> fStoredTags;              // tags that had a row when last read
  std::set<int> fUnreadable;              // rows that could not be applied
  int fTypeOfLactatie = 1;
  TOptionsLocalSettings fLocal;
  std::string fInstance = "Instalare1";
  std::string fOriginalInstance;
  std::string fLastError;
};

}  // namespace bovaris
