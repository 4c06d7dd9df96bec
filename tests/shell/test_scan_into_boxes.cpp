// A scanner's burst into every box of every window and of the dialogs a
// shop meets on its way (the line editor, the payment window, the shipping,
// no-barcode, member and member picker dialogs, the back office's dialogs
// and entry pages, the input boxes and a question): each window the fit
// test opens (tests/shell/fit_windows.h) and each dialog and entry page is
// opened as a shop opens it (its menu entry, key or button), every box a
// user types into or chooses in (a drop-down that takes no typing too) and
// every cell editor of its grids is found, and each gets a barcode and its
// Enter at once, as a scanner types them.
//
// Then each keep (the save, OK or End of a page or dialog, its button as
// the table of keeps below names it): every box of a kind with a bound gets
// a value typed by hand beyond it (a price beyond a unit price, a barcode
// as a till number, a day that does not exist, a shipping fee below zero),
// and the keep refuses it with the kind's words, the box takes the focus,
// the page or dialog stays, and nothing is stored. Every button named as a
// save or OK is on the keep road.
//
// What each box is comes from the table below, written from what the box is
// called on the screen (its caption) and what the shop types into it: a box
// of codes takes the scan, a box of money or prices refuses it with the
// money boxes' words, every other box with the plain ones. The kind the
// window gave the box must be the table's, and a box the table has no row
// for is a fault: a box added to a window gets its row here. A box that
// refuses keeps its text, nothing else is said, and neither the database nor
// the program's settings files change.
//
// ctest: one program per function
#include "shell/fit_windows.h"
#include "support/window_thread_watch.h"
#include "catalogue/unit_add_size_color.h"
#include "catalogue/unit_add_tax.h"
#include "catalogue/unit_batch_edit.h"
#include "catalogue/unit_duo_ji_jia_ge.h"
#include "catalogue/unit_items.h"
#include "catalogue/unit_show_picture.h"

#include "checkout/unit_payment.h"
#include "core/lookup_sql.h"
#include "core/program_paths.h"
#include "core/sql.h"
#include "devices/unit_setups.h"
#include "checkout/unit_shipping_information.h"
#include "item_entry/unit_edit_sales_item.h"
#include "members/unit_add_member.h"
#include "members/unit_point_change.h"
#include "members/unit_rule.h"
#include "members/unit_select_member.h"
#include "members/unit_sms.h"
#include "picker/unit_zero.h"
#include "reports/unit_account.h"
#include "sales/unit_no_barcode_sales.h"
#include "reports/unit_hand_over.h"
#include "reports/unit_end_of_day.h"
#include "sales/unit_sales.h"
#include "support/box_script.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"
#include "support/user_input.h"
#include "support/window_input.h"
#include "widgets/box_kinds.h"
#include "widgets/key_burst_guard.h"
#include "widgets/settings_cache.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

const QString Code = QStringLiteral("6923456789012");
const QString Money_Refusal = QStringLiteral("金额框不能扫描条码，请用键盘输入金额。");
const QString Box_Refusal = QStringLiteral("此框不能扫描条码，请用键盘输入。");
const QString Question_Refusal = QStringLiteral("请先用键盘回答提问，扫描的条码不能作为回答。");

using K = Value_Kind;

