// ctest: processors 2
// What a window reads as a command or as it opens never waits for the server
// on the window's thread. A till on a private Firebird server stopped
// (SIGSTOP): the window's loop turns, the notice over the window that waits
// says that it waits for the server, Esc gives the read up, and once the
// server goes on (SIGCONT) everything is whole.
// - A cashier's command that reads before it goes on, the server stopped at
//   its read; given up, nothing changed and the same key once the server is
//   back reads it whole; waited for, it is whole once the server goes on:
//   - 查找会员 in the sales window: no member shown meanwhile, the card
//     stays in its box;
//   - a receipt's lines read into the return window (F12): its return grid
//     stays empty, the receipt number stays in the box;
//   - a held order's preview as the take-back window (F8) opens, the server
//     stopped at its line's commission: the preview stays empty meanwhile;
//     given up, nothing is loaded: OK takes nothing and keeps the held
//     file, and a click on the order once the server is back reads it whole;
//     waited for, the line shows whole and OK takes it into the sale.
// - The item list (I) and 每日明细 (D) opened from the home panel while the
//   server is stopped: the window shows at once with the notice over it;
//   Esc closes it; opened again and waited for, it fills once the server
//   goes on (its rows, its warehouse box).
// - A barcode scanned into a purchase order or a count sheet, the server
//   stopped at the item's look-up: given up, no line and the barcode stays
//   in its box; scanned again once the server is back, the line comes;
//   waited for, the line comes once the server goes on.
#include "sales/till_on_main_window.h"

#include "catalogue/unit_items.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "returns/cashier_keys.h"
#include "returns/unit_return_exchange_item.h"
#include "sales/document_grid.h"
#include "sales/held_orders.h"
#include "sales/unit_unhold_order.h"
#include "reports/unit_end_of_day.h"
#include "support/notice_watch.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"
#include "support/window_input.h"
#include "widgets/app_setup.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

namespace {

const QString Waiting_Text = QStringLiteral("正在等待数据库服务器，请稍候...\n按Esc键放弃。");

} // namespace

class TestReadsWaitForServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void cashierReadWhileTheServerStops_data();
    void cashierReadWhileTheServerStops();
    void windowOpenedWhileTheServerStops_data();
    void windowOpenedWhileTheServerStops();
    void entryScanWhileTheServerStops_data();
    void entryScanWhileTheServerStops();

