#pragma once
// One value of the free SQL window's result shown whole, however long (a
// grid's cell shows only its start): the column's title as the caption, how
// many characters it has, the text read-only, "复制全部" putting the whole
// value on the clipboard. It opens beside the window (Enter or a double
// click on a cell) and closes with Esc or "关闭(Esc)".
//
// A line of the value longer than Sql_Value_Line_Chars is shown as lines of
// that many characters: the text box lays a line out whole, and lays out
// only the lines shown, so a value of megabytes opens at once. The copy
// takes the value as it is.
#include "window_base/dialog_form.h"

#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

constexpr int Sql_Value_Line_Chars = 1000;

// The text the window shows for a value: its lines, those longer than
// lineChars cut into lines of lineChars characters.
QString Sql_Value_Shown_Text(const QString& value, int lineChars = Sql_Value_Line_Chars);

class Tform_sql_value : public TDialogForm {
    Q_OBJECT
public:
    Tform_sql_value(const QString& title, const QString& value, QWidget* parent = nullptr);

    QLabel* Label_Size = nullptr;
    QPlainTextEdit* Memo_Value = nullptr;
    QPushButton* BitBtn_Copy = nullptr;
    QPushButton* BitBtn_Close = nullptr;

    const QString& Value() const { return m_value; }

private:
    QString m_value;
};
