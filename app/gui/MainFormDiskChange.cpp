// The file in the editor changed by another program: read again while the
// text is unmodified (with a note in the status bar), asked about otherwise.
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>

#include "app/gui/MainForm.h"
#include "app/gui/MessageBoxes.h"
#include "app/gui/ScriptEditor.h"

namespace quillmark::gui {

void TMainForm::WatchCurrentFile() {
    if (fileWatcher_ == nullptr) {
        fileWatcher_ = new QFileSystemWatcher(this);
        connect(fileWatcher_, &QFileSystemWatcher::fileChanged, this,
                [this] { CheckFileOnDisk(); });
    }
    if (!fileWatcher_->files().isEmpty()) {
        fileWatcher_->removePaths(fileWatcher_->files());
    }
    knownStamp_ =
        currentFileName_.isEmpty() ? TFileStamp() : ReadFileStamp(currentFileName_.toStdString());
    if (knownStamp_.Exists) {
        fileWatcher_->addPath(currentFileName_);
    }
}

void TMainForm::CheckFileOnDisk() {
    // A run reads nothing from the file; the change is looked at after it.
    if (currentFileName_.isEmpty() || running_ || checkingDisk_) {
        return;
    }
    checkingDisk_ = true;
    const TFileStamp now = ReadFileStamp(currentFileName_.toStdString());
    // A file replaced by a rename is no longer watched.
    if (now.Exists && !fileWatcher_->files().contains(currentFileName_)) {
        fileWatcher_->addPath(currentFileName_);
    }
    switch (DiskChangeAction(knownStamp_, now, editor_->TextModified())) {
        case TDiskChangeAction::None:
            break;
        case TDiskChangeAction::Reload:
            ReloadFromDisk();
            break;
        case TDiskChangeAction::Ask:
            if (boxes_.Question(this, QStringLiteral("Quillmark for Oracle"),
                                QStringLiteral("Файл ") + QFileInfo(currentFileName_).fileName() +
                                    QStringLiteral(" изменён на диске. Загрузить его заново? "
                                                   "Изменения в редакторе будут потеряны."))) {
                ReloadFromDisk();
            } else {
                // The text stays; this change is not asked about again.
                knownStamp_ = now;
            }
            break;
    }
    checkingDisk_ = false;
}

void TMainForm::ReloadFromDisk() {
    Guarded([this] {
        int line = 0;
        int index = 0;
        editor_->getCursorPosition(&line, &index);
        QString note = LoadEditor(currentFileName_);
        if (note.isEmpty()) {
            note = QStringLiteral("Файл изменён на диске и загружен заново");
        }
        editor_->GoToPlace(line, index);
        WatchCurrentFile();
        RefreshLoaded(note);
    });
}

}  // namespace quillmark::gui
