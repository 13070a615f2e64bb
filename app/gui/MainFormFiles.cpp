// The main window's file commands: New, Open, reopen, Save, Save As, the
// recent-files menus and the title.
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

#include "app/MainCaption.h"
#include "app/gui/CommandListView.h"
#include "app/gui/FileChooser.h"
#include "app/gui/GuiText.h"
#include "app/gui/MainForm.h"
#include "app/gui/MessageBoxes.h"
#include "app/gui/OutputView.h"
#include "app/gui/ScriptEditor.h"
#include "app/gui/ScriptEncoding.h"
#include "base/AtomicFile.h"
#include "base/Cp1251.h"
#include "base/ScriptFileEncoding.h"
#include "base/TextLines.h"
#include "settings/Settings.h"

namespace quillmark::gui {

bool TMainForm::ConfirmDropText() {
    if (!editor_->TextModified()) {
        return true;
    }
    const QString name = currentFileName_.isEmpty() ? QStringLiteral("Untitled.sql")
                                                    : QFileInfo(currentFileName_).fileName();
    switch (boxes_.AskSaveChanges(
        this, QStringLiteral("Сохранить изменения в файле ") + name + QStringLiteral("?"))) {
        case TSaveAnswer::Save: {
            bool saved = false;
            Guarded([this, &saved] { saved = Save(); });
            return saved;
        }
        case TSaveAnswer::Discard:
            return true;
        case TSaveAnswer::Cancel:
            break;
    }
    return false;
}

void TMainForm::FileNew() {
    if (!ConfirmDropText()) {
        return;
    }
    editor_->NewText();
    ApplyFileEncoding(TScriptFileEncoding::Cp1251, false);
    output_->Clear();
    commandList_->SetRows({});
    SetCurrentFileName({});
    dm_->odsObjects().Close();
    dm_->odsDependent().Close();
    Changed(TMainView::ChangedObjects);
    ShowScriptPage();
    UpdateActionStates();
}

void TMainForm::OpenWithDialog() {
    if (!ConfirmDropText()) {
        return;
    }
    int filterIndex = state_.FilterIndex;
    const std::optional<QString> path =
        chooser_.OpenScript(this, FromCore(settings_.ScriptDirectory()), filterIndex);
    if (!path) {
        return;
    }
    state_.FilterIndex = filterIndex;
    const QString note = LoadEditor(*path);
    SetCurrentFileName(*path);
    AddRecentFile(*path);
    ShowScriptPage();
    RefreshLoaded(note);
}

void TMainForm::OpenFile(const QString& path) {
    Guarded([this, &path] {
        if (!ConfirmDropText()) {
            return;
        }
        const QString note = LoadEditor(path);
        SetCurrentFileName(path);
        AddRecentFile(path);
        ShowScriptPage();
        RefreshLoaded(note);
    });
}

void TMainForm::ReopenFile(const QString& path) {
    Guarded([this, &path] {
        if (!ConfirmDropText()) {
            return;
        }
        // The name and the recent list change only once the file is loaded.
        const QString note = LoadEditor(path);
        editor_->MarkModified();
        SetCurrentFileName(path);
        AddRecentFile(path);
        RefreshLoaded(note);
    });
    // A click toggled the item's check mark; the list shows the file's entry.
    RebuildRecentMenus();
}

bool TMainForm::Save() {
    if (currentFileName_.isEmpty()) {
        return SaveAs();
    }
    UpdateTitle();
    WriteFile(currentFileName_);
    editor_->SetUnmodified();
    WatchCurrentFile();
    return true;
}

bool TMainForm::SaveAs() {
    const std::optional<QString> path = chooser_.SaveScriptAs(this, currentFileName_);
    if (!path) {
        return false;
    }
    // The text is checked before the name changes.
    FileBytes();
    SetCurrentFileName(*path);
    return Save();
}

void TMainForm::SaveCommand() {
    Save();
}

void TMainForm::SaveAsCommand() {
    SaveAs();
}

QString TMainForm::LoadEditor(const QString& path) {
    const TOpenedScript opened =
        OpenScriptBytes(ReadScriptFile(path.toStdString()), TEncodingChoice::Auto);
    editor_->LoadText(QString::fromStdString(opened.Utf8Text));
    ApplyFileEncoding(opened.Encoding, opened.Bom);
    editor_->setReadOnly(opened.Unmappable.has_value());
    if (opened.Unmappable) {
        const QString message =
            UnmappableCharacterMessage(QString::fromStdString(opened.Unmappable->Character),
                                       static_cast<uint>(opened.Unmappable->CodePoint),
                                       opened.Unmappable->Line, opened.Unmappable->Column);
        boxes_.Message(this, QStringLiteral("Quillmark for Oracle"), message);
        return message;
    }
    return opened.Converted ? QStringLiteral("Файл в кодировке UTF-8 преобразован в Windows-1251")
                            : QString();
}

void TMainForm::RefreshLoaded(const QString& note) {
    // The analysis needs the text in Windows-1251: a file open for viewing
    // only is not analysed.
    if (!editor_->isReadOnly()) {
        Refresh();
    }
    if (!note.isEmpty()) {
        // The note may name a character Windows-1251 lacks.
        StatusPanel(0).setText(note);
    }
}

void TMainForm::ApplyFileEncoding(TScriptFileEncoding encoding, bool bom) {
    fileEncoding_ = encoding;
    fileBom_ = bom;
}

std::string TMainForm::FileBytes() const {
    // A Windows-1251 file names the character its code page lacks.
    return fileEncoding_ == TScriptFileEncoding::Cp1251
               ? ScriptTextToCp1251(editor_->text())
               : EncodeScriptText(editor_->text().toStdString(), fileEncoding_, fileBom_);
}

void TMainForm::WriteFile(const QString& path) {
    WriteFileAtomically(path.toStdString(), FileBytes());
}

std::string TMainForm::ScriptTextForCore() const {
    return ScriptTextToCp1251(editor_->text());
}

TStringList TMainForm::ScriptLinesForCore() const {
    return SplitLines(ScriptTextForCore());
}

void TMainForm::SetCurrentFileName(const QString& path) {
    currentFileName_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    // "@" finds files beside the open script.
    dm_->SetScriptFile(currentFileName_.toStdString());
    WatchCurrentFile();
    UpdateTitle();
}

void TMainForm::UpdateTitle() {
    // The caption joins only ASCII text to the path, so it is built on the
    // path's UTF-8 bytes and keeps every character of the file name.
    const QString caption = QString::fromStdString(MainFormCaption(currentFileName_.toStdString()));
    setWindowTitle(caption);
    // One title per window here: the icon text carries the application title.
    setWindowIconText(dm_->CurrentLogon() == nullptr
                          ? caption
                          : caption + FromCore(ApplicationTitle(std::string(), dm_->GetUserName(),
                                                                dm_->LogonDatabase())));
}

void TMainForm::AddRecentFile(const QString& path) {
    state_.RecentFiles.Add(ToCore(path), settings_.RecentFilesCount);
    RebuildRecentMenus();
}

void TMainForm::RebuildRecentMenus() {
    reopenMenu_->clear();
    openDropDown_->clear();
    const TRecentFiles& recent = state_.RecentFiles;
    const std::vector<std::string> captions = recent.Captions();
    for (std::size_t i = 0; i < captions.size(); ++i) {
        // "&" would be taken for a mnemonic.
        QString caption = FromCore(captions[i]);
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QString path = FromCore(recent.Files()[i]);
        for (QMenu* menu : {reopenMenu_, openDropDown_}) {
            QAction* item = menu->addAction(caption);
            item->setData(path);
            item->setCheckable(true);
            item->setChecked(static_cast<int>(i) == recent.Checked());
            connect(item, &QAction::triggered, this, [this, path] { ReopenFile(path); });
        }
    }
    const bool any = !recent.Empty();
    reopenMenu_->setEnabled(any);
    // The Open button shows its arrow only with a list.
    openButton_->setMenu(any ? openDropDown_ : nullptr);
}

void TMainForm::ReloadOutput() {
    outputPending_ = false;
    // The view receives every printed piece; an emptied buffer empties it.
    if (dm_->Script().Output().OutputLines().empty()) {
        output_->Clear();
    }
    output_->CaretToEnd();
}

}  // namespace quillmark::gui
