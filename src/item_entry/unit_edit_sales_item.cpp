/*
 * Lets an employee change quantity, price, amount, discount or salesman of one dataset line in a
 * modal window. Open_Line_Editor checks the right and the dataset, fills the boxes and runs the
 * window; FormShow then loads the values that the box calculations start from. Leaving a box goes
 * through Leave_Open_Box to Box_Left, which checks bounds and rewrites the boxes that follow from
 * it. Three members tie the steps together: m_openBox is the box whose exit step is still due,
 * m_refocus a box about to get the focus back after a refusal, and Line_Editor_Values_Accepted
 * whether Commit may run.
 */
#include "item_entry/unit_edit_sales_item.h"

#include "core/dataset.h"
#include "core/dialogs.h"
#include "widgets/box_kinds.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "widgets/lookups.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "widgets/text_limits.h"
#include "core/unit_money.h"
#include "core/rights_table.h"
#include "sale_model/sale_rules.h"
#include "window_base/employee_rights.h"
#include "window_base/key_preview.h"
#include "window_base/main_window_link.h"
#include "window_base/module_form.h"
#include "widgets/widget_factory.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>

Tform_edit_sales_item* form_edit_sales_item = nullptr;

namespace {

const QString Line_Editor_Component = QStringLiteral("form_edit_sales_item");
const QString Colors_Ini = QStringLiteral("Privates\\colors.ini");

constexpr std::array<Line_Box, 5> All_Boxes{Line_Box::Quantity, Line_Box::Price, Line_Box::Amount,
                                            Line_Box::Discount_Rate, Line_Box::Discount};

// The enumerator's number is the index into Line_Editor_Filled_Texts, so filling and committing
// must both go through this function.
int Box_Index(Line_Box b) { return int(b); }

QString Format_Box(Currency v, Box_Format f)
{
    return Format_Money(f == Box_Format::Quantity ? Settings().Quantity_Format : Settings().Money_Format, v);
}

// A box value through the money format and back (the loaded values).
Currency Shown(Currency v) { return Text_To_Currency(Format_Money(Settings().Money_Format, v)); }

// Tells whether a row change is still pending; Commit uses it to decide if a failed Post has to be
// cancelled.
bool Editing(const TDataSet* ds) { return ds->State() == dsEdit || ds->State() == dsInsert; }

// A static inside the function is built on the first call, so the link can be set from anywhere
// without depending on the order in which files initialise their globals.
Line_Editor_Sale_Link& saleLink()
{
    static Line_Editor_Sale_Link link;
    return link;
}

} // namespace

// Replaces the whole link. Callbacks may be left empty: FormShow and Commit test each one before
// calling it, and without commitSaleLine the editor writes the row itself.
void Set_Line_Editor_Sale_Link(Line_Editor_Sale_Link link) { saleLink() = std::move(link); }

// Amount shares the price right and both discount modes share one, matching the boxes that the
// constructor turns to show-only. The salesman mode needs no right and gives nullopt.
std::optional<Right_Name> Line_Editor_Right(Line_Editor_Mode mode)
{
    switch (mode) {
    case Line_Editor_Mode::Quantity: return Right_Name("Q_XIU_GAI_SHU_LIANG");
    case Line_Editor_Mode::Price:
    case Line_Editor_Mode::Amount: return Right_Name("Q_XIU_GAI_JIA_GE");
    case Line_Editor_Mode::Discount_Rate:
    case Line_Editor_Mode::Discount: return Right_Name("Q_XIU_GAI_ZHE_KOU");
    case Line_Editor_Mode::Salesman: break;
    }
    return std::nullopt;
}

