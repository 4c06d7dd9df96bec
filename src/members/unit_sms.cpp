/*
 * Builds the text message window and moves its settings between the widgets and the ini file at
 * Sms_Ini_Path. The constructor creates three pages and wires the buttons. FormShow then fills the
 * fields from the ini, and closing goes through done, which stores them again before the window
 * may disappear. The send, balance and password handlers first check the port and then hand the
 * values on screen to the Sms_ functions. Memo text uses plain line feeds inside the editors and
 * CR LF pairs outside, so it goes in through setMemo and comes out through Memo_Text_Of.
 */
#include "members/unit_sms.h"

#include "core/connection.h"
#include "core/dialogs.h"
#include "core/gbk.h"
#include "core/ini_file.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "members/sms_gateway.h"
#include "members/sms_senders.h"
#include "window_base/employee_rights.h"
#include "window_base/main_window_link.h"
#include "window_base/module_entries.h"
#include "window_base/module_form.h"
#include "widgets/widget_factory.h"
#include "widgets/window_reads.h"

#include <QCheckBox>
#include <memory>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <optional>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

Tform_sms* form_sms = nullptr;

CORVANE_DIALOG_WINDOW(Tform_sms, form_sms, Sms_Entries)

namespace {

// Two ini sections: "set" holds the gateway host and port, "set1" holds the sign, account, texts,
// time boxes and tick marks. Load_Settings and Save_Settings must agree on section and key, or a
// value is stored where it is not read back.
const QString Sms_Window_Set = QStringLiteral("set");
const QString Sms_Window_Set1 = QStringLiteral("set1");

// Starting text of Memo_text1. Load_Settings passes the memo's current content as the fallback
// when it reads "txt2", so this template stays until the ini supplies another. The bracketed words
// have the same spelling as the entries of PopupMenu1.
const QString Member_Template_Text = QStringLiteral(
    "尊敬的[姓名],你的本次积分为[本次积分]分，总积分为[会员积分]分,总消费金额[消费金额]元，谢谢惠顾\r\n"
    "。[日期] [时间] [店铺名称]。");
// Starting text of Memo_text2, kept in the same way as the fallback for "txt3".
const QString Daily_Template_Text = QStringLiteral(
    "尊敬的老板：你好，[日期]截止到[时间] 的营业收入为[金额]元,销售利润[利润]元。收银台：[收银台] 收\r\n"
    "银员：[收银员] 。");

// Takes the text by value because it rewrites its own copy. This is the counterpart of
// Memo_Text_Of, which turns line feeds back into CR LF.
void setMemo(QPlainTextEdit* memo, QString text)
{
    // The pairs must be replaced before the single returns. "a\r\nb" becomes "a\nb" here, while in
    // the opposite order it would become "a\n\nb" and gain an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    memo->setPlainText(text);
}

// Both ends are included, so twoDigits(0, 23) gives 24 strings from "00" to "23". When from is
// greater than to, the list is empty.
QStringList twoDigits(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i) out << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

// The user may pick from the list or type a value of their own; NoInsert keeps typed values out of
// the list. Callers therefore read currentText and not the index.
QComboBox* smsCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = Make<QComboBox>(parent, name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    // Adding items to an empty combo box selects the first one, so the edit text is cleared to
    // start the box blank.
    c->setEditText(QString());
    return c;
}

// A text file's lines: UTF-8 (as the window saves them), or GBK when the
// file is not UTF-8. A file that cannot be read, or holds a byte neither
// reads, is refused with a message (naming where) and gives nothing.
std::optional<QString> readTextFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Show_Message(QStringLiteral("要导入的文件正在使用，请关闭文件后重新导入。"));
        return std::nullopt;
    }
    // The whole file is read and decoded before anything is shown, so the caller gets the complete
    // text or none of it.
    const Decoded_Text decoded = Decode_File_Text(f.readAll(), Text_Origin::Program_Utf8);
    if (const std::optional<Text_Position> at = First_Undecoded_Position(decoded.text)) {
        // One undecodable character rejects the whole file. The message gives its line, its column
        // and the encoding that was tried, so the user can find the place.
        Show_Message(QStringLiteral("第 %1 行第 %2 个字不是有效的 %3 文字，没有导入任何内容。")
                         .arg(at->line)
                         .arg(at->column)
                         .arg(Text_Encoding_Name(decoded.encoding)));
        return std::nullopt;
    }
    return decoded.text;
}

} // namespace

