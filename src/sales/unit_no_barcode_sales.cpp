/*
 * Lets the cashier add goods without a barcode to the open sale, by typing a name, price and
 * quantity. Price, quantity and amount are kept in step whenever a box is left, and m_openBox
 * remembers the number box whose text has not been reckoned yet. Focus changes, typing and the add
 * buttons all settle that box through Leave_Open_Box, so the values are read only after it has
 * run. The add step then checks the texts and numbers and hands the values to the sale window. The
 * default name and the discount tick are kept in an ini file, and the pick lists are filled by a
 * background read when the window is activated.
 */
#include "sales/unit_no_barcode_sales.h"

#include "core/dataset.h"
#include "core/dialogs.h"
#include "widgets/window_fill.h"
#include "core/lookup_statements.h"
#include "widgets/text_limits.h"
#include "core/connection.h"
#include "widgets/dbgrid.h"
#include "widgets/box_kinds.h"
#include "widgets/form_helpers.h"
#include "widgets/form_rows.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "sale_model/sale_rules.h"
#include "checkout/open_sale.h"
#include "sale_model/item_lines.h"
#include "window_base/key_preview.h"
#include "window_base/main_window_link.h"
#include "window_base/module_form.h"
#include "widgets/widget_factory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <array>
#include <tuple>

Tform_no_barcode_sales* form_no_barcode_sales = nullptr;

CORVANE_DIALOG_WINDOW(Tform_no_barcode_sales, form_no_barcode_sales, No_Barcode_Sales_Entries)

namespace {

const QString Sort_Ini = QStringLiteral("Privates\\sort.ini");
const QString Default_Name = QStringLiteral("<无码商品>");

Currency Box_Value(const QLineEdit* e) { return Text_To_Currency(e->text()); }

} // namespace

// Only the line's name is trimmed here, so the name passed in must come trimmed already. Both of
// the line's prices must equal the given one: a line listed at 10 and sold at 8 matches neither 10
// nor 8, while one at 10 and 10 matches 10. The name's case does not matter.
bool No_Barcode_Line_Matches(const QString& lineName, Currency linePrice, Currency lineListPrice, const QString& name,
                             Currency price)
{
    return lineName.trimmed().compare(name, Qt::CaseInsensitive) == 0 && linePrice == price && lineListPrice == price;
}

void Open_No_Barcode_Sale()
{
    if (Find_Component(No_Barcode_Sales_Entries::Component_Name())) return;
    // The constructor sets WA_DeleteOnClose, so the dialog may be gone when exec() returns. The
    // QPointer turns null then, and the block below deletes only a dialog that still exists.
    QPointer<Tform_no_barcode_sales> f = new Tform_no_barcode_sales;
    f->Show_No_Barcode_Sale();
    f->exec();
    if (f) {
        f->setProperty("corvane_closed", true);
        delete f.data();
    }
}

