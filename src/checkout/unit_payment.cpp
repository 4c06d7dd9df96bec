#include "checkout/unit_payment.h"

#include "checkout/receipt_exchange.h"
#include "checkout/shipping_details.h"
#include "devices/cash_drawer.h"
#include "devices/customer_display.h"
#include "devices/receipt_composer.h"
#include "devices/receipt_printing.h"
#include "foundation/lookup_sql.h"
#include "foundation/dataset.h"
#include "foundation/dbgrid.h"
#include "foundation/db_helpers.h"
#include "foundation/dialogs.h"
#include "foundation/form_helpers.h"
#include "foundation/ini_file.h"
#include "foundation/os_helpers.h"
#include "foundation/program_paths.h"
#include "foundation/session.h"
#include "foundation/settings_cache.h"
#include "foundation/sql.h"
#include "foundation/unit_money.h"
#include "sales/sale_lines.h"
#include "sales/sales_services.h"
#include "sales/unit_sales.h"
#include "shell/key_preview.h"
#include "shell/module_form.h"
#include "shell/unit_main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

Tform_payment* form_payment = nullptr;
QString Last_Change_Amount;

namespace {

const QString Not_Available = QStringLiteral("此功能尚未提供。");
const QString kPaymentCrLf = QStringLiteral("\r\n");

Member_Sale_Sms_Sender& smsSender()
{
    static Member_Sale_Sms_Sender sender;
    return sender;
}

// The sales window hands its sales to this window.
const bool g_openerInstalled = [] {
    Set_Payment_Window_Opener(&Open_Payment_Window_For_Sale);
    return true;
}();

QColor clGreen() { return QColor(0, 128, 0); }

void setTextColour(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

void setBackground(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

// A stored colour (0x00BBGGRR); system colours are left alone.
std::optional<QColor> storedColour(int v)
{
    if (v < 0 || v > 0xFFFFFF) return std::nullopt;
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

bool memberLoaded(const Tform_sales* s)
{
    return s && !s->Edit_Card_Id->text().trimmed().isEmpty() && s->ZQuery_HUI_YUAN_BIAO->Active()
        && s->ZQuery_HUI_YUAN_BIAO->RecordCount() == 1;
}

QString memberText(const TDataSet& m, const char* field) { return m.FieldByName(QLatin1String(field))->AsString(); }
Currency memberMoney(const TDataSet& m, const char* field) { return m.FieldByName(QLatin1String(field))->AsCurrency(); }

} // namespace

void Set_Member_Sale_Sms_Sender(Member_Sale_Sms_Sender sender) { smsSender() = std::move(sender); }

// ============================================================================
// Callers
// ============================================================================

void Open_Payment_Window_For_Sale(const Payment_Hand_Over& h)
{
    if (Find_Component(QStringLiteral("form_payment"))) return;
    auto* f = new Tform_payment;
    f->setWindowTitle(h.caption);
    f->Edit_YING_SHOU_JIN_E->setText(h.amountDue);
    f->ComboBox_YE_WU_LEI_XING->setCurrentIndex(h.businessType);
    if (h.memberCardLocked) {
        f->Edit_CHU_ZHI_KA_HAO->setText(h.memberCardText);
        f->Edit_CHU_ZHI_KA_HAO->setReadOnly(true);
        f->Edit_CHU_ZHI_KA_HAO->setEnabled(false);
    }
    f->Payment_Member_Card = h.paymentMemberCard;
    f->exec();   // frees the window when it closes
}

bool Open_Payment_Window_For_Top_Up(const Top_Up_Hand_Over& h)
{
    if (Find_Component(QStringLiteral("form_payment"))) return false;
    auto* f = new Tform_payment;
    f->setWindowTitle(h.caption);
    f->Edit_YING_SHOU_JIN_E->setText(Format_Money(Current_Money_Format(), h.amountDue));
    f->ComboBox_YE_WU_LEI_XING->setCurrentIndex(1);
    f->Edit_CHU_ZHI_KA_JIN_E->setReadOnly(true);
    f->Edit_CHU_ZHI_KA_HAO->setText(h.cardText);
    f->Payment_Member_Card = h.cardText.trimmed();
    f->Payment_Top_Up = h;
    f->exec();
    return Payment_Done;
}

// ============================================================================
// Creation
// ============================================================================

Tform_payment::Tform_payment(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("form_payment"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildWindow();
    FormCreate();
    // Published only once it is whole: a failing FormCreate (the server's
    // time) must not leave the global pointing at a dead window.
    form_payment = this;
}

Tform_payment::~Tform_payment()
{
    if (form_payment == this) form_payment = nullptr;
}

void Tform_payment::buildWindow()
{
    setWindowTitle(QStringLiteral("结账"));
    auto named = [](QObject* o, const char* name) { o->setObjectName(QString::fromLatin1(name)); };
    auto* outer = new QVBoxLayout(this);

    PageControl1 = new QTabWidget(this);
    named(PageControl1, "PageControl1");
    outer->addWidget(PageControl1);
    TabSheet1 = new QWidget;
    named(TabSheet1, "TabSheet1");
    TabSheet2 = new QWidget;
    named(TabSheet2, "TabSheet2");
    TabSheet3 = new QWidget;
    named(TabSheet3, "TabSheet3");
    TabSheet4 = new QWidget;
    named(TabSheet4, "TabSheet4");
    PageControl1->addTab(TabSheet1, QStringLiteral("支付方式(&P)"));
    PageControl1->addTab(TabSheet2, QStringLiteral("微信扫码付款(&C)"));
    PageControl1->addTab(TabSheet3, QStringLiteral("支付宝扫码付款(&A)"));
    PageControl1->addTab(TabSheet4, QStringLiteral("扫码收款说明(&H)"));
    // Every tab caption whole: the window is made wide enough for the row
    // of tabs instead of cutting captions or scrolling them.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->setElideMode(Qt::ElideNone);
    PageControl1->tabBar()->setExpanding(false);

    auto* grid = new QGridLayout(TabSheet1);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    int row = 0;
    auto amountRow = [&](QLineEdit*& box, const char* name, const QString& caption, QLabel** label = nullptr) {
        auto* l = new QLabel(caption, TabSheet1);
        box = new QLineEdit(TabSheet1);
        named(box, name);
        box->setText(QStringLiteral("0.00"));
        box->setFont(bold);
        grid->addWidget(l, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
        if (label) *label = l;
    };
    amountRow(Edit_YING_SHOU_JIN_E, "Edit_YING_SHOU_JIN_E", QStringLiteral("应付："));
    amountRow(Edit_XIAN_JIN_JIN_E, "Edit_XIAN_JIN_JIN_E", QStringLiteral("现金(F1)："));
    amountRow(Edit_JIE_JI_KA_JIN_E, "Edit_JIE_JI_KA_JIN_E", QStringLiteral("微信(F2)："));
    amountRow(Edit_ZHI_PIAO_JIN_E, "Edit_ZHI_PIAO_JIN_E", QStringLiteral("支付宝(F3)："));
    amountRow(Edit_CHU_ZHI_KA_JIN_E, "Edit_CHU_ZHI_KA_JIN_E", QStringLiteral("卡余额(F4)："), &Label9);
    named(Label9, "Label9");
    amountRow(Edit_XIN_YONG_KA_JIN_E, "Edit_XIN_YONG_KA_JIN_E", QStringLiteral("信用卡(F5)："));
    amountRow(Edit_ZHAO_LING_JIN_E, "Edit_ZHAO_LING_JIN_E", QStringLiteral("找零："), &Label7);
    named(Label7, "Label7");
    amountRow(Edit_LI_PIN_KA_JIN_E, "Edit_LI_PIN_KA_JIN_E", QStringLiteral("礼 品 卡："), &Label_LI_PIN_KA);
    named(Label_LI_PIN_KA, "Label_LI_PIN_KA");
    Label_LI_PIN_KA->hide();
    Edit_LI_PIN_KA_JIN_E->hide();
    Edit_DIAN_ZI_ZHANG_HU_JIN_E = new QLineEdit(TabSheet1);
    named(Edit_DIAN_ZI_ZHANG_HU_JIN_E, "Edit_DIAN_ZI_ZHANG_HU_JIN_E");
    Edit_DIAN_ZI_ZHANG_HU_JIN_E->setText(QStringLiteral("0.00"));
    Edit_DIAN_ZI_ZHANG_HU_JIN_E->hide();

    auto numberBox = [&](QLineEdit*& box, const char* name) {
        box = new QLineEdit(TabSheet1);
        named(box, name);
        box->hide();
    };
    numberBox(Edit_XIN_YONG_KA_HAO, "Edit_XIN_YONG_KA_HAO");
    numberBox(Edit_JIE_JI_KA_HAO, "Edit_JIE_JI_KA_HAO");
    numberBox(Edit_ZHI_PIAO_HAO, "Edit_ZHI_PIAO_HAO");
    numberBox(Edit_CHU_ZHI_KA_HAO, "Edit_CHU_ZHI_KA_HAO");
    numberBox(Edit_LI_PIN_KA_HAO, "Edit_LI_PIN_KA_HAO");
    numberBox(Edit_DIAN_ZI_ZHANG_HU_HAO, "Edit_DIAN_ZI_ZHANG_HU_HAO");
    ComboBox_YE_WU_LEI_XING = new QComboBox(TabSheet1);
    named(ComboBox_YE_WU_LEI_XING, "ComboBox_YE_WU_LEI_XING");
    ComboBox_YE_WU_LEI_XING->addItems({QStringLiteral("商品销售"), QStringLiteral("会员充值")});
    ComboBox_YE_WU_LEI_XING->hide();
    BitBtn_Qian_Zhang = new QPushButton(QStringLiteral("欠账"), TabSheet1);
    named(BitBtn_Qian_Zhang, "BitBtn_Qian_Zhang");
    BitBtn_Qian_Zhang->hide();

    CheckBox_Save_ZhaoLing = new QCheckBox(QStringLiteral("自动将找零存入会员账户(F11)"), this);
    named(CheckBox_Save_ZhaoLing, "CheckBox_Save_ZhaoLing");
    outer->addWidget(CheckBox_Save_ZhaoLing);

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    auto button = [&](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, this);
        named(b, name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(BitBtn_OK, "BitBtn_OK", QStringLiteral("结账打小票(Enter)"));
    button(BitBtn_Print_Order, "BitBtn_Print_Order", QStringLiteral("结账打销售单(F12)"));
    button(BitBtn_Debt, "BitBtn_Debt", QStringLiteral("欠账打小票(F8)"));
    button(BitBtn_Cancel, "BitBtn_Cancel", QStringLiteral("取消(Esc)"));
    button(BitBtn_Payment, "BitBtn_Payment", QStringLiteral("结账不打小票"));
    BitBtn_Payment->hide();
    BitBtn_Debt->setToolTip(QStringLiteral("F9欠账不打小票"));
    BitBtn_Print_Order->setToolTip(QStringLiteral("End结账不打销售单,F5欠账打销售单,F6欠账不打销售单"));

    Label_Hint = new QLabel(
        QStringLiteral("提示：要打印小票或销售单，请在 系统设置---硬件设置 中设置，然后点 保存 按钮。"), this);
    named(Label_Hint, "Label_Hint");
    Label_Hint->setWordWrap(true);
    outer->addWidget(Label_Hint);

    PopupMenu1 = new QMenu(this);
    named(PopupMenu1, "PopupMenu1");
    auto item = [&](QAction*& a, const char* name, const QString& caption) {
        a = PopupMenu1->addAction(caption);
        named(a, name);
    };
    item(MenuItem2, "MenuItem2", QStringLiteral("结账不打票(End)"));
    PopupMenu1->addSeparator();
    item(MenuItem1, "MenuItem1", QStringLiteral("欠账打销售单(F5)"));
    PopupMenu1->addSeparator();
    item(MenuItem3, "MenuItem3", QStringLiteral("销售单预览打印(F7)"));
    PopupMenu1->addSeparator();
    item(MenuItem_debet_not_receipt, "MenuItem_debet_not_receipt", QStringLiteral("欠账不打小票(F9)"));
    PopupMenu1->addSeparator();
    item(MenuItem_debet_not_order, "MenuItem_debet_not_order", QStringLiteral("欠账不打销售单(F6)"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    ZQuery_LI_PIN_KA_BIAO = new TZQuery(this);
    ZQuery1 = new TZQuery(this);

    // Rules and commands.
    for (QLineEdit* box : {Edit_YING_SHOU_JIN_E, Edit_XIAN_JIN_JIN_E, Edit_JIE_JI_KA_JIN_E, Edit_ZHI_PIAO_JIN_E,
                           Edit_CHU_ZHI_KA_JIN_E, Edit_XIN_YONG_KA_JIN_E, Edit_LI_PIN_KA_JIN_E,
                           Edit_DIAN_ZI_ZHANG_HU_JIN_E}) {
        connect(box, &QLineEdit::textChanged, this, [this, box] { Amount_Change(box); });
        Install_Numeric_Key_Filter(box);
        box->installEventFilter(this);
    }
    connect(Edit_ZHAO_LING_JIN_E, &QLineEdit::textChanged, this, [this] { Edit_ZHAO_LING_JIN_EChange(); });
    Edit_ZHAO_LING_JIN_E->installEventFilter(this);
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });
    connect(BitBtn_Print_Order, &QPushButton::clicked, this, [this] { BitBtn_Print_OrderClick(); });
    connect(BitBtn_Payment, &QPushButton::clicked, this, [this] { BitBtn_PaymentClick(); });
    connect(BitBtn_Debt, &QPushButton::clicked, this, [this] { BitBtn_DebtClick(); });
    connect(MenuItem2, &QAction::triggered, this, [this] { BitBtn_Payment->click(); });
    connect(MenuItem1, &QAction::triggered, this, [this] { MenuItem1Click(); });
    connect(MenuItem3, &QAction::triggered, this, [this] { MenuItem3Click(); });
    connect(MenuItem_debet_not_receipt, &QAction::triggered, this, [this] { MenuItem_debet_not_receiptClick(); });
    connect(MenuItem_debet_not_order, &QAction::triggered, this, [this] { MenuItem_debet_not_orderClick(); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Focus_Changed(now); });
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
}

void Tform_payment::FormCreate()
{
    // 1.
    Payment_Paid_Amount = Currency();
    Payment_Debt_Amount = Currency();
    Payment_Receipt_Copies = 1;
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move((s.width() - width()) / 2, (s.height() - height()) / 2 - 70);
    }
    Payment_Receipt_Printed = false;
    Payment_Sale_Time_Set = false;
    Payment_Sale_Time = Server_Now();
    // 2.
    Program_Dir(QStringLiteral("receipts"));
    // 3.
    Amounts_Validated = true;
    // 4.
    ComboBox_YE_WU_LEI_XING->clear();
    ComboBox_YE_WU_LEI_XING->addItems({QStringLiteral("0"), QStringLiteral("1")});
    // 5.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // 6.
    Payment_Done = false;
    // 8.
    Edit_XIN_YONG_KA_JIN_E->setText(Money_Text(Currency()));
    Edit_CHU_ZHI_KA_JIN_E->setText(Money_Text(Currency()));
    // 9., 10.
    Edit_ZHAO_LING_JIN_E->setReadOnly(true);
    BitBtn_Debt->setVisible(Sales_Has_Right(QStringLiteral("Q_QIAN_ZHANG_XIAO_SHOU")));
    MenuItem1->setVisible(!BitBtn_Debt->isHidden());
    Edit_YING_SHOU_JIN_E->setReadOnly(true);
    // 11.
    TIniFile sms(Program_Path(QStringLiteral("sms.ini")));
    Payment_Sms_Host = sms.ReadString(QStringLiteral("set"), QStringLiteral("ghostname"), QString());
    Payment_Sms_Port = sms.ReadInteger(QStringLiteral("set"), QStringLiteral("gport"), 4002);
}

// ============================================================================
// Small helpers
// ============================================================================

QString Tform_payment::Money_Text(Currency v) const { return Format_Money(Current_Money_Format(), v); }

Tform_sales* Tform_payment::Sales() const
{
    return dynamic_cast<Tform_sales*>(Find_Module_Form(QStringLiteral("form_sales")));
}

int Tform_payment::Payment_Business_Type() const { return ComboBox_YE_WU_LEI_XING->currentIndex(); }

Tenders Tform_payment::Read_Tenders() const
{
    Tenders t;
    t.due = Text_To_Currency(Edit_YING_SHOU_JIN_E->text());
    t.cash = Text_To_Currency(Edit_XIAN_JIN_JIN_E->text());
    t.creditCard = Text_To_Currency(Edit_XIN_YONG_KA_JIN_E->text());
    t.debitCard = Text_To_Currency(Edit_JIE_JI_KA_JIN_E->text());
    t.cheque = Text_To_Currency(Edit_ZHI_PIAO_JIN_E->text());
    t.storedValue = Text_To_Currency(Edit_CHU_ZHI_KA_JIN_E->text());
    t.giftCard = Text_To_Currency(Edit_LI_PIN_KA_JIN_E->text());
    t.eAccount = Text_To_Currency(Edit_DIAN_ZI_ZHANG_HU_JIN_E->text());
    return t;
}

Settle_Payment Tform_payment::Read_Payment() const
{
    Settle_Payment p;
    p.amounts = Read_Tenders();
    p.change = Text_To_Currency(Edit_ZHAO_LING_JIN_E->text());
    p.creditCardNo = Edit_XIN_YONG_KA_HAO->text();
    p.debitCardNo = Edit_JIE_JI_KA_HAO->text();
    p.chequeNo = Edit_ZHI_PIAO_HAO->text();
    p.giftCardNo = Edit_LI_PIN_KA_HAO->text();
    p.storedValueCardNo = Edit_CHU_ZHI_KA_HAO->text();
    p.eAccountNo = Edit_DIAN_ZI_ZHANG_HU_HAO->text();
    if (ZQuery_LI_PIN_KA_BIAO->Active() && ZQuery_LI_PIN_KA_BIAO->RecordCount() == 1)
        p.giftCardId = ZQuery_LI_PIN_KA_BIAO->FieldByName(QStringLiteral("ID"))->AsInteger();
    return p;
}

bool Tform_payment::Is_Amount_Box(QWidget* w) const
{
    return w == Edit_YING_SHOU_JIN_E || w == Edit_XIAN_JIN_JIN_E || w == Edit_JIE_JI_KA_JIN_E
        || w == Edit_ZHI_PIAO_JIN_E || w == Edit_CHU_ZHI_KA_JIN_E || w == Edit_XIN_YONG_KA_JIN_E
        || w == Edit_DIAN_ZI_ZHANG_HU_JIN_E || w == Edit_ZHAO_LING_JIN_E;
}

// ============================================================================
// Rules of the boxes
// ============================================================================

void Tform_payment::Amount_Change(QLineEdit* box)
{
    const Tenders t = Read_Tenders();
    const Currency change = t.change();
    Edit_ZHAO_LING_JIN_E->setText(Money_Text(change));
    switch (Change_Colour_Of(change)) {
    case Change_Colour::Black: setTextColour(Edit_ZHAO_LING_JIN_E, Qt::black); break;
    case Change_Colour::Blue: setTextColour(Edit_ZHAO_LING_JIN_E, Qt::blue); break;
    case Change_Colour::Green: setTextColour(Edit_ZHAO_LING_JIN_E, clGreen()); break;
    }
    if (box->text().trimmed().isEmpty()) return;
    if (Display_Enabled) {
        Customer_Display_Show(Display_Port, QString(), Lamp_Blank, Display_Baud);
        Customer_Display_Show(Display_Port, Money_Text(t.sum()), Lamp_Cash, Display_Baud);
    }
    Tform_sales* s = Sales();
    if (box == Edit_CHU_ZHI_KA_JIN_E && Payment_Business_Type() == 0 && memberLoaded(s)) {
        const Currency balance = memberMoney(*s->ZQuery_HUI_YUAN_BIAO, "JIN_E");
        setTextColour(box, t.storedValue > balance ? QColor(Qt::red) : palette().color(QPalette::Text));
    }
}

void Tform_payment::Edit_ZHAO_LING_JIN_EChange()
{
    const Currency due = Text_To_Currency(Edit_YING_SHOU_JIN_E->text());
    const Currency change = Text_To_Currency(Edit_ZHAO_LING_JIN_E->text());
    const Currency cash = Text_To_Currency(Edit_XIAN_JIN_JIN_E->text());
    Tform_sales* s = Sales();
    if (Payment_Business_Type() == 0 && s && !s->Edit_Card_Id->text().trimmed().isEmpty())
        CheckBox_Save_ZhaoLing->setVisible(Save_Change_Shown(due, cash, change));
    if (Credit_Sale_Allowed) BitBtn_Debt->setVisible(Debt_Button_Shown(due, change));
    if (Payment_Business_Type() == 1) BitBtn_Debt->hide();
    MenuItem1->setVisible(!BitBtn_Debt->isHidden());
}

void Tform_payment::Amount_Enter(QLineEdit* box)
{
    if (box->isReadOnly()) return;
    box->selectAll();
    const Currency due = Text_To_Currency(Edit_YING_SHOU_JIN_E->text());
    const Currency change = Text_To_Currency(Edit_ZHAO_LING_JIN_E->text());
    Enter_Fill fill = Amount_On_Enter(due, change);
    // The stored-value tender never goes below 0.
    if (box == Edit_CHU_ZHI_KA_JIN_E && fill.value < Currency()) fill.value = Currency();
    if (fill.clearOthers) {
        for (QLineEdit* t : {Edit_XIAN_JIN_JIN_E, Edit_XIN_YONG_KA_JIN_E, Edit_JIE_JI_KA_JIN_E, Edit_ZHI_PIAO_JIN_E,
                             Edit_CHU_ZHI_KA_JIN_E, Edit_LI_PIN_KA_JIN_E, Edit_DIAN_ZI_ZHANG_HU_JIN_E})
            if (t != box) t->setText(Money_Text(Currency()));
    }
    box->setText(Money_Text(fill.value));
    box->selectAll();
    Color_On_Enter(box, Edit_Enter_Color);
}

bool Tform_payment::Amount_Exit(QLineEdit* box)
{
    Amounts_Validated = true;
    const Currency value = Text_To_Currency(box->text());
    const Currency due = Text_To_Currency(Edit_YING_SHOU_JIN_E->text());
    box->setText(Money_Text(value));
    const QString name = box->objectName().toLower();
    QString message;
    if (name == QLatin1String("edit_xin_yong_ka_jin_e")) message = Credit_Card_Cap_Text;
    else if (name == QLatin1String("edit_jie_ji_ka_jin_e")) message = WeChat_Cap_Text;
    else if (name == QLatin1String("edit_zhi_piao_jin_e")) message = Alipay_Cap_Text;
    if (!message.isEmpty() && Capped_Tender_Refused(due, value)) {
        Show_Message(message);
        box->setText(Money_Text(Currency()));
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        Amounts_Validated = false;
        return false;
    }
    Color_On_Exit(box, Edit_Exit_Color);
    return true;
}

bool Tform_payment::Edit_CHU_ZHI_KA_JIN_EExit()
{
    QLineEdit* box = Edit_CHU_ZHI_KA_JIN_E;
    Amounts_Validated = true;
    box->setText(Money_Text(Text_To_Currency(box->text())));
    Color_On_Exit(box, Edit_Exit_Color);
    const Tenders t = Read_Tenders();
    Tform_sales* s = Sales();
    const bool member = Payment_Business_Type() == 0 && memberLoaded(s);
    const Currency balance = member ? memberMoney(*s->ZQuery_HUI_YUAN_BIAO, "JIN_E") : Currency();
    const Stored_Value_Fix fix = Check_Stored_Value(t, member, balance, Member_Overdraft_Allowed);
    if (fix.message.isEmpty()) return true;
    Show_Message(fix.message);
    box->setText(Money_Text(fix.value));
    return false;
}

void Tform_payment::Edit_LI_PIN_KA_HAOKeyPress()
{
    const QString number = Edit_LI_PIN_KA_HAO->text().trimmed();
    if (number.isEmpty()) {
        Show_Message(QStringLiteral("请输入礼品卡号。"));
        Edit_LI_PIN_KA_HAO->setFocus();
        return;
    }
    TZQuery* q = ZQuery_LI_PIN_KA_BIAO;
    q->Close();
    q->SetSQL(QStringLiteral("select * from LI_PIN_KA_BIAO Where KA_HAO=CAST(:KA_HAO AS VARCHAR(8191))"));
    q->ParamByName(QStringLiteral("KA_HAO"))->SetValue(Lookup_Sql::Text(number));
    q->Open();
    Edit_LI_PIN_KA_JIN_E->setReadOnly(true);
    if (q->RecordCount() != 1) {
        Show_Message(QStringLiteral("礼品卡号不存在。"));
        Edit_LI_PIN_KA_HAO->clear();
        Edit_LI_PIN_KA_JIN_E->setText(Money_Text(Currency()));
        return;
    }
    if (q->FieldByName(QStringLiteral("JIN_E"))->AsCurrency() > Currency()) Edit_LI_PIN_KA_JIN_E->setReadOnly(false);
    Edit_LI_PIN_KA_JIN_E->setText(Money_Text(Currency()));
    if (!Edit_LI_PIN_KA_JIN_E->isHidden()) {
        Focus_Box(Edit_LI_PIN_KA_JIN_E);
        Edit_LI_PIN_KA_JIN_E->selectAll();
    }
}

void Tform_payment::Edit_LI_PIN_KA_JIN_EEnter()
{
    Amounts_Validated = true;
    Edit_LI_PIN_KA_JIN_E->selectAll();
    Color_On_Enter(Edit_LI_PIN_KA_JIN_E, Edit_Enter_Color);
    TZQuery* q = ZQuery_LI_PIN_KA_BIAO;
    const bool editable = !Edit_LI_PIN_KA_HAO->text().trimmed().isEmpty() && q->Active() && q->RecordCount() == 1
                       && q->FieldByName(QStringLiteral("JIN_E"))->AsCurrency() > Currency();
    Edit_LI_PIN_KA_JIN_E->setReadOnly(!editable);
}

bool Tform_payment::Edit_LI_PIN_KA_JIN_EExit()
{
    Amounts_Validated = true;
    Color_On_Exit(Edit_LI_PIN_KA_JIN_E, Edit_Exit_Color);
    const Currency amount = Text_To_Currency(Edit_LI_PIN_KA_JIN_E->text());
    Edit_LI_PIN_KA_JIN_E->setText(Money_Text(amount));
    TZQuery* q = ZQuery_LI_PIN_KA_BIAO;
    if (!Edit_LI_PIN_KA_HAO->text().trimmed().isEmpty() && q->Active() && q->RecordCount() == 1
        && amount > q->FieldByName(QStringLiteral("JIN_E"))->AsCurrency()) {
        Amounts_Validated = false;
        Show_Message(Gift_Card_Short_Text);
        Edit_LI_PIN_KA_JIN_E->clear();
        return false;
    }
    return true;
}

void Tform_payment::Edit_CHU_ZHI_KA_HAOKeyPress()
{
    const QString card = Edit_CHU_ZHI_KA_HAO->text().trimmed();
    Tform_sales* s = Sales();
    if (card.isEmpty() || !s) return;
    s->Edit_Card_Id->setText(Edit_CHU_ZHI_KA_HAO->text());
    s->BitBtn_Find_Member->click();
    Edit_CHU_ZHI_KA_HAO->setText(s->Edit_Card_Id->text());
}

// ============================================================================
// Focus: the rules of entering and leaving a box
// ============================================================================

bool Tform_payment::Leave_Current()
{
    QWidget* w = m_current;
    if (!w) return true;
    m_current = nullptr;
    const bool wasMoving = m_inFocusMove;
    m_inFocusMove = true;
    bool ok = true;
    if (w == Edit_CHU_ZHI_KA_JIN_E) Edit_CHU_ZHI_KA_JIN_EExit();
    else if (w == Edit_LI_PIN_KA_JIN_E) Edit_LI_PIN_KA_JIN_EExit();
    else if (Is_Amount_Box(w)) ok = Amount_Exit(static_cast<QLineEdit*>(w));
    else Color_On_Exit(w, Edit_Exit_Color);
    m_inFocusMove = wasMoving;
    if (!ok) m_current = w;   // the failed box keeps the focus
    return ok;
}

bool Tform_payment::Check_Current_Box()
{
    QWidget* w = m_current;
    if (!w) return true;
    const bool wasMoving = m_inFocusMove;
    m_inFocusMove = true;
    bool ok = true;
    if (w == Edit_CHU_ZHI_KA_JIN_E) ok = Edit_CHU_ZHI_KA_JIN_EExit();
    else if (w == Edit_LI_PIN_KA_JIN_E) ok = Edit_LI_PIN_KA_JIN_EExit();
    else if (Is_Amount_Box(w)) ok = Amount_Exit(static_cast<QLineEdit*>(w));
    m_inFocusMove = wasMoving;
    return ok;
}

void Tform_payment::Enter_Control(QWidget* control)
{
    const bool wasMoving = m_inFocusMove;
    m_inFocusMove = true;
    m_current = nullptr;
    if (control == Edit_LI_PIN_KA_JIN_E) {
        m_current = control;
        Edit_LI_PIN_KA_JIN_EEnter();
    } else if (Is_Amount_Box(control)) {
        m_current = control;
        Amount_Enter(static_cast<QLineEdit*>(control));
    } else if (control == Edit_XIN_YONG_KA_HAO || control == Edit_JIE_JI_KA_HAO || control == Edit_ZHI_PIAO_HAO
               || control == Edit_CHU_ZHI_KA_HAO || control == Edit_LI_PIN_KA_HAO
               || control == Edit_DIAN_ZI_ZHANG_HU_HAO) {
        m_current = control;
        Color_On_Enter(control, Edit_Enter_Color);
    }
    m_inFocusMove = wasMoving;
}

bool Tform_payment::Focus_Box(QWidget* control)
{
    if (!control) return false;
    if (control != m_current) {
        if (!Leave_Current()) return false;
        Enter_Control(control);
    }
    m_inFocusMove = true;
    control->setFocus(Qt::OtherFocusReason);
    m_inFocusMove = false;
    return true;
}

void Tform_payment::Focus_Changed(QWidget* now)
{
    if (m_inFocusMove || m_closing || !now || now->window() != this || now == m_current) return;
    if (!Leave_Current()) return;
    Enter_Control(now);
}

bool Tform_payment::eventFilter(QObject* watched, QEvent* event)
{
    // A click selects the whole amount.
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto* e = qobject_cast<QLineEdit*>(watched)) QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

// ============================================================================
// Keys and commands
// ============================================================================

bool Tform_payment::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    QWidget* focused = QApplication::focusWidget();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (focused == Edit_LI_PIN_KA_HAO) {
            Edit_LI_PIN_KA_HAOKeyPress();
            return true;
        }
        if (focused == Edit_CHU_ZHI_KA_HAO) {
            Edit_CHU_ZHI_KA_HAOKeyPress();
            return true;
        }
        if (BitBtn_OK->isEnabled()) {
            Focus_Box(BitBtn_OK);
            // A box whose leaving rule failed has cleared the amounts
            // validated flag: the settle then stops at once.
            if (BitBtn_OK->isEnabled()) BitBtn_OK->click();
        }
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (BitBtn_Cancel->isEnabled()) {
            Focus_Box(BitBtn_Cancel);
            BitBtn_Cancel->click();
        }
        return true;
    }
    const bool debtUsable = !BitBtn_Debt->isHidden() && BitBtn_Debt->isEnabled();
    switch (key) {
    case Qt::Key_Insert: Receipt_Note(); return true;
    case Qt::Key_F8: if (debtUsable) BitBtn_Debt->click(); return true;
    case Qt::Key_F9: if (debtUsable) MenuItem_debet_not_receipt->trigger(); return true;
    case Qt::Key_F6: if (debtUsable) MenuItem_debet_not_order->trigger(); return true;
    case Qt::Key_F11:
        if (!CheckBox_Save_ZhaoLing->isHidden()) CheckBox_Save_ZhaoLing->setChecked(!CheckBox_Save_ZhaoLing->isChecked());
        return true;
    case Qt::Key_F1: Focus_Box(Edit_XIAN_JIN_JIN_E); return true;
    case Qt::Key_F2: Focus_Box(Edit_JIE_JI_KA_JIN_E); return true;
    case Qt::Key_F3: Focus_Box(Edit_ZHI_PIAO_JIN_E); return true;
    case Qt::Key_F4: if (!Edit_CHU_ZHI_KA_JIN_E->isHidden()) Focus_Box(Edit_CHU_ZHI_KA_JIN_E); return true;
    case Qt::Key_F5:
        Focus_Box(Edit_XIN_YONG_KA_JIN_E);
        if (MenuItem1->isVisible()) MenuItem1->trigger();
        return true;
    case Qt::Key_F10: Open_Cash_Drawer(); return true;
    case Qt::Key_PageUp: Reprint_Last_Receipt(); return true;
    case Qt::Key_F12: if (BitBtn_Print_Order->isEnabled()) BitBtn_Print_Order->click(); return true;
    case Qt::Key_F7: MenuItem3->trigger(); return true;
    case Qt::Key_End: if (BitBtn_Payment->isEnabled()) BitBtn_Payment->click(); return true;
    default: break;
    }
    if (mods & (Qt::AltModifier | Qt::ControlModifier)) {
        QWidget* page = nullptr;
        if (key == Qt::Key_P) page = TabSheet1;
        else if (key == Qt::Key_C) page = TabSheet2;
        else if (key == Qt::Key_A) page = TabSheet3;
        else if (key == Qt::Key_H) page = TabSheet4;
        if (page) {
            PageControl1->setCurrentWidget(page);
            return true;
        }
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && focused && qobject_cast<QLineEdit*>(focused)) {
        focusNextPrevChild(key == Qt::Key_Down);
        return true;
    }
    return false;
}

void Tform_payment::Receipt_Note()
{
    QString note;
    if (!Input_Box(QStringLiteral("小票备注"), QStringLiteral("请输入本单小票备注："), note)) return;
    Tform_sales* s = Sales();
    if (Payment_Business_Type() == 0 && s) {
        TMemDataset* ds = s->MemDataset_Sales;
        const TBookmark back = ds->GetBookmark();
        ds->DisableControls();
        const auto enable = qScopeGuard([ds] { ds->EnableControls(); });
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ds->Edit();
            ds->FieldByName(QLatin1String(Sale_Line::BEI_ZHU))->SetAsString(note);
            if (!ds->Post()) ds->Cancel();
        }
        if (back.isValid()) ds->GotoBookmark(back);
    }
    Payment_Receipt_Note = note;
    // The note is written again with the sale's values; a failure here is
    // only reported.
    try {
        Write_Receipt_Text_Value(QStringLiteral("ReceiptNote"), note);
    } catch (const Receipt_File_Error& e) {
        Show_Message(e.message(), QStringLiteral("错误"), DialogIcon::Error);
    }
}

void Tform_payment::BitBtn_OKClick() { Settle(Settle_Command{}); }

void Tform_payment::BitBtn_CancelClick()
{
    Set_Settle_Buttons(false);
    Payment_Done = false;
    Close_Dialog(QDialog::Rejected);
}

// The slip, unprinted and credit settles and the slip preview come with the
// sales slip.
void Tform_payment::BitBtn_Print_OrderClick() { Show_Message(Not_Available); }
void Tform_payment::BitBtn_PaymentClick() { Show_Message(Not_Available); }
void Tform_payment::BitBtn_DebtClick() { Show_Message(Not_Available); }
void Tform_payment::MenuItem1Click() { Show_Message(Not_Available); }
void Tform_payment::MenuItem3Click() { Show_Message(Not_Available); }
void Tform_payment::MenuItem_debet_not_receiptClick() { Show_Message(Not_Available); }
void Tform_payment::MenuItem_debet_not_orderClick() { Show_Message(Not_Available); }

void Tform_payment::Set_Settle_Buttons(bool enabled)
{
    for (QPushButton* b : {BitBtn_OK, BitBtn_Print_Order, BitBtn_Debt, BitBtn_Cancel}) b->setEnabled(enabled);
}

// ============================================================================
// The settle
// ============================================================================

void Tform_payment::Fix_Sale_Time()
{
    if (Payment_Sale_Time_Set) return;
    Payment_Sale_Time_Set = true;
    Payment_Sale_Time = Server_Now();
}

Settle_Request Tform_payment::Build_Request(const Settle_Payment& p, Currency changeToMember,
                                            const std::optional<Settle_Debt>& debt) const
{
    Settle_Request r;
    r.businessType = Payment_Business_Type();
    r.payment = p;
    r.paymentMemberCard = Payment_Member_Card;
    r.tillId = Payment_Till_Id;
    r.employee = Current_Employee_Code;
    r.shopName = Shop_Name;
    r.saleTime = Payment_Sale_Time;
    r.memberOverdraftAllowed = Member_Overdraft_Allowed;
    r.changeToMember = changeToMember;
    r.debt = debt;
    Tform_sales* s = Sales();
    if (s) r.salesman = s->ComboBox_Salesman->currentText().trimmed();
    if (r.businessType == 0 && s) {
        Settle_Sale sale;
        TMemDataset* ds = s->MemDataset_Sales;
        sale.lines = Read_Sale_Lines(*ds);
        sale.memberCard = s->Edit_Card_Id->text().trimmed();
        if (memberLoaded(s)) sale.memberId = s->ZQuery_HUI_YUAN_BIAO->FieldByName(QStringLiteral("ID"))->AsInteger();
        sale.cashier = s->Edit_Cashier->text().trimmed();
        sale.till = s->Edit_Cashier_ID->text().trimmed();
        sale.total = Text_To_Currency(s->Edit_Total->text());
        sale.quantity = Text_To_Currency(s->Edit_Quantity->text());
        sale.points = Text_To_Currency(s->Edit_Point->text());
        sale.shippingFee = Text_To_Currency(s->Edit_Shipping->text());
        if (ds->Active() && !ds->IsEmpty()) {
            sale.date = ds->FieldByName(QLatin1String(Sale_Line::SHI_JIAN))->AsDateTime().date();
            sale.warehouse = ds->FieldByName(QLatin1String(Sale_Line::CANG_KU))->AsString();
        }
        if (!sale.date.isValid()) sale.date = Payment_Sale_Time.date();
        if (!s->Label_Shipping_Information->text().trimmed().isEmpty()) sale.shipping = Shipping_For_Settlement();
        r.sale = sale;
    }
    if (r.businessType == 1 && Payment_Top_Up) {
        r.topUp = Payment_Top_Up->topUp;
        r.topUp->typedCard = Payment_Top_Up->cardText;
    }
    return r;
}

bool Tform_payment::Settle(const Settle_Command& command)
{
    // S1. The box being typed in is checked here, whatever ran the command
    // (a click or a key that does not move the focus skips its leaving).
    if (!Amounts_Validated) return false;
    if (!Check_Current_Box()) return false;
    // S2.
    if (Edit_YING_SHOU_JIN_E->text().trimmed().isEmpty()) {
        Show_Message(QStringLiteral("请输入应收金额。"));
        Focus_Box(Edit_YING_SHOU_JIN_E);
        return false;
    }
    // S3.
    const Settle_Payment payment = Read_Payment();
    const Tenders& t = payment.amounts;
    // S4 (a credit settle owes the shortfall instead).
    const Currency owed = command.debt ? command.debt->amount : Currency();
    if (!Settle_Accepts(t.due, payment.change - owed)) {
        PageControl1->setCurrentWidget(TabSheet1);
        Beep(500, 100);
        Show_Message(Short_Payment_Text);
        m_inFocusMove = true;
        Edit_XIAN_JIN_JIN_E->setFocus(Qt::OtherFocusReason);
        m_inFocusMove = false;
        m_current = Edit_XIAN_JIN_JIN_E;
        Edit_XIAN_JIN_JIN_E->selectAll();
        return false;
    }
    if (t.storedValue < Currency()) {
        Show_Message(Balance_Negative_Text);
        Focus_Box(Edit_CHU_ZHI_KA_JIN_E);
        return false;
    }
    const bool sale = Payment_Business_Type() == 0;
    // A top-up of a card that is not the selected member writes nothing.
    if (!sale && (!Payment_Top_Up
                  || Payment_Top_Up->cardText.trimmed().toLower() != Payment_Top_Up->topUp.memberCard.trimmed().toLower())) {
        Show_Message(Top_Up_No_Member_Text);
        Payment_Done = false;
        Close_Dialog(QDialog::Rejected);
        return false;
    }
    // S6: the change that goes into the member's account.
    Currency changeToMember;
    Tform_sales* s = Sales();
    if (command.changeToMember && sale && payment.change > Currency() && !CheckBox_Save_ZhaoLing->isHidden()
        && CheckBox_Save_ZhaoLing->isChecked() && memberLoaded(s))
        changeToMember = payment.change;
    // S10.
    Set_Settle_Buttons(false);
    Fix_Sale_Time();
    // S11 to S18 and S22, in one transaction.
    Settle_Result result;
    try {
        result = Write_Settlement(Shared_Connection(), Build_Request(payment, changeToMember, command.debt));
    } catch (const Settle_Refused& e) {
        Show_Message(e.message());
        Set_Settle_Buttons(true);
        return false;
    } catch (const DbError& e) {
        Show_Message(QStringLiteral("结账失败，本单没有保存，请重新结账。") + kPaymentCrLf + e.message(), QStringLiteral("错误"),
                     DialogIcon::Error);
        Set_Settle_Buttons(true);
        return false;
    }
    // S12a.
    Payment_Done = true;
    m_settled = true;
    if (changeToMember > Currency()) Edit_ZHAO_LING_JIN_E->setText(Money_Text(Currency()));
    After_Commit(command, result);
    return true;
}

void Tform_payment::After_Commit(const Settle_Command& command, const Settle_Result& result)
{
    const bool sale = Payment_Business_Type() == 0;
    const Tenders tenders = Read_Tenders();
    const Currency change = Text_To_Currency(Edit_ZHAO_LING_JIN_E->text());
    // Printing and the files report their own problems; the sale is stored
    // and the window goes on to clear it.
    auto guarded = [](const std::function<void()>& step) {
        try {
            step();
            return true;
        } catch (const File_Write_Error& e) {
            Show_Message(e.message(), QStringLiteral("错误"), DialogIcon::Error);
        } catch (const DbError& e) {
            Show_Message(e.message(), QStringLiteral("错误"), DialogIcon::Error);
        }
        return false;
    };
    // False once a receipt file of this sale could not be written: the
    // files may then hold another sale, and nothing is composed from them.
    bool receiptFilesWritten = true;
    // S7.
    if (command.keepLastChange) Last_Change_Amount = Edit_ZHAO_LING_JIN_E->text().trimmed();
    // S5.
    if (Open_Drawer_At_Checkout) Open_Cash_Drawer();
    // S8: the receipt with the stored number, printed after the commit.
    QString receipt;
    if (sale) {
        receiptFilesWritten = guarded([&] { Write_Receipt_Values(result.receiptNumber, result.member, receipt); });
        if (!receiptFilesWritten) {
            receipt.clear();
        } else if (command.print == Settle_Command::Print::Receipt && Print_Receipt_At_Checkout && !Payment_Receipt_Printed) {
            Payment_Receipt_Printed = true;
            Print_Receipt(receipt, Payment_Receipt_Copies);
        } else if (command.print == Settle_Command::Print::Sales_Slip && Print_Receipt_At_Checkout
                   && !Payment_Receipt_Printed && command.printSlip) {
            Payment_Receipt_Printed = true;
            command.printSlip();
        }
    }
    // S9.
    if (Display_Enabled) {
        QThread::msleep(100);
        Customer_Display_Show(Display_Port, QStringLiteral("fff"), Lamp_Blank, Display_Baud);
        Customer_Display_Show(Display_Port, Edit_ZHAO_LING_JIN_E->text(), Lamp_Change, Display_Baud);
    }
    Tform_sales* s = Sales();
    if (sale && s) {
        // S14.
        s->Edit_Receipt_Id->setText(QString::number(result.receiptNumber));
        // The member query holds the member as stored now.
        if (memberLoaded(s)) guarded([&] { s->ZQuery_HUI_YUAN_BIAO->Refresh(); });
        // S16: the level reached.
        if (result.levelCrossed && result.member) {
            const Member_Values& m = *result.member;
            Show_Message(QStringLiteral("会员：") + m.card + QStringLiteral(" ") + m.name + QStringLiteral(" ")
                         + QStringLiteral("升级成功。") + kPaymentCrLf + QStringLiteral("会员级别：") + m.level + kPaymentCrLf
                         + QStringLiteral("折 扣 率：") + Money_Text(m.rate) + kPaymentCrLf + QStringLiteral("积 分 比：")
                         + Money_Text(m.pointsRatio));
        }
        // S18: the items list in settle form.
        if (receiptFilesWritten)
            receiptFilesWritten = guarded([&] { Write_Items_List(Items_List_Of(*s->MemDataset_Sales, Items_List_Form::Settle)); });
        // S19.
        s->Edit_Ying_Fu->setText(Money_Text(tenders.due));
        s->Edit_Shi_Shou->setText(Money_Text(tenders.sum()));
        s->Edit_Zhao_Ling->setText(Money_Text(change));
        // S20.
        const QString card = s->Edit_Card_Id->text().trimmed();
        if (!card.isEmpty() && !Payment_Sms_Host.trimmed().isEmpty() && smsSender())
            smsSender()(Payment_Sms_Host, Payment_Sms_Port, card);
        // The sale's delivery details have been stored with it.
        Forget_Open_Sale_Shipping();
        s->Label_Shipping_Information->clear();
        if (!s->GroupBox_Ship_Info->title().contains(QStringLiteral("图片"))) {
            s->BitBtn_Shipping_Items->show();
            s->BitBtn_Shipping_PopupMenu->hide();
        }
        // S21.
        if (!Keep_Sales_List) {
            s->BitBtn_Empty_Items->click();
        } else {
            s->DBGrid_Sales->setEnabled(false);
            for (QWidget* w : std::initializer_list<QWidget*>{
                     s->DateEdit1, s->Edit_Promo_Code, s->ComboBox_Salesman, s->Edit_Receipt_Id, s->Edit_Cashier_ID,
                     s->Edit_Cashier, s->Edit_Card_Id, s->GroupBox_Member_Info, s->GroupBox_Ship_Info,
                     s->ComboBox_Price_Type, s->Edit_Quantity, s->Edit_Subtotal, s->Edit_Discount_Rate, s->Edit_Discount,
                     s->Edit_Point, s->Edit_Shipping, s->Edit_Tax_Rate, s->Edit_Tax, s->Edit_Total})
                w->setEnabled(s->DBGrid_Sales->isEnabled());
        }
    }
    if (!sale && Payment_Top_Up && result.member) {
        // S22: the sales window showing the same member shows its new values.
        const QString card = Payment_Top_Up->cardText.trimmed();
        if (s && s->Edit_Card_Id->text().trimmed() == card) {
            guarded([&] {
                TZQuery* q = s->ZQuery_HUI_YUAN_BIAO;
                if (!q->Active()) return;
                q->Refresh();
                if (q->RecordCount() != 1) return;
                auto n = [&](const char* f) { return Money_Text(memberMoney(*q, f)); };
                s->Label_Member_Information->setText(
                    QStringLiteral("姓名: ") + memberText(*q, "XING_MING") + QStringLiteral(" 性别:")
                    + memberText(*q, "XING_BIE") + QStringLiteral(" 等级:") + memberText(*q, "LEI_XING") + kPaymentCrLf
                    + QStringLiteral("次数:") + n("XIAO_FEI_CI_SHU") + QStringLiteral(" 数量:") + n("XIAO_FEI_SHU_LIANG")
                    + QStringLiteral(" 金额:") + n("XIAO_FEI_JIN_E") + kPaymentCrLf + QStringLiteral("余额:") + n("JIN_E")
                    + QStringLiteral(" 余次:") + n("CI_SHU") + QStringLiteral(" 积分:") + n("JI_FEN") + kPaymentCrLf
                    + QStringLiteral("备    注：") + memberText(*q, "BEI_ZHU") + kPaymentCrLf + QStringLiteral("上次消费：")
                    + memberText(*q, "XIAO_FEI_RI_QI") + kPaymentCrLf + QStringLiteral("开卡日期：")
                    + memberText(*q, "KAI_KA_RI_QI"));
            });
        }
        if (Payment_Top_Up->afterTopUp) Payment_Top_Up->afterTopUp(*result.member);
    }
    if (sale) {
        // S23.
        receipt.clear();
        guarded([&] {
            if (receiptFilesWritten) receipt = Compose_Receipt(Receipt_Template, Receipt_Title, Receipt_Message);
            Write_Last_Receipt_Id(result.receiptNumber);
        });
    } else if (result.member) {
        // S24.
        const Member_Values& m = *result.member;
        const QString rule = QString(27, QLatin1Char('-'));
        const Date_Formats formats = Program_Date_Formats();
        receipt = QStringLiteral("会员充值") + kPaymentCrLf + rule + kPaymentCrLf + QStringLiteral("会员卡号：") + m.card + kPaymentCrLf
                + QStringLiteral("本次充值：") + Edit_YING_SHOU_JIN_E->text() + kPaymentCrLf + rule + kPaymentCrLf
                + QStringLiteral("当前卡金额：") + Money_Text(m.balance) + kPaymentCrLf + QStringLiteral("当前卡次数：")
                + Format_Money(Current_Quantity_Format(), m.times) + kPaymentCrLf + QStringLiteral("当前卡积分：")
                + Money_Text(m.points) + kPaymentCrLf + rule + kPaymentCrLf + Payment_Sale_Time.date().toString(formats.shortDate)
                + QStringLiteral(" ") + Payment_Sale_Time.time().toString(formats.time) + kPaymentCrLf + kPaymentCrLf + kPaymentCrLf;
        Payment_Receipt_Printed = false;
        if (Print_Receipt_At_Checkout) {
            Payment_Receipt_Printed = true;
            Print_Receipt(receipt, Payment_Receipt_Copies);
        }
    }
    // S25.
    guarded([&] { Write_Last_Receipt(receipt); });
    // S26.
    if (sale) Close_Stale_Forms();
    Close_Dialog(QDialog::Accepted);
}

void Tform_payment::Write_Receipt_Values(int receiptNumber, const std::optional<Member_Values>& member, QString& text)
{
    Fix_Sale_Time();
    if (Payment_Business_Type() != 0) return;
    Tform_sales* s = Sales();
    if (!s) return;
    // The receipt is composed only from files this sale has written: the
    // old ones go first, and a file that cannot be written stops here (the
    // caller reports it; the text stays empty).
    Clear_Receipt_Files();
    Write_Items_List(Items_List_Of(*s->MemDataset_Sales, Items_List_Form::Receipt));
    {
        Sale_Receipt_Input in;
        in.receiptNumber = receiptNumber;
        in.saleTime = Payment_Sale_Time;
        in.cashier = s->Edit_Cashier->text();
        in.cashierId = s->Edit_Cashier_ID->text();
        in.subtotal = s->Edit_Subtotal->text();
        in.discount = s->Edit_Discount->text();
        in.discountRate = s->Edit_Discount_Rate->text();
        in.tax = s->Edit_Tax->text();
        in.shipping = s->Edit_Shipping->text();
        in.payable = Edit_YING_SHOU_JIN_E->text();
        in.total = s->Edit_Total->text();
        in.quantity = s->Edit_Quantity->text();
        in.tenders = Read_Tenders();
        in.change = Text_To_Currency(Edit_ZHAO_LING_JIN_E->text());
        in.warehouse = s->ComboBox_CANG_KU->currentText();
        in.salesman = s->ComboBox_Salesman->currentText();
        in.receiptNote = Payment_Receipt_Note;
        if (memberLoaded(s)) {
            const TZQuery& q = *s->ZQuery_HUI_YUAN_BIAO;
            in.member = true;
            in.memberCard = memberText(q, "KA_HAO");
            in.memberName = memberText(q, "XING_MING");
            in.currentPoints = s->Edit_Point->text();
            if (member) {
                in.totalPoints = member->points;
                in.cardBalance = member->balance;
                in.availableTimes = member->times;
            } else {
                in.totalPoints = memberMoney(q, "JI_FEN") + Text_To_Currency(s->Edit_Point->text());
                in.cardBalance = memberMoney(q, "JIN_E") - in.tenders.storedValue;
                in.availableTimes = memberMoney(q, "CI_SHU");
            }
        }
        // The shipping file holds this sale's delivery, whoever wrote it last.
        if (Open_Sale_Shipping()) Write_Shipping_File(*Open_Sale_Shipping());
        Write_Receipt_Text(Sale_Receipt_Text(in));
    }
    text = Compose_Receipt(Receipt_Template, Receipt_Title, Receipt_Message);
}

void Tform_payment::Close_Stale_Forms()
{
    if (Payment_Business_Type() != 0) return;
    for (const char* name : {"form_items", "form_members", "form_end_of_day", "form_reports"}) {
        QWidget* w = Find_Component(QString::fromLatin1(name));
        if (!w) continue;
        if (auto* m = qobject_cast<TModuleForm*>(w)) m->Close_Form();
        else w->close();
    }
}

// ============================================================================
// Showing and closing
// ============================================================================

void Tform_payment::Read_Till_Id()
{
    Payment_Till_Id = TIniFile(Program_Path(QStringLiteral("Privates\\cashier_id.ini")))
                          .ReadString(QStringLiteral("Cashier"), QStringLiteral("ID"), QString());
    if (Tform_sales* s = Sales()) Payment_Till_Id = s->Edit_Cashier_ID->text().trimmed();
}

void Tform_payment::Add_To_Pick_List(const char* column, const QString& entry)
{
    if (entry.trimmed().isEmpty()) return;
    Connection& c = Shared_Connection();
    const QString col = QString::fromLatin1(column);
    QSqlQuery q = Sql_Exec(c, QStringLiteral("Select %1 from SHU_XING_BIAO").arg(col));
    const bool hasRow = q.next();
    QString list;
    if (hasRow) {
        const QVariant v = q.value(0);
        list = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    }
    if (Text_In_List(entry, list)) return;
    const QString value = list.trimmed().isEmpty() ? entry.trimmed() : list.trimmed() + kPaymentCrLf + entry.trimmed();
    if (hasRow) Sql_Exec(c, QStringLiteral("UPDATE SHU_XING_BIAO SET %1 = ?").arg(col), {value.toUtf8()});
    else Sql_Exec(c, QStringLiteral("INSERT INTO SHU_XING_BIAO (%1) VALUES (?)").arg(col), {value.toUtf8()});
}

void Tform_payment::FormShow()
{
    const bool topUp = Payment_Business_Type() == 1;
    Tform_sales* s = Sales();
    // 1.
    PageControl1->setCurrentWidget(TabSheet1);
    // 2.
    if (topUp) {
        BitBtn_Debt->hide();
        MenuItem1->setVisible(false);
    }
    // 3.
    Read_Till_Id();
    Payment_Receipt_Copies = TIniFile(Program_Path(QStringLiteral("Privates\\Printer.ini")))
                                 .ReadInteger(QStringLiteral("Printer"), QStringLiteral("iCopies"), 1);
    CheckBox_Save_ZhaoLing->setChecked(TIniFile(Program_Path(QStringLiteral("Privates\\panelshow.ini")))
                                           .ReadBool(QStringLiteral("set"), QStringLiteral("CheckBox_Save_ZhaoLing"), false));
    // 4.
    if (topUp) CheckBox_Save_ZhaoLing->hide();
    else CheckBox_Save_ZhaoLing->setVisible(s && !s->Edit_Card_Id->text().trimmed().isEmpty());
    // 5. (with 3)
    // 7.
    setTextColour(Edit_YING_SHOU_JIN_E, Qt::red);
    // 8.
    Edit_XIAN_JIN_JIN_E->setEnabled(true);
    Edit_XIAN_JIN_JIN_E->setText(Money_Text(Currency()));
    const Currency due = Text_To_Currency(Edit_YING_SHOU_JIN_E->text());
    if (Cash_Equals_Payable || due < Currency()) Edit_XIAN_JIN_JIN_E->setText(Edit_YING_SHOU_JIN_E->text());
    m_inFocusMove = true;
    Edit_XIAN_JIN_JIN_E->setFocus(Qt::OtherFocusReason);
    m_inFocusMove = false;
    m_current = Edit_XIAN_JIN_JIN_E;
    Color_On_Enter(Edit_XIAN_JIN_JIN_E, Edit_Enter_Color);
    Edit_XIAN_JIN_JIN_E->selectAll();
    // 9.
    Label_Hint->setVisible(!Print_Receipt_At_Checkout);
    // 10.
    try {
        Load_Global_Settings();
    } catch (const DbError& e) {
        Show_Message(e.message(), QStringLiteral("错误"), DialogIcon::Error);
    }
    // 12.
    if (s) {
        Shop_Name = s->Panel_Company_Name->text().trimmed();
        const bool shown = !s->GroupBox_Member_Info->isHidden();
        Label9->setVisible(shown);
        Edit_CHU_ZHI_KA_JIN_E->setVisible(shown);
        if (s->ZQuery_HUI_YUAN_BIAO->Active() && s->ZQuery_HUI_YUAN_BIAO->RecordCount() == 1) {
            const Currency balance = memberMoney(*s->ZQuery_HUI_YUAN_BIAO, "JIN_E");
            if (balance > Currency()) {
                setWindowTitle(windowTitle() + QStringLiteral(" - ") + QStringLiteral("卡余额：") + Money_Text(balance));
                QPalette p = Label9->palette();
                p.setColor(QPalette::WindowText, Qt::red);
                Label9->setPalette(p);
            }
        }
    }
    // 11., 13., 14.
    try {
        Add_To_Pick_List("GONG_SI_MING_CHENG", Shop_Name);
        Add_To_Pick_List("SHOU_YIN_TAI", Payment_Till_Id);
    } catch (const DbError& e) {
        Show_Message(e.message(), QStringLiteral("错误"), DialogIcon::Error);
    }
    // 15.
    Last_Change_Amount = Edit_ZHAO_LING_JIN_E->text().trimmed();
    // 16.
    TIniFile colours(Program_Path(QStringLiteral("Privates\\colors.ini")));
    if (colours.ValueExists(QStringLiteral("set"), QStringLiteral("edit.total.color")))
        if (auto c = storedColour(colours.ReadInteger(QStringLiteral("set"), QStringLiteral("edit.total.color"), -1)))
            setBackground(Edit_YING_SHOU_JIN_E, *c);
    if (colours.ValueExists(QStringLiteral("set"), QStringLiteral("edit.total.font.color")))
        if (auto c = storedColour(colours.ReadInteger(QStringLiteral("set"), QStringLiteral("edit.total.font.color"), -1)))
            setTextColour(Edit_YING_SHOU_JIN_E, *c);
}

void Tform_payment::FormActivate() { Read_Till_Id(); }

void Tform_payment::FormCloseQuery()
{
    TIniFile(Program_Path(QStringLiteral("Privates\\panelshow.ini")))
        .WriteBool(QStringLiteral("set"), QStringLiteral("CheckBox_Save_ZhaoLing"), CheckBox_Save_ZhaoLing->isChecked());
}

void Tform_payment::FormClose()
{
    // A cancelled payment leaves the open sale, and its delivery details,
    // as they were; a settled sale has stored them (After_Commit).
    if (Tform_sales* s = Sales()) s->Focus_Barcode();
}

void Tform_payment::Close_Dialog(int result)
{
    if (m_closing) return;
    m_closing = true;
    FormCloseQuery();
    FormClose();
    setProperty("corvane_closed", true);
    done(result);
}

void Tform_payment::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void Tform_payment::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        Payment_Done = Payment_Done && m_settled;
        FormCloseQuery();
        FormClose();
        setProperty("corvane_closed", true);
    }
    QDialog::closeEvent(event);
}

void Tform_payment::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_shown) FormActivate();
}
