#pragma once
// The batch changes of the list windows (the item list, the member list):
// a manager changes every row a list shows at once, behind the admin
// password, the destructive ones after the same question three times.
//
// A run changes exactly the rows the list's statement selects with its
// search and filters (their keys read first, rows the grid has not fetched
// yet included), in one transaction: all of them or none. Rows that are
// not listed are never touched. Afterwards the list is read again and
// stands on the row that was current.
#include "core/connection.h"
#include "core/dialogs.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class TListWindow;

// The same Yes/No question (question icon) up to three times in a row; true
// only when every answer is Yes, false at the first No. The captions are
// "第1次 确认" ... "第3次 确认" when numbered, else "确认". The destructive
// commands ask this way (batch changes, data clearing, restores).
bool Confirm_Three_Times(const QString& text, bool numberedCaptions = false);

// The admin password prompt of the batch commands: the stored password of
// the employee "admin" (exactly one row, else false without a message)
// against a masked input box "输入密码" / "请输入admin密码：", both trimmed and
// lower-cased; a wrong answer says "admin密码错误。"; cancel gives false.
bool Check_Admin_Password(Connection& c);

// One listed row as a walk reads it: its key (ID) and the columns the walk
// asked for, in that order.
struct Listed_Row {
    QVariant key;
    QVariantList values;
};

// What a walk did. refused: rows the database would not take the change
// for (then nothing was written); firstError: the engine's text of the
// first of them.
struct Walk_Result {
    int rows = 0;
    int refused = 0;
    QString firstError;
    bool givenUp = false;   // the wait for the server was given up (told already)
    bool Done() const { return refused == 0 && !givenUp; }
};

// Applies "update <the list's table> set <setClause> where ID=?" to every
// listed row, in one transaction (Write_Document) on the window's write road
// (widgets/database_wait.h; values holds what it uses itself). readColumns are read
// with each key; values(row) gives the values of setClause's markers for
// that row. When the database refuses any row, every row is still tried
// (to count them), then the whole run is rolled back. The list is read
// again afterwards, on the row that was current. Other database errors
// (the keys cannot be read, the connection is lost) reach the caller.
Walk_Result Walk_Listed_Rows(TListWindow& list, const QStringList& readColumns, const QString& setClause,
                             const std::function<QVariantList(const Listed_Row&)>& values);

// The message of a run the database refused: how many rows, the engine's
// text of the first, and that nothing was changed.
QString Walk_Refused_Text(const Walk_Result& result);

// The batch edit dialog ("批量修改") over the list window's rows: nothing
// when the list is closed or empty, "此功能尚未提供。" while the dialog is
// not part of the program, then the admin password, then the dialog shown
// modally. tableKey: "SHANG_PIN_BIAO" or "HUI_YUAN_BIAO".
void Open_Batch_Edit_Form(TListWindow& list, const QString& tableKey);
