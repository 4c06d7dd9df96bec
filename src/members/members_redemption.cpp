// The points-redemption page of the member window.
#include "members/member_redemption.h"
#include "members/member_rules.h"
#include "members/member_boxes.h"
#include "widgets/window_reads.h"
#include "members/unit_members.h"
#include "window_base/picker_targets.h"

#include "widgets/widget_factory.h"

#include "devices/receipt_printing.h"
#include "core/user_texts.h"
#include "core/lookup_sql.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "widgets/date_box.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

namespace {

// Holds an optional replacement for the item picker. While it is empty, BitBtn_Select_ItemsClick
// opens the regular picker.
Redemption_Item_Picker& itemPicker()
{
    static Redemption_Item_Picker picker;
    return picker;
}

// The path is built anew for each use; the redemption page keeps the state of its two check boxes
// in this file.
QString sortIniPath() { return Program_Path(QStringLiteral("Privates/sort.ini")); }

} // namespace

void Set_Redemption_Item_Picker(Redemption_Item_Picker picker) { itemPicker() = std::move(picker); }

// Builds the page with its goods and history tabs and connects the signals last, so that filling
// the boxes during construction sets off no database reads.
void Tform_members::buildRedemptionPage()
{
    TabSheet_JI_FEN_DUI_HUAN = Add_Page("TabSheet_JI_FEN_DUI_HUAN", QStringLiteral("积分兑换"));
    auto* pageLayout = new QVBoxLayout(TabSheet_JI_FEN_DUI_HUAN);
    Panel_Center2 = Make<QWidget>(TabSheet_JI_FEN_DUI_HUAN, "Panel_Center2");
    pageLayout->addWidget(Panel_Center2, 1);
    auto* center = new QVBoxLayout(Panel_Center2);
    GroupBox_JI_FEN_DUI_HUAN = Make<QGroupBox>(Panel_Center2, "GroupBox_JI_FEN_DUI_HUAN", QStringLiteral("积分兑换"));
    center->addWidget(GroupBox_JI_FEN_DUI_HUAN, 1);
    auto* g = new QGridLayout(GroupBox_JI_FEN_DUI_HUAN);
    Edit_Dui_Huan_Ka_Hao = Make<QLineEdit>(GroupBox_JI_FEN_DUI_HUAN, "Edit_Dui_Huan_Ka_Hao", Value_Kind::Code);
    DateEdit1 = Make<Date_Box>(GroupBox_JI_FEN_DUI_HUAN, "DateEdit1");
    DateEdit1->setDate(QDate::currentDate());
    Edit_HUI_YUAN_XING_MING = Make<QLineEdit>(GroupBox_JI_FEN_DUI_HUAN, "Edit_HUI_YUAN_XING_MING");
    Edit_KE_YONG_JI_FEN = Make<QLineEdit>(GroupBox_JI_FEN_DUI_HUAN, "Edit_KE_YONG_JI_FEN");
    Edit_HUI_YUAN_XING_MING->setReadOnly(true);
    Edit_KE_YONG_JI_FEN->setReadOnly(true);
    Edit_KE_YONG_JI_FEN->setText(Format_Money(Currency()));
    Edit_Dui_Huan_Ji_Fen = Make<QLineEdit>(GroupBox_JI_FEN_DUI_HUAN, "Edit_Dui_Huan_Ji_Fen", Value_Kind::Points);
    Set_Box_Refusal_Name(Edit_Dui_Huan_Ji_Fen, QStringLiteral("兑换积分"));
    Edit_Dui_Huan_Nei_Rong = Make<QLineEdit>(GroupBox_JI_FEN_DUI_HUAN, "Edit_Dui_Huan_Nei_Rong");
    // These two boxes are in no layout and stay hidden, but code still uses them: the text of
    // Edit_Dui_Huan_Nei_Rong goes onto the printed slip.
    Edit_Dui_Huan_Ji_Fen->hide();
    Edit_Dui_Huan_Nei_Rong->hide();
    g->addWidget(new QLabel(QStringLiteral("会员卡号："), GroupBox_JI_FEN_DUI_HUAN), 0, 0);
    g->addWidget(Edit_Dui_Huan_Ka_Hao, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("兑换日期："), GroupBox_JI_FEN_DUI_HUAN), 0, 2);
    g->addWidget(DateEdit1, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("会员姓名："), GroupBox_JI_FEN_DUI_HUAN), 1, 0);
    g->addWidget(Edit_HUI_YUAN_XING_MING, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("可用积分："), GroupBox_JI_FEN_DUI_HUAN), 1, 2);
    g->addWidget(Edit_KE_YONG_JI_FEN, 1, 3);

    PageControl2 = Make<QTabWidget>(GroupBox_JI_FEN_DUI_HUAN, "PageControl2");
    g->addWidget(PageControl2, 2, 0, 1, 4);
    // Made without a parent because addTab takes the pages over; from then on the tab widget owns
    // them.
    TabSheet1 = Make<QWidget>(nullptr, "TabSheet1");
    TabSheet2 = Make<QWidget>(nullptr, "TabSheet2");
    PageControl2->addTab(TabSheet1, QStringLiteral("兑换商品"));
    PageControl2->addTab(TabSheet2, QStringLiteral("兑换历史"));

    // The chosen goods.
    MemDataset_DUI_HUAN_SHANG_PIN = Make<TMemDataset>(this, "MemDataset_DUI_HUAN_SHANG_PIN");
    MemDataset_DUI_HUAN_SHANG_PIN->FieldDefs.Add(QStringLiteral("ID"), ftString, 255, true);
    MemDataset_DUI_HUAN_SHANG_PIN->FieldDefs.Add(QStringLiteral("PIN_MING"), ftString, 255, true);
    MemDataset_DUI_HUAN_SHANG_PIN->FieldDefs.Add(QStringLiteral("SHU_LIANG"), TFieldType::Float);
    MemDataset_DUI_HUAN_SHANG_PIN->FieldDefs.Add(QStringLiteral("JI_FEN"), TFieldType::Float);
    // The fields must be defined before the table is created, and the table created before it is
    // opened.
    MemDataset_DUI_HUAN_SHANG_PIN->CreateTable();
    MemDataset_DUI_HUAN_SHANG_PIN->Open();
    // Posting or deleting a line refreshes the total, so code that changes lines this way need not
    // do it itself. The handler writes to Edit_Point, which is made further down, so no line may
    // be posted before then.
    MemDataset_DUI_HUAN_SHANG_PIN->AfterPost = [this](TDataSet&) { updateRedemptionTotal(); };
    MemDataset_DUI_HUAN_SHANG_PIN->AfterDelete = [this](TDataSet&) { updateRedemptionTotal(); };
    Datasource_DUI_HUAN_SHANG_PIN = new TDataSource(this);
    Datasource_DUI_HUAN_SHANG_PIN->SetDataSet(MemDataset_DUI_HUAN_SHANG_PIN);
    auto* goods = new QVBoxLayout(TabSheet1);
    DBGrid_DUI_HUAN_SHANG_PIN = Make<TDBGrid>(TabSheet1, "DBGrid_DUI_HUAN_SHANG_PIN");
    DBGrid_DUI_HUAN_SHANG_PIN->SetDataSource(Datasource_DUI_HUAN_SHANG_PIN);
    // The number format is read once, when the page is built. The history grid asks for it again
    // each time it is opened.
    Setup_Grid_Columns(DBGrid_DUI_HUAN_SHANG_PIN,
                       {{QStringLiteral("ID"), QStringLiteral("编号"), 0.1, {}, {}},
                        {QStringLiteral("PIN_MING"), QStringLiteral("品名"), 0.4, {}, {}},
                        {QStringLiteral("SHU_LIANG"), QStringLiteral("兑换数量"), 0.2, Qt::AlignRight | Qt::AlignVCenter,
                         Current_Money_Format()},
                        {QStringLiteral("JI_FEN"), QStringLiteral("兑换积分"), 0.2, Qt::AlignRight | Qt::AlignVCenter,
                         Current_Money_Format()}},
                       false);
    goods->addWidget(DBGrid_DUI_HUAN_SHANG_PIN, 1);
    auto* goodsBar = new QHBoxLayout;
    CheckBox_Kou_Jian_Ku_Cun = Make<QCheckBox>(TabSheet1, "CheckBox_Kou_Jian_Ku_Cun", QStringLiteral("扣减库存"));
    CheckBox_Kou_Jian_Ku_Cun->setChecked(true);
    Edit_Point = Make<QLineEdit>(TabSheet1, "Edit_Point", Value_Kind::Points);
    Set_Box_Refusal_Name(Edit_Point, QStringLiteral("总兑积分"));
    Edit_Point->setText(Format_Money(Currency()));
    BitBtn_Delete_Select = Make<QPushButton>(TabSheet1, "BitBtn_Delete_Select", QStringLiteral("删除选择"));
    BitBtn_Select_Items = Make<QPushButton>(TabSheet1, "BitBtn_Select_Items", QStringLiteral("选择商品..."));
    goodsBar->addWidget(CheckBox_Kou_Jian_Ku_Cun);
    goodsBar->addWidget(new QLabel(QStringLiteral("总兑积分："), TabSheet1));
    goodsBar->addWidget(Edit_Point);
    goodsBar->addStretch(1);
    goodsBar->addWidget(BitBtn_Delete_Select);
    goodsBar->addWidget(BitBtn_Select_Items);
    goods->addLayout(goodsBar);

    // The history of the card.
    ZQuery_Dui_Huan_Li_Shi = Make<TZQuery>(this, "ZQuery_Dui_Huan_Li_Shi");
    ZQuery_Dui_Huan_Li_Shi->SetReadOnly(true);
    Datasource_DUI_HUAN_LI_SHI = new TDataSource(this);
    Datasource_DUI_HUAN_LI_SHI->SetDataSet(ZQuery_Dui_Huan_Li_Shi);
    auto* history = new QVBoxLayout(TabSheet2);
    DBGrid_Dui_Huan_Li_Shi = Make<TDBGrid>(TabSheet2, "DBGrid_Dui_Huan_Li_Shi");
    DBGrid_Dui_Huan_Li_Shi->SetDataSource(Datasource_DUI_HUAN_LI_SHI);
    history->addWidget(DBGrid_Dui_Huan_Li_Shi, 1);
    auto* historyBar = new QHBoxLayout;
    Edit_Point1 = Make<QLineEdit>(TabSheet2, "Edit_Point1");
    Edit_Point1->setReadOnly(true);
    Edit_Point1->setText(Format_Money(Currency()));
    historyBar->addStretch(1);
    historyBar->addWidget(new QLabel(QStringLiteral("总兑积分："), TabSheet2));
    historyBar->addWidget(Edit_Point1);
    history->addLayout(historyBar);

    CheckBox_Print_Point_Receipt = Make<QCheckBox>(GroupBox_JI_FEN_DUI_HUAN, "CheckBox_Print_Point_Receipt",
                                                   QStringLiteral("打印兑换小票"));
    g->addWidget(CheckBox_Print_Point_Receipt, 3, 0, 1, 4);

    auto* panel = Make<QWidget>(TabSheet_JI_FEN_DUI_HUAN, "Panel_JI_FEN_DUI_HUAN");
    auto* buttons = new QHBoxLayout(panel);
    buttons->addStretch(1);
    BitBtn_Point_Change = Make<QPushButton>(panel, "BitBtn_Point_Change", QStringLiteral("兑换积分(End)"));
    BitBtn_Point_Change_Cancel = Make<QPushButton>(panel, "BitBtn_Point_Change_Cancel", QStringLiteral("取消(Esc)"));
    buttons->addWidget(BitBtn_Point_Change);
    buttons->addWidget(BitBtn_Point_Change_Cancel);
    pageLayout->addWidget(panel);

    // The two check boxes remember their state per machine.
    {
        // The box's present state is the default for a missing entry. Without a stored value,
        // lowering the stock therefore starts checked and printing unchecked.
        TIniFile ini(sortIniPath());
        for (QCheckBox* box : {CheckBox_Print_Point_Receipt, CheckBox_Kou_Jian_Ku_Cun})
            box->setChecked(ini.ReadBool(QStringLiteral("set"), box->objectName(), box->isChecked()));
    }
    // The clicked signal comes only from the user, not from setChecked. A state changed by code,
    // for instance while the page is cleared, does not overwrite the remembered one.
    for (QCheckBox* box : {CheckBox_Print_Point_Receipt, CheckBox_Kou_Jian_Ku_Cun})
        connect(box, &QCheckBox::clicked, this, [box] {
            TIniFile ini(sortIniPath());
            ini.WriteBool(QStringLiteral("set"), box->objectName(), box->isChecked());
        });

    // textChanged also fires when code sets the text, so filling in the card from the list looks
    // the member up just as typing does.
    connect(Edit_Dui_Huan_Ka_Hao, &QLineEdit::textChanged, this, [this] { Edit_Dui_Huan_Ka_HaoChange(); });
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] {
        if (PageControl2->currentWidget() == TabSheet2) openRedemptionHistory();
    });
    connect(BitBtn_Select_Items, &QPushButton::clicked, this, [this] { BitBtn_Select_ItemsClick(); });
    connect(BitBtn_Delete_Select, &QPushButton::clicked, this, [this] { BitBtn_Delete_SelectClick(); });
    Keep_Button(BitBtn_Point_Change, [this] { BitBtn_Point_ChangeClick(); });
    connect(BitBtn_Point_Change_Cancel, &QPushButton::clicked, this, [this] { BitBtn_Point_Change_CancelClick(); });

    Set_Hint(BitBtn_Point_Change, QStringLiteral("点击此按钮，进行会员积分兑换操作。快捷键：End。"));
    Set_Hint(BitBtn_Point_Change_Cancel, QStringLiteral("点击此按钮，取消积分兑换，返回会员资料列表。快捷键：Esc。"));
    Set_Hint(Edit_Dui_Huan_Ka_Hao, QStringLiteral("在此输入要进行积分兑换的会员卡号。按Tab或Enter转到下一个输入框。"));
}

