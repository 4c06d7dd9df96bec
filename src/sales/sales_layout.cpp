// The sales window's widget tree and menus.
#include "sales/unit_sales.h"

#include "checkout/shipping_details.h"
#include "checkout/unit_shipping_information.h"
#include "devices/customer_display.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "widgets/date_presets.h"
#include "widgets/form_helpers.h"
#include "widgets/form_rows.h"
#include "widgets/text_limits.h"
#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "checkout/sale_lines.h"
#include "sales/sales_services.h"
#include "sales/sales_window_helpers.h"
#include "window_base/main_window_link.h"
#include "window_base/steady_label_holder.h"
#include "widgets/widget_factory.h"
#include "widgets/date_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTextStream>

using namespace Sales_Window_Detail;

namespace {

// The member's lines wrap at the edge of their box, in type as large as lets
// them all show (a narrow screen leaves the box little room).
class Member_Info_Holder : public Steady_Label_Holder {
public:
    // The label goes to the base and is also kept in m_label, because fit() reads its text,
    // margins and alignment and writes its font. The font of the holder itself is never changed
    // here: it stays the full size from which fit() starts.
    Member_Info_Holder(QLabel* label, QWidget* parent) : Steady_Label_Holder(label, parent), m_label(label)
    {
        // fit() measures the text with word wrapping, so the label has to draw it the same way.
        // Without this a long line would run past the edge although fit() had found it to fit.
        label->setWordWrap(true);
    }

protected:
    // Qt posts the request instead of calling straight away, so several text changes made in one
    // go can end in a single fit() once control is back in the event loop. The base class still
    // gets the event afterwards, with the font already chosen.
    bool event(QEvent* event) override
    {
        // A new text asks its holder to lay it out again.
        if (event->type() == QEvent::LayoutRequest) fit();
        return Steady_Label_Holder::event(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        // The base goes first, so that fit() measures the label as it stands after the resize and
        // not with its earlier size.
        Steady_Label_Holder::resizeEvent(event);
        fit();
    }

private:
    // Tries type sizes from the holder's font downwards in half points and keeps the first at
    // which the wrapped text fits: from 9 points it tries 9, 8.5 and so on to 6, seven sizes at
    // most. Starting from the holder's font and not the label's lets a short text grow back after
    // a long one has shrunk it. When no size fits, the last one tried stays. A holder font below 6
    // points skips the loop and leaves the label as it is.
    void fit()
    {
        QFont f = m_label->font();
        // contentsRect() does not take off QLabel's own margin, while the label draws its text
        // inside it, so the margin is removed on all four sides here.
        const QRect room = m_label->contentsRect().marginsRemoved(QMargins(1, 1, 1, 1) * m_label->margin());
        // Before the first layout there may be no room at all, and no size could fit then. The
        // font is left alone, and the resize that gives the label its room calls fit() again.
        if (room.width() <= 0 || room.height() <= 0) return;
        for (qreal size = font().pointSizeF(); size >= 6; size -= 0.5) {
            f.setPointSizeF(size);
            // The height of 100000 is only a ceiling that wrapped text will not reach, so the
            // result is the height the text really needs at this width. The width is tested as
            // well, because a single word longer than the box cannot be wrapped and sticks out
            // sideways.
            const QRect needed = QFontMetrics(f).boundingRect(QRect(0, 0, room.width(), 100000),
                                                              Qt::TextWordWrap | int(m_label->alignment()),
                                                              m_label->text());
            if (needed.width() <= room.width() && needed.height() <= room.height()) break;
        }
        // Setting a font makes the label ask for a new layout, which comes back to event() and so
        // to fit(). The second pass finds the same size for the same text and room, the fonts are
        // equal, and the round ends here. Without the comparison it would go on without end.
        if (f != m_label->font()) m_label->setFont(f);
    }

    QLabel* m_label;
};

// A one-line label whose size hints do not follow its text: a new text
// (every scan) repaints the label without measuring every label of the
// window again for its layout.
class Steady_Label : public QLabel {
public:
    explicit Steady_Label(QWidget* parent = nullptr) : Steady_Label(QString(), parent) {}
    explicit Steady_Label(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent)
    {
        // Tells a look at the window that a long text shows whole.
        setProperty("smallerTypeWhenLong", true);
    }
    // Both hints give the same figure, so a layout sees no difference between the preferred and
    // the smallest size, whatever the text is.
    QSize sizeHint() const override { return steadySize(); }
    QSize minimumSizeHint() const override { return steadySize(); }

protected:
    // A text wider than the label is drawn in smaller type, whole.
    void paintEvent(QPaintEvent* event) override
    {
        // The text is measured in the label's own font at each paint and nothing is stored, so a
        // shorter text that follows a long one is back at full size by itself.
        const QRect r = contentsRect();
        const int needed = fontMetrics().horizontalAdvance(text());
        // QLabel paints by itself when there is nothing to shrink, when there is no width to
        // shrink to, and for rich text, whose tags would be measured and drawn as plain
        // characters. Past this test, needed is greater than r.width() and both are above zero, so
        // the division below is sound.
        if (text().isEmpty() || needed <= r.width() || r.width() <= 0 || textFormat() == Qt::RichText) {
            QLabel::paintEvent(event);
            return;
        }
        QFont small = font();
        // The size shrinks in the ratio of room to need, less 3 percent, since glyph widths do not
        // scale exactly with the point size. A 28 point text that needs 300 pixels and has 150 is
        // drawn at 28 * 150 / 300 * 0.97 = 13.58 points. The floor of 1 keeps the size positive,
        // as QFont demands.
        small.setPointSizeF(qMax(1.0, small.pointSizeF() * r.width() / needed * 0.97));
        QPainter p(this);
        p.setFont(small);
        p.setPen(palette().color(foregroundRole()));
        p.drawText(r, int(alignment()), text());
    }

private:
    // The width comes from minimumWidth() and the height from the font; the text has no part in
    // it. With no margins, a label with a minimum width of 150 hints 150 for "0.00" and for a long
    // figure alike. Without a minimum width the hint is 0 wide, and the width has to come from
    // whatever holds the label. A new font does change the height.
    QSize steadySize() const
    {
        const QMargins m = contentsMargins();
        return QSize(minimumWidth() + m.left() + m.right() + 2 * margin(),
                     fontMetrics().height() + m.top() + m.bottom() + 2 * margin());
    }
};

} // namespace

// Builds the window from top to bottom, then the queries, the menus, the signal connections and
// last the event filters. The order matters: the menus hook onto widgets made here, and the
// connections need both of their ends to exist. It is meant to run once per window, because a
// second run would make a second set of widgets for a window that already has its layout.
void Tform_sales::buildWindow()
{
    auto edit = [&](QLineEdit*& e, const char* name, QWidget* parent, Value_Kind kind = Value_Kind::Text) {
        // The pointer comes in by reference, so the member itself is filled. Whatever uses the
        // box, a layout or a buddy for instance, has to come after this call.
        e = Make<QLineEdit>(parent, name, kind);
        return e;
    };
    auto button = [&](QPushButton*& b, const char* name, const QString& caption, QWidget* parent) {
        b = Make<QPushButton>(parent, name, caption);
        // A click on such a button does not take the focus from the box being typed in, so the
        // next scan still lands there. It also means that the click alone does not make the
        // operator leave the box, which is why the fee and quantity boxes get leave rules further
        // down.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };

    setWindowTitle(QStringLiteral("销售开单"));
    resize(1000, 640);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);

    Panel_Company_Name = Make<QLabel>(this, "Panel_Company_Name");
    Panel_Company_Name->setAlignment(Qt::AlignCenter);
    QFont signFont = Panel_Company_Name->font();
    signFont.setPointSize(20);
    signFont.setBold(true);
    Panel_Company_Name->setFont(signFont);
    root->addWidget(Panel_Company_Name);

    // Grid and key list.
    Splitter1 = Make<QSplitter>(this, "Splitter1", Qt::Horizontal);
    DBGrid_Sales = Make<TDBGrid>(Splitter1, "DBGrid_Sales");
    // A click on a row likewise leaves the keyboard with the box that has it.
    DBGrid_Sales->setFocusPolicy(Qt::NoFocus);
    Memo_Keys = Make<QPlainTextEdit>(Splitter1, "Memo_Keys");
    Splitter1->addWidget(DBGrid_Sales);
    Splitter1->addWidget(Memo_Keys);
    // Index 0 is the grid, which was added first. It takes the extra width when the window grows,
    // while the key list keeps its own.
    Splitter1->setStretchFactor(0, 1);
    root->addWidget(Splitter1, 1);

    // Info boxes.
    auto* infoRow = new QHBoxLayout;
    GroupBox_Member_Info = Make<QGroupBox>(this, "GroupBox_Member_Info", QStringLiteral("会员信息"));
    Label_Member_Information = Make<QLabel>(GroupBox_Member_Info, "Label_Member_Information");
    // The member's text changes with every find: its box keeps its size, and
    // a new text lays no window out again (its holder has no layout).
    Label_Member_Information->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    (new QVBoxLayout(GroupBox_Member_Info))
        ->addWidget(new Member_Info_Holder(Label_Member_Information, GroupBox_Member_Info));
    GroupBox_Ship_Info = Make<QGroupBox>(this, "GroupBox_Ship_Info", QStringLiteral("  商品送货:  "));
    auto* shipLayout = new QVBoxLayout(GroupBox_Ship_Info);
    Label_Shipping_Information = Make<QLabel>(GroupBox_Ship_Info, "Label_Shipping_Information");
    Image1 = Make<QLabel>(GroupBox_Ship_Info, "Image1");
    // A label without a picture would have next to no size of its own; the minimum keeps a place
    // for it.
    Image1->setMinimumSize(80, 60);
    Image1->setScaledContents(true);
    button(BitBtn_Shipping_Items, "BitBtn_Shipping_Items", QStringLiteral("商品送货(F3)"), GroupBox_Ship_Info);
    button(BitBtn_Shipping_PopupMenu, "BitBtn_Shipping_PopupMenu", QStringLiteral("操作↓(&M)"), GroupBox_Ship_Info);
    // The button starts hidden. Its click is connected in buildMenus() and opens
    // PopupMenu_Shipping right under it.
    BitBtn_Shipping_PopupMenu->hide();
    shipLayout->addWidget(Label_Shipping_Information);
    shipLayout->addWidget(Image1);
    shipLayout->addWidget(BitBtn_Shipping_Items);
    shipLayout->addWidget(BitBtn_Shipping_PopupMenu);
    GroupBox_Payment_Info = Make<QGroupBox>(this, "GroupBox_Payment_Info", QStringLiteral("上一单"));
    auto* payLayout = new QGridLayout(GroupBox_Payment_Info);
    edit(Edit_Ying_Fu, "Edit_Ying_Fu", GroupBox_Payment_Info, Value_Kind::Money);
    edit(Edit_Shi_Shou, "Edit_Shi_Shou", GroupBox_Payment_Info, Value_Kind::Money);
    edit(Edit_Zhao_Ling, "Edit_Zhao_Ling", GroupBox_Payment_Info, Value_Kind::Money);
    // The last sale's figures only show: no typing, and a click leaves the
    // focus (and the next scan) where it was.
    for (QLineEdit* e : {Edit_Ying_Fu, Edit_Shi_Shou, Edit_Zhao_Ling}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    Add_Captioned_Rows(GroupBox_Payment_Info, payLayout,
                       {{QStringLiteral("应付："), Edit_Ying_Fu},
                        {QStringLiteral("实收："), Edit_Shi_Shou},
                        {QStringLiteral("找零："), Edit_Zhao_Ling}});
    infoRow->addWidget(GroupBox_Member_Info);
    infoRow->addWidget(GroupBox_Ship_Info);
    infoRow->addWidget(GroupBox_Payment_Info);

    // Order panel.
    auto* order = new QGridLayout;
    // addBox reads this counter by reference, so each ++row moves the boxes that follow one line
    // down. Its col argument counts pairs of caption and box, not grid columns: pair 0 takes
    // columns 0 and 1, pair 2 takes columns 4 and 5, which makes the panel six columns wide.
    int row = 0;
    // A caption with "&" is the box's Alt+letter key: the label's buddy.
    auto addBox = [&](const QString& label, QLineEdit*& e, const char* name, int col, Value_Kind kind = Value_Kind::Text) {
        auto* caption = new QLabel(label, this);
        order->addWidget(caption, row, col * 2);
        edit(e, name, this, kind);
        // The buddy can only be set after edit() has filled e. Before that the pointer does not
        // lead to the new box yet.
        caption->setBuddy(e);
        order->addWidget(e, row, col * 2 + 1);
    };
    addBox(QStringLiteral("数量："), Edit_Quantity, "Edit_Quantity", 0, Value_Kind::Quantity);
    addBox(QStringLiteral("原价合计："), Edit_Subtotal, "Edit_Subtotal", 1, Value_Kind::Money);
    addBox(QStringLiteral("折后合计："), Edit_SubTotal1, "Edit_SubTotal1", 2, Value_Kind::Money);
    ++row;
    addBox(QStringLiteral("折扣率%(&C)："), Edit_Discount_Rate, "Edit_Discount_Rate", 0, Value_Kind::Rate);
    Set_Box_Refusal_Name(Edit_Discount_Rate, QStringLiteral("打折比率"));
    addBox(QStringLiteral("折扣(&V)："), Edit_Discount, "Edit_Discount", 1, Value_Kind::Money);
    addBox(QStringLiteral("积分(&O)："), Edit_Point, "Edit_Point", 2, Value_Kind::Points);
    ++row;
    addBox(QStringLiteral("税率%："), Edit_Tax_Rate, "Edit_Tax_Rate", 0);
    addBox(QStringLiteral("税收："), Edit_Tax, "Edit_Tax", 1, Value_Kind::Money);
    addBox(QStringLiteral("运费(&I)："), Edit_Shipping, "Edit_Shipping", 2, Value_Kind::Shipping_Fee);
    ++row;
    addBox(QStringLiteral("优惠码(&P)："), Edit_Promo_Code, "Edit_Promo_Code", 0, Value_Kind::Code);
    addBox(QStringLiteral("合计(&Z)："), Edit_Total, "Edit_Total", 1, Value_Kind::Money);
    // The total's big type takes the free cells beside it too.
    order->removeWidget(Edit_Total);
    // addBox had placed the box in column 3 alone. It is taken out and added again with a span of
    // one row and three columns, so it covers columns 3 to 5. This works because the row has no
    // third pair; a box added there later would lie under the total.
    order->addWidget(Edit_Total, row, 3, 1, 3);
    ++row;
    order->addWidget(new QLabel(QStringLiteral("价格类型："), this), row, 0);
    ComboBox_Price_Type = Make<QComboBox>(this, "ComboBox_Price_Type");
    order->addWidget(ComboBox_Price_Type, row, 1);
    auto* salesmanCaption = new QLabel(QStringLiteral("销售员(&S)："), this);
    order->addWidget(salesmanCaption, row, 2);
    ComboBox_Salesman = Make<QComboBox>(this, "ComboBox_Salesman");
    // The operator can type a name as well as pick one, so the text in this box need not be an
    // entry of its list.
    ComboBox_Salesman->setEditable(true);
    salesmanCaption->setBuddy(ComboBox_Salesman);
    Bind_Text_Column(ComboBox_Salesman, QStringLiteral("XIAO_SHOU_BIAO"), QStringLiteral("XIAO_SHOU_YUAN"), QStringLiteral("销售员"));
    order->addWidget(ComboBox_Salesman, row, 3);
    Label_CANG_KU = Make<QLabel>(this, "Label_CANG_KU", QStringLiteral("仓库："));
    order->addWidget(Label_CANG_KU, row, 4);
    ComboBox_CANG_KU = Make<QComboBox>(this, "ComboBox_CANG_KU");
    order->addWidget(ComboBox_CANG_KU, row, 5);
    ++row;
    order->addWidget(new QLabel(QStringLiteral("收银员："), this), row, 0);
    edit(Edit_Cashier, "Edit_Cashier", this);
    order->addWidget(Edit_Cashier, row, 1);
    Label_Cashier_ID = Make<QLabel>(this, "Label_Cashier_ID", QStringLiteral("收银台/桌号："));
    order->addWidget(Label_Cashier_ID, row, 2);
    edit(Edit_Cashier_ID, "Edit_Cashier_ID", this, Value_Kind::Till_Number);
    order->addWidget(Edit_Cashier_ID, row, 3);
    order->addWidget(new QLabel(QStringLiteral("单号："), this), row, 4);
    edit(Edit_Receipt_Id, "Edit_Receipt_Id", this);
    order->addWidget(Edit_Receipt_Id, row, 5);
    ++row;
    order->addWidget(new QLabel(QStringLiteral("日期："), this), row, 0);
    DateEdit1 = Make<Date_Box>(this, "DateEdit1");
    order->addWidget(DateEdit1, row, 1);
    order->addWidget(new QLabel(QStringLiteral("会员卡号(F2)："), this), row, 2);
    edit(Edit_Card_Id, "Edit_Card_Id", this, Value_Kind::Code);
    // A card number shows whole: in smaller type where the box is narrow.
    Keep_Text_In_Box(Edit_Card_Id, Edit_Card_Id->font().pointSize());
    order->addWidget(Edit_Card_Id, row, 3);
    button(BitBtn_Find_Member, "BitBtn_Find_Member", QStringLiteral("查找会员"), this);
    order->addWidget(BitBtn_Find_Member, row, 4);
    button(BitBtn_Member_Records, "BitBtn_Member_Records", QStringLiteral("操作>>"), this);
    order->addWidget(BitBtn_Member_Records, row, 5);
    // On a narrow screen these two give up their padding, never their captions.
    for (QPushButton* b : {BitBtn_Find_Member, BitBtn_Member_Records}) b->setMinimumWidth(Caption_Width_Of(b));
    // This is the one part of the row with a stretch factor, so spare width goes to the order
    // panel before the info boxes or the big total.
    infoRow->addLayout(order, 1);

    Panel_Total = Make<Steady_Label>(this, "Panel_Total", QStringLiteral("0.00"));
    Panel_Total->setAlignment(Qt::AlignCenter);
    QFont totalFont = Panel_Total->font();
    totalFont.setPointSize(28);
    totalFont.setBold(true);
    Panel_Total->setFont(totalFont);
    // Steady_Label takes the width of its hints from this value, so the hint stays 150 however
    // long the total gets. A figure wider than the label is drawn in smaller type and does not
    // push the boxes beside it.
    Panel_Total->setMinimumWidth(150);
    Panel_Total->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* totalBox = new QVBoxLayout;
    totalBox->addWidget(new QLabel(QStringLiteral("合计："), this));
    // The big total is 150 pixels wide where the screen has room; on a narrow
    // one it takes the room the boxes leave, never less than a zero total's
    // figure (Fit_Total_Boxes).
    auto* totalHolder = new Steady_Label_Holder(Panel_Total, this, 150);
    totalHolder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The stretch gives the free height to the figure, and the caption above it stays one line
    // high.
    totalBox->addWidget(totalHolder, 1);
    infoRow->addLayout(totalBox);
    root->addLayout(infoRow);

    // Barcode panel.
    Panel_Barcode = Make<QWidget>(this, "Panel_Barcode");
    auto* barcodeRow = new QHBoxLayout(Panel_Barcode);
    barcodeRow->setContentsMargins(0, 0, 0, 0);
    barcodeRow->addWidget(new QLabel(QStringLiteral("条码(F1)："), Panel_Barcode));
    edit(Edit_Barcode, "Edit_Barcode", Panel_Barcode, Value_Kind::Code);
    barcodeRow->addWidget(Edit_Barcode, 1);
    CheckBox_PIN_YIN = Make<QCheckBox>(Panel_Barcode, "CheckBox_PIN_YIN", QStringLiteral("拼音检索"));
    barcodeRow->addWidget(CheckBox_PIN_YIN);
    button(BitBtn_Read_Barcode, "BitBtn_Read_Barcode", QStringLiteral("确定(Enter)"), Panel_Barcode);
    barcodeRow->addWidget(BitBtn_Read_Barcode);
    button(BitBtn_Select_Items, "BitBtn_Select_Items", QStringLiteral("选择商品(&X) >>"), Panel_Barcode);
    barcodeRow->addWidget(BitBtn_Select_Items);
    button(BitBtn_Payment, "BitBtn_Payment", QStringLiteral("结账( Enter|End )"), Panel_Barcode);
    barcodeRow->addWidget(BitBtn_Payment);
    root->addWidget(Panel_Barcode);

    auto* buttons = new QHBoxLayout;
    button(BitBtn_Edit_Items, "BitBtn_Edit_Items", QStringLiteral("修改(Insert)"), this);
    button(BitBtn_Delete_Item, "BitBtn_Delete_Item", QStringLiteral("删除(Del)"), this);
    button(BitBtn_Empty_Items, "BitBtn_Empty_Items", QStringLiteral("清空(F4)"), this);
    button(BitBtn_Hold_Order, "BitBtn_Hold_Order", QStringLiteral("挂单(F7)"), this);
    button(BitBtn_Unhold_Order, "BitBtn_Unhold_Order", QStringLiteral("取单(F8)"), this);
    button(BitBtn_Return_Exchange_Items, "BitBtn_Return_Exchange_Items", QStringLiteral("退换货(F9)"), this);
    button(BitBtn_Show_Receipt, "BitBtn_Show_Receipt", QStringLiteral("小票浏览(PageUp)"), this);
    button(BitBtn_Lock_System, "BitBtn_Lock_System", QStringLiteral("锁定(F12)"), this);
    button(BitBtn_Relogin, "BitBtn_Relogin", QStringLiteral("注销(F11)"), this);
    for (QPushButton* b : {BitBtn_Edit_Items, BitBtn_Delete_Item, BitBtn_Empty_Items, BitBtn_Hold_Order,
                           BitBtn_Unhold_Order, BitBtn_Return_Exchange_Items, BitBtn_Show_Receipt,
                           BitBtn_Lock_System, BitBtn_Relogin})
        buttons->addWidget(b);
    root->addLayout(buttons);

    StatusBar1 = Make<QStatusBar>(this, "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // Panels are numbered from the left: 0 and 2 are the side panels with centred text, 1 is the
    // wide one between them.
    for (int i = 0; i < 3; ++i) {
        auto* panel = new Steady_Label(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i));
        if (i != 1) panel->setAlignment(Qt::AlignCenter);
        // Long texts are cut, never widen the window.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* holder = new Steady_Label_Holder(panel, StatusBar1);
        // The side panels (a count or the hint prefix, the cashier) are as
        // wide as their texts; the middle one, the shop's status line, the rest.
        if (i != 1) {
            holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            // The width is taken from the hint prefix plus 8 pixels, not from the text the panel
            // shows: a prefix 60 pixels wide gives 68 for both side panels. It is measured once,
            // in the font of this moment. A longer text, such as a long cashier name, does not
            // widen the panel; Steady_Label draws it smaller.
            holder->setFixedWidth(panel->fontMetrics().horizontalAdvance(Look().Status_Hint_Prefix) + 8);
        }
        StatusBar1->addWidget(holder, i == 1 ? 1 : 0);
        // Appended in step with the loop, so the place in the list and the number in the object
        // name agree: StatusBar1_Panel2 follows StatusBar1_Panel1. Set_Status_Text() is called
        // with 2 for the operator below, so keep this order.
        m_statusPanels << panel;
    }
    root->addWidget(StatusBar1);

    // The live hit lists float over the window, under their boxes.
    ListBox_Barcodes = Make<QListWidget>(this, "ListBox_Barcodes");
    // The list is in no layout, so it takes no room from the others when it is shown. Qt stacks a
    // later child above its earlier siblings, so making it after the panels lets it lie over them.
    ListBox_Barcodes->hide();
    // Typing goes on in the barcode box while the hits are showing; a hit is taken with a click,
    // through itemClicked.
    ListBox_Barcodes->setFocusPolicy(Qt::NoFocus);
    ListBox_Barcodes->setStyleSheet(QStringLiteral("QListWidget { background: palette(tooltip-base); }"));
    ListBox_Members = Make<QListWidget>(this, "ListBox_Members");
    ListBox_Members->hide();

    // Data.
    MemDataset_Sales = Make<TMemDataset>(this, "MemDataset_Sales");
    Datasource_Sales = Make<TDataSource>(this, "Datasource_Sales");
    auto query = [this](TZQuery*& q, const char* name) {
        // The window is the parent and deletes the query with itself; the member is only a pointer
        // to it.
        q = new TZQuery(this);
        q->setObjectName(QString::fromLatin1(name));
    };
    query(ZQuery_SHANG_PIN_BIAO, "ZQuery_SHANG_PIN_BIAO");
    query(ZQuery_HUI_YUAN_BIAO, "ZQuery_HUI_YUAN_BIAO");
    query(ZQuery_SHUI_LV_BIAO, "ZQuery_SHUI_LV_BIAO");
    query(ZQuery_YOU_HUI_MA_BIAO, "ZQuery_YOU_HUI_MA_BIAO");
    query(ZQuery1, "ZQuery1");
    // The member find, the promo code and the list that follows the typed
    // card are opened again and again on a few statements: their statements
    // stay prepared and they read as small reads, in the connection's
    // standing read-committed transaction (each sees what another till
    // committed before it), starting no transaction of their own on the
    // window's thread. They are only read: what a sale changes of a member
    // goes through the sale's own write.
    for (TZQuery* q : {ZQuery_HUI_YUAN_BIAO, ZQuery_YOU_HUI_MA_BIAO, ZQuery1}) {
        // ZQuery_SHANG_PIN_BIAO and ZQuery_SHUI_LV_BIAO are left out and keep their defaults.
        // Whoever adds a query to this list must not write through it.
        q->SetKeepPrepared(true);
        q->SetReadOnly(true);
    }

    // This has to come after the widgets, since the menus attach to the grid, the key list, the
    // shipping button and the spelling check box. It also has to be done before that check box can
    // be toggled, because its handler below uses MenuItem_PIN_YIN.
    buildMenus();

    // Handlers.
    connect(BitBtn_Read_Barcode, &QPushButton::clicked, this, [this] { BitBtn_Read_BarcodeClick(); });
    connect(BitBtn_Select_Items, &QPushButton::clicked, this, [this] { BitBtn_Select_ItemsClick(); });
    connect(BitBtn_Payment, &QPushButton::clicked, this, [this] { BitBtn_PaymentClick(); });
    connect(BitBtn_Relogin, &QPushButton::clicked, this, [this] { BitBtn_ReloginClick(); });
    connect(BitBtn_Empty_Items, &QPushButton::clicked, this, [this] { BitBtn_Empty_ItemsClick(); });
    connect(BitBtn_Shipping_Items, &QPushButton::clicked, this, [this] { BitBtn_Shipping_ItemsClick(); });
    connect(BitBtn_Hold_Order, &QPushButton::clicked, this, [this] { BitBtn_Hold_OrderClick(); });
    connect(BitBtn_Unhold_Order, &QPushButton::clicked, this, [this] { BitBtn_Unhold_OrderClick(); });
    connect(BitBtn_Return_Exchange_Items, &QPushButton::clicked, this, [this] { BitBtn_Return_Exchange_ItemsClick(); });
    connect(BitBtn_Lock_System, &QPushButton::clicked, this, [] {
        // The main window is looked up at each click and not kept, so without one the button
        // simply does nothing.
        if (Main_Window()) Main_Window()->Lock_System();
    });
    connect(Edit_Barcode, &QLineEdit::textChanged, this, [this] { Edit_BarcodeChange(); });
    // textChanged also fires when the program fills the box, so this handler and the one for the
    // total run for computed figures as well as typed ones. Code in them that sets its own box
    // would call them again whenever the text really changes.
    connect(Edit_Tax, &QLineEdit::textChanged, this, [this] { Edit_TaxChange(); });
    connect(Edit_Total, &QLineEdit::textChanged, this, [this] { Edit_TotalChange(); });
    // textEdited fires for the operator's input only. A fee put in by the program therefore does
    // not count as typed, and the leave rule below does not apply it a second time.
    connect(Edit_Shipping, &QLineEdit::textEdited, this, [this] { m_shippingTyped = true; });
    // The operator panel follows the cashier box, also when a relogin sets it.
    connect(Edit_Cashier, &QLineEdit::textChanged, this,
            [this] { Set_Status_Text(2, QStringLiteral("操作员：") + Edit_Cashier->text().trimmed()); });
    connect(Edit_Quantity, &QLineEdit::textEdited, this, [this] { m_quantityTyped = true; });
    // Enter applies the fee at once (the box's hint says so).
    connect(Edit_Shipping, &QLineEdit::returnPressed, this, [this] { Edit_ShippingExit(); });
    // A command that uses the totals while the fee or the quantity is still
    // being typed takes it as leaving the box would.
    Set_Box_Leave_Rule(Edit_Shipping, [this] { return !m_shippingTyped || Edit_ShippingExit(); });
    // Unlike the fee's rule, this one answers true in either case; a typed quantity is applied
    // first.
    Set_Box_Leave_Rule(Edit_Quantity, [this] {
        if (m_quantityTyped) Edit_QuantityExit();
        return true;
    });
    connect(ListBox_Barcodes, &QListWidget::itemClicked, this, [this] { ListBox_BarcodesClick(); });
    // The check box and the menu item follow each other. Ticking the box ticks the item, whose own
    // handler in buildMenus() finds the box already ticked and stops. Qt emits toggled only on a
    // real change, so the two cannot chase each other.
    connect(CheckBox_PIN_YIN, &QCheckBox::toggled, this, [this](bool on) { MenuItem_PIN_YIN->setChecked(on); });

    Edit_Barcode->installEventFilter(this);
    Memo_Keys->installEventFilter(this);
    Edit_Receipt_Id->installEventFilter(this);
    Image1->installEventFilter(this);
    GroupBox_Ship_Info->installEventFilter(this);
    // Edit_Barcode and Memo_Keys were given the filter above as well. Qt keeps one entry per
    // filter object, so their events still reach the filter once. The receipt number, the picture
    // and the shipping box are filtered too but are not entry controls, so they stay out of this
    // list.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_Barcode, Edit_Card_Id, ComboBox_Price_Type, Memo_Keys,
                                                       ComboBox_Salesman, Edit_Promo_Code, Edit_Cashier_ID, DateEdit1,
                                                       Edit_Quantity, Edit_Shipping}) {
        w->installEventFilter(this);
        m_entryControls << w;
    }
}

