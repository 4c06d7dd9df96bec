#pragma once
// Every kind of document a window saves, as a clerk saves it in its window:
// the shop's figures and the window with the clerk's values typed in, the
// save with its questions answered, the same save again, and the figures
// the document moves (before it, after one of it); for a kind that draws a
// number or id, the number it is known by and the next document of the
// kind in a window of its own (after two of it). The tests of documents
// sent again after a cut commit or a lost server and of saves while the
// server stops walk this one table.
#include "shell/employee_window_fixture.h"

#include "catalogue/unit_import_item.h"
#include "catalogue/unit_items.h"
#include "checkout/settle.h"
#include "checkout/unit_payment.h"
#include "core/db_helpers.h"
#include "core/document.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "inventory/unit_stock_change.h"
#include "inventory/unit_stock_taking.h"
#include "inventory/unit_stock_trans.h"
#include "members/unit_debt.h"
#include "members/unit_members.h"
#include "members/unit_point_change.h"
#include "purchasing/unit_orders.h"
#include "reports/unit_hand_over.h"
#include "reports/unit_income_expense.h"
#include "sales/unit_sales.h"
#include "support/cut_commit.h"
#include "support/shop_and_till.h"
#include "support/window_thread_watch.h"
#include "support/window_input.h"
#include "window_base/kept_document.h"
#include "window_base/unit_import_mode.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace Document_Kinds {


inline Connection& Db() { return Shared_Connection(); }
// The test's own read-back, also from inside a box's script.
inline QVariant Value(const QString& sql, const QVariantList& params = {})
{
    const Test_Own_Statements own;
    return Sql_Value(Db(), sql, params);
}
inline int Count(const QString& sql, const QVariantList& params = {}) { return Value(sql, params).toInt(); }
// Money as the database holds it, shown with two decimals ("none" for NULL
// or no row).
inline QString Money_Of(const QString& sql, const QVariantList& params = {})
{
    const QVariant v = Value(sql, params);
    return v.isValid() && !v.isNull() ? Format_Money(QStringLiteral("0.00"), Currency::fromVariant(v)) : QStringLiteral("none");
}
inline QString Figures(const QStringList& parts) { return parts.join(QStringLiteral(", ")); }

// A control of the window by its object name, as the tests reach every control.
template <class T>
inline T* Child(QObject* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found) qWarning("no control %s", name);
    return found;
}
inline void Click(QObject* window, const char* name)
{
    if (QPushButton* b = Child<QPushButton>(window, name)) Window_Click(b);
}
inline void Type_Into(QObject* window, const char* name, const QString& text)
{
    if (QLineEdit* e = Child<QLineEdit>(window, name)) e->setText(text);
}
inline void Key_Into(QObject* window, const char* name, Qt::Key key)
{
    if (QWidget* w = Child<QWidget>(window, name)) {
        w->setFocus();
        Window_Key_Into(w, key);
    }
}

inline int Add_Item(const QString& barcode, const QString& stock, const QString& warehouse = QString(), const QString& cost = QStringLiteral("2"))
{
    const int id = Next_Generator_Id(Db(), QStringLiteral("SHANG_PIN_BIAO"));
    Sql_Exec(Db(),
             "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, JIAN_MA, DAN_WEI, GUI_GE, LING_SHOU_JIA, HUI_YUAN_JIA, "
             "KU_CUN_SHU_LIANG, JIN_JIA, ZHUANG_TAI, CANG_KU, LEI_BIE) values (?,?,?,'x','个','',5,0,?,?,1,?,'饮料')",
             {id, barcode, barcode + QStringLiteral("名"), stock, cost, warehouse});
    return id;
}
inline int Add_Member(const QString& card, const QString& points, const QString& uses = QStringLiteral("0"))
{
    const int id = Next_Generator_Id(Db(), QStringLiteral("HUI_YUAN_BIAO"));
    Sql_Exec(Db(),
             "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIN_E, JI_FEN, CI_SHU, XIAO_FEI_CI_SHU, XIAO_FEI_SHU_LIANG, "
             "XIAO_FEI_JIN_E, ZHUANG_TAI, MIAN_SHUI) values (?,?,?,0,?,?,0,0,0,1,0)",
             {id, card, QStringLiteral("会员") + card, points, uses});
    return id;
}
inline void Add_Warehouse(const QString& name)
{
    Sql_Exec(Db(), "insert into CANG_KU_BIAO (ID, MING_CHENG) values (?, ?)", {Next_Generator_Id(Db(), "CANG_KU_BIAO"), name});
}
inline QString Stock_Of(const QString& barcode, const QString& warehouse = QString())
{
    return warehouse.isEmpty() ? Money_Of("select sum(KU_CUN_SHU_LIANG) from SHANG_PIN_BIAO where TIAO_MA=?", {barcode})
                               : Money_Of("select sum(KU_CUN_SHU_LIANG) from SHANG_PIN_BIAO where TIAO_MA=? and CANG_KU=?",
                                          {barcode, warehouse});
}

