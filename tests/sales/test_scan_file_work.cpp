// A scan rung up in the sales window once the window is warm (the shop and
// till known, the look-ups prepared) lists no folder of the program folder:
// the till number file is found again only when a folder it was looked for
// in changed, and read again only when it changed. Told by the kernel's
// notices of the folders opened, never by time.
//
// The other half: what another program changes behind the window (the file
// rewritten, its folder renamed, the file moved to another spelling of its
// folder or made in one) is the till the next scan shows and the file gives.
//
// Nor does the window start a transaction of its own in the engine for what
// it reads while a sale is rung up: a scan, the sale's member, a promo code,
// the checkout's reads.
#include "sales/till_on_main_window.h"

#include "core/db_helpers.h"
#include "core/document.h"
#include "core/lookup_statements.h"
#include "core/sql_watch.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"
#include "widgets/till_identity.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QMutex>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Notices of the folders opened (each listing opens its folder) under a
// folder, its subfolders included, from when it is made.
class Folder_Opens {
public:
    explicit Folder_Opens(const QString& root)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0) return;
        QStringList folders{root};
        QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) folders << it.next();
        for (const QString& f : folders) {
            const int wd = inotify_add_watch(m_fd, QFile::encodeName(f).constData(), IN_OPEN | IN_ONLYDIR);
            if (wd >= 0) m_names.insert(wd, QDir(root).relativeFilePath(f));
        }
    }
    ~Folder_Opens()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0 && !m_names.isEmpty(); }

    // The folders opened since the last call ("." for the root), as the
    // kernel queued them (it does so as each is opened).
    QStringList Taken()
    {
        QStringList opened;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                // The folder itself opened (not a file in it).
                if ((e->mask & IN_OPEN) && (e->mask & IN_ISDIR) && e->len == 0) opened << m_names.value(e->wd);
                at += ssize_t(sizeof(inotify_event)) + e->len;
            }
        }
        return opened;
    }

private:
    int m_fd = -1;
    QHash<int, QString> m_names;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

} // namespace

class TestScanFileWork : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aWarmScanListsNoFolder();
    void aWarmScanStartsNoTransaction();
    void aCheckoutReadsInNoTransactionOfItsOwn();
    void aMemberOrPromoCodeReadsInNoTransactionOfItsOwn_data();
    void aMemberOrPromoCodeReadsInNoTransactionOfItsOwn();
    void aMemberShowsWhatAnotherTillCommitted();
    void aScanBooksUnderTheTillFileAsItIsNow_data();
    void aScanBooksUnderTheTillFileAsItIsNow();

private:
    Connection& db() { return Shared_Connection(); }
    // Rings up the item (a line of its own); the till the window shows.
    QString scan(const QString& code);
    // A member (no password, no terms) and a promo code of 5 off from 10.
    void addMemberAndPromoCode();
    // Types the text into the box as a cashier does (each key held `holdMs`
    // by the window's clock) and presses Enter.
    void type(QLineEdit* box, const QString& text, int holdMs);
    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    QPointer<Tform_sales> m_sales;
};

void TestScanFileWork::init()
{
    m_main = std::make_unique<MainWindowFixture>();
    QVERIFY2(m_main->folder.ok(), qPrintable(m_main->folder.error()));
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, LEI_JI_SHU_LIANG=0, "
                   "DI_YU_JIN_JIA=0");
    Prepare_Test_Till(db());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    Add_Test_Item(db(), QStringLiteral("6901234567892"), QStringLiteral("12.50"));
    Add_Test_Item(db(), QStringLiteral("6901234567885"), QStringLiteral("3.00"));
    m_main->main->Open_Sales_Form();
    Wait_For_Openings();
    QCoreApplication::processEvents();
    m_sales = form_sales;
    QVERIFY(m_sales);
}

void TestScanFileWork::cleanup()
{
    if (m_sales) m_sales->BitBtn_Empty_ItemsClick();
    m_dialogs.reset();
    m_main.reset();
}

QString TestScanFileWork::scan(const QString& code)
{
    const int before = m_sales->MemDataset_Sales->RecordCount();
    Window_Type_Into(m_sales->Edit_Barcode, code);
    Window_Key_Into(m_sales->Edit_Barcode, Qt::Key_Return);
    QCoreApplication::processEvents();
    if (m_sales->MemDataset_Sales->RecordCount() != before + 1) return QStringLiteral("<no line added>");
    return m_sales->Edit_Cashier_ID->text();
}

