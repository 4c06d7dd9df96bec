// The label printing window driven offscreen on a real database: labels
// added through the barcode box (live hit list told from a scanner by the key
// times), through the item picker and by hand; a sheet printed to PDF with
// the cut name and the stored price caption; the CSV round trip and a file
// that is no label list; the refusals of a save. Then the item list's label
// menu: many copies of the current item, the count prompt, the missing
// template and the roll-printer check.
#include "catalogue_fixture.h"
#include "devices/device_sinks.h"

#include "catalogue/label_print.h"
#include "catalogue/label_rules.h"
#include "catalogue/unit_barcodes.h"
#include "catalogue/unit_items.h"
#include "core/gbk.h"
#include "core/ini_file.h"
#include "core/unit_money.h"
#include "platform/printers.h"
#include "core/program_paths.h"
#include "picker/unit_select_item.h"
#include "platform/report/report_engine.h"
#include "support/search_wait.h"
#include "support/window_input.h"
#include "window_base/window_parts.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QScrollBar>
#include <QtTest>
#include <cups/cups.h>

namespace {

// What a print showed: its pages' texts and the rows of its label data.
struct Printed {
    int shown = 0;
    int pages = 0;
    int rows = -1;
    QStringList firstPage;
    QString caption;
    QString pdf;
};

void Catch_Prints(Printed& out, const QString& dataset, const QString& pdfPath = QString())
{
    Set_Report_Output_Hook([&out, dataset, pdfPath](ReportEngine& report, ReportAction) {
        ++out.shown;
        const PreparedReport& prepared = report.prepare();
        out.pages = prepared.pageCount();
        out.firstPage = out.pages ? prepared.pageTexts(0) : QStringList();
        out.caption = report.text("Memo_LING_SHOU_JIA");
        const ReportDataSource* rows = report.dataSource(dataset);
        out.rows = rows ? rows->rowCount() : -1;
        if (!pdfPath.isEmpty() && report.exportPdf(pdfPath)) out.pdf = pdfPath;
    });
}

} // namespace

class TestBarcodesWindow : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CatalogueFixture> db;
    Tform_barcodes* w = nullptr;
    TForm_Items* items = nullptr;
    qint64 now = 1000;

    void openWindow()
    {
        w = new Tform_barcodes;
        w->resize(1000, 600);
        w->Key_Clock = [this](const QKeyEvent&) { return now; };
        w->Show_List();
        QVERIFY(Show_Active(w));
    }
    // A key typed into the barcode box, held for holdMs.
    void typeKey(char c, int holdMs)
    {
        Window_Key_Press_Into(w->Edit_Tiao_Ma, c);
        now += holdMs;
        Window_Key_Release_Into(w->Edit_Tiao_Ma, c);
        now += 100;
    }
    void key(int k)
    {
        Window_Key_Press_Into(w->Edit_Tiao_Ma, Qt::Key(k));
        Window_Key_Release_Into(w->Edit_Tiao_Ma, Qt::Key(k));
    }
    QStringList column(const char* field)
    {
        QStringList out;
        TDataSet* ds = w->MemDataset_TIAO_MA;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(field)->AsString();
        return out;
    }
    void addRows(const QString& barcode, const QString& name, const QString& price, const QString& count)
    {
        Window_Click(w->SpeedButton_Add);
        w->Edit_Tiao_Ma->setText(barcode);
        w->Edit_Pin_Ming->setText(name);
        w->Edit_Ling_Shou_Jia->setText(price);
        w->Edit_Da_Yin_Shu_Liang->setText(count);
        QVERIFY(w->BitBtn_SaveClick("BitBtn_Save"));
    }

private slots:
    void init()
    {
        db = std::make_unique<CatalogueFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
        now = 1000;
    }
    void cleanup()
    {
        Set_Report_Output_Hook({});
        delete items;
        items = nullptr;
        End_Window_Test(w, db);
    }

    void barcodeBoxWithHitList();
    void scannerOpensNoHitList();
    void typedBarcodeAndEnterFills();
    void pickerFillsTheBoxes();
    void saveRefusals_data();
    void saveRefusals();
    void printSheetToPdf();
    void printAllFormats();
    void csvRoundTrip();
    void csvFileImport_data();
    void csvFileImport();
    void priceCaptionForBothWindows();
    void itemListLabels_data();
    void itemListLabels();
    void itemListLabelToPdf();
    void itemListRollCheckAndMissingTemplate();
    void rollPrinterNotes();
    void editSearchAndDelete();
    void hitListWarehouse();
};

