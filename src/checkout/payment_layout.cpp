// The payment window's widget tree.
#include "checkout/unit_payment.h"

#include "checkout/payment_window_helpers.h"
#include "checkout/receipt_exchange.h"
#include "checkout/shipping_details.h"
#include "devices/cash_drawer.h"
#include "devices/customer_display.h"
#include "devices/receipt_composer.h"
#include "devices/receipt_printing.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "widgets/dbgrid.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "window_base/employee_rights.h"
#include "window_base/key_preview.h"
#include "window_base/module_form.h"
#include "window_base/main_window_link.h"
#include "widgets/widget_factory.h"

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

using namespace Payment_Window_Detail;

// Builds all widgets first and connects the signals last. Amount_Change reads the tenders and
// writes the change box, so it must not run while some of these boxes do not exist yet.
void Tform_payment::buildWindow()
{
    setWindowTitle(QStringLiteral("结账"));
    auto* outer = new QVBoxLayout(this);

    PageControl1 = Make<QTabWidget>(this, "PageControl1");
    outer->addWidget(PageControl1);
    // The pages start without a parent; addTab hands them to the tab widget, which then owns them.
    TabSheet1 = Make<QWidget>(nullptr, "TabSheet1");
    TabSheet2 = Make<QWidget>(nullptr, "TabSheet2");
    TabSheet3 = Make<QWidget>(nullptr, "TabSheet3");
    TabSheet4 = Make<QWidget>(nullptr, "TabSheet4");
    // The letters after & are the ones FormKeyDown accepts with Alt or Ctrl to switch pages, so
    // captions and key handling have to change together.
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
    // Relative to the window's font: 9 points become 13. Only the amount boxes get this font, the
    // captions keep the normal one.
    bold.setPointSize(bold.pointSize() + 4);
    int row = 0;
    // row is shared by reference and moves on with each call, so the order of the calls is the
    // order on screen. A caption is stored in a member only when label is passed.
    auto amountRow = [&](QLineEdit*& box, const char* name, const QString& caption, QLabel** label = nullptr,
                         const char* labelName = nullptr) {
        auto* l = labelName ? Make<QLabel>(TabSheet1, labelName, caption) : new QLabel(caption, TabSheet1);
        box = Make<QLineEdit>(TabSheet1, name, Value_Kind::Money);
        // Named as the tenders' own rules name it: "现金(F1)：" refuses as
        // "现金金额", the card's balance as "会员卡支付金额".
        QString called = caption;
        // Takes out blanks and the full-width colon, so "礼 品 卡：" becomes "礼品卡" and the box is
        // named "礼品卡金额".
        called.remove(QLatin1Char(' ')).remove(QChar(0xFF1A));
        // Cuts the key hint: in "卡余额(F4)" the bracket is at index 3, which leaves "卡余额". The
        // comparison below needs this done first. A caption without a bracket, such as "应付", is
        // kept whole.
        if (const qsizetype key = called.indexOf(QLatin1Char('(')); key > 0) called.truncate(key);
        Set_Box_Refusal_Name(box, called == QStringLiteral("卡余额") ? QStringLiteral("会员卡支付金额")
                                                                    : called + QStringLiteral("金额"));
        box->setText(QStringLiteral("0.00"));
        box->setFont(bold);
        grid->addWidget(l, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
        if (label) *label = l;
    };
    amountRow(Edit_YING_SHOU_JIN_E, "Edit_YING_SHOU_JIN_E", QStringLiteral("应付："));
    amountRow(Edit_XIAN_JIN_JIN_E, "Edit_XIAN_JIN_JIN_E", QStringLiteral("现金(F1)："));
    // The captions, not the member names, tell what these two boxes take: this one is WeChat and
    // the next Alipay, as in the caps of Amount_Exit. The F keys in the captions are handled in
    // FormKeyDown.
    amountRow(Edit_JIE_JI_KA_JIN_E, "Edit_JIE_JI_KA_JIN_E", QStringLiteral("微信(F2)："));
    amountRow(Edit_ZHI_PIAO_JIN_E, "Edit_ZHI_PIAO_JIN_E", QStringLiteral("支付宝(F3)："));
    amountRow(Edit_CHU_ZHI_KA_JIN_E, "Edit_CHU_ZHI_KA_JIN_E", QStringLiteral("卡余额(F4)："), &Label9, "Label9");
    amountRow(Edit_XIN_YONG_KA_JIN_E, "Edit_XIN_YONG_KA_JIN_E", QStringLiteral("信用卡(F5)："));
    amountRow(Edit_ZHAO_LING_JIN_E, "Edit_ZHAO_LING_JIN_E", QStringLiteral("找零："), &Label7, "Label7");
    amountRow(Edit_LI_PIN_KA_JIN_E, "Edit_LI_PIN_KA_JIN_E", QStringLiteral("礼 品 卡："), &Label_LI_PIN_KA, "Label_LI_PIN_KA");
    // Caption and box are hidden together; a grid row with only hidden widgets takes no height of
    // its own. Edit_LI_PIN_KA_HAOKeyPress checks for the hidden box before moving the focus there.
    Label_LI_PIN_KA->hide();
    Edit_LI_PIN_KA_JIN_E->hide();
    // Has no caption and no place in the grid, but must exist: Amount_Enter clears it with the
    // other tenders, and the loop below connects it.
    Edit_DIAN_ZI_ZHANG_HU_JIN_E = Make<QLineEdit>(TabSheet1, "Edit_DIAN_ZI_ZHANG_HU_JIN_E", Value_Kind::Money);
    Edit_DIAN_ZI_ZHANG_HU_JIN_E->setText(QStringLiteral("0.00"));
    Edit_DIAN_ZI_ZHANG_HU_JIN_E->hide();

    // A card's or cheque's number is scanned or typed.
    auto numberBox = [&](QLineEdit*& box, const char* name) {
        // Made as Code rather than Money, and left out of the amount loop below, so typing a
        // number never recalculates the change.
        box = Make<QLineEdit>(TabSheet1, name, Value_Kind::Code);
        box->hide();
    };
    numberBox(Edit_XIN_YONG_KA_HAO, "Edit_XIN_YONG_KA_HAO");
    numberBox(Edit_JIE_JI_KA_HAO, "Edit_JIE_JI_KA_HAO");
    numberBox(Edit_ZHI_PIAO_HAO, "Edit_ZHI_PIAO_HAO");
    numberBox(Edit_CHU_ZHI_KA_HAO, "Edit_CHU_ZHI_KA_HAO");
    numberBox(Edit_LI_PIN_KA_HAO, "Edit_LI_PIN_KA_HAO");
    numberBox(Edit_DIAN_ZI_ZHANG_HU_HAO, "Edit_DIAN_ZI_ZHANG_HU_HAO");
    ComboBox_YE_WU_LEI_XING = Make<QComboBox>(TabSheet1, "ComboBox_YE_WU_LEI_XING");
    // Index 0 is the sale and 1 the top-up, the same numbers that Payment_Business_Type() is
    // compared with.
    ComboBox_YE_WU_LEI_XING->addItems({QStringLiteral("商品销售"), QStringLiteral("会员充值")});
    ComboBox_YE_WU_LEI_XING->hide();
    BitBtn_Qian_Zhang = Make<QPushButton>(TabSheet1, "BitBtn_Qian_Zhang", QStringLiteral("欠账"));
    BitBtn_Qian_Zhang->hide();

    // Belongs to the window, not to a page, so it stays in view on every tab.
    // Edit_ZHAO_LING_JIN_EChange shows or hides it, and F11 toggles it only while it is not
    // hidden.
    CheckBox_Save_ZhaoLing = Make<QCheckBox>(this, "CheckBox_Save_ZhaoLing", QStringLiteral("自动将找零存入会员账户(F11)"));
    outer->addWidget(CheckBox_Save_ZhaoLing);

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    auto button = [&](QPushButton*& b, const char* name, const QString& caption) {
        b = Make<QPushButton>(this, name, caption);
        // Push buttons in a QDialog are auto-default, so Enter could press whichever has the
        // focus. FormKeyDown sends Enter to BitBtn_OK instead.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(BitBtn_OK, "BitBtn_OK", QStringLiteral("结账打小票(Enter)"));
    button(BitBtn_Print_Order, "BitBtn_Print_Order", QStringLiteral("结账打销售单(F12)"));
    button(BitBtn_Debt, "BitBtn_Debt", QStringLiteral("欠账打小票(F8)"));
    button(BitBtn_Cancel, "BitBtn_Cancel", QStringLiteral("取消(Esc)"));
    button(BitBtn_Payment, "BitBtn_Payment", QStringLiteral("结账不打小票"));
    // A hidden button still reacts to click(), which is how the End key and MenuItem2 start the
    // unprinted settle.
    BitBtn_Payment->hide();
    BitBtn_Debt->setToolTip(QStringLiteral("F9欠账不打小票"));
    BitBtn_Print_Order->setToolTip(QStringLiteral("End结账不打销售单,F5欠账打销售单,F6欠账不打销售单"));

    Label_Hint = Make<QLabel>(this, "Label_Hint", QStringLiteral("提示：要打印小票或销售单，请在 系统设置---硬件设置 中设置，然后点 保存 按钮。"));
    Label_Hint->setWordWrap(true);
    outer->addWidget(Label_Hint);

    PopupMenu1 = Make<QMenu>(this, "PopupMenu1");
    auto item = [&](QAction*& a, const char* name, const QString& caption) {
        // The keys in these captions are plain text; no shortcut is set on the actions.
        // FormKeyDown does the work, so a key has to be changed in both places.
        a = Make<QAction>(PopupMenu1, name, caption);
        PopupMenu1->addAction(a);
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
    // The signal gives the point in window coordinates, while popup expects screen coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    Build_QR_Pages();

    // Stays closed until a gift card number is entered; the gift card rules therefore test
    // Active() before reading a field.
    ZQuery_LI_PIN_KA_BIAO = new TZQuery(this);
    ZQuery1 = new TZQuery(this);

    // Rules and commands.
    for (QLineEdit* box : {Edit_YING_SHOU_JIN_E, Edit_XIAN_JIN_JIN_E, Edit_JIE_JI_KA_JIN_E, Edit_ZHI_PIAO_JIN_E,
                           Edit_CHU_ZHI_KA_JIN_E, Edit_XIN_YONG_KA_JIN_E, Edit_LI_PIN_KA_JIN_E,
                           Edit_DIAN_ZI_ZHANG_HU_JIN_E}) {
        // The box pointer is captured by value because the loop variable is gone when the signal
        // fires. The change box is not in this list: Amount_Change writes it, and it has its own
        // handler below.
        connect(box, &QLineEdit::textChanged, this, [this, box] { Amount_Change(box); });
        Install_Numeric_Key_Filter(box);
        box->installEventFilter(this);
    }
    connect(Edit_ZHAO_LING_JIN_E, &QLineEdit::textChanged, this, [this] { Edit_ZHAO_LING_JIN_EChange(); });
    // A click selects the change as well, but the box gets no numeric key filter.
    Edit_ZHAO_LING_JIN_E->installEventFilter(this);
    Keep_Button(BitBtn_OK, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });
    connect(BitBtn_Print_Order, &QPushButton::clicked, this, [this] { BitBtn_Print_OrderClick(); });
    Keep_Button(BitBtn_Payment, [this] { BitBtn_PaymentClick(); });
    connect(BitBtn_Debt, &QPushButton::clicked, this, [this] { BitBtn_DebtClick(); });
    // Goes through the button rather than calling its handler, so the entry does nothing while the
    // button is disabled.
    connect(MenuItem2, &QAction::triggered, this, [this] { BitBtn_Payment->click(); });
    connect(MenuItem1, &QAction::triggered, this, [this] { MenuItem1Click(); });
    connect(MenuItem3, &QAction::triggered, this, [this] { MenuItem3Click(); });
    connect(MenuItem_debet_not_receipt, &QAction::triggered, this, [this] { MenuItem_debet_not_receiptClick(); });
    connect(MenuItem_debet_not_order, &QAction::triggered, this, [this] { MenuItem_debet_not_orderClick(); });
    // The signal covers the whole application, so Focus_Changed has to sort out other windows
    // itself. The widget that lost the focus is ignored, since m_current already tells which box
    // is being left.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Focus_Changed(now); });
    // FormKeyDown returns true for the keys it has dealt with and false for the rest, such as
    // digits typed into a box.
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
}
