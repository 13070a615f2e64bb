// Splits script lines into commands: kind, caption, executed text, source
// lines, first line and the object the command changes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextLines.h"
#include "engine/VlOracleCommand.h"

namespace quillmark {

class TScriptParser {
public:
    // Clears Commands and fills it from Lines. Never fails.
    void Parse(const TStringList& lines, TVlOracleCommands& commands);
    void Parse(const std::vector<std::string_view>& lines, TVlOracleCommands& commands);
    // Parses the lines of Text (split as SplitLines splits them) and hands
    // each command to Sink as soon as it is complete. One command object is
    // filled again for every command, so that its texts keep their buffers:
    // a long script is read without keeping its commands. Never fails.
    void ParseText(std::string_view text, const std::function<void(const TVlOracleCommand&)>& sink);

private:
    // Where Finish puts a complete command.
    class TCommandTarget {
    public:
        virtual TVlOracleCommand& Next() = 0;
        virtual void Done(TVlOracleCommand& command) = 0;

    protected:
        ~TCommandTarget() = default;
    };
    class TListTarget;
    class TSinkTarget;

    template <typename TLines>
    void ParseLines(const TLines& lines, TVlOracleCommands& commands);
    void Begin(TCommandTarget& target);
    // Reads line Index of the script; Last: no line follows it.
    void ReadLine(std::string_view raw, std::size_t index, bool last);
    void End();

    // Fills Line with RawLine as the parser reads it: comments removed,
    // spaces squeezed, ASCII letters upper-cased.
    void PrepareLine(std::string_view rawLine);
    void AddLine(std::string_view rawLine, const std::string& upperLine);
    bool TrySqlPlus();
    bool TryPlSql();
    void Finish();
    void ClassifySql();
    // Moves the name word past the modifier words of a CREATE statement.
    void SkipCreateModifiers();
    // Whether the SQL*Plus command goes on on the next line (its line ends
    // in " -"); if so the " -" is taken off the normalized text.
    bool ContinueSqlPlus();
    void Reset();

    // Word K (1-based, K up to kTrackedSpaces + 1; empty otherwise) of the
    // normalized text and the position where it starts; as ExtractWord and
    // WordStart with the space, but without rescanning the text that a long
    // command keeps growing.
    void TrackSpaces();
    std::string_view Word(int k) const;
    std::string JoinedWords(int first, int second) const;
    std::size_t StartOfWord(int k) const;

    TCommandTarget* target_ = nullptr;
    // The line being read; one buffer for every line.
    std::string line_;
    // The pending command.
    std::string normalized_;
    std::string source_;
    int32_t startLine_ = -1;
    std::string firstWord_;
    std::string secondWord_;
    int32_t kind_ = ckNone;
    int nameWord_ = 0;
    bool block_ = false;
    static constexpr int kTrackedSpaces = 12;
    std::size_t spaces_[kTrackedSpaces] = {};
    int spaceCount_ = 0;
    std::size_t scannedTo_ = 0;
    bool firstWordFinal_ = false;
    bool secondWordFinal_ = false;
    // The CREATE test has seen all the words it depends on and failed.
    bool createTested_ = false;
    // The pending SQL*Plus command goes on on the next line.
    bool continued_ = false;
    // An open "/*" comment at the end of the previous line; lives for the whole parse.
    bool inComment_ = false;
};

// The caption shown for a command: its first 58 characters, "..." appended
// when the cut copy is 58 characters long. A CONNECT command's password is
// masked first.
std::string MakeCaption(int32_t kind, const std::string& normalized);

// The SQL*Plus command kind that Word (upper case, as the first word of a
// command) starts; ckNone when it starts none. "@" and "@@" give
// ckRunScript, "!" and "$" ckHost, as the parser reads them.
int32_t SqlPlusCommandKind(std::string_view word);

}  // namespace quillmark