// Adds up the points of the goods lines and shows the sum. Lines of 100 and 50 points give 150 and
// lock the box; with no lines it shows zero and can be typed in.
void Tform_members::updateRedemptionTotal()
{
    TMemDataset* m = MemDataset_DUI_HUAN_SHANG_PIN;
    Currency total;
    // The sum walks the same dataset the grid shows, so the current line is marked and restored
    // and the grid is held still meanwhile.
    const TBookmark mark = m->GetBookmark();
    m->DisableControls();
    for (m->First(); !m->Eof(); m->Next()) total = total + m->FieldByName(QStringLiteral("JI_FEN"))->AsCurrency();
    m->GotoBookmark(mark);
    m->EnableControls();
    Edit_Point->setText(Format_Money(total));
    // With goods the total is theirs; without goods it is typed.
    Edit_Point->setReadOnly(!m->IsEmpty());
}

// Shows the past redemptions of the typed card and their sum. The old result is closed and the sum
// set to zero before anything can return, so an empty card or an abandoned read never leaves
// another card's history on screen.
void Tform_members::openRedemptionHistory()
{
    const QString card = Edit_Dui_Huan_Ka_Hao->text().trimmed();
    ZQuery_Dui_Huan_Li_Shi->Close();
    Edit_Point1->setText(Format_Money(Currency()));
    if (card.isEmpty()) return;
    // Upper case on both sides makes the card match whatever its letter case. The cast gives the
    // bare parameter a text type.
    ZQuery_Dui_Huan_Li_Shi->SetSQL(QStringLiteral("select ID,  DUI_HUAN_NEI_RONG,DUI_HUAN_SHU_LIANG, DUI_HUAN_JI_FEN, "
                                                  "DUI_HUAN_RI_QI from JI_FEN_DUI_HUAN_BIAO where UPPER(KA_HAO)=UPPER(CAST(:KA_HAO AS VARCHAR(8191)))"));
    ZQuery_Dui_Huan_Li_Shi->ParamByName(QStringLiteral("KA_HAO"))->SetValue(Lookup_Sql::Text(card));
    if (!Open_Waiting(this, *ZQuery_Dui_Huan_Li_Shi)) return;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    Setup_Grid_Columns(DBGrid_Dui_Huan_Li_Shi,
                       {{QStringLiteral("ID"), QStringLiteral("编号"), 0.1, {}, {}},
                        {QStringLiteral("DUI_HUAN_NEI_RONG"), QStringLiteral("品名"), 0.3, {}, {}},
                        {QStringLiteral("DUI_HUAN_SHU_LIANG"), QStringLiteral("兑换数量"), 0.15, right, Current_Money_Format()},
                        {QStringLiteral("DUI_HUAN_JI_FEN"), QStringLiteral("兑换积分"), 0.15, right, Current_Money_Format()},
                        {QStringLiteral("DUI_HUAN_RI_QI"), QStringLiteral("日期"), 0.2, right, {}}},
                       false);
    Currency total;
    // Runs through all rows for the sum, then goes back to the first one, so the grid opens at the
    // top of the history.
    for (ZQuery_Dui_Huan_Li_Shi->First(); !ZQuery_Dui_Huan_Li_Shi->Eof(); ZQuery_Dui_Huan_Li_Shi->Next())
        total = total + ZQuery_Dui_Huan_Li_Shi->FieldByName(QStringLiteral("DUI_HUAN_JI_FEN"))->AsCurrency();
    ZQuery_Dui_Huan_Li_Shi->First();
    Edit_Point1->setText(Format_Money(total));
}

