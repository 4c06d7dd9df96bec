#pragma once
// What the inventory tests share: a fresh database in a program folder, the
// scripted dialogs, and item rows and warehouses made in one line.
#include "core/db_helpers.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "support/fixtures.h"
#include "support/other_till_lock.h"
#include "support/search_wait.h"
#include "window_base/window_parts.h"
#include "support/scripted_dialogs.h"

#include <QtTest>
#include <functional>
#include <memory>

struct Inventory_Fixture {
    std::unique_ptr<ProgramFolderFixture> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;

    bool open()
    {
        folder = std::make_unique<ProgramFolderFixture>(ProgramFolderFixture::Upgraded);
        return folder->ok() && folder->openShared();
    }
    Connection& c() { return Shared_Connection(); }
    // Empties the inventory tables and resets the scripted dialogs.
    void reset()
    {
        for (const char* t : {"SHANG_PIN_BIAO", "PAN_DIAN_BIAO", "DIAO_BO_BIAO", "YI_DONG_BIAO", "CANG_KU_BIAO", "XIAO_SHOU_BIAO",
                              "JIN_HUO_BIAO"})
            Sql_Exec(c(), QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
        Sql_Exec(c(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set LEI_JI_SHU_LIANG=1, ZHI_NENG_TI_SHI=0");
        Change_Session().Employee_Code = QStringLiteral("admin");
        Load_Global_Settings();
        dialogs.reset();
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    int addItem(const QString& barcode, const QString& warehouse, const QString& stock, const QString& cost = "2",
                const QString& retail = "5", const QVariant& unit = QStringLiteral("个"), const QVariant& spec = QStringLiteral(""))
    {
        const int id = Next_Generator_Id("SHANG_PIN_BIAO");
        Sql_Exec(c(), "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, LING_SHOU_JIA, HUI_YUAN_JIA, "
                      "KU_CUN_SHU_LIANG, JIN_JIA, ZHUANG_TAI, CANG_KU, LEI_BIE) values (?,?,?,?,?,?,0,?,?,1,?,'饮料')",
                 {id, barcode, barcode + QStringLiteral("名"), unit, spec, retail, stock, cost, warehouse});
        return id;
    }
    void addWarehouse(const QString& name)
    {
        Sql_Exec(c(), "insert into CANG_KU_BIAO (ID, MING_CHENG) values (?, ?)", {Next_Generator_Id("CANG_KU_BIAO"), name});
    }
    Currency stockOf(int id)
    {
        return Currency::fromVariant(Sql_Value(c(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {id}));
    }
    int count(const QString& sql, const QVariantList& params = {}) { return Sql_Value(c(), sql, params).toInt(); }
    // Runs save while another till holds the item's row with 100 more in
    // stock, which it commits once the save's write is seen waiting for its
    // lock: true when the window's loop turned meanwhile, the status line
    // saying "正在保存...".
    bool saveWhileAnotherTillAdds100(int itemId, QObject* form, const TStatusBar* bar, const std::function<void()>& save)
    {
        Other_Till_Lock other(folder->params(), "update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=KU_CUN_SHU_LIANG+100 where ID=?",
                              {itemId}, Other_Till_Lock::End::Commit);
        // The sheet list's read writes the status line too.
        if (!other.Held() || !Wait_For_Searches(form)) return false;
        bool busyShown = false;
        other.Watch_Write(c(), "update SHANG_PIN_BIAO", [&] { busyShown = bar->PanelText(0) == QString("正在保存..."); });
        save();
        return other.Waited() && busyShown;
    }
};

inline Currency Money(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }
