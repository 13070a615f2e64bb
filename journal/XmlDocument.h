// A small XML document model for the XML journal: elements with attributes,
// text or child elements, and comments. It reads what the journal writes and
// what a person may add by hand; anything it cannot keep faithfully (mixed
// text and elements, a document type, another encoding) is refused rather
// than dropped.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmark {

class TXmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using TXmlAttributes = std::vector<std::pair<std::string, std::string>>;

struct TXmlNode {
    enum class TKind { Element, Comment };
    TKind Kind = TKind::Element;
    std::string Name;
    TXmlAttributes Attributes;
    // The element's text (an element holds text or children) or the comment.
    std::string Text;
    std::vector<TXmlNode> Children;

    TXmlNode& AddElement(std::string name, std::string text = {});
};

struct TXmlDocument {
    // The attributes of the XML declaration, in order.
    TXmlAttributes Declaration = {{"version", "1.0"}, {"encoding", "windows-1251"}};
    std::vector<TXmlNode> Prolog;  // comments before the document element
    TXmlNode Root;
};

// Parses Windows-1251 text. Throws TXmlError naming the line of the fault.
TXmlDocument ParseXml(std::string_view text);

// The document in the journal's layout: the declaration line, then one
// element per line indented by tabs, value elements on one line, empty ones
// self-closing, CR LF between lines and none after the last.
std::string SaveXml(const TXmlDocument& document);

// One node as SaveXml writes it Depth levels deep: the line break before
// it, its indent and the node. A row spliced in before the closing tag of a
// saved document's root this way gives what SaveXml gives for the document
// with the row added.
std::string SaveXmlNode(const TXmlNode& node, int depth);

// Text with '"', '&', '<' and '>' written as entities, and every byte XML
// 1.0 does not allow in a document (the control characters other than tab,
// line feed and carriage return, and 0x98, which Windows-1251 leaves
// unassigned) written as "?": no character reference can stand for them.
std::string EscapeXml(std::string_view text);

}  // namespace quillmark
