// Every window at 1024 x 768 (the main window's client under a title bar and
// a task bar), opened from the menu as a shop opens it, with the program's
// own font and some rows to show: each shown control lies inside its window,
// each box shows its whole value, each label, button and tick its whole
// caption, each grid's column a caption, never a column name, the shop's
// status line on one line. One test per family of windows built the same way.
#include "shell/fit_windows.h"

#include "catalogue/unit_barcodes.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "devices/unit_setups.h"
#include "picker/unit_select_item.h"
#include "returns/shown_window.h"
#include "returns/unit_return_exchange_item.h"
#include "sales/unit_sales.h"
#include "sales/unit_unhold_order.h"
#include "reports/unit_end_of_day.h"
#include "reports/unit_reports.h"
#include "platform/report/report_engine.h"
#include "core/dialogs.h"
#include "widgets/settings_cache.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "shell/module_windows.h"
#include "shell/unit_help_text.h"
#include "reports/unit_sql_value.h"
#include "shell/unit_login.h"
#include "window_base/main_window_link.h"
#include "support/fit_check.h"
#include "support/dialog_guard.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QEnterEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QDialog>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTableView>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QtTest>

using Opening = Window_Opening;

class TestWindowFit : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MainWindowFixture> f;
    std::unique_ptr<ScriptedDialogs> dialogs;
    QFont before;

    void fill() { Fill_Fit_Shop(Shared_Connection()); }

    // The faults of a window shown now (a module window or a dialog in its
    // own loop), each named after the window; cells: every value of the
    // grids' columns inside the grid shows whole; allColumns: every column
    // lies inside its grid.
    static QStringList faultsOf(QWidget* w, const char* name, bool cells = false, bool allColumns = false)
    {
        QCoreApplication::processEvents();
        Save_Screenshot(w, QStringLiteral("fit_%1").arg(QLatin1String(name)));
        QStringList found = Cut_Controls(w) + Raw_Column_Titles(w) + Cut_Barcode_Cells(w)
                            + Wrapped_Status_Lines(w, Look().Status_Default_Text);
        if (cells) found += Cut_Grid_Cells(w);
        if (allColumns) found += Columns_Outside_Grids(w);
        QStringList named;
        for (const QString& fault : found) named << QLatin1String(name) + QStringLiteral(": ") + fault;
        return named;
    }
    static void report(const QStringList& faults)
    {
        for (const QString& fault : faults) qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 controls cut (listed above)").arg(faults.size())));
    }

    // Opens each window, checks it and closes it again.
    void check(const QList<Opening>& openings)
    {
        QStringList faults;
        for (const Opening& o : openings) {
            o.open(f->main);
            Wait_For_Openings();
            TModuleForm* w = Find_Module_Form(QString::fromLatin1(o.window));
            QVERIFY2(w, o.name);
            // Looked at once its lists are there, as a user sees it.
            QVERIFY2(Wait_For_Searches(w), o.name);
            // The end of day's boxes counted after its lists.
            if (auto* day = qobject_cast<Tform_end_of_day*>(w))
                QVERIFY2(QTest::qWaitFor([day] { return !day->Totals_Pending(); }, 30000), o.name);
            QCoreApplication::processEvents();
            Save_Screenshot(w, QStringLiteral("fit_%1").arg(QLatin1String(o.name)));
            for (const QString& fault : Cut_Controls(w) + Raw_Column_Titles(w) + Cut_Barcode_Cells(w)
                                            + Wrapped_Status_Lines(w, Look().Status_Default_Text))
                faults << QLatin1String(o.name) + QStringLiteral(": ") + fault;
        }
        for (TModuleForm* w : Open_Module_Forms())
            if (w->objectName() != QLatin1String("form_home")) w->Close_Form();
        Flush_Deleted_Windows();
        for (const QString& fault : faults) qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 controls cut (listed above)").arg(faults.size())));
    }

