// Every editor's text boxes against the columns they are written to: a text
// one character longer than its column (in Chinese, so longer in bytes as
// well) is refused with one message naming the box's caption and the
// column's length, nothing is written and every box keeps its text. One
// table per window family: its boxes, their captions and the lengths of the
// delivered columns; each family also checks that its editor shows no text
// box the table leaves out (a new box must be added here or to the list of
// boxes that hold numbers, dates or nothing stored).
#include "shell/employee_window_fixture.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include "core/ini_file.h"
#include "core/program_paths.h"

#include "catalogue/unit_gift_cards.h"
#include "catalogue/unit_items.h"
#include "catalogue/unit_promo_codes.h"
#include "catalogue/unit_add_tax.h"
#include "catalogue/unit_taxes.h"
#include "checkout/unit_shipping_information.h"
#include "devices/unit_setups.h"
#include "inventory/unit_stock_change.h"
#include "inventory/unit_stock_taking.h"
#include "inventory/unit_stock_trans.h"
#include "inventory/unit_warehouse.h"
#include "members/unit_add_member.h"
#include "members/unit_members.h"
#include "members/unit_point_change.h"
#include "members/unit_rule.h"
#include "picker/unit_zero.h"
#include "purchasing/unit_orders.h"
#include "purchasing/unit_suppliers.h"
#include "sales/unit_sales.h"
#include "reports/unit_account.h"
#include "reports/unit_income_expense.h"
#include "shell/unit_employees.h"
#include "shell/unit_modify_password.h"
#include "widgets/text_limits.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// A row is addressed by box, the object name under which refused finds the widget. The caption is
// UTF-8 text that must match the message word for word, and limit counts characters, not bytes.
struct Box_Row {
    const char* box;
    const char* caption;
    int limit;
};

// Builds the whole expected message, so a change of wording in the editors has to be made here as
// well. Too_Long("条码", 100, 101) puts the caption in the quotes, 100 as the limit and 101 as the
// present length.
QString Too_Long(const QString& caption, int limit, int length)
{
    return QStringLiteral("“%1”最多只能输入 %2 个字符（现在是 %3 个），没有保存。请改短后再保存。")
        .arg(caption)
        .arg(limit)
        .arg(length);
}

// Adds the three columns that refused fetches, then one row per box with the box name as its tag.
// The columns are added here, so a data function calls this once and appends further rows with
// newRow, as stockSheets_data does. Box names are plain ASCII; captions are Chinese and have to be
// decoded as UTF-8.
void Add_Rows(std::initializer_list<Box_Row> rows)
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("limit");
    for (const Box_Row& r : rows) QTest::newRow(r.box) << QString::fromLatin1(r.box) << QString::fromUtf8(r.caption) << r.limit;
}

// Sets the text in one go instead of key by key. QLineEdit cuts a set text to its maxLength, so a
// box given such a limit would hold less than the test meant and refused would fail on it.
void Set_Text(QWidget* box, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(box)) e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(box)) c->setEditText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(box)) p->setPlainText(text);
}

// The boxes of the page a user can type text into.
QStringList Text_Boxes(QWidget* page)
{
    QStringList names;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // Leaves out boxes hidden within the window, such as those on a tab page that is not the
        // current one. A page that is itself hidden yields an empty list, so the editor has to be
        // opened before its boxes are collected.
        if (!w->isVisibleTo(page->window())) continue;
        bool typed = false;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // The line edit inside a combo box or a date box is theirs.
            const QWidget* p = e->parentWidget();
            // An editable combo box is entered once, under its own name, by the branch below. The
            // inner edit of a spin or date box is dropped altogether, because such a box does not
            // store free text.
            typed = !e->isReadOnly() && !qobject_cast<const QComboBox*>(p) && !qobject_cast<const QAbstractSpinBox*>(p);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            typed = c->isEditable();
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            typed = !p->isReadOnly();
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            typed = !t->isReadOnly();
        }
        if (typed) names << w->objectName();
    }
    return names;
}

} // namespace

// A typical family test opens its editor, fills in what a save needs, names its boxes in m_listed,
// compares them with the page through everyBoxListed and ends in refused, which puts the over-long
// text into the box of the current data row. init and cleanup run around every row, so each row
// gets a new window even where the database is kept.
class TestEditorTextLimits : public QObject {
    Q_OBJECT
private:
    // Owns the database and the scripted dialogs. Windows are deleted before it is reset, so none
    // of them outlives the database it was opened on.
    std::unique_ptr<EmployeeDatabaseFixture> db;
    // The window last passed to open, deleted by cleanup. It holds one window only: a test that
    // opens a second one either deletes the first itself, as warehouses does, or keeps the second
    // in m_windows.
    QWidget* window = nullptr;
    // Further windows opened beside the one in window; cleanup deletes them too, also when a check
    // has ended the test early.
    QList<QWidget*> m_windows;

    ScriptedDialogs& dialogs() { return *db->dialogs; }
    // The table name is pasted into the statement, so pass only a literal name.
    int rows(const QString& table) { return db->value("select count(*) from " + table).toInt(); }