Tform_no_barcode_sales::Tform_no_barcode_sales(QWidget* parent)
    : TDialogForm(No_Barcode_Sales_Entries::Component_Name(), parent)
{
    form_no_barcode_sales = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("无码销售"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Set_Activate_On_Show(true);

    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    root->addLayout(grid);
    int row = 0;
    // Puts a label and its box on the current grid row and then moves to the next, so the order of
    // the calls is the order on screen.
    auto label = [&](const char* name, const QString& text, QWidget* buddy, bool blue = false) {
        auto* l = Make<QLabel>(this, name, text);
        // The buddy makes the letter marked with & in the label a shortcut to the box: Alt+Q goes
        // to the quantity.
        l->setBuddy(buddy);
        if (blue) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, Qt::blue);
            l->setPalette(p);
        }
        grid->addWidget(l, row, 0);
        grid->addWidget(buddy, row, 1);
        ++row;
    };
    Edit_Item_Name = Make<QLineEdit>(this, "Edit_Item_Name", Default_Name);
    ComboBox_Lei_Bie = Make<QComboBox>(this, "ComboBox_Lei_Bie");
    ComboBox_GONG_YING_SHANG = Make<QComboBox>(this, "ComboBox_GONG_YING_SHANG");
    // Editable, so a category or supplier that is not in the list can be typed; FormActivate also
    // needs this to put the shown text back.
    for (QComboBox* c : {ComboBox_Lei_Bie, ComboBox_GONG_YING_SHANG}) c->setEditable(true);
    Edit_Price = Make<QLineEdit>(this, "Edit_Price", Value_Kind::Price);
    Set_Box_Refusal_Name(Edit_Price, QStringLiteral("售价"));
    Edit_Quantity = Make<QLineEdit>(this, "Edit_Quantity", Value_Kind::Quantity);
    Edit_Amount = Make<QLineEdit>(this, "Edit_Amount", Value_Kind::Money);
    Edit_Cost_Price = Make<QLineEdit>(this, "Edit_Cost_Price", Value_Kind::Price);
    Edit_Ti_Cheng = Make<QLineEdit>(this, "Edit_Ti_Cheng", Value_Kind::Money);
    Set_Box_Refusal_Name(Edit_Cost_Price, QStringLiteral("进价"));
    Set_Box_Refusal_Name(Edit_Ti_Cheng, QStringLiteral("销售提成"));
    label("Label1", QStringLiteral("品名(&N)："), Edit_Item_Name);
    label("Label2", QStringLiteral("类别(&L)："), ComboBox_Lei_Bie);
    label("Label3", QStringLiteral("供应商(&S)："), ComboBox_GONG_YING_SHANG);
    label("Label4", QStringLiteral("售价(&P)："), Edit_Price, true);
    // label() has already moved on, so row - 1 is the price's own row. With the sign after the
    // quantity, the three boxes read price * quantity = amount.
    grid->addWidget(Make<QLabel>(this, "Label9", QStringLiteral("*")), row - 1, 2);
    label("Label5", QStringLiteral("数量(&Q)："), Edit_Quantity, true);
    grid->addWidget(Make<QLabel>(this, "Label10", QStringLiteral("=")), row - 1, 2);
    label("Label6", QStringLiteral("金额(&A)："), Edit_Amount, true);
    label("Label7", QStringLiteral("进价(&J)："), Edit_Cost_Price);
    label("Label8", QStringLiteral("提成(&T)："), Edit_Ti_Cheng);
    // The line's texts are stored with the sale.
    Bind_Text_Columns(QStringLiteral("XIAO_SHOU_BIAO"), {{Edit_Item_Name, "PIN_MING", QStringLiteral("品名")},
                                                         {ComboBox_Lei_Bie, "LEI_BIE", QStringLiteral("类别")},
                                                         {ComboBox_GONG_YING_SHANG, "GONG_YING_SHANG", QStringLiteral("供应商")}});

    CheckBox_CAN_YU_DA_ZHE_NO_BARCODE = Make<QCheckBox>(this, "CheckBox_CAN_YU_DA_ZHE_NO_BARCODE", QStringLiteral("参与打折(Alt+&D)"));
    CheckBox_CAN_YU_JI_FEN = Make<QCheckBox>(this, "CheckBox_CAN_YU_JI_FEN", QStringLiteral("参与积分(Alt+&P)"));
    CheckBox_CAN_YU_TI_CHENG = Make<QCheckBox>(this, "CheckBox_CAN_YU_TI_CHENG", QStringLiteral("参与提成"));
    for (QCheckBox* c : {CheckBox_CAN_YU_DA_ZHE_NO_BARCODE, CheckBox_CAN_YU_JI_FEN, CheckBox_CAN_YU_TI_CHENG})
        c->setChecked(true);
    // Hidden but still ticked, and BitBtn_OkClick still reads it: lines go out as earning
    // commission although the user has no box to change that.
    CheckBox_CAN_YU_TI_CHENG->hide();
    auto* checks = new QHBoxLayout;
    checks->addWidget(CheckBox_CAN_YU_DA_ZHE_NO_BARCODE);
    checks->addWidget(CheckBox_CAN_YU_JI_FEN);
    checks->addWidget(CheckBox_CAN_YU_TI_CHENG);
    root->addLayout(checks);

    auto* buttons = new QHBoxLayout;
    BitBtn_Ok = Make<QPushButton>(this, "BitBtn_Ok", QStringLiteral("添加(Enter)"));
    BitBtn_Add_New = Make<QPushButton>(this, "BitBtn_Add_New", QStringLiteral("继续添加(Insert)"));
    BitBtn_Save = Make<QPushButton>(this, "BitBtn_Save", QStringLiteral("保存(F3)"));
    BitBtn_Cancel = Make<QPushButton>(this, "BitBtn_Cancel", QStringLiteral("关闭(Esc)"));
    BitBtn_Ok->setDefault(true);
    for (QPushButton* b : {BitBtn_Ok, BitBtn_Add_New, BitBtn_Save, BitBtn_Cancel}) {
        // Without this, a focused button in a dialog becomes the default one and takes Enter from
        // BitBtn_Ok.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    ZQuery1 = new TZQuery(this);
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });

    for (QWidget* w : std::initializer_list<QWidget*>{Edit_Item_Name, ComboBox_Lei_Bie, ComboBox_GONG_YING_SHANG, Edit_Price,
                                                      Edit_Quantity, Edit_Amount, Edit_Cost_Price, Edit_Ti_Cheng})
        w->installEventFilter(this);
    // textEdited comes from the user's typing and not from setText(), so the sums Box_Exit writes
    // into other boxes do not mark them as open. It is needed besides FocusIn because a box can be
    // settled while it keeps the focus, after a refused add for instance; the next key typed there
    // opens it again.
    for (QLineEdit* e : {Edit_Price, Edit_Quantity, Edit_Amount, Edit_Cost_Price, Edit_Ti_Cheng})
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            if (m_openBox != e) {
                Leave_Open_Box();
                m_openBox = e;
            }
        });
    for (QLineEdit* e : {Edit_Price, Edit_Cost_Price, Edit_Ti_Cheng}) Install_Numeric_Key_Filter(e);
    // Both add buttons share one handler, which tells them apart by the button passed in.
    Keep_Button(BitBtn_Ok, [this] { BitBtn_OkClick(BitBtn_Ok); });
    Keep_Button(BitBtn_Add_New, [this] { BitBtn_OkClick(BitBtn_Add_New); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });
    Keep_Button(BitBtn_Save, [this] { BitBtn_SaveClick(); });
    connect(CheckBox_CAN_YU_DA_ZHE_NO_BARCODE, &QCheckBox::clicked, this,
            [this] { CheckBox_CAN_YU_DA_ZHE_NO_BARCODEClick(); });

    // Price and quantity must be set before the amount, which is worked out from their texts: 0
    // times 1 gives 0.
    Edit_Price->setText(Format_Money(Settings().Money_Format, Currency()));
    Edit_Quantity->setText(Format_Money(Settings().Quantity_Format, Currency::fromInt(1)));
    Edit_Amount->setText(Format_Money(Settings().Money_Format, Box_Value(Edit_Price) * Box_Value(Edit_Quantity)));
    Edit_Cost_Price->setText(Format_Money(Settings().Money_Format, Currency()));
    Edit_Ti_Cheng->setText(Format_Money(Settings().Money_Format, Currency()));
    // The tick set above is the fallback, so without a stored entry the box stays ticked.
    CheckBox_CAN_YU_DA_ZHE_NO_BARCODE->setChecked(
        TIniFile(Program_Path(Sort_Ini))
            .ReadBool(QStringLiteral("set"), QStringLiteral("CheckBox_CAN_YU_DA_ZHE_NO_BARCODE"),
                      CheckBox_CAN_YU_DA_ZHE_NO_BARCODE->isChecked()));
}