void TestScanFileWork::aWarmScanListsNoFolder()
{
    // Warm: the first scans prepare the look-ups and find the till file.
    QCOMPARE(scan(QStringLiteral("6901234567892")), QStringLiteral("01"));
    QCOMPARE(scan(QStringLiteral("6901234567885")), QStringLiteral("01"));
    QVERIFY(QFileInfo(Program_Path(QStringLiteral("Privates/cashier_id.ini"))).isFile());
    Folder_Opens opens(Program_Folder());
    QVERIFY(opens.ok());
    for (int n = 0; n < 4; ++n) {
        QCOMPARE(scan(n % 2 ? QStringLiteral("6901234567885") : QStringLiteral("6901234567892")), QStringLiteral("01"));
        const QStringList listed = opens.Taken();
        QVERIFY2(listed.isEmpty(), qPrintable(QStringLiteral("scan %1 listed: %2").arg(n + 1).arg(listed.join(", "))));
    }
    QVERIFY2(m_dialogs->texts().isEmpty(), qPrintable(m_dialogs->texts().join(QLatin1Char('|'))));
}

// Nor does it start a transaction in the engine: each start writes the
// database's header page to the disk, which a busy disk makes the cashier
// wait for. Its look-ups run in the connection's standing read transaction.
void TestScanFileWork::aWarmScanStartsNoTransaction()
{
    QCOMPARE(scan(QStringLiteral("6901234567892")), QStringLiteral("01"));
    QCOMPARE(scan(QStringLiteral("6901234567885")), QStringLiteral("01"));
    const qint64 next = Engine_Next_Transaction(db());
    for (int n = 0; n < 6; ++n)
        QCOMPARE(scan(n % 2 ? QStringLiteral("6901234567885") : QStringLiteral("6901234567892")), QStringLiteral("01"));
    QCOMPARE(m_sales->MemDataset_Sales->RecordCount(), 8);
    QCOMPARE(Engine_Next_Transaction(db()), next);
    QVERIFY2(m_dialogs->texts().isEmpty(), qPrintable(m_dialogs->texts().join(QLatin1Char('|'))));
}

// A checkout of such a sale reads nothing on the window's thread in a
// transaction of its own either: the sale is written on the kept writer's
// connection off the window's thread, and whatever the window's thread
// sends besides is within a transaction or the writers' turn. The first
// checkout adds the shop and the till to the pick lists (a write of its
// own); the next finds them there.
void TestScanFileWork::aCheckoutReadsInNoTransactionOfItsOwn()
{
    QCOMPARE(scan(QStringLiteral("6901234567892")), QStringLiteral("01"));
    QCOMPARE(Checkout_With_Enter(), QStringLiteral("12.50"));
    QCOMPARE(scan(QStringLiteral("6901234567885")), QStringLiteral("01"));
    QCOMPARE(scan(QStringLiteral("6901234567885")), QStringLiteral("01"));
    QStringList outside;
    {
        Sql_Statement_Watch watch([&](const QString& sql, int statements) {
            if (statements == 0) return;
            // The writers' turn is waited for as the write begins.
            if (!db().inTransaction() && !sql.contains(QLatin1String(Document_Turn_Table))) outside << sql.simplified();
        });
        QCOMPARE(Checkout_With_Enter(), QStringLiteral("6.00"));
    }
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral(" | "))));
    QCOMPARE(Sql_Value(db(), QStringLiteral("select count(distinct LIU_SHUI_HAO) from XIAO_SHOU_BIAO")).toInt(), 2);
    QVERIFY2(m_dialogs->texts().isEmpty(), qPrintable(m_dialogs->texts().join(QLatin1Char('|'))));
}

void TestScanFileWork::addMemberAndPromoCode()
{
    Sql_Exec(db(),
             "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, DIAN_HUA, ZHE_KOU_LV, JIN_E, JI_FEN, CI_SHU, "
             "XIAO_FEI_CI_SHU, XIAO_FEI_SHU_LIANG, XIAO_FEI_JIN_E, ZHUANG_TAI, MIAN_SHUI) "
             "values (?, 'VIP8', '张三丰', '13800000008', 0, 50, 88, 0, 0, 0, 0, 1, 0)",
             {Next_Generator_Id(db(), QStringLiteral("HUI_YUAN_BIAO"))});
    Sql_Exec(db(),
             "insert into YOU_HUI_MA_BIAO (ID, MING_CHENG, TIAO_JIAN, JIN_E, ZHE_KOU_LV, ZHUANG_TAI) "
             "values (?, 'SAVE5', 10, 5, 0, 1)",
             {Next_Generator_Id(db(), QStringLiteral("YOU_HUI_MA_BIAO"))});
}

