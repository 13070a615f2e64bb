/*
 * Implements the two script choosers with QFileDialog and defines the filter lists they show.
 * OpenScript selects and then reports the filter as an index into OpenScriptFilters, so a caller
 * can keep that index from one call to the next. SaveScriptAs only prefills the file name.
 */
#include "app/gui/FileChooser.h"

#include <QFileDialog>

namespace quillmark::gui {

QStringList OpenScriptFilters() {
    // "*" rather than "*.*": on Linux a name without a dot would not match.
    return {QStringLiteral("SQL файлы (*.sql)"), QStringLiteral("Файлы пакетов (*.pkg)"),
            QStringLiteral("Файлы триггеров (*.trg)"), QStringLiteral("Все (*)")};
}

QStringList SaveScriptFilters() {
    return {QStringLiteral("sql (*sql)"), QStringLiteral("Все (*)")};
}

std::optional<QString> TDialogFileChooser::OpenScript(QWidget* parent, const QString& directory,
                                                      int& filterIndex) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The dialog adds "sql" when the chosen name has no suffix.
    dialog.setDefaultSuffix(QStringLiteral("sql"));
    dialog.setNameFilters(OpenScriptFilters());
    // An index out of range, such as -1, leaves the dialog's first filter in effect.
    if (filterIndex >= 0 && filterIndex < OpenScriptFilters().size()) {
        dialog.selectNameFilter(OpenScriptFilters().at(filterIndex));
    }
    if (!directory.isEmpty()) {
        dialog.setDirectory(directory);
    }
    // Cancelling, or accepting with no file, returns nullopt and leaves filterIndex unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // indexOf gives -1 when the selected filter text is not in the list, and the next call then
    // skips selecting a filter.
    filterIndex = static_cast<int>(OpenScriptFilters().indexOf(dialog.selectedNameFilter()));
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> TDialogFileChooser::SaveScriptAs(QWidget* parent, const QString& current) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("sql"));
    dialog.setNameFilters(SaveScriptFilters());
    if (!current.isEmpty()) {
        // Prefills the dialog with the current name so that accepting unchanged saves to the same
        // file.
        dialog.selectFile(current);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace quillmark::gui
