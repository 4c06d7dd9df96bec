// The statistics window on sales written through the settlement: rankings
// net of returns, the returns ranking, row limits typed or pasted, the find
// command, the stock and last-purchase labels, the stock tab's zero-stock
// view, the member and income tabs, print and the opener's tab switching.
#include "shell/employee_window_fixture.h"
#include "checkout/checkout_fixture.h"
#include "reports/report_day_fixture.h"

#include "widgets/date_presets.h"
#include "core/db_helpers.h"
#include "core/sql.h"
#include "reports/unit_reports.h"
#include "window_base/main_window_link.h"
#include "support/report_pdf_text.h"
#include "support/main_window_stub.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {
Connection& Db() { return Shared_Connection(); }
// Takes the statement observer away at the end of a test, a failed one too.
struct Observer_Reset {
    ~Observer_Reset() { Set_Sql_Statement_Observer({}); }
};
const QDate Today = QDate::currentDate();
const QDate Month_Start(Today.year(), Today.month(), 1);
} // namespace

class TestReportsWindow : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    Tform_reports* w = nullptr;

    void openWindow(int page, bool wait = true)
    {
        w = new Tform_reports;
        form_reports = w;
        w->Show_Report_Page(page);
        waitSearches();
        QVERIFY(Show_Active(w));
        if (wait) waitSearches();
    }
    // The searches run on threads of their own (a ranking is counted there
    // day by day): their rows are shown now.
    void waitSearches()
    {
        for (int page = 0; page < Tform_reports::Page_Count; ++page) w->Finish_Search(page);
    }
    // A sale line written as it is stored: the ranking's columns, a day.
    void line(int id, const char* code, const QDate& day, const QVariant& quantity, int amount, const QVariant& cost,
              const QVariant& profit, const char* shop = "总店", const QVariant& spec = QStringLiteral("标准"))
    {
        Sql_Exec(Db(), QStringLiteral("insert into XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, TIAO_MA, PIN_MING, HUO_HAO, DAN_WEI, GUI_GE, "
                                      "LEI_BIE, GONG_YING_SHANG, GONG_SI_MING_CHENG, SHU_LIANG, SHI_SHOU_JIN_E, CHENG_BEN_JIN_E, "
                                      "LI_RUN_JIN_E, YUN_FEI, TAX_VALUE1, TAX_VALUE2, TAX_VALUE3, RI_QI, SHI_JIAN) "
                                      "values (?, ?, ?, ?, 'H', '个', ?, '类', '甲', ?, ?, ?, ?, ?, 0, 1, 0, 0, ?, ?)"),
                 {id, 500 + id, QString::fromUtf8(code), QString::fromUtf8(code) + QStringLiteral("名"), spec,
                  QString::fromUtf8(shop), quantity, amount, cost, profit, day, QDateTime(day, QTime(9, 0))});
    }
    // Lines on three days of this month (the first, the second, the last)
    // and one of last month. Net by item (quantity, amount, cost, profit):
    // A, C and D 2, 20, 8, 12; B 2, 20, 12, 8 (ties in every order); E in
    // two shops 1, 10, 4, 6 each; F -1, -10, -4, -6; N with no quantity,
    // cost or profit, amount 5; D without a spec. Returns: C -3, A and F -1.
    void writeCountedMonth()
    {
        const QDate d1 = Month_Start, d2 = Month_Start.addDays(1), d3 = Month_Start.addMonths(1).addDays(-1);
        line(1, "A", d1, 3, 30, 12, 18);
        line(2, "A", d3, -1, -10, -4, -6);
        line(3, "B", d2, 2, 20, 12, 8);
        line(4, "C", d1, 5, 50, 20, 30);
        line(5, "C", d2, -3, -30, -12, -18);
        line(6, "D", d3, 2, 20, 8, 12, "总店", QVariant());
        line(7, "E", d1, 1, 10, 4, 6);
        line(8, "E", d2, 1, 10, 4, 6, "分店");
        line(9, "F", d2, -1, -10, -4, -6);
        line(10, "G", Month_Start.addDays(-1), 9, 90, 36, 54);
        line(11, "N", d1, QVariant(), 5, QVariant(), QVariant());
        // B's barcode once more with a blank at its end: the same group.
        Sql_Exec(Db(), QStringLiteral("insert into XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, TIAO_MA, PIN_MING, HUO_HAO, DAN_WEI, GUI_GE, "
                                      "LEI_BIE, GONG_YING_SHANG, GONG_SI_MING_CHENG, SHU_LIANG, SHI_SHOU_JIN_E, CHENG_BEN_JIN_E, "
                                      "LI_RUN_JIN_E, YUN_FEI, TAX_VALUE1, TAX_VALUE2, TAX_VALUE3, RI_QI) "
                                      "values (12, 512, 'B ', 'B名', 'H', '个', '标准', '类', '甲', '总店', 0, 0, 0, 0, 0, 1, 0, 0, ?)"),
                 {d3});
    }
    // One settled receipt of a line per (barcode, quantity) at 10 each.
    void settle(const QList<QPair<QString, double>>& lines, const QDate& day, const QString& shop = QStringLiteral("总店"))
    {
        Sale_Table t;
        Currency due;
        for (const auto& l : lines) {
            const int id = Sql_Value(Db(), QStringLiteral("select first 1 ID from SHANG_PIN_BIAO where TIAO_MA=?"), {l.first}).toInt();
            t.add({.itemId = id, .barcode = l.first, .name = l.first + QStringLiteral("名"), .quantity = l.second,
                   .salesman = QStringLiteral("S1")},
                  QDateTime(day, QTime(9, 0)));
            due += Currency::fromDouble(10 * l.second);
        }
        Settle_Request r = Cash_Sale(t, due, due, QDateTime(day, QTime(10, 0)));
        r.shopName = shop;
        Write_Settlement(Db(), r);
    }
    // X sold 5 and returned 2, Y sold 1 and returned 1, this month.
    void writeMonth()
    {
        Add_Item(Db(), QStringLiteral("X"), QStringLiteral("X名"), 7);
        Add_Item(Db(), QStringLiteral("Y"), QStringLiteral("Y名"), 0);
        Sql_Exec(Db(), QStringLiteral("update SHANG_PIN_BIAO set GUI_GE='标准'"));
        settle({{QStringLiteral("X"), 5}, {QStringLiteral("Y"), 1}}, Month_Start);
        settle({{QStringLiteral("X"), -2}, {QStringLiteral("Y"), -1}}, Month_Start);
    }
    // Holds every statement of an item ranking run off the window's thread
    // (its lines are read there) for the milliseconds given (the engine
    // still gets it afterwards).
    void holdRankingStatements(std::function<int()> ms)
    {
        QThread* window = QThread::currentThread();
        Set_Sql_Statement_Observer([window, ms](const QString& sql, int) {
            if (QThread::currentThread() != window && sql.contains(QStringLiteral("FROM XIAO_SHOU_BIAO")))
                QThread::msleep(ms());
        });
    }
    // The window shown, then opened on the sales ranking, the timer counting
    // the event loop's turns of 20 ms from then on.
    void showRankingWatched(QTimer& timer, int& ticks)
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start();
        w = new Tform_reports;
        form_reports = w;
        QVERIFY(Show_Active(w));
        ticks = 0;
        w->Show_Report_Page(Tform_reports::Top_Sales);
    }
    // Esc where a user's key goes: to the control that has the keyboard
    // (which one that is depends on when the window came forward).
    void pressEsc()
    {
        QWidget* focus = QApplication::focusWidget();
        Window_Key_Into(focus && focus->window() == w ? focus : static_cast<QWidget*>(w), Qt::Key_Escape);
    }
    QString cell(TZQuery* q, const char* field) { return q->FieldByName(QString::fromLatin1(field))->DisplayText(); }
    QString box(const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }
    QComboBox* combo(const char* name) { return w->findChild<QComboBox*>(QString::fromLatin1(name)); }
    // The entry of the tab's pop-up menu chosen as staff choose it: the
    // right button on the grid's first row, then a click on the entry.
    void chooseOnFirstRow(int page, const char* entry)
    {
        TDBGrid* grid = w->Tab(page).grid;
        QMenu* menu = w->Tab(page).popup;
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        QVERIFY(first.isValid());
        QVERIFY(Window_Mouse_Click(grid->viewport(), Qt::RightButton, {}, first.center()));
        QTRY_VERIFY(menu->isVisible());
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(entry));
        QVERIFY2(action, entry);
        QVERIFY(Window_Mouse_Click(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center()));
    }
    void click(const char* name, bool wait = true)
    {
        Window_Click(w->findChild<QPushButton*>(QString::fromLatin1(name)));
        if (wait) waitSearches();
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
    }
    void cleanup() { End_Window_Test(w, db); }

    void rankingsAreNetOfReturns()
    {
        writeMonth();
        openWindow(Tform_reports::Top_Sales);
        TZQuery* sales = w->ZQuery_Top_Sale_Items;
        QCOMPARE(w->windowTitle(), QStringLiteral("商品销售排行"));
        QCOMPARE(combo("ComboBox_Date")->currentText(), QStringLiteral("本月"));
        QVERIFY(sales->Active());
        QCOMPARE(sales->RecordCount(), 2);
        sales->First();
        QCOMPARE(cell(sales, "TIAO_MA"), QStringLiteral("X"));
        QCOMPARE(cell(sales, "SHU_LIANG"), QStringLiteral("3.00"));
        QCOMPARE(cell(sales, "JIN_E"), QStringLiteral("30.00"));
        sales->Next();
        QCOMPARE(cell(sales, "TIAO_MA"), QStringLiteral("Y"));
        QCOMPARE(cell(sales, "SHU_LIANG"), QStringLiteral("0.00"));
        QCOMPARE(cell(sales, "JIN_E"), QStringLiteral("0.00"));
        QCOMPARE(box("Edit_Sales_Quantity"), QStringLiteral("3.00"));
        QCOMPARE(box("Edit_Sales_Amount"), QStringLiteral("30.00"));
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共 2 条"));
        QVERIFY(w->StatusBar1->PanelText(1).startsWith(QStringLiteral("条码：Y  品名：Y名  单位：个  规格：标准")));

        // The returns tab: most negative first; the sales tab keeps its result.
        click("BitBtn_Top_Returns");
        TZQuery* returns = w->ZQuery_Top_Return_Items;
        QCOMPARE(w->windowTitle(), QStringLiteral("商品退货排行"));
        QCOMPARE(returns->RecordCount(), 2);
        returns->First();
        QCOMPARE(cell(returns, "TIAO_MA"), QStringLiteral("X"));
        QCOMPARE(cell(returns, "SHU_LIANG"), QStringLiteral("-2.00"));
        QCOMPARE(cell(returns, "JIN_E"), QStringLiteral("-20.00"));
        QCOMPARE(box("Edit_Sales_Quantity1"), QStringLiteral("-3.00"));
        QCOMPARE(box("Edit_Sales_Amount1"), QStringLiteral("-30.00"));
        const QString salesSql = sales->SQL();

        // A month with sales only: no returns, zero totals, default status.
        settle({{QStringLiteral("X"), 4}}, Month_Start.addMonths(-1));
        combo("ComboBox_Date1")->setCurrentIndex(5);   // 上月
        emit combo("ComboBox_Date1")->activated(5);
        click("BitBtn_Search_Top_Returns");
        QVERIFY(returns->Active());
        QCOMPARE(returns->RecordCount(), 0);
        QCOMPARE(box("Edit_Sales_Quantity1"), QStringLiteral("0.00"));
        QCOMPARE(box("Edit_Sales_Amount1"), QStringLiteral("0.00"));
        QCOMPARE(w->StatusBar1->PanelText(0), Look().Status_Hint_Prefix);

        // Back on the sales tab: the earlier result, not searched again.
        click("BitBtn_Top_Sales");
        QCOMPARE(sales->SQL(), salesSql);
        QCOMPARE(sales->RecordCount(), 2);

        // Cleared date boxes take the whole range: both months.
        w->findChild<QLineEdit*>(QStringLiteral("DateEdit_Min"))->clear();
        w->findChild<QLineEdit*>(QStringLiteral("DateEdit_Max"))->setText(QStringLiteral("不是日期"));
        click("BitBtn_Search_Top_Sales");
        QCOMPARE(box("Edit_Sales_Quantity"), QStringLiteral("7.00"));
        QVERIFY(db->dialogs->texts().isEmpty());
    }

    void rowLimitsTypedOrPasted()
    {
        writeMonth();
        Sql_Exec(Db(), QStringLiteral("insert into ZHANG_HU_BIAO (ID, MING_CHENG) values (1, 'A')"));
        openWindow(Tform_reports::Top_Sales);
        TZQuery* sales = w->ZQuery_Top_Sale_Items;
        QComboBox* count = combo("ComboBox_Record_Count");
        count->setEditText(QStringLiteral("0"));
        click("BitBtn_Search_Top_Sales");
        QCOMPARE(sales->RecordCount(), 0);
        QCOMPARE(box("Edit_Sales_Amount"), QStringLiteral("0.00"));
        count->setEditText(QStringLiteral("1"));
        click("BitBtn_Search_Top_Sales");
        QCOMPARE(sales->RecordCount(), 1);
        QCOMPARE(box("Edit_Sales_Quantity"), QStringLiteral("3.00"));   // the totals of the row shown
        count->setEditText(QStringLiteral("5; delete from ZHANG_HU_BIAO"));
        click("BitBtn_Search_Top_Sales");
        QCOMPARE(sales->RecordCount(), 2);
        QCOMPARE(Sql_Value(Db(), QStringLiteral("select count(*) from ZHANG_HU_BIAO")).toInt(), 1);
        // Typing a letter leaves the box as it was.
        count->setEditText(QStringLiteral("2"));
        count->lineEdit()->setFocus();
        Window_Key_Into(count->lineEdit(), Qt::Key_A);
        Window_Key_Into(count->lineEdit(), Qt::Key_0);
        QCOMPARE(count->currentText(), QStringLiteral("20"));
        // Picking "所有" makes the box pick-only, another entry typeable again.
        emit count->activated(0);
        QVERIFY(!count->isEditable());
        count->setCurrentIndex(3);
        emit count->activated(3);
        QVERIFY(count->isEditable());
        QVERIFY(db->dialogs->texts().isEmpty());
    }

    void findKeepsWholeValues()
    {
        writeMonth();
        openWindow(Tform_reports::Top_Sales);
        TZQuery* sales = w->ZQuery_Top_Sale_Items;
        db->dialogs->answerInput(QStringLiteral("X名"));
        w->Find_Click(Tform_reports::Top_Sales);
        waitSearches();
        QCOMPARE(sales->RecordCount(), 1);
        QCOMPARE(box("Edit_Sales_Quantity"), QStringLiteral("3.00"));
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共 1 条"));
        db->dialogs->answerInput(QStringLiteral("X'名"));   // a quote is a plain character
        w->Find_Click(Tform_reports::Top_Sales);
        waitSearches();
        QCOMPARE(sales->RecordCount(), 0);
        db->dialogs->answerInput(QStringLiteral("  "));
        w->Find_Click(Tform_reports::Top_Sales);
        waitSearches();
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("输入不能为空。")});
        const auto& entries = db->dialogs->entries();
        QCOMPARE(entries.at(entries.size() - 2).kind, QStringLiteral("input"));
        QCOMPARE(entries.at(entries.size() - 2).text, QStringLiteral("请输入查找的文字："));
        // The next search shows every row again.
        click("BitBtn_Search_Top_Sales");
        QCOMPARE(sales->RecordCount(), 2);

        // The profit tab finds a date; a text that is not a date keeps nothing.
        click("BitBtn_Profits");
        TZQuery* profits = w->ZQuery_Profits;
        QCOMPARE(profits->RecordCount(), 1);
        db->dialogs->answerInput(Month_Start.toString(QStringLiteral("yyyy-MM-dd")));
        w->Find_Click(Tform_reports::Profits);
        waitSearches();
        QCOMPARE(profits->RecordCount(), 1);
        QCOMPARE(box("Edit_Sales_Amount3"), QStringLiteral("30.00"));
        db->dialogs->answerInput(QStringLiteral("2024-02-30"));
        w->Find_Click(Tform_reports::Profits);
        waitSearches();
        QCOMPARE(profits->RecordCount(), 0);
        QCOMPARE(box("Edit_Sales_Amount3"), QStringLiteral("0.00"));
    }

    void rowLabelsShowStockAndLastPurchase()
    {
        writeMonth();
        Sql_Exec(Db(), QStringLiteral("insert into JIN_HUO_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, RI_QI) "
                                      "values (1, 'x', 'x名', '个', '标准', '2024-03-04')"));
        Sql_Exec(Db(), QStringLiteral("insert into JIN_HUO_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, RI_QI) "
                                      "values (2, 'X', 'X名', '个', '标准', '2024-01-04')"));
        openWindow(Tform_reports::Top_Sales);
        TZQuery* sales = w->ZQuery_Top_Sale_Items;
        sales->First();
        QTRY_VERIFY(w->Label_KU_CUN->isVisible());
        QCOMPARE(w->Label_KU_CUN->text(), QStringLiteral("库存数量：    4.00  "));   // 7 less the net 3 sold
        QCOMPARE(w->Label_JIN_HUO_RI_QI->text(), QStringLiteral("上次进货：    2024-03-04   "));
        // Y was never bought; in two warehouses it shows no stock.
        Sql_Exec(Db(), QStringLiteral("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE) "
                                      "values (99, 'Y', 'Y名', '个', '标准')"));
        sales->Next();
        w->Update_Row_Labels(Tform_reports::Top_Sales);
        w->Finish_Row_Labels();
        QVERIFY(!w->Label_KU_CUN->isVisible());
        QVERIFY(!w->Label_JIN_HUO_RI_QI->isVisible());
        db->dialogs->clear();
        w->Show_Inventory_Click(Tform_reports::Top_Sales);
        sales->First();
        w->Show_Inventory_Click(Tform_reports::Top_Sales);
        QCOMPARE(db->dialogs->messages(), (QStringList{QStringLiteral("未找到当前商品库存。"), QStringLiteral("库存数量：4 。 ")}));
    }

    // The stock and purchase-records entries of a ranking's pop-up menu
    // look the item up off the window's thread (the watch fails a
    // statement sent on it): the stock said, the supplier records opened
    // on the item's id, barcode and name.
    void popupEntriesLookUpTheItemOffTheWindowsThread()
    {
        struct Records_Stub : Main_Window_Stub {
            QStringList opened;
            void Open_Supplier_Records_Form(const QString& item, const QString& supplier) override
            {
                opened << item + QLatin1Char('|') + supplier;
            }
        } main;
        writeMonth();
        const QString id = Sql_Value(Db(), QStringLiteral("select ID from SHANG_PIN_BIAO where TIAO_MA='X'")).toString();
        openWindow(Tform_reports::Top_Sales);
        TZQuery* sales = w->ZQuery_Top_Sale_Items;
        sales->First();
        QCOMPARE(cell(sales, "TIAO_MA"), QStringLiteral("X"));
        db->dialogs->clear();
        chooseOnFirstRow(Tform_reports::Top_Sales, "MenuItem_Show_Inventorys");
        QTRY_COMPARE(db->dialogs->messages(), QStringList{QStringLiteral("库存数量：4 。 ")});   // 7 less the net 3 sold
        chooseOnFirstRow(Tform_reports::Top_Sales, "MenuItem_Order_Records");
        QTRY_COMPARE(main.opened, QStringList{id + QStringLiteral(" < X X名 >|")});
    }

    // The labels' two look-ups run off the window's thread: while they are
    // slow the event loop turns, and the labels come once both are read.
    void rowLabelsAreLookedUpOffTheWindowsThread()
    {
        writeMonth();
        Sql_Exec(Db(), QStringLiteral("insert into JIN_HUO_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, RI_QI) "
                                      "values (1, 'X', 'X名', '个', '标准', '2024-03-04')"));
        openWindow(Tform_reports::Top_Sales);
        w->ZQuery_Top_Sale_Items->First();
        w->Finish_Row_Labels();
        w->Label_KU_CUN->hide();
        w->Label_JIN_HUO_RI_QI->hide();
        QThread* window = QThread::currentThread();
        std::atomic<int> lookups{0}, onWindow{0};
        Set_Sql_Statement_Observer([&](const QString& sql, int) {
            if (!sql.contains(QStringLiteral("KU_CUN_SHU_LIANG from SHANG_PIN_BIAO"))
                && !sql.contains(QStringLiteral("RI_QI from JIN_HUO_BIAO")))
                return;
            ++lookups;
            if (QThread::currentThread() == window) ++onWindow;
            else QThread::msleep(400);
        });
        Observer_Reset reset;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start();
        w->Update_Row_Labels(Tform_reports::Top_Sales);
        QVERIFY(!w->Label_KU_CUN->isVisible());
        QTRY_VERIFY(w->Label_KU_CUN->isVisible() && w->Label_JIN_HUO_RI_QI->isVisible());
        // The loop turned while the held look-ups ran.
        qInfo("%d ticks of the event loop until the labels showed", ticks);
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        QVERIFY(lookups.load() >= 2);   // the settled cursor may look up once more
        QCOMPARE(onWindow.load(), 0);
        QCOMPARE(w->Label_KU_CUN->text(), QStringLiteral("库存数量：    4.00  "));   // 7 less the net 3 sold
        QCOMPARE(w->Label_JIN_HUO_RI_QI->text(), QStringLiteral("上次进货：    2024-03-04   "));
    }

    void stockTabTotalsAndZeroStock()
    {
        Add_Item(Db(), QStringLiteral("A"), QStringLiteral("甲"), 3, QStringLiteral("10"), QStringLiteral("4"));
        Add_Item(Db(), QStringLiteral("B"), QStringLiteral("乙"), 0, QStringLiteral("20"), QStringLiteral("5"));
        Add_Item(Db(), QStringLiteral("C"), QStringLiteral("丙"), -1, QStringLiteral("8"), QStringLiteral("2"));
        openWindow(Tform_reports::Inventorys);
        TZQuery* stock = w->ZQuery_inventorys;
        QCOMPARE(stock->RecordCount(), 3);
        QCOMPARE(box("Edit_KU_CUN_SHU_LIANG"), QStringLiteral("2.00"));
        QCOMPARE(box("Edit_KU_CUN_JIN_E"), QStringLiteral("22.00"));
        QCOMPARE(box("Edit_KU_CUN_CHENG_BEN"), QStringLiteral("10.00"));
        QCOMPARE(box("Edit_KU_CUN_LI_RUN"), QStringLiteral("12.00"));
        QVERIFY(w->Label_CANG_KU->isHidden());
        Window_Click(w->CheckBox_Hide_Zero);
        waitSearches();
        QCOMPARE(stock->RecordCount(), 2);
        QCOMPARE(box("Edit_KU_CUN_JIN_E"), QStringLiteral("22.00"));
        Window_Click(w->CheckBox_Hide_Zero);
        waitSearches();
        QCOMPARE(stock->RecordCount(), 3);
        // A new search shows the zero rows again although the box is ticked.
        Window_Click(w->CheckBox_Hide_Zero);
        waitSearches();
        click("BitBtn_Search_Inventorys");
        QCOMPARE(stock->RecordCount(), 3);
        QVERIFY(w->CheckBox_Hide_Zero->isChecked());
        // Order by value, two rows.
        combo("ComboBox_Order_By6")->setCurrentIndex(2);
        combo("ComboBox_Record_Count6")->setEditText(QStringLiteral("2"));
        click("BitBtn_Search_Inventorys");
        QCOMPARE(stock->RecordCount(), 2);
        stock->First();
        QCOMPARE(cell(stock, "TIAO_MA"), QStringLiteral("A"));
        QCOMPARE(box("Edit_KU_CUN_JIN_E"), QStringLiteral("30.00"));
    }

    // A result bigger than the first page shows its rows first; its totals
    // and row count follow. Print reads them at once; a newer search drops a
    // read still pending.
    void bigResultTotalsFollowTheFirstRows()
    {
        Sql_Exec(Db(), QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 150) DO BEGIN "
            "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, HUI_YUAN_JIA, JIN_JIA, KU_CUN_SHU_LIANG, "
            "ZHUANG_TAI) VALUES (1000 + :i, 'T' || :i, 'N' || :i, 10, 9, 4, 1, 1); i = i + 1; END END"));
        openWindow(Tform_reports::Inventorys);
        TZQuery* stock = w->ZQuery_inventorys;
        QVERIFY(stock->CanFetchMore());
        // Read on a connection of their own while the rows are shown.
        QTRY_COMPARE(box("Edit_KU_CUN_SHU_LIANG"), QStringLiteral("150.00"));
        QCOMPARE(box("Edit_KU_CUN_JIN_E"), QStringLiteral("1500.00"));
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共 150 条"));

        // Searched again: the rows are there, the totals not yet.
        click("BitBtn_Search_Inventorys");
        QVERIFY(stock->RecordCount() > 0);
        QCOMPARE(box("Edit_KU_CUN_JIN_E"), QString());
        QCOMPARE(w->StatusBar1->PanelText(0), QString());
        QString total;
        Set_Report_Output_Hook([&](ReportEngine& report, ReportAction) { total = report.text(QStringLiteral("Memo_ZONG_JIN_E")); });
        w->Print_Click(Tform_reports::Inventorys);
        QCOMPARE(total, QStringLiteral("总库存金额：1500.00"));
        QCOMPARE(box("Edit_KU_CUN_JIN_E"), QStringLiteral("1500.00"));
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共 150 条"));

        // A pending read of an older search never overwrites a newer one.
        click("BitBtn_Search_Inventorys");
        combo("ComboBox_Record_Count6")->setEditText(QStringLiteral("2"));
        click("BitBtn_Search_Inventorys");
        QCOMPARE(box("Edit_KU_CUN_JIN_E"), QStringLiteral("20.00"));
        QCoreApplication::processEvents();
        QCOMPARE(box("Edit_KU_CUN_JIN_E"), QStringLiteral("20.00"));
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共 2 条"));
    }

    void memberAndIncomeTabs()
    {
        Add_Member(Db(), QStringLiteral("M1"), QStringLiteral("张三"), QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("100"));
        Add_Member(Db(), QStringLiteral("M2"), QStringLiteral("李四"), QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("300"));
        Sql_Exec(Db(), QStringLiteral("update HUI_YUAN_BIAO set XING_BIE='男' where KA_HAO='M1'"));
        writeMonth();
        openWindow(Tform_reports::Top_Members);
        TZQuery* members = w->ZQuery_Top_Members;
        QCOMPARE(members->RecordCount(), 2);
        members->First();
        QCOMPARE(cell(members, "KA_HAO"), QStringLiteral("M2"));
        QCOMPARE(box("Edit_XIAO_FEI_JIN_E"), QStringLiteral("400.00"));
        combo("ComboBox_Sex")->setCurrentIndex(1);
        click("BitBtn_Search_Top_Members");
        QCOMPARE(members->RecordCount(), 1);
        QCOMPARE(box("Edit_XIAO_FEI_JI_FEN"), QStringLiteral("5.00"));

        w->Show_Report_Page(Tform_reports::Incomes);
        waitSearches();
        QCOMPARE(w->windowTitle(), QStringLiteral("销售收入统计"));
        TZQuery* incomes = w->ZQuery_Incomes;
        QCOMPARE(incomes->RecordCount(), 1);
        QCOMPARE(box("Edit_SHI_SHOU"), QStringLiteral("30.00"));
        combo("ComboBox_Category4")->setCurrentIndex(2);   // top-ups only
        click("BitBtn_Search_Incomes");
        QCOMPARE(incomes->RecordCount(), 0);
        QCOMPARE(box("Edit_SHI_SHOU"), QStringLiteral("0.00"));

        w->Show_Report_Page(Tform_reports::Top_Employees);
        waitSearches();
        QCOMPARE(w->ZQuery_Top_Employees->RecordCount(), 1);
        QCOMPARE(box("Edit_Sales_Amount2"), QStringLiteral("30.00"));
        QVERIFY(db->dialogs->texts().isEmpty());
    }

    // The day of the report fixture: R1 100 cash with 20 change, a top-up of
    // 50 cash, R2 on credit (30 cash, 70 owed), R3 by WeChat. The cash
    // columns show the cash received, 80 + 50 + 30 = 160, not the 70 owed;
    // the sum received (总收现金额) what was handed over, 100 + 50 + 30 + 60
    // = 240, not 310 with the 70 owed.
    void incomeCashIsCashReceived()
    {
        Write_Report_Day(Db(), Today);
        openWindow(Tform_reports::Incomes);
        TZQuery* incomes = w->ZQuery_Incomes;
        QCOMPARE(incomes->RecordCount(), 1);
        QCOMPARE(box("Edit_YING_SHOU"), QStringLiteral("160.00"));
        QCOMPARE(cell(incomes, "XIAN_JIN"), QStringLiteral("160.00"));
        QCOMPARE(cell(incomes, "YING_SHOU"), QStringLiteral("160.00"));
        QCOMPARE(cell(incomes, "SHI_SHOU"), QStringLiteral("240.00"));
        QCOMPARE(box("Edit_SHI_SHOU"), QStringLiteral("240.00"));
        QCOMPARE(box("Edit_ZHAO_LING"), QStringLiteral("20.00"));
        QCOMPARE(box("Edit_WEI_XIN"), QStringLiteral("60.00"));
        combo("ComboBox_Category4")->setCurrentIndex(1);   // sales only
        click("BitBtn_Search_Incomes");
        QCOMPARE(box("Edit_YING_SHOU"), QStringLiteral("110.00"));
        QCOMPARE(box("Edit_SHI_SHOU"), QStringLiteral("190.00"));   // 100 + 30 + 60
        combo("ComboBox_Category4")->setCurrentIndex(2);   // top-ups only
        click("BitBtn_Search_Incomes");
        QCOMPARE(box("Edit_SHI_SHOU"), QStringLiteral("50.00"));
        QVERIFY(db->dialogs->texts().isEmpty());
    }

    void enterSearchesAndMovesOn()
    {
        writeMonth();
        openWindow(Tform_reports::Top_Sales);
        TZQuery* sales = w->ZQuery_Top_Sale_Items;
        combo("ComboBox_Record_Count")->setEditText(QStringLiteral("1"));
        QComboBox* category = combo("ComboBox_Category");
        category->setFocus();
        Window_Key_Into(category, Qt::Key_Return);
        waitSearches();
        QCOMPARE(sales->RecordCount(), 1);
        QCOMPARE(QApplication::focusWidget(), combo("ComboBox_Supplier"));
        // In the shop box Enter searches and the focus stays.
        combo("ComboBox_Record_Count")->setEditText(QStringLiteral("所有"));
        QComboBox* shop = combo("ComboBox_Company_Name");
        shop->setFocus();
        Window_Key_Into(shop, Qt::Key_Return);
        waitSearches();
        QCOMPARE(sales->RecordCount(), 2);
        QCOMPARE(QApplication::focusWidget(), shop);
    }

    // The two item rankings print each row's unit and spec (规格) (a
    // variant's colour and size), as their windows show them.
    void rankingPrintsColourAndSize()
    {
        writeMonth();
        Sql_Exec(Db(), QStringLiteral("update XIAO_SHOU_BIAO set DAN_WEI='红', GUI_GE='XL' where TIAO_MA='X'"));
        openWindow(Tform_reports::Top_Sales);
        QStringList texts;
        int shown = 0;
        Set_Report_Output_Hook([&](ReportEngine& report, ReportAction) {
            texts = report.prepare().pageTexts(0);
            // With CORVANE_SCREENSHOTS, the printed page to look at.
            if (qEnvironmentVariableIsSet("CORVANE_SCREENSHOTS"))
                report.renderPage(0, 96).save(QDir::temp().filePath(QStringLiteral("ranking_%1.png").arg(shown)));
        });
        for (int page : {int(Tform_reports::Top_Sales), int(Tform_reports::Top_Returns)}) {
            shown = page;
            w->Show_Report_Page(page);
            texts.clear();
            w->Print_Click(page);
            for (const char* shown : {"单位", "规格", "红", "XL", "X名"})
                QVERIFY2(texts.contains(QString::fromUtf8(shown)), qPrintable(QString::number(page) + ": " + texts.join(QLatin1Char('|'))));
        }
    }

    // The two item rankings' printed pages hold every name whole, however
    // long: the PDF's text gives back each cell's value inside its cell
    // (a name longer than its column takes more lines there, never runs
    // into the unit or loses its last character).
    void rankingPdfHoldsLongNamesWhole()
    {
        const QStringList names = {QStringLiteral("纯棉T恤男款短袖圆领红色"),
                                   QStringLiteral("农夫山泉天然饮用水550ml×24瓶整箱装（家庭量贩装）"), QStringLiteral("可乐")};
        const QDate day = Month_Start.addDays(1);
        for (int i = 0; i < names.size(); ++i) {
            const QByteArray code = QByteArray::number(6901234567890LL + i);
            line(2 * i + 1, code.constData(), day, 3, 30, 12, 18);
            line(2 * i + 2, code.constData(), day, -1, -10, -4, -6);
        }
        for (int i = 0; i < names.size(); ++i)
            Sql_Exec(Db(), QStringLiteral("update XIAO_SHOU_BIAO set PIN_MING=? where ID in (?, ?)"), {names[i], 2 * i + 1, 2 * i + 2});
        openWindow(Tform_reports::Top_Sales);
        QTemporaryDir out;
        for (int page : {int(Tform_reports::Top_Sales), int(Tform_reports::Top_Returns)}) {
            w->Show_Report_Page(page);
            waitSearches();
            const QString pdf = out.filePath(QStringLiteral("ranking%1.pdf").arg(page));
            bool written = false;
            QStringList printed, faults;
            Set_Report_Output_Hook([&](ReportEngine& report, ReportAction) {
                written = report.exportPdf(pdf);
                const PreparedReport& prepared = report.prepare();
                for (int p = 0; p < prepared.pageCount(); ++p) printed << prepared.pageTexts(p);
                faults = Report_Cells_Not_Whole(prepared, pdf);
                // With CORVANE_SCREENSHOTS, the page as the screen shows it.
                if (qEnvironmentVariableIsSet("CORVANE_SCREENSHOTS"))
                    report.renderPage(0, 96).save(QDir::temp().filePath(QStringLiteral("ranking_long_%1.png").arg(page)));
            });
            w->Print_Click(page);
            QVERIFY(written);
            // With CORVANE_KEEP_REPORTS, the file to look at.
            if (!qEnvironmentVariableIsEmpty("CORVANE_KEEP_REPORTS"))
                QFile::copy(pdf, QDir(qEnvironmentVariable("CORVANE_KEEP_REPORTS")).filePath(QFileInfo(pdf).fileName()));
            for (const QString& name : names) QVERIFY2(printed.contains(name), qPrintable(name));
            QVERIFY2(faults.isEmpty(), qPrintable(QString::number(page) + QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
        }
    }

    void printFillsTheTemplate()
    {
        writeMonth();
        openWindow(Tform_reports::Top_Sales);
        QString title, total;
        int pages = 0;
        Set_Report_Output_Hook([&](ReportEngine& report, ReportAction) {
            title = report.text(QStringLiteral("Memo_Title"));
            total = report.text(QStringLiteral("Memo_ZONG_JIN_E"));
            pages = report.pageCount();
        });
        click("BitBtn_Print_Top_Sales");
        QCOMPARE(title, QStringLiteral("商品销售排行榜"));
        QCOMPARE(total, QStringLiteral("总销售金额：30.00"));
        QCOMPARE(pages, 1);
        for (int page = 1; page < Tform_reports::Page_Count; ++page) {
            w->Show_Report_Page(page);
            waitSearches();
            title.clear();
            w->Print_Click(page);
            QVERIFY2(!title.isEmpty(), qPrintable(QString::number(page)));
        }
        QFile::remove(ReportEngine::templatePath(QStringLiteral("profits.lrf")));
        w->Print_Click(Tform_reports::Profits);
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("找不到报表文件profits.lrf。")});
    }

    // Opening runs the search of the tab shown only, on a thread other than
    // the window's; the next tab runs its own when it is first shown.
    void openingSearchesTheShownTabOnly()
    {
        writeMonth();
        QMutex mutex;
        QList<QPair<QString, bool>> seen;   // statement, on the window's thread
        QThread* window = QThread::currentThread();
        Set_Sql_Statement_Observer([&](const QString& sql, int) {
            QMutexLocker lock(&mutex);
            seen << qMakePair(sql, QThread::currentThread() == window);
        });
        Observer_Reset reset;
        auto runs = [&](int page, bool* onWindowThread) {
            const QString sql = Sql_Positional(w->Tab(page).shown, [](const QString&) {});
            QMutexLocker lock(&mutex);
            int n = 0;
            for (const auto& s : seen)
                if (s.first == sql) {
                    ++n;
                    *onWindowThread = *onWindowThread || s.second;
                }
            return n;
        };
        openWindow(Tform_reports::Top_Sales, false);
        QTRY_VERIFY(w->ZQuery_Top_Sale_Items->Active());
        bool onWindowThread = false;
        QCOMPARE(runs(Tform_reports::Top_Sales, &onWindowThread), 1);
        QVERIFY(!onWindowThread);
        for (int page = Tform_reports::Top_Returns; page < Tform_reports::Page_Count; ++page) {
            QVERIFY2(w->Tab(page).shown.isEmpty(), qPrintable(QString::number(page)));
            QVERIFY(!w->Tab(page).query->Active() && !w->Searching(page));
        }

        Window_Click(w->findChild<QPushButton*>(QStringLiteral("BitBtn_Top_Returns")));
        QTRY_VERIFY(w->ZQuery_Top_Return_Items->Active());
        QCOMPARE(runs(Tform_reports::Top_Returns, &onWindowThread), 1);
        QVERIFY(!onWindowThread);
        QCOMPARE(runs(Tform_reports::Top_Sales, &onWindowThread), 1);
        for (int page = Tform_reports::Top_Members; page < Tform_reports::Page_Count; ++page)
            QVERIFY2(w->Tab(page).shown.isEmpty(), qPrintable(QString::number(page)));
        Set_Sql_Statement_Observer({});
        QCOMPARE(w->ZQuery_Top_Return_Items->RecordCount(), 2);
    }

    // While the ranking's statement is in the engine (held here on its own
    // thread) the window's event loop turns and the status line says so;
    // Esc stops the search within a second and leaves the window working;
    // the rows and their order are those of the ranking's statement.
    void searchRunsOffTheWindowsThreadAndEscStopsIt()
    {
        writeMonth();
        settle({{QStringLiteral("Y"), 9}}, Month_Start);
        std::atomic<int> holdMs{1500};
        holdRankingStatements([&] { return holdMs.load(); });
        Observer_Reset reset;
        int ticks = 0;
        QTimer timer;
        showRankingWatched(timer, ticks);
        QVERIFY(w->Searching(Tform_reports::Top_Sales));
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("正在查询..."));
        QCOMPARE(w->StatusBar1->PanelText(1), QStringLiteral("正在查询，按Esc键停止。"));
        QTRY_VERIFY(w->ZQuery_Top_Sale_Items->Active());
        // The loop turned while the held statement ran.
        qInfo("%d ticks of the event loop until the ranking showed", ticks);
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共 2 条"));

        // Esc while the search runs stops it; the window stays open.
        holdMs = 600;
        click("BitBtn_Search_Top_Sales", false);
        QVERIFY(w->Searching(Tform_reports::Top_Sales));
        QElapsedTimer t;
        t.start();
        pressEsc();
        QVERIFY2(Happened_At_Once("Esc to the search stopped", t.elapsed()), qPrintable(QString::number(t.elapsed())));
        QVERIFY(!w->Searching(Tform_reports::Top_Sales));
        QVERIFY(!w->ZQuery_Top_Sale_Items->Active());
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("查询已停止"));
        QVERIFY(Stopped_Searches_Delivered());
        QVERIFY(w->isVisible());
        QVERIFY(!w->ZQuery_Top_Sale_Items->Active());

        // Searched again: the ranking's own statement's rows, in its order.
        holdMs = 0;
        click("BitBtn_Search_Top_Sales", false);
        QTRY_VERIFY(w->ZQuery_Top_Sale_Items->Active());
        Set_Sql_Statement_Observer({});
        TZQuery part;
        part.SetSQL(QStringLiteral(
            "select TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LEI_BIE,GONG_YING_SHANG,GONG_SI_MING_CHENG,SUM(SHU_LIANG) AS SHU_LIANG,"
            "SUM(SHI_SHOU_JIN_E) AS JIN_E,SUM(CHENG_BEN_JIN_E)AS CHENG_BEN,SUM(LI_RUN_JIN_E)AS LI_RUN,SUM(YUN_FEI)AS YUN_FEI,"
            "SUM(TAX_VALUE1) AS TAX_VALUE1,SUM(TAX_VALUE2) AS TAX_VALUE2,SUM(TAX_VALUE3)AS TAX_VALUE3 FROM XIAO_SHOU_BIAO  "
            "WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI) GROUP BY TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LEI_BIE,"
            "GONG_YING_SHANG ,GONG_SI_MING_CHENG order by SHU_LIANG DESC"));
        part.ParamByName("MIN_RI_QI")->SetAsDateTime(QDateTime(Month_Start, QTime(0, 0)));
        part.ParamByName("MAX_RI_QI")->SetAsDateTime(QDateTime(Month_Start.addMonths(1).addDays(-1), QTime(0, 0)));
        part.Open();
        TZQuery* sales = w->ZQuery_Top_Sale_Items;
        QCOMPARE(sales->RecordCount(), part.RecordCount());
        QCOMPARE(part.RecordCount(), 2);
        for (part.First(), sales->First(); !part.Eof(); part.Next(), sales->Next())
            for (const char* f : {"TIAO_MA", "SHU_LIANG", "JIN_E"})
                QCOMPARE(sales->FieldByName(QString::fromLatin1(f))->Value(), part.FieldByName(QString::fromLatin1(f))->Value());
        sales->First();
        QCOMPARE(cell(sales, "TIAO_MA"), QStringLiteral("Y"));   // 9 net against X's 3
        QVERIFY(db->dialogs->texts().isEmpty());
    }

    // The item rankings are counted a few days at a time; what they show
    // at the end is what their statement gives run once over the month:
    // the same rows with the same values, ranked by the same sums, ties,
    // nulls, a row limit and two shops included, and the totals of the rows
    // shown. Rows of equal sums may come in any order from the statement
    // (and a row limit may cut through them): among them the rows shown
    // are rows of the statement, each once.
    void countedRankingEqualsTheStatement_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("maxGroups");   // 0: as the program holds them
        const char* sales[] = {"SHU_LIANG DESC", "JIN_E DESC", "CHENG_BEN DESC", "LI_RUN DESC"};
        for (int order = 0; order < 4; ++order)
            for (const char* count : {"", "3"})
                QTest::addRow("sales %s first %s", sales[order], count) << int(Tform_reports::Top_Sales) << order << QString::fromLatin1(count) << 0;
        QTest::addRow("returns SHU_LIANG ASC") << int(Tform_reports::Top_Returns) << 0 << QString() << 0;
        QTest::addRow("returns LI_RUN ASC first 2") << int(Tform_reports::Top_Returns) << 3 << QStringLiteral("2") << 0;
        // More groups than may be held: the engine groups them.
        QTest::addRow("sales JIN_E DESC, too many to count") << int(Tform_reports::Top_Sales) << 1 << QString() << 3;
    }
    void countedRankingEqualsTheStatement()
    {
        QFETCH(int, page);
        QFETCH(int, order);
        QFETCH(QString, count);
        QFETCH(int, maxGroups);
        writeCountedMonth();
        Set_Ranking_Max_Groups(maxGroups);
        struct Max_Reset {
            ~Max_Reset() { Set_Ranking_Max_Groups(0); }
        } maxReset;
        openWindow(page);
        const bool returns = page == Tform_reports::Top_Returns;
        combo(returns ? "ComboBox_Order_By1" : "ComboBox_Order_By")->setCurrentIndex(order);
        QComboBox* rows = combo(returns ? "ComboBox_Record_Count1" : "ComboBox_Record_Count");
        if (count.isEmpty()) rows->setCurrentIndex(0);   // 所有
        else rows->setEditText(count);
        click(returns ? "BitBtn_Search_Top_Returns" : "BitBtn_Search_Top_Sales");

        const char* keys[2][4] = {{"SHU_LIANG DESC", "JIN_E DESC", "CHENG_BEN DESC", "LI_RUN DESC"},
                                  {"SHU_LIANG ASC", "JIN_E ASC", "CHENG_BEN ASC", "LI_RUN ASC"}};
        const QString ranked = QString::fromLatin1(keys[returns][order]).section(QLatin1Char(' '), 0, 0);
        auto statement = [&](const QString& first) {
            const QString sql = returns
                ? QStringLiteral("select") + first
                      + "TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LEI_BIE,GONG_YING_SHANG,SUM(SHU_LIANG) AS SHU_LIANG,"
                        "SUM(SHI_SHOU_JIN_E) AS JIN_E,SUM(CHENG_BEN_JIN_E)AS CHENG_BEN,SUM(LI_RUN_JIN_E)AS LI_RUN,SUM(YUN_FEI)AS YUN_FEI,"
                        "SUM(TAX_VALUE1) AS TAX_VALUE1,SUM(TAX_VALUE2) AS TAX_VALUE2,SUM(TAX_VALUE3)AS TAX_VALUE3 FROM XIAO_SHOU_BIAO  "
                        "WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI AND SHU_LIANG<0) GROUP BY TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,"
                        "GUI_GE,LEI_BIE,GONG_YING_SHANG order by "
                : QStringLiteral("select") + first
                      + "TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LEI_BIE,GONG_YING_SHANG,GONG_SI_MING_CHENG,SUM(SHU_LIANG) AS SHU_LIANG,"
                        "SUM(SHI_SHOU_JIN_E) AS JIN_E,SUM(CHENG_BEN_JIN_E)AS CHENG_BEN,SUM(LI_RUN_JIN_E)AS LI_RUN,SUM(YUN_FEI)AS YUN_FEI,"
                        "SUM(TAX_VALUE1) AS TAX_VALUE1,SUM(TAX_VALUE2) AS TAX_VALUE2,SUM(TAX_VALUE3)AS TAX_VALUE3 FROM XIAO_SHOU_BIAO  "
                        "WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI) GROUP BY TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LEI_BIE,"
                        "GONG_YING_SHANG ,GONG_SI_MING_CHENG order by ";
            auto q = std::make_unique<TZQuery>();
            q->SetSQL(sql + QString::fromLatin1(keys[returns][order]));
            q->ParamByName("MIN_RI_QI")->SetAsDateTime(QDateTime(Month_Start, QTime(0, 0)));
            q->ParamByName("MAX_RI_QI")->SetAsDateTime(QDateTime(Month_Start.addMonths(1).addDays(-1), QTime(0, 0)));
            q->Open();
            return q;
        };
        const auto part = statement(count.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" First ") + count + QStringLiteral(" "));
        const auto every = statement(QStringLiteral(" "));
        QCOMPARE(part->RecordCount(), returns ? (count.isEmpty() ? 3 : 2) : (count.isEmpty() ? 8 : 3));
        // A row as its values' texts, null marked, compared as the engine
        // compares text (blanks at the end do not count: which line's
        // barcode a group of "B" and "B " shows is the engine's choice).
        auto text = [](TZQuery& q) {
            QStringList values;
            for (const QString& f : q.FieldNames()) {
                QString v = q.FieldByName(f)->IsNull() ? QStringLiteral("<null>") : q.FieldByName(f)->AsString();
                while (v.endsWith(QLatin1Char(' '))) v.chop(1);
                values << v;
            }
            return values.join(QLatin1Char('|'));
        };
        QMultiHash<QString, QString> statementRows;   // by the ranked sum
        for (every->First(); !every->Eof(); every->Next()) statementRows.insert(every->FieldByName(ranked)->AsString(), text(*every));

        TZQuery* shown = w->Tab(page).query;
        QVERIFY(!w->Searching(page));
        QCOMPARE(w->Tab(page).counted, maxGroups == 0);
        QCOMPARE(shown->RecordCount(), part->RecordCount());
        QCOMPARE(shown->FieldNames(), part->FieldNames());
        Currency sums[4];
        const char* summed[] = {"SHU_LIANG", "JIN_E", "CHENG_BEN", "LI_RUN"};
        QSet<QString> seen;
        int row = 0;
        for (part->First(), shown->First(); !part->Eof(); part->Next(), shown->Next(), ++row) {
            const QString sum = shown->FieldByName(ranked)->AsString();
            QCOMPARE(shown->FieldByName(ranked)->IsNull(), part->FieldByName(ranked)->IsNull());
            QCOMPARE(sum, part->FieldByName(ranked)->AsString());
            const QString values = text(*shown);
            QVERIFY2(statementRows.values(sum).contains(values), qPrintable(QString::number(row) + QLatin1Char(' ') + values));
            QVERIFY2(!seen.contains(values), qPrintable(values));
            seen.insert(values);
            for (int i = 0; i < 4; ++i) sums[i] += shown->FieldByName(QString::fromLatin1(summed[i]))->AsCurrency();
        }
        if (count.isEmpty()) QCOMPARE(seen.size(), int(statementRows.size()));
        const char* boxes[2][4] = {{"Edit_Sales_Quantity", "Edit_Sales_Amount", "Edit_Cost_Amount", "Edit_Profit_Amount"},
                                   {"Edit_Sales_Quantity1", "Edit_Sales_Amount1", "Edit_Cost_Amount1", "Edit_Profit_Amount1"}};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(box(boxes[returns][i]), QString::number(sums[i].toDouble(), 'f', 2));
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共 %1 条").arg(part->RecordCount()));
        QVERIFY(db->dialogs->texts().isEmpty());
    }

    // While a ranking is counted its rows so far are shown now and then,
    // ranked, and the status line says how many lines are counted; the
    // event loop turns; Esc stops the count and keeps the rows counted,
    // without totals; the next Esc closes the window.
    void countingShowsTheRowsSoFarAndEscStopsIt()
    {
        writeCountedMonth();
        Set_Ranking_Count_Delay([](qint64) { QThread::msleep(200); });
        struct Delay_Reset {
            ~Delay_Reset() { Set_Ranking_Count_Delay({}); }
        } delayReset;
        int ticks = 0;
        QTimer timer;
        showRankingWatched(timer, ticks);
        TZQuery* sales = w->ZQuery_Top_Sale_Items;
        QVERIFY(w->Searching(Tform_reports::Top_Sales));
        QTRY_VERIFY(sales->Active());
        const int turned = Event_Loop_Ticks(300);
        QVERIFY(w->Searching(Tform_reports::Top_Sales));
        QVERIFY2(turned >= 10, qPrintable(QString::number(turned)));
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("正在统计..."));
        static const QRegularExpression counting(QStringLiteral("^已统计([0-9]+)条销售记录，正在统计其余的记录，按Esc键停止。$"));
        const QRegularExpressionMatch m = counting.match(w->StatusBar1->PanelText(1));
        QVERIFY2(m.hasMatch(), qPrintable(w->StatusBar1->PanelText(1)));
        QVERIFY(m.captured(1).toInt() >= 1 && m.captured(1).toInt() < 11);
        QCOMPARE(box("Edit_Sales_Quantity"), QString());
        // The rows so far, largest quantity first, none without one before
        // one with a quantity.
        QStringList codes;
        Currency last = Currency::fromInt(1000);
        bool nulls = false;
        for (sales->First(); !sales->Eof(); sales->Next()) {
            codes << cell(sales, "TIAO_MA");
            TField* q = sales->FieldByName(QStringLiteral("SHU_LIANG"));
            if (q->IsNull()) nulls = true;
            else {
                QVERIFY(!nulls);
                QVERIFY(q->AsCurrency().raw() <= last.raw());
                last = q->AsCurrency();
            }
        }
        QVERIFY(!codes.isEmpty() && codes.size() <= 8);

        QElapsedTimer t;
        t.start();
        pressEsc();
        QVERIFY2(Happened_At_Once("Esc to the search stopped", t.elapsed()), qPrintable(QString::number(t.elapsed())));
        QVERIFY(!w->Searching(Tform_reports::Top_Sales));
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("查询已停止"));
        QVERIFY(Stopped_Searches_Delivered());
        QVERIFY(w->isVisible());
        QStringList kept;
        for (sales->First(); !sales->Eof(); sales->Next()) kept << cell(sales, "TIAO_MA");
        QCOMPARE(kept, codes);
        QCOMPARE(box("Edit_Sales_Quantity"), QString());
        QCOMPARE(box("Edit_Sales_Amount"), QString());
        QVERIFY(db->dialogs->texts().isEmpty());
        // The window frees itself once closed.
        QPointer<Tform_reports> open(w);
        pressEsc();
        QTRY_VERIFY(!open || !open->isVisible());
        Flush_Closed_Windows();
        if (!open) w = nullptr;
    }
};

QTEST_MAIN(TestReportsWindow)
#include "test_reports_window.moc"
