/*
 * Holds three dialogs around operators and owners. The first lets the user pick the authorized
 * operator in whose name data is entered, and writes the choice into the session. The second edits
 * the single billing row of an owner, as a natural or a legal person, through a local query and
 * transaction. The third changes the logged-in user's password: a logic class without widgets
 * reads, checks and stores the verifier, and the form only collects input and shows the result.
 * The first two need Setup before they are shown, while the password form loads what it needs in
 * its constructor.
 */
#include "desktop/registers/operators/operator_dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/startup/scrambler.h"
#include "desktop/shell/framework/translator.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris {

namespace {

constexpr TTranslatedText kAutentificare{"Autentificare", "Login", "Felhasználónév"};
constexpr TTranslatedText kAnulare{"Anulare", "Cancel", "Megszünteti"};
// The first text, the Romanian one, is empty, and Tr handles that case.
constexpr TTranslatedText kInNumele{"", "Authentication on behalf of the Operator",
                                    "Hitelesítés az Üzemeltető nevében"};
constexpr TTranslatedText kInfo{
    "In acesta fereastra trebuie sa selectati in numele carui operator autorizat veti introduce datele in "
    "sistem.\r\nSelectarea gresita poate duce la inconsistente in sistem evenimentele fiind trecute in "
    "dreptul altor "
    "operatori.",
    "In this window, you must select the authorized operator on whose behalf you will enter the data into "
    "the "
    "system.\r\nThe wrong selection can lead to inconsistencies in the system, events being passed to other "
    "operators.",
    "Ebben az ablakban kell kiválasztani azt a jogosult üzemeltetőt, akinek a nevében beviszi az adatokat a "
    "rendszerbe.\r\nA rossz kiválasztás inkonzisztenciákhoz vezethet a rendszerben, és az eseményeket "
    "átadják más "
    "operátoroknak."};
constexpr TTranslatedText kNuECorectSelectat{"Operatorul nu e corect selectat!",
                                             "The operator is not correctly selected!",
                                             "A kezelő nincs megfelelően kiválasztva!"};
constexpr const char* kOperatorNelocalizat = "Nu sa putut localiza Operatorul in baza de date!";

// Gives a translated text ready for a label, with "\r\n" turned into "\n". A text without Romanian
// wording gives an empty string unless the language is EN or HU: kInNumele is blank in Romanian
// and reads as a heading in English.
QString Tr(const TTranslatedText& aText) {
  // The Romanian text of the heading is empty on purpose.
  if (aText.ro.empty() && CurrentLanguage() != "EN" && CurrentLanguage() != "HU") return {};
  return QString::fromStdString(GetTranslatedText(aText))
      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

// ---- Operator identification --------------------------------------------------------

TfrmAutentificareOperator::TfrmAutentificareOperator(QWidget* aParent) : QDialog(aParent) {
  setObjectName(QStringLiteral("TfrmAutentificareOperator"));
  setWindowTitle(QStringLiteral("Autentificare Operator"));
  // The title bar offers no close button, so the dialog is left through its two buttons or with
  // Escape.
  setWindowFlags((windowFlags() | Qt::WindowMinMaxButtonsHint) & ~Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  lOperatorAutorizat = new QLabel(Tr(kInNumele), this);
  lOperatorAutorizat->setObjectName(QStringLiteral("lOperatorAutorizat"));
  layout->addWidget(lOperatorAutorizat);
  cbOperator = new QComboBox(this);
  cbOperator->setObjectName(QStringLiteral("cbOperator"));
  cbOperator->setEditable(true);
  // Typed text must not become an item of its own, since such an item would carry no operator ID.
  cbOperator->setInsertPolicy(QComboBox::NoInsert);
  layout->addWidget(cbOperator);
  labelInfoMain = new QLabel(Tr(kInfo), this);
  labelInfoMain->setObjectName(QStringLiteral("labelInfoMain"));
  labelInfoMain->setWordWrap(true);
  layout->addWidget(labelInfoMain);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  btnOk = new QPushButton(Tr(kAutentificare), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnAbort = new QPushButton(Tr(kAnulare), this);
  btnAbort->setObjectName(QStringLiteral("btnAbort"));
  buttons->addWidget(btnOk);
  buttons->addWidget(btnAbort);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnAbort, &QPushButton::clicked, this, &QDialog::reject);
  resize(520, 220);
}

// Reads the operators afresh and preselects the one already in the session. The query is closed
// first so that reopening it fetches the current rows, and a transaction is started only when none
// is active.
void TfrmAutentificareOperator::Setup() {
  TIB_Query& q = dmMain->qGetOperatoriAutorizati();
  q.Close();
  if (q.IB_Transaction() && !q.IB_Transaction()->InTransaction()) q.IB_Transaction()->StartTransaction();
  q.Open();
  cbOperator->clear();
  const int current = Session().IDOperatorAUTH();
  int index = -1;
  for (q.First(); !q.Eof(); q.Next()) {
    const int id = q.FieldByName("ID").AsInteger();
    // Each item shows FULLOPERATOR but carries the ID and NUME, in this order. btnOkClick reads
    // them back by position.
    cbOperator->addItem(
        QString::fromStdString(q.FieldByName("FULLOPERATOR").AsString()),
        QStringList{QString::number(id), QString::fromStdString(q.FieldByName("NUME").AsString())});
    if (id == current) index = cbOperator->count() - 1;
  }
  // When the session's operator is not in the list, the index is -1 and the box stays blank, so
  // the user has to choose.
  cbOperator->setCurrentIndex(index);
  if (index < 0) cbOperator->setEditText({});
}

// In an editable box the index can stay on an item while its text is changed. So the choice counts
// only if the visible text still equals the item's: with "Operator A" chosen and then shortened to
// "Operator", data stays empty, the ID becomes 0 and the warning appears.
void TfrmAutentificareOperator::btnOkClick() {
  const int index = cbOperator->currentIndex();
  const QStringList data = index >= 0 && cbOperator->currentText() == cbOperator->itemText(index)
                               ? cbOperator->itemData(index).toStringList()
                               : QStringList();
  const int id = data.isEmpty() ? 0 : data[0].toInt();
  if (id <= 0) {
    ShowWarningMessage(GetTranslatedText(kNuECorectSelectat));
    return;
  }
  const std::string name = data[1].toStdString();
  // ID and name are set in one update, so that the session does not hold one operator's ID with
  // another's name.
  Session().Update([id, name](TSessionValues& v) {
    v.idOperatorAuth = id;
    v.operatorAuth = name;
  });
  accept();
}

// ---- Owner billing details ------------------------------------------------------------

TfrmProprietariDetailsModify::TfrmProprietariDetailsModify(QWidget* aParent)
    : TfrmCustomModifyBovaris(aParent) {
  setObjectName(QStringLiteral("TfrmProprietariDetailsModify"));
  ClientForm()->addRow(new QLabel(QStringLiteral("Detalii Facturare:"), pClient));
  ckIsPF = new QCheckBox(QStringLiteral("Acest client este Persoana Fizica"), pClient);
  ckIsPF->setObjectName(QStringLiteral("ckIsPF"));
  ckIsPF->setChecked(true);
  ClientForm()->addRow(ckIsPF);
  // Builds one group of edits bound to dsLocal, each named "ibed" plus its column, such as
  // "ibedCNP". The group is a widget of its own so that ckIsPFClick can show or hide it as a
  // whole.
  auto panel = [this](const char* aName, std::initializer_list<std::pair<const char*, const char*>> aFields) {
    auto* p = new QWidget(pClient);
    p->setObjectName(QString::fromUtf8(aName));
    auto* form = new QFormLayout(p);
    form->setContentsMargins(0, 0, 0, 0);
    for (const auto& [caption, column] : aFields) {
      auto* edit = new TDBEdit(p);
      edit->setObjectName(QStringLiteral("ibed") + QString::fromUtf8(column));
      edit->SetDataSource(dsLocal);
      edit->SetDataField(column);
      form->addRow(QString::fromUtf8(caption), edit);
    }
    ClientForm()->addRow(p);
    return p;
  };
  pPersoanaFizica =
      panel("pPersoanaFizica", {{"CNP", "CNP"}, {"Serie CI", "SERIECI"}, {"Numar CI", "NUMARCI"}});
  pPersoanaJuridica =
      panel("pPersoanaJuridica",
            {{"Banca", "BANCA"}, {"Registrul Comertului", "REGCOM"}, {"CUI", "CUI"}, {"Cont", "CONT"}});
  // clicked comes from the user's click and not from setChecked, so Setup can set the box without
  // changing the record.
  connect(ckIsPF, &QCheckBox::clicked, this, [this] {
    ckIsPFClick();
    if (qLocal.Active()) {
      // The record must be in an edit or insert state before a field can be set.
      if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) qLocal.Edit();
      qLocal.FieldByName("ISPF").SetAsInteger(ckIsPF->isChecked() ? 1 : 0);
    }
  });
  resize(440, 360);
}

// aID is the owner's ID, not that of the billing row; the row is looked up by IDPROPRIETAR.
// Whatever state was asked for, the query ends in edit or insert, ready for the bound controls.
void TfrmProprietariDetailsModify::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  RestartTransaction(ibtLocal);
  qLocal.SQL().SetText("SELECT * FROM PROPRIETARI_DETAILS WHERE IDPROPRIETAR = :IDPROPRIETAR");
  qLocal.ParamByName("IDPROPRIETAR").SetAsInteger(aID);
  // A new row takes its ID from this generator.
  qLocal.GeneratorLinks().SetText("ID=PROPRIETARI_DETAILS_GEN");
  qLocal.Open();
  if (fInternalState == dssEdit && !qLocal.IsEmpty()) {
    qLocal.Edit();
  } else {
    // An owner without details gets its row here, in either state.
    qLocal.Insert();
    qLocal.FieldByName("IDPROPRIETAR").SetAsInteger(aID);
    // The new row gets its global identifier here, is marked dirty and starts as a natural person,
    // which agrees with the box's initial state.
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    qLocal.FieldByName("ISDIRTY").SetAsInteger(1);
    qLocal.FieldByName("ISPF").SetAsInteger(1);
  }
  ckIsPF->setChecked(qLocal.FieldByName("ISPF").AsInteger() == 1);
  // setChecked does not emit clicked, so the panels have to be switched by hand.
  ckIsPFClick();
}

// Exactly one of the two panels is shown. The fields of the hidden one keep their values.
void TfrmProprietariDetailsModify::ckIsPFClick() {
  pPersoanaFizica->setVisible(ckIsPF->isChecked());
  pPersoanaJuridica->setVisible(!ckIsPF->isChecked());
}

// Answers true once the row is posted and committed. A failure is not reported as false but
// thrown, with the message already masked.
bool TfrmProprietariDetailsModify::Save() {
  try {
    // Text still waiting in a bound edit is moved into the record before it is posted.
    dsLocal->UpdateRecord();
    qLocal.FieldByName("ISPF").SetAsInteger(ckIsPF->isChecked() ? 1 : 0);
    // An inserted row was marked dirty in Setup, so only an edited one needs the mark here. It has
    // to be set before Post.
    if (qLocal.State() == dssEdit) qLocal.FieldByName("ISDIRTY").SetAsInteger(1);
    qLocal.Post();
    fResultID = qLocal.FieldByName("ID").AsInteger();
    // Retaining commits the data but keeps the transaction's context, so the local query can stay
    // open.
    ibtLocal.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    // The personal numbers stay out of the log and the message.
    std::string text = e.what();
    for (const char* column : {"CNP", "SERIECI", "NUMARCI"}) {
      const std::string value = qLocal.Active() ? qLocal.FieldByName(column).AsString() : std::string();
      // The search starts again after each replacement, so repeated values are covered too: "bad
      // AB12, AB12" becomes "bad ***, ***" for the value AB12. An empty value is skipped because
      // find would match it at every turn and the loop would not end.
      for (std::size_t at; !value.empty() && (at = text.find(value)) != std::string::npos;)
        text.replace(at, value.size(), "***");
    }
    if (IMessageBoxes* messages = ShellServices().messages)
      messages->WriteErrorLogFile("Detalii facturare proprietar ID=" + std::to_string(fID) + ": " + text);
    throw std::runtime_error(text);
  }
}

// ---- Password change ------------------------------------------------------------------

std::optional<std::string> TModifyPasswordLogic::LoadStored(int aIDUser) {
  // The transaction is local to this call and only reads, so it ends with a rollback. No value
  // means that the user has no such row, which differs from a row holding an empty string.
  TIB_Transaction tr(&fConnection);
  TIB_Query q;
  q.SetIB_Connection(&fConnection);
  q.SetIB_Transaction(&tr);
  q.SQL().SetText("SELECT VALUE_STRING_2 FROM USERS_OPTIONS WHERE TYPEOF = 5 AND IDUSER = :IDUSER");
  q.ParamByName("IDUSER").SetAsInteger(aIDUser);
  tr.StartTransaction();
  q.Open();
  std::optional<std::string> stored;
  if (!q.Eof()) stored = q.FieldByName("VALUE_STRING_2").AsString();
  q.Close();
  tr.Rollback();
  return stored;
}

std::string TModifyPasswordLogic::Validate(const std::optional<std::string>& aStored, const std::string& aOld,
                                           const std::string& aNew, const std::string& aConfirm) const {
  // The first failed check decides the answer, and an empty answer means that all passed. A
  // missing verifier counts as a wrong old password. sbtnSaveClick compares these texts to choose
  // the field to focus, so a changed wording must be changed there too.
  if (!aStored || !CheckPasswordVerifier(aOld, *aStored)) return "Parola veche nu este corecta!";
  if (aNew.empty()) return "Introduceti noua parola!";
  if (aNew != aConfirm) return "Parola nu se potriveste!";
  return {};
}

// Finds the row with the same condition as LoadStored, then updates it by its ID in the same
// transaction. It does not check the old password, so Validate must come first.
void TModifyPasswordLogic::Save(int aIDUser, const std::string& aNew) {
  TIB_Transaction tr(&fConnection);
  tr.SetIsolation(tiCommitted);
  TIB_Query q;
  q.SetIB_Connection(&fConnection);
  q.SetIB_Transaction(&tr);
  tr.StartTransaction();
  try {
    q.SQL().SetText("SELECT ID FROM USERS_OPTIONS WHERE TYPEOF = 5 AND IDUSER = :IDUSER");
    q.ParamByName("IDUSER").SetAsInteger(aIDUser);
    q.Open();
    // Without a row the update would have nothing to change, so this is raised as an error. The
    // handler below rolls back and passes it on.
    if (q.Eof()) throw std::runtime_error(kOperatorNelocalizat);
    const int id = q.FieldByName("ID").AsInteger();
    q.Close();
    q.SQL().SetText("UPDATE USERS_OPTIONS SET VALUE_STRING_2 = :USERPASS WHERE ID = :ID");
    // What is stored is a verifier made from the new password, not its text.
    q.ParamByName("USERPASS").SetAsString(MakePasswordVerifier(aNew));
    q.ParamByName("ID").SetAsInteger(id);
    q.ExecSQL();
    tr.Commit();
  } catch (...) {
    // The failure may have come after the transaction ended, so its state is asked before rolling
    // back.
    if (tr.InTransaction()) tr.Rollback();
    throw;
  }
}

TfrmModifyPassword::TfrmModifyPassword(QWidget* aParent) : QDialog(aParent) {
  setObjectName(QStringLiteral("TfrmModifyPassword"));
  setWindowTitle(QStringLiteral("Modificare Parola"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  auto masked = [this, form](const char* aName, const char* aCaption) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromUtf8(aName));
    edit->setEchoMode(QLineEdit::Password);
    form->addRow(QString::fromUtf8(aCaption), edit);
    return edit;
  };
  edOldPass = masked("edOldPass", "Parola Veche");
  edField1 = masked("edField1", "Parola Noua");
  edField2 = masked("edField2", "Confirmare Parola");
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* save = new QPushButton(QStringLiteral("Salvare"), this);
  save->setObjectName(QStringLiteral("sbtnSave"));
  auto* cancel = new QPushButton(QStringLiteral("Abandon"), this);
  cancel->setObjectName(QStringLiteral("sbtnCancel"));
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, [this] { sbtnSaveClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(360, 170);
  // Creation reads the stored verifier; a user without a row (an authorized
  // operator is logged in) cannot change it here.
  try {
    // A failure here is shown and the form still opens. fOldPass then stays empty, and Validate
    // refuses whatever is typed as the old password.
    fOldPass = TModifyPasswordLogic(dmMain->dbSource()).LoadStored(Session().IDUSER());
    if (!fOldPass) ShowErrorMessage(kOperatorNelocalizat);
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

// Checks the input against the verifier loaded at creation, then saves. After a warning or an
// error the form stays open with its fields filled, so the user can correct them and try again.
void TfrmModifyPassword::sbtnSaveClick() {
  TModifyPasswordLogic logic(dmMain->dbSource());
  const std::string warning = logic.Validate(fOldPass, edOldPass->text().toStdString(),
                                             edField1->text().toStdString(), edField2->text().toStdString());
  if (!warning.empty()) {
    ShowWarningMessage(warning);
    (warning == "Parola nu se potriveste!"   ? edField2
     : warning == "Introduceti noua parola!" ? edField1
                                             : edOldPass)
        ->setFocus();
    return;
  }
  try {
    logic.Save(Session().IDUSER(), edField1->text().toStdString());
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
    return;
  }
  // The loaded verifier belongs to the replaced password, so it is dropped as soon as the new one
  // is stored.
  fOldPass.reset();
  ShowInfoMessage("Parola modificata cu succes!");
  accept();
}

}  // namespace bovaris