void TestBarcodesWindow::barcodeBoxWithHitList()
{
    const int cola = db->addItem("6901234567890", "可乐");
    db->addItem("7700", "雪碧");
    openWindow();
    Window_Click(w->SpeedButton_Add);
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet_Add);
    QCOMPARE(w->windowTitle(), QString("添加条码"));
    // Typed by hand, the first key after the window opened opens the list.
    typeKey('6', 60);
    QVERIFY(w->ListBox_Barcodes->isVisible());
    // The add command empties the box: the first key then sees the emptied
    // box's hold time (no list), the second the first key's 60 ms.
    Window_Click(w->SpeedButton_Add);
    QCOMPARE(w->Edit_Tiao_Ma->text(), QString());
    QVERIFY(w->ListBox_Barcodes->isHidden());
    typeKey('6', 60);
    QVERIFY(w->ListBox_Barcodes->isHidden());
    typeKey('9', 60);
    QVERIFY(w->ListBox_Barcodes->isVisible());
    QCOMPARE(w->ListBox_Barcodes->count(), 1);
    QCOMPARE(w->ListBox_Barcodes->item(0)->text(),
             Pad_Left(QString::number(cola), 4) + " < 6901234567890  可乐  2.00 >");
    const QString pictures = qEnvironmentVariable("CORVANE_LABEL_PNG_DIR");
    if (!pictures.isEmpty()) w->grab().save(pictures + "/add_page.png");
    // Down selects the line, Enter takes it; the count box gets the focus.
    key(Qt::Key_Down);
    QCOMPARE(w->ListBox_Barcodes->currentRow(), 0);
    key(Qt::Key_Return);
    QVERIFY(w->ListBox_Barcodes->isHidden());
    QCOMPARE(w->Edit_Tiao_Ma->text(), QString("6901234567890"));
    QCOMPARE(w->Edit_Pin_Ming->text(), QString("可乐"));
    QCOMPARE(w->Edit_Ling_Shou_Jia->text(), QString("2.00"));
    QVERIFY(w->Edit_Da_Yin_Shu_Liang->hasFocus());
    // Only digits reach the count box.
    Window_Type_Into(w->Edit_Da_Yin_Shu_Liang, "3x");
    QCOMPARE(w->Edit_Da_Yin_Shu_Liang->text(), QString("3"));
    // End saves from the box, which holds text.
    Window_Key_Into(w->Edit_Da_Yin_Shu_Liang, Qt::Key_End);
    QCOMPARE(db->dialogs->texts(), QStringList());
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet_List);
    QCOMPARE(w->Label_Row_Count(), 3);
    QCOMPARE(column("TIAO_MA"), QStringList(3, "6901234567890"));
    QCOMPARE(column("LING_SHOU_JIA"), QStringList(3, "2"));
    QCOMPARE(column("ID"), QStringList(3, ""));
    for (int r = 0; r < 3; ++r) QCOMPARE(Grid_Shown_Text(w->DBGrid_TIAO_MA, r, 0), QString::number(r + 1));
    QCOMPARE(w->StatusBar1->PanelText(0), QString("共计：3 项  "));
    if (!pictures.isEmpty()) w->grab().save(pictures + "/list_page.png");
    // Nothing went to the database.
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO"), 2);
}

void TestBarcodesWindow::scannerOpensNoHitList()
{
    db->addItem("6901234567890", "可乐");
    openWindow();
    Window_Click(w->SpeedButton_Add);
    for (char c : QByteArray("69012")) typeKey(c, 8);
    QCOMPARE(w->Edit_Tiao_Ma->text(), QString("69012"));
    QVERIFY(w->ListBox_Barcodes->isHidden());
    // Enter with the list hidden moves on to the name box.
    key(Qt::Key_Return);
    QVERIFY(w->Edit_Pin_Ming->hasFocus());
}

