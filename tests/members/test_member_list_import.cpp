// The member list's CSV import (导入): a file whose values all read as their
// columns comes in whole and the end says how many rows; a malformed file (a
// balance that is no number, a date that is no date, a line with too few or
// too many values, a text longer than its column) is refused with a message
// naming its line and column, and no member is added; a row the database
// refuses takes the rows before it back with it; 导入 pressed while the
// list is still being read waits for it, and a list whose read was stopped
// says why it takes nothing. Driven by the window's buttons and keys on the
// upgraded database, read back from it.
#include "shell/employee_window_fixture.h"
#include "support/held_reads.h"
#include "support/search_wait.h"
#include "support/user_input.h"
#include "support/window_input.h"

#include "core/background_query.h"
#include "core/db_helpers.h"
#include "core/gbk.h"
#include "core/lookup_sql.h"
#include "members/unit_members.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The list's columns a shop's file names, as the list's export heads them.
const QString Header = QStringLiteral("会员卡号,会员姓名,账户余额,开卡日期\r\n");

void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(To_Ansi(text));
}

} // namespace

class TestMemberListImport : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    Tform_members* w = nullptr;
    QTemporaryDir m_dir;

    void openWindow()
    {
        w = new Tform_members;
        form_members = w;
        QVERIFY(Show_Active(w));
        QVERIFY(Wait_For_Searches(w));
    }
    int members() { return db->value(QStringLiteral("select count(*) from HUI_YUAN_BIAO")).toInt(); }
    // Card, name, balance and opening day of every member, by card.
    QStringList memberRows()
    {
        QStringList rows;
        QSqlQuery q = db->exec(QStringLiteral("select KA_HAO, XING_MING, JIN_E, KAI_KA_RI_QI from HUI_YUAN_BIAO order by KA_HAO"));
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(q.value(0).toString(), q.value(1).toString(),
                             Currency::fromVariant(q.value(2)).toPlainString(), q.value(3).toDate().toString(Qt::ISODate));
        return rows;
    }
    // 导入 (the command of a hidden button) chooses the file and imports it.
    void import(const QString& file)
    {
        db->dialogs->answerFile(file);
        w->Import_Command();
    }

    // After a refused file: the members as they were, the list browsing
    // again, and the file mended comes in.
    void nothingImportedThenMendedFileComesIn(const QString& file, const QStringList& before)
    {
        QCOMPARE(memberRows(), before);
        QCOMPARE(w->List_Query->State(), dsBrowse);
        QVERIFY(!w->List_Query->ControlsDisabled());
        db->dialogs->clear();
        writeFile(file, Header + QStringLiteral("\tM1,\t张三,12.50,2024-03-05\r\n"));
        import(file);
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("导入完成：共导入 1 行。")});
        QCOMPARE(members(), before.size() + 1);
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY(db->start());
        db->exec(QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIN_E, ZHUANG_TAI, MIAN_SHUI) "
                                "VALUES (?, 'M0', '老会员', 1, 1, 0)"),
                 {Next_Generator_Id(Shared_Connection(), QStringLiteral("HUI_YUAN_BIAO"))});
    }
    void cleanup()
    {
        Set_Background_Query_Delay({});
        delete w;
        w = nullptr;
        Flush_Closed_Windows();
        db.reset();
    }

    // A good file: every row, its values read as their columns, and the
    // count at the end.
    void goodFileComesInWholeAndSaysHowMany()
    {
        openWindow();
        const QString file = m_dir.filePath(QStringLiteral("good.csv"));
        writeFile(file, Header + QStringLiteral("\tM1,\t张三,12.50,2024-03-05\r\n"
                                                "\tM2,\t李四,\"￥1,234.5\",\r\n"));
        import(file);
        QCOMPARE(db->dialogs->fileRequests().size(), 1);
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("导入完成：共导入 2 行。")});
        QCOMPARE(memberRows(), (QStringList{QStringLiteral("M0 老会员 1 "), QStringLiteral("M1 张三 12.5 2024-03-05"),
                                            QStringLiteral("M2 李四 1234.5 ")}));
    }

    // The same file imported twice: the second time every card is a
    // member's already, and nobody comes in twice. The look-up of the
    // stored cards reads the cards' index.
    void sameFileTwiceAddsNobodyTwice()
    {
        openWindow();
        const QString file = m_dir.filePath(QStringLiteral("twice.csv"));
        writeFile(file, Header + QStringLiteral("\tM1,\t张三,12.50,2024-03-05\r\n\tM2,\t李四,3,\r\n"));
        import(file);
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("导入完成：共导入 2 行。")});
        const QStringList once = memberRows();
        db->dialogs->clear();
        import(file);
        QCOMPARE(db->dialogs->messages(),
                 QStringList{QStringLiteral("第 2 行“会员卡号”列的“M1”已经存在，没有导入任何数据。")});
        QCOMPARE(memberRows(), once);
        const QString plan = Statement_Plan(Shared_Connection(), Lookup_Sql::Stored_Key_Values("HUI_YUAN_BIAO", "KA_HAO", 3, 100));
        QVERIFY2(plan.contains(QStringLiteral("HUI_YUAN_BIAO_UPPER_KA_HAO")) && !plan.contains(QStringLiteral("T NATURAL")),
                 qPrintable(plan));
    }

    // Each malformed file: its message, naming the line and the column, and
    // not one member added (the good line before the bad one neither).
    void malformedFileImportsNothing_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("message");
        const QString good = QStringLiteral("\tM1,\t张三,12.50,2024-03-05\r\n");
        QTest::newRow("balance not a number") << good + QStringLiteral("\tM2,\t李四,abc,2024-03-05\r\n")
                                              << "第 3 行“账户余额”列的“abc”不是数字，没有导入任何数据。";
        QTest::newRow("balance with two points") << good + QStringLiteral("\tM2,\t李四,1.2.3,\r\n")
                                                 << "第 3 行“账户余额”列的“1.2.3”不是数字，没有导入任何数据。";
        QTest::newRow("balance with an exponent") << good + QStringLiteral("\tM2,\t李四,1e5,\r\n")
                                                  << "第 3 行“账户余额”列的“1e5”不是数字，没有导入任何数据。";
        QTest::newRow("balance grouped wrongly") << good + QStringLiteral("\tM2,\t李四,\"1,2\",\r\n")
                                                 << "第 3 行“账户余额”列的“1,2”不是数字，没有导入任何数据。";
        QTest::newRow("no such day") << good + QStringLiteral("\tM2,\t李四,1,2024-02-30\r\n")
                                     << "第 3 行“开卡日期”列的“2024-02-30”不是日期，没有导入任何数据。";
        QTest::newRow("too few values") << good + QStringLiteral("\tM2,\t李四,5.00\r\n")
                                        << "第 3 行有 3 个值，而第 1 行有 4 列，没有导入任何数据。";
        QTest::newRow("too many values") << good + QStringLiteral("\tM2,\t李四,5.00,2024-03-05,\t多出的\r\n")
                                         << "第 3 行有 5 个值，而第 1 行有 4 列，没有导入任何数据。";
        QTest::newRow("a comma in a name splits its line")
            << good + QStringLiteral("\tM2,\t李,四,5.00,2024-03-05\r\n")
            << "第 3 行有 5 个值，而第 1 行有 4 列，没有导入任何数据。";
        QTest::newRow("card longer than its column")
            << good + QStringLiteral("\t%1,\t李四,5.00,\r\n").arg(QString(101, QLatin1Char('9')))
            << QStringLiteral("第 3 行“会员卡号”列的“99999999999999999999…”超过 100 个字，没有导入任何数据。");
        // A card is a member's key: one another member has (letter case
        // aside), or one the file gives twice, is refused where it stands.
        QTest::newRow("a card a member has") << good + QStringLiteral("\tm0,\t李四,5.00,\r\n")
                                             << "第 3 行“会员卡号”列的“m0”已经存在，没有导入任何数据。";
        QTest::newRow("a card twice in the file")
            << good + QStringLiteral("\tM2,\t李四,5,\r\n\tm1 ,\t王五,5,\r\n")
            << "第 4 行“会员卡号”列的“m1”与第 2 行的相同，没有导入任何数据。";
        // The line is the file's: blank lines and a quoted line break count.
        QTest::newRow("line of the file")
            << good + QStringLiteral("\r\n\tM2,\"两行\r\n的名字\",5,\r\n\tM3,\t王五,五元,\r\n")
            << "第 6 行“账户余额”列的“五元”不是数字，没有导入任何数据。";
    }
    void malformedFileImportsNothing()
    {
        QFETCH(QString, lines);
        QFETCH(QString, message);
        openWindow();
        const QStringList before = memberRows();
        const QString file = m_dir.filePath(QStringLiteral("bad.csv"));
        writeFile(file, Header + lines);
        import(file);
        QCOMPARE(db->dialogs->fileRequests().size(), 1);
        QCOMPARE(db->dialogs->messages(), QStringList{message});
        nothingImportedThenMendedFileComesIn(file, before);
    }

    // The file as the shop saved it: in GBK, in UTF-8 with or without its
    // byte-order mark, every name comes in as written; a file that is
    // neither is refused by the line and column of the value, and no member
    // is added.
    void encodingsOfTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("member");   // the new member's row; empty: none
        const QString wang = Header + QStringLiteral("\tM1,\t王小明,12.50,2024-03-05\r\n");
        const QString zhang = Header + QStringLiteral("\tM1,\t张三,12.50,2024-03-05\r\n");
        const QString done = QStringLiteral("导入完成：共导入 1 行。");
        QTest::newRow("GBK") << To_Ansi(wang) << done << "M1 王小明 12.5 2024-03-05";
        QTest::newRow("UTF-8") << wang.toUtf8() << done << "M1 王小明 12.5 2024-03-05";
        // The name's bytes in UTF-8 are GBK pairs too: UTF-8 it is, with or
        // without the mark.
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + zhang.toUtf8() << done << "M1 张三 12.5 2024-03-05";
        QTest::newRow("UTF-8 without its mark") << zhang.toUtf8() << done << "M1 张三 12.5 2024-03-05";
        QTest::newRow("GBK with a byte no code page assigns")
            << To_Ansi(Header + QStringLiteral("\tM1,\t王")) + "\xFF" + To_Ansi(QStringLiteral(",12.50,2024-03-05\r\n"))
            << QStringLiteral("第 2 行“会员姓名”列的“王\uFFFD”不是有效的 GBK 文字，没有导入任何数据。") << QString();
        QTest::newRow("GBK with a broken character")
            << To_Ansi(Header + QStringLiteral("\tM1,\t王")) + "\x81" + To_Ansi(QStringLiteral(",12.50,2024-03-05\r\n"))
            << QStringLiteral("第 2 行“会员姓名”列的“王\uFFFD”不是有效的 GBK 文字，没有导入任何数据。") << QString();
        QTest::newRow("UTF-8 with a byte of another code page")
            << QByteArray("\xEF\xBB\xBF") + (Header + QStringLiteral("\tM1,\t王小明,12.50,2024-03-05\r\n\tM2,\t李")).toUtf8()
                   + "\xCB\xC4" + QByteArray(",3,\r\n")
            << QStringLiteral("第 3 行“会员姓名”列的“李\uFFFD\uFFFD”不是有效的 UTF-8 文字，没有导入任何数据。") << QString();
    }
    void encodingsOfTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QString, member);
        openWindow();
        const QStringList before = memberRows();
        const QString file = m_dir.filePath(QStringLiteral("encoded.csv"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        import(file);
        QCOMPARE(db->dialogs->fileRequests().size(), 1);
        QCOMPARE(db->dialogs->messages(), QStringList{message});
        QCOMPARE(memberRows(), member.isEmpty() ? before : before + QStringList{member});
        if (member.isEmpty()) nothingImportedThenMendedFileComesIn(file, before);
    }

    // Every value reads, but the database refuses the second row: the first
    // goes too, the message says nothing was imported, in Chinese, and the
    // list takes a file again.
    void refusedRowImportsNothing()
    {
        db->exec(QStringLiteral("ALTER TABLE HUI_YUAN_BIAO ADD CONSTRAINT TEST_JIN_E_BELOW_1000 CHECK (JIN_E < 1000)"));
        openWindow();
        const QStringList before = memberRows();
        const QString file = m_dir.filePath(QStringLiteral("refused.csv"));
        writeFile(file, Header + QStringLiteral("\tM1,\t张三,12.50,2024-03-05\r\n\tM2,\t李四,5000,\r\n"));
        import(file);
        QCOMPARE(db->dialogs->messages().size(), 1);
        const QString message = db->dialogs->messages().constFirst();
        QVERIFY2(message.startsWith(QStringLiteral("导入失败，没有导入任何数据：")), qPrintable(message));
        QVERIFY2(!message.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(message));
        nothingImportedThenMendedFileComesIn(file, before);
    }

    // 导入 right after 显示全部, the list's read still running: the import
    // waits for the list and brings the file in.
    void importWaitsForTheListBeingRead()
    {
        openWindow();
        const QString file = m_dir.filePath(QStringLiteral("wait.csv"));
        writeFile(file, Header + QStringLiteral("\tM1,\t张三,12.50,2024-03-05\r\n\tM2,\t李四,3,\r\n"));
        auto hold = std::make_shared<Read_Hold>();
        const Read_Hold_Release release{hold};
        Set_Background_Query_Delay([hold](Connection&) { hold->enter(); });
        Window_Key_Into(w, Qt::Key_X, Qt::AltModifier);   // 显示全部(&X)
        QTRY_VERIFY_WITH_TIMEOUT(hold->entered(), 30000);
        QVERIFY(w->List_Searching());
        QVERIFY(!w->List_Query->Active());
        // The read may end now; the window has not seen it end yet.
        hold->letGo();
        import(file);
        QCOMPARE(db->dialogs->fileRequests().size(), 1);
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("导入完成：共导入 2 行。")});
        QCOMPARE(members(), 3);
        QVERIFY(Wait_For_Searches(w));
    }

    // A list whose read was stopped (Esc) is not open: 导入 says why and
    // asks for no file.
    void stoppedListSaysWhyItTakesNothing()
    {
        openWindow();
        auto hold = std::make_shared<Read_Hold>();
        const Read_Hold_Release release{hold};
        Set_Background_Query_Delay([hold](Connection&) { hold->enter(); });
        Window_Key_Into(w, Qt::Key_X, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(hold->entered(), 30000);
        QVERIFY(Press_Key_In(w, Qt::Key_Escape));
        QVERIFY(!w->List_Searching());
        QVERIFY(!w->List_Query->Active());
        w->Import_Command();   // the hidden button's command
        QCOMPARE(db->dialogs->fileRequests().size(), 0);
        QCOMPARE(db->dialogs->messages(),
                 QStringList{QStringLiteral("列表没有打开（查询已停止或失败），不能导入。请先显示列表，再导入。")});
        QCOMPARE(members(), 1);
    }
};

QTEST_MAIN(TestMemberListImport)
#include "test_member_list_import.moc"
