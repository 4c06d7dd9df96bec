// The payment window's QR pictures on a real database: replacing one needs
// the administrator (or the administrator's password, letter case and blanks
// ignored), stores any picture file as a JPEG of its own size in the one row
// of ER_WEI_MA_BIAO, and never stores anything when no picture was chosen.
#include "checkout_fixture.h"
#include "payment_fixture.h"

#include "checkout/unit_payment.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// Each test drives a real payment window and then reads ER_WEI_MA_BIAO back, so what is stored and
// what is shown are both checked. One temporary program folder and its shared connection serve the
// whole class, while the picture table, the signed-in employee and the scripted dialogs are set
// anew before every test. Answers for the password and file dialogs are queued before the label's
// click handler is called, because the handler uses them up while it runs. The handler's bool
// result tells whether a picture was stored.
class TestPaymentQr : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs init and cleanup round every data row too, so the two password rows do not see
    // each other's picture.
    void init();
    void cleanup();
    void cleanupTestCase();

    void bitmapIsStoredAsJpegOfItsSize();
    void administratorPassword_data();
    void administratorPassword();
    void nothingChosenOrNoPictureKeepsTheRow();

private:
    Connection& db() { return Shared_Connection(); }
    // Writes a w x h BMP into m_files and returns its path. The size is part of the file name, so
    // pictures of different sizes do not overwrite each other.
    QString bitmap(int w, int h);
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Becomes null by itself when the window is destroyed, so a test may delete the window and
    // open another, and cleanup can still delete whatever is left.
    QPointer<Tform_payment> m_form;
    QTemporaryDir m_files;
};

void TestPaymentQr::initTestCase()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    // A failure here ends initTestCase, and Qt Test then runs none of the tests.
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY2(m_folder->openShared(), qPrintable(m_folder->error()));
    Upgrade_Schema(db());
    // The row is replaced so that the password is known to the tests: mixed case with a blank
    // inside, which the "other case and blanks" row relies on.
    Sql_Exec(db(), "delete from YUAN_GONG_BIAO where DAI_MA='admin'");
    Sql_Exec(db(), "insert into YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, ZHUANG_TAI) values (1, 'admin', 'Open Sesame', 1)");
}

void TestPaymentQr::init()
{
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0");
    // Must follow the update, so that the loaded settings hold the values just written.
    Load_Global_Settings();
    Sql_Exec(db(), "delete from ER_WEI_MA_BIAO");
    // administratorPassword signs in as 007; the other tests need the administrator, who is not
    // asked for a password.
    Change_Session().Employee_Code = QStringLiteral("admin");
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestPaymentQr::cleanup()
{
    // The window goes before the scripted dialogs that answer it. Deleting a null pointer does
    // nothing.
    delete m_form.data();
    m_dialogs.reset();
}

void TestPaymentQr::cleanupTestCase()
{
    Change_Session().Employee_Code.clear();
    // The connection is closed before the folder it was opened from is released.
    Shared_Connection().close();
    m_folder.reset();
}

QString TestPaymentQr::bitmap(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Blackens the top left quarter only: for 120 x 80 that is x 0 to 59 and y 0 to 39.
    for (int x = 0; x < w / 2; ++x)
        for (int y = 0; y < h / 2; ++y) image.setPixel(x, y, qRgb(0, 0, 0));
    const QString path = m_files.filePath(QStringLiteral("code_%1x%2.bmp").arg(w).arg(h));
    image.save(path, "BMP");
    return path;
}

// An empty table: the first replacement makes the row; the second tab
// shows the stored picture.
void TestPaymentQr::bitmapIsStoredAsJpegOfItsSize()
{
    m_form = Show_Payment_Window(QStringLiteral("10.00"));
    QVERIFY(m_form);
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet2);
    // With no row in the table there is no picture to show, so the size found after the click can
    // only come from the replacement.
    QVERIFY(m_form->Image_WEI_XIN->pixmap().isNull());
    m_dialogs->answerFile(bitmap(120, 80));
    QVERIFY(m_form->Label_WEI_XINClick());
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(Int_Value(db(), "select count(*) from ER_WEI_MA_BIAO"), 1);
    const QByteArray stored = Sql_Value(db(), "select WEI_XIN from ER_WEI_MA_BIAO").toByteArray();
    // FF D8 is the marker every JPEG begins with; the chosen file was a BMP, so the bytes were
    // converted and not copied.
    QVERIFY(stored.startsWith("\xFF\xD8"));
    const QImage picture = QImage::fromData(stored, "JPEG");
    QCOMPARE(picture.size(), QSize(120, 80));
    QCOMPARE(Sql_Value(db(), "select CAO_ZUO_YUAN from ER_WEI_MA_BIAO").toString(), QString("admin"));
    QVERIFY(Sql_Value(db(), "select SHI_JIAN from ER_WEI_MA_BIAO").toDateTime().isValid());
    // The row was made for one picture; the column of the other stays null instead of holding
    // empty bytes.
    QVERIFY(Sql_Value(db(), "select ZHI_FU_BAO from ER_WEI_MA_BIAO").isNull());
    QCOMPARE(m_form->PageControl1->currentWidget(), m_form->TabSheet2);
    QCOMPARE(m_form->Image_WEI_XIN->pixmap().size(), QSize(120, 80));
    // The Alipay picture goes into the same row; a new window shows both.
    m_dialogs->answerFile(bitmap(60, 60));
    QVERIFY(m_form->Label_ZHI_FU_BAOClick());
    // Still one row: the second picture updated the row the first one made.
    QCOMPARE(Int_Value(db(), "select count(*) from ER_WEI_MA_BIAO"), 1);
    // The window is reopened so that the picture checked next is read from the database and not
    // left over from the click.
    delete m_form.data();
    m_form = Show_Payment_Window(QStringLiteral("10.00"));
    QVERIFY(m_form);
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet3);
    QCOMPARE(m_form->Image_ZHI_FU_BAO->pixmap().size(), QSize(60, 60));
}

