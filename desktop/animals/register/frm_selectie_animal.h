// TfrmSelectieAnimal: picks one animal of the whole register (every owner,
// inactive animals too) of one category, by a contained text in its code,
// matricol or name; or adds a generic animal and returns it.
#pragma once

#include <QDialog>
#include <string>

#include "core/database/ib_obj_components.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace bovaris {

class TDataSource;
class TDBGrid;

class TfrmSelectieAnimal : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSelectieAnimal(QWidget* aParent = nullptr);
  ~TfrmSelectieAnimal() override;

  // aTypeOf 1 cow, 4 male; a non-blank aIDGLOBAL lists that one animal.
  void Setup(int aTypeOf, const std::string& aIDGLOBAL);
  // False (with the warning) when the text has fewer than 4 characters.
  bool FiltrareClick();
  void SelectieClick();
  void AdaugaGenericClick();
  int SearchColumn() const;
  void SetSearchColumn(int aIndex);

  int fTypeOf = 0;
  int ResultID = 0;
  std::string ResultIDGLOBAL;
  std::string ResultCODANIMAL;

  TIB_Transaction fRead;
  TIB_Query qDetaliiBaza;
  QLineEdit* edSearch = nullptr;
  QRadioButton* rgTypeOfSearch[3] = {};
  QPushButton* btnFiltrare = nullptr;
  QPushButton* btnSelectie = nullptr;
  QPushButton* btnAbandon = nullptr;
  QPushButton* btnAdaugaGeneric = nullptr;
  TDBGrid* ibgMain = nullptr;

 private:
  void OpenWith(const std::vector<std::string>& aConditions, const std::string& aParam, const std::string& aValue);
  void SetupGrid();
  TDataSource* fSource = nullptr;
};

}  // namespace bovaris