// One kind of document as a clerk saves it in its window.
struct Kind {
    // The shop's figures and the window, the clerk's values typed in.
    std::function<QWidget*(ScriptedDialogs& d)> open;
    // The save, the questions it asks answered as the clerk answers them.
    std::function<void(QWidget* w, ScriptedDialogs& d)> save;
    // The save command again, as the message says (nothing asked again).
    std::function<void(QWidget* w)> again;
    // The figures the document moves, and what they are before it and
    // after one of it.
    std::function<QString()> figures;
    QString none, one;
    // What saving again shows once it is stored (stored: it was stored by
    // the cut commit and found; else written now).
    std::function<QStringList(bool stored)> shown = [](bool) { return QStringList(); };
    // The window shows the document saved (QVERIFY inside).
    std::function<void(QWidget* w)> showsSaved = [](QWidget*) {};
    // The number or id the document is known by, and the generator it is
    // drawn from (none: the kind draws none of its own); every document's,
    // in order.
    QString generator;
    std::function<qint64()> number;
    std::function<QList<qint64>()> numbers;
    // A kind that draws a number is opened in two parts: the shop's figures
    // (shop), then the window with the clerk's values (compose; n: 0 for
    // the first document, 1 for the next, in a window of its own).
    std::function<void()> shop;
    std::function<QWidget*(ScriptedDialogs& d, int n)> compose;
    // After the next document: the figures, and the messages its save shows.
    QString two;
    QStringList shownNext;
};

// The document is known by the number read by numberSql, drawn from the
// table's generator.
inline void Known_By(Kind& k, const char* table, const char* numberSql)
{
    k.generator = QString::fromLatin1(table);
    const QString sql = QString::fromUtf8(numberSql);
    k.number = [sql] { return Value(sql).toLongLong(); };
    k.numbers = [sql] {
        QList<qint64> all;
        QSqlQuery q = Sql_Exec(Db(), sql);
        while (q.next()) all << q.value(0).toLongLong();
        std::sort(all.begin(), all.end());
        return all;
    };
}

// The kind opened as its two parts are: the shop's figures, then the window.
inline void Opened_In_Parts(Kind& k)
{
    k.open = [shop = k.shop, compose = k.compose](ScriptedDialogs& d) -> QWidget* {
        shop();
        return compose(d, 0);
    };
}

// One document of the kind stored and shown saved (marks: the documents'
// marks before it), known by the number drawn for it and none drawn since
// (QCOMPARE inside).
inline void Stored_Once(Kind& k, QWidget* w, int marks, qint64 drawn)
{
    QCOMPARE(k.figures(), k.one);
    k.showsSaved(w);
    QCOMPARE(Count("select count(*) from DAN_JU_BIAO_JI_BIAO"), marks + 1);
    if (!k.generator.isEmpty()) {
        QCOMPARE(k.number(), drawn);
        QCOMPARE(qint64(Current_Generator_Id(Db(), k.generator)), drawn);
    }
}

// The window shown and active, its first reads there.
template <class W>
inline W* Shown(W* w)
{
    if (!Show_Active(w) || !Wait_For_Searches(w) || !Wait_For_Reads(w))
        qWarning("the window %s did not open", qPrintable(w->objectName()));
    return w;
}

// --- the kinds ----------------------------------------------------------------------------------