private slots:
    void initTestCase()
    {
        before = QApplication::font();
        QFont own = before;
        own.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")});
        QApplication::setFont(own);
    }
    void cleanupTestCase() { QApplication::setFont(before); }
    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        dialogs = std::make_unique<ScriptedDialogs>();
        QVERIFY(f->start());
        // 1024 x 768 less a title bar and a task bar (another size, such as
        // "1366x728", only to look at the pictures).
        QSize size(1024, 728);
        const QStringList asked = qEnvironmentVariable("CORVANE_FIT_SIZE").split(QLatin1Char('x'));
        if (asked.size() == 2 && asked[0].toInt() > 0 && asked[1].toInt() > 0) size = QSize(asked[0].toInt(), asked[1].toInt());
        f->main->resize(size);
        QCoreApplication::processEvents();
        fill();
    }
    void cleanup()
    {
        f.reset();
        dialogs.reset();
    }

    void windowsOfTheTable();
    void listWindows();
    void documentWindows();
    void recordWindows();
    void reportWindows();
    void setupPages();
    void salesWindowWithAMember();
    void returnAndExchangeWindow_data();
    void returnAndExchangeWindow();
    void heldOrderPreview();
    void fileChooser();
    void pickerWithWarehouses();
    void transferWarehouseBoxes();
    void cashierPageWithALongHint();
    void labelHitList();
    void sqlValueWindow();
    void loginWindow();
    void loginWindow_data();
    void picturesOfTheTexts();
};

// Every window of the table of module windows, opened as its row opens it
// (the families below look at their pages and states too).
void TestWindowFit::windowsOfTheTable()
{
    check(Table_Windows());
}

void TestWindowFit::listWindows()
{
    check(List_Windows());
}

void TestWindowFit::documentWindows()
{
    check(Document_Windows());
}

void TestWindowFit::recordWindows()
{
    check(Record_Windows());
}

void TestWindowFit::reportWindows()
{
    check(Report_Windows());
}

void TestWindowFit::setupPages()
{
    check(Setup_Pages());
}

void TestWindowFit::salesWindowWithAMember()
{
    check(Sales_Windows());
}

// The return and exchange window over the till: a whole 13-digit barcode in
// its entry box, every column of both grids inside the grid and every value
// of a return line and of an exchange line whole, the window as large as the
// room allows; on a 1024 and a 1366 wide screen.
void TestWindowFit::returnAndExchangeWindow_data()
{
    QTest::addColumn<QSize>("room");
    QTest::newRow("1024x768") << QSize(1024, 728);
    QTest::newRow("1366x768") << QSize(1366, 728);
}