// Makes the popup menus and connects their items, then hands over to three further builders. It
// relies on buildWindow() having made the widgets that the menus open from.
void Tform_sales::buildMenus()
{
    auto action = [this](QMenu* menu, QAction*& a, const char* name, const QString& caption, bool checkable = false) {
        // The menu owns the action, and the member only points to it, so the pointer is good for
        // as long as the menu lives.
        a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        return a;
    };

    PopupMenu_MO_LING = Make<QMenu>(this, "PopupMenu_MO_LING");
    action(PopupMenu_MO_LING, MenuItem_MoLing_Yuan, "MenuItem_MoLing_Yuan", QStringLiteral("抹零取整到元"));
    action(PopupMenu_MO_LING, MenuItem_MoLing_JIao, "MenuItem_MoLing_JIao", QStringLiteral("抹零取整到角"));
    action(PopupMenu_MO_LING, MenuItem_MoLing_Fen, "MenuItem_MoLing_Fen", QStringLiteral("抹零取整到分"));
    PopupMenu_MO_LING->addSeparator();
    action(PopupMenu_MO_LING, MenuItem_SiShe_Yuan, "MenuItem_SiShe_Yuan", QStringLiteral("四舍五入到元"));
    action(PopupMenu_MO_LING, MenuItem_SiShe_Jiao, "MenuItem_SiShe_Jiao", QStringLiteral("四舍五入到角"));
    action(PopupMenu_MO_LING, MenuItem_SiShe_Fen, "MenuItem_SiShe_Fen", QStringLiteral("四舍五入到分"));
    PopupMenu_MO_LING->addSeparator();
    action(PopupMenu_MO_LING, MenuItem_Show_Title, "MenuItem_Show_Title", QStringLiteral("标题显示合计"), true);
    // setChecked() emits toggled but never triggered, so this first tick does not run the command
    // connected below.
    MenuItem_Show_Title->setChecked(true);
    action(PopupMenu_MO_LING, MenuItem_ji_suan_qi, "MenuItem_ji_suan_qi", QStringLiteral("显折扣计算器"), true);
    action(PopupMenu_MO_LING, MenuItem15, "MenuItem15", QStringLiteral("设置背景颜色"));
    action(PopupMenu_MO_LING, MenuItem14, "MenuItem14", QStringLiteral("设置字体颜色"));

    connect(MenuItem_MoLing_Yuan, &QAction::triggered, this, [this] { MenuItem_MoLing_YuanClick(); });
    connect(MenuItem_MoLing_JIao, &QAction::triggered, this, [this] { MenuItem_MoLing_JIaoClick(); });
    connect(MenuItem_MoLing_Fen, &QAction::triggered, this, [this] { MenuItem_MoLing_FenClick(); });
    connect(MenuItem_SiShe_Yuan, &QAction::triggered, this, [this] { MenuItem_SiShe_YuanClick(); });
    connect(MenuItem_SiShe_Jiao, &QAction::triggered, this, [this] { MenuItem_SiShe_JiaoClick(); });
    connect(MenuItem_SiShe_Fen, &QAction::triggered, this, [this] { MenuItem_SiShe_FenClick(); });
    // Qt has flipped the tick when the menu item is chosen; the command
    // flips it itself when it is called directly.
    connect(MenuItem_Show_Title, &QAction::triggered, this, [this] {
        // Say the tick is on and the item is chosen: Qt turns it off, this line turns it on again,
        // and the command turns it off, so one choice makes one change. Without this line the two
        // flips would cancel out. setChecked() does not emit triggered, so the handler does not
        // call itself.
        MenuItem_Show_Title->setChecked(!MenuItem_Show_Title->isChecked());
        MenuItem_Show_TitleClick();
    });
    connect(MenuItem15, &QAction::triggered, this, [this] { MenuItem15Click(); });
    connect(MenuItem14, &QAction::triggered, this, [this] { MenuItem14Click(); });

    PopupMenu_DBGrid_Sales = Make<QMenu>(this, "PopupMenu_DBGrid_Sales");
    action(PopupMenu_DBGrid_Sales, MenuItem_Edit_Quantity, "MenuItem_Edit_Quantity", QStringLiteral("修改数量 *"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Edit_Price, "MenuItem_Edit_Price", QStringLiteral("修改售价 Insert"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Edit_Amount, "MenuItem_Edit_Amount", QStringLiteral("修改总金额 $"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Edit_Discount_Rate, "MenuItem_Edit_Discount_Rate", QStringLiteral("修改折扣率 /"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Edit_Discount, "MenuItem_Edit_Discount", QStringLiteral("修改折扣金额 >"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Quantity_Add, "MenuItem_Quantity_Add", QStringLiteral("数量加一(+)"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Quantity_Reduce, "MenuItem_Quantity_Reduce", QStringLiteral("数量减一(-)"));
    MenuItem_Line3 = PopupMenu_DBGrid_Sales->addSeparator();
    MenuItem_Line3->setObjectName(QStringLiteral("MenuItem_Line3"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Set_Gift, "MenuItem_Set_Gift", QStringLiteral("设为赠品"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Cancel_Gift, "MenuItem_Cancel_Gift", QStringLiteral("取消赠品"));
    action(PopupMenu_DBGrid_Sales, MenuItem_No_Tax, "MenuItem_No_Tax", QStringLiteral("免税"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Do_Tax, "MenuItem_Do_Tax", QStringLiteral("征税"));
    MenuItem3 = PopupMenu_DBGrid_Sales->addSeparator();
    MenuItem3->setObjectName(QStringLiteral("MenuItem3"));
    // This member is a submenu, not an action, and the two rounding-scope items are added to it.
    MenuItem_Qu_Zheng = PopupMenu_DBGrid_Sales->addMenu(QStringLiteral("取整模式"));
    MenuItem_Qu_Zheng->setObjectName(QStringLiteral("MenuItem_Qu_Zheng"));
    action(MenuItem_Qu_Zheng, MenuItem_Zheng_Ti, "MenuItem_Zheng_Ti", QStringLiteral("整体取整"), true);
    action(MenuItem_Qu_Zheng, MenuItem_Mei_Xiang, "MenuItem_Mei_Xiang", QStringLiteral("平均到每项"), true);
    QMenu* saleSettings = PopupMenu_DBGrid_Sales->addMenu(QStringLiteral("销售设置"));
    action(saleSettings, MenuItem_PIN_YIN, "MenuItem_PIN_YIN", QStringLiteral("拼音查询"), true);
    action(saleSettings, MenuItem_AutoDate, "MenuItem_AutoDate", QStringLiteral("自动日期"), true);
    // Of the five settings in this submenu, this one alone is ticked here; the other four start
    // without a tick.
    MenuItem_AutoDate->setChecked(true);
    action(saleSettings, MenuItem_Lock_Salesman, "MenuItem_Lock_Salesman", QStringLiteral("锁定销售员"), true);
    action(saleSettings, MenuItem_Lock_Price_Type, "MenuItem_Lock_Price_Type", QStringLiteral("锁定价格类型"), true);
    action(saleSettings, MenuItem_Lock_Discount_Rate, "MenuItem_Lock_Discount_Rate", QStringLiteral("锁定折扣率"), true);
    // The rounding-scope ticks are set by their commands.
    for (QAction* a : {MenuItem_Zheng_Ti, MenuItem_Mei_Xiang}) a->setCheckable(true);
    connect(MenuItem_Zheng_Ti, &QAction::triggered, this, [this] { MenuItem_Zheng_TiClick(); });
    // The two scope items are in no action group, so Qt does not keep them exclusive. Qt also
    // flips the tick and emits toggled before triggered: choosing this item while it is ticked
    // first sets perLineRounding to false through the handler below, and only then does the
    // command run.
    connect(MenuItem_Mei_Xiang, &QAction::triggered, this, [this] { MenuItem_Mei_XiangClick(); });
    // The till settings window sets the scope on this item too.
    connect(MenuItem_Mei_Xiang, &QAction::toggled, this, [this](bool on) { m_sale.terms.perLineRounding = on; });
    // Called after the handler above is connected, so a tick it changes also reaches m_sale.terms.
    // Qt does not report a change made before the connection.
    Set_Per_Line_Rounding_Term(true);
    connect(MenuItem_PIN_YIN, &QAction::toggled, this, [this](bool on) {
        // Listening to toggled means that a tick set by code moves the check box too, not only one
        // chosen from the menu.
        if (CheckBox_PIN_YIN->isChecked() != on) CheckBox_PIN_YIN->setChecked(on);
    });

    PopupMenu_Keys = Make<QMenu>(this, "PopupMenu_Keys");
    action(PopupMenu_Keys, MenuItem_Hide_Key_List, "MenuItem_Hide_Key_List", QStringLiteral("隐藏快捷键列表(&H)"));
    connect(MenuItem_Hide_Key_List, &QAction::triggered, this, [this] { MenuItem_Hide_Key_ListClick(); });

    PopupMenu_Shipping = Make<QMenu>(this, "PopupMenu_Shipping");
    action(PopupMenu_Shipping, MenuItem_Edit_Shipping_Information, "MenuItem_Edit_Shipping_Information",
           QStringLiteral("编辑"));
    action(PopupMenu_Shipping, MenuItem_Delete_Shipping_Information, "MenuItem_Delete_Shipping_Information",
           QStringLiteral("删除"));
    connect(MenuItem_Edit_Shipping_Information, &QAction::triggered, this,
            [this] { MenuItem_Edit_Shipping_InformationClick(); });
    connect(MenuItem_Delete_Shipping_Information, &QAction::triggered, this,
            [this] { MenuItem_Delete_Shipping_InformationClick(); });
    connect(BitBtn_Shipping_PopupMenu, &QPushButton::clicked, this, [this] {
        // The point is the button's lower left corner: a button 30 pixels high at (400, 500) on
        // the screen opens the menu at (400, 530). popup() returns at once and does not wait for a
        // choice.
        PopupMenu_Shipping->popup(
            BitBtn_Shipping_PopupMenu->mapToGlobal(QPoint(0, BitBtn_Shipping_PopupMenu->height())));
    });
    // With this policy Qt emits customContextMenuRequested instead of showing the editor's own
    // menu; under the default policy the signal below would not come.
    Memo_Keys->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo_Keys, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu_Keys->popup(Memo_Keys->mapToGlobal(p)); });
    DBGrid_Sales->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position relative to its viewport, so it is mapped from there.
    // Mapped from the grid itself, the menu would open off the pointer by the size of the headers
    // and frame.
    connect(DBGrid_Sales, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu_DBGrid_Sales->popup(DBGrid_Sales->viewport()->mapToGlobal(p)); });
    // These come last, when the menus and items made above exist. The line commands from
    // MenuItem_Edit_Quantity to MenuItem_Do_Tax have been given no handler up to this point.
    Build_Line_Command_Menus();
    Build_Function_Key_Handlers();
    Build_Look_Menus();
}