Tform_no_barcode_sales::~Tform_no_barcode_sales()
{
    // Another dialog may have taken the pointer since; only the one it still names clears it.
    if (form_no_barcode_sales == this) form_no_barcode_sales = nullptr;
}

void Tform_no_barcode_sales::Show_No_Barcode_Sale()
{
    setWindowTitle(QStringLiteral("无码销售"));
}

void Tform_no_barcode_sales::FormShow()
{
    // The text already in the box is the fallback, so Default_Name stays until a name has been
    // saved.
    Edit_Item_Name->setText(TIniFile(Program_Path(Sort_Ini))
                                .ReadString(QStringLiteral("set"), QStringLiteral("Edit_Item_Name"), Edit_Item_Name->text()));
    Edit_Price->setFocus(Qt::OtherFocusReason);
    // Selected so that the first digit typed replaces the zero instead of joining it.
    Edit_Price->selectAll();
}

void Tform_no_barcode_sales::FormActivate()
{
    // The pick lists, read off the window's thread (with its opening, or
    // as an activation's fresh lists), each box keeping what it shows. One
    // read at a time; the activation that follows a read given up (its
    // notice gone) asks nothing again, the next one does.
    if (Window_Fills_Pending(this)) return;
    // The flag is set before a read and cleared by its fill. Still set here with no fill pending,
    // it means the last read ended without filling the boxes.
    if (m_listsAsked) {
        m_listsAsked = false;
        return;
    }
    m_listsAsked = true;
    struct Lists {
        QStringList categories, suppliers;
    };
    Read_Value_And_Fill<Lists>(
        this,
        [](Connection& c) {
            Lists l;
            const Lookup_Rows kinds = Read_Small(c, QStringLiteral("SELECT LEI_BIE FROM SHU_XING_BIAO"), {}, 1);
            if (!kinds.rows.isEmpty()) {
                // One field holds all the categories, one to a line. It may arrive as raw bytes,
                // which are taken as UTF-8.
                const QVariant v = kinds.rows.constFirst().value(0);
                const QString text = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
                // Blank lines are dropped and the rest trimmed: "A", an empty line and " B " give
                // the two entries "A" and "B".
                for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
                    if (!line.trimmed().isEmpty()) l.categories << line.trimmed();
            }
            for (const QVariantList& row :
                 Read_Small(c, QStringLiteral("SELECT MING_CHENG FROM GONG_YING_SHANG_BIAO ORDER BY ID")).rows) {
                const QString name = row.value(0).toString();
                if (!name.trimmed().isEmpty()) l.suppliers << name;
            }
            return l;
        },
        [this](const Lists& l) {
            m_listsAsked = false;
            // clear() also wipes the typed text, and the first entry added to an empty combo box
            // becomes its current one. The text is therefore taken out before and put back after
            // the list is filled, so a read that ends late does not change what the user chose.
            const QString category = ComboBox_Lei_Bie->currentText();
            ComboBox_Lei_Bie->clear();
            ComboBox_Lei_Bie->addItems(l.categories);
            ComboBox_Lei_Bie->setEditText(category);
            const QString supplier = ComboBox_GONG_YING_SHANG->currentText();
            ComboBox_GONG_YING_SHANG->clear();
            ComboBox_GONG_YING_SHANG->addItems(l.suppliers);
            ComboBox_GONG_YING_SHANG->setEditText(supplier);
        });
}

