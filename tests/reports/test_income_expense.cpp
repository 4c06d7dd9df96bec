// The income and expense book and its accounts: the kind of an amount, the
// account moves of a save (added, edited, moved to another account), the
// book's entry page on the real database, its search and totals, and the
// accounts window (unique names, grid edits of one cell).
#include "shell/employee_window_fixture.h"

#include "widgets/date_presets.h"
#include "widgets/dbgrid.h"
#include "window_base/main_window_link.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "reports/income_expense_rules.h"
#include "reports/unit_account.h"
#include "reports/unit_income_expense.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "support/search_wait.h"
#include "support/shop_and_till.h"
#include "support/user_input.h"
#include "support/window_input.h"

Q_DECLARE_METATYPE(QList<Account_Move>)

namespace {
Currency M(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }
Connection& Db() { return Shared_Connection(); }
} // namespace

class TestIncomeExpense : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    Tform_income_expense* w = nullptr;

    void openBook()
    {
        w = new Tform_income_expense;
        form_income_expense = w;
        QVERIFY(Show_Active(w));
    }
    QString balance(const QString& account)
    {
        return Format_Money(Currency::fromVariant(
            db->value(QStringLiteral("select JIN_E from ZHANG_HU_BIAO where MING_CHENG=?"), {account})));
    }
    void save(const QString& name, const QString& amount, const QString& account)
    {
        w->Edit_MING_CHENG->setText(name);
        w->Edit_JIN_E->setText(amount);
        w->Edit_JIN_EExit();
        w->ComboBox_Account->setEditText(account);
        Window_Click(w->BitBtn_Save);
    }
    void editCurrent(const QString& amount, const QString& account)
    {
        Window_Click(w->SpeedButton_Edit);
        QVERIFY(w->RadioButton_Bian_Ji->isChecked());
        w->Edit_JIN_E->setText(amount);
        w->Edit_JIN_EExit();
        w->ComboBox_Account->setEditText(account);
        Window_Click(w->BitBtn_Save);
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
        Set_Shop_And_Till(QStringLiteral("S1"));
    }
    void cleanup() { End_Window_Test(w, db); }

    void accountMoves_data();
    void accountMoves();
    void bookMovesItsAccounts();
    void kindFollowsTheSign();
    void emptyNameWritesNothing();
    void searchByDateAndKind();
    void accountsWindow();
    void entryAtTheKeyboard();
    void blankDateIsToday();
};

// An entry's date typed, then emptied at the keyboard, is today's when
// the entry is saved (the day typed before it is not kept).
void TestIncomeExpense::blankDateIsToday()
{
    openBook();
    w->Show_Add();
    w->Edit_MING_CHENG->setFocus(Qt::TabFocusReason);
    Type_Text(QStringLiteral("Rent"));
    w->Edit_JIN_E->setFocus(Qt::TabFocusReason);
    Type_Text(QStringLiteral("50"));
    w->DateEdit1->setFocus(Qt::TabFocusReason);
    Type_Text(QStringLiteral("2025-01-02"));
    Press_Key(Qt::Key_Tab);
    QCOMPARE(w->DateEdit1->date(), QDate(2025, 1, 2));
    w->DateEdit1->setFocus(Qt::TabFocusReason);
    Press_Key(Qt::Key_Backspace);
    QCOMPARE(w->DateEdit1->text(), QString());
    Press_Key(Qt::Key_End);
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(db->value(QStringLiteral("select RI_QI from SHOU_ZHI_BIAO where MING_CHENG='Rent'")).toDate(),
             QDate::currentDate());
}

