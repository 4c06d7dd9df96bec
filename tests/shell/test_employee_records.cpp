// The employee sales records: the percentage commission, the item entries,
// and the window: the date range with its presets, the employee as salesman
// or cashier, the item filter, the totals, printing and export.
#include "employee_window_fixture.h"

#include "core/csv.h"
#include "widgets/date_presets.h"
#include "core/gbk.h"
#include "core/unit_money.h"
#include "platform/report/report_engine.h"
#include "shell/unit_employee_records.h"
#include "support/search_wait.h"
#include "support/typed_characters.h"
#include "support/window_input.h"
#include "widgets/type_ahead.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Each test starts on a database of its own, puts in employees, items and sale lines, and only
// then opens the window, whose first search already runs on opening. Later searches are started by
// button or F1 and waited for before the list is read. The two functions on commission and item
// entries test plain calculations and open no window.
class TestEmployeeRecords : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    // Created by openWindow and passed to End_Window_Test after each test. It stays null in the
    // tests without a window, and keys sets it back to null once the window has deleted itself.
    Tform_employee_records* w = nullptr;

    // Opens the window as the launcher does: the employee code before the show.
    void openWindow(const QString& employee = QString(), const QString& item = QString())
    {
        w = new Tform_employee_records;
        // Both texts are set before the window is shown, so they already apply to its first
        // search. An empty argument leaves the box with the entry the window chooses itself.
        if (!item.isEmpty()) w->Set_Control_Text("ComboBox_Barcode", item);
        if (!employee.isEmpty()) w->Set_Control_Text("ComboBox_Employee", employee);
        w->resize(1100, 600);
        QVERIFY(Show_Active(w));
        QVERIFY(Wait_For_Searches(w));
    }
    QStringList listedIds()
    {
        QStringList out;
        TZQuery* q = w->ZQuery_YUAN_GONG_JI_LU_BIAO;
        // Reads the rows in view through WithViewRow instead of moving a cursor by hand. The
        // result is sorted as text, so tests compare which lines were found and not their order;
        // with ids of several digits, 10 would stand before 2.
        for (int r = 0; r < q->ViewRowCount(); ++r) q->WithViewRow(r, [&] { out << q->FieldByName("ID")->AsString(); });
        std::sort(out.begin(), out.end());
        return out;
    }
    void choosePreset(const QString& name)
    {
        // Setting the index from code is followed by an explicit call of the selection handler,
        // which a user's choice would trigger. An unknown name gives index -1 and clears the
        // choice.
        w->ComboBox_Date->setCurrentIndex(Date_Preset_Names().indexOf(name));
        w->ComboBox_DateSelect();
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
    }
    void cleanup() { End_Window_Test(w, db); }

    void percentCommission_data();
    void percentCommission();
    void itemEntries_data();
    void itemEntries();
    void opensOnThisMonthOfTheEmployee();
    void todayReachesTheLastSecond();
    void allEmployeesHaveNoRate();
    void itemFilter_data();
    void itemFilter();
    void itemBoxFindsItemsAsTyped();
    void longListPaintsRowsThenTotals();
    void presetsFillDatesWithoutSearching();
    void printsLinesAndTotals();
    void printWithoutTemplate();
    void exportWritesShownColumns();
    void keys();
};

void TestEmployeeRecords::percentCommission_data()
{
    // exact is the commission, rate times amount over 100, with four decimals; shown is the same
    // value in the money format. For the first row 5 x 1357.56 / 100 = 67.8780, shown as 67.88.
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("exact");   // four decimals
    QTest::addColumn<QString>("shown");   // money format 0.00
    QTest::newRow("rate 5") << "5" << "1357.56" << "67.8780" << "67.88";
    QTest::newRow("no rate") << "0" << "1357.56" << "0.0000" << "0.00";
    // 1 % of 0.005 is 0.00005, halfway between 0.0000 and 0.0001; the even last digit wins, so it
    // goes down.
    QTest::newRow("half to even, down") << "1" << "0.005" << "0.0000" << "0.00";
    // 1 % of 0.015 is 0.00015, halfway between 0.0001 and 0.0002, and here the even digit is the
    // upper one.
    QTest::newRow("half to even, up") << "1" << "0.015" << "0.0002" << "0.00";
    QTest::newRow("small rate, exact") << "0.25" << "0.04" << "0.0001" << "0.00";
    // The exact result is 0.000050005, just above the half, so it becomes 0.0001. Rounding the
    // product 0.0050005 to 0.0050 before the division would leave an exact half and end in 0.0000.
    QTest::newRow("rounded once, not twice") << "1.0001" << "0.005" << "0.0001" << "0.00";
    // A return has a negative amount and takes commission away: -5.555 is shown as -5.56.
    QTest::newRow("returns reduce") << "10" << "-55.55" << "-5.5550" << "-5.56";
    // The exact result is 123456790.140425, which needs more digits than a float can hold.
    QTest::newRow("large") << "12.5" << "987654321.1234" << "123456790.1404" << "123456790.14";
}

