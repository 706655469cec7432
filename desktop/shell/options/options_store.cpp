/*
 * Keeps option values as text under numeric tags, together with the workstation's own settings,
 * and moves them between memory, an ini file, QSettings and the OPTIONS table. Setup loads in a
 * fixed order: the instance name, the local settings stored under that name, then the database
 * rows through FillOptions. Save compares the values in memory with the copy taken at the last
 * load, writes the differences in one transaction and loads again. A load and a successful save
 * end in Publish, which hands out a newly built snapshot and recolours the data controls.
 */
#include "desktop/shell/options/options_store.h"

#include <QColor>
#include <QDate>
#include <QSettings>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/database/firebird_db_conn.h"
#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "core/text/ini_file.h"
#include "core/text/secret_store.h"
#include "desktop/shell/options/options_binder.h"
#include "desktop/widgets/data_source.h"

namespace bovaris {

namespace {

// Used both to parse and to write date options, so changing it would make dates already stored in
// the old form fail in SetValue.
constexpr const char* kDateFormat = "dd.MM.yyyy";
constexpr const char* kPreconfigSection = "Bovaris";
constexpr const char* kInstanceValue = "edIdentificatorUnicInstanta_Text";
constexpr const char* kDefaultInstance = "Instalare1";

std::string TrimBlanks(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

// Accepts a whole decimal integer with blanks around it: " +12 " gives 12, while "", "12a" and a
// number too large for int return false. On false aValue may still have been overwritten ("12a"
// leaves 12 in it), so callers must not use it then.
bool ParseInt(std::string_view aText, int& aValue) {
  const std::string t = TrimBlanks(aText);
  const char* b = t.data();
  const char* e = b + t.size();
  // std::from_chars does not accept a leading plus sign, so it is skipped here.
  if (b < e && *b == '+') ++b;
  const auto [end, ec] = std::from_chars(b, e, aValue);
  return b < e && ec == std::errc() && end == e;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QVariant& v) { return v.toString().toStdString(); }

// These names are part of the QSettings keys ("shInsert_BrushColor"), so renaming one would lose
// the colours already saved under it.
const char* ShapeName(TStateShape aShape) {
  switch (aShape) {
    case TStateShape::shInsert:
      return "shInsert";
    case TStateShape::shEdit:
      return "shEdit";
    case TStateShape::shDelete:
      return "shDelete";
    case TStateShape::shBrowse:
      return "shBrowse";
  }
  return "";
}

constexpr TStateShape kShapes[] = {TStateShape::shInsert, TStateShape::shEdit, TStateShape::shDelete,
                                   TStateShape::shBrowse};

// Packs red into the low byte, giving 0x00BBGGRR: Rgb(0x40, 0x80, 0x80) is 0x808040.
// ApplyStateColours unpacks in the same order.
std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | (g << 8) | (b << 16); }

// Folder of a path with a trailing "/", "" when the path has no folder.
std::string FolderOf(const std::string& aPath) {
  const auto slash = aPath.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : aPath.substr(0, slash + 1);
}

std::string WithTrailingSlash(std::string aPath) {
  if (!aPath.empty() && aPath.back() != '/' && aPath.back() != '\\') aPath += '/';
  return aPath;
}

// Asks the Linux /proc link for the running executable, so the result does not depend on the
// working directory; only when the link cannot be read does it fall back to "./".
std::string ProgramFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("./") : WithTrailingSlash(exe.parent_path().string());
}

// Holds the one codec of the process, built with the installation-key functions on first use.
// SetOptionSecretCodec assigns over it through the returned reference.
TOptionSecretCodec& CodecSlot() {
  static TOptionSecretCodec codec{[](std::string_view s) { return ProtectInstallationSecret(s); },
                                  [](std::string_view s) { return UnprotectInstallationSecret(s); }};
  return codec;
}

}  // namespace

// Also the fallback for a shape missing from the local colour map, so it must have an entry for
// each TStateShape.
std::map<TStateShape, std::uint32_t> DefaultStateColours() {
  return {{TStateShape::shInsert, Rgb(0x40, 0x80, 0x80)},
          {TStateShape::shEdit, Rgb(0xC0, 0xDC, 0xC0)},
          {TStateShape::shDelete, Rgb(0xFF, 0x00, 0x00)},
          {TStateShape::shBrowse, Rgb(0xFF, 0xFF, 0xFF)}};
}

