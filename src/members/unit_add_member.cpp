#include "members/unit_add_member.h"
#include "members/member_boxes.h"
#include "members/member_save.h"

#include "window_base/key_preview.h"
#include "window_base/main_window_link.h"
#include "window_base/pick_lists.h"
#include "window_base/module_form.h"
#include "widgets/text_limits.h"
#include "widgets/widget_factory.h"

#include "core/user_texts.h"
#include "core/lookup_sql.h"
#include "core/birthday.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/unit_money.h"
#include "widgets/unit_properties.h"
#include "widgets/date_box.h"
#include "widgets/window_reads.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>

Tform_add_member* form_add_member = nullptr;

CORVANE_DIALOG_WINDOW(Tform_add_member, form_add_member, Add_Member_Entries)

namespace {
const char* const Member_Statement = "Select * from HUI_YUAN_BIAO where KA_HAO=CAST(:KA_HAO AS VARCHAR(8191))";
}

Tform_add_member::Tform_add_member(QWidget* parent) : TDialogForm(QStringLiteral("form_add_member"), parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("新增会员"));
    resize(397, 471);
    ZQuery_HUI_YUAN_BIAO = Make<TZQuery>(this, "ZQuery_HUI_YUAN_BIAO");
    ZQuery_HUI_YUAN_BIAO->SetTableName(QStringLiteral("HUI_YUAN_BIAO"));
    ZQuery1 = Make<TZQuery>(this, "ZQuery1");

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    QHBoxLayout* birthday = Make_Member_Head_Boxes(this, Edit_KA_HAO, Edit_MI_MA, Edit_XING_MING, ComboBox_XING_BIE,
                                                   ComboBox_YUE, ComboBox_RI, CheckBox_NONG_LI, ComboBox_LEI_XING);
    Edit_ZHE_KOU_LV = Make<QLineEdit>(this, "Edit_ZHE_KOU_LV", Value_Kind::Member_Rate);
    Edit_JI_FEN = Make<QLineEdit>(this, "Edit_JI_FEN", Value_Kind::Points);
    Edit_YOU_XIANG = Make<QLineEdit>(this, "Edit_YOU_XIANG");
    Edit_DIAN_HUA = Make<QLineEdit>(this, "Edit_DIAN_HUA");
    Edit_DI_ZHI = Make<QLineEdit>(this, "Edit_DI_ZHI");
    Edit_BEI_ZHU = Make<QLineEdit>(this, "Edit_BEI_ZHU");
    DateEdit_KAI_KA_RI_QI = Make<Date_Box>(this, "DateEdit_KAI_KA_RI_QI");
    // A blank opening date is the day the member is saved.
    Set_Blank_Date_Stands(DateEdit_KAI_KA_RI_QI);
    for (QComboBox* c : {ComboBox_XING_BIE, ComboBox_LEI_XING}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setProperty("pickColumn", c == ComboBox_XING_BIE ? QStringLiteral("XING_BIE") : QStringLiteral("LEI_XING"));
        connect(c, &QComboBox::activated, this,
                [this, c](int index) { Pick_Add_Entry_Chosen(ZQuery_HUI_YUAN_BIAO->GetConnection(), c, index); });
    }
    int row = 0;
    auto add = [&](const QString& caption, QWidget* box, QLayout* l = nullptr) {
        grid->addWidget(new QLabel(caption, this), row, 0, Qt::AlignRight);
        if (l) grid->addLayout(l, row, 1);
        else grid->addWidget(box, row, 1);
        ++row;
    };
    add(QStringLiteral("*  卡号："), Edit_KA_HAO);
    add(QStringLiteral("密码："), Edit_MI_MA);
    add(QStringLiteral("姓名："), Edit_XING_MING);
    add(QStringLiteral("性别："), ComboBox_XING_BIE);
    add(QStringLiteral("生日："), nullptr, birthday);
    add(QStringLiteral("级别："), ComboBox_LEI_XING);
    add(QStringLiteral("折扣(%)："), Edit_ZHE_KOU_LV);
    add(QStringLiteral("积分："), Edit_JI_FEN);
    add(QStringLiteral("邮箱："), Edit_YOU_XIANG);
    add(QStringLiteral("电话："), Edit_DIAN_HUA);
    add(QStringLiteral("地址："), Edit_DI_ZHI);
    add(QStringLiteral("备注："), Edit_BEI_ZHU);
    add(QStringLiteral("开卡日期："), DateEdit_KAI_KA_RI_QI);
    for (QLineEdit* e : {Edit_ZHE_KOU_LV, Edit_JI_FEN}) Install_Numeric_Key_Filter(e);

    // Hidden boxes, saved like the others.
    Edit_JIN_E = Make<QLineEdit>(this, "Edit_JIN_E", Value_Kind::Money);
    Edit_CI_SHU = Make<QLineEdit>(this, "Edit_CI_SHU", Value_Kind::Count);
    ComboBox_SHENG_FEN = Make<QComboBox>(this, "ComboBox_SHENG_FEN");
    ComboBox_CHENG_SHI = Make<QComboBox>(this, "ComboBox_CHENG_SHI");
    ComboBox_GUO_JIA = Make<QComboBox>(this, "ComboBox_GUO_JIA");
    Edit_YOU_BIAN = Make<QLineEdit>(this, "Edit_YOU_BIAN");
    Edit_IM_HAO = Make<QLineEdit>(this, "Edit_IM_HAO");
    CheckBox_MIAN_SHUI = Make<QCheckBox>(this, "CheckBox_MIAN_SHUI", QStringLiteral("免税"));
    CheckBox_Zhuang_Tai = Make<QCheckBox>(this, "CheckBox_Zhuang_Tai", QStringLiteral("启用会员"));
    CheckBox_Zhuang_Tai->setChecked(true);
    RadioButton_Tian_Jia = Make<QRadioButton>(this, "RadioButton_Tian_Jia", QStringLiteral("添加"));
    RadioButton_Bian_Ji = Make<QRadioButton>(this, "RadioButton_Bian_Ji", QStringLiteral("编辑"));
    RadioButton_Tian_Jia->setChecked(true);
    for (QComboBox* c : {ComboBox_SHENG_FEN, ComboBox_CHENG_SHI, ComboBox_GUO_JIA}) c->setEditable(true);
    for (QWidget* h : QList<QWidget*>{Edit_JIN_E, Edit_CI_SHU, ComboBox_SHENG_FEN, ComboBox_CHENG_SHI, ComboBox_GUO_JIA,
                                      Edit_YOU_BIAN, Edit_IM_HAO, CheckBox_MIAN_SHUI, CheckBox_Zhuang_Tai,
                                      RadioButton_Tian_Jia, RadioButton_Bian_Ji})
        h->hide();

    CheckBox_Not_Close = Make<QCheckBox>(this, "CheckBox_Not_Close", QStringLiteral("继续添加"));
    CheckBox_Not_Close->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox_Not_Close);
    buttons->addStretch(1);
    BitBtn_Save = Make<QPushButton>(this, "BitBtn_Save", QStringLiteral("保存(End)"));
    BitBtn_Save_New = Make<QPushButton>(this, "BitBtn_Save_New", QStringLiteral("保存新增(Insert)"));
    BitBtn_Close = Make<QPushButton>(this, "BitBtn_Close", QStringLiteral("取消(Esc)"));
    for (QPushButton* b : {BitBtn_Save, BitBtn_Save_New, BitBtn_Close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    Bind_Member_Text_Columns(boxes());
    Keep_Button(BitBtn_Save, [this] { BitBtn_SaveClick(QStringLiteral("BitBtn_Save")); });
    Keep_Button(BitBtn_Save_New, [this] { BitBtn_SaveClick(QStringLiteral("BitBtn_Save_New")); });
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { close(); });
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
}