private:
    // Pauses the server at the first statement off the window's thread
    // whose text holds `part`.
    void pauseAt(const QString& part, std::atomic<bool>& stopped);
    QWidget* homeKeys() const;
    // The server stopped at the read whose statement holds `part`, keys
    // typed into waiting: the loop turns and the notice shows over it
    // (meanwhile runs then); given up (Esc) or the server going on, the wait
    // ends with no message. Given up, the server is still stopped.
    void waitWhileStopped(const QString& part, QWidget* waiting, bool giveUp, const std::function<void()>& keys,
                          const std::function<void()>& meanwhile);
    // What waitWhileStopped finds once the wait has ended: the look from
    // inside it, the notice over waiting's window, gone now, no message,
    // the server stopped still when given up.
    void waitedOver(const Wait_Look& look, const QPointer<QWidget>& noticeOver, QWidget* waiting, bool giveUp);
    void findMember(bool giveUp);
    void returnReceiptLines(bool giveUp);
    void takeBackHeldOrder(bool giveUp);
    // The take-back window opened by F8 in the sales window, the server
    // stopped at its preview's read; steps run on it once it is on screen.
    void takeBackWhileStopped(bool giveUp, const std::function<void(Tform_unhold_order*)>& steps);

    std::unique_ptr<FirebirdServerFixture> m_server;
    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestReadsWaitForServer::initTestCase()
{
    m_server = std::make_unique<FirebirdServerFixture>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY2(m_server->createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    m_main = std::make_unique<MainWindowFixture>(MainWindowFixture::None);
    Use_Server_Database(*m_server, QStringLiteral("shop.fdb"));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    QCOMPARE(m_dialogs->texts(), QStringList());
    Connection& db = Shared_Connection();
    Sql_Exec(db, "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, XIAN_SHI_LIE_BIAO=0");
    Prepare_Test_Till(db);
    Add_Test_Item(db, QStringLiteral("6901"), QStringLiteral("10"));
    // The item's commission and points, which a line entering a document
    // (a held order's preview) reads for itself.
    Sql_Exec(db, "update SHANG_PIN_BIAO set TI_CHENG=0.5, JI_FEN=2 where TIAO_MA='6901'");
    Add_Member(db, QStringLiteral("M1"), QStringLiteral("张三"), QStringLiteral("0"), QStringLiteral("12"));
    Sql_Exec(db, "insert into CANG_KU_BIAO (ID, MING_CHENG) values (1, '一号仓')");
    // The item's search codes, as the item window would fill them at its
    // first opening.
    Fill_Item_Search_Codes(db);
}

void TestReadsWaitForServer::cleanupTestCase()
{
    if (m_server) m_server->resume();
    m_dialogs.reset();
    m_main.reset();
    m_server.reset();
}

void TestReadsWaitForServer::init()
{
    QVERIFY(m_server->running());
    QVERIFY(!m_server->paused());
    m_dialogs->clear();
}

void TestReadsWaitForServer::cleanup()
{
    Set_Sql_Statement_Observer({});
    m_server->resume();
    for (TModuleForm* f : Open_Module_Forms())
        if (f->Component_Name() != QLatin1String("form_home")) f->Close_Form();
    Flush_Deleted_Windows();
}

void TestReadsWaitForServer::pauseAt(const QString& part, std::atomic<bool>& stopped)
{
    QThread* windows = QThread::currentThread();
    auto armed = std::make_shared<std::atomic<bool>>(true);
    Set_Sql_Statement_Observer([this, windows, armed, part, &stopped](const QString& sql, int) {
        if (QThread::currentThread() == windows || !sql.contains(part) || !armed->exchange(false)) return;
        m_server->pause();
        stopped = true;
    });
}

QWidget* TestReadsWaitForServer::homeKeys() const
{
    // The home panel's letter keys reach it through the main window.
    m_main->main->Open_Home_Form();
    Wait_For_Openings();
    QApplication::setActiveWindow(m_main->main);
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == m_main->main) return focus;
    return m_main->main;
}

void TestReadsWaitForServer::cashierReadWhileTheServerStops_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("giveUp");
    QTest::newRow("查找会员: waited for") << "member" << false;
    QTest::newRow("查找会员: given up") << "member" << true;
    QTest::newRow("return lines of a receipt: waited for") << "receipt" << false;
    QTest::newRow("return lines of a receipt: given up") << "receipt" << true;
    QTest::newRow("a held order's preview: waited for") << "held" << false;
    QTest::newRow("a held order's preview: given up") << "held" << true;
}

void TestReadsWaitForServer::cashierReadWhileTheServerStops()
{
    QFETCH(QString, command);
    QFETCH(bool, giveUp);
    m_main->main->Open_Sales_Form();
    Wait_For_Openings();
    QVERIFY(form_sales);
    form_sales->Edit_Card_Id->clear();
    if (command == QLatin1String("member")) findMember(giveUp);
    else if (command == QLatin1String("receipt")) returnReceiptLines(giveUp);
    else takeBackHeldOrder(giveUp);
}

void TestReadsWaitForServer::waitWhileStopped(const QString& part, QWidget* waiting, bool giveUp,
                                              const std::function<void()>& keys, const std::function<void()>& meanwhile)
{
    std::atomic<bool> stopped{false};
    pauseAt(part, stopped);
    QPointer<QWidget> noticeOver;
    Wait_Look look(stopped, *m_server, [&] {
        noticeOver = Notice_Watch::Shown_Notice()->parentWidget();
        meanwhile();
        if (giveUp) Window_Key_Click(Qt::Key_Escape);
        else m_server->resume();
    });
    keys();
    waitedOver(look, noticeOver, waiting, giveUp);
}

