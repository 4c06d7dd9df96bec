/*
 * Checks that the search dialog and the filter dialog narrow the right list, using a real database
 * and TestListWindow in place of the program's list windows. A search gets column labels, a table
 * key and a text; the key leads through the registered table to a window name, and the registered
 * list target of that name supplies the query to change. The filter dialog gets a key in Edit1,
 * builds its entries when shown and filters as the current row changes. Results are read back with
 * ids() from the window's query. init refills the tables before each test, so the expected ids
 * refer to its rows.
 */
#include "core/dataset.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "widgets/unit_filter.h"
#include "widgets/unit_search.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QComboBox>
#include <QListWidget>
#include <QLineEdit>
#include <QLabel>
#include <QCheckBox>
#include <QRadioButton>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include "support/window_thread_watch.h"

#include <memory>

namespace {

// A small list window in the shape of the item and member windows: a list
// query, a show-all button that reloads the whole list, and (item window) a
// warehouse combo. It registers itself as a list target while it lives.
class TestListWindow : public QWidget {
public:
    // Builds the buttons and the optional combo, registers the window, then loads the list.
    // componentName must be the name the dialogs look for, since it serves both as the object name
    // and as the registration key.
    TestListWindow(const QString& componentName, const QString& table, bool warehouseCombo)
        : m_table(table)
    {
        setObjectName(componentName);
        Query = new TZQuery(&Shared_Connection(), this);
        SpeedButton_All = new QToolButton(this);
        SpeedButton_All->setObjectName("SpeedButton_All");
        connect(SpeedButton_All, &QToolButton::clicked, this, [this] { SpeedButton_AllClick(); });
        SpeedButton_Search = new QToolButton(this);
        SpeedButton_Search->setObjectName("SpeedButton_Search");
        SpeedButton_Search->move(40, 0);
        // Passes the query as it is, open or closed; opening a closed one is left to the search
        // dialog's caller function.
        connect(SpeedButton_Search, &QToolButton::clicked, this, [this] { Open_Search_Dialog(Query, m_table); });
        if (warehouseCombo) {
            ComboBox_CANG_KU1 = new QComboBox(this);
            ComboBox_CANG_KU1->setObjectName("ComboBox_CANG_KU1");
            // The first and the last entry both stand for no restriction in the warehouse test,
            // and O'Shop checks a name with a quote in it.
            ComboBox_CANG_KU1->addItems({"所有仓库", "总店", "分店", "O'Shop", ""});
        }
        // The target is assembled each time the function is called, so it holds the members as
        // they are at that moment. The combo stays null for a window built without one.
        Register_List_Target(componentName, [this] {
            ListTarget t;
            t.query = Query;
            t.warehouseCombo = ComboBox_CANG_KU1;
            t.showAllButton = SpeedButton_All;
            return t;
        });
        // The list has to be open when the constructor ends, because members() and items() set
        // labels on its fields right away.
        SpeedButton_AllClick();
    }
    // The registered function captures this window, so it is replaced by an empty one before the
    // window goes. The object name must not change in between, or the wrong entry would be
    // cleared.
    ~TestListWindow() override { Register_List_Target(objectName(), {}); }

    // The stand-in's own reload (a list window reads its list off the
    // window's thread): the test's own statements, also inside an event.
    void SpeedButton_AllClick()
    {
        // A named object, so that it lives to the end of the method and covers the Open below; a
        // temporary would end at once.
        const Test_Own_Statements own;
        ++reloads;
        // Taking the filter off and setting the plain statement again undoes both kinds of
        // narrowing, a filter and a search.
        Query->SetFiltered(false);
        Query->Close();
        // The fixed order lets the tests compare whole lists of ids.
        Query->SetSQL("Select * from " + m_table + " order by ID");
        Query->Open();
    }
    // The ids of the rows the list shows, in order.
    QList<int> ids() const
    {
        // Walks the query itself, so rows hidden by a filter are left out. The walk leaves the
        // cursor behind the last row.
        QList<int> out;
        for (Query->First(); !Query->Eof(); Query->Next()) out << Query->FieldByName("ID")->AsInteger();
        return out;
    }

    TZQuery* Query = nullptr;
    QToolButton* SpeedButton_All = nullptr;
    QToolButton* SpeedButton_Search = nullptr;   // the caller protocol of a list window's search button
    QComboBox* ComboBox_CANG_KU1 = nullptr;
    // Already 1 after construction, so tests compare with a value taken beforehand, not with zero.
    int reloads = 0;

private:
    QString m_table;
};

} // namespace

