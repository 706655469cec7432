// The options of the options window: one entry per tagged control, with its
// kind, page, default value in stored form, items and range.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bovaris {

// Control kinds, named after the class the stored form belongs to.
enum class TOptionKind {
  Edit,          // TEdit
  Memo,          // TMemo
  FileNameEdit,  // TAdvFileNameEdit
  Check,         // TCheckBox
  Spin,          // TAdvSpinEdit
  Date,          // TnorvaDateEdit
  Combo,         // TComboBox
  RadioGroup,    // TRadioGroup
  Currency,      // TcxCurrencyEdit
};

// The class name that decides a control's stored form.
std::string OptionKindClassName(TOptionKind aKind);

struct TOptionDef {
  int tag = 0;
  std::string control;  // the control's name
  TOptionKind kind = TOptionKind::Edit;
  int page = 0;                    // index into OptionPageCaptions()
  std::string defaultValue;        // in stored form
  std::string caption;             // the text shown with the control
  std::string trailer;             // the text shown after it ("Kg", "minute")
  std::vector<std::string> items;  // combo and radio group items
  int minValue = 0, maxValue = 0;  // spin range; both 0 means none
  bool hidden = false;
  bool masked = false;
};

// Page captions of the options window, in order.
const std::vector<std::string>& OptionPageCaptions();
inline constexpr int kPageDatabase = 0;
inline constexpr int kPageBackup = 1;
inline constexpr int kPageLactation = 7;
inline constexpr int kPageSync = 12;
inline constexpr int kPageLastPage = 15;  // "Alte Setari"

// Every tagged option of the window, in page order.
const std::vector<TOptionDef>& OptionDefinitions();
const TOptionDef* FindOptionByTag(int aTag);
const TOptionDef* FindOptionByControl(std::string_view aControl);

// The synchronised set, as the list text the membership test searches.
inline constexpr std::string_view kSyncronizedOptions =
    "10012,10013,10008,10020,10105,10052,10006,10016,10106,10014,10026,10212,10028,10031,10034,1007220000";
// 1 when the tag's decimal text occurs in the list text, else 0.
int OptionSyncFlag(int aTag, std::string_view aSyncList = kSyncronizedOptions);

// Tags read by code outside the window.
namespace optiontag {
inline constexpr int kDebugMessage = 10001;
inline constexpr int kFormatMatricol = 10002;
inline constexpr int kAtentionareCodAnimal = 10003;
inline constexpr int kCodAnimalLength = 10004;
inline constexpr int kNrZileAvort = 10006;
inline constexpr int kNoSelection = 10007;
inline constexpr int kOrderTauri = 10008;
inline constexpr int kClasificare = 10009;
inline constexpr int kInterval = 10010;
inline constexpr int kDaysPlusMinus = 10011;
inline constexpr int kDaysControlGestatie = 10014;
inline constexpr int kDaysNastere = 10016;
inline constexpr int kBackUpPath = 10018;
inline constexpr int kUseStocMaterialSeminal = 10020;
inline constexpr int kUseFuraje = 10021;
inline constexpr int kBuletinMontaA5 = 10023;
inline constexpr int kBoliTratamenteDetaliat = 10024;
inline constexpr int kOrderRase = 10025;
inline constexpr int kRecontrolGestatie = 10026;
inline constexpr int kDaysRecontrolGestatie = 10027;
inline constexpr int kMonteHarem = 10028;
inline constexpr int kPrezumareGestatie = 10029;
inline constexpr int kDaysIntarcareVitei = 10030;
inline constexpr int kDaysResetMonta = 10031;
inline constexpr int kDaysPrezumareGestatie = 10032;
inline constexpr int kPretAchizitieMS = 10034;
inline constexpr int kInactiveOperatori = 10046;
inline constexpr int kIntervalLactatie = 10049;
inline constexpr int kShowInfoLibere = 10050;
inline constexpr int kUseStocuriAfectiuniTratamente = 10052;
inline constexpr int kProprietariDetaliiExtinse = 10053;
inline constexpr int kMetodaCalculLactatie = 10071;
inline constexpr int kFakeMetoda = 10072;
inline constexpr int kDetaliiExtinseLactatii = 10073;
inline constexpr int kDecizieOperatorAdaugareProdus = 10076;
inline constexpr int kUseBackupFTP = 10077;
inline constexpr int kBackupFTPServer = 10078;
inline constexpr int kBackupFTPPort = 10079;
inline constexpr int kBackupFTPSecurizare = 10080;
inline constexpr int kBackupFTPUser = 10081;
inline constexpr int kBackupFTPPass = 10082;
inline constexpr int kBackupFTPLocatie = 10083;
inline constexpr int kNrZileBackup = 10084;
inline constexpr int kControlDecrementDays = 10085;
inline constexpr int kFormatRasaUnica = 10090;
inline constexpr int kFormatRasaMultipla = 10091;
inline constexpr int kFormatAfisareTaur = 10092;
inline constexpr int kValidareProcentGrasime = 10093;
inline constexpr int kValidareProcentProteine = 10094;
inline constexpr int kControlAutomatLactatie = 10095;
inline constexpr int kInsertGreutateFatare = 10105;
inline constexpr int kGreutateProdusFatare = 10106;
inline constexpr int kDataNastereImplicita = 10107;
inline constexpr int kFontNoEventMajorColor = 10111;
inline constexpr int kFontNoEventMajorSize = 10112;
inline constexpr int kFontNoEventMajorStyle = 10110;
inline constexpr int kNoEventMajor = 10113;
inline constexpr int kFontNoEventFromMajorColor = 10120;
inline constexpr int kFontNoEventFromMajorSize = 10121;
inline constexpr int kFontNoEventFromMajorStyle = 10122;
inline constexpr int kNoEventFromMajor = 10123;
inline constexpr int kControlPanelOnStart = 10124;
inline constexpr int kDetaliiExploatareOnAnimal = 10126;
inline constexpr int kSincronizare = 10200;
inline constexpr int kIntervalSincronizare = 10204;
inline constexpr int kDocumentNotificareHeader = 10220;
inline constexpr int kDocumentNotificareFooter = 10221;
inline constexpr int kUseDocumenteLapte = 10235;
inline constexpr int kValidatePretVanzare = 10236;
inline constexpr int kValidatePretAchizitie = 10237;
inline constexpr int kPretVanzareDefault = 10238;
inline constexpr int kSingleDocumentDL = 10239;
// The validated flag of the feeding administration (kept by code, not the window).
inline constexpr int kFeedingValidated = 20000;
}  // namespace optiontag

}  // namespace bovaris
