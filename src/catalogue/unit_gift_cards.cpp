/*
 * Fits the general code list window TCode_List_Window to the gift cards in LI_PIN_KA_BIAO. The
 * base class gets its captions, table and template names from giftCardTexts, and the rest through
 * the methods below. What is particular to gift cards is the amount JIN_E: its box is built,
 * reset, loaded, formatted and read back here, and it also appears in the label, the grid columns
 * and the status bar. The constructor has to follow a fixed order around Finish_Window.
 */
#include "catalogue/unit_gift_cards.h"

#include "core/lookup_sql.h"
#include "core/unit_money.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

Tform_gift_cards* form_gift_cards = nullptr;

CORVANE_MODULE_WINDOW(Tform_gift_cards, form_gift_cards, Gift_Cards_Entries)

namespace {

// A free function because its result is an argument to the base class constructor, at a time when
// no member of the window can be used yet.
Code_Window_Texts giftCardTexts()
{
    Code_Window_Texts t;
    t.table = QStringLiteral("LI_PIN_KA_BIAO");
    t.keyField = QStringLiteral("KA_HAO");
    // This name is repeated as a key in the hints below; the two have to stay the same for the
    // hint to belong to the card number box.
    t.keyEdit = "Edit_KA_HAO";
    t.groupBox = "GroupBox_gift_cards";
    t.groupCaption = QStringLiteral("礼品卡：");
    t.keyLabel = QStringLiteral("*  卡号：");
    t.listCaption = QStringLiteral("礼品卡列表");
    t.addCaption = QStringLiteral("添加礼品卡");
    t.editCaption = QStringLiteral("编辑礼品卡");
    t.emptyKey = QStringLiteral("礼品卡卡号不能为空。");
    t.duplicateKey = QStringLiteral("礼品卡已存在，请重新输入。");
    t.duplicateSql = Lookup_Sql::Gift_Card_Id_By_Number;
    t.locateCaption = QStringLiteral("查找卡号");
    t.locatePrompt = QStringLiteral("请输入要查找的礼品卡号：");
    t.notFound = QStringLiteral("未找到此卡号。");
    t.noLabels = QStringLiteral("请添加要打印的礼品卡。");
    t.labelPrompt = QStringLiteral("请输入要打印的礼品卡标签数量：");
    t.listTemplate = QStringLiteral("gift_card.lrf");
    t.labelTemplate = QStringLiteral("Gift_Card_Label.lrf");
    t.labelDataSet = QStringLiteral("frDBDataSet_Gift_Card_Label");
    // The order is a contract with Label_Row, which returns its three values by position: heading,
    // card number, amount text.
    t.labelFields = {QStringLiteral("BIAO_TI"), QStringLiteral("MING_CHENG"), QStringLiteral("MIAN_ZHI")};
    t.exportFrom = 0;
    t.listTexts = {{QStringLiteral("Memo_KA_HAO"), QStringLiteral("卡号")},
                   {QStringLiteral("Memo_JIN_E"), QStringLiteral("金额")},
                   {QStringLiteral("Memo_BEI_ZHU"), QStringLiteral("备注")},
                   {QStringLiteral("Memo_SHI_JIAN"), QStringLiteral("时间")},
                   {QStringLiteral("MemoTitle"), QStringLiteral("礼品卡资料表")}};
    t.listMoneyValues = {QStringLiteral("Memo_JIN_E_VALUE")};
    // Each hint is tied to a component by its object name. Renaming a button or box, such as
    // Edit_JIN_E in Build_Number_Boxes, means changing its key here as well.
    t.hints = {
        {"SpeedButton_Add", QStringLiteral("点击此按钮，添加新礼品卡信息。快捷键：Alt+A。")},
        {"SpeedButton_Edit", QStringLiteral("点击此按钮，编辑当前选择的礼品卡资料。快捷键：Alt+E。")},
        {"SpeedButton_Delete", QStringLiteral("点击此按钮，删除当前选择的礼品卡资料。快捷键：Alt+D。")},
        {"SpeedButton_Export", QStringLiteral("点击此按钮，导出当前礼品卡资料列表。快捷键：Alt+T。")},
        {"SpeedButton_Print", QStringLiteral("点击此按钮，打印当前礼品卡资料列表。快捷键：Alt+R。")},
        {"SpeedButton_List", QStringLiteral("点击此按钮，显示礼品卡列表。快捷键：Alt+L。")},
        {"SpeedButton_Search", QStringLiteral("点击此按钮，在所有礼品卡资料中查询搜索礼品卡资料。快捷键：Alt+S。")},
        {"SpeedButton_All", QStringLiteral("点击此按钮，显示所有礼品卡资料。快捷键：Alt+X。")},
        {"SpeedButton_Sort", QStringLiteral("点击此按钮，对当前礼品卡资料列表进行排序。快捷键：Alt+O。")},
        {"SpeedButton_Print_Label", QStringLiteral("点击此按钮，打印当前礼品卡标签，可在销售时用扫描枪扫描使用。快捷键：Alt+I。")},
        {"SpeedButton_Locate", QStringLiteral("点击此按钮了，在当前礼品卡列表中以礼品卡号查找定位指定礼品卡。快捷键：Alt+C。")},
        {"BitBtn_Save", QStringLiteral("点此按钮，保存当前礼品卡信息，并返回礼品卡列表。快捷键：End。")},
        {"BitBtn_Save_New", QStringLiteral("点此按钮，保存当前礼品卡信息，并新增下一个礼品卡。快捷键：Insert。")},
        {"BitBtn_Cancel", QStringLiteral("点击此按钮，取消保存当前礼品卡信息，返回礼品卡列表。快捷键：Esc。")},
        {"Edit_KA_HAO", QStringLiteral("在此输入或扫描礼品卡卡号。按Tab或Enter转到下一个输入框。")},
        {"Edit_JIN_E", QStringLiteral("在此输入礼品卡卡内可用金额。按Tab或Enter转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {"Edit_BEI_ZHU", QStringLiteral("在此输入礼品卡备注。按Shift+Tab转到上一个输入框。")},
    };
    return t;
}

} // namespace

Tform_gift_cards::Tform_gift_cards() : TCode_List_Window(QStringLiteral("form_gift_cards"), giftCardTexts())
{
    form_gift_cards = this;
    // These members are second names for objects the base class already holds, not new objects.
    DBGrid_LI_PIN_KA_BIAO = List_Grid;
    ZQuery_LI_PIN_KA_BIAO = List_Query;
    Datasource_LI_PIN_KA_BIAO = List_Source;
    // Called from this constructor and not from the base one: while a base constructor runs,
    // virtual calls do not reach the overrides of this class. The group box and the key box are
    // picked up only after this call, the list parts before it.
    Finish_Window();
    GroupBox_gift_cards = Group_Box;
    Edit_KA_HAO = Key_Edit;
}

Tform_gift_cards::~Tform_gift_cards()
{
    // Another instance that has taken over the global pointer in the meantime keeps it.
    if (form_gift_cards == this) form_gift_cards = nullptr;
}

void Tform_gift_cards::Show_List() { Show_List_In_Add_Mode(); }

void Tform_gift_cards::Show_Add() { Show_Add_Page(); }

void Tform_gift_cards::Build_Number_Boxes(QGridLayout* grid, int firstRow)
{
    Edit_JIN_E = Amount_Box("Edit_JIN_E", QStringLiteral("金额："), grid, firstRow);
    // The caption label is fetched back from the grid to be given its own name. This relies on
    // Amount_Box having placed a QLabel in column 0 of firstRow.
    Label2 = qobject_cast<QLabel*>(grid->itemAtPosition(firstRow, 0)->widget());
    Label2->setObjectName(QStringLiteral("Label2"));
    // Needed for the reformatting in eventFilter, which reacts to this box only.
    Edit_JIN_E->installEventFilter(this);
}

bool Tform_gift_cards::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the amount box shows the amount in the money format.
    if (watched == Edit_JIN_E && event->type() == QEvent::FocusOut) Format_Box(Edit_JIN_E, Current_Money_Format());
    // Passed on in every case: the base class gets the events of the objects it watches, and the
    // amount box still loses its focus normally.
    return TCode_List_Window::eventFilter(watched, event);
}

// The amount goes back to a formatted zero whatever the argument says.
void Tform_gift_cards::Reset_Number_Boxes(bool) { Edit_JIN_E->setText(Format_Money(Current_Money_Format(), Currency())); }

void Tform_gift_cards::Load_Number_Boxes()
{
    // Reads the list's current row, so the list must already stand on the card to be edited.
    Edit_JIN_E->setText(Format_Money(Current_Money_Format(), List_Query->FieldByName(QStringLiteral("JIN_E"))->AsCurrency()));
}

QList<QPair<QString, QVariant>> Tform_gift_cards::Number_Values() const
{
    // Pairs a field name with its value. The amount is parsed from the box's text, the reverse of
    // the formatting done when the box was loaded, and is handed over as a Currency, not as text.
    return {{QStringLiteral("JIN_E"), QVariant::fromValue(Text_To_Currency(Edit_JIN_E->text()))}};
}

QVariantList Tform_gift_cards::Label_Row() const
{
    const QString card = List_Query->FieldByName(QStringLiteral("KA_HAO"))->AsString();
    const Currency amount = List_Query->FieldByName(QStringLiteral("JIN_E"))->AsCurrency();
    // Without a positive amount the third value is empty, so the label carries no price text: an
    // amount of 50 gives the currency sign followed by the formatted 50, an amount of 0 gives
    // nothing.
    return {QStringLiteral("礼品卡：") + card, card,
            amount > Currency() ? QStringLiteral("￥：") + Format_Money(Current_Money_Format(), amount) : QString()};
}

QList<GridColumnSetup> Tform_gift_cards::Grid_Columns() const
{
    const Qt::Alignment center = Qt::AlignCenter;
    // Only the amount column carries a display format, the same money format as the edit box, so a
    // card reads alike in both places. The remark is not among the columns.
    return {{QStringLiteral("ID"), QStringLiteral("序号"), 0.05, center, {}},
            {QStringLiteral("KA_HAO"), QStringLiteral("礼品卡号"), 0.455, {}, {}},
            {QStringLiteral("JIN_E"), QStringLiteral("金额"), 0.36, center, Current_Money_Format()},
            {QStringLiteral("SHI_JIAN"), QStringLiteral("创建时间"), 0.1, {}, {}}};
}

void Tform_gift_cards::Status_Panels(QString& first, QString& second)
{
    // The first text counts the rows of the current list, while the second describes the row the
    // list stands on, so it has to be built anew when that row changes.
    first = QStringLiteral("共计：") + QString::number(List_Query->RecordCount()) + QStringLiteral(" 项  ");
    second = Status_Pairs(
        {{QStringLiteral("礼品卡号："), List_Query->FieldByName(QStringLiteral("KA_HAO"))->AsString()},
         {QStringLiteral("金额："), Format_Money(Current_Money_Format(), List_Query->FieldByName(QStringLiteral("JIN_E"))->AsCurrency())},
         {QStringLiteral("创建时间："), List_Query->FieldByName(QStringLiteral("SHI_JIAN"))->AsString()}});
}
