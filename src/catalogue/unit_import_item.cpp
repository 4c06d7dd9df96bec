/*
 * Collects pasted item columns in a staging grid and sends them to the database as one request.
 * The constructor hands a column list and a button list to the staging base; the OK handler packs
 * the staged rows and the bottom options into the request and passes it to m_import. m_import
 * holds on to a request whose outcome is unknown, and the next OK then sends that one. An atomic
 * counter carries the number of rows written to the progress bar. A static initialiser hooks the
 * window up to the item list.
 */
#include "catalogue/unit_import_item.h"

#include "widgets/work_progress.h"

#include "catalogue/catalogue_links.h"
#include "catalogue/item_import.h"
#include "catalogue/unit_items.h"
#include "window_base/main_window_link.h"
#include "widgets/widget_factory.h"

#include "core/user_texts.h"
#include "core/dialogs.h"
#include "core/ini_file.h"
#include "widgets/lookups.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>

Tform_import_item* form_import_item = nullptr;

CORVANE_MODULE_WINDOW(Tform_import_item, form_import_item, Import_Item_Entries)

namespace {

QString importItemOptionsFile() { return Program_Path(QStringLiteral("Privates/sort.ini")); }

// The first argument of an entry is the field name that a paste button names as its target, so a
// rename has to be made in both lists. Of the 20 columns 15 have a button; LI_RUN_LV,
// ZUI_XIAO_KU_CUN and the three SHUI_LV fields have none.
QList<Staging_Column> importItemColumns()
{
    return {
        Staging_Text_Column("TIAO_MA", "条码", 0.10),
        Staging_Text_Column("PIN_MING", "品名", 0.15),
        Staging_Text_Column("HUO_HAO", "货号", 0.08),
        Staging_Text_Column("DAN_WEI", "单位", 0.08),
        Staging_Text_Column("GUI_GE", "规格", 0.08),
        Staging_Text_Column("LEI_BIE", "类别", 0.08),
        Staging_Text_Column("GONG_YING_SHANG", "供应商", 0.06),
        Staging_Number_Column("JIN_JIA", "进价", 0.06),
        Staging_Number_Column("LI_RUN_LV", "利润率", 0.06, true, false),
        Staging_Number_Column("LING_SHOU_JIA", "零售价", 0.06),
        Staging_Number_Column("HUI_YUAN_JIA", "会员价", 0.06),
        Staging_Number_Column("PI_FA_JIA", "批发价", 0.06),
        Staging_Number_Column("KU_CUN_SHU_LIANG", "进货数量", 0.06),
        Staging_Number_Column("KU_CUN_XIA_XIAN", "库存下限", 0.06),
        Staging_Number_Column("TI_CHENG", "销售提成", 0.06),
        Staging_Number_Column("JI_FEN", "积分比", 0.06),
        Staging_Number_Column("ZUI_XIAO_KU_CUN", "最小库存", 0.06, true, false),
        Staging_Text_Column("SHUI_LV1", "税率1", 0, false),
        Staging_Text_Column("SHUI_LV2", "税率2", 0, false),
        Staging_Text_Column("SHUI_LV3", "", 0, false),
    };
}

QList<Staging_Button> importItemButtons()
{
    QList<Staging_Button> list{
        Paste_Button("BitBtn_TIAO_MA", "1.导入条码", "tiaoma", "条码", "TIAO_MA"),
        Paste_Button("BitBtn_PIN_MING", "2.导入品名", "pinming", "品名", "PIN_MING"),
        Paste_Button("BitBtn_HUO_HAO", "3.导入货号", "huohao", "货号", "HUO_HAO", false),
        Paste_Button("BitBtn_DAN_WEI", "4.导入单位/颜色", "danwei", "单位", "DAN_WEI"),
        Paste_Button("BitBtn_GUI_GE", "5.导入规格/尺码", "guige", "规格", "GUI_GE"),
        Paste_Button("BitBtn_LEI_BIE", "6.导入类别", "leibie", "类别", "LEI_BIE"),
        Paste_Button("BitBtn_GONG_YING_SHANG", "7.导入供应商", "gongyingshang", "供应商", "GONG_YING_SHANG"),
        Paste_Button("BitBtn_JIN_JIA", "8.导入进价", "jinjia", "进价", "JIN_JIA"),
        Paste_Button("BitBtn_LING_SHOU_JIA", "9.导入零售价", "lingshoujia", "零售价", "LING_SHOU_JIA"),
        Paste_Button("BitBtn_HUI_YUAN_JIA", "10.导入会员价", "huiyuanjia", "会员价", "HUI_YUAN_JIA"),
        Paste_Button("BitBtn_PI_FA_JIA", "11.导入批发价", "pifajia", "批发价", "PI_FA_JIA"),
        Paste_Button("BitBtn_KU_CUN_SHU_LIANG", "12.导入进货数量", "kucunshuliang", "库存数量", "KU_CUN_SHU_LIANG"),
        Paste_Button("BitBtn_KU_CUN_XIA_XIAN", "13.导入库存下限", "kucunxiaxian", "库存下限", "KU_CUN_XIA_XIAN", false),
        Paste_Button("BitBtn_TI_CHENG", "14.导入提成", "ticheng", "提成", "TI_CHENG", false),
        Paste_Button("BitBtn_JI_FEN", "15.导入积分比", "jifen", "积分", "JI_FEN", false),
    };
    // The mark goes by position, so the barcode button must stay at the head of the list.
    list[0].first = true;
    return list;
}

} // namespace

