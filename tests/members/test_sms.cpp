// The SMS messages: the gateway client's rules (bodies, numbers,
// placeholders, signature, codes, the sale hours, multi-line INI values),
// the client, the two senders and the SMS window against a loopback
// gateway, on a real shop database. No test reaches a real gateway.
#include "shell/employee_window_fixture.h"

#include "core/db_helpers.h"
#include "core/gbk.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "members/sms_gateway.h"
#include "members/sms_senders.h"
#include "members/unit_sms.h"
#include "platform/http_post.h"
#include "support/http_stub.h"
#include "support/window_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {

// Fixed "now" that init installs as the message clock. Month, day, minute and second are single
// digits, so a missing leading zero would show: the timed send has to give 20260304100506. The
// hour, 10, also lies inside the sale hours, so member messages go out unless a test sets another
// clock.
const QDateTime Test_Now(QDate(2026, 3, 4), QTime(10, 5, 6));

// Turns expected text into the ANSI bytes the request body carries, so that a Chinese signature
// can be compared byte for byte with what the stub received.
QByteArray G(const QString& text) { return To_Ansi(text); }

// "sms.ini" with the gateway at the stub and the given [set1] values.
void Write_Sms_Ini(int port, const QList<std::pair<QString, QString>>& set1)
{
    // Pairs are written in list order and a later pair with the same key replaces the earlier one.
    // dailySalesRefusals depends on this when it appends its one changed setting to a complete
    // working set.
    TIniFile ini(Sms_Ini_Path());
    ini.WriteString("set", "ghostname", "127.0.0.1");
    ini.WriteInteger("set", "gport", port);
    for (const auto& [key, value] : set1) ini.WriteString("set1", key, value);
}

