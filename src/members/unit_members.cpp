// The member window: frame, list page and the shared handlers of its pages.
#include "members/unit_members.h"
#include "members/unit_import_member.h"
#include "members/member_rules.h"
#include "widgets/window_fill.h"

#include "window_base/main_window_link.h"

#include "checkout/unit_payment.h"
#include "devices/customer_display.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "widgets/lookups.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "platform/report/report_dataset_source.h"
#include "members/birthday_remind.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

// Runs the member window as a set of tabs around one query on HUI_YUAN_BIAO. The constructor
// builds the toolbar, menu and pages first and opens the query last, because later handlers use
// those widgets without checking them. The full list, the birthday list and the duplicates replace
// one another by passing a different statement to Open_List, with ID as the key. List_After_Open,
// Grid_Columns and Status_Panels then give the rows their formats, columns and status text.
// Page_Shown prepares a tab's title, boxes and buttons, and FormKeyDown maps End and Esc to the
// buttons of the tab in front.
Tform_members* form_members = nullptr;

CORVANE_MODULE_WINDOW(Tform_members, form_members, Members_Entries)

namespace {
// Shared by the constructor and SpeedButton_AllClick, so that "show all" brings back the same list
// the window opened with.
const char* const List_Statement = "Select * from HUI_YUAN_BIAO";
}

// The order of the steps matters: first the aliases, then the widgets, then the list. A page
// builder moved below Open_List or Show_List_Page would leave handlers working on null widget
// pointers.
Tform_members::Tform_members() : TListWindow(QStringLiteral("form_members"), QStringLiteral("HUI_YUAN_BIAO"))
{
    setWindowTitle(QStringLiteral("会员管理"));
    resize(900, 520);
    // The four page-specific names are second pointers to the inherited list page, grid, query and
    // source, not new objects. A change made through either name shows in both, and nothing here
    // may delete them.
    TabSheet_HUI_YUAN_LIE_BIAO = TabSheet_List;
    TabSheet_HUI_YUAN_LIE_BIAO->setObjectName(QStringLiteral("TabSheet_HUI_YUAN_LIE_BIAO"));
    DBGrid_HUI_YUAN_BIAO = List_Grid;
    ZQuery_HUI_YUAN_BIAO = List_Query;
    Datasource_HUI_YUAN_BIAO = List_Source;
    ZQuery_HUI_YUAN_BIAO->SetTableName(QStringLiteral("HUI_YUAN_BIAO"));

    buildToolbar();
    buildPopupMenu();
    buildEditor();
    buildTopUpPage();
    buildCardChangePage();
    buildRedemptionPage();
    // Comes after the page builders because it takes the box pointers as they are at this moment.
    // Run earlier, it would hand over null pointers from the header's initialisers.
    buildHints();

    // A shop keeps 100,000 members and more: the list reads its rows as the
    // grid shows them, sorted, searched and counted in SQL.
    Set_List_Paged(true);
    // Paging is switched on before this first open, so the full member table is not read in the
    // ordinary way even once.
    Open_List(QString::fromLatin1(List_Statement), QStringLiteral("ID"));
    Payment_Done = false;
    poleDisplayZero();
    Show_List_Page();
}

// Leaves no member export behind in the program folder and takes the window out of the global
// pointer.
Tform_members::~Tform_members()
{
    // The result is ignored on purpose: QFile::remove only returns false when there is no such
    // file, which is the normal case if nothing was exported.
    QFile::remove(Program_Path(QStringLiteral("huiyuan.csv")));
    // Cleared only if the global still points here. If it already names another window, that one
    // must stay reachable.
    if (form_members == this) form_members = nullptr;
}

// --- the launcher's entry points ----------------------------------------------------------

void Tform_members::Show_List() { Show_List_Page(); }

void Tform_members::Show_Add() { SpeedButton_AddClick(); }

void Tform_members::Show_Points_Exchange(const QString& card)
{
    // Only a new window takes the card. In a window already open, a redemption in progress keeps
    // its card and points.
    if (Module_Is_New()) {
        Edit_Dui_Huan_Ji_Fen->setText(Format_Money(Currency()));
        Edit_Dui_Huan_Ka_Hao->setText(card.trimmed());
    }
    Switch_To_Page(TabSheet_JI_FEN_DUI_HUAN);
}