Tform_import_item::Tform_import_item()
    : TImport_Staging_Form(QStringLiteral("form_import_item"), QStringLiteral("批量导入商品资料"),
                           QStringLiteral("shangpinbiao"), QStringLiteral("请先导入条码。"))
{
    // Panel_Bottom and Bottom_Options are used before Build is called, so the base constructor
    // must already have made them.
    Label_CANG_KU = Make<QLabel>(Panel_Bottom, "Label_CANG_KU", QStringLiteral("仓库："));
    ComboBox_CANG_KU = Make<QComboBox>(Panel_Bottom, "ComboBox_CANG_KU");
    CheckBox_Chong_Fu = Make<QCheckBox>(
        Panel_Bottom, "CheckBox_Chong_Fu",
        QStringLiteral("允许条码重复(&C 不选时对已有条码会累加库存。选中则对已有条码不会累加库存，直接新开一条)"));
    CheckBox_Auto_Orders = Make<QCheckBox>(Panel_Bottom, "CheckBox_Auto_Orders", QStringLiteral("自动进货记录"));
    Bottom_Options->addWidget(Label_CANG_KU);
    Bottom_Options->addWidget(ComboBox_CANG_KU);
    Bottom_Options->addWidget(CheckBox_Chong_Fu);
    Bottom_Options->addWidget(CheckBox_Auto_Orders);
    Bottom_Options->addStretch();
    Build(importItemColumns(), importItemButtons());
    {
        TIniFile ini(importItemOptionsFile());
        // The object names serve as the ini keys, so renaming a box loses its saved choice. A key
        // not yet in the file reads as unchecked.
        for (QCheckBox* box : {CheckBox_Chong_Fu, CheckBox_Auto_Orders})
            box->setChecked(ini.ReadBool(QStringLiteral("set"), box->objectName(), false));
    }
    // clicked comes from the user and not from setChecked, so restoring the boxes above writes
    // nothing back. The pointer is captured by value because the loop variable is gone when the
    // handler runs.
    for (QCheckBox* box : {CheckBox_Chong_Fu, CheckBox_Auto_Orders})
        connect(box, &QCheckBox::clicked, this, [box] {
            TIniFile ini(importItemOptionsFile());
            ini.WriteBool(QStringLiteral("set"), box->objectName(), box->isChecked());
        });
    Warehouse_Combo(ComboBox_CANG_KU, false);
    // isHidden reads the box's own hidden flag, so the label comes out right although the window
    // is not on screen yet.
    Label_CANG_KU->setVisible(!ComboBox_CANG_KU->isHidden());
    form_import_item = this;
}

Tform_import_item::~Tform_import_item()
{
    // The global may point to another window by now, which must stay reachable.
    if (form_import_item == this) form_import_item = nullptr;
}

void Tform_import_item::showEvent(QShowEvent* event)
{
    TImport_Staging_Form::showEvent(event);
    // The warehouses may have changed since the window was made.
    const QString chosen = ComboBox_CANG_KU->currentText();
    Warehouse_Combo(ComboBox_CANG_KU, false);
    // The refill may have moved the selection, so the earlier text is looked up again. If that
    // warehouse is gone, findText gives -1 and the choice made by the refill stands. A disabled
    // box keeps what the refill put there.
    if (ComboBox_CANG_KU->isEnabled()) {
        const int at = ComboBox_CANG_KU->findText(chosen);
        if (at >= 0) ComboBox_CANG_KU->setCurrentIndex(at);
    }
    Label_CANG_KU->setVisible(!ComboBox_CANG_KU->isHidden());
}

Item_Import_Request Tform_import_item::importRequest()
{
    Item_Import_Request request;
    request.rows = Staged_Rows();
    request.allowDuplicates = CheckBox_Chong_Fu->isChecked();
    request.stockRecords = CheckBox_Auto_Orders->isChecked();
    const QString warehouse = ComboBox_CANG_KU->isHidden() ? QString() : ComboBox_CANG_KU->currentText().trimmed();
    request.warehouse = warehouse;
    // Matching inside one warehouse needs a named one. A hidden box gives an empty warehouse and
    // false, the entry for all warehouses gives its own text and false, and a warehouse "A" gives
    // "A" and true.
    request.matchInWarehouse = !ComboBox_CANG_KU->isHidden() && !warehouse.isEmpty() && warehouse != All_Warehouses_Text;
    request.discountType = Settings().Discount_Type;
    request.operatorCode = Session().Employee_Code;
    return request;
}

