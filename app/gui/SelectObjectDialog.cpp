#include "app/gui/SelectObjectDialog.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

#include "app/ObjectPicker.h"
#include "app/gui/GuiText.h"
#include "app/gui/MessageBoxes.h"

namespace quillmark::gui {

TSelectObjectDialog::TSelectObjectDialog(TObjectPicker& picker, TMessageBoxes& boxes,
                                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      picker_(picker),
      boxes_(boxes),
      schema_(new QComboBox),
      type_(new QComboBox),
      objects_(new QTreeWidget),
      name_(new QLineEdit) {
    setObjectName(QStringLiteral("SelectObjectForm"));
    setWindowTitle(QStringLiteral("Выбрать объект:"));
    schema_->setObjectName(QStringLiteral("cmbSchema"));
    type_->setObjectName(QStringLiteral("cmbType"));
    name_->setObjectName(QStringLiteral("eName"));
    objects_->setObjectName(QStringLiteral("lvObjects"));
    objects_->setRootIsDecorated(false);
    objects_->setSelectionBehavior(QAbstractItemView::SelectRows);
    objects_->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Тип"),
                               QStringLiteral("Создан"), QStringLiteral("Изменён"),
                               QStringLiteral("Статус")});
    // The date columns are 115 pixels at the least, and wide enough for a
    // whole date and time in the font this system draws with.
    const int dateWidth = std::max(
        115, objects_->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 12);
    int column = 0;
    for (int width : {150, 80, dateWidth, dateWidth, 90}) {
        objects_->setColumnWidth(column++, width);
    }
    objects_->setSortingEnabled(true);
    objects_->sortByColumn(0, Qt::AscendingOrder);

    auto* own = new QPushButton(QStringLiteral("Моя схема"));
    own->setObjectName(QStringLiteral("btnOwnSchema"));
    // The caption begins with a Latin "C".
    auto* sys = new QPushButton(QStringLiteral("Cхема SYS"));
    sys->setObjectName(QStringLiteral("btnSysSchema"));
    for (QPushButton* button : {own, sys}) {
        button->setAutoDefault(false);
    }
    auto* left = new QVBoxLayout;
    left->addWidget(own);
    left->addWidget(sys);
    left->addStretch(1);

    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Схема:"), schema_);
    auto* bottom = new QFormLayout;
    bottom->addRow(QStringLiteral("Имя объекта:"), name_);
    bottom->addRow(QStringLiteral("Тип объекта:"), type_);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &TSelectObjectDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(objects_, 1);
    right->addLayout(bottom);
    right->addWidget(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    ShowLists();
    connect(own, &QPushButton::clicked, this,
            [this] { Change([this] { picker_.SelectOwnSchema(); }); });
    connect(sys, &QPushButton::clicked, this,
            [this] { Change([this] { picker_.SelectSysSchema(); }); });
    connect(schema_, &QComboBox::activated, this, [this](int index) {
        const std::string schema = ToCore(schema_->itemText(index));
        Change([this, schema] { picker_.SelectSchema(schema); });
    });
    connect(type_, &QComboBox::activated, this, [this](int index) {
        const std::string type = ToCore(type_->itemText(index));
        Change([this, type] { picker_.SelectType(type); });
    });
    connect(objects_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { name_->setText(item->text(0)); });
    connect(objects_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        name_->setText(item->text(0));
        accept();
    });
    setFixedSize(680, 420);
}

template <typename TChange>
void TSelectObjectDialog::Change(TChange change) {
    try {
        change();
    } catch (const std::exception& error) {
        boxes_.Error(this, kApplicationBoxTitle, FromCore(error.what()));
    }
    ShowLists();
}

void TSelectObjectDialog::ShowLists() {
    const QSignalBlocker b1(schema_), b2(type_);
    schema_->clear();
    for (const std::string& schema : picker_.Schemas()) {
        schema_->addItem(FromCore(schema));
    }
    schema_->setCurrentText(FromCore(picker_.Schema()));
    type_->clear();
    for (const std::string& type : picker_.Types()) {
        type_->addItem(FromCore(type));
    }
    type_->setCurrentText(FromCore(picker_.Type()));
    objects_->clear();
    for (const TPickerObject& object : picker_.Objects()) {
        objects_->addTopLevelItem(new QTreeWidgetItem(
            {FromCore(object.Name), FromCore(object.Type), FromCore(object.Created),
             FromCore(object.LastDdlTime), FromCore(object.Status)}));
    }
}

void TSelectObjectDialog::accept() {
    const int index = picker_.Confirm(ToCore(name_->text()));
    if (index < 0) {
        return;
    }
    const QString name = FromCore(picker_.Objects()[std::size_t(index)].Name);
    const QList<QTreeWidgetItem*> rows = objects_->findItems(name, Qt::MatchExactly, 0);
    if (!rows.isEmpty()) {
        objects_->setCurrentItem(rows.front());
    }
    selected_ = FromCore(QualifiedObjectName(picker_.Schema(), ToCore(name)));
    QDialog::accept();
}

}  // namespace quillmark::gui
