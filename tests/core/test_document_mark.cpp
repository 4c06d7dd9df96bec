// A document written with its mark is stored once however often it is
// sent: its commit cut after the engine stored it, or before, then sent
// again with the mark the outcome gave back, it is found or written; while
// the engine still lists the attachment of the cut commit it is neither;
// an earlier commit of the same mark that ends while the document is
// written again makes it "stored before", never a second document. On the
// embedded engine and on a server alike.
// ctest: processors 2
#include "core/db_helpers.h"
#include "core/document.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "support/cut_commit.h"
#include "support/fixtures.h"

#include <QtTest>
#include <memory>

namespace {

void makeRows(Connection& c)
{
    Sql_Exec(c, "create table MARK_ROWS (ID integer not null primary key, N integer default 0 not null)");
    Sql_Exec(c, "create table MARK_TOTAL (ID integer not null primary key, N integer default 0 not null)");
    Sql_Exec(c, "insert into MARK_TOTAL (ID, N) values (1, 0)");
}

int rows(Connection& c) { return Sql_Value(c, "select count(*) from MARK_ROWS").toInt(); }
int total(Connection& c) { return Sql_Value(c, "select N from MARK_TOTAL where ID = 1").toInt(); }
int marks(Connection& c) { return Sql_Value(c, "select count(*) from DAN_JU_BIAO_JI_BIAO").toInt(); }

// A case on the embedded engine and one on the server (init() reads the tag).
void onBothEngines()
{
    QTest::addColumn<int>("unused");
    QTest::newRow("embedded") << 0;
    QTest::newRow("server") << 0;
}

} // namespace

class TestDocumentMark : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<FirebirdServerFixture> m_server;
    std::unique_ptr<ProgramFolderFixture> m_folder;
    ConnectionParams m_params;
    int m_next = 1;

    // One document: a row of its own (its id the number it is known by)
    // and a relative change of a shared total.
    Document_Write writeOne(Connection& c, const Document_Mark& mark, int* runs = nullptr)
    {
        const int id = m_next++;
        return Write_Document(c, mark, [&]() -> qint64 {
            if (runs) ++*runs;
            Sql_Exec(c, "insert into MARK_ROWS (ID, N) values (?, 1)", {id});
            Sql_Exec(c, "update MARK_TOTAL set N = N + 1 where ID = 1");
            return id;
        });
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void cutCommitSentAgainIsStoredOnce_data();
    void cutCommitSentAgainIsStoredOnce();
    void earlierCommitStillListedWritesNothing_data();
    void earlierCommitStillListedWritesNothing();
    void earlierCommitEndingMeanwhileIsStoredBefore_data();
    void earlierCommitEndingMeanwhileIsStoredBefore();
    void marksAreTheirOwn();
};

void TestDocumentMark::initTestCase()
{
    m_server = std::make_unique<FirebirdServerFixture>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY2(m_server->createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    Connection c(QStringLiteral("setup"));
    QVERIFY2(c.open(m_server->params(QStringLiteral("shop.fdb")), &error), qPrintable(error));
    Upgrade_Schema(c);
    QVERIFY(Table_Exists(c, QLatin1String(Document_Mark_Table)));
    makeRows(c);
    c.close();
    m_folder = std::make_unique<ProgramFolderFixture>(ProgramFolderFixture::Upgraded);
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    Connection e(QStringLiteral("setup"));
    QVERIFY(e.open(m_folder->params()));
    QVERIFY(Table_Exists(e, QLatin1String(Document_Mark_Table)));
    makeRows(e);
    e.close();
}

void TestDocumentMark::cleanupTestCase()
{
    m_folder.reset();
    m_server.reset();
}

void TestDocumentMark::init()
{
    const bool onServer = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("server"));
    m_params = onServer ? m_server->params(QStringLiteral("shop.fdb")) : m_folder->params();
}

void TestDocumentMark::cutCommitSentAgainIsStoredOnce_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("embedded, stored") << true;
    QTest::newRow("embedded, not stored") << false;
    QTest::newRow("server, stored") << true;
    QTest::newRow("server, not stored") << false;
}