// A barcode typed by hand opens the hit list with every item that holds it,
// each line whole without a scroll bar; Enter with no line chosen takes the
// typed barcode's own item, as a scanned barcode does. A typed text that is
// no item's barcode moves on with Enter, as with the list hidden.
void TestBarcodesWindow::typedBarcodeAndEnterFills()
{
    db->addItem("69012345678901", "可乐大瓶");
    db->addItem("6901234567890", "可乐");
    db->addItem("69012345678902", "可乐小瓶");
    openWindow();
    Window_Click(w->SpeedButton_Add);
    for (char c : QByteArray("6901234567890")) typeKey(c, 60);
    QCOMPARE(w->Edit_Tiao_Ma->text(), QString("6901234567890"));
    QTRY_COMPARE(w->ListBox_Barcodes->count(), 3);
    QVERIFY(w->ListBox_Barcodes->isVisible());
    QCOMPARE(w->ListBox_Barcodes->currentRow(), -1);
    QVERIFY(!w->ListBox_Barcodes->verticalScrollBar()->isVisible());
    QVERIFY(w->ListBox_Barcodes->viewport()->height() >= 3 * w->ListBox_Barcodes->sizeHintForRow(0));
    QVERIFY(w->rect().contains(w->ListBox_Barcodes->geometry()));
    key(Qt::Key_Return);
    QVERIFY(w->ListBox_Barcodes->isHidden());
    QCOMPARE(w->Edit_Tiao_Ma->text(), QString("6901234567890"));
    QCOMPARE(w->Edit_Pin_Ming->text(), QString("可乐"));
    QCOMPARE(w->Edit_Ling_Shou_Jia->text(), QString("2.00"));
    QVERIFY(w->Edit_Da_Yin_Shu_Liang->hasFocus());

    Window_Click(w->SpeedButton_Add);
    for (char c : QByteArray("690123")) typeKey(c, 60);
    QTRY_VERIFY(w->ListBox_Barcodes->isVisible());
    key(Qt::Key_Return);
    QVERIFY(w->ListBox_Barcodes->isHidden());
    QVERIFY(w->Edit_Pin_Ming->hasFocus());
    QCOMPARE(w->Edit_Pin_Ming->text(), QString());
    QCOMPARE(db->dialogs->texts(), QStringList());
}

void TestBarcodesWindow::pickerFillsTheBoxes()
{
    db->addItem("P-1", "薯片");
    db->exec("update SHANG_PIN_BIAO set LING_SHOU_JIA=6.5 where TIAO_MA='P-1'");
    openWindow();
    Window_Click(w->SpeedButton_Add);
    w->Edit_Da_Yin_Shu_Liang->setText("9");
    bool ran = false;
    QTimer::singleShot(0, [&] {
        Tform_select_item* p = form_select_item;
        if (!p) return;
        ran = true;
        QCOMPARE(p->Item_Picker_Caller_Key.toLower(), QString("memdataset_barcodes"));
        // Every item, read off the picker's thread.
        QVERIFY(Wait_For_Searches(p));
        QVERIFY2(p->ZQuery_SHANG_PIN_BIAO->Active(), qPrintable(db->dialogs->texts().join(QLatin1Char('\n'))));
        QVERIFY(p->ZQuery_SHANG_PIN_BIAO->Locate("TIAO_MA", "P-1"));
        p->BitBtn_OKClick();
        if (form_select_item && form_select_item->isVisible()) form_select_item->reject();
    });
    Window_Click(w->BitBtn_Select_Item);
    QVERIFY(ran);
    QCOMPARE(w->Edit_Tiao_Ma->text(), QString("P-1"));
    QCOMPARE(w->Edit_Pin_Ming->text(), QString("薯片"));
    QCOMPARE(w->Edit_Ling_Shou_Jia->text(), QString("6.50"));
    QCOMPARE(w->Edit_Da_Yin_Shu_Liang->text(), QString());
    w->Edit_Da_Yin_Shu_Liang->setText("2");
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save_New"));
    // Save-and-new stays on an emptied add page.
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet_Add);
    QCOMPARE(w->Edit_Tiao_Ma->text(), QString());
    QCOMPARE(column("PIN_MING"), QStringList(2, "薯片"));
    QCOMPARE(column("LING_SHOU_JIA"), QStringList(2, "6.5"));
    QVERIFY(!Item_Picker_Target(Picker_Key::Labels));
}

void TestBarcodesWindow::saveRefusals_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no barcode") << " " << "可乐" << "2" << "1" << "请输入条码。" << "Edit_Tiao_Ma";
    QTest::newRow("no name") << "1" << "" << "2" << "1" << "请输入品名。" << "Edit_Pin_Ming";
    QTest::newRow("no price") << "1" << "可乐" << "" << "1" << "请输入零售价。" << "Edit_Ling_Shou_Jia";
    QTest::newRow("no count") << "1" << "可乐" << "2" << "" << "请输入打印数量。" << "Edit_Da_Yin_Shu_Liang";
    QTest::newRow("count 0") << "1" << "可乐" << "2" << "0" << "请输入大于0的数字。" << "Edit_Da_Yin_Shu_Liang";
    QTest::newRow("pasted text") << "1" << "可乐" << "2" << "3a" << "“3a”不是有效的整数。" << "Edit_Da_Yin_Shu_Liang";
    QTest::newRow("too many") << "1" << "可乐" << "2" << "10001" << "打印数量不能大于10000。" << "Edit_Da_Yin_Shu_Liang";
}

