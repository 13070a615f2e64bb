/*
 * Finds the folder of help pages and shows them in a top-level window: a text browser under a
 * toolbar of back, forward and contents actions. HelpDirectory picks the folder by looking for the
 * contents page. ShowTopic resolves a topic against that folder, splitting off any "#" anchor
 * before checking that the page file exists. Page and Anchor read back from the browser's current
 * source.
 */
#include "shell/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace quillmark::shell {

namespace {

constexpr const char* kContentsPage = "index.html";

}  // namespace

QString HelpDirectory() {
    const QDir program(QCoreApplication::applicationDirPath());
    // Folders are tried in this order, relative to the program's own directory; the first one that
    // holds index.html is used.
    for (const QString& folder :
         {QStringLiteral("help"), QStringLiteral("../share/quillmark/help")}) {
        if (QFileInfo(program.filePath(folder + QLatin1Char('/') + QLatin1String(kContentsPage)))
                .isFile()) {
            return QDir::cleanPath(program.filePath(folder));
        }
    }
    return {};
}

THelpWindow::THelpWindow(const QString& directory, QWidget* parent)
    : QWidget(parent, Qt::Window), directory_(directory), browser_(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Справка — Quillmark for Oracle"));
    resize(760, 620);
    browser_->setObjectName(QStringLiteral("tbHelp"));
    browser_->setOpenExternalLinks(true);
    // The search path lets relative links inside the pages resolve within the help folder.
    browser_->setSearchPaths({directory_});
    browser_->document()->setDocumentMargin(12);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack),
                                   QStringLiteral("Назад"), browser_, &QTextBrowser::backward);
    QAction* forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward),
                                      QStringLiteral("Вперёд"), browser_, &QTextBrowser::forward);
    bar->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                   QStringLiteral("Содержание"), this, [this] { ShowTopic({}); });
    // Both buttons start disabled; the browser's backwardAvailable and forwardAvailable signals
    // enable them as the history grows.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    // Each new page retitles the window from its HTML title, falling back to the plain title when
    // the page has none.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Справка — Quillmark for Oracle")
                                       : QStringLiteral("Справка: ") + title);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(browser_, 1);
}

bool THelpWindow::ShowTopic(const QString& topic) {
    // The topic "sqlplus.html#set" splits at the "#" into page "sqlplus.html" and anchor "set"; an
    // empty topic means index.html.
    const QString entry = topic.isEmpty() ? QLatin1String(kContentsPage) : topic;
    const qsizetype hash = entry.indexOf(QLatin1Char('#'));
    const QString page = hash < 0 ? entry : entry.left(hash);
    const QString path = QDir(directory_).filePath(page);
    // An empty directory also fails here, so a window built without a help folder never shows
    // anything.
    if (directory_.isEmpty() || !QFileInfo(path).isFile()) {
        return false;
    }
    QUrl url = QUrl::fromLocalFile(path);
    if (hash >= 0) {
        url.setFragment(entry.mid(hash + 1));
    }
    browser_->setSource(url);
    // Together these calls open a hidden window and also bring an already open one to the front.
    show();
    raise();
    activateWindow();
    return true;
}

QString THelpWindow::Page() const {
    // Only the file name is returned; the folder part of the local path is dropped.
    return QFileInfo(browser_->source().toLocalFile()).fileName();
}

QString THelpWindow::Anchor() const {
    return browser_->source().fragment();
}

}  // namespace quillmark::shell
