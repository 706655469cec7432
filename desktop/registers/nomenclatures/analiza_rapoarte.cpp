/*
 * Builds two framework windows, one bare and one with two empty framed panels, and opens the
 * second by its type name. The name used for opening is the same text the constructor passes to
 * its base, so both must change together.
 */
#include "desktop/registers/nomenclatures/analiza_rapoarte.h"

#include <QFrame>
#include <QVBoxLayout>

#include <QMdiArea>

#include "desktop/shell/framework/window_host.h"

namespace bovaris {

TfrmAnalizaEconomica::TfrmAnalizaEconomica() : TfrmMasterBovaris("TfrmAnalizaEconomica") {
  setObjectName(QStringLiteral("TfrmAnalizaEconomica"));
  setWindowTitle(QStringLiteral("Analiza Economica"));
  resize(640, 420);
}

TfrmRapoarteAvansate::TfrmRapoarteAvansate() : TfrmMasterBovaris("TfrmRapoarteAvansate") {
  setObjectName(QStringLiteral("TfrmRapoarteAvansate"));
  setWindowTitle(QStringLiteral("Rapoarte Avansate"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QFrame(this);
  top->setObjectName(QStringLiteral("pTop"));
  top->setFrameShape(QFrame::StyledPanel);
  top->setMinimumHeight(40);
  auto* client = new QFrame(this);
  client->setObjectName(QStringLiteral("pClient"));
  client->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(top);
  // The stretch of 1 gives this panel the spare height when the window grows.
  layout->addWidget(client, 1);
  resize(640, 420);
}

TfrmMaster* ShowRapoarteAvansate() { return WindowFactories().Open("TfrmRapoarteAvansate"); }

}  // namespace bovaris