void TestBarcodesWindow::saveRefusals()
{
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, count);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    openWindow();
    Window_Click(w->SpeedButton_Add);
    w->Edit_Tiao_Ma->setText(barcode);
    w->Edit_Pin_Ming->setText(name);
    w->Edit_Ling_Shou_Jia->setText(price);
    w->Edit_Da_Yin_Shu_Liang->setText(count);
    QVERIFY(!w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->dialogs->messages(), QStringList{message});
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(w->Label_Row_Count(), 0);
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet_Add);
}

void TestBarcodesWindow::printSheetToPdf()
{
    openWindow();
    addRows("6901234567890", "一二三四五六七八九十一二三四五", "12.50", "2");
    addRows("123456789012345678901234", "雪碧", "3", "1");
    QCOMPARE(column("PIN_MING").first(), QString("一二三四五六七八九十一二三"));
    QCOMPARE(column("TIAO_MA").last(), QString("12345678901234567890"));
    Printed printed;
    const QString pdf = db->folder.path() + "/labels_sheet.pdf";
    Catch_Prints(printed, "frDBDataSet_TIAO_MA", pdf);
    QVERIFY(w->Print_Labels("MenuItem_Barcode_3_8"));
    QCOMPARE(db->dialogs->texts(), QStringList());
    QCOMPARE(printed.shown, 1);
    QCOMPARE(printed.rows, 3);
    QCOMPARE(printed.pages, 1);
    QCOMPARE(printed.caption, QString("  售价 :"));
    QCOMPARE(printed.firstPage.count("一二三四五六七八九十一二三"), 2);
    QCOMPARE(printed.firstPage.count("12.50"), 2);
    QCOMPARE(printed.firstPage.count("3.00"), 1);
    QVERIFY(printed.firstPage.contains("12345678901234567890"));
    QCOMPARE(printed.pdf, pdf);
    QVERIFY(QFileInfo(pdf).size() > 1000);
    if (!qEnvironmentVariableIsEmpty("CORVANE_LABEL_PDF")) {
        QFile::remove(qEnvironmentVariable("CORVANE_LABEL_PDF"));
        QFile::copy(pdf, qEnvironmentVariable("CORVANE_LABEL_PDF"));
    }
    // Printing changes no row; an empty list gives a preview without labels.
    QCOMPARE(w->Label_Row_Count(), 3);
    db->dialogs->answer(DialogAnswer::Yes);
    w->SpeedButton_EmptyClick();
    QCOMPARE(db->dialogs->questions(), QStringList{"清空条码 ？"});
    QCOMPARE(w->Label_Row_Count(), 0);
    QVERIFY(w->Print_Labels("MenuItem_Barcode_5_13"));
    QCOMPARE(printed.shown, 2);
    QCOMPARE(printed.rows, 0);
    QVERIFY(!printed.firstPage.contains("一二三四五六七八九十一二三"));
}

void TestBarcodesWindow::printAllFormats()
{
    // The A4 formats print on any machine without a roll-printer message; a
    // roll format without a roll printer shows only the install message.
    openWindow();
    addRows("6901234567890", "一二三四五六七八九十一二三四五", "1234.5", "70");
    Printed printed;
    const QString keep = qEnvironmentVariable("CORVANE_LABEL_PDF_DIR");
    for (const char* entry : {"MenuItem_Barcode_3_8", "MenuItem_Barcode_5_13", "MenuItem_Barcode_5_9"}) {
        Catch_Prints(printed, "frDBDataSet_TIAO_MA", keep.isEmpty() ? QString() : keep + "/" + entry + ".pdf");
        QVERIFY2(w->Print_Labels(entry), entry);
    }
    QCOMPARE(printed.shown, 3);
    QCOMPARE(db->dialogs->texts(), QStringList());
    const bool rollPrinter = Roll_Printer_Installed(Installed_Printer_Names());
    if (!rollPrinter) {
        QVERIFY(!w->Print_Labels("MenuItem_R3020"));
        QCOMPARE(db->dialogs->messages(), QStringList{Roll_Printer_Install_Message()});
        QCOMPARE(printed.shown, 3);
    }
    // A missing template is named.
    QFile::remove(Program_Path("reports/code128b_5_9.lrf"));
    db->dialogs->clear();
    QVERIFY(!w->Print_Labels("MenuItem_Barcode_5_9"));
    QCOMPARE(db->dialogs->messages(), QStringList{"找不到报表文件code128b_5_9.lrf。"});
}

