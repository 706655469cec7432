// The control lists: the controls of one control day for every cow of an
// owner with an open lactation, two milkings a cow (TfrmControlLactatie) or
// one milking at one time (TfrmControlLactatieSingle). The rows are written
// in one transaction, all or nothing, and every lactation that got a control
// is recomputed in it.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"

class QLineEdit;
class QTableWidget;
class QTimeEdit;
class QToolButton;

namespace bovaris {

class TnorvaDateEdit;

inline constexpr const char* kIntroducetiNumarulControlului = "Introduceti numarul controlului!";
inline constexpr const char* kIntroducetiDataControlului = "Introduceti data controlului!";
inline constexpr const char* kIntroducetiOraControlului = "Introduceti ora controlului!";
inline constexpr const char* kRanduriInvalide = "Exista %D randuri invalide ca si valori introduse.";
inline constexpr const char* kContinuati = "Continuati?";

// What the options ask of a row.
struct TControlRowRules {
  bool single = false;  // one "Cantitate" cell instead of "Seara" and "Dimineata"
  bool validareGrasime = false;
  bool validareProteine = false;
};
// The input cells of a row (two milkings: Seara, Dimineata, Grasime,
// Proteine; single: Cantitate, Grasime, Proteine), trimmed by the callers.
// Valid: every cell empty, or milk given with the percents the options ask.
bool IsControlRowValid(const std::vector<std::string>& aCells, const TControlRowRules& aRules);
// Valid and milk given.
bool IsControlRowToWrite(const std::vector<std::string>& aCells, const TControlRowRules& aRules);
// A cell's number: 0 when empty, else read with "." as the decimal point;
// EConvertError when it does not read as a number.
double ControlCellValue(const std::string& aCell);

struct TControlDayRow {
  int idLactatie = -1;
  std::vector<std::string> cells;
};
struct TControlDay {
  std::string nrControl;
  TDateTime data = 0;
  TDateTime ora = 0;  // single milking: the time of day
  int idOperator = 0;
  TControlRowRules rules;
  std::vector<TControlDayRow> rows;
};
// Writes the rows to be written in aTransaction (rolled back first when
// active, then started): one LACTATIEDETAILS row each, the milking of a
// single-milking time by the database's rule (from 12:00 on the evening
// one), then recomputes every lactation that got a control; commits
// retaining. On an error rolls back retaining and raises it. Answers the
// number of controls written.
int SaveControlDay(TIB_Transaction& aTransaction, const TControlDay& aDay);

class TfrmControlLactatie : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmControlLactatie(QWidget* aParent = nullptr) : TfrmControlLactatie(false, aParent) {}
  ~TfrmControlLactatie() override;

  // Today as the control date and one row per cow of the owner with an
  // open lactation, by its order number.
  void Setup(int aIDProprietar);
  bool Validate();
  // False (with a warning) when nothing could be saved.
  bool Save();
  bool IsSingle() const { return fRules.single; }
  // The grid row's input cells, trimmed.
  std::vector<std::string> RowCells(int aRow) const;
  void sbtnSaveClick();

  QLineEdit* edNumarControl = nullptr;
  TnorvaDateEdit* edDataControl = nullptr;
  QTimeEdit* edOraControl = nullptr;
  QTableWidget* sgMain = nullptr;
  QToolButton* sbtnSave = nullptr;
  QToolButton* sbtnCancel = nullptr;
  TIB_Transaction ibtrInsert;
  TIB_Transaction trRead;
  TIB_Query qAnimale;

 protected:
  TfrmControlLactatie(bool aSingle, QWidget* aParent);
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  TControlRowRules fRules;
};

class TfrmControlLactatieSingle : public TfrmControlLactatie {
  Q_OBJECT
 public:
  explicit TfrmControlLactatieSingle(QWidget* aParent = nullptr) : TfrmControlLactatie(true, aParent) {}
};

}  // namespace bovaris
