/*
 * Tests the reading, editing and saving of INI files, and the conversion of text to and from GBK
 * bytes. The INI tests mostly put bytes on disk, work through a TIniFile, then read the result
 * back with a second TIniFile or as raw bytes, so that what reached the disk is judged and not
 * what the first object remembers. The save tests go further: an observer records each file saved,
 * a size limit makes a write fail, and the folder is listed afterwards for leftovers. The GBK
 * tests compare both directions with fixed bytes and with each other.
 */
#include "core/gbk.h"
#include "core/ini_file.h"
#include "support/file_size_limit.h"

#include <QtTest>
#include <functional>
#include <optional>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The file is closed when f goes out of scope, so the bytes can be read as soon as this returns.
// QVERIFY leaves only this helper when it fails: the failure is recorded, but the calling test
// runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file. A test that must tell
// the two apart also asks QFileInfo::exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a _data partner once for
// each row of it. Tests that list a folder's entries make a QTemporaryDir of their own, because
// m_dir gathers the files of the other tests.
class TestIniGbk : public QObject {
    Q_OBJECT
private slots:
    void namesWithoutRegardToCase_data();
    void namesWithoutRegardToCase();
    void writeKeepsOneKeyWhateverTheCase();
    void keyWithBlank();
    void chineseSectionAndKey();
    void missingFileGivesDefaults();
    void booleansAreOneAndZero_data();
    void booleansAreOneAndZero();
    void valuesStoredAsWritten_data();
    void valuesStoredAsWritten();
    void windowsSavedFile();
    void sectionValuesReadAsReadString();
    void sectionBytesAsTheFileSaves();
    void sectionListsAndErasing();
    void unsyncedSavesReplaceWholeFiles();
    void saveThatFailsKeepsNoHalfFile_data();
    void saveThatFailsKeepsNoHalfFile();
    void contentsAreTheFileBytes();
    void severalFilesReplacedAllOrNone_data();
    void severalFilesReplacedAllOrNone();
    void saveOnlyWhatChanged_data();
    void saveOnlyWhatChanged();

    void gbkBytesOfZhong();
    void gbkRoundTrip_data();
    void gbkRoundTrip();
    void gbkKnownBytes();
    void gbkDamagedInputKeepsTheRest();

private:
    // One folder for the whole run: a file made by one test or data row is still there for the
    // next, so tests use different file names or write the file afresh.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

// --- INI ----------------------------------------------------------------------

void TestIniGbk::namesWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("as written") << "Printer" << "Name";
    QTest::newRow("lower") << "printer" << "name";
    QTest::newRow("upper") << "PRINTER" << "NAME";
    QTest::newRow("mixed") << "pRiNtEr" << "nAmE";
}

// Section and key are changed in case together, and the value must come back as POS58 in its own
// case. The default "none" shows up if either name is not matched.
void TestIniGbk::namesWithoutRegardToCase()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    const QString file = path("case.ini");
    writeFile(file, "[Printer]\r\nName=POS58\r\nPort=LPT1\r\n");
    TIniFile ini(file);
    QCOMPARE(ini.ReadString(section, key, "none"), QString("POS58"));
    QVERIFY(ini.SectionExists(section));
    QVERIFY(ini.ValueExists(section, key));
}

// The write uses another case for both names. Had it added a second section or key instead of
// replacing the value, one of the two size checks would find 2.
void TestIniGbk::writeKeepsOneKeyWhateverTheCase()
{
    const QString file = path("onekey.ini");
    writeFile(file, "[Printer]\nName=POS58\n");
    {
        TIniFile ini(file);
        ini.WriteString("PRINTER", "NAME", "XP-80");
    }
    TIniFile again(file);
    QCOMPARE(again.ReadString("Printer", "Name"), QString("XP-80"));
    QCOMPARE(again.ReadSections().size(), 1);
    QCOMPARE(again.ReadSection("printer").size(), 1);
}

