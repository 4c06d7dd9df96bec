/*
 * Drives the pick-list window Tform_properties against a real database and checks which lists it
 * shows, changes and stores. A list is the text of one column of SHU_XING_BIAO, its entries
 * separated by line breaks, and the text in Edit_Mode names that column. A test sets Edit_Mode,
 * shows the window so that it loads the list, then calls its handlers or sends input and compares
 * Entries(), RestoreEntries() or the stored column. The tests share one connection, opened once,
 * and init refills the tables before each of them. Answers for a prompt or question must be queued
 * in ScriptedDialogs before the step that asks.
 */
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "widgets/unit_properties.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <memory>

// Qt Test runs initTestCase once and init before each test and each data row. A slot ending in
// _data fills the rows for the slot of the same name without that ending, so the two must be
// renamed together.
class TestPickLists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void modeLoadsList_data();
    void modeLoadsList();
    void add_data();
    void add();
    void editAndDelete();
    void moves();
    void sortAndRestore();
    void rebuild_data();
    void rebuild();
    void everyCloseSaves_data();
    void everyCloseSaves();
    void saveCreatesTheRow();
    void openingProtocol();

private:
    // Kept as a member so that the folder outlives every test; they all work on the shared
    // connection opened through it.
    std::unique_ptr<ProgramFolderFixture> m_folder;
    Connection& c() { return Shared_Connection(); }
    void exec(const QString& sql, const QVariantList& p = {}) { Sql_Exec(c(), sql, p); }
    QString stored(const QString& column);
};

void TestPickLists::initTestCase()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    // The connection has to be open before the schema upgrade, which runs its statements through
    // it.
    QVERIFY(m_folder->openShared());
    Upgrade_Schema(c());
}

void TestPickLists::init()
{
    exec("delete from SHU_XING_BIAO");
    exec("delete from SHANG_PIN_BIAO");
    exec("delete from XIAO_SHOU_BIAO");
    // Exactly one row, with most lists left unset. The blanks around the provinces are deliberate:
    // the rebuild test expects them trimmed off.
    exec("insert into SHU_XING_BIAO (LEI_BIE, DAN_WEI, SHENG_FEN, GONG_SI_MING_CHENG) values (?,?,?,?)",
         {"饮料\r\n零食\r\n日用\r\n", "瓶\r\n", "  广东\r\n浙江  \r\n", "总店\r\n"});
}

// Reads one column of the first row as text. A missing row and a null column come back as
// bracketed markers, so a test can tell them from an empty list, which would be an empty string.
QString TestPickLists::stored(const QString& column)
{
    QSqlQuery q = Sql_Exec(c(), QString("select %1 from SHU_XING_BIAO").arg(column));
    if (!q.next()) return "<no row>";
    const QVariant v = q.value(0);
    if (v.isNull()) return "<null>";
    // The column may be delivered as bytes; these are decoded as UTF-8 so that the result compares
    // with ordinary strings.
    return v.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}

void TestPickLists::modeLoadsList_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("categories") << "LEI_BIE" << "类别管理" << QStringList{"饮料", "零食", "日用"};
    QTest::newRow("shop names") << "GONG_SI_MING_CHENG" << "店铺名称管理" << QStringList{"总店"};
    // init leaves this column unset, so a null list has to open as an empty one, without an error.
    QTest::newRow("empty column") << "SHOU_YIN_TAI" << "收银台管理" << QStringList{};
    // Mode names are matched with their letter case. The lower-case name selects no list, and the
    // window keeps its plain caption.
    QTest::newRow("unknown mode") << "lei_bie" << "form_properties" << QStringList{};
}

void TestPickLists::modeLoadsList()
{
    QFETCH(QString, mode);
    QFETCH(QString, caption);
    QFETCH(QStringList, entries);
    Tform_properties dlg;
    // Constructing the window is enough to set the global pointer; it need not be shown first.
    QCOMPARE(form_properties, &dlg);
    dlg.Edit_Mode->setText(mode);
    dlg.show();   // its opening reads the lists
    QCOMPARE(dlg.windowTitle(), caption);
    QCOMPARE(dlg.Entries(), entries);
}