// What every box is, by its object name as the windows name it; a name that
// means one thing in one window and another elsewhere is written
// "window/name" (the window's component name, or the dialog's). Kinds:
// Code: barcodes, card and member numbers, gift cards, promo codes, receipt
// and document numbers, search texts; Money: amounts, totals, discounts,
// commissions, balances, cash; Shipping_Fee: a sale's shipping fee (never
// below zero); Price: unit prices (retail, member,
// wholesale, purchase, employee); Quantity: quantities of goods and stock;
// Till_Number, Shop_Name; Date: dates and times; Rate: rates in percent (0
// to 100: discount, tax and commission rates); Member_Rate: a member's or a
// member level's discount rate (1 to 100, 0 for none); Points: member
// points; Points_Ratio: points for each unit of money (never below 0);
// Count: counts of times or labels; Text: names, notes, settings.
const QHash<QString, Value_Kind>& Box_Kinds()
{
    static const QHash<QString, Value_Kind> kinds = {
        // Codes: a barcode, a card, a promo code, a search by code.
        {"Edit_Barcode", K::Code},                 // 条码(F1)：, 商品条码：
        {"Edit_Enter", K::Code},                   // 输入条码或品名(F1)：
        {"Edit_TIAO_MA", K::Code},                 // *  条码：
        {"Edit_Tiao_Ma", K::Code},                 // the item's barcode
        {"ComboBox_Barcode", K::Code},             // 商品：(a barcode)
        {"ComboBox_Select_Barcode", K::Code},      // 条码：
        {"Edit_Card_Id", K::Code},                 // 会员卡号：
        {"Edit_KA_HAO", K::Code},                  // *  卡号：
        {"Edit_Chong_Zhi_Ka_Hao", K::Code},        // 会员卡号：(top-up)
        {"Edit_Promo_Code", K::Code},              // 优惠码(&P)：
        {"form_show_picture/Edit2", K::Code},      // 条码：(the picture viewer's search)
        // Money.
        {"Edit_Discount", K::Money},               // 折扣(&V)：, 折扣金额(&V)
        {"Edit_Shipping", K::Shipping_Fee},        // 运费(&I)：
        {"Edit_Send_Amount", K::Shipping_Fee},     // 运费：(the shipping dialog)
        {"Edit_Total", K::Money},                  // 合计(&Z)：
        {"Edit_Amount", K::Money},                 // 金额(&A)
        {"Edit_Ti_Cheng", K::Money},               // 销售提成：
        {"Edit_Jiao_Fei_Jin_E", K::Money},         // 交费金额：
        {"Edit_Zeng_Song_Jin_E", K::Money},        // 赠送金额：
        {"Edit_XIAN_JIN_JIN_E", K::Money},         // 现金(F1)：
        {"Edit_JIE_JI_KA_JIN_E", K::Money},        // 微信(F2)：
        {"Edit_ZHI_PIAO_JIN_E", K::Money},         // 支付宝(F3)：
        {"Edit_CHU_ZHI_KA_JIN_E", K::Money},       // 卡余额(F4)：
        {"Edit_XIN_YONG_KA_JIN_E", K::Money},      // 信用卡(F5)：
        {"Edit_SHI_JIAO_JIN_E", K::Money},         // 实交现金：
        {"Edit_YING_JIAO_JIN_E", K::Money},        // 应交现金：
        {"Edit_CHANG_DUAN_KUAN_JIN_E", K::Money},  // 长短款金额：
        {"form_setups/Edit_Money", K::Money},      // 每消费 … 元可兑换1积分
        // Unit prices.
        {"Edit_Price", K::Price},                  // 售价(&P)
        {"Edit_Jin_Jia", K::Price},                // 进价：
        {"Edit_Ling_Shou_Jia", K::Price},          // 零售价：
        {"Edit_Hui_Yuan_Jia", K::Price},           // 会员价：
        {"Edit_Pi_Fa_Jia", K::Price},              // 批发价：
        {"Edit_JIA_GE", K::Price},                 // 售价：(a quantity break's price)
        // Quantities of goods.
        {"Edit_Quantity", K::Quantity},            // 数量(&Q)
        {"Edit_Shu_Liang", K::Quantity},           // 库存数量：
        {"Edit_Ku_Cun_Xia_Xian", K::Quantity},     // 库存下限：
        {"form_stock_change/Edit_SHU_LIANG", K::Quantity},   // 数量：
        {"Form_DUO_JI_JIA_GE/Edit_SHU_LIANG", K::Quantity},  // 数量>=时：
        {"form_items/DBGrid1.数量", K::Quantity},
        // This till's number, the shop's name.
        {"Edit_Cashier_ID", K::Till_Number},       // 收银台/桌号：, 收银台编号：
        {"ComboBox_Cashier_ID", K::Till_Number},   // 收银台：
        {"ComboBox_Cashier_Id", K::Till_Number},   // 收银台：(the hand-over)
        {"form_setups/Edit_Company_Name", K::Shop_Name},     // 店铺名称：
        {"ComboBox_Company_Name", K::Shop_Name},   // 店铺名称：
        // Dates.
        {"DateEdit1", K::Date},                    // 日期：
        {"DateEdit_Min", K::Date},                 // 从
        {"DateEdit_Max", K::Date},                 // 到
        {"DateEdit_KAI_KA_RI_QI", K::Date},        // 开卡日期：
        {"DateEdit_Start_Date", K::Date},          // 开始日期：
        {"DateEdit_End_Date", K::Date},            // 结束日期：
        {"Edit_Start_Time", K::Date},              // 时间：
        {"Edit_End_Time", K::Date},                // 时间：
        // Text: names, notes, persons, rates, points, counts, settings.
        {"ComboBox_Salesman", K::Text},            // 销售员：
        {"ComboBox_Cashier", K::Text},             // 收银员：
        {"Edit_Cashier", K::Text},                 // 收银员：
        {"ComboBox_Employee", K::Text},            // 员工：
        {"ComboBox_Person", K::Text},              // 经手人, 操作员
        {"ComboBox_Select_Person", K::Text},       // 操作员：
        {"ComboBox_CAO_ZUO_YUAN", K::Text},        // 操作员：
        {"ComboBox_Supplier", K::Text},            // 供应商：
        {"ComboBox_Select_Supplier", K::Text},     // 供应商：
        {"ComboBox_Gong_Ying_Shang", K::Text},     // 供应商：
        {"ComboBox_CANG_KU2", K::Text},            // 调入仓库：
        {"ComboBox_YUAN_YIN", K::Text},            // 原因：
        {"ComboBox_XING_BIE", K::Text},            // 性别：
        {"ComboBox_ZHI_WU", K::Text},              // 职务：
        {"ComboBox_LEI_XING", K::Text},            // 级别：
        {"ComboBox_Lei_Bie", K::Text},             // 类别：
        {"ComboBox_Dan_Wei", K::Text},             // 单位/颜色：
        {"Combobox_Gui_Ge", K::Text},              // 规格/尺码：
        {"form_items/DBGrid1.单位/颜色", K::Text},
        {"form_items/DBGrid1.规格/尺码", K::Text},
        {"ComboBox_Record_Count", K::Text},        // 条数：
        {"Edit_Pin_Ming", K::Text},                // *  品名：
        {"Edit_PIN_MING", K::Text},                // 品名：
        {"Edit_HUO_HAO", K::Text},                 // 货号：
        {"Edit_DAN_WEI", K::Text},                 // 单位：
        {"Edit_GUI_GE", K::Text},                  // 规格：
        {"Edit_Ji_Fen", K::Points_Ratio},          // 消费1元积：
        {"Edit_JI_FEN", K::Points},                // 当前积分：, 积分：
        {"form_rule/Edit_JI_FEN", K::Points_Ratio},   // 积分比：(a category's)
        {"Edit_JI_FEN_BI", K::Points_Ratio},       // 消费1元积几分：
        {"Edit_Point", K::Points},                 // 积分(&O)：, 总兑积分：
        {"Edit_Discount_Rate", K::Rate},           // 折扣率%：
        // 折扣率%(&D): the rate follows the price typed (6.00 on a 5.00 item
        // shows -20); a rate typed is checked when the box is left.
        {"form_edit_sales_item/Edit_Discount_Rate", K::Text},
        {"Edit_ZHE_KOU_LV", K::Text},              // 最高折扣率%：(an employee's: 0 to 99, its own check)
        {"form_members/Edit_ZHE_KOU_LV", K::Member_Rate},      // 折扣率(1-100)：
        {"form_add_member/Edit_ZHE_KOU_LV", K::Member_Rate},   // 折扣(%)：
        {"form_rule/Edit_ZHE_KOU_LV", K::Rate},    // 折扣率：(a category's)
        {"form_promo_codes/Edit_ZHE_KOU_LV", K::Rate},         // 折扣率%：
        {"Edit_SHUI_LV", K::Rate},                 // 税率：
        {"form_batch_edit/Edit1", K::Text},        // 输入要修改的值：(checked by the column's type)
        {"Edit_YONG_JIN_LV", K::Rate},             // 销售提成%：
        {"Edit_DAI_MA", K::Text},                  // *  员工编号：
        {"Edit_XING_MING", K::Text},               // 姓名：, 联系人：
        {"Edit_MING_CHENG", K::Text},              // *  供应商名称：
        {"Edit_MI_MA", K::Text},                   // 密码：, 登陆密码：(shown as typed)
        {"Edit_DIAN_HUA", K::Text},                // 电话：
        {"Edit_DI_ZHI", K::Text},                  // 地址：
        {"Edit_YOU_XIANG", K::Text},               // 邮箱：
        {"Edit_CHUAN_ZHEN", K::Text},              // 传真：
        {"Edit_ZHANG_HU", K::Text},                // 账户：
        {"Edit_BEI_ZHU", K::Text},                 // 备注：
        {"Edit_Bei_Zhu2", K::Text},                // 备    注：
        {"Edit_SQL", K::Text},                     // 输入SQL语句：
        {"Edit_Company_Address", K::Text},         // 店铺地址：
        {"Edit_Company_City", K::Text},            // 城市：
        {"Edit_Company_Country", K::Text},         // 国家：
        {"Edit_Company_Email", K::Text},           // 邮箱：
        {"Edit_Company_Fax", K::Text},             // 传真：
        {"Edit_Company_Phone", K::Text},           // 电话：
        {"Edit_Company_State", K::Text},           // 省份：
        {"Edit_Company_Website", K::Text},         // 网址：
        {"Edit_Company_Zip", K::Text},             // 邮编：
        {"Edit_FormatCurr", K::Text},              // 货币格式：
        {"Edit_FormatCurr1", K::Text},             // 数量格式：
        {"Memo_Receipt_Message", K::Text},         // 小票底部文本：
        {"Memo_Receipt_Title", K::Text},           // 小票标题：
        {"Memo_Receipt_template", K::Text},        // 小票模板：
        // Money of the back office's entry pages.
        {"Edit_JIN_E", K::Money},                  // 金额：, 优惠金额：
        {"Edit_TIAO_JIAN", K::Money},              // 优惠条件>=：
        // Codes of the entry pages and dialogs.
        {"Edit_Dui_Huan_Ka_Hao", K::Code},         // 会员卡号：(the points exchange)
        {"form_promo_codes/Edit_MING_CHENG", K::Code},   // *  优惠码名称：(the code itself)
        // The shipping dialog's address and delivery.
        {"form_shipping_information/Edit_Name", K::Text},       // *  姓名：
        {"form_shipping_information/Edit_Address", K::Text},    // 地址：
        {"ComboBox_Country", K::Text},             // 国家：
        {"ComboBox_State", K::Text},               // 省份：
        {"ComboBox_City", K::Text},                // 城市：
        {"Edit_Zip", K::Text},                     // 邮编：
        {"Edit_Phone", K::Text},                   // 电话：
        {"Edit_IM", K::Text},                      // ＱＱ号：
        {"Edit_Email", K::Text},                   // 邮箱：
        {"Edit_Send_Company", K::Text},            // 公司：
        {"Edit_Send_PO", K::Text},                 // 单号：
        {"DateEdit_Send_Date", K::Date},           // 日期：
        // Drop-downs that take no typing: their keys choose an entry.
        {"ComboBox_Date", K::Text},                // 日期：, 日期范围：(the date presets)
        {"ComboBox_Select_Date", K::Text},         // 日期：(the date presets)
        {"ComboBox_CANG_KU", K::Text},             // 仓库：, 所属仓库：
        {"ComboBox_CANG_KU1", K::Text},            // 仓库：(a list's filter)
        {"ComboBox_CANG_KU3", K::Text},            // 调入仓库：
        {"Combobox_CANG_KU", K::Text},             // 仓库(&W)：
        {"Combobox_CANG_KU1", K::Text},            // 仓库：
        {"ComboBox_YUAN_YIN1", K::Text},           // 原因：(a list's filter)
        {"ComboBox_Mode", K::Text},                // 单据类型(&T)：
        {"ComboBox_Price_Type", K::Text},          // 价格类型：
        {"ComboBox_Discount_Type", K::Text},       // 折扣模式：
        {"ComboBox_Account", K::Text},             // 账户：
        {"ComboBox_Lei_Xing", K::Text},            // 类型(T)：
        {"ComboBox_Category", K::Text},            // 类别名称：, 分类：
        {"ComboBox_Order_By", K::Text},            // 排序：
        {"form_reports/ComboBox_Company_Name", K::Text},   // 店铺：(a report's filter, chosen from the shops)
        {"form_batch_edit/ComboBox1", K::Text},    // 请选择要修改的列名称：
        {"Form_Zero/Edit1", K::Code},              // 大包装商品条码(&D)：
        {"Form_Zero/Edit2", K::Code},              // 小包装商品条码(&X)：
        {"Form_Zero/Edit3", K::Quantity},          // 每单位拆零数量(&S)：(small units per big pack)
        {"Edit_Cost_Price", K::Price},             // 进价(&J)：(a sale without a barcode)
        {"Edit_Item_Name", K::Text},               // 品名(&N)：
        {"ComboBox_GONG_YING_SHANG", K::Text},     // 供应商(&S)：
        {"form_select_member/Edit1", K::Money},    // 消费金额>=
        {"form_select_member/Edit2", K::Points},   // 当前积分>=
        {"form_select_member/Edit3", K::Count},    // 消费次数>=
        {"form_select_member/Edit4", K::Quantity}, // 消费数量>=
        {"Edit_Search_Text", K::Code},             // 输入要查询的文字(F1)：
        // The messages: the gateway's account, the text, the numbers, the time to send.
        {"Edit_User_Name", K::Text},               // 用户名：
        {"Edit_Password", K::Password},            // 密码：
        {"Edit_Sign", K::Text},                    // *  短信签名(请在此输入你的店铺名称)：
        {"Memo_Mobile", K::Text},                  // 手机号码
        {"Memo_Text", K::Text},                    // 短信内容：
        {"ComboBox_Nian", K::Text},                // 定时发送：年
        {"ComboBox_Yue", K::Text},                 // 月
        {"ComboBox_Ri", K::Text},                  // 日
        {"ComboBox_Shi", K::Text},                 // 时
        {"ComboBox_Fen", K::Text},                 // 分
        {"ComboBox_Miao", K::Text},                // 秒
        {"Edit_Dui_Huan_Ji_Fen", K::Points},       // 兑换积分：
        {"Edit_Dui_Huan_Nei_Rong", K::Text},       // 兑换商品：
        {"Edit_Da_Yin_Shu_Liang", K::Count},       // 打印数量：(a count of labels)
        {"Edit_Ke_Yong_Ci_Shu", K::Count},         // 使用次数：
        {"Edit_CI_SHU", K::Count},                 // 次数：
        {"ComboBox_Level", K::Text},               // 会员级别：
        {"Edit_JI_FEN1", K::Points_Ratio},         // 积分比：(a member level's)
        {"Edit_Zhe_kou_Lv1", K::Member_Rate},      // 折扣率：(a member level's)
        {"ComboBox_YUE", K::Text},                 // 生日 … 月
        {"ComboBox_RI", K::Text},                  // … 日
        // The input boxes, by their prompts.
        {"input/请输入进货数量：", K::Quantity},
        {"input/初次使用前，必须先输入当前收银台编号(如01，02等,不收银的电脑请输入00): ", K::Till_Number},
        {"input/请输入您的店铺名称: ", K::Shop_Name},
    };
    return kinds;
}