// Opens the page for the list's current member once the two day windows are closed. With no rows
// in the list the page opens without a card and the cursor goes to the card box.
void Tform_members::SpeedButton_Point_ChargeClick()
{
    bool go = true;
    closeDayWindows(QStringLiteral("必须先关闭[每日明细]窗口才能兑换积分，要现在关闭吗 ？"),
                    QStringLiteral("必须先关闭[统计查询]窗口才能兑换积分，要现在关闭吗 ？"), go);
    if (!go) return;
    Clear_Inputs(GroupBox_JI_FEN_DUI_HUAN);
    Edit_Dui_Huan_Ji_Fen->setText(Format_Money(Currency()));
    // Called after the clearing, so that Edit_Point shows the sum of the goods lines again and is
    // locked or open to match them.
    updateRedemptionTotal();
    // Setting the text starts Edit_Dui_Huan_Ka_HaoChange, which loads name, points and history. Qt
    // signals only a real change, so the clearing above is what makes choosing the same card twice
    // load it afresh.
    if (List_Has_Rows()) Edit_Dui_Huan_Ka_Hao->setText(List_Query->FieldByName(QStringLiteral("KA_HAO"))->AsString());
    Switch_To_Page(TabSheet_JI_FEN_DUI_HUAN);
    if (Edit_Dui_Huan_Ka_Hao->text().trimmed().isEmpty()) Focus_Control(QStringLiteral("Edit_Dui_Huan_Ka_Hao"));
}

