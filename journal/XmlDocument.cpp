#include "journal/XmlDocument.h"

#include <algorithm>
#include <cstdint>

#include "base/Cp1251.h"
#include "base/VlStrUtils.h"

namespace quillmark {

namespace {

constexpr int kMaxDepth = 256;

bool IsNameStart(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || byte >= 0x80;
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class TXmlParser {
public:
    explicit TXmlParser(std::string_view text) : text_(text) {}

    TXmlDocument Parse() {
        TXmlDocument document;
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            Fail("файл в кодировке UTF-8, журнал ведётся в windows-1251");
        }
        if (text_.substr(0, 5) == "<?xml") {
            pos_ = 5;
            document.Declaration = ParseAttributes();
            Expect("?>");
            CheckEncoding(document.Declaration);
        }
        for (;;) {
            SkipSpace();
            if (Ahead("<!--")) {
                document.Prolog.push_back(ParseComment());
            } else if (Ahead("<!") || Ahead("<?")) {
                Fail("объявления и инструкции в журнале не поддерживаются");
            } else {
                break;
            }
        }
        if (!Ahead("<")) {
            Fail("нет корневого элемента");
        }
        document.Root = ParseElement(0);
        for (;;) {
            SkipSpace();
            if (pos_ >= text_.size()) {
                break;
            }
            if (!Ahead("<!--")) {
                Fail("текст после корневого элемента");
            }
            ParseComment();
        }
        return document;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        const auto line =
            1 +
            std::count(text_.begin(),
                       text_.begin() + static_cast<std::ptrdiff_t>(std::min(pos_, text_.size())),
                       '\n');
        throw TXmlError("Журнал XML повреждён (строка "_cp + std::to_string(line) + "): "_cp +
                        Utf8ToCp1251(what));
    }

    bool Ahead(std::string_view token) const { return text_.substr(pos_, token.size()) == token; }

    void Expect(std::string_view token) {
        if (!Ahead(token)) {
            Fail("ожидается \"" + std::string(token) + "\"");
        }
        pos_ += token.size();
    }

    void SkipSpace() {
        while (pos_ < text_.size() && IsXmlSpace(text_[pos_])) {
            ++pos_;
        }
    }

    std::string ParseName() {
        if (pos_ >= text_.size() || !IsNameStart(text_[pos_])) {
            Fail("ожидается имя");
        }
        const std::size_t begin = pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_])) {
            ++pos_;
        }
        return std::string(text_.substr(begin, pos_ - begin));
    }

    TXmlAttributes ParseAttributes() {
        TXmlAttributes attributes;
        for (;;) {
            SkipSpace();
            if (pos_ >= text_.size() || !IsNameStart(text_[pos_])) {
                return attributes;
            }
            std::string name = ParseName();
            SkipSpace();
            Expect("=");
            SkipSpace();
            if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) {
                Fail("значение атрибута без кавычек");
            }
            const char quote = text_[pos_++];
            const std::size_t end = text_.find(quote, pos_);
            if (end == std::string_view::npos) {
                Fail("незакрытое значение атрибута");
            }
            attributes.emplace_back(std::move(name), Decode(text_.substr(pos_, end - pos_)));
            pos_ = end + 1;
        }
    }

    void CheckEncoding(const TXmlAttributes& declaration) {
        for (const auto& [name, value] : declaration) {
            if (name == "encoding" && !SameTextAscii(value, "windows-1251")) {
                Fail("кодировка " + Cp1251ToUtf8(value) + " не поддерживается");
            }
        }
    }

    TXmlNode ParseComment() {
        Expect("<!--");
        const std::size_t end = text_.find("-->", pos_);
        if (end == std::string_view::npos) {
            Fail("незакрытый комментарий");
        }
        TXmlNode comment;
        comment.Kind = TXmlNode::TKind::Comment;
        comment.Text = std::string(text_.substr(pos_, end - pos_));
        pos_ = end + 3;
        return comment;
    }

    TXmlNode ParseElement(int depth) {
        if (depth > kMaxDepth) {
            Fail("слишком глубокая вложенность");
        }
        Expect("<");
        TXmlNode element;
        element.Name = ParseName();
        element.Attributes = ParseAttributes();
        SkipSpace();
        if (Ahead("/>")) {
            pos_ += 2;
            return element;
        }
        Expect(">");
        std::string text;
        bool textIsBlank = true;
        for (;;) {
            if (pos_ >= text_.size()) {
                Fail("незакрытый элемент " + Cp1251ToUtf8(element.Name));
            }
            if (Ahead("</")) {
                pos_ += 2;
                if (ParseName() != element.Name) {
                    Fail("закрывающий тег не совпадает с " + Cp1251ToUtf8(element.Name));
                }
                SkipSpace();
                Expect(">");
                break;
            }
            if (Ahead("<!--")) {
                element.Children.push_back(ParseComment());
            } else if (Ahead("<![CDATA[")) {
                pos_ += 9;
                const std::size_t end = text_.find("]]>", pos_);
                if (end == std::string_view::npos) {
                    Fail("незакрытый раздел CDATA");
                }
                text += text_.substr(pos_, end - pos_);
                textIsBlank = false;
                pos_ = end + 3;
            } else if (Ahead("<?") || Ahead("<!")) {
                Fail("инструкции в журнале не поддерживаются");
            } else if (Ahead("<")) {
                element.Children.push_back(ParseElement(depth + 1));
            } else {
                const std::size_t end = std::min(text_.find('<', pos_), text_.size());
                const std::string_view raw = text_.substr(pos_, end - pos_);
                textIsBlank = textIsBlank && Trim(raw).empty();
                text += Decode(raw);
                pos_ = end;
            }
        }
        if (!element.Children.empty()) {
            if (!textIsBlank) {
                Fail("текст вместе с вложенными элементами в " + Cp1251ToUtf8(element.Name));
            }
        } else {
            element.Text = std::move(text);
        }
        return element;
    }

    std::string Decode(std::string_view raw) {
        std::string result;
        result.reserve(raw.size());
        std::size_t i = 0;
        while (i < raw.size()) {
            if (raw[i] != '&') {
                result += raw[i++];
                continue;
            }
            const std::size_t semicolon = raw.find(';', i);
            if (semicolon == std::string_view::npos) {
                Fail("незакрытая ссылка на символ");
            }
            const std::string_view entity = raw.substr(i + 1, semicolon - i - 1);
            if (entity == "quot") {
                result += '"';
            } else if (entity == "amp") {
                result += '&';
            } else if (entity == "lt") {
                result += '<';
            } else if (entity == "gt") {
                result += '>';
            } else if (entity == "apos") {
                result += '\'';
            } else if (entity.size() > 1 && entity[0] == '#') {
                result += DecodeCharacter(entity.substr(1));
            } else {
                Fail("неизвестная ссылка &" + std::string(entity) + ";");
            }
            i = semicolon + 1;
        }
        return result;
    }

    std::string DecodeCharacter(std::string_view digits) {
        const bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
        if (hex) {
            digits.remove_prefix(1);
        }
        uint32_t code = 0;
        if (digits.empty() || digits.size() > 8) {
            Fail("неверная ссылка на символ");
        }
        for (char c : digits) {
            uint32_t digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<uint32_t>(c - '0');
            } else if (hex && c >= 'a' && c <= 'f') {
                digit = static_cast<uint32_t>(c - 'a' + 10);
            } else if (hex && c >= 'A' && c <= 'F') {
                digit = static_cast<uint32_t>(c - 'A' + 10);
            } else {
                Fail("неверная ссылка на символ");
            }
            code = code * (hex ? 16 : 10) + digit;
        }
        std::string utf8;
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            Fail("символ вне кодировки windows-1251");
        }
        const std::string byte = Utf8ToCp1251(utf8);
        if (byte == "?" && code != '?') {
            Fail("символ вне кодировки windows-1251");
        }
        return byte;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