// The kind the table gives the box of the window; found false without a row.
Value_Kind Table_Kind(const QString& window, const QString& name, bool* found)
{
    const QHash<QString, Value_Kind>& kinds = Box_Kinds();
    const QString qualified = window + QLatin1Char('/') + name;
    *found = true;
    if (kinds.contains(qualified)) return kinds.value(qualified);
    if (kinds.contains(name)) return kinds.value(name);
    *found = false;
    return K::Text;
}

// What each box of a kind with bounds is called in its refusal, by its
// caption (a box without a row is called by its kind's own word: "金额",
// "单价", "数量", "折扣率", "积分", "积分比", "次数").
const QHash<QString, QString>& Box_Names()
{
    static const QHash<QString, QString> names = {
        {"form_items/Edit_Jin_Jia", "进价"},               // 进价：
        {"form_items/Edit_Ling_Shou_Jia", "零售价"},       // 零售价：
        {"form_items/Edit_Hui_Yuan_Jia", "会员价"},        // 会员价：
        {"form_items/Edit_Pi_Fa_Jia", "批发价"},           // 批发价：
        {"form_items/Edit_Yuan_Gong_Jia", "员工价"},       // 员工价：
        {"form_items/Edit_Shu_Liang", "库存数量"},         // 库存数量：
        {"form_items/Edit_Ku_Cun_Xia_Xian", "库存下限"},   // 库存下限：
        {"form_items/Edit_Ti_Cheng", "销售提成"},          // 销售提成：
        {"form_items/Edit_Ji_Fen", "消费1元积分"},         // 消费1元积：…分
        {"form_barcodes/Edit_Ling_Shou_Jia", "零售价"},    // 零售价：
        {"form_barcodes/Edit_Da_Yin_Shu_Liang", "打印数量"},   // 打印数量：
        {"form_members/Edit_JI_FEN", "当前积分"},          // 当前积分：
        {"form_members/Edit_Jiao_Fei_Jin_E", "交费金额"},  // 交费金额：
        {"form_members/Edit_Zeng_Song_Jin_E", "赠送金额"}, // 赠送金额：
        {"form_members/Edit_Jiao_Fei_Jin_E1", "交费金额"}, // 交费金额：
        {"form_members/Edit_Ke_Yong_Ci_Shu", "使用次数"},  // 使用次数：
        {"Edit_Dui_Huan_Ji_Fen", "兑换积分"},              // 兑换积分：
        {"form_members/Edit_Point", "总兑积分"},           // 总兑积分：
        {"form_rule/Edit_JIN_E", "消费金额"},              // 消费金额>=：
        {"form_select_member/Edit1", "消费金额"},          // 消费金额>=
        {"form_select_member/Edit2", "当前积分"},          // 当前积分>=
        {"form_select_member/Edit3", "消费次数"},          // 消费次数>=
        {"form_select_member/Edit4", "消费数量"},          // 消费数量>=
        {"form_promo_codes/Edit_TIAO_JIAN", "优惠条件"},   // 优惠条件>=：
        {"form_promo_codes/Edit_JIN_E", "优惠金额"},       // 优惠金额：
        {"Edit_SHUI_LV", "税率"},                          // 税率：
        {"Edit_YONG_JIN_LV", "销售提成率"},                // 销售提成%：
        {"Edit_XIAN_JIN_JIN_E", "现金金额"},               // 现金(F1)：
        {"Edit_JIE_JI_KA_JIN_E", "微信金额"},              // 微信(F2)：
        {"Edit_ZHI_PIAO_JIN_E", "支付宝金额"},             // 支付宝(F3)：
        {"Edit_CHU_ZHI_KA_JIN_E", "会员卡支付金额"},       // 卡余额(F4)：
        {"Edit_XIN_YONG_KA_JIN_E", "信用卡金额"},          // 信用卡(F5)：
        {"Edit_YING_SHOU_JIN_E", "应付金额"},              // 应付：
        {"Edit_ZHAO_LING_JIN_E", "找零金额"},              // 找零：
        {"Edit_YING_JIAO_JIN_E", "应交现金"},              // 应交现金：
        {"Edit_SHI_JIAO_JIN_E", "实交现金"},               // 实交现金：
        {"Edit_CHANG_DUAN_KUAN_JIN_E", "长短款金额"},      // 长短款金额：
        {"Edit_Price", "售价"},                            // 售价(&P)
        {"form_edit_sales_item/Edit_Discount", "折扣金额"},    // 折扣金额(&V)
        {"Edit_Discount_Rate", "打折比率"},                // 折扣率%(&C)：
        {"Edit_Cost_Price", "进价"},                       // 进价(&J)：
        {"form_no_barcode_sales/Edit_Ti_Cheng", "销售提成"},   // 销售提成：
        {"Edit_JIA_GE", "售价"},                           // 售价：(a quantity break's price)
        {"Form_Zero/Edit3", "每单位拆零数量"},             // 每单位拆零数量(&S)：
        {"form_setups/Edit_Money", "积分兑换金额"},        // 每消费 … 元可兑换1积分
    };
    return names;
}

const char* Kind_Name(Value_Kind k)
{
    switch (k) {
    case K::Text: return "Text";
    case K::Password: return "Password";
    case K::Money: return "Money";
    case K::Price: return "Price";
    case K::Quantity: return "Quantity";
    case K::Till_Number: return "Till_Number";
    case K::Shop_Name: return "Shop_Name";
    case K::Code: return "Code";
    case K::Date: return "Date";
    case K::Shipping_Fee: return "Shipping_Fee";
    case K::Rate: return "Rate";
    case K::Member_Rate: return "Member_Rate";
    case K::Points: return "Points";
    case K::Points_Ratio: return "Points_Ratio";
    case K::Count: return "Count";
    }
    return "?";
}

// What a scan into a box of the kind meets: empty for a box that takes it.
QString Expected_Refusal(Value_Kind k)
{
    if (k == K::Code) return QString();
    if (k == K::Money || k == K::Price || k == K::Shipping_Fee) return Money_Refusal;
    return Box_Refusal;
}

// A box a user types into, as this test sees it: an editable line (the line
// of a combo or number box counts as that box), a combo box (a drop-down
// that takes no typing takes keys that choose its entries), a number or
// date box, a memo.
bool Is_Typing_Box(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        const QWidget* p = w->parentWidget();
        if (p && (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p))) return false;
        return !e->isReadOnly();
    }
    if (qobject_cast<const QComboBox*>(w)) return true;
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return !s->isReadOnly();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) return !m->isReadOnly();
    if (auto* m = qobject_cast<const QTextEdit*>(w)) return !m->isReadOnly();
    return false;
}

QString Name_Of(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty()) name = QStringLiteral("<%1>").arg(QLatin1String(w->metaObject()->className()));
    return name;
}