    // The pointer is stored before the window is shown, so cleanup deletes it whatever happens
    // next. A window that does not become active gives only a warning, because QVERIFY leaves its
    // function without a value and this one has to return w.
    template <class W> W* open(W* w)
    {
        window = w;
        w->resize(1200, 760);
        if (!Show_Active(w)) qWarning("window not active");
        return w;
    }

    // The box of the row gets limit + 1 Chinese characters; save is run:
    // one message naming the caption and the limit, the table's rows as
    // before, the box's text kept.
    void refused(QWidget* root, const std::function<void()>& save, const QString& table)
    {
        // The values come from the data row of the running test function, so a caller without the
        // columns box, caption and limit cannot use this helper. A failed check returns from
        // refused only; the checks after the call in the test still run.
        QFETCH(QString, box);
        QFETCH(QString, caption);
        QFETCH(int, limit);
        // Searched below root rather than in the whole window, so a box of the same name on
        // another page is not taken by mistake.
        QWidget* target = root->findChild<QWidget*>(box);
        QVERIFY2(target, qPrintable(box));
        // For a limit of 100 this is 101 times the same character. It takes one QString unit, so
        // the length of the string equals the number of characters named in the message.
        const QString text = QString(QStringLiteral("字")).repeated(limit + 1);
        // Replaces whatever the test typed into this box. The other boxes keep their valid values,
        // so the long text is the only reason left for the save to be refused.
        Set_Text(target, text);
        const int before = rows(table);
        // Cleared as the last step before the save, so that messages raised while the editor was
        // being filled are not counted.
        dialogs().clear();
        save();
        // The comparison with a list of one fails both when no message comes and when a second one
        // follows.
        QCOMPARE(dialogs().messages(), QStringList{Too_Long(caption, limit, limit + 1)});
        QCOMPARE(rows(table), before);
        QCOMPARE(Text_Box_Text(target), text);
    }

    // Every text box of the page is in the table or among the others.
    void everyBoxListed(QWidget* page, const QStringList& others)
    {
        const QStringList& listed = others;
        // Checks in one direction only: a shown box that neither list names is reported. A listed
        // box that does not exist is caught by refused, which looks it up. m_listed has to be set
        // before the call.
        const QStringList shown = Text_Boxes(page);
        QStringList missing;
        for (const QString& name : shown)
            if (!listed.contains(name) && !m_listed.contains(name)) missing << name;
        QVERIFY2(missing.isEmpty(), qPrintable("text boxes not tested: " + missing.join(", ")));
    }
    // The boxes covered by the running test's table. The test object lives through all rows and
    // functions, so each test that calls everyBoxListed sets this anew first.
    QStringList m_listed;

    void listRows(std::initializer_list<Box_Row> rows)
    {
        m_listed.clear();
        for (const Box_Row& r : rows) m_listed << QString::fromLatin1(r.box);
    }

    // The families whose rows only read (each row's save is refused) share
    // one database among their rows; the others get one per row.
    QString m_family;
    static bool Rows_Only_Read(const QString& family)
    {
        // These are names of test functions, as QTest::currentTestFunction returns them. A family
        // left out merely gets a new database per row, which is slower but correct; one that
        // inserts its own records, like stockSheets with item 1, has to stay out, or its second
        // row would insert them again.
        static const QStringList families = {"items",  "members", "addMemberDialog", "suppliers", "employees",
                                             "taxes",  "codes",   "incomeExpense",   "accounts"};
        return families.contains(family);
    }

private slots:
    // Runs before every data row. The first row of items creates a database and the other six
    // reuse it; the first row of members sees another family name and starts a new one.
    void init()
    {
        const QString family = QString::fromLatin1(QTest::currentTestFunction());
        if (!db || family != m_family || !Rows_Only_Read(family)) {
            // Reset first, because make_unique would otherwise build the new fixture while the old
            // one is still alive and destroy the old one only afterwards.
            db.reset();
            m_family = family;
            db = std::make_unique<EmployeeDatabaseFixture>();
            QVERIFY(db->start());
        } else {
            // The shared database goes on with fresh dialogs, so no answer or message of the
            // previous row is left. The old object is destroyed before the new one is made, so its
            // destructor cannot run after the new constructor.
            db->dialogs.reset();
            db->dialogs = std::make_unique<ScriptedDialogs>();
        }
        Change_Session().Employee_Code = QStringLiteral("admin");
    }
    // Takes things down in the reverse order of their making: the windows, then those that were
    // closed and still wait for deletion, and the database last.
    void cleanup()
    {
        delete window;
        window = nullptr;
        // The till test points this global at its window, which has just been deleted.
        form_sales = nullptr;
        qDeleteAll(m_windows);
        m_windows.clear();
        Flush_Closed_Windows();
        // A failed row may have left anything behind: the next row starts afresh.
        if (!Rows_Only_Read(m_family) || QTest::currentTestFailed()) db.reset();
    }
    // cleanup leaves the database of a sharing family in place for the next row. When the run ends
    // with such a family, for instance when only items is run, it is dropped here.
    void cleanupTestCase() { db.reset(); }

