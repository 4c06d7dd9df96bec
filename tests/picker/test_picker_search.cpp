// The picker's containing search runs off the window's thread: while a slow
// statement runs the event loop keeps turning and keys are taken, the status
// line says the search runs, the first Esc stops it in the engine (the
// status line says so) and the next closes the picker; finished, the search
// lists the same rows in the same order as the plain statement over the
// item table, for a text and for digits, by ID and by units sold. Every
// item (on opening and by F12) and a category's items are read the same
// way.
#include "picker_fixture.h"

#include "core/db_helpers.h"
#include "core/ini_file.h"
#include "support/typed_characters.h"
#include "support/window_input.h"
#include "window_base/window_parts.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <atomic>

namespace {

// The barcodes of the plain statement: any shown field contains the text
// (letter case ignored, inactive items too), by units sold then ID, or by ID.
QStringList plainRows(const QString& text, bool bySales)
{
    QStringList where;
    for (const char* f : {"TIAO_MA", "PIN_MING", "DAN_WEI", "GUI_GE", "LEI_BIE"})
        where << QStringLiteral("%1 containing CAST(:S AS VARCHAR(100))").arg(QLatin1String(f));
    // Numbers as their text.
    for (const char* f : {"LING_SHOU_JIA", "HUI_YUAN_JIA", "XIAO_SHOU_SHU_LIANG", "KU_CUN_SHU_LIANG"})
        where << QStringLiteral("CAST(%1 AS VARCHAR(40) CHARACTER SET UTF8) containing CAST(:S AS VARCHAR(100))")
                     .arg(QLatin1String(f));
    TZQuery q;
    q.SetSQL(QStringLiteral("select TIAO_MA from SHANG_PIN_BIAO where ") + where.join(QStringLiteral(" or "))
             + (bySales ? QStringLiteral(" order by XIAO_SHOU_SHU_LIANG desc, ID") : QStringLiteral(" order by ID")));
    q.ParamByName(QStringLiteral("S"))->SetValue(text);
    q.Open();
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) rows << q.FieldByName(QStringLiteral("TIAO_MA"))->AsString();
    return rows;
}
} // namespace

class TestPickerSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(f.start(&error), qPrintable(error));
    }
    void init()
    {
        f.reset();
        QFile::remove(Program_Path("Privates\\sort.ini"));
        // Digits in a barcode, a name, a price and a stock; a text in names
        // only; an inactive item; two items sold alike (ID decides).
        struct Row {
            const char* barcode;
            const char* name;
            const char* retail;
            const char* stock;
            int sold;
            int active;
        };
        const Row rows[] = {
            {"69004242001", "可乐", "3", "1", 5, 1},     {"X1", "4242号饼干", "2", "1", 50, 1},
            {"X2", "薯片", "4242", "1", 7, 1},          {"X3", "停售4242号", "2", "1", 7, 0},
            {"X4", "无关", "2", "14242", 100, 1},       {"X5", "另一个", "2", "1", 0, 1},
            {"X6", "abc4242号XYZ", "2", "1", 20, 1},
        };
        for (const Row& r : rows) {
            Test_Item item;
            item.barcode = QString::fromUtf8(r.barcode);
            item.name = QString::fromUtf8(r.name);
            item.retail = QString::fromLatin1(r.retail);
            item.stock = QString::fromLatin1(r.stock);
            const int id = f.addItem(item);
            f.setItem(id, "XIAO_SHOU_SHU_LIANG", r.sold);
            f.setItem(id, "ZHUANG_TAI", r.active);
        }
    }
    void cleanup()
    {
        Set_Background_Query_Delay({});
        m_picker.reset();
        f.close();
    }
    void cleanupTestCase() { f.finish(); }

    void slowSearchKeepsTheWindowUsableAndEscStopsIt()
    {
        Make_Searches_Slow();
        Tform_select_item* p = openPicker(QStringLiteral("4242号"));
        slowListRuns(p);
        if (QTest::currentTestFailed()) return;
        // Esc stops it in the engine at once; the picker stays.
        escStops(p);
        QVERIFY(Stopped_Searches_Delivered());
        QVERIFY(!p->ZQuery_SHANG_PIN_BIAO->Active());
        QCOMPARE(f.dialogs->messages(), QStringList());
        // Enter finds nothing to choose and runs no search again.
        QElapsedTimer t;
        t.start();
        Window_Key_Into(p->Edit_Search_Text, Qt::Key_Return);
        QVERIFY2(Happened_At_Once("Enter on a stopped search", t.elapsed()), qPrintable(QString::number(t.elapsed())));
        QVERIFY(p->isVisible());
        QVERIFY(!p->ZQuery_SHANG_PIN_BIAO->Active());
        // The next Esc closes it.
        Window_Key_Into(p->Edit_Search_Text, Qt::Key_Escape);
        QTRY_VERIFY(!p->isVisible());
    }

    void sameRowsAndOrderAsThePlainStatement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bySales");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("text, by ID") << "4242号" << false << QStringList{"X1", "X3", "X6"};
        QTest::newRow("text, by units sold") << "4242号" << true << QStringList{"X1", "X6", "X3"};
        QTest::newRow("digits, by ID") << "4242" << false << QStringList{"69004242001", "X1", "X2", "X3", "X4", "X6"};
        QTest::newRow("digits, by units sold")
            << "4242" << true << QStringList{"X4", "X1", "X6", "X2", "X3", "69004242001"};
    }
    void sameRowsAndOrderAsThePlainStatement()
    {
        QFETCH(QString, text);
        QFETCH(bool, bySales);
        QFETCH(QStringList, rows);
        QCOMPARE(plainRows(text, bySales), rows);
        Tform_select_item* p = openPicker(text);
        if (bySales) {
            // As the sales window's picker opens it: sorted by units sold.
            Window_Mouse_Click(p->CheckBox_Sorted, Qt::LeftButton, {}, QPoint(5, p->CheckBox_Sorted->height() / 2));
            QVERIFY(p->CheckBox_Sorted->isChecked());
        }
        QVERIFY(Wait_For_Searches(p));
        QCOMPARE(listed(), rows);
        QCOMPARE(p->List_Row_Count(), rows.size());
        QCOMPARE(p->StatusBar1->PanelText(0), QStringLiteral("共计：%1 项  ").arg(rows.size()));
        // The first row is the current one (the one Enter chooses).
        QCOMPARE(p->ZQuery_SHANG_PIN_BIAO->FieldByName("TIAO_MA")->AsString(), rows.first());
    }

    // Any text searches: characters beyond the basic plane (two UTF-16 units
    // each), combining marks and letters whose case the engine folds, typed
    // into the search box as keys, list the items of the plain statement and
    // show no message but that nothing was found, whether the text is too
    // short for the search index (under three characters) or not.
    void anyTextSearches_data() { Wide_Text_Searches_Data(); }
    void anyTextSearches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, barcodes);
        for (const Wide_Text_Item& w : Wide_Text_Items()) {
            Test_Item item;
            item.barcode = w.barcode;
            item.name = w.name;
            f.addItem(item);
        }
        QCOMPARE(plainRows(text, false), barcodes);
        Tform_select_item* p = openPicker(QString());
        QVERIFY(Wait_For_Searches(p));
        Type_Characters(p->Edit_Search_Text, text);
        QCOMPARE(p->Edit_Search_Text->text(), text);
        Window_Key_Into(p->Edit_Search_Text, Qt::Key_F3);
        QVERIFY(Wait_For_Searches(p));
        QCOMPARE(listed(), barcodes);
        QCOMPARE(f.dialogs->messages(), barcodes.isEmpty() ? QStringList{QStringLiteral("找不到此商品。")} : QStringList());
    }

    // More rows than the first read brings: the first rows are painted while
    // the count runs (slowed here), Esc stops the count and keeps the rows,
    // the next Esc closes; unslowed, every row comes in the plain order and
    // the count and stock total are of every row.
    void firstRowsShownBeforeTheCount()
    {
        // Stock 1, 2, ... 150: a total of 150 * 151 / 2 = 11325.
        const int many = 150;
        {
            Transaction t(Shared_Connection());
            for (int i = 1; i <= many; ++i) {
                Test_Item item;
                item.barcode = QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0'));
                item.name = QStringLiteral("多件商品%1").arg(i);
                item.stock = QString::number(i);
                f.addItem(item);
            }
            t.commit();
        }
        const QStringList plain = plainRows(QStringLiteral("多件商品"), false);
        QCOMPARE(plain.size(), many);
        QCOMPARE(plain.first(), QStringLiteral("M001"));

        // Only the count is slowed: it is read after the rows.
        auto openings = std::make_shared<std::atomic<int>>(0);
        Set_Background_Query_Delay([openings](Connection& c) {
            if (openings->fetch_add(1) == 0) return;
            Run_Slow_Statement(c);
        });
        Tform_select_item* p = openPicker(QStringLiteral("多件商品"));
        QTRY_VERIFY(p->ZQuery_SHANG_PIN_BIAO->Active());
        QVERIFY(p->Counting());
        QVERIFY(p->Searching());
        const int shown = p->DBGrid_SHANG_PIN_BIAO->model()->rowCount();
        QVERIFY2(shown > 0 && shown < many, qPrintable(QString::number(shown)));
        QCOMPARE(listed(), plain.mid(0, shown));
        QCOMPARE(p->StatusBar1->PanelText(0), QStringLiteral("正在查询..."));
        QCOMPARE(p->Label_KU_CUN->text(), QStringLiteral("总库存："));
        const int ticks = Event_Loop_Ticks(600);
        QVERIFY2(p->Counting(), "the slow count should still run");
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        // Esc stops the count; the rows stay.
        escStops(p);
        QVERIFY(p->ZQuery_SHANG_PIN_BIAO->Active());
        QCOMPARE(f.dialogs->messages(), QStringList());
        Window_Key_Into(p->Edit_Search_Text, Qt::Key_Escape);
        QTRY_VERIFY(!p->isVisible());

        Set_Background_Query_Delay({});
        p = openPicker(QStringLiteral("多件商品"));
        QVERIFY(Wait_For_Searches(p));
        QCOMPARE(p->List_Row_Count(), many);
        QCOMPARE(p->List_Stock_Total(), Currency::fromInt(11325));
        QCOMPARE(p->StatusBar1->PanelText(0), QStringLiteral("共计：150 项  "));
        p->ZQuery_SHANG_PIN_BIAO->FetchAll();
        QCOMPARE(listed(), plain);
    }

    // Every item and a category are read off the window's thread as a
    // search is: slowed, the event loop keeps turning and the status line
    // says the list is being read; the first Esc stops it in the engine, the
    // next closes the picker.
    void listsKeepTheWindowUsableAndEscStopsThem_data()
    {
        QTest::addColumn<QString>("list");
        for (const char* list : {"every item, on opening", "every item, F12", "a category"})
            QTest::newRow(list) << QString::fromLatin1(list);
    }
    void listsKeepTheWindowUsableAndEscStopsThem()
    {
        QFETCH(QString, list);
        drinks();
        if (list.endsWith(QLatin1String("on opening"))) Make_Searches_Slow();
        Tform_select_item* p = openPicker(QString());
        if (!list.endsWith(QLatin1String("on opening"))) {
            QVERIFY(Wait_For_Searches(p));
            Make_Searches_Slow();
            showList(p, list);
        }
        slowListRuns(p);
        if (QTest::currentTestFailed()) return;
        // Esc where the keyboard is: the search box, or the category list
        // just clicked.
        QWidget* keys = QApplication::focusWidget();
        QVERIFY(keys);
        escStops(p, keys);
        QVERIFY(Stopped_Searches_Delivered());
        QVERIFY(!p->ZQuery_SHANG_PIN_BIAO->Active());
        QCOMPARE(f.dialogs->messages(), QStringList());
        Window_Key_Into(keys, Qt::Key_Escape);
        QTRY_VERIFY(!p->isVisible());
    }

    // Finished, they list the rows of the plain statement in its order,
    // with their count and stock total.
    void listsHaveThePlainRows_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("bySales");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("stock");
        const QString every = QStringLiteral("select TIAO_MA from SHANG_PIN_BIAO where ZHUANG_TAI=1");
        const QString drinks = every + QStringLiteral(" and LEI_BIE='饮料'");
        const QString byId = QStringLiteral(" order by ID");
        const QString bySold = QStringLiteral(" order by XIAO_SHOU_SHU_LIANG desc");
        // Stock 1 each but X4's 14242; X3 is not sold any more.
        QTest::newRow("every item, on opening, by ID") << "every item, on opening" << false << every + byId
                                                       << QStringList{"69004242001", "X1", "X2", "X4", "X5", "X6"}
                                                       << "总库存：14247.00";
        QTest::newRow("every item, F12, by units sold") << "every item, F12" << true << every + bySold
                                                        << QStringList{"X4", "X1", "X6", "X2", "69004242001", "X5"}
                                                        << "总库存：14247.00";
        QTest::newRow("a category, by ID") << "a category" << false << drinks + byId << QStringList{"69004242001", "X2"}
                                           << "总库存：2.00";
        QTest::newRow("a category, by units sold") << "a category" << true << drinks + bySold
                                                   << QStringList{"X2", "69004242001"} << "总库存：2.00";
    }
    void listsHaveThePlainRows()
    {
        QFETCH(QString, list);
        QFETCH(bool, bySales);
        QFETCH(QString, plain);
        QFETCH(QStringList, rows);
        QFETCH(QString, stock);
        drinks();
        QCOMPARE(Db_Column(plain), rows);
        if (bySales) Write_Sorted_Option();
        Tform_select_item* p = openPicker(QString());
        QCOMPARE(p->CheckBox_Sorted->isChecked(), bySales);
        if (!list.endsWith(QLatin1String("on opening"))) {
            QVERIFY(Wait_For_Searches(p));
            showList(p, list);
        }
        QVERIFY(Wait_For_Searches(p));
        QCOMPARE(listed(), rows);
        QCOMPARE(p->List_Row_Count(), rows.size());
        QCOMPARE(p->StatusBar1->PanelText(0), QStringLiteral("共计：%1 项  ").arg(rows.size()));
        QCOMPARE(p->Label_KU_CUN->text(), stock);
        QCOMPARE(p->ZQuery_SHANG_PIN_BIAO->FieldByName("TIAO_MA")->AsString(), rows.first());
        QCOMPARE(f.dialogs->messages(), QStringList());
    }