// The commit cut after the engine stored the document, or before: the
// writer does not know which. Sent again with the mark the outcome gave
// back, it is found (nothing written, the number it was known by given
// back) or written; sent once more after that, it is found. One document
// either way, on a new attachment.
void TestDocumentMark::cutCommitSentAgainIsStoredOnce()
{
    QFETCH(bool, stored);
    Connection c(QStringLiteral("till")), other(QStringLiteral("other_till"));
    QVERIFY(c.open(m_params));
    QVERIFY(other.open(m_params));
    const int rowsBefore = rows(other), totalBefore = total(other), marksBefore = marks(other);
    const Document_Mark mark = Document_Mark::New();
    QCOMPARE(mark.id.size(), 36);
    Document_Mark kept;
    int runs = 0;
    const int id = m_next;
    {
        Commit_Cut cut(stored ? Commit_Cut::Cut_After_Commit : Commit_Cut::Cut_Before_Commit, c.name());
        try {
            writeOne(c, mark, &runs);
            QFAIL("a cut commit was reported written");
        } catch (const Document_Outcome_Unknown& e) {
            QCOMPARE(e.message(), Document_Outcome_Unknown_Text);
            QCOMPARE(e.mark().id, mark.id);
            QCOMPARE(e.mark().attachment, e.attachment());
            QVERIFY(e.attachment() > 0);
            kept = e.mark();
        }
        QCOMPARE(cut.cut(), 1);
    }
    QCOMPARE(runs, 1);
    // The next statement attaches anew and lets the cut attachment go; once
    // the engine no longer lists it, its commit has ended.
    QCOMPARE(rows(c), rowsBefore + (stored ? 1 : 0));
    QTRY_VERIFY_WITH_TIMEOUT(!Attachment_Still_Known(other, kept.attachment), 60000);
    QCOMPARE(rows(other), rowsBefore + (stored ? 1 : 0));
    const Document_Write again = writeOne(c, kept, &runs);
    QCOMPARE(again.storedBefore, stored);
    QCOMPARE(runs, stored ? 1 : 2);
    const Document_Write third = writeOne(c, kept, &runs);
    QVERIFY(third.storedBefore);
    QCOMPARE(runs, stored ? 1 : 2);
    // One document, known by its first number when it was stored then, by
    // the number of the run that wrote it otherwise.
    QCOMPARE(again.reference, qint64(stored ? id : id + 1));
    QCOMPARE(third.reference, again.reference);
    QCOMPARE(rows(other), rowsBefore + 1);
    QCOMPARE(total(other), totalBefore + 1);
    QCOMPARE(marks(other), marksBefore + 1);
    QCOMPARE(Sql_Value(other, "select count(*) from MARK_ROWS where ID = ?", {again.reference}).toInt(), 1);
    other.close();
    c.close();
}

void TestDocumentMark::earlierCommitStillListedWritesNothing_data() { onBothEngines(); }

// The mark's attachment still listed by the engine: its commit may yet
// end either way, so the document is neither written nor read as stored,
// and the writer is asked to save again a little later. Gone, it is
// written.
void TestDocumentMark::earlierCommitStillListedWritesNothing()
{
    Connection c(QStringLiteral("till")), committing(QStringLiteral("committing"));
    QVERIFY(c.open(m_params));
    QVERIFY(committing.open(m_params));
    const int rowsBefore = rows(c);
    Document_Mark mark = Document_Mark::New();
    mark.attachment = committing.attachmentId();
    int runs = 0;
    try {
        writeOne(c, mark, &runs);
        QFAIL("written while the earlier commit may still end either way");
    } catch (const Document_Pending& e) {
        QCOMPARE(e.message(), Document_Pending_Text);
    }
    QCOMPARE(runs, 0);
    QCOMPARE(rows(c), rowsBefore);
    QVERIFY(!Stored_Document_Mark(c, mark));
    committing.close();
    QTRY_VERIFY_WITH_TIMEOUT(!Attachment_Still_Known(c, mark.attachment), 60000);
    const Document_Write w = writeOne(c, mark, &runs);
    QVERIFY(!w.storedBefore);
    QCOMPARE(runs, 1);
    QCOMPARE(rows(c), rowsBefore + 1);
    QCOMPARE(Stored_Document_Mark(c, mark), std::optional<qint64>(w.reference));
    c.close();
}

