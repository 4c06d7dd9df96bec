// The item list's search (the search dialog on the item window) runs off the
// window's thread: while a slow statement runs the event loop keeps turning,
// the status line says the search runs, the first Esc stops it in the engine
// (the status line says so) and the next closes the window; finished, the
// search lists the same rows in the same order as the plain statement, for
// a text and for digits.
#include "catalogue_fixture.h"
#include "support/user_input.h"

#include "catalogue/unit_items.h"
#include "core/db_helpers.h"
#include "support/search_wait.h"
#include "support/search_dialog_keys.h"
#include "support/window_input.h"
#include "widgets/unit_search.h"

#include <QElapsedTimer>
#include <atomic>
#include <QRadioButton>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestItemSearch : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CatalogueFixture> db;
    TForm_Items* w = nullptr;

    void openWindow()
    {
        w = new TForm_Items;
        QVERIFY(Wait_For_Searches());
        w->resize(1200, 700);
        QVERIFY(Show_Active(w));
    }
    // The search dialog on the list: the text in barcodes and names.
    void search(const QString& text)
    {
        Tform_search dlg;
        dlg.AddColumn(QStringLiteral("条码"));
        dlg.AddColumn(QStringLiteral("品名"));
        dlg.RadioButton_Asc->setChecked(true);
        dlg.ComboBox1->setEditText(QStringLiteral("SHANG_PIN_BIAO"));
        dlg.Edit1->setText(text);
        dlg.BitBtn_OKClick();
    }
    // The plain statement: the text in a barcode or a name, inactive items
    // too, by ID; their barcodes, and their IDs in ids.
    static QStringList plainRows(const QString& text, QList<int>& ids)
    {
        TZQuery q;
        q.SetSQL(QStringLiteral("select ID, TIAO_MA from SHANG_PIN_BIAO where TIAO_MA containing CAST(:S AS VARCHAR(100)) "
                                "or PIN_MING containing CAST(:S AS VARCHAR(100)) order by ID"));
        q.ParamByName(QStringLiteral("S"))->SetValue(text);
        q.Open();
        QStringList codes;
        for (q.First(); !q.Eof(); q.Next()) {
            ids << q.FieldByName(QStringLiteral("ID"))->AsInteger();
            codes << q.FieldByName(QStringLiteral("TIAO_MA"))->AsString();
        }
        return codes;
    }
    QList<int> listedIds()
    {
        QList<int> ids;
        TZQuery* q = w->ZQuery_SHANG_PIN_BIAO;
        q->FetchAll();
        for (int r = 0; r < q->ViewRowCount(); ++r) ids << q->ViewValue(r, q->FieldByName("ID")->Index()).toInt();
        return ids;
    }