// Runs on each change of the card text. Name and points are blanked before the lookup, so a
// half-typed number never stands beside the previous member's data.
void Tform_members::Edit_Dui_Huan_Ka_HaoChange()
{
    const QString card = Edit_Dui_Huan_Ka_Hao->text().trimmed();
    Edit_HUI_YUAN_XING_MING->clear();
    Edit_KE_YONG_JI_FEN->setText(Format_Money(Currency()));
    if (card.isEmpty()) {
        ZQuery_Dui_Huan_Li_Shi->Close();
        return;
    }
    QList<Member_Card_Row> found;
    if (!Read_Members_With_Card(this, card, found)) return;
    // For display the first match is enough. Choosing goods and redeeming are stricter and require
    // exactly one member with the card.
    if (!found.isEmpty()) {
        Edit_HUI_YUAN_XING_MING->setText(found.first().name);
        Edit_KE_YONG_JI_FEN->setText(Format_Money(found.first().points));
    }
    openRedemptionHistory();
}

// Refuses early when there is no card, no single matching member or no points left, and puts the
// cursor back on the card box each time. The binding check of the points comes in
// BitBtn_Point_ChangeClick, against a fresh read.
void Tform_members::BitBtn_Select_ItemsClick()
{
    const QString card = Edit_Dui_Huan_Ka_Hao->text().trimmed();
    if (card.isEmpty()) {
        Show_Message(QStringLiteral("请输入兑换的会员卡号!"));
        Edit_Dui_Huan_Ka_Hao->setFocus();
        return;
    }
    QList<Member_Card_Row> found;
    if (!Read_Members_With_Card(this, card, found)) return;
    if (found.size() != 1) {
        Show_Message(QStringLiteral("当前会员不存在!"));
        Edit_Dui_Huan_Ka_Hao->setFocus();
        return;
    }
    if (Text_To_Currency(Edit_KE_YONG_JI_FEN->text()) <= Currency()) {
        Show_Message(QStringLiteral("当前会员无可用积分可兑换!"));
        Edit_Dui_Huan_Ka_Hao->setFocus();
        return;
    }
    // A picker that was set takes over completely; no target is registered for the regular one.
    if (itemPicker()) {
        itemPicker()(this);
        return;
    }
    // The item picker fills the goods list, asking each item's quantity and points.
    TMemDataset* goods = MemDataset_DUI_HUAN_SHANG_PIN;
    if (!goods->Active()) goods->Open();
    // The lambda holds its own copy of the card, so picked lines are handled for the member
    // checked above even if the box is edited while the picker is open.
    const Picker_Target_Token token = Register_Item_Picker_Target(
        Picker_Key::Points_Exchange, [goods, card](Picker_Pick& p) { return Pick_Into_Redemption_Line(p.item, *goods, card); });
    Item_Picker_Request request;
    request.callerKey = QStringLiteral("memdataset_ji_fen_dui_huan");
    if (!Open_Item_Picker(request)) Show_Message(QStringLiteral("此功能尚未提供。"));
}

