// ctest: one program per function
// The windows whose lists test every member, sale line, purchase line,
// write-off, count or transfer line or debt read them off the window's
// thread: the members list's search dialog, its duplicate cards, its
// show-all (back on the row it stood on) and its sort, the member picker's
// search, the member records, the purchase order list, the write-off list,
// the employee records, the count-sheet and transfer lists and the lines
// of the sheet chosen there, the lines of the purchase order chosen, the
// debts summary and the chosen debtor's
// debts, the supplier records and the item records. For
// each, a slow statement on small data keeps the event loop turning while
// the status line says the search runs; the first Esc stops it in the engine
// ("查询已停止") and the window stays, the next closes it; finished, the
// search lists the same rows in the same order as the plain statement.
// The debts window keeps a status line without panels: nothing is written
// there, the search runs and stops all the same. The supplier records'
// supplier box is filled off the window's thread too. Choosing another sheet,
// order or debtor while the lines of the one before are still read stops that read:
// the lines and totals shown are always those of the row chosen.
#include "shell/employee_window_fixture.h"

#include "catalogue/unit_item_records.h"
#include "core/db_helpers.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "platform/report/report_engine.h"
#include "inventory/unit_stock_change.h"
#include "inventory/unit_stock_taking.h"
#include "inventory/unit_stock_trans.h"
#include "members/unit_debt.h"
#include "members/unit_member_payment.h"
#include "members/unit_member_records.h"
#include "members/unit_members.h"
#include "members/unit_select_member.h"
#include "purchasing/unit_orders.h"
#include "purchasing/unit_supplier_records.h"
#include "shell/unit_employee_records.h"
#include "support/searched_window.h"
#include "support/window_input.h"
#include "widgets/date_presets.h"
#include "widgets/window_fill.h"
#include "window_base/window_parts.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// The search of a window with a date preset box: "所有" (its last entry),
// then the search button.
std::function<void()> Every_Date_Search(QComboBox* dates, QPushButton* search)
{
    return [dates, search] {
        dates->setCurrentIndex(dates->count() - 1);
        Window_Click(search);
    };
}

// The purchase order window on its list page.
Tform_orders* Open_Order_List()
{
    auto* o = new Tform_orders;
    form_orders = o;
    o->Show_List();
    return o;
}

// Its search of every date.
void Search_Every_Order(Tform_orders* o)
{
    o->ComboBox_Select_Date->setCurrentIndex(o->ComboBox_Select_Date->count() - 1);
    Apply_Date_Preset(o->ComboBox_Select_Date, o->DateEdit_Min, o->DateEdit_Max);
    Window_Click(o->BitBtn_Search);
}

} // namespace

