#include "app/gui/ScriptEditor.h"

#include <Qsci/qscilexersql.h>

#include <QByteArray>
#include <QColor>

namespace quillmark::gui {
namespace {

// The SQL lexer with the Oracle words beside the standard ones.
class TOracleSqlLexer : public QsciLexerSQL {
public:
    explicit TOracleSqlLexer(QObject* parent) : QsciLexerSQL(parent) {
        keywords_ = QByteArray(QsciLexerSQL::keywords(1)) +
                    " begin body constant cursor declare elsif exception exit function if"
                    " loop package pls_integer pragma procedure raise replace return returning"
                    " rowtype sequence synonym trigger type varchar2 number nvl2 nocopy"
                    " bulk collect forall merge purge flashback";
    }

    const char* keywords(int set) const override {
        return set == 1 ? keywords_.constData() : QsciLexerSQL::keywords(set);
    }

private:
    QByteArray keywords_;
};

void ColourStyles(QsciLexerSQL& lexer, const QFont& font) {
    const QColor grey(0x80, 0x80, 0x80);
    const QColor navy(0x00, 0x00, 0x80);
    const QColor green(0x00, 0x80, 0x00);
    lexer.setDefaultFont(font);
    lexer.setFont(font);
    lexer.setDefaultPaper(Qt::white);
    lexer.setPaper(Qt::white);
    lexer.setDefaultColor(Qt::black);
    lexer.setColor(Qt::black);
    for (int style : {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc,
                      QsciLexerSQL::PlusComment, QsciLexerSQL::CommentLineHash,
                      QsciLexerSQL::CommentDocKeyword, QsciLexerSQL::CommentDocKeywordError}) {
        lexer.setColor(grey, style);
    }
    for (int style : {QsciLexerSQL::PlusKeyword, QsciLexerSQL::PlusPrompt}) {
        lexer.setColor(navy, style);
    }
    lexer.setEolFill(false, QsciLexerSQL::PlusPrompt);
    // q'[...]' literals are styled as quoted operators.
    for (int style : {QsciLexerSQL::SingleQuotedString, QsciLexerSQL::QuotedOperator}) {
        lexer.setColor(green, style);
    }
    // SQL words bold black, so they do not look like SQL*Plus words.
    QFont bold = font;
    bold.setBold(true);
    lexer.setFont(bold, QsciLexerSQL::Keyword);
}

}  // namespace

TScriptEditor::TScriptEditor(QWidget* parent) : QsciScintilla(parent) {
    setObjectName(QStringLiteral("seScript"));
    setUtf8(true);
    auto* lexer = new TOracleSqlLexer(this);
    ColourStyles(*lexer, EditorFont(this));
    setLexer(lexer);
    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginsFont(EditorFont(this));
    setEolMode(QsciScintilla::EolWindows);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QsciScintilla::modificationChanged, this,
            [this] { emit TextModifiedChanged(TextModified()); });
    connect(this, &QsciScintilla::linesChanged, this, &TScriptEditor::UpdateLineNumberWidth);
    UpdateLineNumberWidth();
}

QFont TScriptEditor::EditorFont(const QWidget* widget) {
    constexpr double kPixels = 13.0;
    const int dpi = widget != nullptr && widget->logicalDpiY() > 0 ? widget->logicalDpiY() : 96;
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(kPixels * 72.0 / dpi);
    return font;
}

void TScriptEditor::LoadText(const QString& text) {
    if (text.contains(QStringLiteral("\r\n"))) {
        setEolMode(QsciScintilla::EolWindows);
    } else if (text.contains(QLatin1Char('\n'))) {
        setEolMode(QsciScintilla::EolUnix);
    } else if (text.contains(QLatin1Char('\r'))) {
        setEolMode(QsciScintilla::EolMac);
    } else {
        setEolMode(QsciScintilla::EolWindows);
    }
    setText(text);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SetUnmodified();
}

void TScriptEditor::MarkModified() {
    markedModified_ = true;
    emit TextModifiedChanged(true);
}

void TScriptEditor::SetUnmodified() {
    markedModified_ = false;
    setModified(false);
    emit TextModifiedChanged(false);
}

void TScriptEditor::NewText() {
    LoadText({});
}

void TScriptEditor::UpdateLineNumberWidth() {
    const QString digits = QString::number(qMax(lines(), 1));
    setMarginWidth(0, QStringLiteral("0") + digits);
}

}  // namespace quillmark::gui