// Settles one number box. Leaving price or quantity recomputes the amount, so 2.5 times 4 gives
// 10; leaving the amount recomputes the price, so 9 for a quantity of 4 gives 2.25. Cost price and
// commission are only reformatted, as no other box depends on them.
void Tform_no_barcode_sales::Box_Exit(QLineEdit* box)
{
    // Forgotten first, so that a second Leave_Open_Box does not reckon the same box again.
    if (m_openBox == box) m_openBox = nullptr;
    if (box == Edit_Price || box == Edit_Quantity) {
        const Currency price = Box_Value(Edit_Price), quantity = Box_Value(Edit_Quantity);
        box->setText(Format_Money(Settings().Money_Format, box == Edit_Price ? price : quantity));
        Edit_Amount->setText(Format_Money(Settings().Money_Format, price * quantity));
    } else if (box == Edit_Amount) {
        const Currency amount = Box_Value(Edit_Amount), quantity = Box_Value(Edit_Quantity);
        Edit_Amount->setText(Format_Money(Settings().Money_Format, amount));
        // A quantity of zero cannot divide; the price then takes the whole amount.
        Edit_Price->setText(Format_Money(Settings().Money_Format, quantity.isZero() ? amount : amount / quantity));
    } else if (box == Edit_Cost_Price || box == Edit_Ti_Cheng) {
        box->setText(Format_Money(Settings().Money_Format, Box_Value(box)));
    } else {
        return;
    }
    // The open box gets its exit colour here, because the FocusOut branch of eventFilter colours
    // only boxes that are not open.
    if (Look().Edit_Exit_Color.isValid()) Color_On_Exit(box, Look().Edit_Exit_Color);
}