private:
    // The drinks: the first item, X2 and the inactive X3; the category list
    // offers them after the snacks.
    void drinks()
    {
        Sql_Exec(Shared_Connection(), "update SHANG_PIN_BIAO set LEI_BIE='饮料' where TIAO_MA in ('69004242001','X2','X3')");
        Sql_Exec(Shared_Connection(), "update SHU_XING_BIAO set LEI_BIE=?", {QStringLiteral("零食\r\n饮料\r\n")});
    }
    static QStringList Db_Column(const QString& sql)
    {
        QStringList values;
        QSqlQuery q = Sql_Exec(Shared_Connection(), sql);
        while (q.next()) values << q.value(0).toString();
        return values;
    }
    // The picker's remembered option: sorted by units sold.
    static void Write_Sorted_Option()
    {
        TIniFile(Program_Path("Privates\\sort.ini")).WriteString("set", "CheckBox_Sorted", "1");
    }
    // The list asked for as a user asks: F12, or a click on the category.
    static void showList(Tform_select_item* p, const QString& list)
    {
        if (list.endsWith(QLatin1String("F12"))) {
            Window_Key_Into(p->Edit_Search_Text, Qt::Key_F12);
            return;
        }
        QListWidgetItem* drinks = p->ListBox_Category->findItems(QStringLiteral("饮料"), Qt::MatchExactly).value(0);
        QVERIFY(drinks);
        QListWidget* box = p->ListBox_Category;
        Window_Mouse_Click(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(drinks).center());
    }
    // A slowed list is being read: the status line says so, the event loop
    // keeps turning and what is typed meanwhile reaches the search box.
    static void slowListRuns(Tform_select_item* p)
    {
        QVERIFY(p->Searching());
        QCOMPARE(p->StatusBar1->PanelText(0), QStringLiteral("正在查询..."));
        QCOMPARE(p->StatusBar1->PanelText(1), QStringLiteral("正在查询，按Esc键停止。"));
        const int ticks = Event_Loop_Ticks(600);
        QVERIFY2(p->Searching(), "the slow statement should still run");
        // Ticks of 20 ms kept coming (a loaded machine loses some).
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        Window_Type_Into(p->Edit_Search_Text, QStringLiteral("ab"));
        QCOMPARE(p->Edit_Search_Text->text(), QStringLiteral("ab"));
    }
    // Esc stops what runs in the engine at once; the picker stays and says so.
    static void escStops(Tform_select_item* p, QWidget* keys = nullptr)
    {
        QElapsedTimer t;
        t.start();
        Window_Key_Into(keys ? keys : p->Edit_Search_Text, Qt::Key_Escape);
        QVERIFY(!p->Searching());
        QVERIFY2(Happened_At_Once("Esc to the search stopped", t.elapsed()), qPrintable(QString::number(t.elapsed())));
        QVERIFY(p->isVisible());
        QCOMPARE(p->StatusBar1->PanelText(0), QStringLiteral("查询已停止"));
    }
    Tform_select_item* openPicker(const QString& search)
    {
        auto* p = new Tform_select_item;
        m_picker.reset(p);
        p->Item_Picker_Caller_Key = QStringLiteral("memdataset_sales");
        p->Edit_Search_Text->setText(search);
        p->show();
        p->activateWindow();
        if (!QTest::qWaitForWindowActive(p)) qWarning("the picker did not become active");
        p->Edit_Search_Text->setFocus();
        return p;
    }
    QStringList listed() const
    {
        QStringList codes;
        TZQuery* q = m_picker->ZQuery_SHANG_PIN_BIAO;
        for (int r = 0; r < q->ViewRowCount(); ++r) codes << q->ViewValue(r, q->FieldByName("TIAO_MA")->Index()).toString();
        return codes;
    }
    Picker_Fixture f;
    std::unique_ptr<Tform_select_item> m_picker;
};

QTEST_MAIN(TestPickerSearch)
#include "test_picker_search.moc"
