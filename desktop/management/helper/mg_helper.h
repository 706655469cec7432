// The one way into the management module's windows, documents and reports:
// every entry first prepares the management data module, its connection and
// the management options (DO_OPTIONS_SETUP), then opens what was asked for.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "desktop/management/edit/hbdb_modify.h"
#include "desktop/management/lists/hbdb_info.h"
#include "desktop/management/lists/hbdb_lists.h"

namespace bovaris {

class TdmHBDB_RaportBase;
class IRaportParams;

// The main window's variables of the management windows (one per window;
// a closed window clears its own).
struct TManagementWindows {
  QPointer<TfrmHBDB_Master> frmHBDB_PRODUSE, frmHBDB_CLIENTI, frmHBDB_FURNIZORI, frmHBDB_VAT, frmHBDB_UM,
      frmHBDB_DOCUMENTS_TYPEOF, frmHBDB_INTRARI_PRODUCTIE, frmHBDB_INTRARI_RECEPTIE_FURNIZORI,
      frmHBDB_INTRARI_SERVICES_NOT_CONSUMED, frmHBDB_IESIRI_CONSUMURI, frmHBDB_PRODUCTS_SUPPLIERS;
};
TManagementWindows& MainManagementWindows();

class TMG_Helper {
 public:
  static void DO_OPTIONS_SETUP();

  // Creates the window into the variable once (Setup, freed when closed),
  // then shows it maximised.
  template <class T>
  static T* ShowHBDB_Window(QPointer<TfrmHBDB_Master>& aWindow) {
    DO_OPTIONS_SETUP();
    if (!aWindow) CreateWindow(aWindow, [] { return new T(); });
    aWindow->showMaximized();
    aWindow->raise();
    aWindow->activateWindow();
    return static_cast<T*>(aWindow.data());
  }
  // The same without the management set-up and without maximising.
  template <class T>
  static T* ShowHBDB_WindowPlain(QPointer<TfrmHBDB_Master>& aWindow) {
    if (!aWindow) CreateWindow(aWindow, [] { return new T(); });
    aWindow->show();
    aWindow->raise();
    return static_cast<T*>(aWindow.data());
  }
  // An info window created once and shown modally each time.
  template <class T>
  static void ShowHBDB_InfoWindow(QPointer<TfrmHBDB_BASE_INFO>& aWindow) {
    DO_OPTIONS_SETUP();
    if (!aWindow) {
      aWindow = new T();
      aWindow->Setup();
    }
    aWindow->exec();
  }

  // A new row through the dialog of the class: its id after OK, else -1.
  template <class T>
  static int AddSomething() {
    return AddSomething([] { return std::unique_ptr<TfrmHBDB_CustomModify>(new T()); });
  }
  static int AddSomething(const std::function<std::unique_ptr<TfrmHBDB_CustomModify>()>& aCreate);

  // A report module of the class run with the parameter (may be null).
  static void ShowHBDB_Raport(const std::function<std::unique_ptr<TdmHBDB_RaportBase>()>& aCreate,
                              std::shared_ptr<IRaportParams> aPARAM);

  // The server's file shown in the PDF view; a warning when it cannot be brought.
  static void ShowPDF(const std::string& aSERVER_FILE_NAME);

  // A consumption exit from a closed receipt (all of it, or what remained):
  // the new exit's id, or 0 when none was made.
  static int AddIesireConsumFromIntrare(int aIDINTRARE, bool isRemainingOnly);

  // Tests look at the PDF view the last ShowPDF opened.
  static QPointer<QWidget> LastPDFView;

 private:
  static void CreateWindow(QPointer<TfrmHBDB_Master>& aWindow, const std::function<TfrmHBDB_Master*()>& aNew);
};

// The PDF view of a local file (always on top, not blocking).
class TfrmHBDB_PDF_VIEW : public TfrmHBDB_BASE_INFO {
  Q_OBJECT
 public:
  explicit TfrmHBDB_PDF_VIEW(QWidget* aParent = nullptr);
  void Navigate(const std::string& aLocalPath);
  QWidget* edgeBrowserMain;
  std::string LocalPath() const { return fPath; }

 private:
  std::string fPath;
};

// The management windows by class name for the main window's actions, and
// the process-wide management data module (made here once).
void RegisterManagementWindows();

}  // namespace bovaris