void TestWindowFit::returnAndExchangeWindow()
{
    QFETCH(QSize, room);
    f->main->resize(room);
    QCoreApplication::processEvents();
    f->main->Open_Sales_Form();
    Wait_For_Openings();
    QStringList faults;
    QSize size;
    int returned = 0, exchanged = 0;
    const QByteArray name = "return_exchange_" + QByteArray::number(room.width());
    Run_On_Shown_Window<Tform_return_exchange_item>(
        form_return_exchange_item,
        [&](Tform_return_exchange_item* w) {
            w->Edit_Enter->setText(QStringLiteral("6901234567891"));
            Window_Key_Into(w->Edit_Enter, Qt::Key_Return);
            w->Edit_Enter1->setText(QStringLiteral("6901234567892"));
            Window_Key_Into(w->Edit_Enter1, Qt::Key_Return);
            w->Edit_Enter->setText(QStringLiteral("6901234567893"));
            w->ListBox_Barcodes->hide();
            returned = w->MemDataset_Return->RecordCount();
            exchanged = w->MemDataset_Exchange->RecordCount();
            size = w->size();
            faults = faultsOf(w, name.constData(), true, true);
        },
        [this] {
            f->main->Open_Return_Exchange();
            Wait_For_Openings();
        });
    QCOMPARE(returned, 1);
    QCOMPARE(exchanged, 1);
    // The room of the screen (up to what a return needs), not the 659 x 472
    // of the design.
    QVERIFY2(size.width() >= std::min(room.width() - 64, 1280) && size.height() >= 640,
             qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
    report(faults);
}

// The take-back window's preview of a held sale of clothes: the name, the
// colour (unit) and size (spec) beside it, every figure whole,
// every column inside the grid.
void TestWindowFit::heldOrderPreview()
{
    Connection& c = Shared_Connection();
    Sql_Exec(c, "update SHANG_PIN_BIAO set DAN_WEI='藏青色', GUI_GE='XXL', LING_SHOU_JIA=12345.6 where TIAO_MA='6901234567891'");
    // A till that has sold before: its shop and number are known.
    Sql_Exec(c, "update GONG_SI_XIN_XI_BIAO set MING_CHENG='测试小店'");
    TIniFile(Program_Path(QStringLiteral("Privates/cashier_id.ini"))).WriteString(QStringLiteral("Cashier"), QStringLiteral("ID"), QStringLiteral("01"));
    Load_Global_Settings();
    f->main->Open_Sales_Form();
    Wait_For_Openings();
    auto* sales = qobject_cast<Tform_sales*>(Find_Module_Form(QStringLiteral("form_sales")));
    QVERIFY(sales);
    for (const char* code : {"6901234567891", "6901234567892"}) {
        sales->Edit_Barcode->setText(QLatin1String(code));
        Window_Key_Into(sales->Edit_Barcode, Qt::Key_Return);
    }
    QCOMPARE(sales->MemDataset_Sales->RecordCount(), 2);
    dialogs->answerInput(QStringLiteral("张三的衣服"));
    QVERIFY(sales->BitBtn_Hold_OrderClick());
    QCOMPARE(sales->MemDataset_Sales->RecordCount(), 0);
    QStringList faults;
    int lines = 0;
    Run_On_Shown_Window<Tform_unhold_order>(
        form_unhold_order,
        [&](Tform_unhold_order* w) {
            lines = w->MemDataset_Unhold_Order->RecordCount();
            faults = faultsOf(w, "held_order_preview", true, true);
        },
        [sales] { Window_Click(sales->BitBtn_Unhold_Order); });
    QCOMPARE(lines, 2);
    report(faults);
}

// The file chooser of 保存为PDF and 导出 (the dialog service's own) over a
// 1024 x 768 main window: Qt's own texts in Chinese, the list's titles and
// types in Chinese, its dates in the program's format, every control, column
// and value whole.
void TestWindowFit::fileChooser()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("报表")));
    // The PDF chooser lists the folder and the PDF files, not the others.
    for (const char* name : {"商品销售排行榜2024-12-14.pdf", "每日明细.pdf", "导出的商品资料.csv"}) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(123456, 'x'));
    }
    Set_Dialog_Service(nullptr);
    auto restore = qScopeGuard([this] { Set_Dialog_Service(dialogs.get()); });
    QStringList faults, titles, types, dates, texts;
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (seen || !chooser || !chooser->isVisible()) return;
        seen = true;
        poll.stop();
        auto* list = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
        // The folder is read off the window's thread: looked at once it is.
        if (list && QTest::qWaitFor([list] { return list->model()->rowCount(list->rootIndex()) == 3; }, 20000)) {
            QCoreApplication::processEvents();
            const QAbstractItemModel* m = list->model();
            for (int c = 0; c < m->columnCount(list->rootIndex()); ++c)
                titles << m->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < 3; ++r) {
                types << m->index(r, 2, list->rootIndex()).data().toString();
                dates << m->index(r, 3, list->rootIndex()).data().toString();
            }
        } else {
            faults << QStringLiteral("file_chooser: the folder's list never came");
        }
        for (const QLabel* l : chooser->findChildren<QLabel*>())
            if (l->isVisibleTo(chooser)) texts << l->text();
        for (const QPushButton* b : chooser->findChildren<QPushButton*>())
            if (b->isVisibleTo(chooser)) texts << b->text();
        faults += faultsOf(chooser, "file_chooser");
        for (const QString& fault : Cut_Tree_Cells(chooser)) faults << QStringLiteral("file_chooser: ") + fault;
        chooser->reject();
    });
    poll.start();
    FileRequest request;
    request.kind = FileChoice::Save;
    request.caption = QStringLiteral("保存为PDF");
    request.start = folder.filePath(QStringLiteral("商品销售排行榜.pdf"));
    request.filter = QStringLiteral("PDF文件(*.pdf)");
    QCOMPARE(Choose_File(request), QString());
    QVERIFY(seen);
    report(faults);
    QCOMPARE(titles, (QStringList{"名称", "大小", "类型", "修改日期"}));
    types.sort();
    QCOMPARE(types, (QStringList{"PDF 文件", "PDF 文件", "文件夹"}));
    static const QRegularExpression programDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"));
    for (const QString& d : dates) QVERIFY2(programDate.match(d).hasMatch(), qPrintable(d));
    for (const char* chinese : {"查找范围：", "文件名称(&N)：", "文件类型：", "保存(&S)", "取消"})
        QVERIFY2(texts.contains(QString::fromUtf8(chinese)), qPrintable(texts.join(QLatin1Char('|'))));
}

