// The lactation dialog (one lactation of a cow) and the milk-control dialog
// (one control of a lactation), both event dialogs of one animal, and the
// opening context of a control.
#pragma once

#include <string>
#include <vector>

#include "desktop/animals/events/frm_master_event_modify.h"

class QComboBox;
class QFrame;
class QLabel;
class QShowEvent;
class QTimeEdit;

namespace bovaris {

class TDBEdit;
class TIB_norvaDateEdit;

inline constexpr const char* kIntroducetiDataInceput = "Introduceti Data de Inceput a Lactatiei!";
inline constexpr const char* kIntroducetiNrLactatie = "Introduceti Numarul Lactatiei!";
inline constexpr const char* kIntroducetiNrControl = "Introduceti Numarul Controlului!";
inline constexpr const char* kIntroducetiDataControl = "Introduceti Data Controlului!";
inline constexpr const char* kDataControlMinim =
    "Data Controlului trebuie sa fie mai mare cu cel putin 5 zile de la data de inceput a lactatiei [%S]!";
inline constexpr const char* kIntroducetiSeara = "Introduceti Cantitatea de lapte Seara!";
inline constexpr const char* kIntroducetiDimineata = "Introduceti Cantitatea de lapte Dimineata!";
inline constexpr const char* kOSinguraMulsoare = "Introduceti o singura mulsoare!";
inline constexpr const char* kIntroducetiGrasime = "Introduceti procent Grasime!";
inline constexpr const char* kIntroducetiProteine = "Introduceti procent Proteine!";

// The milking of a single-milking control at that hour, by the database's
// rule: before 12:00 the morning one, from 12:00 on the evening one.
inline bool IsMulsoareSeara(int aHour) { return aHour >= 12; }

// A lactation option's stored text (its default when the options hold none).
std::string LactatieOption(int aTag);
bool LactatieOptionBool(int aTag);

// What the control dialog needs of its lactation: the cow and, when the
// lactation is the cow's open one, its start (else 0: no 5-day rule).
struct TControlContext {
  int idAnimal = -1;
  TDateTime dataInceput = 0;
};
TControlContext GetControlContext(int aIDLactatie);

class TfrmEventLactatie : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmEventLactatie(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  void ClearData() override;
  void SetInterfaceByLanguage() override;

  // The chosen event: its date goes into "Data Inceput".
  void cbEvenimentChange(int aIndex);

  TDBEdit* edNrLactatie = nullptr;
  TDBEdit* edOrdonare = nullptr;
  TIB_norvaDateEdit* deDataInceput = nullptr;
  TIB_norvaDateEdit* deDataSfarsit = nullptr;
  QComboBox* cbEveniment = nullptr;
  // The cow's calvings (13) and abortions (11) after a no-selection row.
  TIB_Query qEveniment;

  struct TEveniment {
    int idEvent = -1;
    int typeOf = 0;
    TDateTime data = 0;
  };
  std::vector<TEveniment> evenimente;

 protected:
  void FillOwnDefaults() override;

 private:
  void OpenEveniment();
  void SetMasterEvent();
  bool fFilling = false;
};

class TfrmEventLactatieModify : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmEventLactatieModify(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  void ClearData() override;
  void SetInterfaceByLanguage() override;

  // Leaving "Ora": the milking of that time is the one typed, the other is 0.
  void edOraExit();

  // Set by the opener before Setup.
  int fIDLactatie = -1;
  TDateTime dataInceput = 0;

  TIB_norvaDateEdit* deDataControl = nullptr;
  TDBEdit* edNrControl = nullptr;
  QLabel* lOra = nullptr;
  QTimeEdit* edOra = nullptr;
  TDBEdit* edSeara = nullptr;
  TDBEdit* edDimineata = nullptr;
  TDBEdit* edGrasime = nullptr;
  TDBEdit* edProteine = nullptr;
  QFrame* pDetaliiExtinse = nullptr;
  TDBEdit* edCeluleSomatice = nullptr;
  TDBEdit* edUree = nullptr;
  TDBEdit* edSubstantaUscata = nullptr;
  TDBEdit* edCodProba = nullptr;

 protected:
  void FillNewRow() override;
  void showEvent(QShowEvent* aEvent) override;

 private:
  void SetMulsoare(bool aSeara, bool aClearOther);
  // The milk text as the user typed it ("0.00" stays "0.00" once the field
  // holds 0 and shows "0"); the shown text when not typed since.
  QString MilkText(const TDBEdit* aEdit) const;
  bool fSingleMilking = false;
  QString fSearaTyped;
  QString fDimineataTyped;
  bool fSearaIsTyped = false;
  bool fDimineataIsTyped = false;
};

}  // namespace bovaris
