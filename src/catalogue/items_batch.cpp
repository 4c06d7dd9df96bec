// The item list's batch changes: prices from the retail price, the points
// ratio, the tax names, the "批量置零" family and the batch edit dialog.
// Each acts on every item the list shows (as searched and filtered), behind
// the admin password, in one transaction (window_base/batch_changes.h).
#include "catalogue/unit_items.h"

#include "window_base/batch_changes.h"
#include "widgets/window_reads.h"

#include "core/user_texts.h"
#include "core/lookup_sql.h"
#include "core/dialogs.h"
#include "widgets/lookups.h"
#include "core/pinyin.h"
#include "core/shop_settings.h"
#include "core/sql.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSqlQuery>

// Appends the batch commands to PopupMenu_DBGrid. Every entry of the 批量置零 submenu except the
// pinyin one ends in Batch_Zero and differs only in column, value and question, so most of them
// come from the table below. The pointers kept in members are those that other code may need
// again, such as the warehouse entry that MenuItem_ModifysClick shows or hides.
void TForm_Items::buildBatchMenu()
{
    QMenu* m = PopupMenu_DBGrid;
    Popup_Separator(m);
    MenuItem_Modifys = m->addMenu(QStringLiteral("批量置零"));
    MenuItem_Modifys->setObjectName(QStringLiteral("MenuItem_Modifys"));
    // Runs before each opening, so the warehouse entry follows the state its combo box has at that
    // moment.
    connect(MenuItem_Modifys, &QMenu::aboutToShow, this, [this] { MenuItem_ModifysClick(); });
    struct Zero {
        const char* name;
        const char* caption;
        const char* column;
        bool text;   // emptied, not set to 0
        const char* question;
    };
    // Names and columns are plain ASCII and are read as Latin-1. Captions and questions hold
    // Chinese text and are read as UTF-8. A new row here is enough to add another zeroing entry.
    static const Zero zeros[] = {
        {"MenuItem_Modify_JinJia", "进价", "JIN_JIA", false, "要将当前列表中的商品进价全部设置为0(不可恢复，需三次确认) ？"},
        {"MenuItem_modify_lingshoujia", "零售价", "LING_SHOU_JIA", false,
         "要将当前列表中的商品零售价全部设置为0(不可恢复，需三次确认) ？"},
        {"MenuItem_modify_huiyuanjia", "会员价", "HUI_YUAN_JIA", false,
         "要将当前列表中的商品会员价全部设置为0(不可恢复，需三次确认) ？"},
        {"MenuItem_modify_pifajia", "批发价", "PI_FA_JIA", false,
         "要将当前列表中的商品批发价全部设置为0(不可恢复，需三次确认) ？"},
        {"MenuItem_modify_kucunshuliang", "库存数量", "KU_CUN_SHU_LIANG", false,
         "要将当前列表中的库存数量全部设置为0(不可恢复，需三次确认) ？"},
        {"MenuItem_modify_xiaoshoushuliang", "销售数量", "XIAO_SHOU_SHU_LIANG", false,
         "要将当前列表中的销售数量全部设置为0(不可恢复，需三次确认) ？"},
        {"MenuItem_modify_kucunxiaxian", "库存下限", "KU_CUN_XIA_XIAN", false,
         "要将当前列表中的库存下限全部设置为0(不可恢复，需三次确认) ？"},
        {"MenuItem_modify_xiaoshouticheng", "销售提成", "TI_CHENG", false,
         "要将当前列表中的销售提成全部设置为0(不可恢复，需三次确认) ？"},
        {"MenuItem_modify_jifenbi", "积分比", "JI_FEN", false, "要将当前列表中的积分比全部设置为0(不可恢复，需三次确认) ？"},
        {"MenuItem_Tax1", "税率1", "SHUI_LV1", true, "要将当前列表中的税率全部设置为空(不可恢复，需三次确认) ？"},
        {"MenuItem_Tax2", "税率2", "SHUI_LV2", true, "要将当前列表中的税率全部设置为空(不可恢复，需三次确认) ？"},
    };
    for (const Zero& z : zeros) {
        const QString column = QString::fromLatin1(z.column);
        const QString question = QString::fromUtf8(z.question);
        // The two tax columns hold names, so they get an empty text. The other columns get a
        // Currency of zero in the form the database binding takes.
        const QVariant value = z.text ? QVariant(QString()) : QVariant(Currency().toVariant());
        // The locals are captured by copy because they end with each pass of the loop, while the
        // entry is clicked much later.
        Popup_Entry(MenuItem_Modifys, z.name, QString::fromUtf8(z.caption),
                    [this, column, value, question] { Batch_Zero(column, value, question); });
    }
    Popup_Separator(MenuItem_Modifys);
    Popup_Entry(MenuItem_Modifys, "MenuItem_Batch_PinYin", QStringLiteral("重置拼音"), [this] { MenuItem_Batch_PinYinClick(); });
    // Kept out of the table because its action is needed again to switch its visibility. It
    // empties the text column CANG_KU through the same Batch_Zero.
    MenuItem_Delete_CangKu = Popup_Entry(MenuItem_Modifys, "MenuItem_Delete_CangKu", QStringLiteral("清空仓库"), [this] {
        Batch_Zero(QStringLiteral("CANG_KU"), QString(),
                   QStringLiteral("要将当前列表中的仓库名称全部删除(不可恢复，需三次确认) ？"));
    });

    MenuItem_batch_edit = Popup_Entry(m, "MenuItem_batch_edit", QStringLiteral("批量修改"), [this] { MenuItem_batch_editClick(); });
    MenuItem_Pi_Liang_Hui_Yuan_Jia = Popup_Entry(m, "MenuItem_Pi_Liang_Hui_Yuan_Jia", QStringLiteral("批量会员价"),
                                                 [this] { MenuItem_Pi_Liang_Hui_Yuan_JiaClick(); });
    MenuItem_Pi_Liang_Pi_Fa_Jia = Popup_Entry(m, "MenuItem_Pi_Liang_Pi_Fa_Jia", QStringLiteral("批量批发价"),
                                              [this] { MenuItem_Pi_Liang_Pi_Fa_JiaClick(); });
    MenuItem_PI_LANG_JIN_FEN_BI = Popup_Entry(m, "MenuItem_PI_LANG_JIN_FEN_BI", QStringLiteral("批量积分比"),
                                              [this] { MenuItem_PI_LANG_JIN_FEN_BIClick(); });
    MenuItem_Pi_Liang_Jin_Jia = Popup_Entry(m, "MenuItem_Pi_Liang_Jin_Jia", QStringLiteral("批量进价"),
                                            [this] { MenuItem_Pi_Liang_Jin_JiaClick(); });
    MenuItem8 = Popup_Entry(m, "MenuItem8", QStringLiteral("批量税率1"), [this] { MenuItem8Click(); });
    MenuItem7 = Popup_Entry(m, "MenuItem7", QStringLiteral("批量税率2"), [this] { MenuItem7Click(); });
    // Sets the warehouse entry's visibility once at build time. It must come after
    // MenuItem_Delete_CangKu is created, since the method uses that pointer unchecked.
    MenuItem_ModifysClick();
}

