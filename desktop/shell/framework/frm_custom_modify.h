// Bases of the modal edit dialogs: TfrmCustomModify and
// TfrmCustomModifyBovaris, with the Setup / Save / Cancel / Validate /
// NeedToSave protocol. The dialog edits one row in its own query qLocal on its
// own read-committed transaction ibtLocal (on the main data module's
// connection unless another is given). Save (the button or Enter): nothing
// to post closes with OK; otherwise the pending edit of the focused control is
// written, Validate, then Save; an error of Save shows "Datele NU au fost
// salvate!!!" and the message, undoes what that Save wrote, and keeps the
// dialog open with the values typed.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "core/database/ib_obj_components.h"
#include "desktop/widgets/data_source.h"

class QFormLayout;
class QFrame;
class QLabel;
class QToolButton;

namespace bovaris {

class TNorvaBaseClass;

inline constexpr const char* kDateleNuAuFostSalvate = "Datele NU au fost salvate!!!";

class TfrmCustomModify : public QDialog {
  Q_OBJECT
 public:
  // aConnection: the connection of qLocal and ibtLocal (the main data
  // module's dbSource when null).
  explicit TfrmCustomModify(QWidget* aParent = nullptr, TIB_Connection* aConnection = nullptr);
  ~TfrmCustomModify() override;

  // Stores aID and the state (dssEdit or dssInsert), then ChangeColorByState,
  // SetCaptionByState, SetCaptionByDBType and HideNoRight. Descendants open
  // qLocal for the row and put it in edit or insert state.
  virtual void Setup(int aTypeOf, int aID);
  virtual void SetCaptionByDBType() {}
  // Writes the row; false in the base. May raise.
  virtual bool Save();
  // Rolls ibtLocal back retaining its context; modal result Cancel.
  virtual bool Cancel();
  // Checks the inputs; true in the base.
  virtual bool Validate();
  // qLocal has changes that need posting: an inserted row, or an edited row
  // with a changed field (pending edits of the controls are written first).
  virtual bool NeedToSave();
  virtual void SetEntityData(TNorvaBaseClass* /*aData*/) {}
  virtual bool GetEntityData(TNorvaBaseClass* /*aData*/) { return false; }
  virtual void AfterSelect() {}
  virtual void HideNoRight() {}

  int GetResultID() const { return fResultID; }
  // The form layout of pClient that descendants put their controls in.
  QFormLayout* ClientForm() const { return fClientForm; }

  // The save button's protocol (also run by Enter).
  void sbtnSaveClick();
  // Cancel, then close.
  void sbtnCancelClick();

  TIB_Transaction ibtLocal;
  TIB_Query qLocal;
  // The data source of qLocal that the dialog's data-aware controls use.
  TDataSource* dsLocal = nullptr;

  QFrame* pSave = nullptr;
  QToolButton* sbtnSave = nullptr;
  QToolButton* sbtnCancel = nullptr;
  QFrame* pClient = nullptr;
  QLabel* lSearchStr = nullptr;

  int fInternalState = dssBrowse;
  TNorvaBaseClass* fInternalData = nullptr;
  int fResultID = -1;
  int fID = -1;
  bool fIsKeyDown = true;
  std::string fSearchStr;

 protected:
  // Post, aAfterPost, result ID, commit retaining; an error is logged and
  // raised again (the framework returns to its savepoint with the row still
  // pending).
  bool SavePosted(const std::function<void()>& aAfterPost = {});
  virtual void ChangeColorByState(int /*aState*/) {}
  // "Modificare" for dssEdit, "Adaugare" for dssInsert.
  virtual void SetCaptionByState();
  // Moves the focus off the focused control and back, so its pending edit is
  // written to its field.
  void RefocusActiveControl();
  // Puts the cursor in the first field the user can type in, unless a field
  // already has it.
  void FocusFirstInput();

  void reject() override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  void showEvent(QShowEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;

 private:
  void WatchKeys();
  bool RunSave();
  QFormLayout* fClientForm = nullptr;
  bool fCancelled = false;
};

class TfrmCustomModifyBovaris : public TfrmCustomModify {
  Q_OBJECT
 public:
  using TfrmCustomModify::TfrmCustomModify;
  // TfrmCustomModify::Setup, then SetInterfaceByLanguage.
  void Setup(int aTypeOf, int aID) override;
  // The caption by state and the two buttons in the program language.
  virtual void SetInterfaceByLanguage();
};

}  // namespace bovaris
