// The rights table against the employee window's rights as the shop has
// them: every right's column, check box caption, hint phrase and place, in
// the order of the boxes; the order the editor writes them; the two an
// older database may lack. The lists here are written from the employee
// window's description, not from the table, so that the table cannot drift
// from it unnoticed.
#include "core/rights_table.h"

#include <QtTest>

namespace {

using P = Employee_Right::Place;

struct Box {
    const char* column;
    const char* caption;
    const char* hint;   // nullptr: none
    P place;
};

// The boxes, two columns, left box first, row by row: 28 shown (14 rows),
// one hidden, seven below the group's visible area.
const Box Boxes[] = {
    {"Q_XIAO_SHOU_KAI_DAN", "销售开单", "零售开单权限", P::Shown},
    {"Q_TUI_HUO_HUAN_HUO", "退货换货", "退货换货权限", P::Shown},
    {"Q_XIU_GAI_JIA_GE", "修改价格", "修改销售商品价格的权限", P::Shown},
    {"Q_XIU_GAI_ZHE_KOU", "修改折扣", "修改销售商品折扣的权限", P::Shown},
    {"Q_XIU_GAI_SHU_LIANG", "修改数量", "修改销售商品数量的权限", P::Shown},
    {"Q_SHE_WEI_ZENG_PIN", "设为赠品", "修改销售商品为赠品的权限", P::Shown},
    {"Q_MEI_RI_MING_XI", "每日明细", "查看每日明细的权限", P::Shown},
    {"Q_CHONG_JI_CHA_XUN", "统计查询", "查看统计查询报表的权限", P::Shown},
    {"Q_QIAN_ZHANG_XIAO_SHOU", "欠账销售", nullptr, P::Shown},
    {"Q_YING_SHOU_GUAN_LI", "欠账管理", nullptr, P::Shown},
    {"Q_SHANG_PIN_GUAN_LI", "商品管理", "商品管理权限", P::Shown},
    {"Q_HUI_YUAN_GUAN_LI", "会员管理", "会员管理权限", P::Shown},
    {"Q_YUAN_GONG_GUAN_LI", "员工管理", "员工管理权限", P::Shown},
    {"Q_JIN_HUO_GUAN_LI", "进货管理", "进货管理权限", P::Shown},
    {"Q_SHOU_ZHI_JI_LU", "收支管理", nullptr, P::Shown},
    {"Q_KU_CUN_PAN_DIAN", "库存盘点", nullptr, P::Shown},
    {"Q_GONG_YING_SHANG_GUAN_LI", "供应商管理", "供应商管理权限", P::Shown},
    {"Q_SHU_XING_GUAN_LI", "属性管理", "属性管理权限", P::Shown},
    {"Q_YOU_HUI_MA_GUAN_LI", "优惠码管理", nullptr, P::Shown},
    {"Q_LI_PIN_KA_GUAN_LI", "礼品卡管理", nullptr, P::Shown},
    {"Q_SHOU_YIN_JIAO_BAN", "收银交班", nullptr, P::Shown},
    {"Q_JIAO_BAN_GUAN_LI", "交班管理", nullptr, P::Shown},
    {"Q_SHU_JU_BEI_FEN", "数据备份", "数据备份的权限", P::Shown},
    {"Q_SHU_JU_HUAN_YUAN", "数据还原", "数据还原的权限", P::Shown},
    {"Q_SHU_JU_CHU_SHI_HUA", "数据初始化", "数据初始化的权限", P::Shown},
    {"Q_XI_TONG_SHE_ZHI", "系统设置", "系统设置的权限", P::Shown},
    {"Q_FA_SONG_DUAN_XIN", "发送短信", nullptr, P::Shown},
    {"Q_XIU_GAI_ZONG_JI", "修改合计", "修改总计权限", P::Shown},
    {"Q_XIAN_SHI_JIN_JIA", "显示进价", nullptr, P::Hidden},
    {"Q_KU_CUN_YI_DONG", "库存异动", nullptr, P::Out_Of_View},
    {"Q_DIAN_PU_RI_JI", "店铺日记", nullptr, P::Out_Of_View},
    {"Q_XI_TONG_RI_ZHI", "系统日志", nullptr, P::Out_Of_View},
    {"Q_RUAN_JIAN_SHENG_JI", "软件升级", "查看软件升级的权限", P::Out_Of_View},
    {"Q_SHUI_LV_GUAN_LI", "税率管理", nullptr, P::Out_Of_View},
    {"Q_XIAO_SHOU_QIAN_ZHANG", "销售欠账", nullptr, P::Out_Of_View},
    {"Q_SHANG_PIN_MIAN_SHUI", "商品免税", nullptr, P::Out_Of_View},
};

// The order in which the editor writes an employee's rights; the last two
// only where the table has them.
const QStringList Written{
    "Q_XIAO_SHOU_KAI_DAN",   "Q_XIU_GAI_JIA_GE",     "Q_XIU_GAI_ZHE_KOU",         "Q_XIU_GAI_SHU_LIANG",
    "Q_TUI_HUO_HUAN_HUO",    "Q_SHE_WEI_ZENG_PIN",   "Q_SHANG_PIN_MIAN_SHUI",     "Q_SHANG_PIN_GUAN_LI",
    "Q_HUI_YUAN_GUAN_LI",    "Q_YUAN_GONG_GUAN_LI",  "Q_GONG_YING_SHANG_GUAN_LI", "Q_JIN_HUO_GUAN_LI",
    "Q_SHU_XING_GUAN_LI",    "Q_MEI_RI_MING_XI",     "Q_CHONG_JI_CHA_XUN",        "Q_SHU_JU_BEI_FEN",
    "Q_SHU_JU_HUAN_YUAN",    "Q_SHU_JU_CHU_SHI_HUA", "Q_XI_TONG_SHE_ZHI",         "Q_RUAN_JIAN_SHENG_JI",
    "Q_YOU_HUI_MA_GUAN_LI",  "Q_LI_PIN_KA_GUAN_LI",  "Q_SHUI_LV_GUAN_LI",         "Q_KU_CUN_YI_DONG",
    "Q_KU_CUN_PAN_DIAN",     "Q_XIAO_SHOU_QIAN_ZHANG", "Q_QIAN_ZHANG_XIAO_SHOU",  "Q_XIAN_SHI_JIN_JIA",
    "Q_FA_SONG_DUAN_XIN",    "Q_YING_SHOU_GUAN_LI",  "Q_SHOU_YIN_JIAO_BAN",       "Q_JIAO_BAN_GUAN_LI",
    "Q_XIU_GAI_ZONG_JI",     "Q_XI_TONG_RI_ZHI",     "Q_SHOU_ZHI_JI_LU",          "Q_DIAN_PU_RI_JI"};

QString text(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

} // namespace

class TestRightsTable : public QObject {
    Q_OBJECT
private slots:
    void boxesAsTheEmployeeWindowHasThem();
    void writeOrderAndOptionalColumns();
    void namesOfTheTable();
};

void TestRightsTable::boxesAsTheEmployeeWindowHasThem()
{
    const QList<Employee_Right> rights = Employee_Rights();
    QCOMPARE(rights.size(), int(std::size(Boxes)));
    int shown = 0;
    for (int i = 0; i < rights.size(); ++i) {
        const Employee_Right& r = rights[i];
        const Box& b = Boxes[i];
        const QByteArray where = QByteArray::number(i) + " " + b.column;
        QVERIFY2(QLatin1String(r.column) == QLatin1String(b.column), where + " holds " + r.column);
        QCOMPARE(text(r.caption), text(b.caption));
        QCOMPARE(text(r.hint), text(b.hint));
        QVERIFY2(r.place == b.place, where);
        QCOMPARE(r.box, i);
        if (r.place == Employee_Right::Shown) {
            // The shown boxes fill the group's 14 rows before any other.
            QVERIFY2(r.box / 2 < 14, where);
            ++shown;
        }
    }
    QCOMPARE(shown, 28);
}

void TestRightsTable::writeOrderAndOptionalColumns()
{
    QCOMPARE(Employee_Right_Save_Order(), Written);
    QStringList optional;
    for (const Employee_Right& r : Employee_Right_Table())
        if (r.optional) optional << QString::fromLatin1(r.column);
    QCOMPARE(optional, (QStringList{"Q_SHOU_ZHI_JI_LU", "Q_DIAN_PU_RI_JI"}));
}

// A right is found by its column's name as stored, nothing else is; a name
// in code is the table's.
void TestRightsTable::namesOfTheTable()
{
    QVERIFY(Find_Employee_Right(QStringLiteral("Q_SHANG_PIN_GUAN_LI")));
    QCOMPARE(text(Find_Employee_Right(QStringLiteral("Q_SHANG_PIN_GUAN_LI"))->caption), QStringLiteral("商品管理"));
    for (const char* none : {"", "q_shang_pin_guan_li", "Q_SHANG_PIN", "DAI_MA", "MI_MA", "Q_SHANG_PIN_GUAN_LI "})
        QVERIFY2(!Find_Employee_Right(QString::fromLatin1(none)), none);
    QCOMPARE(Right_Name("Q_XIU_GAI_ZONG_JI").Text(), QStringLiteral("Q_XIU_GAI_ZONG_JI"));
    QCOMPARE(Employee_Right_Columns().size(), int(std::size(Boxes)));
}

QTEST_GUILESS_MAIN(TestRightsTable)
#include "test_rights_table.moc"
