#include "desktop/widgets/program_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace bovaris {

TProgramStyle::TProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void TProgramStyle::drawPrimitive(PrimitiveElement aElement, const QStyleOption* aOption, QPainter* aPainter,
                                  const QWidget* aWidget) const {
  QProxyStyle::drawPrimitive(aElement, aOption, aPainter, aWidget);
  if (aElement != PE_FrameLineEdit || !aOption) return;
  if (!(aOption->state & State_HasFocus) || !(aOption->state & State_Enabled)) return;
  aPainter->save();
  QPen pen(FocusColour());
  pen.setWidth(2);
  aPainter->setPen(pen);
  aPainter->setBrush(Qt::NoBrush);
  aPainter->drawRect(QRectF(aOption->rect).adjusted(1, 1, -1, -1));
  aPainter->restore();
}

void ApplyProgramStyle() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (dynamic_cast<TProgramStyle*>(QApplication::style())) return;
  QApplication::setStyle(new TProgramStyle);
}

}  // namespace bovaris
