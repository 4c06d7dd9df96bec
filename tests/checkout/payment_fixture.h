#pragma once
// The payment window of a sale, shown and active, for the window tests.
#include "checkout/unit_payment.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

inline Tform_payment* Show_Payment_Window(const QString& due)
{
    auto* f = new Tform_payment;
    f->setWindowTitle(QStringLiteral("收银结账 - ( 收银台/桌号：01 )"));
    f->Edit_YING_SHOU_JIN_E->setText(due);
    f->ComboBox_YE_WU_LEI_XING->setCurrentIndex(0);
    f->show();
    QApplication::setActiveWindow(f);
    if (!QTest::qWaitForWindowActive(f)) {
        delete f;
        return nullptr;
    }
    return f;
}