void TestReadsWaitForServer::waitedOver(const Wait_Look& look, const QPointer<QWidget>& noticeOver, QWidget* waiting,
                                        bool giveUp)
{
    Set_Sql_Statement_Observer({});
    look.report();
    QVERIFY(look.seen);
    QCOMPARE(look.noticeText, Waiting_Text);
    QVERIFY(noticeOver);
    QCOMPARE(noticeOver->window(), waiting->window());
    QVERIFY(!Notice_Watch::Shown_Notice());
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(m_server->paused(), giveUp);
}

void TestReadsWaitForServer::findMember(bool giveUp)
{
    QString memberMeanwhile = QStringLiteral("unseen");
    form_sales->Edit_Card_Id->setText(QStringLiteral("M1"));
    waitWhileStopped(
        QStringLiteral("from HUI_YUAN_BIAO Where (UPPER(KA_HAO)"), form_sales, giveUp,
        [] { Window_Key_Into(form_sales->Edit_Card_Id, Qt::Key_Return); },
        [&] { memberMeanwhile = form_sales->Label_Member_Information->text(); });
    QCOMPARE(memberMeanwhile, QString());
    if (giveUp) {
        // Given up while the server is still stopped: no member, the card
        // kept for the next try.
        QCOMPARE(form_sales->Label_Member_Information->text(), QString());
        QCOMPARE(form_sales->Edit_Card_Id->text(), QStringLiteral("M1"));
        QVERIFY(!form_sales->Sale_Member(true));
        m_server->resume();
        Window_Key_Into(form_sales->Edit_Card_Id, Qt::Key_Return);
        QCOMPARE(m_dialogs->texts(), QStringList());
    }
    QVERIFY(form_sales->Label_Member_Information->text().contains(QStringLiteral("张三")));
    QCOMPARE(form_sales->Edit_Card_Id->text(), QStringLiteral("M1"));
    QVERIFY(form_sales->Sale_Member(true));
    form_sales->Edit_Card_Id->clear();
}

void TestReadsWaitForServer::returnReceiptLines(bool giveUp)
{
    // A receipt of one item sold at 10.00.
    Scan_At_Till(QStringLiteral("6901"));
    QCOMPARE(Checkout_With_Enter(), QStringLiteral("10.00"));
    const QString receipt = QString::number(Int_Value(Shared_Connection(), "select max(LIU_SHUI_HAO) from XIAO_SHOU_BIAO"));
    Activate(form_sales->window());
    Run_On_Shown_Window<Tform_return_exchange_item>(
        form_return_exchange_item,
        [&](Tform_return_exchange_item* w) {
            Activate(w);
            Type(receipt);
            int linesMeanwhile = -1;
            waitWhileStopped(
                QStringLiteral("TUI_HUO_HANG_BIAO"), w, giveUp, [] { Press(Qt::Key_F12); },
                [&] { linesMeanwhile = int(w->Return_Grid->Lines().size()); });
            QCOMPARE(linesMeanwhile, 0);
            if (giveUp) {
                // Given up while the server is still stopped: no line, the
                // number kept for the next try.
                QVERIFY(w->Return_Grid->Lines().isEmpty());
                QCOMPARE(w->Edit_Enter->text(), receipt);
                m_server->resume();
                // The same key into the box, its window in front again.
                Activate(w);
                QCOMPARE(QApplication::focusWidget(), w->Edit_Enter);
                Press(Qt::Key_F12);
                QCOMPARE(m_dialogs->texts(), QStringList());
            }
            // The receipt's line, whole: the item back at its price.
            const QList<Order_Money_Line>& lines = w->Return_Grid->Lines();
            QCOMPARE(lines.size(), 1);
            QCOMPARE(lines.first().barcode, QStringLiteral("6901"));
            QCOMPARE(lines.first().quantity, Currency::fromString(QStringLiteral("-1")));
            QCOMPARE(lines.first().amount, Currency::fromString(QStringLiteral("-10")));
            QCOMPARE(m_dialogs->texts(), QStringList());
        },
        [] { Press(Qt::Key_F9); });
    Flush_Deleted_Windows();
}