// A blank inside a key belongs to its name, so "CreditCard" must not find "Credit Card". Blanks
// around the equals sign are dropped, while those inside the value "138 0000 0000" stay.
void TestIniGbk::keyWithBlank()
{
    const QString file = path("blank.ini");
    writeFile(file, "[Text]\nCredit Card=12.50\nDebtor Phone = 138 0000 0000\n");
    {
        TIniFile ini(file);
        QCOMPARE(ini.ReadString("Text", "Credit Card"), QString("12.50"));
        QCOMPARE(ini.ReadString("text", "credit card"), QString("12.50"));
        QCOMPARE(ini.ReadString("Text", "Debtor Phone"), QString("138 0000 0000"));
        QCOMPARE(ini.ReadString("Text", "CreditCard", "missing"), QString("missing"));
        ini.WriteString("Text", "Debit Card", "3.00");
    }
    TIniFile again(file);
    QCOMPARE(again.ReadString("Text", "Debit Card"), QString("3.00"));
    QVERIFY(again.ReadSection("Text").contains("Credit Card"));
    QVERIFY(readFile(file).contains("Debit Card=3.00"));
}

// The file must hold the names as UTF-8. "收银" is only the beginning of the section name "收银台", so
// it must give the default: names match whole or not at all.
void TestIniGbk::chineseSectionAndKey()
{
    const QString file = path("chinese.ini");
    {
        TIniFile ini(file);
        ini.WriteString("收银台", "打印机", "小票打印机");
        ini.WriteString("收银台", "Title", "欢迎光临");
    }
    QVERIFY(readFile(file).contains(QString("[收银台]").toUtf8()));
    TIniFile again(file);
    QCOMPARE(again.ReadString("收银台", "打印机"), QString("小票打印机"));
    QCOMPARE(again.ReadString("收银台", "TITLE"), QString("欢迎光临"));
    QCOMPARE(again.ReadString("收银", "打印机", "none"), QString("none"));
    QCOMPARE(again.ReadSections(), QStringList{"收银台"});
}

// Even the folders of this path do not exist. Each read falls back to the default passed, or to an
// empty string where none is given.
void TestIniGbk::missingFileGivesDefaults()
{
    const QString file = path("no/such/file.ini");
    TIniFile ini(file);
    QCOMPARE(ini.ReadString("Set", "Key", "默认"), QString("默认"));
    QCOMPARE(ini.ReadString("Set", "Key"), QString());
    QCOMPARE(ini.ReadInteger("Set", "Key", 42), 42);
    QCOMPARE(ini.ReadBool("Set", "Key", true), true);
    QCOMPARE(ini.ReadBool("Set", "Key", false), false);
    QCOMPARE(ini.ReadFloat("Set", "Key", 1.5), 1.5);
    QVERIFY(!ini.SectionExists("Set"));
    QVERIFY(ini.ReadSections().isEmpty());
    QVERIFY(!QFile::exists(file));  // reading creates nothing
}

// For "1", "0" and "2" the default is the opposite of the expected value, so a read that merely
// returned the default would fail. For the last two rows the default is true, so text taken as 0
// would fail.
void TestIniGbk::booleansAreOneAndZero_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("value");
    QTest::newRow("1") << QByteArray("1") << false << true;
    QTest::newRow("0") << QByteArray("0") << true << false;
    QTest::newRow("other number") << QByteArray("2") << false << true;
    QTest::newRow("not a number keeps the default") << QByteArray("yes") << true << true;
    QTest::newRow("empty keeps the default") << QByteArray("") << true << true;
}

void TestIniGbk::booleansAreOneAndZero()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, defaultValue);
    QFETCH(bool, value);
    const QString file = path("bool.ini");
    writeFile(file, "[Set]\nFlag=" + stored + "\n");
    TIniFile ini(file);
    QCOMPARE(ini.ReadBool("Set", "Flag", defaultValue), value);
}

// Each value holds something a parser might cut or change: a second equals sign, a semicolon, a
// backslash at the end, non-ASCII text or a run of blanks.
void TestIniGbk::valuesStoredAsWritten_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("equals sign") << "a=b";
    QTest::newRow("semicolon") << "12;34";
    QTest::newRow("path") << "C:\\shop\\backups\\";
    QTest::newRow("chinese") << "合计(大写)：";
    QTest::newRow("inner blanks") << "1 2  3";
    QTest::newRow("empty") << "";
}

