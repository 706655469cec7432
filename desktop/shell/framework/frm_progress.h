// The shared progress window: a stay-on-top dialog "Operatie in desfasurare..."
// with the gauge gMain and the labels lMesaj and lOperatie. One instance at a
// time, created by ShowProgress and closed by CloseProgress; TProgressWindow
// offers it to data code as IProgressWindow.
#pragma once

#include <QDialog>
#include <string>

#include "desktop/herd_data/module/shell_services.h"

class QLabel;
class QProgressBar;

namespace bovaris {

class TfrmProgress : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmProgress(QWidget* aParent = nullptr);

  // Advances the gauge by one and lets pending events run (callers must
  // tolerate re-entrant events).
  void StepIt();

  QProgressBar* gMain = nullptr;
  QLabel* lMesaj = nullptr;
  QLabel* lOperatie = nullptr;
};

// The one progress window, or null.
TfrmProgress* frmProgress();
// Creates the window when missing and shows it.
TfrmProgress* ShowProgress();
// Closes the window when present.
void CloseProgress();

class TProgressWindow : public IProgressWindow {
 public:
  void ShowProgress() override;
  void SetOperation(const std::string& aText) override;
  void SetGauge(int aPosition, int aMaximum) override;
  void StepIt() override;
  void CloseProgress() override;
};

}  // namespace bovaris
