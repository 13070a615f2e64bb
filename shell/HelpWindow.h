// The help window: the program's HTML help pages in a browser of their own,
// with "Назад", "Вперёд" and "Содержание".
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace quillmark::shell {

// The help folder: "help" beside the program, else the installed
// "../share/quillmark/help"; empty when neither holds the contents page.
QString HelpDirectory();

class THelpWindow : public QWidget {
    Q_OBJECT

public:
    // Directory holds the pages.
    explicit THelpWindow(const QString& directory, QWidget* parent = nullptr);

    // Shows the window with Topic ("page.html" or "page.html#anchor"; empty:
    // the contents) and brings it to the front. False, and nothing shown,
    // when the page is missing.
    bool ShowTopic(const QString& topic);

    QTextBrowser& Browser() { return *browser_; }
    // The page shown and its anchor ("sqlplus.html", "set").
    QString Page() const;
    QString Anchor() const;

private:
    QString directory_;
    QTextBrowser* browser_;
};

}  // namespace quillmark::shell