class TestSearchFilter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void searchFindsTextWithQuote();
    void searchText_data();
    void searchText();
    void searchRefusals_data();
    void searchRefusals();
    void searchUnknownKeyKeepsDialogOpen();
    void searchItemWarehouseFilter_data();
    void searchItemWarehouseFilter();
    void searchWithoutOpenWindowUsesSourceQuery();
    void searchTicks();
    void searchCallerProtocol();
    void searchButtonReadsAClosedListOffTheWindowsThread();
    void filterEntries_data();
    void filterEntries();
    void filterClicks();
    void filterCancelAndOk();
    void filterSupplierMode();
    void filterWithoutOpenWindow();

private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    Connection& c() { return Shared_Connection(); }
    void exec(const QString& sql, const QVariantList& p = {}) { Sql_Exec(c(), sql, p); }
    std::unique_ptr<TestListWindow> members();
    std::unique_ptr<TestListWindow> items();
};

void TestSearchFilter::initTestCase()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY(m_folder->openShared());
    Upgrade_Schema(c());
    // The tables of these windows, as the program's table of module windows
    // registers them (a layer above this one).
    Register_Search_Table("HUI_YUAN_BIAO", "form_members");
    // The window made by items() is named Form_Items, in other letter case; the item search below
    // expects it to be found all the same.
    Register_Search_Table("SHANG_PIN_BIAO", "form_items");
    // No test here creates a window of this name, which gives the case of a search without a list
    // window.
    Register_Search_Table("SHUI_LV_BIAO", "form_taxes");
}

void TestSearchFilter::init()
{
    exec("delete from HUI_YUAN_BIAO");
    exec("delete from SHANG_PIN_BIAO");
    exec("delete from SHU_XING_BIAO");
    // The values overlap on purpose: "brien" stands in one name and in another member's phone, and
    // 12 is contained in the points 12 and 120. The fourth member has empty texts.
    const QList<QVariantList> people = {
        {1, "K001", "O'Brien", "男", "金卡", 12, "13900000001"},
        {2, "K002", "Smith", "女", "银卡", 0, "13900000002"},
        {3, "K003", "张三", "男", "It's", 5, "brien@x"},
        {4, "K004", "李四", "", "", 120, ""},
    };
    for (const QVariantList& p : people)
        exec("insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, XING_BIE, LEI_XING, JI_FEN, DIAN_HUA) "
             "values (?,?,?,?,?,?,?)", p);
    // Covers the awkward values: a quote in name, category and warehouse, an empty category, a
    // supplier of blanks only and a missing supplier.
    const QList<QVariantList> goods = {
        {1, "6901", "可乐", "饮料", "总店", "甲公司"},
        {2, "6902", "雪碧", "饮料", "分店", "乙公司"},
        {3, "6903", "薯片", "零食", "总店", "  "},
        {4, "6904", "It's 饼干", "It's", "O'Shop", "甲公司"},
        {5, "6905", "白糖", "", "分店", QVariant()},
    };
    for (const QVariantList& g : goods)
        exec("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LEI_BIE, CANG_KU, GONG_YING_SHANG) "
             "values (?,?,?,?,?,?)", g);
}

// Opens the member list and labels its fields. The search dialog is given labels, not column
// names, so a search on 卡号 depends on the label set here.
std::unique_ptr<TestListWindow> TestSearchFilter::members()
{
    auto w = std::make_unique<TestListWindow>("form_members", "HUI_YUAN_BIAO", false);
    w->Query->FieldByName("KA_HAO")->SetDisplayLabel("卡号");
    w->Query->FieldByName("XING_MING")->SetDisplayLabel("姓名");
    w->Query->FieldByName("DIAN_HUA")->SetDisplayLabel("电话");
    w->Query->FieldByName("JI_FEN")->SetDisplayLabel("积分");
    return w;
}

// As members(), but with the warehouse combo. The window deregisters itself when the returned
// pointer goes, so the caller must hold it while a dialog is in use.
std::unique_ptr<TestListWindow> TestSearchFilter::items()
{
    auto w = std::make_unique<TestListWindow>("Form_Items", "SHANG_PIN_BIAO", true);
    w->Query->FieldByName("TIAO_MA")->SetDisplayLabel("条码");
    w->Query->FieldByName("PIN_MING")->SetDisplayLabel("品名");
    return w;
}

