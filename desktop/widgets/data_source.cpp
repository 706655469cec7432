/*
 * Passes the events of one buffered dataset on as Qt signals and sends edits, posts and
 * transaction work back to it. SetDataSet drops the old listener, registers a new one and
 * announces the change; from then on OnEvent turns each dataset event into signals and compares
 * the state with fLastState to report moves between states. The dataset is not owned, and Detach
 * calls into it, so it must still exist when the source is destroyed or given another dataset.
 */
#include "desktop/widgets/data_source.h"

#include "core/database/universal_query.h"

namespace bovaris {

namespace {
// A function-local static is built at the first call, so the colours are ready even for code that
// runs during static initialisation.
TDataStateColors& Colors() {
  static TDataStateColors colors;
  return colors;
}
}  // namespace

const TDataStateColors& DataStateColors() { return Colors(); }
void SetDataStateColors(const TDataStateColors& colors) { Colors() = colors; }

QColor DataStateColor(TDataSetState state) {
  switch (state) {
    case dsEdit:
      return Colors().edit;
    case dsInsert:
      return Colors().insert;
    default:
      return Colors().browse;
  }
}

TNativeDataSet* NativeDataSetOf(TUniversalQuery& query) {
  return dynamic_cast<TNativeDataSet*>(query.Driver().GetNativeObject());
}

TDataSource::TDataSource(QObject* parent) : QObject(parent) {}

TDataSource::TDataSource(TNativeDataSet* dataSet, QObject* parent) : QObject(parent) { SetDataSet(dataSet); }

TDataSource::~TDataSource() { Detach(); }

void TDataSource::SetDataSet(TNativeDataSet* dataSet) {
  // Setting the same dataset again sends no signals and registers no second listener.
  if (dataSet == fDataSet) return;
  Detach();
  fDataSet = dataSet;
  Attach();
  // Stored before the signals, so the next event is compared with this dataset's state. A null
  // dataset is announced too, as dsInactive, so controls can clear themselves.
  fLastState = State();
  emit stateChanged(fLastState);
  emit recordChanged();
  emit dataChanged();
}

void TDataSource::Attach() {
  if (!fDataSet) return;
  fListener = fDataSet->AddListener([this](TDataEvent e) { OnEvent(e); });
}

void TDataSource::Detach() {
  if (fDataSet && fListener) fDataSet->RemoveListener(fListener);
  fListener = 0;
  fDataSet = nullptr;
}

void TDataSource::OnEvent(TDataEvent e) {
  // The new state is stored before any signal goes out, because a slot may act on the dataset and
  // bring on another event. stateChanged comes last, after the signals about rows.
  const int state = State();
  const bool stateMoved = state != fLastState;
  fLastState = state;
  switch (e) {
    case TDataEvent::Opened:
      emit opened();
      emit dataChanged();
      emit recordChanged();
      break;
    case TDataEvent::Closed:
      emit closed();
      emit dataChanged();
      emit recordChanged();
      break;
    case TDataEvent::Scrolled:
      emit recordChanged();
      break;
    case TDataEvent::FieldChanged:
      emit fieldChanged();
      break;
    case TDataEvent::StateChanged:
    case TDataEvent::DataChanged:
      emit dataChanged();
      emit recordChanged();
      break;
  }
  if (stateMoved) emit stateChanged(state);
}

TDataSetState TDataSource::State() const { return fDataSet ? fDataSet->State() : dsInactive; }

TIB_DatasetState TDataSource::IBState() const {
  switch (State()) {
    case dsBrowse:
      return dssBrowse;
    case dsEdit:
      return dssEdit;
    case dsInsert:
      return dssInsert;
    case dsInactive:
      return dssInactive;
    default:
      return dssBrowse;
  }
}

bool TDataSource::Editing() const {
  const auto s = State();
  return s == dsEdit || s == dsInsert;
}

bool TDataSource::CanModify() const { return fDataSet && fDataSet->Active() && !fReadOnly; }

bool TDataSource::EnsureEditing() {
  // Tested first: a row already being edited counts even when AutoEdit is off or the source is
  // read-only.
  if (Editing()) return true;
  if (!CanModify() || !fAutoEdit) return false;
  fDataSet->Edit();
  return Editing();
}

void TDataSource::Edit() {
  if (fDataSet) fDataSet->Edit();
}

void TDataSource::Insert() {
  if (fDataSet) fDataSet->Insert();
}

void TDataSource::Append() {
  if (fDataSet) fDataSet->Append();
}

void TDataSource::UpdateRecord() {
  if (Editing()) emit updateRecordRequested();
}

void TDataSource::Post() {
  if (!fDataSet || !Editing()) return;
  // Must come before the dataset's Post, or text still pending in the controls would miss the
  // posted row.
  UpdateRecord();
  fDataSet->Post();
}

void TDataSource::Cancel() {
  if (fDataSet) fDataSet->Cancel();
}

void TDataSource::Delete() {
  if (fDataSet) fDataSet->Delete();
}

TNativeTransaction* TDataSource::Transaction() const {
  if (!fDataSet) return nullptr;
  return fDataSet->UpdateTransaction() ? fDataSet->UpdateTransaction() : fDataSet->Transaction();
}

void TDataSource::CommitRetaining() {
  if (!fDataSet) return;
  // Posting first puts the edited row into the work being committed.
  if (Editing()) Post();
  if (TNativeTransaction* t = Transaction(); t && t->Active()) t->CommitRetaining();
}

void TDataSource::RollbackRetaining() {
  if (!fDataSet) return;
  // The pending edit is dropped even when there is no active transaction to roll back.
  Cancel();
  TNativeTransaction* t = Transaction();
  if (!t || !t->Active()) return;
  t->RollbackRetaining();
  // the buffer may hold rows the rolled-back work wrote
  if (fDataSet->Active()) fDataSet->Refresh();
}

TField* TDataSource::Field(const std::string& fieldName) const {
  if (!fDataSet || !fDataSet->Active()) return nullptr;
  return fDataSet->FindField(fieldName);
}

}  // namespace bovaris
