// Pasting order lines: the "批量导入(&I)" menu of the purchase order window.
// The barcode column makes the lines (each taking the warehouse chosen in
// Combobox_CANG_KU); every other column fills exactly those lines, line n
// taking pasted line n (window_base/unit_import_mode.h).
#include "purchasing/unit_orders.h"

#include "core/dialogs.h"
#include "widgets/lookups.h"
#include "widgets/widget_factory.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QMenu>

namespace {
const QString Order_Paste_Help_Text = QStringLiteral(
    "打开要导入的Excel表格文件，双击任意一列的列标题，选中整列数据内容，然后点击鼠标右键，弹出菜单，点[复制]菜单项。\r\n"
    "复制完毕在这里点导入数据，粘贴复制的内容，然后点确定。这样直到把所有的数据一列列粘贴完毕，没有内容的列可以不管，"
    "最后点[保存]即可。");

// One paste command of the menu: name becomes the action's object name, caption its text, key is
// the column key handed to Paste_Order_Column, and what is the word put into the prompt. The
// Chinese texts are plain UTF-8 bytes, so they must be read with fromUtf8.
struct Order_Paste_Entry {
    const char* name;
    const char* caption;
    const char* key;
    const char* what;
};
const Order_Paste_Entry Order_Paste_Entries[] = {
    {"MenuItem_TIAO_MA", "导入条码", "tiaoma", "条码"},
    {"MenuItem_PIN_MING", "导入品名", "pinming", "品名"},
    {"MenuItem_DAN_WEI", "导入单位", "danwei", "单位"},
    {"MenuItem_GUI_GE", "导入规格", "guige", "规格"},
    {"MenuItem_LEI_BIE", "导入类别", "leibie", "类别"},
    {"MenuItem_LING_SHOU_JIA", "导入零售价", "lingshoujia", "零售价"},
    {"MenuItem_HUI_YUAN_JIA", "导入会员价", "huiyuanjia", "会员价"},
    {"MenuItem_JIN_JIA", "导入进价", "jinjia", "进价"},
    {"MenuItem_SHU_LIANG", "导入数量", "shuliang", "数量"},
    {"MenuItem_JIN_E", "导入金额", "jine", "金额"},
};
} // namespace

void Tform_orders::BitBtn_Import_OrdersClick()
{
    // The menu is built on the first click and kept as a child of the window. Building it again
    // would add every entry a second time.
    if (!PopupMenu_Import_Orders) {
        PopupMenu_Import_Orders = Make<QMenu>(this, "PopupMenu_Import_Orders");
        for (const Order_Paste_Entry& e : Order_Paste_Entries) {
            QAction* a = PopupMenu_Import_Orders->addAction(QString::fromUtf8(e.caption));
            a->setObjectName(QString::fromLatin1(e.name));
            // The key and the prompt are copied into the handler, because the loop's variables are
            // gone by the time the entry is chosen. The barcode row gives the key "tiaoma" and the
            // prompt "请粘贴要导入的条码列表：".
            const QString key = QString::fromLatin1(e.key);
            const QString prompt = QStringLiteral("请粘贴要导入的") + QString::fromUtf8(e.what) + QStringLiteral("列表：");
            connect(a, &QAction::triggered, this, [this, key, prompt] { Paste_Order_Column(key, prompt); });
        }
        PopupMenu_Import_Orders->addSeparator();
        QAction* clear = PopupMenu_Import_Orders->addAction(QStringLiteral("清空所有"));
        clear->setObjectName(QStringLiteral("MenuItem_Empty_Orders"));
        connect(clear, &QAction::triggered, this, [this] {
            if (Ask(QStringLiteral("确认清空 ？"), QStringLiteral("确认"), DialogButtons::YesNo,
                    DialogDefault::No) != DialogAnswer::Yes) return;
            Clear_All_Lines();
            // The target must not go on pointing at lines that were just cleared; a barcode column
            // has to be pasted first again.
            Order_Paste.Forget_Rows();
        });
        QAction* help = PopupMenu_Import_Orders->addAction(QStringLiteral("如何导入"));
        help->setObjectName(QStringLiteral("MenuItem_Import_Help"));
        connect(help, &QAction::triggered, this, [] { Show_Message(Order_Paste_Help_Text); });
    }
    // popup() returns at once; the chosen entry's handler runs later from the event loop.
    PopupMenu_Import_Orders->popup(QCursor::pos());
}

void Tform_orders::Paste_Order_Column(const QString& columnKey, const QString& prompt)
{
    // An empty Grid means the target was not set up yet. It is set up once and the same object
    // serves every later paste, which is how the other columns find the lines the barcode column
    // made.
    if (!Order_Paste.Grid) {
        Order_Paste.Grid = MemDataset_Orders;
        Order_Paste.No_Rows_Text = QStringLiteral("请先导入条码。");
        Order_Paste.On_First_Column_Row = [this](TDataSet& line) {
            // The warehouse is read as each line is made, so a new choice in the box counts for
            // the next barcode paste. With All_Warehouses_Text chosen, CANG_KU is left unset.
            const QString warehouse = Combobox_CANG_KU->currentText().trimmed();
            if (warehouse != All_Warehouses_Text) line.FieldByName(QStringLiteral("CANG_KU"))->SetAsString(warehouse);
        };
    }
    // A line still in edit is settled before the paste writes into the same dataset.
    MemDataset_Orders->CheckBrowseMode();
    Open_Import_Mode(this, prompt, {QStringLiteral("jinhuobiao"), columnKey}, Order_Paste);
    Update_Totals();
}
