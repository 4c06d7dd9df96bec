/*
 * Builds two light windows out of plain Qt controls and registers them as module forms, so that
 * code which opens and drives module windows can run against them. The list window turns each
 * entry call into a page switch, and the sales window hands out its controls through the link
 * interface. Neither touches a database: calls and clicks leave their trace in the current page,
 * the mode button, the panel's enabled state and public counters. A register function comes first;
 * the factory it passes on then creates the window and publishes its pointer to the test.
 */
#pragma once
// Stand-ins for module windows that are not built yet: a list window with an
// add page and a list page (registered under the component name of any of the
// entry interfaces it implements), and a sales window with the controls the
// shell acts on. Windows that exist are tested as themselves.
#include "window_base/module_entries.h"
#include "window_base/module_form.h"
#include "window_base/sales_window_link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

class FakeListWindow : public TModuleForm,
                       public Items_Entries,
                       public Members_Entries,
                       public Stock_Taking_Entries,
                       public Stock_Trans_Entries {
public:
    explicit FakeListWindow(const QString& name) : TModuleForm(name)
    {
        setWindowTitle(name);
        auto* l = new QVBoxLayout(this);
        PageControl1 = new QTabWidget(this);
        PageControl1->setObjectName("PageControl1");
        l->addWidget(PageControl1);
        // The order matters: TabSheet_List() and TabSheet_Add() find their pages by index, 0 and
        // 1.
        for (const char* page : {"TabSheet_List", "TabSheet_Add"}) {
            auto* w = new QWidget;
            w->setObjectName(page);
            auto* pl = new QVBoxLayout(w);
            // QByteArray compares the characters; a bare == on two const char pointers would
            // compare addresses.
            if (QByteArray(page) == "TabSheet_Add") {
                Edit_Tiao_Ma = new QLineEdit(w);
                Edit_Tiao_Ma->setObjectName("Edit_Tiao_Ma");
                pl->addWidget(Edit_Tiao_Ma);
            }
            PageControl1->addTab(w, page);
        }
        // Hidden and outside the layout: it only holds the add mode as its checked state.
        RadioButton_Tian_Jia = new QRadioButton(this);
        RadioButton_Tian_Jia->setObjectName("RadioButton_Tian_Jia");
        RadioButton_Tian_Jia->hide();
        Panel_Top = new QWidget(this);
        Panel_Top->setObjectName("Panel_Top");
        l->addWidget(Panel_Top);
    }
    // Shares its counter with Refresh_Stock, so one call of each leaves reopened at 2.
    void Reopen_List_Queries() override { ++reopened; }
    void Refresh_Stock() override { ++reopened; }
    void Main_Option_Changed(const QString& option, bool value) override
    {
        // The constructor makes no such label, so the option has no effect unless a child of that
        // name has been added to the window.
        if (option == "MenuItem_YOU_XIAO_QI")
            if (auto* label = findChild<QWidget*>("Label_YOU_XIAO_QI")) label->setVisible(value);
    }
    // The entry points: list or add page in add mode, the add page focused
    // on its box.
    void Show_List() override { showPage(TabSheet_List(), true); }
    void Show_Add() override { showPage(TabSheet_Add(), true); }
    // Leaves the mode button as it is: after Show_Add it stays checked, on a new window it stays
    // unchecked.
    void Show_Sheet() override { showPage(TabSheet_Add(), false); }
    // The string is dropped; this and the next two calls take the same path as Show_Add.
    void Show_Points_Exchange(const QString&) override { Show_Add(); }
    void Show_Top_Up(const QString&) override { Show_Add(); }
    void Show_Change_Card() override { Show_Add(); }
    // Keeps the last answer as the panel's enabled state, where it can be read back.
    void Allow_Other_Pages(bool allowed) override { Panel_Top->setEnabled(allowed); }
    QWidget* Focus_Target() const override
    {
        return PageControl1->currentWidget() == TabSheet_Add() ? Edit_Tiao_Ma : TModuleForm::Focus_Target();
    }
    QWidget* TabSheet_List() const { return PageControl1->widget(0); }
    QWidget* TabSheet_Add() const { return PageControl1->widget(1); }
    QString currentPage() const { return PageControl1->currentWidget()->objectName(); }

    QTabWidget* PageControl1 = nullptr;
    QLineEdit* Edit_Tiao_Ma = nullptr;
    QRadioButton* RadioButton_Tian_Jia = nullptr;
    QWidget* Panel_Top = nullptr;
    int reopened = 0;

private:
    void showPage(QWidget* page, bool addMode)
    {
        Hide_All_Pages();
        if (addMode) RadioButton_Tian_Jia->setChecked(true);
        Show_Page(page);
    }
};