// Runs the editor on the current row of request.lines and returns after it has closed. False means
// that it was not opened: the right is lacking, the dataset is absent, closed or empty, or an
// editor is already there.
bool Open_Line_Editor(const Line_Editor_Request& request)
{
    if (const std::optional<Right_Name> right = Line_Editor_Right(request.mode);
        request.checkRight && right && !Check_Employee_Right(*right))
        return false;
    TDataSet* ds = request.lines;
    if (!ds || !ds->Active() || ds->IsEmpty()) return false;
    // One editor at a time: the window registers under this component name through its
    // constructor, so a second command finds the first and stops here.
    if (Find_Component(Line_Editor_Component)) return false;
    const auto target = Line_Editor_Target_For(request.callerKey);

    QPointer<Tform_edit_sales_item> f = new Tform_edit_sales_item;
    if (!request.caption.isEmpty()) f->setWindowTitle(request.caption);
    // The dataset is referred to, not copied. It has to outlive the window and stay on the same
    // row, because FormShow and Commit read whatever row is current.
    f->Line_Editor_Lines = ds;
    auto field = [ds](const char* name) { return ds->FieldByName(QLatin1String(name))->AsCurrency(); };
    if (target && target->purchaseOrder) {
        f->Edit_Quantity->setText(Format_Money(Settings().Money_Format, field("SHU_LIANG")));
        f->Edit_Price->setText(Format_Money(Settings().Money_Format, field("JIN_JIA")));
        f->Edit_Amount->setText(Format_Money(Settings().Money_Format, field("JIN_E")));
        // A purchase line takes no discount from the dataset, so both discount boxes start from a
        // zero amount.
        f->Edit_Discount_Rate->setText(Format_Money(Settings().Money_Format, Currency()));
        f->Edit_Discount->setText(Format_Money(Settings().Money_Format, Currency()));
    } else {
        f->Edit_Quantity->setText(Format_Money(Settings().Money_Format, field("SHU_LIANG")));
        f->Edit_Price->setText(Format_Money(Settings().Money_Format, field("SHOU_JIA")));
        f->Edit_Amount->setText(Format_Money(Settings().Money_Format, field("SHI_SHOU_JIN_E")));
        f->Edit_Discount->setText(Format_Money(Settings().Money_Format, field("ZHE_KOU_JIN_E")));
        // The rate can be shown in the quantity format when the caller asks for it. Commit
        // rewrites this box in the money format, which is why it compares with the filled text
        // first.
        f->Edit_Discount_Rate->setText(
            Format_Money(request.rateInQuantityFormat ? Settings().Quantity_Format : Settings().Money_Format, field("ZHE_KOU_LV")));
    }
    // Taken from the boxes after filling, so these are the exact strings shown. Commit treats a
    // box with an identical text as untouched and uses the field's own value for it.
    for (Line_Box b : All_Boxes) f->Line_Editor_Filled_Texts[Box_Index(b)] = f->Box(b)->text();
    f->Line_Editor_Mode_Flags = {};
    // Exactly one flag is set, at the number of the mode. FormShow reads the same array by
    // Line_Box number, so the two enumerations must number the five boxes alike.
    f->Line_Editor_Mode_Flags[std::size_t(request.mode)] = true;
    f->Line_Editor_Caller_Key = request.callerKey;
    if (target && target->purchaseOrder) {
        f->ComboBox_Salesman->hide();
        f->Label8->hide();
        if (request.mode == Line_Editor_Mode::Price) {
            f->Edit_Discount_Rate->setEnabled(false);
            f->Edit_Discount->setEnabled(false);
        }
    } else {
        f->ComboBox_Salesman->clear();
        f->ComboBox_Salesman->addItems(request.salesmen);
        // Set after the list is filled and as edit text, so a salesman on the line who is missing
        // from request.salesmen still shows.
        f->ComboBox_Salesman->setEditText(ds->FieldByName(QStringLiteral("XIAO_SHOU_YUAN"))->AsString());
    }
    // The window may delete itself on closing (WA_DeleteOnClose). The QPointer then turns null,
    // and the clean-up below is skipped instead of deleting twice.
    f->exec();
    // Gone at once: the next command may open a new one straight away.
    if (f) {
        f->setProperty("corvane_closed", true);
        delete f.data();
    }
    // True says that the editor was shown; it does not tell whether the line was changed or the
    // window cancelled.
    return true;
}

// ============================================================================
// Creation
// ============================================================================