void TestPaymentQr::administratorPassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("stored");
    QTest::newRow("other case and blanks") << "  open sesame " << true;
    // A piece of the right password, so a comparison that accepts a partial match would fail here.
    QTest::newRow("wrong") << "sesame" << false;
}

void TestPaymentQr::administratorPassword()
{
    QFETCH(QString, typed);
    QFETCH(bool, stored);
    // Anyone but admin is asked for the administrator's password first.
    Change_Session().Employee_Code = QStringLiteral("007");
    m_form = Show_Payment_Window(QStringLiteral("10.00"));
    QVERIFY(m_form);
    m_dialogs->answerInput(typed);
    // No file answer is queued for the wrong password, since the file chooser must not be reached.
    if (stored) m_dialogs->answerFile(bitmap(40, 40));
    QCOMPARE(m_form->Label_WEI_XINClick(), stored);
    QCOMPARE(m_dialogs->entries().first().caption, QStringLiteral("输入密码"));
    QCOMPARE(m_dialogs->entries().first().text, QStringLiteral("请输入admin密码："));
    QCOMPARE(m_dialogs->messages(), stored ? QStringList() : QStringList{QStringLiteral("admin密码错误。")});
    QCOMPARE(Int_Value(db(), "select count(*) from ER_WEI_MA_BIAO"), stored ? 1 : 0);
    // The row names the employee who was signed in, not the administrator whose password was
    // typed.
    if (stored) QCOMPARE(Sql_Value(db(), "select CAO_ZUO_YUAN from ER_WEI_MA_BIAO").toString(), QString("007"));
}

void TestPaymentQr::nothingChosenOrNoPictureKeepsTheRow()
{
    m_form = Show_Payment_Window(QStringLiteral("10.00"));
    QVERIFY(m_form);
    m_dialogs->answerFile(bitmap(30, 30));
    QVERIFY(m_form->Label_WEI_XINClick());
    // The exact bytes are kept, so that even storing the same picture again in another encoding
    // would show.
    const QByteArray before = Sql_Value(db(), "select WEI_XIN from ER_WEI_MA_BIAO").toByteArray();
    delete m_form.data();
    // A new window whose tab was never shown: cancelling the file chooser
    // stores no empty picture over the stored one.
    m_form = Show_Payment_Window(QStringLiteral("10.00"));
    QVERIFY(m_form);
    m_dialogs->cancelFile();
    QVERIFY(!m_form->Label_WEI_XINClick());
    QCOMPARE(Sql_Value(db(), "select WEI_XIN from ER_WEI_MA_BIAO").toByteArray(), before);
    // A file that is no picture: a message, the row unchanged.
    const QString text = m_files.filePath(QStringLiteral("note.jpg"));
    // The name ends in .jpg but the content is text, so the refusal has to come from reading the
    // file, not from its extension.
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    m_dialogs->answerFile(text);
    QVERIFY(!m_form->Label_WEI_XINClick());
    // The messages gather over the whole test, so a count of one also shows that cancelling the
    // chooser said nothing.
    QCOMPARE(m_dialogs->messages().size(), 1);
    QVERIFY(m_dialogs->messages().first().startsWith(QStringLiteral("不能读取图片文件：")));
    QCOMPARE(Sql_Value(db(), "select WEI_XIN from ER_WEI_MA_BIAO").toByteArray(), before);
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(TestPaymentQr)
#include "test_payment_qr.moc"
