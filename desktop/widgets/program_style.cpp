/*
 * Gives the application a Fusion-based style that frames the focused line edit, and keeps table
 * columns from being narrower than their titles. ApplyProgramStyle installs the style together
 * with an event filter on the application, which passes horizontal headers to KeepCaptionsWhole
 * when they are polished or shown. From then on the header's own signals lead back to
 * WidenToCaption whenever a section is resized or added. Widths only ever grow there, and sections
 * that are hidden or sized by the header itself are left alone.
 */
#include "desktop/widgets/program_style.h"

#include <QApplication>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace bovaris {

TProgramStyle::TProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void TProgramStyle::drawPrimitive(PrimitiveElement aElement, const QStyleOption* aOption, QPainter* aPainter,
                                  const QWidget* aWidget) const {
  // The base style draws first, so the focus frame lies on top of the normal one.
  QProxyStyle::drawPrimitive(aElement, aOption, aPainter, aWidget);
  if (aElement != PE_FrameLineEdit || !aOption) return;
  if (!(aOption->state & State_HasFocus) || !(aOption->state & State_Enabled)) return;
  aPainter->save();
  QPen pen(FocusColour());
  pen.setWidth(2);
  aPainter->setPen(pen);
  aPainter->setBrush(Qt::NoBrush);
  // A two-pixel pen straddles the line it draws, so each side moves in by one pixel to keep the
  // whole stroke inside the rectangle.
  aPainter->drawRect(QRectF(aOption->rect).adjusted(1, 1, -1, -1));
  aPainter->restore();
}

int HeaderCaptionWidth(QHeaderView* aHeader, int aSection) {
  QAbstractItemModel* model = aHeader->model();
  // Without a model the width is 0, which no section falls below, so nothing is widened.
  if (!model) return 0;
  QStyleOptionHeader option;
  option.initFrom(aHeader);
  option.section = aSection;
  option.text = model->headerData(aSection, aHeader->orientation(), Qt::DisplayRole).toString();
  QFont font = aHeader->font();
  // The model may give a section a font of its own, and a bold title needs more room than the
  // header's font would suggest.
  const QVariant roleFont = model->headerData(aSection, aHeader->orientation(), Qt::FontRole);
  if (roleFont.canConvert<QFont>()) font = roleFont.value<QFont>();
  option.fontMetrics = QFontMetrics(font);
  option.iconAlignment = Qt::AlignVCenter;
  return aHeader->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), aHeader).width();
}

namespace {

bool Keeps(QHeaderView* aHeader, int aSection) {
  if (aHeader->isSectionHidden(aSection)) return false;
  // In the other modes, Stretch and ResizeToContents, the header works out the size itself and a
  // width set here would not hold.
  if (aHeader->sectionResizeMode(aSection) != QHeaderView::Interactive &&
      aHeader->sectionResizeMode(aSection) != QHeaderView::Fixed)
    return false;
  return !(aHeader->stretchLastSection() && aSection == aHeader->count() - 1);
}

void WidenToCaption(QHeaderView* aHeader, int aSection) {
  if (aSection < 0 || aSection >= aHeader->count() || !Keeps(aHeader, aSection)) return;
  const int caption = HeaderCaptionWidth(aHeader, aSection);
  if (aHeader->sectionSize(aSection) < caption) aHeader->resizeSection(aSection, caption);
}

// Grid headers, as they are polished: their captions are kept whole.
class TCaptionsWhole : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    if (aEvent->type() != QEvent::Polish && aEvent->type() != QEvent::Show) return false;
    auto* header = qobject_cast<QHeaderView*>(aWatched);
    if (!header || header->orientation() != Qt::Horizontal) return false;
    KeepCaptionsWhole(header);
    // Captions set after the grid was made are measured when it shows.
    if (aEvent->type() == QEvent::Show)
      for (int s = 0; s < header->count(); ++s) WidenToCaption(header, s);
    // Returning false lets the header handle the event as usual.
    return false;
  }
};
}  // namespace

void KeepCaptionsWhole(QHeaderView* aHeader) {
  // The property marks a header already taken care of; without it each later Polish or Show event
  // would connect the signals again.
  if (!aHeader || aHeader->property("captionsWhole").toBool()) return;
  aHeader->setProperty("captionsWhole", true);
  for (int s = 0; s < aHeader->count(); ++s) WidenToCaption(aHeader, s);
  QObject::connect(aHeader, &QHeaderView::sectionResized, aHeader, [aHeader](int aSection, int, int aSize) {
    // The correction is queued so that it runs after the resize in progress has ended. If a
    // caption needs 80 and the column is dragged to 50, it goes back to 80, and the signal from
    // that change fails this test, so it does not loop. Size 0 is what a section being hidden
    // reports. WidenToCaption checks the index again, as the section may be gone by then.
    if (aSize > 0 && aSize < HeaderCaptionWidth(aHeader, aSection))
      QMetaObject::invokeMethod(aHeader, [aHeader, aSection] { WidenToCaption(aHeader, aSection); },
                                Qt::QueuedConnection);
  });
  QObject::connect(aHeader, &QHeaderView::sectionCountChanged, aHeader, [aHeader](int aOld, int aNew) {
    for (int s = aOld; s < aNew; ++s) WidenToCaption(aHeader, s);
  });
}

void ApplyProgramStyle() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  // A second call stops here, so neither the style nor the event filter is installed twice.
  if (dynamic_cast<TProgramStyle*>(QApplication::style())) return;
  QApplication::setStyle(new TProgramStyle);
  app->installEventFilter(new TCaptionsWhole(app));
}

}  // namespace bovaris