inline Kind Repayment()
{
    Kind k;
    k.shop = [] {
        const int id = Next_Generator_Id(Db(), QStringLiteral("QIAN_ZHANG_BIAO"));
        Sql_Exec(Db(),
                 "insert into QIAN_ZHANG_BIAO (ID, KE_HU_XING_MING, LIAN_XI_DIAN_HUA, ZONG_JIN_E, YE_WU_LEI_XING, "
                 "YE_WU_HAO_MA, SHI_JIAN) values (?, 'D', '135', -100, '1', 'R1', ?)",
                 {id, QDateTime::currentDateTime().addSecs(-3600)});
    };
    k.compose = [](ScriptedDialogs&, int) -> QWidget* {
        auto* w = new TForm_debts;
        form_debts = w;
        Shown(w);
        return w;
    };
    k.save = [](QWidget* w, ScriptedDialogs& d) {
        d.answer(DialogAnswer::Yes);
        d.answerInput(QStringLiteral("30"));
        Key_Into(w, "DBGrid_Debt_Group", Qt::Key_F2);
    };
    k.again = [](QWidget* w) { Key_Into(w, "DBGrid_Debt_Group", Qt::Key_F2); };
    k.figures = [] {
        return Figures({QString::number(Count("select count(*) from QIAN_ZHANG_BIAO where ZONG_JIN_E>0")) + " repayments",
                        "owed " + Money_Of("select sum(ZONG_JIN_E) from QIAN_ZHANG_BIAO")});
    };
    k.none = "0 repayments, owed -100.00";
    k.one = "1 repayments, owed -70.00";   // -100 + 30
    k.shown = [](bool) { return QStringList{QStringLiteral("本次还款成功,还款金额：30，仍欠金额：-70")}; };
    k.showsSaved = [](QWidget* w) {
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(Child<QLineEdit>(w, "Edit_Current_Debts")->text(), QStringLiteral("-70.00"));
    };
    Known_By(k, "QIAN_ZHANG_BIAO", "select ID from QIAN_ZHANG_BIAO where ZONG_JIN_E>0");
    k.two = "2 repayments, owed -40.00";   // -100 + 30 + 30
    k.shownNext = {QStringLiteral("本次还款成功,还款金额：30，仍欠金额：-40")};
    Opened_In_Parts(k);
    return k;
}

inline Kind Income_Or_Expense()
{
    Kind k;
    k.shop = [] {};
    k.compose = [](ScriptedDialogs&, int) -> QWidget* {
        auto* w = new Tform_income_expense;
        form_income_expense = w;
        Shown(w);
        w->Show_Add();
        Type_Into(w, "Edit_MING_CHENG", QStringLiteral("房租"));
        Type_Into(w, "Edit_JIN_E", QStringLiteral("-800"));
        w->Edit_JIN_EExit();
        Child<QComboBox>(w, "ComboBox_Account")->setEditText(QStringLiteral("现金"));
        return w;
    };
    k.save = [](QWidget* w, ScriptedDialogs&) { Click(w, "BitBtn_Save"); };
    k.again = [](QWidget* w) { Click(w, "BitBtn_Save"); };
    k.figures = [] {
        return Figures({QString::number(Count("select count(*) from SHOU_ZHI_BIAO")) + " entries",
                        "现金 " + Money_Of("select JIN_E from ZHANG_HU_BIAO where MING_CHENG='现金'")});
    };
    k.none = "0 entries, 现金 none";
    k.one = "1 entries, 现金 -800.00";   // a new account holding the expense
    k.showsSaved = [](QWidget* w) {
        auto* book = static_cast<Tform_income_expense*>(w);
        QCOMPARE(Child<QTabWidget>(w, "PageControl1")->currentWidget()->objectName(), QStringLiteral("TabSheet_List"));
        // The list is read again off the window's thread.
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(book->List_Query->RecordCount(), 1);
        QCOMPARE(book->List_Query->FieldByName("MING_CHENG")->AsString(), QStringLiteral("房租"));
    };
    Known_By(k, "SHOU_ZHI_BIAO", "select ID from SHOU_ZHI_BIAO");
    k.two = "2 entries, 现金 -1600.00";
    Opened_In_Parts(k);
    return k;
}