void Tform_no_barcode_sales::Leave_Open_Box()
{
    // Does nothing when no box is open, so callers need not check first.
    if (QLineEdit* open = m_openBox) Box_Exit(open);
}

bool Tform_no_barcode_sales::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (w && Look().Edit_Enter_Color.isValid()) Color_On_Enter(w, Look().Edit_Enter_Color);
        // The name box takes no part in the sums, and the combo boxes fail the cast; neither can
        // become the open box.
        if (auto* e = qobject_cast<QLineEdit*>(watched); e && e != Edit_Item_Name) {
            // A box can still be open here when its FocusOut was passed over, as for a popup. It
            // is settled before the new one takes its place, so its sum is not lost.
            if (m_openBox != e) Leave_Open_Box();
            m_openBox = e;
        }
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup such as the context menu does not count
        // as leaving: the half-typed number stays as it is and the box stays open.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
        if (auto* e = qobject_cast<QLineEdit*>(watched); e && e == m_openBox) {
            // When the focus goes to a button that keeps the entry, the box stays open and the
            // click settles it: BitBtn_OkClick calls Leave_Open_Box itself.
            if (!Focus_Goes_To_Keep()) Leave_Open_Box();
        } else if (w && Look().Edit_Exit_Color.isValid()) {
            Color_On_Exit(w, Look().Edit_Exit_Color);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // Done on release, since the press places the cursor and would drop a selection made
        // earlier. One click thus lets the next key replace the whole name.
        if (watched == Edit_Item_Name) Edit_Item_Name->selectAll();
        break;
    case QEvent::KeyPress:
        // True stops the key here, so the box that had the focus does not act on it as well.
        if (Up_Down_Moves_Focus(this, event)) return true;
        break;
    default:
        break;
    }
    return TDialogForm::eventFilter(watched, event);
}

// Keys go through the buttons' click(), so a key does just what the mouse does and a disabled
// button ignores it. True means the key is used up.
bool Tform_no_barcode_sales::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: BitBtn_Ok->click(); return true;
    case Qt::Key_Insert: BitBtn_Add_New->click(); return true;
    case Qt::Key_Escape: BitBtn_Cancel->click(); return true;
    case Qt::Key_F3: BitBtn_Save->click(); return true;
    default: return false;
    }
}

void Tform_no_barcode_sales::keyPressEvent(QKeyEvent* event)
{
    // Keys that reach the dialog itself take the same path, and only those it does not know go on
    // to the base class.
    if (!FormKeyDown(event)) TDialogForm::keyPressEvent(event);
}

void Tform_no_barcode_sales::BitBtn_CancelClick() { reject(); }

void Tform_no_barcode_sales::BitBtn_SaveClick()
{
    // Only the name is stored; FormShow reads it back the next time the dialog is shown.
    TIniFile(Program_Path(Sort_Ini))
        .WriteString(QStringLiteral("set"), QStringLiteral("Edit_Item_Name"), Edit_Item_Name->text().trimmed());
}

// Runs on clicked, which setChecked() does not send, so restoring the tick in the constructor does
// not write it back to the file.
void Tform_no_barcode_sales::CheckBox_CAN_YU_DA_ZHE_NO_BARCODEClick()
{
    TIniFile(Program_Path(Sort_Ini))
        .WriteBool(QStringLiteral("set"), QStringLiteral("CheckBox_CAN_YU_DA_ZHE_NO_BARCODE"),
                   CheckBox_CAN_YU_DA_ZHE_NO_BARCODE->isChecked());
}