void TestSearchFilter::searchFindsTextWithQuote()
{
    ScriptedDialogs dialogs;
    auto w = members();
    // The first text must find the one member whose name holds a quote. The second must find
    // nobody: were its quote to end the text in the statement, 1=1 would hold for all four rows.
    for (const QString& text : {QString("O'Brien"), QString("' or 1=1 --")}) {
        Tform_search dlg;
        dlg.AddColumn("卡号");
        dlg.AddColumn("姓名");
        dlg.ComboBox1->setEditText("HUI_YUAN_BIAO");
        dlg.Edit1->setText(text);
        dlg.BitBtn_OKClick();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(w->ids(), text.startsWith("O") ? QList<int>{1} : QList<int>{});
    }
    // Finding nothing is no error; neither search may show a message.
    QVERIFY(dialogs.texts().isEmpty());
}

void TestSearchFilter::searchText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ticked");   // labels ticked (others offered unticked)
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QList<int>>("ids");
    const QStringList all{"卡号", "姓名", "电话", "积分"};
    QTest::newRow("letter case ignored") << "BRIEN" << QStringList{"姓名"} << false << QList<int>{1};
    // One ticked column is enough for a hit: member 1 by name, member 3 by the phone column.
    QTest::newRow("any ticked column") << "brien" << QStringList{"姓名", "电话"} << false << QList<int>{1, 3};
    QTest::newRow("unticked column not searched") << "brien" << QStringList{"电话"} << false << QList<int>{3};
    QTest::newRow("blanks trimmed") << "  Smith  " << all << false << QList<int>{2};
    // All four card numbers contain K00, so only the order of the result is tested here and in the
    // next row.
    QTest::newRow("descending on the first field") << "K00" << all << true << QList<int>{4, 3, 2, 1};
    QTest::newRow("ascending") << "K00" << all << false << QList<int>{1, 2, 3, 4};
    // Numbers are searched as text: 12 is contained in 12 and in 120, so members 1 and 4 match.
    QTest::newRow("number column") << "12" << QStringList{"积分"} << false << QList<int>{1, 4};
    // As a wildcard the sign would match every row; as a plain character it occurs in none.
    QTest::newRow("wildcards are plain characters") << "%" << all << false << QList<int>{};
    QTest::newRow("chinese in all columns") << "张" << all << false << QList<int>{3};
    // Text that cannot be a number must simply find nothing in a number column, without a message.
    QTest::newRow("chinese in a number column") << "张" << QStringList{"积分"} << false << QList<int>{};
}

void TestSearchFilter::searchText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, ticked);
    QFETCH(bool, descending);
    QFETCH(QList<int>, ids);
    ScriptedDialogs dialogs;
    auto w = members();
    Tform_search dlg;
    // All four labels are offered in every row; the second argument decides which ones are ticked.
    for (const QString& label : QStringList{"卡号", "姓名", "电话", "积分"}) dlg.AddColumn(label, ticked.contains(label));
    dlg.ComboBox1->setEditText("HUI_YUAN_BIAO");
    dlg.Edit1->setText(text);
    (descending ? dlg.RadioButton_Desc : dlg.RadioButton_Asc)->setChecked(true);
    dlg.BitBtn_OKClick();
    QVERIFY(dialogs.texts().isEmpty());
    QCOMPARE(w->ids(), ids);
}

void TestSearchFilter::searchRefusals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("message");
    QTest::newRow("no text") << "" << true << "请输入要查询的文字。";
    QTest::newRow("blanks only") << "   " << true << "请输入要查询的文字。";
    QTest::newRow("no column ticked") << "K001" << false << "请选择要查询的列。";
}

void TestSearchFilter::searchRefusals()
{
    QFETCH(QString, text);
    QFETCH(bool, tick);
    QFETCH(QString, message);
    ScriptedDialogs dialogs;
    auto w = members();
    // Kept to prove that a refusal happens before the list's statement is touched.
    const QString sql = w->Query->SQL();
    Tform_search dlg;
    dlg.AddColumn("卡号", tick);
    dlg.ComboBox1->setEditText("HUI_YUAN_BIAO");
    dlg.Edit1->setText(text);
    dlg.BitBtn_OKClick();
    QCOMPARE(dialogs.messages(), QStringList{message});
    // A dialog's result is Rejected until it is accepted, so this shows that OK did not accept it.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(w->Query->SQL(), sql);
    QCOMPARE(w->ids(), QList<int>({1, 2, 3, 4}));
}