// What the box is called on the screen: the label it is the buddy of, else
// the label before it in its layout (for the faults and the list of boxes).
QString Caption_Of(QWidget* box)
{
    for (QLabel* l : box->window()->findChildren<QLabel*>())
        if (l->buddy() == box) return l->text();
    QWidget* parent = box->parentWidget();
    if (!parent) return QString();
    QList<QLayout*> layouts = parent->findChildren<QLayout*>();
    if (parent->layout()) layouts.prepend(parent->layout());
    for (QLayout* layout : layouts) {
        const int at = layout->indexOf(box);
        if (at < 0) continue;
        if (auto* form = qobject_cast<QFormLayout*>(layout))
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(box))) return label->text();
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(at, &row, &column, &rows, &columns);
            for (int c = column - 1; c >= 0; --c)
                if (QLayoutItem* item = grid->itemAtPosition(row, c))
                    if (auto* label = qobject_cast<QLabel*>(item->widget())) return label->text();
        }
        for (int i = at - 1; i >= 0; --i)
            if (auto* label = qobject_cast<QLabel*>(layout->itemAt(i)->widget())) return label->text();
    }
    return QString();
}

// A value typed by hand beyond what a box of the kind holds, and the words
// the kind refuses it with: the bounds of a quantity (999,999), a unit price
// (9,999,999) and an amount of money (99,999,999), a barcode as a till
// number or a shop's name, a day that does not exist, a shipping fee below
// zero or beyond what a sale holds (9,999,999,999). None for a kind without
// a bound.
struct Beyond_Bound {
    QString typed;
    QString said;
};
QList<Beyond_Bound> Beyond_Bounds(Value_Kind k)
{
    switch (k) {
    case K::Money: return {{"123456789", QStringLiteral("金额不能大于99999999。")}};
    case K::Price: return {{"12345678", QStringLiteral("单价不能大于9999999。")}};
    case K::Quantity: return {{"1000000", QStringLiteral("数量不能大于999999。")}};
    case K::Till_Number:
        return {{Code, QStringLiteral("收银台编号只能是1到4位数字或字母(如01，02等,不收银的电脑请输入00)，请重新输入。")}};
    case K::Shop_Name: return {{Code, QStringLiteral("店铺名称不能是条码，请输入您的店铺名称。")}};
    case K::Shipping_Fee:
        return {{"-7", QStringLiteral("运费不能小于0。")}, {Code, QStringLiteral("运费不能大于9999999999。")}};
    case K::Date:
        // A day that does not exist, typed as the program shows dates and as
        // its eight digits, into a date line and a calendar date box alike.
        return {{"2026-02-30", QStringLiteral("“2026-02-30”不是有效的日期，请输入日期，例如 2026-12-31。")},
                {"2026-13-01", QStringLiteral("“2026-13-01”不是有效的日期，请输入日期，例如 2026-12-31。")},
                {"20260230", QStringLiteral("“20260230”不是有效的日期，请输入日期，例如 2026-12-31。")}};
    case K::Rate:
        return {{"150", QStringLiteral("折扣率不能超过100。")}, {"-5", QStringLiteral("折扣率不能小于0。")}};
    case K::Member_Rate:
        return {{"150", QStringLiteral("折扣率不能超过100。")},
                {"-1", QStringLiteral("折扣率不能小于0。")},
                {"0.5", QStringLiteral("折扣率不能小于1(不打折请输入0)。")}};
    case K::Points: return {{"123456789", QStringLiteral("积分不能大于99999999。")}};
    case K::Points_Ratio:
        return {{"-1", QStringLiteral("积分比不能小于0。")}, {Code, QStringLiteral("积分比不能大于99999999。")}};
    case K::Count: return {{"-1", QStringLiteral("次数不能小于0。")}, {"1000000", QStringLiteral("次数不能大于999999。")}};
    default: return {};
    }
}

// The kind's words with the box named as its caption calls it (Box_Names):
// "单价不能大于9999999。" in the item editor's purchase price is
// "进价不能大于9999999。".
QString Refusal_Said(const QString& window, const QString& box, Value_Kind kind, const Beyond_Bound& beyond)
{
    const QHash<QString, QString>& names = Box_Names();
    const QString qualified = window + QLatin1Char('/') + box;
    const QString name = names.value(qualified, names.value(box));
    if (name.isEmpty()) return beyond.said;
    static const QHash<Value_Kind, QString> words = {
        {K::Money, QStringLiteral("金额")},      {K::Price, QStringLiteral("单价")}, {K::Quantity, QStringLiteral("数量")},
        {K::Rate, QStringLiteral("折扣率")},     {K::Member_Rate, QStringLiteral("折扣率")},
        {K::Points, QStringLiteral("积分")},     {K::Points_Ratio, QStringLiteral("积分比")},
        {K::Count, QStringLiteral("次数")}};
    const QString word = words.value(kind);
    if (word.isEmpty() || !beyond.said.startsWith(word)) return beyond.said;
    return name + beyond.said.mid(word.size());
}

// The keep of each page and dialog walked, by the walk's name: the button
// its caption names as the save or OK ("保存(End)", "确定(End)", "添加(&A)",
// "发送", "兑换积分(End)", "会员充值(End)"). A walk without a row keeps nothing (a list, a
// report, the till itself, whose checkout has tests of its own).
const QHash<QString, QString>& Keep_Buttons()
{
    static const QHash<QString, QString> keeps = {
        {"items_add", "BitBtn_Save"},            // 保存(End)
        {"members_add", "BitBtn_Save"},          // 保存(End)
        {"members_top_up", "BitBtn_Charge"},     // 会员充值(End)
        {"suppliers_add", "BitBtn_Save"},
        {"employees_add", "BitBtn_Save"},
        {"order_entry", "BitBtn_Save"},          // 保存(End)
        {"stock_taking", "BitBtn_Save"},
        {"stock_trans", "BitBtn_Save"},
        {"write_off_add", "BitBtn_Save"},
        {"setups_0", "BitBtn_OK"},               // 保存(End)
        {"setups_1", "BitBtn_OK"},
        {"setups_2", "BitBtn_OK"},
        {"setups_3", "BitBtn_OK"},
        {"setups_4", "BitBtn_OK"},
        {"setups_5", "BitBtn_OK"},
        {"gift_cards_add", "BitBtn_Save"},       // 保存(End)
        {"promo_codes_add", "BitBtn_Save"},
        {"taxes_add", "BitBtn_Save"},
        {"income_expense_add", "BitBtn_Save"},
        {"labels_add", "BitBtn_Save"},           // 保存(End)
        {"points_exchange", "BitBtn_Point_Change"},   // 兑换积分(End)
        {"line_editor", "BitBtn_OK"},            // 确定(Enter)
        {"payment", "BitBtn_OK"},                // 结账打小票(Enter)
        {"hand_over", "BitBtn_OK"},              // 交班(Enter)
        {"shipping", "BitBtn_OK"},               // 确定(End)
        {"no_barcode", "BitBtn_Ok"},             // 添加(Enter)
        {"add_member", "BitBtn_Save"},           // 保存(End)
        {"member_picker", "BitBtn_OK"},          // 选择会员(Enter)
        {"item_rules", "BitBtn_Add"},            // 添加(&A)
        {"member_levels", "BitBtn_Add1"},        // 添加(&A)
        {"account", "BitBtn_Add"},               // 添加(&A)
        {"split_quantity", "BitBtn1"},           // 添加(&P)
        {"sms", "BitBtn4"},                      // 发送
        {"point_change", "BitBtn_Point_Change"}, // 兑换积分(Enter)
        {"add_tax", "BitBtn_OK"},
        {"batch_edit", "BitBtn1"},               // 确定
        {"multi_price", "Button1"},              // 添加
        {"add_size_color", "BitBtn_Ok"},
    };
    return keeps;
}

// A button named as a save or an OK: each keeps what the boxes hold.
bool Named_As_Keep(const QString& name)
{
    static const QRegularExpression keep(QStringLiteral("^BitBtn_(Save|OK|Ok)(_New|_Print|1)?$"));
    return keep.match(name).hasMatch();
}

// What the database holds: every row of every table.
QByteArray Database_Print()
{
    // The test's own reads, also from inside a box's script.
    const Test_Own_Statements own;
    Connection& c = Shared_Connection();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QSqlQuery tables = Sql_Exec(c, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                                  "where coalesce(RDB$SYSTEM_FLAG, 0)=0 and RDB$VIEW_BLR is null "
                                                  "order by 1"));
    QStringList names;
    while (tables.next()) names << tables.value(0).toString();
    for (const QString& table : names) {
        hash.addData(table.toUtf8());
        QSqlQuery rows = Sql_Exec(c, QStringLiteral("select * from %1 order by 1").arg(table));
        while (rows.next())
            for (int i = 0; i < rows.record().count(); ++i) {
                const QVariant v = rows.value(i);
                hash.addData(v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8());
                hash.addData(QByteArrayView("|"));
            }
    }
    return hash.result().toHex();
}

