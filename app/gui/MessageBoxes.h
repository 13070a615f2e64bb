// The message boxes of the window behind an interface, so that tests answer
// them without a modal loop.
#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace quillmark::gui {

// The title of the application's own boxes.
inline const QString kApplicationBoxTitle = QStringLiteral("Quillmark for Oracle");

// The answer to "Сохранить изменения?".
enum class TSaveAnswer : uint8_t { Save, Discard, Cancel };

class TMessageBoxes {
public:
    virtual ~TMessageBoxes() = default;
    // A box with the error icon.
    virtual void Error(QWidget* parent, const QString& title, const QString& text) = 0;
    // A box with the warning icon.
    virtual void Warning(QWidget* parent, const QString& title, const QString& text) = 0;
    // A plain box without an icon.
    virtual void Message(QWidget* parent, const QString& title, const QString& text) = 0;
    // A question with the buttons Yes and No; true for Yes.
    virtual bool Question(QWidget* parent, const QString& title, const QString& text) = 0;
    // Whether to save the modified text first: Save, Discard or Cancel.
    virtual TSaveAnswer AskSaveChanges(QWidget* parent, const QString& text) = 0;
};

// The boxes as QMessageBox dialogs; an arrow cursor while one is up, so a box
// shown under the wait cursor does not show an hourglass.
class TDialogMessageBoxes : public TMessageBoxes {
public:
    void Error(QWidget* parent, const QString& title, const QString& text) override;
    void Warning(QWidget* parent, const QString& title, const QString& text) override;
    void Message(QWidget* parent, const QString& title, const QString& text) override;
    bool Question(QWidget* parent, const QString& title, const QString& text) override;
    TSaveAnswer AskSaveChanges(QWidget* parent, const QString& text) override;
};

}  // namespace quillmark::gui
