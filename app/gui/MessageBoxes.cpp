/*
 * Shows the application's message boxes as modal QMessageBox dialogs, each under a TArrowCursor,
 * so the arrow replaces any override cursor until the box closes. The four simple kinds go through
 * ShowBox; AskSaveChanges builds its own three-button box.
 */
#include "app/gui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace quillmark::gui {
namespace {

// The arrow cursor for as long as a box is up.
class TArrowCursor {
public:
    // Pushes an override cursor onto the application's stack, and the destructor pops it, so the
    // earlier cursor returns when the scope ends, even through an exception. Copying is deleted so
    // that each push pairs with exactly one pop.
    TArrowCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    TArrowCursor(const TArrowCursor&) = delete;
    TArrowCursor& operator=(const TArrowCursor&) = delete;
    ~TArrowCursor() { QApplication::restoreOverrideCursor(); }
};

int ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    // Declared before the box, so it is destroyed after it and the arrow lasts until the box is
    // gone.
    const TArrowCursor arrow;
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return box.exec();
}

}  // namespace

void TDialogMessageBoxes::Error(QWidget* parent, const QString& title, const QString& text) {
    ShowBox(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void TDialogMessageBoxes::Warning(QWidget* parent, const QString& title, const QString& text) {
    ShowBox(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void TDialogMessageBoxes::Message(QWidget* parent, const QString& title, const QString& text) {
    ShowBox(parent, QMessageBox::NoIcon, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool TDialogMessageBoxes::Question(QWidget* parent, const QString& title, const QString& text) {
    // Any answer other than Yes, including closing the box, gives false.
    return ShowBox(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes) == QMessageBox::Yes;
}

TSaveAnswer TDialogMessageBoxes::AskSaveChanges(QWidget* parent, const QString& text) {
    const TArrowCursor arrow;
    QMessageBox box(QMessageBox::Question, kApplicationBoxTitle, text, QMessageBox::NoButton,
                    parent);
    QPushButton* save = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    // Escape clicks Cancel, and any way of closing other than Save or Discard ends as Cancel.
    if (box.clickedButton() == save) {
        return TSaveAnswer::Save;
    }
    if (box.clickedButton() == discard) {
        return TSaveAnswer::Discard;
    }
    return TSaveAnswer::Cancel;
}

}  // namespace quillmark::gui
