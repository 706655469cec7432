// The window layer's style: Qt's Fusion style with a focused edit framed in a
// colour of its own, so the field that takes the keys is seen at a glance
// whatever its state colour.
#pragma once

#include <QColor>
#include <QProxyStyle>

namespace bovaris {

class TProgramStyle : public QProxyStyle {
 public:
  TProgramStyle();
  static QColor FocusColour() { return QColor(0xE0, 0x7A, 0x00); }
  void drawPrimitive(PrimitiveElement aElement, const QStyleOption* aOption, QPainter* aPainter,
                     const QWidget* aWidget = nullptr) const override;
};

// Makes the program's style the application's (once).
void ApplyProgramStyle();

}  // namespace bovaris