void TestEmployeeRecords::percentCommission()
{
    QFETCH(QString, rate);
    QFETCH(QString, amount);
    QFETCH(QString, exact);
    QFETCH(QString, shown);
    const Currency c = Percent_Commission(Currency::fromString(rate), Currency::fromString(amount));
    QCOMPARE(c.toString(), exact);
    QCOMPARE(Format_Money(QStringLiteral("0.00"), c), shown);
}

void TestEmployeeRecords::itemEntries_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("searched");
    // entry is the text shown in the item box, searched is what is left of it for the search. With
    // a name missing its separating blank stays, hence the two spaces in the next row; with
    // neither barcode nor name the brackets go as well.
    QTest::newRow("both") << "12" << "B" << "N" << "12 < B N >" << "12";
    QTest::newRow("no name") << "7" << "690123" << "" << "7 < 690123  >" << "7";
    QTest::newRow("neither") << "9" << "" << "" << "9" << "9";
}

void TestEmployeeRecords::itemEntries()
{
    QFETCH(QString, id);
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    QFETCH(QString, entry);
    QFETCH(QString, searched);
    QCOMPARE(Item_Entry_Text(id, barcode, name), entry);
    // The way back: blanks around the entry are ignored and only the id before the bracket
    // remains. A text without brackets is searched as it was typed, just trimmed.
    QCOMPARE(Item_Search_Text(" " + entry + " "), searched);
    QCOMPARE(Item_Search_Text(" 可乐 "), QStringLiteral("可乐"));
}

void TestEmployeeRecords::opensOnThisMonthOfTheEmployee()
{
    db->addEmployee(2, "zhang", "张三", QStringLiteral("5"));
    db->addEmployee(3, "li");
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    db->addSaleLine(1, "Zhang", "li", QDateTime(first, QTime(0, 0)), "1000.56", "2");
    db->addSaleLine(2, "li", "ZHANG", QDateTime(today, QTime(12, 0)), "367", "1");
    db->addSaleLine(3, "li", "li", QDateTime(today, QTime(12, 0)), "99", "1");
    db->addSaleLine(4, "zhang", "zhang", QDateTime(first.addDays(-1), QTime(23, 59, 59)), "50", "1");
    db->addSaleLine(5, "zhang", "zhang", QDateTime(today, QTime(9, 0)), "-10", "-1");   // a return
    openWindow("zhang");
    QCOMPARE(w->windowTitle(), QStringLiteral("员工销售记录"));
    QCOMPARE(w->ComboBox_Date->currentText(), QStringLiteral("本月"));
    QCOMPARE(w->DateEdit_Min->date(), first);
    QCOMPARE(w->DateEdit_Max->date(), QDate(today.year(), today.month(), today.daysInMonth()));
    QCOMPARE(listedIds(), (QStringList{"1", "2", "5"}));
    QCOMPARE(w->Edit_Zong_Ji_Lu->text(), QStringLiteral("3.00"));
    QCOMPARE(w->Edit_Zong_Shu_Liang->text(), QStringLiteral("2.00"));
    QCOMPARE(w->Edit_Zong_Jin_E->text(), QStringLiteral("1357.56"));
    QCOMPARE(w->Edit_Zong_Cheng_Ben->text(), QStringLiteral("3.00"));
    QCOMPARE(w->Edit_Zong_Ti_Cheng->text(), QStringLiteral("1.50"));
    QCOMPARE(w->Edit_Zong_Li_Run->text(), QStringLiteral("6.00"));
    QCOMPARE(w->Commission_Rate(), Currency::fromInt(5));
    QCOMPARE(w->Edit_Zong_Ti_Cheng1->text(), QStringLiteral("67.88"));   // 5 % of 1357.56 = 67.878
    QCOMPARE(w->Edit_Zong_Ti_Cheng1->toolTip(), QStringLiteral("提成率：(5.00%)"));
    // The grid: row numbers, the shown columns.
    TDBGrid* grid = w->DBGrid_YUAN_GONG_JI_LU_BIAO;
    for (int r = 0; r < 3; ++r) QCOMPARE(Grid_Shown_Text(grid, r, 0), QString::number(r + 1));
    // In the order of the table's columns.
    QStringList titles;
    for (int c = 0; c < grid->ColumnCount(); ++c)
        if (grid->ColumnVisible(c)) titles << grid->ColumnTitle(c);
    QCOMPARE(titles, (QStringList{"序号", "小票号", "条码", "品名", "数量", "售价", "总金额", "成本", "提成", "利润",
                                  "销售员", "收银员", "销售时间"}));
}

