// The find bar under the pages: the text to find, the replacement (for the
// editor only), match case, whole word, regular expression; find forward and
// backward with wrap, replace, replace all. Notes (wrapped, not found,
// replaced count) go to the status callback.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "app/TextSearch.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quillmark::gui {

class TSearchTarget;

class TFindBar : public QWidget {
    Q_OBJECT

public:
    using TStatus = std::function<void(const QString&)>;

    TFindBar(TStatus status, QWidget* parent = nullptr);
    ~TFindBar() override;

    // Shows the bar on Target (with the replace row when Replace and the
    // target is editable), the selection (when on one line) as the text to
    // find, the focus in the find field.
    void Open(std::unique_ptr<TSearchTarget> target, bool replace);
    // False when nothing was found (a note says so); an expression that does
    // not parse raises an error.
    bool FindNext();
    bool FindPrevious();
    // Replaces the selection when it is a match, then finds the next one.
    bool ReplaceNext();
    // The number of matches replaced.
    int ReplaceAll();

    QLineEdit& FindField() { return *findText_; }
    QLineEdit& ReplaceField() { return *replaceText_; }
    QCheckBox& MatchCaseBox() { return *matchCase_; }
    QCheckBox& WholeWordBox() { return *wholeWord_; }
    QCheckBox& RegularExpressionBox() { return *regularExpression_; }
    bool ReplaceShown() const;

private:
    TSearchOptions Options() const;
    bool Find(bool backward);
    void Guarded(const std::function<void()>& action);

    TStatus status_;
    std::unique_ptr<TSearchTarget> target_;
    QLineEdit* findText_ = nullptr;
    QLineEdit* replaceText_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QCheckBox* wholeWord_ = nullptr;
    QCheckBox* regularExpression_ = nullptr;
    QWidget* replaceRow_ = nullptr;
};

}  // namespace quillmark::gui