private slots:
    void init()
    {
        db = std::make_unique<CatalogueFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
        db->addItem("69004242001", "可乐");
        db->addItem("X1", "4242号饼干");
        db->addItem("X2", "薯片");
        const int inactive = db->addItem("X3", "停售4242号");
        db->exec("update SHANG_PIN_BIAO set ZHUANG_TAI=0 where ID=?", {inactive});
        db->addItem("X4", "abc4242号XYZ");
        db->addItem("X5", "另一个");
    }
    void cleanup()
    {
        Set_Background_Query_Delay({});
        End_Window_Test(w, db);
    }

    void slowSearchKeepsTheWindowUsableAndEscStopsIt()
    {
        openWindow();
        Make_Searches_Slow();
        search(QStringLiteral("4242号"));
        QVERIFY(w->List_Searching());
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("正在查询..."));
        QCOMPARE(w->StatusBar1->PanelText(1), QStringLiteral("正在查询，按Esc键停止。"));
        const int ticks = Event_Loop_Ticks(600);
        QVERIFY2(w->List_Searching(), "the slow statement should still run");
        // Ticks of 20 ms kept coming (a loaded machine loses some).
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        // Esc stops it in the engine at once; the window stays.
        QElapsedTimer t;
        t.start();
        QVERIFY(Press_Key_In(w, Qt::Key_Escape));
        QVERIFY(!w->List_Searching());
        QVERIFY2(Happened_At_Once("Esc to the search stopped", t.elapsed()), qPrintable(QString::number(t.elapsed())));
        QVERIFY(w->isVisible());
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("查询已停止"));
        QVERIFY(Stopped_Searches_Delivered());
        QVERIFY(!w->ZQuery_SHANG_PIN_BIAO->Active());
        QCOMPARE(db->dialogs->messages(), QStringList());
        // The next Esc closes it.
        QPointer<TForm_Items> guard(w);
        QVERIFY(Press_Key_In(w, Qt::Key_Escape));
        QTRY_VERIFY(!guard || !guard->isVisible());
        if (!guard) w = nullptr;
    }

    void sameRowsAndOrderAsThePlainStatement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("barcodes");
        QTest::newRow("text") << "4242号" << QStringList{"X1", "X3", "X4"};
        QTest::newRow("digits") << "4242" << QStringList{"69004242001", "X1", "X3", "X4"};
    }
    void sameRowsAndOrderAsThePlainStatement()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, barcodes);
        QList<int> plain;
        QCOMPARE(plainRows(text, plain), barcodes);
        openWindow();
        search(text);
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(listedIds(), plain);
        QTRY_COMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共计：%1 项  ").arg(plain.size()));
        // No count column to show: the window counts the rows itself.
        QVERIFY(!w->ZQuery_SHANG_PIN_BIAO->FindField(Search_Count_Field));
    }

    // More rows than the first read brings, searched or every item: the
    // first rows are shown while their count runs off the window's thread
    // (slowed here) and the status line says so; Esc stops the count and
    // keeps the rows, the next closes the window. Unslowed, the count is of
    // every row and the rows come in the plain order.
    void firstRowsShownBeforeTheCount_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("a search") << "a search";
        QTest::newRow("every item") << "every item";
    }
    void firstRowsShownBeforeTheCount()
    {
        QFETCH(QString, list);
        const int many = 150;
        for (int i = 1; i <= many; ++i)
            db->addItem(QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("多件商品%1").arg(i));
        // The six items of init and the many.
        const QString plainSql = list == QLatin1String("a search")
                                     ? QStringLiteral("select ID from SHANG_PIN_BIAO where PIN_MING containing '多件商品' order by ID")
                                     : QStringLiteral("select ID from SHANG_PIN_BIAO order by ID");
        QList<int> plain;
        {
            TZQuery q;
            q.SetSQL(plainSql);
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) plain << q.FieldByName(QStringLiteral("ID"))->AsInteger();
        }
        QCOMPARE(plain.size(), list == QLatin1String("a search") ? many : many + 6);
        auto showList = [this, &list] {
            if (list == QLatin1String("a search")) search(QStringLiteral("多件商品"));
            else Window_Click(w->SpeedButton_All);
        };

        openWindow();
        QVERIFY(Wait_For_Searches(w));
        // Only the count is slowed: a search's rows are read first.
        auto openings = std::make_shared<std::atomic<int>>(list == QLatin1String("a search") ? 0 : 1);
        Set_Background_Query_Delay([openings](Connection& c) {
            if (openings->fetch_add(1) == 0) return;
            Run_Slow_Statement(c);
        });
        showList();
        QTRY_VERIFY(w->ZQuery_SHANG_PIN_BIAO->Active() && w->List_Counting());
        QVERIFY(!w->List_Searching());
        const int shown = w->ZQuery_SHANG_PIN_BIAO->RecordCount();
        QVERIFY2(shown > 0 && shown < plain.size(), qPrintable(QString::number(shown)));
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("正在查询..."));
        QCOMPARE(w->StatusBar1->PanelText(1), QStringLiteral("正在查询，按Esc键停止。"));
        const int ticks = Event_Loop_Ticks(600);
        QVERIFY2(w->List_Counting(), "the slow count should still run");
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("正在查询..."));
        // Esc stops the count at once; the rows and the window stay.
        QElapsedTimer t;
        t.start();
        QVERIFY(Press_Key_In(w, Qt::Key_Escape));
        QVERIFY(!w->List_Counting());
        QVERIFY2(Happened_At_Once("Esc to the search stopped", t.elapsed()), qPrintable(QString::number(t.elapsed())));
        QVERIFY(w->isVisible());
        QVERIFY(w->ZQuery_SHANG_PIN_BIAO->Active());
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("查询已停止"));
        QCOMPARE(w->Listed_Count(), -1);
        QCOMPARE(db->dialogs->messages(), QStringList());

        // Unslowed: the count of every row, the rows in the plain order.
        Set_Background_Query_Delay({});
        showList();
        QVERIFY(Wait_For_Searches(w));
        QTRY_COMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共计：%1 项  ").arg(plain.size()));
        QCOMPARE(w->Listed_Count(), plain.size());
        // A row deleted counts down, the rows not read yet still unread.
        QVERIFY(w->ZQuery_SHANG_PIN_BIAO->CanFetchMore());
        QCOMPARE(w->ZQuery_SHANG_PIN_BIAO->FieldByName(QStringLiteral("ID"))->AsInteger(), plain.first());
        db->dialogs->answer(DialogAnswer::Ok);
        w->SpeedButton_DeleteClick();
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共计：%1 项  ").arg(plain.size() - 1));
        QCOMPARE(listedIds(), plain.mid(1));
        QCOMPARE(db->dialogs->messages(), QStringList());

        // The next Esc closes the window.
        QPointer<TForm_Items> guard(w);
        QVERIFY(Press_Key_In(w, Qt::Key_Escape));
        QTRY_VERIFY(!guard || !guard->isVisible());
        if (!guard) w = nullptr;
    }

    // Any text searches: characters beyond the basic plane, an emoji and a
    // combining mark, typed as keys into the search dialog the window's
    // 查询 opens (every shown column ticked), list the items whose barcode
    // or name holds the text, as the plain containing statement does, and no
    // message shows, under three characters (no index) or not.
    void anyTextSearches_data() { Wide_Text_Searches_Data(); }
    void anyTextSearches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, barcodes);
        for (const Wide_Text_Item& item : Wide_Text_Items()) db->addItem(item.barcode, item.name);
        QList<int> plain;
        QCOMPARE(plainRows(text, plain), barcodes);

        openWindow();
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(Search_With_Dialog(w->SpeedButton_Search, text), text);
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(listedIds(), plain);
        if (!plain.isEmpty()) QTRY_COMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共计：%1 项  ").arg(plain.size()));
        QCOMPARE(db->dialogs->messages(), QStringList());
    }

    // The search as the window's command ticks it: every shown column but the
    // first, the creation time and the number columns among them. Texts that
    // hit the time (its fraction, its clock, across date and time), a cost,
    // digits and a text list the rows of the plain containing statement over
    // those columns, in order, and a number text finds them through the
    // fragments rather than by reading the item table.
    void shownColumnsSameRowsAsThePlainStatement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("barcodes");
        QTest::newRow("digits") << "4242" << QStringList{"69004242001", "X1", "X2", "X3", "X4", "X5"};
        QTest::newRow("clock") << "12:42" << QStringList{"X2"};
        QTest::newRow("date and time") << "06 12:4" << QStringList{"X2"};
        QTest::newRow("fraction") << ".4242" << QStringList{"X2"};
        QTest::newRow("cost") << "4242.5" << QStringList{"X5"};
        QTest::newRow("year") << "2020-01" << QStringList{"69004242001", "X1", "X3", "X4", "X5"};
        QTest::newRow("text") << "4242号" << QStringList{"X1", "X3", "X4"};
    }
    void shownColumnsSameRowsAsThePlainStatement()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, barcodes);
        db->exec("update SHANG_PIN_BIAO set SHI_JIAN = '2020-01-01 08:00:00'");
        db->exec("update SHANG_PIN_BIAO set SHI_JIAN = '2023-05-06 12:42:09.4242' where TIAO_MA = 'X2'");
        db->exec("update SHANG_PIN_BIAO set JIN_JIA = 4242.5 where TIAO_MA = 'X5'");
        openWindow();
        TZQuery* list = w->ZQuery_SHANG_PIN_BIAO;
        QVERIFY(Wait_For_Searches(w));
        // The shown columns, as the window's search dialog lists them.
        Tform_search dlg;
        QStringList columns;
        for (int i = 1; i < list->FieldCount(); ++i) {
            if (!list->Fields(i)->Visible()) continue;
            dlg.AddColumn(list->Fields(i)->DisplayLabel(), true);
            columns << list->Fields(i)->FieldName();
        }
        QVERIFY2(columns.contains(QStringLiteral("SHI_JIAN")) && columns.contains(QStringLiteral("JIN_JIA")),
                 qPrintable(columns.join(QLatin1Char(','))));
        // The plain statement: any of them holds the text as it shows.
        QStringList where;
        for (const QString& c : columns) where << QStringLiteral("CAST(%1 AS VARCHAR(255)) containing CAST(:S AS VARCHAR(100))").arg(c);
        TZQuery q;
        q.SetSQL(QStringLiteral("select ID, TIAO_MA from SHANG_PIN_BIAO where ") + where.join(QStringLiteral(" or "))
                 + QStringLiteral(" order by ID"));
        q.ParamByName(QStringLiteral("S"))->SetValue(text);
        q.Open();
        QList<int> plain;
        QStringList plainCodes;
        for (q.First(); !q.Eof(); q.Next()) {
            plain << q.FieldByName(QStringLiteral("ID"))->AsInteger();
            plainCodes << q.FieldByName(QStringLiteral("TIAO_MA"))->AsString();
        }
        QCOMPARE(plainCodes, barcodes);

        dlg.RadioButton_Asc->setChecked(true);
        dlg.ComboBox1->setEditText(QStringLiteral("SHANG_PIN_BIAO"));
        dlg.Edit1->setText(text);
        dlg.BitBtn_OKClick();
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(listedIds(), plain);
        QTRY_COMPARE(w->StatusBar1->PanelText(0), QStringLiteral("共计：%1 项  ").arg(plain.size()));
        // A number text of three characters or more: through the number
        // fragments.
        if (!text.contains(QStringLiteral("号")))
            QVERIFY2(list->SQL().contains(QStringLiteral("SHU_ZI_PIAN_DUAN_WEI_BIAO")), qPrintable(list->SQL()));
    }
};

QTEST_MAIN(TestItemSearch)
#include "test_item_search.moc"
