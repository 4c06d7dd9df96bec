#pragma once
// The employees' rights: one table, one row a right. A right is a flag
// column Q_... of YUAN_GONG_BIAO (1 or NULL grants, 0 refuses; the check is
// window_base/employee_rights.h). Everything that knows the rights reads
// this table:
//   - the employee editor (shell/unit_employees.h): a check box a right,
//     with its caption, its status hint, its place among the boxes, and the
//     order in which the editor writes the rights;
//   - the right checks: a right named in code (a module window's gate in
//     shell/module_windows.cpp, a command's check) is a Right_Name, checked
//     against the table when it is compiled, and Employee_Has_Right asks the
//     database for no column the table lacks;
//   - the free statements' reader (core/reader_user.h): the employees' view
//     names the table's rights as columns it may read.
// A new right is one row at the end of Compiled_Rights (its column added at
// the end of YUAN_GONG_BIAO by core/schema_upgrade.cpp), with the next box
// and the next place in the write order; the build checks that the rows
// name each column, box and place once.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <string_view>
#include <vector>

struct Employee_Right {
    // Where the editor has the right's box: shown, hidden, or below the
    // group's visible rows (neither seen nor clicked, but loaded, saved,
    // selected and cleared with the others).
    enum Place { Shown, Hidden, Out_Of_View };
    const char* column;    // "Q_XIAO_SHOU_KAI_DAN"
    const char* caption;   // the caption of its check box
    const char* hint;      // the phrase of its box's status hint; nullptr: no hint
    Place place;
    // Its place among the editor's boxes, from 0: two columns, left box
    // first, row by row (box 5 is row 2, right column).
    int box;
    // Its place in the order the editor writes the rights, from 0.
    int written;
    // An older delivered database may lack the column (the upgrade does not
    // add it): read and written only where the table has it.
    bool optional = false;
};

