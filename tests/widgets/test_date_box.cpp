// The program's date box typed into from the keyboard: a date typed as the
// program shows dates ("2026-02-28") or as its eight digits ("20260228") is
// the box's date as typed, once the box is left and when the keep runs; a
// day that does not exist, half a date or nothing is refused by the keep
// with its message and the box keeps the text as typed (it never becomes
// another date). The keep is a dialog's OK on the keep road.
#include "support/scripted_dialogs.h"
#include "support/user_input.h"
#include "support/window_input.h"

#include "widgets/box_kinds.h"
#include "widgets/date_box.h"
#include "widgets/widget_factory.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <optional>

namespace {

// A dialog with a name box, the date box and OK, as a window holds them.
struct Date_Dialog {
    QDialog dialog;
    QLineEdit* name = nullptr;
    Date_Box* box = nullptr;
    QPushButton* ok = nullptr;
    std::optional<QDate> kept;

    Date_Dialog()
    {
        auto* layout = new QVBoxLayout(&dialog);
        name = Make<QLineEdit>(&dialog, "Edit_Name");
        box = Make<Date_Box>(&dialog, "DateEdit1");
        ok = Make<QPushButton>(&dialog, "BitBtn_OK", QStringLiteral("确定(End)"));
        layout->addWidget(name);
        layout->addWidget(box);
        layout->addWidget(ok);
        box->setDate(QDate(2025, 6, 15));
        Bind_Keep(ok, &dialog, [this] { kept = box->date(); });
    }
    bool show()
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        if (!QTest::qWaitForWindowActive(&dialog)) return false;
        name->setFocus(Qt::OtherFocusReason);
        return true;
    }
};

const QString Example = QStringLiteral("，请输入日期，例如 2026-12-31。");

} // namespace

class TestDateBox : public QObject {
    Q_OBJECT
private slots:
    void typed_data();
    void typed();
    void enterKeepsWhatWasTyped();
    void backspaceAndRetype();
};

void TestDateBox::typed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");     // invalid: refused
    QTest::addColumn<QString>("said");   // the keep's refusal

    auto taken = [](const char* tag, const char* typed, QDate d) { QTest::newRow(tag) << QString::fromLatin1(typed) << d << QString(); };
    auto refused = [](const char* tag, const char* typed) {
        const QString t = QString::fromLatin1(typed);
        QTest::newRow(tag) << t << QDate() << QStringLiteral("“") + t + QStringLiteral("”不是有效的日期") + Example;
    };
    taken("dashes", "2026-02-28", QDate(2026, 2, 28));
    taken("dashes, March", "2024-03-05", QDate(2024, 3, 5));
    taken("dashes, November", "2025-11-20", QDate(2025, 11, 20));
    taken("dashes, leap day", "2024-02-29", QDate(2024, 2, 29));
    taken("dashes, one-digit month and day", "2026-2-8", QDate(2026, 2, 8));
    taken("slashes", "2026/02/28", QDate(2026, 2, 28));
    taken("eight digits", "20260228", QDate(2026, 2, 28));
    taken("eight digits, March", "20240305", QDate(2024, 3, 5));
    taken("eight digits, December", "20251231", QDate(2025, 12, 31));
    refused("dashes, 30 February", "2026-02-30");
    refused("dashes, month 13", "2026-13-01");
    refused("dashes, 29 February of no leap year", "2025-02-29");
    refused("dashes, day 32", "2026-01-32");
    refused("eight digits, 30 February", "20260230");
    refused("eight digits, month 13", "20261301");
    refused("half a date", "2026-02");
    refused("seven digits", "2026022");
    refused("before the calendar's first year", "1899-12-31");
}

void TestDateBox::typed()
{
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QFETCH(QString, said);
    ScriptedDialogs dialogs;
    Date_Dialog d;
    QVERIFY(d.show());
    // Tab into the date box (its date is selected), the date typed, Tab on.
    Press_Key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->window(), &d.dialog);
    QVERIFY(d.box->hasFocus());
    Type_Text(typed);
    Press_Key(Qt::Key_Tab);
    QVERIFY(!d.box->hasFocus());
    QCOMPARE(dialogs.messages(), QStringList());
    if (date.isValid()) {
        QCOMPARE(d.box->date(), date);
        QCOMPARE(d.box->text(), date.toString(QStringLiteral("yyyy-MM-dd")));
    } else {
        // What was typed stays, and the date is still the one before.
        QCOMPARE(d.box->text(), typed);
        QCOMPARE(d.box->date(), QDate(2025, 6, 15));
    }
    Window_Click(d.ok);
    if (date.isValid()) {
        QCOMPARE(dialogs.messages(), QStringList());
        QCOMPARE(d.kept, std::optional<QDate>(date));
    } else {
        QCOMPARE(dialogs.messages(), QStringList{said});
        QVERIFY(!d.kept);
        QVERIFY(d.box->hasFocus());
        QCOMPARE(d.box->text(), typed);
    }
}

void TestDateBox::enterKeepsWhatWasTyped()
{
    // Enter in the box after a day that does not exist: the text stays as
    // typed; the dialog's default OK then refuses it.
    ScriptedDialogs dialogs;
    Date_Dialog d;
    d.ok->setDefault(true);
    QVERIFY(d.show());
    Press_Key(Qt::Key_Tab);
    Type_Text(QStringLiteral("2026-02-30"));
    Press_Key(Qt::Key_Return);
    QCOMPARE(d.box->text(), QStringLiteral("2026-02-30"));
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("“2026-02-30”不是有效的日期") + Example});
    QVERIFY(!d.kept);
    // The date typed right this time: Enter takes it, OK keeps it.
    dialogs.clear();
    d.box->selectAll();
    Type_Text(QStringLiteral("20260228"));
    Press_Key(Qt::Key_Return);
    QCOMPARE(dialogs.messages(), QStringList());
    QCOMPARE(d.kept, std::optional<QDate>(QDate(2026, 2, 28)));
}

void TestDateBox::backspaceAndRetype()
{
    // A box emptied is asked for a date; the day typed over part of the
    // date shown is the one kept.
    ScriptedDialogs dialogs;
    Date_Dialog d;
    QVERIFY(d.show());
    Press_Key(Qt::Key_Tab);
    Press_Key(Qt::Key_Backspace);
    QCOMPARE(d.box->text(), QString());
    Window_Click(d.ok);
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("请输入日期，例如 2026-12-31。")});
    QVERIFY(!d.kept);
    dialogs.clear();
    Type_Text(QStringLiteral("2025-06-1"));
    Press_Key(Qt::Key_End);
    Type_Text(QStringLiteral("9"));
    Window_Click(d.ok);
    QCOMPARE(dialogs.messages(), QStringList());
    QCOMPARE(d.kept, std::optional<QDate>(QDate(2025, 6, 19)));
}

QTEST_MAIN(TestDateBox)
#include "test_date_box.moc"
