#pragma once
// The item picker on a fresh shop database: the sales window fixture, plus
// items with the columns the picker lists, unpack rules, the picker driven
// while it is shown modally, and item rows as the picker hands them over.
#include "picker/item_list_sql.h"
#include "picker/picked_lines.h"
#include "window_base/picker_targets.h"
#include "picker/unit_select_item.h"
#include "sales/sales_window_fixture.h"
#include "support/search_wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

struct Picker_Fixture : Sales_Window_Fixture {
    // Sets a column of one item.
    void setItem(int id, const char* column, const QVariant& value)
    {
        Sql_Exec(Shared_Connection(), QStringLiteral("update SHANG_PIN_BIAO set %1=? where ID=?").arg(QLatin1String(column)),
                 {value, id});
    }

    void addRule(const QString& big, const QString& small, const QString& count, int enabled = 1,
                 const QString& warehouse = QString())
    {
        Sql_Exec(Shared_Connection(),
                 "insert into CHAI_LING_BIAO (ID, DA_TIAO_MA, XIAO_TIAO_MA, SHU_LIANG, QI_YONG, CANG_KU) values (?,?,?,?,?,?)",
                 {Next_Generator_Id("CHAI_LING_BIAO"), big, small, count, enabled, warehouse});
    }

    Currency stockOf(const QString& barcode)
    {
        return Currency::fromVariant(Sql_Value(Shared_Connection(),
                                               "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where TIAO_MA=?", {barcode}));
    }

    // The item row as the picker lists it.
    std::unique_ptr<TZQuery> itemRow(int id)
    {
        auto q = std::make_unique<TZQuery>();
        q->SetSQL(QStringLiteral("select %1 from SHANG_PIN_BIAO where ID=:ID").arg(QLatin1String(Item_List_Columns)));
        q->ParamByName("ID")->SetAsInteger(id);
        q->Open();
        return q;
    }

    // Runs `act` on the picker once it is shown modally by `open`, then
    // closes the picker if `act` left it open.
    static void drivePicker(const std::function<void()>& open, const std::function<void(Tform_select_item*)>& act)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            Tform_select_item* p = form_select_item;
            if (!p) return;
            // The rows of the search the picker opened with.
            Wait_For_Searches(p);
            act(p);
            if (form_select_item && form_select_item->isVisible()) form_select_item->reject();
        });
        open();
        QVERIFY(ran);
    }

    // Moves the picker's list to the row of the barcode.
    static bool pickRow(Tform_select_item* p, const QString& barcode)
    {
        return p->ZQuery_SHANG_PIN_BIAO->Locate("TIAO_MA", barcode);
    }
};