void TestBarcodesWindow::csvRoundTrip()
{
    openWindow();
    addRows("6901", "可乐, 罐装", "2.5", "2");
    addRows("7702", "雪碧", "3", "1");
    const QString file = db->folder.path() + "/labels.csv";
    db->dialogs->answerFile(file);
    w->SpeedButton_SaveClick();
    QVERIFY(QFileInfo::exists(file));
    db->dialogs->answer(DialogAnswer::Yes);
    w->SpeedButton_EmptyClick();
    QCOMPARE(w->Label_Row_Count(), 0);
    db->dialogs->clear();
    db->dialogs->answerFile(file);
    w->SpeedButton_OpenClick();
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(column("TIAO_MA"), (QStringList{"6901", "6901", "7702"}));
    QCOMPARE(column("PIN_MING"), (QStringList{"可乐, 罐装", "可乐, 罐装", "雪碧"}));
    QCOMPARE(column("LING_SHOU_JIA"), (QStringList{"2.5", "2.5", "3"}));
    QCOMPARE(column("ID"), QStringList(3, ""));
    // Importing again replaces the list instead of adding to it.
    db->dialogs->answerFile(file);
    w->SpeedButton_OpenClick();
    QCOMPARE(w->Label_Row_Count(), 3);
}

// A label list read from a file: a file that cannot be one (none chosen,
// missing, empty, another list) leaves the list as it was; a list as the
// shop saved it, in GBK or in UTF-8 with or without its byte-order mark,
// comes in as written; a file that is neither is refused by the line and
// column of the value, and the list stays as it was.
void TestBarcodesWindow::csvFileImport_data()
{
    QTest::addColumn<QByteArray>("bytes");   // null: no file
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("names");  // the list's names after
    const QStringList kept(2, QStringLiteral("保留"));
    QTest::newRow("cancelled") << QByteArray() << true << QString() << kept;
    QTest::newRow("missing file") << QByteArray() << false << "要导入的文件不存在,请重新选择文件。" << kept;
    QTest::newRow("empty file") << QByteArray("") << false << "要导入的文件为空。" << kept;
    QTest::newRow("header only") << To_Ansi(QStringLiteral("条码,品名,零售价\r\n")) << false << "要导入的文件为空。" << kept;
    QTest::newRow("another list") << To_Ansi(QStringLiteral("卡号,姓名,电话\r\n\t001,\t张三,\t138\r\n")) << false
                                  << "要导入的文件不是条码列表（第一行应为：条码,品名,零售价），条码列表没有改变。" << kept;
    const QString text = QStringLiteral("条码,品名,零售价\r\n\t6901,\t王小明,2.50\r\n\t7702,\t张三,3\r\n");
    const QStringList read{QStringLiteral("王小明"), QStringLiteral("张三")};
    QTest::newRow("GBK") << To_Ansi(text) << false << QString() << read;
    QTest::newRow("UTF-8") << text.toUtf8() << false << QString() << read;
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << false << QString() << read;
    QTest::newRow("neither")
        << To_Ansi(QStringLiteral("条码,品名,零售价\r\n\t6901,\t王")) + "\x81" + To_Ansi(QStringLiteral(",2.50\r\n")) << false
        << QStringLiteral("第 2 行“品名”列的“王\uFFFD”不是有效的 GBK 文字，没有导入任何数据。") << kept;
    QTest::newRow("GBK with a byte no code page assigns")
        << To_Ansi(QStringLiteral("条码,品名,零售价\r\n\t6901,\t王")) + "\xFF" + To_Ansi(QStringLiteral(",2.50\r\n")) << false
        << QStringLiteral("第 2 行“品名”列的“王\uFFFD”不是有效的 GBK 文字，没有导入任何数据。") << kept;
}

