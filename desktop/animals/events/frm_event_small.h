// The small event dialogs: abortion, weaning, heat, weighing, the animal's
// own texts and the free note. Each edits one row with a date and at most
// one or two values.
#pragma once

#include "desktop/animals/events/frm_master_event_modify.h"

class QLabel;
class QTabWidget;

namespace bovaris {

class TDBEdit;
class TDBMemo;
class TIB_norvaDateEdit;

// TfrmFemele builds this dialog on the stack for one use. A new abortion is opened with dssInsert
// and an ID of -1, a change with dssEdit and the event's own ID.
class TfrmEventAvort : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmEventAvort(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  void ClearData() override;

  // Null until assigned, so no method may touch the editors before that.
  TIB_norvaDateEdit* deDataAvort = nullptr;
  TDBEdit* edModAvort = nullptr;
};

class TfrmEventIntarcare : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmEventIntarcare(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  void ClearData() override;

  TIB_norvaDateEdit* deDataIntarcare = nullptr;
  QLabel* lLactatieInchisa = nullptr;
  // Held by value, so the query is destroyed together with the dialog.
  TIB_Query qLactatie;
};

class TfrmEventCalduri : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmEventCalduri(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  void ClearData() override;

  TIB_norvaDateEdit* deDataCalduri = nullptr;
};

// OpenDialogFor in frm_femele.cpp has no case for weighing, so the females' window does not lead
// here.
class TfrmEventGreutate : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmEventGreutate(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  void ClearData() override;

  TIB_norvaDateEdit* deDataCantarire = nullptr;
  TDBEdit* edGreutate = nullptr;
};

// The animal's own treatment, remark and other-information texts.
class TfrmEventOtherData : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmEventOtherData(QWidget* aParent = nullptr);
  // ModificaMemoClick opens this dialog with dssInsert and an ID of -1 even when the animal
  // already has texts, so that state does not mean the texts are new.
  void Setup(int aTypeOf, int aID) override;
  // Accepts whatever the three memos hold, empty texts included; this dialog has no date to check.
  bool Validate() override { return true; }
  bool Save() override;
  void ClearData() override;

  QTabWidget* pcTexte = nullptr;
  TDBMemo* mTratamente = nullptr;
  TDBMemo* mObservatii = nullptr;
  TDBMemo* mOtherInfo = nullptr;
};

class TfrmEventInfoLiber : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmEventInfoLiber(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  void ClearData() override;

  TIB_norvaDateEdit* deDataEveniment = nullptr;
  TDBMemo* mInfo = nullptr;
};

}  // namespace bovaris