// The order of the four characters is the storage format that FontOf reads back by position: bold
// with underline gives "1010".
std::string FontStyleToText(const TOptionFont& aFont) {
  std::string s;
  for (bool b : {aFont.bold, aFont.italic, aFont.underline, aFont.strikeOut}) s += b ? '1' : '0';
  return s;
}

// The codec has to understand the form already stored: when its unprotect throws, FillOptions
// lists the FTP password as unreadable and keeps the value in memory.
void SetOptionSecretCodec(TOptionSecretCodec aCodec) { CodecSlot() = std::move(aCodec); }
const TOptionSecretCodec& OptionSecretCodec() { return CodecSlot(); }

std::string DefaultConfigFolder() {
  // A variable that is set but empty counts as not set.
  if (const char* dir = std::getenv("BOVARIS_CONFIG_DIR"); dir && *dir) return WithTrailingSlash(dir);
  return ProgramFolder();
}

std::string ServerDatabaseOf(const TOptionsSnapshot& aOptions) {
  const std::string server = TrimBlanks(aOptions.server);
  return server.empty() ? std::string("127.0.0.1") : aOptions.server;
}

// With a blank server the path stands alone, without a colon; otherwise "srv" and "/data/farm.fdb"
// give "srv:/data/farm.fdb".
std::string DatabaseConnectionOf(const TOptionsSnapshot& aOptions) {
  const std::string server = TrimBlanks(aOptions.server);
  return server.empty() ? aOptions.databasePath : server + ":" + aOptions.databasePath;
}

// With no backup option, "/data/farm.fdb" gives "/data/BKP/". Unlike GetBackupPath, this neither
// creates the folder nor stores the derived path.
std::string BackupPathOf(const TOptionsSnapshot& aOptions) {
  std::string path = TrimBlanks(aOptions.Text(optiontag::kBackUpPath));
  if (path.empty()) path = FolderOf(aOptions.databasePath) + "BKP";
  return WithTrailingSlash(path);
}

// ---- TOptionsStore -------------------------------------------------------------

TOptionsStore::TOptionsStore() : fConfigFolder(DefaultConfigFolder()) {
  // These must hold usable values before the settings are read, because RestoreLocalSettings
  // leaves a field alone when its key is missing or its value is rejected.
  fLocal.colours = DefaultStateColours();
  fLocal.serverPass = GetDefaultDatabaseAdminPassword();
  ResetToDefaults();
}

TOptionsStore::~TOptionsStore() = default;

std::string TOptionsStore::PreconfigFileName() const {
  return WithTrailingSlash(fConfigFolder) + "preconfig.ini";
}

// The connection is asked at each call and the answer is not kept, so a connection lost after
// loading is noticed by the next load or save.
bool TOptionsStore::IsDatabaseConnected() const { return fConnection && fConnection->Connected(); }

void TOptionsStore::ResetToDefaults() {
  fValues.clear();
  for (const auto& d : OptionDefinitions()) fValues[d.tag] = d.defaultValue;
  fBase = fValues;
}

void TOptionsStore::ReportDebug(const std::string& aText) const {
  if (IMessageBoxes* m = ShellServices().messages) m->WriteDebugLogFile(aText);
}

// ---- Instance file and local settings -----------------------------------------

bool TOptionsStore::RestoreInstanceFile() {
  try {
    TIniFile ini(PreconfigFileName());
    // A missing or blank identifier is replaced by the default and written back at once, so the
    // file names the instance from then on.
    fInstance = TrimBlanks(ini.ReadString(kPreconfigSection, kInstanceValue, ""));
    if (fInstance.empty()) {
      fInstance = kDefaultInstance;
      ini.WriteString(kPreconfigSection, kInstanceValue, fInstance);
      ini.UpdateFile();
    }
    return true;
  } catch (const std::exception& e) {
    // After a file error a usable name is still needed, because SectionOf builds the settings
    // group from it. A name already in memory is kept.
    if (TrimBlanks(fInstance).empty()) fInstance = kDefaultInstance;
    ReportDebug(std::string("preconfig.ini: ") + e.what());
    return false;
  }
}