void TestPickLists::add_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("selected");   // -1: nothing selected
    QTest::addColumn<QString>("answer");  // "<cancel>" cancels
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("message");
    const QStringList l{"饮料", "Tea", "日用"};
    QTest::newRow("appended without selection") << l << -1 << "文具" << QStringList{"饮料", "Tea", "日用", "文具"}
                                                << "";
    // Row 0 is selected, so the new entry lands at index 1 and the later ones shift down.
    QTest::newRow("inserted after the selected entry") << l << 0 << "文具" << QStringList{"饮料", "文具", "Tea", "日用"}
                                                       << "";
    // The answer is compared without its outer blanks, so it equals the third entry.
    QTest::newRow("duplicate with blanks refused") << l << -1 << " 日用 " << l << "要添加的内容已存在!";
    QTest::newRow("latin case ignored") << l << 2 << "TEA" << l << "要添加的内容已存在!";
    // Only whole entries count as duplicates; sharing the first two characters with an entry is no
    // reason to refuse.
    QTest::newRow("entry that only begins like one") << l << -1 << "饮料类" << QStringList{"饮料", "Tea", "日用", "饮料类"}
                                                     << "";
    // An empty answer ends the command silently, just as a cancel does, and gives no message.
    QTest::newRow("empty answer") << l << 1 << "" << l << "";
    QTest::newRow("cancel") << l << 1 << "<cancel>" << l << "";
}