    void items_data();
    void items();
    void members_data();
    void members();
    void addMemberDialog_data();
    void addMemberDialog();
    void suppliers_data();
    void suppliers();
    void employees_data();
    void employees();
    void taxes_data();
    void taxes();
    void codes_data();
    void codes();
    void incomeExpense_data();
    void incomeExpense();
    void accounts_data();
    void accounts();
    void warehouses();
    void stockSheets_data();
    void stockSheets();
    void writeOffs_data();
    void writeOffs();
    void purchaseOrders_data();
    void purchaseOrders();
    void settings_data();
    void settings();
    void smallerEditors_data();
    void smallerEditors();
    void fittingTextsSave();
};

// --- items ---------------------------------------------------------------------------------

namespace {
// Used by both items_data and items, so the tested rows and the list of known boxes cannot drift
// apart. The list may be passed by value, since its copies refer to the same array, which lives as
// long as this namespace-scope object.
const std::initializer_list<Box_Row> Item_Boxes = {
    {"Edit_Tiao_Ma", "条码", 100},          {"Edit_Pin_Ming", "品名", 255},           {"Edit_HUO_HAO", "货号", 100},
    {"ComboBox_Dan_Wei", "单位/颜色", 255}, {"Combobox_Gui_Ge", "规格/尺码", 255},   {"ComboBox_Lei_Bie", "类别", 255},
    {"ComboBox_Gong_Ying_Shang", "供应商", 255}};
}

void TestEditorTextLimits::items_data() { Add_Rows(Item_Boxes); }

void TestEditorTextLimits::items()
{
    auto* w = open(new TForm_Items);
    // The searches started by opening the window are finished before the first click.
    QVERIFY(Wait_For_Searches());
    Window_Click(w->SpeedButton_Add);
    w->Edit_Tiao_Ma->setText("T1");
    w->Edit_Pin_Ming->setText("名");
    listRows(Item_Boxes);
    // The boxes named here hold numbers or a date. A new box that stores text belongs in
    // Item_Boxes with its length instead, or its column goes untested.
    everyBoxListed(w->TabSheet_Add, {"Edit_Shu_Liang", "Edit_Jin_Jia", "Edit_Ling_Shou_Jia", "Edit_Hui_Yuan_Jia",
                                     "Edit_Pi_Fa_Jia", "Edit_Ku_Cun_Xia_Xian", "Edit_Ti_Cheng", "Edit_Ji_Fen",
                                     "DateEdit_YOU_XIAO_QI"});
    refused(w->TabSheet_Add, [w] { Window_Click(w->BitBtn_Save); }, "SHANG_PIN_BIAO");
}

// --- members -------------------------------------------------------------------------------

namespace {
// Shared by the members window and the add dialog: both give these boxes the same names and
// captions, and both tests count the rows of HUI_YUAN_BIAO.
const std::initializer_list<Box_Row> Member_Editor_Boxes = {
    {"Edit_KA_HAO", "卡号", 100},    {"Edit_MI_MA", "密码", 100},      {"Edit_XING_MING", "姓名", 255},
    {"ComboBox_XING_BIE", "性别", 255}, {"ComboBox_LEI_XING", "级别", 255}, {"Edit_DIAN_HUA", "电话", 100},
    {"Edit_YOU_XIANG", "邮箱", 255}, {"Edit_DI_ZHI", "地址", 255},     {"Edit_BEI_ZHU", "备注", 255}};
const QStringList Member_Number_Boxes = {"Edit_ZHE_KOU_LV", "Edit_JI_FEN_BI", "Edit_JI_FEN"};
}

void TestEditorTextLimits::members_data() { Add_Rows(Member_Editor_Boxes); }

void TestEditorTextLimits::members()
{
    auto* w = open(new Tform_members);
    Window_Click(w->SpeedButton_Add);
    w->Edit_KA_HAO->setText("8001");
    listRows(Member_Editor_Boxes);
    // The parent of the card number box serves as the page, so text boxes elsewhere in the window
    // neither have to be listed nor can be picked by refused.
    QWidget* page = w->Edit_KA_HAO->parentWidget();
    everyBoxListed(page, Member_Number_Boxes);
    refused(page, [w] { Window_Click(w->BitBtn_Save); }, "HUI_YUAN_BIAO");
}

void TestEditorTextLimits::addMemberDialog_data() { Add_Rows(Member_Editor_Boxes); }

void TestEditorTextLimits::addMemberDialog()
{
    auto* d = open(new Tform_add_member);
    d->Start_Add();
    d->Edit_KA_HAO->setText("8002");
    listRows(Member_Editor_Boxes);
    everyBoxListed(d, Member_Number_Boxes);
    refused(d, [d] { Window_Click(d->BitBtn_Save); }, "HUI_YUAN_BIAO");
}

// --- suppliers and employees ----------------------------------------------------------------

