// TfrmMasterEventModify: the base of the dialogs that record or change one
// event row of one animal. It shows the animal and its owner, offers
// "Curata ecran" (ClearData) and runs the common opening, validation and
// save steps of the event dialogs. It knows nothing of the windows that open
// it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/text/types.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/shell/framework/frm_custom_modify.h"

class QFrame;
class QLabel;
class QToolButton;

namespace bovaris {

class TNativeDataSet;

class TfrmMasterEventModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  // The herd operation run on an insert, before the post: it reads the row
  // and applies the event's side effects in the transaction.
  using THerdOperation = std::function<void(TIB_Transaction&, TNativeDataSet&, TInsertResultRecord&)>;

  explicit TfrmMasterEventModify(QWidget* aParent = nullptr, TIB_Connection* aConnection = nullptr);
  ~TfrmMasterEventModify() override;
  // Closed with OK: the open windows that show animals reload.
  void done(int aResult) override;

  // Reads the animal (identification, category, owner) on ibtLocal.
  void SetIDAnimal(int aIDAnimal);
  int IDAnimal() const { return fIDAnimal; }
  int TYPEOF_ANIMAL() const { return fTYPEOF_ANIMAL; }
  const std::string& IDGlobalAnimal() const { return fIDGlobalAnimal; }
  int IDProprietar() const { return fIDProprietar; }
  bool IsNewEvent() const { return fIsNewEvent; }
  TDateTime LastDataEvent() const { return fLastDataEvent; }

  // Sets the typed event columns to null; nothing in the base.
  virtual void ClearData() {}
  // Cancels the row, then the framework's cancel.
  bool Cancel() override;

  // Text of what the save changed besides the row, for the opener.
  std::string strResult;

  QFrame* pTop = nullptr;
  QLabel* lAnimal = nullptr;
  QLabel* lProprietar = nullptr;
  QFrame* pMain = nullptr;
  QToolButton* btnClear = nullptr;
  TIB_Query qGetBaseInfo;

 protected:
  // Starts ibtLocal and opens qLocal with aSQL for aID (parameter aKeyParam).
  // Insert: the generator link, a new row filled by FillNewRow; edit: the row
  // put in edit.
  void OpenEventRow(int aTypeOf, int aID, const std::string& aSQL, const std::string& aKeyParam,
                    const std::string& aGeneratorLink);
  // IDANIMAL, the operator (into aOperatorField), the date column = today,
  // ISDIRTY = 1, a new IDGLOBAL, then FillOwnDefaults.
  virtual void FillNewRow();
  virtual void FillOwnDefaults() {}
  // The typed values' restore after a failed insert: the unbound controls.
  virtual void RestoreUnboundControls() {}
  // The event date may not lie after today (an empty date passes). Warns and
  // focuses aEdit when it does.
  bool CheckEventDate(QWidget* aEdit);
  // The last step of every Validate.
  bool CheckDates();

  // An insert with a herd operation: TYPEOF_ANIMAL, the operation, the post,
  // aAfterPost, commit. On an error the transaction is rolled back, a fresh
  // row (new ID and IDGLOBAL) gets the remembered columns back and the error
  // is raised again. aResultBeforePost takes strResult before the post.
  bool SaveInsertWithOperation(const THerdOperation& aOperation, const std::vector<std::string>& aRemembered,
                               const std::function<void()>& aAfterPost = {}, bool aResultBeforePost = false);
  // Writes the error to the error log.
  static void LogError(const std::exception& e);

  int fIDAnimal = 0;
  int fTYPEOF_ANIMAL = 0;
  std::string fIDGlobalAnimal;
  int fIDProprietar = 0;
  bool fIsNewEvent = false;
  TDateTime fLastDataEvent = 0;
  // The event's date column ("" for none) and the column of the operator.
  std::string fDateField;
  std::string fOperatorField = "IDOPERATOR";
  QWidget* fDateEdit = nullptr;
};

}  // namespace bovaris