void TestBarcodesWindow::csvFileImport()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, cancel);
    QFETCH(QString, message);
    QFETCH(QStringList, names);
    openWindow();
    addRows("KEEP", "保留", "1", "2");
    const QString file = db->folder.path() + "/other.csv";
    if (!bytes.isNull()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    if (cancel) db->dialogs->cancelFile();
    else db->dialogs->answerFile(file);
    w->SpeedButton_OpenClick();
    QCOMPARE(db->dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(column("PIN_MING"), names);
    const bool kept = names == QStringList(2, QStringLiteral("保留"));
    QCOMPARE(column("TIAO_MA"), kept ? QStringList(2, "KEEP") : QStringList({"6901", "7702"}));
    if (!kept) QCOMPARE(column("LING_SHOU_JIA"), (QStringList{"2.5", "3"}));
}

void TestBarcodesWindow::priceCaptionForBothWindows()
{
    // The edit offers "零售价" while nothing is stored; cancel writes nothing.
    openWindow();
    db->dialogs->cancelInput();
    w->SpeedButton_WordClick();
    QCOMPARE(db->dialogs->entries().last().caption, QString("零售价字符"));
    QCOMPARE(db->dialogs->entries().last().text, QString("请输入要显示的零售价文字："));
    QVERIFY(!QFileInfo::exists(Program_Path("Privates/barcode.ini")));
    QCOMPARE(Read_Label_Price_Caption("?"), QString("?"));
    db->dialogs->answerInput("单价");
    w->SpeedButton_WordClick();
    QCOMPARE(TIniFile(Program_Path("Privates/barcode.ini")).ReadString("set", "pricetext"), QString("单价"));
    // The next edit offers the stored caption.
    db->dialogs->cancelInput();
    w->SpeedButton_WordClick();
    addRows("A1", "甲", "1", "1");
    Printed printed;
    Catch_Prints(printed, "frDBDataSet_TIAO_MA");
    QVERIFY(w->Print_Labels("MenuItem_Barcode_5_9"));
    QCOMPARE(printed.caption, QString("单价"));
    QVERIFY(printed.firstPage.contains("单价"));
    // The item list prints the same caption.
    db->addItem("B1", "乙");
    items = new TForm_Items;
    QVERIFY(Wait_For_Searches());
    Catch_Prints(printed, "frDBDataSet_Barcodes");
    db->dialogs->answerInput("1");
    QVERIFY(items->Print_Item_Labels("MenuItem_Barcode_3_8"));
    QCOMPARE(printed.caption, QString("单价"));
}

void TestBarcodesWindow::itemListLabels_data()
{
    QTest::addColumn<QString>("typed");   // "<cancel>": the prompt cancelled
    QTest::addColumn<int>("labels");      // -1: no preview
    QTest::addColumn<QString>("message");
    QTest::newRow("5") << "5" << 5 << QString();
    QTest::newRow("not a number") << "abc" << 1 << QString();
    QTest::newRow("0") << "0" << 0 << QString();
    QTest::newRow("negative") << "-2" << 0 << QString();
    QTest::newRow("cancelled") << "<cancel>" << -1 << QString();
    QTest::newRow("too many") << "20000" << -1 << "打印数量不能大于10000。";
}

void TestBarcodesWindow::itemListLabels()
{
    QFETCH(QString, typed);
    QFETCH(int, labels);
    QFETCH(QString, message);
    db->addItem("123456789012345678901234", "一二三四五六七八九十一二三四五", "7");
    items = new TForm_Items;
    QVERIFY(Wait_For_Searches());
    QVERIFY(Show_Active(items));
    Printed printed;
    Catch_Prints(printed, "frDBDataSet_Barcodes");
    if (typed == "<cancel>") db->dialogs->cancelInput();
    else db->dialogs->answerInput(typed);
    // The grid's submenu entry clicks its twin.
    QAction* entry = items->MenuItem_Print_Barcode->findChild<QAction*>("MenuItem_Barcodes_3_8");
    QVERIFY(entry);
    QCOMPARE(entry->text(), QString("A4尺寸-3列*8行=24个 (最长可打印13位条码)"));
    entry->trigger();
    const QList<ScriptedDialogs::Entry>& dialogs = db->dialogs->entries();
    QCOMPARE(dialogs.first().kind, QString("input"));
    QCOMPARE(dialogs.first().caption, QString("打印条码"));
    QCOMPARE(dialogs.first().text, QString("请输入要打印的条码数量："));
    QCOMPARE(db->dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(printed.shown, labels < 0 ? 0 : 1);
    if (labels < 0) return;
    QCOMPARE(printed.rows, labels);
    QCOMPARE(printed.caption, QString(" 售价 :"));
    QCOMPARE(printed.firstPage.count("一二三四五六七八九十一二三"), labels);
    QCOMPARE(printed.firstPage.count("12345678901234567890"), labels);
    QCOMPARE(printed.firstPage.count("2.00"), labels);
}

void TestBarcodesWindow::itemListLabelToPdf()
{
    db->addItem("6901234567890", "矿泉水");
    items = new TForm_Items;
    QVERIFY(Wait_For_Searches());
    Printed printed;
    const QString pdf = db->folder.path() + "/roll.pdf";
    Catch_Prints(printed, "frDBDataSet_Barcodes", pdf);
    db->dialogs->answerInput("3");
    QVERIFY(items->Print_Item_Labels("MenuItem_R5070"));
    QCOMPARE(db->dialogs->messages(), QStringList());
    // One label per roll page, the page the label's size.
    QCOMPARE(printed.pages, 3);
    QCOMPARE(printed.pdf, pdf);
    if (!qEnvironmentVariableIsEmpty("CORVANE_ROLL_PDF")) {
        QFile::remove(qEnvironmentVariable("CORVANE_ROLL_PDF"));
        QFile::copy(pdf, qEnvironmentVariable("CORVANE_ROLL_PDF"));
    }
    // R2010 carries no price objects and sets none.
    db->dialogs->answerInput("1");
    QVERIFY(items->Print_Item_Labels("MenuItem_R2010"));
    QCOMPARE(printed.caption, QString());
    QVERIFY(printed.firstPage.contains("6901234567890"));
}

void TestBarcodesWindow::itemListRollCheckAndMissingTemplate()
{
    items = new TForm_Items;
    QVERIFY(Wait_For_Searches());
    Printed printed;
    Catch_Prints(printed, "frDBDataSet_Barcodes");
    // An empty list: told before the count prompt.
    QVERIFY(!items->Print_Item_Labels("MenuItem_Barcode_5_13"));
    QCOMPARE(db->dialogs->texts(), QStringList{"请添加要打印的条码。"});
    db->addItem("X1", "物品");
    items->SpeedButton_AllClick();
    db->dialogs->clear();
    if (!Roll_Printer_Installed(Installed_Printer_Names())) {
        QVERIFY(!items->Print_Item_Labels("MenuItem_R3020"));
        QCOMPARE(db->dialogs->texts(), QStringList{Roll_Printer_Install_Message()});
        db->dialogs->clear();
    }
    QFile::remove(Program_Path("reports/barcode_code128b_r2010.lrf"));
    db->dialogs->answerInput("2");
    QVERIFY(!items->Print_Item_Labels("MenuItem_R2010"));
    QCOMPARE(db->dialogs->messages(), QStringList{"找不到报表文件barcode_code128b_r2010.lrf。"});
    QCOMPARE(printed.shown, 0);
}

void TestBarcodesWindow::rollPrinterNotes()
{
    // A print server whose one queue has "tsc" in its name, in another case.
    PrivateCups cups;
    QString error;
    QVERIFY2(cups.start(&error), qPrintable("no private print server: " + error));
    const QByteArray socket = QFile::encodeName(cups.server());
    cupsSetServer(socket.constData());
    auto restore = qScopeGuard([] { cupsSetServer(nullptr); });
    QVERIFY2(cups.addRawQueue("Shop_Tsc_Roll", 9, &error), qPrintable(error));
    QVERIFY(Roll_Printer_Installed(Installed_Printer_Names()));

    db->addItem("R1", "卷标");
    items = new TForm_Items;
    QVERIFY(Wait_For_Searches());
    Printed printed;
    Catch_Prints(printed, "frDBDataSet_Barcodes");
    db->dialogs->answerInput("2");
    QVERIFY(items->Print_Item_Labels("MenuItem_R3020"));
    // The first-use note, then the count prompt; one label per roll page.
    QCOMPARE(db->dialogs->texts(), (QStringList{Roll_Printer_Note("R3020", true), "请输入要打印的条码数量："}));
    QCOMPARE(printed.pages, 2);
    // The item list's R4030 note has no blank after the model; the window's has.
    db->dialogs->clear();
    db->dialogs->cancelInput();
    QVERIFY(!items->Print_Item_Labels("MenuItem_R4030"));
    QCOMPARE(db->dialogs->texts().first(), Roll_Printer_Note("R4030", false));
    openWindow();
    addRows("R1", "卷标", "1", "3");
    db->dialogs->clear();
    QVERIFY(w->Print_Labels("MenuItem_R4030"));
    QCOMPARE(db->dialogs->texts(), QStringList{Roll_Printer_Note("R4030", true)});
    QCOMPARE(printed.pages, 3);
    QCOMPARE(printed.caption, QString("  售价 :"));
}

void TestBarcodesWindow::editSearchAndDelete()
{
    openWindow();
    // The edit command on an empty list: empty boxes, no count box; the save adds one row.
    Window_Click(w->SpeedButton_Edit);
    QCOMPARE(w->windowTitle(), QString("编辑条码"));
    QVERIFY(w->Edit_Da_Yin_Shu_Liang->isHidden());
    QCOMPARE(w->Edit_Tiao_Ma->text(), QString());
    w->Edit_Tiao_Ma->setText("A1");
    w->Edit_Pin_Ming->setText("甲");
    w->Edit_Ling_Shou_Jia->setText("1");
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save_New"));
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet_List);
    QCOMPARE(w->Label_Row_Count(), 1);
    addRows("B2", "乙", "3.50", "2");
    QCOMPARE(w->StatusBar1->PanelText(0), QString("共计：3 项  "));
    // Search: barcode;name;price in their plain texts, exactly.
    db->dialogs->answerInput("B2;乙;3.5");
    w->SpeedButton_SearchClick();
    QCOMPARE(w->MemDataset_TIAO_MA->RecNo(), 2);
    QCOMPARE(w->StatusBar1->PanelText(1), QString("  序号：    条码：B2    品名：乙    零售价 :3.50"));
    db->dialogs->answerInput("A1");
    w->SpeedButton_SearchClick();
    QCOMPARE(w->MemDataset_TIAO_MA->RecNo(), 3);   // no match: the last row
    db->dialogs->answerInput("A1;甲;1");
    w->SpeedButton_SearchClick();
    QCOMPARE(w->MemDataset_TIAO_MA->RecNo(), 1);
    QCOMPARE(db->dialogs->entries().last().caption, QString("查询"));
    // Edit the current row: the price as its plain number.
    w->MemDataset_TIAO_MA->SetRecNo(2);
    Window_Click(w->SpeedButton_Edit);
    QCOMPARE(w->Edit_Ling_Shou_Jia->text(), QString("3.5"));
    w->Edit_Pin_Ming->setText("乙二");
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(column("PIN_MING"), (QStringList{"甲", "乙二", "乙"}));
    // Delete asks first.
    w->MemDataset_TIAO_MA->SetRecNo(1);
    db->dialogs->clear();
    db->dialogs->answer(DialogAnswer::Ok);
    Window_Key_Into(w->DBGrid_TIAO_MA, Qt::Key_Delete);
    QCOMPARE(db->dialogs->questions(), QStringList{"删除记录 ？"});
    QCOMPARE(column("TIAO_MA"), (QStringList{"B2", "B2"}));
    // Cancel on the add page returns to the list with the boxes emptied.
    Window_Click(w->SpeedButton_Add);
    w->Edit_Tiao_Ma->setText("X");
    Window_Key_Into(w->Edit_Tiao_Ma, Qt::Key_Escape);
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet_List);
    QCOMPARE(w->Label_Row_Count(), 2);
    QCOMPARE(w->Edit_Tiao_Ma->text(), QString());
    // Edit mode: the grid takes what is typed, cut like any other row.
    QVERIFY(w->DBGrid_TIAO_MA->ReadOnly());
    w->MenuItem_Edit_Mode->trigger();
    QVERIFY(w->MenuItem_Edit_Mode->isChecked());
    QVERIFY(!w->DBGrid_TIAO_MA->ReadOnly());
    const int nameField = w->MemDataset_TIAO_MA->FieldByName("PIN_MING")->Index();
    QVERIFY(w->MemDataset_TIAO_MA->SetViewValue(0, nameField, "一二三四五六七八九十一二三四五"));
    QCOMPARE(column("PIN_MING").first(), QString("一二三四五六七八九十一二三"));
    w->MenuItem_Edit_Mode->trigger();
    QVERIFY(w->DBGrid_TIAO_MA->ReadOnly());
}

