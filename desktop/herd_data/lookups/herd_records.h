// The records the data module and its windows pass around: HOME, operators,
// animals, bulls, owners, breeds, import rows, report settings, calvings and
// lactations. No database access here.
#pragma once

#include <cstdint>
#include <string>

#include "core/text/types.h"

namespace bovaris {

// ---- Connections and HOME ----------------------------------------------------

struct THomeRecord {
  int ID = 0;
  int DBVERSION = 0;
  int PROGRAMVERSION = 0;
  std::string FIRMANAME, FIRMAPHONE, FIRMAADRESA, NRREG, CODFISCAL, LOCALITATEA, BANCA, CONT;
};

// Plain copy of a program user's data. ID 0 marks a record that has not been filled.
struct TUserData {
  int ID = 0;
  std::string UserName, UserPass, FirstName, LastName, Adress, Locality, Phone, MobilPhone;
  // SetUserStatus writes 0 to USERS.STATUS for an inactive user and 1 for an active one, so the
  // default here reads as inactive.
  int Status = 0;
  std::string CNP, CI_SERIE, CI_NUMAR, Judetul, Sediu;
};

// ---- Operators ---------------------------------------------------------------

struct TOperatorAutorizatRecord {
  // Stays 0 when GetOperatorAutorizat finds no row, so test it before using the other fields.
  int ID = 0;
  std::string Nume, CodAutorizare, OtherInfo;
  // 0 stands for a NULL deletion date.
  TDateTime DataStergere = 0;
  // Each right starts as not granted and becomes true only when its column exists and holds 1.
  bool IsDetaliiAnimale = false, IsCalduri = false, IsMonte = false, IsAvort = false, IsFatare = false,
       IsIntarcare = false, IsLactatie = false, IsCantarire = false;
};

// ---- Lookups -----------------------------------------------------------------

struct TAnimalRecord {
  int ID = 0;
  int IDProprietar = 0;
  std::string Proprietar, CodExploatatie;
  bool IsProprietarActiv = false;
  // Four pairs of breed key and share, in the same layout as the accessors IDRASA1 to IDRASA4 and
  // PROCENT_RASA1 to PROCENT_RASA4 of TComputeRasaCollection. A slot without a breed holds 0 in
  // both.
  int IDRasa1 = 0;
  double PROCENT_RASA1 = 0;
  int IDRasa2 = 0;
  double PROCENT_RASA2 = 0;
  int IDRasa3 = 0;
  double PROCENT_RASA3 = 0;
  int IDRasa4 = 0;
  double PROCENT_RASA4 = 0;
  std::string Rasa;
  // GetTypeOfAnimalString turns these codes into display text; the default 0 gives an empty
  // string.
  int TYPEOF = 0;  // 1 cow, 2 heifer in development, 3 pregnant heifer, 4 male
  std::string Nume, CodAnimal, Matricol, Numar, Lot;
  // As in the other records, 0 means no date. GetDataNasteriiVarstaString returns an empty text
  // for it instead of an age.
  TDateTime DataNasterii = 0, DataStergere = 0;
  bool IsActiv = false;
  // The parents are held as code and name, not as keys. IDGLOBAL is text and is the column that
  // matches an animal across databases, while the integer ID is a separate key.
  std::string CauzaStergere, CodAnimalMama, CodAnimalTata, NumeMama, NumeTata, PrefixPedigree, Tratamente,
      Observatii, OtherInfo, IDGLOBAL;
  int TYPEOFDETAILS_F = 0, HLINDEX = 0, HLLAPTE = 0;
  // Amounts and percentages are independent fields. Nothing here derives one from the other, so
  // code that changes an amount must set the percentage itself.
  double HLPROTEINE = 0, HLPROTEINEPROCENT = 0, HLGRASIME = 0, HLGRASIMEPROCENT = 0;
  int NRLACTATII = 0, TOTALLAPTE = 0;
  double TOTALPROTEINE = 0, TOTALPROTEINEPROCENT = 0, TOTALGRASIME = 0, TOTALGRASIMEPROCENT = 0;
  // Separate from DATAACTUALIZARE_M below; setting one leaves the other as it was.
  TDateTime DATAACTUALIZARE_F = 0;
  double PROCENTFECUNDITATE = 0;
  int PRODUSIFEMELE = 0, PRODUSIMASCULI = 0;
  TDateTime DATAACTUALIZARE_M = 0;
};

struct TTaurRecord {
  // Two different keys: bulls and animals are separate tables (codes 32 and 31 in the synchronised
  // list), so one must not be passed where the other is expected.
  int IDTaur = 0, IDAnimal = 0;
  std::string Nume, Matricol, CodAnimal;
  // The same four breed slots as in TAnimalRecord, with 0 for an empty one.
  int IDRASA1 = 0;
  double PROCENT_RASA1 = 0;
  int IDRASA2 = 0;
  double PROCENT_RASA2 = 0;
  int IDRASA3 = 0;
  double PROCENT_RASA3 = 0;
  int IDRASA4 = 0;
  double PROCENT_RASA4 = 0;
  int OrderIndex = 0;
  std::string OtherInfo;
  TDateTime DataStergere = 0;
};

struct TProprietarRecord {
  int ID = 0, IDLocalitate = 0;
  std::string Denumire, CodExploatatie, Adresa, Telefon1, Telefon2, Telefon3, OtherInfo;
  TDateTime DataStergere = 0;
  // Three slots of classification key and text. The text is a copy beside the key and does not
  // follow when the key is changed.
  int IDClasificare1 = 0;
  std::string Clasificare1;
  int IDClasificare2 = 0;
  std::string Clasificare2;
  int IDClasificare3 = 0;
  std::string Clasificare3;
};

// A default record has ID 0, which AddRasaValues ignores, so passing an unfilled breed adds
// nothing to a composition.
struct TRasaRecord {
  int ID = 0;
  std::string Denumire, CodRasa, SimbolRasa;
  bool IsActiv = false;
};

// Raised by a duplicate check whose query failed, after the error has been
// shown: the check cannot tell whether the value exists, so the caller's save
// must not go on (nothing more needs to be shown).
class EDuplicateCheckError : public ENorvaError {
 public:
  using ENorvaError::ENorvaError;
};

// The prepared statements the lookups keep (dm_main_lookups.cpp).

struct TExportLocatieRecord {
  int ID = 0;
  std::string CodProprietar;
  // The FTP fields and LANLocatie exist side by side, and the record itself does not check that
  // the fields for the chosen way of sending are filled.
  int TypeOfTrimitere = 0;
  std::string FTPServer;
  // Port 0 is only the unfilled state, not a port to connect to.
  int FTPPort = 0, FTPSecurity = 0;
  std::string FTPUserName, FTPPassword, FTPLocatie, LANLocatie;
};

// ---- Import records (filled by the import wizards) ---------------------------

struct TInsertAnimalRecord {
  // An imported animal brings its breed, parents, owner and locality as text. The record has no
  // fields for their keys, unlike TAnimalRecord, which holds keys for breeds and owner.
  int IDAnimal = 0;
  std::string CodAnimal;
  int TypeOf = 0;
  std::string TypeOfString, Rasa;
  TDateTime DataNasterii = 0;
  std::string NumeAnimal, CodMama, CodTata, CodExploatatie, Proprietar, Adresa, Localitate, Judet, OtherInfo;
};

struct TInsertMontaRecord {
  int IDAnimal = 0;
  TDateTime dataEveniment = 0;
  int numarMonta = 0;
  int IDTaur = 0;
  std::string ConfirmareG;
  // isNewEvent, strResult and needChange appear under the same names in all the event import
  // records and in TInsertResultRecord. The structs are unrelated types, though, so
  // AddInsertResultText and ClearInsertResultRecord do not accept this one.
  bool isNewEvent = false;
  std::string strResult;
  bool needChange = false;
};

struct TInsertAvortRecord {
  int IDAnimal = 0;
  TDateTime dataEveniment = 0;
  std::string modAvort;
  bool isNewEvent = false;
  std::string strResult;
  bool needChange = false;
};

// Has the same fields as TInsertIntarcareRecord but is a type of its own, so the compiler rejects
// a heat passed as a weaning.
struct TInsertCalduriRecord {
  int IDAnimal = 0;
  TDateTime dataEveniment = 0;
  bool isNewEvent = false;
  std::string strResult;
  bool needChange = false;
};

struct TInsertIntarcareRecord {
  int IDAnimal = 0;
  TDateTime dataEveniment = 0;
  bool isNewEvent = false;
  std::string strResult;
  bool needChange = false;
};

struct TInsertFatareRecord {
  int IDAnimal = 0;
  int IDRasa = 0;
  TDateTime dataEveniment = 0;
  // Room for two calves, each with code, matricol and sex as text. Empty strings are the unfilled
  // state of the second one.
  std::string modFatare, codPR1, matricolPR1, sexPR1, codPR2, matricolPR2, sexPR2;
  bool isNewEvent = false;
  std::string strResult;
  bool needChange = false;
};

struct TInsertLactatieDetailRecord {
  int IDAnimal = 0;
  int IDLactatie = 0;
  // Kept as text, so a value such as "01" keeps its leading zero.
  std::string NRCONTROL;
  TDateTime dataEveniment = 0;
  // A second TDateTime beside dataEveniment, so the date and the time are set and read separately.
  TDateTime timeEveniment = 0;
  // The default 0 cannot be told apart from a measured 0, so a missing value needs to be
  // recognised before it is stored here.
  double lapteDimineata = 0, lapteSeara = 0, procentProteine = 0, procentGrasime = 0, celuleSomatice = 0,
         germeni = 0, uree = 0, substantaUscata = 0;
  std::string codProba;
  bool isNewEvent = false;
  std::string strResult;
  bool needChange = false;
};

struct TInsertAfectiuneRecord {
  int ID = 0;
  std::string DENUMIRE, COD, SIMBOL;
  TDateTime DATASTERGERE = 0;
  std::string DESCRIERE;
  int RANK = 0;
  int IDCLASIFICARE = 0;
  std::string CLASIFICARE;
  // An integer flag and not a bool, as in the treatment and medicine records below; 0 is the
  // default.
  int ISSTANDARD = 0;
};

struct TInsertTratamenteRecord {
  int ID = 0;
  std::string DENUMIRE, COD, SIMBOL;
  TDateTime DATASTERGERE = 0;
  double PRETVANZARE = 0;
  int ISSTANDARD = 0;
};

struct TInsertMedicamenteRecord {
  int ID = 0;
  std::string DENUMIRE, COD, SIMBOL;
  TDateTime DATASTERGERE = 0;
  // Unit key with its text in UM, as with IDCLASIFICARE and CLASIFICARE below. Both halves of a
  // pair have to be set together.
  int IDUM = 0;
  std::string UM, REACTII_ADVERSE;
  double PRETVANZARE = 0;
  int ISSOLUTIE = 0, ISSTANDARD = 0, IDCLASIFICARE = 0;
  std::string CLASIFICARE;
  int ISAFFECTING = 0, DAYS_AFFECTING = 0;
};

// One register exit, filled by the exit import.
struct TScoatereEvidentaRecord {
  int IDAnimal = 0;
  std::string CodAnimal;
  TDateTime DataIesire = 0;
  // TipIesire is text, while register kinds are numbers. GetTypeOfIntrareIesireByString maps
  // "Deces" to 13 but compares exactly, so "deces" gives 0.
  std::string TipIesire, DocumentIesire;
};

// ---- Report settings (filled by the report option dialogs) -------------------

struct TRaportBovarisRecord {
  // One record serves many kinds of report, so a given report uses only some of the fields and the
  // rest keep their defaults. Reusing a record for another report carries over whatever was set
  // before.
  int RaportIndex = 0;
  int TypeOfRaport = 0;
  int IDMaster = 0;
  // Some switches in this record are integers and others are bool, so check the type before
  // comparing with true.
  int IsShowInactive = 0;
  std::string groupHeaderString;
  int IDCLASIFICARE = 0;
  std::string ClasificareString;
  int TypeOfAnimal = 0;
  std::string DetaliiRaportKeywords;
  int customProprietari = 0;
  bool isShowAllAfections = false;
  bool isAllLot = false;
  std::string LOT;
  int indexAgeSign = 0;
  int daysAge = 0;
  bool isExcludeReforma = false;
  // Both limits start at 0, which is the empty date and not an open interval by itself.
  TDateTime DataBegin = 0, DataEnd = 0;
  bool isHeaderPrintOnlyOnce = false;
  bool isShowCodAnimal = false;
  bool isShowCodFermaOverName = false;
  bool isShowLotOverName = false;
  bool isShowOnlyFirstRow = false;
  int numarMonte = 0;
  // Key of the bull, distinct from IDANIMAL_TAUR, the key of the same bull as an animal.
  // TTaurRecord holds the same two as IDTaur and IDAnimal.
  int IDTAUR = 0;
  int IDANIMAL_TAUR = 0;
  std::string TAUR_NUME, TAUR_MATRICOL, TAUR_COD_ANIMAL;
  int IDAFECTIUNE = 0;
  int IDOPERATORAUTORIZAT = 0;
  int IsShowAnimaleInactive = 0;
  bool isShowCodTaurOfCodAnimal = false;
  bool isShowCodTaurAndCodAnimal = false;
  std::string prefixCertificat;
  bool isShowOnlyOne = false;
  bool IsShowOnlyLactatieActiva = false;
  bool IsShowLactatieDetails = false;
  int isShowFatariRestante = 0;
  int isShowOnlyInterval = 0, isShowIntarcari_VG = 0;
  // General-purpose slots, like the ValueBoolean and ValueString fields below. They carry no
  // meaning of their own, so the code that fills them and the report that reads them must agree on
  // each one.
  int ValueInteger1 = 0, ValueInteger2 = 0, ValueInteger3 = 0;
  int ordonareRaportIndex = 0;
  bool IsInsamantari = false, IsControlGestatie = false, IsIntroducereMaternitate = false,
       IsIntarcareVaca = false, IsFatari = false, IsIntarcareVitel = false, IsRapeluri = false;
  bool IsExcludeNoInfo_CS = false, IsShowOnlyProblems_CS = false;
  bool ValueBoolean1 = false, ValueBoolean2 = false, ValueBoolean3 = false, ValueBoolean4 = false,
       ValueBoolean5 = false;
  std::string ValueString1, ValueString2, ValueString3, ValueString4, ValueString5;
  // Nine separate members and not an array, so they cannot be looped over by index; the ValueVit
  // group below is built the same way.
  int ValueV1 = 0, ValueV2 = 0, ValueV3 = 0, ValueV4 = 0, ValueV5 = 0, ValueV6 = 0, ValueV7 = 0, ValueV8 = 0,
      ValueV9 = 0;
  int ValueVit1 = 0, ValueVit2 = 0, ValueVit3 = 0, ValueVit4 = 0, ValueVit5 = 0, ValueVit6 = 0, ValueVit7 = 0,
      ValueVit8 = 0, ValueVit9 = 0;
  std::string documentTextLiberHeader, documentTextLiberFooter;
};

// The ready-made data of a report window run (the top lactations).
struct TRaportCustomData {
  // General-purpose slots again, where the position alone tells the reader what a value is.
  // Changing the use of a slot means changing the code that fills it and the code that reads it
  // together.
  int ValueInteger1 = 0, ValueInteger2 = 0, ValueInteger3 = 0, ValueInteger4 = 0, ValueInteger5 = 0;
  std::string ValueString1, ValueString2, ValueString3, ValueString4;
  TDateTime ValueDateTime1 = 0, ValueDateTime2 = 0, ValueDateTime3 = 0;
  double ValueDouble1 = 0, ValueDouble2 = 0, ValueDouble3 = 0;
  bool ValueBoolean1 = false, ValueBoolean2 = false;
};

// Colours of the data states of data-aware controls (0x00BBGGRR).
struct TDataStateColours {
  // Red is in the lowest byte: 0x000000FF is red and 0x00FF0000 is blue. Yellow is red plus green,
  // hence 0x0000FFFF. A colour written as RRGGBB needs its outer bytes swapped first.
  std::uint32_t editing = 0x0000FFFF;    // yellow
  std::uint32_t inserting = 0x0000FF00;  // lime
  std::uint32_t deleting = 0x000000FF;   // red
  std::uint32_t searching = 0x00FFFF00;  // aqua
  std::uint32_t readOnly = 0x00C0C0C0;   // silver
  std::uint32_t selected = 0x00FF0000;   // blue
  // A middle grey with all three parts at 0x80, so the byte order makes no difference.
  std::uint32_t preparedText = 0x00808080;
  // A fixed white, which does not follow the colour scheme of the system.
  std::uint32_t browsing = 0x00FFFFFF;  // window colour
};

// The version of the database structure the program works with.
inline constexpr int kRequiredDBVersion = 818;

// One calving as the calving dialog describes it, with up to two calves.
struct TFatareRecord {
  TDateTime DataFatarii = 0;
  std::string ModFatare;
  std::int32_t IDProprietar = 0;
  // The parents are identified by their global text keys, while the owner and the calves use
  // integer keys.
  std::string IDGlobalMama, IDGlobalTata;
  // The flags of the first calf are integers with 0 as the default, so an unfilled record reads as
  // neither dead nor non-viable.
  std::int32_t IDAnimal1 = 0, IsMort1 = 0, IsNeviabil1 = 0;
  std::string MatricolPR1;
  std::int32_t GreutatePR1 = 0;
  std::string SexPR1, Cod_AnimalPR1, RasaPR1, Cod_RasaPR1, Simbol_RasaPR1;
  // The second calf repeats the fields of the first. A change to one set usually has to be made in
  // the other too.
  std::int32_t IDAnimal2 = 0, IsMort2 = 0, IsNeviabil2 = 0;
  std::string MatricolPR2;
  std::int32_t GreutatePR2 = 0;
  std::string SexPR2, Cod_AnimalPR2, RasaPR2, Cod_RasaPR2, Simbol_RasaPR2;
  std::string IDEv;
};

// One lactation row; ID 0 when none was found.
struct TLactatieRecord {
  std::int32_t ID = 0, IDANIMAL = 0, NRLACTATIE = 0;
  // DATASFARSIT at 0 means that no end date is held.
  TDateTime DATALACTATIE = 0, DATASFARSIT = 0;
  std::int32_t DAYSLACTATIE = 0;
  double LAPTETOTAL = 0, PROCENTPROTEINE = 0, PROCENTGRASIME = 0, CANTITATEPROTEINE = 0, CANTITATEGRASIME = 0;
  std::int32_t ORDERFIELD = 0, IDMASTEREVENT = 0, TYPEOFMASTEREVENT = 0;
  // A second set of the five yield values above, under the same names with 35 added. The sets are
  // stored separately, so updating one leaves the other unchanged.
  double LAPTETOTAL35 = 0, PROCENTPROTEINE35 = 0, PROCENTGRASIME35 = 0, CANTITATEPROTEINE35 = 0,
         CANTITATEGRASIME35 = 0;
  std::int32_t ISDIRTY = 0;
};

}  // namespace bovaris