// What the program's own settings files hold: "file [section] key" and its
// value, an empty value as none (a till number file written back empty holds
// what a missing one does).
QMap<QString, QString> Program_Files()
{
    QMap<QString, QString> values;
    for (const char* folder : {"Privates", "settings"}) {
        QDirIterator it(Program_Path(QLatin1String(folder)), {QStringLiteral("*.ini")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            QString section;
            for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
                const QString line = raw.trimmed();
                if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) section = line;
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                if (eq <= 0 || line.startsWith(QLatin1Char('['))) continue;
                const QString value = line.mid(eq + 1).trimmed();
                if (!value.isEmpty()) values.insert(path + QLatin1Char(' ') + section + QLatin1Char(' ') + line.left(eq).trimmed(), value);
            }
        }
    }
    return values;
}

// The box's text as it was before the walk typed into it.
void Put_Back(QWidget* box, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(box)) e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(box); c && c->isEditable()) c->setEditText(text);
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(box); s && s->findChild<QLineEdit*>()) {
        s->findChild<QLineEdit*>()->setText(text);
        s->interpretText();
    }
}

// Closes a window that a code box's Enter opened in its own loop (a picker),
// and tells which.
class Modal_Closer {
public:
    explicit Modal_Closer(QWidget* keep = nullptr) : m_keep(keep)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || w == m_keep) return;
            closed << Name_Of(w);
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
        });
        m_timer.start();
    }
    QStringList closed;

private:
    QPointer<QWidget> m_keep;
    QTimer m_timer;
};

} // namespace

