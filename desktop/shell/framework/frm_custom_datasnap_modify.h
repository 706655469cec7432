// Base of the edit dialogs whose record belongs to the farm's main server:
// the descendant writes the record there (Save), then brings it into the
// local database (CopyRecord). The dialog owns its remote access object
// (workREMOTE), connected by Setup and disconnected when the dialog goes.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "core/database/ib_obj_components.h"
#include "desktop/cloud_sync/remote_record_access.h"
#include "desktop/widgets/data_source.h"

class QFormLayout;
class QFrame;
class QLabel;
class QToolButton;

namespace bovaris {

inline constexpr const char* kDoarConectatLaServer =
    "Aceasta operatie poate fi efectuata doar conectat la serverul principal";
inline constexpr const char* kSalvataPeServerDarNuLocal =
    "Inregistrarea a fost salvata pe Server dar nu a putut fi adusa local!";

class TfrmCustomDataSnapModify : public QDialog {
  Q_OBJECT
 public:
  // aRemote: the remote access object; when null one is made by the installed
  // factory for this workstation with its cached administrator token.
  explicit TfrmCustomDataSnapModify(QWidget* aParent = nullptr, std::unique_ptr<IRemoteRecordAccess> aRemote = nullptr);
  ~TfrmCustomDataSnapModify() override;

  // Stores aID and the state, colours, captions and texts, then connects to
  // the remote database (its error reaches the caller). Descendants call it
  // first, then load their record.
  virtual void Setup(int aTypeOf, int aID);
  // Writes the record on the server and sets resultIDGlobal; false in the base.
  virtual bool Save();
  virtual bool Validate();
  // Reads the saved record back from the server into the local database.
  virtual bool CopyRecord();
  // The caption by state and the two buttons in the program language.
  virtual void SetInterfaceByLanguage();
  // Modal result Cancel.
  virtual bool Cancel();

  int GetResultID() const { return fResultID; }
  QFormLayout* ClientForm() const { return fClientForm; }

  // Validate, Save, CopyRecord; see the .cpp for what each outcome does.
  void sbtnSaveClick();
  void sbtnCancelClick();

  TIB_Transaction ibtLocal;
  TIB_Query qLocal;
  TDataSource* dsLocal = nullptr;

  QFrame* pSave = nullptr;
  QToolButton* sbtnSave = nullptr;
  QToolButton* sbtnCancel = nullptr;
  QFrame* pClient = nullptr;
  QLabel* lSearchStr = nullptr;
  QLabel* lNotice = nullptr;

  int fInternalState = dssBrowse;
  int fID = -1;
  int fResultID = -1;
  bool fIsKeyDown = true;
  std::string fTableName;
  std::string resultIDGlobal;
  std::unique_ptr<IRemoteRecordAccess> workREMOTE;

 protected:
  virtual void ChangeColorByState(int /*aState*/) {}
  virtual void SetCaptionByState();
  void keyPressEvent(QKeyEvent* aEvent) override;

 private:
  QFormLayout* fClientForm = nullptr;
};

}  // namespace bovaris
