// The member editor page: add, edit, copy and save one member.
#include "members/unit_members.h"
#include "members/member_rules.h"
#include "members/member_boxes.h"
#include "members/member_save.h"

#include "window_base/main_window_link.h"
#include "window_base/pick_lists.h"
#include "widgets/text_limits.h"
#include "widgets/widget_factory.h"

#include "core/user_texts.h"
#include "core/lookup_sql.h"
#include "core/birthday.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "widgets/lookups.h"
#include "core/os_helpers.h"
#include "core/pinyin.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "widgets/unit_properties.h"
#include "widgets/date_box.h"
#include "widgets/window_reads.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <exception>
#include <memory>

namespace {
const char* const Members_Table = "HUI_YUAN_BIAO";
}

// Builds the page once. The boxes must all exist before boxes() is first called near the end,
// since that call hands out the plain pointers stored here.
void Tform_members::buildEditor()
{
    TabSheet_TIAN_JIA_HUI_YUAN = Add_Page("TabSheet_TIAN_JIA_HUI_YUAN", QStringLiteral("添加会员"));
    auto* pageLayout = new QVBoxLayout(TabSheet_TIAN_JIA_HUI_YUAN);
    auto* area = new QWidget(TabSheet_TIAN_JIA_HUI_YUAN);
    pageLayout->addWidget(area, 1);
    Panel_Center = Make<QWidget>(area, "Panel_Center");
    auto* center = new QHBoxLayout(Panel_Center);
    auto* inputs = new QGridLayout;
    center->addLayout(inputs);

    // The helper fills the box pointers passed to it and returns the layout holding the birthday
    // boxes, which goes into the grid as one row further down.
    QHBoxLayout* birthday = Make_Member_Head_Boxes(Panel_Center, Edit_KA_HAO, Edit_MI_MA, Edit_XING_MING, ComboBox_XING_BIE,
                                                   ComboBox_YUE, ComboBox_RI, CheckBox_NONG_LI, ComboBox_LEI_XING);
    Edit_ZHE_KOU_LV = Make<QLineEdit>(Panel_Center, "Edit_ZHE_KOU_LV", Value_Kind::Member_Rate);
    Edit_JI_FEN_BI = Make<QLineEdit>(Panel_Center, "Edit_JI_FEN_BI", Value_Kind::Points_Ratio);
    Edit_JI_FEN = Make<QLineEdit>(Panel_Center, "Edit_JI_FEN", Value_Kind::Points);
    Edit_JIN_E = Make<QLineEdit>(Panel_Center, "Edit_JIN_E", Value_Kind::Money);
    Edit_CI_SHU = Make<QLineEdit>(Panel_Center, "Edit_CI_SHU", Value_Kind::Count);
    Set_Box_Refusal_Name(Edit_JI_FEN, QStringLiteral("当前积分"));
    Edit_DIAN_HUA = Make<QLineEdit>(Panel_Center, "Edit_DIAN_HUA");
    Edit_YOU_XIANG = Make<QLineEdit>(Panel_Center, "Edit_YOU_XIANG");
    Edit_DI_ZHI = Make<QLineEdit>(Panel_Center, "Edit_DI_ZHI");
    Edit_IM_HAO = Make<QLineEdit>(Panel_Center, "Edit_IM_HAO");
    Edit_YOU_BIAN = Make<QLineEdit>(Panel_Center, "Edit_YOU_BIAN");
    ComboBox_CHENG_SHI = Make<QComboBox>(Panel_Center, "ComboBox_CHENG_SHI");
    ComboBox_SHENG_FEN = Make<QComboBox>(Panel_Center, "ComboBox_SHENG_FEN");
    ComboBox_GUO_JIA = Make<QComboBox>(Panel_Center, "ComboBox_GUO_JIA");
    CheckBox_MIAN_SHUI = Make<QCheckBox>(Panel_Center, "CheckBox_MIAN_SHUI", QStringLiteral("免税"));
    DateEdit_KAI_KA_RI_QI = Make<Date_Box>(Panel_Center, "DateEdit_KAI_KA_RI_QI");
    DateEdit_JIE_SHU_RI_QI = Make<Date_Box>(Panel_Center, "DateEdit_JIE_SHU_RI_QI");
    // A blank opening (or end) date is the day the member is saved.
    for (QDateEdit* d : {DateEdit_KAI_KA_RI_QI, DateEdit_JIE_SHU_RI_QI}) Set_Blank_Date_Stands(d);
    Edit_BEI_ZHU = Make<QLineEdit>(Panel_Center, "Edit_BEI_ZHU");
    CheckBox_Zhuang_Tai = Make<QCheckBox>(Panel_Center, "CheckBox_Zhuang_Tai", QStringLiteral("启用会员"));
    CheckBox_Zhuang_Tai->setChecked(true);
    for (QDateEdit* d : {DateEdit_KAI_KA_RI_QI, DateEdit_JIE_SHU_RI_QI}) d->setDate(QDate::currentDate());
    // Text can be typed freely, but NoInsert keeps Qt from adding it to the drop-down by itself.
    // Typed sexes and levels join their stored lists only when a member is saved.
    for (QComboBox* c : {ComboBox_XING_BIE, ComboBox_LEI_XING, ComboBox_CHENG_SHI, ComboBox_SHENG_FEN, ComboBox_GUO_JIA}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
    }

    int row = 0;
    // Adds one caption and its box, or a layout in place of the box, and moves on to the next row.
    // A hidden row needs a real box, because box->hide() is called on it; the birthday row passes
    // null and so must stay visible. Hidden boxes still exist and still take part in boxes().
    auto add = [&](const QString& caption, QWidget* box, QLayout* layout = nullptr, bool hidden = false) {
        auto* label = new QLabel(caption, Panel_Center);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        inputs->addWidget(label, row, 0);
        if (layout) inputs->addLayout(layout, row, 1);
        else inputs->addWidget(box, row, 1);
        if (hidden) {
            label->hide();
            box->hide();
        }
        ++row;
    };
    add(QStringLiteral("*  卡号："), Edit_KA_HAO);
    add(QStringLiteral("密码："), Edit_MI_MA);
    add(QStringLiteral("姓名："), Edit_XING_MING);
    add(QStringLiteral("性别："), ComboBox_XING_BIE);
    add(QStringLiteral("生日："), nullptr, birthday);
    add(QStringLiteral("级别："), ComboBox_LEI_XING);
    add(QStringLiteral("折扣率(1-100)："), Edit_ZHE_KOU_LV);
    add(QStringLiteral("消费1元积几分："), Edit_JI_FEN_BI);
    add(QStringLiteral("当前积分："), Edit_JI_FEN);
    add(QStringLiteral("金额："), Edit_JIN_E, nullptr, true);
    add(QStringLiteral("次数："), Edit_CI_SHU, nullptr, true);
    add(QStringLiteral("电话："), Edit_DIAN_HUA);
    add(QStringLiteral("邮箱："), Edit_YOU_XIANG);
    add(QStringLiteral("地址："), Edit_DI_ZHI);
    add(QStringLiteral("IM号："), Edit_IM_HAO, nullptr, true);
    add(QStringLiteral("邮编："), Edit_YOU_BIAN, nullptr, true);
    add(QStringLiteral("城市："), ComboBox_CHENG_SHI, nullptr, true);
    add(QStringLiteral("省份："), ComboBox_SHENG_FEN, nullptr, true);
    add(QStringLiteral("国家："), ComboBox_GUO_JIA, nullptr, true);
    add(QStringLiteral("开卡日期："), DateEdit_KAI_KA_RI_QI);
    add(QStringLiteral("结束日期："), DateEdit_JIE_SHU_RI_QI, nullptr, true);
    add(QStringLiteral("备注："), Edit_BEI_ZHU);
    // These two are in no layout and are never seen by the clerk, yet they carry the tax and
    // active flags of the loaded member through to the save.
    CheckBox_MIAN_SHUI->hide();
    CheckBox_Zhuang_Tai->hide();

    GroupBox1 = Make<QGroupBox>(Panel_Center, "GroupBox1");
    auto* pictureLayout = new QVBoxLayout(GroupBox1);
    Image1 = Make<QLabel>(GroupBox1, "Image1");
    Image1->setScaledContents(true);
    Image1->setFixedSize(128, 134);
    SpeedButton_Tian_Jia_Tu_Pian = Make<QPushButton>(GroupBox1, "SpeedButton_Tian_Jia_Tu_Pian", QStringLiteral("添加照片..."));
    SpeedButton_Tian_Jia_Tu_Pian1 = Make<QPushButton>(GroupBox1, "SpeedButton_Tian_Jia_Tu_Pian1", QStringLiteral("删除照片"));
    pictureLayout->addWidget(Image1);
    pictureLayout->addWidget(SpeedButton_Tian_Jia_Tu_Pian);
    pictureLayout->addWidget(SpeedButton_Tian_Jia_Tu_Pian1);
    center->addWidget(GroupBox1, 0, Qt::AlignTop);
    connect(SpeedButton_Tian_Jia_Tu_Pian, &QPushButton::clicked, this, [this] { SpeedButton_Tian_Jia_Tu_PianClick(); });
    connect(SpeedButton_Tian_Jia_Tu_Pian1, &QPushButton::clicked, this, [this] { SpeedButton_Tian_Jia_Tu_Pian1Click(); });

    // The hidden radio buttons hold the page's mode, which Add_Mode reads. They share a parent, so
    // Qt unchecks one when the other is checked, and code only ever needs to check the one it
    // wants.
    RadioButton_Tian_Jia = Make<QRadioButton>(Panel_Center, "RadioButton_Tian_Jia", QStringLiteral("添加"));
    RadioButton_Bian_Ji = Make<QRadioButton>(Panel_Center, "RadioButton_Bian_Ji", QStringLiteral("编辑"));
    RadioButton_Tian_Jia->setChecked(true);
    RadioButton_Tian_Jia->hide();
    RadioButton_Bian_Ji->hide();

    Panel3 = Make<QWidget>(TabSheet_TIAN_JIA_HUI_YUAN, "Panel3");
    auto* buttons = new QHBoxLayout(Panel3);
    buttons->addWidget(new QLabel(QStringLiteral("* 必填项目"), Panel3));
    buttons->addStretch(1);
    BitBtn_Save = Make<QPushButton>(Panel3, "BitBtn_Save", QStringLiteral("保存(End)"));
    BitBtn_Save_New = Make<QPushButton>(Panel3, "BitBtn_Save_New", QStringLiteral("保存新增(Insert)"));
    BitBtn_Copy_One = Make<QPushButton>(Panel3, "BitBtn_Copy_One", QStringLiteral("复制新增(Home)"));
    BitBtn_Close1 = Make<QPushButton>(Panel3, "BitBtn_Close1", QStringLiteral("取消(Esc)"));
    // The base's editor keys press BitBtn_Cancel; here the cancel is BitBtn_Close1.
    for (QPushButton* b : {BitBtn_Save, BitBtn_Save_New, BitBtn_Copy_One, BitBtn_Close1}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    pageLayout->addWidget(Panel3);
    // Must come after every box in boxes() has been made, or null pointers would be bound.
    Bind_Member_Text_Columns(boxes());
    // The three save buttons share one method. The name passed along decides only what happens
    // after the save: back to the list, a blank page, or a copy.
    Keep_Button(BitBtn_Save, [this] { BitBtn_SaveClick(QStringLiteral("BitBtn_Save")); });
    Keep_Button(BitBtn_Save_New, [this] { BitBtn_SaveClick(QStringLiteral("BitBtn_Save_New")); });
    Keep_Button(BitBtn_Copy_One, [this] { BitBtn_SaveClick(QStringLiteral("BitBtn_Copy_One")); });
    connect(BitBtn_Close1, &QPushButton::clicked, this, [this] { BitBtn_Close1Click(); });

    // Number boxes.
    m_numberBoxes = {Edit_ZHE_KOU_LV, Edit_JI_FEN_BI, Edit_JI_FEN, Edit_JIN_E, Edit_CI_SHU};
    // Besides the key filter, each number box gets this window as event filter, so that leaving it
    // reaches Number_Box_Exit. A new number box has to be added to m_numberBoxes for that to
    // happen.
    for (QLineEdit* e : std::as_const(m_numberBoxes)) {
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Install_Numeric_Key_Filter(e);
        e->installEventFilter(this);
    }
    Edit_DIAN_HUA->installEventFilter(this);

    // Pick-list combos.
    const QList<QPair<QComboBox*, const char*>> picks = {{ComboBox_LEI_XING, "LEI_XING"},
                                                         {ComboBox_XING_BIE, "XING_BIE"},
                                                         {ComboBox_CHENG_SHI, "CHENG_SHI"},
                                                         {ComboBox_SHENG_FEN, "SHENG_FEN"},
                                                         {ComboBox_GUO_JIA, "GUO_JIA"}};
    // m_pickCombos is the list eventFilter consults to decide which combos are refilled when they
    // get the focus.
    Setup_Pick_Combos(this, picks, m_pickCombos, [this](QComboBox* combo, int index) { Pick_Combo_Select(combo, index); });

    Set_Hint(Edit_KA_HAO, QStringLiteral("在此输入或扫描会员卡面上的会员卡号，若没有会员卡，也可以输入一个自编数字为会员卡号，然后用[打印标签]功能打印出来，做为会员卡。按Tab或Enter转到下一个输入框。"));
    Set_Hint(BitBtn_Save, QStringLiteral("点击此按钮，保存当前会员资料，返回会员资料列表。快捷键：End。"));
    Set_Hint(BitBtn_Save_New, QStringLiteral("点击此按钮，保存当前会员资料,并新增下一个会员资料。快捷键：Insert。"));
    Set_Hint(BitBtn_Close1, QStringLiteral("点击此按钮，取消当前会员资料，返回会员列表。快捷键：Esc。"));
}

bool Tform_members::Add_Mode() const { return RadioButton_Tian_Jia->isChecked(); }

// Sets the image that will be saved and the one on screen together. Changing only the label would
// save the previous picture.
void Tform_members::Set_Picture(const QImage& picture)
{
    m_picture = picture;
    Show_Picture(Image1, picture);
}

QString Tform_members::pickColumn(const QComboBox* combo) const { return Pick_Column(combo); }

void Tform_members::resetNumberBoxes() { Reset_Member_Number_Boxes(boxes()); }

// Clears first and sets the starting values afterwards, since clearing would wipe them.
// m_loadedPoints is emptied because a new member has no points loaded from a row.
void Tform_members::SpeedButton_AddClick()
{
    Set_Picture(QImage());
    Clear_Inputs(Panel_Center);
    resetNumberBoxes();
    // A new member starts active and not tax exempt, whatever the last one was.
    CheckBox_Zhuang_Tai->setChecked(true);
    CheckBox_MIAN_SHUI->setChecked(false);
    RadioButton_Tian_Jia->setChecked(true);
    m_loadedPoints.clear();
    Switch_To_Page(TabSheet_TIAN_JIA_HUI_YUAN);
    DateEdit_KAI_KA_RI_QI->setDate(QDate::currentDate());
    Focus_Control(QStringLiteral("Edit_KA_HAO"));
    setWindowTitle(QStringLiteral("添加会员"));
}

// Asks about each of the two windows that is open and closes it on Yes; a window that is not open
// is skipped without a question. A No sets go to false and stops at once, but a window already
// closed by an earlier Yes stays closed.
void Tform_members::closeDayWindows(const QString& question1, const QString& question2, bool& go)
{
    go = true;
    const QList<QPair<const char*, QString>> windows = {{"form_end_of_day", question1}, {"form_reports", question2}};
    for (const auto& w : windows) {
        TModuleForm* f = Find_Module_Form(QString::fromLatin1(w.first));
        if (!f) continue;
        if (!Ask_Yes_No(w.second, QStringLiteral("确认"), DialogDefault::Yes)) {
            go = false;
            return;
        }
        f->Close_Form();
    }
}

// Returns false, with the page unchanged, when a window was not to be closed or the list is empty.
// Otherwise the current row is loaded and the page switches to edit mode.
bool Tform_members::SpeedButton_EditClick()
{
    bool go = true;
    closeDayWindows(QStringLiteral("必须先关闭[每日明细]窗口才能编辑会员，要现在关闭吗 ？"),
                    QStringLiteral("必须先关闭[统计查询]窗口才能编辑会员，要现在关闭吗 ？"), go);
    if (!go) return false;
    if (!List_Query->Active()) List_Query->Open();
    if (List_Query->IsEmpty()) return false;
    loadCurrentRow();
    RadioButton_Bian_Ji->setChecked(true);
    Switch_To_Page(TabSheet_TIAN_JIA_HUI_YUAN);
    Focus_Control(QStringLiteral("Edit_KA_HAO"));
    setWindowTitle(QStringLiteral("编辑会员"));
    // Both buttons go on to a further new member, which makes sense only while adding; after an
    // edit the save returns to the list.
    BitBtn_Save_New->setEnabled(false);
    BitBtn_Copy_One->setEnabled(false);
    return true;
}

// The entries are matched to the struct by position, and many have the same type. Swapping two
// line edits would therefore still compile and write values into the wrong columns, so this order
// must follow the struct's declaration.
Member_Boxes Tform_members::boxes() const
{
    return {Edit_KA_HAO,        Edit_MI_MA,         Edit_XING_MING,  ComboBox_XING_BIE, ComboBox_YUE,
            ComboBox_RI,        CheckBox_NONG_LI,   ComboBox_LEI_XING, Edit_ZHE_KOU_LV, Edit_JI_FEN_BI,
            Edit_JI_FEN,        Edit_JIN_E,         Edit_CI_SHU,     Edit_DIAN_HUA,     Edit_YOU_XIANG,
            Edit_DI_ZHI,        Edit_IM_HAO,        Edit_YOU_BIAN,   ComboBox_CHENG_SHI, ComboBox_SHENG_FEN,
            ComboBox_GUO_JIA,   CheckBox_MIAN_SHUI, CheckBox_Zhuang_Tai, Edit_BEI_ZHU,  DateEdit_KAI_KA_RI_QI};
}

// Remembers which row is edited and how its points looked on screen. The points text must be taken
// after Load_Member_Boxes, which fills the box.
void Tform_members::loadCurrentRow()
{
    m_editId = List_Query->FieldByName(QStringLiteral("ID"))->AsInteger();
    Set_Picture(Load_Member_Boxes(boxes(), *List_Query));
    m_loadedPoints = Edit_JI_FEN->text();
    // The end date is not among boxes(), so it is loaded separately. When the column is absent or
    // NULL the box keeps the date it had.
    if (TField* f = List_Query->FindField(QStringLiteral("JIE_SHU_RI_QI")); f && !f->IsNull())
        DateEdit_JIE_SHU_RI_QI->setDate(f->AsDateTime().date());
}

Member_Values_Typed Tform_members::typedValues() const
{
    return Read_Member_Boxes(boxes(), Add_Mode(), m_loadedPoints, m_picture);
}

// Checks the page, sends it as one document, then refreshes the list, the caption and the page.
// Returns true once a member is stored, even if the boxes have changed since; a refusal, an error
// or a send without a result returns false and leaves the boxes as typed.
bool Tform_members::BitBtn_SaveClick(const QString& senderName)
{
    Connection& c = connection();
    // A member whose save's outcome was not known is sent again as it was:
    // it was checked then.
    if (!m_member.Kept()) {
        if (!Check_Text_Columns(c, Panel_Center)) return false;
        // The mode and the row's ID go along so that an edited member's own number does not count
        // as a duplicate.
        if (Member_Card_Refused(this, Edit_KA_HAO, Add_Mode(), m_editId)) return false;
    }
    Member_Save_Request r;
    r.values = typedValues();
    r.adding = Add_Mode();
    // While adding, m_editId may still hold the last edited row, so r.adding has to be looked at
    // before this ID means anything.
    r.editId = m_editId;
    std::optional<Kept_Document<Member_Save_Request, int>::Sent> sent;
    try {
        // Typed sexes and levels join their pick lists, merged with the lists as
        // stored now.
        Add_Typed_Pick_Lists(c, {ComboBox_XING_BIE, ComboBox_LEI_XING}, r.pickLists);
        // Currency() is zero. A rate of 88 asks for the member price mode to be set, while a rate
        // of 0 leaves the mode alone.
        r.setDiscountPriceMode = r.values.discount != Currency();
        // The lambda uses only the connection and the values handed to it, never the window's
        // boxes, because Save_Member may run on another thread.
        sent = m_member.Send(r, [](Connection& c, const Member_Save_Request& v, Document_Send& send) { return Save_Member(c, send, v); });
    } catch (const std::exception& e) {
        Show_Message(Document_Error_Text(e));
        return false;
    }
    if (!sent) return false;
    // From here on the values come from sent, not from r. When a kept member was sent again, what
    // is stored is that earlier request, and r is merely what the boxes hold now.
    Member_Saved_Settings(sent->values);
    const int id = sent->result;
    const bool adding = sent->values.adding;
    // The list shows the row as stored, read again off the window's thread
    // and standing on the saved row wherever it is in the list.
    reopenListOn(id);
    if (sent->changed) {
        // The boxes changed after the member that is saved now stay for the clerk.
        Show_Message(Kept_Document_Sent_Text);
        return true;
    }
    // After an edit the points on screen are the stored ones, so they become the new reference for
    // m_loadedPoints.
    if (!adding) m_loadedPoints = Edit_JI_FEN->text();

    // Of the three button names only BitBtn_Copy_One contains "Copy".
    const bool copy = senderName.contains(QLatin1String("Copy"));
    // Clears the page for the next member after an add, also when the list is shown next. A copy
    // skips this and keeps every box.
    if (adding && !copy) {
        Set_Picture(QImage());
        Clear_Inputs(Panel_Center);
        resetNumberBoxes();
        Edit_ZHE_KOU_LV->setText(Format_Quantity(Currency()));
        Edit_CI_SHU->setText(Format_Quantity(Currency()));
    }
    DateEdit_KAI_KA_RI_QI->setDate(QDate::currentDate());
    // The members counted off the window's thread; given up, the caption
    // keeps its count.
    auto count = std::make_shared<int>(-1);
    // The counter is shared with the lambda rather than captured by reference, so a read that ends
    // after the wait was given up still writes to living memory. The starting -1 means no answer,
    // which keeps a real count of 0 apart.
    Read_Waiting(this, [count](Connection& c) { *count = Table_Row_Count(c, QString::fromLatin1(Members_Table)); });
    QString caption = windowTitle();
    if (*count >= 0) {
        const QString n = QString::number(*count);
        // Everything after the first dash is replaced, so counts do not pile up. "添加会员" with 120
        // members becomes "添加会员 - 120"; after the next save it is cut to "添加会员 -" and becomes
        // "添加会员 - 121".
        const int dash = caption.indexOf(QLatin1Char('-'));
        caption = dash >= 0 ? caption.left(dash + 1) + QLatin1Char(' ') + n : caption + QStringLiteral(" - ") + n;
        setWindowTitle(caption);
    }

    if (adding && copy) {
        // Card numbers must be unique, so the copy loses only its number and the cursor waits
        // there for a new one.
        Edit_KA_HAO->clear();
        Edit_KA_HAO->setFocus();
    } else if (!adding || senderName == QLatin1String("BitBtn_Save")) {
        Show_List_Page();
        // Set once more after the page change, so that the caption with the count is the one that
        // stays.
        setWindowTitle(caption);
    } else {
        Focus_Control(QStringLiteral("Edit_KA_HAO"));
    }
    return true;
}

// Leaves the page without asking and without writing to the database; whatever was typed is
// dropped.
void Tform_members::BitBtn_Close1Click()
{
    Set_Picture(QImage());
    Clear_Inputs(Panel_Center);
    Edit_ZHE_KOU_LV->setText(Format_Money(Currency()));
    for (QLineEdit* e : {Edit_JI_FEN, Edit_JIN_E, Edit_CI_SHU}) e->setText(Format_Money(Currency()));
    ComboBox_YUE->setCurrentIndex(0);
    ComboBox_RI->setCurrentIndex(0);
    Show_List_Page();
    Setup_Grid();
}

void Tform_members::SpeedButton_Tian_Jia_Tu_PianClick()
{
    FileRequest request;
    request.filter = QStringLiteral("所有图片类型(*.bmp *.jpg *.jpeg)");
    const QString file = Choose_File(request);
    if (file.isEmpty()) return;
    // The picture as the box shows it (stretched to the box, JPEG of quality 50).
    const QByteArray scaled = Load_Picture_Scaled(file, Image1->width(), Image1->height(), 50);
    // The image is decoded from the reduced bytes, so m_picture holds the small version and not
    // the chosen file. A file that cannot be decoded gives a null image, and the member's present
    // picture stays.
    const QImage picture = QImage::fromData(scaled);
    if (picture.isNull()) {
        Show_Message(QStringLiteral("不是有效的图片文件：") + file);
        return;
    }
    Set_Picture(picture);
}

void Tform_members::SpeedButton_Tian_Jia_Tu_Pian1Click()
{
    if (Ask_Yes_No(QStringLiteral("删除图片 ？"), QStringLiteral("确认"), DialogDefault::No)) Set_Picture(QImage());
}

// Rewrites the typed text as a number in the box's own format: the discount rate as a quantity,
// the others as money. The exit colour is applied only when the look defines one.
void Tform_members::Number_Box_Exit(QLineEdit* box)
{
    if (!box) return;
    const Currency value = Text_To_Currency(box->text());
    box->setText(box == Edit_ZHE_KOU_LV ? Format_Quantity(value) : Format_Money(value));
    if (Look().Edit_Exit_Color.isValid()) Color_On_Exit(box, Look().Edit_Exit_Color);
}

// Only a warning: a shared phone number does not stop the save. It is limited to new members
// because an edited one would find its own row.
void Tform_members::Phone_Warning()
{
    const QString phone = Edit_DIAN_HUA->text().trimmed();
    if (!Add_Mode() || phone.isEmpty()) return;
    // Shared for the same reason as the member count after a save: the read may outlive the wait.
    // If the read is given up, the check is silently skipped.
    auto rows = std::make_shared<Lookup_Rows>();
    if (!Read_Waiting(this, [rows, phone](Connection& c) {
            *rows = Read_Small(c, QStringLiteral("select ID from HUI_YUAN_BIAO where UPPER(DIAN_HUA)=UPPER(CAST(? AS VARCHAR(8191)))"),
                               {Lookup_Sql::Text(phone)}, 1);
        }))
        return;
    if (!rows->rows.isEmpty()) Show_Message(QStringLiteral("此电话号码已存在!"));
}

void Tform_members::Refill_Pick_Combo(QComboBox* combo) { Refill_Pick_List_Combo(combo); }

void Tform_members::Pick_Combo_Select(QComboBox* combo, int index)
{
    Pick_Add_Entry_Chosen(connection(), combo, index,
                          combo == ComboBox_SHENG_FEN || combo == ComboBox_CHENG_SHI || combo == ComboBox_GUO_JIA);
}

// Reacts to focus changes and passes every event on to the base class, so no event is swallowed
// here.
bool Tform_members::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup is not leaving the box. Without this test
        // the message box of Phone_Warning, which takes the focus itself, could set off the same
        // handling again.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            auto* box = qobject_cast<QLineEdit*>(watched);
            // The editor's number boxes get their own format and exit colour. The payment boxes in
            // the next branch are only reformatted as money.
            if (box && m_numberBoxes.contains(box)) Number_Box_Exit(box);
            else if (box && (box == Edit_Jiao_Fei_Jin_E || box == Edit_Zeng_Song_Jin_E || box == Edit_Jiao_Fei_Jin_E1
                             || box == Edit_Ke_Yong_Ci_Shu))
                box->setText(Format_Money(Text_To_Currency(box->text())));
            else if (box == Edit_DIAN_HUA) Phone_Warning();
        }
    } else if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* combo = qobject_cast<QComboBox*>(watched);
        // Refilling on entry shows entries stored since the last visit. The popup reason is left
        // out because the focus also returns when the drop-down closes, and a refill then would
        // disturb the entry just picked.
        if (combo && m_pickCombos.contains(combo) && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Refill_Pick_Combo(combo);
    }
    return TListWindow::eventFilter(watched, event);
}
