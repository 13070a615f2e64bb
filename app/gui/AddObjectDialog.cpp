/*
 * Edits a copy of the critical-object list. The constructor splits the text into entries_, and
 * every button changes entries_ and then rebuilds the list widget from it through ShowEntries.
 * Text joins entries_ back into one text. Because the widget is always refilled in entries_ order,
 * a widget row number is also the index of its entry, which DeleteSelected relies on.
 */
#include "app/gui/AddObjectDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "app/CriticalObjectList.h"
#include "app/gui/GuiText.h"

namespace quillmark::gui {

namespace {

// Auto-default is off on every button, so Enter in the name field presses only the default Close
// button, not whichever button last had focus.
QPushButton* NewButton(const QString& caption, const QString& name) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TAddObjectDialog::TAddObjectDialog(const std::string& text, QWidget* parent)
    : QDialog(parent),
      entries_(SplitCriticalObjects(text)),
      objectName_(new QLineEdit),
      objects_(new QListWidget),
      add_(NewButton(QStringLiteral("Добавить"), QStringLiteral("btnAdd"))),
      delete_(NewButton(QStringLiteral("Удалить"), QStringLiteral("btnDelete"))),
      deleteAll_(NewButton(QStringLiteral("Удалить всё"), QStringLiteral("btnDeleteAll"))),
      close_(NewButton(QStringLiteral("Закрыть"), QStringLiteral("btnClose"))) {
    setObjectName(QStringLiteral("AddObjectForm"));
    setWindowTitle(QStringLiteral("Добавить объект"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    objectName_->setObjectName(QStringLiteral("eObjectName"));
    objectName_->setPlaceholderText(QStringLiteral("СХЕМА.ИМЯ или СХЕМА.*"));
    objects_->setObjectName(QStringLiteral("lbObjects"));
    objects_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    close_->setDefault(true);

    auto* label = new QLabel(QStringLiteral("Объект"));
    label->setBuddy(objectName_);
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0, 1, 2);
    layout->addWidget(objectName_, 1, 0);
    layout->addWidget(add_, 1, 1);
    // The list spans rows 2 to 5 beside the buttons, and row 4 is the one that stretches, which
    // pushes Close to the bottom.
    layout->addWidget(objects_, 2, 0, 4, 1);
    layout->addWidget(delete_, 2, 1);
    layout->addWidget(deleteAll_, 3, 1);
    layout->setRowStretch(4, 1);
    layout->addWidget(close_, 5, 1, Qt::AlignBottom);
    layout->setColumnStretch(0, 1);
    resize(420, 320);

    connect(add_, &QPushButton::clicked, this, &TAddObjectDialog::Add);
    connect(delete_, &QPushButton::clicked, this, &TAddObjectDialog::DeleteSelected);
    connect(deleteAll_, &QPushButton::clicked, this, &TAddObjectDialog::DeleteAll);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    ShowEntries();
}

std::string TAddObjectDialog::Text() const {
    return JoinCriticalObjects(entries_);
}

void TAddObjectDialog::Add() {
    // An empty field adds no empty line to the list.
    if (objectName_->text().trimmed().isEmpty()) {
        return;
    }
    // The returned index is taken as the entry's row in the refilled list and made current.
    const int index = AddCriticalObject(entries_, ToCore(objectName_->text()));
    ShowEntries();
    objects_->setCurrentRow(index);
}

void TAddObjectDialog::DeleteSelected() {
    std::vector<int> rows;
    for (const QListWidgetItem* item : objects_->selectedItems()) {
        rows.push_back(objects_->row(item));
    }
    // Erasing from the highest row down keeps the lower indices valid. With rows 1 and 3 selected,
    // 3 goes first and then 1; ascending order would erase row 1 and then the entry that had been
    // row 4.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows) {
        entries_.erase(entries_.begin() + row);
    }
    ShowEntries();
}

void TAddObjectDialog::DeleteAll() {
    entries_.clear();
    ShowEntries();
}

// Clearing and refilling also drops any selection.
void TAddObjectDialog::ShowEntries() {
    objects_->clear();
    for (const std::string& entry : entries_) {
        objects_->addItem(FromCore(entry));
    }
}

}  // namespace quillmark::gui