void TestSearchFilter::searchUnknownKeyKeepsDialogOpen()
{
    ScriptedDialogs dialogs;
    auto w = members();
    const QString sql = w->Query->SQL();
    Tform_search dlg;
    dlg.AddColumn("卡号");
    dlg.Edit1->setText("K001");
    dlg.ComboBox1->setEditText("hui_yuan_biao"); // the key is compared exactly
    // Shown for real here, because the check after OK is whether the window is still on the
    // screen.
    dlg.show();
    dlg.BitBtn_OKClick();
    QVERIFY(dlg.isVisible());
    QCOMPARE(w->Query->SQL(), sql);
    QVERIFY(dialogs.texts().isEmpty());
}

void TestSearchFilter::searchItemWarehouseFilter_data()
{
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<bool>("comboShown");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("all warehouses") << "所有仓库" << true << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("one warehouse") << "分店" << true << QList<int>{2, 5};
    QTest::newRow("warehouse with a quote") << "O'Shop" << true << QList<int>{4};
    QTest::newRow("blank") << "" << true << QList<int>{1, 2, 3, 4, 5};
    // A combo that is hidden must not restrict the list, even though it still holds 分店.
    QTest::newRow("hidden combo") << "分店" << false << QList<int>{1, 2, 3, 4, 5};
}

void TestSearchFilter::searchItemWarehouseFilter()
{
    QFETCH(QString, warehouse);
    QFETCH(bool, comboShown);
    QFETCH(QList<int>, ids);
    auto w = items();
    // A child widget is visible only when its window is, so the window is shown first and
    // comboShown alone decides below.
    w->show();
    // An earlier filter of the list does not survive the search.
    w->Query->SetFilter("CANG_KU ='总店'");
    // This filter lets only products 1 and 3 through. Were it still on after the search, 分店 would
    // give no rows instead of 2 and 5.
    w->Query->SetFiltered(true);
    w->ComboBox_CANG_KU1->setCurrentText(warehouse);
    w->ComboBox_CANG_KU1->setVisible(comboShown);
    Tform_search dlg;
    dlg.AddColumn("条码");
    dlg.AddColumn("品名");
    dlg.ComboBox1->setEditText("SHANG_PIN_BIAO");
    // Every barcode from 6901 to 6905 contains this text, so the warehouse alone decides which
    // rows remain.
    dlg.Edit1->setText("690");
    dlg.BitBtn_OKClick();
    QCOMPARE(w->ids(), ids);
}

void TestSearchFilter::searchWithoutOpenWindowUsesSourceQuery()
{
    // The settings window's tax table opens the dialog on its own tax query
    // while the tax window is closed.
    exec("delete from SHUI_LV_BIAO");
    exec("insert into SHUI_LV_BIAO (ID, MING_CHENG) values (1, '增值税')");
    exec("insert into SHUI_LV_BIAO (ID, MING_CHENG) values (2, '消费税')");
    TZQuery taxes;
    taxes.SetSQL("select * from SHUI_LV_BIAO");
    taxes.Open();
    {
        Tform_search dlg;
        // The tax query has no display labels set, so the column goes by its field name.
        dlg.AddColumn("MING_CHENG");
        dlg.ComboBox1->setEditText("SHUI_LV_BIAO");
        dlg.Edit1->setText("消费");
        // The fallback for a key whose window is not open: the search is run on this query itself,
        // which then holds one row instead of two.
        dlg.SourceQuery = &taxes;
        dlg.BitBtn_OKClick();
        QCOMPARE(taxes.RecordCount(), 1);
        QCOMPARE(taxes.FieldByName("ID")->AsInteger(), 2);
    }
    {
        // No window and no source query: nothing is touched.
        Tform_search dlg;
        dlg.AddColumn("MING_CHENG");
        dlg.ComboBox1->setEditText("SHUI_LV_BIAO");
        dlg.Edit1->setText("增值");
        dlg.BitBtn_OKClick();
        // With neither target the dialog is not accepted, and the tax query keeps the single row
        // from the first search.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(taxes.RecordCount(), 1);
    }
}