Tform_edit_sales_item::Tform_edit_sales_item(QWidget* parent) : TDialogForm(Line_Editor_Component, parent)
{
    // Other code can reach the open editor through this global; the destructor clears it again.
    form_edit_sales_item = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("商品编辑 [ 按上下方向键可转移编辑框，修改后，按回车键确认 ]"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(515, 294);

    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    root->addLayout(grid);
    QFont boxFont = font();
    boxFont.setBold(true);
    boxFont.setPixelSize(14);
    // Creates one value box with the shared look. The event filter installed here is what brings
    // focus, mouse and key events of the box to eventFilter, so a box made without it would have
    // no enter or exit step by focus.
    auto edit = [&](QLineEdit*& e, const char* name, Value_Kind kind) {
        e = Make<QLineEdit>(this, name, kind);
        e->setFont(boxFont);
        e->setAlignment(Qt::AlignCenter);
        e->installEventFilter(this);
    };
    Label1 = Make<QLabel>(this, "Label1", QStringLiteral("数量(&Q)"));
    edit(Edit_Quantity, "Edit_Quantity", Value_Kind::Quantity);
    Label4 = Make<QLabel>(this, "Label4", QStringLiteral("X"));
    Label2 = Make<QLabel>(this, "Label2", QStringLiteral("售价(&P)"));
    edit(Edit_Price, "Edit_Price", Value_Kind::Price);
    Label5 = Make<QLabel>(this, "Label5", QStringLiteral("="));
    Label3 = Make<QLabel>(this, "Label3", QStringLiteral("金额(&A)"));
    edit(Edit_Amount, "Edit_Amount", Value_Kind::Money);
    Label6 = Make<QLabel>(this, "Label6", QStringLiteral("折扣率%(&D)"));
    // The rate shown follows the price (a price typed above the list price
    // shows a rate below 0 off): no bound of its own. A rate typed is checked
    // when the box is left (Line_Editor_Box_Left: the limit, the whole price,
    // no discount that raises the price).
    edit(Edit_Discount_Rate, "Edit_Discount_Rate", Value_Kind::Text);
    Label7 = Make<QLabel>(this, "Label7", QStringLiteral("折扣金额(&V)"));
    edit(Edit_Discount, "Edit_Discount", Value_Kind::Money);
    Set_Box_Refusal_Name(Edit_Discount, QStringLiteral("折扣金额"));
    Label8 = Make<QLabel>(this, "Label8", QStringLiteral("当前项销售员(&S)"));
    ComboBox_Salesman = Make<QComboBox>(this, "ComboBox_Salesman");
    ComboBox_Salesman->setEditable(true);
    Bind_Text_Column(ComboBox_Salesman, QStringLiteral("XIAO_SHOU_BIAO"), QStringLiteral("XIAO_SHOU_YUAN"), QStringLiteral("销售员"));
    Label1->setBuddy(Edit_Quantity);
    Label2->setBuddy(Edit_Price);
    Label3->setBuddy(Edit_Amount);
    Label6->setBuddy(Edit_Discount_Rate);
    Label7->setBuddy(Edit_Discount);
    Label8->setBuddy(ComboBox_Salesman);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(Label3, 0, 4);
    grid->addWidget(Edit_Quantity, 1, 0);
    grid->addWidget(Label4, 1, 1);
    grid->addWidget(Edit_Price, 1, 2);
    grid->addWidget(Label5, 1, 3);
    grid->addWidget(Edit_Amount, 1, 4);
    grid->addWidget(Label6, 2, 0);
    grid->addWidget(Label7, 2, 2);
    grid->addWidget(Label8, 2, 4);
    grid->addWidget(Edit_Discount_Rate, 3, 0);
    grid->addWidget(Edit_Discount, 3, 2);
    grid->addWidget(ComboBox_Salesman, 3, 4);

    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    BitBtn_OK = Make<QPushButton>(this, "BitBtn_OK", QStringLiteral("确定(Enter)"));
    BitBtn_Cancel = Make<QPushButton>(this, "BitBtn_Cancel", QStringLiteral("取消(Esc)"));
    BitBtn_OK->setDefault(true);
    for (QPushButton* b : {BitBtn_OK, BitBtn_Cancel}) {
        // An auto-default button becomes the default as soon as it has the focus. With that off, a
        // focused Cancel does not take over Enter, which FormKeyPress handles as the commit.
        b->setAutoDefault(false);
        b->installEventFilter(this);
    }
    buttons->addStretch();
    buttons->addWidget(BitBtn_OK);
    buttons->addWidget(BitBtn_Cancel);
    CheckBox_is_change_quantity =
        Make<QCheckBox>(this, "CheckBox_is_change_quantity", QStringLiteral("修改金额时直接变动售价(建议保持选中 Alt+&X)"));
    CheckBox_is_change_quantity->setToolTip(QStringLiteral("双击窗口空白处关闭开启."));
    CheckBox_is_change_quantity->setChecked(true);
    QPalette grey = CheckBox_is_change_quantity->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    CheckBox_is_change_quantity->setPalette(grey);
    root->addWidget(CheckBox_is_change_quantity);
    ZQuery1 = new TZQuery(this);

    setTabOrder(Edit_Quantity, Edit_Price);
    setTabOrder(Edit_Price, Edit_Amount);
    setTabOrder(Edit_Amount, Edit_Discount_Rate);
    setTabOrder(Edit_Discount_Rate, Edit_Discount);
    setTabOrder(Edit_Discount, ComboBox_Salesman);
    setTabOrder(ComboBox_Salesman, BitBtn_OK);
    setTabOrder(BitBtn_OK, BitBtn_Cancel);
    setTabOrder(BitBtn_Cancel, CheckBox_is_change_quantity);

    // The button's action is BitBtn_OKClick, which runs a pending exit step itself; the commit
    // therefore does not depend on a focus change having come first.
    Keep_Button(BitBtn_OK, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });
    connect(CheckBox_is_change_quantity, &QCheckBox::clicked, this, [this] { CheckBox_is_change_quantityClick(); });
    for (Line_Box b : All_Boxes) {
        QLineEdit* e = Box(b);
        // Typing into a box makes its exit step due even when the box never
        // had the focus.
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            // The previous box finishes before the new one is marked open, since m_openBox holds a
            // single box and its exit step would otherwise be lost.
            if (m_openBox != e) {
                Leave_Open_Box();
                m_openBox = e;
            }
        });
    }

    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyPress(e); });
    // Starts as accepted, so confirming without entering any box is possible; a refused exit step
    // withdraws it.
    Line_Editor_Values_Accepted = true;

    // Rights: boxes the employee may not change only show.
    if (!Employee_Has_Right(Right_Name("Q_XIU_GAI_JIA_GE").Text())) {
        // The amount is locked along with the price because a typed amount can change the price:
        // 20.00 for a quantity of 4 means 5.00 each.
        Show_Only(Edit_Price);
        Show_Only(Edit_Amount);
    }
    if (!Employee_Has_Right(Right_Name("Q_XIU_GAI_ZHE_KOU").Text())) {
        Show_Only(Edit_Discount_Rate);
        Show_Only(Edit_Discount);
    }
    if (!Employee_Has_Right(Right_Name("Q_XIU_GAI_SHU_LIANG").Text())) Show_Only(Edit_Quantity);

    // The employee's discount limit (NULL or no single row: no limit).
    Line_Editor_Max_Discount = Currency();
    ZQuery1->SetSQL(QStringLiteral("select ZHE_KOU_LV from YUAN_GONG_BIAO WHERE UPPER(DAI_MA)=UPPER(:DAI_MA)"));
    ZQuery1->ParamByName(QStringLiteral("DAI_MA"))->SetAsString(Session().Employee_Code);
    // Read with the window's opening, off the window's thread.
    Open_And_Fill(this, ZQuery1, [this] {
        // Without exactly one matching employee row the zero set above stays, which stands for no
        // limit.
        if (ZQuery1->RecordCount() == 1)
            Line_Editor_Max_Discount = ZQuery1->FieldByName(QStringLiteral("ZHE_KOU_LV"))->AsCurrency();
        ZQuery1->Close();
    });
}

Tform_edit_sales_item::~Tform_edit_sales_item()
{
    // Cleared only when it still points here, so closing this window cannot wipe the pointer to
    // another one created since.
    if (form_edit_sales_item == this) form_edit_sales_item = nullptr;
}

// Maps a box name to its widget. Discount leaves the switch and shares the final return, so the
// method has a result on every path.
QLineEdit* Tform_edit_sales_item::Box(Line_Box box) const
{
    switch (box) {
    case Line_Box::Quantity: return Edit_Quantity;
    case Line_Box::Price: return Edit_Price;
    case Line_Box::Amount: return Edit_Amount;
    case Line_Box::Discount_Rate: return Edit_Discount_Rate;
    case Line_Box::Discount: break;
    }
    return Edit_Discount;
}