void Tform_members::Show_Top_Up(const QString& card)
{
    // The page is brought up before the boxes are filled, so that the values set below are the
    // last ones written. Page_Shown also zeroes the amounts, but it leaves the card box alone.
    Switch_To_Page(TabSheet_CHONG_ZHI_JIAO_FEI);
    if (Module_Is_New()) {
        for (QLineEdit* e : {Edit_Jiao_Fei_Jin_E, Edit_Zeng_Song_Jin_E, Edit_Jiao_Fei_Jin_E1, Edit_Ke_Yong_Ci_Shu})
            e->setText(Format_Money(Currency()));
        // Setting the text counts as a change of the box, so the member line for this card is
        // looked up without the operator typing anything. An empty card simply leaves the box
        // empty.
        Edit_Chong_Zhi_Ka_Hao->setText(card.trimmed());
    }
}

void Tform_members::Show_Change_Card() { Switch_To_Page(TabSheet_HUI_YUAN_HUAN_KA); }

// Disables the panel and not the single buttons. In Qt the children of a disabled parent cannot be
// used, yet each keeps its own enabled flag, so enabling the panel again restores the earlier
// state of every button.
void Tform_members::Allow_Other_Pages(bool allowed) { Panel_Top->setEnabled(allowed); }

// Picks the card box of the page in front, which is where a card reader or the operator types
// first. The list page, and a card box that is hidden or disabled, fall back to the base window's
// choice.
QWidget* Tform_members::Focus_Target() const
{
    auto usable = [](QWidget* w) { return w && w->isVisible() && w->isEnabled() ? w : nullptr; };
    QWidget* box = nullptr;
    if (On_Page(TabSheet_TIAN_JIA_HUI_YUAN)) box = usable(Edit_KA_HAO);
    else if (On_Page(TabSheet_CHONG_ZHI_JIAO_FEI)) box = usable(Edit_Chong_Zhi_Ka_Hao);
    else if (On_Page(TabSheet_JI_FEN_DUI_HUAN)) box = usable(Edit_Dui_Huan_Ka_Hao);
    else if (On_Page(TabSheet_HUI_YUAN_HUAN_KA)) box = usable(Edit_YUAN_KA_HAO);
    return box ? box : TListWindow::Focus_Target();
}

Connection& Tform_members::connection() const { return List_Query->GetConnection(); }

// Puts a zero amount on the customer's display, when the window is built and again when it is
// asked to close, so no amount stays readable there. Shops with the display switched off leave
// before the port is touched.
void Tform_members::poleDisplayZero()
{
    if (!Settings().Display_Enabled) return;
    Customer_Display_Show(Settings().Display_Port, Format_Money(Currency()), 2, Settings().Display_Baud);
}

// Never refuses the close. The query is used only as the moment to reset the customer's display.
bool Tform_members::FormCloseQuery()
{
    poleDisplayZero();
    return true;
}

