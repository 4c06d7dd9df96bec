#pragma once
// What the shell and the settings window need of the sales window
// (form_sales): the controls that the main window's keys, the home panel, the
// login, the first show and the settings act on. The sales window implements
// this interface next to TModuleForm:
//
//     class Tform_sales : public TModuleForm, public Sales_Window_Link { ... };
//
// and returns its own members (Edit_Barcode, Edit_Card_Id, ...). The shell
// acts on a control only while it is visible and enabled.
#include "window_base/module_entries.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

class TMemDataset;

class Sales_Window_Link {
public:
    CORVANE_COMPONENT("form_sales")
    virtual ~Sales_Window_Link() = default;
    virtual QWidget* Link_Edit_Barcode() const = 0;                   // Edit_Barcode
    virtual QWidget* Link_Edit_Card_Id() const = 0;                   // Edit_Card_Id
    virtual QAbstractButton* Link_BitBtn_Show_Receipt() const = 0;    // BitBtn_Show_Receipt (PageUp)
    virtual QAbstractButton* Link_BitBtn_Unhold_Order() const = 0;    // BitBtn_Unhold_Order (F8)
    virtual QAbstractButton* Link_BitBtn_Payment() const = 0;         // BitBtn_Payment (End)
    virtual QAbstractButton* Link_BitBtn_Return_Exchange_Items() const = 0;
    virtual QLineEdit* Link_Edit_Cashier() const = 0;                 // Edit_Cashier
    virtual QComboBox* Link_ComboBox_Salesman() const = 0;            // ComboBox_Salesman
    // The menu entries the settings window ticks (none by default).
    virtual QAction* Link_MenuItem_Lock_Salesman() const { return nullptr; }
    virtual QAction* Link_MenuItem_Zheng_Ti() const { return nullptr; }
    virtual QAction* Link_MenuItem_Mei_Xiang() const { return nullptr; }
    // The lines of the open sale (MemDataset_Sales), which the picture viewer
    // steps through (none by default).
    virtual TMemDataset* Link_MemDataset_Sales() const { return nullptr; }
};

class TModuleForm;
// The open sales window, or null.
TModuleForm* Sales_Form();
Sales_Window_Link* Sales_Window();
// Focus a control / click a button only while it is visible and enabled.
bool Focus_If_Usable(QWidget* control);
bool Click_If_Usable(QAbstractButton* button);