// ============================================================================
// Showing
// ============================================================================

void Tform_edit_sales_item::FormShow()
{
    // The price box is called as the line's price is: a purchase's cost price, a sale's selling price.
    const auto caller = Line_Editor_Target_For(Line_Editor_Caller_Key);
    Set_Box_Refusal_Name(Edit_Price, caller && caller->purchaseOrder ? QStringLiteral("进价") : QStringLiteral("售价"));
    for (Line_Box b : All_Boxes) Box(b)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The box of the command.
    QWidget* first = ComboBox_Salesman;
    // With no box flag set the mode is the salesman's, and the combo box chosen above stays.
    for (Line_Box b : All_Boxes)
        if (Line_Editor_Mode_Flags[std::size_t(b)]) first = Box(b);
    // A hidden or disabled widget is passed over, as the salesman box is for a purchase order.
    // Focusing a value box brings Edit_QuantityEnter into play, which opens it for its exit step.
    if (first->isEnabled() && first->isVisible()) {
        first->setFocus(Qt::OtherFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(first)) e->selectAll();
    }

    // The sale's discount comes from its lines again.
    if (Line_Editor_Caller_Key == QLatin1String("memdataset_sales") && saleLink().saleLinesEdited)
        saleLink().saleLinesEdited();

    const auto target = Line_Editor_Target_For(Line_Editor_Caller_Key);
    TDataSet* ds = Line_Editor_Lines;
    if (target && ds && ds->Active() && !ds->IsEmpty()) {
        // The values go through the money format and back, so they match the precision shown
        // instead of the field's. With a two-decimal format, 3.333 in the field is loaded as 3.33.
        auto value = [ds](const char* name) { return Shown(ds->FieldByName(QLatin1String(name))->AsCurrency()); };
        Line_Editor_Loaded_Quantity = value("SHU_LIANG");
        // The original price comes from a field that the target names, separately from the current
        // price, so Line_Editor_Box_Left gets both even when the line has already been re-priced.
        Line_Editor_Original_Price = value(target->originalPriceField);
        Line_Editor_Loaded_Price = value(target->priceField);
        Line_Editor_Loaded_Amount = value(target->amountField);
        if (target->purchaseOrder) {
            Line_Editor_Loaded_Rate = Currency();
            Line_Editor_Loaded_Discount = Currency();
            Label2->setText(QStringLiteral("进价(&P)"));
        } else {
            Line_Editor_Loaded_Rate = value("ZHE_KOU_LV");
            Line_Editor_Loaded_Discount = value("ZHE_KOU_JIN_E");
        }
        // Special lines: a gift card keeps its amounts, a line of -2 its
        // quantity as well.
        if (const TField* id = ds->FindField(QStringLiteral("ID1")); id && !target->purchaseOrder) {
            // An ID1 that is empty or not a number converts to 0 and counts as an ordinary item.
            // For example, -1 locks price, amount and both discounts, -2 locks the quantity too,
            // and 15 locks nothing.
            const int itemId = id->AsString().trimmed().toInt();
            if (itemId <= -1)
                for (QLineEdit* e : {Edit_Price, Edit_Amount, Edit_Discount_Rate, Edit_Discount}) e->setEnabled(false);
            if (itemId == -2) Edit_Quantity->setEnabled(false);
        }
    }

    TIniFile colors(Program_Path(Colors_Ini));
    // The present tick is passed as the default, so a missing entry keeps the tick set in the
    // constructor.
    CheckBox_is_change_quantity->setChecked(
        colors.ReadBool(QStringLiteral("set"), QStringLiteral("ischangeprice"), CheckBox_is_change_quantity->isChecked()));
    // A ticked option is locked against an accidental click, and a double-click on the window
    // unlocks it. An option stored as off comes up unlocked.
    CheckBox_is_change_quantity->setEnabled(!CheckBox_is_change_quantity->isChecked());
}

// ============================================================================
// Boxes
// ============================================================================

Line_Box_Values Tform_edit_sales_item::Read_Boxes() const
{
    Line_Box_Values v;
    for (Line_Box b : All_Boxes) v[b] = Text_To_Currency(Box(b)->text());
    return v;
}