// A purchase order (or its return) of the item 690001 (stock 5, cost 2).
inline Kind Purchase(bool purchaseReturn)
{
    Kind k;
    k.shop = [] {
        Sql_Exec(Db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set LEI_JI_SHU_LIANG=1, ZHI_NENG_TI_SHI=0");
        Load_Global_Settings();
        Add_Item("690001", "5");
    };
    k.compose = [purchaseReturn](ScriptedDialogs& d, int) -> QWidget* {
        auto* w = new Tform_orders;
        form_orders = w;
        Shown(w);
        Click(w, purchaseReturn ? "BitBtn_Return_Order" : "BitBtn_Purchase_Order");
        Child<QComboBox>(w, "ComboBox_Supplier")->setEditText(QStringLiteral("甲供应商"));
        d.answerInput(purchaseReturn ? QStringLiteral("3") : QStringLiteral("10"));
        Type_Into(w, "Edit_Enter", QStringLiteral("690001"));
        Key_Into(w, "Edit_Enter", Qt::Key_Return);
        return w;
    };
    k.save = [](QWidget* w, ScriptedDialogs& d) {
        d.answer(DialogAnswer::Yes);
        Key_Into(w, "Edit_Enter", Qt::Key_End);
        QVERIFY(Wait_For_Reads(w));
    };
    k.again = [](QWidget* w) {
        Key_Into(w, "Edit_Enter", Qt::Key_End);
        QVERIFY(Wait_For_Reads(w));
    };
    k.figures = [] {
        return Figures({QString::number(Count("select count(*) from JIN_HUO_BIAO")) + " rows", "stock " + Stock_Of("690001"),
                        QString::number(Count("select count(*) from GONG_YING_SHANG_BIAO")) + " suppliers"});
    };
    k.none = "0 rows, stock 5.00, 0 suppliers";
    k.one = purchaseReturn ? "1 rows, stock 2.00, 1 suppliers"      // 5 - 3
                           : "1 rows, stock 15.00, 1 suppliers";    // 5 + 10
    k.showsSaved = [](QWidget* w) {
        auto* orders = static_cast<Tform_orders*>(w);
        QVERIFY(orders->MemDataset_Orders->IsEmpty());
        QCOMPARE(orders->PageControl1->currentWidget(), orders->TabSheet_List);
        QCOMPARE(orders->ZQuery_JIN_HUO_BIAO_GROUP->FieldByName("PI_CI_RI_QI")->AsInteger(),
                 Value("select PI_CI_RI_QI from JIN_HUO_BIAO").toInt());
    };
    Known_By(k, "PI_CI", "select PI_CI_RI_QI from JIN_HUO_BIAO");
    k.two = purchaseReturn ? "2 rows, stock -1.00, 1 suppliers"     // 5 - 3 - 3
                           : "2 rows, stock 25.00, 1 suppliers";    // 5 + 10 + 10
    Opened_In_Parts(k);
    return k;
}

// A count sheet of A (stock 10) counted 7, added to the stock.
inline Kind Count_Sheet()
{
    Kind k;
    k.shop = [] {
        Sql_Exec(Db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set LEI_JI_SHU_LIANG=1, ZHI_NENG_TI_SHI=0");
        Load_Global_Settings();
        QFile::remove(Stock_Taking_Options_File());
        Add_Item("A", "10");
    };
    k.compose = [](ScriptedDialogs& d, int) -> QWidget* {
        auto* w = new Tform_stock_taking;
        form_stock_taking = w;
        Shown(w);
        w->Show_Sheet();
        Child<QCheckBox>(w, "CheckBox_Update_Ku_Cun")->setChecked(true);
        Child<QCheckBox>(w, "CheckBox_Lei_Jia")->setChecked(true);
        d.answerInput(QStringLiteral("7"));
        Type_Into(w, "Edit_Enter", QStringLiteral("A"));
        Key_Into(w, "Edit_Enter", Qt::Key_Return);
        return w;
    };
    k.save = [](QWidget* w, ScriptedDialogs&) { Key_Into(w, "Edit_Enter", Qt::Key_End); };
    k.again = [](QWidget* w) { Key_Into(w, "Edit_Enter", Qt::Key_End); };
    k.figures = [] {
        return Figures({QString::number(Count("select count(*) from PAN_DIAN_BIAO")) + " rows", "stock " + Stock_Of("A")});
    };
    k.none = "0 rows, stock 10.00";
    k.one = "1 rows, stock 17.00";   // 10 + 7
    k.showsSaved = [](QWidget* w) {
        auto* sheet = static_cast<Tform_stock_taking*>(w);
        // The list is read again off the window's thread, standing on the saved row.
        QVERIFY(Wait_For_Searches(w));
        QVERIFY(Wait_For_Reads(w));
        QVERIFY(sheet->MemDataset_Stocks->IsEmpty());
        QCOMPARE(sheet->PageControl1->currentWidget(), sheet->TabSheet_List);
        QCOMPARE(sheet->Current_Sheet(), Value("select DAN_HAO from PAN_DIAN_BIAO").toInt());
    };
    Known_By(k, "PAN_DIAN_DAN_HAO", "select DAN_HAO from PAN_DIAN_BIAO");
    k.two = "2 rows, stock 24.00";   // 10 + 7 + 7
    Opened_In_Parts(k);
    return k;
}

// "更新" of a saved sheet (A counted 7, stock 10), the count added.
inline Kind Count_Update()
{
    Kind k = Count_Sheet();
    const auto openSheet = k.open;
    k.open = [openSheet](ScriptedDialogs& d) -> QWidget* {
        QWidget* w = openSheet(d);
        // Saved without touching the stock; the update then adds the count.
        Child<QCheckBox>(w, "CheckBox_Update_Ku_Cun")->setChecked(false);
        Key_Into(w, "Edit_Enter", Qt::Key_End);
        if (!Wait_For_Searches(w)) qWarning("the saved sheet is not listed");
        Child<QCheckBox>(w, "CheckBox_Lei_Jia")->setChecked(true);
        return w;
    };
    k.save = [](QWidget* w, ScriptedDialogs& d) {
        d.answer(DialogAnswer::Yes);
        Click(w, "BitBtn_Update_Orders");
    };
    k.again = [](QWidget* w) { Click(w, "BitBtn_Update_Orders"); };
    k.figures = [] { return Figures({QString::number(Count("select count(*) from PAN_DIAN_BIAO")) + " rows", "stock " + Stock_Of("A")}); };
    k.none = "1 rows, stock 10.00";
    k.one = "1 rows, stock 17.00";   // 10 + 7
    k.showsSaved = [](QWidget*) {};
    k.generator.clear();
    k.compose = {};
    return k;
}

// A transfer of 3 of T from A (stock 10) to B (stock 2).
inline Kind Transfer()
{
    Kind k;
    k.shop = [] {
        Sql_Exec(Db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set LEI_JI_SHU_LIANG=1, ZHI_NENG_TI_SHI=0");
        Load_Global_Settings();
        for (const char* name : {"A", "B"}) Add_Warehouse(QString::fromLatin1(name));
        Add_Item("T", "10", "A");
        Add_Item("T", "2", "B");
    };
    k.compose = [](ScriptedDialogs& d, int) -> QWidget* {
        auto* w = new Tform_stock_trans;
        form_stock_trans = w;
        Shown(w);
        w->Show_Sheet();
        QComboBox* source = Child<QComboBox>(w, "ComboBox_CANG_KU");
        source->setCurrentIndex(source->findText("A"));
        Child<QComboBox>(w, "ComboBox_CANG_KU2")->setEditText("B");
        d.answerInput(QStringLiteral("3"));
        Type_Into(w, "Edit_Enter", QStringLiteral("T"));
        Key_Into(w, "Edit_Enter", Qt::Key_Return);
        return w;
    };
    k.save = [](QWidget* w, ScriptedDialogs&) { Key_Into(w, "Edit_Enter", Qt::Key_End); };
    k.again = [](QWidget* w) { Key_Into(w, "Edit_Enter", Qt::Key_End); };
    k.figures = [] {
        return Figures({QString::number(Count("select count(*) from DIAO_BO_BIAO")) + " rows", "A " + Stock_Of("T", "A"),
                        "B " + Stock_Of("T", "B")});
    };
    k.none = "0 rows, A 10.00, B 2.00";
    k.one = "1 rows, A 7.00, B 5.00";   // 3 moved
    k.showsSaved = [](QWidget* w) {
        auto* sheet = static_cast<Tform_stock_trans*>(w);
        // The list is read again off the window's thread, standing on the saved row.
        QVERIFY(Wait_For_Searches(w));
        QVERIFY(Wait_For_Reads(w));
        QVERIFY(sheet->MemDataset_Trans->IsEmpty());
        QCOMPARE(sheet->Current_Sheet(), Value("select DAN_HAO from DIAO_BO_BIAO").toInt());
    };
    Known_By(k, "DIAO_BO_BIAO_DAN_HAO", "select DAN_HAO from DIAO_BO_BIAO");
    k.two = "2 rows, A 4.00, B 8.00";   // 3 moved twice
    Opened_In_Parts(k);
    return k;
}

// A write-off of 2 of T (stock 5).
inline Kind Stock_Change()
{
    Kind k;
    k.shop = [] { Add_Item("T", "5"); };
    k.compose = [](ScriptedDialogs&, int) -> QWidget* {
        auto* w = new Tform_stock_change;
        form_stock_change = w;
        Shown(w);
        w->Show_Add();
        Type_Into(w, "Edit_TIAO_MA", QStringLiteral("T"));
        Key_Into(w, "Edit_TIAO_MA", Qt::Key_Return);
        Type_Into(w, "Edit_SHU_LIANG", QStringLiteral("2"));
        return w;
    };
    k.save = [](QWidget* w, ScriptedDialogs&) { Click(w, "BitBtn_Save"); };
    k.again = [](QWidget* w) { Click(w, "BitBtn_Save"); };
    k.figures = [] {
        return Figures({QString::number(Count("select count(*) from YI_DONG_BIAO")) + " rows", "stock " + Stock_Of("T")});
    };
    k.none = "0 rows, stock 5.00";
    k.one = "1 rows, stock 3.00";   // 5 - 2
    k.showsSaved = [](QWidget* w) {
        auto* change = static_cast<Tform_stock_change*>(w);
        // The list is read again off the window's thread, standing on the saved row.
        QVERIFY(Wait_For_Searches(w));
        QVERIFY(Wait_For_Reads(w));
        QCOMPARE(change->PageControl1->currentWidget(), change->TabSheet_List);
        QCOMPARE(change->ZQuery_YI_DONG_BIAO->RecordCount(), 1);
    };
    Known_By(k, "YI_DONG_BIAO", "select ID from YI_DONG_BIAO");
    k.two = "2 rows, stock 1.00";   // 5 - 2 - 2
    Opened_In_Parts(k);
    return k;
}

inline Kind Member_Save()
{
    Kind k;
    k.shop = [] {};
    k.compose = [](ScriptedDialogs&, int n) -> QWidget* {
        auto* w = new Tform_members;
        form_members = w;
        Shown(w);
        w->SpeedButton_AddClick();
        Type_Into(w, "Edit_KA_HAO", QStringLiteral("M10%1").arg(n));
        Type_Into(w, "Edit_XING_MING", QStringLiteral("新会员"));
        return w;
    };
    k.save = [](QWidget* w, ScriptedDialogs&) { Click(w, "BitBtn_Save"); };
    k.again = [](QWidget* w) { Click(w, "BitBtn_Save"); };
    k.figures = [] { return QString::number(Count("select count(*) from HUI_YUAN_BIAO where KA_HAO starting with 'M10'")) + " members"; };
    k.none = "0 members";
    k.one = "1 members";
    k.showsSaved = [](QWidget* w) {
        auto* members = static_cast<Tform_members*>(w);
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(members->List_Query->FieldByName("KA_HAO")->AsString(), QStringLiteral("M100"));
    };
    Known_By(k, "HUI_YUAN_BIAO", "select ID from HUI_YUAN_BIAO where KA_HAO starting with 'M10'");
    k.two = "2 members";
    Opened_In_Parts(k);
    return k;
}

inline Kind Item_Save()
{
    Kind k;
    k.shop = [] {};
    k.compose = [](ScriptedDialogs&, int n) -> QWidget* {
        auto* w = new TForm_Items;
        if (!Wait_For_Searches()) qWarning("the item window's reads did not end");
        w->resize(1200, 700);
        if (!Show_Active(w) || !QTest::qWaitFor([w] { return !w->Search_Codes_Checking(); }, 30000))
            qWarning("the item window did not open");
        Click(w, "SpeedButton_Add");
        Type_Into(w, "Edit_Tiao_Ma", QStringLiteral("T100%1").arg(n + 1));
        Type_Into(w, "Edit_Pin_Ming", QStringLiteral("测试商品"));
        Type_Into(w, "Edit_Jin_Jia", QStringLiteral("2.00"));
        Type_Into(w, "Edit_Ling_Shou_Jia", QStringLiteral("3.50"));
        Type_Into(w, "Edit_Shu_Liang", QStringLiteral("4"));
        return w;
    };
    k.save = [](QWidget* w, ScriptedDialogs&) { Click(w, "BitBtn_Save"); };
    k.again = [](QWidget* w) { Click(w, "BitBtn_Save"); };
    k.figures = [] {
        return Figures({QString::number(Count("select count(*) from SHANG_PIN_BIAO where TIAO_MA starting with 'T100'")) + " items",
                        "stock " + Money_Of("select sum(KU_CUN_SHU_LIANG) from SHANG_PIN_BIAO where TIAO_MA starting with 'T100'"),
                        QString::number(Count("select count(*) from JIN_HUO_BIAO where TIAO_MA starting with 'T100'"))
                            + " stock records"});
    };
    k.none = "0 items, stock none, 0 stock records";
    k.one = "1 items, stock 4.00, 1 stock records";   // the opening stock and its record
    k.showsSaved = [](QWidget* w) {
        auto* items = static_cast<TForm_Items*>(w);
        QCOMPARE(Child<QTabWidget>(w, "PageControl1")->currentWidget()->objectName(), QStringLiteral("TabSheet_List"));
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(items->List_Query->FieldByName("TIAO_MA")->AsString(), QStringLiteral("T1001"));
    };
    Known_By(k, "SHANG_PIN_BIAO", "select ID from SHANG_PIN_BIAO where TIAO_MA starting with 'T100'");
    k.two = "2 items, stock 8.00, 2 stock records";   // 4 each
    Opened_In_Parts(k);
    return k;
}

inline Kind Hand_Over()
{
    Kind k;
    k.shop = [] {};
    k.compose = [](ScriptedDialogs&, int) -> QWidget* {
        auto* w = new Tform_hand_over;
        form_hand_over = w;
        Shown(w);
        Child<QComboBox>(w, "ComboBox_Cashier")->setEditText(QStringLiteral("001"));
        Child<QComboBox>(w, "ComboBox_Cashier_Id")->setEditText(QStringLiteral("1"));
        Child<QComboBox>(w, "ComboBox_Company_Name")->setEditText(QStringLiteral("测试小店"));
        Type_Into(w, "Edit_Start_Time", QStringLiteral("00:00:00"));
        Type_Into(w, "Edit_End_Time", QStringLiteral("23:59:59"));
        w->Recalc_Expected_Cash();
        Type_Into(w, "Edit_SHI_JIAO_JIN_E", QStringLiteral("100"));
        return w;
    };
    k.save = [](QWidget* w, ScriptedDialogs& d) {
        d.answer(DialogAnswer::Yes);
        Click(w, "BitBtn_OK");
    };
    k.again = [](QWidget* w) { Click(w, "BitBtn_OK"); };
    k.figures = [] {
        return Figures({QString::number(Count("select count(*) from JIAO_BAN_BIAO")) + " hand-overs",
                        "counted " + Money_Of("select sum(SHI_JIAO_JIN_E) from JIAO_BAN_BIAO")});
    };
    k.none = "0 hand-overs, counted none";
    k.one = "1 hand-overs, counted 100.00";
    // The logout question answered No (Enter's answer is Yes: the clerk says No).
    k.shown = [](bool) { return QStringList{QStringLiteral("交班成功！"), QStringLiteral("注销登陆 ？")}; };
    k.showsSaved = [](QWidget* w) { QVERIFY(!w->isVisible()); };
    Known_By(k, "JIAO_BAN_BIAO", "select ID from JIAO_BAN_BIAO");
    k.two = "2 hand-overs, counted 200.00";
    k.shownNext = {QStringLiteral("交班成功！")};
    Opened_In_Parts(k);
    return k;
}

// A member R1 with 80 points gives 30 for nothing in particular.
inline Kind Redemption()
{
    Kind k;
    k.shop = [] { Add_Member(QStringLiteral("R1"), QStringLiteral("80")); };
    k.compose = [](ScriptedDialogs&, int) -> QWidget* {
        const int id = Value("select ID from HUI_YUAN_BIAO where KA_HAO='R1'").toInt();
        auto* w = new Tform_members;
        form_members = w;
        if (!Show_Active(w) || !w->ZQuery_HUI_YUAN_BIAO->Locate(QStringLiteral("ID"), id))
            qWarning("the members window did not open");
        w->SpeedButton_Point_ChargeClick();
        Type_Into(w, "Edit_Point", QStringLiteral("30"));
        return w;
    };
    k.save = [](QWidget* w, ScriptedDialogs&) { Click(w, "BitBtn_Point_Change"); };
    k.again = [](QWidget* w) { Click(w, "BitBtn_Point_Change"); };
    k.figures = [] {
        return Figures({QString::number(Count("select count(*) from JI_FEN_DUI_HUAN_BIAO")) + " rows",
                        "points " + Money_Of("select JI_FEN from HUI_YUAN_BIAO where KA_HAO='R1'")});
    };
    k.none = "0 rows, points 80.00";
    k.one = "1 rows, points 50.00";   // 80 - 30
    k.showsSaved = [](QWidget* w) {
        auto* members = static_cast<Tform_members*>(w);
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(members->List_Query->FieldByName("KA_HAO")->AsString(), QStringLiteral("R1"));
        QCOMPARE(members->List_Query->FieldByName("JI_FEN")->AsCurrency(), Text_To_Currency("50"));
    };
    Known_By(k, "JI_FEN_DUI_HUAN_BIAO", "select ID from JI_FEN_DUI_HUAN_BIAO");
    k.two = "2 rows, points 20.00";   // 80 - 30 - 30
    Opened_In_Parts(k);
    return k;
}

// The same through the point change dialog.
inline Kind Point_Change()
{
    Kind k = Redemption();
    k.compose = [](ScriptedDialogs&, int) -> QWidget* {
        auto* w = new Tform_point_change;
        form_point_change = w;
        Shown(w);
        Type_Into(w, "Edit_Dui_Huan_Ka_Hao", QStringLiteral("R1"));
        Type_Into(w, "Edit_Dui_Huan_Ji_Fen", QStringLiteral("30"));
        return w;
    };
    k.showsSaved = [](QWidget* w) { QVERIFY(!w->isVisible()); };
    Opened_In_Parts(k);
    return k;
}

// A count card VIP1 with 5 uses gives up 2 ("扣减次数" of the sales window).
inline Kind Count_Card()
{
    Kind k;
    k.open = [](ScriptedDialogs&) -> QWidget* {
        Add_Member(QStringLiteral("VIP1"), QStringLiteral("0"), QStringLiteral("5"));
        auto* w = new Tform_sales;
        form_sales = w;
        if (!Show_Active(w)) qWarning("the sales window did not open");
        w->Edit_Card_Id->setText(QStringLiteral("VIP1"));
        TZQuery* q = w->ZQuery_HUI_YUAN_BIAO;
        q->SetSQL(QStringLiteral("select * from HUI_YUAN_BIAO where KA_HAO=:KA_HAO"));
        q->ParamByName(QStringLiteral("KA_HAO"))->SetAsString(QStringLiteral("VIP1"));
        q->Open();
        return w;
    };
    k.save = [](QWidget* w, ScriptedDialogs& d) {
        d.answerInput(QStringLiteral("2"));
        Child<QAction>(w, "MenuItem_Reduce_Times")->trigger();
    };
    k.again = [](QWidget* w) { Child<QAction>(w, "MenuItem_Reduce_Times")->trigger(); };
    k.figures = [] { return "uses " + Money_Of("select CI_SHU from HUI_YUAN_BIAO where KA_HAO='VIP1'"); };
    k.none = "uses 5.00";
    k.one = "uses 3.00";   // 5 - 2
    k.showsSaved = [](QWidget* w) {
        QVERIFY(Child<QLabel>(w, "Label_Member_Information")->text().contains(
            QStringLiteral("可用次数:") + Format_Money(Settings().Money_Format, Text_To_Currency("3"))));
    };
    return k;
}

// An item import of 4 more of 2001 (stock 1), with its stock record.
inline Kind Item_Import()
{
    Kind k;
    k.shop = [] { Add_Item("2001", "1"); };
    k.compose = [](ScriptedDialogs&, int) -> QWidget* {
        auto* w = new Tform_import_item;
        w->resize(1200, 600);
        Shown(w);
        Child<QCheckBox>(w, "CheckBox_Chong_Fu")->setChecked(false);
        Child<QCheckBox>(w, "CheckBox_Auto_Orders")->setChecked(true);
        const auto paste = [w](const char* button, const QString& text) {
            QTimer::singleShot(0, [text] {
                Tform_import_mode* d = form_import_mode;
                if (!d) return;
                d->Memo1->setPlainText(text);
                Window_Click(d->BitBtn1);
                if (form_import_mode == d && d->isVisible()) Window_Click(d->BitBtn2);
            });
            Window_Click(w->Column_Button(QString::fromLatin1(button)));
            Flush_Closed_Windows();
        };
        paste("BitBtn_TIAO_MA", QStringLiteral("2001"));
        paste("BitBtn_KU_CUN_SHU_LIANG", QStringLiteral("4"));
        return w;
    };
    k.save = [](QWidget* w, ScriptedDialogs& d) {
        d.answer(DialogAnswer::Yes);
        Click(w, "BitBtn_OK");
    };
    k.again = [](QWidget* w) { Click(w, "BitBtn_OK"); };
    k.figures = [] {
        return Figures({"stock " + Stock_Of("2001"),
                        QString::number(Count("select count(*) from JIN_HUO_BIAO where TIAO_MA='2001'")) + " stock records"});
    };
    k.none = "stock 1.00, 0 stock records";
    k.one = "stock 5.00, 1 stock records";   // 1 + 4
    k.shown = [](bool stored) {
        return QStringList{stored ? QStringLiteral("导入完成：上一次导入的商品已经保存。")
                                  : QStringLiteral("导入完成：更新 1 个商品，新增 0 个商品。")};
    };
    k.showsSaved = [](QWidget* w) { QVERIFY(!w->isVisible()); };
    Known_By(k, "PI_CI", "select PI_CI_RI_QI from JIN_HUO_BIAO where TIAO_MA='2001'");
    k.two = "stock 9.00, 2 stock records";   // 1 + 4 + 4
    k.shownNext = {QStringLiteral("导入完成：更新 1 个商品，新增 0 个商品。")};
    Opened_In_Parts(k);
    return k;
}

inline const QList<QPair<QString, std::function<Kind()>>>& Kinds()
{
    static const QList<QPair<QString, std::function<Kind()>>> kinds{
        {QStringLiteral("repayment"), Repayment},
        {QStringLiteral("income or expense"), Income_Or_Expense},
        {QStringLiteral("purchase order"), [] { return Purchase(false); }},
        {QStringLiteral("purchase return"), [] { return Purchase(true); }},
        {QStringLiteral("count sheet"), Count_Sheet},
        {QStringLiteral("count sheet update"), Count_Update},
        {QStringLiteral("transfer"), Transfer},
        {QStringLiteral("stock change"), Stock_Change},
        {QStringLiteral("member save"), Member_Save},
        {QStringLiteral("item save"), Item_Save},
        {QStringLiteral("hand-over"), Hand_Over},
        {QStringLiteral("redemption"), Redemption},
        {QStringLiteral("point change"), Point_Change},
        {QStringLiteral("count card"), Count_Card},
        {QStringLiteral("item import"), Item_Import},
    };
    return kinds;
}

inline Kind Kind_Named(const QString& name)
{
    for (const auto& k : Kinds())
        if (k.first == name) return k.second();
    qFatal("no kind %s", qPrintable(name));
}


} // namespace Document_Kinds
