// Every kind of document a window saves, saved as a clerk saves it while the
// private server stops (SIGSTOP) at the save's first statement, sent off the
// window's thread: the window's loop turns and the notice that it waits shows
// over it; Esc gives the wait up before anything is stored (the window says
// that the outcome is not known, the document stays in its boxes); once the
// server goes on (SIGCONT) the write that was under way ends whole on its own
// thread, and the clerk's next save shows the document saved without sending
// it again: one document, under the number it drew. The free SQL window's
// edit mode the same way: the statement read again, and an edit written. A
// member's card check before its save the same way: given up, nothing
// written.
// ctest: processors 2
#include "document_kinds.h"

#include "reports/unit_sql_search.h"
#include "support/notice_watch.h"
#include "support/window_input.h"
#include "widgets/database_wait.h"
#include "widgets/dbgrid.h"

#include <QMenu>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>

using namespace Document_Kinds;

class TestSavesWhileServerStops : public QObject {
    Q_OBJECT
private:
    ProgramFolderFixture m_folder{false};
    FirebirdServerFixture m_server;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    QWidget* w = nullptr;
    int m_databases = 0;

    // A database of its own for each case, made there and upgraded, on the
    // shared connection.
    bool freshShop()
    {
        QString error;
        const QString name = QStringLiteral("shop%1.fdb").arg(++m_databases);
        if (!m_server.createDatabase(name, &error) || !Shared_Connection().open(m_server.params(name), &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        Upgrade_Schema(Shared_Connection());
        Install_Shipped_Files();
        Load_Global_Settings();
        Change_Session().Employee_Code = QStringLiteral("001");
        Set_Shop_And_Till();
        Set_Current_Formats(QStringLiteral("0.00"), QStringLiteral("0.00"));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        return true;
    }
    // The server stops at the first statement sent off the window's thread
    // from now on (the save's, before anything of it is written). The small
    // reads the save's checks make before it (look-ups that start no
    // transaction, off the window's thread too) go on; with pastReads, every
    // read does.
    void stopAtTheNextWrite(std::atomic<bool>& stopped, const QString& startingWith = QString(), bool pastReads = false)
    {
        QThread* windows = QThread::currentThread();
        Set_Sql_Statement_Observer([this, windows, &stopped, startingWith, pastReads](const QString& sql, int statements) {
            if (QThread::currentThread() == windows || (startingWith.isEmpty() && statements == 0)
                || (!startingWith.isEmpty() && !sql.startsWith(startingWith))
                || (pastReads && sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
                || stopped.exchange(true))
                return;
            m_server.pause();
        });
    }
    // The window is the active one again (a dialog it opened has closed:
    // the window system gives it back; offscreen the test does).
    static bool activate(QWidget* window)
    {
        window->activateWindow();
        QApplication::setActiveWindow(window->window());
        return QTest::qWaitForWindowActive(window->window());
    }
    // The look from inside the wait: the loop turns and the notice paints
    // over the window that waits; then Esc.
    struct Seen {
        bool waited = false;
        QString notice;
        QPointer<QWidget> over;
    };
    std::unique_ptr<Wait_Look> escOnceItWaits(std::atomic<bool>& stopped, Seen& seen)
    {
        return std::make_unique<Wait_Look>(stopped, m_server, [&seen] {
            seen.waited = true;
            seen.notice = Notice_Watch::Shown_Notice()->labelText();
            seen.over = Notice_Watch::Shown_Notice()->parentWidget();
            Window_Key_Click(Qt::Key_Escape);
        });
    }

    // The wait was seen from inside: the notice with its text over the
    // window, the server still stopped when it was given up.
    void sawTheWait(const Seen& seen)
    {
        QVERIFY(seen.waited);
        QCOMPARE(seen.notice, Command_Waiting_Text());
        QVERIFY(seen.over);
        QCOMPARE(seen.over->window(), w->window());
        QVERIFY(m_server.paused());
        QVERIFY(!Notice_Watch::Shown_Notice());
    }

    // The action (a save, a command) run while the server stops at the next
    // write (as stopAtTheNextWrite), Esc once its notice shows; then the
    // wait as seen from inside (sawTheWait). The server stays stopped.
    void givenUpWhileTheServerStops(const std::function<void()>& action, const QString& startingWith = QString(),
                                    bool pastReads = false)
    {
        std::atomic<bool> stopped{false};
        stopAtTheNextWrite(stopped, startingWith, pastReads);
        Seen seen;
        {
            const auto look = escOnceItWaits(stopped, seen);
            action();
            Set_Sql_Statement_Observer({});
            look->report();
        }
        QVERIFY(stopped.load());
        sawTheWait(seen);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_folder.ok(), qPrintable(m_folder.error()));
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }
    void cleanup()
    {
        Set_Sql_Statement_Observer({});
        m_server.resume();
        delete w;
        w = nullptr;
        Flush_Closed_Windows();
        m_dialogs.reset();
        Change_Session().Employee_Code.clear();
        Reset_Global_Settings();
        Shared_Connection().close();
    }
    void cleanupTestCase() { m_server.stop(); }

    void documentSavedWhileTheServerStops_data();
    void documentSavedWhileTheServerStops();
    void sqlWindowEditModeWhileTheServerStops();
    void memberCardCheckWhileTheServerStops();
};

void TestSavesWhileServerStops::documentSavedWhileTheServerStops_data()
{
    QTest::addColumn<QString>("kind");
    for (const auto& k : Kinds()) QTest::newRow(qPrintable(k.first)) << k.first;
}

void TestSavesWhileServerStops::documentSavedWhileTheServerStops()
{
    QFETCH(QString, kind);
    QVERIFY(freshShop());
    Kind k = Kind_Named(kind);
    w = k.open(*m_dialogs);
    QVERIFY(w);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(Wait_For_Reads(w));
    QCOMPARE(k.figures(), k.none);
    const int marks = Count("select count(*) from DAN_JU_BIAO_JI_BIAO");

    // Saved while the server stops; Esc once the notice shows.
    QVERIFY(activate(w));
    givenUpWhileTheServerStops(
        [&] {
            m_dialogs->clear();
            k.save(w, *m_dialogs);
        },
        QString(), true);
    if (QTest::currentTestFailed()) return;
    // Given up while the server was still stopped: said so, nothing shown saved.
    QCOMPARE(m_dialogs->messages(), QStringList{Document_Given_Up_Text()});
    QVERIFY(w->isVisible());

    // The server goes on: the write that was sent ends whole on its own thread.
    m_server.resume();
    QTRY_COMPARE_WITH_TIMEOUT(k.figures(), k.one, 60000);
    const qint64 drawn = k.generator.isEmpty() ? 0 : Current_Generator_Id(Db(), k.generator);
    // Saved again: shown saved, nothing sent twice, nothing asked again.
    m_dialogs->clear();
    k.again(w);
    QCOMPARE(m_dialogs->texts(), k.shown(false));
    // One document, under the number its write drew.
    Stored_Once(k, w, marks, drawn);
}

// The edit mode of the free SQL window: the key and the statement read again
// while the server stops (Esc: edit mode stays off, nothing said), then an
// edit whose write the server stops (Esc: the cell keeps its value and the
// window says the outcome is not known; the write sent ends whole once the
// server goes on).
void TestSavesWhileServerStops::sqlWindowEditModeWhileTheServerStops()
{
    QVERIFY(freshShop());
    Change_Session().Employee_Code = QStringLiteral("admin");
    Sql_Exec(Db(), "insert into ZHANG_HU_BIAO (ID, MING_CHENG, JIN_E, BEI_ZHU) values (1, 'Bank', 100, 'x')");
    Sql_Exec(Db(), "insert into ZHANG_HU_BIAO (ID, MING_CHENG, JIN_E, BEI_ZHU) values (2, 'Cash', 80, 'y')");
    auto* sql = new Tform_sql_search;
    form_sql_search = sql;
    w = sql;
    QVERIFY(Show_Active(w));
    sql->Edit_SQL->setText(QStringLiteral("select ID, MING_CHENG, JIN_E from ZHANG_HU_BIAO order by ID"));
    Window_Click(sql->BitBtn_Search);
    QTRY_VERIFY_WITH_TIMEOUT(!sql->Statement_Running(), 30000);
    QCOMPARE(sql->ZQuery1->RecordCount(), 2);
    const auto amounts = [] { return Figures({Money_Of("select JIN_E from ZHANG_HU_BIAO where ID=1"),
                                              Money_Of("select JIN_E from ZHANG_HU_BIAO where ID=2")}); };

    givenUpWhileTheServerStops([&] { sql->MenuItem_Edit_Mode->trigger(); });
    if (QTest::currentTestFailed()) return;
    QVERIFY(!sql->MenuItem_Edit_Mode->isChecked());
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(sql->ZQuery1->RecordCount(), 2);
    m_server.resume();
    sql->MenuItem_Edit_Mode->trigger();
    QVERIFY(sql->MenuItem_Edit_Mode->isChecked());
    QCOMPARE(m_dialogs->texts(), QStringList());

    TField* amount = sql->ZQuery1->FieldByName(QStringLiteral("JIN_E"));
    const QModelIndex cash = sql->DBGrid1->Model()->index(1, amount->Index());
    QVERIFY(activate(w));
    bool written = true;
    givenUpWhileTheServerStops([&] { written = sql->DBGrid1->Model()->setData(cash, QStringLiteral("90"), Qt::EditRole); },
                               QStringLiteral("UPDATE"));
    if (QTest::currentTestFailed()) return;
    QVERIFY(!written);
    QCOMPARE(m_dialogs->messages(), QStringList{Write_Given_Up_Text()});
    QCOMPARE(sql->ZQuery1->State(), dsBrowse);
    QCOMPARE(Currency::fromVariant(sql->DBGrid1->Model()->data(cash, Qt::EditRole)), Text_To_Currency("80"));
    m_server.resume();
    // The update sent ends whole on its own; the edit made again stores the same.
    QTRY_COMPARE_WITH_TIMEOUT(amounts(), QStringLiteral("100.00, 90.00"), 60000);
    m_dialogs->clear();
    QVERIFY(sql->DBGrid1->Model()->setData(cash, QStringLiteral("90"), Qt::EditRole));
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(amounts(), QStringLiteral("100.00, 90.00"));
}

QTEST_MAIN(TestSavesWhileServerStops)
// The card check before a member's save, read off the window's thread: the
// server stops at it, the notice shows over the member window and Esc gives
// the save up before anything is written (nothing said, the card stays in
// its box); once the server goes on, the same save stores the member once.
void TestSavesWhileServerStops::memberCardCheckWhileTheServerStops()
{
    QVERIFY(freshShop());
    Kind k = Kind_Named(QStringLiteral("member save"));
    w = k.open(*m_dialogs);
    QVERIFY(w);
    QVERIFY(Wait_For_Reads(w));
    QVERIFY(activate(w));
    givenUpWhileTheServerStops(
        [&] {
            m_dialogs->clear();
            k.save(w, *m_dialogs);
        },
        QStringLiteral("Select ID from HUI_YUAN_BIAO Where UPPER(KA_HAO)"));
    if (QTest::currentTestFailed()) return;
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("Edit_KA_HAO"))->text(), QStringLiteral("M100"));
    m_server.resume();
    QCOMPARE(k.figures(), k.none);
    k.again(w);
    QCOMPARE(m_dialogs->texts(), k.shown(false));
    QCOMPARE(k.figures(), k.one);
}

#include "test_saves_while_server_stops.moc"
