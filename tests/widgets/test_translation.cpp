/*
 * Checks how a window's texts are replaced from per-language ini files, how language ids map to
 * names and locale names to ids, and that Qt's own Chinese texts load. The form tests share one
 * path: a program folder is set up, the language name is stored in Privates/Languages.ini, and
 * Translate_Form then runs on a Window whose texts are Chinese by design. A text that differs
 * afterwards came from the file, so the order of these steps matters. The two id tests are driven
 * by tables of inputs and expected results.
 */
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "widgets/translation.h"
#include "support/fixtures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// QFile creates a file but no missing folders, hence the mkpath. A failed QVERIFY returns from
// this helper alone: the test is marked as failed, yet its caller runs on.
void writeUtf8(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// The object name is the key by which the ini files address a control, as in Label1.caption. A
// parent given here deletes the widget later; with nullptr the caller has to hand it to an owner.
template <typename T>
T* named(QWidget* parent, const QString& name)
{
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

// A main window in miniature with one control of every kind.
struct Window {
    // Held by value: the controls below are its children, directly or further down, and are
    // deleted with it, so the plain pointers stay valid as long as the Window does.
    QWidget form;
    QLabel* label;
    QPushButton* button;
    QPushButton* bitBtn;
    QToolButton* speed;
    QGroupBox* group;
    QRadioButton* radio;
    QCheckBox* check;
    QLineEdit* edit;
    QPlainTextEdit* memo;
    QComboBox* combo;
    QDateEdit* date;
    QTabWidget* pages;
    QMenu* menu;
    QAction* menuItem;
    QDialog* owned;
    QLabel* ownedLabel;

    Window()
    {
        form.setObjectName("form_main");
        form.setWindowTitle("收银系统");
        label = named<QLabel>(&form, "Label1");
        label->setText("标签");
        button = named<QPushButton>(&form, "Button1");
        button->setText("按钮");
        bitBtn = named<QPushButton>(&form, "BitBtn_OK");
        bitBtn->setText("确定");
        speed = named<QToolButton>(&form, "SpeedButton_All");
        speed->setText("全部");
        group = named<QGroupBox>(&form, "GroupBox1");
        group->setTitle("分组");
        // The parent is the group box, not the form, so this control and the next are translated
        // only if the search goes below the first level.
        radio = named<QRadioButton>(group, "RadioButton1");
        radio->setText("单选");
        check = named<QCheckBox>(group, "CheckBox1");
        check->setText("复选");
        edit = named<QLineEdit>(&form, "Edit1");
        edit->setText("文字");
        memo = named<QPlainTextEdit>(&form, "Memo1");
        memo->setPlainText("备注");
        combo = named<QComboBox>(&form, "ComboBox1");
        combo->setEditable(true);
        combo->setEditText("下拉");
        // An editable combo box holds a QLineEdit of its own. It is named here so that the file
        // can have a matching row in [Edit], which must then be passed over.
        combo->lineEdit()->setObjectName("Edit_In_Combo");
        date = named<QDateEdit>(&form, "DateEdit1");
        pages = named<QTabWidget>(&form, "PageControl1");
        // addTab takes over the page, so it can be made without a parent. The title is kept by the
        // tab widget, not by the page: the file addresses it by the page's name, and the test
        // reads it with tabText.
        pages->addTab(named<QWidget>(nullptr, "TabSheet_Add"), "添加");
        // Without an object name no key can match this page, so its title has to stay.
        pages->addTab(new QWidget, "列表");
        menu = named<QMenu>(&form, "MenuItem_File");
        menu->setTitle("文件");
        menuItem = menu->addAction("退出");
        menuItem->setObjectName("MenuItem_Exit");
        owned = named<QDialog>(&form, "form_child");
        owned->setWindowTitle("子窗口");
        ownedLabel = named<QLabel>(owned, "Label_Child");
        ownedLabel->setText("子标签");
    }
};

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT
private slots:
    void languageNames_data();
    void languageNames();
    void localeIds_data();
    void localeIds();
    void translateForm();
    void missingFileKeepsDesign();
    void emptyLanguageNameReadsLanguagesFolder();
    void frameworkCatalogue();
};

void TestTranslation::languageNames_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("2052") << 2052 << "Chinese Simplified";
    QTest::newRow("4100") << 4100 << "Chinese Simplified";
    QTest::newRow("1028") << 1028 << "Chinese Traditional";
    QTest::newRow("1068") << 1068 << "Azeri";
    QTest::newRow("13321") << 13321 << "English";
    QTest::newRow("16385") << 16385 << "Arabic";
    // The Spanish ids lie 1024 apart: 1034 + 3 * 1024 = 4106 and 1034 + 19 * 1024 = 20490. The
    // next step, 21514, is past the end, and 4107 falls between two steps, so both give an empty
    // name.
    QTest::newRow("1034") << 1034 << "Spanish";
    QTest::newRow("4106") << 4106 << "Spanish";
    QTest::newRow("20490") << 20490 << "Spanish";
    QTest::newRow("21514 past the Spanish run") << 21514 << "";
    QTest::newRow("4107 not in the Spanish steps") << 4107 << "";
    QTest::newRow("2077") << 2077 << "Finland";
    QTest::newRow("1124") << 1124 << "Tagalog";
    // One step of 1024 below 13321, which is English, and still without a name: lying a whole step
    // from a known id is not enough.
    QTest::newRow("12297 unknown") << 12297 << "";
    QTest::newRow("0") << 0 << "";
}