// The exit step of one box. It checks the typed values, lets Line_Editor_Box_Left compute what
// follows from them, checks the results, and only then writes to the boxes. A refusal on bounds
// returns before any box is changed.
void Tform_edit_sales_item::Box_Left(Line_Box box)
{
    // Cleared before a question or message can open. A focus change caused by one then finds no
    // open box, so the step does not run a second time inside itself.
    if (m_openBox == Box(box)) m_openBox = nullptr;
    Line_Box_Context cx;
    cx.loaded = {Line_Editor_Loaded_Quantity, Line_Editor_Loaded_Price,  Line_Editor_Original_Price,
                 Line_Editor_Loaded_Amount,   Line_Editor_Loaded_Rate,   Line_Editor_Loaded_Discount};
    cx.discountType = Settings().Discount_Type;
    cx.roundingType = Settings().Rounding_Type;
    cx.maxDiscount = Line_Editor_Max_Discount;
    cx.amountChangesPrice = CheckBox_is_change_quantity->isChecked();
    // Passed as a function so that the question appears only if the calculation calls it. Yes lets
    // the new amount change the price, No the quantity: with quantity 2 at 5.00 and a typed amount
    // of 12.00, that is a price of 6.00 or a quantity of 2.4.
    cx.askAmountChangesPrice = [] {
        return Ask(QStringLiteral("点是变售价(整件商品按Enter)，点否变数量(散装称重商品按Esc)？"), QStringLiteral("确认"),
                   DialogButtons::YesNo, DialogDefault::Yes, DialogIcon::Question)
            == DialogAnswer::Yes;
    };
    QLineEdit* left = Box(box);
    // A quantity, price or amount no line can hold (a barcode scanned into
    // the box) is refused before anything follows from it.
    QString refusal = Bound_Refusal(Typed_Values(), nullptr);
    // Stays empty when the typed values are refused. The dereference further down is valid because
    // a refusal has returned by then.
    std::optional<Line_Box_Exit> computed;
    if (refusal.isEmpty()) {
        computed = Line_Editor_Box_Left(box, Read_Boxes(), cx);
        const Line_Box_Values& v = computed->values;
        // The results need their own check: a quantity and a price can each be within bounds while
        // the amount worked out from them is not.
        refusal = Bound_Refusal({v.quantity.toDouble(), v.price.toDouble(), v.amount.toDouble()}, nullptr);
    }
    if (!refusal.isEmpty()) {
        // Remembers that the refusal came from the bounds. The next exit step with values in range
        // can then lift it, without lifting a refusal made for another reason.
        m_outOfBounds = true;
        Line_Editor_Values_Accepted = false;
        Refuse_In_Box(refusal, left);
        return;
    }
    // Values back within bounds may be committed again.
    if (m_outOfBounds) Line_Editor_Values_Accepted = true;
    m_outOfBounds = false;
    const Line_Box_Exit& exit = *computed;
    // setText does not emit textEdited, so writing the dependent boxes neither opens them nor
    // starts exit steps of their own.
    for (const Box_Write& w : exit.writes) Box(w.box)->setText(Format_Box(w.value, w.format));
    // The values now follow the box that re-priced them (a quantity keeps
    // the price or the rate they followed).
    if (exit.recomputed) {
        using By = Line_Edit_Commit::Priced_By;
        if (box == Line_Box::Price || box == Line_Box::Amount) m_pricedBy = By::Price;
        else if (box == Line_Box::Discount_Rate) m_pricedBy = By::Rate;
        else if (box == Line_Box::Discount) m_pricedBy = By::Discount;
    }
    if (exit.recomputed && !left->isReadOnly() && Look().Edit_Exit_Color.isValid()) Color_On_Exit(left, Look().Edit_Exit_Color);
    // The result may leave acceptance open. The flag then keeps its state, so an earlier refusal
    // is not lifted by a step that decided nothing.
    if (exit.accepted) Line_Editor_Values_Accepted = *exit.accepted;
    if (!exit.refusal.isEmpty()) {
        // Without a request to refocus, the message is shown and the focus goes on to where the
        // user was heading.
        if (exit.refocus) Refuse_In_Box(exit.refusal, left);
        else Show_Message(exit.refusal);
    }
}

// Read as doubles, whose range is far beyond a line's values, so that a scanned barcode reaches
// the bound check as the large number it is. The order quantity, price, amount must match the
// checks in Bound_Refusal.
std::array<double, 3> Tform_edit_sales_item::Typed_Values() const
{
    return {Typed_Number(Edit_Quantity->text()), Typed_Number(Edit_Price->text()), Typed_Number(Edit_Amount->text())};
}

// Gives the text of the first refusal in the order quantity, price, amount, or an empty string
// when all three pass. The box pointer may be null and is written only on a refusal, so a caller's
// preset value survives a pass.
QString Tform_edit_sales_item::Bound_Refusal(const std::array<double, 3>& values, Line_Box* box) const
{
    const auto target = Line_Editor_Target_For(Line_Editor_Caller_Key);
    const QString priceName = target && target->purchaseOrder ? QStringLiteral("进价") : QStringLiteral("售价");
    const std::array<std::tuple<Line_Box, Line_Value, QString>, 3> checks{
        {{Line_Box::Quantity, Line_Value::Quantity, QStringLiteral("数量")},
         {Line_Box::Price, Line_Value::Price, priceName},
         {Line_Box::Amount, Line_Value::Amount, QStringLiteral("金额")}}};
    for (std::size_t i = 0; i < checks.size(); ++i) {
        // Check and value are paired by position alone, so reordering the table without the
        // callers' arrays would test a price against the quantity's bound.
        const auto& [b, kind, name] = checks[i];
        const QString refusal = Line_Value_Refusal(kind, values[i], name);
        if (refusal.isEmpty()) continue;
        if (box) *box = b;
        return refusal;
    }
    return QString();
}

// Shows the refusal and puts the user back into the box. From setting m_refocus until the timer
// has run, box entries and focus losses are ignored and Enter does not commit.
void Tform_edit_sales_item::Refuse_In_Box(const QString& refusal, QLineEdit* left)
{
    Show_Message(refusal);
    // Back into the box once the focus change under way is over; no box
    // entered meanwhile accepts anything.
    m_refocus = left;
    // With the window as the timer's context, the call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        QLineEdit* box = m_refocus;
        // After two refusals in a row, the first timer serves the box named last and clears the
        // member; the second ends here.
        if (!box) return;
        // The focus moves while m_refocus is still set, so Edit_QuantityEnter returns at once and
        // leaves the refusal standing. That is why m_openBox is set by hand below and m_refocus
        // cleared last.
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        m_openBox = box;
        m_refocus = nullptr;
    });
}