void TForm_Items::MenuItem_ModifysClick()
{
    // isVisibleTo(this) asks whether the combo box would show if this window did, so the answer is
    // right even while the window itself is still hidden. Without a combo box the entry is hidden.
    MenuItem_Delete_CangKu->setVisible(ComboBox_CANG_KU1 && ComboBox_CANG_KU1->isVisibleTo(this));
}

void TForm_Items::MenuItem_batch_editClick() { Open_Batch_Edit_Form(*this, QStringLiteral("SHANG_PIN_BIAO")); }

// The common last step of the batch commands. Walk_Listed_Rows reads readColumns for a row, and
// the callback turns them into the values bound to setClause. The callback must return one value
// per "?" in the clause, in the same order, and finds the read columns in row.values by their
// position in readColumns. True comes back only after a completed walk; every other ending returns
// false.
bool TForm_Items::runBatchWalk(const QStringList& readColumns, const QString& setClause,
                               const std::function<QVariantList(const Listed_Row&)>& values, const QString& done)
{
    Walk_Result result;
    try {
        result = Walk_Listed_Rows(*this, readColumns, setClause, values);
    } catch (const DbError& e) {
        Show_Message(User_Error_Text(e), QString(), DialogIcon::Error);
        return false;
    }
    // Giving up ends without a message. This test stands before Done() so that it is not reported
    // as a refusal.
    if (result.givenUp) return false;
    if (!result.Done()) {
        Show_Message(Walk_Refused_Text(result), QString(), DialogIcon::Error);
        return false;
    }
    Show_Message(done);
    return true;
}