void TestTranslation::languageNames()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QCOMPARE(Ui_Language_Name_Of(id), name);
}

void TestTranslation::localeIds_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("id");
    // 0x0804 is 2052, which languageNames expects to be Chinese Simplified. The rows also vary how
    // the locale is written: underscore or hyphen, with or without an encoding at the end.
    QTest::newRow("zh_CN") << "zh_CN" << 0x0804;
    QTest::newRow("zh-TW") << "zh-TW" << 0x0404;
    QTest::newRow("en_US.UTF-8") << "en_US.UTF-8" << 0x0409;
    QTest::newRow("de_DE") << "de_DE" << 0x0407;
    QTest::newRow("C") << "C" << 0;
}

void TestTranslation::localeIds()
{
    QFETCH(QString, locale);
    QFETCH(int, id);
    QCOMPARE(Language_Id_Of_Locale(locale), id);
}

void TestTranslation::translateForm()
{
    ProgramFolderFixture folder(false);
    // The name stored here becomes the folder under Languages, so "English" leads to
    // Languages/English/form_main.ini. It has to be written before Translate_Form runs.
    TIniFile(Program_Path("Privates/Languages.ini")).WriteString("Langeuages", "Name", "English");
    // The file is named after the form's object name. Some rows are there to be ignored:
    // Label_Child sits in an owned window, and Edit_In_Combo and ComboBox1 belong to a combo box.
    writeUtf8(folder.path() + "/Languages/English/form_main.ini",
              "[Form]\nform_main.caption=Till\nform_child.caption=Child\n"
              "[Label]\nLabel1.caption=Label one\nLabel_Child.caption=not mine\n"
              "[Button]\nButton1.caption=Button one\nBitBtn_OK.caption=from button row\n"
              "[BitBtn]\nBitBtn_OK.caption=OK\n"
              "[SpeedButton]\nSpeedButton_All.caption=All\n"
              "[GroupBox]\nGroupBox1.caption=Group\n"
              "[RadioButton]\nRadioButton1.caption=Radio\n"
              "[CheckBox]\nCheckBox1.caption=Check\n"
              "[Edit]\nEdit1.text=Text\nEdit_In_Combo.text=inner\nComboBox1.text=combo\n"
              "[Memo]\nMemo1.text=Note\n"
              "[TabSheet]\nTabSheet_Add.caption=Add\n"
              "[MenuItem]\nMenuItem_File.caption=File\nMenuItem_Exit.caption=Exit\n"
              "[ComboBox]\nComboBox1.caption=combo\n");
    Window w;
    Translate_Form(&w.form);
    QCOMPARE(w.form.windowTitle(), QString("Till"));
    QCOMPARE(w.label->text(), QString("Label one"));
    QCOMPARE(w.button->text(), QString("Button one"));
    // BitBtn_OK has a row in [Button] too; the one in [BitBtn] must be the one that shows.
    QCOMPARE(w.bitBtn->text(), QString("OK"));
    QCOMPARE(w.speed->text(), QString("All"));
    QCOMPARE(w.group->title(), QString("Group"));
    QCOMPARE(w.radio->text(), QString("Radio"));
    QCOMPARE(w.check->text(), QString("Check"));
    QCOMPARE(w.edit->text(), QString("Text"));
    QCOMPARE(w.memo->toPlainText(), QString("Note"));
    QCOMPARE(w.pages->tabText(0), QString("Add"));
    QCOMPARE(w.pages->tabText(1), QString("列表"));
    QCOMPARE(w.menu->title(), QString("File"));
    QCOMPARE(w.menuItem->text(), QString("Exit"));
    // Combo boxes are not translated, nor the edit box inside one.
    QCOMPARE(w.combo->currentText(), QString("下拉"));
    // A window it owns takes its caption; that window's controls are its own.
    QCOMPARE(w.owned->windowTitle(), QString("Child"));
    // The file does have a row for Label_Child, so the unchanged text shows that the owned
    // window's controls were left out.
    QCOMPARE(w.ownedLabel->text(), QString("子标签"));
}