void TestScanFileWork::type(QLineEdit* box, const QString& text, int holdMs)
{
    int tick = 0;
    m_sales->Tick_Count = [&tick, holdMs] { return tick += holdMs; };
    box->setFocus(Qt::OtherFocusReason);
    // Each character as a key of its own (an input method's too).
    for (const QChar ch : text) Window_Key_Event_Into(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    Window_Key_Into(box, Qt::Key_Return);
    QCoreApplication::processEvents();
    m_sales->Tick_Count = nullptr;
}

// Nor does finding the sale's member or taking a promo code in a warm sale:
// by card or by a name only one member has (typed as a scanner does, too
// fast for the list that follows the text), picked from that list (typed
// by hand), and the code.
void TestScanFileWork::aMemberOrPromoCodeReadsInNoTransactionOfItsOwn_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("card") << "card";
    QTest::newRow("name") << "name";
    QTest::newRow("typed list") << "typed list";
    QTest::newRow("promo code") << "promo code";
}

void TestScanFileWork::aMemberOrPromoCodeReadsInNoTransactionOfItsOwn()
{
    QFETCH(QString, how);
    addMemberAndPromoCode();
    QCOMPARE(scan(QStringLiteral("6901234567892")), QStringLiteral("01"));
    QCOMPARE(scan(QStringLiteral("6901234567885")), QStringLiteral("01"));
    // The list that follows the typed text is on in this shop.
    QVERIFY(Settings().Smart_Suggest);
    if (how == QLatin1String("promo code")) m_dialogs->answer(DialogAnswer::Yes);
    QStringList sent, small;
    // The reads run off the window's thread, on the window's kept session:
    // the small reads are seen on every thread.
    QMutex lock;
    Set_Sql_Statement_Observer([&](const QString& sql, int statements) {
        const QMutexLocker hold(&lock);
        if (statements == 0) small << sql.simplified();
    });
    const qint64 next = Engine_Next_Transaction(db());
    {
        Sql_Statement_Watch watch([&](const QString& sql, int statements) {
            if (statements > 0) sent << sql.simplified();
        });
        if (how == QLatin1String("card")) {
            type(m_sales->Edit_Card_Id, QStringLiteral("VIP8"), 5);
        } else if (how == QLatin1String("name")) {
            type(m_sales->Edit_Card_Id, QStringLiteral("张三丰"), 5);
        } else if (how == QLatin1String("typed list")) {
            int tick = 0;
            m_sales->Tick_Count = [&tick] { return tick += 40; };
            m_sales->Edit_Card_Id->setFocus(Qt::OtherFocusReason);
            Window_Type_Into(m_sales->Edit_Card_Id, QStringLiteral("VIP"));
            m_sales->Tick_Count = nullptr;
            QVERIFY(!m_sales->ListBox_Members->isHidden());
            QCOMPARE(m_sales->ListBox_Members->count(), 1);
            Window_Key_Into(m_sales->Edit_Card_Id, Qt::Key_Down);
            Window_Key_Into(m_sales->Edit_Card_Id, Qt::Key_Return);
            QVERIFY(m_sales->ListBox_Members->isHidden());
        } else {
            type(m_sales->Edit_Promo_Code, QStringLiteral("SAVE5"), 5);
        }
    }
    Set_Sql_Statement_Observer({});
    QVERIFY2(sent.isEmpty(), qPrintable(sent.join(QStringLiteral(" | "))));
    QCOMPARE(Engine_Next_Transaction(db()), next);
    // It did read the table, as a small read.
    const QString table = how == QLatin1String("promo code") ? QStringLiteral("YOU_HUI_MA_BIAO") : QStringLiteral("HUI_YUAN_BIAO");
    QVERIFY2(std::any_of(small.begin(), small.end(), [&](const QString& sql) { return sql.contains(table, Qt::CaseInsensitive); }),
             qPrintable(small.join(QStringLiteral(" | "))));
    if (how == QLatin1String("promo code")) {
        // 15.50 reaches 10 once: 5 off.
        QCOMPARE(m_dialogs->questions(), QStringList{QStringLiteral("对当前商品应用 5\u3000元优惠？")});
        QCOMPARE(m_sales->Edit_Discount->text(), QStringLiteral("5.00"));
    } else {
        QVERIFY2(m_dialogs->texts().isEmpty(), qPrintable(m_dialogs->texts().join(QLatin1Char('|'))));
        QCOMPARE(m_sales->Edit_Card_Id->text(), QStringLiteral("VIP8"));
        QVERIFY2(m_sales->Label_Member_Information->text().startsWith(QStringLiteral("姓名: 张三丰 ")),
                 qPrintable(m_sales->Label_Member_Information->text()));
        QVERIFY(m_sales->Sale_Member(true));
    }
}

