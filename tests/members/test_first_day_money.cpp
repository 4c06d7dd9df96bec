// The first day of a new shop, at the keyboard: money taken before any sale
// (a member top-up, a repayment, an income) asks the shop's name and the
// till number first and is stored under them, so the hand-over of that till
// counts it; a question cancelled takes no money. The top-up and the income
// boxes refuse a scanner's burst and an amount beyond what a box holds.
#include "shell/employee_window_fixture.h"
#include "support/search_wait.h"
#include "support/box_script.h"
#include "support/shop_and_till.h"
#include "support/window_input.h"

#include "checkout/unit_payment.h"
#include "core/db_helpers.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "members/unit_debt.h"
#include "members/unit_members.h"
#include "reports/unit_hand_over.h"
#include "reports/unit_income_expense.h"
#include "widgets/key_burst_guard.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QRadioButton>
#include <QtTest>
#include <functional>

namespace {

Currency M(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }

const QString Shop_Prompt = QStringLiteral("初次使用前，必须先输入您的店铺名称: ");
const QString Till_Prompt = QStringLiteral("初次使用前，必须先输入当前收银台编号(如01，02等,不收银的电脑请输入00): ");

// Watches for the payment window while it lives: runs the action on it once
// it shows (a window the action leaves open is cancelled).
class Payment_Watch {
public:
    explicit Payment_Watch(std::function<void(Tform_payment*)> act = {})
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, act] {
            Tform_payment* d = form_payment;
            if (!d || !d->isVisible() || d == m_seen) return;
            m_seen = d;
            shown = true;
            QApplication::setActiveWindow(d);
            (void)QTest::qWaitForWindowActive(d);
            if (act) act(d);
            if (form_payment == d && d->isVisible() && d->BitBtn_Cancel->isEnabled()) Window_Click(d->BitBtn_Cancel);
        });
        m_timer.start();
    }
    bool shown = false;

private:
    QTimer m_timer;
    QPointer<Tform_payment> m_seen;
};

} // namespace

class TestFirstDayMoney : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    Tform_members* members = nullptr;
    TForm_debts* debts = nullptr;
    Tform_income_expense* book = nullptr;
    Tform_hand_over* handOver = nullptr;

    int addMember(const QString& card)
    {
        const int id = Next_Generator_Id(Shared_Connection(), QStringLiteral("HUI_YUAN_BIAO"));
        db->exec(QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIN_E, JI_FEN, CI_SHU, ZHUANG_TAI, MIAN_SHUI) "
                                "VALUES (?, ?, ?, 0, 0, 0, 1, 0)"),
                 {id, card, QStringLiteral("会员") + card});
        return id;
    }
    // The top-up page of the member window on the member's card, the amount
    // box focused.
    void openTopUp()
    {
        members = new Tform_members;
        form_members = members;
        QVERIFY(Show_Active(members));
        QVERIFY(Wait_For_Searches(members));
        members->SpeedButton_Member_ChargeClick();
        QCOMPARE(members->Edit_Chong_Zhi_Ka_Hao->text(), QStringLiteral("A100"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(members->Edit_Jiao_Fei_Jin_E));
        members->Edit_Jiao_Fei_Jin_E->selectAll();
    }
    // The amount typed, End, and in the payment window Enter by hand.
    bool topUpByHand(const QString& amount)
    {
        Type_By_Hand(amount);
        Payment_Watch payment([](Tform_payment*) { Press_By_Hand(Qt::Key_Return); });
        Press_By_Hand(Qt::Key_End);
        Flush_Closed_Windows();
        return payment.shown;
    }
    QStringList inputs() const
    {
        QStringList out;
        for (const ScriptedDialogs::Entry& e : db->dialogs->entries())
            if (e.kind == QLatin1String("input")) out << e.caption + QLatin1Char('|') + e.text;
        return out;
    }
    int rows(const char* table) { return db->value(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(); }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
        Change_Settings().Print_By_Driver = false;
        Change_Settings().Print_By_Port = false;
        Change_Settings().Drawer_Enabled = false;
        Change_Settings().Display_Enabled = false;
        Change_Session().Employee_Code = QStringLiteral("001");
        Change_Session().Login_Time_Text = QStringLiteral("00:00:00");
        Payment_Done = false;
        // A new shop: no name, no till number.
        QCOMPARE(Settings().Shop_Name.trimmed(), QString());
        QVERIFY(!QFile::exists(Program_Path(QStringLiteral("Privates\\cashier_id.ini"))));
        addMember(QStringLiteral("A100"));
    }
    void cleanup()
    {
        for (QWidget* w : QList<QWidget*>{members, debts, book, handOver}) delete w;
        members = nullptr;
        debts = nullptr;
        book = nullptr;
        handOver = nullptr;
        Flush_Closed_Windows();
        Change_Session().Login_Time_Text.clear();
        db.reset();
    }

    void firstDayCashIsHandedOver();
    void scanIntoTheFirstQuestionIsRefused_data();
    void scanIntoTheFirstQuestionIsRefused();
    void cancelledQuestionTakesNoMoney_data();
    void cancelledQuestionTakesNoMoney();
    void topUpBoxRefusesABarcode_data();
    void topUpBoxRefusesABarcode();
    void incomeOfTheFirstDay();
};