void Tform_edit_sales_item::Edit_QuantityExit() { Box_Left(Line_Box::Quantity); }
void Tform_edit_sales_item::Edit_PriceExit() { Box_Left(Line_Box::Price); }
void Tform_edit_sales_item::Edit_AmountExit() { Box_Left(Line_Box::Amount); }
void Tform_edit_sales_item::Edit_Discount_RateExit() { Box_Left(Line_Box::Discount_Rate); }
void Tform_edit_sales_item::Edit_DiscountExit() { Box_Left(Line_Box::Discount); }

// Runs the exit step that is still due, if there is one. Typing, entering another box, losing the
// focus and the OK button all come through here, and since Box_Left clears m_openBox, a repeated
// call does nothing.
void Tform_edit_sales_item::Leave_Open_Box()
{
    // Compared through a local copy, because Box_Left changes m_openBox while the loop is still
    // running.
    QLineEdit* open = m_openBox;
    if (!open) return;
    for (Line_Box b : All_Boxes)
        if (Box(b) == open) Box_Left(b);
}

// Serves all five value boxes, not just the quantity: eventFilter passes in the one that got the
// focus.
void Tform_edit_sales_item::Edit_QuantityEnter(QLineEdit* box)
{
    if (m_refocus) return;
    // The previous box can still be open here, because some focus losses do not run its exit step;
    // it is caught up on now. Coming back to the same box runs nothing.
    if (m_openBox != box) Leave_Open_Box();
    m_openBox = box;
    if (!box->isReadOnly()) {
        box->selectAll();
        if (Look().Edit_Enter_Color.isValid()) Color_On_Enter(box, Look().Edit_Enter_Color);
    }
    // Entering a box gives the user a new try, so an earlier refusal no longer blocks the commit.
    // The exit step of this box decides again.
    Line_Editor_Values_Accepted = true;
}

// Turns raw events of the boxes and buttons into the editor's steps. Returning true swallows an
// event; all others go on to the base class.
bool Tform_edit_sales_item::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    const bool isBox = box && std::any_of(All_Boxes.begin(), All_Boxes.end(), [&](Line_Box b) { return Box(b) == box; });
    switch (event->type()) {
    case QEvent::FocusIn:
        // Coming back from another window does not count as entering, so the text is not selected
        // anew and a refusal is not lifted.
        if (isBox && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) Edit_QuantityEnter(box);
        break;
    case QEvent::FocusOut:
        // The exit step is skipped while a refusal is being handled, when another window or a
        // popup such as the context menu takes the focus, and when Focus_Goes_To_Keep holds. The
        // box then stays open, and the next entry into another box or BitBtn_OKClick runs the
        // step.
        if (isBox && !m_refocus && m_openBox == box
            && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
            && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !Focus_Goes_To_Keep())
            Leave_Open_Box();
        break;
    case QEvent::MouseButtonRelease:
        // Selecting waits for the release because the press sets the cursor and would drop the
        // selection. A following digit thus replaces the whole value.
        if (isBox) box->selectAll();
        break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            // Up and Down walk between the controls; swallowing the key keeps the box or button
            // from acting on it as well.
            Move_Focus_On_Key(this, k->key(), false);
            return true;
        }
        if (isBox && Key_Types_Character(k)) {
            // Backspace is given as one fixed character, so neither filter below depends on the
            // text that the key event carries for it.
            QChar c = k->key() == Qt::Key_Backspace ? QLatin1Char('\b') : k->text().at(0);
            if (box == Edit_Quantity) {
                // The quantity has a filter of its own that lets the minus sign through, so -2 or
                // 0.5 can be typed. It judges single characters, not the number they form.
                const bool keep = c == QLatin1Char('\b') || c == QLatin1Char('-') || c == QLatin1Char('.')
                               || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
                if (!keep) return true;
            } else {
                // The filter reports a rejected key by clearing the character it was given, which
                // is tested next.
                Numeric_Key_Filter(box, c);
                if (c.isNull()) return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return TDialogForm::eventFilter(watched, event);
}

bool Tform_edit_sales_item::FormKeyPress(QKeyEvent* event)
{
    // Enter commits, Esc cancels, from any control.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Moving the focus first makes the box being left run its exit step, so the boxes hold
        // their final values, or m_refocus is set, before the click.
        BitBtn_OK->setFocus(Qt::OtherFocusReason);
        // The box left refused what it holds (said once; the focus goes back to it).
        if (m_refocus) return true;
        BitBtn_OK->click();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        // Cancelling keeps nothing typed: no box's exit step runs (a value
        // out of bounds is not told again).
        m_openBox = nullptr;
        // With m_openBox cleared above, this focus change finds no exit step to run; in the
        // opposite order, the box would be calculated and could refuse.
        BitBtn_Cancel->setFocus(Qt::OtherFocusReason);
        BitBtn_Cancel->click();
        return true;
    }
    return false;
}

void Tform_edit_sales_item::keyPressEvent(QKeyEvent* event)
{
    // A key that reached the dialog without passing the preview.
    if (!FormKeyPress(event)) TDialogForm::keyPressEvent(event);
}

void Tform_edit_sales_item::mouseDoubleClickEvent(QMouseEvent* event)
{
    FormDblClick();
    TDialogForm::mouseDoubleClickEvent(event);
}

void Tform_edit_sales_item::FormDblClick()
{
    // Switches the lock of the option, not its tick. The lock is not stored: FormShow derives it
    // from the tick at the next opening.
    CheckBox_is_change_quantity->setEnabled(!CheckBox_is_change_quantity->isEnabled());
}