class TestOffThreadLists : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    QPointer<QWidget> w;

    void addMember(int id, const QString& card, const QString& name, int active = 1)
    {
        db->exec(QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, ZHUANG_TAI) VALUES (?, ?, ?, ?)"),
                 {id, card, name, active});
    }
    void addSaleLine(int id, const QString& card, const QDate& day)
    {
        db->exec(QStringLiteral("INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, TIAO_MA, PIN_MING, SHU_LIANG, SHI_SHOU_JIN_E, "
                                "HUI_YUAN_KA_HAO, RI_QI, SHI_JIAN) VALUES (?, ?, ?, '品', 1, 2, ?, ?, ?)"),
                 {id, 100 + id, QStringLiteral("L%1").arg(id, 3, 10, QLatin1Char('0')), card, day, QDateTime(day, QTime(9, id))});
    }

    // The window of the row, open with its first list there.
    Searched_Window openWindow(const QString& name)
    {
        Searched_Window s;
        std::function<void()> ready;   // after the first list is there
        if (name.endsWith(QLatin1String("sheet lines"))) {
            // Every date's sheets listed, the first (11 or 21) chosen; the
            // search is choosing the next (12 or 22) by the keyboard.
            TStock_Sheet_Form* f = nullptr;
            if (name.startsWith(QLatin1String("count"))) f = form_stock_taking = new Tform_stock_taking;
            else f = form_stock_trans = new Tform_stock_trans;
            f->BitBtn_ListClick();
            s = {f, f->ZQuery_Detail, f->StatusBar1, f->DBGrid_Group,
                 [f] {
                     f->DBGrid_Group->setFocus(Qt::OtherFocusReason);
                     Window_Key_Into(f->DBGrid_Group, Qt::Key_Down);
                 },
                 QStringLiteral("ID")};
            ready = Every_Date_Search(f->ComboBox_Select_Date, f->BitBtn_Search);
        } else if (name == QLatin1String("purchase order lines")) {
            // Every date's orders listed (5, 6, 7), order 6 chosen; the
            // search is choosing the next (7) by the keyboard.
            Tform_orders* o = Open_Order_List();
            s = {o, o->ZQuery_JIN_HUO_BIAO_DETIAL, o->StatusBar1, o->DBGrid_JIN_HUO_BIAO_GROUP,
                 [o] {
                     o->DBGrid_JIN_HUO_BIAO_GROUP->setFocus(Qt::OtherFocusReason);
                     Window_Key_Into(o->DBGrid_JIN_HUO_BIAO_GROUP, Qt::Key_Down);
                 },
                 QStringLiteral("ID")};
            ready = [o] {
                Search_Every_Order(o);
                QVERIFY(Wait_For_Searches(o));
                QVERIFY(o->ZQuery_JIN_HUO_BIAO_GROUP->Locate(QStringLiteral("PI_CI_RI_QI"), 6));
            };
        } else if (name == QLatin1String("debtor lines")) {
            // Debtor C3 chosen; the search is choosing C2.
            auto* d = form_debts = new TForm_debts;
            s = {d, d->ZQuery_Debt_Detail, d->StatusBar1, d->DBGrid_Debt_Group,
                 [d] { QVERIFY(d->ZQuery_Debt_Group->Locate(QStringLiteral("KE_HU_XING_MING"), QStringLiteral("C2"))); },
                 QStringLiteral("KE_HU_XING_MING"), false};
            ready = [d] { QVERIFY(d->ZQuery_Debt_Group->Locate(QStringLiteral("KE_HU_XING_MING"), QStringLiteral("C3"))); };
        } else if (name.startsWith(QLatin1String("members list"))) {
            auto* m = new Tform_members;
            form_members = m;
            s = {m, m->List_Query, m->StatusBar1, m->List_Grid, {}, QStringLiteral("ID")};
            if (name.endsWith(QLatin1String("show all"))) {
                // Back from a search, on the row it stood on.
                s.search = [m] {
                    m->List_Query->Locate(QStringLiteral("ID"), 3);
                    m->SpeedButton_AllClick();
                };
            } else if (name.endsWith(QLatin1String("sort"))) {
                s.search = [m] {
                    QAction* entry = m->PopupMenu_Sort->findChild<QAction*>(QStringLiteral("MenuItem_Sort__KA_HAO"));
                    QVERIFY(entry);
                    entry->trigger();
                };
                s.keyColumn = QStringLiteral("KA_HAO");
            } else if (name.endsWith(QLatin1String("search"))) {
                s.search = [] { Search_Members_Dialog(QStringLiteral("张")); };
            } else {
                s.search = [m] { m->MenuItem_DuplicatesClick(); };
            }
        } else if (name == QLatin1String("member picker")) {
            auto* p = new Tform_select_member;
            s = {p, p->ZQuery_HUI_YUAN_BIAO, p->StatusBar1, p->Edit_Search_Text,
                 [p] {
                     p->Edit_Search_Text->setText(QStringLiteral("张"));
                     Window_Key_Into(p->Edit_Search_Text, Qt::Key_Return);
                 },
                 QStringLiteral("ID")};
        } else if (name == QLatin1String("purchase orders")) {
            Tform_orders* o = Open_Order_List();
            // Every date.
            s = {o, o->ZQuery_JIN_HUO_BIAO_GROUP, o->StatusBar1, o->DBGrid_JIN_HUO_BIAO_GROUP, [o] { Search_Every_Order(o); },
                 QStringLiteral("PI_CI_RI_QI")};
        } else if (name == QLatin1String("employee records")) {
            // Every employee's lines of this month.
            auto* r = new Tform_employee_records;
            form_employee_records = r;
            s = {r, r->ZQuery_YUAN_GONG_JI_LU_BIAO, r->StatusBar1, r->DBGrid_YUAN_GONG_JI_LU_BIAO,
                 [r] { Window_Click(r->BitBtn_Search); }, QStringLiteral("TIAO_MA")};
        } else if (name == QLatin1String("write-offs")) {
            auto* c = new Tform_stock_change;
            form_stock_change = c;
            c->Show_List();
            s = {c, c->ZQuery_YI_DONG_BIAO, c->StatusBar1, c->DBGrid_YI_DONG_BIAO,
                 [c] {
                     c->ComboBox_Date->setCurrentIndex(c->ComboBox_Date->count() - 1);
                     Window_Click(c->BitBtn_Search);
                 },
                 QStringLiteral("ID")};
        } else if (name == QLatin1String("count sheets") || name == QLatin1String("transfer sheets")) {
            TStock_Sheet_Form* f = nullptr;
            if (name.startsWith(QLatin1String("count"))) f = form_stock_taking = new Tform_stock_taking;
            else f = form_stock_trans = new Tform_stock_trans;
            f->BitBtn_ListClick();
            // Every date.
            s = {f, f->ZQuery_Group, f->StatusBar1, f->DBGrid_Group,
                 Every_Date_Search(f->ComboBox_Select_Date, f->BitBtn_Search),
                 QStringLiteral("DAN_HAO")};
        } else if (name == QLatin1String("debts")) {
            auto* d = form_debts = new TForm_debts;
            s = {d, d->ZQuery_Debt_Group, d->StatusBar1, d->DBGrid_Debt_Group,
                 Every_Date_Search(d->ComboBox_Date, d->BitBtn_Search),
                 QStringLiteral("KE_HU_XING_MING"), false};
        } else if (name == QLatin1String("supplier records")) {
            auto* r = form_supplier_records = new Tform_supplier_records;
            s = {r, r->List_Query, r->StatusBar1, r->List_Grid,
                 Every_Date_Search(r->ComboBox_Date, r->BitBtn_Search),
                 QStringLiteral("ID")};
        } else if (name == QLatin1String("item records")) {
            // Every item's lines of every date: the barcode box blank.
            auto* r = form_item_records = new Tform_item_records;
            s = {r, r->ZQuery_Item_Records, r->StatusBar1, r->DBGrid_Item_Records,
                 Every_Date_Search(r->ComboBox_Date, r->BitBtn_Search),
                 QStringLiteral("LIU_SHUI_HAO")};
        } else if (name == QLatin1String("member payments")) {
            // Every card's top-ups of every date: the card box blank.
            auto* p = form_member_payment = new Tform_member_payment;
            s = {p, p->ZQuery_CHONG_ZHI_JI_LU, p->StatusBar1, p->Edit_Card_Id,
                 Every_Date_Search(p->ComboBox_Date, p->BitBtn_Search), QStringLiteral("ID")};
        } else {
            // Every member's lines: the card box blank.
            auto* r = new Tform_member_records;
            form_member_records = r;
            s = {r, r->ZQuery_Member_Records, r->StatusBar1, r->DBGrid_Member_Records,
                 [r] {
                     r->Edit_Card_Id->clear();
                     Window_Click(r->BitBtn_Search);
                 },
                 QStringLiteral("TIAO_MA")};
        }
        w = s.window;
        if (!Show_Active(s.window) || !Wait_For_Searches(s.window)) return {};
        if (ready) {
            ready();
            if (!Wait_For_Searches(s.window)) return {};
        }
        return s;
    }
