// The cards of the control panel: one per owner marked for the report (its
// active animals by category and the events due in a date window) and one per
// feed administration (product, stock, today's need and feeding, and three
// buttons the control panel acts on).
#pragma once

#include <QFrame>
#include <functional>
#include <string>

#include "core/text/types.h"

class QLabel;
class QPushButton;

namespace bovaris {

class TIB_Transaction;

// What a feed card shows for the need of one day.
struct TFurajNeed {
  double quantity = 0;           // animals x ration weight
  double necesarProductie = -1;  // quantity still to produce; 0 when the stock covers the day
  int necesarRatii = -1;         // rations to produce
  std::string labelRatii = "Nu sunt necesare noi transformari";
  std::string labelProductie = "-";
};

// The need of a day: a negative stock must be mended first; with animals the
// quantity not covered by the stock, rounded to 3 decimals (halves to even),
// and the rations for it (RoundByUnit); without animals nothing.
TFurajNeed ComputeFurajNeed(int aAnimals, double aUnitWeight, double aStock);

// Card size (width x height).
inline constexpr int kControlPanelCardWidth = 280;
inline constexpr int kControlPanelCardHeight = 380;

// A card's frame: its labels and inner panels pass clicks on as the card's own.
class TControlPanelCard : public QFrame {
  Q_OBJECT
 public:
  explicit TControlPanelCard(QWidget* aParent);

  TIB_Transaction* fReadTransaction = nullptr;
  std::function<void(TControlPanelCard*)> OnClick, OnDblClick;

 protected:
  QLabel* AddLabel(QWidget* aPanel, int aHeight, bool aBold = false, int aPointSize = 10);
  QWidget* AddPanel(int aHeight, bool aTop);
  // False when the card has no read transaction or its connection is closed.
  bool CanRead() const;
  bool eventFilter(QObject* aObject, QEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
  void Finish();

  int fLabels = 0, fPanels = 0, fButtons = 0;
};

class TProprietarPanel : public TControlPanelCard {
  Q_OBJECT
 public:
  explicit TProprietarPanel(QWidget* aParent);

  // Fills the card from the database.
  void SetupInfo();
  void SetupThreadInfo();

  int fIDPROPRIETAR = -1;
  TDateTime fDATA_BEGIN = 0, fDATA_END = 0;
  bool fIsMonte = false, fIsControlGestatie = false, fIsMaternitate = false, fIsIntarcareVaca = false,
       fIsShowOnlyInterval = false, fIsFatari = false, fIsIntarcareVitel = false, fIsRapeluri = false,
       fIsExcludeReforma = false, fIsShowIntarcari_VG = false;

  QLabel *fLabelNAME, *fLabelCODEXPLOATATIE, *fLabelHEADER_INFO, *fLabelVACI, *fLabelVGESTATIE,
      *fLabelVDEZVOLTARE, *fLabelMASCULI;
  QLabel *fLabelEVENT_HEADER, *fLabelEVENT_MONTE, *fLabelEVENT_CG, *fLabelEVENT_INTR_M,
      *fLabelEVENT_INTARCARE, *fLabelEVENT_FATARE, *fLabelEVENT_INTARCARE_V, *flabelRAPELURI,
      *fLabelEVENT_TOTAL;
  QPushButton* fButtonRaport;
  std::function<void(TProprietarPanel*)> fButtonRaportClick;
};

class TFurajPanel : public TControlPanelCard {
  Q_OBJECT
 public:
  explicit TFurajPanel(QWidget* aParent);

  void SetupInfo();
  void SetupThreadInfo();
  // The quantity fed in one day.
  double GetQTY_FURAJARE() const { return fAF_LOT_ANIMALE_COUNT * fUNIT_WEIGHT; }

  int fIDADMINISTRARE_FURAJE = -1, fIDPRODUS = -1, fIDRETETA = -1;
  double fUNIT_WEIGHT = 0, fSTOCK = 0;
  int fAF_IDLINK = -1, fAF_TYPEOF_LINK = -1;
  std::string fAF_LOT_NAME;
  int fAF_LOT_TYPEOF = -1, fAF_LOT_ANIMALE_COUNT = 0;
  int fNECESAR_RATII = -1;
  double fNECESAR_PRODUCTIE = 0;

  QLabel *fLabelNAME, *fLabelADMINISTRARE, *fLabelFURAJARE_EFECTIVA, *fLabelSTOCK, *fLabelNECESAR_RATII,
      *fLabelNECESAR_PRODUCTIE;
  QPushButton *fButtonProductie, *fButtonAdministrare, *fButtonRaportProductie;
  std::function<void(TFurajPanel*)> fButtonProductieClick, fButtonAdministrareClick,
      fButtonRaportProductieClick;
  // Whether the operator may record productions and feedings (the buttons stay
  // disabled otherwise).
  bool fCanChange = true;
};

}  // namespace bovaris
