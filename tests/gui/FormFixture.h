// A main window on a sandbox database in a temporary folder, with recording
// boxes and a queued file chooser, for the Qt tests.
#pragma once

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "app/gui/MainForm.h"
#include "settings/Settings.h"
#include "tests/gui/GuiFakes.h"

namespace quillmark::gui::test {

class TFormFixture {
public:
    // Logged on as quillmark/quillmark when LogOn is set; the window state
    // in Store when one is given.
    explicit TFormFixture(bool logOn = true, TSettingsStore* store = nullptr);
    // On the given session (logged on by the caller).
    explicit TFormFixture(std::unique_ptr<TOracleSession> session);
    ~TFormFixture();

    TMainForm& Form() { return *form_; }
    TRecordingBoxes& Boxes() { return boxes_; }
    TQueuedChooser& Chooser() { return chooser_; }
    TSettings& Settings() { return settings_; }
    // The form again on the same session database and store (the first one
    // is gone: it was closed or is dropped now).
    void Recreate(TSettingsStore* store);
    // A path in the fixture's temporary folder.
    QString Path(const QString& name) const { return folder_.filePath(name); }
    // Writes Bytes (as they are) to the file Name of the folder; its path.
    QString WriteFile(const QString& name, const std::string& bytes) const;
    static std::string ReadBytes(const QString& path);
    // The folder of the source tree's examples.
    static QString ExamplePath(const QString& name);
    // "SANDBOX:<folder>/db".
    std::string Database() const;

private:
    QTemporaryDir folder_;
    TRecordingBoxes boxes_;
    TQueuedChooser chooser_;
    TSettings settings_;
    std::unique_ptr<TMainForm> form_;
};

}  // namespace quillmark::gui::test