// The entry page as a new shop meets it, from the keyboard only: Enter walks
// the rows as shown (name, amount, the kind, account, date), Tab leaves the
// amount box, the account box of a shop without accounts is an empty box that
// says what to type (a typed name makes the account), and End saves from the
// box that holds the amount.
void TestIncomeExpense::entryAtTheKeyboard()
{
    openBook();
    w->Show_Add();
    QCOMPARE(w->ComboBox_Account->count(), 1);                 // "[ 添加 ]" only
    QCOMPARE(w->ComboBox_Account->currentText(), QString());
    QCOMPARE(w->ComboBox_Account->lineEdit()->placeholderText(), QStringLiteral("在此输入收支账户名称"));
    QCOMPARE(Focused_Control(), static_cast<QWidget*>(w->Edit_MING_CHENG));
    Type_Text(QStringLiteral("Rent"));
    QCoreApplication::processEvents();   // a person's pause before Enter
    // The kind is one stop, at its checked choice.
    const QList<QWidget*> road = Walk_Enter_Road(5);
    QCOMPARE(road, (QList<QWidget*>{w->Edit_MING_CHENG, w->Edit_JIN_E, w->RadioButton_SHOURU, w->ComboBox_Account,
                                    w->DateEdit1, w->Edit_MING_CHENG}));
    QVERIFY(w->RadioButton_SHOURU->isChecked());           // walking past the kind changes nothing
    QCOMPARE(w->Edit_JIN_E->text(), QStringLiteral("0.00"));

    // 1 Tab 2: the amount is 1 and the 2 goes on to the next box.
    w->Edit_JIN_E->setFocus(Qt::TabFocusReason);
    Type_Text(QStringLiteral("1"));
    Press_Key(Qt::Key_Tab);
    QVERIFY(Focused_Control() != w->Edit_JIN_E);
    QCOMPARE(w->Edit_JIN_E->text(), QStringLiteral("1.00"));
    Press_Key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(Focused_Control(), static_cast<QWidget*>(w->Edit_JIN_E));
    Type_Text(QStringLiteral("-800"));
    // A person's pause before Enter (a burst ending in Enter is a scan, refused).
    QCoreApplication::processEvents();
    Press_Key(Qt::Key_Return);
    QVERIFY(w->RadioButton_ZHICHU->isChecked());
    w->ComboBox_Account->setFocus(Qt::TabFocusReason);
    Type_Text(QStringLiteral("Cash"));
    Press_Key(Qt::Key_Tab);
    QCOMPARE(Focused_Control(), static_cast<QWidget*>(w->DateEdit1));
    w->Edit_JIN_E->setFocus(Qt::TabFocusReason);
    Press_Key(Qt::Key_End);
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(db->column(QStringLiteral("select MING_CHENG||'/'||LEI_XING||'/'||JIN_E||'/'||BEI_ZHU from SHOU_ZHI_BIAO")),
             QStringList{QStringLiteral("Rent/支出/-800.0000/Cash")});
    QCOMPARE(balance(QStringLiteral("Cash")), QStringLiteral("-800.00"));
}

void TestIncomeExpense::accountMoves_data()
{
    using Moves = QList<Account_Move>;
    QTest::addColumn<QString>("oldAccount");
    QTest::addColumn<QString>("oldAmount");   // empty: a new entry
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<Moves>("moves");
    QTest::newRow("added") << "" << "" << "现金" << "-3000" << Moves{{"现金", M("-3000")}};
    QTest::newRow("added without account") << "" << "" << " " << "50" << Moves{};
    QTest::newRow("edited on the same account") << "现金" << "-3000" << "现金" << "-2500" << Moves{{"现金", M("500")}};
    QTest::newRow("same account, other letter case") << "Bank" << "100" << "BANK" << "80" << Moves{{"Bank", M("-20")}};
    QTest::newRow("moved to another account") << "现金" << "-2500" << "银行" << "-2500"
                                              << Moves{{"现金", M("2500")}, {"银行", M("-2500")}};
    QTest::newRow("account dropped") << "现金" << "40" << "" << "40" << Moves{{"现金", M("-40")}};
    QTest::newRow("unchanged") << "现金" << "40" << "现金" << "40" << Moves{};
}

void TestIncomeExpense::accountMoves()
{
    QFETCH(QString, oldAccount);
    QFETCH(QString, oldAmount);
    QFETCH(QString, account);
    QFETCH(QString, amount);
    QFETCH(QList<Account_Move>, moves);
    std::optional<QPair<QString, Currency>> previous;
    if (!oldAmount.isEmpty()) previous = qMakePair(oldAccount, Text_To_Currency(oldAmount));
    QCOMPARE(Entry_Account_Moves(previous, account, Text_To_Currency(amount)), moves);
    QCOMPARE(Entry_Kind(Text_To_Currency(amount)),
             Text_To_Currency(amount) < Currency() ? QStringLiteral("支出") : QStringLiteral("收入"));
}

