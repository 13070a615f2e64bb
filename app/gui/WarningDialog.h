// The warning "Внимание !!!" about critical objects among the objects a
// script changes and those depending on them. "Прервать" is the default
// button and Enter never continues.
#pragma once

#include <QDialog>

#include "app/CriticalObjects.h"
#include "app/MainUi.h"

class QListWidget;
class QPushButton;

namespace quillmark::gui {

class TWarningDialog : public QDialog {
    Q_OBJECT

public:
    explicit TWarningDialog(const TCriticalObjectsFound& found, QWidget* parent = nullptr);

    // The answer of the dialog once it has been closed.
    TWarningResult Answer() const;

    QListWidget& ChangedList() { return *changed_; }
    QListWidget& DependentList() { return *dependent_; }
    QPushButton& ContinueButton() { return *continue_; }
    QPushButton& AbortButton() { return *abort_; }

private:
    QListWidget* changed_;
    QListWidget* dependent_;
    QPushButton* continue_;
    QPushButton* abort_;
};

}  // namespace quillmark::gui