bool TOptionsStore::SaveInstanceFile() {
  try {
    TIniFile ini(PreconfigFileName());
    ini.WriteString(kPreconfigSection, kInstanceValue, TrimBlanks(fInstance));
    ini.UpdateFile();
    return true;
  } catch (const std::exception& e) {
    ReportDebug(std::string("preconfig.ini: ") + e.what());
    return false;
  }
}

std::unique_ptr<QSettings> TOptionsStore::MachineSettings() const {
  auto s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::SystemScope, "NorvaSoft", "Bovaris");
  // Without this, QSettings would answer a missing key from the organisation-wide file, hiding the
  // fact that this instance has no value of its own.
  s->setFallbacksEnabled(false);
  return s;
}

std::unique_ptr<QSettings> TOptionsStore::UserSettings() const {
  auto s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "NorvaSoft", "Bovaris");
  // Keeps a key missing in the user's file from being answered out of the machine-wide file.
  s->setFallbacksEnabled(false);
  return s;
}

// The instance name is the first part of the group, as in "Instalare1/dbOptions", so each instance
// on a computer has its own settings. Changing fInstance therefore changes where the next restore
// or save goes.
std::string TOptionsStore::SectionOf(const char* aName) const { return TrimBlanks(fInstance) + "/" + aName; }

void TOptionsStore::RestoreLocalSettings() {
  {
    auto s = MachineSettings();
    s->beginGroup(Q(SectionOf("dbOptions")));
    // The current value is passed as the default, here and for the other text fields, so a missing
    // key leaves the field as it was.
    fLocal.server = S(s->value("edtServer_Text", Q(fLocal.server)));
    fLocal.userName = S(s->value("UserName_Text", Q(fLocal.userName)));
    if (s->contains("ServerPass_Text")) {
      const std::string stored = S(s->value("ServerPass_Text"));
      try {
        // The assignment happens only when decryption succeeds; on failure the password already in
        // memory stays and the error goes to the debug log.
        fLocal.serverPass = UnprotectSecret(stored);
      } catch (const std::exception& e) {
        ReportDebug(std::string("ServerPass: ") + e.what());
      }
    }
    fLocal.appPath = S(s->value("AppPath_Caption", Q(fLocal.appPath)));
    fLocal.databasePath = S(s->value("DatabasePath_Text", Q(fLocal.databasePath)));
  }
  auto s = UserSettings();
  s->beginGroup(Q(SectionOf("Options")));
  for (TStateShape shape : kShapes) {
    const QString key = QString(ShapeName(shape)) + "_BrushColor";
    bool ok = false;
    const qlonglong value = s->value(key).toLongLong(&ok);
    // Only a plain 24-bit colour is taken. A missing key, text that is not a number, a negative
    // number or one above 0xFFFFFF leaves the present colour in place.
    if (ok && value >= 0 && value <= 0xFFFFFF) fLocal.colours[shape] = static_cast<std::uint32_t>(value);
  }
  fLocal.language = S(s->value("labelLANGUAGE_Caption", Q(fLocal.language)));
  // This value goes into the tagged options, not into fLocal. Setup calls FillOptions afterwards,
  // so a database row for the same tag wins over it.
  if (s->contains("ckDebugMessage_Checked"))
    fValues[optiontag::kDebugMessage] = S(s->value("ckDebugMessage_Checked")) == "True" ? "1" : "0";
  fLocal.pdfWritingPath = S(s->value("edPDFWritingPath_Text", Q(fLocal.pdfWritingPath)));
}

// Blanks are trimmed on the way out. If the password cannot be protected, the function returns
// before touching the stored one, so the earlier protected value remains in the settings.
bool TOptionsStore::SaveDbOptionsSettings() {
  auto s = MachineSettings();
  s->beginGroup(Q(SectionOf("dbOptions")));
  s->setValue("edtServer_Text", Q(TrimBlanks(fLocal.server)));
  s->setValue("UserName_Text", Q(TrimBlanks(fLocal.userName)));
  try {
    s->setValue("ServerPass_Text", Q(ProtectSecret(TrimBlanks(fLocal.serverPass))));
  } catch (const std::exception& e) {
    // Never fall back to the readable form.
    ReportDebug(std::string("ServerPass: ") + e.what());
    return false;
  }
  s->setValue("AppPath_Caption", Q(TrimBlanks(fLocal.appPath)));
  s->setValue("DatabasePath_Text", Q(TrimBlanks(fLocal.databasePath)));
  s->endGroup();
  // setValue only changes QSettings' memory; status tells about file errors only once sync has
  // tried to write.
  s->sync();
  return s->status() == QSettings::NoError;
}

