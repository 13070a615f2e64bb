// The echo of a command before it runs, and the elapsed-time line after it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "engine/ScriptOutput.h"

namespace quillmark {

// Prints SourceText line by line: the first line after Prompt and a space,
// every further line after "%3d> " indented by the prompt's length minus 4.
void EchoCommand(TScriptOutput& output, std::string_view sourceText, std::string_view prompt);

// The prompt for the echo: Invitation, with the time of day (HH:MM:SS) and a
// space in front of it when ShowTime is on.
std::string EchoPrompt(std::string_view invitation, bool showTime);

// "Затрачено времени: S.mmm секунд(ы) ": the true duration in whole seconds
// and three-digit milliseconds.
std::string ElapsedTimeText(std::chrono::nanoseconds elapsed);
// The same, appended to Out.
void AppendElapsedTimeText(std::string& out, std::chrono::nanoseconds elapsed);

}  // namespace quillmark
