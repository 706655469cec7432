/*
 * Lets the user pick an operator for a mating and provides the function that stores the choice.
 * The dialog itself writes nothing: Setup fills the list, ModificaClick puts the chosen ID into
 * resultID and accepts, and the caller passes that ID to ChangeOperatorMonta. Setup has to be
 * called before the dialog is shown, because the constructor leaves the list empty.
 */
#include "desktop/animals/events/frm_operator_monta.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/animals/animals_common.h"
#include "desktop/herd_data/module/dm_components.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/translator.h"

namespace bovaris {

void ChangeOperatorMonta(TIB_Transaction& aTransaction, int aIDMonta, int aIDOperator) {
  if (!aTransaction.InTransaction()) aTransaction.StartTransaction();
  try {
    auto q = CreateQuery(aTransaction);
    q->SQL().SetText("UPDATE MONTE SET IDOPERATOR = :IDOPERATOR, ISDIRTY = 1 WHERE ID = :ID");
    q->ParamByName("IDOPERATOR").SetAsInteger(aIDOperator);
    q->ParamByName("ID").SetAsInteger(aIDMonta);
    q->ExecSQL();
    // The commit covers everything pending in aTransaction, not just this update, and the rollback
    // below does the same, so callers should not have unrelated work open in it.
    aTransaction.CommitRetaining();
  } catch (const std::exception&) {
    RollbackRetainingIfActive(aTransaction);
    throw;
  }
}

TfrmAutentificareOperatorChangeMonta::TfrmAutentificareOperatorChangeMonta(QWidget* aParent) : QDialog(aParent) {
  setObjectName(QStringLiteral("frmAutentificareOperatorChangeMonta"));
  setWindowTitle(QStringLiteral("Schimbare Operator Monta"));
  auto* v = new QVBoxLayout(this);
  lCaption = new QLabel(QStringLiteral("Schimbare Monta catre urmatorul Operator:"), this);
  v->addWidget(lCaption);
  cbOperator = new QComboBox(this);
  cbOperator->setMinimumWidth(260);
  v->addWidget(cbOperator);
  auto* h = new QHBoxLayout();
  h->addStretch(1);
  btnModifica = new QPushButton(QStringLiteral("Modifica"), this);
  btnRenunta = new QPushButton(QStringLiteral("Anulare"), this);
  h->addWidget(btnModifica);
  h->addWidget(btnRenunta);
  v->addLayout(h);
  connect(btnModifica, &QPushButton::clicked, this, [this] { ModificaClick(); });
  connect(btnRenunta, &QPushButton::clicked, this, [this] { reject(); });
  // The texts of the program language.
  TranslateComponent(btnRenunta, txtAnulare);
  // The captions set above stay in place for any language other than EN and HU.
  const std::string language = CurrentLanguage();
  if (language == "EN")
    lCaption->setText(QStringLiteral("Change Mount to the next Operator:"));
  else if (language == "HU")
    lCaption->setText(QStringLiteral("Szerelés cseréje a következő kezelőre:"));
}

void TfrmAutentificareOperatorChangeMonta::Setup() {
  cbOperator->clear();
  cbOperator->addItem(QString::fromStdString(animal_options::NoSelectionString()), 0);
  TIB_Query& q = dmMain->Components().qGetOperatoriAutorizati();
  // Closing before opening makes the query run again, so the list is read anew at each Setup.
  q.Close();
  q.Open();
  for (q.First(); !q.Eof(); q.Next())
    cbOperator->addItem(QString::fromStdString(q.FieldByName("FULLOPERATOR").AsString()),
                        q.FieldByName("ID").AsInteger());
  const int index = cbOperator->findData(Session().IDOperatorAUTH());
  // findData gives -1 when the logged-in operator is not in the list; the no-choice entry at index
  // 0 is then selected.
  cbOperator->setCurrentIndex(index >= 0 ? index : 0);
}

void TfrmAutentificareOperatorChangeMonta::ModificaClick() {
  const int id = cbOperator->currentData().toInt();
  // The no-choice entry carries 0 and an empty list also converts to 0, so both are refused and
  // the dialog stays open.
  if (id <= 0) {
    ShowWarningMessage("Operatorul nu e corect selectat!");
    return;
  }
  // Set before accept, so the ID is ready when the caller sees the dialog close.
  resultID = id;
  accept();
}

}  // namespace bovaris
