// The receipt browser: the day's receipts newest first, stepping through
// them, the receipt exchange files rebuilt from the stored rows (payment,
// debt, member, shipping), the reprint and the sales sheet's refusals.
#include "shell/employee_window_fixture.h"

#include "checkout/shipping_details.h"
#include "devices/receipt_composer.h"
#include "core/ini_file.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "platform/report/report_engine.h"
#include "sales/unit_print_receipt.h"
#include "support/window_input.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {
// Read once when the program loads, so the rows of all three helpers carry one date even if a test
// runs past midnight.
const QDate Today = QDate::currentDate();
QString Text_Key(const char* key, const QString& missing = QStringLiteral("<none>"))
{
    return TIniFile(Program_Path(QStringLiteral("receipts\\receipt_text.ini")))
        .ReadString(QStringLiteral("Text"), QString::fromUtf8(key), missing);
}
} // namespace

// Each test stores its rows first and opens the window after them. The helpers write straight to
// the database tables, and the tests then read the window's boxes, the files it writes and the
// last dialog text.
class TestPrintReceipt : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    // Owned by the test: open() creates it and cleanup() deletes it. Whoever deletes it earlier
    // must set it to null, or cleanup() would delete it twice.
    Tform_print_receipt* w = nullptr;
    // One counter for the IDs of all the helpers' tables. A test may set it by hand to store rows
    // out of ID order.
    int nextId = 1;

    // Stores one piece at 10.00 without discount, so a receipt's total is 10.00 times its lines.
    // Only the points, the card and the time vary; calling it again with the same number adds a
    // line to that receipt.
    void line(int receipt, const QString& name, const QString& points = QStringLiteral("0"),
              const QString& card = QString(), const QTime& at = QTime(10, 0))
    {
        db->exec(QStringLiteral("insert into XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, PIN_MING, TIAO_MA, SHU_LIANG, YUAN_JIA, "
                                "SHOU_JIA, ZHE_KOU_LV, SHI_SHOU_JIN_E, ZHE_KOU_JIN_E, ZONG_JIN_E, JI_FEN, HUI_YUAN_KA_HAO, "
                                "GONG_SI_MING_CHENG, SHOU_YIN_YUAN, RI_QI, SHI_JIAN, YE_WU_LEI_XING) "
                                "values (?,?,?,'B',1,10,10,0,10,0,10,?,?,'店一','001',?,?,0)"),
                 {nextId++, receipt, name, points, card, Today, QDateTime(Today, at)});
    }
    // The amount due is fixed at 100, whatever the lines add up to. The paid sum is bound twice,
    // as the sum received and as its cash part.
    void payment(int receipt, const QString& paid, const QString& change)
    {
        db->exec(QStringLiteral("insert into ZHI_FU_BIAO (ID, LIU_SHUI_HAO, YING_SHOU_JIN_E, SHI_SHOU_JIN_E, "
                                "ZHAO_LING_JIN_E, XIAN_JIN_JIN_E, RI_QI, SHI_JIAN) values (?,?,100,?,?,?,?,?)"),
                 {nextId++, receipt, paid, change, paid, Today, QDateTime(Today, QTime(10, 0))});
    }
    // The receipt number is bound as text here, unlike in the other two tables. A negative amount
    // is money owed and a positive one reduces it.
    void debt(int receipt, const QString& amount, const QTime& at)
    {
        db->exec(QStringLiteral("insert into QIAN_ZHANG_BIAO (ID, YE_WU_LEI_XING, YE_WU_HAO_MA, ZONG_JIN_E, "
                                "KE_HU_XING_MING, SHI_JIAN) values (?, '0', ?, ?, '欠款人', ?)"),
                 {nextId++, QString::number(receipt), amount, QDateTime(Today, at)});
    }
    // Opens the window as a caller would, giving the number before show(). It overwrites w without
    // deleting it, so an earlier window must be gone first. The wait for exposure lets the keys
    // and clicks that follow reach a window that is up.
    void open(const QString& number = QString())
    {
        w = new Tform_print_receipt;
        form_print_receipt = w;
        w->Set_Receipt_Number(number);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
        // QtTest runs all tests on one object, so the counter would otherwise carry over what the
        // last test left in it.
        nextId = 1;
        Set_Report_Output_Hook([](ReportEngine&, ReportAction) {});
    }
    void cleanup()
    {
        // The hook goes first, because a test's hook may hold references to its local variables,
        // which are gone by now. The window goes before the database it was opened on.
        Set_Report_Output_Hook({});
        delete w;
        w = nullptr;
        db.reset();
    }

    void stepsThroughTheDayNewestFirst()
    {
        // The numbers have gaps, so a step has to go to the next stored receipt and not to the
        // number one lower.
        for (int r : {3, 7, 12}) line(r, QStringLiteral("货%1").arg(r));
        open(QStringLiteral("3"));
        // The newest, whatever the opener gave.
        QCOMPARE(w->Edit1->text(), QString("12"));
        QVERIFY(w->Memo1->toPlainText().contains(QString("货12")));
        // Down means newer and Up means older; at either end of the list the key leaves the
        // receipt as it is.
        Window_Key_Into(w->Edit1, Qt::Key_Down);
        QCOMPARE(w->Edit1->text(), QString("12"));
        Window_Key_Into(w->Edit1, Qt::Key_Up);
        QCOMPARE(w->Edit1->text(), QString("7"));
        Window_Key_Into(w->Edit1, Qt::Key_PageDown);
        QCOMPARE(w->Edit1->text(), QString("3"));
        Window_Key_Into(w->Edit1, Qt::Key_Up);
        QCOMPARE(w->Edit1->text(), QString("3"));
        // From 3 this lands on 12 and passes over 7: a jump to the newest, not a step.
        Window_Key_Into(w->Edit1, Qt::Key_PageUp);
        QCOMPARE(w->Edit1->text(), QString("12"));
        // Typed numbers: digits only; "007" is not "7".
        w->Edit1->clear();
        Window_Type_Into(w->Edit1, QString("0a07"));
        QCOMPARE(w->Edit1->text(), QString("007"));
        // A search that finds nothing empties the box but leaves the last receipt found, 12, in
        // the memo.
        Window_Key_Into(w->Edit1, Qt::Key_Return);
        QCOMPARE(w->Edit1->text(), QString());
        QVERIFY(w->Memo1->toPlainText().contains(QString("货12")));
        // A pasted text that is no number finds nothing.
        w->Edit1->setText(QString("7x"));
        // setText() goes round the filter on typed keys, so the search itself has to cope with the
        // letter.
        Window_Click(w->BitBtn_Search);
        QCOMPARE(w->Edit1->text(), QString());
        w->Edit1->setText(QString("7"));
        Window_Click(w->BitBtn_Search);
        QVERIFY(w->Memo1->toPlainText().contains(QString("货7")));
    }

    // Stepping changes only the lines that differ from the shown receipt's;
    // what is shown is still the rebuilt receipt, from its top, with nothing
    // selected, and a receipt wider than the view widens the scroll bar
    // only while it is shown.
    void theShownTextIsTheRebuiltReceipt()
    {
        // The name at index i belongs to receipt i + 1. The 200 letters at index 4 make receipt 5
        // the only one wider than the view, which the check's r == 5 relies on.
        const QStringList names{QStringLiteral("货"), QStringLiteral("货物名称很长"), QStringLiteral("物"),
                                QStringLiteral("货2"), QString(200, QLatin1Char('W')), QStringLiteral("货3")};
        for (int r = 0; r < names.size(); ++r) line(r + 1, names[r]);
        line(3, QStringLiteral("第二行"));   // one receipt of two lines
        open();
        // A plain reference view: passing the rebuilt text through it gives both sides the same
        // line ends before they are compared.
        QPlainTextEdit shown;
        shown.setLineWrapMode(QPlainTextEdit::NoWrap);
        // A failed comparison returns from the lambda only, so the loop still steps on to the next
        // receipt.
        auto check = [&](const QString& name, bool wide) {
            const QString rebuilt = w->Rebuild_Receipt();
            QVERIFY(rebuilt.contains(name));
            shown.setPlainText(rebuilt);
            QCOMPARE(w->Memo1->toPlainText(), shown.toPlainText());
            QCOMPARE(w->Memo1->document()->blockCount(), shown.document()->blockCount());
            QCOMPARE(w->Memo1->textCursor().position(), 0);
            QVERIFY(!w->Memo1->textCursor().hasSelection());
            QCOMPARE(w->Memo1->verticalScrollBar()->value(), 0);
            QCOMPARE(w->Memo1->horizontalScrollBar()->value(), 0);
            QCOMPARE(w->Memo1->horizontalScrollBar()->maximum() > 0, wide);
            // Editing a document through a cursor marks it modified, while setPlainText() does
            // not, so a line by line update has to clear the mark itself.
            QVERIFY(!w->Memo1->document()->isModified());
        };
        // The second round starts with the jump from the oldest receipt back to the newest, so
        // that change of text is checked too and not only single steps.
        for (int round = 0; round < 2; ++round) {
            for (int r = int(names.size()); r >= 1; --r) {
                QCOMPARE(w->Edit1->text(), QString::number(r));
                check(names[r - 1], r == 5);
                // Whatever the cashier selected or scrolled to goes.
                w->Memo1->selectAll();
                w->Memo1->verticalScrollBar()->setValue(w->Memo1->verticalScrollBar()->maximum());
                Window_Key_Into(w->Edit1, Qt::Key_Up);
            }
            Window_Key_Into(w->Edit1, Qt::Key_PageUp);
        }
    }

    void debtPaymentAndItemLines()
    {
        // Ten lines take the line number to two digits, which shows the padding: " 9" but "10".
        for (int i = 0; i < 10; ++i) line(5, QStringLiteral("行%1").arg(i + 1));
        payment(5, QStringLiteral("70"), QStringLiteral("0"));
        // The two rows add up: -40 and 10 leave -30.00, although the second was stored five hours
        // after the sale.
        debt(5, QStringLiteral("-40"), QTime(10, 0));
        debt(5, QStringLiteral("10"), QTime(15, 0));
        line(6, QStringLiteral("零欠"));
        payment(6, QStringLiteral("100"), QStringLiteral("5"));
        // The last checkout's delivery must not stay behind.
        Shipping_Details old;
        old.name = QStringLiteral("旧收货人");
        Write_Shipping_File(old);
        open(QStringLiteral("5"));
        // The window opens on the newest receipt, 6, so 5 has to be searched for.
        w->Edit1->setText(QString("5"));
        Window_Click(w->BitBtn_Search);
        QCOMPARE(Text_Key("Debt"), QString("-30.00"));
        // The 70 received and the -30 of debt add up to this 40.00. Receipt 6 has no debt and
        // keeps its full 100.00.
        QCOMPARE(Text_Key("PayAmount"), QString("40.00"));
        QCOMPARE(Text_Key("Change"), QString("0.00"));
        QCOMPARE(Text_Key("Debtor"), QString("欠款人"));
        QCOMPARE(Text_Key("SubTotal"), QString("100.00"));
        QVERIFY(!QFile::exists(Shipping_File_Path()));
        QFile items(Program_Path(QStringLiteral("receipts\\items_list.txt")));
        QVERIFY(items.open(QIODevice::ReadOnly));
        // Each row ends in a line break, so the empty part after the last one is skipped to make
        // the count come out at 10.
        const QStringList rows = QString::fromUtf8(items.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 10);
        // section() from 12 returns the thirteenth field and all that follows it, so the equality
        // also shows that the line number is the last field.
        QCOMPARE(rows.first().section(QLatin1Char('!'), 12), QString(" 1"));
        QCOMPARE(rows.at(8).section(QLatin1Char('!'), 12), QString(" 9"));
        QCOMPARE(rows.last().section(QLatin1Char('!'), 12), QString("10"));
        QCOMPARE(w->Edit_Sales_Amount1->text(), QString("100.00"));
        // No debt: the stored change and a zero debt.
        w->Edit1->setText(QString("6"));
        Window_Click(w->BitBtn_Search);
        QCOMPARE(Text_Key("Change"), QString("5.00"));
        QCOMPARE(Text_Key("Debt"), QString("0.00"));
        QCOMPARE(Text_Key("PayAmount"), QString("100.00"));
        // The receipt shown is the one composed from the files as written.
        Change_Settings().Receipt_Title = QStringLiteral("标题");
        Change_Settings().Receipt_Template = QStringLiteral("[小票标题]\r\n单号:[单号]\r\n[品名] [数量] [金额]\r\n欠款:[欠款] 欠账人:[欠账人]\r\n"
                                          "实付:[实付] 找零:[找零]\r\n收货人:[收货人]\r\n");
        // Both receipts are searched again because the template was changed while the window was
        // open. One has a debt and one has none, so the debt fields are composed both ways.
        for (const char* number : {"5", "6"}) {
            w->Edit1->setText(QString::fromLatin1(number));
            Window_Click(w->BitBtn_Search);
            const QString shown = w->Rebuild_Receipt();
            QVERIFY(shown.contains(QStringLiteral("单号:") + QString::fromLatin1(number)));
            QCOMPARE(shown, Compose_Receipt(Settings().Receipt_Template, Settings().Receipt_Title, Settings().Receipt_Message));
        }
    }

    // The exchange files hold the shown receipt alone: nothing a sale or a
    // hand wrote into them before stays, and a receipt without a delivery
    // leaves no delivery file.
    void theFilesHoldTheShownReceiptAlone()
    {
        line(11, QStringLiteral("送货"));
        db->exec(QStringLiteral("insert into SONG_HUO_BIAO (ID, LIU_SHUI_HAO, XING_MING, DI_ZHI) values (1, 11, '王五', '新路1号')"));
        line(12, QStringLiteral("自提"));
        const QString textPath = Program_Path(QStringLiteral("receipts\\receipt_text.ini"));
        QDir().mkpath(QFileInfo(textPath).absolutePath());
        QFile stale(textPath);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // Cashier_ID and the section [Other] are not among what the window writes for receipt 12.
        // They would survive if it only set its own keys in the old file.
        stale.write(QStringLiteral("[Text]\r\nCashier_ID=99\r\nNumberic=1\r\n[Other]\r\nx=1\r\n").toUtf8());
        stale.close();
        QFile staleShip(Shipping_File_Path());
        QVERIFY(staleShip.open(QIODevice::WriteOnly));
        staleShip.write(QStringLiteral("[Shipping]\r\nAddress1=旧地址\r\nName=旧人\r\n").toUtf8());
        staleShip.close();
        open(QStringLiteral("11"));
        // The opener asked for 11, yet the newest is shown, so the files must be those of 12,
        // which has no delivery.
        QCOMPARE(w->Edit1->text(), QString("12"));
        QCOMPARE(Text_Key("Numberic"), QString("12"));
        QCOMPARE(Text_Key("Cashier_ID"), QString("<none>"));
        QCOMPARE(TIniFile(textPath).ReadSections(), QStringList{"Text"});
        QVERIFY(!QFile::exists(Shipping_File_Path()));
        // The delivery file again, over a longer stale one.
        staleShip.open(QIODevice::WriteOnly);
        // The 300 letters make the stale file longer than the new one. Writing over it without
        // cutting it off would leave its tail behind.
        staleShip.write(QStringLiteral("[Shipping]\r\nAddress1=旧地址\r\nName=%1\r\n").arg(QString(300, QLatin1Char('x'))).toUtf8());
        staleShip.close();
        Window_Key_Into(w->Edit1, Qt::Key_Up);
        QCOMPARE(w->Edit1->text(), QString("11"));
        const std::optional<Shipping_Details> ship = Read_Shipping_File();
        QVERIFY(ship.has_value());
        QCOMPARE(ship->name, QString("王五"));
        QCOMPARE(ship->address, QString("新路1号"));
        TIniFile shipFile(Shipping_File_Path());
        // Address1 stood only in the stale file, so finding it here would mean the old content was
        // merged and not replaced.
        QCOMPARE(shipFile.ReadString(QStringLiteral("Shipping"), QStringLiteral("Address1"), QStringLiteral("<none>")),
                 QString("<none>"));
        QCOMPARE(shipFile.ReadSections(), QStringList{"Shipping"});
        Window_Key_Into(w->Edit1, Qt::Key_Down);
        QVERIFY(!QFile::exists(Shipping_File_Path()));
        QCOMPARE(Text_Key("Numberic"), QString("12"));
    }

    // A receipt's lines, and its deliveries, in the order of their ID,
    // whatever order they were stored in.
    void linesInTheOrderOfTheirId()
    {
        // The row stored first gets the higher ID, 100 against 90, so the order of storing and the
        // order of ID disagree.
        nextId = 100;
        line(31, QStringLiteral("后"));
        nextId = 90;
        line(31, QStringLiteral("前"));
        db->exec(QStringLiteral("insert into SONG_HUO_BIAO (ID, LIU_SHUI_HAO, XING_MING) values (5, 31, '后人')"));
        db->exec(QStringLiteral("insert into SONG_HUO_BIAO (ID, LIU_SHUI_HAO, XING_MING) values (3, 31, '前人')"));
        open();
        QCOMPARE(w->Edit1->text(), QString("31"));
        QFile items(Program_Path(QStringLiteral("receipts\\items_list.txt")));
        QVERIFY(items.open(QIODevice::ReadOnly));
        const QStringList rows = QString::fromUtf8(items.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.at(0).startsWith(QStringLiteral("前!")));
        QVERIFY(rows.at(1).startsWith(QStringLiteral("后!")));
        // The delivery file holds one delivery, and of IDs 5 and 3 it is the lower one, though
        // that was stored second.
        QCOMPARE(Read_Shipping_File()->name, QString("前人"));
    }

    void memberPointsOnlyForAKnownCard()
    {
        // Only card K1 has a member row. Receipt 9 uses K9, which is not in the table.
        db->exec(QStringLiteral("insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIN_E, JI_FEN, CI_SHU, ZHUANG_TAI) "
                                "values (1, 'K1', '会员', 20, 100, 3, 1)"));
        line(8, QStringLiteral("甲"), QStringLiteral("1.5"), QStringLiteral("K1"));
        line(8, QStringLiteral("乙"), QStringLiteral("2"), QStringLiteral("K1"));
        line(9, QStringLiteral("丙"), QStringLiteral("1.5"), QStringLiteral("K9"));
        line(9, QStringLiteral("丁"), QStringLiteral("2"), QStringLiteral("K9"));
        open();
        QCOMPARE(w->Edit1->text(), QString("9"));
        // Without a member row the points are not added up: 1.50 is the first line's own figure.
        // Receipt 8 has the same two lines on a known card and gives 1.5 + 2 = 3.50.
        QCOMPARE(Text_Key("Current Points"), QString("1.50"));
        QCOMPARE(Text_Key("Total Points"), QString("<none>"));
        Window_Key_Into(w->Edit1, Qt::Key_Up);
        QCOMPARE(Text_Key("Current Points"), QString("3.50"));
        QCOMPARE(Text_Key("Total Points"), QString("100.00"));
        QCOMPARE(Text_Key("Member Name"), QString("会员"));
        // The sheet's template is looked for in the program folder.
        QFile::remove(ReportEngine::templatePath(QStringLiteral("sales3.lrf")));
        Window_Click(w->BitBtn_Print_Order);
        QCOMPARE(db->dialogs->lastText(), QString("找不到报表文件sales3.lrf。"));
    }

    void salesSheetAsPdf()
    {
        Change_Settings().Shop_Name = QStringLiteral("一号店");
        line(21, QStringLiteral("苹果"));
        line(21, QStringLiteral("香蕉"));
        open();
        QStringList shown;
        int rows = 0;
        const QString pdf = Program_Path(QStringLiteral("sales_sheet.pdf"));
        // The hook runs during the click on the print button, and the engine is at hand only
        // inside it. The texts and the row count are therefore copied into local variables and
        // compared after the click.
        Set_Report_Output_Hook([&](ReportEngine& r, ReportAction) {
            for (const char* n : {"Memo_Title", "Memo_DAN_JU_BIAN_HAO", "Memo_XIAO_XIE", "Memo_DA_XIE", "Memo_JING_SHOU_REN1"})
                shown << r.text(QString::fromLatin1(n));
            rows = w->frDBDataSet_XIAO_SHOU_BIAO_DETIAL.rowCount();
            QVERIFY(r.exportPdf(pdf));
            // For looking at the sheet by eye: set the variable to an existing folder and the
            // first page is saved there as a picture. The test's result does not depend on it.
            if (!qEnvironmentVariableIsEmpty("CORVANE_LOOK"))
                r.renderPage(0, 90).save(qEnvironmentVariable("CORVANE_LOOK") + "/sales3.png");
        });
        Window_Click(w->BitBtn_Print_Order);
        // The title is the shop name followed by the word for a sales sheet, the sums are two
        // lines of 10.00, and "001" is the cashier that line() stores.
        QCOMPARE(shown, QStringList({"一号店销售单", " 单据编号：21", " 合计(小写)：20.00",
                                     " 合计(大写)：" + Amount_In_Chinese_Words("20.00"), "001"}));
        QCOMPARE(rows, 2);
        QVERIFY(QFileInfo(pdf).size() > 1000);
    }

    void emptyDay()
    {
        // With no receipt on the day, the memo falls back to this file's text, so it has to exist
        // before the window opens.
        QFile last(Program_Path(QStringLiteral("receipts\\last_receipt.txt")));
        QDir().mkpath(QFileInfo(last).absolutePath());
        QVERIFY(last.open(QIODevice::WriteOnly));
        last.write("LAST RECEIPT\r\n");
        last.close();
        open(QStringLiteral("4"));
        QCOMPARE(w->Edit1->text(), QString());
        QVERIFY(w->Memo1->toPlainText().startsWith(QString("LAST RECEIPT")));
        // The sheet needs a stored sale, so it is refused although the memo shows text.
        Window_Click(w->BitBtn_Print_Order);
        QCOMPARE(db->dialogs->lastText(), QString("找不到销售单!"));
        last.remove();
        // A second window is opened to get an empty memo, now that the file is gone. The pointer
        // is cleared at once so that cleanup() cannot delete the old window again.
        delete w;
        w = nullptr;
        open();
        Window_Click(w->BitBtn_Print);
        QCOMPARE(db->dialogs->lastText(), QString("小票内容为空，不能打印。"));
    }
};

// The windows and edit boxes need a full QApplication, which this macro creates.
QTEST_MAIN(TestPrintReceipt)
#include "test_print_receipt.moc"
