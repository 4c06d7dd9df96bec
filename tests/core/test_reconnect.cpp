// A connection outlives its database server: killed and started again on
// the same folder and port, the next statement of each kind (a look-up, a
// small read, a kept query, a statement, a document) attaches anew and
// runs, what was kept for the old attachment let go; while no server
// answers the error names the address, the port and the reason in Chinese
// and the connection stays the program's. A document whose link is lost
// before its commit is written once on the new attachment; one whose link
// is lost at its commit is never run again and says that its outcome is
// not known (on the embedded engine as on a server). The reader's
// statement and a read off the window's thread open theirs after it too.
// ctest: processors 2
#include "core/background_read.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "core/document.h"
#include "core/engine_watch.h"
#include "core/lookup_statements.h"
#include "core/reader_user.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "support/fixtures.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace {

void makeRows(Connection& c)
{
    Sql_Exec(c, "create table RC_ROWS (ID integer not null primary key, N integer default 0 not null)");
    Sql_Exec(c, "insert into RC_ROWS (ID, N) values (1, 7)");
}

int rows(Connection& c) { return Sql_Value(c, "select count(*) from RC_ROWS").toInt(); }

} // namespace

class TestReconnect : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<FirebirdServerFixture> server;
    ConnectionParams params() const { return server->params(QStringLiteral("shop.fdb")); }
    void restartServer()
    {
        server->killNow();
        QString error;
        QVERIFY2(server->restart(&error), qPrintable(error));
    }

