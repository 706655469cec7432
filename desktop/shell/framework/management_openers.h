// How the main window opens the management module's windows: the module
// registers, by window class name, an opener that runs the management set-up
// and shows the window, and (for a few) a plain opener without the set-up.
// The shell only asks whether a type is built and opens it.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace bovaris {

struct TActionDef;

class TManagementOpeners {
 public:
  using TOpen = std::function<void()>;
  void Register(const std::string& aWindowType, TOpen aOpen, TOpen aOpenPlain = {});
  void Unregister(const std::string& aWindowType);
  bool IsBuilt(const std::string& aWindowType) const;
  bool HasPlain(const std::string& aWindowType) const;
  // False when the type has no opener.
  bool Open(const std::string& aWindowType);
  bool OpenPlain(const std::string& aWindowType);

 private:
  std::map<std::string, std::pair<TOpen, TOpen>> fOpeners;
};

TManagementOpeners& ManagementOpeners();

// The main window's view of them: a management action is built when its
// window has an opener; a list action whose window is a management window
// (the desktop's suppliers) opens it through the plain opener.
bool IsManagementActionBuilt(const TActionDef& aAction);
// True when the action was one of these and its window was opened.
bool OpenManagementAction(const TActionDef& aAction);

}  // namespace bovaris
