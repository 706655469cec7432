// Bases of the list windows' data modules: TdmMaster keeps its owning window;
// TdmMasterBovaris also translates and hides the audit columns
// (INSERT_TIMESTAMP, UPDATE_TIMESTAMP) of its queries in every grid.
#pragma once

#include <QObject>
#include <vector>

class QWidget;

namespace bovaris {

class TNorvaBaseClass;

class TdmMaster : public QObject {
  Q_OBJECT
 public:
  explicit TdmMaster(QObject* aParent = nullptr) : QObject(aParent) {}

  // Keeps the owning window in fSender.
  virtual void Setup(QWidget* aSender);

  // The module's components (queries, transactions), in creation order; the
  // module does not own them.
  void AddComponent(TNorvaBaseClass* aComponent) { fComponents.push_back(aComponent); }
  const std::vector<TNorvaBaseClass*>& Components() const { return fComponents; }

  QWidget* fSender = nullptr;

 private:
  std::vector<TNorvaBaseClass*> fComponents;
};

class TdmMasterBovaris : public TdmMaster {
  Q_OBJECT
 public:
  using TdmMaster::TdmMaster;
  // TdmMaster::Setup, SetInterfaceByLanguage, HideTimestampFields.
  void Setup(QWidget* aSender) override;
  // Empty in the base.
  virtual void SetInterfaceByLanguage() {}
  // Every component whose class is exactly the IB Objects query (descendants
  // excluded) gets "INSERT_TIMESTAMP=FALSE" and "UPDATE_TIMESTAMP=FALSE" in
  // its visible-fields list, unless it already has an entry for the column.
  void HideTimestampFields();
};

}  // namespace bovaris