private slots:
    void initTestCase()
    {
        server = std::make_unique<FirebirdServerFixture>();
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        QVERIFY2(server->createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
        Connection c(QStringLiteral("setup"));
        QVERIFY(c.open(params(), &error));
        makeRows(c);
        c.close();
    }
    void cleanupTestCase() { server.reset(); }

    // Each kind of statement, the first one after the server came back.
    void theNextStatementAttachesAnew_data()
    {
        using Read = std::function<int(Connection&)>;
        QTest::addColumn<Read>("read");
        QTest::newRow("look-up") << Read([](Connection& c) {
            return Run_Lookup(c, "select N from RC_ROWS where ID = ?", {1}).rows.value(0).value(0).toInt();
        });
        QTest::newRow("small read") << Read([](Connection& c) {
            return Read_Small_Record(c, "select N from RC_ROWS where ID = :ID", {1}).value(0).toInt();
        });
        QTest::newRow("kept query") << Read([](Connection& c) {
            TZQuery q(&c);
            q.SetKeepPrepared(true);
            q.SetSQL("select N from RC_ROWS where ID = 1");
            q.Open();
            return q.FieldByName("N")->AsInteger();
        });
        QTest::newRow("paged cursor") << Read([](Connection& c) {
            Lookup_Cursor cursor(c, "select N from RC_ROWS where ID = ?", {1});
            QVariantList row;
            return cursor.Next(row) ? row.value(0).toInt() : -1;
        });
        QTest::newRow("statement") << Read([](Connection& c) { return Sql_Value(c, "select N from RC_ROWS where ID = 1").toInt(); });
        QTest::newRow("document") << Read([](Connection& c) {
            int n = -1;
            Write_Document(c, [&] {
                Sql_Exec(c, "update RC_ROWS set N = N + 0 where ID = 1");
                n = Sql_Value(c, "select N from RC_ROWS where ID = 1").toInt();
            });
            return n;
        });
    }
    void theNextStatementAttachesAnew()
    {
        using Read = std::function<int(Connection&)>;
        QFETCH(Read, read);
        Connection c(QStringLiteral("till"));
        QVERIFY(c.open(params()));
        // Statements kept prepared and a catalogue kept for this opening.
        QCOMPARE(read(c), 7);
        QVERIFY(Table_Exists(c, QStringLiteral("RC_ROWS")));
        const quint64 opening = c.openSerial();
        const qint64 attachment = c.attachmentId();
        QVERIFY(attachment > 0);
        restartServer();
        QCOMPARE(read(c), 7);
        QVERIFY(c.isConnected());
        QVERIFY(c.openSerial() != opening);
        QVERIFY(c.attachmentId() != attachment);
        QVERIFY(Table_Exists(c, QStringLiteral("RC_ROWS")));
        QCOMPARE(read(c), 7);
        c.close();
    }

    // What opens its own connection from the kept one: the reader's
    // statement (its user and password read on the kept connection) and a
    // read off the window's thread, the first of each after the server
    // came back.
    void readsOfTheirOwnAfterARestart()
    {
        QString error;
        QVERIFY2(server->createDatabase(QStringLiteral("upgraded.fdb"), &error), qPrintable(error));
        Connection c(QStringLiteral("till"));
        QVERIFY(c.open(server->params(QStringLiteral("upgraded.fdb"))));
        Upgrade_Schema(c);
        const int items = Sql_Value(c, "select count(*) from SHANG_PIN_BIAO").toInt();
        restartServer();
        {
            Connection reader(QStringLiteral("reader"));
            QVERIFY2(reader.open(Reader_Params(c), &error), qPrintable(error));
            QCOMPARE(Run_Read_Only_Statement(reader, "select count(*) from SHANG_PIN_BIAO", {}, 1).rows.value(0).value(0).toInt(),
                     items);
            reader.close();
        }
        restartServer();
        Background_Read read;
        int counted = -1;
        QString readError = QStringLiteral("<none>");
        read.start(c.params(),
                   std::function<void(Connection&)>([&counted](Connection& own) {
                       counted = Sql_Value(own, "select count(*) from SHANG_PIN_BIAO").toInt();
                   }),
                   [&readError](const QString& e) { readError = e; });
        QTRY_VERIFY_WITH_TIMEOUT(readError != QStringLiteral("<none>"), 60000);
        QCOMPARE(readError, QString());
        QCOMPARE(counted, items);
        QCOMPARE(Sql_Value(c, "select count(*) from SHANG_PIN_BIAO").toInt(), items);
        c.close();
    }

    // No server: every statement, and a read that opens its own
    // connection, says where it was tried and why, nothing is written, and
    // the connection stays the program's, back the moment the server is.
    void noServerSaysWhereAndWhy()
    {
        Connection c(QStringLiteral("till"));
        QVERIFY(c.open(params()));
        QCOMPARE(rows(c), 1);
        server->killNow();
        const QString where = QStringLiteral("连不上数据库服务器 127.0.0.1，端口 %1（服务器拒绝连接").arg(server->port());
        for (int round = 0; round < 2; ++round) {
            try {
                Sql_Value(c, "select count(*) from RC_ROWS");
                QFAIL("a read without a server");
            } catch (const DbError& e) {
                QVERIFY(e.connectionLost());
                QVERIFY2(e.message().contains(where), qPrintable(e.message()));
                QVERIFY(e.message().startsWith(QStringLiteral("与数据库的连接已中断")));
                QVERIFY(!e.message().contains(QStringLiteral("refused"), Qt::CaseInsensitive));
            }
            try {
                Write_Document(c, [&] { Sql_Exec(c, "insert into RC_ROWS (ID) values (2)"); });
                QFAIL("a document without a server");
            } catch (const Document_Outcome_Unknown&) {
                QFAIL("no commit was sent");
            } catch (const DbError& e) {
                QVERIFY(e.connectionLost());
                QVERIFY2(e.message().contains(where), qPrintable(e.message()));
            }
            QVERIFY(c.isConnected());
        }
        // A read off the window's thread, on a connection of its own.
        Background_Read read;
        QString readError = QStringLiteral("<none>");
        bool ran = false;
        read.start(params(), std::function<void(Connection&)>([&ran](Connection&) { ran = true; }),
                   [&readError](const QString& e) { readError = e; });
        QTRY_VERIFY_WITH_TIMEOUT(readError != QStringLiteral("<none>"), 60000);
        QVERIFY(!ran);
        QVERIFY2(readError.startsWith(QStringLiteral("与数据库的连接已中断")) && readError.contains(where), qPrintable(readError));
        QString error;
        QVERIFY2(server->restart(&error), qPrintable(error));
        QCOMPARE(rows(c), 1);
        c.close();
    }

    // The server killed and started again after a generator's step was
    // sent and before its value came back (the fetch meets the lost link):
    // a lost link, not an error of its own. Outside a document the step is
    // taken on a new attachment, inside one the document runs again there;
    // while no server answers, the error says where and why.
    void generatorMetAfterALostLink()
    {
        Connection c(QStringLiteral("till"));
        QVERIFY(c.open(params()));
        Sql_Exec(c, "create generator S_RC_ROWS_ID");
        const int first = Next_Generator_Id(c, QStringLiteral("RC_ROWS"));
        // The next step's statement, once sent: the server goes.
        bool cut = false;
        Engine_Call_Watch watch([&](const Engine_Call& call) {
            if (cut || call.kind != Engine_Call::Kind::Statement || !call.sql.contains(QLatin1String("S_RC_ROWS_ID"))) return;
            cut = true;
            restartServer();
        });
        QVERIFY(Engine_Call_Watch::In_Place());
        QVERIFY(Next_Generator_Id(c, QStringLiteral("RC_ROWS")) > first);
        QVERIFY(cut);
        cut = false;
        QList<int> attempts;
        int taken = 0;
        Write_Document(c, [&](int attempt) {
            attempts << attempt;
            taken = Next_Generator_Id(c, QStringLiteral("RC_ROWS"));
        });
        QVERIFY(cut);
        QCOMPARE(attempts, (QList<int>{1, 2}));
        QVERIFY(taken > first + 1);
        cut = true;
        server->killNow();
        try {
            Next_Generator_Id(c, QStringLiteral("RC_ROWS"));
            QFAIL("a step without a server");
        } catch (const DbError& e) {
            QVERIFY(e.connectionLost());
            QVERIFY2(e.message().contains(QStringLiteral("连不上数据库服务器 127.0.0.1，端口 %1").arg(server->port())),
                     qPrintable(e.message()));
        }
        QString error;
        QVERIFY2(server->restart(&error), qPrintable(error));
        QVERIFY(Next_Generator_Id(c, QStringLiteral("RC_ROWS")) > taken);
        c.close();
    }

    // The link lost in the middle of a document: the transaction went with
    // it, the whole document runs again on the new attachment, once.
    void documentLostBeforeItsCommitIsWrittenOnce()
    {
        Connection c(QStringLiteral("till"));
        QVERIFY(c.open(params()));
        const int before = rows(c);
        QList<int> attempts;
        const Document_Write w = Write_Document(c, [&](int attempt) {
            attempts << attempt;
            Sql_Exec(c, "insert into RC_ROWS (ID) values (10)");
            if (attempt == 1) restartServer();
            Sql_Exec(c, "insert into RC_ROWS (ID) values (11)");
        });
        QCOMPARE(attempts, (QList<int>{1, 2}));
        QCOMPARE(w.attempts, 2);
        QCOMPARE(rows(c), before + 2);
        Sql_Exec(c, "delete from RC_ROWS where ID >= 10");
        c.close();
    }

    // The link cut while the commit is under way: not run again, the
    // outcome unknown with the attachment that committed; once the engine
    // no longer lists it (the next statement attaches anew and lets it go),
    // the table tells (here: nothing stored, the engine rolled the cut
    // attachment back). The connection comes back for the next document,
    // on the embedded engine too.
    void documentLostAtItsCommitIsNotRunAgain_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("embedded") << false;
        QTest::newRow("server") << true;
    }
    void documentLostAtItsCommitIsNotRunAgain()
    {
        QFETCH(bool, onServer);
        std::unique_ptr<ProgramFolderFixture> folder;
        ConnectionParams p = params();
        if (!onServer) {
            folder = std::make_unique<ProgramFolderFixture>();
            QVERIFY2(folder->ok(), qPrintable(folder->error()));
            p = folder->params();
            Connection setup(QStringLiteral("setup"));
            QVERIFY(setup.open(p));
            makeRows(setup);
            setup.close();
        }
        Connection c(QStringLiteral("till"));
        QVERIFY(c.open(p));
        Connection other(QStringLiteral("other_till"));
        QVERIFY(other.open(p));
        const int before = rows(other);
        const qint64 committing = c.attachmentId();
        int runs = 0;
        try {
            Write_Document(c, [&] {
                ++runs;
                Sql_Exec(c, "insert into RC_ROWS (ID) values (20)");
                // Everything written: the link goes as the commit is sent.
                Cut_Connection(c.name());
            });
            QFAIL("the commit of a cut connection was reported");
        } catch (const Document_Outcome_Unknown& e) {
            QCOMPARE(e.attachment(), committing);
            QVERIFY(e.connectionLost());
            // Without a mark nothing tells it again: no promise that a
            // second save stores it once.
            QCOMPARE(e.message(), Document_Outcome_Unmarked_Text);
        }
        QCOMPARE(runs, 1);
        // The next statement attaches anew and lets the cut attachment go.
        QCOMPARE(rows(c), before);
        QVERIFY(c.attachmentId() != committing);
        QTRY_VERIFY_WITH_TIMEOUT(!Attachment_Still_Known(other, committing), 60000);
        QCOMPARE(rows(other), before);
        Write_Document(c, [&] { Sql_Exec(c, "insert into RC_ROWS (ID) values (21)"); });
        QCOMPARE(rows(other), before + 1);
        QVERIFY(c.attachmentId() != committing);
        Sql_Exec(other, "delete from RC_ROWS where ID >= 20");
        other.close();
        c.close();
    }
};

QTEST_MAIN(TestReconnect)
#include "test_reconnect.moc"