bool TOptionsStore::SaveLocalSettings() {
  // A failure here does not stop the user section from being saved; it only makes the final result
  // false.
  const bool dbOk = SaveDbOptionsSettings();
  auto s = UserSettings();
  s->beginGroup(Q(SectionOf("Options")));
  for (TStateShape shape : kShapes) {
    s->setValue(QString(ShapeName(shape)) + "_BrushColor", static_cast<qlonglong>(StateColour(shape)));
    // Written as a constant beside the colour; RestoreLocalSettings does not read it.
    s->setValue(QString(ShapeName(shape)) + "_BrushStyle", "bsSolid");
  }
  s->setValue("labelLANGUAGE_Caption", Q(TrimBlanks(fLocal.language)));
  s->setValue("ckDebugMessage_Checked", IsShowDebugMessage() ? "True" : "False");
  s->setValue("edPDFWritingPath_Text", Q(TrimBlanks(fLocal.pdfWritingPath)));
  s->endGroup();
  s->sync();
  return dbOk && s->status() == QSettings::NoError;
}

void TOptionsStore::Setup() {
  // Cleared first so that the test below sees whether this instance has a stored path, not one
  // left from an earlier Setup.
  fLocal.appPath.clear();
  // Must come before RestoreLocalSettings, which takes its settings groups from the instance name.
  RestoreInstanceFile();
  fOriginalInstance = fInstance;
  RestoreLocalSettings();
  if (TrimBlanks(fLocal.appPath).empty()) {
    // First run of an instance: the program's folder is taken as the application path and saved at
    // once, so the next start finds it.
    fLocal.appPath = ProgramFolder();
    SaveDbOptionsSettings();
  }
  // Runs onLanguageChanged with the restored code, so a handler has to be installed before Setup
  // to hear of it.
  SetLanguage(fLocal.language);
  FillOptions();
}

void TOptionsStore::SetLanguage(const std::string& aCode) {
  fLocal.language = aCode;
  if (onLanguageChanged) onLanguageChanged(aCode);
}

// ---- Database ---------------------------------------------------------------------

void TOptionsStore::FillOptions() {
  // Without a connection the values in memory stand and are still published below. With one, rows
  // are applied one by one to fValues, while the bookkeeping that Save relies on is replaced only
  // after the whole read has been committed.
  if (IsDatabaseConnected()) {
    try {
      TIB_Transaction tr(fConnection);
      tr.SetIsolation(tiCommitted);
      tr.SetReadOnly(true);
      tr.StartTransaction();
      TIB_Query q;
      q.SetIB_Connection(fConnection);
      q.SetIB_Transaction(&tr);
      // The order matters if a tag has several rows: each overwrites the one before, so the
      // readable row with the highest ID wins.
      q.SQL().SetText("SELECT OPTIONTAG, VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG IS NOT NULL ORDER BY ID");
      q.Open();
      // Collected in locals so that a read that breaks off halfway leaves the sets and the base of
      // the last complete load in place.
      std::map<int, std::string> otherRows;
      std::set<int> storedTags, unreadable;
      bool reprotect = false;
      while (!q.Eof()) {
        const int tag = q.FieldByName("OPTIONTAG").AsInteger();
        const TOptionDef* def = FindOptionByTag(tag);
        // Noted before the value is looked at, so a row that is NULL or cannot be applied still
        // counts as present and Save will not insert a second one.
        if (def) storedTags.insert(tag);
        if (!q.FieldByName("VALUE_CONTROL").IsNull()) {
          std::string text = q.FieldByName("VALUE_CONTROL").AsString();
          if (def) {
            try {
              if (tag == optiontag::kBackupFTPPass) {
                // A readable value, or one under this workstation's key only, is
                // written again under the installation key at the next save.
                const bool older = !text.empty() && !IsInstallationSecret(text);
                text = OptionSecretCodec().unprotect(text);
                // Set only after unprotect has succeeded, so a password that cannot be decrypted
                // here is not marked for rewriting.
                reprotect = older;
              }
              SetValue(tag, text);
            } catch (const std::exception& e) {
              // The option keeps its value in memory, and that value enters the base below. Save
              // then sees no change and leaves the unreadable row alone, unless the option is
              // edited.
              unreadable.insert(tag);
              ReportDebug("error on TfrmOptions.PutValue - control name " + def->control + "; class name " +
                          OptionKindClassName(def->kind) + "\r\n" + e.what());
            }
          } else {
            // Rows with tags outside the definitions are kept for the snapshot only; Save goes
            // through the definitions and does not write them.
            otherRows[tag] = text;
          }
        }
        q.Next();
      }
      q.Close();
      tr.Commit();
      fOtherRows = std::move(otherRows);
      fStoredTags = std::move(storedTags);
      fUnreadable = std::move(unreadable);
      // This option is derived from the lactation method. It is refreshed before the base is
      // copied, so that the derived value does not look like an edit at the next Save.
      fValues[optiontag::kFakeMetoda] = std::to_string(GetMetodaCalculLactatie());
      fBase = fValues;
      // With no base entry the password counts as changed, which makes the next Save write it
      // through the current codec even if nobody edited it.
      if (reprotect) fBase.erase(optiontag::kBackupFTPPass);
    } catch (const std::exception& e) {
      ReportDebug(std::string("FillOptions: ") + e.what());
    }
  }
  // Repeated for the paths that did not get through the load above: no connection, or an error on
  // the way.
  fValues[optiontag::kFakeMetoda] = std::to_string(GetMetodaCalculLactatie());
  fTypeOfLactatie = GetMetodaCalculLactatie();
  Publish();
}

