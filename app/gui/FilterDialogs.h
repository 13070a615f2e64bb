// The journal page's two filter dialogs: "Временной фильтр" (a time range,
// its quick selection, the date field and the switch) and "Простой фильтр"
// (a field and a LIKE pattern). Each shows the choice the core read from the
// filter and hands back what the user set; the core applies it.
#pragma once

#include <QDialog>
#include <chrono>

#include "app/JournalFilters.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QTimeEdit;

namespace quillmark::gui {

class TTimeFilterDialog : public QDialog {
    Q_OBJECT

public:
    // Today is the day the quick selection counts from.
    TTimeFilterDialog(const TTimeFilterChoice& choice, std::chrono::year_month_day today,
                      QWidget* parent = nullptr);

    TTimeFilterChoice Choice() const;

    QComboBox& QuickSelect() { return *quickSelect_; }
    QCheckBox& NotEndDate() { return *notEndDate_; }
    QCheckBox& DisableFilter() { return *disableFilter_; }
    QDateEdit& BeginDate() { return *beginDate_; }
    QTimeEdit& BeginTime() { return *beginTime_; }
    QDateEdit& EndDate() { return *endDate_; }
    QTimeEdit& EndTime() { return *endTime_; }
    QComboBox& Field() { return *field_; }
    QPushButton& Apply() { return *apply_; }

private:
    void SetRange(TVlDateTime begin, TVlDateTime end);
    void ChooseQuick(int index);
    void UpdateEnabled();

    std::chrono::year_month_day today_;
    TTimeFilterChoice choice_;
    QDateEdit* beginDate_;
    QTimeEdit* beginTime_;
    QDateEdit* endDate_;
    QTimeEdit* endTime_;
    QComboBox* quickSelect_;
    QCheckBox* notEndDate_;
    QComboBox* field_;
    QCheckBox* disableFilter_;
    QPushButton* apply_ = nullptr;
};

class TSimpleFilterDialog : public QDialog {
    Q_OBJECT

public:
    explicit TSimpleFilterDialog(const TSimpleFilterChoice& choice, QWidget* parent = nullptr);

    TSimpleFilterChoice Choice() const;

    QComboBox& Field() { return *field_; }
    QComboBox& Value() { return *value_; }
    QCheckBox& DisableFilter() { return *disableFilter_; }

private:
    QComboBox* field_;
    QComboBox* value_;
    QCheckBox* disableFilter_;
};

}  // namespace quillmark::gui