private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY(db->start());
        addMember(1, QStringLiteral("A1"), QStringLiteral("张三"));
        addMember(2, QStringLiteral("A2"), QStringLiteral("李四"));
        addMember(3, QStringLiteral("A1"), QStringLiteral("王五"));
        addMember(4, QStringLiteral("A4"), QStringLiteral("张六"), 0);
        addMember(5, QStringLiteral("A5"), QStringLiteral("赵七"));
        addMember(6, QStringLiteral("A5"), QStringLiteral("小张"));
        const QDate today = QDate::currentDate();
        addSaleLine(1, QStringLiteral("A1"), today);
        addSaleLine(2, QString(), today);
        addSaleLine(3, QStringLiteral("A2"), today);
        addSaleLine(4, QStringLiteral("A5"), today.addYears(-2));
        addSaleLine(5, QStringLiteral("A4"), today);
        // Three purchase orders (one of two lines, one of last year) and
        // three write-offs.
        int line = 0;
        for (const auto& [order, day] : {std::pair{7, today}, std::pair{5, today}, std::pair{7, today},
                                         std::pair{6, today.addYears(-1)}})
            db->exec(QStringLiteral("INSERT INTO JIN_HUO_BIAO (ID, TIAO_MA, PIN_MING, SHU_LIANG, JIN_E, PI_CI_RI_QI, "
                                    "GONG_YING_SHANG, LEI_XING, JING_SHOU_REN, RI_QI) VALUES (?, 'P', 'P名', 1, 2, ?, '甲', "
                                    "'进货单', 'admin', ?)"),
                     {++line, order, day});
        for (int id : {3, 1, 2})
            db->exec(QStringLiteral("INSERT INTO YI_DONG_BIAO (ID, TIAO_MA, PIN_MING, SHU_LIANG, DAN_JIA, JIN_E, YUAN_YIN, "
                                    "RI_QI, SHI_JIAN) VALUES (?, 'W', 'W名', 1, 1, 1, '损坏', ?, CURRENT_TIMESTAMP)"),
                     {id, today.addDays(-400 * (id - 1))});
        // The supplier records go by the time a purchase line was written.
        db->exec(QStringLiteral("UPDATE JIN_HUO_BIAO SET SHI_JIAN=RI_QI"));
        // Count sheets 12 (two lines) and 11 (last year); transfer sheets 22
        // (two lines) and 21 (last year).
        for (const auto& [id, sheet, day] : {std::tuple{1, 12, today}, std::tuple{2, 11, today.addYears(-1)},
                                             std::tuple{3, 12, today}}) {
            db->exec(QStringLiteral("INSERT INTO PAN_DIAN_BIAO (ID, DAN_HAO, TIAO_MA, PIN_MING, KU_CUN_SHU_LIANG, "
                                    "PAN_DIAN_SHU_LIANG, KU_CUN_CHA_E, CAO_ZUO_YUAN, RI_QI, SHI_JIAN) "
                                    "VALUES (?, ?, 'C', 'C名', 2, 1, -1, 'admin', ?, CURRENT_TIMESTAMP)"),
                     {id, sheet, day});
            db->exec(QStringLiteral("INSERT INTO DIAO_BO_BIAO (ID, DAN_HAO, TIAO_MA, PIN_MING, SHU_LIANG, DAN_JIA, JIN_E, "
                                    "DIAO_CHU_CANG_KU, DIAO_RU_CANG_KU, CAO_ZUO_YUAN, RI_QI, SHI_JIAN) "
                                    "VALUES (?, ?, 'T', 'T名', 1, 2, 2, '甲库', '乙库', 'admin', ?, CURRENT_TIMESTAMP)"),
                     {id, sheet + 10, day});
        }
        // Debtors: C2 still owes 6, C1 paid off, C3 owes 3.
        int debt = 0;
        for (const auto& [debtor, amount] : {std::pair{"C2", -10}, std::pair{"C2", 4}, std::pair{"C1", -5},
                                             std::pair{"C1", 5}, std::pair{"C3", -3}})
            db->exec(QStringLiteral("INSERT INTO QIAN_ZHANG_BIAO (ID, KE_HU_XING_MING, LIAN_XI_DIAN_HUA, ZONG_JIN_E, "
                                    "YE_WU_LEI_XING, SHI_JIAN) VALUES (?, ?, '5550', ?, '1', CURRENT_TIMESTAMP)"),
                     {++debt, QString::fromLatin1(debtor), amount});
    }
    void cleanup()
    {
        Set_Background_Query_Delay({});
        delete w.data();
        Flush_Closed_Windows();
        db.reset();
    }

    void slowSearchKeepsTheWindowUsableAndEscStopsIt_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"members list search", "members list duplicates", "members list show all",
                                 "members list sort", "member picker", "member records", "employee records",
                                 "purchase orders", "write-offs", "count sheets", "transfer sheets", "debts",
                                 "supplier records", "item records", "count sheet lines", "transfer sheet lines",
                                 "purchase order lines", "debtor lines", "member payments"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void slowSearchKeepsTheWindowUsableAndEscStopsIt()
    {
        QFETCH(QString, name);
        const Searched_Window s = openWindow(name);
        QVERIFY(s.window);
        Check_Slow_Search_Stops(s, *db->dialogs);
    }

    // The window opens and searches before its supplier box is filled; the
    // names come as the plain statement gives them, after the first entry,
    // and what the box shows stays.
    void supplierBoxFillsWhenTheNamesArrive()
    {
        db->exec(QStringLiteral("UPDATE JIN_HUO_BIAO SET GONG_YING_SHANG='乙' WHERE ID=4"));
        QCOMPARE(db->column(QStringLiteral("select distinct GONG_YING_SHANG from JIN_HUO_BIAO order by 1")),
                 (QStringList{"乙", "甲"}));
        auto* r = form_supplier_records = new Tform_supplier_records;
        w = r;
        auto entries = [r] {
            QStringList all;
            for (int i = 0; i < r->ComboBox_Supplier->count(); ++i) all << r->ComboBox_Supplier->itemText(i);
            return all;
        };
        QCOMPARE(entries(), QStringList{QStringLiteral("所有供应商")});
        // The window is not shown: its opening's reads (its warehouse box)
        // run here; the search follows them at once.
        QVERIFY(Run_Window_Opening(r));
        QCOMPARE(entries(), QStringList{QStringLiteral("所有供应商")});
        QVERIFY(r->List_Query->Opening());
        r->ComboBox_Supplier->setEditText(QStringLiteral("甲"));
        QTRY_COMPARE(entries(), (QStringList{"所有供应商", "乙", "甲"}));
        QCOMPARE(r->ComboBox_Supplier->currentText(), QStringLiteral("甲"));
        QVERIFY(Wait_For_Searches(r));
        QCOMPARE(db->dialogs->messages(), QStringList());
    }

    void sameRowsAndOrderAsThePlainStatement_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QStringList>("expected");
        // Every member, inactive too, whose card or name holds the text.
        QTest::newRow("members list search")
            << "members list search"
            << "select ID from HUI_YUAN_BIAO where KA_HAO containing '张' or XING_MING containing '张' order by ID"
            << QStringList{"1", "4", "6"};
        QTest::newRow("members list duplicates")
            << "members list duplicates"
            << "select ID from HUI_YUAN_BIAO a where (select count(*) from HUI_YUAN_BIAO b where b.KA_HAO=a.KA_HAO) > 1 "
               "order by ID"
            << QStringList{"1", "3", "5", "6"};
        // Every member by ID; by card number once sorted on it.
        QTest::newRow("members list show all")
            << "members list show all" << "select ID from HUI_YUAN_BIAO order by ID"
            << QStringList{"1", "2", "3", "4", "5", "6"};
        QTest::newRow("members list sort")
            << "members list sort" << "select KA_HAO from HUI_YUAN_BIAO order by KA_HAO"
            << QStringList{"A1", "A1", "A2", "A4", "A5", "A5"};
        QTest::newRow("member picker")
            << "member picker" << "select ID from HUI_YUAN_BIAO where XING_MING containing '张' order by ID"
            << QStringList{"1", "4", "6"};
        // This month's lines of any member.
        QTest::newRow("member records")
            << "member records"
            << "select TIAO_MA from XIAO_SHOU_BIAO where HUI_YUAN_KA_HAO<>'' and RI_QI>=? and RI_QI<=? order by TIAO_MA"
            << QStringList{"L001", "L003", "L005"};
        // This month's lines of every employee.
        QTest::newRow("employee records")
            << "employee records" << "select TIAO_MA from XIAO_SHOU_BIAO where RI_QI>=? and RI_QI<=? order by TIAO_MA"
            << QStringList{"L001", "L002", "L003", "L005"};
        // Every date: each order once, by its number.
        QTest::newRow("purchase orders")
            << "purchase orders" << "select distinct PI_CI_RI_QI from JIN_HUO_BIAO order by 1" << QStringList{"5", "6", "7"};
        QTest::newRow("write-offs") << "write-offs" << "select ID from YI_DONG_BIAO order by ID" << QStringList{"1", "2", "3"};
        // Every date: each sheet once, by its number.
        QTest::newRow("count sheets") << "count sheets" << "select distinct DAN_HAO from PAN_DIAN_BIAO order by 1"
                                      << QStringList{"11", "12"};
        QTest::newRow("transfer sheets") << "transfer sheets" << "select distinct DAN_HAO from DIAO_BO_BIAO order by 1"
                                         << QStringList{"21", "22"};
        // The debtors whose rows add up to less than zero.
        QTest::newRow("debts") << "debts"
                               << "select KE_HU_XING_MING from QIAN_ZHANG_BIAO group by KE_HU_XING_MING, LIAN_XI_DIAN_HUA "
                                  "having sum(ZONG_JIN_E) < 0 order by 1"
                               << QStringList{"C2", "C3"};
        // The lines of the sheet chosen, in their order.
        QTest::newRow("count sheet lines") << "count sheet lines"
                                           << "select ID from PAN_DIAN_BIAO where DAN_HAO=12 order by ID"
                                           << QStringList{"1", "3"};
        QTest::newRow("transfer sheet lines") << "transfer sheet lines"
                                              << "select ID from DIAO_BO_BIAO where DAN_HAO=22 order by ID"
                                              << QStringList{"1", "3"};
        // The lines of the order chosen (7), in their order.
        QTest::newRow("purchase order lines") << "purchase order lines"
                                              << "select ID from JIN_HUO_BIAO where PI_CI_RI_QI=7 order by ID"
                                              << QStringList{"1", "3"};
        // The debts (not the repayment) of the debtor chosen.
        QTest::newRow("debtor lines") << "debtor lines"
                                      << "select KE_HU_XING_MING from QIAN_ZHANG_BIAO where KE_HU_XING_MING='C2' "
                                         "and ZONG_JIN_E<0"
                                      << QStringList{"C2"};
        // Every purchase line of every date.
        QTest::newRow("supplier records") << "supplier records" << "select ID from JIN_HUO_BIAO order by ID"
                                          << QStringList{"1", "2", "3", "4"};
        // Every sale line of every date, newest first.
        QTest::newRow("item records") << "item records"
                                      << "select LIU_SHUI_HAO from XIAO_SHOU_BIAO order by SHI_JIAN desc"
                                      << QStringList{"105", "103", "102", "101", "104"};
    }
    void sameRowsAndOrderAsThePlainStatement()
    {
        QFETCH(QString, name);
        QFETCH(QString, plain);
        QFETCH(QStringList, expected);
        QVariantList params;
        if (plain.contains(u'?')) {
            const QDate today = QDate::currentDate();
            params = {QDate(today.year(), today.month(), 1), today.addDays(today.daysInMonth())};
        }
        QCOMPARE(db->column(plain, params), expected);
        const Searched_Window s = openWindow(name);
        QVERIFY(s.window);
        s.search();
        QVERIFY(Wait_For_Searches(s.window));
        QStringList shown = Listed_Keys(s.query, s.keyColumn);
        // The member, employee and supplier records and the debts list their
        // rows as the engine finds them.
        if (name == QLatin1String("member records") || name == QLatin1String("employee records")
            || name == QLatin1String("supplier records") || name == QLatin1String("debts"))
            shown.sort();
        QCOMPARE(shown, expected);
        // Show-all is back on the row it stood on.
        if (name.endsWith(QLatin1String("show all"))) QCOMPARE(s.query->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
        QCOMPARE(db->dialogs->messages(), QStringList());
        QVERIFY(!s.query->Opening());
        // The status line tells of the rows (after their first paint).
        QTRY_VERIFY(s.status->PanelText(0) != QStringLiteral("正在查询..."));
    }

    // The lines of a sheet or debtor chosen while those of the one before
    // are still read: the read before is stopped and never shows; the lines
    // and their totals are the row chosen last.
    void choosingAnotherRowShowsItsOwnLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("total");   // a count of lines, or (debts) an amount in the money format
        // Back on sheet 11 (21): its one line.
        QTest::newRow("count sheet lines") << "count sheet lines" << "select ID from PAN_DIAN_BIAO where DAN_HAO=11"
                                           << QStringList{"2"} << "Edit_DETIAL_Records_Count" << 1;
        QTest::newRow("transfer sheet lines") << "transfer sheet lines" << "select ID from DIAO_BO_BIAO where DAN_HAO=21"
                                              << QStringList{"2"} << "Edit_DETIAL_Records_Count" << 1;
        // Back on order 6 from 7 (two lines): its one line.
        QTest::newRow("purchase order lines") << "purchase order lines"
                                              << "select ID from JIN_HUO_BIAO where PI_CI_RI_QI=6" << QStringList{"4"}
                                              << "Edit_DETIAL_Records_Count" << 1;
        // Back on C3: its one debt of 3.
        QTest::newRow("debtor lines") << "debtor lines"
                                      << "select KE_HU_XING_MING from QIAN_ZHANG_BIAO where KE_HU_XING_MING='C3' and ZONG_JIN_E<0"
                                      << QStringList{"C3"} << "Edit_Total_Debts" << -3;
    }
    void choosingAnotherRowShowsItsOwnLines()
    {
        QFETCH(QString, name);
        QFETCH(QString, plain);
        QFETCH(QStringList, expected);
        QFETCH(QString, box);
        QFETCH(int, total);
        QCOMPARE(db->column(plain), expected);
        const Searched_Window s = openWindow(name);
        QVERIFY(s.window);
        const QString before = Listed_Keys(s.query, s.keyColumn).join(u',');
        Make_Searches_Slow();
        s.search();
        QVERIFY(s.query->Opening());
        // The slowed statement under way.
        QTRY_VERIFY_WITH_TIMEOUT(Slowed_Statements_Running() > 0, 60000);
        // Back on the row chosen first, read at once.
        Set_Background_Query_Delay({});
        if (name == QLatin1String("debtor lines")) {
            auto* d = static_cast<TForm_debts*>(s.window.data());
            QVERIFY(d->ZQuery_Debt_Group->Locate(QStringLiteral("KE_HU_XING_MING"), QStringLiteral("C3")));
        } else {
            Window_Key_Into(s.keys, Qt::Key_Up);
        }
        QVERIFY(Wait_For_Searches(s.window));
        // The search that was stopped has ended and what it posted is
        // handled: the lines shown are still the row's own.
        QTRY_COMPARE_WITH_TIMEOUT(Stopped_Reads_Running(), 0, 60000);
        QVERIFY(Stopped_Searches_Delivered());
        QCOMPARE(Listed_Keys(s.query, s.keyColumn), expected);
        QCOMPARE(Listed_Keys(s.query, s.keyColumn).join(u','), before);
        const bool debts = name == QLatin1String("debtor lines");
        QCOMPARE(s.window->findChild<QLineEdit*>(box)->text(),
                 debts ? Format_Money(Currency::fromInt(total)) : Format_Money(Settings().Quantity_Format, Currency::fromInt(total)));
        QCOMPARE(db->dialogs->messages(), QStringList());
    }

    // Printing the lines while they are still read waits for them: the
    // print has the lines of the row chosen and their total.
    void printingLinesWaitsForThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("totalObject");
        QTest::addColumn<int>("total");   // as above
        // Sheet 12 (22): two lines; debtor C2: one debt of 10.
        QTest::newRow("count sheet lines") << "count sheet lines" << "frDBDataSet_Detail" << QStringList{"1", "3"}
                                           << "Memo_Record_Count" << 2;
        QTest::newRow("transfer sheet lines") << "transfer sheet lines" << "frDBDataSet_Detail" << QStringList{"1", "3"}
                                              << "Memo_Record_Count" << 2;
        // Order 7: two lines.
        QTest::newRow("purchase order lines") << "purchase order lines" << "frDBDataSet_JIN_HUO_BIAO_DETIAL"
                                              << QStringList{"1", "3"} << "Memo_Record_Count" << 2;
        QTest::newRow("debtor lines") << "debtor lines" << "frDBDataSet_Debt_Detail" << QStringList{"C2"}
                                      << "Memo_ZONG_JIN_E" << -10;
    }
    void printingLinesWaitsForThem()
    {
        QFETCH(QString, name);
        QFETCH(QString, dataSet);
        QFETCH(QStringList, expected);
        QFETCH(QString, totalObject);
        QFETCH(int, total);
        const bool debts = name == QLatin1String("debtor lines");
        const QString totalText = debts ? QStringLiteral("总欠款金额：") + Format_Money(Currency::fromInt(total))
                                        : QStringLiteral("共有条数：") + Format_Money(Settings().Quantity_Format, Currency::fromInt(total));
        const Searched_Window s = openWindow(name);
        QVERIFY(s.window);
        Make_Searches_Slow();
        s.search();
        QVERIFY(s.query->Opening());
        QStringList printed;
        QString printedTotal;
        Set_Report_Output_Hook([&](ReportEngine& r, ReportAction) {
            printedTotal = r.text(totalObject);
            const ReportDataSource* rows = r.dataSource(dataSet);
            QVERIFY(rows);
            for (int i = 0; i < rows->rowCount(); ++i) printed << rows->value(i, rows->columnOf(s.keyColumn)).toString();
        });
        bool done = false;
        if (auto* d = qobject_cast<TForm_debts*>(s.window.data())) done = d->MenuItem_Print_Debt_DetailClick();
        else if (auto* o = qobject_cast<Tform_orders*>(s.window.data())) done = o->BitBtn_Print_Order_DetialClick();
        else done = static_cast<TStock_Sheet_Form*>(s.window.data())->BitBtn_Print_Order_DetialClick();
        Set_Report_Output_Hook({});
        QVERIFY(done);
        QVERIFY(!s.query->Opening());
        QCOMPARE(printed, expected);
        QCOMPARE(printedTotal, totalText);
        QCOMPARE(db->dialogs->messages(), QStringList());
    }
};

QTEST_MAIN(TestOffThreadLists)
#include "test_off_thread_lists.moc"