void TestEmployeeRecords::todayReachesTheLastSecond()
{
    const QDate today = QDate::currentDate();
    db->addSaleLine(1, "admin", "admin", QDateTime(today, QTime(23, 59, 59, 900)));
    db->addSaleLine(2, "admin", "admin", QDateTime(today, QTime(0, 0)));
    db->addSaleLine(3, "admin", "admin", QDateTime(today.addDays(1), QTime(0, 0)));
    db->addSaleLine(4, "admin", "admin", QDateTime(today.addDays(-1), QTime(23, 59, 59)));
    // The code is given in capitals while the lines hold admin, so the match has to ignore letter
    // case.
    openWindow("ADMIN");
    choosePreset("今天");
    Window_Click(w->BitBtn_Search);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(listedIds(), (QStringList{"1", "2"}));
    choosePreset("昨天");
    Window_Click(w->BitBtn_Search);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(listedIds(), QStringList{"4"});
}

void TestEmployeeRecords::allEmployeesHaveNoRate()
{
    // zhang has a rate of 5 and a line in the list, yet without a chosen employee no single rate
    // applies, so the percentage commission stays 0.00.
    db->addEmployee(2, "zhang", QString(), QStringLiteral("5"));
    db->addSaleLine(1, "zhang", "zhang", QDateTime::currentDateTime(), "100");
    db->addSaleLine(2, "li", "li", QDateTime::currentDateTime(), "50");
    openWindow();
    QCOMPARE(w->ComboBox_Employee->currentText(), QStringLiteral("所有员工"));
    QCOMPARE(w->ComboBox_Employee->itemText(0), QStringLiteral("所有员工"));
    // Position 0 belongs to the entry for all employees, so a real employee has to come after it;
    // a missing one would give -1.
    QVERIFY(w->ComboBox_Employee->findText("zhang") > 0);
    QCOMPARE(listedIds(), (QStringList{"1", "2"}));
    QCOMPARE(w->Edit_Zong_Jin_E->text(), QStringLiteral("150.00"));
    QCOMPARE(w->Edit_Zong_Ti_Cheng1->text(), QStringLiteral("0.00"));
    QCOMPARE(w->Edit_Zong_Ti_Cheng1->toolTip(), QStringLiteral("提成率：(0.00%)"));
    // A code that matches no employee: lines of nobody, rate 0.
    w->ComboBox_Employee->setEditText("nobody");
    Window_Click(w->BitBtn_Search);
    QVERIFY(Wait_For_Searches(w));
    QVERIFY(listedIds().isEmpty());
    QCOMPARE(w->Edit_Zong_Ji_Lu->text(), QStringLiteral("0.00"));
    QCOMPARE(w->Edit_Zong_Ti_Cheng1->text(), QStringLiteral("0.00"));
}

