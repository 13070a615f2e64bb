#include "app/qt/SettingsIniFormat.h"

#include <QIODevice>
#include <QList>
#include <QMap>
#include <QPair>

#include <limits>

namespace quillmark {
namespace {

const QString dwordPrefix = QStringLiteral("dword:");

bool ParseDword(QStringView text, int& value) {
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, 10);
    if (!ok || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Text from its opening quote to its closing quote, which must end it.
bool ParseQuoted(QStringView text, QString& value) {
    value.clear();
    qsizetype i = 1;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'"') {
            return i == text.size() - 1;
        }
        if (c != u'\\') {
            value += c;
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) {
            return false;
        }
        switch (text[i + 1].unicode()) {
            case u'\\':
                value += u'\\';
                break;
            case u'"':
                value += u'"';
                break;
            case u'r':
                value += u'\r';
                break;
            case u'n':
                value += u'\n';
                break;
            case u't':
                value += u'\t';
                break;
            case u'x': {
                if (i + 4 > text.size() || !IsHexDigit(text[i + 2]) || !IsHexDigit(text[i + 3])) {
                    return false;
                }
                value += QChar(static_cast<char16_t>(text.mid(i + 2, 2).toUInt(nullptr, 16)));
                i += 2;
                break;
            }
            default:
                return false;
        }
        i += 2;
    }
    return false;
}

QString Quoted(const QString& text) {
    QString result = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'\\':
                result += QStringLiteral("\\\\");
                break;
            case u'"':
                result += QStringLiteral("\\\"");
                break;
            case u'\r':
                result += QStringLiteral("\\r");
                break;
            case u'\n':
                result += QStringLiteral("\\n");
                break;
            case u'\t':
                result += QStringLiteral("\\t");
                break;
            default:
                if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
                    result += QStringLiteral("\\x%1").arg(static_cast<uint>(c.unicode()), 2, 16,
                                                          QChar(u'0'));
                } else {
                    result += c;
                }
        }
    }
    return result + u'"';
}

// "[A\B]" -> "A/B" (the separator of QSettings).
bool ParseSection(QStringView line, QString& section) {
    section.clear();
    const auto parts = line.mid(1, line.size() - 2).split(u'\\', Qt::SkipEmptyParts);
    for (const QStringView part : parts) {
        const QStringView name = part.trimmed();
        if (name.isEmpty() || name.contains(u'/')) {
            return false;
        }
        if (!section.isEmpty()) {
            section += u'/';
        }
        section += name;
    }
    return true;
}

bool ParseValue(QStringView text, QVariant& value) {
    if (text.startsWith(dwordPrefix)) {
        int number = 0;
        if (!ParseDword(text.mid(dwordPrefix.size()), number)) {
            return false;
        }
        value = number;
        return true;
    }
    if (text.startsWith(u'"')) {
        QString string;
        if (!ParseQuoted(text, string)) {
            return false;
        }
        value = string;
        return true;
    }
    value = text.toString();
    return true;
}

bool ReadIni(QIODevice& device, QSettings::SettingsMap& map) {
    const QString content = QString::fromUtf8(device.readAll());
    QString section;
    for (const QStringView rawLine : QStringView(content).split(u'\n')) {
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']') || !ParseSection(line, section)) {
                return false;
            }
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            return false;
        }
        const QStringView name = line.left(equals).trimmed();
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\')) {
            return false;
        }
        QVariant value;
        if (!ParseValue(line.mid(equals + 1).trimmed(), value)) {
            return false;
        }
        map.insert(section.isEmpty() ? name.toString() : section + u'/' + name.toString(), value);
    }
    return true;
}

bool ValueText(const QVariant& value, QString& text) {
    switch (value.typeId()) {
        case QMetaType::Int:
            text = dwordPrefix + QString::number(value.toInt());
            return true;
        case QMetaType::QString:
            text = Quoted(value.toString());
            return true;
        default:
            return false;
    }
}

bool WriteIni(QIODevice& device, const QSettings::SettingsMap& map) {
    // Values by section; the values at the root ("") come first.
    QMap<QString, QList<QPair<QString, QString>>> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().lastIndexOf(u'/');
        QString text;
        if (!ValueText(it.value(), text)) {
            return false;
        }
        sections[slash < 0 ? QString() : it.key().left(slash)].append(
            {it.key().mid(slash + 1), text});
    }
    QString content = QStringLiteral("; Quillmark for Oracle settings\n");
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!it.key().isEmpty()) {
            content += QStringLiteral("\n[") + QString(it.key()).replace(u'/', u'\\') +
                       QStringLiteral("]\n");
        }
        for (const auto& [name, text] : it.value()) {
            content += name + u'=' + text + u'\n';
        }
    }
    const QByteArray bytes = content.toUtf8();
    return device.write(bytes) == bytes.size();
}

}  // namespace

QSettings::Format SettingsIniFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), ReadIni, WriteIni);
    return format;
}

}  // namespace quillmark
