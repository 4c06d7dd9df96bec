// The warehouse window: adding, the rename with its cascade over the seven
// copies of a warehouse name, the refusals, delete, and the machine's pin.
#include "inventory/stock_store.h"
#include "support/window_thread_watch.h"
#include "inventory/unit_warehouse.h"
#include "widgets/window_reads.h"
#include "inventory_fixture.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include "core/ini_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QFile>
#include <QPushButton>

class TestWarehouse : public QObject {
    Q_OBJECT
private:
    Inventory_Fixture f;
    Tform_warehouse* form = nullptr;

    QStringList names()
    {
        QStringList out;
        QSqlQuery q = Sql_Exec(f.c(), "select MING_CHENG from CANG_KU_BIAO order by ID");
        while (q.next()) out << q.value(0).toString();
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(f.open()); }
    void init()
    {
        f.reset();
        QFile::remove(Warehouse_Pin_File());
        form = new Tform_warehouse;
        form->show();
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
    }

    void addTrimmedAndUnique()
    {
        f.dialogs->answerInput("  一号库 ");
        Window_Click(form->BitBtn_Add);
        f.dialogs->answerInput("一号库");
        Window_Click(form->BitBtn_Add);
        f.dialogs->answerInput(" ");
        Window_Click(form->BitBtn_Add);
        f.dialogs->cancelInput();
        Window_Click(form->BitBtn_Add);
        QCOMPARE(names(), QStringList{"一号库"});
        QCOMPARE(f.dialogs->messages(), QStringList({"仓库名称已存在。", "仓库名称不能为空。"}));
        QCOMPARE(Sql_Value(f.c(), "select CAO_ZUO_YUAN from CANG_KU_BIAO").toString(), QString("admin"));
        QCOMPARE(form->ZQuery_CANG_KU_BIAO->RecordCount(), 1);
        // Letter case alone is no other warehouse.
        f.dialogs->answerInput("Abc");
        Window_Click(form->BitBtn_Add);
        f.dialogs->answerInput("aBC");
        Window_Click(form->BitBtn_Add);
        QCOMPARE(names().size(), 2);
    }

    void renameCascades()
    {
        f.addWarehouse("Old");
        f.addItem("T", "Old", "1");
        f.addItem("U", "old", "1");   // other letter case: the same warehouse
        Sql_Exec(f.c(), "insert into XIAO_SHOU_BIAO (ID, CANG_KU) values (1, 'Old')");
        Sql_Exec(f.c(), "insert into JIN_HUO_BIAO (ID, CANG_KU) values (1, 'OLD')");
        Sql_Exec(f.c(), "insert into PAN_DIAN_BIAO (ID, CANG_KU) values (1, 'Old')");
        Sql_Exec(f.c(), "insert into YI_DONG_BIAO (ID, CANG_KU) values (1, 'Old')");
        Sql_Exec(f.c(), "insert into DIAO_BO_BIAO (ID, DIAO_CHU_CANG_KU, DIAO_RU_CANG_KU) values (1, 'Old', 'Other')");
        Sql_Exec(f.c(), "insert into DIAO_BO_BIAO (ID, DIAO_CHU_CANG_KU, DIAO_RU_CANG_KU) values (2, 'Other', 'Old')");
        // The rows added above, read again as the window reads them.
        QVERIFY(Open_Waiting(form, *form->ZQuery_CANG_KU_BIAO));
        f.dialogs->answerInput(" New ");
        Window_Click(form->BitBtn_Edit);
        QCOMPARE(f.dialogs->messages(), QStringList());
        QCOMPARE(names(), QStringList{"New"});
        QCOMPARE(f.count("select count(*) from SHANG_PIN_BIAO where CANG_KU='New'"), 2);
        for (const char* t : {"XIAO_SHOU_BIAO", "JIN_HUO_BIAO", "PAN_DIAN_BIAO", "YI_DONG_BIAO"})
            QCOMPARE(f.count(QStringLiteral("select count(*) from %1 where CANG_KU='New'").arg(t)), 1);
        QCOMPARE(f.count("select count(*) from DIAO_BO_BIAO where DIAO_CHU_CANG_KU='New'"), 1);
        QCOMPARE(f.count("select count(*) from DIAO_BO_BIAO where DIAO_RU_CANG_KU='New'"), 1);
        QCOMPARE(f.count("select count(*) from DIAO_BO_BIAO where DIAO_RU_CANG_KU='Other' or DIAO_CHU_CANG_KU='Other'"), 2);
    }

