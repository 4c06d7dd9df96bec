#pragma once
// The logged-in main window of a benchmark: the login window filled as
// "admin" with its password and OK clicked inside its modal loop, then the
// main window shown at the size given (the program folder set before).
#include "checkout/unit_payment.h"
#include "sales/unit_sales.h"
#include "shell/unit_login.h"
#include "shell/unit_main.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QTimer>
#include <functional>

// Started as the login's OK is clicked (what a till's morning is timed from).
inline QElapsedTimer& Bench_Since_Ok()
{
    static QElapsedTimer since;
    return since;
}

inline Tform_main* Bench_Log_In(QSize size = QSize(1280, 900))
{
    QTimer::singleShot(0, [] {
        if (!form_login) return;
        form_login->ComboBox_Login_Name->setEditText(QStringLiteral("admin"));
        form_login->Edit_Login_Password->setText(QStringLiteral("907"));
        Bench_Since_Ok().start();
        form_login->BitBtn_OK->click();
    });
    auto* main = new Tform_main;
    if (!main->FormCreate()) qFatal("the login failed");
    main->resize(size);
    main->show();
    QCoreApplication::processEvents();
    return main;
}

// Settles the sales window's sale as a cashier does: Enter on the empty
// barcode box opens the payment window, the cash is typed into its cash box
// and Enter pressed there (atEnter runs just before); returns once the
// payment window has closed.
inline void Bench_Settle_With_Cash(Tform_sales* s, const QString& cash, const std::function<void()>& atEnter = {})
{
    const auto key = [](QWidget* w, int k) {
        // (A press that settles closes the window: the release goes to the
        // box only while it is still there.)
        const QPointer<QWidget> box = w;
        const QString text = k == Qt::Key_Return ? QStringLiteral("\r") : QString();
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        if (box) QApplication::sendEvent(box, &release);
    };
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        Tform_payment* d = form_payment;
        if (!d || !d->isVisible()) return;
        poll.stop();
        // The window's keys are read where the focus is: the window must be
        // the active one, as on a real screen.
        d->activateWindow();
        QCoreApplication::processEvents();
        d->Edit_XIAN_JIN_JIN_E->setText(cash);
        d->Edit_XIAN_JIN_JIN_E->setFocus();
        if (QApplication::focusWidget() != d->Edit_XIAN_JIN_JIN_E) qFatal("the cash box has no focus");
        if (atEnter) atEnter();
        key(d->Edit_XIAN_JIN_JIN_E, Qt::Key_Return);
    });
    poll.start();
    s->Edit_Barcode->clear();
    key(s->Edit_Barcode, Qt::Key_Return);   // opens the payment window; returns when it has closed
}