void TestTranslation::missingFileKeepsDesign()
{
    ProgramFolderFixture folder(false);
    TIniFile(Program_Path("Privates/Languages.ini")).WriteString("Langeuages", "Name", "English");
    // Without this check the isDir test below could pass on a folder that was there from the
    // start.
    QVERIFY(!QFileInfo::exists(folder.path() + "/Languages"));
    Window w;
    Translate_Form(&w.form);
    QCOMPARE(w.form.windowTitle(), QString("收银系统"));
    QCOMPARE(w.label->text(), QString("标签"));
    // "Languages" is made; the language folder is not.
    QVERIFY(QFileInfo(folder.path() + "/Languages").isDir());
    QVERIFY(!QFileInfo::exists(folder.path() + "/Languages/English"));

    // A file without the section or key leaves the control as designed.
    writeUtf8(folder.path() + "/Languages/English/form_main.ini", "[Label]\nLabel2.caption=x\n");
    Translate_Form(&w.form);
    QCOMPARE(w.label->text(), QString("标签"));
    QCOMPARE(w.form.windowTitle(), QString("收银系统"));
}

void TestTranslation::emptyLanguageNameReadsLanguagesFolder()
{
    ProgramFolderFixture folder(false);
    TIniFile(Program_Path("Privates/Languages.ini")).WriteString("Langeuages", "Name", "");
    writeUtf8(folder.path() + "/Languages/form_main.ini", "[Label]\nLabel1.caption=顶层\n");
    // With an empty name the path must end in one slash, not in the two that joining an empty
    // folder name would give.
    QCOMPARE(Language_Folder(), Program_Path("Languages") + "/");
    Window w;
    Translate_Form(&w.form);
    QCOMPARE(w.label->text(), QString("顶层"));
}

void TestTranslation::frameworkCatalogue()
{
    ProgramFolderFixture folder(false);
    // Tells a missing Qt package apart from a loader that fails.
    QVERIFY2(QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm"),
             "Qt's Chinese catalogue (qt6-translations-l10n) is not installed");
    QVERIFY(Load_Po_Translations());
    QVERIFY(Load_Po_Translations());   // once per process
    // translate() gives back the source text when no catalogue has it, so without the load this
    // would be "Cancel".
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("取消"));
}

QTEST_MAIN(TestTranslation)
#include "test_translation.moc"