void TestIniGbk::valuesStoredAsWritten()
{
    QFETCH(QString, value);
    const QString file = path("values.ini");
    // The rows share this file name and the folder outlives them, so without this the row would
    // start from the previous one's file.
    QFile::remove(file);
    {
        TIniFile ini(file);
        ini.WriteString("Set", "Value", value);
        ini.WriteBool("Set", "On", true);
        ini.WriteBool("Set", "Off", false);
        ini.WriteInteger("Set", "Count", -7);
    }
    TIniFile again(file);
    // The default matters for the row "empty": a key stored with no text must give an empty
    // string, whereas a key that was never stored would give "missing".
    QCOMPARE(again.ReadString("Set", "Value", "missing"), value);
    QCOMPARE(again.ReadInteger("Set", "Count"), -7);
    const QByteArray text = readFile(file);
    QVERIFY(text.contains("On=1"));
    QVERIFY(text.contains("Off=0"));
}

// The mark stands directly before the first section, so finding "connection" proves that it did
// not become part of the name. The list of sections proves the same for the exact spelling.
void TestIniGbk::windowsSavedFile()
{
    // Saved by a Windows editor: byte-order mark, CR LF, blanks around '='.
    const QString file = path("windows.ini");
    writeFile(file, "\xEF\xBB\xBF[Connection]\r\nIp = 192.168.1.5\r\nPort=3050\r\n\r\n[Set]\r\nName=店铺\r\n");
    TIniFile ini(file);
    QCOMPARE(ini.ReadString("connection", "ip"), QString("192.168.1.5"));
    QCOMPARE(ini.ReadInteger("Connection", "Port"), 3050);
    QCOMPARE(ini.ReadString("Set", "Name"), QString("店铺"));
    QCOMPARE(ini.ReadSections(), (QStringList{"Connection", "Set"}));
}

// A section read at once finds each key as ReadString does: any case of
// A to Z, no other folding, the later of two equal keys, blanks trimmed.
void TestIniGbk::sectionValuesReadAsReadString()
{
    const QString file = path(QStringLiteral("section.ini"));
    writeFile(file, "[Text]\r\nCash=  5.00 \r\nMember Card Id=K1\r\n会员卡号=K2\r\nCASH=6.00\r\n"
                    "\xC3\x84pfel=1\r\nEmpty=\r\n[text]\r\nLate=1\r\n[Other]\r\nOnly=here\r\n");
    const TIniFile ini(file);
    for (const char* section : {"Text", "TEXT", "Other", "Missing"}) {
        const Ini_Section_Values values = ini.ReadSectionValues(QString::fromUtf8(section));
        for (const char* key : {"Cash", "cash", "MEMBER CARD ID", "member card id", "会员卡号", "Äpfel", "äpfel",
                                "Empty", "Late", "Only", "Missing", ""}) {
            const QString k = QString::fromUtf8(key);
            QCOMPARE(values.value(k, QStringLiteral("<none>")),
                     ini.ReadString(QString::fromUtf8(section), k, QStringLiteral("<none>")));
        }
    }
    // The loop would also pass if both ways were wrong alike, so one result is fixed: Cash=5.00 is
    // followed by CASH=6.00, and "cash" must give 6.00.
    QCOMPARE(ini.ReadSectionValues(QStringLiteral("text")).value(QStringLiteral("cash")), QStringLiteral("6.00"));
}

// The bytes of a one-section file made without the file's tree are the
// bytes the file saves for the same writes.
void TestIniGbk::sectionBytesAsTheFileSaves()
{
    using Entries = QList<std::pair<QString, QString>>;
    // The second case writes one key three times in different case with another key between, so
    // both ways must agree on its spelling, value and place. The third has blanks around a key,
    // line breaks in values, a leading semicolon and an equals sign.
    const QList<Entries> cases{
        {{"Numberic", "12"}, {"Cash", "  5.00 "}, {"Empty", ""}, {"会员卡号", "卡"}},
        {{"Cash", "5"}, {"CASH", "6"}, {"Total", "1"}, {"cash", "7"}},
        {{" Sp ", "x"}, {"Note", "a\r\nb"}, {"Line", "c\nd"}, {"Semi", ";x"}, {"Eq", "a=b"}},
        {{"Äpfel", "1"}, {"äpfel", "2"}},
    };
    for (const Entries& entries : cases) {
        // The object starts from an empty array instead of the file's contents. BeginUpdate holds
        // back the saves, and Contents gives the bytes while the update is still open, so nothing
        // needs to be read from disk.
        TIniFile ini(path(QStringLiteral("bytes.ini")), QByteArray());
        ini.BeginUpdate();
        for (const auto& [key, value] : entries) ini.WriteString(QStringLiteral("Text"), key, value);
        QCOMPARE(Ini_Section_Bytes(QStringLiteral("Text"), entries), ini.Contents());
    }
}

