#pragma once
// The cashier's keys on the real windows of the return tests: a key into
// the control that has the focus, text typed over the focused box, the
// window a cashier's screen makes the active one again; the sales window of
// the main window, a scan into it, its member found by card and its return
// and exchange window.
#include "returns/shown_window.h"
#include "returns/unit_return_exchange_item.h"
#include "sales/unit_sales.h"
#include "shell/main_window_fixture.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

// A key as the keyboard sends it: into the control that has the focus.
inline void Press(int key)
{
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget(), 30000);
    Window_Key_Into(QApplication::focusWidget(), Qt::Key(key));
}

// Types over the text of the box that has the focus.
inline void Type(const QString& text)
{
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget(), 30000);
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(box);
    box->selectAll();
    Window_Type_Into(box, text);
}

// Makes the window the active one, as the cashier's screen does once a
// window over it has gone; its focused control takes the keys.
inline void Activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// The main window's sales window, its openings read.
inline Tform_sales* Open_Sales_Window(MainWindowFixture& main)
{
    main.main->Open_Sales_Form();
    Wait_For_Openings();
    QCoreApplication::processEvents();
    return form_sales;
}

// A code and Enter in the sales window's barcode box.
inline void Scan_At_Till(const QString& code)
{
    form_sales->Edit_Barcode->setText(code);
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
}

// The card typed into the sales window and F2: its member on the sale.
inline void Find_Member_At_Till(const QString& card)
{
    Activate(form_sales->window());
    Type(card);
    Press(Qt::Key_F2);
    QCOMPARE(form_sales->Edit_Card_Id->text(), card);
}

// The return and exchange window opened from the sales window (F9), the
// steps run on it active, its entry box in focus; then Insert (OK).
inline void In_Return_Window(const std::function<void(Tform_return_exchange_item*)>& steps)
{
    Activate(form_sales->window());
    Run_On_Shown_Window<Tform_return_exchange_item>(
        form_return_exchange_item,
        [&](Tform_return_exchange_item* w) {
            Activate(w);
            QCOMPARE(QApplication::focusWidget(), w->Edit_Enter);
            steps(w);
            Press(Qt::Key_Insert);
        },
        [] { Press(Qt::Key_F9); });
}