// A top-up of 200 in cash before the first sale, then a repayment of 50:
// both ask the shop and the till once, both rows carry them, and the
// hand-over of the till asks for the 250 in the drawer.
void TestFirstDayMoney::firstDayCashIsHandedOver()
{
    db->exec(QStringLiteral("insert into QIAN_ZHANG_BIAO (ID, KE_HU_XING_MING, LIAN_XI_DIAN_HUA, ZONG_JIN_E, YE_WU_LEI_XING, "
                            "YE_WU_HAO_MA, SHI_JIAN) values (?, 'D', '135', -80, '1', '', ?)"),
             {Next_Generator_Id(Shared_Connection(), QStringLiteral("QIAN_ZHANG_BIAO")),
              QDateTime(QDate::currentDate().addDays(-1), QTime(10, 0))});
    openTopUp();
    db->dialogs->answerInput(QStringLiteral("Lucky Shop"));
    db->dialogs->answerInput(QStringLiteral("01"));
    QVERIFY(topUpByHand(QStringLiteral("200")));
    QVERIFY(Payment_Done);
    QCOMPARE(inputs(), (QStringList{QStringLiteral("店铺名称|") + Shop_Prompt, QStringLiteral("收银台编号|") + Till_Prompt}));
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(db->column(QStringLiteral("select YE_WU_LEI_XING||'/'||XIAN_JIN_JIN_E||'/'||ZHAO_LING_JIN_E||'/'||SHOU_YIN_TAI||'/'||"
                                       "GONG_SI_MING_CHENG||'/'||SHOU_YIN_YUAN from ZHI_FU_BIAO")),
             QStringList{QStringLiteral("1/200.0000/0.0000/01/Lucky Shop/001")});
    QCOMPARE(Currency::fromVariant(db->value(QStringLiteral("select JIN_E from HUI_YUAN_BIAO"))), M("200"));
    // Kept for the next start.
    QCOMPARE(TIniFile(Program_Path(QStringLiteral("Privates\\cashier_id.ini"))).ReadString(QStringLiteral("Cashier"),
                                                                                         QStringLiteral("ID")),
             QStringLiteral("01"));
    QCOMPARE(Settings().Shop_Name, QStringLiteral("Lucky Shop"));
    QCOMPARE(Settings().Till_Id, QStringLiteral("01"));

    // The repayment asks nothing more.
    db->dialogs->clear();
    debts = new TForm_debts;
    form_debts = debts;
    QVERIFY(Show_Active(debts));
    QVERIFY(Wait_For_Searches(debts));
    db->dialogs->answer(DialogAnswer::Yes);
    db->dialogs->answerInput(QStringLiteral("50"));
    debts->DBGrid_Debt_Group->setFocus();
    Press_By_Hand(Qt::Key_F2);
    QCOMPARE(inputs().size(), 1);
    QCOMPARE(db->column(QStringLiteral("select ZONG_JIN_E||'/'||SHOU_YIN_TAI||'/'||GONG_SI_MING_CHENG from QIAN_ZHANG_BIAO "
                                       "where ZONG_JIN_E>0")),
             QStringList{QStringLiteral("50.0000/01/Lucky Shop")});

    // The hand-over of this till and shop, as it opens.
    handOver = new Tform_hand_over;
    form_hand_over = handOver;
    QVERIFY(Show_Active(handOver));
    QCOMPARE(handOver->ComboBox_Cashier->currentText(), QStringLiteral("001"));
    QCOMPARE(handOver->ComboBox_Cashier_Id->currentText(), QStringLiteral("01"));
    QCOMPARE(handOver->ComboBox_Company_Name->currentText(), QStringLiteral("Lucky Shop"));
    // The shift up to the end of the day (the rows may be stored within the
    // second the window opened).
    handOver->Edit_End_Time->setText(QStringLiteral("23:59:59"));
    handOver->Recalc_Expected_Cash();
    QCOMPARE(handOver->Edit_YING_JIAO_JIN_E->text(), QStringLiteral("250.00"));
}