// Covers saves made while an Unsynced_File_Saves object is alive: the folder is made when needed,
// a shorter text replaces a longer one, and a failure is still reported by an exception.
void TestIniGbk::unsyncedSavesReplaceWholeFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipts/receipt_text.ini"));
    QStringList saved;
    Set_File_Save_Observer([&](const QString& p) { saved << p; });
    {
        const Unsynced_File_Saves unsynced;
        // A new file in a new folder, then a shorter one over it.
        Save_File_Atomically(path, QByteArray("[Text]\r\nNumberic=12345\r\n"));
        // A narrower mode than usual, so that the check below can tell a mode that was kept from
        // one given to a new file.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        TIniFile ini(path);
        ini.WriteString(QStringLiteral("Text"), QStringLiteral("Numberic"), QStringLiteral("7"));
    }
    // The observer holds a reference to the local list, so it is taken away before the checks,
    // which leave the function when they fail.
    Set_File_Save_Observer({});
    // The first entry comes from the direct call, the second from WriteString: a save through
    // TIniFile reaches the observer too, once for each file written.
    QCOMPARE(saved, QStringList({path, path}));
    // The shorter file leaves nothing of the longer one behind it.
    QCOMPARE(readFile(path), QByteArray("[Text]\r\nNumberic=7\r\n"));
    // The file kept its mode and no temporary file stayed beside it.
    QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOwner),
             QFileDevice::Permissions(QFileDevice::WriteOwner));
    // QDir::Hidden makes the list include names that begin with a dot, as temporary files often
    // do.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("receipts"))).entryList(QDir::Files | QDir::Hidden), QStringList{"receipt_text.ini"});
    // A folder where the file should be: the failure names the file.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("receipts/items_list.txt"))));
    const Unsynced_File_Saves unsynced;
    QVERIFY_THROWS_EXCEPTION(File_Write_Error,
                             Save_File_Atomically(dir.filePath(QStringLiteral("receipts/items_list.txt")), QByteArray("x")));
    // The folder items_list.txt is not listed because QDir::Files leaves folders out, so only a
    // leftover file could change this result.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("receipts"))).entryList(QDir::Files | QDir::Hidden), QStringList{"receipt_text.ini"});
}

void TestIniGbk::saveThatFailsKeepsNoHalfFile_data()
{
    QTest::addColumn<bool>("unsynced");
    QTest::addColumn<bool>("throughIni");   // a TIniFile's save, not the bytes alone
    QTest::addColumn<bool>("oldKept");      // else the file is gone
    QTest::newRow("save") << false << false << true;
    QTest::newRow("INI file") << false << true << true;
    // A file written where it is cannot keep its old bytes: it goes whole.
    QTest::newRow("unsynced save") << true << false << false;
}

// The new text is 3,015 bytes: 13 before the value, 3,000 for it and 2 for the line end. The old
// file has 18 bytes and is written before the limit applies.
void TestIniGbk::saveThatFailsKeepsNoHalfFile()
{
    // The disk takes 1,000 bytes of a file and the new one needs 3,000: the
    // write fails after the file was opened, as on a full disk.
    QFETCH(bool, unsynced);
    QFETCH(bool, throughIni);
    QFETCH(bool, oldKept);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    const QByteArray old("[Shop]\r\nName=old\r\n");
    writeFile(file, old);
    const QString value(3000, QLatin1Char('x'));
    std::optional<File_Write_Error> error;
    bool limited = false;
    {
        // An optional lets the row decide whether the object exists, yet keeps it alive to the end
        // of the block. The limit ends there too, so the checks below run without it.
        std::optional<Unsynced_File_Saves> quick;
        if (unsynced) quick.emplace();
        File_Size_Limit full(1000);
        // Kept for a check after the block: if the limit could not be set, the write would succeed
        // and the test would show nothing about failures.
        limited = full.active();
        try {
            if (throughIni) TIniFile(file).WriteString(QStringLiteral("Shop"), QStringLiteral("Name"), value);
            else Save_File_Atomically(file, "[Shop]\r\nName=" + value.toLatin1() + "\r\n");
        } catch (const File_Write_Error& e) {
            error = e;
        }
    }
    QVERIFY(limited);
    QVERIFY(error);
    // Only the beginning, with the file's name, is compared; the reason after the colon is left
    // open.
    QVERIFY2(error->message().startsWith(QStringLiteral("无法写入文件 %1：").arg(QDir::toNativeSeparators(file))),
             qPrintable(error->message()));
    QCOMPARE(readFile(file), oldKept ? old : QByteArray());
    // Needed beside the comparison of bytes, since readFile gives an empty array for a file that
    // is gone and for one left empty.
    QCOMPARE(QFileInfo::exists(file), oldKept);
    // Nothing half written is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             oldKept ? QStringList{"settings.ini"} : QStringList());
}

