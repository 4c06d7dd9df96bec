// The item window: the editor page, the save and the size grid.
#include "catalogue/unit_items.h"

#include "catalogue/catalogue_links.h"

#include "window_base/main_window_link.h"

#include "core/user_texts.h"
#include "core/csv.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "core/ini_file.h"
#include "widgets/lookups.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "widgets/text_limits.h"
#include "core/lookup_sql.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "core/rights_table.h"
#include "widgets/unit_properties.h"
#include "widgets/widget_factory.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Holds the remembered choices of this page: the category check and the visibility of the size
// grid, both written through writeSortIni.
const QString Sort_Ini_File = QStringLiteral("Privates/sort.ini");
// Stands for "no expiry date" in SHI_XIAO_RI_QI. loadCurrentRow shows it as an empty box and
// editorRecord turns an empty box back into it, so the two must go on using the same day.
const QDate No_Expiry(9999, 12, 31);

QLineEdit* itemEdit(QWidget* parent, const char* name, Value_Kind kind = Value_Kind::Text)
{
    auto* e = Make<QLineEdit>(parent, name, kind);
    return e;
}

// Typed text is allowed beside the listed entries. NoInsert keeps Qt from adding that text to the
// list on Enter, so the list holds only what was read and the save's own merge decides what
// becomes a new entry.
QComboBox* itemCombo(QWidget* parent, const char* name)
{
    auto* c = Make<QComboBox>(parent, name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QCheckBox* itemCheck(QWidget* parent, const char* name, const QString& caption, bool checked)
{
    auto* b = Make<QCheckBox>(parent, name, caption);
    b->setChecked(checked);
    return b;
}

QPushButton* itemButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = Make<QPushButton>(parent, name, caption);
    return b;
}

// The file is opened for this one write and the object ends with the call. The keys are the names
// of the check boxes whose state they hold, in the section "set".
void writeSortIni(const QString& key, bool value)
{
    TIniFile ini(Program_Path(Sort_Ini_File));
    ini.WriteBool(QStringLiteral("set"), key, value);
}

// The normal colour is taken from the application's palette and not from the box's own, which may
// already be red from an earlier call. The property drawnRed records the state beside the colour,
// so it can be read without comparing palettes.
void setRed(QLineEdit* box, bool red)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Text, red ? QColor(Qt::red) : QApplication::palette().color(QPalette::Text));
    box->setPalette(p);
    box->setProperty("drawnRed", red);
}

} // namespace

// --- building ------------------------------------------------------------------------