// Adds one line to the chosen goods. Post triggers the AfterPost handler, so the total is already
// up to date on return.
void Tform_members::Add_Redemption_Item(const QString& itemId, const QString& name, Currency quantity, Currency points)
{
    TMemDataset* m = MemDataset_DUI_HUAN_SHANG_PIN;
    m->Append();
    Edit_Guard guard(m);
    m->FieldByName(QStringLiteral("ID"))->SetAsString(itemId);
    m->FieldByName(QStringLiteral("PIN_MING"))->SetAsString(name);
    m->FieldByName(QStringLiteral("SHU_LIANG"))->SetAsCurrency(quantity);
    m->FieldByName(QStringLiteral("JI_FEN"))->SetAsCurrency(points);
    m->Post();
}

void Tform_members::BitBtn_Delete_SelectClick()
{
    try {
        // Thrown only to reach the catch below, so an empty list and a failed delete give the same
        // message.
        if (MemDataset_DUI_HUAN_SHANG_PIN->IsEmpty()) throw std::runtime_error("empty");
        MemDataset_DUI_HUAN_SHANG_PIN->Delete();
    } catch (const std::exception&) {
        Show_Message(QStringLiteral("无法删除!"));
    }
}

// Checks the redemption, sends it as one document, then prints and clears the page. Returns true
// once it is stored, even if the page has changed since; every refusal, error or send without a
// result returns false and keeps the page.
bool Tform_members::BitBtn_Point_ChangeClick()
{
    bool go = true;
    closeDayWindows(QStringLiteral("必须先关闭[每日明细]窗口才能兑换积分，要现在关闭吗 ？"),
                    QStringLiteral("必须先关闭[统计查询]窗口才能兑换积分，要现在关闭吗 ？"), go);
    if (!go) return false;
    const QString card = Edit_Dui_Huan_Ka_Hao->text().trimmed();
    // A redemption whose save's outcome was not known is sent again as it
    // was: it was checked then.
    const bool kept = m_redemption.Kept();
    // A kept redemption skips this and the later checks, so it can be sent again even when the
    // card box is now empty.
    if (!kept && card.isEmpty()) {
        Show_Message(QStringLiteral("会员卡号不能为空，请输入。"));
        Edit_Dui_Huan_Ka_Hao->setFocus();
        return false;
    }
    QList<Member_Card_Row> found;
    if (!card.isEmpty() && !Read_Members_With_Card(this, card, found)) return false;
    // Both no match and several matches are refused, since the points must come off one definite
    // member.
    if (!kept && found.size() != 1) {
        Show_Message(QStringLiteral("会员卡号不存在，请重新输入。"));
        Edit_Dui_Huan_Ka_Hao->clear();
        Edit_Dui_Huan_Ka_Hao->setFocus();
        return false;
    }
    Redemption_Request r;
    // The 0 can occur only for a kept redemption, because a new one has passed the single-match
    // test above.
    r.memberId = found.size() == 1 ? found.first().id : 0;
    TMemDataset* m = MemDataset_DUI_HUAN_SHANG_PIN;
    for (m->First(); !m->Eof(); m->Next())
        r.lines.append({m->FieldByName(QStringLiteral("ID"))->AsString(), m->FieldByName(QStringLiteral("PIN_MING"))->AsString(),
                        m->FieldByName(QStringLiteral("SHU_LIANG"))->AsCurrency(),
                        m->FieldByName(QStringLiteral("JI_FEN"))->AsCurrency()});
    // With goods the total is computed from the lines and not read back from the box; without
    // goods the typed number counts. No lines and 30 in the box redeem 30 points.
    r.total = r.lines.isEmpty() ? Text_To_Currency(Edit_Point->text()) : Redemption_Total(r.lines);
    if (!kept) {
        QString refusal = Check_Redemption_Lines(r.lines);
        // found.first() is valid here only because a redemption that is not kept has exactly one
        // match. The lines are checked before the total, so the clerk sees a faulty line first.
        if (refusal.isEmpty()) refusal = Check_Redemption(found.first().points, r.total, !r.lines.isEmpty());
        if (!refusal.isEmpty()) {
            Show_Message(refusal);
            return false;
        }
    }
    // Everything the write needs is copied into the request. The lambda below therefore works from
    // these values and its own connection and touches no widget.
    r.lowerStock = CheckBox_Kou_Jian_Ku_Cun->isChecked();
    r.date = DateEdit1->date();
    r.shopName = Settings().Shop_Name;
    r.operatorCode = Session().Employee_Code;
    std::optional<Kept_Document<Redemption_Request, Redemption_Result>::Sent> sent;
    try {
        sent = m_redemption.Send(r, [](Connection& c, const Redemption_Request& v, Document_Send& send) {
            return Write_Redemption(c, send, v);
        });
    } catch (const std::exception& e) {
        Show_Message(Document_Error_Text(e));
        return false;
    }
    // Ended without a result and without an error: the page stays as it is, goods included.
    if (!sent) return false;
    const Redemption_Result& done = sent->result;
    // The member is taken from what was stored. For a redemption sent again that may be another
    // one than the card box shows now.
    reopenListOn(sent->values.memberId);
    if (sent->changed) {
        // The page changed after the redemption that is saved now stays for the clerk.
        Show_Message(Kept_Document_Sent_Text);
        return true;
    }
    // The handlers are tied to Post and Delete, so after emptying the table the total is refreshed
    // by an explicit call, which also lets it be typed again.
    m->EmptyTable();
    updateRedemptionTotal();
    // Has to come before the clearing below, because the slip takes its content text and date from
    // the page. The points before and after come from the stored result.
    if (CheckBox_Print_Point_Receipt->isChecked())
        Print_Receipt(Redemption_Slip_Text(card, done.pointsBefore, sent->values.total, done.pointsAfter,
                                           Edit_Dui_Huan_Nei_Rong->text(), DateEdit1->text()),
                      1);
    // Emptying the card box runs its change handler, which blanks the member's data and closes the
    // history. The date is then put back to today for the next redemption.
    Clear_Inputs(GroupBox_JI_FEN_DUI_HUAN);
    DateEdit1->setDate(QDate::currentDate());
    Show_List_Page();
    return true;
}

// Goes back to the list and stores nothing; only the boxes of the page are reset.
void Tform_members::BitBtn_Point_Change_CancelClick()
{
    Clear_Inputs(GroupBox_JI_FEN_DUI_HUAN);
    Edit_Dui_Huan_Ji_Fen->setText(Format_Money(Currency()));
    Show_List_Page();
    Setup_Grid();
}