void AppendAttributes(std::string& out, const TXmlAttributes& attributes) {
    for (const auto& [name, value] : attributes) {
        out += ' ';
        out += name;
        out += "=\"";
        out += EscapeXml(value);
        out += '"';
    }
}

void AppendNode(std::string& out, const TXmlNode& node, int depth) {
    out += "\r\n";
    out.append(static_cast<std::size_t>(depth), '\t');
    if (node.Kind == TXmlNode::TKind::Comment) {
        out += "<!--";
        out += node.Text;
        out += "-->";
        return;
    }
    out += '<';
    out += node.Name;
    AppendAttributes(out, node.Attributes);
    if (!node.Children.empty()) {
        out += '>';
        for (const TXmlNode& child : node.Children) {
            AppendNode(out, child, depth + 1);
        }
        out += "\r\n";
        out.append(static_cast<std::size_t>(depth), '\t');
    } else if (node.Text.empty()) {
        out += "/>";
        return;
    } else {
        out += '>';
        out += EscapeXml(node.Text);
    }
    out += "</";
    out += node.Name;
    out += '>';
}

}  // namespace

TXmlNode& TXmlNode::AddElement(std::string name, std::string text) {
    TXmlNode& child = Children.emplace_back();
    child.Name = std::move(name);
    child.Text = std::move(text);
    return child;
}

TXmlDocument ParseXml(std::string_view text) {
    return TXmlParser(text).Parse();
}

std::string SaveXml(const TXmlDocument& document) {
    std::string out = "<?xml";
    AppendAttributes(out, document.Declaration);
    out += "?>";
    for (const TXmlNode& node : document.Prolog) {
        AppendNode(out, node, 0);
    }
    AppendNode(out, document.Root, 0);
    return out;
}

std::string SaveXmlNode(const TXmlNode& node, int depth) {
    std::string out;
    AppendNode(out, node, depth);
    return out;
}

std::string EscapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"':
                out += "&quot;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default: {
                const auto byte = static_cast<unsigned char>(c);
                const bool allowed =
                    (byte >= 0x20 && byte != 0x98) || c == '\t' || c == '\n' || c == '\r';
                out += allowed ? c : '?';
            }
        }
    }
    return out;
}

}  // namespace quillmark
