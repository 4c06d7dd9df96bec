// Every search and filter box that reaches the database, fed an over-long
// text (past any column and past the longest text a look-up takes), a
// multi-byte text longer than its column (cut inside a character on its way
// when it is bound against the column) and a malformed text (a lone
// surrogate, control characters): no statement is refused by the engine (the
// log of engine errors stays empty), no message shows the engine's words or
// a statement, and a list the box narrows is open and empty.
#include "shell/employee_window_fixture.h"

#include "catalogue/unit_duo_ji_jia_ge.h"
#include "catalogue/unit_gift_cards.h"
#include "catalogue/unit_item_records.h"
#include "catalogue/unit_items.h"
#include "catalogue/unit_promo_codes.h"
#include "catalogue/unit_taxes.h"
#include "inventory/unit_stock_change.h"
#include "inventory/unit_stock_taking.h"
#include "inventory/unit_stock_trans.h"
#include "members/unit_member_payment.h"
#include "members/unit_member_records.h"
#include "members/unit_members.h"
#include "members/unit_point_change.h"
#include "members/unit_select_member.h"
#include "picker/unit_select_item.h"
#include "purchasing/unit_orders.h"
#include "purchasing/unit_supplier_records.h"
#include "purchasing/unit_suppliers.h"
#include "reports/unit_end_of_day.h"
#include "reports/unit_handovers.h"
#include "reports/unit_income_expense.h"
#include "reports/unit_reports.h"
#include "sales/unit_sales.h"
#include "shell/unit_employee_records.h"
#include "shell/unit_employees.h"
#include "widgets/unit_search.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Engine errors as the database layer logs them (DbError::Engine).
QStringList g_engineErrors;
// The handler that was installed before the recorder. It gets every message passed on and is put
// back after the last row.
QtMessageHandler g_previous = nullptr;

// Collects the warnings that start with the database layer's prefix and hands every message on, so
// the test's normal log output is kept. everyBox() fails when the collection is not empty.
void Record_Engine_Errors(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("database error"))) g_engineErrors << message;
    if (g_previous) g_previous(type, context, message);
}

// Types the text into a box; a pick-only combo box gets it as an entry of
// its list (as a pick list or a column holds it) and shows it.
void Set_Text(QWidget* box, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(box)) {
        // A QLineEdit cuts a text to its maximum length, 32767 characters by Qt's default, so the
        // text of 40000 can arrive shorter here. An entry added to a combo box's list is not cut.
        e->setText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(box)) {
        if (c->isEditable()) {
            c->setEditText(text);
        } else {
            // The entry goes to the end and is chosen by index. Choosing it in code does not raise
            // the signal Qt sends for a user's choice, which is why the callers run the window's
            // select or search handler themselves.
            c->addItem(text);
            c->setCurrentIndex(c->count() - 1);
        }
    }
}

// A closed dataset does not count as empty, otherwise a search whose statement never opened would
// pass as one that found nothing.
bool Empty(TDataSet* ds) { return ds->Active() && ds->IsEmpty(); }

} // namespace

// Each row is one box with one text. init() provides the family's database with fresh dialogs and
// an empty error list, everyBox() opens the window, feeds the box and starts its look-up, and
// cleanup() deletes the windows. The checks common to all rows stand at the end of everyBox().
class TestHostileSearchBoxes : public QObject {
    Q_OBJECT
private:
    // Null means that the next init() has to make a database. A failed start and a failed row both
    // leave it so.
    std::unique_ptr<EmployeeDatabaseFixture> db;
    // The windows opened by the current row. They belong to this list, and cleanup() deletes them.
    QList<QWidget*> m_windows;
    // The rows only read: the rows of one window family (the first word of
    // the box's name: "items", "member", "end", ...) share one database, made
    // again when the family changes or a row failed.
    QString m_family;
    void makeDatabase();

    // Takes over a new window, shows it and returns it with its first reading finished. The caller
    // must not delete it.
    template <class W> W* open(W* w)
    {
        // Listed before it is shown, so that cleanup() deletes it even when the row fails at a
        // later step.
        m_windows << w;
        w->resize(1200, 760);
        w->show();
        QCoreApplication::processEvents();
        // A window whose first list is read off its thread has it before the
        // box is typed into (a search replacing it would cancel it).
        Wait_For_Searches(w);
        return w;
    }