// The raw file, for checks on what was stored as opposed to what a reader makes of it. A file that
// cannot be opened gives an empty string, not a failure.
QString Ini_Text()
{
    QFile f(Sms_Ini_Path());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after every data row, so
// each row gets its own database fixture, clock and settings. A typical test writes sms.ini,
// queues answers for the dialogs, opens the window or calls a sender directly, then compares the
// recorded messages and the stub's last request. The ini file has to be written before openWindow,
// because the window takes its values from it on opening.
class TestSms : public QObject {
    Q_OBJECT

    std::unique_ptr<EmployeeDatabaseFixture> db;
    // Owned by the test and deleted in cleanup. It stays valid after the window is closed, since
    // closing only hides it here, which lets tests check isVisible afterwards.
    Tform_sms* w = nullptr;

    QStringList messages() const { return db->dialogs->messages(); }

    // Also sets the global form_sms, as the program's own code expects to find the window there. A
    // failing QVERIFY in this helper returns from the helper alone; the calling test runs on.
    void openWindow()
    {
        w = new Tform_sms;
        form_sms = w;
        QVERIFY(Show_Active(w));
    }

    // Only card and phone vary. The fixed values come back in memberSaleMessage: 120.5 points,
    // balance 30, spent 888 and 7 visits. The id is drawn from the table's generator, so it cannot
    // clash with rows that took theirs the same way.
    void addMember(const QString& card, const QString& phone)
    {
        const int id = Next_Generator_Id(Shared_Connection(), QStringLiteral("HUI_YUAN_BIAO"));
        db->exec(QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, XING_BIE, LEI_XING, JI_FEN, JIN_E, "
                                "XIAO_FEI_JIN_E, XIAO_FEI_CI_SHU, DIAN_HUA, ZHUANG_TAI) "
                                "VALUES (?, ?, '李四', '男', '金卡', 120.5, 30, 888, 7, ?, 1)"),
                 {id, card, phone});
    }

    // Every line has quantity 2, cost 4, commission 0.5 and profit 6, so two matching lines add up
    // to 4, 8, 1 and 12. The day passed in goes to RI_QI and may be another day than today;
    // SHI_JIAN takes the database's real time, which has nothing to do with the test clock.
    void addTodayLine(int id, const QString& till, const QString& cashier, const QString& amount, const QDate& day)
    {
        db->exec(QStringLiteral("INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, SHU_LIANG, SHI_SHOU_JIN_E, CHENG_BEN_JIN_E, "
                                "TI_CHENG_JIN_E, LI_RUN_JIN_E, SHOU_YIN_TAI, SHOU_YIN_YUAN, RI_QI, SHI_JIAN) "
                                "VALUES (?, ?, 2, ?, 4, 0.5, 6, ?, ?, ?, CURRENT_TIMESTAMP)"),
                 {id, 100 + id, amount, till, cashier, day});
    }

private slots:
    void init()
    {
        // The fixture comes first because the steps after it, and the tests, work on the settings
        // and database it has started.
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY(db->start());
        Set_Sms_Clock([] { return Test_Now; });
        // Set again for every test, because muteGatewayFailsSilently shortens it and cleanup does
        // not put it back.
        Set_Sms_Timeout_Ms(3000);
        Change_Settings().Shop_Name = QStringLiteral("小店");
    }
    void cleanup()
    {
        // The window goes before the fixture, so that it is never left alive without the database
        // and dialogs it was opened on. Tests that opened no window delete a null pointer, which
        // does nothing.
        delete w;
        w = nullptr;
        // The global would otherwise keep pointing at the deleted window in the next test.
        form_sms = nullptr;
        // An empty function takes the fixed clock away again.
        Set_Sms_Clock({});
        Flush_Closed_Windows();
        db.reset();
    }

    // --- the rules ----------------------------------------------------------------

    void bodies_data()
    {
        // Qt Test calls a data function before init, so the bodies here are built with no database
        // or fixture running; the body builders need neither.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");
        // The account name loses its outer blanks: " A " is sent as A.
        QTest::newRow("balance") << Sms_Balance_Body(" A ", "P") << QByteArray("accountname=A&accountpwd=P");
        QTest::newRow("password change") << Sms_Change_Password_Body("A", "P", " N\t") << QByteArray("accountname=A&accountpwd=P&accountnewpwd=N");
        // Values are joined as they are, without percent-encoding: the commas and the brackets of
        // the signature go out raw. That is why "&" and "=" have to be refused elsewhere, as they
        // would split a field.
        QTest::newRow("send") << Sms_Send_Body("A", "P", "1,2", "Hi【G】", QString())
                              << (QByteArray("accountname=A&accountpwd=P&mobilecodes=1,2&msgcontent=Hi") + G("【G】"));
        // The send time sits between the numbers and the text, and the order of the fields is part
        // of what is compared.
        QTest::newRow("send at a time") << Sms_Send_Body("A", "P", "1", "x", "20260304100000")
                                        << QByteArray("accountname=A&accountpwd=P&mobilecodes=1&attime=20260304100000&msgcontent=x");
        // A send time of nothing but blanks leaves the attime field out altogether; it is not sent
        // empty.
        QTest::newRow("blank send time") << Sms_Send_Body("A", "P", "1", "x", "   ")
                                         << QByteArray("accountname=A&accountpwd=P&mobilecodes=1&msgcontent=x");
        // The expected bytes are written in hex (张 is D5 C5, 你好 is C4 E3 BA C3) so that this row
        // does not lean on the same conversion it checks.
        QTest::newRow("Chinese in GBK, trimmed") << Sms_Send_Body("张", "P", "1", "  你好\r\n", QString())
                                                 << (QByteArray("accountname=") + QByteArray::fromHex("d5c5")
                                                     + "&accountpwd=P&mobilecodes=1&msgcontent=" + QByteArray::fromHex("c4e3bac3"));
    }
    void bodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        QCOMPARE(body, expected);
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("full-width semicolon") << "13800000000；13900000000" << "13800000000,13900000000";
        // Blanks are dropped, not treated as separators, so a number typed in groups stays one
        // number.
        QTest::newRow("blanks inside") << "138 0000  0000" << "13800000000";
        // A hyphen is a separator, so a number grouped with hyphens falls apart into three items.
        QTest::newRow("hyphen groups") << "138-0000-0000" << "138,0000,0000";
        // A CR LF pair becomes one comma, and the one at the end leaves a trailing comma.
        // numberCount shows that such a comma does not add to the count.
        QTest::newRow("line breaks") << "1\r\n2\r\n" << "1,2,";
        QTest::newRow("lone LF stays") << "1\n2" << "1\n2";
        QTest::newRow("every separator") << "a;b；c，d.e。f-g_h/i\\j|k<l>m*n~o!p" << "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p";
        QTest::newRow("empty items stay") << "1;;2" << "1,,2";
    }
    void numbers()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(Sms_Normalise_Numbers(in), out);
    }

    void placeholdersAndSign()
    {
        // Every occurrence is replaced, not just the first: the date stands twice in the template
        // and twice in the result.
        QCOMPARE(Sms_Common_Placeholders("[日期] [时间] [日期]", Test_Now, "S"), QString("2026-03-04 10:05:06 2026-03-04"));
        // The shop name brings its own brackets, 【S】, and the signature is appended after it in a
        // second pair.
        QCOMPARE(Sms_Signed(Sms_Common_Placeholders("谢谢[店铺名称]", Test_Now, "S"), "G"), QString("谢谢【S】【G】"));
        // An empty signature still adds its brackets, so this function does not stop an unsigned
        // message; the senders refuse a blank signature before sending.
        QCOMPARE(Sms_Signed("x", QString()), QString("x【】"));
    }

    // The reply has to equal a code exactly. An empty result means "not a known error code" and
    // nothing more: it is given for success, for an error page and for a code with a stray blank
    // or line break alike.
    void codes_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("-1") << "-1" << "操作失败,错误代码-1：系统异常。";
        QTest::newRow("-60") << "-60" << "操作失败,错误代码-60：账户停用。";
        // Shares its wording with -1; the number in the message is what tells the two apart.
        QTest::newRow("100") << "100" << "操作失败,错误代码100：系统异常。";
        QTest::newRow("101") << "101" << "操作失败,错误代码101：消息结构参数错误。";
        QTest::newRow("102") << "102" << "操作失败,错误代码102：账户认证错误。";
        QTest::newRow("103") << "103" << "操作失败,错误代码103：提交短信余额不足。";
        QTest::newRow("104") << "104" << "操作失败,错误代码104：提交短信账户计费失败。";
        QTest::newRow("105") << "105" << "操作失败,错误代码105：提交短信号码数目与解析数目不一致。";
        QTest::newRow("106") << "106" << "操作失败,错误代码106：黑字典不通过。";
        QTest::newRow("110") << "110" << "操作失败,错误代码110：账户状态异常。";
        QTest::newRow("200") << "200" << "操作失败,错误代码200：网络通信异常。";
        QTest::newRow("success is no code") << "0" << "";
        QTest::newRow("trailing line break") << "102\r\n" << "";
        QTest::newRow("leading blank") << " 102" << "";
        QTest::newRow("error page") << "<html>" << "";
        QTest::newRow("empty") << "" << "";
    }
    void codes()
    {
        QFETCH(QString, reply);
        QFETCH(QString, message);
        QCOMPARE(Sms_Code_Message(Sms_Balance_Prefix, reply), message);
    }

    // The range is half open: 09:00:00 is in, 18:00 is out, and 17:59:59 is the last second tested
    // that still sends.
    void saleHours_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("sends");
        QTest::newRow("08:59:59") << QTime(8, 59, 59) << false;
        QTest::newRow("09:00:00") << QTime(9, 0) << true;
        QTest::newRow("17:30") << QTime(17, 30) << true;
        QTest::newRow("17:59:59") << QTime(17, 59, 59) << true;
        QTest::newRow("18:00") << QTime(18, 0) << false;
        QTest::newRow("midnight") << QTime(0, 0) << false;
    }
    void saleHours()
    {
        QFETCH(QTime, time);
        QFETCH(bool, sends);
        QCOMPARE(Sms_Sale_Hour(time), sends);
    }

    // The label given by the caller becomes the start of the message, and an empty result means
    // the value may be sent.
    void unsafeValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << "abc" << "";
        QTest::newRow("ampersand") << "a&b" << "密码不能含有“&”或“=”。";
        QTest::newRow("equals") << "a=b" << "密码不能含有“&”或“=”。";
    }
    void unsafeValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, message);
        QCOMPARE(Sms_Unsafe_Value_Message("密码", value), message);
    }

    void pointsText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << "12" << "12";
        // Separates rounding half up from rounding half to even, which would give 2.
        QTest::newRow("half rounds up") << "2.5" << "3";
        QTest::newRow("padded") << "  7.20 " << "7";
        QTest::newRow("thousands separator") << "1,234.00" << "1234";
        QTest::newRow("currency sign") << "¥12.00" << "12";
        // Text that cannot be read as a number gives 0 and raises nothing, so a damaged receipt
        // file cannot stop a sale message.
        QTest::newRow("not a number") << "abc" << "0";
        QTest::newRow("empty") << "" << "0";
    }
    void pointsText()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(Sms_Sale_Points_Text(stored), shown);
    }

    void multiLineIniValues()
    {
        TIniFile ini(Sms_Ini_Path());
        // An older one-line value, backslashes and all, reads as it stands.
        ini.WriteString("set1", "txt2", "a\\nb [姓名]");
        // The text holds a backslash and the letter n, not a line break, and must not be turned
        // into one: with no multi-line mark beside it, a value is taken literally.
        QCOMPARE(Read_Sms_Text(ini, "set1", "txt2"), QString("a\\nb [姓名]"));
        QCOMPARE(Read_Sms_Text(ini, "set1", "missing", "def"), QString("def"));
        // Several lines (with blanks at their ends and a backslash) come back whole.
        const QString text = "第一行 \r\n  second\\n\r\nthird";
        Write_Sms_Text(ini, "set1", "txt2", text);
        // Read through a new TIniFile, so the value has to come from the file and not from the
        // object that wrote it.
        QCOMPARE(Read_Sms_Text(TIniFile(Sms_Ini_Path()), "set1", "txt2"), text);
        QVERIFY(!Ini_Text().contains("\nsecond"));
        // Back to one line: stored plainly again.
        Write_Sms_Text(ini, "set1", "txt2", "one\\r");
        // After a one-line write the txt2_multiline key must be gone, and the backslash and r must
        // come back as two characters, not as a carriage return.
        QCOMPARE(Read_Sms_Text(TIniFile(Sms_Ini_Path()), "set1", "txt2"), QString("one\\r"));
        QVERIFY(!TIniFile(Sms_Ini_Path()).ValueExists("set1", "txt2_multiline"));
    }

    // --- the client against a loopback gateway -------------------------------------------

    void balanceInTheWindow_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("shown");
        // The count shown is ten times the gateway's reply: 12.5 becomes 125.
        QTest::newRow("12.5") << QByteArray("12.5") << QStringList{"可用条数：125"};
        // An error code gives two messages, the named error first and then a count of 0, while an
        // unknown reply such as an error page gives the 0 alone.
        QTest::newRow("-1") << QByteArray("-1") << QStringList{"操作失败,错误代码-1：系统异常。", "可用条数：0"};
        QTest::newRow("error page") << QByteArray("<html>oops</html>") << QStringList{"可用条数：0"};
    }
    void balanceInTheWindow()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, shown);
        Http_Stub stub;
        QVERIFY(stub.ok());
        stub.answer(reply);
        Write_Sms_Ini(stub.port(), {{"name", "A"}, {"pass", "P"}});
        openWindow();
        Window_Click(w->BitBtn1);
        QCOMPARE(messages(), shown);
        // One click makes exactly one request; a silent second try would show here.
        QCOMPARE(stub.count(), 1);
        QCOMPARE(stub.last().path, QByteArray("/getbalance.aspx"));
        QCOMPARE(stub.last().body, QByteArray("accountname=A&accountpwd=P"));
    }

    void freeSendInTheWindow()
    {
        Http_Stub stub;
        stub.answer("0");
        Write_Sms_Ini(stub.port(), {{"name", "A"}, {"pass", "P"}, {"sign", "G"}});
        openWindow();
        // The full-width semicolon has to reach the gateway as a comma, so this also covers the
        // number clean-up on the way from the window to the body.
        w->Set_Message("13800000000；13900000000", "Hi");
        Window_Click(w->BitBtn4);
        QCOMPARE(messages(), (QStringList{"发送成功!", "操作完毕。"}));
        QCOMPARE(stub.last().method, QByteArray("POST"));
        QCOMPARE(stub.last().path, QByteArray("/submitsms.aspx"));
        QCOMPARE(stub.last().body,
                 QByteArray("accountname=A&accountpwd=P&mobilecodes=13800000000,13900000000&msgcontent=Hi") + G("【G】"));
        // The send button must be usable again once the send has ended, as the test goes on to
        // click it.
        QVERIFY(w->BitBtn4->isEnabled());
        // A timed send: the six boxes joined.
        db->dialogs->clear();
        // The boxes were filled from the test clock on opening, so 2026, 03, 04, 10, 05 and 06
        // join to 20260304100506.
        w->CheckBox2->setChecked(true);
        Window_Click(w->BitBtn4);
        QVERIFY(stub.last().body.contains("&attime=20260304100506&msgcontent=Hi"));
        // A reply with a line break after the 0 is a failure.
        db->dialogs->clear();
        w->CheckBox2->setChecked(false);
        stub.answer("0\r\n");
        Window_Click(w->BitBtn4);
        // The window reports the end of the operation after a failure too; what marks success is
        // the extra message before it.
        QCOMPARE(messages(), QStringList{"操作完毕。"});
        // The signature is no argument of Sms_Send: it is read from sms.ini, which is why tests
        // that call it directly still write the file first.
        QVERIFY(!Sms_Send("127.0.0.1", stub.port(), "A", "P", "1", "Hi", QString(), true));
        // A code is named.
        db->dialogs->clear();
        // The same code table as for the balance, with the prefix of a send in front.
        stub.answer("103");
        QVERIFY(!Sms_Send("127.0.0.1", stub.port(), "A", "P", "1", "Hi", QString(), true));
        QCOMPARE(messages(), QStringList{"发送失败,错误代码103：提交短信余额不足。"});
    }

    void sendRefusals_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("portDelta");    // -1: port 0
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // Each row spoils one value and leaves the others valid, so the message shown can only
        // come from that value.
        QTest::newRow("blank sign") << "127.0.0.1" << 0 << "  " << "P" << "Hi" << "短信签名为空，不能发送。";
        QTest::newRow("no host") << "  " << 0 << "G" << "P" << "Hi" << "服务器IP地址为空，不能发送。";
        QTest::newRow("port 0") << "127.0.0.1" << -1 << "G" << "P" << "Hi" << "端口号为空，不能发送。";
        QTest::newRow("& in the password") << "127.0.0.1" << 0 << "G" << "P&x" << "Hi" << "密码不能含有“&”或“=”。";
        QTest::newRow("= in the message") << "127.0.0.1" << 0 << "G" << "P" << "a=b" << "短信内容不能含有“&”或“=”。";
        // The complaint names the message text, not the signature, because the signature is part
        // of the text by the time it is checked.
        QTest::newRow("& in the sign") << "127.0.0.1" << 0 << "G&H" << "P" << "Hi" << "短信内容不能含有“&”或“=”。";
    }
    void sendRefusals()
    {
        QFETCH(QString, host);
        QFETCH(int, portDelta);
        QFETCH(QString, sign);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        Http_Stub stub;
        Write_Sms_Ini(stub.port(), {{"sign", sign}});
        // Shown even when the caller asks for no messages.
        QVERIFY(!Sms_Send(host, portDelta < 0 ? 0 : stub.port(), "A", password, "13800000000", message, QString(), false));
        QCOMPARE(messages(), QStringList{shown});
        QCOMPARE(stub.count(), 0);
    }

    void muteGatewayFailsSilently()
    {
        Http_Stub stub;
        // The stub takes the request but gives no answer, so the client has to end by its own
        // timeout. Two calls wait here, and 200 ms each keeps the test short.
        stub.stayMute();
        Set_Sms_Timeout_Ms(200);
        Write_Sms_Ini(stub.port(), {{"sign", "G"}});
        // Messages are asked for, yet none may appear: a gateway that does not answer yields just
        // false, unlike a refusal or an error code.
        QVERIFY(!Sms_Send("127.0.0.1", stub.port(), "A", "P", "1", "Hi", QString(), true));
        QCOMPARE(stub.count(), 1);
        QVERIFY(messages().isEmpty());
        // For the balance a timeout is not told apart from an empty account: both give zero.
        QCOMPARE(Sms_Get_Balance("127.0.0.1", stub.port(), "A", "P"), Currency());
    }

    void passwordChange()
    {
        Http_Stub stub;
        stub.answer("0");
        Write_Sms_Ini(stub.port(), {{"name", "A"}, {"pass", "P"}});
        const QString admin = db->value("select MI_MA from YUAN_GONG_BIAO where DAI_MA='admin'").toString();
        // The password is read from the fixture's database. Were it empty, the upper-case and
        // padded variant below would prove nothing.
        QVERIFY(!admin.isEmpty());
        openWindow();
        // Wrong admin password: nothing sent.
        db->dialogs->answerInput("wrong");
        Window_Click(w->BitBtn2);
        QCOMPARE(messages(), QStringList{"admin密码错误。"});
        QCOMPARE(stub.count(), 0);
        // Right one (blanks and letter case do not count), then the new password.
        db->dialogs->clear();
        // Answers are used in the order they are queued: first the admin password, then the new
        // gateway password.
        db->dialogs->answerInput(" " + admin.toUpper() + " ");
        db->dialogs->answerInput("N1");
        Window_Click(w->BitBtn2);
        QCOMPARE(messages(), QStringList{"密码修改成功!"});
        QCOMPARE(stub.last().path, QByteArray("/changepwd.aspx"));
        QCOMPARE(stub.last().body, QByteArray("accountname=A&accountpwd=P&accountnewpwd=N1"));
        // After a successful change the box still holds the old password; the window does not take
        // over the new one by itself.
        QCOMPARE(w->Edit_Password->text(), QString("P"));
        // Cancel on the new password.
        db->dialogs->clear();
        db->dialogs->answerInput(admin);
        // Cancelling gives an empty text, so it ends in the message for an empty password.
        db->dialogs->cancelInput();
        Window_Click(w->BitBtn2);
        QCOMPARE(messages(), QStringList{"密码不能为空。"});
        // A code.
        db->dialogs->clear();
        stub.answer("102");
        QVERIFY(!Sms_Change_Password("127.0.0.1", stub.port(), "A", "P", "N"));
        QCOMPARE(messages(), QStringList{"修改失败,错误代码102：账户认证错误。"});
    }

    // --- the daily sales message ------------------------------------------------------

    void dailySalesMessage()
    {
        Http_Stub stub;
        stub.answer("0");
        // The totals cover one till, one cashier and one day, so both have to be set before the
        // message is built. Each of the three 1000 lines below misses on one of these, and a
        // dropped condition would push the amount far beyond 30.5.
        Change_Settings().Till_Id = QStringLiteral("01");
        Change_Session().Employee_Code = QStringLiteral("admin");
        const QDate today = Test_Now.date();
        addTodayLine(1, "01", "admin", "10.5", today);
        addTodayLine(2, "01", "admin", "20", today);
        addTodayLine(3, "01", "other", "1000", today);        // another cashier
        addTodayLine(4, "02", "admin", "1000", today);        // another till
        addTodayLine(5, "01", "admin", "1000", today.addDays(-1));
        Write_Sms_Ini(stub.port(), {{"name", "A"}, {"pass", "P"}, {"sign", "G"}, {"ck3", "1"}, {"edit1", " 13800000000 "}});
        TIniFile ini(Sms_Ini_Path());
        Write_Sms_Text(ini, "set1", "txt3", "[日期] [金额]/[成本]/[利润]/[提成]/[销售提成]/[数量]\r\n[收银台]-[收银员]");
        QVERIFY(Send_Daily_Sales_Sms("127.0.0.1", stub.port(), QString(), true));
        QCOMPARE(messages(), QStringList{"发送成功!"});
        // From the two matching lines: amount 10.5 + 20 = 30.5, cost 8, profit 12, commission 1
        // under both placeholder names, quantity 4. The template's line break is sent as CR LF,
        // and the padded number from edit1 is sent trimmed.
        QCOMPARE(stub.last().body,
                 QByteArray("accountname=A&accountpwd=P&mobilecodes=13800000000&msgcontent=2026-03-04 30.5/8/12/1/1/4\r\n01-admin")
                     + G("【G】"));
        // With a send time.
        db->dialogs->clear();
        // A send with a time is confirmed in other words than an immediate one.
        QVERIFY(Send_Daily_Sales_Sms("127.0.0.1", stub.port(), "20260304180000", true));
        QCOMPARE(messages(), QStringList{"短信发送成功!"});
        // A code.
        db->dialogs->clear();
        stub.answer("-60");
        QVERIFY(!Send_Daily_Sales_Sms("127.0.0.1", stub.port(), QString(), true));
        QCOMPARE(messages(), QStringList{"短信发送失败,错误代码-60：账户停用。"});
    }

    void dailySalesRefusals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("sales");
        QTest::addColumn<QString>("shown");
        // Each row changes one key of a working setup. The 10 and 12 digit rows bracket the
        // accepted length of 11.
        QTest::newRow("switch off") << "ck3" << "0" << true << "短信发送失败：老板短信发送功能未开启。";
        QTest::newRow("10 digits") << "edit1" << "1380000000" << true << "短信发送失败：手机号码为空或格式不对。";
        QTest::newRow("12 digits") << "edit1" << "138000000001" << true << "短信发送失败：手机号码为空或格式不对。";
        // The key written here repeats the value already there; what differs is the false, which
        // leaves out the sale line.
        QTest::newRow("no sales today") << "ck3" << "1" << false << "短信发送失败：当天无销售金额。";
        QTest::newRow("blank sign") << "sign" << " " << true << "短信签名为空，不能发送。";
        QTest::newRow("no account") << "name" << "" << true << "短信发送失败：用户账户为空。";
        QTest::newRow("no password") << "pass" << " " << true << "短信发送失败：用户密码为空。";
        QTest::newRow("& in the account") << "name" << "A&B" << true << "用户名不能含有“&”或“=”。";
    }
    void dailySalesRefusals()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, sales);
        QFETCH(QString, shown);
        Http_Stub stub;
        Change_Settings().Till_Id = QStringLiteral("01");
        Change_Session().Employee_Code = QStringLiteral("admin");
        if (sales) addTodayLine(1, "01", "admin", "10", Test_Now.date());
        // The row's own pair stands last so that it overrides the good value: with "ck3" and "0",
        // the file ends up with the switch off.
        Write_Sms_Ini(stub.port(), {{"name", "A"}, {"pass", "P"}, {"sign", "G"}, {"ck3", "1"}, {"edit1", "13800000000"},
                                    {"txt3", "x"}, {key, value}});
        // Shown whatever the caller asks.
        QVERIFY(!Send_Daily_Sales_Sms("127.0.0.1", stub.port(), QString(), false));
        QCOMPARE(messages(), QStringList{shown});
        QCOMPARE(stub.count(), 0);
    }

    // --- the member sale message ------------------------------------------------------

    void memberSaleMessage()
    {
        Http_Stub stub;
        stub.answer("0");
        addMember("VIP1", "13800000000");
        Write_Sms_Ini(stub.port(), {{"name", "A"}, {"pass", "P"}, {"sign", "G"}, {"ck1", "1"}});
        TIniFile templates(Sms_Ini_Path());
        Write_Sms_Text(templates, "set1", "txt2",
                       "[姓名]/[会员卡号]/[性别]/[级别]/[本次积分]/[积分]/[消费金额]/[卡内余额]/[次数][店铺名称]");
        // The points of the current sale are not passed in or read from the database; they come
        // from the receipt text file. 2.5 is shown as 3.
        TIniFile(Program_Path("receipts\\receipt_text.ini")).WriteString("Text", "Current Points", "2.5");
        // Empty until the callback runs, which keeps "not finished yet" apart from "finished and
        // failed".
        std::optional<bool> accepted;
        // The host and port given are not the ones used: the file's are.
        QVERIFY(Send_Member_Sale_Sms("nowhere.invalid", 1, " vip1 ", QString(), false, [&](bool ok) { accepted = ok; }));
        // Runs the event loop until the callback has come. The lambda holds a reference to the
        // local variable, so the test must not leave before that.
        QTRY_VERIFY(accepted.has_value());
        QVERIFY(*accepted);
        QVERIFY(messages().isEmpty());
        QCOMPARE(stub.last().body, QByteArray("accountname=A&accountpwd=P&mobilecodes=13800000000&msgcontent=")
                                       + G("李四/VIP1/男/金卡/3/120.5/888/30/7【小店】【G】"));
        // Points that are not a number count as 0, and nothing is raised.
        TIniFile(Program_Path("receipts\\receipt_text.ini")).WriteString("Text", "Current Points", "n/a");
        // Without the reset the next wait would pass at once on the result of the previous send.
        accepted.reset();
        QVERIFY(Send_Member_Sale_Sms(QString(), 0, "VIP1", QString(), false, [&](bool ok) { accepted = ok; }));
        QTRY_VERIFY(accepted.has_value());
        // The neighbouring fields are part of the search, since a bare 0 would also be found
        // inside the phone number or the total.
        QVERIFY(stub.last().body.contains(G("/金卡/0/120.5/")));
        // A failure tells nobody.
        stub.answer("102");
        accepted.reset();
        // The call still returns true, because the gateway's refusal is known only when the reply
        // is in; the callback then gets false.
        QVERIFY(Send_Member_Sale_Sms(QString(), 0, "VIP1", QString(), false, [&](bool ok) { accepted = ok; }));
        QTRY_VERIFY(accepted.has_value());
        QVERIFY(!*accepted);
        QVERIFY(messages().isEmpty());
    }

    void memberSaleNotSent_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("switchOn");
        // The one row that does send. It has the same setup as the others and so proves that they
        // are stopped by their own value and not by something missing from the setup.
        QTest::newRow("17:30 sends") << QTime(17, 30) << "VIP1" << "13800000000" << "1";
        QTest::newRow("18:00") << QTime(18, 0) << "VIP1" << "13800000000" << "1";
        QTest::newRow("08:59") << QTime(8, 59) << "VIP1" << "13800000000" << "1";
        QTest::newRow("switch off") << QTime(10, 0) << "VIP1" << "13800000000" << "0";
        QTest::newRow("phone of 10") << QTime(10, 0) << "VIP1" << "1380000000" << "1";
        QTest::newRow("unknown card") << QTime(10, 0) << "VIP9" << "13800000000" << "1";
        QTest::newRow("blank card") << QTime(10, 0) << "  " << "13800000000" << "1";
    }
    void memberSaleNotSent()
    {
        QFETCH(QTime, time);
        QFETCH(QString, card);
        QFETCH(QString, phone);
        QFETCH(QString, switchOn);
        Http_Stub stub;
        addMember("VIP1", phone);
        Write_Sms_Ini(stub.port(), {{"name", "A"}, {"pass", "P"}, {"sign", "G"}, {"ck1", switchOn}, {"txt2", "hi"}});
        // Replaces the clock from init, whose 10:05 would always be inside the sale hours.
        Set_Sms_Clock([time] { return QDateTime(QDate(2026, 3, 4), time); });
        // The expected outcome hangs on the name of the row, so renaming the row in the data
        // function means changing it here too.
        const bool sends = QTest::currentDataTag() == QByteArray("17:30 sends");
        bool ended = false;
        QCOMPARE(Send_Member_Sale_Sms(QString(), 0, card, QString(), false, [&](bool) { ended = true; }), sends);
        // A refused message starts nothing, so there is no callback to wait for; waiting would
        // only run into the timeout.
        if (sends) QTRY_VERIFY(ended);
        QCOMPARE(stub.count(), sends ? 1 : 0);
        QVERIFY(messages().isEmpty());
    }

    // --- the window ----------------------------------------------------------------

    void windowLoadsAndSavesTheFile()
    {
        TIniFile ini(Sms_Ini_Path());
        Write_Sms_Ini(4100, {{"name", "acc"}, {"pass", "secret"}, {"sign", "签名"}, {"ck1", "1"}, {"edit1", "13800000000"},
                             {"nian", "2020"}, {"shi1", "21"}});
        openWindow();
        QCOMPARE(w->objectName(), QString("form_sms"));
        QCOMPARE(w->windowTitle(), QString("发送短信[电脑需要在联网状态]"));
        QCOMPARE(w->Edit_IP->text(), QString("127.0.0.1"));
        QCOMPARE(w->Edit_Port->text(), QString("4100"));
        QVERIFY(w->Edit_IP->isReadOnly() && w->Edit_Port->isReadOnly());
        QCOMPARE(w->Edit_Sign->text(), QString("签名"));
        QCOMPARE(w->Edit_Password->text(), QString("secret"));
        QCOMPARE(w->Edit_Password->echoMode(), QLineEdit::Password);
        QVERIFY(w->CheckBox1->isChecked());
        // The built-in templates, two lines each, when the file has none.
        QCOMPARE(w->Memo_text1->toPlainText(),
                 QString("尊敬的[姓名],你的本次积分为[本次积分]分，总积分为[会员积分]分,总消费金额[消费金额]元，谢谢惠顾\n。[日期] [时间] [店铺名称]。"));
        QVERIFY(w->Memo_text2->toPlainText().startsWith("尊敬的老板：你好，[日期]截止到[时间] 的营业收入为[金额]元"));
        // Stored timed-send values give way to the present moment; the daily time stays.
        QCOMPARE(w->ComboBox_Nian->currentText(), QString("2026"));
        QCOMPARE(w->ComboBox_Miao->currentText(), QString("06"));
        QCOMPARE(w->ComboBox_Shi1->currentText(), QString("21"));
        // An insert menu entry goes in at the caret.
        w->Memo_text1->moveCursor(QTextCursor::End);
        // Picked by position: the second entry is the one that inserts [姓名], so a reordered menu
        // breaks this check.
        w->PopupMenu1->actions().at(1)->trigger();
        QVERIFY(w->Memo_text1->toPlainText().endsWith("[店铺名称]。[姓名]"));
        // Runs only when the environment variable names a folder: it saves a picture of each page
        // and checks nothing.
        if (const QString pictures = qEnvironmentVariable("CORVANE_MEMBERS_PNG_DIR"); !pictures.isEmpty())
            for (QWidget* page : {w->TabSheet1, w->TabSheet2, w->TabSheet3}) {
                w->PageControl1->setCurrentWidget(page);
                w->grab().save(pictures + QStringLiteral("/sms_") + page->objectName() + QStringLiteral(".png"));
            }
        // Closing writes the file; the templates come back whole.
        w->Memo_Mobile->setPlainText("13800000000,\n13900000000");
        Window_Click(w->BitBtn10);
        QVERIFY(!w->isVisible());
        TIniFile saved(Sms_Ini_Path());
        QCOMPARE(saved.ReadString("set", "gport"), QString("4100"));
        QCOMPARE(saved.ReadString("set1", "pass"), QString("secret"));
        // The stored template is the box's text without its outer blanks.
        QCOMPARE(Read_Sms_Text(saved, "set1", "txt2"), Tform_sms::Memo_Text_Of(w->Memo_text1).trimmed());
        QVERIFY(Read_Sms_Text(saved, "set1", "txt2").contains("\r\n"));
        QCOMPARE(Read_Sms_Text(saved, "set1", "mobile"), QString("13800000000,\r\n13900000000"));
        // 2020 was in the file before; closing stores the moment the window put in its place.
        QCOMPARE(saved.ReadString("set1", "nian"), QString("2026"));
        QCOMPARE(saved.ReadString("set1", "ck1"), QString("1"));
        // A second window reads the same templates.
        delete w;
        openWindow();
        QVERIFY(w->Memo_text1->toPlainText().endsWith("[店铺名称]。[姓名]"));
    }

    void portThatIsNoNumberIsRefusedOnClose()
    {
        Write_Sms_Ini(4002, {{"name", "acc"}, {"sign", "G"}});
        openWindow();
        const QString before = Ini_Text();
        w->Edit_Port->setText("40x2");
        w->Edit_User_Name->setText("changed");
        Window_Click(w->BitBtn10);
        // The port is checked before anything is written. The changed user name must not reach the
        // file either, so the file is compared as a whole, and the page with the faulty box is
        // brought to the front.
        QCOMPARE(messages(), QStringList{"端口号必须是整数。"});
        QVERIFY(w->isVisible());
        QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet3);
        QCOMPARE(Ini_Text(), before);
        // Mended, everything is written.
        w->Edit_Port->setText(" 4003 ");
        Window_Click(w->BitBtn10);
        QVERIFY(!w->isVisible());
        QCOMPARE(TIniFile(Sms_Ini_Path()).ReadString("set1", "name"), QString("changed"));
        QCOMPARE(TIniFile(Sms_Ini_Path()).ReadInteger("set", "gport"), 4003);
    }

    void numberCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("count");
        QTest::newRow("blank") << "  " << "0";
        QTest::newRow("one") << "13800000000" << "1";
        // A comma at the end adds nothing, but an empty item between two commas counts, so "1,,2"
        // gives 3.
        QTest::newRow("two and a trailing comma") << "1,2," << "2";
        QTest::newRow("two commas in a row") << "1,,2" << "3";
    }
    void numberCount()
    {
        QFETCH(QString, text);
        QFETCH(QString, count);
        QCOMPARE(Tform_sms::Number_Count_Text(text), count);
    }

    // A text loaded into the message box (打开): the window's own UTF-8
    // file, or GBK, as written; a file that is neither, or cannot be read,
    // is refused with a message (naming where) and the box keeps its text.
    void textFileLoaded_data()
    {
        QTest::addColumn<QByteArray>("bytes");   // null: no such file
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("memo");
        // Bytes that read as GBK too: the window's own files are UTF-8.
        QTest::newRow("UTF-8") << QByteArray("张三\r\n你好") << QString() << "张三\n你好";
        QTest::newRow("GBK") << G("王小明\r\n你好") << QString() << "王小明\n你好";
        QTest::newRow("neither") << QByteArray("张三\r\n你") + "\xFF" + QByteArray("好") << "第 2 行第 2 个字不是有效的 UTF-8 文字，没有导入任何内容。"
                                 << "原有的内容";
        QTest::newRow("GBK with a byte no code page assigns")
            << G("王小明\r\n你") + "\xFF" + G("好") << "第 2 行第 2 个字不是有效的 GBK 文字，没有导入任何内容。" << "原有的内容";
        QTest::newRow("no such file") << QByteArray() << "要导入的文件正在使用，请关闭文件后重新导入。" << "原有的内容";
    }
    void textFileLoaded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QString, memo);
        openWindow();
        w->Memo_Text->setPlainText(QStringLiteral("原有的内容"));
        const QString file = Program_Path(QStringLiteral("text.txt"));
        // Null, not empty, is the mark for "no such file": the file is then never created, but its
        // name is still given to the dialog.
        if (!bytes.isNull()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        db->dialogs->answerFile(file);
        Window_Click(w->BitBtn6);
        QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(w->Memo_Text->toPlainText(), memo);
    }

    void windowEntriesAndBoxes()
    {
        openWindow();
        w->PageControl1->setCurrentWidget(w->TabSheet2);
        // Called from another page on purpose: setting a message also has to bring the sending
        // page to the front and refresh the number count.
        w->Set_Message("138", "text");
        QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet1);
        QCOMPARE(w->Memo_Text->toPlainText(), QString("text"));
        QCOMPARE(w->Label19->text(), QString("1"));
        // 138 is in the list already and is not added twice, so three numbers result and not four.
        w->Add_Numbers({"13800000001", "138", "13800000002"});
        QCOMPARE(w->Recipients(), QString("138,13800000001,13800000002"));
        QCOMPARE(w->Label19->text(), QString("3"));
        // The day list follows the month.
        w->ComboBox_Yue->setEditText("01");
        // The handler is called directly; it rebuilds the day list from the month just typed.
        // January offers 31, February does not.
        w->ComboBox_RiClick();
        QVERIFY(w->ComboBox_Ri->findText("31") >= 0);
        w->ComboBox_Yue->setEditText("02");
        w->ComboBox_RiClick();
        QVERIFY(w->ComboBox_Ri->findText("31") < 0);
        // Leaving the sign box writes it.
        w->Edit_Sign->setText(" 新签名 ");
        w->Edit_SignExit();
        QCOMPARE(TIniFile(Sms_Ini_Path()).ReadString("set1", "sign"), QString("新签名"));
        // "选择会员手机号>>" runs the member picker; closing it keeps the numbers.
        const QString before = w->Recipients();
        bool shown = false;
        // Queued before the click, because the click does not return while the picker is open. The
        // timer fires inside the picker's own event loop and closes it; if no picker appears,
        // shown stays false and the test fails.
        QTimer::singleShot(0, [&] {
            if (QWidget* p = QApplication::activeModalWidget()) {
                shown = p->objectName() == QLatin1String("form_select_member");
                p->close();
            }
        });
        Window_Click(w->BitBtn11);
        QVERIFY(shown);
        QCOMPARE(w->Recipients(), before);
        QVERIFY(!messages().contains("此功能尚未提供。"));
    }

    void freeSendChecks()
    {
        // No stub is started: each check here has to stop before the network is touched. The
        // checks go one at a time, so the test fills in the missing values step by step.
        Write_Sms_Ini(4002, {{"sign", "G"}});
        openWindow();
        Window_Click(w->BitBtn4);
        QCOMPARE(messages(), QStringList{"请输入用户名。"});
        w->Edit_User_Name->setText("A");
        w->Edit_Password->setText("P");
        w->Memo_Mobile->setPlainText("1");
        w->Memo_Text->setPlainText("x");
        // A blank sign box stores an empty sign and stops.
        db->dialogs->clear();
        w->Edit_Sign->setText("  ");
        Window_Click(w->BitBtn4);
        QCOMPARE(messages(), QStringList{"请输入短信签名。"});
        QVERIFY(TIniFile(Sms_Ini_Path()).ValueExists("set1", "sign"));
        // The default passed in differs from the expected empty text, which proves that an empty
        // signature is stored and not that the key is missing.
        QCOMPARE(TIniFile(Sms_Ini_Path()).ReadString("set1", "sign", "default"), QString());
        // A timed send with an empty box.
        db->dialogs->clear();
        w->Edit_Sign->setText("G");
        w->CheckBox2->setChecked(true);
        // The other five boxes stay filled, so the message has to name the minute.
        w->ComboBox_Fen->setEditText("");
        Window_Click(w->BitBtn4);
        QCOMPARE(messages(), QStringList{"请选择分。"});
    }

    void dailySwitchAsksForTheAdmin()
    {
        Change_Session().Employee_Code = QStringLiteral("clerk");
        const QString admin = db->value("select MI_MA from YUAN_GONG_BIAO where DAI_MA='admin'").toString();
        Write_Sms_Ini(4002, {{"ck3", "1"}});
        // Loading ticks the switch: asked at once; Cancel unticks and asks again.
        db->dialogs->cancelInput();
        db->dialogs->cancelInput();
        openWindow();
        QVERIFY(!w->CheckBox3->isChecked());
        int asked = 0;
        // The comparison adds 1 for an input prompt and 0 for other dialogs.
        for (const auto& e : db->dialogs->entries()) asked += e.kind == "input";
        QCOMPARE(asked, 2);
        // Ticking with the right password keeps it.
        db->dialogs->clear();
        db->dialogs->answerInput(admin);
        w->CheckBox3->setChecked(true);
        QVERIFY(w->CheckBox3->isChecked());
        // A wrong one unticks it.
        w->CheckBox3->setChecked(false);
        db->dialogs->clear();
        db->dialogs->answerInput("nope");
        // The wrong password unticks the box, and unticking asks once more; this second answer is
        // for that prompt, which is why just one error message is recorded.
        db->dialogs->answerInput(admin);
        w->CheckBox3->setChecked(true);
        QVERIFY(!w->CheckBox3->isChecked());
        QCOMPARE(messages(), QStringList{"admin密码错误。"});
        // The owner's number typed by somebody else unticks it.
        db->dialogs->answerInput(admin);
        w->CheckBox3->setChecked(true);
        db->dialogs->answerInput(admin);
        w->Edit1->setText("139");
        QVERIFY(!w->CheckBox3->isChecked());
        Change_Session().Employee_Code.clear();
    }

    void dailySendFromTheWindowStoresTheSwitch()
    {
        Http_Stub stub;
        stub.answer("0");
        // With admin logged in no password answer is queued, and the box still stays ticked
        // through both the tick and the change of number, unlike for the clerk above.
        Change_Session().Employee_Code = QStringLiteral("admin");
        Change_Settings().Till_Id = QStringLiteral("01");
        addTodayLine(1, "01", "admin", "10", Test_Now.date());
        // The file has no switch, number or template, so what is sent has to come from the
        // window's boxes.
        Write_Sms_Ini(stub.port(), {{"name", "A"}, {"pass", "P"}, {"sign", "G"}});
        openWindow();
        w->CheckBox3->setChecked(true);
        w->Edit1->setText("13800000000");
        w->Memo_text2->setPlainText("[金额]元");
        Window_Click(w->BitBtn15);
        QCOMPARE(messages(), QStringList{"发送成功!"});
        // Checked while the window is still open: the send button itself stores the switch,
        // without waiting for the file to be written on closing.
        QCOMPARE(TIniFile(Sms_Ini_Path()).ReadString("set1", "ck3"), QString("1"));
        QVERIFY(stub.last().body.endsWith(G("msgcontent=10元【G】")));
        Change_Session().Employee_Code.clear();
    }

    void nothingShowsThePasswordInClear()
    {
        Write_Sms_Ini(4002, {{"pass", "s3cret"}});
        openWindow();
        // Searches all nested labels and line edits, so a box added to the window later is covered
        // without changing this test.
        for (QLabel* l : w->findChildren<QLabel*>()) QVERIFY(!l->text().contains("s3cret"));
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            if (e != w->Edit_Password) QVERIFY(!e->text().contains("s3cret"));
        // displayText is what the user sees, the mask characters; text() would return the password
        // itself.
        QVERIFY(!w->Edit_Password->displayText().contains("s3cret"));
    }
};

// Supplies main with the application object the widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSms)
#include "test_sms.moc"