// Creates the buttons and ties each to its command. The letter after & in a caption is the Alt key
// for it, so the caption, the hint text and the letter have to be changed together. A last
// argument of false makes a button that exists but is hidden.
void Tform_members::buildToolbar()
{
    SpeedButton_Add = Tool_Button("SpeedButton_Add", QStringLiteral("添加(&A)"),
                                  QStringLiteral("点击此按钮，添加新会员资料。快捷键：Alt+A。"), [this] { SpeedButton_AddClick(); });
    SpeedButton_Edit = Tool_Button("SpeedButton_Edit", QStringLiteral("编辑(&E)"),
                                   QStringLiteral("点击此按钮，编辑当前选择会员资料。快捷键：Alt+E。"),
                                   [this] { SpeedButton_EditClick(); });
    SpeedButton_Delete = Tool_Button("SpeedButton_Delete", QStringLiteral("删除(&D)"),
                                     QStringLiteral("点击此按钮，删除当前选择会员资料。快捷键：Alt+D。"),
                                     [this] { Delete_Command(); });
    SpeedButton_Export = Tool_Button("SpeedButton_Export", QStringLiteral("导出(&T)"),
                                     QStringLiteral("点击此按钮，导出当前会员资料列表。快捷键：Alt+T。"),
                                     [this] { Export_Command(1); });
    SpeedButton_Import = Tool_Button("SpeedButton_Import", QStringLiteral("导入"), QString(),
                                     [this] { Import_Command(); }, false);
    // Captures nothing because the batch import runs in a window of its own and does not use this
    // one.
    BitBtn_Import = Tool_Button("BitBtn_Import", QStringLiteral("批量导入(&I)"),
                                QStringLiteral("点击此按钮，批量导入会员资料。快捷键：Alt+I。"),
                                [] { Open_Import_Member_Form(); });
    SpeedButton_Print = Tool_Button("SpeedButton_Print", QStringLiteral("打印报表(&R)"),
                                    QStringLiteral("点击此按钮，打印当前会员资料列表。快捷键：Alt+R。"),
                                    [this] { SpeedButton_PrintClick(); });
    SpeedButton_List = Tool_Button("SpeedButton_List", QStringLiteral("列表(&L)"),
                                   QStringLiteral("点击此按钮，显示会员资料列表。快捷键：Alt+L。"),
                                   [this] { SpeedButton_ListClick(); });
    SpeedButton_Search = Tool_Button("SpeedButton_Search", QStringLiteral("查询(&S)"),
                                     QStringLiteral("点击此按钮，在所有会员资料中查询搜索会员。快捷键：Alt+S。"),
                                     [this] { Search_Command(); });
    SpeedButton_Birthday_Remind = Tool_Button("SpeedButton_Birthday_Remind", QStringLiteral("生日提醒(&U)"),
                                              QStringLiteral("点击此按钮，进行会员生日提醒。快捷键：Alt+U。"),
                                              [this] { SpeedButton_Birthday_RemindClick(); });
    SpeedButton_All = Tool_Button("SpeedButton_All", QStringLiteral("显示全部(&X)"),
                                  QStringLiteral("点击此按钮，显示全部会员资料列表。快捷键：Alt+X。"),
                                  [this] { SpeedButton_AllClick(); });
    SpeedButton_Sort = Tool_Button("SpeedButton_Sort", QStringLiteral("排序(&O)"),
                                   QStringLiteral("点击此按钮，对当前会员资料列表进行排序。快捷键：Alt+O。"),
                                   [this] { Sort_Command(); });
    SpeedButton_Point_Charge = Tool_Button("SpeedButton_Point_Charge", QStringLiteral("积分兑换(&P)"),
                                           QStringLiteral("点击此按钮，进行会员积分兑换。快捷键：Alt+P。"),
                                           [this] { SpeedButton_Point_ChargeClick(); });
    SpeedButton_Member_Charge = Tool_Button("SpeedButton_Member_Charge", QStringLiteral("会员充值(&H)"),
                                            QStringLiteral("点击此按钮，进行会员充值操作。快捷键：Alt+H。"),
                                            [this] { SpeedButton_Member_ChargeClick(); });
    SpeedButton_Change_Card_ID = Tool_Button("SpeedButton_Change_Card_ID", QStringLiteral("会员换卡(&D)"),
                                             QStringLiteral("点击此按钮，进行会员换卡操作。快捷键：Alt+D。"),
                                             [this] { SpeedButton_Change_Card_IDClick(); });
    SpeedButton_Locate = Tool_Button("SpeedButton_Locate", QStringLiteral("发短信(&S)"),
                                     QStringLiteral("点击此按钮，对会员发送短信。快0捷键：Alt+S。"),
                                     [this] { SpeedButton_LocateClick(); });
    SpeedButton_Print_Label = Tool_Button("SpeedButton_Print_Label", QStringLiteral("打印标签(&I)"),
                                          QStringLiteral("点击此按钮，打印当前会员卡标签。快捷键：Alt+I。"),
                                          [this] { SpeedButton_Print_LabelClick(); }, false);
}

// Offers the toolbar's commands again at the grid, together with some that exist only here.
// Entries shared with the toolbar call the same methods, so a change to a command reaches both
// places.
void Tform_members::buildPopupMenu()
{
    QMenu* m = PopupMenu_DBGrid;
    // The first five functions belong to add, edit, delete, locate and search in that order, and
    // the addresses after them receive the created actions. The two lists are matched by position,
    // so an entry must not be moved in one alone.
    Popup_Head_Entries({[this] { SpeedButton_AddClick(); }, [this] { SpeedButton_EditClick(); }, [this] { Delete_Command(); },
                        [this] { MenuItem_LocateClick(); }, [this] { Search_Command(); }, &MenuItem_Add, &MenuItem_Edit,
                        &MenuItem_Delete, &MenuItem_Locate, &MenuItem_Search, nullptr, &MenuItem_Go_To_First,
                        &MenuItem_Go_To_Last});
    MenuItem_Print_Label = Popup_Entry(m, "MenuItem_Print_Label", QStringLiteral("打印标签"),
                                       [this] { SpeedButton_Print_LabelClick(); }, false);
    buildBatchMenu();
    MenuItem_Duplicates = Popup_Entry(m, "MenuItem_Duplicates", QStringLiteral("显示重复"), [this] { MenuItem_DuplicatesClick(); });
    MenuItem_Send_SMS = Popup_Entry(m, "MenuItem_Send_SMS", QStringLiteral("发送短信"), [this] { MenuItem_Send_SMSClick(); });
    Popup_Separator(m);
    MenuItem_Member_Records = Popup_Entry(m, "MenuItem_Member_Records", QStringLiteral("消费记录"),
                                          [this] { MenuItem_Member_RecordsClick(); });
    MenuItem_member_payment = Popup_Entry(m, "MenuItem_member_payment", QStringLiteral("充值记录"),
                                          [this] { MenuItem_member_paymentClick(); });
    Popup_Separator(m);
    MenuItem_Edit_Mode = Popup_Entry(m, "MenuItem_Edit_Mode", QStringLiteral("编辑模式"),
                                     [this] { Edit_Mode_Command(MenuItem_Edit_Mode); });
    // Must be checkable, because Page_Shown asks for its tick. An action that is not checkable
    // always reports itself as unchecked.
    MenuItem_Edit_Mode->setCheckable(true);
    MenuItem_Export_Mobile = Popup_Entry(m, "MenuItem_Export_Mobile", QStringLiteral("导出手机"),
                                         [this] { MenuItem_Export_MobileClick(); });
    Popup_Separator(m);
    MenuItem_Level_Filter = Popup_Entry(m, "MenuItem_Level_Filter", QStringLiteral("级别浏览"),
                                        [this] { MenuItem_Level_FilterClick(); });
    Popup_Separator(m);
    MenuItem_All = Popup_Entry(m, "MenuItem_All", QStringLiteral("显示全部"), [this] { SpeedButton_AllClick(); });
}

