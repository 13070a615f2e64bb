#include "engine/CommandEcho.h"

#include <cstdio>
#include <ctime>

#include "engine/Cp1251.h"

namespace quillmark {

void EchoCommand(TScriptOutput& output, std::string_view sourceText, std::string_view prompt) {
    std::string indent;
    int lineNumber = 0;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < sourceText.size(); ++i) {
        if (sourceText[i] != '\r') {
            continue;
        }
        std::string line;
        for (char c : sourceText.substr(lineStart, i - lineStart)) {
            if (c != '\n') {
                line += c;
            }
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
        output.AddOutput(line, clBlack, {fsBold}, 10, true);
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
    if (elapsed.count() < 0) {
        elapsed = std::chrono::nanoseconds(0);
    }
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    char number[32];
    std::snprintf(number, sizeof number, "%lld.%03lld", static_cast<long long>(millis / 1000),
                  static_cast<long long>(millis % 1000));
    // Printed after every statement: the literals are converted once.
    static const std::string prefix = "Затрачено времени: "_cp;
    static const std::string suffix = " секунд(ы) "_cp;
    return prefix + number + suffix;
}

}  // namespace quillmark