void TestEmployeeRecords::itemFilter_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("chosen entry: by item id") << "12 < 6901 可乐 >" << QStringList{"1"};
    QTest::newRow("typed barcode") << "6902" << QStringList{"2"};
    QTest::newRow("typed name, other case") << "SPRITE" << QStringList{"2"};
    QTest::newRow("typed id") << "13" << QStringList{"2"};
    QTest::newRow("all items") << "所有商品" << QStringList{"1", "2"};
    // An apostrophe must be taken as part of the searched text. If it ended a quoted text in the
    // statement, the search would fail instead of finding nothing.
    QTest::newRow("quote in the text") << "O'Brien" << QStringList{};
    // The item id column is a number: the text is compared as one when it is
    // one, and longer texts than the columns find nothing.
    QTest::newRow("typed id with zeros") << "013" << QStringList{"2"};
    QTest::newRow("EAN-13 barcode of no line") << "6901234567892" << QStringList{};
    QTest::newRow("number past the id's range") << "123456789012" << QStringList{};
    // Longer than any name in the test data; the search has to come back empty and not with a
    // database error.
    QTest::newRow("300 Chinese characters") << QString("可").repeated(300) << QStringList{};
}

void TestEmployeeRecords::itemFilter()
{
    QFETCH(QString, item);
    QFETCH(QStringList, ids);
    db->exec("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING) VALUES (12, '6901', '可乐')");
    db->exec("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING) VALUES (13, '6902', 'Sprite')");
    const QDateTime now = QDateTime::currentDateTime();
    db->addSaleLine(1, "admin", "admin", now, "3", "1", 12, "6901", "可乐");
    db->addSaleLine(2, "admin", "admin", now, "4", "1", 13, "6902", "Sprite");
    openWindow();
    w->ComboBox_Barcode->lineEdit()->clear();
    Window_Type_Into(w->ComboBox_Barcode->lineEdit(), "690");
    // Starts the look-up at once instead of waiting for the short delay after the last key.
    Type_Ahead_Of(w->ComboBox_Barcode)->Refresh();
    QVERIFY(w->ComboBox_Barcode->findText("12 < 6901 可乐 >") > 0);
    // Replaces the typed 690 with the text of the data row, whether or not the look-up offered it.
    w->ComboBox_Barcode->setEditText(item);
    // The hit list of what was typed closed (Esc), as before a click elsewhere.
    QVERIFY(QApplication::activePopupWidget());
    Window_Key_Click(Qt::Key_Escape);
    QVERIFY(!QApplication::activePopupWidget());
    Window_Click(w->BitBtn_Search);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(listedIds(), ids);
}

// The item box holds no list of every item: it looks the items up as they
// are typed (id, barcode, name or search code starting with the text), and
// a new text replaces the entries of the one before.
void TestEmployeeRecords::itemBoxFindsItemsAsTyped()
{
    db->exec("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, JIAN_MA) VALUES (12, '6901', '可乐', 'KL')");
    db->exec("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, JIAN_MA) VALUES (13, '6902', 'Sprite', 'SPRITE')");
    // Its id 130 begins with 13, so typing 13 has to find this item as well as item 13: ids are
    // matched by their beginning here, unlike in the search itself.
    db->exec("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, JIAN_MA) VALUES (130, '7001', '雪碧', 'XB')");
    openWindow();
    QComboBox* box = w->ComboBox_Barcode;
    // The single entry is the one for all items, which also stays at position 0 during every
    // look-up below.
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->currentText(), QStringLiteral("所有商品"));
    struct Case {
        const char* typed;
        QStringList entries;
    };
    const QList<Case> cases{
        {"690", {"12 < 6901 可乐 >", "13 < 6902 Sprite >"}},
        {"sp", {"13 < 6902 Sprite >"}},          // name, letter case ignored
        {"13", {"13 < 6902 Sprite >", "130 < 7001 雪碧 >"}},
        {"xb", {"130 < 7001 雪碧 >"}},            // search code
        {"可", {"12 < 6901 可乐 >"}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        box->lineEdit()->clear();
        // Key by key, as typed (an input method hands Chinese over the same way).
        Type_Characters(box->lineEdit(), QString::fromUtf8(c.typed));
        // The look-up runs a moment after the last key.
        QTRY_COMPARE(Type_Ahead_Of(box)->Entries(), c.entries);
        QStringList listed;
        // Starts at 1 to skip that entry. Comparing the whole remainder also shows that the hits
        // of the previous text are gone.
        for (int i = 1; i < box->count(); ++i) listed << box->itemText(i);
        QCOMPARE(listed, c.entries);
        QCOMPARE(box->itemText(0), QStringLiteral("所有商品"));
        QCOMPARE(box->currentText(), QString::fromUtf8(c.typed));   // what was typed stays
    }
}