// The member's figures a sale reads are what another till committed just
// before: the find reads them anew each time, in a read that sees every
// commit, though its statement stays prepared from the first find.
void TestScanFileWork::aMemberShowsWhatAnotherTillCommitted()
{
    addMemberAndPromoCode();
    QCOMPARE(scan(QStringLiteral("6901234567892")), QStringLiteral("01"));
    type(m_sales->Edit_Card_Id, QStringLiteral("VIP8"), 5);
    QVERIFY(m_sales->Sale_Member(true));
    QCOMPARE(m_sales->Sale_Member(true)->FieldByName(QStringLiteral("JIN_E"))->AsCurrency(), Currency::fromInt(50));
    m_sales->Edit_Card_Id->clear();
    QVERIFY(!m_sales->Sale_Member(true));

    Connection till2(QStringLiteral("till2"));
    QVERIFY(till2.open(db().params()));
    {
        Transaction t(till2);
        QCOMPARE(Sql_Exec(till2, "update HUI_YUAN_BIAO set JIN_E = JIN_E + 30, JI_FEN = JI_FEN + 12 where KA_HAO = 'VIP8'")
                     .numRowsAffected(),
                 1);
        t.commit();
    }
    till2.close();

    for (const QString& text : {QStringLiteral("VIP8"), QStringLiteral("张三丰")}) {
        m_sales->Edit_Card_Id->clear();
        type(m_sales->Edit_Card_Id, text, 5);
        const TDataSet* member = m_sales->Sale_Member(true);
        QVERIFY2(member, qPrintable(text));
        // 50 + 30 and 88 + 12.
        QCOMPARE(member->FieldByName(QStringLiteral("JIN_E"))->AsCurrency(), Currency::fromInt(80));
        QCOMPARE(member->FieldByName(QStringLiteral("JI_FEN"))->AsCurrency(), Currency::fromInt(100));
        const QString shown = m_sales->Label_Member_Information->text();
        QVERIFY2(shown.contains(QStringLiteral("余额:80.00 ")) && shown.contains(QStringLiteral("积分:100.00")),
                 qPrintable(shown));
    }
    QVERIFY2(m_dialogs->texts().isEmpty(), qPrintable(m_dialogs->texts().join(QLatin1Char('|'))));
}

void TestScanFileWork::aScanBooksUnderTheTillFileAsItIsNow_data()
{
    // What another program does to the program folder between two scans
    // (each step "write <path> <id>", "remove <path>", "mkdir <path>",
    // "rename <from> <to>"), before the first scan and after it; the till
    // the second scan shows.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("between");
    QTest::addColumn<QString>("till");
    const QString file = QStringLiteral("Privates/cashier_id.ini");
    QTest::newRow("file rewritten") << QStringList{} << QStringList{"write " + file + " 02"} << "02";
    QTest::newRow("folder renamed to another spelling")
        << QStringList{} << QStringList{"rename Privates PRIVATES"} << "01";
    QTest::newRow("file moved to another spelling of its folder")
        << QStringList{} << QStringList{"remove " + file, "write privates/cashier_id.ini 07"} << "07";
    // Two spellings side by side, the file in the second by name: the first
    // gains one (the first spelling holding the file is the one read).
    QTest::newRow("first spelling gains the file")
        << QStringList{"mkdir PRIVATES"} << QStringList{"write PRIVATES/cashier_id.ini 08"} << "08";
    QTest::newRow("a folder made in the meantime takes the file")
        << QStringList{} << QStringList{"write PRIVATES/cashier_id.ini 09"} << "09";
}

void TestScanFileWork::aScanBooksUnderTheTillFileAsItIsNow()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, between);
    QFETCH(QString, till);
    const QString root = Program_Folder();
    auto run = [&](const QStringList& steps) {
        for (const QString& step : steps) {
            const QStringList w = step.split(QLatin1Char(' '));
            if (w[0] == QLatin1String("write")) writeFile(root + "/" + w[1], "[Cashier]\nID=" + w[2].toUtf8() + "\n");
            else if (w[0] == QLatin1String("remove")) QVERIFY(QFile::remove(root + "/" + w[1]));
            else if (w[0] == QLatin1String("mkdir")) QVERIFY(QDir(root).mkdir(w[1]));
            else if (w[0] == QLatin1String("rename")) QVERIFY(QDir(root).rename(w[1], w[2]));
            else QFAIL(qPrintable(step));
        }
    };
    run(before);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(scan(QStringLiteral("6901234567892")), QStringLiteral("01"));
    QCOMPARE(Till_Number_In_File(), QStringLiteral("01"));
    run(between);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(scan(QStringLiteral("6901234567885")), till);
    QCOMPARE(Till_Number_In_File(), till);
    QVERIFY2(m_dialogs->texts().isEmpty(), qPrintable(m_dialogs->texts().join(QLatin1Char('|'))));
}

QTEST_MAIN(TestScanFileWork)
#include "test_scan_file_work.moc"