// The item picker of a shop with warehouses, opened from a purchase order:
// every column, the warehouse last, inside the grid.
void TestWindowFit::pickerWithWarehouses()
{
    f->main->Open_Purchase_Order();
    Wait_For_Openings();
    auto* orders = Find_Module_Form(QStringLiteral("form_orders"));
    QVERIFY(orders);
    QStringList faults;
    bool warehouseShown = false;
    Run_On_Shown_Window<Tform_select_item>(
        form_select_item,
        [&](Tform_select_item* w) {
            // Looked at once its list (read off its thread) is there.
            QVERIFY(Wait_For_Searches(w));
            warehouseShown = !w->ComboBox_CANG_KU->isHidden();
            faults = faultsOf(w, "picker", false, true);
        },
        [orders] { orders->Click_Control(QStringLiteral("BitBtn_Select_Items")); });
    QVERIFY(warehouseShown);
    for (TModuleForm* w : Open_Module_Forms())
        if (w->objectName() != QLatin1String("form_home")) w->Close_Form();
    report(faults);
}

// The transfer's two warehouse boxes show a warehouse's whole name.
void TestWindowFit::transferWarehouseBoxes()
{
    check({{"stock_trans_warehouses", "form_stock_trans", [](Tform_main* m) {
                m->Open_Stock_Trans_Form();
                Wait_For_Openings();
                auto* w = Find_Module_Form(QStringLiteral("form_stock_trans"));
                for (const char* name : {"ComboBox_CANG_KU", "ComboBox_CANG_KU2"}) {
                    auto* box = w->findChild<QComboBox*>(QLatin1String(name));
                    QVERIFY(box && box->isVisible());
                    box->setCurrentIndex(box->findText(QStringLiteral("第二门店仓库")));
                    QCOMPARE(box->currentText(), QStringLiteral("第二门店仓库"));
                }
            }}});
}

// The settings' cashier page with the mouse over the save button: its long
// hint stands in the status line whole.
void TestWindowFit::cashierPageWithALongHint()
{
    check({{"setups_3_hint", "form_setups", [](Tform_main* m) {
                m->Open_Setups_Form(3);
                Wait_For_Openings();
                auto* ok = Find_Module_Form(QStringLiteral("form_setups"))->findChild<QPushButton*>(QStringLiteral("BitBtn_OK"));
                Window_Hover(ok);
                QVERIFY(static_cast<Tform_setups*>(Find_Module_Form(QStringLiteral("form_setups")))
                            ->Status_Text(1).endsWith(QStringLiteral("快捷键：Enter/回车。")));
            }}});
}

