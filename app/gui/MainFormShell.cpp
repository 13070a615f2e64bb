// The main window's presentation shell: the preferences dialog, the help
// window (F1 the contents, Ctrl+F1 in the editor the entry of the word under
// the caret), the site link and the About box.
#include <QAction>
#include <QDesktopServices>
#include <QShortcut>
#include <QUrl>

#include "app/HelpTopics.h"
#include "app/Preferences.h"
#include "app/gui/GuiText.h"
#include "app/gui/MainForm.h"
#include "app/gui/MessageBoxes.h"
#include "app/gui/PreferencesDialog.h"
#include "app/gui/ScriptEditor.h"
#include "shell/AboutBox.h"
#include "shell/HelpWindow.h"
#include "shell/ShellConfig.h"

namespace quillmark::gui {

void TMainForm::BuildShellActions() {
    const TMainActions& a = actions_;
    Connect(a.actPreferences, &TMainForm::EditPreferences);
    connect(a.actContents, &QAction::triggered, this, [this] { ShowHelp({}); });
    Connect(a.actSite, &TMainForm::OpenSite);
    connect(a.actAbout, &QAction::triggered, this, [this] { shell::ShowAboutBox(this); });
    // The shortcut belongs to the editor with a WidgetWithChildrenShortcut context, so Ctrl+F1
    // fires only while focus is inside the editor. F1 goes through actContents with an empty
    // topic.
    auto* contextHelp = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1), editor_);
    contextHelp->setObjectName(QStringLiteral("scContextHelp"));
    contextHelp->setContext(Qt::WidgetWithChildrenShortcut);
    connect(contextHelp, &QShortcut::activated, this,
            [this] { Guarded([this] { ContextHelp(); }); });
}

void TMainForm::EditPreferences() {
    // When store_ is null this uses journalStore_, which only BuildJournalPage creates.
    TPreferences preferences(settings_, state_, store_ != nullptr ? *store_ : *journalStore_);
    preferences.DataDirectory = dm_->Journal().DataDirectory;
    TPreferencesBrowse browse = DialogPreferencesBrowse();
    browse.Table = [this](QWidget* parent) { return PickJournalTable(parent); };
    TPreferencesDialog dialog(preferences, std::move(browse), boxes_, this);
    dialog.exec();
}

void TMainForm::ShowHelp(const QString& topic) {
    // The help window is created on first use, kept as a child of the main window and reused.
    if (help_ == nullptr) {
        help_ = new shell::THelpWindow(shell::HelpDirectory(), this);
    }
    if (!help_->ShowTopic(topic)) {
        // The error names only the page: "a.html#b" reports "a.html", and an empty topic reports
        // "index.html".
        const QString page =
            topic.isEmpty() ? QStringLiteral("index.html") : topic.section('#', 0, 0);
        boxes_.Error(this, kApplicationBoxTitle,
                     QStringLiteral("Справка не найдена: нет страницы %1 в папке help рядом с "
                                    "программой.")
                         .arg(page));
    }
}

void TMainForm::ContextHelp() {
    // CaretLine and CaretColumn are 1-based, while text(line) is 0-based. With the caret at column
    // 5, the four characters before it give the word offset as their length in core text.
    const int line = editor_->CaretLine() - 1;
    const QString text = editor_->text(line);
    const std::string word =
        HelpWordAt(ToCore(text), ToCore(text.left(editor_->CaretColumn() - 1)).size());
    // A word without an entry opens the contents.
    ShowHelp(FromCore(HelpTopicForWord(word)));
}

void TMainForm::OpenSite() {
    const QString site = QString::fromUtf8(shell::config::kSiteUrl);
    // With no site address, the help contents open instead.
    if (site.isEmpty()) {
        ShowHelp({});
        return;
    }
    if (!QDesktopServices::openUrl(QUrl(site))) {
        boxes_.Error(this, kApplicationBoxTitle,
                     QStringLiteral("Не удалось открыть адрес ") + site);
    }
}

}  // namespace quillmark::gui
