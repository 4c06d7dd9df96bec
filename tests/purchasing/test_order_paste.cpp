// Pasting purchase order lines through the paste dialog: the barcode column
// makes the lines with the chosen warehouse, later columns fill exactly those
// lines (scanned lines stay untouched), refusals change nothing, and the
// pasted order saves like any other.
#include "shell/employee_window_fixture.h"

#include "core/db_helpers.h"
#include "core/session.h"
#include "purchasing/unit_orders.h"
#include "core/shop_settings.h"
#include "widgets/work_progress.h"
#include "core/unit_money.h"
#include "support/window_input.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Each test gets a new database and a new order window: init() builds them and opens the entry
// page, cleanup() takes them down. A test feeds columns through paste(), which works the modal
// dialog from a timer, and reads the result back with lines(), one string per order line. Barcodes
// have to be pasted first, because the later columns are matched by position to the lines of the
// latest barcode paste. Messages and answers go through the scripted dialogs that the database
// fixture holds.
class TestOrderPaste : public QObject {
    Q_OBJECT
private:
    // Has to outlive the window, since the scripted dialogs that answer a close question belong to
    // it.
    std::unique_ptr<EmployeeDatabaseFixture> db;
    // Owned by the test: created in init(), deleted in cleanup(). The global form_orders points to
    // the same window.
    Tform_orders* form = nullptr;

    // Returns whether the dialog appeared, not whether the text was accepted; a refused paste also
    // gives true, so callers check the messages or the lines.
    bool paste(const char* key, const QString& text)
    {
        bool shown = false;
        // Queued before the paste command because that call returns only when the dialog is
        // finished; the timer fires inside it.
        QTimer::singleShot(0, [&] {
            Tform_import_mode* d = form_import_mode;
            if (!d) return;
            shown = true;
            QCOMPARE(d->Edit1->text(), QStringLiteral("jinhuobiao"));
            d->Memo1->setPlainText(text);
            Window_Click(d->BitBtn1);
            // After a refusal the dialog is still open and has to be closed here, or the paste
            // command would not return. The pointer is compared with the global first, so a dialog
            // already gone is not touched.
            if (form_import_mode == d && d->isVisible()) Window_Click(d->BitBtn2);
        });
        form->Paste_Order_Column(QString::fromLatin1(key), QStringLiteral("请粘贴："));
        Flush_Closed_Windows();
        return shown;
    }
    // Reads by view row, leaving the current line where it is. Null becomes "<null>" to keep a
    // column never filled apart from one holding empty text.
    QStringList lines(const char* field)
    {
        QStringList out;
        TMemDataset* m = form->MemDataset_Orders;
        const int f = m->FieldByName(QString::fromLatin1(field))->Index();
        for (int r = 0; r < m->ViewRowCount(); ++r) {
            const QVariant v = m->ViewValue(r, f);
            out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        return out;
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY(db->start());
        // Inserted before the window exists, so that its warehouse box can offer the name.
        db->exec(QStringLiteral("INSERT INTO CANG_KU_BIAO (ID, MING_CHENG) VALUES (gen_id(S_CANG_KU_BIAO_ID, 1), '主仓')"));
        Change_Session().Employee_Code = QStringLiteral("admin");
        form = new Tform_orders;
        form_orders = form;
        form->resize(1200, 700);
        QVERIFY(Show_Active(form));
        Window_Click(form->BitBtn_Purchase_Order);
    }
    void cleanup()
    {
        db->dialogs->answer(DialogAnswer::Yes);   // a close question, if any
        // The window goes before the database, as its closing may still ask a question through the
        // fixture.
        delete form;
        form = nullptr;
        Flush_Closed_Windows();
        db.reset();
    }

    void pastedColumnsMakeAndFillLines();
    void refusalsChangeNothing();
    void pastedOrderSaves();
    void longPasteSumsOnceWithAProgressBar();
    void menuHoldsThePasteCommands();
};

void TestOrderPaste::pastedColumnsMakeAndFillLines()
{
    const int at = form->Combobox_CANG_KU->findText(QStringLiteral("主仓"));
    QVERIFY(at >= 0);
    form->Combobox_CANG_KU->setCurrentIndex(at);
    // The line break at the end adds no third line.
    QVERIFY(paste("tiaoma", QStringLiteral("6901\r\n6902\r\n")));
    // The double quotes around a value are dropped, and a bare \n separates lines as well as \r\n.
    QVERIFY(paste("pinming", QStringLiteral("\"可乐\"\n雪碧")));
    QVERIFY(paste("shuliang", QStringLiteral("2\n-3.5")));
    QCOMPARE(lines("TIAO_MA"), (QStringList{"6901", "6902"}));
    QCOMPARE(lines("PIN_MING"), (QStringList{"可乐", "雪碧"}));
    QCOMPARE(lines("CANG_KU"), (QStringList{"主仓", "主仓"}));
    QCOMPARE(lines("SHU_LIANG"), (QStringList{"2", "-3.5"}));
    QCOMPARE(lines("JIN_JIA"), (QStringList{"<null>", "<null>"}));
    // A second barcode paste appends lines without a warehouse when none is chosen;
    // a later column now fills only those.
    form->Combobox_CANG_KU->setCurrentIndex(form->Combobox_CANG_KU->findText(QString()));
    QVERIFY(paste("tiaoma", QStringLiteral("6903")));
    // One value is enough although the order has three lines: only the line of the latest barcode
    // paste is counted and filled.
    QVERIFY(paste("jinjia", QStringLiteral("4.2")));
    QCOMPARE(lines("TIAO_MA"), (QStringList{"6901", "6902", "6903"}));
    QCOMPARE(lines("CANG_KU"), (QStringList{"主仓", "主仓", ""}));
    QCOMPARE(lines("JIN_JIA"), (QStringList{"<null>", "<null>", "4.2"}));
    QVERIFY(db->dialogs->messages().isEmpty());
}

void TestOrderPaste::refusalsChangeNothing()
{
    QVERIFY(paste("pinming", QStringLiteral("可乐")));
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("请先导入条码。")});
    // The third of five lines is blank. The message counts from 1, and the two good lines before
    // it are not kept either.
    QVERIFY(paste("tiaoma", QStringLiteral("6901\n6902\n\n6904\n6905")));
    QCOMPARE(db->dialogs->messages().last(), Paste_Blank_Line_Text(3));
    QVERIFY(form->MemDataset_Orders->IsEmpty());
    QVERIFY(paste("tiaoma", QStringLiteral("6901\n6902\n6903")));
    QVERIFY(paste("jinjia", QStringLiteral("1\n1,200.00\n3")));
    QCOMPARE(db->dialogs->messages().last(), QStringLiteral("第 2 行“1,200.00”不是数字，请重新输入"));
    // Two values for three lines are refused whole instead of filling the first two.
    QVERIFY(paste("shuliang", QStringLiteral("1\n2")));
    QCOMPARE(db->dialogs->messages().last(), Paste_Fewer_Lines_Text);
    QCOMPARE(lines("JIN_JIA"), (QStringList{"<null>", "<null>", "<null>"}));
    QCOMPARE(lines("SHU_LIANG"), (QStringList{"<null>", "<null>", "<null>"}));
}

