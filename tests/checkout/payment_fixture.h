#pragma once
// The payment window of a sale, shown and active, for the window tests.
#include "checkout/unit_payment.h"
#include "support/window_input.h"
#include "widgets/window_fill.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

// creditSaleAllowed: the cashier's credit-sale right as the sales window
// hands it over.
inline Tform_payment* Show_Payment_Window(const QString& due, bool creditSaleAllowed = false)
{
    auto* f = new Tform_payment;
    f->Credit_Sale_Allowed = creditSaleAllowed;
    f->setWindowTitle(QStringLiteral("收银结账 - ( 收银台/桌号：01 )"));
    // The amount due as a sale hands it over (a blank text: none handed).
    if (!due.trimmed().isEmpty()) f->Set_Amount_Due(Currency::fromString(due));
    f->ComboBox_YE_WU_LEI_XING->setCurrentIndex(0);
    f->show();
    QApplication::setActiveWindow(f);
    if (!QTest::qWaitForWindowActive(f)) {
        delete f;
        return nullptr;
    }
    return f;
}

// Runs `act` on the payment window once its modal loop shows it, filled
// (its opening's reads done); a window the action leaves open is cancelled
// afterwards so that the test goes on.
inline void When_Payment_Shows(std::function<void(Tform_payment*)> act, bool* ran)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ran] {
        Tform_payment* d = form_payment;
        if (!d || !d->isVisible() || Window_Fills_Pending(d)) return;
        timer->stop();
        timer->deleteLater();
        QApplication::setActiveWindow(d);
        (void)QTest::qWaitForWindowActive(d);
        *ran = true;
        act(d);
        if (form_payment == d && d->isVisible() && d->BitBtn_Cancel->isEnabled()) Window_Click(d->BitBtn_Cancel);
    });
    timer->start();
}