    // Years of sale lines are renamed in steps (the bar moves between
    // them), all in one transaction: a rename cut off after some steps
    // leaves every row with the old name; one that runs through renames
    // every row.
    void renameInStepsIsOneDocument()
    {
        f.addWarehouse("Old");
        const int id = Sql_Value(f.c(), "select ID from CANG_KU_BIAO where MING_CHENG='Old'").toInt();
        Sql_Exec(f.c(), "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 30000) DO BEGIN "
                        "INSERT INTO XIAO_SHOU_BIAO (ID, CANG_KU) VALUES (:i * 3, IIF(MOD(:i, 2) = 0, 'Old', 'Other')); "
                        "i = i + 1; END END");
        Sql_Exec(f.c(), "SET GENERATOR S_XIAO_SHOU_BIAO_ID TO 90000");
        QList<double> steps;
        try {
            Rename_Warehouse(f.c(), id, "Old", "New", "admin", [&](double done) {
                steps << done;
                if (steps.size() == 3) throw DbError(QStringLiteral("cut"));
            });
            QFAIL("the rename was not cut");
        } catch (const DbError&) {
        }
        QCOMPARE(steps.size(), 3);
        QVERIFY(f.c().isConnected() && !f.c().inTransaction());
        QCOMPARE(names(), QStringList{"Old"});
        QCOMPARE(f.count("select count(*) from XIAO_SHOU_BIAO where CANG_KU='Old'"), 15000);
        QCOMPARE(f.count("select count(*) from XIAO_SHOU_BIAO where CANG_KU='New'"), 0);

        steps.clear();
        QCOMPARE(Rename_Warehouse(f.c(), id, "Old", "New", "admin", [&](double done) { steps << done; }),
                 Warehouse_Change::Done);
        QVERIFY(steps.size() > 3);
        for (int i = 1; i < steps.size(); ++i) QVERIFY(steps[i] >= steps[i - 1]);
        QCOMPARE(steps.last(), 1.0);
        QCOMPARE(names(), QStringList{"New"});
        QCOMPARE(f.count("select count(*) from XIAO_SHOU_BIAO where CANG_KU='New'"), 15000);
        QCOMPARE(f.count("select count(*) from XIAO_SHOU_BIAO where CANG_KU='Old'"), 0);
        QCOMPARE(f.count("select count(*) from XIAO_SHOU_BIAO where CANG_KU='Other'"), 15000);
    }

