/*
 * Holds one program folder, one set of scripted dialogs and at most one sales window, which work
 * on a shared database connection. start() has to succeed first; reset() then restores known rows
 * and settings, the add helpers put in stock, prices and taxes, and open() builds the window.
 * After that, scan() and loadMember() drive the window, and the short readers look at its sale
 * lines. finish() takes things down in the reverse order.
 */
#pragma once
// A sales window on a fresh shop database in a temporary program folder,
// with helpers to add items, change till settings and scan codes the way a
// cashier does (type into Edit_Barcode, press Enter).
#include "core/db_helpers.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "checkout/sale_lines.h"
#include "sales/unit_sales.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QLineEdit>
#include <QtTest>
#include <memory>

// Prices, quantities and taxes are kept as text and bound that way, so no value passes through a
// double on its way into the database.
struct Test_Item {
    QString barcode;
    QString name;
    QString retail = QStringLiteral("10");
    QString stock = QStringLiteral("100");
    QString cost = QStringLiteral("1");
    QString tax1 = QString();
    QString tax2 = QString();
    int discountable = 1;
    QString member = QStringLiteral("0");
    QString wholesale = QStringLiteral("0");
    QString warehouse = QString();
};

class Sales_Window_Fixture {
public:
    // Creates the folder and the upgraded database once.
    bool start(QString* error)
    {
        m_folder = std::make_unique<ProgramFolderFixture>(ProgramFolderFixture::Upgraded);
        if (!m_folder->ok()) {
            *error = m_folder->error();
            return false;
        }
        // The folder must be ready before this call, since the database lies in it.
        if (!m_folder->openShared()) {
            *error = QStringLiteral("cannot open the database");
            return false;
        }
        return true;
    }

