// The dialog "Открыть журнал": the journal's format, its name (typed, or
// chosen with the button beside it) and "Использовать текущий журнал", which
// puts in the journal the program writes to.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quillmark::gui {

// The journal the program writes to: whether it is on, its format code
// ("txt", "xml", "db", any letter case) and its name.
struct TCurrentLog {
    bool Enabled = false;
    QString Format;
    QString Name;
};

class TSelectLogDialog : public QDialog {
    Q_OBJECT

public:
    // Browse is asked by the button beside the name with the selected
    // format's item index (0 text, 1 XML, 2 table): a file path or
    // "schema.table", nothing when the user cancels.
    using TBrowse = std::function<std::optional<QString>(QWidget* parent, int formatIndex)>;

    TSelectLogDialog(const TCurrentLog& current, TBrowse browse, QWidget* parent = nullptr);

    // The selected format's code ("txt", "xml", "db"), empty for none, and
    // the name as typed.
    QString FormatCode() const;
    QString LogName() const;

    QComboBox& Format() { return *format_; }
    QLineEdit& Name() { return *name_; }
    QToolButton& BrowseButton() { return *browseButton_; }
    QCheckBox& CurrentLog() { return *currentLog_; }
    QPushButton& Open() { return *open_; }

private:
    void Browse();
    void UseCurrentLog(bool use);
    void UpdateOpen();

    TCurrentLog current_;
    TBrowse browse_;
    QComboBox* format_;
    QLineEdit* name_;
    QToolButton* browseButton_;
    QCheckBox* currentLog_;
    QPushButton* open_ = nullptr;
    // What the user had chosen before ticking "Использовать текущий журнал".
    int savedFormat_ = -1;
    QString savedName_;
};

}  // namespace quillmark::gui
