// The file dialogs of the file commands behind an interface, so that tests
// choose files without a modal loop.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace quillmark::gui {

class TFileChooser {
public:
    virtual ~TFileChooser() = default;
    // The Open dialog starting in Directory with the filter FilterIndex
    // selected; on acceptance the chosen file, FilterIndex then names the
    // filter last selected.
    virtual std::optional<QString> OpenScript(QWidget* parent, const QString& directory,
                                              int& filterIndex) = 0;
    // The Save As dialog prefilled with Current; the chosen file.
    virtual std::optional<QString> SaveScriptAs(QWidget* parent, const QString& current) = 0;
};

// The Open filters: "SQL файлы", "Файлы пакетов", "Файлы триггеров", "Все".
QStringList OpenScriptFilters();
// The Save As filters: "sql", "Все".
QStringList SaveScriptFilters();

// The choosers as QFileDialog dialogs.
class TDialogFileChooser : public TFileChooser {
public:
    std::optional<QString> OpenScript(QWidget* parent, const QString& directory,
                                      int& filterIndex) override;
    std::optional<QString> SaveScriptAs(QWidget* parent, const QString& current) override;
};

}  // namespace quillmark::gui