// A list longer than its first page reads its lines as the grid needs them:
// the rows are shown at once, the totals come from one aggregate.
void TestEmployeeRecords::longListPaintsRowsThenTotals()
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 1; i <= 150; ++i) db->addSaleLine(i, "admin", "admin", now, "2.5", "1");
    openWindow("admin");
    TZQuery* q = w->ZQuery_YUAN_GONG_JI_LU_BIAO;
    // Confirms that the list really is only partly read; with all 150 lines loaded the test would
    // prove nothing about the totals.
    QVERIFY(q->CanFetchMore());
    QVERIFY(q->ViewRowCount() < 150);
    // The totals arrive after the rows, so they are waited for. They cover all 150 lines although
    // the list has not read them yet: each adds 1 to the cost, 0.5 to the commission and 2 to the
    // profit, giving 150, 75 and 300.
    QTRY_VERIFY(!w->Totals_Pending());
    QCOMPARE(w->Edit_Zong_Ji_Lu->text(), QStringLiteral("150.00"));
    QCOMPARE(w->Edit_Zong_Shu_Liang->text(), QStringLiteral("150.00"));
    QCOMPARE(w->Edit_Zong_Jin_E->text(), QStringLiteral("375.00"));   // 150 x 2.5
    QCOMPARE(w->Edit_Zong_Cheng_Ben->text(), QStringLiteral("150.00"));
    QCOMPARE(w->Edit_Zong_Ti_Cheng->text(), QStringLiteral("75.00"));
    QCOMPARE(w->Edit_Zong_Li_Run->text(), QStringLiteral("300.00"));
    // The list still reads every line when asked.
    q->FetchAll();
    QCOMPARE(q->ViewRowCount(), 150);
}

void TestEmployeeRecords::presetsFillDatesWithoutSearching()
{
    // Lies in 2020, outside the current month on which the window opens, so the line appears only
    // after a wider range has been searched.
    db->addSaleLine(1, "admin", "admin", QDateTime(QDate(2020, 6, 1), QTime(10, 0)));
    openWindow();
    QVERIFY(listedIds().isEmpty());
    choosePreset("所有");
    QCOMPARE(w->DateEdit_Min->date(), QDate(1999, 1, 1));
    QCOMPARE(w->DateEdit_Max->date(), QDate(9999, 12, 31));
    QVERIFY(listedIds().isEmpty());   // no search yet
    Window_Click(w->BitBtn_Search);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(listedIds(), QStringList{"1"});
    // Dates typed by hand.
    w->DateEdit_Min->setDate(QDate(2020, 6, 2));
    Window_Click(w->BitBtn_Search);
    QVERIFY(Wait_For_Searches(w));
    QVERIFY(listedIds().isEmpty());
}

void TestEmployeeRecords::printsLinesAndTotals()
{
    db->addEmployee(2, "zhang");
    db->addSaleLine(1, "zhang", "zhang", QDateTime::currentDateTime(), "12.5", "2");
    db->addSaleLine(2, "zhang", "li", QDateTime::currentDateTime(), "7.25", "1");
    // The blanks around the code must do no harm: both lines are still found, and the title line
    // checked below prints the bare code.
    openWindow(" zhang ");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("records.pdf");
    QHash<QString, QString> texts;
    // Stays at -1 if the report never reaches the hook, so the comparison with 2 fails instead of
    // passing unnoticed.
    int rows = -1;
    // Takes the place of the output, so no preview appears. The texts are read in here, while the
    // report exists. A failed check inside the lambda leaves only the lambda, not the test
    // function.
    Set_Report_Output_Hook([&](ReportEngine& report, ReportAction action) {
        QCOMPARE(action, ReportAction::Preview);
        for (const char* name : {"Memo_Title", "Memo_DAN_HAO", "Memo_RI_QI", "Memo_ZONG_JIN_E", "Memo_ZONG_SHU_LIANG",
                                 "Memo_JIN_E", "MemoPage"})
            texts.insert(name, report.text(name));
        rows = w->frDBDataSet_YUAN_GONG_JI_LU_BIAO.rowCount();
        QVERIFY(report.exportPdf(pdf));
    });
    w->MenuItem_Print_Data->trigger();
    QCOMPARE(rows, 2);
    QCOMPARE(texts.value("Memo_Title"), QStringLiteral("员工销售记录表"));
    QCOMPARE(texts.value("Memo_DAN_HAO"), QStringLiteral("销售员：zhang"));
    QCOMPARE(texts.value("Memo_RI_QI"),
             QStringLiteral("日期：") + w->DateEdit_Min->text() + " - " + w->DateEdit_Max->text());
    // 12.5 + 7.25 = 19.75, and the quantities below are 2 + 1 = 3.
    QCOMPARE(texts.value("Memo_ZONG_JIN_E"), QStringLiteral("总销售金额：19.75"));
    QCOMPARE(texts.value("Memo_ZONG_SHU_LIANG"), QStringLiteral("总销售数量：3.00"));
    QCOMPARE(texts.value("Memo_JIN_E"), QStringLiteral("金额"));
    // The page numbers are still placeholders at this point; they are not filled in within the
    // memo's own text.
    QCOMPARE(texts.value("MemoPage"), QStringLiteral("第 [Page#] 页  共 [TOTALPAGES] 页"));
    QVERIFY(QFile(pdf).size() > 0);
}