void TestReadsWaitForServer::takeBackWhileStopped(bool giveUp, const std::function<void(Tform_unhold_order*)>& steps)
{
    std::atomic<bool> stopped{false};
    pauseAt(QStringLiteral("select TI_CHENG FROM SHANG_PIN_BIAO"), stopped);
    QPointer<QWidget> noticeOver;
    int linesMeanwhile = -1;
    Wait_Look look(stopped, *m_server, [&] {
        noticeOver = Notice_Watch::Shown_Notice()->parentWidget();
        if (form_unhold_order) linesMeanwhile = int(form_unhold_order->Grid->Lines().size());
        if (giveUp) Window_Key_Click(Qt::Key_Escape);
        else m_server->resume();
    });
    Run_On_Shown_Window<Tform_unhold_order>(
        form_unhold_order,
        [&](Tform_unhold_order* w) {
            waitedOver(look, noticeOver, w, giveUp);
            QCOMPARE(linesMeanwhile, 0);
            steps(w);
        },
        [] { Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_F8); });
    Flush_Deleted_Windows();
}

void TestReadsWaitForServer::takeBackHeldOrder(bool giveUp)
{
    // A sale of one line of the item (10.00) held as "午餐".
    QDir(Program_Path(QStringLiteral("orders"))).removeRecursively();
    Scan_At_Till(QStringLiteral("6901"));
    m_dialogs->answerInput(QStringLiteral("午餐"));
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_F7);
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 0);
    QCOMPARE(Held_Order_Names(), QStringList{QStringLiteral("午餐")});
    QFile file(Held_Order_Path(QStringLiteral("午餐")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray held = file.readAll();
    file.close();
    m_dialogs->clear();
    // The held line whole in the preview: the item at its price, and its
    // commission and points as the item has them.
    const auto previewWhole = [](Tform_unhold_order* w) {
        QCOMPARE(w->MemDataset_Unhold_Order->RecordCount(), 1);
        const QList<Order_Money_Line>& lines = w->Grid->Lines();
        QCOMPARE(lines.size(), 1);
        const Order_Money_Line& l = lines.first();
        QCOMPARE(l.barcode, QStringLiteral("6901"));
        QCOMPARE(l.name, QStringLiteral("商品6901"));
        QCOMPARE(l.quantity, Currency::fromString(QStringLiteral("1")));
        QCOMPARE(l.price, Currency::fromString(QStringLiteral("10")));
        QCOMPARE(l.amount, Currency::fromString(QStringLiteral("10")));
        QVERIFY(l.commissionPerUnit);
        QCOMPARE(*l.commissionPerUnit, Currency::fromString(QStringLiteral("0.5")));
        QVERIFY(l.pointsRules.itemPoints);
        QCOMPARE(*l.pointsRules.itemPoints, Currency::fromString(QStringLiteral("2")));
    };
    if (giveUp) {
        const QString zero = Format_Money(Settings().Money_Format, Currency());
        takeBackWhileStopped(true, [&](Tform_unhold_order* w) {
            // Nothing loaded: the order still chosen over an empty preview.
            QVERIFY(w->ListBox_Hold_Orders->currentItem());
            QCOMPARE(w->ListBox_Hold_Orders->currentItem()->text(), QStringLiteral("午餐"));
            QVERIFY(w->Grid->Lines().isEmpty());
            QCOMPARE(w->MemDataset_Unhold_Order->RecordCount(), 0);
            QCOMPARE(w->Label_Information->text(),
                     QStringLiteral("共 ") + zero + QStringLiteral(" 件  合计 ") + zero + QStringLiteral(" 元 "));
            // Enter (OK) takes nothing back and says the file is kept.
            Window_Key_Into(w->ListBox_Hold_Orders, Qt::Key_Return);
            QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("挂起的单据“午餐”未能完整读取，单据文件已保留。")});
        });
        QVERIFY(!form_unhold_order);
        QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), held);
        file.close();
        m_server->resume();
        m_dialogs->clear();
        // Given up once more; the server back, a click on the order reads
        // it whole.
        takeBackWhileStopped(true, [&](Tform_unhold_order* w) {
            QVERIFY(w->Grid->Lines().isEmpty());
            m_server->resume();
            QListWidget* list = w->ListBox_Hold_Orders;
            Window_Click(list->viewport(), list->visualItemRect(list->item(0)).center());
            previewWhole(w);
            QCOMPARE(m_dialogs->texts(), QStringList());
            Window_Key_Into(list, Qt::Key_Return);
        });
    } else {
        takeBackWhileStopped(false, [&](Tform_unhold_order* w) {
            previewWhole(w);
            Window_Key_Into(w->ListBox_Hold_Orders, Qt::Key_Return);
        });
    }
    // Taken back whole: the line in the sale, the held file gone; sold at
    // 10.00.
    QVERIFY(!form_unhold_order);
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 1);
    QCOMPARE(form_sales->MemDataset_Sales->FieldByName(QStringLiteral("TIAO_MA"))->AsString(), QStringLiteral("6901"));
    QVERIFY(Held_Order_Names().isEmpty());
    QVERIFY(!file.exists());
    QCOMPARE(Checkout_With_Enter(), QStringLiteral("10.00"));
}