void TestPickLists::add()
{
    QFETCH(QStringList, list);
    QFETCH(int, selected);
    QFETCH(QString, answer);
    QFETCH(QStringList, entries);
    QFETCH(QString, message);
    ScriptedDialogs dialogs;
    // Writes the list in its stored form, a line break after every entry including the last: the
    // three entries become three terminated lines.
    exec("update SHU_XING_BIAO set LEI_BIE=?", {QString(list.join("\r\n") + "\r\n")});
    Tform_properties dlg;
    dlg.Edit_Mode->setText("LEI_BIE");
    dlg.show();   // the restore text: the list as shown
    // Row -1 clears the current row, which is the case where the new entry goes to the end.
    dlg.ListBox1->setCurrentRow(selected);
    // Queued before the click because the prompt opens and is answered inside BitBtn_AddClick.
    if (answer == "<cancel>") dialogs.cancelInput();
    else dialogs.answerInput(answer);
    dlg.BitBtn_AddClick();
    QCOMPARE(dialogs.entries().first().kind, QString("input"));
    QCOMPARE(dialogs.entries().first().caption, QString("添加"));
    QCOMPARE(dialogs.entries().first().text, QString("请输入类别名称："));
    QCOMPARE(dlg.Entries(), entries);
    QCOMPARE(dialogs.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
    // A successful add also enters the restore text, so a later restore keeps the new entry. After
    // a refusal or cancel both stay as loaded.
    QCOMPARE(dlg.RestoreEntries(), entries);
    // The list grows only on success, and the added entry is then the current one. The other rows
    // have no new entry to look for.
    if (entries.size() > list.size()) QCOMPARE(dlg.ListBox1->currentItem()->text(), answer);
}

void TestPickLists::editAndDelete()
{
    ScriptedDialogs dialogs;
    Tform_properties dlg;
    dlg.Edit_Mode->setText("GONG_SI_MING_CHENG");
    dlg.show();
    dlg.ListBox1->setCurrentRow(0);
    dialogs.answerInput("分店");
    dlg.BitBtn_EditClick();
    QCOMPARE(dialogs.entries().last().text, QString("请输入店铺名名称："));
    QCOMPARE(dlg.Entries(), QStringList{"分店"});
    // Cancelling an edit must keep the text from the edit before it, not bring back the loaded
    // one.
    dialogs.cancelInput();
    dlg.BitBtn_EditClick();
    QCOMPARE(dlg.Entries(), QStringList{"分店"});

    // Changing the mode while the window is open loads the other list at once, without a second
    // show.
    dlg.Edit_Mode->setText("LEI_BIE");
    dlg.ListBox1->setCurrentRow(1);
    dlg.BitBtn_DeleteClick();   // answered No
    QCOMPARE(dlg.Entries(), QStringList({"饮料", "零食", "日用"}));
    dialogs.answer(DialogAnswer::Yes);
    // The refused deletion left row 1 current, so the key removes 零食. It asks the same question as
    // the button, hence two identical questions in the record.
    Window_Key_Into(dlg.ListBox1, Qt::Key_Delete);
    QCOMPARE(dialogs.questions(), QStringList({"确认删除 ？", "确认删除 ？"}));
    QCOMPARE(dialogs.entries().last().caption, QString("确认"));
    QCOMPARE(dlg.Entries(), QStringList({"饮料", "日用"}));
    QCOMPARE(dlg.RestoreEntries(), QStringList({"饮料", "日用"}));
    dlg.ListBox1->setCurrentRow(-1);
    dlg.BitBtn_DeleteClick();   // nothing selected: no question
    QCOMPARE(dialogs.questions().size(), 2);
}

void TestPickLists::moves()
{
    Tform_properties dlg;
    dlg.Edit_Mode->setText("LEI_BIE");
    dlg.show();
    // The first entry cannot move up, so the next call must leave the order alone.
    dlg.ListBox1->setCurrentRow(0);
    dlg.BitBtn_Move_UpClick();
    QCOMPARE(dlg.Entries(), QStringList({"饮料", "零食", "日用"}));
    dlg.BitBtn_Move_DownClick();
    QCOMPARE(dlg.Entries(), QStringList({"零食", "饮料", "日用"}));
    // The selection follows the moved entry. Repeated clicks therefore carry 饮料 from row 0 to 1 to
    // 2 instead of swapping two neighbours back and forth.
    QCOMPARE(dlg.ListBox1->currentRow(), 1);
    dlg.BitBtn_Move_DownClick();
    dlg.BitBtn_Move_DownClick();   // at the end: nothing
    QCOMPARE(dlg.Entries(), QStringList({"零食", "日用", "饮料"}));
    QCOMPARE(dlg.ListBox1->currentRow(), 2);
    dlg.BitBtn_Move_UpClick();
    QCOMPARE(dlg.Entries(), QStringList({"零食", "饮料", "日用"}));
    // Moves are taken into the restore text too, so restoring does not undo them.
    QCOMPARE(dlg.RestoreEntries(), dlg.Entries());
}

void TestPickLists::sortAndRestore()
{
    // The starting order b c a differs from its reverse a c b, from ascending a b c and from
    // descending c b a, so each step below has a result of its own.
    exec("update SHU_XING_BIAO set LEI_BIE=?", {QString("b\r\nc\r\na\r\n")});
    Tform_properties dlg;
    dlg.Edit_Mode->setText("LEI_BIE");
    dlg.show();   // the restore text: b c a
    dlg.MenuItem4->trigger();   // reverse the unsorted list
    QCOMPARE(dlg.Entries(), QStringList({"a", "c", "b"}));
    // Reversing did not touch the restore text, so the loaded order comes back.
    dlg.MenuItem9->trigger();
    QCOMPARE(dlg.Entries(), QStringList({"b", "c", "a"}));
    // Switches sorting on, and it stays on as a state that also acts on the restore that follows.
    dlg.MenuItem6->trigger();
    QCOMPARE(dlg.Entries(), QStringList({"a", "b", "c"}));
    dlg.MenuItem9->trigger();   // sorting still on: the restored entries sort
    QCOMPARE(dlg.Entries(), QStringList({"a", "b", "c"}));
    dlg.MenuItem4->trigger();   // ascending, then reversed: descending
    QCOMPARE(dlg.Entries(), QStringList({"c", "b", "a"}));
    dlg.MenuItem9->trigger();   // sorting off: the order kept before sorting
    QCOMPARE(dlg.Entries(), QStringList({"b", "c", "a"}));
}

void TestPickLists::rebuild_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("entries");
    // Five products with a category text and one without give two entries: blank and null ones are
    // dropped and 零食 is taken once. The result does not follow the row order, where 零食 comes
    // first.
    QTest::newRow("categories in use") << "LEI_BIE" << true << QStringList{"日用", "零食"};
    QTest::newRow("answered no") << "LEI_BIE" << false << QStringList{"饮料", "零食", "日用"};
    // This list is read again from its own column, with the blanks around both names removed.
    QTest::newRow("provinces as last saved") << "SHENG_FEN" << true << QStringList{"广东", "浙江"};
    QTest::newRow("shop names from sales") << "GONG_SI_MING_CHENG" << true << QStringList{"一号店"};
}