// Several files saved as one: when any of them cannot be written whole (the
// disk takes 1,000 bytes of a file), none is replaced, and nothing is left
// beside them; when all can, all are, each told to the observer once.
void TestIniGbk::severalFilesReplacedAllOrNone_data()
{
    QTest::addColumn<bool>("unsynced");
    // The number is an index into the list of files: 0 to 2 are the names in the test's folder, 3
    // is sub/d.txt, added after them.
    QTest::addColumn<int>("tooBig");   // the file that cannot be written; -1: none
    QTest::newRow("the first fails") << false << 0;
    QTest::newRow("the last fails") << false << 2;
    // Here a set differs from a single file: one unsynced save that fails loses the old file, but
    // a set must keep its old files in this mode too.
    QTest::newRow("the last fails, unsynced") << true << 2;
    QTest::newRow("a folder in a file's place") << false << 3;
    QTest::newRow("all written") << false << -1;
    QTest::newRow("all written, unsynced") << true << -1;
}

void TestIniGbk::severalFilesReplacedAllOrNone()
{
    QFETCH(bool, unsynced);
    QFETCH(int, tooBig);
    QTemporaryDir dir;
    const QStringList names{"a.txt", "b.ini", "c.txt"};
    QList<std::pair<QString, QByteArray>> files;
    for (int i = 0; i < names.size(); ++i) {
        writeFile(dir.filePath(names[i]), "old " + names[i].toLatin1());
        // With 3 or -1 no index in this loop matches, so all three texts are short, such as the 9
        // bytes of "new a.txt", and fit the limit of 1,000.
        files.append({dir.filePath(names[i]), i == tooBig ? QByteArray(3000, 'x') : "new " + names[i].toLatin1()});
    }
    // A file that is not there yet is made.
    files.append({dir.filePath("sub/d.txt"), "new d"});
    // The text "new d" would fit the limit, so in this row the failure comes from the folder that
    // stands where the file should go.
    if (tooBig == 3) QVERIFY(QDir().mkpath(dir.filePath("sub/d.txt")));
    QStringList told;
    Set_File_Save_Observer([&](const QString& p) { told << QFileInfo(p).fileName(); });
    std::optional<File_Write_Error> error;
    {
        std::optional<Unsynced_File_Saves> quick;
        if (unsynced) quick.emplace();
        File_Size_Limit full(1000);
        QVERIFY(full.active());
        try {
            Save_Files_Atomically(files);
        } catch (const File_Write_Error& e) {
            error = e;
        }
    }
    Set_File_Save_Observer({});
    QCOMPARE(error.has_value(), tooBig >= 0);
    const bool written = tooBig < 0;
    if (error) {
        // The error must name the file that could not be written, even when others stand before it
        // in the list.
        const QString failed = QDir::toNativeSeparators(files.at(tooBig).first);
        QVERIFY2(error->message().startsWith(QStringLiteral("无法写入文件 %1：").arg(failed)), qPrintable(error->message()));
    }
    for (const QString& name : names)
        QCOMPARE(readFile(dir.filePath(name)), (written ? "new " : "old ") + name.toLatin1());
    // On failure sub/d.txt is either not there or a folder, and readFile gives an empty array for
    // both.
    QCOMPARE(readFile(dir.filePath("sub/d.txt")), written ? QByteArray("new d") : QByteArray());
    // The observer is told the files in the order of the list, and after a failure it must have
    // been told of none, not even of those that could have been written.
    QCOMPARE(told, written ? QStringList({"a.txt", "b.ini", "c.txt", "d.txt"}) : QStringList());
    // The list comes sorted by name, which is the order of names. The folder sub is left out by
    // QDir::Files and is looked at by itself in the next check.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), names);
    QCOMPARE(QDir(dir.filePath("sub")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             written ? QStringList{"d.txt"} : QStringList());
}

// What Contents gives is what a save writes (or has written), after every
// kind of change; a file read from those bytes reads as the file.
void TestIniGbk::saveOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");              // written again over "admin"
    QTest::addColumn<bool>("widenMode");             // the file made readable by all first
    QTest::addColumn<bool>("saved");
    QTest::newRow("same value") << "names.ini" << "admin" << false << false;
    QTest::newRow("other value") << "names.ini" << "clerk" << false << true;
    QTest::newRow("same value, case of the value") << "names.ini" << "Admin" << false << true;
    QTest::newRow("same value, a file of this user alone") << "login.ini" << "admin" << false << false;
    // Its mode is set by a save: one is made.
    QTest::newRow("same value, that file readable by all") << "login.ini" << "admin" << true << true;
    QTest::newRow("same value, another file readable by all") << "names.ini" << "admin" << true << false;
}