void Tform_members::buildHints()
{
    Set_Hint(BitBtn_Close, QStringLiteral("点击此按钮，关闭当前窗口。快捷键：Esc。"));
    Set_Hints({
        {Edit_MI_MA, QStringLiteral("在此输入会员刷卡消费密码，如果为空，则刷会员卡时不用输入密码。按Tab或Enter转到下一个输入框，Shfit+Tab转到上一个输入框。")},
        {Edit_XING_MING, QStringLiteral("在此输入会员姓名。按Tab或Enter转到下一个输入框，Shfit+Tab转到上一个输入框。")},
        {ComboBox_XING_BIE, QStringLiteral("在此选择添加会员性别。按Tab或Enter转到下一个输入框，按Shfit+Tab转到上一个输入框。")},
        {ComboBox_YUE, QStringLiteral("在此选择会员出生月份。按Tab或Enter转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {ComboBox_RI, QStringLiteral("在此选择会员出生日。按Tab或Enter转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {CheckBox_NONG_LI, QStringLiteral("若会员生日是农历，请选中此复选框，若不是，请保持此复选框为空。按Tab或Enter转到下一个输入框，按Shift+Tab转到下一个输入框。")},
        {ComboBox_LEI_XING, QStringLiteral("在此选择添加会员类型(如金牌会员、银牌会员、铁牌会员等)。按Tab或Enter转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {Edit_ZHE_KOU_LV, QStringLiteral("在此输入对此会员销售时的默认折扣率，若不想对此会员应用折扣，请输入空或0。按Tab或Enter转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {Edit_JI_FEN_BI, QStringLiteral("在此输入会员消费积分比，即消费1元积几分，此积分比高于系统总积分比和单品积分比，如果为0则不启用。按Tab或Enter转到下一个输入框，Shfit+Tab转到上一个输入框。")},
        {Edit_JI_FEN, QStringLiteral("在此输入此会员的当前积分。按Tab或Enter转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {Edit_JIN_E, QStringLiteral("在此输入会员账户金额。按Tab或Enter转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {Edit_CI_SHU, QStringLiteral("在此输入会员可用服务次数。按Tab或Enter转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {Edit_DIAN_HUA, QStringLiteral("在此输入会员电话号码。按Tab或Enter转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {Edit_YOU_XIANG, QStringLiteral("在此输入会员电子邮箱。按Tab或Enter转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {Edit_DI_ZHI, QStringLiteral("在此输入会员地址。按Tab或Enter转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {Edit_BEI_ZHU, QStringLiteral("在此输入会员备注。按Tab或Enter转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {DateEdit_KAI_KA_RI_QI, QStringLiteral("在此输入选择会员卡开卡日期。按Tab或Enter转到下一个输入框。")},
        {RadioButton_Chu_Zhi_Ka, QStringLiteral("点击选中此按钮，进行会员储值卡充值交费。")},
        {RadioButton_Ji_Ci_Ka, QStringLiteral("点击选中此按钮，进行会员计次卡充值交费。")},
        {Edit_Zeng_Song_Jin_E, QStringLiteral("在此输入储值卡充值交费赠送金额。若没有赠送金额，请填写0.00。按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {Edit_Ke_Yong_Ci_Shu, QStringLiteral("在此输入本次充值可用服务次数。按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {Edit_Bei_Zhu1, QStringLiteral("在此输入计次卡充值备注信息。按Tab或Enter转到下一个输入框。")},
        {Edit_Bei_Zhu2, QStringLiteral("在此输入充值备注信息。按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。")},
    });
}

// --- the list ------------------------------------------------------------------------

QString Tform_members::List_Caption() const { return QStringLiteral("会员管理"); }

// Works in two passes: first it collects the fields of the open query that have a caption, in the
// query's own order, then it gives each a width and alignment by its place in that list. Fields
// without a caption are left out. With no open query the result is empty.
QList<GridColumnSetup> Tform_members::Grid_Columns() const
{
    const Qt::Alignment center = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Captions in the table's column order; widths and alignments go by the
    // position among the shown columns.
    static const QList<QPair<const char*, const char*>> captions = {
        {"ID", "序号"}, {"KA_HAO", "会员卡号"}, {"MI_MA", "密码"}, {"XING_MING", "会员姓名"}, {"XING_BIE", "性别"},
        {"SHENG_RI", "生日"}, {"LEI_XING", "级别"}, {"ZHE_KOU_LV", "折扣%"}, {"JI_FEN_BI", "积分比"},
        {"JI_FEN", "当前积分"}, {"JIN_E", "账户余额"}, {"CI_SHU", "可用次数"}, {"XIAO_FEI_CI_SHU", "消费次数"},
        {"XIAO_FEI_SHU_LIANG", "消费数量"}, {"XIAO_FEI_JIN_E", "消费金额"}, {"XIAO_FEI_RI_QI", "上次消费"},
        {"DIAN_HUA", "电话"}, {"YOU_XIANG", "邮箱"}, {"DI_ZHI", "地址"}, {"KAI_KA_RI_QI", "开卡日期"},
        {"BEI_ZHU", "备注"}, {"SHI_JIAN", "创建时间"}};
    QList<QString> shown;
    if (List_Query->Active()) {
        for (int i = 0; i < List_Query->FieldCount(); ++i) {
            // Upper case on this side only, since the caption table is written in capitals. A
            // driver that reports ka_hao still matches KA_HAO.
            const QString name = List_Query->Fields(i)->FieldName().toUpper();
            for (const auto& c : captions)
                if (name == QLatin1String(c.first)) shown << name;
        }
    }
    QList<GridColumnSetup> out;
    for (int pos = 0; pos < shown.size(); ++pos) {
        QString caption;
        for (const auto& c : captions)
            if (shown[pos] == QLatin1String(c.first)) caption = QString::fromUtf8(c.second);
        // Goes by position, so a column added to or dropped from the table shifts the widths and
        // alignments of all columns after it. Check the grid after any change to the caption
        // table.
        double width = pos == 0 ? 0.05 : pos == 1 ? 0.08 : pos == 2 ? 0.085 : pos == 3 ? 0.08 : pos == 4 ? 0.05
                     : pos <= 15 ? 0.06 : pos == 16 ? 0.08 : 0.10;
        // The third from the end and the last column override the width chosen above. With all 22
        // captioned fields shown, position 19 gets 0.20 and position 21 gets 0.15, while position
        // 20 keeps 0.10. With fewer than three columns the first test matches nothing.
        if (pos == shown.size() - 3) width = 0.20;
        if (pos == shown.size() - 1) width = 0.15;
        // Centres the first column and sets positions 8 to 15 to the right, in a full table the
        // run from JI_FEN_BI to XIAO_FEI_RI_QI. The others keep the default alignment.
        Qt::Alignment align = pos == 0 ? center : (pos >= 8 && pos <= 15) ? right : Qt::Alignment();
        out.append({shown[pos], caption, width, align, {}});
    }
    return out;
}

// Sets the display formats on the fields of the query just opened, quantities and money apart.
// FindField is tested for null, so a statement that lacks one of these columns still opens.
void Tform_members::List_After_Open()
{
    for (const char* f : {"ZHE_KOU_LV", "CI_SHU", "XIAO_FEI_CI_SHU", "XIAO_FEI_SHU_LIANG"})
        if (TField* field = List_Query->FindField(QString::fromLatin1(f))) field->SetDisplayFormat(Current_Quantity_Format());
    for (const char* f : {"JI_FEN", "JI_FEN_BI", "JIN_E", "XIAO_FEI_JIN_E"})
        if (TField* field = List_Query->FindField(QString::fromLatin1(f))) field->SetDisplayFormat(Current_Money_Format());
}

// Builds the two status texts: the number of members, and the figures of the current row.
void Tform_members::Status_Panels(QString& first, QString& second)
{
    auto text = [this](const char* f) { return List_Query->FieldByName(QString::fromLatin1(f))->AsString(); };
    auto money = [this](const char* f) { return Format_Money(List_Query->FieldByName(QString::fromLatin1(f))->AsCurrency()); };
    // Counted off the window's thread: until then the status line says the
    // count runs.
    const qint64 count = Status_Row_Count();
    // A negative count means that no total is known yet. If the helper reports a running count it
    // has filled both texts and nothing more is done. Otherwise the first panel keeps the text it
    // already shows, and the row's figures are still written. A known count of 250 gives "共 250
    // 项".
    if (count < 0 && Status_Counting_Panels(first, second)) return;
    first = count < 0 ? StatusBar1->PanelText(0) : QStringLiteral("共 ") + QString::number(count) + QStringLiteral(" 项  ");
    second = Status_Pairs({{QStringLiteral("卡号："), text("KA_HAO")},
                           {QStringLiteral("姓名："), text("XING_MING")},
                           {QStringLiteral("总次数："), money("XIAO_FEI_CI_SHU")},
                           {QStringLiteral("总数量："), money("XIAO_FEI_SHU_LIANG")},
                           {QStringLiteral("总金额："), money("XIAO_FEI_JIN_E")},
                           {QStringLiteral("总积分："), money("JI_FEN")},
                           {QStringLiteral("卡内余额："), money("JIN_E")},
                           {QStringLiteral("可用次数："), money("CI_SHU")},
                           {QStringLiteral("上次消费："), text("XIAO_FEI_RI_QI")},
                           {QStringLiteral("备注："), text("BEI_ZHU")}});
}

// Runs for the page that has come to the front and prepares it. Anything set here is set on each
// showing, so text that the operator should find again does not belong here.
void Tform_members::Page_Shown(QWidget* page)
{
    QString caption;
    if (page == TabSheet_HUI_YUAN_LIE_BIAO) {
        // Acts only while the edit mode entry is ticked, so a normal return to the list does not
        // touch the mode.
        if (MenuItem_Edit_Mode->isChecked()) Edit_Mode_Command(MenuItem_Edit_Mode);
    } else if (page == TabSheet_TIAN_JIA_HUI_YUAN) {
        // Saving and going on to a new member or a copy makes sense only while adding, so an edit
        // leaves just the plain save. The same test picks the window title.
        BitBtn_Save_New->setEnabled(Add_Mode());
        BitBtn_Copy_One->setEnabled(Add_Mode());
        setWindowTitle(Add_Mode() ? QStringLiteral("添加会员") : QStringLiteral("编辑会员"));
        // Only in add mode: in an edit the box holds the member's stored opening date, and today's
        // date would replace it at the next save.
        if (Add_Mode()) DateEdit_KAI_KA_RI_QI->setDate(QDate::currentDate());
        Focus_Control(QStringLiteral("Edit_KA_HAO"));
    } else if (page == TabSheet_CHONG_ZHI_JIAO_FEI) {
        setWindowTitle(QStringLiteral("会员充值"));
        // Exactly the group of the chosen card kind is usable, so an amount cannot be typed for
        // stored money and for counted uses at once.
        Enable_Children(GroupBox_CHU_ZHI_KA, RadioButton_Chu_Zhi_Ka->isChecked());
        Enable_Children(GroupBox_JI_CI_KA, RadioButton_Ji_Ci_Ka->isChecked());
        // Both groups start from zero each time, so the amounts of the last top-up cannot be
        // charged to the next member by mistake.
        for (QLineEdit* e : {Edit_Jiao_Fei_Jin_E, Edit_Zeng_Song_Jin_E, Edit_Jiao_Fei_Jin_E1, Edit_Ke_Yong_Ci_Shu})
            e->setText(Format_Money(Currency()));
        Focus_Control(QStringLiteral("Edit_Chong_Zhi_Ka_Hao"));
    } else if (page == TabSheet_JI_FEN_DUI_HUAN) {
        setWindowTitle(QStringLiteral("积分兑换"));
        DateEdit1->setDate(QDate::currentDate());
        PageControl2->setCurrentWidget(TabSheet1);
    } else if (page == TabSheet_HUI_YUAN_HUAN_KA) {
        setWindowTitle(QStringLiteral("会员换卡"));
    }
    // Whatever page is in front, the way back to the list stays open.
    SpeedButton_List->setEnabled(true);
    Q_UNUSED(caption);
}

// Does two things: on another page it only returns to the list, which keeps its present filter,
// and on the list itself it also reloads all members. The page must be tested before
// Show_List_Page, or the test would always hold and each return would drop the filter.
void Tform_members::SpeedButton_ListClick()
{
    if (On_List_Page()) SpeedButton_AllClick();
    Show_List_Page();
    Enable_Children(Panel_Top, true);
    Setup_Grid();
}

// Drops any filter but stays on the member that was current.
void Tform_members::SpeedButton_AllClick()
{
    QVariant id;
    // Read before Open_List, since reopening replaces the rows. With an empty list the id stays a
    // null QVariant and no row is asked for.
    if (List_Has_Rows()) id = List_Query->FieldByName(QStringLiteral("ID"))->AsInteger();
    Open_List(QString::fromLatin1(List_Statement), QStringLiteral("ID"), {}, id);
}

void Tform_members::SpeedButton_Birthday_RemindClick()
{
    // The text names this list to the reminder, so that it knows where its answer goes. Without a
    // main window the button does nothing.
    if (Main_Window_Link* m = Main_Window()) m->Open_Birthday_Remind_Form(QStringLiteral("ZQuery_HUI_YUAN_BIAO"));
}

void Tform_members::Show_Birthday_Members(const Birthday_Remind_Keys& keys)
{
    // Every member's birthday is tested: off the window's thread.
    Open_List(Birthday_Remind_Statement(), QStringLiteral("ID"), Birthday_Remind_Params(keys));
}

void Tform_members::MenuItem_DuplicatesClick()
{
    // Every card is counted: off the window's thread.
    Open_List(QStringLiteral("select * from HUI_YUAN_BIAO where KA_HAO in (select KA_HAO from HUI_YUAN_BIAO "
                             "group by KA_HAO having count(KA_HAO) > 1)"),
              QStringLiteral("ID"));
}

void Tform_members::MenuItem_LocateClick()
{
    Locate_Command(QStringLiteral("查找卡号"), QStringLiteral("请输入要查找的会员卡号："), QStringLiteral("KA_HAO"),
                   QStringLiteral("找不到此卡号。"));
}

void Tform_members::SpeedButton_PrintClick()
{
    Print_Command(
        QStringLiteral("customer.lrf"),
        [&] {
            // The first text of each pair names an object in customer.lrf and must match it
            // exactly. The bracketed parts, such as [Page#], are passed on as they stand, for the
            // report to fill in.
            return List_Print_Texts{
                {QStringLiteral("Memo_KA_HAO"), QStringLiteral("卡号")},
                {QStringLiteral("Memo_XING_MING"), QStringLiteral("姓名")},
                {QStringLiteral("Memo_XING_BIE"), QStringLiteral("性别")},
                {QStringLiteral("Memo_JI_BIE"), QStringLiteral("级别")},
                {QStringLiteral("Memo_CI_SHU"), QStringLiteral("消费次数")},
                {QStringLiteral("Memo_SHU_LIANG"), QStringLiteral("消费数量")},
                {QStringLiteral("Memo_JIN_E"), QStringLiteral("消费金额")},
                {QStringLiteral("Memo_JI_FEN"), QStringLiteral("消费积分")},
                {QStringLiteral("MemoTitle1"), QStringLiteral("会员资料表")},
                {QStringLiteral("MemoDateTime"), QStringLiteral("时间: [Date] [Time]")},
                {QStringLiteral("MemoPage"), QStringLiteral("第 [Page#] 页  共 [TOTALPAGES] 页")},
            };
        },
        QStringLiteral("找不到报表文件customer.lrf。"));
}

// Member card labels: as many labels of the current member as asked, each
// with the name and the card number.
void Tform_members::SpeedButton_Print_LabelClick()
{
    // With no open list there is no member to speak of, so it ends silently. An open but empty
    // list gets a message instead.
    if (!List_Query->Active()) return;
    if (List_Query->IsEmpty()) {
        Show_Message(QStringLiteral("请添加要打印的会员。"));
        return;
    }
    QString answer;
    if (!Input_Box(QStringLiteral("打印标签"), QStringLiteral("请输入要打印的会员标签数量："), answer)) return;
    bool isNumber = false;
    // The answer "3" gives three labels. Text that is no whole number, or one too large for an
    // int, sets isNumber to false and gives one label. 0 or a negative number does parse, and the
    // loop below then adds no row.
    int count = answer.trimmed().toInt(&isNumber);
    if (!isNumber) count = 1;
    // The report prints one label per row, so the copies are made as equal rows in a table held in
    // memory. Nothing is written to the database.
    TMemDataset labels;
    labels.FieldDefs.Add(QStringLiteral("XING_MING"), ftString, 20);
    labels.FieldDefs.Add(QStringLiteral("KA_HAO"), ftString, 40);
    labels.CreateTable();
    labels.Open();
    // Name and card are read once before the loop, so all labels carry the same member.
    const QString name = List_Query->FieldByName(QStringLiteral("XING_MING"))->AsString();
    const QString card = List_Query->FieldByName(QStringLiteral("KA_HAO"))->AsString();
    for (int i = 0; i < count; ++i) {
        labels.Append();
        labels.FieldByName(QStringLiteral("XING_MING"))->SetAsString(name);
        labels.FieldByName(QStringLiteral("KA_HAO"))->SetAsString(card);
        labels.Post();
    }
    TDataSource source;
    source.SetDataSet(&labels);
    ReportDataSetSource rows;
    rows.setDataSource(&source);
    if (!QFile::exists(Program_Path(QStringLiteral("reports/customer_label.lrf")))) {
        Show_Message(QStringLiteral("找不到报表文件customer_label.lrf。"));
        return;
    }
    if (!frReport1.load(QStringLiteral("customer_label.lrf"), QStringLiteral("找不到报表文件customer_label.lrf。"))) return;
    // The name must be the one used inside customer_label.lrf. The report keeps a reference to
    // rows, which is a local, as are the source and the table behind it, so the preview has to
    // finish before this method returns.
    frReport1.setDataSource(QStringLiteral("frDBDataSet_Customer_Label"), &rows);
    frReport1.preview(this);
    // The rows go with this command.
    frReport1.clearDataSources();
}

void Tform_members::MenuItem_Level_FilterClick()
{
    if (Main_Window_Link* m = Main_Window()) m->Open_Filter_Form(QStringLiteral("leixing"));
}

void Tform_members::reopenListOn(int id)
{
    // Unlike SpeedButton_AllClick this runs the list's present statement again, so a filtered list
    // stays filtered. An id of 0 stands for no particular row and is passed as a null QVariant.
    Open_List(List_Sql(), QStringLiteral("ID"), {}, id ? QVariant(id) : QVariant());
}

// --- activation and keys ----------------------------------------------------------------

void Tform_members::Read_Operator_Discount_Limit()
{
    // Read off the window's thread as the window is activated (another
    // window may have changed the employee's rate meanwhile).
    Read_Value_And_Fill<Currency>(
        this, [code = Session().Employee_Code](Connection& c) { return Operator_Discount_Limit(c, code); },
        [](const Currency& limit) { Change_Settings().Employee_Max_Discount = limit; });
}

void Tform_members::changeEvent(QEvent* event)
{
    TListWindow::changeEvent(event);
    // Qt sends this event when the window gains activation and also when it loses it;
    // isActiveWindow keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Exceptions must not leave a Qt event handler, so a failed read is swallowed and the old
        // values stay in use. If the first call throws, the combos are not refilled either; the
        // next activation tries both again.
        try {
            Read_Operator_Discount_Limit();
            for (QComboBox* combo : {ComboBox_XING_BIE, ComboBox_LEI_XING}) Refill_Pick_Combo(combo);
        } catch (const std::exception&) {
        }
    }
}

// Returns true when the key was used up. End presses the page's main button and Esc its cancel
// button, so they obey the same rules as a mouse click.
bool Tform_members::FormKeyDown(QKeyEvent* event)
{
    auto click = [](QPushButton* b) {
        // A hidden or disabled button is not pressed, so a key cannot start a command that the
        // page has blocked. The false goes straight back to the caller, and the base window's
        // handling of the key is not tried.
        if (!b || !b->isVisible() || !b->isEnabled()) return false;
        b->click();
        return true;
    };
    const int key = event->key();
    // End runs the page's command from any box; the other editing keys stay with a box that holds text.
    if (Text_Box_Keeps_Key(event)) return false;
    if (On_Page(TabSheet_CHONG_ZHI_JIAO_FEI)) {
        if (key == Qt::Key_End) return click(BitBtn_Charge);
        if (key == Qt::Key_Escape) return click(BitBtn_Cancel_Charge);
    } else if (On_Page(TabSheet_HUI_YUAN_HUAN_KA)) {
        if (key == Qt::Key_End) return click(BitBtn_Change_Card);
        if (key == Qt::Key_Escape) return click(BitBtn_Cancel_Change_Card);
    } else if (On_Page(TabSheet_JI_FEN_DUI_HUAN)) {
        if (key == Qt::Key_End) return click(BitBtn_Point_Change);
        if (key == Qt::Key_Escape) return click(BitBtn_Point_Change_Cancel);
    } else if (On_Page(TabSheet_TIAN_JIA_HUI_YUAN) && key == Qt::Key_Escape) {
        return click(BitBtn_Close1);
    }
    return TListWindow::FormKeyDown(event);
}