void TestPickLists::rebuild()
{
    QFETCH(QString, mode);
    QFETCH(bool, yes);
    QFETCH(QStringList, entries);
    int id = 0;
    for (const char* category : {"零食", "", "日用", "零食", "  "})
        exec("insert into SHANG_PIN_BIAO (ID, TIAO_MA, LEI_BIE) values (?,?,?)", {++id, QString::number(id), category});
    exec("insert into SHANG_PIN_BIAO (ID, TIAO_MA) values (99, 'x')");
    exec("insert into XIAO_SHOU_BIAO (ID, GONG_SI_MING_CHENG) values (1, '一号店')");
    exec("insert into XIAO_SHOU_BIAO (ID, GONG_SI_MING_CHENG) values (2, '一号店')");
    ScriptedDialogs dialogs;
    // With nothing queued the question counts as answered No, which the second data row relies on.
    if (yes) dialogs.answer(DialogAnswer::Yes);
    Tform_properties dlg;
    dlg.Edit_Mode->setText(mode);
    dlg.show();
    const QStringList restore = dlg.RestoreEntries();
    dlg.BitBtn_Get_Sales_ListClick();
    QCOMPARE(dialogs.questions(), QStringList{"确认获取所有记录 ？"});
    QCOMPARE(dlg.Entries(), entries);
    // Unlike adding, deleting and moving, a rebuild leaves the restore text alone, so it still
    // holds the list from before.
    QCOMPARE(dlg.RestoreEntries(), restore);
}

void TestPickLists::everyCloseSaves_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("save button") << "ok";
    QTest::newRow("End key") << "end";
    QTest::newRow("cancel button") << "cancel";
    QTest::newRow("Esc key") << "esc";
    QTest::newRow("title-bar close") << "close";
}

// Each way of closing, Cancel and Esc included, has to write the changed list. Moving row 2 up
// turns 饮料, 零食, 日用 into 饮料, 日用, 零食, which shows that the new order was stored.
void TestPickLists::everyCloseSaves()
{
    QFETCH(QString, how);
    ScriptedDialogs dialogs;
    Tform_properties dlg;
    dlg.Edit_Mode->setText("LEI_BIE");
    dlg.show();
    dlg.ListBox1->setCurrentRow(2);
    dlg.BitBtn_Move_UpClick();
    if (how == "ok") Window_Click(dlg.BitBtn_OK);
    else if (how == "end") Window_Key_Into(dlg.ListBox1, Qt::Key_End);
    else if (how == "cancel") Window_Click(dlg.BitBtn_Cancel);
    else if (how == "esc") Window_Key_Into(dlg.ListBox1, Qt::Key_Escape);
    else dlg.close();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(stored("LEI_BIE"), QString("饮料\r\n日用\r\n零食\r\n"));
    QCOMPARE(stored("DAN_WEI"), QString("瓶\r\n"));   // other lists untouched
    // Saving updates the existing row; a second row would make the count 2.
    QCOMPARE(Sql_Value(c(), "select count(*) from SHU_XING_BIAO").toInt(), 1);
}

void TestPickLists::saveCreatesTheRow()
{
    // Without any row the save has to insert one, where the other tests only need an update.
    exec("delete from SHU_XING_BIAO");
    ScriptedDialogs dialogs;
    Tform_properties dlg;
    dlg.Edit_Mode->setText("ZHI_WU");
    dlg.show();
    QVERIFY(dlg.Entries().isEmpty());
    dialogs.answerInput("店长");
    dlg.BitBtn_AddClick();
    // The entry just added is current, so this one is inserted after it and the order stays as
    // entered.
    dialogs.answerInput("收银员");
    dlg.BitBtn_AddClick();
    dlg.BitBtn_OKClick();
    QCOMPARE(Sql_Value(c(), "select count(*) from SHU_XING_BIAO").toInt(), 1);
    QCOMPARE(stored("ZHI_WU"), QString("店长\r\n收银员\r\n"));
    QCOMPARE(stored("LEI_BIE"), QString("<null>"));
    QCOMPARE(Read_Pick_List(c(), "ZHI_WU"), QStringList({"店长", "收银员"}));
}

void TestPickLists::openingProtocol()
{
    ScriptedDialogs dialogs;
    QString caption;
    // Show_Properties_Form returns only after the window has closed, so the steps are scheduled
    // beforehand and run in its event loop. The captured locals are still alive then.
    QTimer::singleShot(0, [&] {
        QVERIFY(form_properties);
        caption = form_properties->windowTitle();
        form_properties->ListBox1->setCurrentRow(0);
        dialogs.answer(DialogAnswer::Yes);
        Window_Click(form_properties->BitBtn_Delete);
        // Closes the window; without it the call below would not return.
        Window_Key_Into(form_properties->ListBox1, Qt::Key_Escape);
    });
    Show_Properties_Form("DAN_WEI");
    QVERIFY(!form_properties);
    QCOMPARE(caption, QString("单位管理"));
    QCOMPARE(Read_Pick_List(c(), "DAN_WEI"), QStringList{});   // the emptied list was saved
}

// Supplies main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestPickLists)
#include "test_pick_lists.moc"