// Sets one price column of the listed items from their retail price. Because each new price is
// computed from LING_SHOU_JIA and not from the column's old value, running it again with the same
// rate does not compound the discount. An empty list, a failed password or a cancelled prompt ends
// it before any row is touched.
bool TForm_Items::batchPrice(const QString& column, const QString& caption, const QString& question, const QString& done)
{
    if (!List_Has_Rows()) return false;
    if (!Check_Admin_Password(connection())) return false;
    QString typed;
    if (!Input_Box(caption, QStringLiteral("请输入零售价基础上的折扣率%："), typed)) return false;
    // Read once and captured below, so the refusal check and the price of every row use the same
    // discount type.
    const int type = Settings().Discount_Type;
    const Currency rate = Batch_Rate(typed, type);
    // A rate that would make the prices negative is refused before anything is asked.
    if (Batch_Rate_Refused(rate, type)) {
        Show_Message(type == 1 ? QStringLiteral("折扣率不能小于0。") : QStringLiteral("折扣率不能大于100。"));
        return false;
    }
    // Shows the rate as it was parsed, not as typed, so the user sees what an odd entry was turned
    // into. The default button is No.
    if (!Ask_Yes_No(question + rate.toPlainString() + QStringLiteral(" 折 ？"), QStringLiteral("确认"),
                    DialogDefault::No)) return false;
    // The column name becomes part of the SQL text, which is why callers pass fixed names; the
    // price itself is bound. LING_SHOU_JIA is the only column read, so it is value 0 of the row.
    return runBatchWalk({QStringLiteral("LING_SHOU_JIA")}, column + QStringLiteral("=?"),
                        [rate, type](const Listed_Row& row) -> QVariantList {
                            return {Batch_Price(Currency::fromVariant(row.values.value(0)), rate, type).toVariant()};
                        },
                        done);
}

// This command and the next two differ only in the target column and the texts; the rate, the
// checks and the walk are those of batchPrice.
bool TForm_Items::MenuItem_Pi_Liang_Jin_JiaClick()
{
    return batchPrice(QStringLiteral("JIN_JIA"), QStringLiteral("批量进价"), QStringLiteral("确认对当前所有商品进价应用 "),
                      QStringLiteral("批量进价操作完成。"));
}

bool TForm_Items::MenuItem_Pi_Liang_Hui_Yuan_JiaClick()
{
    return batchPrice(QStringLiteral("HUI_YUAN_JIA"), QStringLiteral("批量会员价"),
                      QStringLiteral("确认对当前所有商品会员价应用 "), QStringLiteral("批量会员价操作完成。"));
}

bool TForm_Items::MenuItem_Pi_Liang_Pi_Fa_JiaClick()
{
    return batchPrice(QStringLiteral("PI_FA_JIA"), QStringLiteral("批量批发价"),
                      QStringLiteral("确认对当前所有商品批发价应用 "), QStringLiteral("批量批发价操作完成。"));
}

bool TForm_Items::MenuItem_PI_LANG_JIN_FEN_BIClick()
{
    if (!List_Has_Rows()) return false;
    if (!Check_Admin_Password(connection())) return false;
    QString typed;
    if (!Input_Box(QStringLiteral("批量积分比"), QStringLiteral("请输入消费1元积几分："), typed)) return false;
    // Not a number: 0.
    const Currency ratio = Batch_Rate(typed, 0);
    // The parsed ratio is shown, so text that was read as 0 can be noticed before it reaches every
    // listed item.
    if (!Ask_Yes_No(QStringLiteral("确认对当前所有商品应用消费1元积 ") + ratio.toPlainString() + QStringLiteral(" 分 ？"),
                    QStringLiteral("确认"), DialogDefault::No))
        return false;
    const QVariant value = ratio.toVariant();
    // No columns are read, since every row gets the same value whatever it holds.
    return runBatchWalk({}, QStringLiteral("JI_FEN=?"), [value](const Listed_Row&) -> QVariantList { return {value}; },
                        QStringLiteral("批量积分比操作完成。"));
}

