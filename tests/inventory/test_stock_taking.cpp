// The count sheet window driven offscreen on a fresh database: counting
// beside book stock, the save in replace and accumulate mode, the warehouse
// limit, the saved sheet's "更新" and "清零", the "/" key, the close question,
// export and import of lines, the options file, a failed save, the status
// line of the current line.
#include "inventory/stock_store.h"
#include "inventory/unit_stock_taking.h"
#include "inventory_fixture.h"

#include "core/gbk.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "platform/report/report_engine.h"
#include "core/unit_money.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>

class TestStockTaking : public QObject {
    Q_OBJECT
private:
    Inventory_Fixture f;
    Tform_stock_taking* form = nullptr;

    void scan(const QString& code, const QString& quantity = QString())
    {
        if (!quantity.isNull()) f.dialogs->answerInput(quantity);
        form->Edit_Enter->setText(code);
        Window_Key_Into(form->Edit_Enter, Qt::Key_Return);
    }
    void save()
    {
        form->Edit_Enter->setFocus();
        Window_Key_Into(form->Edit_Enter, Qt::Key_End);
        // The sheets' list is read again off the window's thread.
        QVERIFY(Wait_For_Reads(form));
    }
    double counted(int line)
    {
        form->MemDataset_Stocks->SetRecNo(line);
        return form->MemDataset_Stocks->FieldByName("PAN_DIAN_SHU_LIANG")->AsFloat();
    }
    void openForm()
    {
        form = new Tform_stock_taking;
        form_stock_taking = form;
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->Show_Sheet();
    }

private slots:
    void initTestCase() { QVERIFY(f.open()); }
    void init()
    {
        f.reset();
        QFile::remove(Stock_Taking_Options_File());
        openForm();
    }
    void cleanup()
    {
        f.dialogs->answer(DialogAnswer::Yes);   // a close question, if any
        delete form;
        form = nullptr;
    }

