// The report catalogue: its buttons and descriptions as data, and the window.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desktop/shell/framework/frm_master.h"
#include "desktop/shell/framework/report_start.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace bovaris {

struct TCatalogueButton {
  std::string page;     // tab sheet
  std::string code;     // "A1"
  std::string name;     // "imgbtnDCFI"
  std::string caption;
  TReportDispatch dispatch = TReportDispatch::New;
  int index = 0;        // 0: the top-lactation selection; -1: "Nefinalizat inca..."
  std::string info;     // information button
  bool hidden = false;
};
struct TCatalogueInfo {
  std::string name;
  std::vector<std::string> lines;
};

// The four pages: names and captions.
const std::vector<std::pair<std::string, std::string>>& CataloguePages();
const std::vector<TCatalogueButton>& CatalogueButtons();
// The description of an information button; nothing for the ones that do nothing.
const TCatalogueInfo* CatalogueInfo(const std::string& aInfoButton);
// The B10 caption by the detailed afflictions option.
std::string TratamenteCaption(bool aDetaliat);

class TfrmRapoarte : public TfrmMasterBovaris {
  Q_OBJECT
 public:
  // aTopLactatii opens the top-lactation selection (modal).
  explicit TfrmRapoarte(std::function<void()> aTopLactatii = nullptr, QWidget* aParent = nullptr);
  void Setup() override;
  void Refresh() override;
  // A click on an information button.
  void ShowInfo(const std::string& aInfoButton);
  QPushButton* Button(const std::string& aName) const;
  QToolButton* InfoButton(const std::string& aName) const;
  QTabWidget* pcMain = nullptr;
  QLabel* lRaportName = nullptr;
  QPlainTextEdit* mDescriere = nullptr;

 private:
  void Start(const TCatalogueButton& aButton);
  std::function<void()> fTopLactatii;
  std::map<std::string, QPushButton*> fButtons;
  std::map<std::string, QToolButton*> fInfos;
};

}  // namespace bovaris