class TestScanIntoBoxes : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MainWindowFixture> f;
    std::unique_ptr<ScriptedDialogs> dialogs;

    // A scanner's burst into the box: the barcode and Enter at once, to the
    // control that has the focus (the box, or its line). What is wrong is
    // added to faults; codeBoxes collects the boxes that took it.
    void scanInto(QWidget* widget, Value_Kind kind, const QString& where, QStringList& faults, QStringList& codeBoxes)
    {
        QPointer<QWidget> box = widget;
        if (!box || !box->isVisible() || !box->isEnabled()) {
            faults << where + QStringLiteral(": the box went away before its turn");
            return;
        }
        box->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QPointer<QWidget> target = QApplication::focusWidget();
        if (!target || (target != box && !box->isAncestorOf(target))) target = box.data();
        const QString before = Box_Text(box);
        const QString refusal = Expected_Refusal(kind);
        dialogs->clear();
        Window_Type_Into(target, Code);
        if (!box || !target) return;
        if (refusal.isEmpty() && !Box_Text(box).contains(Code))
            faults << where + QStringLiteral(": a code box that took no code (\"%1\")").arg(Box_Text(box));
        Window_Key_Into(target, Qt::Key_Return);
        const QStringList said = dialogs->messages();
        if (refusal.isEmpty()) {
            codeBoxes << where;
            if (said.contains(Money_Refusal) || said.contains(Box_Refusal))
                faults << where + QStringLiteral(": a code box refused the scan");
        } else {
            if (said != QStringList{refusal})
                faults << where + QStringLiteral(": said [%1], not \"%2\"").arg(said.join(QStringLiteral(" | ")), refusal);
            if (!box) faults << where + QStringLiteral(": the box is gone");
            else if (Box_Text(box) != before)
                faults << where + QStringLiteral(": \"%1\" became \"%2\"").arg(before, Box_Text(box));
        }
        // A person's pause before the next box.
        QCoreApplication::processEvents();
    }

    // A calendar date box is the program's (it takes dates typed as text),
    // and each day of the table typed into it from the keyboard, as the
    // program shows dates or as eight digits, is its date once the box is
    // left, shown as the program shows dates.
    void typeDates(QDateTimeEdit* box, const QString& where, QStringList& faults)
    {
        if (!box->inherits("Date_Box")) {
            faults << where + QStringLiteral(": a date box that is no Date_Box (typed dates go astray)");
            return;
        }
        static const QList<std::pair<QString, QDate>> days = {
            {"2026-02-28", QDate(2026, 2, 28)}, {"20260228", QDate(2026, 2, 28)}, {"2024-03-05", QDate(2024, 3, 5)},
            {"20240305", QDate(2024, 3, 5)},    {"2025-11-20", QDate(2025, 11, 20)}, {"2024-2-29", QDate(2024, 2, 29)}};
        QPointer<QDateTimeEdit> b = box;
        const QString before = Box_Text(box);
        dialogs->clear();
        for (const auto& [typed, day] : days) {
            if (!b || !b->isVisible() || !b->isEnabled()) break;
            b->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            Press_Key(Qt::Key_A, Qt::ControlModifier);
            Type_Text(typed);
            if (b) b->clearFocus();
            QCoreApplication::processEvents();
            if (!b) break;
            if (b->date() != day || b->text() != day.toString(QStringLiteral("yyyy-MM-dd")))
                faults << where + QStringLiteral(": \"%1\" typed is %2 (\"%3\")").arg(typed, b->date().toString(Qt::ISODate), b->text());
        }
        if (!dialogs->messages().isEmpty())
            faults << where + QStringLiteral(": typing dates said [%1]").arg(dialogs->messages().join(QStringLiteral(" | ")));
        if (b) Put_Back(b, before);
        QCoreApplication::processEvents();
    }

    // The box's kind as the table has it, compared with the kind its window
    // gave it.
    Value_Kind checkedKind(QWidget* box, const QString& window, const QString& where, QStringList& faults)
    {
        bool found = false;
        const Value_Kind kind = Table_Kind(window, Name_Of(box), &found);
        if (!found)
            faults << where + QStringLiteral(": no row in the table of boxes for %1/%2 (caption \"%3\", declared %4)")
                                  .arg(window, Name_Of(box), Caption_Of(box), QLatin1String(Kind_Name(Box_Kind(box))));
        else if (Box_Kind(box) != kind)
            faults << where + QStringLiteral(": declared %1, the table says %2 (caption \"%3\")")
                                  .arg(QLatin1String(Kind_Name(Box_Kind(box))), QLatin1String(Kind_Name(kind)), Caption_Of(box));
        return kind;
    }

    // The cell editors of the window's grids that edit: each editable cell
    // of the first row. Their kind is the table's row "grid.column" (the
    // column's field).
    int scanIntoCells(QWidget* window, const QString& component, const QString& name, QStringList& faults,
                      QStringList& codeBoxes)
    {
        int cells = 0;
        for (QAbstractItemView* grid : window->findChildren<QAbstractItemView*>()) {
            if (!grid->isVisible() || !grid->isEnabled() || grid->editTriggers() == QAbstractItemView::NoEditTriggers)
                continue;
            QAbstractItemModel* model = grid->model();
            if (!model || model->rowCount() == 0) continue;
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex cell = model->index(0, column);
                if (!(model->flags(cell) & Qt::ItemIsEditable)) continue;
                if (auto* table = qobject_cast<QTableView*>(grid); table && table->isColumnHidden(column)) continue;
                const QVariant value = cell.data(Qt::EditRole);
                grid->setCurrentIndex(cell);
                grid->edit(cell);
                QCoreApplication::processEvents();
                QPointer<QWidget> editor = QApplication::focusWidget();
                if (!editor || !grid->viewport()->isAncestorOf(editor)) continue;
                QWidget* box = editor.data();
                for (QWidget* p = editor->parentWidget(); p && p != grid->viewport(); p = p->parentWidget())
                    if (Is_Typing_Box(p)) box = p;
                const QString title = model->headerData(column, Qt::Horizontal).toString();
                const QString where = QStringLiteral("%1 %2 cell %3 \"%4\"").arg(name, Name_Of(grid)).arg(column).arg(title);
                bool found = false;
                Value_Kind kind = Table_Kind(component, Name_Of(grid) + QLatin1Char('.') + title, &found);
                if (!found) kind = Table_Kind(component, Name_Of(grid) + QStringLiteral(".*"), &found);
                if (!found)
                    faults << where + QStringLiteral(": no row in the table of boxes for %1/%2.%3 (declared %4)")
                                          .arg(component, Name_Of(grid), title, QLatin1String(Kind_Name(Box_Kind(box))));
                else if (Box_Kind(box) != kind)
                    faults << where + QStringLiteral(": declared %1, the table says %2")
                                          .arg(QLatin1String(Kind_Name(Box_Kind(box))), QLatin1String(Kind_Name(kind)));
                ++cells;
                scanInto(box, kind, where, faults, codeBoxes);
                // The editor closed without storing what it shows (Esc would
                // reach the window's own keys first).
                if (editor) emit grid->itemDelegateForIndex(cell)->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                QCoreApplication::processEvents();
                const QModelIndex after = model->index(0, column);
                if (kind != K::Code && after.data(Qt::EditRole) != value)
                    faults << where + QStringLiteral(": the cell became \"%1\"").arg(after.data(Qt::EditRole).toString());
            }
        }
        return cells;
    }

    // Every box of the window (or dialog) w: its kind against the table, the
    // boxes that refuse first (nothing may change), then those that take a
    // code. component is the name the table's qualified rows use.
    void walkBoxes(QWidget* w, const QString& component, const QString& name, QStringList& faults, QWidget* keep = nullptr)
    {
        QList<QPointer<QWidget>> boxes;
        for (QWidget* b : w->findChildren<QWidget*>())
            if (Is_Typing_Box(b) && b->isVisibleTo(w) && b->isEnabled()) boxes << b;
        QHash<QWidget*, Value_Kind> kinds;
        for (const QPointer<QWidget>& b : boxes)
            kinds.insert(b, checkedKind(b, component, name + QLatin1Char(' ') + Name_Of(b), faults));

        QStringList codeBoxes;
        Modal_Closer modals(keep);
        const QByteArray database = Database_Print();
        const QMap<QString, QString> files = Program_Files();
        for (const QPointer<QWidget>& b : boxes)
            if (b && kinds.value(b) != K::Code) scanInto(b, kinds.value(b), name + QLatin1Char(' ') + Name_Of(b), faults, codeBoxes);
        const int cells = w ? scanIntoCells(w, component, name, faults, codeBoxes) : 0;
        if (Database_Print() != database) faults << name + QStringLiteral(": the database changed");
        const QMap<QString, QString> filesAfter = Program_Files();
        if (filesAfter != files) {
            QStringList changed;
            for (const QString& key : files.keys() + filesAfter.keys())
                if (files.value(key) != filesAfter.value(key))
                    changed << QStringLiteral("%1: \"%2\" became \"%3\"").arg(key, files.value(key), filesAfter.value(key));
            changed.removeDuplicates();
            faults << changed;
        }
        for (const QPointer<QWidget>& b : boxes)
            if (auto* date = qobject_cast<QDateTimeEdit*>(b.data())) typeDates(date, name + QLatin1Char(' ') + Name_Of(b), faults);
        keepWalk(w, component, name, boxes, kinds, faults);
        for (const QPointer<QWidget>& b : boxes)
            if (b && kinds.value(b) == K::Code) scanInto(b, K::Code, name + QLatin1Char(' ') + Name_Of(b), faults, codeBoxes);
        QStringList names;
        for (const QPointer<QWidget>& b : boxes)
            if (b) names << QStringLiteral("%1 \"%2\" %3").arg(Name_Of(b), Caption_Of(b), QLatin1String(Kind_Name(kinds.value(b))));
        qInfo("%s: boxes %s", qPrintable(name), qPrintable(names.join(QStringLiteral(", "))));
        qInfo("%s: %lld boxes, %d cell editors; took the scan: %s; windows closed: %s", qPrintable(name),
              qlonglong(boxes.size()), cells, qPrintable(codeBoxes.join(QStringLiteral(", "))),
              qPrintable(modals.closed.join(QStringLiteral(", "))));
    }

    // The keep of the page or dialog w (the table's button for the walk):
    // each box of a kind with a bound, one after the other, holds a value
    // typed by hand beyond it; the keep refuses it with the kind's words
    // and the box takes the focus; w stays and nothing is stored. Every
    // button of w named as a save or OK is on the keep road.
    void keepWalk(QWidget* w, const QString& component, const QString& name, const QList<QPointer<QWidget>>& boxes,
                  const QHash<QWidget*, Value_Kind>& kinds, QStringList& faults)
    {
        if (!w) return;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (Named_As_Keep(b->objectName()) && b->isVisibleTo(w) && !Is_Keep_Button(b))
                faults << name + QStringLiteral(": %1 \"%2\" is not on the keep road").arg(b->objectName(), b->text());
        const QString keepName = Keep_Buttons().value(name);
        if (keepName.isEmpty()) return;
        QPointer<QAbstractButton> keep;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>(keepName))
            if (b->isVisibleTo(w)) keep = b;
        if (!keep) {
            faults << name + QStringLiteral(": no keep button %1").arg(keepName);
            return;
        }
        if (!Is_Keep_Button(keep)) faults << name + QStringLiteral(": the keep %1 is not on the keep road").arg(keepName);
        const QByteArray database = Database_Print();
        const QMap<QString, QString> files = Program_Files();
        QStringList kept;
        for (const QPointer<QWidget>& b : boxes) {
            if (!b) continue;
            for (const Beyond_Bound& beyond : Beyond_Bounds(kinds.value(b))) {
                if (!b || !b->isVisible() || !b->isEnabled() || !keep || !keep->isVisible()) break;
                const QString where = name + QLatin1Char(' ') + Name_Of(b) + QStringLiteral(" \"") + beyond.typed + QLatin1Char('"');
                const QString before = Box_Text(b);
                b->setFocus(Qt::OtherFocusReason);
                QCoreApplication::processEvents();
                if (auto* e = qobject_cast<QLineEdit*>(b.data())) e->selectAll();
                else if (auto* c = qobject_cast<QComboBox*>(b.data()); c && c->lineEdit()) c->lineEdit()->selectAll();
                else if (auto* s = qobject_cast<QAbstractSpinBox*>(b.data())) s->selectAll();
                QWidget* target = QApplication::focusWidget();
                if (!target || (target != b && !b->isAncestorOf(target))) target = b;
                Window_Type_Into(target, beyond.typed);
                QCoreApplication::processEvents();
                // A box that takes no such value by itself (a length, a check
                // of its own) holds nothing to refuse.
                if (!b || Box_Value_Refusal(b).isEmpty()) {
                    if (b) Put_Back(b, before);
                    continue;
                }
                dialogs->clear();
                Window_Click(keep);
                QCoreApplication::processEvents();
                kept << where;
                const QStringList said = dialogs->messages();
                const QString expected = Refusal_Said(component, Name_Of(b), kinds.value(b), beyond);
                if (said != QStringList{expected})
                    faults << where + QStringLiteral(": the keep said [%1], not \"%2\"").arg(said.join(QStringLiteral(" | ")), expected);
                if (!w->isVisible()) {
                    faults << where + QStringLiteral(": the keep closed the window");
                    return;
                }
                QWidget* focus = QApplication::focusWidget();
                if (b && focus != b && !b->isAncestorOf(focus))
                    faults << where + QStringLiteral(": the focus went to %1").arg(focus ? Name_Of(focus) : QStringLiteral("nothing"));
                if (b) Put_Back(b, before);
                QCoreApplication::processEvents();
            }
        }
        if (Database_Print() != database) faults << name + QStringLiteral(": a refused keep changed the database");
        if (Program_Files() != files) faults << name + QStringLiteral(": a refused keep changed the settings files");
        qInfo("%s: the keep %s refused %s", qPrintable(name), qPrintable(keepName), qPrintable(kept.join(QStringLiteral(", "))));
    }

    void walkWindow(const Window_Opening& opening)
    {
        QElapsedTimer took;
        took.start();
        QApplication::setActiveWindow(f->main);
        opening.open(f->main);
        Wait_For_Openings();
        QPointer<TModuleForm> w = Find_Module_Form(QString::fromLatin1(opening.window));
        QVERIFY(w);
        QVERIFY(Wait_For_Searches(w));
        if (auto* day = qobject_cast<Tform_end_of_day*>(w.data()))
            QVERIFY(QTest::qWaitFor([day] { return !day->Totals_Pending(); }, 30000));
        // The item window's first opening gives the shop's rows their search
        // codes (written by SQL here) after a check off the window's thread: a
        // write of its own, done before the boxes are looked at.
        if (auto* items = qobject_cast<TForm_Items*>(w.data()))
            QVERIFY(QTest::qWaitFor([items] { return !items->Search_Codes_Checking(); }, 30000));
        QCoreApplication::processEvents();

        QStringList faults;
        walkBoxes(w, QString::fromLatin1(opening.window), QLatin1String(opening.name), faults);
        closeWindows();
        qInfo("%s: %lld ms", opening.name, qlonglong(took.elapsed()));
        for (const QString& fault : faults) qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (listed above)").arg(faults.size())));
    }

    void closeWindows()
    {
        for (TModuleForm* m : Open_Module_Forms())
            if (m->objectName() != QLatin1String("form_home")) m->Close_Form();
        Flush_Deleted_Windows();
    }

    void rows(const QList<Window_Opening>& windows)
    {
        QTest::addColumn<int>("at");
        for (int i = 0; i < windows.size(); ++i) QTest::newRow(windows[i].name) << i;
    }

    // The shop and the till this machine books under, and the sales window
    // with an item rung up.
    Tform_sales* tillWithALine()
    {
        Sql_Exec(Shared_Connection(), "update GONG_SI_XIN_XI_BIAO set MING_CHENG='测试小店'");
        TIniFile(Program_Path(QStringLiteral("Privates\\cashier_id.ini"))).WriteString(QStringLiteral("Cashier"), QStringLiteral("ID"), QStringLiteral("01"));
        Load_Global_Settings();
        QApplication::setActiveWindow(f->main);
        f->main->Open_Sales_Form();
        Wait_For_Openings();
        Tform_sales* s = form_sales;
        if (!s) return nullptr;
        s->Edit_Barcode->setFocus();
        s->Edit_Barcode->setText(QStringLiteral("6901234567891"));
        Window_Key_Into(s->Edit_Barcode, Qt::Key_Return);
        QCoreApplication::processEvents();
        return s->MemDataset_Sales->RecordCount() == 1 ? s : nullptr;
    }

    // Walks the dialog that shows once `open` runs (in its own loop), then
    // closes it.
    void walkDialog(const char* name, const std::function<QWidget*()>& dialog, const std::function<void()>& open)
    {
        QStringList faults;
        bool walked = false;
        QPointer<QTimer> timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [&, timer = timer.data()] {
            QWidget* d = dialog();
            if (!d || !d->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            QApplication::setActiveWindow(d);
            (void)QTest::qWaitForWindowActive(d);
            walked = true;
            walkBoxes(d, d->objectName(), QLatin1String(name), faults, d);
            if (auto* box = qobject_cast<QDialog*>(d); box && box->isVisible()) box->reject();
            else if (d->isVisible()) d->close();
        });
        timer->start();
        open();
        QCoreApplication::processEvents();
        // A dialog that never came: its watch ends with this walk.
        if (timer) delete timer.data();
        QVERIFY2(walked, name);
        for (const QString& fault : faults) qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (listed above)").arg(faults.size())));
    }

    // An input box of the dialog service, reached as the shop reaches it:
    // its line's kind against the table's row for its prompt, a scan into it
    // refused with its kind's words (or taken), the box still up.
    void walkInputBox(const QString& prompt, const std::function<void()>& open)
    {
        QStringList faults;
        QString refusalSaid = QStringLiteral("<none>");
        bool stayed = false;
        Value_Kind kind = K::Text;
        QString afterScan;
        Box_Script boxes({[&](QWidget* box) {
                              auto* input = qobject_cast<QInputDialog*>(box);
                              QLineEdit* line = box->findChild<QLineEdit*>();
                              if (!input || !line) {
                                  faults << QStringLiteral("no input box: ") + box->windowTitle();
                                  box->close();
                                  return;
                              }
                              bool found = false;
                              kind = Table_Kind(QStringLiteral("input"), input->labelText(), &found);
                              if (!found) faults << QStringLiteral("input box \"%1\": no row in the table").arg(input->labelText());
                              else if (Box_Kind(line) != kind)
                                  faults << QStringLiteral("input box \"%1\": declared %2, the table says %3")
                                                .arg(input->labelText(), QLatin1String(Kind_Name(Box_Kind(line))),
                                                     QLatin1String(Kind_Name(kind)));
                              Read_The_Box();
                              Scan(Code);
                              Deliver_Posted();
                              afterScan = input->textValue();
                              stayed = box->isVisible();
                              Read_The_Box();
                              Window_Key_Into(Key_Target(), Qt::Key_Escape);
                          },
                          [&](QWidget* box) {
                              if (auto* m = qobject_cast<QMessageBox*>(box)) refusalSaid = m->text();
                              Read_The_Box();
                              Press_By_Hand(Qt::Key_Return);
                          }});
        open();
        Deliver_Posted();
        if (boxes.seen.isEmpty() || !boxes.seen.first().endsWith(QLatin1Char('|') + prompt))
            faults << QStringLiteral("the input box \"%1\" did not come (%2)").arg(prompt, boxes.seen.join(QStringLiteral(", ")));
        const QString refusal = Expected_Refusal(kind);
        if (refusal.isEmpty()) {
            if (!afterScan.contains(Code)) faults << prompt + QStringLiteral(": a code box that took no code");
        } else {
            if (refusalSaid != refusal) faults << prompt + QStringLiteral(": said \"%1\", not \"%2\"").arg(refusalSaid, refusal);
            if (!stayed) faults << prompt + QStringLiteral(": the box closed on the scan");
            if (afterScan.contains(Code)) faults << prompt + QStringLiteral(": the scan stayed in the box");
        }
        for (const QString& fault : faults) qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (listed above)").arg(faults.size())));
    }

