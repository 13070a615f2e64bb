#include "engine/CommandEcho.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "base/Cp1251.h"

namespace quillmark {

void EchoCommand(TScriptOutput& output, std::string_view sourceText, std::string_view prompt) {
    std::string indent;
    std::string line;
    int lineNumber = 0;
    std::size_t lineStart = 0;
    // Each line ends at a CR.
    for (std::size_t i = sourceText.find('\r'); i != std::string_view::npos;
         i = sourceText.find('\r', i + 1)) {
        // The line without its LF characters: the one of the CR LF before it
        // is left out, a copy made (in runs between them) only for others.
        std::string_view rest = sourceText.substr(lineStart, i - lineStart);
        if (!rest.empty() && rest.front() == '\n') {
            rest.remove_prefix(1);
        }
        std::string_view shown = rest;
        if (rest.find('\n') != std::string_view::npos) {
            line.clear();
            for (std::size_t lf = rest.find('\n'); lf != std::string_view::npos;
                 lf = rest.find('\n')) {
                line.append(rest.substr(0, lf));
                rest.remove_prefix(lf + 1);
            }
            line.append(rest);
            shown = line;
        }
        lineStart = i + 1;
        ++lineNumber;
        if (lineNumber == 1) {
            output.AddOutput(std::string(prompt) + " ", clMaroon, {fsBold}, 10, false);
            indent.assign(prompt.size() > 4 ? prompt.size() - 4 : 0, ' ');
        } else {
            char number[16];
            std::snprintf(number, sizeof number, "%3d> ", lineNumber);
            output.AddOutput(indent + number, clMaroon, {fsBold}, 10, false);
        }
        output.AddOutput(shown, clBlack, {fsBold}, 10, true);
    }
}

std::string EchoPrompt(std::string_view invitation, bool showTime) {
    if (!showTime) {
        return std::string(invitation);
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char time[16];
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    return std::string(time) + " " + std::string(invitation);
}

std::string ElapsedTimeText(std::chrono::nanoseconds elapsed) {
    std::string text;
    AppendElapsedTimeText(text, elapsed);
    return text;
}

void AppendElapsedTimeText(std::string& out, std::chrono::nanoseconds elapsed) {
    if (elapsed.count() < 0) {
        elapsed = std::chrono::nanoseconds(0);
    }
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // Printed after every statement: the literals are converted once, the
    // number «S.mmm» is written without the general formatting.
    static const std::string prefix = "Затрачено времени: "_cp;
    static const std::string suffix = " секунд(ы) "_cp;
    char seconds[24];
    out += prefix;
    const auto written = std::to_chars(seconds, seconds + sizeof seconds, millis / 1000);
    out.append(seconds, written.ptr);
    const auto fraction = static_cast<int>(millis % 1000);
    out += '.';
    out += static_cast<char>('0' + fraction / 100);
    out += static_cast<char>('0' + fraction / 10 % 10);
    out += static_cast<char>('0' + fraction % 10);
    out += suffix;
}

}  // namespace quillmark
