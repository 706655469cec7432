/*
 * Builds the table that describes the options window's controls and answers lookups on it. Small
 * factory functions fill one entry each, MakeDefinitions strings them together page by page, and
 * OptionDefinitions keeps the single result for the life of the program. Both finders scan that
 * shared table, so the pointers they return stay valid and need no release. The synchronisation
 * test stands apart: it works on a list text and never consults the table.
 */
#include "desktop/shell/options/options_definitions.h"

#include <algorithm>
#include <string>

namespace bovaris {

std::string OptionKindClassName(TOptionKind aKind) {
  // There is no default branch, so a compiler that checks enum switches can point out a kind added
  // without a class name. A value outside the enum falls through to the empty string.
  switch (aKind) {
    case TOptionKind::Edit:
      return "TEdit";
    case TOptionKind::Memo:
      return "TMemo";
    case TOptionKind::FileNameEdit:
      return "TAdvFileNameEdit";
    case TOptionKind::Check:
      return "TCheckBox";
    case TOptionKind::Spin:
      return "TAdvSpinEdit";
    case TOptionKind::Date:
      return "TnorvaDateEdit";
    case TOptionKind::Combo:
      return "TComboBox";
    case TOptionKind::RadioGroup:
      return "TRadioGroup";
    case TOptionKind::Currency:
      return "TcxCurrencyEdit";
  }
  return {};
}

const std::vector<std::string>& OptionPageCaptions() {
  // Built on the first call and then shared, so callers may keep the reference. The position of a
  // caption is its page number: inserting one in the middle shifts the enum below, the kPage
  // constants in the header and the page of the entries after it.
  static const std::vector<std::string> pages{
      "Optiuni Baza de Date",
      "Setari Copii de Siguranta",
      "Setari Interfata",
      "Setari Operationale",
      "Setari Administrative (partea 1)",
      "Setari Administrative (partea 2)",
      "Setari Afisare",
      "Setari Lactatie",
      "Setari Rapoarte",
      "Interval Calduri",
      "Analiza Economica",
      "Documente Lapte",
      "Sincronizare Server",
      "Registru Exploatatie",
      "Setari Facturare",
      "Alte Setari",
  };
  return pages;
}

namespace {

using K = TOptionKind;

// Page indexes in the order of OptionPageCaptions.
enum : int {
  // No entry below is placed on this page, but the enumerator must stay: it takes index 0, which
  // makes pBackup 1, pLactation 7, pSync 12 and pOther 15, the same values as the header's
  // constants.
  pDb,
  pBackup,
  pInterface,
  pOperational,
  pAdmin1,
  pAdmin2,
  pDisplay,
  pLactation,
  pReports,
  pHeat,
  pEconomic,
  pMilkDocs,
  pSync,
  pRegister,
  pInvoice,
  pOther
};

TOptionDef Check(int aTag, const char* aControl, int aPage, bool aChecked, const char* aCaption) {
  TOptionDef d;
  d.tag = aTag;
  d.control = aControl;
  d.kind = K::Check;
  d.page = aPage;
  // A check box is stored as the text "1" or "0", not as a word such as "true".
  d.defaultValue = aChecked ? "1" : "0";
  d.caption = aCaption;
  return d;
}

// The entry is taken and returned by value, so the call can wrap a factory's temporary directly
// and the factories need no trailer parameter.
TOptionDef WithTrailer(TOptionDef aDef, const char* aTrailer) {
  aDef.trailer = aTrailer;
  return aDef;
}

// Leaving out both limits gives 0 and 0, which stands for no range. A range that starts at 0
// therefore needs a maximum other than 0, as with 0 to 20 for the lactation control date.
TOptionDef Spin(int aTag, const char* aControl, int aPage, int aDefault, const char* aCaption, int aMin = 0,
                int aMax = 0) {
  TOptionDef d;
  d.tag = aTag;
  d.control = aControl;
  d.kind = K::Spin;
  d.page = aPage;
  d.defaultValue = std::to_string(aDefault);
  d.caption = aCaption;
  d.minValue = aMin;
  d.maxValue = aMax;
  return d;
}

// Serves the kinds whose value is plain text: edit, memo, date and currency. aDefault is copied
// without conversion, so the caller must already write it in the form that kind stores.
TOptionDef Text(int aTag, const char* aControl, int aPage, const std::string& aDefault, const char* aCaption,
                K aKind = K::Edit) {
  TOptionDef d;
  d.tag = aTag;
  d.control = aControl;
  d.kind = aKind;
  d.page = aPage;
  d.defaultValue = aDefault;
  d.caption = aCaption;
  return d;
}

// A hidden entry still has a tag, a page and a default, so lookups find it like any other; it
// merely has no caption.
TOptionDef Hidden(int aTag, const char* aControl, int aPage, const std::string& aDefault = {}) {
  TOptionDef d = Text(aTag, aControl, aPage, aDefault, "");
  d.hidden = true;
  return d;
}

TOptionDef Combo(int aTag, const char* aControl, int aPage, std::vector<std::string> aItems,
                 int aDefaultIndex, const char* aCaption) {
  TOptionDef d;
  d.tag = aTag;
  d.control = aControl;
  d.kind = K::Combo;
  d.page = aPage;
  d.items = std::move(aItems);
  // The default is stored as the item's text, not its index: index 1 of cbOrderTauri becomes "Cod
  // Taur Romanesc". Rewording an item therefore changes the stored default too. The text is read
  // from d.items because aItems has just been moved from. The index is not checked, so it must be
  // below the number of items.
  d.defaultValue = d.items[static_cast<size_t>(aDefaultIndex)];
  d.caption = aCaption;
  return d;
}

// Tags must stay unique, since a search by tag stops at the first match. They follow no numeric
// order within a page; the order of the calls is the order of the table.
std::vector<TOptionDef> MakeDefinitions() {
  std::vector<TOptionDef> v;
  // Backups.
  v.push_back(Text(10018, "edBackUpPath", pBackup, "", "Calea back-up Automat(manual) a bazei de date"));
  // The default of 10 days is also the upper limit, so a user can only shorten the interval, down
  // to 1 day.
  v.push_back(Spin(10084, "edNrZileBackup", pBackup, 10,
                   "Interval maxim de efectuare a unei copii de siguranta (in zile)", 1, 10));
  v.push_back(Check(10077, "ckUseBackupFTP", pBackup, false,
                    "Salveaza (recupereaza) copia de siguranta a bazei de date si pe FTP."));
  v.push_back(Text(10078, "edBackupFTPServer", pBackup, "", "Server FTP"));
  // 21 is the standard FTP control port. No range is given, so the table itself sets no limit on
  // the port.
  v.push_back(Spin(10079, "edBackupFTPPort", pBackup, 21, "Port"));
  // The order of the items matters: positions 0, 1 and 2 are the aSecurity values that
  // IOptionsFtpTester::ConnectFTP expects. A new mode belongs at the end.
  v.push_back(Combo(10080, "cbBackupFTPSecurizare", pBackup, {"Standard", "TLS Implicit", "TLS Explicit"}, 0,
                    "Securizare"));
  v.push_back(Text(10081, "edBackupFTPUser", pBackup, "", "Nume Acces"));
  {
    // Text has no parameter for masking, so the entry is held in a local variable and flagged
    // before it is added.
    TOptionDef d = Text(10082, "edBackupFTPPass", pBackup, "", "Parola");
    d.masked = true;
    v.push_back(d);
  }
  v.push_back(Text(10083, "edBackupFTPLocatie", pBackup, "", "Locatie"));
  v.push_back(
      Check(10074, "ckUseFiltrareFTPBackup", pBackup, true, "Foloseste filtrarea la listarea de pe FTP"));
  // Interface.
  v.push_back(Check(10024, "ckIsBoliTratamenteDetaliat", pInterface, true,
                    "Foloseste \"Afectiuni si Tratamente\" in format Avansat (Detaliat)"));
  v.push_back(
      Check(10020, "ckUseStocMaterialSeminal", pInterface, true, "Foloseste Stocuri de Material Seminal"));
  v.push_back(Check(10021, "ckUseFuraje", pInterface, false,
                    "Foloseste Furaje (Stocuri, Retete, Administrare Furajare, etc)"));
  {
    // Hidden, yet on by default: the entry still carries "1" as its value although it is marked as
    // not to be shown.
    TOptionDef d = Check(10046, "ckInactiveOperatori", pInterface, true,
                         "Inactiveaza automat Operatorii autorizati care au depasit 100 zile de la ultimul "
                         "eveniment receptionat");
    d.hidden = true;
    v.push_back(d);
  }
  v.push_back(
      Check(10023, "ckBuletinMontaA5", pInterface, false, "Foloseste Formatul A5 la Raport Buletin Monta"));
  v.push_back(
      Check(10050, "ckShowInfoLibere", pInterface, false, "Foloseste pagina Informatii Libere la Animale"));
  v.push_back(Check(10052, "ckUseStocuriAfectiuniTratamente", pInterface, true,
                    "Foloseste Stocuri la Modulul Afectiuni si Medicamente"));
  v.push_back(Check(10053, "ckUseProprietariDetaliiExtinse", pInterface, false,
                    "Foloseste detalii extinse la proprietari"));
  v.push_back(Check(10076, "ckPermiteOperatoruluiDecizieAdaugareProdus", pInterface, false,
                    "Permite Operatorului sa decida daca introduce produsi la fatare!"));
  v.push_back(Check(10096, "ckShowDetaliiExploatare", pInterface, false,
                    "Foloseste pagina Detalii Exploatare la Animale"));
  {
    // The radio group has no factory because it is the only one. Its items are the digits
    // themselves, so the default "0" reads the same as item text and as index.
    TOptionDef d;
    d.tag = 10009;
    d.control = "rgClasificare";
    d.kind = K::RadioGroup;
    d.page = pInterface;
    d.items = {"0", "1", "2", "3"};
    d.defaultValue = "0";
    d.caption = "Numar de clasificari folosite la Proprietari";
    v.push_back(d);
  }
  v.push_back(Check(10124, "ckIsControlPanelOnStart", pInterface, true,
                    "Afiseaza Panoul de Control la pornirea programului"));
  v.push_back(Check(10126, "ckIsDetaliiExploatareOnAnimal", pInterface, false,
                    "Afiseaza detalii exploatare la adaugare/modificare animal"));
  // Operational.
  v.push_back(Check(10003, "ckCodAnimalLength", pOperational, false, "Atentionare lungime Cod Animal"));
  // The caption is empty because the number completes the check box before it: "Atentionare
  // lungime Cod Animal", 12, "caractere". Keep the two entries next to each other.
  v.push_back(WithTrailer(Spin(10004, "edCodAnimalLength", pOperational, 12, ""), "caractere"));
  v.push_back(Text(10007, "edNoSelection", pOperational, "<fara selectie>",
                   "Denumire pentru recordurile care nu contin inregistrari (si este nevoie de selectie)"));
  // This tag is in the synchronised list, while the breed order in the next entry is not.
  v.push_back(Combo(10008, "cbOrderTauri", pOperational,
                    {"Importanta (descr), Cod Taur Ro", "Cod Taur Romanesc", "Cod Animal",
                     "Importanta (descr), Cod Animal", "Nume Taur"},
                    1, "Tipul de ordonare a Taurilor in listele de selectie"));
  v.push_back(Combo(10025, "cbOrderRase", pOperational,
                    {"Nume Crescator", "Nume Descrescator", "Importanta Crescator", "Importanta Descrescator",
                     "Grupare Crescator", "Grupare Descrescator"},
                    0, "Tipul de ordonare a Raselor in listele de selectie"));
  // The date is given as text like any other default; only the kind passed last makes it a date
  // entry.
  v.push_back(Text(10107, "edDataNastereImplicita", pOperational, "01.01.2000",
                   "Data de nastere implicita pentru animale generice", K::Date));
  v.push_back(Check(10028, "ckIsMonteHarem", pOperational, false, "Foloseste si monte harem"));
  v.push_back(Check(10034, "ckIsPretAchizitieMS", pOperational, false,
                    "Foloseste Pret de Achizitie la Materialul Seminal"));
  // Administrative, part 1.
  v.push_back(
      Spin(10006, "edNrZileAvort", pAdmin1, 210,
           "Termen de zile De la Data Montei la Data Avort pentru care o VITEA este considerata VACA"));
  v.push_back(Spin(10013, "edDaysAvort", pAdmin1, 35,
                   "Termen de zile in care NU SE POATE INSAMANTA de la ultimul Avort"));
  v.push_back(Spin(10012, "edDaysFatare", pAdmin1, 45,
                   "Termen de zile in care NU SE POATE INSAMANTA de la ultima Fatare"));
  v.push_back(Check(10105, "ckIsInsertGreutateFatare", pAdmin1, true,
                    "La fatare introdu automat o greutate a produsului de "));
  // Finishes the sentence begun by the check box above, whose caption ends in a space for this
  // reason: the weight of 35 follows, then "Kg". The check box and the weight are separate options
  // with separate tags.
  v.push_back(WithTrailer(Spin(10106, "edGreutateProdusFatare", pAdmin1, 35, ""), "Kg"));
  // The line break inside the caption is part of the text and splits this long label in two.
  v.push_back(
      Spin(10033, "edDaysVDezv", pAdmin1, 488,
           "Varsta (in zile) de la care o vitea dezvoltare sa apara pe rapoartele \npentru depistarea "
           "caldurilor"));
  // Administrative, part 2.
  v.push_back(Spin(10016, "edDaysNastere", pAdmin2, 284, "Termen de zile previzibil pentru Nastere"));
  // On one count of days, the defaults place drying off at 224 and maternity at 270, which is 60
  // and 14 days before the 284 set for birth. They are independent numbers: changing the term for
  // birth moves neither of the others.
  v.push_back(Spin(10017, "edDaysIntarcare", pAdmin2, 224,
                   "Termen de zile pentru Intarcare la vaci (lasat de la muls)"));
  v.push_back(
      Spin(10015, "edDaysMaternitate", pAdmin2, 270, "Termen de zile pentru Introducere in Maternitate"));
  v.push_back(Spin(10075, "edDaysAnoestrusCalduri", pAdmin2, 30, "Termen de zile pentru Anoestrus Calduri"));
  v.push_back(Spin(10014, "edDaysControlGestatie", pAdmin2, 60,
                   "Termen de zile dupa care se face controlul Gestatiei de la Data Montei"));
  v.push_back(Check(10026, "ckIsRecontrolGestatie", pAdmin2, false,
                    "Foloseste recontrol gestatie la monte si rapoarte (termen in zile)"));
  // Has no caption of its own, as the check box above already names the term in days. The same
  // pairing is used for 10029 with 10032, where the default is 75 days instead of 60.
  v.push_back(Spin(10027, "edDaysRecontrolGestatie", pAdmin2, 60, ""));
  v.push_back(
      Check(10029, "ckIsPrezumareGestatie", pAdmin2, false,
            "Prezumare monte cu valoarea \"G\" dupa depasirea numarului de x zile de la data montei"));
  v.push_back(Spin(10032, "edDaysPrezumareGestatie", pAdmin2, 75, ""));
  v.push_back(Spin(10030, "edDaysIntarcareVitei", pAdmin2, 80,
                   "Termen de zile pentru Intarcare la vitei in dezvoltare"));
  // The default must lie inside the range; 284 fits between 1 and 300. The lower limit keeps the
  // term from being set to 0.
  v.push_back(Spin(10031, "edDaysResetMonta", pAdmin2, 284,
                   "Termen de zile pentru resetarea numarului de monta (pornire de la 1)", 1, 300));
  // Display.
  v.push_back(
      Text(10002, "edFormatMatricol", pDisplay, "#MATRICOL / #CODFERMA",
           "Formatare Identificare Animal (valori posibile #MATRICOL, #CODFERMA, #CODANIMAL, #LOT, #NUME)"));
  // The # words are placeholders kept literally in the stored value; nothing here replaces them.
  // The caption lists those the option accepts, so a placeholder added elsewhere must be added to
  // the caption as well.
  v.push_back(Text(10090, "edFormatRasaUnica", pDisplay, "#DENUMIRE",
                   "Formatare Rasa cand este doar una singura(valori posibile #DENUMIRE, #COD, #SIMBOL, "
                   "#TULPINA)"));
  // The default is the symbol rather than the name used for a single breed, and #DENUMIRE is not
  // among the values offered here.
  v.push_back(Text(10091, "edFormatRasaMultipla", pDisplay, "#SIMBOL",
                   "Formatare Rasa cand sunt mai multe(valori posibile #COD, #SIMBOL, #TULPINA)"));
  v.push_back(Text(10092, "edFormatAfisareTaur", pDisplay, "#MATRICOL (#NUME)",
                   "Formatare Afisare Taur(valori posibile #MATRICOL, #NUME, #CODANIMAL)"));
  v.push_back(Text(10113, "edNoEventMajor", pDisplay, "Animalul nu are nici un eveniment MAJOR!",
                   "Afiseaza acest mesaj pentru lipsa unui eveniment MAJOR"));
  v.push_back(Text(10123, "edNoEventFromMajor", pDisplay,
                   "Animalul nu are nici un eveniment de la ultimul eveniment MAJOR!",
                   "Afiseaza acest mesaj pentru lipsa unui eveniment"));
  // These six hidden entries hold the font of the two messages above, under the header's kFont
  // tags. The numbering differs between the groups: for the first message colour is 10111, size
  // 10112 and style 10110, while for the second they run 10120, 10121, 10122. Their defaults are
  // empty, so a reader has to cope with a missing value.
  v.push_back(Hidden(10111, "edFake1", pDisplay));
  v.push_back(Hidden(10112, "edFake2", pDisplay));
  v.push_back(Hidden(10110, "edFake3", pDisplay));
  v.push_back(Hidden(10120, "edFake11", pDisplay));
  v.push_back(Hidden(10121, "edFake12", pDisplay));
  v.push_back(Hidden(10122, "edFake13", pDisplay));
  // Lactation.
  v.push_back(Combo(10049, "cbIntervalLactatie", pLactation, {"28 zile", "42 zile"}, 0,
                    "Interval utilizat intre controalele de lactatie:"));
  // Index 1 makes the ICAR method with two milkings the default.
  v.push_back(Combo(10071, "cbMetodaCalculLactatie", pLactation,
                    {"Metoda strict matematica", "Metoda ICAR A4/2 (2 mulsori)",
                     "Metoda Alternativa AT (1 mulsoare) DeLorenzo si Wiggans"},
                    1, "Metoda calculare lactatie:"));
  // Keeps the method as a number in text form, whereas the combo above stores the item's wording.
  // "1" is the index of that combo's default, so the two defaults agree; look at both when
  // changing either.
  v.push_back(Hidden(10072, "edFakeMetoda", pLactation, "1"));
  v.push_back(Check(10073, "ckUseDetaliiExtinse", pLactation, false,
                    "Foloseste detalii extinse la Lactatii(Celule Somatice, Uree, Substanta Uscata)"));
  v.push_back(Check(10093, "ckIsValidareProcentGrasime", pLactation, false, "valideaza procent grasime"));
  v.push_back(Check(10094, "ckIsValidareProcentProteine", pLactation, false, "valideaza procent proteine"));
  v.push_back(
      Text(10095, "edControlAutomatLactatie", pLactation, "-", "Completeaza automat Nr Buletin Control cu"));
  // Zero is a valid choice here, meaning the same day, and the range is in force because the
  // maximum is not 0. With the default of 1 the proposed control date is one day back.
  v.push_back(WithTrailer(Spin(10085, "edDataControlLactatieDecrementDay", pLactation, 1,
                               "La adaugarea unui nou control propune data controlului cu ", 0, 20),
                          "zile in urma."));
  // Reports.
  v.push_back(Text(
      10220, "mTextLiberDocumentNotificareHeader", pReports, "Acest exemplar se trimite la: ASOCIATIA...",
      "Text care apare pe rapoartele de tip \"document de notificare\" in partea drepta sus.", K::Memo));
  // The line break belongs to the default value itself, not just to its display, so it is kept in
  // the memo's stored text.
  v.push_back(
      Text(10221, "mTextLiberDocumentNotificareFooter", pReports,
           "Proprietarul certifica corectitudinea datelor inscrise in acest document si se angajeaza \n"
           "sa transmita toate modificarile survenite in septel ulterioare transmiterii prezentei "
           "notificari.",
           "Text care apare pe rapoartele de tip \"document de notificare\" in partea de subsol stanga.",
           K::Memo));
  // Heat interval.
  v.push_back(Spin(10010, "edInterval", pHeat, 21,
                   "Termen de intrare in calduri numarat in zile de la ultimul eveniment (Fatare, Avort)"));
  // Together with the term before it this describes a span of days: 21 plus and minus 2 gives days
  // 19 to 23. The minimum of 1 keeps the span from shrinking to a single day.
  v.push_back(Spin(10011, "edDaysPlusMinus", pHeat, 2,
                   "Interval de urmarit (in zile) in plus si minus de la termenul stabilit", 1, 10));
  // Economic analysis.
  v.push_back(Check(10236, "ckIsValidatePretVanzare", pEconomic, true,
                    "Nu permite adaugarea de documente (de iesire) fara pret de vanzare"));
  v.push_back(Check(10237, "ckIsValidatePretAchizitie", pEconomic, true,
                    "Nu permite adaugarea de documente (de intrare) fara pret de achizitie"));
  // Milk documents.
  v.push_back(
      Check(10235, "ckIsUseDocumenteLapte", pMilkDocs, false, "Foloseste modulul de documente lapte"));
  // The amount is passed as text, since defaultValue is a string for every kind.
  v.push_back(Text(10238, "edPRET_VANZARE_DEFAULT", pMilkDocs, "0", "Pret Vanzare Implicit", K::Currency));
  v.push_back(Check(10239, "ckIsSingleDocumentDL", pMilkDocs, false,
                    "Permite cate un singur document per tip de iesire pe zi"));
  // Synchronisation.
  v.push_back(Check(10200, "ckIsSincronizare", pSync, false,
                    "Acest program foloseste Sincronizarea de Date prin Internet"));
  // The value is in minutes, but ResetSyncronizareTimer takes milliseconds, so the default of 10
  // has to be handed over as 600000. The range allows 5 to 300 minutes.
  v.push_back(WithTrailer(Spin(10204, "edIntervalSincronizare", pSync, 10, "Interval sincronizare", 5, 300),
                          "minute"));
  // Register texts.
  v.push_back(Text(10230, "edCrotaliereInitiala", pRegister, "CI", "Crotaliere Initiala"));
  // The defaults in this group are words meant for output, so they start out equal to their
  // captions. They are separate strings, and changing one does not change the other.
  v.push_back(Text(10231, "edCumparare", pRegister, "Cumparare", "Cumparare"));
  v.push_back(Text(10232, "edSacrificare", pRegister, "Sacrificare", "Sacrificare"));
  v.push_back(Text(10233, "edVanzare", pRegister, "Vanzare", "Vanzare"));
  v.push_back(Text(10234, "edDeces", pRegister, "Deces", "Deces"));
  // Invoices.
  v.push_back(Text(10054, "edFacturaFirma", pInvoice, "", "Nume Firma"));
  v.push_back(Text(10055, "edFacturaRegCom", pInvoice, "", "Nr Reg Com"));
  v.push_back(Text(10056, "edFacturaCUI", pInvoice, "", "CUI"));
  v.push_back(Text(10057, "edFacturaSediu", pInvoice, "", "Sediul"));
  v.push_back(Text(10058, "edFacturaLocalitatea", pInvoice, "", "Localitatea"));
  v.push_back(Text(10059, "edFacturaBanca", pInvoice, "", "Banca"));
  v.push_back(Text(10060, "edFacturaCont", pInvoice, "", "Cont"));
  v.push_back(Text(10061, "edSerieFactura", pInvoice, "", "Serie Factura"));
  // The counter starts at 1 and has no range, so no upper limit is set for it here. The receipt
  // counter below works the same way, independently of this one.
  v.push_back(Spin(10062, "edNumarFactura", pInvoice, 1, "Numar Factura Curent"));
  v.push_back(Text(10063, "edSerieChitanta", pInvoice, "", "Serie Chitanta"));
  v.push_back(Spin(10064, "edNumarChitanta", pInvoice, 1, "Numar Chitanta Curent"));
  v.push_back(Text(10065, "edNumeDelegat", pInvoice, "", "Nume Prenume"));
  v.push_back(Text(10066, "edCNP", pInvoice, "", "CNP"));
  v.push_back(Text(10067, "edSeriaCI", pInvoice, "", "Seria"));
  v.push_back(Text(10068, "edNumarCI", pInvoice, "", "Numar"));
  v.push_back(Text(10069, "edEliberat", pInvoice, "", "Eliberat"));
  v.push_back(Text(10070, "edTransport", pInvoice, "", "Transport"));
  // Other settings.
  v.push_back(Check(10001, "ckDebugMessage", pOther, false, "Arata tot Mesajul de eroare"));
  return v;
}

}  // namespace

const std::vector<TOptionDef>& OptionDefinitions() {
  // Initialisation of a local static runs once, even when several threads make the first call
  // together. The vector is const and never grows afterwards, which is what keeps pointers into it
  // valid.
  static const std::vector<TOptionDef> defs = MakeDefinitions();
  return defs;
}

// Returns null for a tag without an entry. That is a normal outcome and must be tested:
// kFeedingValidated (20000), for instance, is a known tag but has no control in the table.
const TOptionDef* FindOptionByTag(int aTag) {
  const auto& defs = OptionDefinitions();
  const auto it = std::find_if(defs.begin(), defs.end(), [&](const TOptionDef& d) { return d.tag == aTag; });
  return it == defs.end() ? nullptr : &*it;
}

const TOptionDef* FindOptionByControl(std::string_view aControl) {
  const auto& defs = OptionDefinitions();
  const auto it =
      std::find_if(defs.begin(), defs.end(), [&](const TOptionDef& d) { return d.control == aControl; });
  return it == defs.end() ? nullptr : &*it;
}

int OptionSyncFlag(int aTag, std::string_view aSyncList) {
  // The search looks for digits anywhere in the text and does not split it at commas. With the
  // default list 10012 gives 1 and 10001 gives 0, while the closing run 1007220000 gives 1 for
  // both 10072 and 20000. A shorter number such as 100 would match as well, so the test relies on
  // five-digit tags. An empty list gives 0.
  return aSyncList.find(std::to_string(aTag)) != std::string_view::npos ? 1 : 0;
}

}  // namespace bovaris