    // A list window of the nine the search dialog serves, its list and the
    // table the dialog is told.
    struct List_Window {
        QWidget* window = nullptr;
        TZQuery* list = nullptr;
        QString table;
    };
    // Opens the list window for a family name and hands back the three things the find and search
    // rows need. The window pointer is null when the items list did not come in time, and the
    // callers check it first.
    List_Window openList(const QString& family)
    {
        if (family == "items") {
            auto* w = open(new TForm_Items);
            if (!Wait_For_Searches()) return {};   // the list never came
            // The opening's check whether items lack their search code (and
            // the fill, which reads the list again) ends before the list is used.
            if (!QTest::qWaitFor([w] { return !w->Search_Codes_Checking(); }, 30000) || !Wait_For_Searches(w)) return {};
            return {w, w->ZQuery_SHANG_PIN_BIAO, "SHANG_PIN_BIAO"};
        }
        if (family == "members") {
            auto* w = open(new Tform_members);
            return {w, w->List_Query, "HUI_YUAN_BIAO"};
        }
        if (family == "suppliers") {
            auto* w = open(new Tform_suppliers);
            return {w, w->List_Query, "GONG_YING_SHANG_BIAO"};
        }
        if (family == "employees") {
            auto* w = open(new Tform_employees);
            return {w, w->List_Query, "YUAN_GONG_BIAO"};
        }
        if (family == "taxes") {
            auto* w = open(new Tform_taxes);
            return {w, w->List_Query, "SHUI_LV_BIAO"};
        }
        if (family == "gift cards") {
            auto* w = open(new Tform_gift_cards);
            return {w, w->List_Query, "LI_PIN_KA_BIAO"};
        }
        if (family == "promo codes") {
            auto* w = open(new Tform_promo_codes);
            return {w, w->List_Query, "YOU_HUI_MA_BIAO"};
        }
        if (family == "write-offs") {
            auto* w = open(new Tform_stock_change);
            // This list is filled by a search, so one is run here before the list is handed out.
            // The date entry is picked by its position, the last, without relying on its caption.
            w->ComboBox_Date->setCurrentIndex(w->ComboBox_Date->count() - 1);
            w->BitBtn_SearchClick();
            Wait_For_Searches(w);   // read off the window's thread; the list's checks follow
            return {w, w->ZQuery_YI_DONG_BIAO, "YI_DONG_BIAO"};
        }
        // Every name not matched above ends here, which is how "income and expense" gets its
        // window. A new family needs its own branch before this point.
        auto* w = open(new Tform_income_expense);
        return {w, w->List_Query, "SHOU_ZHI_BIAO"};
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void everyBox_data();
    void everyBox();
};

void TestHostileSearchBoxes::initTestCase() { g_previous = qInstallMessageHandler(Record_Engine_Errors); }
// The database is closed first, while the recorder is still installed, and only then is the
// earlier handler put back.
void TestHostileSearchBoxes::cleanupTestCase()
{
    db.reset();
    qInstallMessageHandler(g_previous);
}

// Makes a new database with one known row in each table the boxes look into. When the start fails
// db is left null, which init() reports, and the next row tries again.
void TestHostileSearchBoxes::makeDatabase()
{
    db = std::make_unique<EmployeeDatabaseFixture>();
    if (!db->start()) {
        db.reset();
        return;
    }
    // The employee code is set before the rows go in, and it is the same name the sale, purchase,
    // count and transfer lines carry.
    Change_Session().Employee_Code = QStringLiteral("admin");
    // One of everything the boxes search: an item, a member, a sale line, a
    // purchase line, a count and a transfer line, a write-off.
    db->exec("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, LEI_BIE, GONG_YING_SHANG, KU_CUN_SHU_LIANG, "
             "ZHUANG_TAI) VALUES (1, 'P1', '苹果', '个', '大', '水果', '甲', 5, 1)");
    // The 10 points matter: the point change row checks that they are still there after a refused
    // card number.
    db->exec("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, DIAN_HUA, JI_FEN, ZHUANG_TAI) VALUES (1, '8001', '张三', '138', 10, 1)");
    db->addSaleLine(1, "admin", "admin", QDateTime::currentDateTime(), "10", "1", 1, "P1", "苹果");
    // Fills the columns addSaleLine() was not given, such as member card, shop, till, category and
    // supplier. No condition is needed, since the database is new and the line above is the one
    // just added.
    db->exec("UPDATE XIAO_SHOU_BIAO SET RI_QI=CURRENT_DATE, HUI_YUAN_KA_HAO='8001', GONG_SI_MING_CHENG='S1', SHOU_YIN_TAI='1', "
             "LEI_BIE='水果', GONG_YING_SHANG='甲'");
    // The dated rows carry the current date, so a search over today, like the one of the end of
    // day window, has a line to leave out. A list that was empty beforehand would prove nothing
    // about its filter.
    db->exec("INSERT INTO JIN_HUO_BIAO (ID, PI_CI_RI_QI, ID1, TIAO_MA, PIN_MING, SHU_LIANG, GONG_YING_SHANG, LEI_XING, "
             "JING_SHOU_REN, RI_QI, SHI_JIAN) VALUES (1, 1, 1, 'P1', '苹果', 2, '甲', '进货单', 'admin', CURRENT_DATE, "
             "CURRENT_TIMESTAMP)");
    db->exec("INSERT INTO PAN_DIAN_BIAO (ID, DAN_HAO, ID1, TIAO_MA, PIN_MING, CAO_ZUO_YUAN, RI_QI, SHI_JIAN) "
             "VALUES (1, 1, 1, 'P1', '苹果', 'admin', CURRENT_DATE, CURRENT_TIMESTAMP)");
    db->exec("INSERT INTO DIAO_BO_BIAO (ID, DAN_HAO, ID1, TIAO_MA, PIN_MING, CAO_ZUO_YUAN, RI_QI, SHI_JIAN) "
             "VALUES (1, 1, 1, 'P1', '苹果', 'admin', CURRENT_DATE, CURRENT_TIMESTAMP)");
    db->exec("INSERT INTO YI_DONG_BIAO (ID, TIAO_MA, PIN_MING, SHU_LIANG, YUAN_YIN, RI_QI, SHI_JIAN) "
             "VALUES (1, 'P1', '苹果', 1, '损坏', CURRENT_DATE, CURRENT_TIMESTAMP)");
    // The remaining lists get one row each, because the find rows need a record to stand on before
    // the search and to stay on after it.
    db->exec("INSERT INTO GONG_YING_SHANG_BIAO (ID, MING_CHENG, ZHUANG_TAI) VALUES (1, '甲', 1)");
    db->exec("INSERT INTO SHUI_LV_BIAO (ID, MING_CHENG, SHUI_LV) VALUES (1, '增值税', 13)");
    db->exec("INSERT INTO LI_PIN_KA_BIAO (ID, KA_HAO, JIN_E, ZHUANG_TAI) VALUES (1, 'G1', 50, 1)");
    db->exec("INSERT INTO YOU_HUI_MA_BIAO (ID, MING_CHENG, JIN_E, ZHUANG_TAI) VALUES (1, 'Y1', 5, 1)");
    db->exec("INSERT INTO SHOU_ZHI_BIAO (ID, MING_CHENG, JIN_E, RI_QI, SHI_JIAN) VALUES (1, '房租', 100, CURRENT_DATE, "
             "CURRENT_TIMESTAMP)");
}

void TestHostileSearchBoxes::init()
{
    // Takes the names apart from the row's tag: "gift cards list find / over-long" gives the box
    // "gift cards list find" and the family "gift". "items" and "item" are different families, so
    // they do not share a database.
    const QString box = QString::fromUtf8(QTest::currentDataTag()).section(QStringLiteral(" / "), 0, 0);
    const QString family = box.section(QLatin1Char(' '), 0, 0);
    if (!db || family != m_family) {
        // The old database is closed before the new one is made, so the two fixtures never exist
        // side by side.
        db.reset();
        m_family = family;
        makeDatabase();
        QVERIFY(db);
    }
    // Set again for every row, as rows that share a database do not pass through makeDatabase()
    // and a window may have changed the session.
    Change_Session().Employee_Code = QStringLiteral("admin");
    // The old dialogs are destroyed before the new ones are built. A plain assignment would
    // construct the new object while the old one still lived. Fresh dialogs also mean that the
    // messages counted later belong to this row.
    db->dialogs.reset();
    db->dialogs = std::make_unique<ScriptedDialogs>();
    // Cleared last, so engine errors from making the database or from closing the previous row's
    // windows are not charged to this row.
    g_engineErrors.clear();
}

void TestHostileSearchBoxes::cleanup()
{
    for (QWidget* w : m_windows) delete w;
    m_windows.clear();
    // everyBox() sets these two globals by hand, so they are cleared by hand once the windows they
    // point to are deleted. Otherwise the next row would start with dangling pointers.
    form_sales = nullptr;
    form_handovers = nullptr;
    Flush_Closed_Windows();
    // A failed row may have left anything behind: the next row starts afresh.
    if (QTest::currentTestFailed()) db.reset();
}

// Crosses the boxes with the three texts: 40 named here, 9 finds and 7 search dialogs make 56
// boxes and so 168 rows. A name chooses the branch of everyBox(), and its first word chooses the
// database, so neither can be changed alone.
void TestHostileSearchBoxes::everyBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QStringList boxes = {
        "items list search dialog",   "items list category",        "item editor barcode",
        "members list search dialog", "member change-card card",    "member top-up card",
        "member redemption card",     "item picker search",         "item picker category",
        "order list supplier",        "order list barcode",         "order entry scan",
        "order entry hit list",       "count sheet list person",    "count sheet scan",
        "transfer list person",       "transfer scan",              "write-off barcode",
        "write-off list reason",      "end of day shop",            "end of day till",
        "end of day cashier",         "end of day salesman",        "end of day find in lines",
        "statistics filters",         "employee records employee",  "employee records item",
        "sales scan",                 "sales member box",           "supplier records supplier",
        "supplier records item",      "member records card",        "member payments card",
        "point change card",          "item records barcode",       "multi-price barcode",
        "member picker search",       "hand-over history shop",     "hand-over history till",
        "hand-over history cashier"};
    // Every list of the nine the search dialog serves: its find (查找) and
    // its search dialog (查询).
    const QStringList lists = {"items", "members", "suppliers", "employees", "taxes", "gift cards", "promo codes",
                               "write-offs", "income and expense"};
    for (const QString& l : lists) boxes << l + " list find";
    // Starts at the third list, because the search dialog rows of items and members are already
    // named above and a second pair would repeat their tags.
    for (const QString& l : lists.mid(2)) boxes << l + " list search dialog";
    // The repeated character takes three bytes in UTF-8, so 300 of them make 900 bytes and a limit
    // in bytes can fall inside one. In the malformed text a low surrogate comes first and a high
    // one is followed by an x, so neither forms a pair.
    const QList<QPair<const char*, QString>> texts = {
        {"over-long", QString(40000, QLatin1Char('A'))},
        {"multi-byte", QString(QStringLiteral("苹")).repeated(300)},
        {"malformed", QString(QChar(0xDC00)) + QStringLiteral("\x01\x7f") + QString(QChar(0xD800)) + QString(120, QLatin1Char('x'))}};
    // init() cuts the tag at " / ", so no box name may contain that separator.
    for (const QString& b : boxes)
        for (const auto& t : texts) QTest::newRow(qPrintable(b + " / " + t.first)) << b << t.second;
}