void TestSearchFilter::searchTicks()
{
    ScriptedDialogs dialogs;
    auto w = members();
    Tform_search dlg;
    dlg.AddColumn("卡号");
    dlg.AddColumn("姓名");
    dlg.ComboBox1->setEditText("HUI_YUAN_BIAO");
    dlg.Edit1->setText("K001");
    dlg.show();
    // Unticks the columns but leaves the select-all box on; the first double-click below depends
    // on that difference.
    dlg.MenuItem_Cancel_All->trigger();
    QVERIFY(!dlg.IsTicked(0) && !dlg.IsTicked(1));
    // Return in the text field acts like OK. With no column ticked it is refused and the dialog
    // stays open for another try.
    Window_Key_Into(dlg.Edit1, Qt::Key_Return);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dialogs.messages(), QStringList{"请选择要查询的列。"});
    dlg.FormDblClick(); // flips the select-all box (ticked) to unticked: all unticked
    QVERIFY(!dlg.CheckBox_Select_All->isChecked());
    // The second flip turns the box on, and the columns follow it.
    dlg.FormDblClick();
    QVERIFY(dlg.CheckBox_Select_All->isChecked());
    QVERIFY(dlg.IsTicked(0) && dlg.IsTicked(1));
    // Clicking the box itself has the same effect on the columns as the double-click.
    Window_Click(dlg.CheckBox_Select_All);
    QVERIFY(!dlg.IsTicked(0) && !dlg.IsTicked(1));
    dlg.MenuItem_Select_All->trigger();
    QVERIFY(dlg.IsTicked(0) && dlg.IsTicked(1));
}

void TestSearchFilter::searchCallerProtocol()
{
    ScriptedDialogs dialogs;
    auto w = members();
    // Hides everything, then shows four fields again, so the offered columns depend on visibility.
    // The points field has a label but stays hidden and must not be offered.
    for (int i = 0; i < w->Query->FieldCount(); ++i) w->Query->Fields(i)->SetVisible(false);
    for (const char* f : {"ID", "KA_HAO", "XING_MING", "DIAN_HUA"}) w->Query->FieldByName(f)->SetVisible(true);
    // The dialog has to be opened from a closed query too; the labels and visibility set on its
    // fields must survive that.
    w->Query->Close();
    QStringList offered;
    bool ascending = false;
    QString key;
    // Open_Search_Dialog returns only when the dialog is closed. The checks and key strokes are
    // therefore scheduled first and run while it is open, and their findings are kept in locals
    // for comparison afterwards.
    QTimer::singleShot(0, [&] {
        QVERIFY(form_search);
        for (int i = 0; i < form_search->CheckListBox1->count(); ++i) {
            offered << form_search->CheckListBox1->item(i)->text();
            QVERIFY(form_search->IsTicked(i));
        }
        ascending = form_search->RadioButton_Asc->isChecked();
        key = form_search->ComboBox1->currentText();
        Window_Type_Into(form_search->Edit1, "smith");
        Window_Key_Into(form_search->Edit1, Qt::Key_Return);
    });
    Open_Search_Dialog(w->Query, "HUI_YUAN_BIAO");
    // The global pointer is cleared once the dialog is gone.
    QVERIFY(!form_search);
    // ID is visible as well, yet it is not among the offered columns.
    QCOMPARE(offered, QStringList({"卡号", "姓名", "电话"}));
    QVERIFY(ascending);
    QCOMPARE(key, QString("HUI_YUAN_BIAO"));
    QCOMPARE(w->ids(), QList<int>{2});

    // Esc leaves the list as it was.
    QTimer::singleShot(0, [&] {
        // K00 would match all four members, so a list still showing only member 2 proves that Esc
        // ran no search.
        Window_Type_Into(form_search->Edit1, "K00");
        Window_Key_Into(form_search->Edit1, Qt::Key_Escape);
    });
    Open_Search_Dialog(w->Query, "HUI_YUAN_BIAO");
    QCOMPARE(w->ids(), QList<int>{2});
    QVERIFY(dialogs.texts().isEmpty());
}