    void saveReplacesOrAddsStock_data()
    {
        QTest::addColumn<bool>("accumulate");
        QTest::addColumn<QString>("stockA");
        QTest::addColumn<QString>("stockB");
        QTest::newRow("replace") << false << "7" << "4";
        QTest::newRow("accumulate") << true << "17" << "8";
    }
    void saveReplacesOrAddsStock()
    {
        QFETCH(bool, accumulate);
        QFETCH(QString, stockA);
        QFETCH(QString, stockB);
        const int a = f.addItem("A", "", "10");
        const int b = f.addItem("B", "", "4");
        form->CheckBox_Update_Ku_Cun->setChecked(true);
        form->CheckBox_Lei_Jia->setChecked(accumulate);
        scan("A", "7");
        scan("B", "4");
        QCOMPARE(form->MemDataset_Stocks->RecordCount(), 2);
        QCOMPARE(form->Edit_PAN_CUN_CHA_E->text(), Format_Money(Settings().Money_Format, Text_To_Currency("-3")));
        save();
        QCOMPARE(f.stockOf(a), Text_To_Currency(stockA));
        QCOMPARE(f.stockOf(b), Text_To_Currency(stockB));
        QCOMPARE(f.count("select count(*) from PAN_DIAN_BIAO"), 2);
        QCOMPARE(f.count("select count(distinct DAN_HAO) from PAN_DIAN_BIAO"), 1);
        QCOMPARE(Currency::fromVariant(Sql_Value(f.c(), "select KU_CUN_CHA_E from PAN_DIAN_BIAO where ID1=?", {a})),
                 Text_To_Currency("-3"));
        QCOMPARE(Sql_Value(f.c(), "select CAO_ZUO_YUAN from PAN_DIAN_BIAO where ID1=?", {b}).toString(), QString("admin"));
        QCOMPARE(form->Edit_Order_Id->text(), QString::number(Current_Generator_Id("PAN_DIAN_DAN_HAO") + 1));
        QCOMPARE(form->MemDataset_Stocks->RecordCount(), 0);
        QCOMPARE(f.dialogs->messages(), QStringList());
        // The list shows the sheet just saved under its cursor.
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet_List);
        QCOMPARE(form->Current_Sheet(), Current_Generator_Id("PAN_DIAN_DAN_HAO"));
    }

    // The save runs on a connection of its own while the window waits: with
    // another till holding the counted item's row, the window's loop turns
    // until that till commits; the count is then added to the stock that
    // till left, once.
    void saveWaitsForAnotherTillsLock()
    {
        const int a = f.addItem("A", "", "10");
        form->CheckBox_Update_Ku_Cun->setChecked(true);
        form->CheckBox_Lei_Jia->setChecked(true);
        scan("A", "7");
        QVERIFY(f.saveWhileAnotherTillAdds100(a, form, form->StatusBar1, [&] { save(); }));
        QCOMPARE(f.stockOf(a), Text_To_Currency("117"));   // 10, +100 by the other till, +7 counted
        QCOMPARE(f.count("select count(*) from PAN_DIAN_BIAO"), 1);
        QCOMPARE(form->MemDataset_Stocks->RecordCount(), 0);
        QCOMPARE(f.dialogs->messages(), QStringList());
    }

    void autoQuantityCountsEachScan()
    {
        f.addItem("A", "", "10");
        form->CheckBox_Auto_Quantity->setChecked(true);
        for (int i = 0; i < 3; ++i) scan("A");
        QCOMPARE(form->MemDataset_Stocks->RecordCount(), 1);
        QCOMPARE(counted(1), 3.0);
        QCOMPARE(f.dialogs->texts(), QStringList());
        // Prompted counts accumulate on the same line; "数量 -" to 0 warns.
        form->CheckBox_Auto_Quantity->setChecked(false);
        scan("A", "2");
        QCOMPARE(counted(1), 5.0);
        form->MemDataset_Stocks->Edit();
        form->MemDataset_Stocks->FieldByName("PAN_DIAN_SHU_LIANG")->SetAsFloat(1);
        QVERIFY(form->MemDataset_Stocks->Post());
        form->Quantity_Step(-1);
        QCOMPARE(counted(1), 0.0);
        QCOMPARE(form->MemDataset_Stocks->FieldByName("KU_CUN_CHA_E")->AsFloat(), -10.0);
        QCOMPARE(f.dialogs->messages(), QStringList{"提示：当前盘点数量为0，请检查。"});
    }

    void slashAccumulatesFromAnyBox()
    {
        f.addItem("A", "", "10");
        scan("A", "1");
        f.dialogs->answerInput("2");
        form->DateEdit1->setFocus();
        Window_Key_Into(form->DateEdit1, '/');
        QCOMPARE(counted(1), 3.0);
        QCOMPARE(f.dialogs->texts().last(), QString("请输入累加盘点数量："));
        // Not a number counts 1.
        f.dialogs->answerInput("x");
        form->Edit_Enter->setFocus();
        Window_Key_Into(form->Edit_Enter, '/', Qt::KeypadModifier);
        QCOMPARE(counted(1), 4.0);
    }

    void otherWarehouseLinesAreReported()
    {
        f.addWarehouse("一号库");
        f.addWarehouse("二号库");
        const int x = f.addItem("X", "二号库", "6");
        form->Show_Sheet();
        QVERIFY(!form->ComboBox_CANG_KU->isHidden());
        form->ComboBox_CANG_KU->setCurrentText("一号库");
        scan(QStringLiteral("@-%1").arg(x), "2");   // by id: no warehouse filter
        QCOMPARE(form->MemDataset_Stocks->RecordCount(), 1);
        save();
        QCOMPARE(f.stockOf(x), Money("6"));
        QCOMPARE(f.count("select count(*) from PAN_DIAN_BIAO"), 1);
        QCOMPARE(f.dialogs->messages(), QStringList{"有 1 条商品的库存未更新：商品已不存在或不属于所选仓库。"});
    }

    // The status line names the current line: its number, the item's texts,
    // then the counted and book quantities and their difference.
    void statusLineNamesTheCurrentLine()
    {
        f.addItem("A", "", "10");
        scan("A", "7");
        const auto q = [](Currency v) { return Format_Money(Settings().Quantity_Format, v); };
        QCOMPARE(form->StatusBar1->PanelText(0), QStringLiteral("共 1 项"));
        QCOMPARE(form->StatusBar1->PanelText(1), QStringLiteral("  序号：1    条码：A  品名：A名  单位：个  规格：  类别：饮料  盘点数量：")
                                                     + q(Money("7")) + QStringLiteral("  库存数量：") + q(Money("10"))
                                                     + QStringLiteral("  盘存差额：") + q(Money("7") - Money("10")));
    }

    void savedSheetUpdateAndClear()
    {
        const int a = f.addItem("A", "", "10");
        form->CheckBox_Update_Ku_Cun->setChecked(false);
        scan("A", "7");
        save();
        QCOMPARE(f.stockOf(a), Money("10"));
        QVERIFY(form->Current_Sheet() > 0);
        f.dialogs->answer(DialogAnswer::Yes);
        Window_Click(form->BitBtn_Update_Orders);
        QCOMPARE(f.stockOf(a), Money("7"));
        f.dialogs->answer(DialogAnswer::Yes);
        Window_Click(form->BitBtn_Clear);
        QCOMPARE(f.stockOf(a), Money("0"));
        QCOMPARE(f.dialogs->messages(), QStringList{"操作完毕．"});
        QCOMPARE(f.count("select count(*) from PAN_DIAN_BIAO"), 1);
    }

    // "保存打印" prints the sheet just saved, with its own title, lines and
    // totals, also when its count date is outside the list's month and another
    // sheet is the list's current one.
    void savePrintPrintsTheSavedSheet_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::newRow("this month") << QDate::currentDate();
        QTest::newRow("outside the list") << QDate(2020, 1, 5);
    }
    void savePrintPrintsTheSavedSheet()
    {
        QFETCH(QDate, date);
        Install_Shipped_Files();
        f.addItem("A", "", "10");
        f.addItem("B", "", "4");
        form->CheckBox_Update_Ku_Cun->setChecked(false);
        scan("A", "7");
        save();
        Window_Click(form->BitBtn_Purchase_Order);
        form->DateEdit1->setDate(date);
        scan("B", "3");
        scan("A", "2");
        const QString shown = form->Edit_Order_Id->text();
        QString title, records, counted;
        QStringList barcodes;
        Set_Report_Output_Hook([&](ReportEngine& r, ReportAction) {
            title = r.text("Memo_Title");
            records = r.text("Memo_Record_Count");
            counted = r.text("Memo_ZONG_PAN_DIAN_SHU_LIANG");
            const ReportDataSource* rows = r.dataSource("frDBDataSet_Detail");
            QVERIFY(rows);
            for (int i = 0; i < rows->rowCount(); ++i) barcodes << rows->value(i, rows->columnOf("TIAO_MA")).toString();
        });
        form->Edit_Enter->setFocus();
        Window_Key_Into(form->Edit_Enter, Qt::Key_Insert);
        Set_Report_Output_Hook({});
        QCOMPARE(title, "盘点详情 单号(" + shown + ")");
        QCOMPARE(barcodes, (QStringList{"B", "A"}));
        QCOMPARE(records, QStringLiteral("共有条数：2.00"));
        QCOMPARE(counted, "总盘点数量：" + Format_Money(Settings().Quantity_Format, Currency::fromInt(5)));
    }

    void escapeAsksBeforeDroppingLines()
    {
        f.addItem("A", "", "10");
        scan("A", "1");
        f.dialogs->answer(DialogAnswer::No);
        Window_Key_Into(form->Edit_Enter, Qt::Key_Escape);
        QCOMPARE(form->MemDataset_Stocks->RecordCount(), 1);
        QCOMPARE(f.dialogs->questions(), QStringList{"有盘点单未保存，确认要关闭当前窗口吗？"});
    }

    void exportAndImportLines()
    {
        const int a = f.addItem("A", "", "10", "2", "5");
        scan("A", "3");
        const QString file = f.folder->path() + "/lines.csv";
        f.dialogs->answerFile(file);
        f.dialogs->answer(DialogAnswer::No);   // keep the lines
        Window_Click(form->BitBtn_Export_Data);
        QVERIFY(QFile::exists(file));
        Sql_Exec(f.c(), "update SHANG_PIN_BIAO set LING_SHOU_JIA=6 where ID=?", {a});
        f.dialogs->answer(DialogAnswer::No);   // append
        f.dialogs->answerFile(file);
        Window_Click(form->BitBtn_Import_Data);
        QCOMPARE(form->MemDataset_Stocks->RecordCount(), 2);
        QCOMPARE(counted(2), 3.0);
        // The imported line takes the current retail price.
        QCOMPARE(form->MemDataset_Stocks->FieldByName("JIN_E")->AsFloat(), 18.0);
        QCOMPARE(form->MemDataset_Stocks->FieldByName("ID1")->AsString(), QString::number(a));

        // A file of another layout: refused whole, the lines kept.
        const QString other = f.folder->path() + "/other.csv";
        QFile o(other);
        QVERIFY(o.open(QIODevice::WriteOnly));
        o.write("a,b\n1,2\n");
        o.close();
        f.dialogs->answer(DialogAnswer::No);
        f.dialogs->answerFile(other);
        Window_Click(form->BitBtn_Import_Data);
        QCOMPARE(form->MemDataset_Stocks->RecordCount(), 2);
        QCOMPARE(f.dialogs->messages().last(), QString("导入文件的格式不正确，没有导入任何数据。"));
        // Yes to emptying, then a file of another layout or no file: the lines stay.
        f.dialogs->answer(DialogAnswer::Yes);
        f.dialogs->answerFile(other);
        Window_Click(form->BitBtn_Import_Data);
        QCOMPARE(form->MemDataset_Stocks->RecordCount(), 2);
        f.dialogs->answer(DialogAnswer::Yes);
        f.dialogs->answerFile(QString());
        Window_Click(form->BitBtn_Import_Data);
        QCOMPARE(form->MemDataset_Stocks->RecordCount(), 2);
        // Yes to emptying, then a file of the right layout whose counted
        // quantity is no number: refused with its line and column before
        // anything goes, the lines stay.
        const QString label = form->MemDataset_Stocks->FieldByName("PAN_DIAN_SHU_LIANG")->DisplayLabel();
        const QString bad = f.folder->path() + "/bad.csv";
        {
            QFile in(file);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QStringList lines = From_Ansi(in.readAll()).split(QStringLiteral("\r\n"));
            const int k = int(lines[0].split(QLatin1Char(',')).indexOf(label));
            QVERIFY2(k >= 0, qPrintable(lines[0]));
            QStringList values = lines[1].split(QLatin1Char(','));
            values[k] = QStringLiteral("三个");
            lines[1] = values.join(QLatin1Char(','));
            QFile out(bad);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(To_Ansi(lines.join(QStringLiteral("\r\n"))));
        }
        f.dialogs->answer(DialogAnswer::Yes);
        f.dialogs->answerFile(bad);
        Window_Click(form->BitBtn_Import_Data);
        QCOMPARE(form->MemDataset_Stocks->RecordCount(), 2);
        QCOMPARE(f.dialogs->messages().last(), QString("第 2 行“%1”列的“三个”不是数字，没有导入任何数据。").arg(label));
        // Yes and the right file: the file's line replaces them.
        f.dialogs->answer(DialogAnswer::Yes);
        f.dialogs->answerFile(file);
        Window_Click(form->BitBtn_Import_Data);
        QCOMPARE(form->MemDataset_Stocks->RecordCount(), 1);
        QCOMPARE(counted(1), 3.0);
    }

    // The lines' file saved again in UTF-8 (with or without its mark, as a
    // spreadsheet saves it) comes in as written and is saved so; one with a
    // byte that is neither UTF-8 nor GBK is refused by line and column, the
    // lines kept.
    void importOfTheFileAsSaved_data()
    {
        QTest::addColumn<QByteArray>("mark");   // before UTF-8 bytes; null: GBK
        QTest::addColumn<bool>("broken");
        QTest::newRow("GBK") << QByteArray() << false;
        QTest::newRow("UTF-8") << QByteArray("") << false;
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") << false;
        QTest::newRow("neither") << QByteArray("\xEF\xBB\xBF") << true;
        QTest::newRow("GBK with a byte no code page assigns") << QByteArray() << true;
    }
    void importOfTheFileAsSaved()
    {
        QFETCH(QByteArray, mark);
        QFETCH(bool, broken);
        const int a = f.addItem("A", "", "10", "2", "5", QStringLiteral("瓶"), QStringLiteral("王小明"));
        form->CheckBox_Update_Ku_Cun->setChecked(false);
        scan("A", "3");
        const QString file = f.folder->path() + "/lines.csv";
        f.dialogs->answerFile(file);
        f.dialogs->answer(DialogAnswer::No);   // keep the lines
        Window_Click(form->BitBtn_Export_Data);
        QString text;
        {
            QFile in(file);
            QVERIFY(in.open(QIODevice::ReadOnly));
            text = From_Ansi(in.readAll());   // every character GBK has: the export is GBK
        }
        QVERIFY(text.contains(QStringLiteral("王小明")));
        QByteArray bytes = mark.isNull() ? To_Ansi(text) : mark + text.toUtf8();
        if (broken && mark.isNull()) bytes.replace(To_Ansi(QStringLiteral("王小明")), To_Ansi(QStringLiteral("王小")) + "\xFF");
        else if (broken) bytes.replace(QStringLiteral("王小明").toUtf8(), QStringLiteral("王小").toUtf8() + "\xFF");
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }
        f.dialogs->clear();
        f.dialogs->answer(DialogAnswer::Yes);   // the file's lines replace them
        f.dialogs->answerFile(file);
        Window_Click(form->BitBtn_Import_Data);
        QCOMPARE(form->MemDataset_Stocks->RecordCount(), 1);
        if (broken) {
            const QString label = form->MemDataset_Stocks->FieldByName("GUI_GE")->DisplayLabel();
            QCOMPARE(f.dialogs->messages(),
                     QStringList{QStringLiteral("第 2 行“%1”列的“王小\uFFFD”不是有效的 %2 文字，没有导入任何数据。")
                                     .arg(label, mark.isNull() ? QStringLiteral("GBK") : QStringLiteral("UTF-8"))});
            return;
        }
        QCOMPARE(f.dialogs->messages(), QStringList());
        save();
        QCOMPARE(f.count("select count(*) from PAN_DIAN_BIAO"), 1);
        QSqlQuery q = Sql_Exec(f.c(), "select ID1, PIN_MING, DAN_WEI, GUI_GE, PAN_DIAN_SHU_LIANG from PAN_DIAN_BIAO");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), a);
        QCOMPARE(q.value(1).toString(), QStringLiteral("A名"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("瓶"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("王小明"));
        QCOMPARE(Currency::fromVariant(q.value(4)), Text_To_Currency("3"));
    }

    void optionsPersistPerMachine()
    {
        form->CheckBox_Lei_Jia->setChecked(true);
        form->CheckBox_Update_Ku_Cun->setChecked(false);
        delete form;
        openForm();
        QVERIFY(form->CheckBox_Lei_Jia->isChecked());
        QVERIFY(!form->CheckBox_Update_Ku_Cun->isChecked());
        // "开始盘点" ticks the stock box again and stores it.
        Window_Click(form->BitBtn_Purchase_Order);
        QVERIFY(form->CheckBox_Update_Ku_Cun->isChecked());
        QVERIFY(TIniFile(Stock_Taking_Options_File()).ReadBool("set", "CheckBox_Update_Ku_Cun", false));
    }

    void failedSaveWritesNothing()
    {
        const int a = f.addItem("A", "", "10");
        f.addItem("BAD", "", "4");
        Sql_Exec(f.c(), "CREATE TRIGGER TEST_COUNT_FAIL FOR PAN_DIAN_BIAO BEFORE INSERT AS DECLARE X INTEGER; "
                        "BEGIN IF (NEW.TIAO_MA = 'BAD') THEN X = 1/0; END");
        scan("A", "7");
        scan("BAD", "1");
        const int before = Current_Generator_Id("PAN_DIAN_DAN_HAO");
        save();
        Sql_Exec(f.c(), "DROP TRIGGER TEST_COUNT_FAIL");
        QCOMPARE(f.stockOf(a), Money("10"));
        QCOMPARE(f.count("select count(*) from PAN_DIAN_BIAO"), 0);
        QCOMPARE(form->MemDataset_Stocks->RecordCount(), 2);
        QCOMPARE(f.dialogs->messages().size(), 1);
        QVERIFY(f.dialogs->messages().first().startsWith("保存失败，盘点单未保存："));
        QVERIFY(Current_Generator_Id("PAN_DIAN_DAN_HAO") >= before);
    }

    void cleanupTestCase()
    {
        f.dialogs.reset();
        Shared_Connection().close();
    }
};

QTEST_MAIN(TestStockTaking)
#include "test_stock_taking.moc"