namespace {
const std::initializer_list<Box_Row> Supplier_Boxes = {
    {"Edit_MING_CHENG", "供应商名称", 255}, {"Edit_XING_MING", "联系人", 255}, {"ComboBox_XING_BIE", "性别", 255},
    {"Edit_DIAN_HUA", "电话", 100},         {"Edit_CHUAN_ZHEN", "传真", 100},  {"Edit_YOU_XIANG", "邮箱", 255},
    {"Edit_ZHANG_HU", "账户", 255},         {"Edit_DI_ZHI", "地址", 255}};
const std::initializer_list<Box_Row> Employee_Boxes = {
    {"Edit_DAI_MA", "员工编号", 100},  {"Edit_MI_MA", "登陆密码", 100}, {"Edit_XING_MING", "姓名", 255},
    {"ComboBox_XING_BIE", "性别", 255}, {"ComboBox_ZHI_WU", "职务", 255},  {"Edit_DIAN_HUA", "电话", 100},
    {"Edit_YOU_XIANG", "邮箱", 255},    {"Edit_DI_ZHI", "地址", 255}};
}

void TestEditorTextLimits::suppliers_data() { Add_Rows(Supplier_Boxes); }

void TestEditorTextLimits::suppliers()
{
    auto* w = open(new Tform_suppliers);
    Window_Click(w->SpeedButton_Add);
    w->Edit_MING_CHENG->setText("甲");
    listRows(Supplier_Boxes);
    // The empty list says that every text box of the supplier page has a column length in
    // Supplier_Boxes.
    everyBoxListed(w->TabSheet_Add, {});
    refused(w->TabSheet_Add, [w] { Window_Click(w->findChild<QPushButton*>("BitBtn_Save")); }, "GONG_YING_SHANG_BIAO");
}

void TestEditorTextLimits::employees_data() { Add_Rows(Employee_Boxes); }

void TestEditorTextLimits::employees()
{
    auto* w = open(new Tform_employees);
    Window_Click(w->SpeedButton_Add);
    w->Edit_DAI_MA->setText("E9");
    listRows(Employee_Boxes);
    everyBoxListed(w->TabSheet_Add, {"Edit_YONG_JIN_LV", "Edit_ZHE_KOU_LV"});
    refused(w->TabSheet_Add, [w] { Window_Click(w->BitBtn_Save); }, "YUAN_GONG_BIAO");
}

// --- taxes, codes, money entries ------------------------------------------------------------

void TestEditorTextLimits::taxes_data()
{
    // Written out instead of using Add_Rows, because Edit_MING_CHENG occurs twice with different
    // captions and the tag has to tell the window from the dialog.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("limit");
    QTest::newRow("window") << "Edit_MING_CHENG" << "税率名称" << 255;
    QTest::newRow("dialog name") << "Edit_MING_CHENG" << "名称" << 255;
    QTest::newRow("dialog note") << "Edit_BEI_ZHU" << "备注" << 255;
}

void TestEditorTextLimits::taxes()
{
    // currentDataTag returns a plain char pointer; wrapping it in a QByteArray compares the text
    // and not the address.
    if (QByteArray(QTest::currentDataTag()) == "window") {
        auto* w = open(new Tform_taxes);
        Window_Click(w->SpeedButton_Add);
        m_listed = QStringList{"Edit_MING_CHENG"};
        everyBoxListed(w->TabSheet_Add, {"Edit_SHUI_LV"});
        refused(w->TabSheet_Add, [w] { Window_Click(w->BitBtn_Save); }, "SHUI_LV_BIAO");
        return;
    }
    // The settings window's add dialog, on the tax list.
    TZQuery list(&Shared_Connection());
    list.SetSQL("select * from SHUI_LV_BIAO");
    list.Open();
    auto* d = open(new Tform_add_tax);
    d->Tax_List = &list;
    d->Edit_MING_CHENG->setText("增值税");
    // Both boxes are listed in either dialog row, because everyBoxListed looks at the whole dialog
    // and not just at the box of the row.
    m_listed = QStringList{"Edit_MING_CHENG", "Edit_BEI_ZHU"};
    everyBoxListed(d, {"Edit_SHUI_LV"});
    refused(d, [d] { Window_Click(d->BitBtn_OK); }, "SHUI_LV_BIAO");
}

void TestEditorTextLimits::codes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("limit");
    QTest::newRow("gift card") << "Edit_KA_HAO" << "卡号" << 100;
    QTest::newRow("promo code") << "Edit_MING_CHENG" << "优惠码名称" << 100;
}

void TestEditorTextLimits::codes()
{
    // Both windows derive from TCode_List_Window, and the rest of the test reaches them through
    // that base. The casts give the two branches of the conditional one common type.
    const bool gift = QByteArray(QTest::currentDataTag()) == "gift card";
    TCode_List_Window* w = gift ? static_cast<TCode_List_Window*>(open(new Tform_gift_cards))
                                : static_cast<TCode_List_Window*>(open(new Tform_promo_codes));
    Window_Click(w->SpeedButton_Add);
    m_listed = QStringList{w->Key_Edit->objectName()};
    QStringList numbers;
    // The remaining line edits are taken from the window itself, as they differ between the two.
    // Edit_BEI_ZHU is kept out of the list, so everyBoxListed reports it should it ever be shown
    // as a box to type in.
    for (QLineEdit* e : w->Group_Box->findChildren<QLineEdit*>())
        if (e != w->Key_Edit && e != w->Edit_BEI_ZHU) numbers << e->objectName();
    everyBoxListed(w->Group_Box, numbers);
    refused(w->Group_Box, [w] { Window_Click(w->BitBtn_Save); }, gift ? "LI_PIN_KA_BIAO" : "YOU_HUI_MA_BIAO");
}