// The search button of a list that is not open: the list is read off the
// window's thread (the watch fails a statement sent on it) before the
// dialog offers its columns, then searched.
void TestSearchFilter::searchButtonReadsAClosedListOffTheWindowsThread()
{
    ScriptedDialogs dialogs;
    auto w = members();
    for (int i = 0; i < w->Query->FieldCount(); ++i) w->Query->Fields(i)->SetVisible(false);
    for (const char* f : {"KA_HAO", "XING_MING"}) w->Query->FieldByName(f)->SetVisible(true);
    // Closed so that the button has to read the list first; an open one would not exercise that
    // step.
    w->Query->Close();
    w->show();
    // Waits until the window is really on the screen before it is clicked.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QStringList offered;
    // Scheduled before the click, because the click does not come back until the dialog has been
    // closed by the Return below.
    QTimer::singleShot(0, [&] {
        QVERIFY(form_search);
        for (int i = 0; i < form_search->CheckListBox1->count(); ++i) offered << form_search->CheckListBox1->item(i)->text();
        Window_Type_Into(form_search->Edit1, "brien");
        Window_Key_Into(form_search->Edit1, Qt::Key_Return);
    });
    Window_Click(w->SpeedButton_Search);
    QVERIFY(!form_search);
    QCOMPARE(offered, QStringList({"卡号", "姓名"}));
    QCOMPARE(w->ids(), QList<int>{1});   // O'Brien; K003's "brien@x" stands in the phone column, not offered
    QVERIFY(dialogs.texts().isEmpty());
}

void TestSearchFilter::filterEntries_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QStringList>("entries");
    // The entries are a line for everything, the stored list in its own order, and an empty line
    // for rows without a value.
    QTest::newRow("categories") << "leibie" << "按类别浏览" << "点击选择要浏览的类别："
                                << QStringList{"所有类别", "饮料", "零食", "It's", ""};
    // Blanks around the key are ignored, whereas letter case is not, as the last row shows.
    QTest::newRow("units, key with blanks") << " danwei " << "按单位浏览" << "点击选择要浏览的单位："
                                            << QStringList{"所有单位", "瓶", ""};
    // An unset list still gives the first and the last line.
    QTest::newRow("guige, empty list") << "guige" << "按规格浏览" << "点击选择要浏览的规格："
                                                << QStringList{"所有规格", ""};
    QTest::newRow("member levels") << "leixing" << "按级别浏览" << "点击选择要级别的类型："
                                   << QStringList{"所有级别", "金卡", "银卡", ""};
    QTest::newRow("sexes") << "xingbie" << "按性别浏览" << "点击选择要浏览的性别："
                           << QStringList{"所有性别", "男", "女", ""};
    // A key that is not known leaves the general caption, no prompt and no entries at all, not
    // even the line for everything.
    QTest::newRow("unknown key") << "LEIBIE" << "数据过滤" << "" << QStringList{};
}

void TestSearchFilter::filterEntries()
{
    QFETCH(QString, key);
    QFETCH(QString, caption);
    QFETCH(QString, prompt);
    QFETCH(QStringList, entries);
    // The lists use different separators on purpose: pairs of carriage return and line feed, line
    // feeds alone, and one entry with no break at the end. All must split into the same clean
    // entries.
    exec("insert into SHU_XING_BIAO (LEI_BIE, DAN_WEI, LEI_XING, XING_BIE) values (?,?,?,?)",
         {"饮料\r\n零食\r\nIt's\r\n", "瓶", "金卡\n银卡\n", "男\r\n女\r\n"});
    Tform_filter dlg;
    // The key has to be in place before the dialog is shown, since the caption and entries are
    // built from it at that point.
    dlg.Edit1->setText(key);
    dlg.show();
    QCOMPARE(dlg.windowTitle(), caption);
    QCOMPARE(dlg.Label1->text(), prompt);
    QStringList got;
    for (int i = 0; i < dlg.ListBox1->count(); ++i) got << dlg.ListBox1->item(i)->text();
    QCOMPARE(got, entries);
}