void TestReadsWaitForServer::windowOpenedWhileTheServerStops_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("component");
    QTest::newRow("I: item list") << int(Qt::Key_I) << "form_items";
    QTest::newRow("D: end of day") << int(Qt::Key_D) << "form_end_of_day";
}

void TestReadsWaitForServer::windowOpenedWhileTheServerStops()
{
    QFETCH(int, key);
    QFETCH(QString, component);
    QWidget* keys = homeKeys();
    for (const bool giveUp : {true, false}) {
        m_server->pause();
        const std::atomic<bool> stopped{true};
        QPointer<TModuleForm> shown;
        QPointer<QWidget> noticeOver;
        Wait_Look look(stopped, *m_server, [&] {
            shown = Find_Module_Form(component);
            noticeOver = Notice_Watch::Shown_Notice()->parentWidget();
            if (giveUp) Window_Key_Click(Qt::Key_Escape);
            else m_server->resume();
        });
        Window_Key_Into(keys, key);
        look.report();
        QVERIFY(look.seen);
        QCOMPARE(look.noticeText, Waiting_Text);
        // The window showed at once, the notice over it.
        QVERIFY(shown);
        QVERIFY(noticeOver);
        QCOMPARE(noticeOver->window(), shown->window());
        QVERIFY(noticeOver == shown || shown->isAncestorOf(noticeOver) || noticeOver->isAncestorOf(shown));
        QVERIFY(!Notice_Watch::Shown_Notice());
        QCOMPARE(m_dialogs->texts(), QStringList());
        Flush_Deleted_Windows();
        if (giveUp) {
            // Given up: the window closed, the server still stopped.
            QVERIFY(m_server->paused());
            QVERIFY(!Find_Module_Form(component));
            m_server->resume();
            continue;
        }
        // Waited for: the window filled once the server went on.
        TModuleForm* w = Find_Module_Form(component);
        QVERIFY(w);
        QVERIFY(Wait_For_Searches());
        auto* warehouses = w->findChild<QComboBox*>(component == QLatin1String("form_items") ? "ComboBox_CANG_KU1" : "ComboBox_CANG_KU");
        QVERIFY(warehouses);
        QVERIFY(warehouses->findText(QStringLiteral("一号仓")) >= 0);
        if (auto* items = dynamic_cast<TForm_Items*>(w)) {
            QVERIFY(items->List_Query->Active());
            QCOMPARE(items->List_Query->RecordCount(), 1);
        }
        if (auto* day = dynamic_cast<Tform_end_of_day*>(w)) QVERIFY(day->ZQuery_XIAO_SHOU_BIAO_GROUP->Active());
        QCOMPARE(m_dialogs->texts(), QStringList());
    }
}

