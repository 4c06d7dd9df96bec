#pragma once
// A machine that knows the shop and the till it books its money under (a new
// machine asks both before it takes any money): the shop's name stored where
// the machine keeps it, the till number file, the settings loaded again.
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "widgets/settings_cache.h"
#include "widgets/till_identity.h"

#include <QString>

inline void Set_Shop_And_Till(const QString& shop = QStringLiteral("测试小店"), const QString& till = QStringLiteral("01"))
{
    Store_Shop_Name(shop);
    TIniFile(Program_Path(QStringLiteral("Privates\\cashier_id.ini")))
        .WriteString(QStringLiteral("Cashier"), QStringLiteral("ID"), till);
    Load_Global_Settings();
}