bool TOptionsStore::Save() {
  fLastError.clear();
  fValues[optiontag::kFakeMetoda] = std::to_string(GetMetodaCalculLactatie());
  // With no database there is nothing to write, so publishing the values in memory counts as
  // success. The base is left alone, so the edits are still seen as changes once a connection
  // exists.
  if (!IsDatabaseConnected()) {
    Publish();
    return true;
  }
  TIB_Transaction tr(fConnection);
  tr.SetIsolation(tiCommitted);
  try {
    tr.StartTransaction();
    const bool withIsSync = OptionsColumnExists(tr, "OPTIONS", "ISSYNC");
    const std::string syncList(kSyncronizedOptions);
    for (const auto& def : OptionDefinitions()) {
      const std::string value = Value(def.tag);
      const auto base = fBase.find(def.tag);
      // A tag without a base entry counts as changed. For example, base "24" and value "48" means
      // the row is written; "24" and "24" means it is skipped if a row exists and inserted if none
      // does.
      const bool changed = base == fBase.end() || base->second != value;
      // An option left as it was read is only written where no row holds it.
      if (!changed && fStoredTags.count(def.tag)) continue;
      // Protection is applied to a copy after the comparison, so the base and fValues hold the
      // readable password and are compared in that form. An empty password is stored empty.
      std::string stored = value;
      if (def.tag == optiontag::kBackupFTPPass && !stored.empty())
        stored = OptionSecretCodec().protect(stored);
      if (changed)
        WriteOptionRow(tr, def.tag, stored, withIsSync, syncList);
      else
        InsertMissingOptionRow(tr, def.tag, stored, withIsSync, syncList);
    }
    tr.Commit();
  } catch (const std::exception& e) {
    // Taken before the rollback, whose own failure is swallowed, so the user sees the error that
    // stopped the save. The edited values stay in fValues for another try.
    fLastError = e.what();
    try {
      if (tr.Active()) tr.Rollback();
    } catch (const std::exception&) {
    }
    if (IMessageBoxes* m = ShellServices().messages) m->ShowErrorMessage(fLastError);
    return false;
  }
  // What the database holds now, newer values of others included.
  FillOptions();
  // The commit has already succeeded, and FillOptions logs its own database errors instead of
  // throwing them, so a failed re-read does not turn the save into a failure.
  return true;
}

// ---- Values -------------------------------------------------------------------------

std::string TOptionsStore::Value(int aTag) const {
  // A tag that is neither set nor defined gives an empty string, not an error; SetValue throws for
  // an undefined one.
  const auto it = fValues.find(aTag);
  if (it != fValues.end()) return it->second;
  const TOptionDef* def = FindOptionByTag(aTag);
  return def ? def->defaultValue : std::string();
}