void Tform_edit_sales_item::CheckBox_is_change_quantityClick()
{
    // Stored under the entry that FormShow reads. Since setChecked does not emit clicked, loading
    // the option does not write it back.
    TIniFile(Program_Path(Colors_Ini))
        .WriteBool(QStringLiteral("set"), QStringLiteral("ischangeprice"), CheckBox_is_change_quantity->isChecked());
}

void Tform_edit_sales_item::BitBtn_CancelClick() { reject(); }

// ============================================================================
// Commit
// ============================================================================

void Tform_edit_sales_item::BitBtn_OKClick()
{
    // The box being left runs its exit step first, whether or not the focus
    // moved out of it.
    Leave_Open_Box();
    // After a refusal the window stays open with the typed values in it.
    if (!Line_Editor_Values_Accepted) return;
    // Whatever road the boxes took, none commits a value no line can hold.
    Line_Box out = Line_Box::Quantity;
    // The preset box is replaced by the first one out of bounds, which then gets the focus back.
    if (const QString refusal = Bound_Refusal(Typed_Values(), &out); !refusal.isEmpty()) {
        m_outOfBounds = true;
        Line_Editor_Values_Accepted = false;
        Refuse_In_Box(refusal, Box(out));
        return;
    }
    // The salesman is checked only where the box is in use. A purchase order hides it and does not
    // write its text.
    if (!ComboBox_Salesman->isHidden() && !Check_Text_Columns(Shared_Connection(), {ComboBox_Salesman})) return;
    Commit();
}