class FakeSalesWindow : public TModuleForm, public Sales_Window_Link {
public:
    FakeSalesWindow() : TModuleForm("form_sales")
    {
        setWindowTitle("零售开单");
        auto* l = new QVBoxLayout(this);
        auto edit = [&](const char* name) {
            auto* e = new QLineEdit(this);
            e->setObjectName(name);
            l->addWidget(e);
            return e;
        };
        auto button = [&](const char* name, int* counter) {
            auto* b = new QPushButton(name, this);
            b->setObjectName(name);
            // The counter is a member of this window, initialised before the constructor body
            // runs, so the first click takes it from 0 to 1.
            QObject::connect(b, &QPushButton::clicked, [counter] { ++*counter; });
            l->addWidget(b);
            return b;
        };
        Edit_Barcode = edit("Edit_Barcode");
        Edit_Card_Id = edit("Edit_Card_Id");
        Edit_Cashier = edit("Edit_Cashier");
        ComboBox_Salesman = new QComboBox(this);
        // An editable box accepts typed text that is not among its items; none are added here.
        ComboBox_Salesman->setEditable(true);
        l->addWidget(ComboBox_Salesman);
        BitBtn_Show_Receipt = button("BitBtn_Show_Receipt", &showReceipt);
        BitBtn_Unhold_Order = button("BitBtn_Unhold_Order", &unhold);
        BitBtn_Payment = button("BitBtn_Payment", &payment);
        BitBtn_Return_Exchange_Items = button("BitBtn_Return_Exchange_Items", &returns);
    }
    QWidget* Link_Edit_Barcode() const override { return Edit_Barcode; }
    QWidget* Link_Edit_Card_Id() const override { return Edit_Card_Id; }
    QAbstractButton* Link_BitBtn_Show_Receipt() const override { return BitBtn_Show_Receipt; }
    QAbstractButton* Link_BitBtn_Unhold_Order() const override { return BitBtn_Unhold_Order; }
    QAbstractButton* Link_BitBtn_Payment() const override { return BitBtn_Payment; }
    QAbstractButton* Link_BitBtn_Return_Exchange_Items() const override { return BitBtn_Return_Exchange_Items; }
    QLineEdit* Link_Edit_Cashier() const override { return Edit_Cashier; }
    QComboBox* Link_ComboBox_Salesman() const override { return ComboBox_Salesman; }

    QLineEdit* Edit_Barcode;
    QLineEdit* Edit_Card_Id;
    QLineEdit* Edit_Cashier;
    QComboBox* ComboBox_Salesman;
    QPushButton* BitBtn_Show_Receipt;
    QPushButton* BitBtn_Unhold_Order;
    QPushButton* BitBtn_Payment;
    QPushButton* BitBtn_Return_Exchange_Items;
    int showReceipt = 0, unhold = 0, payment = 0, returns = 0;
};

// Registers a fake list window under a component name; the returned pointer
// follows the window the launcher created (null while none is open).
inline FakeListWindow*& Register_Fake_List_Window(const QString& name)
{
    static QHash<QString, FakeListWindow*> globals;
    // The key is lower-cased, so names that differ only in case share one entry.
    FakeListWindow*& global = globals[name.toLower()];
    global = nullptr;
    // The factory stores each new window in the entry before returning it, and the second callback
    // sets the entry back to null.
    Register_Module_Form(name, [name, &global]() -> TModuleForm* { global = new FakeListWindow(name); return global; },
                         [&global] { global = nullptr; });
    return global;
}

inline FakeSalesWindow*& Register_Fake_Sales_Window()
{
    // Being static, the pointer is reached by both lambdas without a capture and outlives this
    // call.
    static FakeSalesWindow* global = nullptr;
    // Registering again forgets the window of an earlier test but does not delete it.
    global = nullptr;
    Register_Module_Form("form_sales", []() -> TModuleForm* { global = new FakeSalesWindow; return global; },
                         [] { global = nullptr; });
    return global;
}