void TestFirstDayMoney::scanIntoTheFirstQuestionIsRefused_data()
{
    QTest::addColumn<QString>("question");   // the one a barcode is scanned into
    QTest::newRow("the shop name") << "shop";
    QTest::newRow("the till number") << "till";
}

// On the real boxes: a barcode scanned into the first top-up's question is
// refused there and the question stays up, empty; the answers typed by hand
// stand; nothing of the scan reaches the amount box or anything after it.
void TestFirstDayMoney::scanIntoTheFirstQuestionIsRefused()
{
    QFETCH(QString, question);
    openTopUp();
    Type_By_Hand(QStringLiteral("200"));
    QString afterScan = QStringLiteral("<not seen>");
    auto answer = [&](const QString& name, const QString& text) {
        return [&, name, text](QWidget* box) {
            Read_The_Box();
            if (name == question) {
                Scan(QStringLiteral("6901234567892"));
                Deliver_Posted();
                afterScan = Box_Script::Input_Text(box);
            }
            Type_By_Hand(text);
            Press_By_Hand(Qt::Key_Return);
        };
    };
    QList<Box_Script::Step> steps{answer(QStringLiteral("shop"), QStringLiteral("Lucky Shop"))};
    if (question == "shop") steps << Read_And_Enter();
    steps << answer(QStringLiteral("till"), QStringLiteral("01"));
    if (question == "till") steps << Read_And_Enter();
    // The payment window: Enter pays the amount due in cash.
    steps << [](QWidget* box) {
        QVERIFY(qobject_cast<Tform_payment*>(box));
        Read_The_Box();
        Press_By_Hand(Qt::Key_Return);
    };
    Box_Script boxes(steps);
    Press_By_Hand(Qt::Key_End);
    Flush_Closed_Windows();
    Deliver_Posted();
    QCOMPARE(boxes.left(), 0);
    const QString refused = QStringLiteral("提示|此框不能扫描条码，请用键盘输入。");
    QStringList asked{QStringLiteral("店铺名称|") + Shop_Prompt};
    if (question == "shop") asked << refused;
    asked << QStringLiteral("收银台编号|") + Till_Prompt;
    if (question == "till") asked << refused;
    QCOMPARE(boxes.seen.mid(0, asked.size()), asked);
    QCOMPARE(boxes.seen.size(), asked.size() + 1);
    QCOMPARE(afterScan, QString());
    QVERIFY(Payment_Done);
    QCOMPARE(db->column(QStringLiteral("select YE_WU_LEI_XING||'/'||XIAN_JIN_JIN_E||'/'||SHOU_YIN_TAI||'/'||GONG_SI_MING_CHENG "
                                       "from ZHI_FU_BIAO")),
             QStringList{QStringLiteral("1/200.0000/01/Lucky Shop")});
    QCOMPARE(Currency::fromVariant(db->value(QStringLiteral("select JIN_E from HUI_YUAN_BIAO"))), M("200"));
    QCOMPARE(members->Edit_Jiao_Fei_Jin_E->text().contains(QStringLiteral("6901234567892")), false);
}

void TestFirstDayMoney::cancelledQuestionTakesNoMoney_data()
{
    QTest::addColumn<int>("answered");   // questions answered before the cancel
    QTest::newRow("the shop name cancelled") << 0;
    QTest::newRow("the till number cancelled") << 1;
}

void TestFirstDayMoney::cancelledQuestionTakesNoMoney()
{
    QFETCH(int, answered);
    openTopUp();
    if (answered > 0) db->dialogs->answerInput(QStringLiteral("Lucky Shop"));
    db->dialogs->cancelInput();
    QVERIFY(!topUpByHand(QStringLiteral("200")));
    QVERIFY(!Payment_Done);
    QCOMPARE(inputs().size(), answered + 1);
    QCOMPARE(rows("ZHI_FU_BIAO"), 0);
    QCOMPARE(Currency::fromVariant(db->value(QStringLiteral("select JIN_E from HUI_YUAN_BIAO"))), M("0"));
    QCOMPARE(Settings().Till_Id.trimmed(), QString());
}