void TestIncomeExpense::bookMovesItsAccounts()
{
    openBook();
    w->Show_Add();
    w->Edit_JIN_E->setText(QStringLiteral("-3000"));
    w->Edit_JIN_EExit();
    QVERIFY(w->RadioButton_ZHICHU->isChecked());
    QCOMPARE(w->Edit_JIN_E->text(), QStringLiteral("-3000.00"));
    save(QStringLiteral("房租"), QStringLiteral("-3000"), QStringLiteral("现金"));
    QCOMPARE(db->column(QStringLiteral("select MING_CHENG||'/'||LEI_XING||'/'||JIN_E||'/'||BEI_ZHU||'/'||GONG_SI from SHOU_ZHI_BIAO")),
             QStringList{QStringLiteral("房租/支出/-3000.0000/现金/S1")});
    QCOMPARE(balance(QStringLiteral("现金")), QStringLiteral("-3000.00"));
    // The new account goes before "[ 添加 ]", which stays last.
    QCOMPARE(w->ComboBox_Account->itemText(w->ComboBox_Account->count() - 1), Add_Entry_Text);
    QCOMPARE(w->ComboBox_Account->itemText(w->ComboBox_Account->count() - 2), QStringLiteral("现金"));
    QVERIFY(w->On_List_Page());
    // The sums are read off the window's thread.
    QVERIFY(Wait_For_Reads(w));
    QCOMPARE(w->Edit_Zhi_Chu->text(), QStringLiteral("-3000.00"));

    editCurrent(QStringLiteral("-2500"), QStringLiteral("现金"));
    QCOMPARE(balance(QStringLiteral("现金")), QStringLiteral("-2500.00"));
    editCurrent(QStringLiteral("-2500"), QStringLiteral("银行"));
    QCOMPARE(balance(QStringLiteral("现金")), QStringLiteral("0.00"));
    QCOMPARE(balance(QStringLiteral("银行")), QStringLiteral("-2500.00"));
    QCOMPARE(db->value(QStringLiteral("select count(*) from SHOU_ZHI_BIAO")).toInt(), 1);
    // A balance moved meanwhile by another till is kept: the move is relative.
    db->exec(QStringLiteral("update ZHANG_HU_BIAO set JIN_E=JIN_E+100 where MING_CHENG='银行'"));
    editCurrent(QStringLiteral("-2000"), QStringLiteral("银行"));
    QCOMPARE(balance(QStringLiteral("银行")), QStringLiteral("-1900.00"));
    // A delete moves nothing.
    db->dialogs->answer(DialogAnswer::Ok);
    Window_Click(w->SpeedButton_Delete);
    QCOMPARE(db->value(QStringLiteral("select count(*) from SHOU_ZHI_BIAO")).toInt(), 0);
    QCOMPARE(balance(QStringLiteral("银行")), QStringLiteral("-1900.00"));
}

void TestIncomeExpense::kindFollowsTheSign()
{
    openBook();
    w->Show_Add();
    w->Edit_JIN_E->setText(QStringLiteral("-50"));
    w->Edit_JIN_EExit();
    QVERIFY(w->RadioButton_ZHICHU->isChecked());
    QCOMPARE(w->Edit_JIN_E->text(), QStringLiteral("-50.00"));
    Window_Click(w->RadioButton_SHOURU);
    QCOMPARE(w->Edit_JIN_E->text(), QStringLiteral("50.00"));
    Window_Click(w->RadioButton_ZHICHU);
    QCOMPARE(w->Edit_JIN_E->text(), QStringLiteral("-50.00"));
    // No number: 0, income; quotes are plain values.
    save(QStringLiteral("O'Brien"), QStringLiteral("abc"), QString());
    QCOMPARE(db->column(QStringLiteral("select MING_CHENG||'/'||LEI_XING||'/'||JIN_E from SHOU_ZHI_BIAO")),
             QStringList{QStringLiteral("O'Brien/收入/0.0000")});
    QCOMPARE(db->value(QStringLiteral("select count(*) from ZHANG_HU_BIAO")).toInt(), 0);
}

void TestIncomeExpense::emptyNameWritesNothing()
{
    openBook();
    w->Show_Add();
    save(QStringLiteral("  "), QStringLiteral("10"), QStringLiteral("现金"));
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("收支名称不能为空。")});
    QCOMPARE(db->value(QStringLiteral("select count(*) from SHOU_ZHI_BIAO")).toInt(), 0);
    QCOMPARE(db->value(QStringLiteral("select count(*) from ZHANG_HU_BIAO")).toInt(), 0);
}