void TestSearchFilter::filterClicks()
{
    exec("insert into SHU_XING_BIAO (LEI_BIE) values (?)", {"饮料\r\n零食\r\nIt's\r\n"});
    auto w = items();
    Tform_filter dlg;
    dlg.Edit1->setText("leibie");
    dlg.show();
    // Taken after the dialog is shown, so that only reloads caused by choosing entries are
    // counted.
    const int reloads = w->reloads;
    // Changing the current row is enough to filter the list; no button is pressed.
    dlg.ListBox1->setCurrentRow(1);   // 饮料
    QCOMPARE(w->ids(), QList<int>({1, 2}));
    dlg.ListBox1->setCurrentRow(2);   // 零食: only the last value's filter stays
    QCOMPARE(w->ids(), QList<int>{3});
    dlg.ListBox1->setCurrentRow(3);   // It's
    QCOMPARE(w->ids(), QList<int>{4});
    dlg.ListBox1->setCurrentRow(4);   // the empty entry: rows with an empty category
    QCOMPARE(w->ids(), QList<int>{5});
    // Each of the four choices reloads the whole list once before filtering. Filters therefore
    // replace one another, where adding them up would leave no rows after the second choice.
    QCOMPARE(w->reloads, reloads + 4);
    dlg.ListBox1->setCurrentRow(0);   // all
    // The line for everything switches the filter off and does not merely set one that matches all
    // rows.
    QVERIFY(!w->Query->Filtered());
    QCOMPARE(w->ids(), QList<int>({1, 2, 3, 4, 5}));
}

void TestSearchFilter::filterCancelAndOk()
{
    exec("insert into SHU_XING_BIAO (LEI_XING) values (?)", {"金卡\r\n银卡\r\n"});
    auto w = members();
    {
        Tform_filter dlg;
        dlg.Edit1->setText("leixing");
        dlg.show();
        // Row 0 is the line for everything, so row 2 is 银卡, the level of member 2 only.
        dlg.ListBox1->setCurrentRow(2);
        QCOMPARE(w->ids(), QList<int>{2});
        Window_Key_Into(dlg.ListBox1, Qt::Key_Return);   // closes, the filter stays
        QVERIFY(!dlg.isVisible());
        QCOMPARE(w->ids(), QList<int>{2});
    }
    {
        Tform_filter dlg;
        dlg.Edit1->setText("leixing");
        dlg.show();
        // A new dialog starts from the list the first one left filtered. Choosing 金卡 must show
        // member 1, who was hidden by that filter.
        dlg.ListBox1->setCurrentRow(1);
        QCOMPARE(w->ids(), QList<int>{1});
        Window_Key_Into(dlg.ListBox1, Qt::Key_Escape);   // shows everything and closes
        QVERIFY(!dlg.isVisible());
        // Esc goes back to the line for everything, which is what brings all four members back.
        QCOMPARE(dlg.ListBox1->currentRow(), 0);
        QCOMPARE(w->ids(), QList<int>({1, 2, 3, 4}));
    }
}

void TestSearchFilter::filterSupplierMode()
{
    // No stored list is inserted here, so the supplier names can only come from the products
    // themselves.
    auto w = items();
    Tform_filter dlg;
    dlg.Edit1->setText("gongyingshang");
    dlg.show();
    QStringList got;
    for (int i = 0; i < dlg.ListBox1->count(); ++i) got << dlg.ListBox1->item(i)->text();
    // Blank and missing supplier names are left out; each name once.
    QCOMPARE(got.size(), 4);
    // The four entries are the line for everything, the two different suppliers and the empty
    // line.
    QCOMPARE(got.first(), QString("所有供应商"));
    QCOMPARE(got.last(), QString());
    // Compared as a set, because the order of the two names is not part of the rule; the row to
    // select is looked up for the same reason.
    QCOMPARE(QSet<QString>(got.begin() + 1, got.begin() + 3), QSet<QString>({"甲公司", "乙公司"}));
    const int jia = got.indexOf("甲公司");
    dlg.ListBox1->setCurrentRow(jia);
    // Products 1 and 4 share this supplier, although its name is offered once.
    QCOMPARE(w->ids(), QList<int>({1, 4}));
}

// No list window exists in this test, so no target is registered. Choosing an entry must do
// nothing, and Esc, which otherwise shows the whole list again, must still close the dialog.
void TestSearchFilter::filterWithoutOpenWindow()
{
    exec("insert into SHU_XING_BIAO (LEI_BIE) values (?)", {"饮料\r\n"});
    Tform_filter dlg;
    dlg.Edit1->setText("leibie");
    dlg.show();
    dlg.ListBox1->setCurrentRow(1);   // no item window: nothing happens
    Window_Key_Into(dlg.ListBox1, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
}

// Gives this file its own main, so it builds into a test program separate from the pick-list
// tests.
QTEST_MAIN(TestSearchFilter)
#include "test_search_filter.moc"
