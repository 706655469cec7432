/*
 * Adds a county or a locality on the remote server and then copies the stored row into the local
 * database. Validate checks the fields and asks the server whether the name exists, Save sends the
 * record under a new IDGLOBAL, and CopyRecord reads it back by that key, so Save must come before
 * CopyRecord. The local write is one transaction: it is committed whole or rolled back. A locality
 * also needs its county locally, found through the county's IDGLOBAL. The openers at the end hand
 * the new local ID to the caller.
 */
#include "desktop/registers/nomenclatures/ds_judete_localitati.h"
#include "core/database/name_matching.h"

#include <QAbstractItemView>
#include <QFormLayout>

#include "core/text/core_functions.h"
#include "core/text/types.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/registers/nomenclatures/registers_common.h"
#include "desktop/registers/nomenclatures/simple_nomenclatures.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/modal_openers.h"

namespace bovaris {

namespace {

// The county's IDGLOBAL is joined in because the server's IDJUDET is a server ID; CopyRecord uses
// the global one to find the local county.
constexpr const char* kLocalitateDeLaServer =
    "SELECT L.*, J.IDGLOBAL AS CODGLOBAL_JUDET FROM LOCALITATI L JOIN JUDETE J ON J.ID = L.IDJUDET "
    "WHERE L.IDGLOBAL = :AIDGLOBAL";

// The cut counts QString characters before the conversion to UTF-8, so the result can be longer
// than aCount in bytes.
std::string Left(const QString& aText, int aCount) { return aText.left(aCount).toStdString(); }

// Whether the server has a row of aTable named aName (compared upper-cased
// on the server). The helper binds one parameter, :AIDGLOBAL: here it
// carries the typed name, so the name never enters the statement.
bool ExistaPeServer(IRemoteRecordAccess& aRemote, const std::string& aTable, const QString& aName) {
  // Both sides are folded the same way, so "cluj" finds "Cluj". The name is cut to 100 characters
  // to fit the parameter declared with that length. The table name is joined into the text, so it
  // must come from the code and not from input.
  return aRemote.GetRecordFromServerBySQL_IDGLOBAL("SELECT ID FROM " + aTable + " WHERE " +
                                                       SqlFoldedUpper("NUME") + " = " +
                                                       SqlFoldedUpperParam("AIDGLOBAL", 100),
                                                   Left(aName, 100));
}

// The local row of aTable with that IDGLOBAL, -1 when there is none.
int GetLocalIDByIDGLOBAL(TIB_Transaction& aTransaction, const std::string& aTable,
                         const std::string& aIDGlobal) {
  // The query runs in the caller's transaction, which must already be started.
  TIB_Query q;
  q.SetIB_Connection(aTransaction.IB_Connection());
  q.SetIB_Transaction(&aTransaction);
  q.SQL().SetText("SELECT ID FROM " + aTable + " WHERE IDGLOBAL = :AIDGLOBAL");
  q.ParamByName("AIDGLOBAL").SetAsString(aIDGlobal);
  q.Open();
  const int id = q.Eof() ? -1 : q.FieldByName("ID").AsInteger();
  q.Close();
  return id;
}

// Opens qLocal on aTable with no row, ready for an insert.
void OpenEmpty(TIB_Query& aLocal, const std::string& aTable) {
  // The query is closed before its text is replaced. No row has ID -1, so opening gives the
  // table's columns with no data.
  aLocal.Close();
  aLocal.SQL().SetText("SELECT * FROM " + aTable + " WHERE ID = :AID");
  aLocal.ParamByName("AID").SetAsInteger(-1);
  aLocal.Open();
}

// The server's rows arrive clean: the insert trigger marks a new row dirty,
// an update of a dirty row keeps the flag it writes.
void MarkClean(TIB_Transaction& aTransaction, const std::string& aTable, int aID) {
  // This uses the transaction that inserted the row, since no other one could see it before the
  // commit.
  TIB_Query q;
  q.SetIB_Connection(aTransaction.IB_Connection());
  q.SetIB_Transaction(&aTransaction);
  q.SQL().SetText("UPDATE " + aTable + " SET ISDIRTY = 0 WHERE ID = :AID");
  q.ParamByName("AID").SetAsInteger(aID);
  q.ExecSQL();
}

void StartLocal(TIB_Transaction& aTransaction) {
  // The transaction may already be running: the locality dialog starts it in its constructor to
  // fill the county list.
  if (!aTransaction.InTransaction()) aTransaction.StartTransaction();
}

// Writes the server's row here: aFill inserts the row into aLocal, sets its
// fields and gives its ID; the row is posted, left clean and committed. On an
// error nothing stays and the error goes on.
template <class TFill>
int CopyServerRow(TIB_Query& aLocal, TIB_Transaction& aTransaction, const std::string& aTable, TFill aFill) {
  try {
    StartLocal(aTransaction);
    const int id = aFill();
    aLocal.FieldByName("ISDIRTY").SetAsInteger(0);
    aLocal.Post();
    // The update needs the posted row, and the commit comes after it, so the row is never
    // committed while still marked dirty.
    MarkClean(aTransaction, aTable, id);
    // Retaining keeps the transaction open after the commit, so the dialog's queries can go on
    // using it.
    aTransaction.CommitRetaining();
    return id;
  } catch (const std::exception&) {
    // aFill can fail before its Insert, as with a missing county, and MarkClean can fail after the
    // Post; in both cases there is no pending insert to cancel.
    if (aLocal.State() == dssInsert) aLocal.Cancel();
    RollbackRetainingIfActive(aTransaction);
    throw;
  }
}

// A failing Setup is shown to the user and reported as Rejected. aArgs.id is written only on
// acceptance, so after a cancel the caller keeps its old value.
template <class TDialog>
int OpenDSModify(TModalOpenArgs& aArgs) {
  TDialog dialog(aArgs.parent);
  try {
    dialog.Setup(dssInsert, -1);
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
    return QDialog::Rejected;
  }
  const int result = RunRegisterDialog(dialog);
  if (result == QDialog::Accepted) aArgs.id = dialog.GetResultID();
  return result;
}

}  // namespace

// ---------------------------------------------------------------- county

TfrmDSJudeteModify::TfrmDSJudeteModify(QWidget* aParent, std::unique_ptr<IRemoteRecordAccess> aRemote)
    : TfrmCustomDataSnapModify(aParent, std::move(aRemote)) {
  setObjectName(QString::fromUtf8(kDSJudeteModify));
  fTableName = "JUDETE";
  edName = new QLineEdit(pClient);
  edName->setObjectName(QStringLiteral("edName"));
  edCod = new QLineEdit(pClient);
  edCod->setObjectName(QStringLiteral("edCod"));
  ClientForm()->addRow(QStringLiteral("Judet"), edName);
  ClientForm()->addRow(QStringLiteral("Cod"), edCod);
  resize(400, 190);
}

bool TfrmDSJudeteModify::Validate() {
  // Trimming is only for the test: a name of nothing but spaces counts as empty.
  if (edName->text().trimmed().isEmpty()) {
    ShowWarningMessage("Introduceti numele judetului!");
    edName->setFocus();
    return false;
  }
  if (edCod->text().trimmed().isEmpty()) {
    ShowWarningMessage("Introduceti codul judetului!");
    edCod->setFocus();
    return false;
  }
  // The server is asked last, once both fields are filled, so an incomplete entry costs no remote
  // call. An existing name ends in an exception, unlike the empty fields, which return false.
  if (ExistaPeServer(*workREMOTE, "JUDETE", edName->text()))
    throw eNorvaBusinessException(kJudetExistaPeServer);
  return true;
}

bool TfrmDSJudeteModify::Save() {
  // Each save makes a new identity and keeps it in resultIDGlobal, the only link by which
  // CopyRecord finds the row again.
  resultIDGlobal = GetNewIDGLOBAL();
  return workREMOTE->InsertUpdateData(
      JudetServerRecord(resultIDGlobal, edName->text().toStdString(), edCod->text().toStdString()));
}

bool TfrmDSJudeteModify::CopyRecord() {
  // If the server doesn't give the row back, nothing is written locally and fResultID stays as it
  // was.
  if (!workREMOTE->GetRecordFromServerByTABLE_IDGLOBAL(fTableName, resultIDGlobal)) return false;
  TNativeDataSet& server = workREMOTE->RemoteDataset();
  fResultID = CopyServerRow(qLocal, ibtLocal, fTableName, [&] {
    OpenEmpty(qLocal, fTableName);
    qLocal.Insert();
    // The county keeps the server's ID.
    const int id = server.FieldByName("ID").AsInteger();
    qLocal.FieldByName("ID").SetAsInteger(id);
    qLocal.FieldByName("NUME").SetAsVariant(server.FieldByName("NUME").AsVariant());
    qLocal.FieldByName("COD").SetAsVariant(server.FieldByName("COD").AsVariant());
    qLocal.FieldByName("IDGLOBAL").SetAsString(server.FieldByName("IDGLOBAL").AsString());
    qLocal.FieldByName("REC_VERSION").SetAsVariant(server.FieldByName("REC_VERSION").AsVariant());
    return id;
  });
  return true;
}

// -------------------------------------------------------------- locality

TfrmDSLocalitatiModify::TfrmDSLocalitatiModify(QWidget* aParent, std::unique_ptr<IRemoteRecordAccess> aRemote)
    : TfrmCustomDataSnapModify(aParent, std::move(aRemote)) {
  setObjectName(QString::fromUtf8(kDSLocalitatiModify));
  fTableName = "LOCALITATI";
  if (dmMain) qJudete.SetIB_Connection(&dmMain->dbSource());
  qJudete.SetIB_Transaction(&ibtLocal);
  // FULLNAME reads like "Cluj ( CJ )", cut to 25 characters. Without COALESCE a county with no
  // code would get a NULL text, as joining with NULL gives NULL in SQL.
  qJudete.SQL().SetText(
      "SELECT ID, NUME, COD, IDGLOBAL,"
      " SUBSTRING(NUME || ' ( ' || COALESCE(COD, '') || ' )' FROM 1 FOR 25) AS FULLNAME"
      " FROM JUDETE ORDER BY NUME");
  dsJudete = new TDataSource(&qJudete, this);
  iblcJudet = new TIB_NorvaLookupCombo(pClient);
  iblcJudet->setObjectName(QStringLiteral("iblcJudet"));
  iblcJudet->SetDataSource(dsJudete);
  iblcJudet->SetDisplayField("FULLNAME");
  iblcJudet->KeyField = "ID";
  iblcJudet->SearchStringField = "NUME";
  iblcJudet->SearchLabel = lSearchStr;
  iblcJudet->setMaxVisibleItems(12);
  iblcJudet->view()->setMinimumWidth(335);
  iblcJudet->setMinimumWidth(220);
  edNume = new QLineEdit(pClient);
  edNume->setObjectName(QStringLiteral("edNume"));
  ClientForm()->addRow(QStringLiteral("Judet"), iblcJudet);
  ClientForm()->addRow(QStringLiteral("Localitate"), edNume);
  if (dmMain) {
    StartLocal(ibtLocal);
    qJudete.Open();
    iblcJudet->SetDisplayField("FULLNAME");
  }
  // No county is preselected, so the user has to choose one; Validate takes a negative index as
  // "none chosen".
  iblcJudet->setCurrentIndex(-1);
  resize(420, 190);
}

TfrmDSLocalitatiModify::~TfrmDSLocalitatiModify() {
  // The combo and the data source are deleted by hand because both lead to qJudete. Left to Qt,
  // they would go only with the widget's children, after the query member had been destroyed. Only
  // then is the query closed and the transaction rolled back.
  delete iblcJudet;
  iblcJudet = nullptr;
  delete dsJudete;
  dsJudete = nullptr;
  qJudete.Close();
  RollbackRetainingIfActive(ibtLocal);
}

std::string TfrmDSLocalitatiModify::GetJudetCodGlobal() {
  const int row = iblcJudet->currentIndex();
  if (row < 0 || !qJudete.Active()) return {};
  // Combo rows count from 0 and records from 1, so row 0 is record 1. This holds as long as the
  // combo lists the rows in the query's order.
  if (qJudete.RecNo() != row + 1) qJudete.SetRecNo(row + 1);
  return qJudete.FieldByName("IDGLOBAL").AsString();
}

bool TfrmDSLocalitatiModify::Validate() {
  if (iblcJudet->currentIndex() < 0 || iblcJudet->currentText().isEmpty()) {
    ShowWarningMessage("Selectati Judetul!");
    iblcJudet->setFocus();
    return false;
  }
  if (edNume->text().trimmed().isEmpty()) {
    ShowWarningMessage("Introduceti Localitatea!");
    edNume->setFocus();
    return false;
  }
  if (ExistaPeServer(*workREMOTE, "LOCALITATI", edNume->text()))
    throw eNorvaBusinessException(kLocalitateExistaPeServer);
  return true;
}

bool TfrmDSLocalitatiModify::Save() {
  resultIDGlobal = GetNewIDGLOBAL();
  // The county travels as its IDGLOBAL, since its local ID means nothing on the server.
  return workREMOTE->InsertUpdateData(
      LocalitateServerRecord(resultIDGlobal, GetJudetCodGlobal(), edNume->text().toStdString()));
}

bool TfrmDSLocalitatiModify::CopyRecord() {
  if (!workREMOTE->GetRecordFromServerBySQL_IDGLOBAL(kLocalitateDeLaServer, resultIDGlobal)) return false;
  TNativeDataSet& server = workREMOTE->RemoteDataset();
  fResultID = CopyServerRow(qLocal, ibtLocal, fTableName, [&] {
    // The lookup sits inside the fill function so that it runs in the started transaction, and a
    // missing county rolls back before anything is inserted.
    const int judet =
        GetLocalIDByIDGLOBAL(ibtLocal, "JUDETE", server.FieldByName("CODGLOBAL_JUDET").AsString());
    // A locality without its county here would be a broken row; it comes
    // with the next synchronisation instead.
    if (judet < 1) throw ENorvaError("Judetul localitatii nu exista in baza de date locala!");
    OpenEmpty(qLocal, fTableName);
    // Unlike a county, a locality gets a local ID from the generator. The link must be set before
    // Insert, because the ID is read right after it, ahead of the Post.
    qLocal.GeneratorLinks().SetText("ID=LOCALITATI_GEN");
    qLocal.Insert();
    const int id = qLocal.FieldByName("ID").AsInteger();
    qLocal.FieldByName("IDJUDET").SetAsInteger(judet);
    qLocal.FieldByName("NUME").SetAsVariant(server.FieldByName("NUME").AsVariant());
    qLocal.FieldByName("IDGLOBAL").SetAsString(server.FieldByName("IDGLOBAL").AsString());
    qLocal.FieldByName("REC_VERSION").SetAsVariant(server.FieldByName("REC_VERSION").AsVariant());
    return id;
  });
  return true;
}

// Ties each dialog's name to a function that opens it, so this must run before anything asks for
// them by name. Every call builds a fresh dialog.
void RegisterDSJudeteLocalitati() {
  ModalOpeners().Register(kDSJudeteModify,
                          [](TModalOpenArgs& aArgs) { return OpenDSModify<TfrmDSJudeteModify>(aArgs); });
  ModalOpeners().Register(kDSLocalitatiModify,
                          [](TModalOpenArgs& aArgs) { return OpenDSModify<TfrmDSLocalitatiModify>(aArgs); });
}

}  // namespace bovaris
