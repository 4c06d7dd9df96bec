/*
 * Supplies the promo code specifics for the general code list window in the base class: its texts
 * and SQL, three number boxes, grid columns, status line and label row. The texts go to the base
 * constructor, and the overrides fill in the rest. Values travel from the current row of
 * List_Query into the boxes through Load_Number_Boxes, and leave them through Number_Values as
 * column and value pairs. Amount and rate exclude each other through their change handlers, which
 * also run when code sets a box, so the order of loading matters.
 */
#include "catalogue/unit_promo_codes.h"

#include "widgets/box_kinds.h"

#include "core/lookup_sql.h"
#include "core/unit_money.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

// Set by the constructor and cleared by the destructor, so it is null whenever no window has
// registered itself.
Tform_promo_codes* form_promo_codes = nullptr;

CORVANE_MODULE_WINDOW(Tform_promo_codes, form_promo_codes, Promo_Codes_Entries)

namespace {

// A free function returning by value, because the result is needed as an argument to the base
// constructor, before any member of the window exists.
Code_Window_Texts promoCodeTexts()
{
    Code_Window_Texts t;
    t.table = QStringLiteral("YOU_HUI_MA_BIAO");
    t.keyField = QStringLiteral("MING_CHENG");
    t.keyEdit = "Edit_MING_CHENG";
    t.groupBox = "GroupBox_promo_codes";
    t.groupCaption = QStringLiteral("优惠码：");
    t.keyLabel = QStringLiteral("*  优惠码名称：");
    t.listCaption = QStringLiteral("优惠码列表");
    t.addCaption = QStringLiteral("添加优惠码");
    t.editCaption = QStringLiteral("编辑优惠码");
    t.emptyKey = QStringLiteral("优惠码名称不能为空。");
    t.duplicateKey = QStringLiteral("优惠码已存在，请重新输入。");
    t.duplicateSql = Lookup_Sql::Promo_Code_Id_By_Name;
    t.locateCaption = QStringLiteral("查找优惠码");
    t.locatePrompt = QStringLiteral("请输入要查找的优惠码名称：");
    t.notFound = QStringLiteral("未找到此优惠码。");
    t.noLabels = QStringLiteral("请添加要打印的优惠码。");
    t.labelPrompt = QStringLiteral("请输入要打印的优惠码标签数量：");
    t.listTemplate = QStringLiteral("promo_code.lrf");
    t.labelTemplate = QStringLiteral("promo_code_label.lrf");
    t.labelDataSet = QStringLiteral("frDBDataSet_Promo_Code_Label");
    // These three names line up by position with the three values Label_Row returns: heading, bare
    // code, offer text. Change both together.
    t.labelFields = {QStringLiteral("BIAO_TI"), QStringLiteral("MING_CHENG"), QStringLiteral("YOU_HUI")};
    t.exportFrom = 1;
    t.listTexts = {{QStringLiteral("Memo_MING_CHENG"), QStringLiteral("名称")},
                   {QStringLiteral("Memo_TIAO_JIAN"), QStringLiteral("条件")},
                   {QStringLiteral("Memo_JIN_E"), QStringLiteral("金额")},
                   {QStringLiteral("Memo_ZHE_KOU_LV"), QStringLiteral("折扣率")},
                   {QStringLiteral("Memo_BEI_ZHU"), QStringLiteral("备注")},
                   {QStringLiteral("Memo_SHI_JIAN"), QStringLiteral("时间")},
                   {QStringLiteral("MemoTitle"), QStringLiteral("优惠码表")}};
    t.listMoneyValues = {QStringLiteral("Memo_TIAO_JIAN_VALUE"), QStringLiteral("Memo_JIN_E_VALUE"),
                         QStringLiteral("Memo_ZHE_KOU_LV_VALUE")};
    // The entries are keyed by widget name, so the names of the condition, amount and rate boxes
    // must stay equal to those given in Build_Number_Boxes. The shortcuts mentioned here are only
    // text; changing one here does not rebind a key.
    t.hints = {
        {"SpeedButton_Add", QStringLiteral("点击此按钮，添加新优惠码。快捷键：Alt+A。")},
        {"SpeedButton_Edit", QStringLiteral("点击此按钮，编辑当前选择的优惠码资料。快捷键：Alt+E。")},
        {"SpeedButton_Delete", QStringLiteral("点击此按钮，删除当前选择的优惠码资料。快捷键：Alt+D。")},
        {"SpeedButton_Export", QStringLiteral("点击此按钮，导出当前优惠码资料列表。快捷键：Alt+T。")},
        {"SpeedButton_Print", QStringLiteral("点击此按钮，打印当前优惠码资料列表。快捷键：Alt+R。")},
        {"SpeedButton_List", QStringLiteral("点击此按钮，显示优惠码列表。快捷键：Alt+L。")},
        {"SpeedButton_Search", QStringLiteral("点击此按钮，在所有优惠码资料中查询搜索优惠码资料。快捷键：Alt+S。")},
        {"SpeedButton_All", QStringLiteral("点击此按钮，显示全部优惠码资料。快捷键：Alt+X。")},
        {"SpeedButton_Sort", QStringLiteral("点击此按钮，对当前优惠码资料列表进行排序。快捷键：Alt+O。")},
        {"SpeedButton_Print_Label", QStringLiteral("点击此按钮，打印当前选择的优惠码条码标签，以方便在销售时扫描使用。快捷键：Alt+I。")},
        {"SpeedButton_Locate", QStringLiteral("点击此按钮，在当前优惠码列表中根据优惠码名称查找定位优惠码。快捷键：Alt+C。")},
        {"BitBtn_Save", QStringLiteral("点击此按钮，保存当前优惠码信息，并返回优惠码列表。快捷键：End。")},
        {"BitBtn_Save_New", QStringLiteral("点击此按钮，保存当前优惠码信息，并新增下一个优惠码。快捷键：Insert。")},
        {"BitBtn_Cancel", QStringLiteral("点击此按钮，取消保存当前优惠码信息，并返回优惠码列表。快捷键：Esc。")},
        {"Edit_MING_CHENG", QStringLiteral("在此处输入或扫描优惠码名称。按Tab或Enter键转到下一个输入框。")},
        {"Edit_TIAO_JIAN", QStringLiteral("在此输入优惠条件，如果要满100元进行优惠，就输入100。如果不管购买多少都进行优惠，就输入0。按Tab或Enter转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {"Edit_JIN_E", QStringLiteral("在此输入优惠金额。输入后，优惠折扣将自动设为0，不再起作用。按Tab或Enter转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {"Edit_ZHE_KOU_LV", QStringLiteral("在此输入优惠折扣。输入后，优惠金额将自动设为0，不再起作用。按Shift+Tab转到上一个输入框。")},
        {"Edit_BEI_ZHU", QStringLiteral("在此输入优惠码备注信息。按Shift+Tab转到上一个输入框。")},
    };
    return t;
}

// Asks for the money format on each call, so a changed setting shows up the next time a value is
// formatted.
QString money(Currency v) { return Format_Money(Current_Money_Format(), v); }

} // namespace

Tform_promo_codes::Tform_promo_codes() : TCode_List_Window(QStringLiteral("form_promo_codes"), promoCodeTexts())
{
    form_promo_codes = this;
    DBGrid_YOU_HUI_MA_BIAO = List_Grid;
    ZQuery_YOU_HUI_MA_BIAO = List_Query;
    Datasource_YOU_HUI_MA_BIAO = List_Source;
    // Called from this constructor body because virtual calls reach this class's overrides only
    // after the base part is built. The group box and key edit pointers are copied after it, the
    // list pointers before it.
    Finish_Window();
    GroupBox_promo_codes = Group_Box;
    Edit_MING_CHENG = Key_Edit;
}

Tform_promo_codes::~Tform_promo_codes()
{
    // A window created later takes over the global pointer, and destroying the older one must not
    // clear it.
    if (form_promo_codes == this) form_promo_codes = nullptr;
}

void Tform_promo_codes::Show_List() { Show_List_In_Add_Mode(); }

void Tform_promo_codes::Show_Add() { Show_Add_Page(); }

// Takes up three consecutive grid rows: with firstRow 2 the boxes sit in rows 2, 3 and 4.
void Tform_promo_codes::Build_Number_Boxes(QGridLayout* grid, int firstRow)
{
    Edit_TIAO_JIAN = Amount_Box("Edit_TIAO_JIAN", QStringLiteral("优惠条件>=："), grid, firstRow);
    Edit_JIN_E = Amount_Box("Edit_JIN_E", QStringLiteral("优惠金额："), grid, firstRow + 1);
    Edit_ZHE_KOU_LV = Number_Box("Edit_ZHE_KOU_LV", QStringLiteral("折扣率%："), grid, firstRow + 2, Value_Kind::Rate);
    Set_Box_Refusal_Name(Edit_TIAO_JIAN, QStringLiteral("优惠条件"));
    Set_Box_Refusal_Name(Edit_JIN_E, QStringLiteral("优惠金额"));
    for (QLineEdit* box : {Edit_TIAO_JIAN, Edit_JIN_E, Edit_ZHE_KOU_LV}) box->installEventFilter(this);
    // textChanged, unlike textEdited, also fires on setText, so loading and resetting pass through
    // the exclusion too. Both connections come after all boxes exist, since each handler writes to
    // the other's box.
    connect(Edit_JIN_E, &QLineEdit::textChanged, this, [this] { Edit_JIN_EChange(); });
    connect(Edit_ZHE_KOU_LV, &QLineEdit::textChanged, this, [this] { Edit_ZHE_KOU_LVChange(); });
}

void Tform_promo_codes::Edit_JIN_EChange()
{
    // The zero test ends the mutual calls. With rate 15 shown, typing amount 5 sets the rate to
    // zero; the rate handler then runs, sees zero and leaves the 5 alone. Without the test, the
    // two boxes would wipe each other.
    if (!Text_To_Currency(Edit_JIN_E->text()).isZero()) Edit_ZHE_KOU_LV->setText(money(Currency()));
}

void Tform_promo_codes::Edit_ZHE_KOU_LVChange()
{
    if (!Text_To_Currency(Edit_ZHE_KOU_LV->text()).isZero()) Edit_JIN_E->setText(money(Currency()));
}

bool Tform_promo_codes::eventFilter(QObject* watched, QEvent* event)
{
    // Tidies the number when the cursor leaves a box, then still hands the event to the base
    // class, so focus handling goes on as usual. Condition and amount use the money format, the
    // rate the quantity format.
    if (event->type() == QEvent::FocusOut) {
        if (watched == Edit_TIAO_JIAN || watched == Edit_JIN_E) Format_Box(static_cast<QLineEdit*>(watched), Current_Money_Format());
        else if (watched == Edit_ZHE_KOU_LV) Format_Box(Edit_ZHE_KOU_LV, Current_Quantity_Format());
    }
    return TCode_List_Window::eventFilter(watched, event);
}

void Tform_promo_codes::Reset_Number_Boxes(bool newCode)
{
    // Writing zeros does not set off the exclusion, because both change handlers ignore a zero
    // value.
    Edit_TIAO_JIAN->setText(money(Currency()));
    Edit_JIN_E->setText(money(Currency()));
    // A new code shows the rate as a quantity, as leaving the box does.
    Edit_ZHE_KOU_LV->setText(newCode ? Format_Money(Current_Quantity_Format(), Currency()) : money(Currency()));
}

void Tform_promo_codes::Load_Number_Boxes()
{
    // In this order: a stored amount first zeroes the rate box, then a
    // stored rate zeroes the amount box.
    Edit_TIAO_JIAN->setText(money(List_Query->FieldByName(QStringLiteral("TIAO_JIAN"))->AsCurrency()));
    // For a row with amount 20 and rate 0, this line also clears a rate left over from the
    // previous row, and the next line leaves the 20 standing. If a row held both 20 and 15, the
    // rate would win and the amount box would show zero.
    Edit_JIN_E->setText(money(List_Query->FieldByName(QStringLiteral("JIN_E"))->AsCurrency()));
    Edit_ZHE_KOU_LV->setText(money(List_Query->FieldByName(QStringLiteral("ZHE_KOU_LV"))->AsCurrency()));
}

QList<QPair<QString, QVariant>> Tform_promo_codes::Number_Values() const
{
    // An emptied box leaves its column alone.
    QList<QPair<QString, QVariant>> values;
    const QList<QPair<const char*, QLineEdit*>> boxes = {
        {"TIAO_JIAN", Edit_TIAO_JIAN}, {"JIN_E", Edit_JIN_E}, {"ZHE_KOU_LV", Edit_ZHE_KOU_LV}};
    // A box with only spaces counts as emptied, while a typed 0 is kept. That matters for the
    // exclusion: after switching from rate 15 to amount 20, the pair for ZHE_KOU_LV carries 0 and
    // so replaces the old rate.
    for (const auto& [column, box] : boxes)
        if (!box->text().trimmed().isEmpty())
            values.append({QString::fromLatin1(column), QVariant::fromValue(Text_To_Currency(box->text()))});
    return values;
}

// Reads the current row of List_Query, not the edit boxes, so unsaved typing does not reach the
// label.
QVariantList Tform_promo_codes::Label_Row() const
{
    const QString code = List_Query->FieldByName(QStringLiteral("MING_CHENG"))->AsString();
    const TField* condition = List_Query->FieldByName(QStringLiteral("TIAO_JIAN"));
    const TField* amount = List_Query->FieldByName(QStringLiteral("JIN_E"));
    const TField* rate = List_Query->FieldByName(QStringLiteral("ZHE_KOU_LV"));
    // The values as plain text: 100 gives 100, 12.5 gives 12.5.
    const QString conditionText = condition->AsCurrency().toPlainString();
    QString offer;
    // Condition 100 with amount 20 gives ">=100 -20"; with rate 15 it gives ">=100 *15%". The rate
    // test comes second and overwrites, matching the precedence in Load_Number_Boxes. When neither
    // is above zero the offer stays empty.
    if (amount->AsCurrency() > Currency())
        offer = QStringLiteral(">=") + conditionText + QStringLiteral(" -") + amount->AsCurrency().toPlainString();
    if (rate->AsCurrency() > Currency())
        offer = QStringLiteral(">=") + conditionText + QStringLiteral(" *") + rate->AsCurrency().toPlainString() + QStringLiteral("%");
    return {QStringLiteral("优惠码：") + code, code, offer};
}

QList<GridColumnSetup> Tform_promo_codes::Grid_Columns() const
{
    const Qt::Alignment center = Qt::AlignCenter;
    // Read once per call, so the returned columns keep this format until Grid_Columns is called
    // again.
    const QString m = Current_Money_Format();
    return {{QStringLiteral("ID"), QStringLiteral("序号"), 0.05, center, {}},
            {QStringLiteral("MING_CHENG"), QStringLiteral("优惠码名称"), 0.3666, {}, {}},
            {QStringLiteral("TIAO_JIAN"), QStringLiteral("条件>="), 0.15, center, m},
            {QStringLiteral("JIN_E"), QStringLiteral("优惠金额"), 0.15, center, m},
            {QStringLiteral("ZHE_KOU_LV"), QStringLiteral("优惠折扣率%"), 0.15, center, m},
            {QStringLiteral("SHI_JIAN"), QStringLiteral("创建时间"), 0.1, {}, {}}};
}

void Tform_promo_codes::Status_Panels(QString& first, QString& second)
{
    auto field = [this](const char* f) { return List_Query->FieldByName(QLatin1String(f)); };
    first = QStringLiteral("共计：") + QString::number(List_Query->RecordCount()) + QStringLiteral(" 项  ");
    // These values come from the current row, while the count above covers the whole query. The
    // rate is stored as a percentage already: 15 is shown as 15 with a percent sign added, without
    // scaling.
    second = Status_Pairs({{QStringLiteral("优惠码名称："), field("MING_CHENG")->AsString()},
                           {QStringLiteral("优惠条件："), money(field("TIAO_JIAN")->AsCurrency())},
                           {QStringLiteral("优惠金额："), money(field("JIN_E")->AsCurrency())},
                           {QStringLiteral("优惠折扣："), money(field("ZHE_KOU_LV")->AsCurrency()) + QStringLiteral("%")},
                           {QStringLiteral("创建时间："), field("SHI_JIAN")->AsString()}});
}