void TestEditorTextLimits::incomeExpense_data() { Add_Rows({{"Edit_MING_CHENG", "名称", 255}, {"ComboBox_Account", "账户", 255}}); }

void TestEditorTextLimits::incomeExpense()
{
    auto* w = open(new Tform_income_expense);
    Window_Click(w->SpeedButton_Add);
    w->Edit_MING_CHENG->setText("房租");
    // The same two boxes as in incomeExpense_data; a change there has to be made here too. Only
    // the names are used at this point.
    listRows({{"Edit_MING_CHENG", "名称", 255}, {"ComboBox_Account", "账户", 255}});
    everyBoxListed(w->TabSheet_Add, {"Edit_JIN_E"});
    refused(w->TabSheet_Add, [w] { Window_Click(w->BitBtn_Save); }, "SHOU_ZHI_BIAO");
    // An account name typed into the combo box must not have become an account when the entry
    // itself was refused.
    QCOMPARE(rows("ZHANG_HU_BIAO"), 0);
}

void TestEditorTextLimits::accounts_data() { Add_Rows({{"Edit_MING_CHENG", "账户名称", 255}, {"Edit_BEI_ZHU", "备注", 255}}); }

void TestEditorTextLimits::accounts()
{
    auto* d = open(new Tform_account);
    d->Edit_MING_CHENG->setText("现金");
    listRows({{"Edit_MING_CHENG", "账户名称", 255}, {"Edit_BEI_ZHU", "备注", 255}});
    everyBoxListed(d, {"Edit_JIN_E"});
    refused(d, [d] { Window_Click(d->BitBtn_Add); }, "ZHANG_HU_BIAO");
}

void TestEditorTextLimits::warehouses()
{
    // The name is typed into an input box; it goes into the items' and the
    // lines' warehouse columns of 100 characters as well.
    auto* d = open(new Tform_warehouse);
    const QString name = QString(QStringLiteral("库")).repeated(101);
    dialogs().clear();
    // The answer is given before the click because the input box opens and closes within it.
    dialogs().answerInput(name);
    Window_Click(d->BitBtn_Add);
    QCOMPARE(dialogs().messages(), QStringList{Too_Long("仓库名称", 100, 101)});
    QCOMPARE(rows("CANG_KU_BIAO"), 0);
    // A rename as well, the old name kept.
    db->exec("INSERT INTO CANG_KU_BIAO (ID, MING_CHENG) VALUES (gen_id(S_CANG_KU_BIAO_ID, 1), '总店')");
    // The second dialog is created after the insert, so it opens with the new warehouse present.
    // open is about to overwrite window, so the first dialog has to be deleted here or cleanup
    // would never reach it.
    d->close();
    delete d;
    d = open(new Tform_warehouse);
    dialogs().clear();
    dialogs().answerInput(name);
    Window_Click(d->BitBtn_Edit);
    QCOMPARE(dialogs().messages(), QStringList{Too_Long("仓库名称", 100, 101)});
    // A rename leaves the number of rows alone, so the stored name itself is read.
    QCOMPARE(db->value("select MING_CHENG from CANG_KU_BIAO").toString(), QString("总店"));
    // 100 characters go in.
    dialogs().clear();
    dialogs().answerInput(QString(QStringLiteral("库")).repeated(100));
    Window_Click(d->BitBtn_Add);
    QCOMPARE(dialogs().messages().join("|"), QString());
    // The inserted 总店 and the name of 100 characters.
    QCOMPARE(rows("CANG_KU_BIAO"), 2);
}

// --- documents ---------------------------------------------------------------------------

void TestEditorTextLimits::stockSheets_data()
{
    Add_Rows({{"ComboBox_Person", "操作员", 250}});
    // The stock taking row carries the box name as its tag, given by Add_Rows. The transfer uses
    // the same box, so it needs a tag of its own, and the test chooses the window by it.
    QTest::newRow("transfer") << "ComboBox_Person" << "操作员" << 250;
}

void TestEditorTextLimits::stockSheets()
{
    const bool transfer = QByteArray(QTest::currentDataTag()) == "transfer";
    db->exec("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, KU_CUN_SHU_LIANG, ZHUANG_TAI) VALUES (1, 'P1', '甲', 5, 1)");
    TStock_Sheet_Form* w = nullptr;
    if (transfer) {
        auto* t = open(new Tform_stock_trans);
        t->Show_Sheet();
        w = t;
    } else {
        auto* t = open(new Tform_stock_taking);
        t->Show_Sheet();
        w = t;
    }
    // The item inserted above is entered first, so that the save is tried with goods on the sheet
    // and not on an empty one.
    w->Edit_Enter->setText("P1");
    Window_Key_Into(w->Edit_Enter, Qt::Key_Return);
    m_listed = QStringList{"ComboBox_Person"};
    // The transfer's target warehouse must be one of the listed warehouses.
    everyBoxListed(w->TabSheet_Add, {"Edit_Enter", "ComboBox_CANG_KU2"});
    refused(w->TabSheet_Add, [w] { Window_Click(w->BitBtn_Save); }, transfer ? "DIAO_BO_BIAO" : "PAN_DIAN_BIAO");
}