void TestIncomeExpense::searchByDateAndKind()
{
    auto entry = [](const char* name, const char* amount, const QDate& d) {
        Income_Expense_Entry e;
        e.name = QString::fromUtf8(name);
        e.amount = M(amount);
        e.date = d;
        Save_Income_Expense(Db(), e);
    };
    const QDate today = QDate::currentDate();
    entry("卖废品", "120", today);
    entry("电费", "-80", today);
    entry("零", "0", today);
    entry("旧账", "-500", QDate(2001, 5, 1));
    openBook();
    QCOMPARE(w->List_Query->RecordCount(), 4);
    // The sums are read off the window's thread.
    QVERIFY(Wait_For_Reads(w));
    QCOMPARE(w->Edit_Shou_Ru->text(), QStringLiteral("120.00"));
    QCOMPARE(w->Edit_Zhi_Chu->text(), QStringLiteral("-580.00"));
    QCOMPARE(w->Edit_Cha_E->text(), QStringLiteral("-460.00"));
    w->ComboBox_Date->setCurrentIndex(0);   // today
    Apply_Date_Preset(w->ComboBox_Date, w->DateEdit_Min, w->DateEdit_Max);
    w->ComboBox_Lei_Xing->setCurrentIndex(2);
    w->BitBtn_SearchClick();
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(w->List_Query->RecordCount(), 1);
    QVERIFY(Wait_For_Reads(w));
    QCOMPARE(w->Edit_Zhi_Chu->text(), QStringLiteral("-80.00"));
    // "所有" lists any date whatever the boxes show; a zero amount only there.
    w->ComboBox_Lei_Xing->setCurrentIndex(0);
    w->ComboBox_Date->setCurrentIndex(Date_Preset_Count - 1);
    w->DateEdit_Min->setDate(today);
    w->BitBtn_SearchClick();
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(w->List_Query->RecordCount(), 4);
    // Find by name, letter case ignored.
    db->dialogs->answerInput(QStringLiteral("电费"));
    Window_Click(w->SpeedButton_Find);
    QCOMPARE(w->List_Query->FieldByName(QStringLiteral("MING_CHENG"))->AsString(), QStringLiteral("电费"));
    db->dialogs->answerInput(QStringLiteral("没有"));
    Window_Click(w->SpeedButton_Find);
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("未找到此收支。")});
}

void TestIncomeExpense::accountsWindow()
{
    openBook();
    auto* a = new Tform_account;
    form_account = a;
    QVERIFY(Show_Active(a));
    Window_Click(a->BitBtn_Add);
    a->Edit_MING_CHENG->setText(QStringLiteral("Bank"));
    a->Edit_JIN_E->setText(QStringLiteral("100"));
    a->Edit_BEI_ZHU->setText(QStringLiteral(" 工行 "));
    Window_Click(a->BitBtn_Add);
    a->Edit_MING_CHENG->setText(QStringLiteral("bank"));
    Window_Click(a->BitBtn_Add);
    QCOMPARE(db->dialogs->messages(),
             (QStringList{QStringLiteral("账户名称不能为空。"), QStringLiteral("账户名称已存在。")}));
    QCOMPARE(db->column(QStringLiteral("select MING_CHENG||'/'||JIN_E||'/'||BEI_ZHU||'/'||GONG_SI from ZHANG_HU_BIAO")),
             QStringList{QStringLiteral("Bank/100.0000/工行/S1")});
    QCOMPARE(a->Edit_JIN_E->text(), QStringLiteral("0.00"));
    // Edit mode: a balance typed in the grid writes that cell alone.
    Window_Click(a->CheckBox_Edit_Mode);
    QVERIFY(!a->BitBtn_Add->isEnabled());
    db->exec(QStringLiteral("update ZHANG_HU_BIAO set BEI_ZHU='另一台改的'"));
    TField* amount = a->ZQuery_ZHANG_HU_BIAO->FieldByName(QStringLiteral("JIN_E"));
    TField* name = a->ZQuery_ZHANG_HU_BIAO->FieldByName(QStringLiteral("MING_CHENG"));
    QVERIFY(a->DBGrid_ZHANG_HU_BIAO->Model()->setData(a->DBGrid_ZHANG_HU_BIAO->Model()->index(0, amount->Index()),
                                                      QStringLiteral("250"), Qt::EditRole));
    QCOMPARE(db->column(QStringLiteral("select JIN_E||'/'||BEI_ZHU from ZHANG_HU_BIAO")),
             QStringList{QStringLiteral("250.0000/另一台改的")});
    QVERIFY(!a->DBGrid_ZHANG_HU_BIAO->itemDelegateForColumn(name->Index())->createEditor(
        a->DBGrid_ZHANG_HU_BIAO, QStyleOptionViewItem(), QModelIndex()));
    // Closing refreshes the book's account list, "[ 添加 ]" last.
    Window_Click(a->BitBtn_Close);
    delete a;
    QCOMPARE(w->ComboBox_Account->count(), 2);
    QCOMPARE(w->ComboBox_Account->itemText(0), QStringLiteral("Bank"));
    QCOMPARE(w->ComboBox_Account->itemText(1), Add_Entry_Text);
    // An entry naming the account in other letters moves it.
    w->Show_Add();
    save(QStringLiteral("利息"), QStringLiteral("5"), QStringLiteral("BANK"));
    QCOMPARE(balance(QStringLiteral("Bank")), QStringLiteral("255.00"));
    QCOMPARE(db->value(QStringLiteral("select count(*) from ZHANG_HU_BIAO")).toInt(), 1);
}

QTEST_MAIN(TestIncomeExpense)
#include "test_income_expense.moc"
