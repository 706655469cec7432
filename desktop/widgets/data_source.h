// The link between one buffered dataset and the controls and grids that show
// it: follows the dataset's state (browse, edit, insert) and its row, tells
// the controls with signals, and posts, cancels, commits and rolls back
// retaining through the dataset and its transaction.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

#include "core/database/ib_obj_components.h"
#include "core/database/native_dataset.h"

namespace bovaris {

class TUniversalQuery;

// The colours of a control by the state of its dataset: inserting, editing,
// deleting and browsing. One set for the whole program; the options store
// sets it from its four colour shapes.
struct TDataStateColors {
  QColor insert{0x40, 0x80, 0x80};
  QColor edit{0xC0, 0xDC, 0xC0};
  QColor remove{0xFF, 0x00, 0x00};
  QColor browse{0xFF, 0xFF, 0xFF};
};
const TDataStateColors& DataStateColors();
void SetDataStateColors(const TDataStateColors& colors);
// The colour for a dataset state (browse for any state but edit and insert).
QColor DataStateColor(TDataSetState state);

// The native dataset behind a universal query (null for a remote dataset).
TNativeDataSet* NativeDataSetOf(TUniversalQuery& query);

class TDataSource : public QObject {
  Q_OBJECT
 public:
  explicit TDataSource(QObject* parent = nullptr);
  TDataSource(TNativeDataSet* dataSet, QObject* parent = nullptr);
  ~TDataSource() override;

  TNativeDataSet* DataSet() const { return fDataSet; }
  void SetDataSet(TNativeDataSet* dataSet);

  // The dataset's state (dsInactive when there is none); the IB Objects
  // numbering (browse 3, edit 4, insert 5) by IBState.
  TDataSetState State() const;
  TIB_DatasetState IBState() const;
  bool Editing() const;
  bool Active() const { return fDataSet && fDataSet->Active(); }
  // Typing into a control puts the dataset in edit state (default true).
  bool AutoEdit() const { return fAutoEdit; }
  void SetAutoEdit(bool value) { fAutoEdit = value; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }
  // The dataset can take an edit now (open, not read-only).
  bool CanModify() const;

  // Puts the dataset in edit state when it browses and AutoEdit allows;
  // true when it is editing or inserting afterwards.
  bool EnsureEditing();
  void Edit();
  void Insert();
  void Append();
  // Asks every control to write what it holds into its field, then posts.
  void Post();
  void Cancel();
  void Delete();
  // Writes every control's pending text to its field (no post).
  void UpdateRecord();
  // Posts an edited row, then commits the dataset's transaction retaining
  // its context.
  void CommitRetaining();
  // Cancels an edited row and rolls back retaining; rows posted in the
  // rolled-back work are read again from the database.
  void RollbackRetaining();
  // The transaction the dataset writes in.
  TNativeTransaction* Transaction() const;

  // The field of the dataset by name, or null.
  TField* Field(const std::string& fieldName) const;

 signals:
  void stateChanged(int state);
  // The current row moved, or the dataset opened, closed or was refreshed:
  // controls show the row again.
  void recordChanged();
  // One field of the current row changed (controls of other fields keep what
  // is being typed).
  void fieldChanged();
  // Rows were added, removed or written.
  void dataChanged();
  void opened();
  void closed();
  // Before a post: controls write their pending text into their fields.
  void updateRecordRequested();

 private:
  void Attach();
  void Detach();
  void OnEvent(TDataEvent e);
  TNativeDataSet* fDataSet = nullptr;
  int fListener = 0;
  int fLastState = -1;
  bool fAutoEdit = true;
  bool fReadOnly = false;
};

}  // namespace bovaris