namespace {
const std::initializer_list<Box_Row> Write_Off_Boxes = {
    {"Edit_TIAO_MA", "条码", 100},          {"Edit_PIN_MING", "品名", 255},  {"Edit_DAN_WEI", "单位", 255},
    {"Edit_GUI_GE", "规格", 255},           {"ComboBox_YUAN_YIN", "原因", 255},
    {"ComboBox_CAO_ZUO_YUAN", "操作员", 100}, {"Edit_BEI_ZHU", "备注", 255}};
}

void TestEditorTextLimits::writeOffs_data() { Add_Rows(Write_Off_Boxes); }

void TestEditorTextLimits::writeOffs()
{
    db->exec("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, KU_CUN_SHU_LIANG, ZHUANG_TAI) VALUES (1, 'P1', '甲', 5, 1)");
    auto* w = open(new Tform_stock_change);
    Window_Click(w->SpeedButton_Add);
    w->Edit_ID1->setText("1");
    w->Edit_TIAO_MA->setText("P1");
    w->Edit_SHU_LIANG->setText("1");
    listRows(Write_Off_Boxes);
    everyBoxListed(w->Panel_Center, {"Edit_SHU_LIANG"});
    refused(w->Panel_Center, [w] { Window_Click(w->BitBtn_Save); }, "YI_DONG_BIAO");
    // The write-off was for 1 of 5 pieces. A 4 here would mean the stock had been reduced although
    // the record was refused.
    QCOMPARE(db->value("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=1").toInt(), 5);
}

void TestEditorTextLimits::purchaseOrders_data() { Add_Rows({{"ComboBox_Supplier", "供应商", 255}, {"ComboBox_Person", "经手人", 100}}); }

void TestEditorTextLimits::purchaseOrders()
{
    db->exec("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, KU_CUN_SHU_LIANG, ZHUANG_TAI) VALUES (1, 'P1', '甲', 5, 1)");
    auto* w = open(new Tform_orders);
    w->Show_Purchase_Order();
    // Set before Return is pressed, so that an input box opened by the entry finds its answer
    // waiting.
    dialogs().answerInput("1");
    w->Edit_Enter->setText("P1");
    Window_Key_Into(w->Edit_Enter, Qt::Key_Return);
    // Makes sure the order holds a line; without it the save might be refused for a different
    // reason.
    QCOMPARE(w->MemDataset_Orders->RecordCount(), 1);
    w->ComboBox_Supplier->setEditText("甲");
    w->ComboBox_Person->setEditText("admin");
    listRows({{"ComboBox_Supplier", "供应商", 255}, {"ComboBox_Person", "经手人", 100}});
    everyBoxListed(w->TabSheet_Add, {"Edit_Enter"});
    refused(w->TabSheet_Add, [w] { Window_Click(w->BitBtn_Save); }, "JIN_HUO_BIAO");
    // The refusal comes before any question to the user, and the supplier typed in, unknown to the
    // database, is not created on the way.
    QVERIFY(dialogs().questions().isEmpty());
    QCOMPARE(rows("GONG_YING_SHANG_BIAO"), 0);
}

// --- the settings window ----------------------------------------------------------------------

namespace {
const std::initializer_list<Box_Row> Setting_Boxes = {
    {"Edit_Company_Name", "店铺名称", 255},     {"Edit_Company_Address", "店铺地址", 255},
    {"Edit_Company_City", "城市", 255},          {"Edit_Company_State", "省份", 255},
    {"Edit_Company_Country", "国家", 255},       {"Edit_Company_Zip", "邮编", 50},
    {"Edit_Company_Phone", "电话", 100},         {"Edit_Company_Fax", "传真", 100},
    {"Edit_Company_Email", "邮箱", 255},         {"Edit_Company_Website", "网址", 255},
    {"ComboBox_Printer_Name", "小票打印机", 255}, {"ComboBox_Printer_Port", "小票打印机端口", 20},
    {"Edit_Print_Test_Text", "打印测试文本", 255}, {"ComboBox_Cash_Drawer_Printer_Name", "钱箱打印机", 255},
    {"ComboBox_Cash_Drawer_Port", "钱箱端口", 20}, {"Edit_Card_File", "钱箱卡文件", 255},
    {"Edit_Cash_Drawer_Command1", "钱箱命令1", 10}, {"Edit_Cash_Drawer_Command5", "钱箱命令5", 10},
    {"Edit_Cash_Drawer_Port_Command1", "钱箱端口命令1", 10}, {"Edit_Cash_Drawer_Port_Command5", "钱箱端口命令5", 10},
    {"ComboBox_Customer_Display_Port", "顾客显示屏端口", 20}, {"ComboBox_Customer_Display_Bit_Rate", "波特率", 10},
    {"Edit_Customer_Display_Test_Text", "顾显测试文本", 255}, {"Edit_FormatCurr", "货币格式", 50},
    {"Edit_FormatCurr1", "数量格式", 50}};
}