void TestEmployeeRecords::printWithoutTemplate()
{
    openWindow();
    // The result is checked, so the message below really comes from the removal and not from a
    // file that was never there.
    QVERIFY(QFile::remove(Program_Path("reports/employee_records.lrf")));
    bool shown = false;
    Set_Report_Output_Hook([&](ReportEngine&, ReportAction) { shown = true; });
    w->MenuItem_Print_DataClick();
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("找不到报表文件employee_records.lrf。")});
    QVERIFY(!shown);
}

void TestEmployeeRecords::exportWritesShownColumns()
{
    db->addSaleLine(1, "admin", "li", QDateTime::currentDateTime(), "12.5", "2", 0, "6901", "可乐");
    openWindow();
    QTemporaryDir dir;
    const QString path = dir.filePath("records.csv");
    // Answers the request for a file to save with the temporary path. Any other kind of request
    // gets an empty path.
    db->dialogs->onFile = [path](const FileRequest& r) { return r.kind == FileChoice::Save ? path : QString(); };
    w->MenuItem_Export_Data->trigger();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is written in the ANSI code page with CR LF line ends, so it is decoded before it
    // is split.
    const QStringList lines = From_Ansi(f.readAll()).split("\r\n");
    // The columns of the grid in their order, but without the row number 序号, which is no field of
    // the data.
    QCOMPARE(lines.first(), QStringLiteral("小票号,条码,品名,数量,售价,总金额,成本,提成,利润,销售员,收银员,销售时间"));
    // The tab in front of the value is part of the file and has to stay in the expected text.
    QVERIFY(lines.at(1).startsWith("\t1001,\t6901,\t可乐,"));
}

void TestEmployeeRecords::keys()
{
    db->addSaleLine(1, "admin", "admin", QDateTime(QDate(2020, 6, 1), QTime(10, 0)));
    openWindow();
    choosePreset("所有");
    w->ComboBox_Date->setFocus();
    // F1 searches from whichever box has the focus, here with the dates the preset has just filled
    // in. Return, further down, moves on to the next box instead.
    Window_Key_Into(w->ComboBox_Date, Qt::Key_F1);
    QVERIFY(Wait_For_Searches(w));
    QCOMPARE(listedIds(), QStringList{"1"});
    Window_Key_Into(w->ComboBox_Date, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->DateEdit_Min);
    // Becomes null when the window is deleted, which w as a plain pointer would not show.
    QPointer<Tform_employee_records> guard(w);
    Window_Key_Into(QApplication::focusWidget(), Qt::Key_Escape);
    // Closing and deleting are separate steps: the object still exists here and may be asked, and
    // is gone after the flush.
    QVERIFY(w->Is_Closed());
    Flush_Closed_Windows();
    QVERIFY(!guard);
    // The window has deleted itself, so cleanup must not be handed its old address.
    w = nullptr;
}

QTEST_MAIN(TestEmployeeRecords)
#include "test_employee_records.moc"
