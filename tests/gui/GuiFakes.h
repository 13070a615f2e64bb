// Test doubles of the window's boxes and file dialogs: the boxes record what
// they were asked and answer as told; the chooser hands out queued answers.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

#include "app/gui/FileChooser.h"
#include "app/gui/MessageBoxes.h"

namespace quillmark::gui::test {

struct TBoxCall {
    QString Kind;  // "error", "warning", "message", "question", "save"
    QString Title;
    QString Text;
};

class TRecordingBoxes : public TMessageBoxes {
public:
    void Error(QWidget*, const QString& title, const QString& text) override {
        Calls.append({QStringLiteral("error"), title, text});
    }
    void Warning(QWidget*, const QString& title, const QString& text) override {
        Calls.append({QStringLiteral("warning"), title, text});
    }
    void Message(QWidget*, const QString& title, const QString& text) override {
        Calls.append({QStringLiteral("message"), title, text});
    }
    bool Question(QWidget*, const QString& title, const QString& text) override {
        Calls.append({QStringLiteral("question"), title, text});
        return QuestionAnswer;
    }
    TSaveAnswer AskSaveChanges(QWidget*, const QString& text) override {
        Calls.append({QStringLiteral("save"), {}, text});
        return SaveAnswer;
    }

    QStringList Kinds() const {
        QStringList kinds;
        for (const TBoxCall& call : Calls) {
            kinds.append(call.Kind);
        }
        return kinds;
    }

    QList<TBoxCall> Calls;
    bool QuestionAnswer = false;
    TSaveAnswer SaveAnswer = TSaveAnswer::Cancel;
};

class TQueuedChooser : public TFileChooser {
public:
    std::optional<QString> OpenScript(QWidget*, const QString& directory,
                                      int& filterIndex) override {
        OpenDirectories.append(directory);
        OpenFilterIndexes.append(filterIndex);
        filterIndex = NextFilterIndex;
        return Next();
    }
    std::optional<QString> SaveScriptAs(QWidget*, const QString& current) override {
        SaveAsPrefills.append(current);
        return Next();
    }

    std::deque<std::optional<QString>> Answers;
    int NextFilterIndex = 0;
    QStringList OpenDirectories;
    QList<int> OpenFilterIndexes;
    QStringList SaveAsPrefills;

private:
    std::optional<QString> Next() {
        if (Answers.empty()) {
            return std::nullopt;
        }
        // The text is taken out before the entry goes: copying the whole
        // optional trips GCC 12's maybe-uninitialized check at -O2.
        const bool given = Answers.front().has_value();
        QString answer = given ? std::move(*Answers.front()) : QString();
        Answers.pop_front();
        if (!given) {
            return std::nullopt;
        }
        return answer;
    }
};

}  // namespace quillmark::gui::test