// The branches are tried from top to bottom and several names share a beginning, so their order
// matters. "write-offs list find" must meet the find branch before the one for "write-off", and
// "member picker search" has to come before the general "member" branch. Each branch either sets
// narrowed or makes its own check, or leaves the row to the checks at the end.
void TestHostileSearchBoxes::everyBox()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    ScriptedDialogs& dialogs = *db->dialogs;
    // The list the box narrows (checked open and empty), when it has one.
    TDataSet* narrowed = nullptr;

    if (box.endsWith(" list find")) {
        // The find asks for the text, then finds nothing and says so.
        const List_Window l = openList(box.chopped(QStringLiteral(" list find").size()));
        QVERIFY(l.window);
        QAction* find = l.window->findChild<QAction*>("MenuItem_Locate");
        if (!find) find = l.window->findChild<QAction*>("MenuItem_Find");
        QVERIFY(find);
        // Stays invalid when the list is closed or has no row. The check below therefore proves
        // that the list was open on a record before the find ran.
        const QVariant before = l.list->Active() && !l.list->IsEmpty() ? l.list->FieldByName("ID")->Value() : QVariant();
        QVERIFY2(before.isValid(), "the list shows its row");
        // The answer is queued before the action is triggered, because the input dialog is asked
        // and answered inside trigger().
        dialogs.answerInput(text);
        find->trigger();
        QCOMPARE(dialogs.messages().size(), 1);
        // A find that finds nothing must leave the list on the record it stood on, not at the end
        // or on some other row.
        QCOMPARE(l.list->FieldByName("ID")->Value(), before);
    } else if (box.endsWith(" list search dialog")) {
        const List_Window l = openList(box.chopped(QStringLiteral(" list search dialog").size()));
        QVERIFY(l.window);
        Tform_search dlg;
        // The dialog is given the visible columns by their display labels, and below it the
        // table's name, which tells it the list to search. No window sits between the test and the
        // dialog's own OK handler.
        for (int i = 0; i < l.list->FieldCount(); ++i)
            if (l.list->Fields(i)->Visible()) dlg.AddColumn(l.list->Fields(i)->DisplayLabel());
        dlg.ComboBox1->setEditText(l.table);
        dlg.Edit1->setText(text);
        dlg.BitBtn_OKClick();
        // A paged list's search runs off the window's thread.
        QVERIFY(Wait_For_Searches(l.window));
        narrowed = l.list;
    } else if (box == "member picker search") {
        auto* p = open(new Tform_select_member);
        p->Edit_Search_Text->setText(text);
        p->BitBtn_SearchClick();
        QVERIFY(Wait_For_Searches(p));
        narrowed = p->ZQuery_HUI_YUAN_BIAO;
    } else if (box.startsWith("hand-over history")) {
        // A typed text that chooses no entry of the box's list drops its filter.
        auto* h = open(new Tform_handovers);
        // The global is set by hand because the window is created here directly. cleanup() clears
        // it.
        form_handovers = h;
        Set_Text(box.endsWith("shop") ? h->ComboBox_Company_Name
                 : box.endsWith("till") ? h->ComboBox_Cashier_ID
                                        : h->ComboBox_Cashier,
                 text);
        h->BitBtn_SearchClick();
        QVERIFY(Wait_For_Searches(h));
        // Only an open list is asked for. With the filter dropped the list may hold rows, so
        // narrowed stays null and the test for an empty list is skipped.
        QVERIFY(h->List_Query->Active());
    } else if (box.startsWith("items list") || box == "item editor barcode") {
        auto* w = open(new TForm_Items);
        QVERIFY(Wait_For_Searches());
        // The opening's check whether items lack their search code (and the
        // fill, which reads the list again) ends before the box is used.
        QTRY_VERIFY_WITH_TIMEOUT(!w->Search_Codes_Checking(), 30000);
        QVERIFY(Wait_For_Searches(w));
        if (box == "items list search dialog") {
            Tform_search dlg;
            dlg.AddColumn("条码");
            dlg.AddColumn("品名");
            dlg.ComboBox1->setEditText("SHANG_PIN_BIAO");
            dlg.Edit1->setText(text);
            dlg.BitBtn_OKClick();
            // A paged list's search runs off the window's thread.
            QVERIFY(Wait_For_Searches(w));
            narrowed = w->ZQuery_SHANG_PIN_BIAO;
        } else if (box == "items list category") {
            // The lists' first entry is "all".
            for (QComboBox* c : {w->ComboBox_Categorys_List, w->ComboBox_Suppliers_List})
                if (c->count() == 0) c->addItem("所有");
            Set_Text(w->ComboBox_Categorys_List, text);
            // Called by hand, since setting the index in code does not count as a user's choice.
            w->ComboBox_Categorys_ListSelect();
            // Checked before the supplier is chosen. Both boxes narrow the same dataset, so a
            // check after the second one could not tell which of them had emptied it.
            QVERIFY(Empty(w->ZQuery_SHANG_PIN_BIAO));
            Set_Text(w->ComboBox_Suppliers_List, text);
            w->ComboBox_Suppliers_ListSelect();
            narrowed = w->ZQuery_SHANG_PIN_BIAO;
        } else {
            Window_Click(w->SpeedButton_Add);
            w->Edit_Tiao_Ma->setText(text);
            // Runs the look-up that belongs to leaving the box, without having to move the focus.
            // No list is narrowed here, so the row rests on the error and message checks at the
            // end.
            w->Edit_Tiao_MaExit();
        }
    } else if (box.startsWith("member")) {
        auto* w = open(new Tform_members);
        if (box == "members list search dialog") {
            Tform_search dlg;
            dlg.AddColumn("会员卡号");
            dlg.AddColumn("会员姓名");
            dlg.ComboBox1->setEditText("HUI_YUAN_BIAO");
            dlg.Edit1->setText(text);
            dlg.BitBtn_OKClick();
            QVERIFY(Wait_For_Searches(w));
            narrowed = w->List_Query;
        } else if (box == "member change-card card") {
            w->SpeedButton_Change_Card_IDClick();
            w->Edit_YUAN_KA_HAO->setText(text);
            // The new card number is an ordinary one that no seeded member has, which leaves the
            // old number as the only bad input.
            w->Edit_XIN_KA_HAO->setText("9001");
            Window_Click(w->BitBtn_Change_Card);
        } else if (box == "member top-up card") {
            w->SpeedButton_Member_ChargeClick();
            w->Edit_Chong_Zhi_Ka_Hao->setText(text);
            w->Edit_Chong_Zhi_Ka_HaoChange();
        } else if (box == "member redemption card") {
            w->SpeedButton_Point_ChargeClick();
            w->Edit_Dui_Huan_Ka_Hao->setText(text);
            w->Edit_Dui_Huan_Ka_HaoChange();
        } else if (box == "member records card") {
            auto* r = open(new Tform_member_records);
            r->Edit_Card_Id->setText(text);
            r->BitBtn_SearchClick();
            QVERIFY(Wait_For_Searches(r));
            narrowed = r->ZQuery_Member_Records;
        } else if (box == "member payments card") {
            auto* r = open(new Tform_member_payment);
            r->Edit_Card_Id->setText(text);
            r->Edit_Card_IdChange();
            r->BitBtn_SearchClick();
            QVERIFY(Wait_For_Reads(r));
            narrowed = r->ZQuery_CHONG_ZHI_JI_LU;
        }
    } else if (box.startsWith("item picker")) {
        auto* p = open(new Tform_select_item);
        // The picker is told who called it before any search is run.
        p->Item_Picker_Caller_Key = QStringLiteral("form_item");
        if (box == "item picker search") {
            p->Edit_Search_Text->setText(text);
            // This search has its result when the handler returns, so it is not waited for. The
            // category branch below has to wait.
            p->BitBtn_SearchClick();
        } else {
            // The text is added as a category of its own and made the current row, as if the list
            // had been filled with it, and then the click handler is run.
            p->ListBox_Category->addItem(text);
            p->ListBox_Category->setCurrentRow(p->ListBox_Category->count() - 1);
            p->ListBox_CategoryClick();
            // A category's items are read off the picker's thread.
            QVERIFY(Wait_For_Searches(p));
        }
        narrowed = p->ZQuery_SHANG_PIN_BIAO;
    } else if (box.startsWith("order")) {
        auto* w = open(new Tform_orders);
        if (box.startsWith("order list")) {
            w->Show_List();
            w->ComboBox_Select_Date->setCurrentIndex(w->ComboBox_Select_Date->count() - 1);
            Set_Text(box.endsWith("supplier") ? w->ComboBox_Select_Supplier : w->ComboBox_Select_Barcode, text);
            w->BitBtn_SearchClick();
            QVERIFY(Wait_For_Searches(w));
            narrowed = w->ZQuery_JIN_HUO_BIAO_GROUP;
        } else {
            w->Show_Purchase_Order();
            w->Edit_Enter->setText(text);
            // The scan row sends the Return key a scanner or a typist would end with. The hit list
            // row runs only the change handler, which looks up while typing.
            if (box.endsWith("scan")) Window_Key_Into(w->Edit_Enter, Qt::Key_Return);
            else w->Edit_EnterChange();
            // Neither way may add a line to the order being entered.
            QCOMPARE(w->MemDataset_Orders->RecordCount(), 0);
        }
    } else if (box.startsWith("count sheet") || box.startsWith("transfer")) {
        // Both windows share this base class, so the steps below are written once. Show_Sheet() is
        // called on the concrete window, through a function object that keeps its pointer. The
        // window lives until cleanup(), well past the last call.
        TStock_Sheet_Form* w = nullptr;
        std::function<void()> showSheet;
        if (box.startsWith("transfer")) {
            auto* t = open(new Tform_stock_trans);
            showSheet = [t] { t->Show_Sheet(); };
            w = t;
        } else {
            auto* t = open(new Tform_stock_taking);
            showSheet = [t] { t->Show_Sheet(); };
            w = t;
        }
        if (box.endsWith("person")) {
            w->BitBtn_ListClick();
            w->ComboBox_Select_Date->setCurrentIndex(w->ComboBox_Select_Date->count() - 1);
            Set_Text(w->ComboBox_Select_Person, text);
            w->BitBtn_SearchClick();
            QVERIFY(Wait_For_Searches(w));
            narrowed = w->ZQuery_Group;
        } else {
            showSheet();
            w->Edit_Enter->setText(text);
            Window_Key_Into(w->Edit_Enter, Qt::Key_Return);
        }
    } else if (box.startsWith("write-off")) {
        auto* w = open(new Tform_stock_change);
        if (box.endsWith("barcode")) {
            Window_Click(w->SpeedButton_Add);
            w->Edit_TIAO_MA->setText(text);
            w->Look_Up_Barcode();
        } else {
            w->ComboBox_Date->setCurrentIndex(w->ComboBox_Date->count() - 1);
            Set_Text(w->ComboBox_YUAN_YIN1, text);
            w->BitBtn_SearchClick();
            QVERIFY(Wait_For_Searches(w));
            narrowed = w->ZQuery_YI_DONG_BIAO;
        }
    } else if (box.startsWith("end of day")) {
        auto* w = open(new Tform_end_of_day);
        // The search the window starts on opening has to end before the period is changed and
        // another one begins.
        w->Finish_Search();
        const QDate today = QDate::currentDate();
        // The period begins and ends today, the day the seeded sale line carries.
        w->Show_Period(QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(0, 0)));
        if (box.endsWith("find in lines")) {
            // Queued first, because the action asks for the text while it is being triggered.
            dialogs.answerInput(text);
            w->MenuItem_Find_Item->trigger();
            // The found lines are read off the window's thread.
            w->Finish_Search();
            narrowed = w->ZQUERY_XIAO_SHOU_BIAO_DETIAL1;
        } else {
            QComboBox* filter = box.endsWith("shop")      ? w->ComboBox_Company_Name
                                : box.endsWith("till")    ? w->ComboBox_Cashier_ID
                                : box.endsWith("cashier") ? w->ComboBox_Cashier
                                                          : w->ComboBox_Salesman;
            Set_Text(filter, text);
            Window_Click(w->BitBtn_Search);
            w->Finish_Search();
            narrowed = w->ZQuery_XIAO_SHOU_BIAO_GROUP;
        }
    } else if (box == "statistics filters") {
        auto* w = open(new Tform_reports);
        // One row goes through every page and every visible filter, so each result is checked
        // inside the loop. A single narrowed pointer at the end would cover only the last one.
        for (int page = 0; page < Tform_reports::Page_Count; ++page) {
            w->Show_Report_Page(page);
            Report_Tab& tab = w->Tab(page);
            w->Finish_Search(page);
            // A page without a date box has a null pointer here.
            if (tab.date) tab.date->setCurrentIndex(tab.date->count() - 1);
            for (QComboBox* f : tab.filters) {
                // The warehouse box is shown only when the shop keeps warehouses.
                if (!f->isVisibleTo(w)) continue;
                // Puts every filter of the page back to its first entry, so that only the box
                // under test holds the text. Otherwise a filter tried earlier could be what keeps
                // the list empty.
                for (QComboBox* other : tab.filters) other->setCurrentIndex(0);
                Set_Text(f, text);
                w->Search_Click(page);
                w->Finish_Search(page);
                // The message names page and box, as the row's tag says only "statistics filters".
                QVERIFY2(Empty(tab.query), qPrintable(tab.caption + " / " + f->objectName()));
            }
        }
    } else if (box.startsWith("employee records")) {
        auto* w = open(new Tform_employee_records);
        w->ComboBox_Date->setCurrentIndex(w->ComboBox_Date->count() - 1);
        Set_Text(box.endsWith("employee") ? w->ComboBox_Employee : w->ComboBox_Barcode, text);
        w->BitBtn_SearchClick();
        QVERIFY(Wait_For_Searches(w));
        narrowed = w->ZQuery_YUAN_GONG_JI_LU_BIAO;
    } else if (box.startsWith("sales")) {
        // The settings are loaded before the sales window is constructed, as this test has no main
        // window to do it.
        Load_Global_Settings();
        auto* w = open(new Tform_sales);
        form_sales = w;
        if (box == "sales scan") {
            w->Edit_Barcode->setText(text);
            Window_Key_Into(w->Edit_Barcode, Qt::Key_Return);
            // A barcode that matches nothing must not put a line on the sale.
            QCOMPARE(w->MemDataset_Sales->RecordCount(), 0);
        } else {
            w->Edit_Card_Id->setText(text);
            // The member box is tried both ways, through its change handler and through the Return
            // key.
            w->Edit_Card_IdChange();
            Window_Key_Into(w->Edit_Card_Id, Qt::Key_Return);
        }
    } else if (box.startsWith("supplier records")) {
        auto* w = open(new Tform_supplier_records);
        w->ComboBox_Date->setCurrentIndex(w->ComboBox_Date->count() - 1);
        Set_Text(box.endsWith("supplier") ? w->ComboBox_Supplier : w->ComboBox_Barcode, text);
        w->BitBtn_SearchClick();
        QVERIFY(Wait_For_Searches(w));
        narrowed = w->List_Query;
    } else if (box == "point change card") {
        auto* d = open(new Tform_point_change);
        d->Edit_Dui_Huan_Ka_Hao->setText(text);
        // The amount is valid and within the member's 10 points, so the card number is the only
        // reason for the change to fail.
        d->Edit_Dui_Huan_Ji_Fen->setText("1");
        Window_Click(d->BitBtn_Point_Change);
        // Read straight from the database: the seeded 10 points must be untouched. An exchange of
        // 1 point that went through would show here.
        QCOMPARE(db->value("select JI_FEN from HUI_YUAN_BIAO where ID=1").toInt(), 10);
    } else if (box == "item records barcode") {
        auto* w = open(new Tform_item_records);
        w->ComboBox_Date->setCurrentIndex(w->ComboBox_Date->count() - 1);
        w->Edit_Barcode->setText(text);
        w->BitBtn_SearchClick();
        QVERIFY(Wait_For_Searches(w));
        narrowed = w->ZQuery_Item_Records;
    } else if (box == "multi-price barcode") {
        auto* d = open(new TForm_DUO_JI_JIA_GE);
        d->Edit_TIAO_MA->setText(text);
        // The box is looked up while typing and again when it is left, so both handlers are run on
        // the same text.
        d->Edit_TIAO_MAChange();
        d->Edit_TIAO_MAExit();
        narrowed = d->ZQuery_DUO_JI_JIA_GE;
    } else {
        // A name added to the data without a branch fails here instead of passing with nothing
        // tested.
        QFAIL(qPrintable("no such box: " + box));
    }

    // Comes before the other common checks and prints the collected engine messages, which tell
    // more about a refused statement than an unexpected list would.
    QVERIFY2(g_engineErrors.isEmpty(), qPrintable(g_engineErrors.join("\n")));
    // The match is case-sensitive, so select is listed in both spellings, each with a blank after
    // it. The two Chinese phrases are the program's own wording for a failed database operation
    // and for a text over the allowed length. Neither may be shown, because a hostile text should
    // simply find nothing.
    static const QRegularExpression engineWords(
        QStringLiteral("arithmetic|truncation|Malformed|Dynamic SQL|SQLCODE|select |SELECT |transliterate|数据库操作失败|"
                       "输入的文字超过了允许的长度"));
    for (const QString& t : dialogs.texts()) QVERIFY2(!engineWords.match(t).hasMatch(), qPrintable(t));
    // Done only for rows that set narrowed. The other rows have made their own checks above or
    // rely on the error and message checks alone.
    if (narrowed) QVERIFY2(Empty(narrowed), "the list is not open and empty");
}

QTEST_MAIN(TestHostileSearchBoxes)
#include "test_hostile_search_boxes.moc"