Tform_add_member::~Tform_add_member()
{
    if (form_add_member == this) form_add_member = nullptr;
}

bool Tform_add_member::Add_Mode() const { return RadioButton_Tian_Jia->isChecked(); }

void Tform_add_member::resetBoxes() { Reset_Member_Number_Boxes(boxes()); }

void Tform_add_member::Start_Add()
{
    setWindowTitle(QStringLiteral("新增会员"));
    CheckBox_Not_Close->setVisible(true);
    RadioButton_Tian_Jia->setChecked(true);
    resetBoxes();
    ZQuery_HUI_YUAN_BIAO->SetSQL(QString::fromLatin1(Member_Statement));
    ZQuery_HUI_YUAN_BIAO->ParamByName(QStringLiteral("KA_HAO"))->SetAsString(QStringLiteral("0"));
    Open_Waiting(this, *ZQuery_HUI_YUAN_BIAO);
}

bool Tform_add_member::Start_Edit(const QString& card)
{
    ZQuery_HUI_YUAN_BIAO->SetSQL(QString::fromLatin1(Member_Statement));
    ZQuery_HUI_YUAN_BIAO->ParamByName(QStringLiteral("KA_HAO"))->SetValue(Lookup_Sql::Text(card.trimmed()));
    // The member read off the window's thread; given up, nothing is edited.
    if (!Open_Waiting(this, *ZQuery_HUI_YUAN_BIAO) || ZQuery_HUI_YUAN_BIAO->RecordCount() != 1) return false;
    setWindowTitle(QStringLiteral("编辑会员"));
    CheckBox_Not_Close->setVisible(true);
    RadioButton_Bian_Ji->setChecked(true);
    loadRow();
    return true;
}

Member_Boxes Tform_add_member::boxes() const
{
    return {Edit_KA_HAO,       Edit_MI_MA,        Edit_XING_MING,     ComboBox_XING_BIE, ComboBox_YUE,
            ComboBox_RI,       CheckBox_NONG_LI,  ComboBox_LEI_XING,  Edit_ZHE_KOU_LV,   nullptr,
            Edit_JI_FEN,       Edit_JIN_E,        Edit_CI_SHU,        Edit_DIAN_HUA,     Edit_YOU_XIANG,
            Edit_DI_ZHI,       Edit_IM_HAO,       Edit_YOU_BIAN,      ComboBox_CHENG_SHI, ComboBox_SHENG_FEN,
            ComboBox_GUO_JIA,  CheckBox_MIAN_SHUI, CheckBox_Zhuang_Tai, Edit_BEI_ZHU,    DateEdit_KAI_KA_RI_QI};
}