void TForm_Items::buildEditor()
{
    // Builds the page once. Creation order counts here: by Qt's default the focus chain follows
    // the order in which the boxes are created, and the event filters and connections further down
    // need their widgets to exist already.
    QVBoxLayout* pageLayout = nullptr;
    QHBoxLayout* center = nullptr;
    QGridLayout* inputs = nullptr;
    Add_Editor_Page(TabSheet_Add, Panel_Center, pageLayout, center, inputs);

    Edit_Tiao_Ma = itemEdit(Panel_Center, "Edit_Tiao_Ma", Value_Kind::Code);
    BitBtn_Repeat = itemButton(Panel_Center, "BitBtn_Repeat", QStringLiteral(">>"));
    BitBtn_Repeat->setToolTip(QStringLiteral("快捷键：F12"));
    // Without a focus policy a click on the button leaves the focus in the barcode box, so it does
    // not set off that box's exit check (Edit_Tiao_MaExit) and its new count.
    BitBtn_Repeat->setFocusPolicy(Qt::NoFocus);
    BitBtn_Repeat->hide();
    Edit_Pin_Ming = itemEdit(Panel_Center, "Edit_Pin_Ming");
    Edit_HUO_HAO = itemEdit(Panel_Center, "Edit_HUO_HAO");
    ComboBox_Dan_Wei = itemCombo(Panel_Center, "ComboBox_Dan_Wei");
    Combobox_Gui_Ge = itemCombo(Panel_Center, "Combobox_Gui_Ge");
    ComboBox_Lei_Bie = itemCombo(Panel_Center, "ComboBox_Lei_Bie");
    ComboBox_Gong_Ying_Shang = itemCombo(Panel_Center, "ComboBox_Gong_Ying_Shang");
    Edit_Shu_Liang = itemEdit(Panel_Center, "Edit_Shu_Liang", Value_Kind::Quantity);
    Edit_Jin_Jia = itemEdit(Panel_Center, "Edit_Jin_Jia", Value_Kind::Price);
    Edit_Ling_Shou_Jia = itemEdit(Panel_Center, "Edit_Ling_Shou_Jia", Value_Kind::Price);
    Edit_Hui_Yuan_Jia = itemEdit(Panel_Center, "Edit_Hui_Yuan_Jia", Value_Kind::Price);
    Edit_Pi_Fa_Jia = itemEdit(Panel_Center, "Edit_Pi_Fa_Jia", Value_Kind::Price);
    Edit_Ku_Cun_Xia_Xian = itemEdit(Panel_Center, "Edit_Ku_Cun_Xia_Xian", Value_Kind::Quantity);
    Edit_Ti_Cheng = itemEdit(Panel_Center, "Edit_Ti_Cheng", Value_Kind::Money);
    Edit_Ji_Fen = itemEdit(Panel_Center, "Edit_Ji_Fen", Value_Kind::Points_Ratio);
    // Each box named in its refusal as its caption calls it.
    for (const auto& [box, name] : {std::pair{Edit_Shu_Liang, "库存数量"}, {Edit_Jin_Jia, "进价"}, {Edit_Ling_Shou_Jia, "零售价"},
                                    {Edit_Hui_Yuan_Jia, "会员价"}, {Edit_Pi_Fa_Jia, "批发价"}, {Edit_Ku_Cun_Xia_Xian, "库存下限"},
                                    {Edit_Ti_Cheng, "销售提成"}, {Edit_Ji_Fen, "消费1元积分"}})
        Set_Box_Refusal_Name(box, QString::fromUtf8(name));
    ComboBox_CANG_KU = Make<QComboBox>(Panel_Center, "ComboBox_CANG_KU");
    DateEdit_YOU_XIAO_QI = itemEdit(Panel_Center, "DateEdit_YOU_XIAO_QI", Value_Kind::Date);
    DateEdit_YOU_XIAO_QI->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));

    auto* barcodeRow = new QHBoxLayout;
    barcodeRow->setContentsMargins(0, 0, 0, 0);
    barcodeRow->addWidget(Edit_Tiao_Ma, 1);
    barcodeRow->addWidget(BitBtn_Repeat);
    struct Row { const char* label; QWidget* control; QLayout* layout; };
    Label_CANG_KU = Make<QLabel>(Panel_Center, "Label_CANG_KU", QStringLiteral("所属仓库："));
    Label_YOU_XIAO_QI = Make<QLabel>(Panel_Center, "Label_YOU_XIAO_QI", QStringLiteral("失效日期："));
    // These seven go to rows 1 to 7 of the left half, because row 0 holds the barcode. The
    // warehouse box has row 8, so an eighth entry here would land on the same cells.
    const QList<QPair<QString, QWidget*>> left = {
        {QStringLiteral("*  品名："), Edit_Pin_Ming},         {QStringLiteral("货号："), Edit_HUO_HAO},
        {QStringLiteral("单位/颜色："), ComboBox_Dan_Wei},     {QStringLiteral("规格/尺码："), Combobox_Gui_Ge},
        {QStringLiteral("类别："), ComboBox_Lei_Bie},          {QStringLiteral("供应商："), ComboBox_Gong_Ying_Shang},
        {QStringLiteral("库存数量："), Edit_Shu_Liang},
    };
    // The right half starts at row 0, so its seven entries take rows 0 to 6. The points box must
    // stay last: the unit label after it is placed at right.size() - 1, which is row 6.
    const QList<QPair<QString, QWidget*>> right = {
        {QStringLiteral("  进价："), Edit_Jin_Jia},           {QStringLiteral("零售价："), Edit_Ling_Shou_Jia},
        {QStringLiteral("会员价："), Edit_Hui_Yuan_Jia},        {QStringLiteral("批发价："), Edit_Pi_Fa_Jia},
        {QStringLiteral("库存下限："), Edit_Ku_Cun_Xia_Xian},   {QStringLiteral("销售提成："), Edit_Ti_Cheng},
        {QStringLiteral("消费1元积："), Edit_Ji_Fen},
    };
    auto addLabel = [this](QGridLayout* g, const QString& text, int row, int col) {
        auto* l = new QLabel(text, Panel_Center);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, row, col);
    };
    addLabel(inputs, QStringLiteral("*  条码："), 0, 0);
    inputs->addLayout(barcodeRow, 0, 1);
    for (int i = 0; i < left.size(); ++i) {
        addLabel(inputs, left[i].first, i + 1, 0);
        left[i].second->setMinimumWidth(180);
        inputs->addWidget(left[i].second, i + 1, 1);
    }
    for (int i = 0; i < right.size(); ++i) {
        addLabel(inputs, right[i].first, i, 2);
        right[i].second->setMinimumWidth(120);
        inputs->addWidget(right[i].second, i, 3);
    }
    inputs->addWidget(new QLabel(QStringLiteral("分"), Panel_Center), right.size() - 1, 4);
    inputs->addWidget(Label_CANG_KU, 8, 0);
    inputs->addWidget(ComboBox_CANG_KU, 8, 1);
    inputs->addWidget(Label_YOU_XIAO_QI, 8, 2);
    inputs->addWidget(DateEdit_YOU_XIAO_QI, 8, 3);
    CheckBox_Can_Yu_Ji_Fen = itemCheck(Panel_Center, "CheckBox_Can_Yu_Ji_Fen", QStringLiteral("参与积分"), true);
    CheckBox_Can_Yu_Da_Zhe = itemCheck(Panel_Center, "CheckBox_Can_Yu_Da_Zhe", QStringLiteral("参与打折"), true);
    CheckBox_Chong_Fu_Tiao_Ma = itemCheck(Panel_Center, "CheckBox_Chong_Fu_Tiao_Ma", QStringLiteral("允许条码重复(一品多款)"), false);
    inputs->addWidget(CheckBox_Can_Yu_Ji_Fen, 9, 1);
    inputs->addWidget(CheckBox_Can_Yu_Da_Zhe, 9, 3);
    inputs->addWidget(CheckBox_Chong_Fu_Tiao_Ma, 10, 1, 1, 3);
    Button2 = itemButton(Panel_Center, "Button2", QStringLiteral("多级价格"));
    inputs->addWidget(Button2, 10, 3);

    // Picture and size grid on the right.
    auto* side = new QVBoxLayout;
    center->addLayout(side);
    GroupBox1 = Make<QGroupBox>(Panel_Center, "GroupBox1");
    auto* pictureLayout = new QVBoxLayout(GroupBox1);
    Image1 = Make<QLabel>(GroupBox1, "Image1");
    Image1->setScaledContents(true);
    Image1->setFixedSize(140, 120);
    // A QLabel has no double-click signal, so the event filter catches the double click that opens
    // the picture choice.
    Image1->installEventFilter(this);
    SpeedButton_Tian_Jia_Tu_Pian = itemButton(GroupBox1, "SpeedButton_Tian_Jia_Tu_Pian", QStringLiteral("添加图片..."));
    SpeedButton_Tian_Jia_Tu_Pian1 = itemButton(GroupBox1, "SpeedButton_Tian_Jia_Tu_Pian1", QStringLiteral("删除图片"));
    pictureLayout->addWidget(Image1);
    auto* pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(SpeedButton_Tian_Jia_Tu_Pian);
    pictureButtons->addWidget(SpeedButton_Tian_Jia_Tu_Pian1);
    pictureLayout->addLayout(pictureButtons);
    side->addWidget(GroupBox1);
    CheckBox_DBGrid1_Visible = itemCheck(Panel_Center, "CheckBox_DBGrid1_Visible",
                                        QStringLiteral("同时添加多个单位和规格(双击填写)"), true);
    side->addWidget(CheckBox_DBGrid1_Visible);
    buildSizeGrid(Panel_Center);
    side->addWidget(DBGrid1, 1);
    connect(SpeedButton_Tian_Jia_Tu_Pian, &QPushButton::clicked, this, [this] { SpeedButton_Tian_Jia_Tu_PianClick(); });
    connect(SpeedButton_Tian_Jia_Tu_Pian1, &QPushButton::clicked, this, [this] { SpeedButton_Tian_Jia_Tu_Pian1Click(); });
    connect(CheckBox_DBGrid1_Visible, &QCheckBox::clicked, this, [this] { CheckBox_DBGrid1_VisibleClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // Never shown: loaded, filled by the picker and saved like the others.
    ComboBox_SHUI_LV1 = itemCombo(Panel_Center, "ComboBox_SHUI_LV1");
    // Hidden boxes still carry data: editorRecord reads their texts and check marks at a save just
    // like the visible ones, so whatever fills or clears the editor must treat them too, or values
    // of the item edited before would be saved with the next one.
    ComboBox_SHUI_LV2 = itemCombo(Panel_Center, "ComboBox_SHUI_LV2");
    ComboBox_SHUI_LV3 = itemCombo(Panel_Center, "ComboBox_SHUI_LV3");
    Edit_Yuan_Gong_Jia = itemEdit(Panel_Center, "Edit_Yuan_Gong_Jia", Value_Kind::Price);
    Set_Box_Refusal_Name(Edit_Yuan_Gong_Jia, QStringLiteral("员工价"));
    Edit_Li_Run_Lv = itemEdit(Panel_Center, "Edit_Li_Run_Lv");
    ComboBox_Pin_Pai = itemCombo(Panel_Center, "ComboBox_Pin_Pai");
    ComboBox_Yan_Se = itemCombo(Panel_Center, "ComboBox_Yan_Se");
    ComboBox_CHI_MA = itemCombo(Panel_Center, "ComboBox_CHI_MA");
    ComboBox_CAI_ZHI = itemCombo(Panel_Center, "ComboBox_CAI_ZHI");
    ComboBox_CHAN_DI = itemCombo(Panel_Center, "ComboBox_CHAN_DI");
    Edit_Bei_Zhu = itemEdit(Panel_Center, "Edit_Bei_Zhu");
    CheckBox_Zhuang_Tai = itemCheck(Panel_Center, "CheckBox_Zhuang_Tai", QStringLiteral("启用商品"), true);
    CheckBox_Can_Yu_Ti_Cheng = itemCheck(Panel_Center, "CheckBox_Can_Yu_Ti_Cheng", QStringLiteral("参与提成"), true);
    CheckBox_lei_bie = itemCheck(Panel_Center, "CheckBox_lei_bie", QStringLiteral("检查类别"), false);
    RadioButton_Tian_Jia = Make<QRadioButton>(Panel_Center, "RadioButton_Tian_Jia", QStringLiteral("添加"));
    RadioButton_Bian_Ji = Make<QRadioButton>(Panel_Center, "RadioButton_Bian_Ji", QStringLiteral("编辑"));
    // Add mode is the starting state. It is set before the toggled connection below is made, so
    // that building the page does not run TabSheet_AddShow.
    RadioButton_Tian_Jia->setChecked(true);
    for (QWidget* w : QList<QWidget*>{ComboBox_SHUI_LV1, ComboBox_SHUI_LV2, ComboBox_SHUI_LV3, Edit_Yuan_Gong_Jia,
                                      Edit_Li_Run_Lv, ComboBox_Pin_Pai, ComboBox_Yan_Se, ComboBox_CHI_MA, ComboBox_CAI_ZHI,
                                      ComboBox_CHAN_DI, Edit_Bei_Zhu, CheckBox_Zhuang_Tai, CheckBox_Can_Yu_Ti_Cheng,
                                      CheckBox_lei_bie, RadioButton_Tian_Jia, RadioButton_Bian_Ji})
        w->hide();
    // Changing the mode while the editor is in front adjusts the page at once. On another page
    // nothing is done, since Page_Shown runs the same method when the editor comes up.
    connect(RadioButton_Tian_Jia, &QRadioButton::toggled, this, [this] {
        if (On_Page(TabSheet_Add)) TabSheet_AddShow();
    });

    // Pick lists, number boxes, barcode box.
    for (QComboBox* combo : {ComboBox_Dan_Wei, Combobox_Gui_Ge, ComboBox_Lei_Bie, ComboBox_Gong_Ying_Shang}) {
        // m_pickCombos is the set that is read again on activation of the window and when one of
        // its boxes gets the focus. The filter goes on the combo and on its line edit, because in
        // an editable combo it is the inner line edit that receives typing, focus and double
        // clicks.
        m_pickCombos << combo;
        combo->installEventFilter(this);
        if (combo->lineEdit()) combo->lineEdit()->installEventFilter(this);
        // The activated signal comes from a choice by the user only, so refilling the list or
        // setting its text in code never opens the add form.
        connect(combo, &QComboBox::activated, this, [this, combo](int index) { Pick_Combo_Select(combo, index); });
    }
    // The property names the attribute whose lines fill the combo. The supplier combo has none: it
    // is recognised by its pointer and read from its own table.
    ComboBox_Dan_Wei->setProperty("pickColumn", QStringLiteral("DAN_WEI"));
    Combobox_Gui_Ge->setProperty("pickColumn", QStringLiteral("GUI_GE"));
    ComboBox_Lei_Bie->setProperty("pickColumn", QStringLiteral("LEI_BIE"));
    connect(ComboBox_CANG_KU, &QComboBox::activated, this, [this](int) {
        if (ComboBox_CANG_KU->currentText() == Add_Entry_Text) {
            // The add entry is a command and not a warehouse, so it is deselected before the form
            // opens. The refill afterwards brings in a warehouse entered there.
            ComboBox_CANG_KU->setCurrentIndex(-1);
            if (Main_Window_Link* m = Main_Window()) m->Open_Warehouse_Form();
            refillWarehouseCombos();
            return;
        }
        Open_Item_List();
    });
    for (QLineEdit* box : {Edit_Shu_Liang, Edit_Jin_Jia, Edit_Ling_Shou_Jia, Edit_Hui_Yuan_Jia, Edit_Pi_Fa_Jia,
                           Edit_Ku_Cun_Xia_Xian, Edit_Ti_Cheng, Edit_Ji_Fen, Edit_Yuan_Gong_Jia, Edit_Li_Run_Lv}) {
        // The key filter and the right alignment go to the number boxes alike, but only some of
        // them get the exit rules: eventFilter names the boxes that are sent to Edit_Jin_JiaExit.
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Install_Numeric_Key_Filter(box);
        box->installEventFilter(this);
    }
    Edit_Tiao_Ma->installEventFilter(this);
    // The count on the button belongs to the barcode it was read for, so the first change of the
    // text hides it. It comes back when the box is left and Edit_Tiao_MaExit has counted again.
    connect(Edit_Tiao_Ma, &QLineEdit::textChanged, this, [this](const QString& text) {
        BitBtn_Repeat->hide();
        if (text.trimmed().isEmpty()) setRed(Edit_Tiao_Ma, false);
    });
    connect(BitBtn_Repeat, &QPushButton::clicked, this, [this] { BitBtn_RepeatClick(); });
    connect(CheckBox_Can_Yu_Ji_Fen, &QCheckBox::clicked, this, [this] { CheckBox_Can_Yu_Ji_FenClick(); });
    // The size is measured once with the controls in place and then fixed, so hiding the size grid
    // or the warehouse box later does not make the panel jump.
    Panel_Center->adjustSize();
    Panel_Center->setFixedSize(Panel_Center->sizeHint());

    // Bottom panel.
    Panel3 = Make<QWidget>(TabSheet_Add, "Panel3");
    auto* bottom = new QHBoxLayout(Panel3);
    bottom->setContentsMargins(6, 4, 6, 4);
    bottom->addWidget(new QLabel(QStringLiteral("* 必填项目"), Panel3));
    Label42 = Make<QLabel>(Panel3, "Label42", QStringLiteral("<a href=\"zero\">商品拆零&gt;&gt;</a>"));
    connect(Label42, &QLabel::linkActivated, this, [this] { MenuItem_ZeroClick(); });
    bottom->addWidget(Label42);
    bottom->addStretch();
    BitBtn_Close1 = itemButton(Panel3, "BitBtn_Close1", QStringLiteral("取消(Esc)"));
    BitBtn_Save = itemButton(Panel3, "BitBtn_Save", QStringLiteral("保存(End)"));
    BitBtn_Save_New = itemButton(Panel3, "BitBtn_Save_New", QStringLiteral("保存新增(Insert)"));
    BitBtn_Copy_One = itemButton(Panel3, "BitBtn_Copy_One", QStringLiteral("复制新增(Home)"));
    // The three save buttons share one handler and differ by name only. BitBtn_SaveClick hands
    // that name to showSaved, which decides from it what the editor looks like after the save, so
    // renaming a button changes its behaviour.
    Editor_Foot_Buttons(bottom, {BitBtn_Close1, BitBtn_Save, BitBtn_Save_New, BitBtn_Copy_One},
                        {BitBtn_Save, BitBtn_Save_New, BitBtn_Copy_One}, [this](const QString& name) { BitBtn_SaveClick(name); });
    pageLayout->addWidget(Panel3);
    connect(BitBtn_Close1, &QPushButton::clicked, this, [this] { BitBtn_Close1Click(); });

    Set_Hints({
        {SpeedButton_Add, QStringLiteral("点击此按钮，添加新商品资料。快捷键：Alt+A。")},
        {BitBtn_Save, QStringLiteral("点击此按钮，保存当前商品资料，返回商品资料列表。快捷键：End。")},
        {BitBtn_Save_New, QStringLiteral("点击此按钮，保存当前商品资料,并新增下一个商品资料。快捷键：Insert。")},
        {BitBtn_Close1, QStringLiteral("点击此按钮，取消保存当前商品资料，返回商品列表。快捷键：Esc。")},
        {Edit_Tiao_Ma, QStringLiteral("在此输入或扫描商品条码，没有条码的商品，可以输入一个自己编写的数字做为条码。然后用条码打印机或条码打印功能将条码打印出来，贴在商品上。以方便销售时输入或扫描。按Tab或Enter转到下一个输入框。")},
        {Edit_Pin_Ming, QStringLiteral("在此输入商品名称,品名末尾可加入商品颜色、规格、型号、尺码等信息，以实现同种商品不同款的区分。按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {ComboBox_Dan_Wei, QStringLiteral("在此选择添加商品的单位(如个、只、包、箱)，按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {Combobox_Gui_Ge, QStringLiteral("在此选择添加商品的单位规格(如100ml、200g)，按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {ComboBox_Lei_Bie, QStringLiteral("在此选择添加商品的分类类别(如食品、服装)，按Shift+Tab转到上一个输入框。")},
        {ComboBox_Gong_Ying_Shang, QStringLiteral("在此输入商品供应商，按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {Edit_Shu_Liang, QStringLiteral("在此输入商品当前的库存数量，以方便统计库存和成本。按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {Edit_Jin_Jia, QStringLiteral("在此输入商品的进货价，以方便统计销售成本利润。按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {Edit_Ling_Shou_Jia, QStringLiteral("在此输入商品的零售价，按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {Edit_Hui_Yuan_Jia, QStringLiteral("在此输入商品的会员价，若没有会员价，可以不填写或填写为0。按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {Edit_Ku_Cun_Xia_Xian, QStringLiteral("在此输入商品的最低库存数字。按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {Edit_Ti_Cheng, QStringLiteral("在此输入商品的销售提成金额。按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {Edit_Ji_Fen, QStringLiteral("在此输入商品的消费积分值，为0则默认按系统积分比。按Tab或Enter转到下一个输入框,按Shift+Tab转到上一个输入框。")},
    });
    Use_Focus_Colors({Edit_Tiao_Ma, Edit_Pin_Ming, Edit_HUO_HAO, ComboBox_Dan_Wei, Combobox_Gui_Ge, ComboBox_Lei_Bie,
                      ComboBox_Gong_Ying_Shang, Edit_Shu_Liang, Edit_Jin_Jia, Edit_Ling_Shou_Jia, Edit_Hui_Yuan_Jia,
                      Edit_Pi_Fa_Jia, Edit_Ku_Cun_Xia_Xian, Edit_Ti_Cheng, Edit_Ji_Fen});
    // Ties each text box to the column it is saved in, with the caption used in messages.
    // BitBtn_SaveClick checks these through Check_Text_Columns before anything is sent, so a new
    // text box that is saved needs an entry here as well.
    Bind_Text_Columns(QStringLiteral("SHANG_PIN_BIAO"),
                      {{Edit_Tiao_Ma, "TIAO_MA", QStringLiteral("条码")},
                       {Edit_Pin_Ming, "PIN_MING", QStringLiteral("品名")},
                       {Edit_HUO_HAO, "HUO_HAO", QStringLiteral("货号")},
                       {ComboBox_Dan_Wei, "DAN_WEI", QStringLiteral("单位/颜色")},
                       {Combobox_Gui_Ge, "GUI_GE", QStringLiteral("规格/尺码")},
                       {ComboBox_Lei_Bie, "LEI_BIE", QStringLiteral("类别")},
                       {ComboBox_Gong_Ying_Shang, "GONG_YING_SHANG", QStringLiteral("供应商")},
                       {ComboBox_Pin_Pai, "PIN_PAI", QStringLiteral("品牌")},
                       {ComboBox_Yan_Se, "YAN_SE", QStringLiteral("颜色")},
                       {ComboBox_CHI_MA, "CHI_MA", QStringLiteral("尺码")},
                       {ComboBox_CAI_ZHI, "CAI_ZHI", QStringLiteral("材质")},
                       {ComboBox_CHAN_DI, "CHAN_DI", QStringLiteral("产地")},
                       {Edit_Bei_Zhu, "BEI_ZHU", QStringLiteral("备注")}});
}

void TForm_Items::buildSizeGrid(QWidget* parent)
{
    // The grid works on a dataset in memory, and nothing of it reaches the database until
    // Button1Click turns its rows into items. SHU_LIANG is a number field so that an untouched
    // cell can stay NULL, which Size_Grid_Rows reports as empty text and not as 0.
    MemDataset1 = Make<TMemDataset>(this, "MemDataset1");
    MemDataset1->FieldDefs.Add(QStringLiteral("ID"), ftString, 255);
    MemDataset1->FieldDefs.Add(QStringLiteral("DAN_WEI"), ftString, 255);
    MemDataset1->FieldDefs.Add(QStringLiteral("GUI_GE"), ftString, 255);
    MemDataset1->FieldDefs.Add(QStringLiteral("SHU_LIANG"), ftFloat);
    MemDataset1->CreateTable();
    MemDataset1->Open();
    Datasource1 = Make<TDataSource>(this, "Datasource1");
    Datasource1->SetDataSet(MemDataset1);
    DBGrid1 = Make<TDBGrid>(parent, "DBGrid1");
    DBGrid1->SetDataSource(Datasource1);
    Show_Row_Numbers(DBGrid1);
    const struct { const char* field; const char* caption; int width; } columns[] = {
        {"ID", "序号", 30}, {"DAN_WEI", "单位/颜色", 60}, {"GUI_GE", "规格/尺码", 60}, {"SHU_LIANG", "数量", 50}};
    for (const auto& c : columns) {
        TField* f = MemDataset1->FieldByName(QString::fromLatin1(c.field));
        f->SetDisplayLabel(QString::fromUtf8(c.caption));
        f->SetDisplayWidth(c.width);
    }
    MemDataset1->FieldByName(QStringLiteral("ID"))->SetAlignment(Qt::AlignCenter);
    DBGrid1->setMinimumHeight(200);
    PopupMenu_MemDataSet1 = Make<QMenu>(this, "PopupMenu_MemDataSet1");
    MenuItem_Add_Size = Popup_Entry(PopupMenu_MemDataSet1, "MenuItem_Add_Size", QStringLiteral("添加"), [] {
        if (Main_Window_Link* m = Main_Window()) m->Open_Add_Size_Color_Form();
    }, false);
    Popup_Separator(PopupMenu_MemDataSet1, false);
    MenuItem_Edit_Size = Popup_Entry(PopupMenu_MemDataSet1, "MenuItem_Edit_Size", QStringLiteral("编辑"),
                                     [this] { MenuItem_Edit_SizeClick(); }, false);
    MenuItem_Edit_Size->setCheckable(true);
    Popup_Separator(PopupMenu_MemDataSet1, false);
    MenuItem_Delete_Size = Popup_Entry(PopupMenu_MemDataSet1, "MenuItem_Delete_Size", QStringLiteral("删除"),
                                       [this] { MenuItem_Delete_SizeClick(); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in the coordinates of the scrolled viewport, so it is mapped from there.
    // Mapping from the grid itself would shift the menu by the header and the frame.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu_MemDataSet1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
    DBGrid1->installEventFilter(this);
    // The button stays hidden. Its command is reached from BitBtn_SaveClick when the first grid
    // row is filled in.
    Button1 = itemButton(parent, "Button1", QStringLiteral("多尺码添加"));
    Button1->hide();
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// --- state helpers -------------------------------------------------------------------------

bool TForm_Items::Add_Mode() const { return RadioButton_Tian_Jia->isChecked(); }

// m_picture is what gets saved and Image1 only displays it, so both must change together, and a
// picture is to be set through this method. A null image clears the label and makes the next save
// write a NULL picture.
void TForm_Items::Set_Picture(const QImage& picture)
{
    m_picture = picture;
    if (picture.isNull()) Image1->clear();
    else Image1->setPixmap(QPixmap::fromImage(picture));
}

// Gives the number boxes a written zero. That matters for the save: editorRecord leaves a column
// out when its box is empty, so a blank box and a zero are different things. Call it after
// Clear_Inputs, so that the zeros are what remains. The red of the selling prices is taken off
// too, as nothing is left to compare.
void TForm_Items::setZeroTexts()
{
    const QString zero = Format_Money(Current_Money_Format(), Currency());
    for (QLineEdit* box : {Edit_Ling_Shou_Jia, Edit_Jin_Jia, Edit_Hui_Yuan_Jia, Edit_Yuan_Gong_Jia, Edit_Pi_Fa_Jia,
                           Edit_Ku_Cun_Xia_Xian, Edit_Ti_Cheng, Edit_Ji_Fen})
        box->setText(zero);
    const QString quantity = Format_Money(Current_Quantity_Format(), Currency());
    Edit_Shu_Liang->setText(quantity);
    Edit_Li_Run_Lv->setText(quantity);
    for (QLineEdit* box : {Edit_Ling_Shou_Jia, Edit_Hui_Yuan_Jia, Edit_Yuan_Gong_Jia, Edit_Pi_Fa_Jia}) setRed(box, false);
}

// Reads the warehouse names off the window's thread and fills both boxes when they arrive, so the
// boxes are not yet up to date when this returns. The texts to keep are taken at the moment of
// filling and not at the call, so a choice made while the read ran is kept.
void TForm_Items::refillWarehouseCombos()
{
    Read_Value_And_Fill<QStringList>(this, [](Connection& c) { return Warehouse_Box_Names(c); }, [this](const QStringList& names) {
        const QString keepList = ComboBox_CANG_KU1->currentText();
        Fill_Warehouse_Combo(ComboBox_CANG_KU1, names, true);
        if (ComboBox_CANG_KU1->isEnabled() && !keepList.isEmpty()) {
            // A warehouse that is no longer among the names gives -1, and the selection is then
            // left as Fill_Warehouse_Combo made it.
            const int at = ComboBox_CANG_KU1->findText(keepList);
            if (at >= 0) ComboBox_CANG_KU1->setCurrentIndex(at);
        }
        const bool listShown = !ComboBox_CANG_KU1->isHidden();
        Label_CANG_KU1->setVisible(listShown);
        // The editor's warehouse keeps what it shows (an item being edited keeps
        // its warehouse through an activation of the window).
        const QString keep = ComboBox_CANG_KU->currentText();
        Fill_Warehouse_Combo(ComboBox_CANG_KU, names, false);
        // isHidden asks whether the box itself was hidden. isVisible would also be false while the
        // list page is in front, and the label and the add entry would then go missing from an
        // editor that is only not on screen.
        const bool shown = !ComboBox_CANG_KU->isHidden();
        ComboBox_CANG_KU->setProperty("hasWarehouses", shown);
        Label_CANG_KU->setVisible(shown);
        if (shown && ComboBox_CANG_KU->findText(Add_Entry_Text) < 0) ComboBox_CANG_KU->addItem(Add_Entry_Text);
        if (shown && ComboBox_CANG_KU->isEnabled() && !keep.isEmpty() && keep != Add_Entry_Text) {
            const int at = ComboBox_CANG_KU->findText(keep);
            if (at >= 0) ComboBox_CANG_KU->setCurrentIndex(at);
        }
    });
}

namespace {
// A pick-list combo's entries: the suppliers' names, or the attribute's lines.
QStringList pickComboNames(Connection& c, bool suppliers, const QString& column)
{
    // Runs on the connection of the reading thread and touches no widget. Blank entries are
    // dropped in both cases. Attribute lines are trimmed, while supplier names are passed on
    // exactly as stored.
    QStringList names;
    if (suppliers) {
        QSqlQuery q = Sql_Exec(c, QStringLiteral("SELECT MING_CHENG FROM GONG_YING_SHANG_BIAO ORDER BY ID"));
        while (Fetch_Next(q))
            if (!q.value(0).toString().trimmed().isEmpty()) names << q.value(0).toString();
    } else {
        for (const QString& line : Read_Pick_List(c, column))
            if (!line.trimmed().isEmpty()) names << line.trimmed();
    }
    return names;
}

// The combo's entries, then the add entry, its text kept.
void fillPickCombo(QComboBox* box, const QStringList& names)
{
    // Clearing and filling an editable combo changes its text, since Qt selects the first entry
    // added to an empty list. The text is therefore saved, the index set to -1 and the text put
    // back, with signals blocked. The add entry must come last, because Pick_Combo_Select and the
    // merge in Button1Click rely on its place.
    const QString text = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(names);
    box->addItem(Add_Entry_Text);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}
} // namespace

void TForm_Items::Refill_Pick_Combo(QComboBox* combo)
{
    if (!combo) return;
    // What the read needs is taken from the widgets here, since the reading function runs on
    // another thread. The QPointer becomes null if the combo is destroyed in the meantime, and the
    // result is then dropped.
    const bool suppliers = combo == ComboBox_Gong_Ying_Shang;
    const QString column = combo->property("pickColumn").toString();
    const QPointer<QComboBox> box = combo;
    Read_Value_And_Fill<QStringList>(
        this,
        [suppliers, column](Connection& c) { return pickComboNames(c, suppliers, column); },
        [box](const QStringList& names) {
            if (box) fillPickCombo(box, names);
        });
}

bool TForm_Items::Refill_Pick_Combos_Now(const QList<QComboBox*>& combos)
{
    // Combos, flags and columns are parallel lists: entry i of the result belongs to combo i. The
    // combos are filled only after the read of all of them succeeded, so a read that is given up
    // leaves none half refreshed.
    QList<bool> suppliers;
    QStringList columns;
    for (QComboBox* combo : combos) {
        suppliers << (combo == ComboBox_Gong_Ying_Shang);
        columns << combo->property("pickColumn").toString();
    }
    // The result is shared between this call and the reading function, so the function does not
    // depend on this call's stack.
    auto lists = std::make_shared<QList<QStringList>>();
    if (!Read_Waiting(this, [lists, suppliers, columns](Connection& c) {
            for (int i = 0; i < columns.size(); ++i) *lists << pickComboNames(c, suppliers[i], columns[i]);
        }))
        return false;
    for (int i = 0; i < combos.size(); ++i) fillPickCombo(combos[i], lists->value(i));
    return true;
}

void TForm_Items::Pick_Combo_Select(QComboBox* combo, int index)
{
    // Only the last entry with the add text is the command. With three units the list has four
    // entries and index 3 opens the form, while the same words at index 1 would count as an
    // ordinary unit.
    if (!combo || index < 0 || index != combo->count() - 1 || combo->itemText(index) != Add_Entry_Text) return;
    // Choosing the entry has put its caption into the box. It is removed before the form opens, or
    // it could be saved as a unit or supplier.
    combo->setEditText(QString());
    if (!Main_Window()) return;
    if (combo == ComboBox_Gong_Ying_Shang) Main_Window()->Open_Suppliers_Add();
    else Main_Window()->Open_Properties_Form(combo->property("pickColumn").toString());
    // The refill only starts here and keeps the text it finds when the names arrive, so the box is
    // emptied right after the call.
    Refill_Pick_Combo(combo);
    combo->setEditText(QString());
}

// Another window may have added units, suppliers or warehouses while this one was in the
// background, so the lists are read again each time. Texts already in the editor survive, since
// both refills keep them.
void TForm_Items::FormActivate()
{
    for (QComboBox* combo : std::as_const(m_pickCombos)) Refill_Pick_Combo(combo);
    refillWarehouseCombos();
}

// Uses isHidden and not isVisible, so the answer is the same whether or not the editor page is in
// front.
bool TForm_Items::expiryShown() const { return !DateEdit_YOU_XIAO_QI->isHidden(); }

// --- opening the editor ----------------------------------------------------------------------

void TForm_Items::showEditor(bool addMode)
{
    {
        // The mode is switched with signals blocked. Otherwise the toggled connection could run
        // TabSheet_AddShow before the rest of the opening is done.
        const QSignalBlocker b1(RadioButton_Tian_Jia), b2(RadioButton_Bian_Ji);
        if (addMode) RadioButton_Tian_Jia->setChecked(true);
        else RadioButton_Bian_Ji->setChecked(true);
    }
    Switch_To_Page(TabSheet_Add);
    // The page change may not have taken place. Caption and buttons are then left alone, as they
    // would describe a page that is not shown.
    if (!On_Page(TabSheet_Add)) return;
    TabSheet_AddShow();
    Focus_Control(QStringLiteral("Edit_Tiao_Ma"));
}

// Opens the editor for a new item with everything reset: repeat mark, picture, boxes, size grid
// and edit id. The grid and its check box are enabled again because SpeedButton_EditClick disables
// the grid for an edit.
void TForm_Items::SpeedButton_AddClick()
{
    CheckBox_Chong_Fu_Tiao_Ma->setChecked(false);
    Set_Picture(QImage());
    Clear_Inputs(Panel_Center);
    setZeroTexts();
    Edit_Shu_Liang->setText(Format_Money(Current_Money_Format(), Currency()));
    Reset_Size_Grid();
    DBGrid1->setEnabled(true);
    CheckBox_DBGrid1_Visible->setEnabled(true);
    refillWarehouseCombos();
    // No row is under edit. The id also goes into the document that a kept save is compared with,
    // so it must not linger from an earlier edit.
    m_editId = 0;
    showEditor(true);
}

// Fills the boxes from the current row of the list, so the cursor must stand on the item to edit,
// and takes from reads what the row does not hold. The helpers accept a column that the list's
// statement does not select: texts become empty and amounts zero.
void TForm_Items::loadCurrentRow(const Row_Reads& reads)
{
    TZQuery* q = List_Query;
    auto text = [q](const char* f) {
        const TField* field = q->FindField(QString::fromLatin1(f));
        return field ? field->AsString() : QString();
    };
    auto money = [q](const char* f) {
        const TField* field = q->FindField(QString::fromLatin1(f));
        return Format_Money(Current_Money_Format(), field ? field->AsCurrency() : Currency());
    };
    auto quantity = [q](const char* f) {
        const TField* field = q->FindField(QString::fromLatin1(f));
        return Format_Money(Current_Quantity_Format(), field ? field->AsCurrency() : Currency());
    };
    // A missing column or a NULL counts as ticked and only a stored 0 clears the box. An older row
    // without a value therefore takes part in points, discount and commission and is enabled.
    auto flag = [q](const char* f) {
        const TField* field = q->FindField(QString::fromLatin1(f));
        return !field || field->IsNull() || field->AsInteger() != 0;
    };
    Edit_Tiao_Ma->setText(text("TIAO_MA"));
    Edit_Pin_Ming->setText(text("PIN_MING"));
    Edit_HUO_HAO->setText(text("HUO_HAO"));
    ComboBox_Dan_Wei->setEditText(text("DAN_WEI"));
    Combobox_Gui_Ge->setEditText(text("GUI_GE"));
    ComboBox_Lei_Bie->setEditText(text("LEI_BIE"));
    ComboBox_Gong_Ying_Shang->setEditText(text("GONG_YING_SHANG"));
    ComboBox_Pin_Pai->setEditText(text("PIN_PAI"));
    ComboBox_Yan_Se->setEditText(text("YAN_SE"));
    ComboBox_CHI_MA->setEditText(text("CHI_MA"));
    ComboBox_CAI_ZHI->setEditText(text("CAI_ZHI"));
    ComboBox_CHAN_DI->setEditText(text("CHAN_DI"));
    Edit_Bei_Zhu->setText(text("BEI_ZHU"));
    Edit_Jin_Jia->setText(money("JIN_JIA"));
    Edit_Ling_Shou_Jia->setText(money("LING_SHOU_JIA"));
    Edit_Hui_Yuan_Jia->setText(money("HUI_YUAN_JIA"));
    Edit_Yuan_Gong_Jia->setText(money("YUAN_GONG_JIA"));
    Edit_Pi_Fa_Jia->setText(money("PI_FA_JIA"));
    Edit_Li_Run_Lv->setText(money("LI_RUN_LV"));
    Edit_Ti_Cheng->setText(money("TI_CHENG"));
    Edit_Ji_Fen->setText(money("JI_FEN"));
    Edit_Shu_Liang->setText(quantity("KU_CUN_SHU_LIANG"));
    Edit_Ku_Cun_Xia_Xian->setText(quantity("KU_CUN_XIA_XIAN"));
    // Remembers the quantity as the box shows it, after formatting. The save compares texts: if
    // the box still reads the same, the stock column is left out of the write, so sales made while
    // the editor was open are not overwritten with the older figure.
    m_loadedQuantity = Edit_Shu_Liang->text();
    CheckBox_Can_Yu_Da_Zhe->setChecked(flag("CAN_YU_DA_ZHE"));
    CheckBox_Can_Yu_Ji_Fen->setChecked(flag("CAN_YU_JI_FEN"));
    CheckBox_Can_Yu_Ti_Cheng->setChecked(flag("CAN_YU_TI_CHENG"));
    CheckBox_Zhuang_Tai->setChecked(flag("ZHUANG_TAI"));
    const TField* expiry = q->FindField(QStringLiteral("SHI_XIAO_RI_QI"));
    DateEdit_YOU_XIAO_QI->setText(expiry && !expiry->IsNull() && expiry->AsDateTime().date() != No_Expiry
                                      ? expiry->AsDateTime().date().toString(QStringLiteral("yyyy-MM-dd"))
                                      : QString());
    const QString warehouse = text("CANG_KU");
    if (!ComboBox_CANG_KU->isHidden()) {
        const int at = ComboBox_CANG_KU->findText(warehouse);
        if (at >= 0) ComboBox_CANG_KU->setCurrentIndex(at);
        else ComboBox_CANG_KU->setEditText(warehouse);
    }
    ComboBox_CANG_KU->setProperty("loadedWarehouse", warehouse);
    const QList<QComboBox*> taxBoxes = {ComboBox_SHUI_LV1, ComboBox_SHUI_LV2, ComboBox_SHUI_LV3};
    for (int i = 0; i < taxBoxes.size(); ++i) {
        // value(i) yields an empty Row_Tax when the list is shorter than the three boxes, so a
        // missing entry clears its box and causes no fault.
        const Row_Tax& t = reads.taxes.value(i);
        taxBoxes[i]->setEditText(Tax_Box_Text(t.name, t.exists, t.rate));
    }
    QImage image;
    const TField* picture = q->FindField(QStringLiteral("TU_PIAN"));
    // A NULL picture or bytes that cannot be decoded leave the image null, and Set_Picture then
    // empties the label, so the picture of the item shown before does not remain.
    if (picture && !picture->IsNull()) image.loadFromData(picture->AsBytes());
    Set_Picture(image);
}

// Loads the current row for editing. It works in two steps: names and barcode are taken from the
// list's query on this thread, then the tax rates and the number of items sharing the barcode are
// read off it. Only when that read succeeded are m_editId and the boxes changed, so giving it up
// does not open the editor.
void TForm_Items::SpeedButton_EditClick()
{
    if (!List_Query->Active()) Open_Item_List();
    if (List_Query->IsEmpty()) return;
    if (!MemDataset1->Active()) MemDataset1->Open();
    // The size grid belongs to adding several variants at once. It is emptied and disabled, since
    // an edit concerns one row only.
    MemDataset1->EmptyTable();
    DBGrid1->setEnabled(false);
    // What the editor shows besides the row (its taxes' rates, how many
    // items share its barcode), read off the window's thread first.
    auto reads = std::make_shared<Row_Reads>();
    QStringList taxNames;
    for (const char* f : {"SHUI_LV1", "SHUI_LV2", "SHUI_LV3"}) {
        const TField* field = List_Query->FindField(QString::fromLatin1(f));
        taxNames << (field ? field->AsString() : QString());
    }
    const TField* barcodeField = List_Query->FindField(QStringLiteral("TIAO_MA"));
    const QString barcode = barcodeField ? barcodeField->AsString() : QString();
    if (!Read_Waiting(this, [reads, taxNames, barcode](Connection& c) {
            for (const QString& name : taxNames) {
                Row_Tax t;
                t.name = name;
                // Three cases come out of this: no tax name, a name without an entry in
                // SHUI_LV_BIAO (exists stays false), and an entry whose rate may be NULL, given as
                // empty text. Tax_Box_Text makes the box text from them.
                if (!name.trimmed().isEmpty()) {
                    const Lookup_Rows r = Read_Small(
                        c, QStringLiteral("select SHUI_LV from SHUI_LV_BIAO WHERE UPPER(MING_CHENG)=UPPER(?)"), {name}, 1);
                    if (!r.rows.isEmpty()) {
                        t.exists = true;
                        const QVariant v = r.rows.constFirst().value(0);
                        t.rate = v.isNull() ? QString() : Currency::fromVariant(v).toPlainString();
                    }
                }
                reads->taxes << t;
            }
            reads->sharing = Sql_Value(c, QStringLiteral("select count(*) from SHANG_PIN_BIAO Where UPPER(TIAO_MA)=UPPER(?)"),
                                       {barcode}).toInt();
        }))
        return;
    m_editId = List_Query->FieldByName(QStringLiteral("ID"))->AsInteger();
    loadCurrentRow(*reads);
    // The count includes the item itself, so 1 means the barcode is its own and 2 or more means it
    // is shared. Ticking the box for a shared one lets the item be saved again without the
    // duplicate refusal.
    CheckBox_Chong_Fu_Tiao_Ma->setChecked(reads->sharing > 1);
    showEditor(false);
    Apply_Price_Colors();
}

// Brings buttons, colours and caption in line with the mode, without loading or clearing the
// item's visible values. It is reached from showEditor, from Page_Shown and from the mode's radio
// button, possibly twice for one opening, so it must stay harmless when repeated.
void TForm_Items::TabSheet_AddShow()
{
    const bool adding = Add_Mode();
    // The hidden flags of a new item are their defaults (enabled, earns
    // commission), whatever item was edited before and by whichever road the
    // page came up in add mode.
    if (adding) {
        CheckBox_Zhuang_Tai->setChecked(true);
        CheckBox_Can_Yu_Ti_Cheng->setChecked(true);
    }
    // The quantity box may have been disabled for the item edited before. It is enabled here, and
    // in edit mode the right to change it is asked when the box gets the focus (eventFilter).
    Edit_Shu_Liang->setEnabled(true);
    BitBtn_Save_New->setEnabled(adding);
    BitBtn_Copy_One->setEnabled(adding);
    // Ends the list's in-place editing while the editor is open. trigger is used and not
    // setChecked, because only trigger sends the triggered signal that a command is run by.
    if (MenuItem_Edit_Mode->isVisible() && MenuItem_Edit_Mode->isChecked()) MenuItem_Edit_Mode->trigger();
    SpeedButton_List->setEnabled(true);
    if (Edit_Tiao_Ma->text().trimmed().isEmpty()) {
        BitBtn_Repeat->hide();
        setRed(Edit_Tiao_Ma, false);
    }
    // The colours are first cleared for both modes. Only an edit has prices loaded to judge, so
    // only there are they worked out again at the end.
    for (QLineEdit* box : {Edit_Ling_Shou_Jia, Edit_Hui_Yuan_Jia, Edit_Yuan_Gong_Jia, Edit_Pi_Fa_Jia}) setRed(box, false);
    ComboBox_Dan_Wei->setToolTip(QStringLiteral("双击添加多个单位/颜色."));
    Combobox_Gui_Ge->setToolTip(QStringLiteral("双击添加多个规格/尺码."));
    Set_Module_Caption(this, adding ? QStringLiteral("添加商品") : QStringLiteral("编辑商品"));
    DBGrid1->setVisible(CheckBox_DBGrid1_Visible->isChecked());
    if (!adding) Apply_Price_Colors();
}

void TForm_Items::Page_Shown(QWidget* page)
{
    if (page == TabSheet_Add) {
        TabSheet_AddShow();
        return;
    }
    if (page != TabSheet_List) return;
    // The hidden category and supplier filters offer the values in use.
    auto refill = [this](QComboBox* combo, const char* column, const QString& first) {
        // Fills a filter combo with a first entry for all, the values in use and a blank entry at
        // the end. The former text is selected again, and a value no item uses any more gives
        // index -1, so nothing is selected.
        const QPointer<QComboBox> box = combo;
        Read_Value_And_Fill<QStringList>(
            this,
            [sql = QStringLiteral("SELECT DISTINCT %1 FROM SHANG_PIN_BIAO").arg(QLatin1String(column))](Connection& c) {
                QStringList values;
                QSqlQuery q = Sql_Exec(c, sql);
                while (Fetch_Next(q))
                    if (!q.value(0).toString().trimmed().isEmpty()) values << q.value(0).toString();
                return values;
            },
            [box, first](const QStringList& values) {
                if (!box) return;
                const QString text = box->currentText();
                const QSignalBlocker block(box.data());
                box->clear();
                box->addItem(first);
                box->addItems(values);
                box->addItem(QString());
                if (text.trimmed().isEmpty()) box->setCurrentIndex(0);
                else box->setCurrentIndex(box->findText(text));
            });
    };
    // The DISTINCT query goes through the item table, so it is spared while the combo is not
    // shown.
    if (ComboBox_Categorys_List->isVisibleTo(this)) refill(ComboBox_Categorys_List, "LEI_BIE", QStringLiteral("所有类别"));
    if (ComboBox_Suppliers_List->isVisibleTo(this)) refill(ComboBox_Suppliers_List, "GONG_YING_SHANG", QStringLiteral("所有供应商"));
}

// --- editor rules ----------------------------------------------------------------------------

void TForm_Items::Apply_Price_Colors()
{
    // A text that is no number counts as 0 for the comparison. The box itself is not changed here.
    auto value = [](const QLineEdit* box) {
        bool ok = false;
        const Currency v = Currency::fromString(box->text().trimmed(), &ok);
        return ok ? v : Currency();
    };
    const Currency cost = value(Edit_Jin_Jia);
    for (QLineEdit* box : {Edit_Ling_Shou_Jia, Edit_Yuan_Gong_Jia, Edit_Hui_Yuan_Jia, Edit_Pi_Fa_Jia})
        setRed(box, Price_Is_Red(value(box), cost));
}

// Runs when a price box is left: colours first, then the text in the money format. Text that is no
// number is replaced by zero. The quantity, stock limit, points and profit boxes are excepted from
// the rewriting, should they be passed in, as their formats or rules differ.
void TForm_Items::Edit_Jin_JiaExit(QLineEdit* box)
{
    Apply_Price_Colors();
    if (box && box != Edit_Shu_Liang && box != Edit_Ku_Cun_Xia_Xian && box != Edit_Ji_Fen && box != Edit_Li_Run_Lv) {
        bool ok = false;
        const Currency v = Currency::fromString(box->text().trimmed(), &ok);
        box->setText(Format_Money(Current_Money_Format(), ok ? v : Currency()));
    }
    if (box && Look().Edit_Exit_Color.isValid()) Color_On_Exit(box, Look().Edit_Exit_Color);
}

void TForm_Items::CheckBox_Can_Yu_Ji_FenClick()
{
    // Connected to the clicked signal, so loading an item with setChecked does not come here and
    // the stored points stay. Unticking by hand sets the points to zero and marks the box red;
    // ticking again takes the red off but does not bring the former value back.
    if (!CheckBox_Can_Yu_Ji_Fen->isChecked()) {
        Edit_Ji_Fen->setText(Format_Money(Current_Money_Format(), Currency()));
        setRed(Edit_Ji_Fen, true);
    } else {
        setRed(Edit_Ji_Fen, false);
    }
}

// The hidden check box is the switch itself: BitBtn_SaveClick passes its state to
// Check_Item_Inputs. The choice is also written to the ini file.
void TForm_Items::ComboBox_Lei_BieDblClick()
{
    CheckBox_lei_bie->setChecked(!CheckBox_lei_bie->isChecked());
    writeSortIni(QStringLiteral("CheckBox_lei_bie"), CheckBox_lei_bie->isChecked());
    Show_Message(CheckBox_lei_bie->isChecked() ? QStringLiteral("检查类别设置成功(再次双击可取消)。")
                                               : QStringLiteral("检查类别已取消(再次双击可恢复)。"));
}

void TForm_Items::ComboBox_Dan_WeiDblClick(QComboBox* box)
{
    if (!Add_Mode() || !box) return;
    // Clearing drops the entries as well as the text. They come back with the next refill, when
    // the box gets the focus or the window is activated.
    box->clear();
    box->setEditText(QString());
    // The state to switch to: a hidden check box means the grid is off and is to be turned on.
    // Check box, check mark and grid are set together so that they cannot disagree.
    const bool shown = CheckBox_DBGrid1_Visible->isHidden();
    CheckBox_DBGrid1_Visible->setVisible(shown);
    CheckBox_DBGrid1_Visible->setChecked(shown);
    DBGrid1->setVisible(shown);
    writeSortIni(QStringLiteral("CheckBox_DBGrid1_Visible"), shown);
}

void TForm_Items::CheckBox_DBGrid1_VisibleClick()
{
    DBGrid1->setVisible(CheckBox_DBGrid1_Visible->isChecked());
    writeSortIni(QStringLiteral("CheckBox_DBGrid1_Visible"), CheckBox_DBGrid1_Visible->isChecked());
}

// Counts the items that already have the typed barcode and shows the number on the button that
// opens the picker. This only informs; the refusal of a duplicate is made in BitBtn_SaveClick with
// a count of its own.
void TForm_Items::Edit_Tiao_MaExit()
{
    const QString barcode = Edit_Tiao_Ma->text().trimmed();
    if (barcode.isEmpty()) {
        BitBtn_Repeat->hide();
        return;
    }
    BitBtn_Repeat->setText(QStringLiteral(">>"));
    // The CAST gives the bound text a type of its own, wide enough for long input, instead of one
    // derived from the compared column. UPPER on both sides makes the comparison ignore case.
    QString sql = QStringLiteral("select count(*) From SHANG_PIN_BIAO Where UPPER(TIAO_MA)=UPPER(CAST(? AS VARCHAR(8191)))");
    QVariantList params{Lookup_Sql::Text(barcode)};
    const QString warehouse = ComboBox_CANG_KU->currentText().trimmed();
    // With a real warehouse selected, only its items count, so the same barcode in another
    // warehouse is no repeat. The entries for all warehouses and for adding one are commands and
    // not names, so they set no condition.
    if (!ComboBox_CANG_KU->isHidden() && !warehouse.isEmpty() && warehouse != All_Warehouses_Text
        && warehouse != Add_Entry_Text) {
        sql += QStringLiteral(" AND UPPER(CANG_KU)=UPPER(CAST(? AS VARCHAR(8191)))");
        params << warehouse;
    }
    auto counted = std::make_shared<int>(0);
    if (!Read_Waiting(this, [counted, sql, params](Connection& c) { *counted = Sql_Value(c, sql, params).toInt(); })) return;
    const int rows = *counted;
    if (rows == 0) {
        BitBtn_Repeat->hide();
        setRed(Edit_Tiao_Ma, false);
        return;
    }
    BitBtn_Repeat->setText(QString::number(rows));
    // While editing, a count of 1 is taken to be the item itself and the button stays hidden. A
    // count of 2 in edit mode, or 1 in add mode, shows it.
    BitBtn_Repeat->setVisible(!(!Add_Mode() && rows == 1));
}

void TForm_Items::BitBtn_RepeatClick()
{
    const QString barcode = Edit_Tiao_Ma->text().trimmed();
    if (barcode.isEmpty()) return;
    // The key "form_item" is what brings the chosen row back to Take_Picked_Item.
    Open_Catalogue_Item_Picker({QStringLiteral("form_item"), barcode, ComboBox_CANG_KU->currentText(), true});
}

// Copies a picked row into the boxes without changing the mode or m_editId: in add mode it becomes
// the pattern of a new item, in edit mode the values go to the item under edit. Boxes not set
// here, such as the article number, wholesale price, warehouse and expiry date, keep what they
// hold.
bool TForm_Items::Take_Picked_Item(const QVariantMap& row)
{
    auto text = [&row](const char* f) { return row.value(QString::fromLatin1(f)).toString(); };
    auto money = [&row](const char* f) {
        return Format_Money(Current_Money_Format(), Currency::fromVariant(row.value(QString::fromLatin1(f))));
    };
    Edit_Tiao_Ma->setText(text("TIAO_MA"));
    Edit_Pin_Ming->setText(text("PIN_MING"));
    ComboBox_Dan_Wei->setEditText(text("DAN_WEI"));
    Combobox_Gui_Ge->setEditText(text("GUI_GE"));
    ComboBox_Lei_Bie->setEditText(text("LEI_BIE"));
    ComboBox_Gong_Ying_Shang->setEditText(text("GONG_YING_SHANG"));
    ComboBox_Pin_Pai->setEditText(text("PIN_PAI"));
    ComboBox_SHUI_LV1->setEditText(text("SHUI_LV1"));
    ComboBox_SHUI_LV2->setEditText(text("SHUI_LV2"));
    ComboBox_SHUI_LV3->setEditText(text("SHUI_LV3"));
    Edit_Jin_Jia->setText(money("JIN_JIA"));
    Edit_Ling_Shou_Jia->setText(money("LING_SHOU_JIA"));
    Edit_Hui_Yuan_Jia->setText(money("HUI_YUAN_JIA"));
    Edit_Shu_Liang->setText(money("KU_CUN_SHU_LIANG"));
    Edit_Ti_Cheng->setText(money("TI_CHENG"));
    Edit_Ji_Fen->setText(money("JI_FEN"));
    Edit_Ku_Cun_Xia_Xian->setText(money("KU_CUN_XIA_XIAN"));
    Apply_Price_Colors();
    return true;
}

void TForm_Items::SpeedButton_Tian_Jia_Tu_PianClick()
{
    FileRequest r;
    r.kind = FileChoice::Open;
    r.filter = QStringLiteral("所有图片类型(*.bmp *.jpg *.jpeg)");
    const QString file = Choose_File(r);
    if (file.isEmpty()) return;
    const QByteArray jpeg = Load_Picture_Scaled(file, Image1->width(), Image1->height(), 50);
    QImage image;
    // The name filter says nothing about the content, so the file must really decode as an image.
    // On failure the picture shown before stays.
    if (jpeg.isEmpty() || !image.loadFromData(jpeg)) {
        Show_Message(QStringLiteral("所选文件不是图片，请重新选择。"));
        return;
    }
    Set_Picture(image);
}

void TForm_Items::SpeedButton_Tian_Jia_Tu_Pian1Click()
{
    if (Ask(QStringLiteral("删除图片 ？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No, DialogIcon::Question)
        == DialogAnswer::Yes)
        Set_Picture(QImage());
}

void TForm_Items::Button2Click()
{
    if (Main_Window_Link* m = Main_Window()) m->Open_Multi_Price_Form(QString(), QString());
}

// Leaves the editor without saving. The boxes are emptied as well, so that Show_Add, which opens
// the page as it stands, does not bring up the abandoned item.
void TForm_Items::BitBtn_Close1Click()
{
    Set_Picture(QImage());
    Clear_Inputs(Panel_Center);
    setZeroTexts();
    Show_List_Page();
}

// --- the save ------------------------------------------------------------------------------

Item_Record TForm_Items::editorRecord(bool forVariant) const
{
    // Turns the boxes into column values. It is used for the row that is written and for the
    // snapshot by which a kept save is compared, so it must not change any box. The stock quantity
    // is left out on purpose: the callers add it under their own rules.
    Item_Record r;
    // Text columns are written as text, empty or not.
    auto text = [&r](const char* column, const QString& value) { r.Set(QString::fromLatin1(column), Sql_Text(value.trimmed())); };
    text("TIAO_MA", Edit_Tiao_Ma->text());
    text("PIN_MING", Edit_Pin_Ming->text());
    text("HUO_HAO", Edit_HUO_HAO->text());
    text("DAN_WEI", ComboBox_Dan_Wei->currentText());
    text("GUI_GE", Combobox_Gui_Ge->currentText());
    text("LEI_BIE", ComboBox_Lei_Bie->currentText());
    text("GONG_YING_SHANG", ComboBox_Gong_Ying_Shang->currentText());
    // A hidden warehouse box means that no warehouse applies and gives an empty text, as does the
    // add entry, which is no warehouse name.
    QString warehouse = ComboBox_CANG_KU->isHidden() ? QString() : ComboBox_CANG_KU->currentText().trimmed();
    if (warehouse == Add_Entry_Text) warehouse.clear();
    text("CANG_KU", warehouse);
    text("PIN_PAI", ComboBox_Pin_Pai->currentText());
    text("YAN_SE", ComboBox_Yan_Se->currentText());
    text("CHI_MA", ComboBox_CHI_MA->currentText());
    text("CAI_ZHI", ComboBox_CAI_ZHI->currentText());
    text("CHAN_DI", ComboBox_CHAN_DI->currentText());
    text("BEI_ZHU", Edit_Bei_Zhu->text());
    auto number = [&r](const char* column, const QLineEdit* box, bool onlyShown) {
        // With onlyShown a hidden box is skipped, so its column is not in the record at all,
        // unless the box carries the property alwaysHidden. An empty box is skipped as well, which
        // differs from writing 0.
        if (onlyShown && box->isHidden() && !box->property("alwaysHidden").toBool()) return;
        if (box->text().trimmed().isEmpty()) return;
        r.Set(QString::fromLatin1(column), QVariant::fromValue(Text_To_Currency(box->text())));
    };
    number("JIN_JIA", Edit_Jin_Jia, false);
    number("LING_SHOU_JIA", Edit_Ling_Shou_Jia, false);
    number("HUI_YUAN_JIA", Edit_Hui_Yuan_Jia, false);
    number("PI_FA_JIA", Edit_Pi_Fa_Jia, true);
    number("LI_RUN_LV", Edit_Li_Run_Lv, false);
    number("KU_CUN_XIA_XIAN", Edit_Ku_Cun_Xia_Xian, false);
    number("TI_CHENG", Edit_Ti_Cheng, false);
    number("JI_FEN", Edit_Ji_Fen, false);
    // The employee price box is never shown; its value travels as loaded.
    if (!Edit_Yuan_Gong_Jia->text().trimmed().isEmpty())
        r.Set(QStringLiteral("YUAN_GONG_JIA"), QVariant::fromValue(Text_To_Currency(Edit_Yuan_Gong_Jia->text())));
    // The box shows a tax name together with its rate (Tax_Box_Text), but the column holds the
    // name only, so the name is cut out again.
    text("SHUI_LV1", Tax_Name_From_Text(ComboBox_SHUI_LV1->currentText()));
    text("SHUI_LV2", Tax_Name_From_Text(ComboBox_SHUI_LV2->currentText()));
    text("SHUI_LV3", Tax_Name_From_Text(ComboBox_SHUI_LV3->currentText()));
    r.Set(QStringLiteral("CAN_YU_DA_ZHE"), CheckBox_Can_Yu_Da_Zhe->isChecked() ? 1 : 0);
    r.Set(QStringLiteral("CAN_YU_JI_FEN"), CheckBox_Can_Yu_Ji_Fen->isChecked() ? 1 : 0);
    r.Set(QStringLiteral("CAN_YU_TI_CHENG"), CheckBox_Can_Yu_Ti_Cheng->isChecked() ? 1 : 0);
    r.Set(QStringLiteral("ZHUANG_TAI"), CheckBox_Zhuang_Tai->isChecked() ? 1 : 0);
    // Every item row holds an expiry date: the one typed, or none (9999-12-31)
    // for an empty box. A text that is no day never gets here: the save's
    // keep refuses it by the box's kind (a date).
    QDate expiry = No_Expiry;
    if (expiryShown() && !DateEdit_YOU_XIAO_QI->text().trimmed().isEmpty()) {
        bool ok = false;
        const QDateTime typed = Parse_Date_Time_Text(DateEdit_YOU_XIAO_QI->text().trimmed(), &ok);
        if (ok) expiry = typed.date();
    }
    r.Set(QStringLiteral("SHI_XIAO_RI_QI"), expiry);
    (void)forVariant;
    if (!m_picture.isNull()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The image is brought to a format without transparency first, since JPEG has none, and
        // then packed into bytes.
        QImage(m_picture).convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 80);
        r.Set(QStringLiteral("TU_PIAN"), bytes);
    } else {
        // A NULL of the byte type and not a missing column: the column stays in the record, so
        // deleting the picture in the editor reaches the row.
        r.Set(QStringLiteral("TU_PIAN"), QVariant(QMetaType::fromType<QByteArray>()));
    }
    return r;
}

// Takes the request together with the editor as it stands now. The comparison looks at the
// editor's part and leaves the request out, so a repeated save can be compared without building
// its request again. Quantity and size rows are added separately because editorRecord does not
// hold them.
TForm_Items::Item_Document TForm_Items::editorDocument(const Item_Save_Request& request) const
{
    Item_Document d;
    d.request = request;
    d.boxes = editorRecord(false);
    d.quantity = Edit_Shu_Liang->text().trimmed();
    for (const Size_Grid_Row& r : Size_Grid_Rows()) d.sizes << QStringList{r.colour, r.size, r.quantity};
    d.adding = Add_Mode();
    d.editId = m_editId;
    return d;
}

// Sends a save through m_items. With a null request nothing new is built: the document serves only
// to be compared with the kept one, whose own request is written. Failed means the editor is to be
// left alone, Saved that it matches what was written, and Changed that it has moved on since.
TForm_Items::Items_Sent TForm_Items::writeSave(const Item_Save_Request* request)
{
    std::optional<Kept_Document<Item_Document, Item_Save_Result>::Sent> sent;
    try {
        sent = m_items.Send(editorDocument(request ? *request : Item_Save_Request()),
                            [](Connection& c, const Item_Document& d, Document_Send& send) { return Write_Items(c, send, d.request); });
    } catch (const DbError& e) {
        // Not written (the editor keeps every value for another try), or not known.
        Show_Message(Document_Error_Text(e, QStringLiteral("保存失败：")), QString(), DialogIcon::Error);
        return Items_Sent::Failed;
    }
    // No result and no exception: nothing was confirmed as written, so the editor must not be
    // cleared.
    if (!sent) return Items_Sent::Failed;
    const Item_Save_Result& result = sent->result;
    // The write may have found that member prices go by price. The program's settings are switched
    // to match, both flags together, since they exclude each other here.
    if (result.memberPriceMode) {
        Change_Settings().Member_Price_By_Price = true;
        Change_Settings().Member_Price_By_Discount = false;
    }
    // A multi-size save returns several ids and the list then stands on the last of them. The list
    // must be opened before the row is looked for, as the new row is not in the old result.
    QVariant id = result.ids.isEmpty() ? QVariant() : QVariant(result.ids.constLast());
    Open_Item_List();
    Go_To_Listed_Id(id);
    if (sent->changed) {
        Show_Message(Kept_Document_Sent_Text);
        return Items_Sent::Changed;
    }
    return Items_Sent::Saved;
}

void TForm_Items::updateCaptionCount()
{
    auto rows = std::make_shared<int>(0);
    // If the read is given up, the window title simply keeps its former text.
    if (!Read_Waiting(this, [rows](Connection& c) { *rows = Table_Row_Count(c, QStringLiteral("SHANG_PIN_BIAO")); })) return;
    setWindowTitle(Counted_Caption(windowTitle(), *rows));
}

// With keepValues, for copying, only the profit box is reset and the rest stays as the pattern for
// the next item. Otherwise the whole editor starts afresh, including the size grid, whose rows
// would otherwise turn the next save into a multi-size one.
void TForm_Items::afterAddSave(bool keepValues)
{
    Edit_Li_Run_Lv->setText(Format_Money(Current_Money_Format(), Currency()));
    if (keepValues) return;
    Set_Picture(QImage());
    Clear_Inputs(Panel_Center);
    setZeroTexts();
    Reset_Size_Grid();
}

// The single-item save and the gate to the multi-size one. The order is: a kept save first, then
// the input checks, the size grid, the quantity, the barcode, and the write at the end. A check
// that fails returns false before anything is written, with the boxes as they were.
bool TForm_Items::BitBtn_SaveClick(const QString& senderName)
{
    // A save whose outcome was not known is sent again as it was: it was
    // checked then.
    if (m_items.Kept()) {
        const Items_Sent sent = writeSave(nullptr);
        // Changed counts as a success because the kept save was written. showSaved is skipped in
        // that case, since it would clear the newer values the clerk has typed.
        if (sent != Items_Sent::Saved) return sent == Items_Sent::Changed;
        return showSaved(Add_Mode(), senderName);
    }
    if (auto refusal = Check_Item_Inputs(Edit_Tiao_Ma->text(), Edit_Pin_Ming->text(), ComboBox_Lei_Bie->currentText(),
                                         CheckBox_lei_bie->isChecked())) {
        Show_Message(refusal->message);
        if (QWidget* w = findChild<QWidget*>(refusal->focus)) w->setFocus();
        return false;
    }
    if (!Check_Text_Columns(connection(), Panel_Center)) return false;
    Edit_Shu_Liang->setEnabled(true);
    const bool adding = Add_Mode();
    // A cell still being typed is not in the dataset yet, so it is posted first. The cursor then
    // goes to the first row, because only that row is looked at below.
    if (MemDataset1->State() == dsEdit || MemDataset1->State() == dsInsert) MemDataset1->Post();
    if (!MemDataset1->IsEmpty()) MemDataset1->First();
    // The first row alone decides. With size "XL" or colour "红" in it the multi-size save takes
    // over, while a grid filled from the second row on is passed by and one item is saved. The
    // barcode rule below does not apply to that road, as its rows share one barcode, and the
    // button pressed no longer matters.
    if (adding && DBGrid1->isVisible() && !MemDataset1->IsEmpty()) {
        const QString first = (MemDataset1->FieldByName(QStringLiteral("GUI_GE"))->AsString()
                               + MemDataset1->FieldByName(QStringLiteral("DAN_WEI"))->AsString()).trimmed();
        if (!first.isEmpty()) return Button1Click();
    }

    // The stock record's quantity: the box read strictly as a number.
    const QString quantityText = Edit_Shu_Liang->text().trimmed();
    const std::optional<Currency> quantity = Strict_Quantity(quantityText);
    // A new item always has its quantity written. For an edit, "12.00" loaded and still "12.00"
    // means unchanged, so the stock is neither checked nor written.
    const bool quantityChanged = adding || quantityText != m_loadedQuantity.trimmed();
    if (quantityChanged && !quantity) {
        Show_Message(QStringLiteral("库存数量不是数字，请重新输入。"));
        Edit_Shu_Liang->setFocus();
        return false;
    }

    // The barcode rule.
    const QString barcode = Edit_Tiao_Ma->text().trimmed();
    // An edit leaves its own row out of the count, so one match is already a conflict in both
    // modes. This differs from Edit_Tiao_MaExit, whose count includes the item itself.
    QString sql = adding ? QStringLiteral("Select count(*) from SHANG_PIN_BIAO Where UPPER(TIAO_MA)=UPPER(?)")
                         : QStringLiteral("Select count(*) from SHANG_PIN_BIAO Where UPPER(TIAO_MA)=UPPER(?) AND ID<>?");
    QVariantList params{barcode};
    if (!adding) params << m_editId;
    const QString warehouse = ComboBox_CANG_KU->currentText().trimmed();
    if (!ComboBox_CANG_KU->isHidden() && !warehouse.isEmpty() && warehouse != All_Warehouses_Text
        && warehouse != Add_Entry_Text) {
        sql += QStringLiteral(" AND UPPER(CANG_KU)=UPPER(CAST(? AS VARCHAR(8191)))");
        params << warehouse;
    }
    auto sharing = std::make_shared<int>(0);
    if (!Read_Waiting(this, [sharing, sql, params](Connection& c) { *sharing = Sql_Value(c, sql, params).toInt(); }))
        return false;
    // A shared barcode is allowed only with the repeat box ticked. SpeedButton_EditClick ticks it
    // for an item that already shares its barcode.
    if (*sharing > 0 && !CheckBox_Chong_Fu_Tiao_Ma->isChecked()) {
        Show_Message(QStringLiteral("商品条码已存在，请重新输入。"));
        Edit_Tiao_Ma->setFocus();
        return false;
    }

    Item_Save_Request request;
    request.adding = adding;
    request.editId = m_editId;
    Item_Record row = editorRecord(false);
    if (adding) {
        // The optional can be read here and below because an unreadable quantity was refused above
        // whenever it is to be written. The opening quantities run parallel to the rows, one for
        // each.
        if (!quantityText.isEmpty()) row.Set(QStringLiteral("KU_CUN_SHU_LIANG"), QVariant::fromValue(*quantity));
        request.openingQuantities << quantity;
    } else if (quantityChanged) {
        row.Set(QStringLiteral("KU_CUN_SHU_LIANG"), QVariant::fromValue(*quantity));
    }
    request.rows << row;
    request.discountType = Settings().Discount_Type;
    request.operatorCode = Session().Employee_Code;
    auto lines = [](const QComboBox* combo) {
        const QString t = Combo_Items_Text(combo);
        return t.isEmpty() ? QStringList() : t.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    };
    // The entries go into the request as whole lists, so they are read afresh first to include
    // what was added elsewhere. The typed texts are kept by the refill, and giving up the read
    // ends the save before anything is written.
    if (!Refill_Pick_Combos_Now({ComboBox_Dan_Wei, Combobox_Gui_Ge, ComboBox_Lei_Bie})) return false;
    request.units = lines(ComboBox_Dan_Wei);
    request.sizes = lines(Combobox_Gui_Ge);
    request.categories = lines(ComboBox_Lei_Bie);
    if (writeSave(&request) != Items_Sent::Saved) return false;
    return showSaved(adding, senderName);
}

// Shared by a fresh save and a kept one. An edit returns to the list whichever button was pressed;
// a new item returns there for BitBtn_Save and stays in the editor for the other two.
bool TForm_Items::showSaved(bool adding, const QString& senderName)
{
    const bool copy = senderName.contains(QLatin1String("Copy"));
    if (adding) afterAddSave(copy);
    else Edit_Li_Run_Lv->setText(Format_Money(Current_Money_Format(), Currency()));
    Hide_All_Tabs(PageControl1);
    updateCaptionCount();
    if (!adding || senderName == QLatin1String("BitBtn_Save")) {
        CheckBox_Chong_Fu_Tiao_Ma->setChecked(false);
        Show_List_Page();
    } else if (copy) {
        // A copy keeps its values, but its barcode now exists and would be refused at the next
        // save. It is cleared unless repeats are allowed, and otherwise stays selected so that
        // typing replaces it.
        if (!CheckBox_Chong_Fu_Tiao_Ma->isChecked()) Edit_Tiao_Ma->clear();
        Edit_Tiao_Ma->setFocus();
        Edit_Tiao_Ma->selectAll();
    } else {
        Focus_Control(QStringLiteral("Edit_Tiao_Ma"));
    }
    m_loadedQuantity.clear();
    return true;
}

// --- size grid -------------------------------------------------------------------------------

void TForm_Items::Reset_Size_Grid()
{
    // The controls are detached while the rows are rebuilt, so the grid does not follow each
    // insert. EnableControls must be reached again, or the grid would stay frozen.
    MemDataset1->DisableControls();
    if (!MemDataset1->Active()) MemDataset1->Open();
    MemDataset1->EmptyTable();
    // The quantity is left NULL and not 0, so an unused row can be told from one with a typed
    // zero.
    for (int i = 1; i <= 20; ++i)
        MemDataset1->AppendRecord({QString::number(i), QString(), QString(), QVariant()});
    MemDataset1->First();
    MemDataset1->EnableControls();
    DBGrid1->SetRowSelect(false);
    DBGrid1->SetReadOnly(false);
    // The menu's check mark must agree with the two grid settings above, since
    // MenuItem_Edit_SizeClick derives them from it.
    MenuItem_Edit_Size->setChecked(true);
    DBGrid1->setEnabled(true);
}

// Although const, it walks the dataset's cursor, so the position is marked and restored. A cell
// still being edited must be posted by the caller before, as both save commands do. Empty rows are
// returned too; sorting them out is left to Expand_Size_Grid.
QList<Size_Grid_Row> TForm_Items::Size_Grid_Rows() const
{
    QList<Size_Grid_Row> rows;
    if (!MemDataset1->Active()) return rows;
    const TBookmark mark = MemDataset1->GetBookmark();
    for (MemDataset1->First(); !MemDataset1->Eof(); MemDataset1->Next()) {
        const TField* q = MemDataset1->FieldByName(QStringLiteral("SHU_LIANG"));
        rows << Size_Grid_Row{MemDataset1->FieldByName(QStringLiteral("DAN_WEI"))->AsString(),
                              MemDataset1->FieldByName(QStringLiteral("GUI_GE"))->AsString(),
                              q->IsNull() ? QString() : q->AsString()};
    }
    MemDataset1->GotoBookmark(mark);
    return rows;
}

void TForm_Items::Append_Size_Row(const QString& colour, const QString& size, Currency quantity)
{
    // The row gets no number, as only Reset_Size_Grid assigns them. The quantity becomes a double
    // because the field is a floating-point one.
    MemDataset1->AppendRecord({QVariant(), colour.trimmed(), size.trimmed(), quantity.toDouble()});
}

// Saves one style as several items in one request. The boxes give the common part, and each
// variant puts its own colour, size and quantity over it. For variants 红/S/5 and 红/M/3 two rows
// result with the same barcode, name and prices, and opening quantities 5 and 3 in the same order.
// It works in add mode only and returns false when the grid yields no variant.
bool TForm_Items::Button1Click()
{
    // A save whose outcome was not known goes first, as it was.
    if (m_items.Kept()) return BitBtn_SaveClick(QStringLiteral("BitBtn_Save"));
    if (!Add_Mode()) return false;
    if (MemDataset1->State() == dsEdit || MemDataset1->State() == dsInsert) MemDataset1->Post();
    const QList<Size_Variant> variants = Expand_Size_Grid(Size_Grid_Rows());
    if (variants.isEmpty()) return false;
    Item_Save_Request request;
    request.adding = true;
    request.discountType = Settings().Discount_Type;
    request.operatorCode = Session().Employee_Code;
    const Item_Record base = editorRecord(true);
    QStringList units, sizes;
    for (const Size_Variant& v : variants) {
        Item_Record row = base;
        row.Set(QStringLiteral("DAN_WEI"), Sql_Text(v.colour));
        row.Set(QStringLiteral("GUI_GE"), Sql_Text(v.size));
        row.Set(QStringLiteral("KU_CUN_SHU_LIANG"), QVariant::fromValue(v.quantity));
        request.rows << row;
        request.openingQuantities << std::optional<Currency>(v.quantity);
        units << v.colour;
        sizes << v.size;
    }
    // Joins the listed entries, the text in the box and the variants' values. The last list entry
    // is skipped because it is the add entry, so the combos must have been refilled just before.
    // Duplicates are found without regard to case and the first spelling wins: with "XL" listed, a
    // typed "xl" adds nothing.
    auto merged = [](QComboBox* combo, const QStringList& extra) {
        QStringList all;
        for (int i = 0; i < combo->count() - 1; ++i) all << combo->itemText(i);
        all << combo->currentText() << extra;
        QStringList unique;
        for (const QString& s : all)
            if (!s.trimmed().isEmpty() && !unique.contains(s.trimmed(), Qt::CaseInsensitive)) unique << s.trimmed();
        return unique;
    };
    if (!Refill_Pick_Combos_Now({ComboBox_Dan_Wei, Combobox_Gui_Ge, ComboBox_Lei_Bie})) return false;
    request.units = merged(ComboBox_Dan_Wei, units);
    request.sizes = merged(Combobox_Gui_Ge, sizes);
    request.categories = merged(ComboBox_Lei_Bie, {});
    CheckBox_Chong_Fu_Tiao_Ma->setChecked(true);
    // Failed or Changed leaves the boxes and the grid as they are. Only the repeat mark set for
    // this save is taken back, so that it does not switch off the barcode rule for a later single
    // save.
    if (writeSave(&request) != Items_Sent::Saved) {
        CheckBox_Chong_Fu_Tiao_Ma->setChecked(false);
        return false;
    }
    afterAddSave(false);
    Hide_All_Tabs(PageControl1);
    updateCaptionCount();
    CheckBox_Chong_Fu_Tiao_Ma->setChecked(false);
    Show_List_Page();
    return true;
}

void TForm_Items::MenuItem_Delete_SizeClick() { Confirm_Delete(MemDataset1); }

void TForm_Items::MenuItem_Edit_SizeClick()
{
    if (MemDataset1->IsEmpty()) return;
    // The check mark has already changed when this runs, so it is read as the wanted state.
    // Editing cells and selecting whole rows exclude each other, hence the two opposite settings.
    const bool editing = MenuItem_Edit_Size->isChecked();
    DBGrid1->SetRowSelect(!editing);
    DBGrid1->SetReadOnly(!editing);
}

// --- keys and focus ------------------------------------------------------------------------

bool TForm_Items::Editor_Focus_Key(QWidget* focus, int key)
{
    // Enter walks every box of the page, the prices included (the base's
    // move); it never lands on the save button.
    if (focus == BitBtn_Save && (key == Qt::Key_Up)) {
        ComboBox_Lei_Bie->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    if (focus == BitBtn_Close1 && key == Qt::Key_Down) {
        if (Edit_Tiao_Ma->isVisible() && Edit_Tiao_Ma->isEnabled()) Edit_Tiao_Ma->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Covers the widgets inside the grid, such as an open cell editor; a widget is not its own
    // ancestor, so the grid itself is not included. Returning true reports the key as handled,
    // which keeps the move between boxes from pulling the focus out of the grid.
    if (focus && DBGrid1->isAncestorOf(focus)) return true;
    return false;
}

// Supplies the enter, exit and double-click rules of the boxes. Apart from Delete on the size grid
// the events are only watched and then passed to the base, so the widgets behave as usual.
bool TForm_Items::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusOut || type == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another program or opening a pop-up list also moves the focus, but the user
        // has not left the box. Without this test each of them would start reads and rewrite a
        // half-typed price.
        const bool real = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (real && type == QEvent::FocusOut) {
            if (watched == Edit_Tiao_Ma) Edit_Tiao_MaExit();
            else if (auto* box = qobject_cast<QLineEdit*>(watched);
                     box && (box == Edit_Jin_Jia || box == Edit_Ling_Shou_Jia || box == Edit_Hui_Yuan_Jia
                             || box == Edit_Pi_Fa_Jia || box == Edit_Yuan_Gong_Jia || box == Edit_Ti_Cheng))
                Edit_Jin_JiaExit(box);
        } else if (real && type == QEvent::FocusIn) {
            // The pick lists are refreshed as the user enters them, so entries added elsewhere
            // show up without the window being opened again.
            for (QComboBox* combo : std::as_const(m_pickCombos))
                if (watched == combo || watched == combo->lineEdit()) Refill_Pick_Combo(combo);
            // For an existing item the right to change the stock is asked on entering the box,
            // which is disabled without it. A new item needs no such right, since its quantity is
            // the opening stock.
            if (watched == Edit_Shu_Liang && !Add_Mode() && Main_Window())
                Edit_Shu_Liang->setEnabled(Main_Window()->Check_Module_Right(Right_Name("Q_XIU_GAI_SHU_LIANG").Text()));
        }
    } else if (type == QEvent::MouseButtonDblClick) {
        if (watched == Image1) SpeedButton_Tian_Jia_Tu_PianClick();
        else if (watched == ComboBox_Lei_Bie || watched == ComboBox_Lei_Bie->lineEdit()) ComboBox_Lei_BieDblClick();
        else if (watched == ComboBox_Dan_Wei || watched == ComboBox_Dan_Wei->lineEdit()) ComboBox_Dan_WeiDblClick(ComboBox_Dan_Wei);
        else if (watched == Combobox_Gui_Ge || watched == Combobox_Gui_Ge->lineEdit()) ComboBox_Dan_WeiDblClick(Combobox_Gui_Ge);
    } else if (type == QEvent::KeyPress && watched == DBGrid1) {
        // The filter sits on the grid itself and not on a cell's editor, where Delete is an
        // ordinary editing key. The event is consumed so that the grid does not act on the same
        // key again.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            MenuItem_Delete_SizeClick();
            return true;
        }
    }
    return TListWindow::eventFilter(watched, event);
}