void TestFirstDayMoney::topUpBoxRefusesABarcode_data()
{
    QTest::addColumn<QString>("box");        // "paid" or "given"
    QTest::addColumn<bool>("scanned");       // a scanner's burst, else typed by hand and End
    QTest::addColumn<QString>("message");
    const QString burst = QStringLiteral("金额框不能扫描条码，请用键盘输入金额。");
    const QString bound = QStringLiteral("金额不能大于99999999。");
    QTest::newRow("scanned into the amount paid") << "paid" << true << burst;
    QTest::newRow("scanned into the amount given") << "given" << true << burst;
    QTest::newRow("typed into the amount paid") << "paid" << false << QStringLiteral("交费金额") + bound.mid(2);
    QTest::newRow("typed into the amount given") << "given" << false << QStringLiteral("赠送金额") + bound.mid(2);
}

void TestFirstDayMoney::topUpBoxRefusesABarcode()
{
    QFETCH(QString, box);
    QFETCH(bool, scanned);
    QFETCH(QString, message);
    Set_Shop_And_Till(QStringLiteral("Lucky Shop"), QStringLiteral("01"));
    openTopUp();
    QLineEdit* e = box == "paid" ? members->Edit_Jiao_Fei_Jin_E : members->Edit_Zeng_Song_Jin_E;
    if (box == "given") {
        Type_By_Hand(QStringLiteral("100"));
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
    }
    const QString before = e->text();
    Payment_Watch payment;
    if (scanned) {
        Scan(QStringLiteral("6920000000050"));
        QCOMPARE(e->text(), before);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e));
    } else {
        Type_By_Hand(QStringLiteral("6920000000050"));
        Press_By_Hand(Qt::Key_End);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e));
    }
    QCOMPARE(db->dialogs->messages(), QStringList{message});
    QVERIFY(!payment.shown);
    QCOMPARE(rows("ZHI_FU_BIAO"), 0);
    QCOMPARE(Currency::fromVariant(db->value(QStringLiteral("select JIN_E from HUI_YUAN_BIAO"))), M("0"));
}

// An income typed on the first day: the shop and the till are asked, the
// entry is the shop's; a barcode is no amount.
void TestFirstDayMoney::incomeOfTheFirstDay()
{
    book = new Tform_income_expense;
    form_income_expense = book;
    QVERIFY(Show_Active(book));
    book->Show_Add();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(book->Edit_MING_CHENG));
    Type_By_Hand(QStringLiteral("Sundries"));
    Press_By_Hand(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(book->Edit_JIN_E));
    book->Edit_JIN_E->selectAll();
    // A scan into the amount: refused, the box as it was.
    Scan(QStringLiteral("6920000000050"));
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("金额框不能扫描条码，请用键盘输入金额。")});
    QCOMPARE(book->Edit_JIN_E->text(), QStringLiteral("0.00"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(book->Edit_JIN_E));
    // The same typed by hand: refused at the save.
    book->Edit_JIN_E->selectAll();
    Type_By_Hand(QStringLiteral("6920000000050"));
    Press_By_Hand(Qt::Key_End);
    QCOMPARE(db->dialogs->messages().size(), 2);
    QCOMPARE(db->dialogs->messages().last(), QStringLiteral("金额不能大于99999999。"));
    QCOMPARE(rows("SHOU_ZHI_BIAO"), 0);
    QCOMPARE(inputs(), QStringList());
    // 35 by hand: the shop and the till are asked, the entry is stored.
    book->Edit_JIN_E->setFocus(Qt::TabFocusReason);
    book->Edit_JIN_E->selectAll();
    Type_By_Hand(QStringLiteral("35"));
    db->dialogs->answerInput(QStringLiteral("Lucky Shop"));
    db->dialogs->answerInput(QStringLiteral("01"));
    Press_By_Hand(Qt::Key_End);
    QCOMPARE(inputs(), (QStringList{QStringLiteral("店铺名称|") + Shop_Prompt, QStringLiteral("收银台编号|") + Till_Prompt}));
    QCOMPARE(db->column(QStringLiteral("select MING_CHENG||'/'||JIN_E||'/'||GONG_SI from SHOU_ZHI_BIAO")),
             QStringList{QStringLiteral("Sundries/35.0000/Lucky Shop")});
}

QTEST_MAIN(TestFirstDayMoney)
#include "test_first_day_money.moc"