// Brings the text to the stored form of the option's kind. Check, Spin and Date throw on text they
// cannot read, before fValues is touched, while Combo and RadioGroup fall back to their first
// item.
void TOptionsStore::SetValue(int aTag, const std::string& aText) {
  const TOptionDef* def = FindOptionByTag(aTag);
  if (!def) throw ENorvaError("Optiune necunoscuta: " + std::to_string(aTag));
  int number = 0;
  switch (def->kind) {
    case TOptionKind::Edit:
    case TOptionKind::Memo:
    case TOptionKind::FileNameEdit:
      fValues[aTag] = aText;
      return;
    case TOptionKind::Check:
      if (!ParseInt(aText, number)) throw ENorvaError("'" + aText + "' is not a valid integer value");
      // Any nonzero integer becomes "1", the exact text that Bool compares with.
      fValues[aTag] = number != 0 ? "1" : "0";
      return;
    case TOptionKind::Spin:
      if (!ParseInt(aText, number)) throw ENorvaError("'" + aText + "' is not a valid integer value");
      // Limits of 0 and 0 mean that the option has no range. With limits 1 and 30, 45 is stored as
      // "30" and 0 as "1".
      if (def->minValue != 0 || def->maxValue != 0) number = std::clamp(number, def->minValue, def->maxValue);
      fValues[aTag] = std::to_string(number);
      return;
    case TOptionKind::Date: {
      // A blank date is valid and stored as an empty string; GetDataNasterImplicita returns 0 for
      // it.
      if (TrimBlanks(aText).empty()) {
        fValues[aTag].clear();
        return;
      }
      const QDate date = QDate::fromString(Q(TrimBlanks(aText)), kDateFormat);
      if (!date.isValid()) throw ENorvaError("'" + aText + "' is not a valid date");
      fValues[aTag] = date.toString(kDateFormat).toStdString();
      return;
    }
    case TOptionKind::Combo: {
      const bool known = std::find(def->items.begin(), def->items.end(), aText) != def->items.end();
      // The item text itself is stored, not its position, and text outside the list becomes the
      // first item. The definition must therefore have at least one item.
      fValues[aTag] = known ? aText : def->items.front();
      return;
    }
    case TOptionKind::RadioGroup:
      // Stores a position counted from 0: with three items "2" is kept, while "3", "-1" and "abc"
      // become "0".
      if (!ParseInt(aText, number) || number < 0 || number >= static_cast<int>(def->items.size())) number = 0;
      fValues[aTag] = std::to_string(number);
      return;
    case TOptionKind::Currency: {
      const TVariant v = JSONStrToFloat(aText);
      // Text that converts to null is stored as zero. Converting to a number and back gives equal
      // amounts the same text, which matters because Save compares texts.
      fValues[aTag] = FloatToJSONStr(v.IsNull() ? 0.0 : v.AsFloat());
      return;
    }
  }
}

