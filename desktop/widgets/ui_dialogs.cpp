/*
 * Shows the program's message boxes, or hands them to an installed handler. Both display functions
 * ask the one shared handler first and build a Qt box only when it is empty, so a handler also
 * leaves the parent widget unused.
 */
#include "desktop/widgets/ui_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace bovaris {

namespace {
// A static inside the function is built on first use, so a handler can be installed even during
// static initialisation elsewhere.
TDialogHandler& Handler() {
  static TDialogHandler handler;
  return handler;
}
}  // namespace

TDialogHandler SetDialogHandler(TDialogHandler handler) {
  // A moved-from std::function has an unspecified content, so the next line must assign it.
  TDialogHandler old = std::move(Handler());
  Handler() = std::move(handler);
  return old;
}

bool ShowDialog(TDialogKind kind, const QString& text, QWidget* parent) {
  if (Handler()) return Handler()(kind, text);
  const QString title = QApplication::applicationDisplayName();
  switch (kind) {
    case TDialogKind::Information:
      QMessageBox::information(parent, title, text);
      return true;
    case TDialogKind::Warning:
      QMessageBox::warning(parent, title, text);
      return true;
    case TDialogKind::Error:
      QMessageBox::critical(parent, title, text);
      return true;
    case TDialogKind::Confirmation:
      return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
             QMessageBox::Yes;
  }
  return false;
}

TQuestionAnswer ShowQuestionOrClose(const QString& text, QWidget* parent) {
  if (Handler()) return Handler()(TDialogKind::Confirmation, text) ? TQuestionAnswer::Yes : TQuestionAnswer::No;
  QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                  QMessageBox::Yes | QMessageBox::No, parent);
  // Escape and the title bar's close button answer neither.
  QPushButton* closed = box.addButton(QMessageBox::Cancel);
  // The hidden Cancel button gives Escape a target of its own; without it closing could not be
  // told from No.
  closed->hide();
  box.setEscapeButton(closed);
  box.exec();
  if (box.clickedButton() == box.button(QMessageBox::Yes)) return TQuestionAnswer::Yes;
  if (box.clickedButton() == box.button(QMessageBox::No)) return TQuestionAnswer::No;
  return TQuestionAnswer::Closed;
}

}  // namespace bovaris