namespace rights_detail {
using R = Employee_Right;
// The rights as the program is built with them, in the order of their
// columns in YUAN_GONG_BIAO.
inline constexpr Employee_Right Compiled_Rights[] = {
    // column                       caption       hint                        place          box written
    {"Q_XIAO_SHOU_KAI_DAN",       "销售开单",   "零售开单权限",             R::Shown,        0,  0},
    {"Q_XIU_GAI_JIA_GE",          "修改价格",   "修改销售商品价格的权限",   R::Shown,        2,  1},
    {"Q_XIU_GAI_ZHE_KOU",         "修改折扣",   "修改销售商品折扣的权限",   R::Shown,        3,  2},
    {"Q_XIU_GAI_SHU_LIANG",       "修改数量",   "修改销售商品数量的权限",   R::Shown,        4,  3},
    {"Q_TUI_HUO_HUAN_HUO",        "退货换货",   "退货换货权限",             R::Shown,        1,  4},
    {"Q_SHE_WEI_ZENG_PIN",        "设为赠品",   "修改销售商品为赠品的权限", R::Shown,        5,  5},
    {"Q_SHANG_PIN_MIAN_SHUI",     "商品免税",   nullptr,                    R::Out_Of_View, 35,  6},
    {"Q_QIAN_ZHANG_XIAO_SHOU",    "欠账销售",   nullptr,                    R::Shown,        8, 26},
    {"Q_KU_CUN_YI_DONG",          "库存异动",   nullptr,                    R::Out_Of_View, 29, 23},
    {"Q_FA_SONG_DUAN_XIN",        "发送短信",   nullptr,                    R::Shown,       26, 28},
    {"Q_XIAN_SHI_JIN_JIA",        "显示进价",   nullptr,                    R::Hidden,      28, 27},
    {"Q_XI_TONG_RI_ZHI",          "系统日志",   nullptr,                    R::Out_Of_View, 31, 33},
    {"Q_SHANG_PIN_GUAN_LI",       "商品管理",   "商品管理权限",             R::Shown,       10,  7},
    {"Q_YING_SHOU_GUAN_LI",       "欠账管理",   nullptr,                    R::Shown,        9, 29},
    {"Q_HUI_YUAN_GUAN_LI",        "会员管理",   "会员管理权限",             R::Shown,       11,  8},
    {"Q_YUAN_GONG_GUAN_LI",       "员工管理",   "员工管理权限",             R::Shown,       12,  9},
    {"Q_SHOU_YIN_JIAO_BAN",       "收银交班",   nullptr,                    R::Shown,       20, 30},
    {"Q_JIAO_BAN_GUAN_LI",        "交班管理",   nullptr,                    R::Shown,       21, 31},
    {"Q_GONG_YING_SHANG_GUAN_LI", "供应商管理", "供应商管理权限",           R::Shown,       16, 10},
    {"Q_JIN_HUO_GUAN_LI",         "进货管理",   "进货管理权限",             R::Shown,       13, 11},
    {"Q_SHU_XING_GUAN_LI",        "属性管理",   "属性管理权限",             R::Shown,       17, 12},
    {"Q_MEI_RI_MING_XI",          "每日明细",   "查看每日明细的权限",       R::Shown,        6, 13},
    {"Q_CHONG_JI_CHA_XUN",        "统计查询",   "查看统计查询报表的权限",   R::Shown,        7, 14},
    {"Q_SHU_JU_BEI_FEN",          "数据备份",   "数据备份的权限",           R::Shown,       22, 15},
    {"Q_SHU_JU_HUAN_YUAN",        "数据还原",   "数据还原的权限",           R::Shown,       23, 16},
    {"Q_SHU_JU_CHU_SHI_HUA",      "数据初始化", "数据初始化的权限",         R::Shown,       24, 17},
    {"Q_XI_TONG_SHE_ZHI",         "系统设置",   "系统设置的权限",           R::Shown,       25, 18},
    {"Q_RUAN_JIAN_SHENG_JI",      "软件升级",   "查看软件升级的权限",       R::Out_Of_View, 32, 19},
    {"Q_YOU_HUI_MA_GUAN_LI",      "优惠码管理", nullptr,                    R::Shown,       18, 20},
    {"Q_LI_PIN_KA_GUAN_LI",       "礼品卡管理", nullptr,                    R::Shown,       19, 21},
    {"Q_SHUI_LV_GUAN_LI",         "税率管理",   nullptr,                    R::Out_Of_View, 33, 22},
    {"Q_XIU_GAI_ZONG_JI",         "修改合计",   "修改总计权限",             R::Shown,       27, 32},
    {"Q_XIAO_SHOU_QIAN_ZHANG",    "销售欠账",   nullptr,                    R::Out_Of_View, 34, 25},
    {"Q_SHOU_ZHI_JI_LU",          "收支管理",   nullptr,                    R::Shown,       14, 34, true},
    {"Q_DIAN_PU_RI_JI",           "店铺日记",   nullptr,                    R::Out_Of_View, 30, 35, true},
    {"Q_KU_CUN_PAN_DIAN",         "库存盘点",   nullptr,                    R::Shown,       15, 24},
};
inline constexpr std::size_t Compiled_Count = std::size(Compiled_Rights);

constexpr const Employee_Right* Find_Compiled(std::string_view column)
{
    for (const Employee_Right& r : Compiled_Rights)
        if (column == r.column) return &r;
    return nullptr;
}

// The rows name each column once (a Q_ column), and their boxes and places
// in the write order are 0, 1, 2 ... each once.
constexpr bool Compiled_Rights_Sound()
{
    for (std::size_t i = 0; i < Compiled_Count; ++i) {
        const Employee_Right& r = Compiled_Rights[i];
        if (!std::string_view(r.column).starts_with("Q_") || !r.caption) return false;
        if (r.box < 0 || r.box >= int(Compiled_Count) || r.written < 0 || r.written >= int(Compiled_Count)) return false;
        for (std::size_t j = i + 1; j < Compiled_Count; ++j) {
            const Employee_Right& o = Compiled_Rights[j];
            if (std::string_view(r.column) == o.column || r.box == o.box || r.written == o.written) return false;
        }
    }
    return true;
}
static_assert(Compiled_Rights_Sound(), "each right's column, box and place in the write order once");
} // namespace rights_detail

// A right named in code: Right_Name("Q_XIAO_SHOU_KAI_DAN"), or a literal
// where a Right_Name is taken. A name the table lacks does not compile.
class Right_Name {
public:
    consteval Right_Name(const char* column) : m_column(checked(column)) {}
    const char* Column() const { return m_column; }
    QString Text() const { return QString::fromLatin1(m_column); }

private:
    static consteval const char* checked(const char* column)
    {
        if (!rights_detail::Find_Compiled(column)) throw "not a right of core/rights_table.h";
        return column;
    }
    const char* m_column;
};

// The table the program reads, in the order of the columns: the compiled
// rows. A test may add a row (and take it away again) the way a new right
// is added, before it builds what reads the table.
std::vector<Employee_Right>& Employee_Right_Table();
// The row of a right column (letter case as stored); null for a name that
// is no right.
const Employee_Right* Find_Employee_Right(const QString& column);
// The rights in the order of the editor's boxes.
QList<Employee_Right> Employee_Rights();
// The right columns in the order the editor writes them.
QStringList Employee_Right_Save_Order();
// The right columns in the table's order (that of YUAN_GONG_BIAO).
QStringList Employee_Right_Columns();