void Tform_add_member::loadRow()
{
    m_picture = Load_Member_Boxes(boxes(), *ZQuery_HUI_YUAN_BIAO);
    m_loadedPoints = Edit_JI_FEN->text();
}

void Tform_add_member::FormShow()
{
    // A caller that filled the boxes itself: the points as shown count as loaded.
    if (!Add_Mode() && m_loadedPoints.isEmpty()) m_loadedPoints = Edit_JI_FEN->text();
    DateEdit_KAI_KA_RI_QI->setDate(QDate::currentDate());
    if (!Add_Mode() && ZQuery_HUI_YUAN_BIAO->Active() && !ZQuery_HUI_YUAN_BIAO->IsEmpty())
        if (TField* f = ZQuery_HUI_YUAN_BIAO->FindField(QStringLiteral("KAI_KA_RI_QI")); f && !f->IsNull())
            DateEdit_KAI_KA_RI_QI->setDate(f->AsDateTime().date());
}

void Tform_add_member::FormActivate()
{
    try {
        for (QComboBox* c : {ComboBox_XING_BIE, ComboBox_LEI_XING}) Refill_Pick_Combo(c);
    } catch (const std::exception&) {
    }
}

void Tform_add_member::Refill_Pick_Combo(QComboBox* combo)
{
    Refill_Pick_List_Combo(combo);
}

bool Tform_add_member::FormKeyDown(QKeyEvent* event)
{
    // The dialog sees the keys before its boxes: End saves from any box.
    if (Text_Box_Keeps_Key(event) || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    QPushButton* b = nullptr;
    switch (event->key()) {
    case Qt::Key_End: b = BitBtn_Save; break;
    case Qt::Key_Insert: b = BitBtn_Save_New; break;
    case Qt::Key_Escape: b = BitBtn_Close; break;
    default: return false;
    }
    if (b->isVisible() && b->isEnabled()) b->click();
    return true;
}

bool Tform_add_member::BitBtn_SaveClick(const QString& senderName)
{
    const bool adding = Add_Mode();
    Connection& c = ZQuery_HUI_YUAN_BIAO->GetConnection();
    if (!ZQuery_HUI_YUAN_BIAO->Active() && !ZQuery_HUI_YUAN_BIAO->SQL().isEmpty() && !Open_Waiting(this, *ZQuery_HUI_YUAN_BIAO))
        return false;
    const int editId = adding || ZQuery_HUI_YUAN_BIAO->IsEmpty()
                           ? 0
                           : ZQuery_HUI_YUAN_BIAO->FieldByName(QStringLiteral("ID"))->AsInteger();
    // A member whose save's outcome was not known is sent again as it was:
    // it was checked then.
    if (!m_member.Kept()) {
        if (!Check_Text_Columns(c, this)) return false;
        if (Member_Card_Refused(this, Edit_KA_HAO, adding, editId)) return false;
    }
    Member_Save_Request r;
    r.adding = adding;
    r.editId = editId;
    r.values = Read_Member_Boxes(boxes(), adding, m_loadedPoints, m_picture);
    std::optional<Kept_Document<Member_Save_Request, int>::Sent> sent;
    try {
        Add_Typed_Pick_Lists(c, {ComboBox_XING_BIE, ComboBox_LEI_XING}, r.pickLists);
        sent = m_member.Send(r, [](Connection& c, const Member_Save_Request& v, Document_Send& send) { return Save_Member(c, send, v); });
    } catch (const std::exception& e) {
        Show_Message(Document_Error_Text(e));
        return false;
    }
    if (!sent) return false;
    Member_Saved_Settings(sent->values);
    if (sent->changed) {
        // The boxes changed after the member that is saved now stay for the clerk.
        if (TModuleForm* members = Find_Module_Form(QStringLiteral("form_members"))) members->Reopen_List_Queries();
        Show_Message(Kept_Document_Sent_Text);
        return true;
    }
    m_picture = QImage();
    Clear_Inputs(this);
    for (QLineEdit* e : {Edit_ZHE_KOU_LV, Edit_JI_FEN, Edit_JIN_E, Edit_CI_SHU}) e->setText(Format_Money(Currency()));
    ComboBox_YUE->setCurrentIndex(0);
    ComboBox_RI->setCurrentIndex(0);
    m_loadedPoints = Edit_JI_FEN->text();
    if (TModuleForm* members = Find_Module_Form(QStringLiteral("form_members"))) members->Reopen_List_Queries();
    DateEdit_KAI_KA_RI_QI->setDate(QDate::currentDate());
    if (Edit_KA_HAO->isVisible() && Edit_KA_HAO->isEnabled()) Edit_KA_HAO->setFocus();
    if (!adding || !senderName.contains(QLatin1String("New"))) close();
    return true;
}