void TestEditorTextLimits::settings_data() { Add_Rows(Setting_Boxes); }

void TestEditorTextLimits::settings()
{
    // Leaves exactly one company record with a known name, so the row count and the name can both
    // be compared after the refused save.
    db->exec("DELETE FROM GONG_SI_XIN_XI_BIAO");
    db->exec("INSERT INTO GONG_SI_XIN_XI_BIAO (MING_CHENG) VALUES ('本店')");
    auto* w = open(new Tform_setups);
    QFETCH(QString, box);
    // Looked up here as well as in refused, because its page has to be in front first. The loop
    // climbs the parents of the box; indexOf gives -1 for a widget that is not a page of the
    // control, and the one that is a page becomes current.
    QWidget* target = w->findChild<QWidget*>(box);
    QVERIFY(target);
    // The boxes of a page are typed on that page.
    for (QWidget* p = target; p; p = p->parentWidget())
        if (w->PageControl1->indexOf(p) >= 0) w->PageControl1->setCurrentWidget(p);
    refused(w, [w] { Window_Click(w->BitBtn_OK); }, "GONG_SI_XIN_XI_BIAO");
    // The settings keep a single record, so an unchanged count proves little. For the shop name
    // row this shows that the long name was not written over the old one.
    QCOMPARE(db->value("select MING_CHENG from GONG_SI_XIN_XI_BIAO").toString(), QString("本店"));
}

// --- the smaller editors -----------------------------------------------------------------------

void TestEditorTextLimits::smallerEditors_data()
{
    // The tag chooses the editor in smallerEditors, since a name like Edit1 does not say which
    // window it belongs to. The two delivery rows match none of the conditions there and end in
    // its last branch.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("limit");
    QTest::newRow("category rule") << "ComboBox_Category" << "类别名称" << 255;
    QTest::newRow("level rule") << "ComboBox_Level" << "会员级别" << 250;
    QTest::newRow("redemption goods") << "Edit_Dui_Huan_Nei_Rong" << "兑换商品" << 255;
    QTest::newRow("unpack big") << "Edit1" << "大包装商品条码" << 100;
    QTest::newRow("unpack small") << "Edit2" << "小包装商品条码" << 100;
    QTest::newRow("new password") << "Edit_XIN_MI_MA" << "新密码" << 100;
    QTest::newRow("new card") << "Edit_XIN_KA_HAO" << "新卡号" << 100;
    QTest::newRow("delivery name") << "Edit_Name" << "姓名" << 255;
    QTest::newRow("delivery number") << "Edit_Send_PO" << "单号" << 100;
    QTest::newRow("till salesman") << "ComboBox_Salesman" << "销售员" << 100;
}