void TestDocumentMark::earlierCommitEndingMeanwhileIsStoredBefore_data() { onBothEngines(); }

// The earlier commit of the same document ends while it is written again
// (after the run looked for the mark): the mark's key refuses the second,
// which is rolled back whole and told as stored before.
void TestDocumentMark::earlierCommitEndingMeanwhileIsStoredBefore()
{
    Connection c(QStringLiteral("till")), earlier(QStringLiteral("earlier"));
    QVERIFY(c.open(m_params));
    QVERIFY(earlier.open(m_params));
    const int rowsBefore = rows(c), totalBefore = total(c);
    const Document_Mark mark = Document_Mark::New();
    const int earlierId = m_next++;
    earlier.begin();
    Sql_Exec(earlier, "insert into MARK_ROWS (ID, N) values (?, 1)", {earlierId});
    Sql_Exec(earlier, "update MARK_TOTAL set N = N + 1 where ID = 1");
    Sql_Exec(earlier, "insert into DAN_JU_BIAO_JI_BIAO (BIAO_JI, DAN_HAO, SHI_JIAN) values (CHAR_TO_UUID(?), ?, CURRENT_TIMESTAMP)",
             {mark.id, earlierId});
    int runs = 0;
    const int id = m_next++;
    const Document_Write w = Write_Document(c, mark, [&]() -> qint64 {
        ++runs;
        // Looked, not found: the earlier one commits now.
        if (earlier.inTransaction()) earlier.commit();
        Sql_Exec(c, "insert into MARK_ROWS (ID, N) values (?, 1)", {id});
        return id;
    });
    QVERIFY(w.storedBefore);
    QCOMPARE(w.reference, qint64(earlierId));
    QVERIFY(runs >= 1);
    QCOMPARE(rows(c), rowsBefore + 1);
    QCOMPARE(total(c), totalBefore + 1);
    QCOMPARE(Sql_Value(c, "select count(*) from MARK_ROWS where ID = ?", {id}).toInt(), 0);
    earlier.close();
    c.close();
}

// A mark is no other document's: documents with marks of their own are
// each written; one without a mark is written every time it is sent, and
// a database that keeps no marks writes a marked one without it.
void TestDocumentMark::marksAreTheirOwn()
{
    Connection c(QStringLiteral("till"));
    QVERIFY(c.open(m_folder->params()));
    const int rowsBefore = rows(c), marksBefore = marks(c);
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const Document_Mark mark = Document_Mark::New();
        QVERIFY(!seen.contains(mark.id));
        seen.insert(mark.id);
        QVERIFY(!writeOne(c, mark).storedBefore);
    }
    QVERIFY(!writeOne(c, Document_Mark()).storedBefore);
    QVERIFY(!writeOne(c, Document_Mark()).storedBefore);
    QCOMPARE(rows(c), rowsBefore + 22);
    QCOMPARE(marks(c), marksBefore + 20);
    c.close();

    ProgramFolderFixture delivered(ProgramFolderFixture::Delivered);
    QVERIFY2(delivered.ok(), qPrintable(delivered.error()));
    Connection d(QStringLiteral("delivered"));
    QVERIFY(d.open(delivered.params()));
    QVERIFY(!Table_Exists(d, QLatin1String(Document_Mark_Table)));
    makeRows(d);
    const Document_Mark mark = Document_Mark::New();
    const Document_Write w = writeOne(d, mark);
    QVERIFY(!w.storedBefore);
    QCOMPARE(rows(d), 1);
    QVERIFY(!Stored_Document_Mark(d, mark));
    d.close();
}

QTEST_MAIN(TestDocumentMark)
#include "test_document_mark.moc"