// The label window's hit list under a barcode typed by hand: every hit on
// its own line, no scroll bar, inside the window.
void TestWindowFit::labelHitList()
{
    f->main->Open_Barcodes_Form();
    Wait_For_Openings();
    auto* w = qobject_cast<Tform_barcodes*>(Find_Module_Form(QStringLiteral("form_barcodes")));
    QVERIFY(w);
    qint64 now = 1000;
    w->Key_Clock = [&now](const QKeyEvent&) { return now; };
    Window_Click(w->SpeedButton_Add);
    for (char c : QByteArray("690123456789")) {
        Window_Key_Press_Into(w->Edit_Tiao_Ma, c);
        now += 60;
        Window_Key_Release_Into(w->Edit_Tiao_Ma, c);
        now += 100;
    }
    QTRY_COMPARE(w->ListBox_Barcodes->count(), 3);
    QStringList faults = faultsOf(w, "labels_hit_list");
    QListWidget* list = w->ListBox_Barcodes;
    if (list->verticalScrollBar()->isVisible() || list->viewport()->height() < 3 * list->sizeHintForRow(0))
        faults << QStringLiteral("labels_hit_list: the hit list scrolls (%1 px for 3 lines of %2)")
                      .arg(list->viewport()->height()).arg(list->sizeHintForRow(0));
    if (!w->rect().contains(list->geometry())) faults << QStringLiteral("labels_hit_list: the hit list leaves the window");
    w->Key_Clock = {};
    w->Close_Form();
    Flush_Deleted_Windows();
    report(faults);
}

// The login window (relogin over the shown main window, on a 1024 and a
// 1366 wide screen): whole texts, the status line whole in height and width
// with its own text and with every hint the mouse brings there, on both
// pages; the status line across the window's foot, inside it; the window of
// a single border (its size fixed: the window system draws no resize handle
// under the status line), in the middle of its screen and inside it.
void TestWindowFit::loginWindow_data()
{
    QTest::addColumn<QSize>("room");
    QTest::newRow("1024x768") << QSize(1024, 728);
    QTest::newRow("1366x768") << QSize(1366, 728);
}

void TestWindowFit::loginWindow()
{
    QFETCH(QSize, room);
    f->main->resize(room);
    QCoreApplication::processEvents();
    QStringList faults;
    QPoint offCentre;
    Run_On_Shown_Window<Tform_login>(
        form_login,
        [&](Tform_login* w) {
            faults = faultsOf(w, QStringLiteral("login_%1").arg(room.width()).toUtf8().constData());
            const QRect area = w->screen()->availableGeometry();
            offCentre = w->frameGeometry().center() - area.center();
            if (!area.contains(w->frameGeometry()))
                faults << QStringLiteral("login: window %1,%2 %3x%4 beyond the screen's %5x%6")
                              .arg(w->frameGeometry().x()).arg(w->frameGeometry().y())
                              .arg(w->frameGeometry().width()).arg(w->frameGeometry().height())
                              .arg(area.width()).arg(area.height());
            if (w->minimumSize() != w->maximumSize() || w->size() != w->minimumSize())
                faults << QStringLiteral("login: the window's size is not fixed (%1x%2, from %3x%4 to %5x%6)")
                              .arg(w->width()).arg(w->height())
                              .arg(w->minimumWidth()).arg(w->minimumHeight())
                              .arg(w->maximumWidth()).arg(w->maximumHeight());
            // The bottom strip: the status line from side to side at the
            // window's foot, inside the window, its text inside it.
            const QRect strip(w->StatusBar1->mapTo(w, QPoint(0, 0)), w->StatusBar1->size());
            if (!w->rect().contains(strip) || strip.left() != 0 || strip.right() != w->width() - 1)
                faults << QStringLiteral("login: status line %1,%2 %3x%4 in a window of %5x%6")
                              .arg(strip.x()).arg(strip.y()).arg(strip.width()).arg(strip.height())
                              .arg(w->width()).arg(w->height());
            QLabel* status = w->Label_Status;
            const QRect text(status->mapTo(w, QPoint(0, 0)), status->size());
            if (!strip.contains(text))
                faults << QStringLiteral("login: status text %1,%2 %3x%4 beyond its line %5,%6 %7x%8")
                              .arg(text.x()).arg(text.y()).arg(text.width()).arg(text.height())
                              .arg(strip.x()).arg(strip.y()).arg(strip.width()).arg(strip.height());
            auto checkStatus = [&](const QString& shown) {
                QCoreApplication::processEvents();
                const QFontMetrics fm = status->fontMetrics();
                const QRect room = status->contentsRect();
                if (fm.height() > room.height() || fm.horizontalAdvance(shown) > room.width())
                    faults << QStringLiteral("login: status line cuts \"%1\" (%2x%3 px for %4x%5)")
                                  .arg(shown).arg(room.width()).arg(room.height())
                                  .arg(fm.horizontalAdvance(shown)).arg(fm.height());
                // Nothing of the window's frame under the status line but its own edge.
                const QRect bar(status->mapTo(w, QPoint(0, 0)), status->size());
                if (w->height() - bar.bottom() - 1 > 4)
                    faults << QStringLiteral("login: %1 px of window under the status line").arg(w->height() - bar.bottom() - 1);
            };
            checkStatus(w->Status_Text());
            for (QWidget* page : {w->TabSheet_User, w->TabSheet_Server}) {
                w->PageControl1->setCurrentWidget(page);
                for (QWidget* control : w->findChildren<QWidget*>()) {
                    if (!control->isVisibleTo(w) || control->isWindow()) continue;
                    Window_Hover(control);
                    if (w->Status_Text() != Login_Status_Text()) {
                        Save_Screenshot(w, QStringLiteral("fit_login_%1_hint_").arg(room.width()) + control->objectName());
                        checkStatus(w->Status_Text());
                    }
                    Window_Hover_Away(control);
                }
            }
            w->Show_User_Page();
        },
        [this] { f->main->Relogin(); });
    report(faults);
    // Centred on the screen (a pixel of rounding either way).
    QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1,
             qPrintable(QStringLiteral("%1,%2 off the centre").arg(offCentre.x()).arg(offCentre.y())));
}