    // Empties the shop's rows, sets the defaults of a till and opens a new
    // sales window.
    void reset()
    {
        // The old window goes before the rows it may still show are deleted.
        close();
        Connection& c = Shared_Connection();
        for (const char* t : {"SHANG_PIN_BIAO", "DUO_JI_JIA_GE_BIAO", "SHUI_LV_BIAO", "LI_PIN_KA_BIAO", "HUI_YUAN_BIAO",
                              "CHAI_LING_BIAO", "LEI_BIE_GUI_ZE_BIAO", "XIAO_SHOU_BIAO", "CANG_KU_BIAO"})
            Sql_Exec(c, QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
        // These are updates without a where clause: they rely on the upgraded database already
        // having the settings rows and would change nothing in an empty table.
        Sql_Exec(c, "update SHOU_YIN_TAI_SHE_ZHI_BIAO set FU_SHU_XIAO_SHOU=1, DI_YU_JIN_JIA=0, LEI_JI_SHU_LIANG=1, "
                    "MO_LING_LEI_XING=0, ZHE_KOU_LEI_XING=0, JI_FEN_BI=1, ZHI_NENG_TI_SHI=1");
        Sql_Exec(c, "update SHUI_LV_SHE_ZHI_BIAO set SHUI_LV_MO_SHI=0");
        // Sets a 2 + 5 + 5 + 1 = 13 character scale layout, so 8812345010007 stands for item 12345
        // at 010.00.
        Sql_Exec(c, "update TIAO_MA_CHENG_SHE_ZHI_BIAO set QI_YONG=1, JIN_E_MA=1, ZHONG_LIANG_MA=0, BIAO_SHI_MA='88', "
                    "TIAO_MA_WEI_SHU='5', JIN_E_ZHONG_LIANG_WEI_SHU='5', ZHENG_SHU_WEI_SHU='3', XIAO_SHU_WEI_SHU='2', "
                    "SUI_JI_MA_WEI_SHU='1'");
        Sql_Exec(c, "update XIAN_SHI_PING_SHE_ZHI_BIAO set QI_YONG=0");
        Sql_Exec(c, "update GONG_SI_XIN_XI_BIAO set MING_CHENG='测试小店'");
        TIniFile(Program_Path("Privates\\cashier_id.ini")).WriteString("Cashier", "ID", "01");
        Change_Session().Employee_Code = QStringLiteral("admin");
        // Comes after the updates and the ini file so that it loads the values just set. No window
        // is open afterwards; open() has to follow before anything is scanned.
        Load_Global_Settings();
        dialogs.reset();   // the old service uninstalls itself first
        // Assigning without the reset above would build the new object before the old one is
        // destroyed.
        dialogs = std::make_unique<ScriptedDialogs>();
    }

    // A new sales window, shown.
    Tform_sales* open()
    {
        close();
        // Loads again so that settings changed since reset() reach the new window.
        Load_Global_Settings();
        form = new Tform_sales;
        // Set before show(), so code that runs while the window appears and uses the global finds
        // this window.
        form_sales = form;
        form->show();
        return form;
    }

    // Can be called repeatedly: with no window it only clears the global pointer.
    void close()
    {
        if (form) {
            delete form;
            form = nullptr;
        }
        form_sales = nullptr;
    }

    // Closes the window and the shared connection (before the process ends).
    void finish()
    {
        close();
        dialogs.reset();
        Shared_Connection().close();
    }

    // Leaves the shared connection open; only finish() closes it.
    ~Sales_Window_Fixture()
    {
        close();
        dialogs.reset();
    }

    int addItem(const Test_Item& item)
    {
        // The id is returned below because addTier() needs it to tie a price tier to its item.
        const int id = Next_Generator_Id("SHANG_PIN_BIAO");
        Sql_Exec(Shared_Connection(),
                 "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, KU_CUN_SHU_LIANG, JIN_JIA, SHUI_LV1, "
                 "SHUI_LV2, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG, HUI_YUAN_JIA, PI_FA_JIA, CANG_KU, ZHUANG_TAI, "
                 "DAN_WEI, JI_FEN, TI_CHENG) values (?,?,?,?,?,?,?,?,?,1,1,?,?,?,1,'个',0,0)",
                 {id, item.barcode, item.name.isEmpty() ? item.barcode : item.name, item.retail, item.stock, item.cost,
                  item.tax1, item.tax2, item.discountable, item.member, item.wholesale, item.warehouse});
        return id;
    }

    void addTier(int itemId, const QString& quantity, const QString& price)
    {
        Sql_Exec(Shared_Connection(), "insert into DUO_JI_JIA_GE_BIAO (ID, ID1, SHU_LIANG, JIA_GE) values (?,?,?,?)",
                 {Next_Generator_Id("DUO_JI_JIA_GE_BIAO"), itemId, quantity, price});
    }

    void addTax(const QString& name, const QString& rate)
    {
        Sql_Exec(Shared_Connection(), "insert into SHUI_LV_BIAO (ID, MING_CHENG, SHUI_LV, ZHUANG_TAI) values (?,?,?,1)",
                 {Next_Generator_Id("SHUI_LV_BIAO"), name, rate});
    }

    // Types the code into the barcode box and presses Enter.
    void scan(const QString& code)
    {
        // Replaces the whole text at once; only Enter arrives as a key event. A window must be
        // open.
        form->Edit_Barcode->setText(code);
        Window_Key_Into(form->Edit_Barcode, Qt::Key_Return);
    }

    // Makes the member with the card the sale's member, as a member search does.
    void loadMember(const QString& card)
    {
        // The text alone selects no one; the query opened below supplies the member's row, and
        // stays empty for an unknown card.
        form->Edit_Card_Id->setText(card);
        TZQuery* q = form->ZQuery_HUI_YUAN_BIAO;
        q->Close();
        q->SetSQL("select * from HUI_YUAN_BIAO where KA_HAO=:KA_HAO");
        q->ParamByName("KA_HAO")->SetAsString(card);
        q->Open();
    }

    // The readers below return the dataset's current row, so a test with several lines has to move
    // to the right one first.
    TMemDataset& lines() { return *form->MemDataset_Sales; }
    double real(const char* field) { return lines().FieldByName(QLatin1String(field))->AsFloat(); }
    Currency money(const char* field) { return lines().FieldByName(QLatin1String(field))->AsCurrency(); }
    QString text(const char* field) { return lines().FieldByName(QLatin1String(field))->AsString(); }

    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    // A plain pointer that close() deletes; other code must not delete the window.
    Tform_sales* form = nullptr;
};

inline Currency Money_Of(const char* text) { return Currency::fromString(QString::fromUtf8(text)); }