void TestReadsWaitForServer::entryScanWhileTheServerStops_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<bool>("giveUp");
    for (const bool giveUp : {false, true}) {
        const char* how = giveUp ? ", given up" : ", waited for";
        QTest::newRow(qPrintable(QStringLiteral("purchase order") + how)) << "form_orders" << "MemDataset_Orders" << giveUp;
        QTest::newRow(qPrintable(QStringLiteral("count sheet") + how)) << "form_stock_taking" << "MemDataset_Stocks" << giveUp;
    }
}

void TestReadsWaitForServer::entryScanWhileTheServerStops()
{
    QFETCH(QString, component);
    QFETCH(QString, lines);
    QFETCH(bool, giveUp);
    m_main->main->Open_Module_Window(component);
    QVERIFY(Wait_For_Openings());
    TModuleForm* w = Find_Module_Form(component);
    QVERIFY(w);
    Window_Click(w->findChild<QPushButton*>(QStringLiteral("BitBtn_Purchase_Order")));
    // The window filled, its list of documents there too.
    QVERIFY(Wait_For_Openings());
    QVERIFY(Wait_For_Reads(w));
    auto* entry = w->findChild<QLineEdit*>(QStringLiteral("Edit_Enter"));
    auto* sheet = w->findChild<TMemDataset*>(lines);
    QVERIFY(entry && sheet);
    QCOMPARE(sheet->RecordCount(), 0);
    std::atomic<bool> stopped{false};
    pauseAt(QStringLiteral("from SHANG_PIN_BIAO Where UPPER(TIAO_MA)"), stopped);
    QPointer<QWidget> noticeOver;
    int linesMeanwhile = -1;
    Wait_Look look(stopped, *m_server, [&] {
        noticeOver = Notice_Watch::Shown_Notice()->parentWidget();
        linesMeanwhile = sheet->RecordCount();
        if (giveUp) Window_Key_Click(Qt::Key_Escape);
        else m_server->resume();
    });
    if (!giveUp) m_dialogs->answerInput(QStringLiteral("2"));
    entry->setText(QStringLiteral("6901"));
    Window_Key_Into(entry, Qt::Key_Return);
    Set_Sql_Statement_Observer({});
    look.report();
    QVERIFY(look.seen);
    QCOMPARE(look.noticeText, Waiting_Text);
    QVERIFY(noticeOver);
    QCOMPARE(noticeOver->window(), w->window());
    QCOMPARE(linesMeanwhile, 0);
    QVERIFY(!Notice_Watch::Shown_Notice());
    if (giveUp) {
        // Given up while the server is still stopped: no line, the barcode
        // kept for the next try.
        QVERIFY(m_server->paused());
        QCOMPARE(m_dialogs->texts(), QStringList());
        QCOMPARE(sheet->RecordCount(), 0);
        QCOMPARE(entry->text(), QStringLiteral("6901"));
        m_server->resume();
        m_dialogs->answerInput(QStringLiteral("2"));
        Window_Key_Into(entry, Qt::Key_Return);
    }
    // One line of the item, its quantity as typed.
    QCOMPARE(sheet->RecordCount(), 1);
    QCOMPARE(sheet->FieldByName(QStringLiteral("TIAO_MA"))->AsString(), QStringLiteral("6901"));
    QCOMPARE(entry->text(), QString());
    sheet->EmptyTable();
}

int main(int argc, char** argv)
{
    Watched_Application<CorvaneApplication> app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestReadsWaitForServer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_reads_wait_for_server.moc"