// The same two entries are written twice, the second time with the row's value, and the observer
// counts only the second round. EndUpdate_If_Changed must save when the bytes differ: "Admin" over
// "admin" is a change, "admin" over "admin" is not. For login.ini, a mode that is too wide is
// reason enough.
void TestIniGbk::saveOnlyWhatChanged()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, widenMode);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    {
        TIniFile first(file);
        first.BeginUpdate();
        first.WriteString(QStringLiteral("Login"), QStringLiteral("UserName"), QStringLiteral("admin"));
        first.WriteBool(QStringLiteral("admin"), QStringLiteral("AutoLogin"), true);
        first.EndUpdate_If_Changed();   // no file yet: saved
    }
    QVERIFY(QFileInfo::exists(file));
    if (widenMode)
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
    QStringList saves;
    // Set only now, so that the save that made the file is not counted.
    Set_File_Save_Observer([&](const QString& p) { saves << p; });
    TIniFile ini(file);
    ini.BeginUpdate();
    ini.WriteString(QStringLiteral("Login"), QStringLiteral("UserName"), value);
    ini.WriteBool(QStringLiteral("admin"), QStringLiteral("AutoLogin"), true);
    ini.EndUpdate_If_Changed();
    Set_File_Save_Observer({});
    QCOMPARE(saves, saved ? QStringList{file} : QStringList());
    // Holds whether or not a save was made: if none was, the file already had these bytes.
    QCOMPARE(ini.Contents(), readFile(file));
    QCOMPARE(TIniFile(file).ReadString(QStringLiteral("Login"), QStringLiteral("UserName"), QString()), value);
    // Both rows with this name must end with a file that neither the group nor others can read. In
    // the widened row only the new save can have taken those rights away.
    if (name == QLatin1String("login.ini"))
        QCOMPARE(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
}

void TestIniGbk::contentsAreTheFileBytes()
{
    const QString file = path(QStringLiteral("contents.ini"));
    TIniFile ini(file);
    Ini_Batch(ini, [&] {
        ini.WriteString(QStringLiteral("Text"), QStringLiteral("Cash"), QStringLiteral("  5.00 "));
        ini.WriteString(QStringLiteral("Text"), QStringLiteral("Note"), QStringLiteral("a\r\nb"));
    });
    QCOMPARE(ini.Contents(), readFile(file));
    // The order matters: Cash must still be there to be deleted, and the section goes last because
    // the other two changes work inside it.
    const QList<std::function<void()>> changes{
        [&] { ini.WriteString(QStringLiteral("Text"), QStringLiteral("Debt"), QStringLiteral("1.00")); },
        [&] { ini.DeleteKey(QStringLiteral("Text"), QStringLiteral("Cash")); },
        [&] { ini.EraseSection(QStringLiteral("Text")); },
    };
    for (const auto& change : changes) {
        const QByteArray before = ini.Contents();
        ini.BeginUpdate();
        change();
        // Proves that the change had an effect. Otherwise the next check, that the file still has
        // its old bytes until EndUpdate, would pass without meaning anything.
        QVERIFY(ini.Contents() != before);
        QCOMPARE(readFile(file), before);
        ini.EndUpdate();
        QCOMPARE(ini.Contents(), readFile(file));
    }
    // Written outside an update, so it must be on disk at once: fromDisk below reads the file
    // while ini is still alive.
    ini.WriteString(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral(" v "));
    // The file's name is given here as well, but the contents come from the bytes passed. The
    // names are also asked for in another case than from the disk.
    const TIniFile fromBytes(file, ini.Contents());
    const TIniFile fromDisk(file);
    QCOMPARE(fromBytes.ReadString(QStringLiteral("other"), QStringLiteral("key")),
             fromDisk.ReadString(QStringLiteral("Other"), QStringLiteral("Key")));
    QCOMPARE(fromBytes.ReadSections(), fromDisk.ReadSections());
}

