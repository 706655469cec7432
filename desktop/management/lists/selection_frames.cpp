/*
 * Provides lookup frames that let a dialog pick a row by name and store its id in a field of the
 * dialog's own dataset. Each frame has a private query for the list: descendants write its SQL in
 * their constructors, and Setup later opens it and binds the combo to both datasets. The chosen id
 * is read from the dialog's row, while names and percentages come from the list's current row.
 * Filtered frames rewrite one line of the SQL and reopen the list when the user types.
 */
#include "desktop/management/lists/selection_frames.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "core/text/core_functions.h"
#include "desktop/management/declarations/management_declarations.h"
#include "desktop/management/declarations/management_messages.h"
#include "desktop/widgets/core_ui_functions.h"

namespace bovaris {

TfrmBovarisSelectMaster::TfrmBovarisSelectMaster(QWidget* aParent) : QWidget(aParent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  labelSELECT = new QLabel(QStringLiteral("Selectie"), this);
  dblcLocal = new TIB_NorvaLookupCombo(this);
  dblcLocal->setObjectName(QStringLiteral("dblcLocal"));
  dblcLocal->setMaxVisibleItems(10);
  l->addWidget(labelSELECT);
  l->addWidget(dblcLocal);
  fqLocal = CreateXDataset(ManagementRemoteDB);
  dsLocal = new TDataSource(fqLocal.get(), this);
}

TfrmBovarisSelectMaster::~TfrmBovarisSelectMaster() {
  // The combo goes first, then the data source, and the query last as a member. Left to the
  // QWidget base, both would be deleted only after the query was gone.
  delete dblcLocal;
  dblcLocal = nullptr;
  delete dsLocal;
}

void TfrmBovarisSelectMaster::Setup(TDataSource* aDataSource, const std::string& aDataField) {
  setAutoFillBackground(true);
  // Opens the list with the SQL from the descendant's constructor, so that text must be complete
  // before Setup.
  InternalRefresh();
  fDataSource = aDataSource;
  fDataField = aDataField;
  dblcLocal->KeyField = "ID";
  dblcLocal->SetDataSource(dsLocal);
  dblcLocal->SetKeySource(aDataSource);
  dblcLocal->SetKeyDataField(aDataField);
  SetupSelection();
}

void TfrmBovarisSelectMaster::InternalRefresh() {
  fqLocal->Close();
  fqLocal->Open();
}

// Reads the id from the dialog's row, not from the list. Gives 0 before Setup, without a dataset
// or when the field is missing, and Validate rejects that.
int TfrmBovarisSelectMaster::ID_SELECTED() const {
  if (!fDataSource || !fDataSource->DataSet()) return 0;
  TField* f = fDataSource->Field(fDataField);
  return f ? f->AsInteger() : 0;
}

TField* TfrmBovarisSelectMaster::ListField(const std::string& aName) const {
  // Null when the list is closed or empty; the accessors built on it then return "" or 0.
  return fqLocal->Active() && !fqLocal->IsEmpty() ? fqLocal->FindField(aName) : nullptr;
}

bool TfrmBovarisSelectMaster::Validate() {
  if (ID_SELECTED() > 0) return true;
  // SELECTED_OBJECT is set by SetupSelection, so the unit frame shows "Selectati unitatea de
  // masura!".
  MgShowWarning(FormatMsg("Selectati %s!", {SELECTED_OBJECT}));
  dblcLocal->setFocus();
  return false;
}

// ----------------------------------------------------------- unit, VAT

TfrmBovarisSelectUM::TfrmBovarisSelectUM(QWidget* aParent) : TfrmBovarisSelectMaster(aParent) {
  labelSELECT->setText(QStringLiteral("Unitate de Masura"));
  qLocal().SQL().Add("SELECT ID, NAME FROM UNITS_OF_MEASURE WHERE EVENT_DELETED IS NULL ORDER BY NAME");
  dblcLocal->SetDisplayField("NAME");
}

std::string TfrmBovarisSelectUM::UM_SELECTED() const {
  TField* f = ListField("NAME");
  return f ? f->AsString() : "";
}

TfrmBovarisSelectVAT::TfrmBovarisSelectVAT(QWidget* aParent) : TfrmBovarisSelectMaster(aParent) {
  labelSELECT->setText(QStringLiteral("Cota TVA"));
  // The default rate sorts first, then the others by percentage.
  qLocal().SQL().Add(
      "SELECT ID, VAT_PERCENT, VAT_LETTER FROM VAT_RATES WHERE EVENT_DELETED IS NULL ORDER BY IS_DEFAULT "
      "DESC, "
      "VAT_PERCENT");
  dblcLocal->SetDisplayField("VAT_PERCENT");
}

double TfrmBovarisSelectVAT::VAT_PERCENT() const {
  TField* f = ListField("VAT_PERCENT");
  // 0 stands for no current row as well as for a rate of zero.
  return f ? f->AsFloat() : 0;
}

std::string TfrmBovarisSelectVAT::VAT_LETTER() const {
  TField* f = ListField("VAT_LETTER");
  return f ? f->AsString() : "";
}

// ------------------------------------------------------------- by filter

TfrmBovarisSelectByFilter::TfrmBovarisSelectByFilter(QWidget* aParent) : TfrmBovarisSelectMaster(aParent) {
  edFilter = new QLineEdit(this);
  edFilter->setObjectName(QStringLiteral("edFilter"));
  edFilter->setToolTip(QStringLiteral("introduceti un filtru si apasati enter sau asteptati un pic"));
  // Position 1 is between the label and the combo. The cast relies on the base constructor having
  // created a QVBoxLayout.
  static_cast<QVBoxLayout*>(FrameLayout())->insertWidget(1, edFilter);
  tFilter = new QTimer(this);
  tFilter->setSingleShot(true);
  tFilter->setInterval(1000);
  connect(tFilter, &QTimer::timeout, this, [this] { ApplyFilter(); });
  edFilter->installEventFilter(this);
  // Each edit restarts the one-second timer: keys at 0, 400 and 900 ms give a single query at
  // about 1900 ms. textEdited reports typing only, so the clear() done on Escape does not start
  // it.
  connect(edFilter, &QLineEdit::textEdited, this, [this] { tFilter->start(); });
}

bool TfrmBovarisSelectByFilter::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == edFilter && aEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(aEvent)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      if (key == Qt::Key_Escape) edFilter->clear();
      // Stops the pending timer so the same filter is not run a second time.
      tFilter->stop();
      ApplyFilter();
      // Keeps Enter and Escape from reaching the dialog, where they could press the default button
      // or close it.
      return true;  // swallowed
    }
  }
  return TfrmBovarisSelectMaster::eventFilter(aWatched, aEvent);
}

TfrmBovarisSelectFurnizor::TfrmBovarisSelectFurnizor(QWidget* aParent) : TfrmBovarisSelectByFilter(aParent) {
  labelSELECT->setText(QStringLiteral("Selectie furnizor (sunt filtrate maxim 100 inregistrari)"));
  TTextLines& sql = qLocal().SQL();
  sql.Add("SELECT FIRST 100 ID, NAME ");
  sql.Add("FROM SUPPLIERS S");
  sql.Add("");
  sql.Add("WHERE EVENT_DELETED IS NULL");
  for (int i = 4; i <= 9; ++i) sql.Add("");
  sql.Add("ORDER BY NAME");
  dblcLocal->SetDisplayField("NAME");
}

std::string TfrmBovarisSelectFurnizor::FURNIZOR_SELECTED() const {
  TField* f = ListField("NAME");
  return f ? f->AsString() : "";
}

void TfrmBovarisSelectFurnizor::ApplyFilter() {
  qLocal().Close();
  SetFilterLikeAnd(&qLocal(), "S.NAME", edFilter->text().toStdString(), 6);
  qLocal().Open();
}

}  // namespace bovaris