void TestOrderPaste::pastedOrderSaves()
{
    QVERIFY(paste("tiaoma", QStringLiteral("6901\n6902")));
    QVERIFY(paste("pinming", QStringLiteral("可乐\n雪碧")));
    QVERIFY(paste("jinjia", QStringLiteral("2\n3")));
    QVERIFY(paste("shuliang", QStringLiteral("10\n5")));
    form->ComboBox_Supplier->setEditText(QStringLiteral("甲"));
    db->dialogs->answer(DialogAnswer::Yes);
    Window_Click(form->BitBtn_Save);
    QCOMPARE(db->value("select count(*) from JIN_HUO_BIAO").toInt(), 2);
    // No amount was pasted, so it comes from cost times quantity: 2 × 10 + 3 × 5 = 35.
    QCOMPARE(Currency::fromVariant(db->value("select sum(JIN_E) from JIN_HUO_BIAO")), Currency::fromInt(35));
    QCOMPARE(Currency::fromVariant(db->value("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where TIAO_MA='6901'")),
             Currency::fromInt(10));
}

void TestOrderPaste::longPasteSumsOnceWithAProgressBar()
{
    // Three thousand lines: the totals are those of every line, and a paste
    // that runs long shows a progress bar (the wait is set to nothing here).
    Work_Progress::Set_Delay_Ms(0);
    // The count runs on across pastes, so only the difference from here is checked: at least one
    // showing for each of the three pastes.
    const int shownBefore = Work_Progress::Times_Shown();
    QStringList codes, quantities, amounts;
    for (int i = 0; i < 3000; ++i) {
        // Padded to six digits, giving distinct codes from 69000000 to 69002999.
        codes << QStringLiteral("69%1").arg(i, 6, 10, QLatin1Char('0'));
        quantities << QStringLiteral("2");
        amounts << QStringLiteral("3");
    }
    QVERIFY(paste("tiaoma", codes.join(QLatin1Char('\n'))));
    QVERIFY(paste("shuliang", quantities.join(QLatin1Char('\n'))));
    QVERIFY(paste("jine", amounts.join(QLatin1Char('\n'))));
    Work_Progress::Set_Delay_Ms(1000);
    QCOMPARE(form->MemDataset_Orders->RecordCount(), 3000);
    QVERIFY(Work_Progress::Times_Shown() >= shownBefore + 3);
    // 3000 lines of quantity 2 make 6000; the pasted amounts of 3 make 9000.
    QCOMPARE(form->Edit_Quantity->text(), Format_Money(Settings().Quantity_Format, Currency::fromInt(6000)));
    QCOMPARE(form->Edit_Total->text(), Format_Money(Settings().Money_Format, Currency::fromInt(9000)));
    // One line changed by hand afterwards still moves the totals at once.
    TMemDataset* m = form->MemDataset_Orders;
    m->First();
    m->Edit();
    m->FieldByName(QStringLiteral("SHU_LIANG"))->SetAsFloat(12);
    m->Post();
    // The first line went from 2 to 12, so 6000 - 2 + 12 = 6010.
    QCOMPARE(form->Edit_Quantity->text(), Format_Money(Settings().Quantity_Format, Currency::fromInt(6010)));
    QVERIFY(db->dialogs->messages().isEmpty());
}

void TestOrderPaste::menuHoldsThePasteCommands()
{
    Window_Click(form->BitBtn_Import_Orders);
    QMenu* menu = form->PopupMenu_Import_Orders;
    QVERIFY(menu);
    QStringList captions;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) captions << a->text();
    // Compares the order as well as the wording; separators were left out above.
    QCOMPARE(captions, (QStringList{"导入条码", "导入品名", "导入单位", "导入规格", "导入类别", "导入零售价", "导入会员价",
                                    "导入进价", "导入数量", "导入金额", "清空所有", "如何导入"}));
    // Closes the popup before cleanup() deletes the window it belongs to.
    menu->hide();
}

QTEST_MAIN(TestOrderPaste)
#include "test_order_paste.moc"
