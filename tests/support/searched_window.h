#pragma once
// One window whose list a table of window tests searches off the window's
// thread, and the checks every such row shares: a slow search keeps the
// event loop turning while the status line says it runs, the first Esc stops
// it in the engine and the window stays, the next closes it; and the keys
// of the rows listed, in their order.
#include "core/background_query.h"
#include "core/background_read.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"
#include "support/window_input.h"
#include "widgets/unit_search.h"
#include "window_base/window_parts.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QtTest>

#include <functional>

struct Searched_Window {
    QPointer<QWidget> window;
    Background_Query* query = nullptr;
    TStatusBar* status = nullptr;
    QWidget* keys = nullptr;           // where the keyboard is when Esc is typed
    std::function<void()> search;      // runs the search the row is about
    QString keyColumn;                 // the column compared with the plain statement
    bool statusLine = true;            // false: a status line without panels
};

// The members list's search dialog run on a text in the card and the name.
inline void Search_Members_Dialog(const QString& text)
{
    Tform_search dlg;
    dlg.AddColumn(QStringLiteral("会员卡号"));
    dlg.AddColumn(QStringLiteral("会员姓名"));
    dlg.RadioButton_Asc->setChecked(true);
    dlg.ComboBox1->setEditText(QStringLiteral("HUI_YUAN_BIAO"));
    dlg.Edit1->setText(text);
    dlg.BitBtn_OKClick();
}

// The keys of the rows listed, in their order.
inline QStringList Listed_Keys(Background_Query* q, const QString& column)
{
    QStringList keys;
    q->FetchAll();
    const int field = q->FieldByName(column)->Index();
    for (int r = 0; r < q->ViewRowCount(); ++r) keys << q->ViewValue(r, field).toString();
    return keys;
}

// The window's search made slow: the event loop keeps turning and the status
// line says the search runs; Esc stops it at once and the window stays,
// saying so, while the read ends on its own thread; the next Esc closes
// the window. No message shown.
inline void Check_Slow_Search_Stops(const Searched_Window& s, const ScriptedDialogs& dialogs)
{
    Make_Searches_Slow();
    s.search();
    QVERIFY(s.query->Opening());
    if (s.statusLine) {
        QCOMPARE(s.status->PanelText(0), QStringLiteral("正在查询..."));
        QCOMPARE(s.status->PanelText(1), QStringLiteral("正在查询，按Esc键停止。"));
    } else {
        QCOMPARE(s.status->PanelCount(), 0);
    }
    const int ticks = Event_Loop_Ticks(600);
    QVERIFY2(s.query->Opening(), "the slow statement should still run");
    // Ticks of 20 ms kept coming (a loaded machine loses some).
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    // Esc stops the search at once (the window waits for nothing); the
    // window stays. The read ends on its own thread, cancelled in the engine.
    s.keys->setFocus(Qt::OtherFocusReason);
    QElapsedTimer t;
    t.start();
    Window_Key_Into(s.keys, Qt::Key_Escape);
    QVERIFY(!s.query->Opening());
    const qint64 esc = t.elapsed();
    QVERIFY2(Happened_At_Once("Esc to the search stopped", esc), qPrintable(QString::number(esc)));
    QVERIFY(s.window->isVisible());
    if (s.statusLine) QCOMPARE(s.status->PanelText(0), QStringLiteral("查询已停止"));
    QTRY_COMPARE_WITH_TIMEOUT(Stopped_Reads_Running(), 0, 30000);
    qInfo("Esc handled in %lld ms; the stopped read ended %lld ms after Esc", esc, t.elapsed());
    QCoreApplication::sendPostedEvents();
    QVERIFY(!s.query->Active());
    QCOMPARE(dialogs.messages(), QStringList());
    // The next Esc closes it.
    Window_Key_Into(s.keys, Qt::Key_Escape);
    QTRY_VERIFY(!s.window || !s.window->isVisible());
}
