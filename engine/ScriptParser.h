// Splits script lines into commands: kind, caption, executed text, source
// lines, first line and the object the command changes.
#pragma once

#include <string>
#include <string_view>

#include "base/TextLines.h"
#include "engine/VlOracleCommand.h"

namespace quillmark {

class TScriptParser {
public:
    // Clears Commands and fills it from Lines. Never fails.
    void Parse(const TStringList& lines, TVlOracleCommands& commands);

private:
    // Fills Line with RawLine as the parser reads it: comments removed,
    // spaces squeezed, ASCII letters upper-cased.
    void PrepareLine(std::string_view rawLine);
    void AddLine(const std::string& rawLine, const std::string& upperLine);
    bool TrySqlPlus();
    bool TryPlSql();
    void Finish(TVlOracleCommands& commands);
    void ClassifySql();
    void Reset();

    // Word K (1-based, K up to kTrackedSpaces + 1; empty otherwise) of the
    // normalized text and the position where it starts; as ExtractWord and
    // WordStart with the space, but without rescanning the text that a long
    // command keeps growing.
    void TrackSpaces();
    std::string_view Word(int k) const;
    std::string JoinedWords(int first, int second) const;
    std::size_t StartOfWord(int k) const;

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
    static constexpr int kTrackedSpaces = 8;
    std::size_t spaces_[kTrackedSpaces] = {};
    int spaceCount_ = 0;
    std::size_t scannedTo_ = 0;
    bool firstWordFinal_ = false;
    bool secondWordFinal_ = false;
    // The CREATE test has seen all the words it depends on and failed.
    bool createTested_ = false;
    // An open "/*" comment at the end of the previous line; lives for the whole parse.
    bool inComment_ = false;
};

// The caption shown for a command: its first 58 characters, "..." appended
// when the cut copy is 58 characters long. A CONNECT command's password is
// masked first.
std::string MakeCaption(int32_t kind, const std::string& normalized);

}  // namespace quillmark
