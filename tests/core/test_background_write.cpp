// A document written off the window's thread: on a connection of its own (to
// the embedded database by its file and to a server), what it writes is
// there afterwards and what it throws comes back to the caller as the
// direct call throws it; and when the program is told to end while the
// write waits for another till's lock, the call still returns only once the
// write has ended, the document written whole.
#include "core/background_write.h"
#include "core/document.h"
#include "core/sql.h"
#include "support/fixtures.h"
#include "support/window_input.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

class TestBackgroundWrite : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ProgramFolderFixture> folder;
    std::unique_ptr<FirebirdServerFixture> server;

    static void makeRows(Connection& c)
    {
        Sql_Exec(c, "create table BW_ROWS (ID integer not null primary key, N integer default 0 not null)");
        Sql_Exec(c, "insert into BW_ROWS (ID, N) values (1, 0)");
    }
    static int rows(Connection& c) { return Sql_Value(c, "select count(*) from BW_ROWS").toInt(); }

private slots:
    void initTestCase()
    {
        folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY2(folder->ok(), qPrintable(folder->error()));
        Connection c(QStringLiteral("setup"));
        QVERIFY(c.open(folder->params()));
        makeRows(c);
        c.close();
        server = std::make_unique<FirebirdServerFixture>();
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        QVERIFY2(server->createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
        Connection s(QStringLiteral("setup_server"));
        QVERIFY(s.open(server->params(QStringLiteral("shop.fdb"))));
        makeRows(s);
        s.close();
    }
    void cleanupTestCase()
    {
        server.reset();
        folder.reset();
    }

    void writesAndThrowsAsTheDirectCall_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("embedded") << false;
        QTest::newRow("server") << true;
    }
    void writesAndThrowsAsTheDirectCall()
    {
        QFETCH(bool, onServer);
        Connection like(QStringLiteral("window"));
        QVERIFY(like.open(onServer ? server->params(QStringLiteral("shop.fdb")) : folder->params()));
        const int before = rows(like);

        // Written on another thread and connection, committed.
        Qt::HANDLE writer = nullptr;
        QString writerConnection;
        Write_In_Background(like, [&](Connection& c) {
            Write_Document(c, [&] {
                writer = QThread::currentThreadId();
                writerConnection = c.name();
                Sql_Exec(c, "insert into BW_ROWS (ID) values (100)");
            });
        });
        QVERIFY(writer && writer != QThread::currentThreadId());
        QVERIFY(writerConnection != like.name());
        QCOMPARE(rows(like), before + 1);

        // The engine's error: its code and Chinese sentence as Write_Document
        // throws them; the row written before it in the same document is gone.
        try {
            Write_In_Background(like, [](Connection& c) {
                Write_Document(c, [&] {
                    Sql_Exec(c, "insert into BW_ROWS (ID) values (101)");
                    Sql_Exec(c, "insert into BW_ROWS (ID) values (100)");
                });
            });
            QFAIL("the duplicate key was written");
        } catch (const DbError& e) {
            QVERIFY(e.fromEngine());
            QCOMPARE(e.nativeCode(), QString("-803"));
            QCOMPARE(e.message(), QString("数据库中已有相同的记录，没有保存。"));
        }
        QCOMPARE(rows(like), before + 1);

        // The program's own error, and any other exception, as thrown.
        try {
            Write_In_Background(like, [](Connection&) { throw DbError(QStringLiteral("库存不足，没有保存。"), QStringLiteral("7")); });
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY(!e.fromEngine());
            QCOMPARE(e.message(), QString("库存不足，没有保存。"));
            QCOMPARE(e.nativeCode(), QString("7"));
        }
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 Write_In_Background(like, [](Connection&) { throw std::logic_error("write"); }));

        // A transaction open on the caller's connection: refused as
        // Write_Document refuses it, nothing run.
        bool ran = false;
        like.begin();
        try {
            Write_In_Background(like, [&](Connection&) { ran = true; });
            QFAIL("written beside an open transaction");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QString("事务已经开始。"));
        }
        like.rollback();
        QVERIFY(!ran);
        QVERIFY(!Background_Write_Running());
        Sql_Exec(like, "delete from BW_ROWS where ID>=100");
        like.close();
    }

    // Other work opens a window with a loop of its own while the write runs
    // (a message box): keys are kept from it while the write runs and reach
    // it once the write has ended, so that it can be answered and the wait
    // can end.
    void aWindowOpenedMeanwhileTakesKeysAfterTheWrite()
    {
        Connection like(QStringLiteral("window"));
        QVERIFY(like.open(folder->params()));
        QLineEdit box;
        box.show();
        std::atomic<bool> letGo{false};
        bool keptOff = false;
        QTimer::singleShot(0, this, [&] {
            QEventLoop own;
            QTimer poll;
            poll.setInterval(10);
            int rounds = 0;
            connect(&poll, &QTimer::timeout, &own, [&] {
                Window_Key_Into(&box, Qt::Key_A);
                if (++rounds == 1) {
                    keptOff = box.text().isEmpty();
                    letGo = true;
                }
                if (!box.text().isEmpty() || rounds > 500) own.quit();
            });
            poll.start();
            own.exec();
        });
        Write_In_Background(like, [&](Connection&) {
            while (!letGo.load()) QThread::msleep(5);
        });
        QVERIFY(keptOff);
        QCOMPARE(box.text(), QString("a"));
        like.close();
    }

    // Last: the program's end leaves every later event loop of the test
    // ending at once. Another till holds a lock the write waits for, and
    // lets it go only after the program was told to end.
    void programEndWaitsForTheWrite()
    {
        Connection like(QStringLiteral("window"));
        QVERIFY(like.open(folder->params()));
        std::atomic<bool> held{false}, endAsked{false};
        std::thread otherTill([&] {
            Connection c(QStringLiteral("other_till"));
            if (!c.open(folder->params())) {
                held = true;   // the write below fails the test
                return;
            }
            c.begin();
            Sql_Exec(c, "update BW_ROWS set N=N+1 where ID=1");
            held = true;
            while (!endAsked.load()) QThread::msleep(5);
            QThread::msleep(200);
            c.commit();
            c.close();
        });
        const auto joined = qScopeGuard([&] {
            endAsked = true;
            if (otherTill.joinable()) otherTill.join();
        });
        QTRY_VERIFY(held.load());
        std::atomic<bool> writeEnded{false};
        QTimer end;
        end.setInterval(20);
        connect(&end, &QTimer::timeout, this, [&] {
            if (!Background_Write_Running() || endAsked.load()) return;
            endAsked = true;
            QCoreApplication::exit(0);
        });
        end.start();
        // Rerun after the other till's commit: its 1 and the write's 10.
        Write_In_Background(like, [&](Connection& c) {
            Write_Document(c, [&] { Sql_Exec(c, "update BW_ROWS set N=N+10 where ID=1"); });
            writeEnded = true;
        });
        end.stop();
        const bool endedFirst = writeEnded.load();
        QVERIFY(endAsked.load());
        QVERIFY(endedFirst);
        QCOMPARE(Sql_Value(like, "select N from BW_ROWS where ID=1").toInt(), 11);
        like.close();
    }
};

QTEST_MAIN(TestBackgroundWrite)
#include "test_background_write.moc"
