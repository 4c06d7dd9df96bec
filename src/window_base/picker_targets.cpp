/*
 * Writes the item chosen in the item picker into whatever asked for it. A window registers a
 * target under a key and holds the returned token; the picker looks the target up by that key and
 * runs it for a chosen row. The Pick_Into functions are ready-made bodies for such targets: some
 * add or merge a line in a dataset through Write_Line, others fill edit boxes. Their Picker_Close
 * result tells the picker how to go on. The slots and the shower are process-wide state, one
 * target per key.
 */
#include "window_base/picker_targets.h"

#include "core/dialogs.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "window_base/document_entry.h"
#include "widgets/progress_window.h"
#include "widgets/window_reads.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <array>
#include <memory>

namespace {

// Indexed by the numeric value of Picker_Key, so the order must follow the enum. The texts must be
// lower case, because Picker_Key_Of lowers the caller's text before comparing.
const char* const Key_Texts[Picker_Key_Count] = {
    "memdataset_sales", "memdataset_return", "memdataset_exchange", "memdataset_orders",
    "form_zero_edit1", "form_zero_edit2", "form_duo_ji_jia_ge", "memdataset_stocks",
    "memdataset_ji_fen_dui_huan", "memdataset_trans", "memdataset_barcodes", "form_stock_change",
    "form_item"};

// One registered target. generation tells which registration filled the slot, so an old token
// can't clear a newer one; 0 means never registered.
struct Slot {
    Picker_Target target;
    std::function<void()> onClose;
    quint64 generation = 0;
};
// Built on first use, so a registration made during static initialisation finds the array ready.
std::array<Slot, Picker_Key_Count>& targetSlots()
{
    static std::array<Slot, Picker_Key_Count> s;
    return s;
}

QString Item_Text(const TDataSet& item, const char* name) { return item.FieldByName(QLatin1String(name))->AsString(); }
Currency Item_Money(const TDataSet& item, const char* name) { return item.FieldByName(QLatin1String(name))->AsCurrency(); }
QString Money_Text(Currency v) { return Format_Money(Settings().Money_Format, v); }

void Set(TDataSet& ds, const char* name, const QVariant& v) { ds.FieldByName(QLatin1String(name))->SetValue(v); }
// Copies fields that carry the same name in both datasets; fields whose names differ are set one
// by one by the callers.
void Copy(TDataSet& ds, const TDataSet& item, std::initializer_list<const char*> names)
{
    for (const char* n : names) ds.FieldByName(QLatin1String(n))->SetValue(item.FieldByName(QLatin1String(n))->Value());
}

bool Line_Editing(const TDataSet& ds) { return ds.State() == dsEdit || ds.State() == dsInsert; }

// Opens the merge line or a new one, runs fill, posts. A refused or failed
// line is cancelled; false when it was not posted.
bool Write_Line(TDataSet& lines, const QString& itemId, bool merge, const std::function<void(bool merged)>& fill)
{
    if (!lines.Active()) lines.Open();
    try {
        // Locate_Merge_Line leaves the cursor on the line it finds, and Edit works on that line,
        // so nothing may move the cursor between the two calls.
        const bool merged = merge && Locate_Merge_Line(lines, itemId);
        if (merged) lines.Edit();
        else lines.Append();
        fill(merged);
        if (lines.Post()) return true;
        // A refused Post can leave the line open for editing. Cancel drops it, so the next pick
        // doesn't start on a half-written line.
        if (Line_Editing(lines)) lines.Cancel();
        return false;
    } catch (...) {
        // fill may throw after some fields are set. The open line is dropped before the error goes
        // on to the caller.
        if (Line_Editing(lines)) lines.Cancel();
        throw;
    }
}

// The closing step of the line targets: after a single row the entry box is
// cleared and focused.
Picker_Close Clear_Entry(QLineEdit* entry)
{
    if (entry) {
        entry->clear();
        entry->setFocus();
    }
    return Picker_Close::Unless_Keep_Open;
}

void Set_Text(QLineEdit* box, const QString& text) { if (box) box->setText(text); }
void Set_Text(QComboBox* box, const QString& text)
{
    if (!box) return;
    if (box->isEditable()) {
        box->setEditText(text);
        return;
    }
    // A fixed list can only show its own entries, so a missing text is appended first. With
    // entries A and B, the text C gives -1, is added and selected at index 2. The match respects
    // letter case.
    int i = box->findText(text);
    if (i < 0) {
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

} // namespace

QString Picker_Key_Text(Picker_Key key) { return QString::fromLatin1(Key_Texts[int(key)]); }

std::optional<Picker_Key> Picker_Key_Of(const QString& callerKey)
{
    const QString lower = callerKey.toLower();
    for (int i = 0; i < Picker_Key_Count; ++i)
        if (lower == QLatin1String(Key_Texts[i])) return Picker_Key(i);
    return std::nullopt;
}

// The caller must keep the token: when its last copy goes, the target is taken out. A second
// registration under the same key replaces the first.
Picker_Target_Token Register_Item_Picker_Target(Picker_Key key, Picker_Target target, std::function<void()> onClose)
{
    static quint64 next = 0;
    Slot& s = targetSlots()[int(key)];
    s.target = std::move(target);
    s.onClose = std::move(onClose);
    s.generation = ++next;
    const quint64 mine = s.generation;
    // A shared_ptr runs its deleter even for a null pointer, which makes it a plain scope guard.
    // If window one registers as generation 1 and window two as 2 on the same key, dropping token
    // 1 finds 2 in the slot and leaves it alone.
    return Picker_Target_Token(nullptr, [key, mine](void*) {
        Slot& s = targetSlots()[int(key)];
        if (s.generation != mine) return;
        s.target = {};
        s.onClose = {};
    });
}

namespace {
Item_Picker_Shower& pickerShower()
{
    static Item_Picker_Shower shower;
    return shower;
}
} // namespace

void Set_Item_Picker_Shower(Item_Picker_Shower shower) { pickerShower() = std::move(shower); }

// False when no shower is set; otherwise the shower's own answer.
bool Open_Item_Picker(const Item_Picker_Request& request)
{
    return pickerShower() && pickerShower()(request);
}

// Returned by value, so a target stays callable even if its registration is dropped while it runs.
Picker_Target Item_Picker_Target(Picker_Key key) { return targetSlots()[int(key)].target; }
std::function<void()> Item_Picker_On_Close(Picker_Key key) { return targetSlots()[int(key)].onClose; }

std::function<void()> Clear_And_Focus(QLineEdit* box)
{
    // The closure may outlive the box, for instance when the window closes before the picker does;
    // the guarded pointer then turns the call into a no-op.
    QPointer<QLineEdit> guarded(box);
    return [guarded] {
        if (!guarded) return;
        guarded->clear();
        guarded->setFocus();
    };
}

bool Locate_Merge_Line(TDataSet& lines, const QString& itemId)
{
    if (lines.IsEmpty()) return false;
    const QString current = lines.FieldByName(QStringLiteral("ID1"))->AsString();
    // A current line with a blank ID1 ends the search at once, and the caller appends.
    if (current.trimmed().isEmpty()) return false;
    if (current == itemId) return true;
    // Bound controls would otherwise follow the cursor through the walk. EnableControls has to run
    // on the error path too, or they would stay frozen.
    lines.DisableControls();
    bool found = false;
    try {
        for (lines.First(); !lines.Eof(); lines.Next())
            if (lines.FieldByName(QStringLiteral("ID1"))->AsString() == itemId) {
                found = true;
                break;
            }
    } catch (...) {
        lines.EnableControls();
        throw;
    }
    lines.EnableControls();
    return found;
}

// Document type 0 counts up and type 1 counts down; other types leave the quantity as it is. A
// merged line at 3 becomes 4 for type 0, and one at -3 becomes -4 for type 1. A new line starts
// from 0, giving 1 or -1.
Picker_Close Pick_Into_Order_Line(TDataSet& item, TDataSet& lines, int documentType, bool merge, QLineEdit* entry)
{
    const QString id = Item_Text(item, "ID");
    const bool posted = Write_Line(lines, id, merge, [&](bool merged) {
        Set(lines, "ID1", id);
        Copy(lines, item, {"TIAO_MA", "PIN_MING", "HUO_HAO", "LEI_BIE", "CANG_KU", "PIN_PAI", "DAN_WEI", "GUI_GE",
                           "YAN_SE", "CHI_MA", "CHAN_DI", "CAI_ZHI", "LING_SHOU_JIA"});
        // An item whose HUI_YUAN_JIA is zero gets its LING_SHOU_JIA here instead.
        const Currency member = Item_Money(item, "HUI_YUAN_JIA");
        lines.FieldByName(QStringLiteral("HUI_YUAN_JIA"))
            ->SetAsCurrency(member.isZero() ? Item_Money(item, "LING_SHOU_JIA") : member);
        Copy(lines, item, {"JIN_JIA"});
        TField* q = lines.FieldByName(QStringLiteral("SHU_LIANG"));
        const double old = merged ? q->AsFloat() : 0.0;
        if (documentType == 0) q->SetAsFloat(old + 1);
        else if (documentType == 1) q->SetAsFloat(old - 1);
        // Must come after JIN_JIA and the quantity are set, since it reads both back from the
        // line: 4 at 2.50 gives 10.00, and -4 gives -10.00.
        lines.FieldByName(QStringLiteral("JIN_E"))
            ->SetAsCurrency(Currency::fromDouble(q->AsFloat() * lines.FieldByName(QStringLiteral("JIN_JIA"))->AsFloat()));
        Set(lines, "BEI_ZHU", QString());
    });
    Q_UNUSED(posted);
    return Clear_Entry(entry);
}

// Each pick counts one more piece. With a stock of 10 and a line already at 4, the pick makes 5,
// the difference 5 - 10 = -5 and, at a retail price of 3.00, the amount 15.00. The stock figure is
// copied again from the item before the difference is worked out.
Picker_Close Pick_Into_Count_Line(TDataSet& item, TDataSet& lines, QLineEdit* entry)
{
    const QString id = Item_Text(item, "ID");
    Write_Line(lines, id, true, [&](bool merged) {
        Set(lines, "ID1", id);
        Copy(lines, item, {"TIAO_MA", "PIN_MING", "HUO_HAO", "LEI_BIE", "CANG_KU", "PIN_PAI", "DAN_WEI", "GUI_GE",
                           "YAN_SE", "CHI_MA", "CHAN_DI", "CAI_ZHI", "LING_SHOU_JIA", "KU_CUN_SHU_LIANG"});
        TField* counted = lines.FieldByName(QStringLiteral("PAN_DIAN_SHU_LIANG"));
        counted->SetAsFloat(merged ? counted->AsFloat() + 1 : 1.0);
        const double stock = lines.FieldByName(QStringLiteral("KU_CUN_SHU_LIANG"))->AsFloat();
        const double retail = lines.FieldByName(QStringLiteral("LING_SHOU_JIA"))->AsFloat();
        lines.FieldByName(QStringLiteral("KU_CUN_CHA_E"))->SetAsCurrency(Currency::fromDouble(counted->AsFloat() - stock));
        // The amount counted, as the count sheet's own entry computes it.
        lines.FieldByName(QStringLiteral("JIN_E"))->SetAsCurrency(Currency::fromDouble(retail * counted->AsFloat()));
        // A merged line keeps the time of its first pick.
        if (!merged) Set(lines, "SHI_JIAN", QDateTime::currentDateTime());
        Set(lines, "BEI_ZHU", QString());
    });
    return Clear_Entry(entry);
}

Picker_Close Pick_Into_Transfer_Line(TDataSet& item, TDataSet& lines, QComboBox* source, QComboBox* target,
                                     const QStringList& warehouses, QLineEdit* entry)
{
    const QString from = source ? source->currentText().trimmed() : QString();
    QString to = target ? target->currentText().trimmed() : QString();
    // Letter case ignored: "B" to "b" is no transfer; the target is stored
    // as the warehouse list spells it.
    if (const auto refusal = Transfer_Warehouse_Refusal(from, to, warehouses, &to)) {
        // Checked before a line is opened, so a refusal leaves the lines untouched and puts the
        // focus on the box to correct.
        Show_Message(refusal->message);
        QComboBox* box = refusal->focus == Transfer_Refusal::Source ? source : target;
        if (box) box->setFocus();
        return Picker_Close::Stop;
    }
    const QString id = Item_Text(item, "ID");
    Write_Line(lines, id, true, [&](bool merged) {
        Set(lines, "ID1", id);
        Copy(lines, item, {"TIAO_MA", "PIN_MING", "HUO_HAO", "LEI_BIE"});
        // The outgoing side is the item's own CANG_KU; the source box only takes part in the check
        // above.
        Set(lines, "DIAO_CHU_CANG_KU", Item_Text(item, "CANG_KU"));
        Set(lines, "DIAO_RU_CANG_KU", to);
        Copy(lines, item, {"PIN_PAI", "DAN_WEI", "GUI_GE", "YAN_SE", "CHI_MA", "CHAN_DI", "CAI_ZHI"});
        lines.FieldByName(QStringLiteral("DAN_JIA"))->SetAsCurrency(Item_Money(item, "LING_SHOU_JIA"));
        TField* q = lines.FieldByName(QStringLiteral("SHU_LIANG"));
        q->SetAsFloat(merged ? q->AsFloat() + 1 : 1.0);
        lines.FieldByName(QStringLiteral("JIN_E"))
            ->SetAsCurrency(Currency::fromDouble(lines.FieldByName(QStringLiteral("DAN_JIA"))->AsFloat() * q->AsFloat()));
        if (!merged) Set(lines, "SHI_JIAN", QDateTime::currentDateTime());
        Set(lines, "BEI_ZHU", QString());
    });
    return Clear_Entry(entry);
}

// Runs its questions first and writes last, so leaving at one of them adds no line. Stop is
// returned on those exits.
Picker_Close Pick_Into_Redemption_Line(TDataSet& item, TDataSet& lines, const QString& memberCard)
{
    const QString name = Item_Text(item, "PIN_MING");
    // The member's redemptions of the item counted off the window's thread;
    // given up, nothing is added.
    auto before = std::make_shared<int>(0);
    const QVariantList params = {memberCard.trimmed(), name.trimmed()};
    // The closure holds its own share of the counter, so the counter lives as long as the read may
    // write to it. Both sides are upper-cased, so letter case doesn't hide an earlier redemption.
    if (!Read_Waiting(Waiting_Window(), [before, params](Connection& c) {
            *before = Sql_Value(c,
                                QStringLiteral("select count(*) from JI_FEN_DUI_HUAN_BIAO where UPPER(KA_HAO)=UPPER(?) "
                                               "and UPPER(DUI_HUAN_NEI_RONG)=UPPER(?)"),
                                params).toInt();
        }))
        return Picker_Close::Stop;
    if (*before > 0
        && Ask(QStringLiteral("当前选择的商品已被会员兑换过，确认要继续兑换吗 ？"), QStringLiteral("确认"),
               DialogButtons::OkCancel, DialogDefault::Yes, DialogIcon::Question) != DialogAnswer::Ok)
        return Picker_Close::Stop;
    // Quantities and points of a redemption are whole numbers above 0;
    // anything else is refused and no line is written.
    auto positiveWhole = [](const QString& text) {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        return ok && v > 0 ? v : 0;
    };
    QString quantityText = QStringLiteral("1");
    if (!Input_Box(QStringLiteral("商品数量"), QStringLiteral("请输入要兑换的商品数量："), quantityText, InputKind::Quantity))
        return Picker_Close::Stop;
    const int quantity = positiveWhole(quantityText);
    if (quantity == 0) {
        Show_Message(Redemption_Quantity_Refused);
        return Picker_Close::Stop;
    }
    QString pointsText = QStringLiteral("1");
    if (!Input_Box(QStringLiteral("扣减积分"), QStringLiteral("请输入要扣减的积分值："), pointsText)) return Picker_Close::Stop;
    const int points = positiveWhole(pointsText);
    if (points == 0) {
        Show_Message(Redemption_Points_Refused);
        return Picker_Close::Stop;
    }
    // No merge, so a repeated item gets a line of its own; the empty id is never looked up. These
    // lines carry the item under ID, not ID1 as in the other line targets.
    Write_Line(lines, QString(), false, [&](bool) {
        Set(lines, "ID", item.FieldByName(QStringLiteral("ID"))->Value());
        Set(lines, "PIN_MING", name);
        Set(lines, "SHU_LIANG", quantity);
        Set(lines, "JI_FEN", points);
    });
    return Picker_Close::Unless_Keep_Open;
}

Picker_Close Pick_Into_Barcode_Box(TDataSet& item, QLineEdit* box, QWidget* next, bool singleRow)
{
    Set_Text(box, Item_Text(item, "TIAO_MA"));
    if (singleRow && box) {
        // The focus goes to the barcode box first and moves on only when a barcode arrived, so an
        // item without one leaves the user where it can be typed.
        box->setFocus();
        if (next && !box->text().trimmed().isEmpty()) next->setFocus();
    }
    return Picker_Close::Unless_Keep_Open;
}

Picker_Close Pick_Into_Price_Break_Boxes(TDataSet& item, const Price_Break_Boxes& boxes, bool singleRow)
{
    Set_Text(boxes.id, Item_Text(item, "ID"));
    Set_Text(boxes.barcode, Item_Text(item, "TIAO_MA"));
    Set_Text(boxes.name, Item_Text(item, "PIN_MING"));
    // Quantity and price are reset to a formatted zero for a single row only; with several rows
    // they keep what they hold.
    if (singleRow) {
        Set_Text(boxes.quantity, Money_Text(Currency()));
        Set_Text(boxes.price, Money_Text(Currency()));
        if (boxes.quantity) boxes.quantity->setFocus();
    }
    return Picker_Close::Unless_Keep_Open;
}

Picker_Close Pick_Into_Label_Boxes(TDataSet& item, const Label_Boxes& boxes)
{
    Set_Text(boxes.barcode, Item_Text(item, "TIAO_MA"));
    Set_Text(boxes.name, Item_Text(item, "PIN_MING"));
    Set_Text(boxes.retail, Money_Text(Item_Money(item, "LING_SHOU_JIA")));
    // The count box is emptied and focused only while it is on screen.
    if (boxes.count && boxes.count->isVisible()) {
        boxes.count->clear();
        boxes.count->setFocus();
    }
    if (boxes.hits) boxes.hits->hide();
    return Picker_Close::Always;
}

// The item's boxes are filled before the quantity is asked, so they stay filled when the question
// is left, and only the quantity box keeps its old text.
Picker_Close Pick_Into_Stock_Change_Boxes(TDataSet& item, const Stock_Change_Boxes& boxes)
{
    Set_Text(boxes.barcode, Item_Text(item, "TIAO_MA"));
    Set_Text(boxes.name, Item_Text(item, "PIN_MING"));
    Set_Text(boxes.unit, Item_Text(item, "DAN_WEI"));
    Set_Text(boxes.spec, Item_Text(item, "GUI_GE"));
    Set_Text(boxes.itemId, Item_Text(item, "ID"));
    Set_Text(boxes.warehouse, Item_Text(item, "CANG_KU"));
    Set_Text(boxes.price, Item_Text(item, "JIN_JIA"));
    QString typed;
    if (!Input_Box(QStringLiteral("添加异动"), QStringLiteral("请输入异动数量："), typed, InputKind::Quantity)) return Picker_Close::Stop;
    // The typed text goes through Currency and back, so the box shows it in the shop's money
    // format.
    Set_Text(boxes.quantity, Money_Text(Text_To_Currency(typed)));
    return Picker_Close::Always;
}

// Boxes the editor doesn't have may be null; Set_Text skips them. Prices, stock, commission and
// points are shown in the money format, while the three tax fields keep their stored text.
Picker_Close Pick_Into_Item_Editor(TDataSet& item, const Item_Editor_Boxes& b)
{
    Set_Text(b.barcode, Item_Text(item, "TIAO_MA"));
    Set_Text(b.name, Item_Text(item, "PIN_MING"));
    Set_Text(b.unit, Item_Text(item, "DAN_WEI"));
    Set_Text(b.spec, Item_Text(item, "GUI_GE"));
    Set_Text(b.category, Item_Text(item, "LEI_BIE"));
    Set_Text(b.supplier, Item_Text(item, "GONG_YING_SHANG"));
    Set_Text(b.cost, Money_Text(Item_Money(item, "JIN_JIA")));
    Set_Text(b.retail, Money_Text(Item_Money(item, "LING_SHOU_JIA")));
    Set_Text(b.member, Money_Text(Item_Money(item, "HUI_YUAN_JIA")));
    Set_Text(b.stock, Money_Text(Item_Money(item, "KU_CUN_SHU_LIANG")));
    Set_Text(b.commission, Money_Text(Item_Money(item, "TI_CHENG")));
    Set_Text(b.points, Money_Text(Item_Money(item, "JI_FEN")));
    Set_Text(b.tax1, Item_Text(item, "SHUI_LV1"));
    Set_Text(b.tax2, Item_Text(item, "SHUI_LV2"));
    Set_Text(b.tax3, Item_Text(item, "SHUI_LV3"));
    Set_Text(b.stockFloor, Money_Text(Item_Money(item, "KU_CUN_XIA_XIAN")));
    Set_Text(b.brand, Item_Text(item, "PIN_PAI"));
    return Picker_Close::Each_Row;
}