void TestEditorTextLimits::smallerEditors()
{
    const QByteArray tag = QTest::currentDataTag();
    db->exec("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JI_FEN, ZHUANG_TAI) VALUES (1, '8001', '张三', 100, 1)");
    // Gives the administrator a known password, which the new password row types as the old one,
    // so that only the new password can be at fault. UPPER finds the code in whatever letter case
    // it is stored.
    db->exec("UPDATE YUAN_GONG_BIAO SET MI_MA='907' WHERE UPPER(DAI_MA)='ADMIN'");
    if (tag == "category rule" || tag == "level rule") {
        auto* d = open(new Tform_rule);
        const bool level = tag == "level rule";
        d->PageControl1->setCurrentWidget(level ? d->TabSheet2 : d->TabSheet1);
        // The level rule page has an amount that must be filled in as well; the category page goes
        // without.
        if (level) d->Edit_JIN_E->setText("100");
        refused(d, [d, level] { Window_Click((level ? d->BitBtn_Add1 : d->BitBtn_Add)); },
                level ? "HUI_YUAN_GUI_ZE_BIAO" : "LEI_BIE_GUI_ZE_BIAO");
    } else if (tag == "redemption goods") {
        auto* d = open(new Tform_point_change);
        d->Edit_Dui_Huan_Ka_Hao->setText("8001");
        d->Edit_Dui_Huan_Ji_Fen->setText("10");
        refused(d, [d] { Window_Click(d->BitBtn_Point_Change); }, "JI_FEN_DUI_HUAN_BIAO");
        // 10 of the member's 100 points were to be redeemed. A 90 here would mean they had been
        // taken without a redemption record.
        QCOMPARE(db->value("select JI_FEN from HUI_YUAN_BIAO where ID=1").toInt(), 100);
    } else if (tag.startsWith("unpack")) {
        auto* d = open(new TForm_Zero);
        d->Edit1->setText("B1");
        d->Edit2->setText("S1");
        d->Edit3->setText("6");
        refused(d, [d] { Window_Click(d->BitBtn1); }, "CHAI_LING_BIAO");
    } else if (tag == "new password") {
        auto* d = open(new Tform_modify_password);
        d->Edit_YUAN_MI_MA->setText("907");
        refused(d, [d] { Window_Click(d->BitBtn_OK); }, "YUAN_GONG_BIAO");
        // Changing a password adds no row, so the count in refused cannot notice it; the old value
        // has to be read back.
        QCOMPARE(db->value("select MI_MA from YUAN_GONG_BIAO where UPPER(DAI_MA)='ADMIN'").toString(), QString("907"));
    } else if (tag == "new card") {
        auto* w = open(new Tform_members);
        w->SpeedButton_Change_Card_IDClick();
        w->Edit_YUAN_KA_HAO->setText("8001");
        refused(w->TabSheet_HUI_YUAN_HUAN_KA, [w] { Window_Click(w->BitBtn_Change_Card); }, "HUI_YUAN_BIAO");
        QCOMPARE(db->value("select KA_HAO from HUI_YUAN_BIAO where ID=1").toString(), QString("8001"));
    } else if (tag == "till salesman") {
        // The salesman goes into every line the till adds: the scan is refused.
        db->exec("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, KU_CUN_SHU_LIANG, JIN_JIA, CAN_YU_DA_ZHE, "
                 "CAN_YU_JI_FEN, CAN_YU_TI_CHENG, HUI_YUAN_JIA, PI_FA_JIA, ZHUANG_TAI, DAN_WEI, JI_FEN, TI_CHENG) "
                 "VALUES (1, 'P1', '甲', 5, 5, 3, 1, 1, 1, 5, 5, 1, '个', 0, 0)");
        db->exec("DELETE FROM GONG_SI_XIN_XI_BIAO");
        db->exec("INSERT INTO GONG_SI_XIN_XI_BIAO (MING_CHENG) VALUES ('本店')");
        // The cashier file and the company record are in place before Load_Global_Settings, and
        // the settings are loaded before the till window is created.
        TIniFile(Program_Path("Privates\\cashier_id.ini")).WriteString("Cashier", "ID", "01");
        Load_Global_Settings();
        auto* w = open(new Tform_sales);
        form_sales = w;
        // The action run as the save is a scan, not a button. The barcode is typed inside it, so
        // it happens after the long salesman has been set.
        refused(w, [w] {
            w->Edit_Barcode->setText("P1");
            Window_Key_Into(w->Edit_Barcode, Qt::Key_Return);
        }, "XIAO_SHOU_BIAO");
        // The lines of a sale are kept in memory until it is stored, so the count of
        // XIAO_SHOU_BIAO alone would not show a line added by mistake.
        QCOMPARE(w->MemDataset_Sales->RecordCount(), 0);
        // Shortened, the same scan adds the line.
        w->ComboBox_Salesman->setEditText("admin");
        w->Edit_Barcode->setText("P1");
        Window_Key_Into(w->Edit_Barcode, Qt::Key_Return);
        QCOMPARE(w->MemDataset_Sales->RecordCount(), 1);
    } else {
        auto* d = open(new Tform_shipping_information);
        d->Edit_Name->setText("李四");
        refused(d, [d] { Window_Click(d->BitBtn_OK); }, "SONG_HUO_BIAO");
    }
}

// The same editors take a text of exactly the column's length.
void TestEditorTextLimits::fittingTextsSave()
{
    auto* w = open(new TForm_Items);
    QVERIFY(Wait_For_Searches());
    Window_Click(w->SpeedButton_Add);
    // Exactly 100, 255 and 255 characters, one fewer than the texts refused in items. A limit
    // check that refused the full length itself would fail here.
    w->Edit_Tiao_Ma->setText(QString(100, 'T'));
    w->Edit_Pin_Ming->setText(QString(QStringLiteral("名")).repeated(255));
    w->ComboBox_Gong_Ying_Shang->setEditText(QString(QStringLiteral("商")).repeated(255));
    dialogs().clear();
    Window_Click(w->BitBtn_Save);
    // Joined into one text, so a failure prints the messages that came instead of just their
    // number.
    QCOMPARE(dialogs().messages().join("|"), QString());
    // char_length counts characters, so 255 Chinese ones give 255 however many bytes they take.
    QCOMPARE(db->value("select char_length(PIN_MING) from SHANG_PIN_BIAO where TIAO_MA=?", {QString(100, 'T')}).toInt(), 255);
    // Its search code is cut to its column, and found from its start.
    QCOMPARE(db->value("select JIAN_MA from SHANG_PIN_BIAO where TIAO_MA=?", {QString(100, 'T')}).toString(),
             (QString(255, 'm') + " ").left(100));
    // A member of a long name as well.
    auto* m = new Tform_members;
    // window still holds the items window, so the second one is handed to m_windows for cleanup to
    // delete.
    m_windows << m;
    m->resize(1200, 760);
    QVERIFY(Show_Active(m));
    Window_Click(m->SpeedButton_Add);
    m->Edit_KA_HAO->setText("8009");
    m->Edit_XING_MING->setText(QString(QStringLiteral("张")).repeated(40));
    dialogs().clear();
    Window_Click(m->BitBtn_Save);
    QCOMPARE(dialogs().messages().join("|"), QString());
    QCOMPARE(db->value("select char_length(XING_MING) from HUI_YUAN_BIAO where KA_HAO='8009'").toInt(), 40);
}

QTEST_MAIN(TestEditorTextLimits)
#include "test_editor_text_limits.moc"