// Writes one tax name into a tax column of the listed items, after checking that the tax table
// knows it. The number serves only the texts, so it has to match the column: SHUI_LV1 goes with 1,
// SHUI_LV2 with 2.
bool TForm_Items::batchTax(const QString& column, int number)
{
    if (!List_Has_Rows()) return false;
    if (!Check_Admin_Password(connection())) return false;
    const QString n = QString::number(number);
    QString typed;
    if (!Input_Box(QStringLiteral("批量税率") + n, QStringLiteral("请输入税率") + n + QStringLiteral("名称："), typed))
        return false;
    const QString name = typed.trimmed();
    // The callback holds its own share of the flag, so writing to it stays valid even if the read
    // were to finish after this method has returned.
    auto known = std::make_shared<bool>(false);
    // Both sides are upper-cased, so "vat" finds "VAT". The cast gives the parameter a text type
    // of its own instead of leaving it to be derived from the expression. A read that did not
    // succeed ends the command here and is not taken for an unknown name.
    if (!Read_Waiting(this, [known, name](Connection& c) {
            *known = !Read_Small(c, QStringLiteral("Select ID from SHUI_LV_BIAO Where UPPER(MING_CHENG)=UPPER(CAST(? AS VARCHAR(8191)))"),
                                 {Lookup_Sql::Text(name)}, 1)
                          .rows.isEmpty();
        }))
        return false;
    if (!*known) {
        Show_Message(QStringLiteral("此税率名称不存在。"));
        return false;
    }
    if (!Ask_Yes_No(QStringLiteral("确认对当前所有商品税率") + n + QStringLiteral("设置为 ") + typed + QStringLiteral("  ？"),
                    QStringLiteral("确认"), DialogDefault::No))
        return false;
    // The name as the user typed it (trimmed), not as the tax table holds it.
    return runBatchWalk({}, column + QStringLiteral("=?"), [name](const Listed_Row&) -> QVariantList { return {name}; },
                        QStringLiteral("批量税率") + n + QStringLiteral("操作完成。"));
}

bool TForm_Items::MenuItem8Click() { return batchTax(QStringLiteral("SHUI_LV1"), 1); }
// The entry numbers run against the tax numbers: MenuItem8 sets tax 1 and MenuItem7 sets tax 2.
bool TForm_Items::MenuItem7Click() { return batchTax(QStringLiteral("SHUI_LV2"), 2); }

// Writes one fixed value into a column of every listed item, be it zero or an empty text. The old
// values are not kept, hence three confirmations after the password.
bool TForm_Items::Batch_Zero(const QString& column, const QVariant& value, const QString& question)
{
    if (!List_Has_Rows()) return false;
    if (!Check_Admin_Password(connection())) return false;
    if (!Confirm_Three_Times(question)) return false;
    return runBatchWalk({}, column + QStringLiteral("=?"), [value](const Listed_Row&) -> QVariantList { return {value}; },
                        QStringLiteral("批量操作完成。"));
}

bool TForm_Items::MenuItem_Batch_PinYinClick()
{
    if (!List_Has_Rows()) return false;
    if (!Check_Admin_Password(connection())) return false;
    if (!Confirm_Three_Times(QStringLiteral("要将当前列表中的商品品名拼音码全部重新写入(需三次确认) ？"))) return false;
    // Each row's code is computed from its own PIN_MING, so unlike Batch_Zero this walk has to
    // read a column. Codes that were set differently before are overwritten.
    return runBatchWalk({QStringLiteral("PIN_MING")}, QStringLiteral("JIAN_MA=?"),
                        [](const Listed_Row& row) -> QVariantList {
                            return {Pinyin_Search_Code(row.values.value(0).toString())};
                        },
                        QStringLiteral("批量操作完成。"));
}