// Writes the boxes to the line by one of several ways: as a command to the open sale, the salesman
// alone, the three purchase values, or a fully recalculated sale line. Calculations come before
// Edit, so giving up on the way leaves the row unchanged.
void Tform_edit_sales_item::Commit()
{
    // Has to be taken before the box is rewritten two lines below. Afterwards an untouched rate
    // could look changed, for instance 10.000 rewritten as 10.00.
    const bool rateAsFilled = Edit_Discount_Rate->text() == Line_Editor_Filled_Texts[Box_Index(Line_Box::Discount_Rate)];
    const Currency rate = Committed_Rate(Text_To_Currency(Edit_Discount_Rate->text()));
    Edit_Discount_Rate->setText(Format_Money(Settings().Money_Format, rate));

    const auto target = Line_Editor_Target_For(Line_Editor_Caller_Key);
    TDataSet* ds = Line_Editor_Lines;
    // An unknown caller or a line that is gone ends the commit with nothing written and the window
    // still open.
    if (!target || !ds || !ds->Active() || ds->IsEmpty()) return;
    auto field = [ds](const char* name) { return ds->FieldByName(QLatin1String(name)); };
    // A box still showing the text it was filled with stands for the line's
    // own value, not for its rounded text.
    auto boxValue = [&](Line_Box b, const char* name) {
        // With a two-decimal format, a price of 3.333 shows as 3.33. Untouched, it is committed as
        // 3.333; changed to 3.34, it is committed as 3.34.
        if (Box(b)->text() == Line_Editor_Filled_Texts[Box_Index(b)]) return field(name)->AsCurrency();
        return Text_To_Currency(Box(b)->text());
    };

    const bool salesmanOnly = Line_Editor_Mode_Flags[std::size_t(Line_Editor_Mode::Salesman)];
    // Without a commit callback the sale's line is written below like any other caller's.
    if (target->key == QLatin1String("memdataset_sales") && saleLink().commitSaleLine) {
        // The open sale's line: the sale takes the commit as a command and
        // writes the row (or refuses it, and the line stays as it was).
        Line_Edit_Commit commit;
        commit.salesmanOnly = salesmanOnly;
        commit.salesman = ComboBox_Salesman->currentText();
        // Gives nullopt for an untouched box, so the sale can tell a value that was typed from one
        // that was merely shown.
        auto typed = [&](Line_Box b) -> std::optional<Currency> {
            if (Box(b)->text() == Line_Editor_Filled_Texts[Box_Index(b)]) return std::nullopt;
            return Text_To_Currency(Box(b)->text());
        };
        commit.quantity = typed(Line_Box::Quantity);
        commit.price = typed(Line_Box::Price);
        commit.amount = typed(Line_Box::Amount);
        // Uses the result taken earlier, because the text of the rate box has been rewritten
        // since.
        if (!rateAsFilled) commit.rate = rate;
        if (Edit_Discount->text() != Line_Editor_Filled_Texts[Box_Index(Line_Box::Discount)])
            commit.discount = Text_To_Currency(Edit_Discount->text());
        // Tells the sale which input the values follow, as Box_Left last recorded it. A quantity
        // change does not alter it, so a rate typed before a new quantity still leads.
        commit.pricedBy = m_pricedBy;
        // Not_The_Sale means that the dataset is not the open sale's. The code then goes on to
        // write the row itself; any other answer must not reach that part, or the line would be
        // written twice.
        if (saleLink().commitSaleLine(*ds, commit) != Sale_Line_Commit::Not_The_Sale) {
            // Taken or refused, the commit is over and the editor closes.
            accept();
            return;
        }
    }

    Edit_Guard guard(ds);
    if (salesmanOnly && !target->purchaseOrder) {
        // The salesman command changes the salesman alone.
        ds->Edit();
        field("XIAO_SHOU_YUAN")->SetAsString(ComboBox_Salesman->currentText());
    } else if (target->purchaseOrder) {
        // A purchase line stores its three values as they stand in the boxes, without the tax,
        // points and commission calculation of a sale line.
        const Currency q = boxValue(Line_Box::Quantity, "SHU_LIANG");
        const Currency p = boxValue(Line_Box::Price, "JIN_JIA");
        const Currency a = boxValue(Line_Box::Amount, "JIN_E");
        ds->Edit();
        field("SHU_LIANG")->SetAsCurrency(q);
        field("JIN_JIA")->SetAsCurrency(p);
        field("JIN_E")->SetAsCurrency(a);
    } else {
        // Holds what the editor asks for, while row below holds what the line already has;
        // Compute_Line_Commit needs both to work out the new line.
        Line_Editor_Values boxes;
        boxes.quantity = boxValue(Line_Box::Quantity, "SHU_LIANG");
        boxes.price = boxValue(Line_Box::Price, "SHOU_JIA");
        boxes.amount = boxValue(Line_Box::Amount, "SHI_SHOU_JIN_E");
        boxes.rate = rateAsFilled ? field("ZHE_KOU_LV")->AsCurrency() : rate;
        boxes.discount = Edit_Discount->text() == Line_Editor_Filled_Texts[Box_Index(Line_Box::Discount)]
                           ? field("ZHE_KOU_JIN_E")->AsCurrency()
                           : Text_To_Currency(Edit_Discount->text());
        // The line as it stands: what the commit keeps and reads.
        Order_Money_Line row;
        row.quantity = field("SHU_LIANG")->AsCurrency();
        row.stock = field("KU_CUN_SHU_LIANG")->AsCurrency();
        row.costPrice = field("CHENG_BEN_JIA")->AsCurrency();
        row.taxRates = {field("Tax_Rate1")->AsCurrency(), field("Tax_Rate2")->AsCurrency(),
                        field("Tax_Rate3")->AsCurrency()};
        if (const TField* note = ds->FindField(QStringLiteral("BEI_ZHU"))) row.note = note->AsString();
        // A missing column or a NULL leaves earnsPoints at its default, so it is not taken for a
        // plain no.
        if (const TField* points = ds->FindField(QStringLiteral("CAN_YU_JI_FEN")); points && !points->IsNull())
            row.pointsRules.earnsPoints = points->AsBoolean() ? Tri_Flag::True : Tri_Flag::False;
        // Taken out of the dataset before the read starts. The reading function gets copies and
        // does not touch the dataset from another thread.
        const QVariant itemId = field("ID1")->Value();
        Line_Commit_Rules rules;
        rules.taxMode = Settings().Tax_Mode;
        rules.shopRatio = Settings().Points_Ratio;
        rules.points = target->points;
        // The item's points and commission and its category's ratio, read
        // at once off the window's thread; given up, the line stays as it
        // was and the editor open.
        const TField* categoryField =
            target->points == Line_Points_Scope::All ? ds->FindField(QStringLiteral("LEI_BIE")) : nullptr;
        // Empty when the target's points scope is not All or the line has no category column; the
        // ratio is then neither read nor set.
        const std::optional<QString> category =
            categoryField ? std::optional<QString>(categoryField->AsString()) : std::nullopt;
        // Shared between this method and the reading function. A read that is given up may still
        // finish later, and its results then go to memory that still exists.
        auto read = std::make_shared<std::tuple<Currency, Currency, Currency>>();
        if (!Read_Waiting(this, [read, itemId, category](Connection& c) {
                std::get<0>(*read) = Item_Points_By_Id(c, itemId);
                std::get<1>(*read) = Item_Commission_By_Id(c, itemId);
                if (category) std::get<2>(*read) = Category_Points_Ratio(c, *category);
            }))
            return;
        rules.itemPoints = std::get<0>(*read);
        rules.commissionPerUnit = std::get<1>(*read);
        if (target->points == Line_Points_Scope::All) {
            // The member's ratio, like the category's, applies only to callers whose points scope
            // is All; for others the rules keep their defaults.
            if (saleLink().memberPointsRatio) rules.memberRatio = saleLink().memberPointsRatio();
            if (category) rules.categoryRatio = std::get<2>(*read);
        }
        const Order_Money_Line c = Compute_Line_Commit(boxes, row, rules);
        // Editing starts after the read and the calculation have succeeded, so no earlier return
        // can leave the row in edit state.
        ds->Edit();
        // Stock is written back only for callers whose target asks for it; the other fields are
        // written for every sale line.
        if (target->writesStock) field("KU_CUN_SHU_LIANG")->SetAsCurrency(c.stock);
        field("SHU_LIANG")->SetAsCurrency(c.quantity);
        field("SHOU_JIA")->SetAsCurrency(c.price);
        field("SHI_SHOU_JIN_E")->SetAsCurrency(c.amount);
        field("ZHE_KOU_LV")->SetAsCurrency(c.rate);
        field("ZHE_KOU_JIN_E")->SetAsCurrency(c.discount);
        field("ZONG_JIN_E")->SetAsCurrency(c.gross);
        field("CHENG_BEN_JIN_E")->SetAsCurrency(c.cost);
        field("TI_CHENG_JIN_E")->SetAsCurrency(c.commission);
        field("LI_RUN_JIN_E")->SetAsCurrency(c.profit);
        field("Tax_Value1")->SetAsCurrency(c.taxes[0]);
        field("Tax_Value2")->SetAsCurrency(c.taxes[1]);
        field("Tax_Value3")->SetAsCurrency(c.taxes[2]);
        field("JI_FEN")->SetAsCurrency(c.points);
        field("XIAO_SHOU_YUAN")->SetAsString(ComboBox_Salesman->currentText());
    }
    const bool posted = ds->Post();
    // A failed Post can leave the row in edit state. Cancelling restores its old values, so the
    // half-made change is not posted by a later step.
    if (!posted && Editing(ds)) ds->Cancel();
    accept();
}
