/*
 * Builds a main form for tests on a sandbox database file inside a temporary folder, with the
 * fixture's own settings, chooser and message boxes passed in through TMainFormOptions. The folder
 * must be valid first because the database path is derived from it. Recreate makes a new form on
 * that same database, while the session constructor uses the caller's session instead. Helpers
 * write and read raw bytes and locate example files.
 */
#include "tests/gui/FormFixture.h"

#include <QFile>
#include <stdexcept>

#include "oracle/SessionFactory.h"

namespace quillmark::gui::test {

TFormFixture::TFormFixture(bool logOn, TSettingsStore* store) {
    if (!folder_.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
    Recreate(store);
    if (logOn) {
        // The logon text is "quillmark/quillmark@" followed by Database(), e.g.
        // quillmark/quillmark@SANDBOX:<folder>/db.
        form_->LogOnAtStart(QString::fromStdString("quillmark/quillmark@" + Database()));
    }
}

std::string TFormFixture::Database() const {
    return "SANDBOX:" + folder_.filePath(QStringLiteral("db")).toStdString();
}

void TFormFixture::Recreate(TSettingsStore* store) {
    // The old form is dropped first, so two forms never exist at the same time.
    form_.reset();
    TMainFormOptions options;
    options.Session = CreateSession(Database());
    options.Settings = &settings_;
    options.Store = store;
    options.Chooser = &chooser_;
    options.Boxes = &boxes_;
    form_ = std::make_unique<TMainForm>(std::move(options));
}

TFormFixture::TFormFixture(std::unique_ptr<TOracleSession> session) {
    TMainFormOptions options;
    options.Session = std::move(session);
    options.Settings = &settings_;
    options.Chooser = &chooser_;
    options.Boxes = &boxes_;
    form_ = std::make_unique<TMainForm>(std::move(options));
}

TFormFixture::~TFormFixture() = default;

QString TFormFixture::WriteFile(const QString& name, const std::string& bytes) const {
    const QString path = Path(name);
    QFile file(path);
    // A failed open and a short write both throw, so a test never runs on a partly written file.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    return path;
}

std::string TFormFixture::ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll().toStdString();
}

QString TFormFixture::ExamplePath(const QString& name) {
    // QM_SOURCE_ROOT is joined with "/examples/" at compile time as adjacent string literals.
    return QStringLiteral(QM_SOURCE_ROOT "/examples/") + name;
}

}  // namespace quillmark::gui::test
