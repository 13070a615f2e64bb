// Files dragged onto the main window or its editor: the first opens, the
// others go to the recent list below it.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "app/gui/MainForm.h"
#include "app/gui/ScriptEditor.h"

namespace quillmark::gui {
namespace {

// The local files of a drag, in its order.
QStringList LocalFiles(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    return paths;
}

}  // namespace

void TMainForm::AcceptFileDrops() {
    setAcceptDrops(true);
    // The editor would take a file's name for text to insert.
    editor_->viewport()->installEventFilter(this);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QStringList paths = LocalFiles(event->mimeData());
    if (paths.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    OpenDroppedFiles(paths);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == editor_->viewport() &&
        (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = LocalFiles(drop->mimeData());
        if (!paths.isEmpty()) {
            drop->acceptProposedAction();
            if (type == QEvent::Drop) {
                OpenDroppedFiles(paths);
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::OpenDroppedFiles(const QStringList& paths) {
    // The editor's script is not replaced while it runs.
    if (running_) {
        return;
    }
    // The others first, last to first, so that the list keeps the drop's
    // order below the file that opens.
    for (qsizetype i = paths.size() - 1; i >= 1; --i) {
        AddRecentFile(paths.at(i));
    }
    OpenFile(paths.front());
}

}  // namespace quillmark::gui