// Only to look at (with CORVANE_SCREENSHOTS): the real message box of the
// update text and the real file chooser of a report's "保存为PDF".
void TestWindowFit::picturesOfTheTexts()
{
    if (!qEnvironmentVariableIsSet("CORVANE_SCREENSHOTS")) QSKIP("pictures only");
    RealDialogs real;
    auto grabNextModal = [](const QString& name, int ms) {
        QTimer::singleShot(ms, [name] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                Save_Screenshot(w, name);
                w->close();
            }
        });
    };
    grabNextModal(QStringLiteral("text_update"), 300);
    f->main->MenuItem_UpdatesClick();

    // The network set-up steps in the program's own window.
    {
        Tform_help_text help(QStringLiteral("网络使用说明"), Program_Path(QStringLiteral("help/network.md")), f->main);
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        Save_Screenshot(&help, QStringLiteral("text_network_help"));
    }
    // Home in the item list's grid: the home panel in front.
    f->main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    if (TModuleForm* items = Find_Module_Form(QStringLiteral("form_items")))
        if (auto* grid = items->findChild<QTableView*>()) {
            grid->setFocus();
            Window_Key_Into(grid, Qt::Key_Home);
            QCoreApplication::processEvents();
            Save_Screenshot(f->main, QStringLiteral("text_home_from_items"));
        }

    f->main->Open_End_Of_Day_Form(QDateTime::currentDateTime(), QDateTime::currentDateTime());
    Wait_For_Openings();
    TModuleForm* day = Find_Module_Form(QStringLiteral("form_end_of_day"));
    QVERIFY(day);
    ReportEngine r;
    QVERIFY(r.load(QStringLiteral("day_sales_group.lrf")));
    QTimer::singleShot(300, [&grabNextModal] {
        auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!preview) return;
        grabNextModal(QStringLiteral("text_pdf_chooser"), 600);
        if (QToolBar* bar = preview->findChild<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->text() == QStringLiteral("保存为PDF")) a->trigger();
        preview->reject();
    });
    r.preview(day);
}

// The free SQL window's window of one cell's whole value (a long one).
void TestWindowFit::sqlValueWindow()
{
    Tform_sql_value viewer(QStringLiteral("GONG_SI_MING_CHENG"), QString(5000, QChar(0x5B57)), f->main);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QStringList faults = faultsOf(&viewer, "sql_value");
    if (!QRect(QPoint(0, 0), viewer.screen()->availableGeometry().size()).contains(QRect(QPoint(0, 0), viewer.frameSize())))
        faults << QStringLiteral("sql_value: larger than the screen");
    report(faults);
}

QTEST_MAIN(TestWindowFit)
#include "test_window_fit.moc"