private slots:
    void init();
    void cleanup();
    void moduleTableFirstHalf_data();
    void moduleTableFirstHalf();
    void moduleTableSecondHalf_data();
    void moduleTableSecondHalf();
    void listWindows_data();
    void listWindows();
    void documentWindows_data();
    void documentWindows();
    void recordAndReportWindows_data();
    void recordAndReportWindows();
    void setupPagesAndTill_data();
    void setupPagesAndTill();
    void entryPages_data();
    void entryPages();
    void tillDialogs();
    void saleDialogs();
    void memberAndAccountDialogs();
    void catalogueDialogs();
    void inputBoxesAndQuestion();
};

void TestScanIntoBoxes::init()
{
    f = std::make_unique<MainWindowFixture>();
    dialogs = std::make_unique<ScriptedDialogs>();
    QVERIFY(f->start());
    f->main->resize(1024, 728);
    QCoreApplication::processEvents();
    Fill_Fit_Shop(Shared_Connection());
}

void TestScanIntoBoxes::cleanup()
{
    if (f) closeWindows();
    f.reset();
    dialogs.reset();
}

// The families of windows, each a test of its own (the module table in two
// halves): a family's walk stays well inside CTest's limit on a busy machine.
namespace {
QList<Window_Opening> Half_Of_Table(bool second)
{
    const QList<Window_Opening> all = Table_Windows();
    return second ? all.mid(all.size() / 2) : all.mid(0, all.size() / 2);
}
} // namespace

void TestScanIntoBoxes::moduleTableFirstHalf_data() { rows(Half_Of_Table(false)); }
void TestScanIntoBoxes::moduleTableFirstHalf()
{
    QFETCH(int, at);
    walkWindow(Half_Of_Table(false).at(at));
}
void TestScanIntoBoxes::moduleTableSecondHalf_data() { rows(Half_Of_Table(true)); }
void TestScanIntoBoxes::moduleTableSecondHalf()
{
    QFETCH(int, at);
    walkWindow(Half_Of_Table(true).at(at));
}
void TestScanIntoBoxes::listWindows_data() { rows(List_Windows()); }
void TestScanIntoBoxes::listWindows()
{
    QFETCH(int, at);
    walkWindow(List_Windows().at(at));
}
void TestScanIntoBoxes::documentWindows_data() { rows(Document_Windows()); }
void TestScanIntoBoxes::documentWindows()
{
    QFETCH(int, at);
    walkWindow(Document_Windows().at(at));
}
void TestScanIntoBoxes::recordAndReportWindows_data() { rows(Record_Windows() + Report_Windows()); }
void TestScanIntoBoxes::recordAndReportWindows()
{
    QFETCH(int, at);
    walkWindow((Record_Windows() + Report_Windows()).at(at));
}
void TestScanIntoBoxes::setupPagesAndTill_data() { rows(Setup_Pages() + Sales_Windows()); }
void TestScanIntoBoxes::setupPagesAndTill()
{
    QFETCH(int, at);
    walkWindow((Setup_Pages() + Sales_Windows()).at(at));
}

void TestScanIntoBoxes::entryPages_data() { rows(Entry_Pages()); }
void TestScanIntoBoxes::entryPages()
{
    QFETCH(int, at);
    walkWindow(Entry_Pages().at(at));
}

// The till with a line rung up (its grid's cells), and its dialogs: the
// line editor, the payment window and the hand-over.
void TestScanIntoBoxes::tillDialogs()
{
    Tform_sales* s = tillWithALine();
    QVERIFY(s);
    // The window itself with its line: the grid's cells too.
    {
        QStringList faults;
        walkBoxes(s, QStringLiteral("form_sales"), QStringLiteral("sales_with_a_line"), faults);
        for (const QString& fault : faults) qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (listed above)").arg(faults.size())));
        QCOMPARE(s->MemDataset_Sales->RecordCount(), 1);
    }
    walkDialog("line_editor", [] { return form_edit_sales_item; }, [s] {
        s->Edit_Barcode->clear();
        s->Edit_Barcode->setFocus();
        Window_Key_Into(s->Edit_Barcode, '*');
    });
    if (QTest::currentTestFailed()) return;
    QCOMPARE(s->MemDataset_Sales->RecordCount(), 1);
    walkDialog("payment", [] { return form_payment; }, [s] {
        s->Edit_Barcode->clear();
        s->Edit_Barcode->setFocus();
        Window_Key_Into(s->Edit_Barcode, Qt::Key_Return);
    });
    QCOMPARE(s->MemDataset_Sales->RecordCount(), 1);
    QCOMPARE(Sql_Value(Shared_Connection(), QStringLiteral("select count(*) from ZHI_FU_BIAO")).toInt(), 0);
    if (QTest::currentTestFailed()) return;
    // The hand-over at the end of the shift.
    walkDialog("hand_over", [] { return form_hand_over; }, [this] {
        f->main->Open_Hand_Over_Form();
        Wait_For_Openings();
    });
    QCOMPARE(Sql_Value(Shared_Connection(), QStringLiteral("select count(*) from JIAO_BAN_BIAO")).toInt(), 0);
}

