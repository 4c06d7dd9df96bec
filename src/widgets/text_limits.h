#pragma once
// Editor boxes and the columns they are written to. An editor binds each
// text box to its column once, when it is built:
//
//     Bind_Text_Columns(QStringLiteral("GONG_YING_SHANG_BIAO"),
//                       {{Edit_MING_CHENG, "MING_CHENG", QStringLiteral("供应商名称")}, ...});
//
// and asks before it writes anything:
//
//     if (!Check_Text_Columns(connection, TabSheet_Add)) return;
//
// The check measures every bound box under the widget (shown or not), in
// the order they were bound, against the length of its column as the
// database's catalogue gives it (Column_Text_Length, read once per opening of
// the connection). The first box whose text is longer than its column is
// named in one message with its limit ("“品名”最多只能输入 255 个字符……"),
// takes the focus with its text selected, and the check answers false: the
// save stops before any statement is sent, and every box keeps its text.
#include "core/connection.h"

#include <QString>
#include <initializer_list>

class QWidget;

struct Text_Column {
    QWidget* box;
    const char* column;
    QString caption;   // as the box's label names it ("品名", "*  品名：")
};

// Binds a box (a line edit, an editable combo box, a plain or rich text
// box) to the column of the table it is written to.
void Bind_Text_Column(QWidget* box, const QString& table, const QString& column, const QString& caption);
void Bind_Text_Columns(const QString& table, std::initializer_list<Text_Column> boxes);

// The text of a box as an editor writes it (trimmed).
QString Text_Box_Text(const QWidget* box);

// True when every bound box under root fits its column; otherwise says so
// for the first that does not (see above) and answers false.
bool Check_Text_Columns(Connection& c, QWidget* root);
// The same for the given boxes only, in the given order.
bool Check_Text_Columns(Connection& c, std::initializer_list<QWidget*> boxes);

// A column a text is written to: "TABLE", "COLUMN".
struct Text_Target {
    const char* table;
    const char* column;
};
// For a text typed where no box is bound (an input box): true when it fits
// the narrowest of the columns it is written to (a name copied into other
// tables); otherwise the same message, naming the caption, and false.
bool Check_Text_Length(Connection& c, const QString& caption, const QString& text,
                       std::initializer_list<Text_Target> columns);
