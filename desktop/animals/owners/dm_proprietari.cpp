/*
 * Runs the three queries behind the owners' window and ties them to one cursor. The list query
 * decides which owner is current: when it opens or scrolls, its listener calls AfterScroll, which
 * reloads the billing row, lets the form redraw, then writes the owner to the session and
 * announces the change. The list and the initials use the same activity and name conditions, so
 * the letters offered follow the filters of the list. Scroll handling stays idle until fSender is
 * set.
 */
#include "desktop/animals/owners/dm_proprietari.h"
#include "core/database/name_matching.h"

#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/module/window_registry.h"

namespace bovaris {

namespace {
// A null DATASTERGERE marks an active owner. Values other than 1 and 2 add no condition, which is
// how 0 lists both kinds.
std::string ActivityCondition(int aActive) {
  if (aActive == 1) return "AND P.DATASTERGERE IS NULL";
  if (aActive == 2) return "AND P.DATASTERGERE IS NOT NULL";
  return "";
}
bool IsBlank(const std::string& aText) { return aText.find_first_not_of(" \t\r\n") == std::string::npos; }
// The name matches the LIKE pattern of the parameter, both spellings of ș and ț as one.
std::string NameLike(const std::string& aColumn, const std::string& aParam) {
  return "AND " + SqlFoldedUpper(aColumn) + " LIKE " + SqlFoldedUpperParam(aParam) + " ESCAPE '\\'";
}
}  // namespace

TdmProprietari::TdmProprietari(QObject* aParent) : TdmMasterBovaris(aParent) {
  // The queries take their connection from dmMain, which must therefore exist before this object
  // is built.
  for (TIB_Query* q : {&qProprietari, &qGetHeader, &qProprietariDetails}) {
    q->SetIB_Connection(&dmMain->dbSource());
    AddComponent(q);
  }
  qProprietari.AddCalculatedField("TYPE", ftString, 1);
  qProprietari.AddCalculatedField("TYPEVAL", ftInteger);
  qProprietari.AddCalculatedField("STR_ISCHECKRAPORT", ftString, 2);
  qProprietari.OnCalcFields = [](TNativeDataSet& d) {
    d.FieldByName("TYPE").SetAsString("");
    d.FieldByName("TYPEVAL").SetAsInteger(d.FieldByName("DATASTERGERE").IsNull() ? 101 : 102);
    d.FieldByName("STR_ISCHECKRAPORT").SetAsString(d.FieldByName("ISCHECKRAPORT").AsInteger() == 1 ? "Da" : "Nu");
  };
  qProprietariDetails.SQL().SetText("SELECT * FROM PROPRIETARI_DETAILS WHERE IDPROPRIETAR = :IDPROPRIETAR");
  // Opening counts as well as scrolling, so the first row gets its details without a move.
  fListener = qProprietari.AddListener([this](TDataEvent e) {
    if (e == TDataEvent::Scrolled || e == TDataEvent::Opened) AfterScroll();
  });
}

// The listener captures this, so it is removed before the members it works on are destroyed.
TdmProprietari::~TdmProprietari() { qProprietari.RemoveListener(fListener); }

void TdmProprietari::Setup(QWidget* aSender) { TdmMasterBovaris::Setup(aSender); }

void TdmProprietari::OpenRefreshProprietari(int aActive, const std::string& filterString,
                                            const std::string& fullFilterString, int LocateID) {
  qProprietari.Close();
  // The test on P.ID gives WHERE a first term, so each optional condition can start with AND.
  std::vector<std::string> sql = {
      "SELECT P.ID, L.NUME AS LOCALITATE, P.DENUMIRE, CODEXPLOATATIE, ADRESA, TELEFON_1, TELEFON_2, TELEFON_3,",
      "       OTHERINFO, P.IDGLOBAL, DATASTERGERE, C1.DENUMIRE AS CLASIFICARE1, C2.DENUMIRE AS CLASIFICARE2,",
      "       C3.DENUMIRE AS CLASIFICARE3, P.ISCHECKRAPORT",
      "FROM PROPRIETARI P",
      "LEFT JOIN LOCALITATI L ON L.ID = P.IDLOCALITATE",
      "LEFT JOIN CLASIFICARE C1 ON C1.ID = P.IDCLASIFICARE1",
      "LEFT JOIN CLASIFICARE C2 ON C2.ID = P.IDCLASIFICARE2",
      "LEFT JOIN CLASIFICARE C3 ON C3.ID = P.IDCLASIFICARE3",
      "WHERE P.ID IS NOT NULL",
      ActivityCondition(aActive)};
  const bool byLetter = UpperCase(filterString) != "TOTI";
  const bool byText = !IsBlank(fullFilterString);
  if (byLetter) sql.push_back(NameLike("P.DENUMIRE", "FILTERSTRING"));
  if (byText) sql.push_back(NameLike("P.DENUMIRE", "FULLFILTERSTRING"));
  sql.push_back("ORDER BY P.DENUMIRE");
  SetSQLLines(qProprietari, sql);
  // The flags that added the conditions also guard the bindings, so no parameter is set that the
  // SQL lacks. The letter "B" binds "B%" and the typed text "pop" binds "%pop%".
  if (byLetter) qProprietari.ParamByName("FILTERSTRING").SetAsString(EscapeLike(filterString) + "%");
  if (byText) qProprietari.ParamByName("FULLFILTERSTRING").SetAsString("%" + EscapeLike(fullFilterString) + "%");
  qProprietari.Open();
  if (LocateID > 0) qProprietari.Locate("ID", TVariant(LocateID), 0);
}

std::vector<std::string> TdmProprietari::OpenRefreshHeader(int aActive, const std::string& aFilterText) {
  qGetHeader.Close();
  std::vector<std::string> sql = {
      "SELECT DISTINCT(" + SqlFoldedUpper("SUBSTRING(P.DENUMIRE FROM 1 FOR 1)") + ") AS TABVALUE",
      "FROM PROPRIETARI P", "WHERE P.ID IS NOT NULL", ActivityCondition(aActive)};
  const bool byText = !IsBlank(aFilterText);
  if (byText) sql.push_back(NameLike("P.DENUMIRE", "FULLFILTERSTRING"));
  sql.push_back("ORDER BY 1");
  SetSQLLines(qGetHeader, sql);
  if (byText) qGetHeader.ParamByName("FULLFILTERSTRING").SetAsString("%" + EscapeLike(aFilterText) + "%");
  qGetHeader.Open();
  std::vector<std::string> letters;
  // A null name has a null initial, which gives no letter.
  for (; !qGetHeader.Eof(); qGetHeader.Next())
    if (!qGetHeader.FieldByName("TABVALUE").IsNull()) letters.push_back(qGetHeader.FieldByName("TABVALUE").AsString());
  return letters;
}

void TdmProprietari::OpenRefreshDetails() {
  if (!animal_options::IsUseProprietariDetaliiExtinse()) return;
  qProprietariDetails.Close();
  qProprietariDetails.ParamByName("IDPROPRIETAR").SetAsInteger(GetIDProprietar());
  qProprietariDetails.Open();
}

int TdmProprietari::GetIDProprietar() { return GetQueryInteger(qProprietari, "ID"); }

// False also for a closed or empty list, so a caller that needs an inactivated owner must check
// for a row first.
bool TdmProprietari::IsActiv() {
  return qProprietari.Active() && !qProprietari.IsEmpty() && qProprietari.FieldByName("DATASTERGERE").IsNull();
}

bool TdmProprietari::IsGeneric() {
  return qProprietari.Active() && !qProprietari.IsEmpty() &&
         qProprietari.FieldByName("IDGLOBAL").AsString() == kProprietarGenericIDGLOBAL;
}

std::string TdmProprietari::GetStergereCaption() {
  if (!qProprietari.Active()) return "";
  // An open list without rows also gives "Stergere", because IsActiv is false there.
  return IsActiv() ? "Inactivare" : "Stergere";
}

void TdmProprietari::AfterScroll() {
  if (!fSender || fInScroll) return;
  // The flag stops re-entry if the work below moves the cursor again. Details are loaded before
  // the callback because the form reads them in it. A std::exception ends the pass quietly, and
  // the flag is still reset.
  fInScroll = true;
  try {
    OpenRefreshDetails();
    if (OnAfterScroll) OnAfterScroll();
    const int id = GetIDProprietar();
    const std::string name = id > 0 ? qProprietari.FieldByName("DENUMIRE").AsString() : std::string();
    // Without a current owner the name is stored empty, so the previous owner's name does not
    // linger in the session.
    Session().Update([&](TSessionValues& v) {
      v.idProprietar = id;
      v.proprietar = name;
    });
    WindowRegistry().NotifyChanged(kAnimaleOwnerLabelType);
  } catch (const std::exception&) {
  }
  fInScroll = false;
}

}  // namespace bovaris
