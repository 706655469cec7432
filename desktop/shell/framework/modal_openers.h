// Modal dialogs by class name. A library registers the opener of each of its
// dialogs here; the main window's modal actions and the windows of other
// libraries open them through this registry, so no library links the one that
// owns the dialog. An action or button is enabled only when its dialog is
// registered.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

class QWidget;

namespace bovaris {

struct TModalOpenArgs {
  int id = -1;        // the row the dialog works on, -1 for none
  int argument = 0;   // the opener's own argument (kind, parent, ...)
  bool edit = false;  // edit state rather than insert
  QWidget* parent = nullptr;
};

class TModalOpeners {
 public:
  // Shows the dialog modally and answers its result (QDialog::Accepted, ...).
  // The opener may write the id it saved back into aArgs.id.
  using TOpener = std::function<int(TModalOpenArgs& aArgs)>;

  void Register(const std::string& aDialogClass, TOpener aOpener);
  void Unregister(const std::string& aDialogClass);
  bool IsBuilt(const std::string& aDialogClass) const;
  // The dialog's result, or nothing when no opener is registered.
  std::optional<int> Open(const std::string& aDialogClass, TModalOpenArgs& aArgs);
  std::optional<int> Open(const std::string& aDialogClass) {
    TModalOpenArgs args;
    return Open(aDialogClass, args);
  }

 private:
  std::map<std::string, TOpener> fOpeners;
};

// The program's modal openers.
TModalOpeners& ModalOpeners();

}  // namespace bovaris
