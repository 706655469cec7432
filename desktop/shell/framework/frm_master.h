// Bases of the list ("master") windows: TfrmMaster and TfrmMasterBovaris.
// A list window lives inside the main window's multiple-document area, is
// registered in the window registry by its type while it exists, and reloads
// when data code tells the registry that its rows changed (the notice may
// come from any thread; it is handed to the main thread).
#pragma once

#include <QWidget>
#include <memory>
#include <string>

namespace bovaris {

class TfrmMaster : public QWidget {
  Q_OBJECT
 public:
  // aWindowType: the registry key ("TfrmTauri", ...); also the section of the
  // window's stored placement.
  explicit TfrmMaster(std::string aWindowType, QWidget* aParent = nullptr);
  ~TfrmMaster() override;

  const std::string& WindowType() const { return fWindowType; }

  // HideNoRightPages, then SetRezolutie.
  virtual void Setup();
  // Hooks, empty in the base.
  virtual void HideNoRightPages() {}
  virtual void Refresh() {}
  virtual void SetRezolutie() {}

  // Restores / saves the placement of the window (its sub-window inside the
  // host area) under the instance's section named by the window type, or by
  // the section set here.
  bool RestorePlacement();
  void SavePlacement();
  void SetPlacementSection(std::string aSection) { fPlacementSection = std::move(aSection); }
  const std::string& PlacementSection() const { return fPlacementSection.empty() ? fWindowType : fPlacementSection; }

  // The row to locate after a refresh; the reload flag set by other windows.
  int fLocateID = -1;
  bool fIsDirty = false;

 protected:
  // On the main thread after a change notice: sets fIsDirty and reloads.
  virtual void DataChanged();
  void closeEvent(QCloseEvent* aEvent) override;

 private:
  struct TToken;
  std::string fWindowType;
  std::string fPlacementSection;
  std::shared_ptr<TToken> fToken;
  int fRegistration = 0;
};

class TfrmMasterBovaris : public TfrmMaster {
  Q_OBJECT
 public:
  using TfrmMaster::TfrmMaster;
  // TfrmMaster::Setup, then SetInterfaceByLanguage.
  void Setup() override;
  // Translates the captions; empty in the base.
  virtual void SetInterfaceByLanguage() {}
};

}  // namespace bovaris