void Tform_import_item::BitBtn_OKClick()
{
    // An import whose outcome was not known is sent again as it was,
    // without asking again.
    if (!m_import.Kept() && !Import_Confirmed(QStringLiteral("要导入的商品资料为空。"))) return;
    // Has to come before importRequest, so that a cell still being edited is settled when the rows
    // are read.
    MemDataset1->CheckBrowseMode();
    std::optional<Kept_Document<Item_Import_Request, Item_Import_Result>::Sent> sent;
    try {
        // The rows written so far, counted off the window's thread; the bar
        // follows them while the window waits.
        const Item_Import_Request request = importRequest();
        // The timer, the send and its progress hook each hold a copy of the pointer, so the
        // counter lives as long as its last user. It is atomic because one thread stores while the
        // window's thread loads.
        auto done = std::make_shared<std::atomic<int>>(0);
        // The bar is sized by the request that is really sent: with 200 rows kept from before and
        // 250 staged now, its end is 200.
        Work_Progress progress(this, QStringLiteral("正在导入数据，请稍候……"),
                               int((m_import.Kept() ? m_import.Kept_Values() : request).rows.size()));
        // Declared after progress and so destroyed before it, which keeps the reference in the
        // handler valid. Polling every 100 ms keeps widget calls out of the writing thread.
        QTimer follow;
        QObject::connect(&follow, &QTimer::timeout, this, [&progress, done] { progress.Step(done->load()); });
        follow.start(100);
        sent = m_import.Send(request, [done](Connection& c, const Item_Import_Request& d, Document_Send& send) {
            // The request arrives const, so the progress hook is set on a copy and the one held by
            // m_import stays as it was.
            Item_Import_Request counted = d;
            counted.progress = [done](int rows, int) { done->store(rows); };
            return Write_Item_Import(c, send, counted);
        });
    } catch (const DbError& e) {
        // Nothing was written (the staged rows stay for another try), or
        // that is not known.
        Show_Message(Document_Error_Text(e, QStringLiteral("导入失败，没有导入任何商品：")));
        return;
    }
    // No value means that nothing was sent, and there is no result to report.
    if (!sent) return;
    const Item_Import_Result& result = sent->result;
    // The queries are reopened before the list is shown, so that the new and updated items are in
    // it.
    const auto showList = [] {
        if (!form_items) return;
        form_items->Reopen_List_Queries();
        form_items->Show_List();
    };
    if (sent->changed) {
        // The rows staged after the import that is saved now stay for the clerk.
        showList();
        Show_Message(Kept_Document_Sent_Text);
        return;
    }
    // The earlier attempt did reach the database, so this run has no counts of its own; zero
    // skipped rows and no reasons are handed on.
    if (result.storedBefore) {
        Import_Written(showList, 0, {}, QStringLiteral("导入完成：上一次导入的商品已经保存。"), QString());
        return;
    }
    // Both wordings are passed along with the skipped count. With 3 updated, 5 added and 2
    // skipped, the second reads 更新 3 个商品，新增 5 个商品，2 行未导入.
    Import_Written(showList, result.skipped, result.reasons,
                   QStringLiteral("导入完成：更新 %1 个商品，新增 %2 个商品。").arg(result.updated).arg(result.added),
                   QStringLiteral("导入完成：更新 %1 个商品，新增 %2 个商品，%3 行未导入，原因见列表。")
                       .arg(result.updated)
                       .arg(result.added)
                       .arg(result.skipped));
}

void Open_Import_Item_Form()
{
    if (Main_Window_Link* main = Main_Window()) {
        main->Open_Import_Item_Form();
        return;
    }
    // A window shown on its own (no main window to host it).
    Tform_import_item* w = form_import_item;
    // A window that already exists is brought forward again with its staged rows. If creation
    // fails or gives another type, the cast yields null and nothing opens.
    if (!w) {
        TModuleForm* f = Create_Module_Form(QStringLiteral("form_import_item"));
        w = dynamic_cast<Tform_import_item*>(f);
        if (!w) return;
    }
    w->Bring_Forward();
}

namespace {
// The item list's import button opens this window.
const bool Import_Item_Opener_Installed = [] {
    // Runs during static initialisation, so it just stores a callback; the window itself is made
    // when the callback is called.
    Set_Catalogue_Item_Import([] { Open_Import_Item_Form(); });
    return true;
}();
} // namespace
