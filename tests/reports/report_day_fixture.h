#pragma once
// The day the report tests close, written through the settlement by cashier
// 001 at till 1 of shop S1: R1 80 due paid with 100 cash (change 20), a
// member top-up of 50 in cash, R2 a credit sale of 100 with 30 cash (debt
// 70), R3 60 by WeChat. Each test adds its own repayment rows.
#include "checkout/checkout_fixture.h"

#include <QDate>

inline Settle_Request Report_Day_Sale(Sale_Table& t, Currency due, const QDateTime& at)
{
    Settle_Request r = Cash_Sale(t, due, due, at);
    r.shopName = QStringLiteral("S1");
    r.tillId = QStringLiteral("1");
    r.employee = QStringLiteral("001");
    r.sale->cashier = QStringLiteral("001");
    r.sale->till = QStringLiteral("1");
    return r;
}

inline void Write_Report_Day(Connection& c, const QDate& day)
{
    const int item = Add_Item(c, QStringLiteral("X1"), QStringLiteral("货一"), 100);
    const int member = Add_Member(c, QStringLiteral("M1"), QStringLiteral("会员一"), QStringLiteral("0"));
    auto lines = [&](Sale_Table& t, double quantity) {
        t.add({.itemId = item, .barcode = QStringLiteral("X1"), .name = QStringLiteral("货一"), .quantity = quantity},
              QDateTime(day, QTime(9, 0)));
    };
    Sale_Table t1;
    lines(t1, 8);
    Settle_Request r1 = Report_Day_Sale(t1, M("80"), QDateTime(day, QTime(10, 0)));
    r1.payment.amounts.cash = M("100");
    r1.payment.change = M("20");
    Write_Settlement(c, r1);

    Settle_Request top;
    top.businessType = 1;
    top.payment.amounts.due = M("50");
    top.payment.amounts.cash = M("50");
    top.tillId = QStringLiteral("1");
    top.employee = QStringLiteral("001");
    top.shopName = QStringLiteral("S1");
    top.saleTime = QDateTime(day, QTime(11, 0));
    top.topUp = Settle_Top_Up{member, QStringLiteral("M1"), QStringLiteral("M1"), M("50"), Currency()};
    Write_Settlement(c, top);

    Sale_Table t2;
    lines(t2, 10);
    Settle_Request r2 = Report_Day_Sale(t2, M("100"), QDateTime(day, QTime(12, 0)));
    r2.payment.amounts.cash = M("30");
    r2.payment.change = M("-70");
    r2.debt = Settle_Debt{QStringLiteral("欠款人"), QStringLiteral("123"), QString(), M("-70")};
    Write_Settlement(c, r2);

    Sale_Table t3;
    lines(t3, 6);
    Settle_Request r3 = Report_Day_Sale(t3, M("60"), QDateTime(day, QTime(13, 0)));
    r3.payment.amounts.cash = Currency();
    r3.payment.amounts.debitCard = M("60");
    r3.payment.change = Currency();
    Write_Settlement(c, r3);
}