bool TOptionsStore::ApplyStoredValue(int aTag, const std::string& aText) {
  try {
    SetValue(aTag, aText);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TOptionsStore::Bool(int aTag) const { return Value(aTag) == "1"; }

// Falls back in two steps: the stored text, then the option's default, then 0 if neither is an
// integer.
int TOptionsStore::Int(int aTag) const {
  int value = 0;
  if (ParseInt(Value(aTag), value)) return value;
  const TOptionDef* def = FindOptionByTag(aTag);
  return def && ParseInt(def->defaultValue, value) ? value : 0;
}

int TOptionsStore::ItemIndex(int aTag) const {
  const TOptionDef* def = FindOptionByTag(aTag);
  if (!def) return 0;
  // A radio group already stores its position, while a combo stores the item's text and has to be
  // looked up in the list. Unknown text gives 0, the first item.
  if (def->kind == TOptionKind::RadioGroup) return Int(aTag);
  const auto it = std::find(def->items.begin(), def->items.end(), Value(aTag));
  return it == def->items.end() ? 0 : static_cast<int>(it - def->items.begin());
}

TDateTime TOptionsStore::GetDataNasterImplicita() const {
  const QDate d = QDate::fromString(Q(Value(optiontag::kDataNastereImplicita)), kDateFormat);
  // 0 stands for "no date", whether the option is blank or cannot be parsed.
  return d.isValid() ? EncodeDate(d.year(), d.month(), d.day()) : 0;
}

double TOptionsStore::GetPRET_VANZARE_DEFAULT() const {
  try {
    const TVariant v = JSONStrToFloat(Value(optiontag::kPretVanzareDefault));
    return v.IsNull() ? 0 : v.AsFloat();
  } catch (const std::exception&) {
    return 0;
  }
}

// Not a plain read: a blank message is replaced in fValues by its default, so the next Save can
// see it as a change and write it. The tag must be in the definitions, because the lookup result
// is used without a null test.
std::string TOptionsStore::GetMessageNoEventMajor() {
  if (TrimBlanks(Value(optiontag::kNoEventMajor)).empty())
    fValues[optiontag::kNoEventMajor] = FindOptionByTag(optiontag::kNoEventMajor)->defaultValue;
  return Value(optiontag::kNoEventMajor);
}

// Puts the default back into fValues in the same way as GetMessageNoEventMajor.
std::string TOptionsStore::GetMessageNoEventFromMajor() {
  if (TrimBlanks(Value(optiontag::kNoEventFromMajor)).empty())
    fValues[optiontag::kNoEventFromMajor] = FindOptionByTag(optiontag::kNoEventFromMajor)->defaultValue;
  return Value(optiontag::kNoEventFromMajor);
}

TOptionFont TOptionsStore::FontOf(int aColourTag, int aSizeTag, int aStyleTag) const {
  TOptionFont font;
  int number = 0;
  // The window-text colour (black) when the colour is not an integer.
  font.colour = ParseInt(Value(aColourTag), number) ? static_cast<std::uint32_t>(number) : 0u;
  // The same size as TOptionFont's own default, used when the stored text is not an integer.
  font.size = ParseInt(Value(aSizeTag), number) ? number : 12;
  const std::string style = Value(aStyleTag);
  // Exactly four characters of 0 and 1 are accepted: "1010" gives bold and underline. Other text,
  // an empty string included, gives plain bold.
  if (style.size() == 4 && style.find_first_not_of("01") == std::string::npos) {
    font.bold = style[0] == '1';
    font.italic = style[1] == '1';
    font.underline = style[2] == '1';
    font.strikeOut = style[3] == '1';
  } else {
    font.bold = true;
    font.italic = font.underline = font.strikeOut = false;
  }
  return font;
}

// Writes the three texts straight into fValues without the checks of SetValue, so the caller must
// pass usable values. The colour is stored in decimal: 0x0000FF becomes "255". The database sees
// the change at the next Save.
void TOptionsStore::SetFontOf(int aColourTag, int aSizeTag, int aStyleTag, const TOptionFont& aFont) {
  fValues[aColourTag] = std::to_string(static_cast<long long>(aFont.colour));
  fValues[aSizeTag] = std::to_string(aFont.size);
  fValues[aStyleTag] = FontStyleToText(aFont);
}

TOptionFont TOptionsStore::GetFontNoEventMajor() const {
  return FontOf(optiontag::kFontNoEventMajorColor, optiontag::kFontNoEventMajorSize,
                optiontag::kFontNoEventMajorStyle);
}
TOptionFont TOptionsStore::GetFontNoEventFromMajor() const {
  return FontOf(optiontag::kFontNoEventFromMajorColor, optiontag::kFontNoEventFromMajorSize,
                optiontag::kFontNoEventFromMajorStyle);
}
void TOptionsStore::SetFontNoEventMajor(const TOptionFont& aFont) {
  SetFontOf(optiontag::kFontNoEventMajorColor, optiontag::kFontNoEventMajorSize,
            optiontag::kFontNoEventMajorStyle, aFont);
}
void TOptionsStore::SetFontNoEventFromMajor(const TOptionFont& aFont) {
  SetFontOf(optiontag::kFontNoEventFromMajorColor, optiontag::kFontNoEventFromMajorSize,
            optiontag::kFontNoEventFromMajorStyle, aFont);
}

std::uint32_t TOptionsStore::StateColour(TStateShape aShape) {
  const auto it = fLocal.colours.find(aShape);
  return it != fLocal.colours.end() ? it->second : DefaultStateColours()[aShape];
}

// ---- Derived getters ------------------------------------------------------------------

std::string TOptionsStore::GetServerDatabase() {
  // A blank server stays blank in the settings: the data module reads it as
  // the embedded engine on this computer.
  return TrimBlanks(fLocal.server).empty() ? std::string("127.0.0.1") : fLocal.server;
}

std::string TOptionsStore::GetDatabasePath() { return GetServerDatabase() + ":" + fLocal.databasePath; }

std::string TOptionsStore::ConnectionText() const {
  const std::string server = TrimBlanks(fLocal.server);
  return server.empty() ? fLocal.databasePath : server + ":" + fLocal.databasePath;
}

// A getter with side effects: when the option is blank, the derived folder is stored in memory,
// written to the database if connected, and published. The folder is also created if it does not
// exist.
std::string TOptionsStore::GetBackupPath() {
  std::string path = TrimBlanks(Value(optiontag::kBackUpPath));
  if (path.empty()) {
    path = FolderOf(fLocal.databasePath) + "BKP";
    fValues[optiontag::kBackUpPath] = path;
    if (IsDatabaseConnected()) {
      try {
        SaveOptionValue(*fConnection, optiontag::kBackUpPath, path);
        // Base and stored tags are brought in line only after the write has succeeded, so the next
        // Save does not write the path again. If the write throws, they stay as they were and Save
        // can still pick up the difference.
        fBase[optiontag::kBackUpPath] = path;
        fStoredTags.insert(optiontag::kBackUpPath);
      } catch (const std::exception& e) {
        ReportDebug(std::string("GetBackupPath: ") + e.what());
      }
    }
    Publish();
  }
  path = WithTrailingSlash(path);
  std::error_code ec;
  // The error code is ignored, so the returned folder may not exist; a caller that writes there
  // must handle that.
  std::filesystem::create_directories(path, ec);
  return path;
}

// ---- Snapshot ------------------------------------------------------------------------

std::shared_ptr<TOptionsSnapshot> TOptionsStore::MakeSnapshot() const {
  // Everything is copied into a new object, so later edits in the store do not reach a snapshot
  // already handed out.
  auto s = std::make_shared<TOptionsSnapshot>();
  s->server = fLocal.server;
  s->databasePath = fLocal.databasePath;
  s->userName = fLocal.userName;
  s->serverPass = fLocal.serverPass;
  for (TStateShape shape : kShapes) {
    const auto it = fLocal.colours.find(shape);
    // The map is read with find because operator[] would insert a missing shape, which a const
    // method cannot do.
    s->stateColours[shape] = it != fLocal.colours.end() ? it->second : DefaultStateColours()[shape];
  }
  s->idInstance = 1;
  s->instance = fInstance;
  s->syncronizareInterval = Int(optiontag::kIntervalSincronizare);
  s->nrClasificari = ItemIndex(optiontag::kClasificare);
  s->formatMatricol = Value(optiontag::kFormatMatricol);
  s->formatAfisareTaur = Value(optiontag::kFormatAfisareTaur);
  s->formatRasaSingle = Value(optiontag::kFormatRasaUnica);
  s->formatRasaMultiple = Value(optiontag::kFormatRasaMultipla);
  s->ordonareTauri = ItemIndex(optiontag::kOrderTauri);
  // The rows of other tags go in first and the defined options are laid over them, so a defined
  // tag ends with the store's current value.
  s->byTag = fOtherRows;
  for (const auto& def : OptionDefinitions()) s->byTag[def.tag] = Value(def.tag);
  return s;
}

void TOptionsStore::ApplyStateColours() const {
  auto colour = [this](TStateShape aShape) {
    const auto it = fLocal.colours.find(aShape);
    const std::uint32_t bgr = it != fLocal.colours.end() ? it->second : DefaultStateColours()[aShape];
    // Takes the bytes from the low end, red first: 0x808040 gives red 0x40, green 0x80 and blue
    // 0x80.
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
  };
  TDataStateColors colours;
  colours.insert = colour(TStateShape::shInsert);
  colours.edit = colour(TStateShape::shEdit);
  colours.remove = colour(TStateShape::shDelete);
  colours.browse = colour(TStateShape::shBrowse);
  SetDataStateColors(colours);
}

void TOptionsStore::Publish() const {
  // Sends out the values in memory as they stand, saved or not, so a caller that edits options
  // decides when others see them.
  PublishOptions(MakeSnapshot());
  ApplyStateColours();
}

}  // namespace bovaris