// Prepares the dialog for the next item. Category, supplier, cost price, commission and the ticks
// are left alone, so a run of similar goods needs them entered only once.
void Tform_no_barcode_sales::Reset_Boxes()
{
    Edit_Item_Name->setText(Default_Name);
    Edit_Price->setText(Format_Money(Settings().Money_Format, Currency()));
    Edit_Quantity->setText(Format_Money(Settings().Quantity_Format, Currency::fromInt(1)));
    Edit_Amount->setText(Format_Money(Settings().Money_Format, Box_Value(Edit_Price) * Box_Value(Edit_Quantity)));
    // The boxes have just been refilled, so no sum is pending. Were the old box still open, moving
    // the focus below would run Box_Exit on it.
    m_openBox = nullptr;
    Edit_Price->setFocus(Qt::OtherFocusReason);
    Edit_Price->selectAll();
}

void Tform_no_barcode_sales::BitBtn_OkClick(QPushButton* sender)
{
    Open_Sale* sales = Open_Sale_Window();
    // Without an open sale there is nowhere to put the line; the dialog stays as it is.
    if (!sales) return;
    // What was typed into a box counts as if the box was left.
    Leave_Open_Box();
    // A refused text ends the attempt with the dialog still open and the entries in place.
    if (!Check_Text_Columns(Shared_Connection(), this)) return;
    const QString name = Edit_Item_Name->text().trimmed();
    const Currency price = Box_Value(Edit_Price);
    const Currency quantity = Box_Value(Edit_Quantity);
    // A price, quantity or amount no line can hold is refused in its box.
    const double typedPrice = Typed_Number(Edit_Price->text()), typedQuantity = Typed_Number(Edit_Quantity->text());
    // The amount is checked as the product of price and quantity, not from its own box, because
    // those two are what the line is given. The product is taken in double, so two values that
    // pass singly can still be refused together. The first refusal ends the loop, in the order
    // price, quantity, amount.
    const std::array<std::tuple<QLineEdit*, Line_Value, double, QString>, 3> bounds{
        {{Edit_Price, Line_Value::Price, typedPrice, QStringLiteral("售价")},
         {Edit_Quantity, Line_Value::Quantity, typedQuantity, QStringLiteral("数量")},
         {Edit_Amount, Line_Value::Amount, typedPrice * typedQuantity, QStringLiteral("金额")}}};
    for (const auto& [box, kind, value, boxName] : bounds) {
        const QString refusal = Line_Value_Refusal(kind, value, boxName);
        if (refusal.isEmpty()) continue;
        Show_Message(refusal);
        // Cleared before the focus moves, so that no Box_Exit runs and rewrites the numbers that
        // were just refused.
        m_openBox = nullptr;
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        return;
    }
    // The amount is not among the values: an amount the user typed counts through the price that
    // Box_Exit derived from it.
    No_Barcode_Values v;
    v.name = name;
    v.category = ComboBox_Lei_Bie->currentText().trimmed();
    v.supplier = ComboBox_GONG_YING_SHANG->currentText().trimmed();
    v.price = price;
    v.quantity = quantity;
    v.costPrice = Box_Value(Edit_Cost_Price);
    v.commission = Box_Value(Edit_Ti_Cheng);
    v.discountable = CheckBox_CAN_YU_DA_ZHE_NO_BARCODE->isChecked();
    v.earnsPoints = CheckBox_CAN_YU_JI_FEN->isChecked();
    v.earnsCommission = CheckBox_CAN_YU_TI_CHENG->isChecked();
    sales->Add_No_Barcode_Line(v);

    // The button's object name decides: "BitBtn_Add_New" contains "New" and keeps the dialog open
    // for another item, while "BitBtn_Ok" or no sender closes it. Renaming the button would change
    // this.
    if (sender && sender->objectName().contains(QLatin1String("New"))) Reset_Boxes();
    else accept();
}
