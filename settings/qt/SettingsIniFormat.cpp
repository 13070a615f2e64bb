/*
 * Converts between QSettings' flat map of slash-separated key paths and the sections of the
 * program's INI text, and registers that pair of converters as a QSettings format. ReadIni parses
 * the device's bytes with ParseSettingsIni and joins each section and name into one path. WriteIni
 * splits each path at its last slash back into a section and a name, then renders the result with
 * SettingsIniText. Only 32-bit integers and strings make the round trip; any other value type
 * makes the write fail.
 */
#include "settings/qt/SettingsIniFormat.h"

#include <QIODevice>

#include "settings/SettingsIniText.h"

namespace quillmark {
namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Returns false, leaving Map untouched, when the text does not parse.
bool ReadIni(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray bytes = device.readAll();
    const auto sections = ParseSettingsIni(std::string_view(bytes.constData(), bytes.size()));
    if (!sections) {
        return false;
    }
    for (const auto& [section, values] : *sections) {
        // QSettings separates the parts of a key path with "/".
        const QString group = FromUtf8(section).replace(u'\\', u'/');
        for (const auto& [name, value] : values) {
            // A value with an empty section keeps its bare name; section "Editor\Fonts" with name
            // "Size" gives "Editor/Fonts/Size".
            const QString path = group.isEmpty() ? FromUtf8(name) : group + u'/' + FromUtf8(name);
            // Integers are stored as int so that WriteIni's type switch sees QMetaType::Int again;
            // every other value is stored as text.
            if (const auto* number = std::get_if<int32_t>(&value)) {
                map.insert(path, static_cast<int>(*number));
            } else {
                map.insert(path, FromUtf8(std::get<std::string>(value)));
            }
        }
    }
    return true;
}

bool WriteIni(QIODevice& device, const QSettings::SettingsMap& map) {
    TSettingsIniSections sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The last slash divides section from name: "Editor/Fonts/Size" gives section
        // "Editor\Fonts" and name "Size". A key with no slash has slash == -1, so it gets an empty
        // section, and mid(0) keeps the whole key.
        const qsizetype slash = it.key().lastIndexOf(u'/');
        const std::string section =
            slash < 0 ? std::string()
                      : QString(it.key().left(slash)).replace(u'/', u'\\').toStdString();
        const std::string name = it.key().mid(slash + 1).toStdString();
        switch (it.value().typeId()) {
            case QMetaType::Int:
                sections[section][name] = static_cast<int32_t>(it.value().toInt());
                break;
            case QMetaType::QString:
                sections[section][name] = it.value().toString().toStdString();
                break;
            default:
                // Any other value type fails the whole write before a byte reaches the device.
                return false;
        }
    }
    const std::string text = SettingsIniText(sections);
    // A short write counts as a failure.
    return device.write(text.data(), static_cast<qint64>(text.size())) ==
           static_cast<qint64>(text.size());
}

}  // namespace

QSettings::Format SettingsIniFormat() {
    // The function-local static registers the format on the first call only; later calls return
    // the same format.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), ReadIni, WriteIni);
    return format;
}

}  // namespace quillmark
