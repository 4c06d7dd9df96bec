#pragma once
// The till of a real main window (shell/main_window_fixture.h) for window
// tests: a shop without drawer, display or printer, an item table to sell
// from, and the checkout a cashier does (Enter on the empty barcode box,
// Enter in the payment window).
#include "checkout/checkout_fixture.h"
#include "checkout/payment_fixture.h"

#include "core/db_helpers.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/sql.h"
#include "sales/unit_sales.h"
#include "shell/main_window_fixture.h"
#include "widgets/settings_cache.h"
#include "support/window_input.h"

#include <QtTest>

// No devices, the shop named, till 01; the settings cache read again.
inline void Prepare_Test_Till(Connection& db)
{
    Sql_Exec(db, "update QIAN_XIANG_SHE_ZHI_BIAO set QI_YONG=0");
    Sql_Exec(db, "update XIAN_SHI_PING_SHE_ZHI_BIAO set QI_YONG=0");
    Sql_Exec(db, "update DA_YIN_JI_SHE_ZHI_BIAO set QI_YONG=0");
    Sql_Exec(db, "update GONG_SI_XIN_XI_BIAO set MING_CHENG='测试小店'");
    TIniFile(Program_Path("Privates\\cashier_id.ini")).WriteString("Cashier", "ID", "01");
    Load_Global_Settings();
}

// An item on sale: 100 in stock, cost 0.001, every flag on.
inline int Add_Test_Item(Connection& db, const QString& barcode, const QString& price)
{
    const int id = Next_Generator_Id(db, QStringLiteral("SHANG_PIN_BIAO"));
    Sql_Exec(db,
             "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, JIN_JIA, KU_CUN_SHU_LIANG, "
             "XIAO_SHOU_SHU_LIANG, DAN_WEI, ZHUANG_TAI, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG) "
             "values (?,?,?,?,0.001,100,0,'个',1,1,1,1)",
             {id, barcode, QStringLiteral("商品") + barcode, price});
    return id;
}

// Enter on the empty barcode box, then `key` in the payment window; the
// amount due it showed, empty when it did not show.
inline QString Checkout_Pressing(Qt::Key key)
{
    QString shown;
    bool ran = false;
    Payment_Done = false;
    When_Payment_Shows(
        [&](Tform_payment* d) {
            shown = d->Edit_YING_SHOU_JIN_E->text();
            Window_Key_Into(QApplication::focusWidget(), key);
        },
        &ran);
    form_sales->Edit_Barcode->clear();
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
    Flush_Deleted_Windows();
    return ran ? shown : QString();
}

// Enter on the empty barcode box, then Enter in the payment window (cash
// equals the amount due); the amount due it showed, empty when the sale
// did not settle.
inline QString Checkout_With_Enter()
{
    const QString shown = Checkout_Pressing(Qt::Key_Return);
    return Payment_Done ? shown : QString();
}
