/*
 * Feeds the animal register with one main list of an owner's animals and a set of detail queries.
 * The constructor sets up the SQL and the calculated columns; OpenRefresh rewrites fixed filter
 * lines of the main query and opens it. A listener on the main list then runs MainAfterScroll,
 * which reloads the base details and, when shown, the advanced page chosen by the window. The
 * detail methods keyed by animal read it through GetID, so the main list has to stand on the
 * wanted row before they are called. The window is notified through optional callbacks.
 */
#include "desktop/animals/register/dm_animale.h"

#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/animals/register/animal_texts.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/framework/message_boxes.h"

namespace bovaris {

namespace {
// Zero-based indexes into the SQL lines set in the constructor: 14, 15 and 17 fall in the run of
// empty lines after the owner condition of qMain, and 4 is the ORDER BY of qGetInfoLibere. Adding
// or removing a line before them shifts the positions, and a filter would then overwrite the wrong
// line.
constexpr int kCategoryLine = 14, kStateLine = 15, kFreeLine = 17, kInfoOrderLine = 4;

std::string S(TNativeDataSet& d, const char* aField) { return d.FieldByName(aField).AsString(); }
int I(TNativeDataSet& d, const char* aField) { return d.FieldByName(aField).AsInteger(); }
double F(TNativeDataSet& d, const char* aField) { return d.FieldByName(aField).AsFloat(); }
// NULL becomes 0, which the callers read as no date.
TDateTime D(TNativeDataSet& d, const char* aField) {
  TField& f = d.FieldByName(aField);
  return f.IsNull() ? 0 : f.AsDateTime();
}


void SetLines(TIB_Query& q, std::initializer_list<const char*> aLines) {
  std::vector<std::string> lines(aLines.begin(), aLines.end());
  SetSQLLines(q, lines);
}
}  // namespace

TdmAnimale::TdmAnimale(QObject* aParent)
    : TdmMasterBovaris(aParent), ibtrDeleteLocal(&dmMain->dbSource()), ibtrUpdateOperatorMonta(&dmMain->dbSource()) {
  for (TIB_Query* q : {&qMain, &qDetaliiBaza, &qGetInfoLibere, &qEventsAfectiuniTratamente, &qEventsAfectiuni,
                       &qEventsTratamente, &qFacturaTratament, &qChangeOperatorMonta, &qGreutati, &qEvents,
                       &qMiscariHarem, &qEventRapel, &qGetTauriAsociati}) {
    q->SetIB_Connection(&dmMain->dbSource());
    AddComponent(q);
  }
  qEvents.SetIB_Transaction(&dmMain->ibtrRead());
  qMiscariHarem.SetIB_Transaction(&dmMain->ibtrRead());
  // The operator change has its own transaction, so it can be committed or undone apart from the
  // shared read transaction.
  qChangeOperatorMonta.SetIB_Transaction(&ibtrUpdateOperatorMonta);

  // The empty entries are slots for the conditions of OpenRefresh. Each condition begins with AND,
  // so a slot left empty keeps the statement valid.
  SetLines(qMain, {"SELECT A.ID", "     , TYPEOF", "     , NUME", "     , COD_ANIMAL", "     , MATRICOL",
                   "     , NUMAR", "     , LOT", "     , DATANASTERII, ISREFORMA", "     , DENUMIRE AS PROPRIETAR",
                   "     , A.DATASTERGERE, A.CAUZA_STERGERE, A.DATASTERGERE_EFECTIVA", "FROM ANIMALE A",
                   "JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR", "WHERE A.ID IS NOT NULL",
                   "AND P.ID = :IDPROPRIETAR", "", "", "", "", "", "", "", "ORDER BY MATRICOL"});
  qMain.AddCalculatedField("FULLCOD", ftString, 30);
  qMain.AddCalculatedField("TYPEOFVAL", ftInteger);
  qMain.OnCalcFields = [](TNativeDataSet& d) { d.FieldByName("FULLCOD").SetAsString(GetFullCodAnimal(d)); };

  // Parents are joined by global identity with LEFT JOIN, so an animal whose mother or father has
  // no row is still returned, with the joined columns NULL. FullMamaText and FullTataText then
  // fall back on the codes kept in the animal's own row.
  qDetaliiBaza.SQL().SetText(
      "SELECT A.ID, MAMA.COD_ANIMAL AS CODANIMALMAMA, MAMA.NUME AS NUME_MAMA, TATA.COD_ANIMAL AS CODANIMALTATA, "
      "TATA.NUME AS NUME_TATA, TATA.MATRICOL AS MATRICOL_TATA, A.TYPEOF, A.IDGLOBAL_MAMA, A.IDGLOBAL_TATA, "
      "A.COD_ANIMAL_MAMA, A.COD_ANIMAL_TATA, A.NUME AS NUME_ANIMAL, A.MATRICOL, A.NUMAR, A.COD_ANIMAL, A.LOT, "
      "A.DATANASTERII, A.DATASTERGERE, A.CAUZA_STERGERE, A.DATA_INTRARE, A.TYPEOF_INTRARE, A.DOCUMENT_INTRARE, "
      "A.CODEXPLOATATIE_INTRARE, A.DATASTERGERE_EFECTIVA, A.TYPEOF_IESIRE, A.DOCUMENT_IESIRE, "
      "A.OBSERVATII_REGISTRU_EXPLOATATIE, P.DENUMIRE AS PROPRIETAR, P.CODEXPLOATATIE, A.TRATAMENTE, A.OBSERVATII, "
      "A.OTHER_INFO, A.RASA_DENUMIRE, A.IS_INTARCAT FROM ANIMALE A JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR "
      "LEFT JOIN ANIMALE MAMA ON MAMA.IDGLOBAL = A.IDGLOBAL_MAMA LEFT JOIN ANIMALE TATA ON TATA.IDGLOBAL = "
      "A.IDGLOBAL_TATA WHERE A.ID = :ID");
  qDetaliiBaza.AddCalculatedField("FULLPROPRIETAR", ftString, 100);
  qDetaliiBaza.AddCalculatedField("STRINGANIMALTYPE", ftString, 30);
  qDetaliiBaza.AddCalculatedField("DATANASTERII_VARSTA", ftString, 26);
  qDetaliiBaza.AddCalculatedField("FULLMAMA", ftString, 62);
  qDetaliiBaza.AddCalculatedField("FULLTATA", ftString, 62);
  qDetaliiBaza.AddCalculatedField("TYPEOF_INTRARE_STRING", ftString, 30);
  qDetaliiBaza.AddCalculatedField("TYPEOF_IESIRE_STRING", ftString, 30);
  qDetaliiBaza.AddCalculatedField("STRING_INTARCAT", ftString, 20);
  qDetaliiBaza.AddCalculatedField("DAYS_EXPLOATATIE", ftInteger);
  qDetaliiBaza.OnCalcFields = [](TNativeDataSet& d) {
    d.FieldByName("FULLPROPRIETAR").SetAsString(S(d, "PROPRIETAR") + " (" + S(d, "CODEXPLOATATIE") + ")");
    d.FieldByName("STRINGANIMALTYPE").SetAsString(GetTypeOfAnimalString(I(d, "TYPEOF")));
    const TDateTime birth = D(d, "DATANASTERII");
    d.FieldByName("DATANASTERII_VARSTA").SetAsString(birth > 0 ? GetDataNasteriiVarstaString(birth) : "");
    d.FieldByName("FULLMAMA").SetAsString(
        FullMamaText(S(d, "IDGLOBAL_MAMA"), S(d, "CODANIMALMAMA"), S(d, "NUME_MAMA"), S(d, "COD_ANIMAL_MAMA")));
    d.FieldByName("FULLTATA").SetAsString(FullTataText(S(d, "IDGLOBAL_TATA"), S(d, "CODANIMALTATA"),
                                                       S(d, "MATRICOL_TATA"), S(d, "NUME_TATA"),
                                                       S(d, "COD_ANIMAL_TATA")));
    d.FieldByName("TYPEOF_INTRARE_STRING").SetAsString(GetTypeOfIntrareIesireString(I(d, "TYPEOF_INTRARE")));
    d.FieldByName("TYPEOF_IESIRE_STRING").SetAsString(GetTypeOfIntrareIesireString(I(d, "TYPEOF_IESIRE")));
    d.FieldByName("STRING_INTARCAT").SetAsString(StringIntarcat(I(d, "IS_INTARCAT")));
    // Counts up to the effective removal date, or up to today while there is none: an entry on day
    // 45000 seen on day 45010 gives 10.
    d.FieldByName("DAYS_EXPLOATATIE")
        .SetAsInteger(WholeDaysBetween(D(d, "DATA_INTRARE"), D(d, "DATASTERGERE_EFECTIVA"), Today()));
  };

  SetLines(qGetInfoLibere, {"SELECT ID, IDANIMAL, DATAEVENIMENT, INFO, IDOPERATOR, ISDIRTY", "", "FROM INFOLIBERE",
                            "WHERE IDANIMAL = :IDANIMAL", "ORDER BY DATAEVENIMENT DESC"});

  qEventsAfectiuniTratamente.SQL().SetText("SELECT * FROM GETEVENTSAFECTIUNITRATAMENTE(:IDANIMAL) GE");
  qEventsAfectiuniTratamente.AddCalculatedField("TYPEOFNEW", ftInteger);
  qEventsAfectiuniTratamente.AddCalculatedField("TYPESTRING", ftString, 20);
  qEventsAfectiuniTratamente.AddCalculatedField("DATAEVENT_STR", ftDate);
  qEventsAfectiuniTratamente.AddCalculatedField("AFECTIUNE_STR", ftString, 150);
  qEventsAfectiuniTratamente.AddCalculatedField("TRATAMENT_STR", ftString, 150);
  qEventsAfectiuniTratamente.AddCalculatedField("VALOARE", ftFloat);
  qEventsAfectiuniTratamente.OnCalcFields = [](TNativeDataSet& d) {
    // The first row of a node carries its kind, affliction and date.
    const bool first = I(d, "ISFIRSTRECORD") == 1;
    d.FieldByName("TYPEOFNEW").SetAsInteger(I(d, "TYPEOF"));
    d.FieldByName("TYPESTRING").SetAsString(first ? AfectiuneTypeString(I(d, "TYPEOF")) : "");
    d.FieldByName("AFECTIUNE_STR").SetAsString(first ? S(d, "AFECTIUNE") : "");
    // A missing date is cleared rather than set, since D would turn NULL into 0 and the column
    // would show a date.
    if (first && !d.FieldByName("DATAEVENT").IsNull())
      d.FieldByName("DATAEVENT_STR").SetAsDateTime(D(d, "DATAEVENT"));
    else
      d.FieldByName("DATAEVENT_STR").Clear();
    const bool none = I(d, "IDAATM") < 1 && I(d, "IDAATD") < 1;
    d.FieldByName("TRATAMENT_STR")
        .SetAsString(none ? "" : TratamentText(F(d, "CANTITATE"), S(d, "UNITATE"), S(d, "MEDICAMENT"),
                                               S(d, "MODADMINISTRARE"), F(d, "PROCENTSOLUTIE"), S(d, "TRATAMENT")));
    d.FieldByName("VALOARE").SetAsFloat(F(d, "CANTITATE") * F(d, "PRETVANZARE"));
  };

  qEventsAfectiuni.SQL().SetText("SELECT * FROM GETAFECTIUNIBYIDANIMAL(:AIDANIMAL)");
  qEventsAfectiuni.AddCalculatedField("INFO_STR", ftString, 50);
  qEventsAfectiuni.OnCalcFields = [](TNativeDataSet& d) {
    // Joins kind and ID with a comma: TYPEOF 21 and IDAA 7 give "21,7". The loop below builds
    // INFO_STR the same way, with a fixed kind and the row's ID.
    d.FieldByName("INFO_STR").SetAsString(std::to_string(I(d, "TYPEOF")) + "," + std::to_string(I(d, "IDAA")));
  };

  // A row may lack the treatment or the medicine, hence the LEFT JOINs; without a medicine UNITATE
  // is NULL, and TratamentText then shows the treatment name.
  qEventsTratamente.SQL().SetText(
      "SELECT AATM.ID, AATM.IDAA, AATM.IDTRATAMENT, AATM.IDMEDICAMENT, T.DENUMIRE AS TRATAMENT_STR, "
      "M.DENUMIRE AS MEDICAMENT, AATM.CANTITATE, "
      "AATM.PRETVANZARE, UM.UNITATE, AATM.MODADMINISTRARE, AATM.PROCENTSOLUTIE, M.ISAFFECTING, M.DAYS_AFFECTING "
      "FROM ANIMALE_AFECTIUNI_TMED AATM LEFT JOIN TRATAMENTE T ON AATM.IDTRATAMENT = T.ID LEFT JOIN MEDICAMENTE M "
      "ON AATM.IDMEDICAMENT = M.ID LEFT JOIN UNITATIMASURA UM ON UM.ID = M.IDUM WHERE AATM.IDAA = :AIDAA");
  qEventRapel.SQL().SetText(
      "SELECT AATM.*, M.DENUMIRE AS MEDICAMENT, M.ISAFFECTING, M.DAYS_AFFECTING, T.DENUMIRE AS TRATAMENT_STR, "
      "UM.UNITATE FROM ANIMALE_AFECTIUNI_TODO AATM LEFT JOIN TRATAMENTE T ON AATM.IDTRATAMENT = T.ID LEFT JOIN "
      "MEDICAMENTE M ON AATM.IDMEDICAMENT = M.ID LEFT JOIN UNITATIMASURA UM ON UM.ID = M.IDUM WHERE AATM.ID = :AID");
  // Both queries share the calculated columns but differ in the kind number and in VALOARE, which
  // is added only for qEventsTratamente.
  for (auto [q, kind, value] : {std::tuple{&qEventsTratamente, 23, true}, std::tuple{&qEventRapel, 26, false}}) {
    q->AddCalculatedField("AFECTIUNE", ftString, 50);
    q->AddCalculatedField("TRATAMENT", ftString, 100);
    q->AddCalculatedField("TYPEOFNEW", ftInteger);
    q->AddCalculatedField("TYPESTRING", ftString, 1);
    q->AddCalculatedField("DATAEVENT", ftDateTime);
    if (value) q->AddCalculatedField("VALOARE", ftFloat);
    q->AddCalculatedField("INFO_STR", ftString, 50);
    q->OnCalcFields = [kind = kind, value = value](TNativeDataSet& d) {
      const bool row = I(d, "ID") >= 1;
      d.FieldByName("TRATAMENT").SetAsString(
          row ? TratamentText(F(d, "CANTITATE"), S(d, "UNITATE"), S(d, "MEDICAMENT"), S(d, "MODADMINISTRARE"),
                              F(d, "PROCENTSOLUTIE"), S(d, "TRATAMENT_STR"))
              : "");
      // Tied to the flag because qEventRapel was given no VALOARE column to write to.
      if (value) d.FieldByName("VALOARE").SetAsFloat(F(d, "CANTITATE") * F(d, "PRETVANZARE"));
      d.FieldByName("INFO_STR").SetAsString(std::to_string(kind) + "," + std::to_string(I(d, "ID")));
    };
  }

  qFacturaTratament.SQL().SetText(
      "SELECT FL.ID, FL.IDFACTURA, FL.IDLINK, FL.TYPEOF, F.ID AS IDFACT, F.DATAEMITERII, F.SERIE, F.NUMAR FROM "
      "FACTURI_LINK FL LEFT JOIN FACTURI F ON F.ID = FL.IDFACTURA WHERE IDLINK = :IDLINK AND TYPEOF = :TYPEOF");
  qChangeOperatorMonta.SQL().SetText("SELECT * FROM MONTE WHERE ID = :ID");
  qGreutati.SQL().SetText(
      "SELECT ID, IDANIMAL, DATA_CANTARIRII, GREUTATE, DAYSELAPSED, DAYSELAPSEDT, SPOR, GREUTATE_OLD FROM CANTARIRI "
      "C WHERE IDANIMAL = :IDANIMAL ORDER BY DATA_CANTARIRII DESC");
  qGreutati.SetKeyFields("ID");

  SetLines(qEvents, {"SELECT * FROM GETEVENTSBYANIMAL(:IDANIMAL, 1, 1, 1, 1, 1, 1)", "ORDER BY DATAEVENT DESC"});
  qEvents.AddCalculatedField("FULLEVENT", ftString, 200);
  qEvents.AddCalculatedField("TYPEOFSTRING", ftString, 15);
  // Copies the row into a plain record so that the text rules stay in animal_texts. The object is
  // captured because fIsMultiOperator is read anew for each calculated row.
  qEvents.OnCalcFields = [this](TNativeDataSet& d) {
    TEventTextRow r;
    r.typeOfEvent = I(d, "TYPEOFEVENT");
    r.taurNume = S(d, "TAUR_NUME");
    r.taurCodAnimal = S(d, "TAUR_COD_ANIMAL");
    r.numarMonta = I(d, "NUMARMONTA");
    r.confirmareGestatie = S(d, "CONFIRMARE_GESTATIE");
    r.operatorNume = S(d, "O_NUME");
    r.operatorCod = S(d, "O_COD");
    r.modAvort = S(d, "MODAVORT");
    r.produs1Sex = S(d, "PRODUS1_SEX");
    r.produs1Matricol = S(d, "PRODUS1_MATRICOL");
    r.produs1CodAnimal = S(d, "PRODUS1_COD_ANIMAL");
    r.isMort1 = I(d, "ISMORT1");
    r.isNeviabil1 = I(d, "ISNEVIABIL1");
    r.produs2Sex = S(d, "PRODUS2_SEX");
    r.produs2Matricol = S(d, "PRODUS2_MATRICOL");
    r.produs2CodAnimal = S(d, "PRODUS2_COD_ANIMAL");
    r.isMort2 = I(d, "ISMORT2");
    r.isNeviabil2 = I(d, "ISNEVIABIL2");
    d.FieldByName("FULLEVENT").SetAsString(FullEventText(r, fIsMultiOperator));
    d.FieldByName("TYPEOFSTRING").SetAsString(EventTypeString(r.typeOfEvent));
  };

  SetLines(qMiscariHarem, {"SELECT * FROM GETMISCARIHAREM(:AIDANIMAL) GMH", "ORDER BY GMH.DATA_INCEPUT"});
  qMiscariHarem.AddCalculatedField("FULL_TAUR", ftString, 100);
  qMiscariHarem.AddCalculatedField("DAYSINTERVAL", ftInteger);
  qMiscariHarem.OnCalcFields = [](TNativeDataSet& d) {
    d.FieldByName("FULL_TAUR").SetAsString(GetFullCodTaur(d, "TAUR_MATRICOL", "TAUR_NUME", "TAUR_COD_ANIMAL"));
    d.FieldByName("DAYSINTERVAL").SetAsInteger(WholeDaysBetween(D(d, "DATA_INCEPUT"), D(d, "DATA_SFARSIT"), Today()));
  };

  qGetTauriAsociati.SQL().SetText("SELECT * FROM GETTAURIASOCIATIBYANIMAL(:AIDANIMAL)");

  // The order matches the ancestor records from index 1 on in OpenRefreshPedigreeDetails, so
  // reordering the names here would put captions under the wrong labels.
  static const char* kNames[14] = {"lPedigreeM",   "lPedigreeT",   "lPedigreeMM",  "lPedigreeMT",  "lPedigreeTM",
                                   "lPedigreeTT",  "lPedigreeMMM", "lPedigreeMMT", "lPedigreeMTM", "lPedigreeMTT",
                                   "lPedigreeTMM", "lPedigreeTMT", "lPedigreeTTM", "lPedigreeTTT"};
  for (int i = 0; i < 14; ++i) fPedigree[static_cast<std::size_t>(i)].name = kNames[i];

  // Opened counts too: a reopened list stands on a new row, and the details of the earlier one
  // would otherwise remain. The handle is kept for the destructor.
  fMainListener = qMain.AddListener([this](TDataEvent e) {
    if (e == TDataEvent::Scrolled || e == TDataEvent::Opened) MainAfterScroll();
  });
  fAfectiuniListener = qEventsAfectiuniTratamente.AddListener([this](TDataEvent e) {
    if ((e == TDataEvent::Scrolled || e == TDataEvent::Opened) && fSender && OnAfectiuniScroll) OnAfectiuniScroll();
  });
}

// The listeners capture this object, so they are removed before the member queries are destroyed;
// an event raised during their teardown would otherwise call into a half-destroyed object.
TdmAnimale::~TdmAnimale() {
  qMain.RemoveListener(fMainListener);
  qEventsAfectiuniTratamente.RemoveListener(fAfectiuniListener);
}

// The order is the window's callback, the base details, then the advanced page if shown. An
// exception ends the remaining steps but does not reach the list, so the move to the row is not
// broken off by a failed detail query.
void TdmAnimale::MainAfterScroll() {
  try {
    if (OnAfterScroll) OnAfterScroll();
    OpenRefreshDetaliiBaza();
    if (IsShowEvents && IsShowEvents()) SetupDetaliiAvansate(ActiveDetaliiAvansate ? ActiveDetaliiAvansate() : 0);
  } catch (const std::exception&) {
  }
}

// Closes the list before changing its SQL, then opens it for the session's owner. For example,
// TypeOfAnimal 3 with IsActiv 1 adds "AND A.TYPEOF = 3" and "AND A.DATASTERGERE IS NULL". Values
// outside the handled ranges leave the line of the earlier call in place.
void TdmAnimale::OpenRefresh(TAnimaleFilter workFilter, bool /*ForceOpen*/, int LocateID) {
  qMain.Close();
  if (workFilter.TypeOfAnimal == 0)
    qMain.SQL().Set(kCategoryLine, "");
  else if (workFilter.TypeOfAnimal >= 1 && workFilter.TypeOfAnimal <= 5)
    qMain.SQL().Set(kCategoryLine, "AND A.TYPEOF = " + std::to_string(workFilter.TypeOfAnimal));
  if (workFilter.IsActiv == 0)
    qMain.SQL().Set(kStateLine, "");
  else if (workFilter.IsActiv == 1)
    qMain.SQL().Set(kStateLine, "AND A.DATASTERGERE IS NULL");
  else if (workFilter.IsActiv == 2)
    qMain.SQL().Set(kStateLine, "AND A.DATASTERGERE IS NOT NULL");
  qMain.SQL().Set(kFreeLine, "");
  qMain.ParamByName("IDPROPRIETAR").SetAsInteger(Session().IDProprietar());
  qMain.Open();
  // The open has already run the listener for the row the list starts on; this moves to the wanted
  // animal. With LocateID 0 or less the list stays where it opened.
  if (LocateID > 0) qMain.Locate("ID", TVariant(LocateID), 0);
}

void TdmAnimale::CloseFilter() { qMain.Close(); }

// Looks only in the rows of the open filter, and a closed list counts as not found. The message
// asks the user to widen the filter, because the animal may exist outside it.
bool TdmAnimale::SearchByField(const std::string& aValue) {
  if (qMain.Active() && qMain.Locate("MATRICOL", TVariant(aValue), 0)) return true;
  ShowInfoMessage(
      "Cautarea nu a avut succes in filtrul existent!\r\nVa rugam sa extindeti filtrul si sa incercati din nou.");
  return false;
}

// Closing first drops the rows of the animal shown before, so the query runs again with the new
// parameter.
void TdmAnimale::ReopenFor(TIB_Query& aQuery, const std::string& aParam, int aValue) {
  aQuery.Close();
  aQuery.ParamByName(aParam).SetAsInteger(aValue);
  aQuery.Open();
}

void TdmAnimale::OpenRefreshDetaliiBaza() { ReopenFor(qDetaliiBaza, "ID", GetID()); }

void TdmAnimale::OpenRefreshEvents() {
  // Read before the reopen, because the calculated event texts use it as the rows load; a changed
  // option therefore takes effect at the next refresh of the events.
  fIsMultiOperator = animal_options::IsMultiOperator();
  ReopenFor(qEvents, "IDANIMAL", GetID());
}

void TdmAnimale::OpenRefreshAfectiuni(int, int) { ReopenFor(qEventsAfectiuniTratamente, "IDANIMAL", GetID()); }

void TdmAnimale::OpenRefreshFacturaByLink(int aIDAAT, int& aIDFactura) {
  qFacturaTratament.Close();
  qFacturaTratament.ParamByName("IDLINK").SetAsInteger(aIDAAT);
  qFacturaTratament.ParamByName("TYPEOF").SetAsInteger(1);
  qFacturaTratament.Open();
  // The ID comes from the link row, not from the joined invoice; with no link of type 1 the result
  // is 0.
  aIDFactura = qFacturaTratament.IsEmpty() ? 0 : qFacturaTratament.FieldByName("IDFACTURA").AsInteger();
}

void TdmAnimale::OpenRefreshGreutati(int aID) {
  ReopenFor(qGreutati, "IDANIMAL", GetID());
  if (aID > 0) qGreutati.Locate("ID", TVariant(aID), 0);
}

void TdmAnimale::OpenRefreshInfoLibere(int aTypeOfOrdonare, int aLocateID) {
  qGetInfoLibere.Close();
  // 0 is newest first and 1 oldest first, with ID deciding between equal dates; 2 and 3 sort by
  // date alone, so the order within a date is left open. Another value keeps the current order.
  if (aTypeOfOrdonare == 0)
    qGetInfoLibere.SQL().Set(kInfoOrderLine, "ORDER BY DATAEVENIMENT DESC, ID DESC");
  else if (aTypeOfOrdonare == 1)
    qGetInfoLibere.SQL().Set(kInfoOrderLine, "ORDER BY DATAEVENIMENT ASC, ID ASC");
  else if (aTypeOfOrdonare == 2 || aTypeOfOrdonare == 3)
    qGetInfoLibere.SQL().Set(kInfoOrderLine, "ORDER BY DATAEVENIMENT DESC");
  ReopenFor(qGetInfoLibere, "IDANIMAL", GetID());
  if (aLocateID > 0) qGetInfoLibere.Locate("ID", TVariant(aLocateID), 0);
}

void TdmAnimale::OpenRefreshMiscariHarem() { ReopenFor(qMiscariHarem, "AIDANIMAL", GetID()); }

void TdmAnimale::OpenRefreshTauriAsociati() { ReopenFor(qGetTauriAsociati, "AIDANIMAL", GetID()); }

void TdmAnimale::OpenRefreshPedigreeDetails() {
  std::array<TAnimalRecord, 15> r;
  // Every record starts cleared, so an ancestor that is not found leaves an empty record for its
  // label and for the lookups that build on it.
  for (TAnimalRecord& a : r) ClearAnimalRecord(a);
  TIB_Transaction& read = dmMain->ibtrRead();
  const int id = GetID();
  if (id > 0) DmLookups().GetAnimalByParam(read, 1, r[0], std::to_string(id));
  r[0].PrefixPedigree = "ANIMAL";
  // r: 0 animal, 1 M, 2 T, 3 MM, 4 MT, 5 TM, 6 TT, 7 MMM, 8 MMT, 9 MTM, 10 MTT, 11 TMM, 12 TMT, 13 TTM, 14 TTT.
  GetParintiAnimal(DmLookups(), read, r[0], r[1], r[2]);
  // Must follow the call above, which fills r[1] and r[2]; each step looks up the parents of
  // records found by an earlier one.
  GetParintiAnimal(DmLookups(), read, r[1], r[3], r[4]);
  GetParintiAnimal(DmLookups(), read, r[2], r[5], r[6]);
  // Places the last generation in pairs: p = 3 fills 7 and 8, p = 4 fills 9 and 10, p = 5 fills 11
  // and 12, p = 6 fills 13 and 14.
  for (int p = 3; p <= 6; ++p)
    GetParintiAnimal(DmLookups(), read, r[static_cast<std::size_t>(p)], r[static_cast<std::size_t>(7 + 2 * (p - 3))],
                     r[static_cast<std::size_t>(8 + 2 * (p - 3))]);
  // The animal itself in r[0] has no label, so label i takes record i + 1. An ancestor without a
  // positive ID gets tag 0.
  for (std::size_t i = 0; i < 14; ++i) {
    fPedigree[i].caption = GetPedigreeAnimalString(true, r[i + 1], false, false);
    fPedigree[i].tag = r[i + 1].ID > 0 ? r[i + 1].ID : 0;
  }
  if (OnPedigree) OnPedigree();
}

// Returns a pointer into fPedigree, so it lives as long as the data module and a later refresh
// changes its content in place. An unknown name gives null.
const TPedigreeLabel* TdmAnimale::PedigreeLabel(const std::string& aName) const {
  for (const TPedigreeLabel& l : fPedigree)
    if (l.name == aName) return &l;
  return nullptr;
}

// The pages are 0 events, 1 pedigree and 2 harem movements; another number loads nothing.
void TdmAnimale::SetupDetaliiAvansate(int mTypeOfDetalii) {
  if (mTypeOfDetalii == 0) OpenRefreshEvents();
  if (mTypeOfDetalii == 1) OpenRefreshPedigreeDetails();
  if (mTypeOfDetalii == 2) OpenRefreshMiscariHarem();
}

// Hides the value column. An existing VALOARE entry is rewritten and a new one is added only when
// none was found, so repeated calls do not pile up entries.
void TdmAnimale::SetAfectiuneFieldsVisible() {
  TTextLines& v = qEventsAfectiuniTratamente.FieldsVisible();
  bool found = false;
  for (int i = 0; i < v.Count(); ++i)
    if (v[i].rfind("VALOARE", 0) == 0) {
      v.Set(i, "VALOARE=FALSE");
      found = true;
    }
  if (!found) v.Add("VALOARE=FALSE");
}

int TdmAnimale::GetID() { return GetQueryInteger(qMain, "ID"); }
int TdmAnimale::GetTypeOf() { return GetQueryInteger(qMain, "TYPEOF"); }
std::string TdmAnimale::GetCOD_ANIMAL() {
  return qMain.Active() && !qMain.IsEmpty() ? qMain.FieldByName("COD_ANIMAL").AsString() : "";
}
// A closed or empty list gives false, so false alone does not prove that the animal is inactive.
bool TdmAnimale::IsActiv() {
  return qMain.Active() && !qMain.IsEmpty() && qMain.FieldByName("DATASTERGERE").IsNull();
}
bool TdmAnimale::IsReforma() {
  return qMain.Active() && !qMain.IsEmpty() && qMain.FieldByName("ISREFORMA").AsInteger() == 1;
}
// An active animal is offered inactivation, an inactive one deletion. An open but empty list also
// gives "Stergere".
std::string TdmAnimale::GetStergereCaption() {
  if (!qMain.Active()) return "";
  return IsActiv() ? "Inactivare" : "Stergere";
}
// This getter and those below read the current row of their own detail query, so the matching
// OpenRefresh method has to run first.
int TdmAnimale::GetIDEvent() { return GetQueryInteger(qEvents, "IDEVENT"); }
int TdmAnimale::GetEventTypeOf() { return GetQueryInteger(qEvents, "TYPEOFEVENT"); }
int TdmAnimale::GetIDGreutate() { return GetQueryInteger(qGreutati, "ID"); }
int TdmAnimale::GetIDInfoLiber() { return GetQueryInteger(qGetInfoLibere, "ID"); }
int TdmAnimale::GetIDMiscareLotHarem() { return GetQueryInteger(qMiscariHarem, "ID"); }
int TdmAnimale::GetIDAA() { return GetQueryInteger(qEventsAfectiuniTratamente, "IDAA"); }
int TdmAnimale::GetIDAATD() { return GetQueryInteger(qEventsAfectiuniTratamente, "IDAATD"); }
int TdmAnimale::GetIDAATM() { return GetQueryInteger(qEventsAfectiuniTratamente, "IDAATM"); }
int TdmAnimale::GetISFIRSTRECORD() { return GetQueryInteger(qEventsAfectiuniTratamente, "ISFIRSTRECORD"); }

}  // namespace bovaris