// The dialogs the till opens by its keys over a sale: the delivery details
// (F3), the sale without a barcode (F6), a new member (F5) and the member
// picker (a space in the empty card box).
void TestScanIntoBoxes::saleDialogs()
{
    Tform_sales* s = tillWithALine();
    QVERIFY(s);
    // A key of the till, pressed where the cashier works.
    auto press = [this, s](QLineEdit* box, auto key) {
        QApplication::setActiveWindow(f->main);
        (void)QTest::qWaitForWindowActive(f->main);
        box->setFocus();
        Window_Key_Into(box, key);
    };
    walkDialog("shipping", [] { return form_shipping_information; }, [&] { press(s->Edit_Barcode, Qt::Key_F3); });
    if (QTest::currentTestFailed()) return;
    QCOMPARE(s->Edit_Shipping->text(), QStringLiteral("0.00"));
    walkDialog("no_barcode", [] { return form_no_barcode_sales; }, [&] { press(s->Edit_Barcode, Qt::Key_F6); });
    if (QTest::currentTestFailed()) return;
    QCOMPARE(s->MemDataset_Sales->RecordCount(), 1);
    walkDialog("add_member", [] { return form_add_member; }, [&] { press(s->Edit_Barcode, Qt::Key_F5); });
    if (QTest::currentTestFailed()) return;
    walkDialog("member_picker", [] { return form_select_member; }, [&] {
        s->Edit_Card_Id->clear();
        press(s->Edit_Card_Id, ' ');
    });
    QCOMPARE(s->MemDataset_Sales->RecordCount(), 1);
    QCOMPARE(Sql_Value(Shared_Connection(), QStringLiteral("select count(*) from HUI_YUAN_BIAO")).toInt(), 1);
}

// The dialogs of the members, the items and the money of the shop, each
// from its menu entry or its window's button: the category rules and the
// member levels, the split quantities, the messages, the accounts and a
// member's point change (F2 in the member's records).
void TestScanIntoBoxes::memberAndAccountDialogs()
{
    walkDialog("item_rules", [] { return form_rule; }, [this] { f->main->Open_Item_Rules_Form(); });
    if (QTest::currentTestFailed()) return;
    walkDialog("member_levels", [] { return form_rule; }, [this] { f->main->Open_Member_Rules_Form(); });
    if (QTest::currentTestFailed()) return;
    walkDialog("split_quantity", [] { return form_zero; }, [this] { f->main->Open_Zero_Form(); });
    if (QTest::currentTestFailed()) return;
    walkDialog("sms", [] { return form_sms; }, [this] { f->main->Open_Sms_Form(QString(), QString()); });
    if (QTest::currentTestFailed()) return;
    walkDialog("account", [] { return form_account; }, [this] { f->main->Open_Account_Form(); });
    if (QTest::currentTestFailed()) return;
    f->main->Open_Member_Records_Form(QStringLiteral("13800138000"));
    Wait_For_Openings();
    QPointer<TModuleForm> records = Find_Module_Form(QStringLiteral("form_member_records"));
    QVERIFY(records);
    QVERIFY(Wait_For_Searches(records));
    // F2, the key its hidden button names ("兑换积分(F2)").
    walkDialog("point_change", [] { return form_point_change; }, [this, records] {
        QApplication::setActiveWindow(f->main);
        (void)QTest::qWaitForWindowActive(f->main);
        records->Focus_Into_Window();
        Window_Key_Into(QApplication::focusWidget(), Qt::Key_F2);
    });
}

// The back office's dialogs, each reached as the shop reaches it: the tax
// dialog of the settings window's tax page, the batch edit of the item list,
// the quantity breaks, the picture viewer and the sizes and colours.
void TestScanIntoBoxes::catalogueDialogs()
{
    f->main->Open_Setups_Form(0);
    Wait_For_Openings();
    auto* setups = qobject_cast<Tform_setups*>(Find_Module_Form(QStringLiteral("form_setups")));
    QVERIFY(setups);
    walkDialog("add_tax", [] { return form_add_tax; }, [setups] { setups->SpeedButton_AddClick(); });
    if (QTest::currentTestFailed()) return;
    closeWindows();

    f->main->Open_Items_List();
    Wait_For_Openings();
    QPointer<TForm_Items> items = qobject_cast<TForm_Items*>(Find_Module_Form(QStringLiteral("form_items")));
    QVERIFY(items);
    QVERIFY(Wait_For_Searches(items));
    QVERIFY(QTest::qWaitFor([items] { return !items->Search_Codes_Checking(); }, 30000));
    // The batch edit asks for the administrator's password first.
    dialogs->answerInput(Sql_Value(Shared_Connection(), Lookup_Sql::Admin_Password).toString());
    walkDialog("batch_edit", [] { return form_batch_edit; }, [items] { items->MenuItem_batch_editClick(); });
    if (QTest::currentTestFailed()) return;
    closeWindows();

    walkDialog("multi_price", [] { return form_duo_ji_jia_ge; }, [this] {
        f->main->Open_Multi_Price_Form(QString(), QString());
        Wait_For_Openings();
    });
    if (QTest::currentTestFailed()) return;
    walkDialog("show_picture", [] { return form_show_picture; }, [this] {
        f->main->Open_Show_Picture_Form(QString(), QString());
        Wait_For_Openings();
    });
    if (QTest::currentTestFailed()) return;
    walkDialog("add_size_color", [] { return form_add_size_color; }, [this] {
        f->main->Open_Add_Size_Color_Form();
        Wait_For_Openings();
    });
}

// The input boxes a shop meets at the till and in the back office, reached
// through their windows, and a question: a scan into a question answers
// nothing.
void TestScanIntoBoxes::inputBoxesAndQuestion()
{
    // The purchase order's quantity, asked after an item is scanned.
    walkInputBox(QStringLiteral("请输入进货数量："), [this] {
        f->main->Open_Purchase_Order();
        Wait_For_Openings();
        auto* enter = Find_Module_Form(QStringLiteral("form_orders"))->findChild<QLineEdit*>(QStringLiteral("Edit_Enter"));
        enter->setFocus();
        enter->setText(QStringLiteral("6901234567891"));
        Window_Key_Into(enter, Qt::Key_Return);
    });
    if (QTest::currentTestFailed()) return;
    closeWindows();
    // The till number a new machine is asked for before its first sale.
    Sql_Exec(Shared_Connection(), "update GONG_SI_XIN_XI_BIAO set MING_CHENG='测试小店'");
    Load_Global_Settings();
    walkInputBox(QStringLiteral("初次使用前，必须先输入当前收银台编号(如01，02等,不收银的电脑请输入00): "), [this] {
        f->main->Open_Sales_Form();
        Wait_For_Openings();
        form_sales->Edit_Barcode->setFocus();
        form_sales->Edit_Barcode->setText(QStringLiteral("6901234567891"));
        Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
    });
    if (QTest::currentTestFailed()) return;
    // The shop's name from the shop sign's menu.
    walkInputBox(QStringLiteral("请输入您的店铺名称: "), [] { form_sales->MenuItem_Company_Name->trigger(); });
    if (QTest::currentTestFailed()) return;
    closeWindows();

    // A question: closing the till over a sale not paid.
    Tform_sales* s = tillWithALine();
    QVERIFY(s);
    bool stayed = false;
    Box_Script boxes({[&](QWidget* box) {
                          Read_The_Box();
                          Scan(Code);
                          Deliver_Posted();
                          stayed = box->isVisible();
                          Read_The_Box();
                          if (auto* q = qobject_cast<QMessageBox*>(box)) Window_Click(q->button(QMessageBox::No));
                      },
                      Read_And_Enter()});
    s->Close_Form();
    Deliver_Posted();
    QCOMPARE(boxes.left(), 0);
    QCOMPARE(boxes.seen, (QStringList{QStringLiteral("确认|有商品正在销售，确认要关闭当前窗口吗？"),
                                      QStringLiteral("提示|") + Question_Refusal}));
    QVERIFY(stayed);
    QVERIFY(form_sales);
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 1);
}

QTEST_MAIN(TestScanIntoBoxes)
#include "test_scan_into_boxes.moc"
