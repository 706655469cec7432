// The window layer's style: Qt's Fusion style with a focused edit framed in a
// colour of its own, so the field that takes the keys is seen at a glance
// whatever its state colour; and grid titles that are never cut.
#pragma once

#include <QColor>
#include <QProxyStyle>

class QHeaderView;

namespace bovaris {

class TProgramStyle : public QProxyStyle {
 public:
  TProgramStyle();
  static QColor FocusColour() { return QColor(0xE0, 0x7A, 0x00); }
  void drawPrimitive(PrimitiveElement aElement, const QStyleOption* aOption, QPainter* aPainter,
                     const QWidget* aWidget = nullptr) const override;
};

// The width a header section needs for its caption.
int HeaderCaptionWidth(QHeaderView* aHeader, int aSection);
// Keeps every column of the table's header at least as wide as its caption
// (a width set in code, or dragged by the user, never cuts the title).
void KeepCaptionsWhole(QHeaderView* aHeader);

// Makes the program's style the application's, and every grid header of the
// program keep its captions whole (once).
void ApplyProgramStyle();

}  // namespace bovaris
