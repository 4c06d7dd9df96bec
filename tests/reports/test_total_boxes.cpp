// Every total box of the report and debt windows shows the largest amount a
// small shop's totals reach, "-9,999,999.99", whole in its own font, when the
// main window has the size of a small shop's screen (1024 by 768); the
// member line of the top-up records goes on to its second line.
#include "shell/main_window_fixture.h"

#include "members/unit_debt.h"
#include "members/unit_member_payment.h"
#include "reports/unit_end_of_day.h"
#include "reports/unit_handovers.h"
#include "reports/unit_income_expense.h"
#include "reports/unit_reports.h"
#include "support/scripted_dialogs.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QtTest>

namespace {

// The width a box needs to show text whole: the text, the 2 pixels the line
// edit keeps on either side, its text margins and its frame.
int Width_For(const QLineEdit* box, const QString& text)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    const int frame = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QMargins m = box->textMargins();
    return QFontMetrics(box->font()).horizontalAdvance(text) + 4 + m.left() + m.right() + 2 * frame;
}

// The read-only boxes named Edit_* that the page shows (the debtor's name box
// holds a name, not an amount).
QStringList Narrow_Totals(QWidget* page)
{
    QStringList narrow;
    for (QLineEdit* box : page->findChildren<QLineEdit*>()) {
        if (!box->isVisible() || !box->isReadOnly() || !box->objectName().startsWith(QStringLiteral("Edit_"))) continue;
        if (box->objectName() == QStringLiteral("Edit_Name")) continue;
        const int need = Width_For(box, QStringLiteral("-9,999,999.99"));
        if (box->width() < need)
            narrow << QStringLiteral("%1 %2<%3").arg(box->objectName()).arg(box->width()).arg(need);
    }
    return narrow;
}

} // namespace

class TestTotalBoxes : public QObject {
    Q_OBJECT
private slots:
    void totalsShowTheBiggestAmountWhole();
};

void TestTotalBoxes::totalsShowTheBiggestAmountWhole()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    f.main->resize(1024, 768);
    QCoreApplication::processEvents();
    int pages = 0;
    auto check = [&](QWidget* page, const QString& what) {
        QCoreApplication::processEvents();
        ++pages;
        const QStringList narrow = Narrow_Totals(page);
        QVERIFY2(narrow.isEmpty(), qPrintable(what + QStringLiteral(": ") + narrow.join(QStringLiteral(", "))));
    };
    const QDate today = QDate::currentDate();

    f.main->Open_End_Of_Day_Form(QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(23, 59, 59)));
    Wait_For_Openings();
    QVERIFY(form_end_of_day);
    form_end_of_day->Finish_Search();
    for (QWidget* sheet : {form_end_of_day->TabSheet1, form_end_of_day->TabSheet2}) {
        form_end_of_day->PageControl1->setCurrentWidget(sheet);
        check(form_end_of_day, QStringLiteral("end of day ") + sheet->objectName());
    }
    form_end_of_day->Close_Form();

    for (int page = 0; page < Tform_reports::Page_Count; ++page) {
        f.main->Open_Reports_Form(page);
        Wait_For_Openings();
        QVERIFY(form_reports);
        check(form_reports->Tab(page).sheet, QStringLiteral("statistics tab %1").arg(page));
        // Every total of the tab is on the screen, none pushed off its right side.
        for (const Report_Tab::Total& total : form_reports->Tab(page).totals)
            QVERIFY2(total.edit->isVisible()
                         && total.edit->mapTo(form_reports, QPoint(total.edit->width(), 0)).x() <= form_reports->width(),
                     qPrintable(total.edit->objectName()));
    }
    form_reports->Close_Form();

    f.main->Open_Handovers_Form();
    Wait_For_Openings();
    QVERIFY(form_handovers);
    check(form_handovers, QStringLiteral("hand-overs"));
    form_handovers->Close_Form();

    f.main->Open_Income_Expense_List();
    Wait_For_Openings();
    QVERIFY(form_income_expense);
    check(form_income_expense, QStringLiteral("income and expense"));
    form_income_expense->Close_Form();

    f.main->Open_Debts_Form();
    Wait_For_Openings();
    QVERIFY(form_debts);
    for (QWidget* sheet : {form_debts->TabSheet1, form_debts->TabSheet2}) {
        form_debts->PageControl1->setCurrentWidget(sheet);
        check(form_debts, QStringLiteral("debts ") + sheet->objectName());
    }
    form_debts->Close_Form();

    f.main->Open_Member_Payment_Form(QString());
    Wait_For_Openings();
    QVERIFY(form_member_payment);
    for (QWidget* sheet : {form_member_payment->TabSheet1, form_member_payment->TabSheet2}) {
        form_member_payment->PageControl1->setCurrentWidget(sheet);
        check(form_member_payment, QStringLiteral("top-up records ") + sheet->objectName());
    }
    // A member line longer than the window goes on to the second line.
    QVERIFY(form_member_payment->Panel_Member_Information->wordWrap());
    form_member_payment->Close_Form();

    // The hand-over dialog, looked at while it runs.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        seen = true;
        check(d, QStringLiteral("hand-over"));
        d->reject();
    });
    f.main->Open_Hand_Over_Form();
    QVERIFY(seen);
    QCOMPARE(pages, 16);
    Flush_Deleted_Windows();
    QCOMPARE(dialogs.texts(), QStringList());
}

QTEST_MAIN(TestTotalBoxes)
#include "test_total_boxes.moc"
