#pragma once
// The catalogue windows' tests: the upgraded shop database of the employee
// fixture (shared connection, settings, report templates, scripted dialogs)
// and helpers that write items, warehouses and taxes and read them back.
#include "shell/employee_window_fixture.h"

#include "core/csv.h"
#include "core/currency.h"
#include "shell/unit_main.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

struct CatalogueFixture : EmployeeDatabaseFixture {
    // An item row; stock and prices as decimal texts.
    int addItem(const QString& barcode, const QString& name, const QString& stock = QStringLiteral("0"),
                const QString& warehouse = QString(), const QString& minimum = QStringLiteral("0"))
    {
        const int id = value(QStringLiteral("select gen_id(S_SHANG_PIN_BIAO_ID, 1) from RDB$DATABASE")).toInt();
        exec(QStringLiteral("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, JIAN_MA, KU_CUN_SHU_LIANG, KU_CUN_XIA_XIAN, "
                            "JIN_JIA, LING_SHOU_JIA, CANG_KU, SHI_JIAN) VALUES (?, ?, ?, 'x', ?, ?, 1, 2, ?, CURRENT_TIMESTAMP)"),
             {id, barcode, name, stock, minimum, warehouse});
        return id;
    }
    void addWarehouse(const QString& name)
    {
        exec(QStringLiteral("INSERT INTO CANG_KU_BIAO (ID, MING_CHENG) VALUES (gen_id(S_CANG_KU_BIAO_ID, 1), ?)"), {name});
    }
    void addTax(const QString& name, const QString& rate)
    {
        exec(QStringLiteral("INSERT INTO SHUI_LV_BIAO (ID, MING_CHENG, SHUI_LV, SHI_JIAN) "
                            "VALUES (gen_id(S_SHUI_LV_BIAO_ID, 1), ?, ?, CURRENT_TIMESTAMP)"),
             {name, rate});
    }
    Currency money(const QString& sql, const QVariantList& params = {})
    {
        return Currency::fromVariant(value(sql, params));
    }
    int count(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toInt(); }
};

inline Currency M(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }

// Leaves a box the way a Tab does.
inline void Leave_Box(QWidget* box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
}

