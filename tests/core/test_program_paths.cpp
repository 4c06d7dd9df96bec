// The program folder's paths: one folder for this machine's files whatever
// the letter case a caller, an older start or a hand writes it with.
#include "core/ini_file.h"
#include "core/program_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

// The folders of the program folder named "privates" in any letter case.
QStringList privateFolders(const QString& root)
{
    QStringList found;
    for (const QString& e : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (e.compare(QLatin1String("privates"), Qt::CaseInsensitive) == 0) found << e;
    return found;
}

} // namespace

class TestProgramPaths : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_root;
    int m_run = 0;
private slots:
    void init()
    {
        m_root = m_dir.path() + QStringLiteral("/shop") + QString::number(++m_run);
        QDir(m_root).removeRecursively();
        QVERIFY(QDir().mkpath(m_root));
        Set_Program_Folder(m_root);
    }
    void cleanup() { Set_Program_Folder(QString()); }

    // A new program folder: whatever the caller writes, the folder is made
    // once, spelled "Privates", and every spelling finds the same file.
    void newFolderIsMadeAsPrivates_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("written");
        QTest::newRow("made lower, written upper") << "privates" << "Privates/ports.ini";
        QTest::newRow("made upper, written lower") << "Privates" << "privates\\ports.ini";
        QTest::newRow("made shouting, written mixed") << "PRIVATES" << "priVates/ports.ini";
    }
    void newFolderIsMadeAsPrivates()
    {
        QFETCH(QString, made);
        QFETCH(QString, written);
        const QString dir = Program_Dir(made);
        QCOMPARE(dir, m_root + QStringLiteral("/Privates"));
        QVERIFY(QFileInfo(dir).isDir());
        TIniFile(Program_Path(written)).WriteString(QStringLiteral("Ports"), QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(privateFolders(m_root), QStringList{QStringLiteral("Privates")});
        for (const QString& asked : {QStringLiteral("Privates/ports.ini"), QStringLiteral("privates/ports.ini"),
                                     QStringLiteral("PRIVATES\\PORTS.INI")}) {
            QCOMPARE(Program_Path(asked), m_root + QStringLiteral("/Privates/ports.ini"));
            QCOMPARE(TIniFile(Program_Path(asked)).ReadString(QStringLiteral("Ports"), QStringLiteral("COM1"), QString()),
                     QStringLiteral("/dev/ttyUSB0"));
        }
    }

    // A shop whose earlier starts made "privates/": the folder and its files
    // stay where they are, the program's "Privates" finds them, and a file
    // written by either spelling lands in that one folder.
    void existingLowerCaseFolderIsKept()
    {
        writeFile(m_root + QStringLiteral("/privates/login.ini"), "[Login]\r\nUserName=clerk\r\n");
        QCOMPARE(Program_Dir(QStringLiteral("Privates")), m_root + QStringLiteral("/privates"));
        QCOMPARE(privateFolders(m_root), QStringList{QStringLiteral("privates")});
        QCOMPARE(TIniFile(Program_Path(QStringLiteral("Privates/login.ini")))
                     .ReadString(QStringLiteral("Login"), QStringLiteral("UserName"), QString()),
                 QStringLiteral("clerk"));
        TIniFile(Program_Path(QStringLiteral("Privates/ports.ini"))).WriteString(QStringLiteral("Ports"), QStringLiteral("LPT1"), QStringLiteral("/dev/usb/lp0"));
        TIniFile(Program_Path(QStringLiteral("privates/auto_run.ini"))).WriteBool(QStringLiteral("Set"), QStringLiteral("AutoRun"), true);
        QCOMPARE(privateFolders(m_root), QStringList{QStringLiteral("privates")});
        QCOMPARE(QDir(m_root + QStringLiteral("/privates")).entryList(QDir::Files),
                 (QStringList{QStringLiteral("auto_run.ini"), QStringLiteral("login.ini"), QStringLiteral("ports.ini")}));
        QCOMPARE(readFile(m_root + QStringLiteral("/privates/login.ini")), QByteArray("[Login]\r\nUserName=clerk\r\n"));
    }

    // A shop where both spellings already stand side by side (a file written
    // by hand into "Privates/" beside the program's "privates/"): each file
    // is read where it is, and one that exists in neither goes to one place
    // whichever spelling asks for it.
    void twoSpellingsSideBySide()
    {
        writeFile(m_root + QStringLiteral("/privates/login.ini"), "[Login]\r\nUserName=clerk\r\n");
        writeFile(m_root + QStringLiteral("/Privates/ports.ini"), "[Ports]\r\nCOM1=/dev/ttyUSB0\r\n");
        for (const QString& spelling : {QStringLiteral("Privates"), QStringLiteral("privates")}) {
            QCOMPARE(Program_Path(spelling + QStringLiteral("/login.ini")), m_root + QStringLiteral("/privates/login.ini"));
            QCOMPARE(Program_Path(spelling + QStringLiteral("/ports.ini")), m_root + QStringLiteral("/Privates/ports.ini"));
        }
        const QString fresh = Program_Path(QStringLiteral("privates/cashier_id.ini"));
        QCOMPARE(Program_Path(QStringLiteral("Privates/cashier_id.ini")), fresh);
        TIniFile(fresh).WriteString(QStringLiteral("Cashier"), QStringLiteral("ID"), QStringLiteral("2"));
        QCOMPARE(TIniFile(Program_Path(QStringLiteral("privates\\CASHIER_ID.ini")))
                     .ReadString(QStringLiteral("Cashier"), QStringLiteral("ID"), QString()),
                 QStringLiteral("2"));
        // No file was moved or lost.
        QCOMPARE(readFile(m_root + QStringLiteral("/privates/login.ini")), QByteArray("[Login]\r\nUserName=clerk\r\n"));
        QCOMPARE(readFile(m_root + QStringLiteral("/Privates/ports.ini")), QByteArray("[Ports]\r\nCOM1=/dev/ttyUSB0\r\n"));
    }

    // Other folders keep the spelling they are asked with, and an absolute
    // path is taken as it is.
    void otherPathsAsAsked()
    {
        QCOMPARE(Program_Dir(QStringLiteral("orders")), m_root + QStringLiteral("/orders"));
        QCOMPARE(Program_Path(QStringLiteral("Orders/a.ord")), m_root + QStringLiteral("/orders/a.ord"));
        QCOMPARE(Program_Path(QStringLiteral("settings/company.ini")), m_root + QStringLiteral("/settings/company.ini"));
        QCOMPARE(Program_Path(m_root + QStringLiteral("/x/../y.ini")), m_root + QStringLiteral("/y.ini"));
    }
};

QTEST_GUILESS_MAIN(TestProgramPaths)
#include "test_program_paths.moc"