    // Esc while the bar runs asks whether to stop: yes leaves every name as
    // it was (the rename is one transaction), no lets it run through. Keys
    // and clicks other than Esc reach no window meanwhile.
    void renameStoppedByEsc_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("stopped") << true;
        QTest::newRow("let run") << false;
    }
    void renameStoppedByEsc()
    {
        QFETCH(bool, stop);
        f.addWarehouse("Old");
        Sql_Exec(f.c(), "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 30000) DO BEGIN "
                        "INSERT INTO XIAO_SHOU_BIAO (ID, CANG_KU) VALUES (:i * 3, IIF(MOD(:i, 2) = 0, 'Old', 'Other')); "
                        "i = i + 1; END END");
        Sql_Exec(f.c(), "SET GENERATOR S_XIAO_SHOU_BIAO_ID TO 90000");
        // The rows added above, read again as the window reads them.
        QVERIFY(Open_Waiting(form, *form->ZQuery_CANG_KU_BIAO));
        f.dialogs->answerInput("New");
        f.dialogs->answer(stop ? DialogAnswer::Yes : DialogAnswer::No);
        // The keys come while the rename runs: the timer fires at its
        // first step, when the progress window lets the windows work.
        QString label;
        bool deleteTaken = false;
        QTimer::singleShot(0, [&] {
            QWidget* bar = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("Progress_Window") && w->isVisible()) bar = w;
            QVERIFY(bar);
            label = bar->findChild<QLabel*>()->text();
            // The keyboard is the progress window's: a Space (the delete
            // button's key where the focus was) does nothing, Esc asks.
            QCOMPARE(QApplication::activeModalWidget(), bar);
            Window_Key_Click(Qt::Key_Space);
            deleteTaken = !f.dialogs->questions().isEmpty();
            Window_Key_Into(bar, Qt::Key_Escape);
        });
        Window_Click(form->BitBtn_Edit);
        QCOMPARE(label, QStringLiteral("正在修改仓库名称，请稍候...\n按Esc键停止。"));
        QVERIFY(!deleteTaken);
        QCOMPARE(f.dialogs->questions(),
                 QStringList{"是否停止修改仓库名称？停止后仓库名称和所有记录都保持原来的名称。"});
        QVERIFY(f.c().isConnected() && !f.c().inTransaction());
        if (stop) {
            QCOMPARE(f.dialogs->messages(), QStringList{"已停止，仓库名称未改变，所有记录仍是原来的仓库名称。"});
            QCOMPARE(names(), QStringList{"Old"});
            QCOMPARE(f.count("select count(*) from XIAO_SHOU_BIAO where CANG_KU='Old'"), 15000);
            QCOMPARE(f.count("select count(*) from XIAO_SHOU_BIAO where CANG_KU='New'"), 0);
        } else {
            QCOMPARE(f.dialogs->messages(), QStringList());
            QCOMPARE(names(), QStringList{"New"});
            QCOMPARE(f.count("select count(*) from XIAO_SHOU_BIAO where CANG_KU='New'"), 15000);
            QCOMPARE(f.count("select count(*) from XIAO_SHOU_BIAO where CANG_KU='Old'"), 0);
        }
        QCOMPARE(f.count("select count(*) from XIAO_SHOU_BIAO where CANG_KU='Other'"), 15000);
    }

    // A rename over rows that each take the engine a while keeps the event
    // loop turning (the windows paint, Esc is taken) from the first step to
    // the last, wherever in the table the warehouse's rows are, and renames
    // every one of them. Each row of the warehouse is made slow by a trigger
    // counting a cross join of the engine's own tables.
    void renameKeepsTheWindowTurning_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("spacing");   // keys between two rows of the warehouse
        QTest::addColumn<int>("rows");      // rows of the warehouse
        QTest::addColumn<int>("stretch");   // rows of another warehouse before the first
        QTest::newRow("sale lines, spread") << "XIAO_SHOU_BIAO" << 997 << 80 << 0;
        QTest::newRow("sale lines, side by side") << "XIAO_SHOU_BIAO" << 1 << 80 << 0;
        QTest::newRow("items, spread") << "SHANG_PIN_BIAO" << 331 << 80 << 0;
        // The steps grow over the other warehouse's rows, which cost little:
        // the first step into the warehouse's own rows must not take them all.
        QTest::newRow("sale lines, side by side after a long stretch") << "XIAO_SHOU_BIAO" << 1 << 240 << 30000;
    }
    void renameKeepsTheWindowTurning()
    {
        QFETCH(QString, table);
        QFETCH(int, spacing);
        QFETCH(int, rows);
        QFETCH(int, stretch);
        f.addWarehouse("Old");
        Sql_Exec(f.c(), QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                                       "INSERT INTO %2 (ID, CANG_KU) VALUES (:i, 'Other'); i = i + 1; END END")
                            .arg(stretch)
                            .arg(table));
        Sql_Exec(f.c(), QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                                       "INSERT INTO %2 (ID, CANG_KU) VALUES (%5 + :i * %3, 'Old'); "
                                       "INSERT INTO %2 (ID, CANG_KU) VALUES (%5 + :i * %3 + %4, 'Other'); "
                                       "i = i + 1; END END")
                            .arg(rows)
                            .arg(table)
                            .arg(spacing + 1)
                            .arg(spacing == 1 ? 1 : spacing / 2)
                            .arg(stretch));
        Sql_Exec(f.c(), QStringLiteral("SET GENERATOR S_%1_ID TO %2").arg(table).arg(stretch + (rows + 1) * (spacing + 1)));
        // Every renamed row of the warehouse costs the engine a count of
        // RDB$TYPES squared and is counted on a sequence, outside every
        // transaction: a connection of its own reads how far the rename got
        // at each turn of the event loop.
        QSqlQuery ddl(f.c().database());
        QVERIFY(ddl.exec(QStringLiteral("RECREATE SEQUENCE TEST_ROWS_RENAMED")));
        QVERIFY(ddl.exec(QStringLiteral("CREATE TRIGGER TEST_SLOW_ROW FOR %1 ACTIVE BEFORE UPDATE AS DECLARE N INTEGER; "
                                        "BEGIN SELECT COUNT(*) FROM RDB$TYPES A CROSS JOIN RDB$TYPES B INTO :N; "
                                        "N = NEXT VALUE FOR TEST_ROWS_RENAMED; END")
                             .arg(table)));
        Connection watcher;
        QString error;
        QVERIFY2(watcher.open(f.folder->params(), &error), qPrintable(error));
        auto renamed = [&] {
            const Test_Own_Statements own;
            return Sql_Value(watcher, "select gen_id(TEST_ROWS_RENAMED, 0) from RDB$DATABASE").toInt();
        };
        int seen = 0;          // rows renamed at the last turn
        int largestStep = 0;   // the most rows renamed between two turns
        int turnsPartway = 0;  // turns that found the rename begun and not done
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, [&] {
            const int now = renamed();
            largestStep = std::max(largestStep, now - seen);
            if (now > 0 && now < rows) ++turnsPartway;
            seen = now;
        });
        // The rows added above, read again as the window reads them.
        QVERIFY(Open_Waiting(form, *form->ZQuery_CANG_KU_BIAO));
        f.dialogs->answerInput("New");
        auto count = std::make_unique<Event_Loop_Tick_Count>();
        QElapsedTimer t;
        t.start();
        watch.start();
        Window_Click(form->BitBtn_Edit);
        watch.stop();
        const qint64 ms = t.elapsed();
        const int ticks = count->ticks;
        const qint64 longestGap = count->longestGap;
        count.reset();
        const int renamedRows = renamed();
        largestStep = std::max(largestStep, renamedRows - seen);
        QVERIFY(ddl.exec(QStringLiteral("DROP TRIGGER TEST_SLOW_ROW")));
        QVERIFY(ddl.exec(QStringLiteral("DROP SEQUENCE TEST_ROWS_RENAMED")));
        QCOMPARE(f.dialogs->messages(), QStringList());
        QCOMPARE(names(), QStringList{"New"});
        QCOMPARE(f.count(QStringLiteral("select count(*) from %1 where CANG_KU='New'").arg(table)), rows);
        QCOMPARE(f.count(QStringLiteral("select count(*) from %1 where CANG_KU='Other'").arg(table)), rows + stretch);
        qInfo("renamed in %lld ms: %d turns found it part-way, at most %d of %d rows between two turns; "
              "%d ticks of 20 ms, longest gap %lld ms",
              ms, turnsPartway, largestStep, rows, ticks, longestGap);
        // Each of the warehouse's rows renamed once, in steps between which
        // the event loop turned (a rename in one piece gives it no turn
        // part-way); no step took half of the rows at once. How long the
        // loop is held is measured on the big shop in bench/.
        QCOMPARE(renamedRows, rows);
        QVERIFY2(turnsPartway >= 2, qPrintable(QString::number(turnsPartway)));
        QVERIFY2(largestStep < rows / 2, qPrintable(QStringLiteral("%1 of %2 rows in one step").arg(largestStep).arg(rows)));
    }

    // A single step that the engine takes long over holds no window: the
    // steps run on a connection and thread of their own. The one row of the
    // warehouse waits in its trigger until the window's event loop has
    // turned a few times with the bar shown (the loop counts its passes and
    // then raises a generator, which the trigger reads outside any
    // transaction); a step on the window's thread would leave the trigger
    // waiting to the end of its bound, and the row marked "held".
    void renameStepHoldsNoWindow()
    {
        f.addWarehouse("Old");
        Sql_Exec(f.c(), "insert into XIAO_SHOU_BIAO (ID, CANG_KU) values (1, 'Other')");
        Sql_Exec(f.c(), "insert into XIAO_SHOU_BIAO (ID, CANG_KU) values (2, 'Old')");
        Sql_Exec(f.c(), "SET GENERATOR S_XIAO_SHOU_BIAO_ID TO 2");
        QSqlQuery ddl(f.c().database());
        QVERIFY(ddl.exec("CREATE SEQUENCE TEST_GO"));
        QVERIFY(ddl.exec("CREATE TRIGGER TEST_WAIT_ROW FOR XIAO_SHOU_BIAO ACTIVE BEFORE UPDATE AS DECLARE I INTEGER = 0; "
                         "BEGIN WHILE (GEN_ID(TEST_GO, 0) = 0 AND I < 30000000) DO I = I + 1; "
                         "NEW.PIN_MING = IIF(GEN_ID(TEST_GO, 0) > 0, 'released', 'held'); END"));
        // The rows added above, read again as the window reads them.
        QVERIFY(Open_Waiting(form, *form->ZQuery_CANG_KU_BIAO));
        f.dialogs->answerInput("New");
        int passes = 0;
        QTimer loop;
        loop.setInterval(0);
        connect(&loop, &QTimer::timeout, [&] {
            bool shown = false;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("Progress_Window") && w->isVisible()) shown = true;
            if (shown && ++passes == 5) {
                const Test_Own_Statements own;
                Sql_Value(f.c(), "select GEN_ID(TEST_GO, 1) from RDB$DATABASE");
            }
        });
        loop.start();
        Window_Click(form->BitBtn_Edit);
        loop.stop();
        QVERIFY(ddl.exec("DROP TRIGGER TEST_WAIT_ROW"));
        QVERIFY(ddl.exec("DROP SEQUENCE TEST_GO"));
        QCOMPARE(f.dialogs->messages(), QStringList());
        QCOMPARE(names(), QStringList{"New"});
        QVERIFY2(passes >= 5, qPrintable(QString::number(passes)));
        QCOMPARE(Sql_Value(f.c(), "select CANG_KU || '/' || PIN_MING from XIAO_SHOU_BIAO where ID=2").toString(),
                 QStringLiteral("New/released"));
        QCOMPARE(Sql_Value(f.c(), "select CANG_KU from XIAO_SHOU_BIAO where ID=1").toString(), QStringLiteral("Other"));
    }

    void renameRefusals_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << "  " << "仓库名称不能为空。";
        QTest::newRow("only letter case") << "OLD" << "新仓库名称和原仓库名称不能相同。";
        QTest::newRow("taken") << "other" << "仓库名称已存在。";
    }
    void renameRefusals()
    {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        f.addWarehouse("Old");
        f.addWarehouse("Other");
        // The rows added above, read again as the window reads them.
        QVERIFY(Open_Waiting(form, *form->ZQuery_CANG_KU_BIAO));
        f.dialogs->answerInput(answer);
        Window_Click(form->BitBtn_Edit);
        QCOMPARE(f.dialogs->messages(), QStringList{message});
        QCOMPARE(names(), QStringList({"Old", "Other"}));
    }

    void renameEmptyListAndDelete()
    {
        Window_Click(form->BitBtn_Edit);
        QCOMPARE(f.dialogs->messages(), QStringList{"仓库名称为空，不能编辑。"});
        f.addWarehouse("A");
        // The rows added above, read again as the window reads them.
        QVERIFY(Open_Waiting(form, *form->ZQuery_CANG_KU_BIAO));
        f.dialogs->answer(DialogAnswer::Ok);
        Window_Click(form->BitBtn_Delete);
        QCOMPARE(names(), QStringList());
    }

    void pinIsSavedOnClose()
    {
        f.addWarehouse("一号库");
        delete form;
        form = new Tform_warehouse;
        form->show();
        form->CheckBox_Lock_CANGKU->setChecked(true);
        form->ComboBox_CANG_KU->setEditText("一号库");
        delete form;
        form = nullptr;
        TIniFile ini(Warehouse_Pin_File());
        QVERIFY(ini.ReadBool("set", "locked", false));
        QCOMPARE(ini.ReadString("set", "warehouse_name"), QString("一号库"));
        // A name that is no warehouse is never saved.
        form = new Tform_warehouse;
        form->show();
        QCOMPARE(form->ComboBox_CANG_KU->currentText(), QString("一号库"));
        form->ComboBox_CANG_KU->setEditText("九号库");
        delete form;
        form = nullptr;
        QCOMPARE(TIniFile(Warehouse_Pin_File()).ReadString("set", "warehouse_name", "x"), QString());
        // The pin box lists every warehouse and an empty entry last.
        form = new Tform_warehouse;
        form->show();
        form->ComboBox_CANG_KUEnter();
        QCOMPARE(form->ComboBox_CANG_KU->count(), 2);
        QCOMPARE(form->ComboBox_CANG_KU->itemText(1), QString());
    }

    void cleanupTestCase()
    {
        f.dialogs.reset();
        Shared_Connection().close();
    }
};

QTEST_MAIN(TestWarehouse)
#include "test_warehouse.moc"
