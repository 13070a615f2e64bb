#include <gtest/gtest.h>

#include "base/Cp1251.h"
#include "engine/Feedback.h"

namespace quillmark {
namespace {

TEST(FeedbackTest, RowCountWordForms) {
    const struct {
        int64_t count;
        const char* text;
    } cases[] = {{0, "0 строк"},      {1, "1 строка"},     {2, "2 строки"},     {3, "3 строки"},
                 {4, "4 строки"},     {5, "5 строк"},      {11, "11 строк"},    {12, "12 строк"},
                 {14, "14 строк"},    {20, "20 строк"},    {21, "21 строка"},   {22, "22 строки"},
                 {111, "111 строка"}, {112, "112 строки"}, {1000, "1000 строк"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1251ToUtf8(RowCountText(c.count)), c.text) << c.count;
    }
}

TEST(FeedbackTest, MessagesByFunctionCode) {
    const struct {
        int code;
        int64_t count;
        const char* text;
    } cases[] = {
        {1, 7, "Таблица создана"},      {3, 1, "Вставлено: 1 строка"},
        {4, 12, "Выбрано: 12 строк"},   {5, 2, "Изменено: 2 строки"},
        {9, 0, "Удалено: 0 строк"},     {24, 0, "Процедура изменена"},
        {25, 0, "Процедура изменена"},  {34, 1, "PL/SQL procedure successfully completed"},
        {54, 0, "Commit complete"},     {94, 0, "Пакет создан"},
        {99, 0, "Тело пакета удалено"}, {157, 0, "Директория создана"},
        {159, 0, "Библиотека создана"}, {0, 5, "Выполнено"},
        {15, 0, "Выполнено"},           {36, 0, "Выполнено"},
        {69, 0, "Выполнено"},           {100, 0, "Выполнено"},
        {156, 0, "Выполнено"},          {160, 0, "Выполнено"},
        {-1, 0, "Выполнено"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1251ToUtf8(FeedbackMessage(c.code, c.count)), c.text) << c.code;
    }
}

}  // namespace
}  // namespace quillmark