void TestBarcodesWindow::hitListWarehouse()
{
    db->addWarehouse("一号库");
    db->addWarehouse("二号库");
    const int id = db->addItem("W-100", "矿泉水", "0", "二号库");
    openWindow();
    Window_Click(w->SpeedButton_Add);
    QVERIFY(w->ComboBox_CANG_KU->isVisible());
    QCOMPARE(w->ComboBox_CANG_KU->currentText(), QString());
    typeKey('x', 50);   // a key held by hand, then the search text
    w->Edit_Tiao_Ma->setText("W-1");
    QVERIFY(w->ListBox_Barcodes->isVisible());
    QCOMPARE(w->ListBox_Barcodes->item(0)->text(), Pad_Left(QString::number(id), 4) + " < W-100  矿泉水  2.00 > 二号库");
    // With a warehouse picked the lines carry none (and the search is not limited to it).
    w->ComboBox_CANG_KU->setCurrentText("一号库");
    w->Edit_Tiao_Ma->setText("W-10");
    QCOMPARE(w->ListBox_Barcodes->count(), 1);
    QCOMPARE(w->ListBox_Barcodes->item(0)->text(), Pad_Left(QString::number(id), 4) + " < W-100  矿泉水  2.00 >");
    // A click takes the line.
    w->ListBox_Barcodes->setCurrentRow(0);
    w->ListBox_BarcodesClick();
    QCOMPARE(w->Edit_Pin_Ming->text(), QString("矿泉水"));
    QVERIFY(w->Edit_Da_Yin_Shu_Liang->hasFocus());
    QVERIFY(w->ListBox_Barcodes->isHidden());
}

QTEST_MAIN(TestBarcodesWindow)
#include "test_barcodes_window.moc"