// Creates the widgets page by page, then the insert menus, then the connections. The menus need
// the memos to exist because they keep pointers to them. Connecting last means that filling in the
// templates does not run any handler. No ini value is read here; that waits for FormShow.
Tform_sms::Tform_sms(QWidget* parent) : TDialogForm(QStringLiteral("form_sms"), parent)
{
    setWindowTitle(QStringLiteral("发送短信[电脑需要在联网状态]"));
    // setWindowFlags replaces the whole set, so the dialog type, title bar, system menu and close
    // button each have to be named along with the fixed size hint.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    resize(720, 600);

    auto* layout = new QVBoxLayout(this);
    PageControl1 = Make<QTabWidget>(this, "PageControl1");
    layout->addWidget(PageControl1);
    // The pages are made without a parent because addTab puts them into the tab widget, which then
    // owns them.
    TabSheet1 = Make<QWidget>(nullptr, "TabSheet1");
    TabSheet2 = Make<QWidget>(nullptr, "TabSheet2");
    TabSheet3 = Make<QWidget>(nullptr, "TabSheet3");
    PageControl1->addTab(TabSheet1, QStringLiteral("发送短信"));
    PageControl1->addTab(TabSheet2, QStringLiteral("定时发送"));
    PageControl1->addTab(TabSheet3, QStringLiteral("服务器设置"));

    // The first page: account, recipients, text, timed send.
    auto* page1 = new QVBoxLayout(TabSheet1);
    GroupBox1 = Make<QGroupBox>(TabSheet1, "GroupBox1", QStringLiteral("短信账户信息："));
    auto* account = new QGridLayout(GroupBox1);
    Label16 = Make<QLabel>(GroupBox1, "Label16", QStringLiteral("用户名："));
    Edit_User_Name = Make<QLineEdit>(GroupBox1, "Edit_User_Name");
    Label2 = Make<QLabel>(GroupBox1, "Label2", QStringLiteral("密码："));
    Edit_Password = Make<QLineEdit>(GroupBox1, "Edit_Password");
    Edit_Password->setEchoMode(QLineEdit::Password);
    BitBtn1 = Make<QPushButton>(GroupBox1, "BitBtn1", QStringLiteral("可用条数"));
    BitBtn2 = Make<QPushButton>(GroupBox1, "BitBtn2", QStringLiteral("修改密码"));
    Label11 = Make<QLabel>(GroupBox1, "Label11", QStringLiteral("发送短信开通用户名和密码，如果没有请联系客服开通购买。"));
    Label11->setWordWrap(true);
    account->addWidget(Label16, 0, 0);
    account->addWidget(Edit_User_Name, 0, 1);
    account->addWidget(Label2, 0, 2);
    account->addWidget(Edit_Password, 0, 3);
    account->addWidget(BitBtn1, 0, 4);
    account->addWidget(BitBtn2, 0, 5);
    account->addWidget(Label11, 1, 0, 1, 6);
    page1->addWidget(GroupBox1);
    Label3 = Make<QLabel>(TabSheet1, "Label3",
                          QStringLiteral("接收手机号码(多个号码用英文逗号分隔，每次最多支持1000个手机号码同时发)："));
    page1->addWidget(Label3);
    auto* mobileRow = new QHBoxLayout;
    Memo_Mobile = Make<QPlainTextEdit>(TabSheet1, "Memo_Mobile");
    auto* mobileSide = new QVBoxLayout;
    Label19 = Make<QLabel>(TabSheet1, "Label19", QStringLiteral("0"));
    BitBtn11 = Make<QPushButton>(TabSheet1, "BitBtn11", QStringLiteral("选择会员手机号>>"));
    mobileSide->addWidget(Label19);
    mobileSide->addWidget(BitBtn11);
    mobileSide->addStretch();
    mobileRow->addWidget(Memo_Mobile, 1);
    mobileRow->addLayout(mobileSide);
    page1->addLayout(mobileRow);
    Label4 = Make<QLabel>(TabSheet1, "Label4",
                          QStringLiteral("短信内容(文字内容不能含恐怖色情暴力政治等非法内容，否则会被系统自动屏蔽掉不发送)："));
    page1->addWidget(Label4);
    Memo_Text = Make<QPlainTextEdit>(TabSheet1, "Memo_Text");
    page1->addWidget(Memo_Text);
    auto* timed = new QHBoxLayout;
    CheckBox2 = Make<QCheckBox>(TabSheet1, "CheckBox2", QStringLiteral("定时发送："));
    timed->addWidget(CheckBox2);
    QStringList years;
    for (int y = 2013; y <= 2100; ++y) years << QString::number(y);
    ComboBox_Nian = smsCombo(TabSheet1, "ComboBox_Nian", years);
    ComboBox_Yue = smsCombo(TabSheet1, "ComboBox_Yue", twoDigits(1, 12));
    // The day list stops at 30. ComboBox_RiClick adds "31" or takes it away according to the month
    // chosen.
    ComboBox_Ri = smsCombo(TabSheet1, "ComboBox_Ri", twoDigits(1, 30));
    ComboBox_Shi = smsCombo(TabSheet1, "ComboBox_Shi", twoDigits(0, 23));
    ComboBox_Fen = smsCombo(TabSheet1, "ComboBox_Fen", twoDigits(0, 59));
    ComboBox_Miao = smsCombo(TabSheet1, "ComboBox_Miao", twoDigits(0, 59));
    // Pairs each box with its unit sign so that the loop lays them out in reading order: box,
    // sign, next box. The order here affects only the layout; BitBtn4Click has its own table for
    // building the send time.
    const std::pair<QComboBox*, const char16_t*> timedBoxes[] = {
        {ComboBox_Nian, u"年"}, {ComboBox_Yue, u"月"}, {ComboBox_Ri, u"日"},
        {ComboBox_Shi, u"时"},  {ComboBox_Fen, u"分"}, {ComboBox_Miao, u"秒"}};
    for (const auto& [box, unit] : timedBoxes) {
        timed->addWidget(box);
        timed->addWidget(new QLabel(QString::fromUtf16(unit), TabSheet1));
    }
    timed->addStretch();
    page1->addLayout(timed);
    auto* page1Buttons = new QHBoxLayout;
    BitBtn3 = Make<QPushButton>(TabSheet1, "BitBtn3", QStringLiteral("插入"));
    BitBtn4 = Make<QPushButton>(TabSheet1, "BitBtn4", QStringLiteral("发送"));
    BitBtn5 = Make<QPushButton>(TabSheet1, "BitBtn5", QStringLiteral("保存"));
    BitBtn6 = Make<QPushButton>(TabSheet1, "BitBtn6", QStringLiteral("打开"));
    for (QPushButton* b : {BitBtn3, BitBtn4, BitBtn5, BitBtn6}) page1Buttons->addWidget(b);
    page1Buttons->addStretch();
    page1->addLayout(page1Buttons);
    Label17 = Make<QLabel>(TabSheet1, "Label17",
                           QStringLiteral("小提示：最后一个号码可以输入自己的手机号码，以验证本次短信是否发送成功，不成功的不计费。"));
    Label17->setWordWrap(true);
    page1->addWidget(Label17);

    // The second page: the two automatic messages.
    auto* page2 = new QVBoxLayout(TabSheet2);
    CheckBox1 = Make<QCheckBox>(TabSheet2, "CheckBox1",
                                QStringLiteral("会员结账后发送短信(9:00-17:00自动发,为了保证成功,其它时间不发送)："));
    page2->addWidget(CheckBox1);
    Memo_text1 = Make<QPlainTextEdit>(TabSheet2, "Memo_text1");
    // The template contains a CR LF pair, so it goes in through setMemo like any other outside
    // text.
    setMemo(Memo_text1, Member_Template_Text);
    page2->addWidget(Memo_text1);
    auto* memberButtons = new QHBoxLayout;
    BitBtn8 = Make<QPushButton>(TabSheet2, "BitBtn8", QStringLiteral("打开"));
    BitBtn7 = Make<QPushButton>(TabSheet2, "BitBtn7", QStringLiteral("保存"));
    BitBtn9 = Make<QPushButton>(TabSheet2, "BitBtn9", QStringLiteral("插入"));
    for (QPushButton* b : {BitBtn8, BitBtn7, BitBtn9}) memberButtons->addWidget(b);
    memberButtons->addStretch();
    page2->addLayout(memberButtons);
    CheckBox3 = Make<QCheckBox>(TabSheet2, "CheckBox3", QStringLiteral("发送当天销售报告给(需要输入admin密码才能设置)"));
    page2->addWidget(CheckBox3);
    Memo_text2 = Make<QPlainTextEdit>(TabSheet2, "Memo_text2");
    setMemo(Memo_text2, Daily_Template_Text);
    page2->addWidget(Memo_text2);
    auto* dailyButtons = new QHBoxLayout;
    BitBtn12 = Make<QPushButton>(TabSheet2, "BitBtn12", QStringLiteral("打开"));
    BitBtn13 = Make<QPushButton>(TabSheet2, "BitBtn13", QStringLiteral("保存"));
    BitBtn14 = Make<QPushButton>(TabSheet2, "BitBtn14", QStringLiteral("插入"));
    for (QPushButton* b : {BitBtn12, BitBtn13, BitBtn14}) dailyButtons->addWidget(b);
    dailyButtons->addStretch();
    page2->addLayout(dailyButtons);
    auto* owner = new QHBoxLayout;
    Label1 = Make<QLabel>(TabSheet2, "Label1", QStringLiteral("接收手机号："));
    Edit1 = Make<QLineEdit>(TabSheet2, "Edit1");
    Label15 = Make<QLabel>(TabSheet2, "Label15", QStringLiteral("时间："));
    ComboBox_Shi1 = smsCombo(TabSheet2, "ComboBox_Shi1", twoDigits(0, 23));
    ComboBox_Fen1 = smsCombo(TabSheet2, "ComboBox_Fen1", twoDigits(0, 59));
    ComboBox_Miao1 = smsCombo(TabSheet2, "ComboBox_Miao1", twoDigits(0, 59));
    BitBtn15 = Make<QPushButton>(TabSheet2, "BitBtn15", QStringLiteral("发送销售报告>>"));
    owner->addWidget(Label1);
    owner->addWidget(Edit1);
    owner->addWidget(Label15);
    owner->addWidget(ComboBox_Shi1);
    owner->addWidget(new QLabel(QStringLiteral("时"), TabSheet2));
    owner->addWidget(ComboBox_Fen1);
    owner->addWidget(new QLabel(QStringLiteral("分"), TabSheet2));
    owner->addWidget(ComboBox_Miao1);
    owner->addWidget(new QLabel(QStringLiteral("秒"), TabSheet2));
    owner->addWidget(BitBtn15);
    page2->addLayout(owner);

    // The third page: the gateway.
    auto* page3 = new QGridLayout(TabSheet3);
    Label21 = Make<QLabel>(TabSheet3, "Label21", QStringLiteral("服务器IP："));
    Edit_IP = Make<QLineEdit>(TabSheet3, "Edit_IP");
    Label22 = Make<QLabel>(TabSheet3, "Label22", QStringLiteral("端口号："));
    Edit_Port = Make<QLineEdit>(TabSheet3, "Edit_Port");
    page3->addWidget(Label21, 0, 0);
    page3->addWidget(Edit_IP, 0, 1);
    page3->addWidget(Label22, 1, 0);
    page3->addWidget(Edit_Port, 1, 1);
    page3->setRowStretch(2, 1);

    // Below the pages: the sign and closing.
    Label18 = Make<QLabel>(this, "Label18",
                           QStringLiteral("短信需要审核，请在每天9:00-17:00之间发送，每条短信+签名的长度为65个字母数字或汉字。"));
    Label18->setWordWrap(true);
    layout->addWidget(Label18);
    auto* signRow = new QHBoxLayout;
    Label20 = Make<QLabel>(this, "Label20", QStringLiteral("*  短信签名(请在此输入你的店铺名称)："));
    Edit_Sign = Make<QLineEdit>(this, "Edit_Sign");
    BitBtn10 = Make<QPushButton>(this, "BitBtn10", QStringLiteral("关闭"));
    signRow->addWidget(Label20);
    signRow->addWidget(Edit_Sign, 1);
    signRow->addWidget(BitBtn10);
    layout->addLayout(signRow);

    // The insert menus.
    PopupMenu3 = insertMenu("PopupMenu3", Memo_Text, {QStringLiteral("[时间]"), QStringLiteral("[日期]"), QStringLiteral("[店铺名称]")});
    // These entries offer member and purchase values, while PopupMenu2 offers sales totals. Each
    // menu belongs to one memo, so a placeholder meant for one message is not offered for the
    // other.
    PopupMenu1 = insertMenu("PopupMenu1", Memo_text1,
                            {QStringLiteral("[卡号]"), QStringLiteral("[姓名]"), QStringLiteral("[性别]"), QStringLiteral("[级别]"),
                             QStringLiteral("[生日]"), QStringLiteral("[会员积分]"), QStringLiteral("[本次积分]"),
                             QStringLiteral("[消费次数]"), QStringLiteral("[消费数量]"), QStringLiteral("[消费金额]"),
                             QStringLiteral("[卡内余额]"), QStringLiteral("[剩余次数]"), QStringLiteral("[电话]"),
                             QStringLiteral("[邮箱]"), QStringLiteral("[地址]"), QStringLiteral("[日期]"),
                             QStringLiteral("[时间]"), QStringLiteral("[店铺名称]")});
    PopupMenu2 = insertMenu("PopupMenu2", Memo_text2,
                            {QStringLiteral("[数量]"), QStringLiteral("[金额]"), QStringLiteral("[成本]"), QStringLiteral("[利润]"),
                             QStringLiteral("[日期]"), QStringLiteral("[时间]"), QStringLiteral("[收银台]"),
                             QStringLiteral("[收银员]"), QStringLiteral("[店铺名称]")});

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    Keep_Button(BitBtn4, [this] { BitBtn4Click(); });
    connect(BitBtn11, &QPushButton::clicked, this, [this] { BitBtn11Click(); });
    Keep_Button(BitBtn15, [this] { BitBtn15Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { popUp(PopupMenu3); });
    connect(BitBtn9, &QPushButton::clicked, this, [this] { popUp(PopupMenu1); });
    connect(BitBtn14, &QPushButton::clicked, this, [this] { popUp(PopupMenu2); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { openText(Memo_Text); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { saveText(Memo_Text); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { openText(Memo_text1); });
    connect(BitBtn7, &QPushButton::clicked, this, [this] { saveText(Memo_text1); });
    connect(BitBtn12, &QPushButton::clicked, this, [this] { openText(Memo_text2); });
    connect(BitBtn13, &QPushButton::clicked, this, [this] { saveText(Memo_text2); });
    connect(BitBtn10, &QPushButton::clicked, this, [this] { close(); });
    // toggled is emitted when code changes the state as well as when the user clicks.
    // Load_Settings and Edit1Change therefore also reach CheckBox3Click whenever their setChecked
    // call really changes the box.
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Memo_Mobile, &QPlainTextEdit::textChanged, this, [this] { Memo_MobileChange(); });
    // The page is recognised by its widget and not by its number, so the tabs can be reordered
    // without touching this. An index of -1 gives a null widget and matches nothing.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheet3) TabSheet3Show();
    });
    // These four widgets are watched for events that have no signal connected here: a mouse press
    // on the day box, loss of focus on the sign, and double clicks on host and port. eventFilter
    // sorts them out.
    ComboBox_Ri->installEventFilter(this);
    Edit_Sign->installEventFilter(this);
    Edit_IP->installEventFilter(this);
    Edit_Port->installEventFilter(this);
}

Tform_sms::~Tform_sms()
{
    // The global is cleared only when it still points to this window, so destroying one instance
    // cannot wipe the pointer to another.
    if (form_sms == this) form_sms = nullptr;
}

// Makes a menu in which each entry inserts its own caption into the target memo. The window owns
// the menu and is also the context of the connections, so they end with it.
QMenu* Tform_sms::insertMenu(const char* name, QPlainTextEdit* target, const QStringList& entries)
{
    auto* menu = Make<QMenu>(this, name);
    for (const QString& entry : entries) {
        QAction* a = menu->addAction(entry);
        // The entry is captured by value because the loop variable is gone by the time the user
        // chooses. insertPlainText works at the text cursor and replaces a selection if there is
        // one.
        connect(a, &QAction::triggered, this, [target, entry] { target->insertPlainText(entry); });
    }
    return menu;
}

// popup returns at once and the chosen action runs later through its connection. The menu opens 30
// pixels left of the mouse pointer and 12 below it.
void Tform_sms::popUp(QMenu* menu) { menu->popup(QCursor::pos() + QPoint(-30, 12)); }

// Replaces the memo's content with a chosen text file. A cancelled choice or a refused file leaves
// the memo as it was; readTextFile has already shown the reason for a refusal.
void Tform_sms::openText(QPlainTextEdit* memo)
{
    FileRequest r;
    r.kind = FileChoice::Open;
    r.filter = QStringLiteral("txt文件(*.txt)");
    r.defaultSuffix = QStringLiteral("txt");
    const QString path = Choose_File(r);
    if (path.isEmpty()) return;
    if (const std::optional<QString> text = readTextFile(path)) setMemo(memo, *text);
}

// Writes the memo as UTF-8 with CR LF line ends, which is the form readTextFile expects first when
// the file is opened again.
void Tform_sms::saveText(QPlainTextEdit* memo)
{
    FileRequest r;
    r.kind = FileChoice::Save;
    r.filter = QStringLiteral("txt文件(*.txt)");
    r.defaultSuffix = QStringLiteral("txt");
    const QString path = Choose_File(r);
    if (path.isEmpty()) return;
    try {
        // A failed write arrives as File_Write_Error and is reported here, so the window stays
        // usable and the memo keeps its text.
        Save_File_Atomically(path, Memo_Text_Of(memo).toUtf8());
    } catch (const File_Write_Error& e) {
        Show_Message(e.message(), QString(), DialogIcon::Error);
    }
}

// The editor returns a line feed for each line end, so every one can simply be widened to CR LF.
// Text that goes to a file, the ini or the gateway is taken from here.
QString Tform_sms::Memo_Text_Of(const QPlainTextEdit* memo)
{
    QString t = memo->toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

// Counts numbers by their separators without checking the numbers themselves. "138,139" has one
// comma and gives "2". "138,139," has two, the trailing one is taken off again, and the result is
// also "2". Blank text gives "0".
QString Tform_sms::Number_Count_Text(const QString& recipients)
{
    const QString t = recipients.trimmed();
    if (t.isEmpty()) return QStringLiteral("0");
    int commas = int(t.count(QLatin1Char(',')));
    if (t.endsWith(QLatin1Char(','))) --commas;
    return QString::number(commas + 1);
}

// Lets other code prepare a message. Both fields are replaced, not extended, and the first page is
// brought forward so the user sees what will be sent. Nothing is sent here.
void Tform_sms::Set_Message(const QString& mobileNumbers, const QString& text)
{
    Memo_Mobile->clear();
    Memo_Text->clear();
    setMemo(Memo_Mobile, mobileNumbers);
    setMemo(Memo_Text, text);
    PageControl1->setCurrentWidget(TabSheet1);
}

// Appends to the recipients with commas between the numbers. Blank entries are skipped, and so is
// a number whose text already occurs in the field.
void Tform_sms::Add_Numbers(const QStringList& numbers)
{
    for (const QString& number : numbers) {
        if (number.trimmed().isEmpty()) continue;
        // The field is read again on every pass, so numbers added earlier in the same call are
        // taken into account. With an empty field, "138", "139", "138" ends as "138,139".
        const QString current = Recipients();
        if (current.contains(number.trimmed())) continue;
        // The comma is left out for the first number, otherwise the list would begin with an empty
        // entry.
        setMemo(Memo_Mobile, current.trimmed().isEmpty() ? number : current + QStringLiteral(",") + number);
    }
}

QString Tform_sms::Recipients() const { return Memo_Text_Of(Memo_Mobile); }

void Tform_sms::FormShow()
{
    Load_Settings();
}

// Fills the window from the ini. Order matters in the second half: the receiving number is set
// before CheckBox3, and the present time is written after the stored time values.
void Tform_sms::Load_Settings()
{
    m_loading = true;
    TIniFile ini(Sms_Ini_Path());
    Edit_Sign->setText(Read_Sms_Sign(ini));
    Label11->setText(Label11->text() + Look().Contact_Text);
    Edit_IP->setText(ini.ReadString(Sms_Window_Set, QStringLiteral("ghostname"), Sms_Default_Host));
    Edit_Port->setText(ini.ReadString(Sms_Window_Set, QStringLiteral("gport"), QString::number(Sms_Default_Port)));
    // Host and port start locked against accidental typing. A double click on either field unlocks
    // it through eventFilter.
    Edit_IP->setReadOnly(true);
    Edit_Port->setReadOnly(true);
    Edit_User_Name->setText(ini.ReadString(Sms_Window_Set1, QStringLiteral("name")));
    Edit_Password->setText(ini.ReadString(Sms_Window_Set1, QStringLiteral("pass")));
    // What the memo holds now is the fallback, so on the first load a missing text leaves the
    // built-in template in place.
    setMemo(Memo_text1, Read_Sms_Text(ini, Sms_Window_Set1, QStringLiteral("txt2"), Memo_Text_Of(Memo_text1)));
    setMemo(Memo_text2, Read_Sms_Text(ini, Sms_Window_Set1, QStringLiteral("txt3"), Memo_Text_Of(Memo_text2)));
    const std::pair<QComboBox*, const char*> boxes[] = {
        {ComboBox_Nian, "nian"}, {ComboBox_Yue, "yue"},   {ComboBox_Ri, "ri"},         {ComboBox_Shi, "shi"},
        {ComboBox_Fen, "fen"},   {ComboBox_Miao, "miao"}, {ComboBox_Shi1, "shi1"},     {ComboBox_Fen1, "fen1"},
        {ComboBox_Miao1, "miao1"}};
    // Nine boxes are filled from the ini, but the six for the timed send are overwritten at the
    // end of this method. The stored values remain visible only in the three boxes of the daily
    // report.
    for (const auto& [box, key] : boxes) box->setEditText(ini.ReadString(Sms_Window_Set1, QString::fromLatin1(key)));
    m_loading = false;
    // This must come before CheckBox3 is restored. A change of Edit1 runs Edit1Change, which
    // unticks that box for anyone but admin, so the opposite order would lose the stored tick.
    Edit1->setText(ini.ReadString(Sms_Window_Set1, QStringLiteral("edit1")));
    CheckBox1->setChecked(ini.ReadBool(Sms_Window_Set1, QStringLiteral("ck1"), false));
    CheckBox3->setChecked(ini.ReadBool(Sms_Window_Set1, QStringLiteral("ck3"), false));
    // The timed-send boxes start at the present moment.
    const QDateTime now = Sms_Now();
    ComboBox_Nian->setEditText(now.toString(QStringLiteral("yyyy")));
    ComboBox_Yue->setEditText(now.toString(QStringLiteral("MM")));
    ComboBox_Ri->setEditText(now.toString(QStringLiteral("dd")));
    ComboBox_Shi->setEditText(now.toString(QStringLiteral("HH")));
    ComboBox_Fen->setEditText(now.toString(QStringLiteral("mm")));
    ComboBox_Miao->setEditText(now.toString(QStringLiteral("ss")));
}

// Turns the port field into a number and reports text that is not an integer. On false the caller
// must stop, because port does not then hold a usable value. Only the integer form is checked, not
// the range.
bool Tform_sms::portValue(int& port)
{
    bool ok = false;
    port = Edit_Port->text().trimmed().toInt(&ok);
    if (!ok) {
        Show_Message(QStringLiteral("端口号必须是整数。"));
        return false;
    }
    return true;
}

// Stores the window's fields and returns false without writing anything when the port is not a
// number. A failed write is not handled here: done catches File_Write_Error.
bool Tform_sms::Save_Settings()
{
    int port = 0;
    if (!portValue(port)) {
        // The port field is on the third page, so that page is brought forward to show the user
        // what to correct.
        PageControl1->setCurrentWidget(TabSheet3);
        return false;
    }
    TIniFile ini(Sms_Ini_Path());
    // The writes are grouped in one Ini_Batch call. The keys must stay the same as those in
    // Load_Settings. "txt1" and "mobile" are stored too, although Load_Settings does not put them
    // back into the window.
    Ini_Batch(ini, [&] {
        ini.WriteString(Sms_Window_Set, QStringLiteral("ghostname"), Edit_IP->text().trimmed());
        ini.WriteInteger(Sms_Window_Set, QStringLiteral("gport"), port);
        ini.WriteString(Sms_Window_Set1, QStringLiteral("sign"), Edit_Sign->text().trimmed());
        ini.WriteString(Sms_Window_Set1, QStringLiteral("name"), Edit_User_Name->text().trimmed());
        ini.WriteString(Sms_Window_Set1, QStringLiteral("pass"), Edit_Password->text().trimmed());
        Write_Sms_Text(ini, Sms_Window_Set1, QStringLiteral("txt1"), Memo_Text_Of(Memo_Text).trimmed());
        Write_Sms_Text(ini, Sms_Window_Set1, QStringLiteral("txt2"), Memo_Text_Of(Memo_text1).trimmed());
        Write_Sms_Text(ini, Sms_Window_Set1, QStringLiteral("txt3"), Memo_Text_Of(Memo_text2).trimmed());
        Write_Sms_Text(ini, Sms_Window_Set1, QStringLiteral("mobile"), Memo_Text_Of(Memo_Mobile).trimmed());
        const std::pair<QComboBox*, const char*> boxes[] = {
            {ComboBox_Nian, "nian"}, {ComboBox_Yue, "yue"},   {ComboBox_Ri, "ri"},     {ComboBox_Shi, "shi"},
            {ComboBox_Fen, "fen"},   {ComboBox_Miao, "miao"}, {ComboBox_Shi1, "shi1"}, {ComboBox_Fen1, "fen1"},
            {ComboBox_Miao1, "miao1"}};
        for (const auto& [box, key] : boxes)
            ini.WriteString(Sms_Window_Set1, QString::fromLatin1(key), box->currentText().trimmed());
        ini.WriteString(Sms_Window_Set1, QStringLiteral("edit1"), Edit1->text().trimmed());
        ini.WriteBool(Sms_Window_Set1, QStringLiteral("ck1"), CheckBox1->isChecked());
        ini.WriteBool(Sms_Window_Set1, QStringLiteral("ck3"), CheckBox3->isChecked());
    });
    return true;
}

// Closing a dialog ends here, whether by the button or the title bar, which makes it the one place
// to save.
void Tform_sms::done(int result)
{
    bool saved = false;
    try {
        saved = Save_Settings();
    } catch (const File_Write_Error& e) {
        Show_Message(e.message(), QString(), DialogIcon::Error);
    }
    // With a bad port or a failed write the base method is not called, so the window stays open
    // and the user's input is kept.
    if (!saved) return;
    TDialogForm::done(result);
}

// Asks for the balance with the account and gateway now on screen, saved or not, and shows it
// through Format_Money with the pattern "0".
void Tform_sms::BitBtn1Click()
{
    int port = 0;
    if (!portValue(port)) return;
    const Currency count = Sms_Get_Balance(Edit_IP->text(), port, Edit_User_Name->text(), Edit_Password->text());
    Show_Message(QStringLiteral("可用条数：") + Format_Money(QStringLiteral("0"), count));
}

// Fetches the stored admin password into the argument. False means that the read did not complete
// or that no password was found; the argument is untouched in both cases.
bool Tform_sms::adminPassword(QString& password)
{
    // Read off the window's thread: given up, as if none were stored.
    auto stored = std::make_shared<std::optional<QString>>();
    if (!Read_Waiting(this, [stored](Connection& c) { *stored = Stored_Admin_Password(c); })) return false;
    if (!*stored) return false;
    password = **stored;
    return true;
}

// The admin password is confirmed before anything else is asked. The new password and the port are
// then needed before the change is requested, so leaving at any earlier step changes nothing.
void Tform_sms::BitBtn2Click()
{
    if (!Confirm_Admin_Password(Shared_Connection())) return;
    QString newPassword;
    // Input_Box returning false ends the action with the message that the password must not be
    // empty.
    if (!Input_Box(QStringLiteral("新密码"), QStringLiteral("请输入新密码："), newPassword, InputKind::Password)) {
        Show_Message(QStringLiteral("密码不能为空。"));
        return;
    }
    int port = 0;
    if (!portValue(port)) return;
    Sms_Change_Password(Edit_IP->text(), port, Edit_User_Name->text(), Edit_Password->text(), newPassword);
}

// Checks the input in stages and stops at the first gap with the focus on the field concerned:
// account, recipients and text first, then the sign, the send time if wanted, and the port. Only
// then is the message sent.
void Tform_sms::BitBtn4Click()
{
    const std::pair<QWidget*, const char16_t*> required[] = {
        {Edit_User_Name, u"请输入用户名。"},
        {Edit_Password, u"请输入密码。"},
        {Memo_Mobile, u"请输入手机号。"},
        {Memo_Text, u"请输入短信内容。"}};
    // Runs parallel to the table above: texts[i] is the content of required[i]. A new required
    // field needs an entry in both, in the same position, and a higher loop limit.
    const QString texts[] = {Edit_User_Name->text(), Edit_Password->text(), Memo_Text_Of(Memo_Mobile),
                             Memo_Text_Of(Memo_Text)};
    for (int i = 0; i < 4; ++i) {
        if (texts[i].trimmed().isEmpty()) {
            Show_Message(QString::fromUtf16(required[i].second));
            required[i].first->setFocus();
            return;
        }
    }
    {
        // The sign is not an argument of Sms_Send, so it is stored before sending. Reading it back
        // through Read_Sms_Sign makes the field show, and the next check test, the value the ini
        // really gives. The block ends the ini object's life before the send begins.
        TIniFile ini(Sms_Ini_Path());
        ini.WriteString(Sms_Window_Set1, QStringLiteral("sign"), Edit_Sign->text().trimmed());
        Edit_Sign->setText(Read_Sms_Sign(ini));
    }
    if (Edit_Sign->text().trimmed().isEmpty()) {
        Show_Message(QStringLiteral("请输入短信签名。"));
        Edit_Sign->setFocus();
        return;
    }
    // Stays empty unless the timed send is ticked.
    QString sendTime;
    if (CheckBox2->isChecked()) {
        const std::pair<QComboBox*, const char16_t*> parts[] = {
            {ComboBox_Nian, u"请选择年。"}, {ComboBox_Yue, u"请选择月。"}, {ComboBox_Ri, u"请选择日。"},
            {ComboBox_Shi, u"请选择时。"},  {ComboBox_Fen, u"请选择分。"}, {ComboBox_Miao, u"请选择秒。"}};
        for (const auto& [box, message] : parts) {
            if (box->currentText().trimmed().isEmpty()) {
                Show_Message(QString::fromUtf16(message));
                box->setFocus();
                return;
            }
            // The parts are joined without separators from year down to second. The choices 2030,
            // 03, 07, 09, 05 and 00 give "20300307090500", so the order of the table above is part
            // of the format.
            sendTime += box->currentText().trimmed();
        }
    }
    int port = 0;
    if (!portValue(port)) return;
    // Disabled for the length of the call so that a second click cannot send the same message
    // again.
    BitBtn4->setEnabled(false);
    try {
        Sms_Send(Edit_IP->text(), port, Edit_User_Name->text().trimmed(), Edit_Password->text().trimmed(),
                 Memo_Text_Of(Memo_Mobile).trimmed(), Memo_Text_Of(Memo_Text).trimmed(), sendTime, true);
    } catch (...) {
        // The button must come back on failure too, or the window could not send again. The
        // exception is passed on for the caller to handle.
        BitBtn4->setEnabled(true);
        throw;
    }
    Show_Message(QStringLiteral("操作完毕。"));
    BitBtn4->setEnabled(true);
}

void Tform_sms::BitBtn11Click()
{
    // The member picker for "sms": it appends the chosen members' mobile
    // numbers to the recipients.
    QDialog* d = Create_Dialog_Form(Select_Member_Entries::Component_Name());
    // The dialog is created by name, so its type is tested before use. If it is missing or is not
    // a member picker, delete covers both cases, since deleting a null pointer does nothing.
    auto* picker = dynamic_cast<Select_Member_Entries*>(d);
    if (!d || !picker) {
        delete d;
        Show_Message(QStringLiteral("此功能尚未提供。"));
        return;
    }
    // The dialog may be destroyed while it runs. The guard then becomes null, and picker, a plain
    // pointer to the same object, must not be used any more.
    QPointer<QDialog> guard(d);
    // The picker starts with the current recipients, because its result later replaces the whole
    // field.
    picker->Start_Sms_Pick(Recipients());
    d->exec();
    if (guard) {
        // The result is taken over whatever exec returned, and it must be read before the dialog
        // is deleted.
        setMemo(Memo_Mobile, picker->Sms_Recipients());
        delete guard.data();
    }
    Clear_Form_Global(Select_Member_Entries::Component_Name());
}

void Tform_sms::BitBtn15Click()
{
    int port = 0;
    if (!portValue(port)) return;
    // Send_Daily_Sales_Sms does not receive the receiving number or the report text as arguments,
    // so with the box ticked the values on screen are stored before it is called. With the box
    // clear, the ini is left alone.
    if (CheckBox3->isChecked()) {
        TIniFile ini(Sms_Ini_Path());
        Ini_Batch(ini, [&] {
            ini.WriteBool(Sms_Window_Set1, QStringLiteral("ck3"), true);
            ini.WriteString(Sms_Window_Set1, QStringLiteral("edit1"), Edit1->text().trimmed());
            Write_Sms_Text(ini, Sms_Window_Set1, QStringLiteral("txt3"), Memo_Text_Of(Memo_text2).trimmed());
        });
    }
    Send_Daily_Sales_Sms(Edit_IP->text(), port, QString(), true);
}

// Runs on a mouse press on the day box, so the list fits the month before the user chooses.
// January, as "01", gets a "31"; with "04" an existing one is removed.
void Tform_sms::ComboBox_RiClick()
{
    static const QStringList longMonths = {QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("05"),
                                           QStringLiteral("07"), QStringLiteral("08"), QStringLiteral("10"),
                                           QStringLiteral("12")};
    const int at = ComboBox_Ri->findText(QStringLiteral("31"));
    // Adding or removing an item can change the edit text, so it is kept here and put back at the
    // end. A day already entered therefore survives, even when it is no longer in the list.
    const QString text = ComboBox_Ri->currentText();
    if (longMonths.contains(ComboBox_Yue->currentText().trimmed())) {
        // The "at" test prevents a second "31" when the box is pressed repeatedly in the same
        // month.
        if (at < 0) ComboBox_Ri->addItem(QStringLiteral("31"));
    } else if (at >= 0) {
        ComboBox_Ri->removeItem(at);
    }
    ComboBox_Ri->setEditText(text);
}

// Stores the sign as soon as the field loses focus, without waiting for the window to close. This
// also happens when the user merely switches to another window.
void Tform_sms::Edit_SignExit()
{
    TIniFile ini(Sms_Ini_Path());
    ini.WriteString(Sms_Window_Set1, QStringLiteral("sign"), Edit_Sign->text().trimmed());
}

// An employee with the code "admin" may change the box freely. Others are asked for the admin
// password, and a wrong answer or a cancelled prompt clears the box.
void Tform_sms::CheckBox3Click()
{
    if (Session().Employee_Code.trimmed() == QLatin1String("admin")) return;
    QString stored;
    if (!adminPassword(stored)) return;
    QString typed;
    const bool answered = Input_Box(QStringLiteral("输入密码"), QStringLiteral("请输入admin密码："), typed, InputKind::Password);
    // Surrounding spaces and letter case are ignored on both sides, so " Abc" matches a stored
    // "abc".
    if (answered && typed.trimmed().toLower() == stored.trimmed().toLower()) return;
    // A cancelled prompt clears the box without a message; only a wrong entry is reported.
    if (answered) Show_Message(QStringLiteral("admin密码错误。"));
    CheckBox3->setChecked(false);
}

// The tick stands for a particular receiving number. When anyone but admin edits that number, the
// box is cleared and has to be ticked again.
void Tform_sms::Edit1Change()
{
    if (Session().Employee_Code.trimmed() != QLatin1String("admin")) CheckBox3->setChecked(false);
}

// Runs for each change of the field, including those made by setMemo, so the count also follows
// the picker, Add_Numbers and Set_Message.
void Tform_sms::Memo_MobileChange()
{
    Label19->setStyleSheet(QStringLiteral("color: red;"));
    Label19->setText(Number_Count_Text(Memo_Text_Of(Memo_Mobile)));
}

// Locks host and port again on every visit to the page, so an earlier unlocking does not last
// beyond leaving it.
void Tform_sms::TabSheet3Show()
{
    Edit_IP->setReadOnly(true);
    Edit_Port->setReadOnly(true);
}

// Reacts to the watched widgets but consumes nothing. The event goes on to the base class, so the
// day box still opens and the sign field still loses focus as usual.
bool Tform_sms::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ComboBox_Ri && event->type() == QEvent::MouseButtonPress) ComboBox_RiClick();
    else if (watched == Edit_Sign && event->type() == QEvent::FocusOut) Edit_SignExit();
    else if ((watched == Edit_IP || watched == Edit_Port) && event->type() == QEvent::MouseButtonDblClick) {
        auto* box = static_cast<QLineEdit*>(watched);
        // Each double click flips the lock of the clicked field alone, so host and port are
        // unlocked separately.
        box->setReadOnly(!box->isReadOnly());
    }
    return TDialogForm::eventFilter(watched, event);
}