// Sections and keys are listed in the order written, not sorted: B before A and k2 before k1. Both
// removals use the other case, and the second object shows that they reached the file.
void TestIniGbk::sectionListsAndErasing()
{
    const QString file = path("erase.ini");
    QFile::remove(file);
    {
        TIniFile ini(file);
        ini.WriteString("B", "k2", "2");
        ini.WriteString("B", "k1", "1");
        ini.WriteString("A", "x", "1");
        QCOMPARE(ini.ReadSections(), (QStringList{"B", "A"}));
        QCOMPARE(ini.ReadSection("b"), (QStringList{"k2", "k1"}));
        ini.DeleteKey("b", "K2");
        ini.EraseSection("a");
    }
    TIniFile again(file);
    QCOMPARE(again.ReadSections(), QStringList{"B"});
    QCOMPARE(again.ReadSection("B"), QStringList{"k1"});
}

// --- GBK ----------------------------------------------------------------------

void TestIniGbk::gbkBytesOfZhong()
{
    QCOMPARE(To_Ansi(QString("中")), QByteArray("\xD6\xD0"));
    QCOMPARE(From_Ansi(QByteArray("\xD6\xD0")), QString("中"));
}

void TestIniGbk::gbkRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("chinese") << "收银系统";
    QTest::newRow("mixed") << "合计(大写)：壹拾贰元伍角 12.50元";
    QTest::newRow("full-width marks") << "：！。；“”？，￥";
    QTest::newRow("ascii") << "Receipt No. 0001\r\n";
    QTest::newRow("empty") << "";
}

// For the row "mixed" the count is 12 characters of two bytes and 8 of one, 32 bytes in all. The
// sum goes by QChar, so it suits these rows but not every text: a character outside the basic
// plane is two QChars.
void TestIniGbk::gbkRoundTrip()
{
    QFETCH(QString, text);
    const QByteArray bytes = To_Ansi(text);
    QCOMPARE(From_Ansi(bytes), text);
    // Every Chinese character takes two bytes, ASCII one.
    qsizetype expected = 0;
    for (QChar c : text) expected += c.unicode() < 0x80 ? 1 : 2;
    QCOMPARE(bytes.size(), expected);
}

// A round trip would also succeed with any other reversible two-byte code, so these fixed bytes
// are what ties the conversion to GBK.
void TestIniGbk::gbkKnownBytes()
{
    QCOMPARE(To_Ansi(QString("你好")), QByteArray("\xC4\xE3\xBA\xC3"));
    QCOMPARE(To_Ansi(QString("：")), QByteArray("\xA3\xBA"));
    QCOMPARE(From_Ansi(QByteArray("\xCA\xD5\xD2\xF8")), QString("收银"));
}

void TestIniGbk::gbkDamagedInputKeepsTheRest()
{
    // A character GBK lacks and a cut-off last character must not cost the
    // rest of the text.
    const QByteArray out = To_Ansi(QString("a😀b中"));
    // What stands in for the emoji is left open. Only the text on both sides is checked, so a
    // conversion that stopped at the emoji would lose "b中" and fail.
    QVERIFY(out.startsWith('a'));
    QVERIFY(out.endsWith("b\xD6\xD0"));
    // The last byte is the first half of a two-byte character with nothing after it. The three
    // characters before it must survive, and whatever follows them is accepted.
    const QString in = From_Ansi(QByteArray("ab\xD6\xD0\xD6"));
    QVERIFY2(in.startsWith("ab中"), qPrintable(in));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestIniGbk)
#include "test_ini_gbk.moc"
