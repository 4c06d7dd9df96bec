/*
 * Keeps a list of labels in memory, one row for each copy to print, and shows it on a list page
 * beside an entry page that adds or changes rows. Grid, status line and report all draw on
 * MemDataset_TIAO_MA, so a posted row reaches all three. On the entry page, typing a barcode
 * starts a live search whose hits float below the box; a chosen hit, a barcode confirmed with
 * Enter or the item picker fills the other boxes. The event filter measures how long keys are
 * held, and the text-change handler uses that to decide whether to search. Raising m_hitRun ends a
 * search that is still running.
 */
#include "catalogue/unit_barcodes.h"
#include "widgets/window_reads.h"
#include "widgets/window_fill.h"

#include "window_base/document_entry.h"

#include "catalogue/label_print.h"
#include "window_base/main_window_link.h"
#include "window_base/picker_targets.h"
#include "widgets/widget_factory.h"

#include "core/user_texts.h"
#include "core/connection.h"
#include "core/csv.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "widgets/lookups.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "sale_model/sale_rules.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <QScrollBar>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

Tform_barcodes* form_barcodes = nullptr;

CORVANE_MODULE_WINDOW(Tform_barcodes, form_barcodes, Barcodes_Entries)

namespace {

const QString Label_Csv_Refused =
    QStringLiteral("要导入的文件不是条码列表（第一行应为：条码,品名,零售价），条码列表没有改变。");

// Milliseconds since the first call, which itself gives 0. The starting point does not matter, as
// hold times are differences between two readings.
qint64 labelWindowTick()
{
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return timer.elapsed();
}

} // namespace

Tform_barcodes::Tform_barcodes(QWidget* parent) : TModuleForm(QStringLiteral("form_barcodes"), parent)
{
    form_barcodes = this;
    setWindowTitle(QStringLiteral("条码打印"));
    resize(900, 560);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    buildToolbar();
    root->addWidget(Panel_Top);
    PageControl1 = Make<QTabWidget>(this, "PageControl1");
    // With the tab bar hidden, pages are changed through showPage, which also renews the caption,
    // the status line and the hit list.
    PageControl1->tabBar()->hide();
    root->addWidget(PageControl1, 1);
    StatusBar1 = Make<TStatusBar>(this, "StatusBar1");
    root->addWidget(StatusBar1);
    Use_Status_Line(StatusBar1);

    // The tab widget and status bar must exist by now: the pages add themselves to the one, and
    // the list's data events write to the other through updateStatus. The hints below in turn need
    // the buttons these two calls make.
    buildListPage();
    buildAddPage();

    ZQuery1 = Make<TZQuery>(this, "ZQuery1");
    ZQuery1->SetReadOnly(true);

    Set_Hints({
        {SpeedButton_Add, QStringLiteral("点击此按钮，添加新条码记录。快捷键：Alt+A。")},
        {SpeedButton_Edit, QStringLiteral("点击此按钮，编辑当前条码记录。快捷键：Alt+E。")},
        {SpeedButton_Delete, QStringLiteral("点击此按钮，删除当前选择的条码记录。快捷键：Alt+D。")},
        {SpeedButton_Empty, QStringLiteral("点击此按钮，清空删除当前条码记录列表。快捷键：Alt+M。")},
        {SpeedButton_Search, QStringLiteral("点击此按钮，搜索查询当前条码记录列表。快捷键：Alt+S。")},
        {SpeedButton_Save, QStringLiteral("点击此按钮，导出条码列表。快捷键：Alt+T。")},
        {SpeedButton_Open, QStringLiteral("点击此按钮，导入条码列表。快捷键：Alt+O。")},
        {SpeedButton_List, QStringLiteral("点击此按钮，显示条码列表。快捷键：Alt+L。")},
        {SpeedButton_Print, QStringLiteral("点击此按钮，打印当前条码记录列表。快捷键：Alt+P。")},
        {SpeedButton_Word, QStringLiteral("点击此按钮，输入零售价文字。快捷键：Alt+W。")},
        {BitBtn_Close, QStringLiteral("点击此按钮，关闭当前窗口。快捷键：Esc。")},
        {BitBtn_Close1, QStringLiteral("点击此按钮，取消保存当前条码信息，返回条码记录列表。快捷键：Esc。")},
        {BitBtn_Save, QStringLiteral("点击此按钮，保存当前条码信息，并返回条码记录列表。快捷键：End。")},
        {BitBtn_Save_New, QStringLiteral("点击此按钮，保存当前条码信息，并添加下一个条码信息。快捷键：Insert。")},
        {Edit_Tiao_Ma, QStringLiteral("在此输入商品条码。按Tab转到下一个输入框。")},
        {Edit_Pin_Ming, QStringLiteral("在此输入商品名称。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {Edit_Ling_Shou_Jia, QStringLiteral("在此输入商品零售价。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {Edit_Da_Yin_Shu_Liang, QStringLiteral("在此输入要打印的商品条码数量。按Shift+Tab转到上一个输入框。")},
    });

    refillWarehouses();
    RadioButton_Tian_Jia->setChecked(true);
    showPage(TabSheet_List);
}

Tform_barcodes::~Tform_barcodes()
{
    // A search still running compares its own number with m_hitRun and stops when they differ.
    ++m_hitRun;
    // The report lets go of the label data while the members it refers to still exist.
    frReport1.clearDataSources();
    if (form_barcodes == this) form_barcodes = nullptr;
}

void Tform_barcodes::buildToolbar()
{
    Panel_Top = Make<QWidget>(this, "Panel_Top");
    auto* tools = new QHBoxLayout(Panel_Top);
    auto button = [this, tools](const char* name, const QString& caption, std::function<void()> handler) {
        QPushButton* b = Make<QPushButton>(Panel_Top, name, caption);
        // Toolbar buttons take no focus, so clicking one leaves the cursor in the box being typed
        // in.
        b->setFocusPolicy(Qt::NoFocus);
        tools->addWidget(b);
        // The print button passes no handler: its menu is built further down and connected there.
        if (handler) connect(b, &QPushButton::clicked, this, [handler] { handler(); });
        return b;
    };
    SpeedButton_List = button("SpeedButton_List", QStringLiteral("列表(&L)"), [this] { SpeedButton_ListClick(); });
    SpeedButton_Add = button("SpeedButton_Add", QStringLiteral("*添加(&A)"), [this] { SpeedButton_AddClick(); });
    SpeedButton_Edit = button("SpeedButton_Edit", QStringLiteral("编辑(&E)"), [this] { SpeedButton_EditClick(); });
    SpeedButton_Delete = button("SpeedButton_Delete", QStringLiteral("删除(&D)"), [this] { SpeedButton_DeleteClick(); });
    SpeedButton_Empty = button("SpeedButton_Empty", QStringLiteral("清空(&M)"), [this] { SpeedButton_EmptyClick(); });
    SpeedButton_Search = button("SpeedButton_Search", QStringLiteral("查询(&S)"), [this] { SpeedButton_SearchClick(); });
    SpeedButton_Save = button("SpeedButton_Save", QStringLiteral("导出(&T)"), [this] { SpeedButton_SaveClick(); });
    SpeedButton_Open = button("SpeedButton_Open", QStringLiteral("导入(&I)"), [this] { SpeedButton_OpenClick(); });
    SpeedButton_Print = button("SpeedButton_Print", QStringLiteral("打印条码(&P)"), {});
    SpeedButton_Word = button("SpeedButton_Word", QStringLiteral("价格文字(&W)"), [this] { SpeedButton_WordClick(); });
    tools->addStretch();

    // The print menu opens under the print button's lower left corner.
    PopupMenu_Print_Barcodes = Make<QMenu>(this, "PopupMenu_Print_Barcodes");
    const QList<Label_Format>& formats = Label_Window_Formats();
    for (int i = 0; i < formats.size(); ++i) {
        // The separator goes in front of the fourth format, so three formats stand above it; a
        // list of three or fewer gets none.
        if (i == 3) PopupMenu_Print_Barcodes->addSeparator()->setObjectName(QStringLiteral("MenuItem5"));
        // Copied so that each menu action keeps its own key; Print_Labels looks the format up
        // again by it.
        const QString entry = formats[i].entry;
        QAction* a = PopupMenu_Print_Barcodes->addAction(formats[i].caption);
        a->setObjectName(entry);
        connect(a, &QAction::triggered, this, [this, entry] { Print_Labels(entry); });
    }
    connect(SpeedButton_Print, &QPushButton::clicked, this, [this] {
        PopupMenu_Print_Barcodes->popup(SpeedButton_Print->mapToGlobal(QPoint(0, SpeedButton_Print->height())));
    });
}

void Tform_barcodes::buildListPage()
{
    // Made without a parent because addTab takes the page over.
    TabSheet_List = Make<QWidget>(nullptr, "TabSheet_List");
    PageControl1->addTab(TabSheet_List, QStringLiteral("条码列表"));
    auto* v = new QVBoxLayout(TabSheet_List);

    MemDataset_TIAO_MA = Make<TMemDataset>(this, "MemDataset_TIAO_MA");
    Datasource_TIAO_MA = Make<TDataSource>(this, "Datasource_TIAO_MA");
    Datasource_TIAO_MA->SetDataSet(MemDataset_TIAO_MA);
    frDBDataSet_TIAO_MA.setDataSource(Datasource_TIAO_MA);
    DBGrid_TIAO_MA = Make<TDBGrid>(TabSheet_List, "DBGrid_TIAO_MA");
    DBGrid_TIAO_MA->SetDataSource(Datasource_TIAO_MA);
    DBGrid_TIAO_MA->SetRowSelect(true);
    DBGrid_TIAO_MA->SetReadOnly(true);
    Show_Row_Numbers(DBGrid_TIAO_MA);
    v->addWidget(DBGrid_TIAO_MA, 1);
    // Set before the fields are defined, so the columns are laid out at each opening of the list,
    // the first included.
    MemDataset_TIAO_MA->AfterOpen = [this](TDataSet&) { setupGrid(); };
    Define_Label_Fields(*MemDataset_TIAO_MA, true);
    Datasource_TIAO_MA->OnDataChange = [this](TDataSource&) { updateStatus(); };
    MemDataset_TIAO_MA->AfterDelete = [this](TDataSet&) { updateStatus(); };

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    BitBtn_Close = Make<QPushButton>(TabSheet_List, "BitBtn_Close", QStringLiteral("关闭(Esc)"));
    bottom->addWidget(BitBtn_Close);
    v->addLayout(bottom);
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { Close_Form(); });

    PopupMenu_DBGrid = Make<QMenu>(this, "PopupMenu_DBGrid");
    auto entry = [this](const char* name, const QString& text, std::function<void()> fn) {
        QAction* a = PopupMenu_DBGrid->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    // The pop-up's add, edit and delete run the toolbar's commands.
    MenuItem_Add = entry("MenuItem_Add", QStringLiteral("添加"), [this] { SpeedButton_AddClick(); });
    PopupMenu_DBGrid->addSeparator();
    MenuItem_Edit = entry("MenuItem_Edit", QStringLiteral("编辑"), [this] { SpeedButton_EditClick(); });
    PopupMenu_DBGrid->addSeparator();
    MenuItem_Delete = entry("MenuItem_Delete", QStringLiteral("删除"), [this] { SpeedButton_DeleteClick(); });
    PopupMenu_DBGrid->addSeparator();
    MenuItem_Edit_Mode = entry("MenuItem_Edit_Mode", QStringLiteral("编辑模式"), [this] { MenuItem_Edit_ModeClick(); });
    MenuItem_Edit_Mode->setCheckable(true);
    DBGrid_TIAO_MA->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid_TIAO_MA, &QWidget::customContextMenuRequested, this, [this] { PopupMenu_DBGrid->popup(QCursor::pos()); });
    // Lets eventFilter turn the Delete key on the grid into the delete command.
    DBGrid_TIAO_MA->installEventFilter(this);
}

void Tform_barcodes::buildAddPage()
{
    TabSheet_Add = Make<QWidget>(nullptr, "TabSheet_Add");
    PageControl1->addTab(TabSheet_Add, QStringLiteral("添加条码"));
    auto* v = new QVBoxLayout(TabSheet_Add);
    Panel_Center = Make<QWidget>(TabSheet_Add, "Panel_Center");
    v->addStretch();
    v->addWidget(Panel_Center, 0, Qt::AlignHCenter);
    v->addStretch();
    auto* g = new QGridLayout(Panel_Center);
    // Never shown, these two only remember whether the entry page adds or edits. Sharing a parent
    // makes them exclusive: checking one unchecks the other.
    RadioButton_Tian_Jia = Make<QRadioButton>(Panel_Center, "RadioButton_Tian_Jia");
    RadioButton_Bian_Ji = Make<QRadioButton>(Panel_Center, "RadioButton_Bian_Ji");
    RadioButton_Tian_Jia->hide();
    RadioButton_Bian_Ji->hide();
    Label_CANG_KU = Make<QLabel>(Panel_Center, "Label_CANG_KU", QStringLiteral("仓库："));
    ComboBox_CANG_KU = Make<QComboBox>(Panel_Center, "ComboBox_CANG_KU");
    Edit_Tiao_Ma = Make<QLineEdit>(Panel_Center, "Edit_Tiao_Ma", Value_Kind::Code);
    BitBtn_Select_Item = Make<QPushButton>(Panel_Center, "BitBtn_Select_Item", QStringLiteral("选择(&X)..."));
    Edit_Pin_Ming = Make<QLineEdit>(Panel_Center, "Edit_Pin_Ming");
    Edit_Ling_Shou_Jia = Make<QLineEdit>(Panel_Center, "Edit_Ling_Shou_Jia", Value_Kind::Price);
    Set_Box_Refusal_Name(Edit_Ling_Shou_Jia, QStringLiteral("零售价"));
    Label_Da_Yin_Shu_Liang = Make<QLabel>(Panel_Center, "Label_Da_Yin_Shu_Liang", QStringLiteral("打印数量："));
    Edit_Da_Yin_Shu_Liang = Make<QLineEdit>(Panel_Center, "Edit_Da_Yin_Shu_Liang", Value_Kind::Count);
    Set_Box_Refusal_Name(Edit_Da_Yin_Shu_Liang, QStringLiteral("打印数量"));
    for (QLineEdit* e : {Edit_Tiao_Ma, Edit_Pin_Ming, Edit_Ling_Shou_Jia, Edit_Da_Yin_Shu_Liang}) e->setMinimumWidth(260);
    // The row number rises only with the last widget of a row. Warehouse takes row 0, barcode and
    // its picker button share row 1, name, price and count take 2 to 4, and the buttons land on 5.
    int row = 0;
    g->addWidget(Label_CANG_KU, row, 0);
    g->addWidget(ComboBox_CANG_KU, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("*  条码："), Panel_Center), row, 0);
    g->addWidget(Edit_Tiao_Ma, row, 1);
    g->addWidget(BitBtn_Select_Item, row++, 2);
    g->addWidget(new QLabel(QStringLiteral("品名："), Panel_Center), row, 0);
    g->addWidget(Edit_Pin_Ming, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("零售价："), Panel_Center), row, 0);
    g->addWidget(Edit_Ling_Shou_Jia, row++, 1);
    g->addWidget(Label_Da_Yin_Shu_Liang, row, 0);
    g->addWidget(Edit_Da_Yin_Shu_Liang, row++, 1);
    auto* buttons = new QHBoxLayout;
    BitBtn_Save = Make<QPushButton>(Panel_Center, "BitBtn_Save", QStringLiteral("保存(End)"));
    BitBtn_Save_New = Make<QPushButton>(Panel_Center, "BitBtn_Save_New", QStringLiteral("保存新增(Insert)"));
    BitBtn_Close1 = Make<QPushButton>(Panel_Center, "BitBtn_Close1", QStringLiteral("取消(Esc)"));
    for (QPushButton* b : {BitBtn_Save, BitBtn_Save_New, BitBtn_Close1}) buttons->addWidget(b);
    g->addLayout(buttons, row, 0, 1, 3);
    // Tab walks the four boxes first and reaches the picker button and the warehouse afterwards,
    // although both were created earlier.
    setTabOrder(Edit_Tiao_Ma, Edit_Pin_Ming);
    setTabOrder(Edit_Pin_Ming, Edit_Ling_Shou_Jia);
    setTabOrder(Edit_Ling_Shou_Jia, Edit_Da_Yin_Shu_Liang);
    setTabOrder(Edit_Da_Yin_Shu_Liang, BitBtn_Select_Item);
    setTabOrder(BitBtn_Select_Item, ComboBox_CANG_KU);

    // The live hit list floats over the page under the barcode box.
    ListBox_Barcodes = Make<QListWidget>(this, "ListBox_Barcodes");
    ListBox_Barcodes->setStyleSheet(QStringLiteral("QListWidget { background: palette(tooltip-base); }"));
    // The list must not take the focus. A click that did would make the barcode box emit
    // editingFinished, whose handler below hides the list before the click could choose a line.
    // Up, Down and Enter therefore reach the list through barcodeKey.
    ListBox_Barcodes->setFocusPolicy(Qt::NoFocus);
    ListBox_Barcodes->hide();

    Use_Focus_Colors({Edit_Tiao_Ma, Edit_Pin_Ming, Edit_Ling_Shou_Jia, Edit_Da_Yin_Shu_Liang});
    Install_Numeric_Key_Filter(Edit_Ling_Shou_Jia);
    for (QWidget* w : {static_cast<QWidget*>(Edit_Tiao_Ma), static_cast<QWidget*>(Edit_Pin_Ming),
                       static_cast<QWidget*>(Edit_Ling_Shou_Jia), static_cast<QWidget*>(Edit_Da_Yin_Shu_Liang)})
        w->installEventFilter(this);
    // textChanged also fires for setText and clear, so filling this box from code runs the live
    // search handler as typing does.
    connect(Edit_Tiao_Ma, &QLineEdit::textChanged, this, [this] { Edit_Tiao_MaChange(); });
    connect(Edit_Tiao_Ma, &QLineEdit::editingFinished, this, [this] { ListBox_Barcodes->hide(); });
    connect(ListBox_Barcodes, &QListWidget::itemClicked, this, [this] { ListBox_BarcodesClick(); });
    for (QPushButton* b : {BitBtn_Save, BitBtn_Save_New})
        Keep_Button(b, [this, b] { BitBtn_SaveClick(b->objectName()); });
    connect(BitBtn_Close1, &QPushButton::clicked, this, [this] { BitBtn_Close1Click(); });
    connect(BitBtn_Select_Item, &QPushButton::clicked, this, [this] { BitBtn_Select_ItemClick(); });
}

// --- pages ---------------------------------------------------------------------------------

void Tform_barcodes::Show_List()
{
    RadioButton_Tian_Jia->setChecked(true);
    showPage(TabSheet_List);
}

void Tform_barcodes::showPage(QWidget* page)
{
    // Column widths are saved when a visible window changes page. The constructor's own call comes
    // before the window is shown and saves nothing.
    if (PageControl1->currentWidget() != page && isVisible()) Save_Grid_Layout(DBGrid_TIAO_MA);
    Show_Page(page);
    StatusBar1->Show_Default_Texts();
    if (page == TabSheet_List) {
        Set_Module_Caption(this, QStringLiteral("条码列表"));
        updateStatus();
    } else {
        // The caption follows the radio buttons, so callers must check the right one before they
        // call showPage.
        Set_Module_Caption(this, RadioButton_Bian_Ji->isChecked() ? QStringLiteral("编辑条码") : QStringLiteral("添加条码"));
        ListBox_Barcodes->hide();
    }
}

void Tform_barcodes::setupGrid()
{
    if (!MemDataset_TIAO_MA->Active()) return;
    // Column widths are shares of the visible width, taken as at least 100. They add up to 96 %:
    // at 800 pixels the columns get 80, 200, 320 and 168, which leaves 32 free.
    const int w = qMax(100, DBGrid_TIAO_MA->viewport()->width());
    if (TField* f = MemDataset_TIAO_MA->FindField(QStringLiteral("LING_SHOU_JIA"))) f->SetDisplayFormat(Current_Money_Format());
    const Qt::Alignment center = Qt::AlignHCenter | Qt::AlignVCenter;
    Setup_Grid_Columns(DBGrid_TIAO_MA, {{QStringLiteral("ID"), QStringLiteral("序号"), double(qRound(w * 0.10)), center, {}},
                                        {QStringLiteral("TIAO_MA"), QStringLiteral("条码"), double(qRound(w * 0.25)), {}, {}},
                                        {QStringLiteral("PIN_MING"), QStringLiteral("品名"), double(qRound(w * 0.40)), {}, {}},
                                        {QStringLiteral("LING_SHOU_JIA"), QStringLiteral("零售价"), double(qRound(w * 0.21)),
                                         center, Current_Money_Format()}});
}

int Tform_barcodes::Label_Row_Count() const
{
    return MemDataset_TIAO_MA->Active() ? MemDataset_TIAO_MA->RecordCount() : 0;
}

void Tform_barcodes::updateStatus()
{
    if (PageControl1->currentWidget() != TabSheet_List) return;
    TDataSet* ds = MemDataset_TIAO_MA;
    // A closed or empty list brings back the default texts. While a row is being added or edited
    // the panels stay as they were, so half-typed values are not shown.
    if (!ds->Active() || ds->IsEmpty() || ds->State() != TDataSetState::Browse) {
        if (!ds->Active() || ds->IsEmpty()) StatusBar1->Show_Default_Texts();
        return;
    }
    auto s = [ds](const char* f) { return ds->FieldByName(QString::fromLatin1(f))->AsString(); };
    StatusBar1->SetPanelText(0, QStringLiteral("共计：") + QString::number(ds->RecordCount()) + QStringLiteral(" 项  "));
    StatusBar1->SetPanelText(
        1, QStringLiteral("  序号：") + s("ID") + QStringLiteral("    ") + QStringLiteral("条码：") + s("TIAO_MA")
               + QStringLiteral("    ") + QStringLiteral("品名：") + s("PIN_MING") + QStringLiteral("    ")
               + QStringLiteral("零售价 :")
               + Format_Money(Current_Money_Format(),
                              Currency::fromDouble(ds->FieldByName(QStringLiteral("LING_SHOU_JIA"))->AsFloat())));
}

void Tform_barcodes::refillWarehouses()
{
    // The label follows the box's visibility. It is asked relative to the panel because the entry
    // page may be hidden when the callback runs, and a plain isVisible would then be false.
    Warehouse_Combo_Later(this, ComboBox_CANG_KU, false,
                          [this] { Label_CANG_KU->setVisible(ComboBox_CANG_KU->isVisibleTo(Panel_Center)); });
}

void Tform_barcodes::showEvent(QShowEvent* event)
{
    TModuleForm::showEvent(event);
    // The columns are laid out again here because the grid's width follows the window's real size
    // only once it is shown.
    setupGrid();
}

void Tform_barcodes::resizeEvent(QResizeEvent* event)
{
    TModuleForm::resizeEvent(event);
    // The status panels follow the window: the first takes 10 % of its
    // width; the second, the last of the line, the rest up to the line's end
    // (80 % and more), as wide as the shop's status line needs at 1024 pixels.
    if (auto* first = StatusBar1->findChild<QLabel*>(QStringLiteral("Panel0"))) {
        // A window 900 pixels wide gives the first panel 90. Its parent is fixed to the same
        // width, so the holder does not stay wider than the text.
        first->setFixedWidth(qRound(width() * 0.10));
        first->parentWidget()->setFixedWidth(first->width());
    }
    setupGrid();
}

void Tform_barcodes::changeEvent(QEvent* event)
{
    TModuleForm::changeEvent(event);
    // Warehouses are read again whenever this window becomes the active one, so changes made in
    // another window can appear here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) refillWarehouses();
}

void Tform_barcodes::FormClose() { Save_Grid_Layout(DBGrid_TIAO_MA); }

// --- list commands -------------------------------------------------------------------------

void Tform_barcodes::SpeedButton_ListClick()
{
    showPage(TabSheet_List);
    setupGrid();
}

void Tform_barcodes::SpeedButton_AddClick()
{
    // Puts the entry page into add mode. Enabling the count box is more than looks:
    // BitBtn_SaveClick takes its enabled state as the sign that rows are to be added.
    Clear_Inputs(Panel_Center);
    RadioButton_Tian_Jia->setChecked(true);
    Edit_Da_Yin_Shu_Liang->setEnabled(true);
    Edit_Da_Yin_Shu_Liang->setVisible(true);
    Label_Da_Yin_Shu_Liang->setVisible(true);
    showPage(TabSheet_Add);
    if (Edit_Tiao_Ma->isVisible() && Edit_Tiao_Ma->isEnabled()) Edit_Tiao_Ma->setFocus();
}

void Tform_barcodes::SpeedButton_EditClick()
{
    // The boxes are emptied first, so with no row to edit they stay blank, and saving then appends
    // a row instead of changing one.
    Edit_Tiao_Ma->clear();
    Edit_Pin_Ming->clear();
    Edit_Ling_Shou_Jia->clear();
    TDataSet* ds = MemDataset_TIAO_MA;
    if (ds->Active() && !ds->IsEmpty()) {
        Edit_Tiao_Ma->setText(ds->FieldByName(QStringLiteral("TIAO_MA"))->AsString());
        Edit_Pin_Ming->setText(ds->FieldByName(QStringLiteral("PIN_MING"))->AsString());
        Edit_Ling_Shou_Jia->setText(ds->FieldByName(QStringLiteral("LING_SHOU_JIA"))->AsString());
    }
    RadioButton_Bian_Ji->setChecked(true);
    // Disabling the count box marks the edit for BitBtn_SaveClick; an edit changes one row and has
    // no number of copies.
    Edit_Da_Yin_Shu_Liang->setEnabled(false);
    Edit_Da_Yin_Shu_Liang->setVisible(false);
    Label_Da_Yin_Shu_Liang->setVisible(false);
    showPage(TabSheet_Add);
    // Setting the barcode above ran the live search, which may have opened the list.
    ListBox_Barcodes->hide();
    Edit_Tiao_Ma->setFocus();
}

void Tform_barcodes::SpeedButton_DeleteClick()
{
    Confirm_Delete(MemDataset_TIAO_MA);
    updateStatus();
}

void Tform_barcodes::SpeedButton_EmptyClick()
{
    if (!MemDataset_TIAO_MA->Active()) return;
    if (Ask(QStringLiteral("清空条码 ？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No, DialogIcon::Question)
        != DialogAnswer::Yes)
        return;
    MemDataset_TIAO_MA->EmptyTable();
    setupGrid();
    updateStatus();
}

void Tform_barcodes::SpeedButton_SearchClick()
{
    TDataSet* ds = MemDataset_TIAO_MA;
    if (!ds->Active() || ds->IsEmpty()) return;
    QString answer;
    if (!Input_Box(QStringLiteral("查询"), QStringLiteral("请输入查询关键词："), answer, InputKind::Code)) return;
    bool found = false;
    if (!answer.isEmpty()) {
        // The answer has the form barcode;name;price, and each part must equal the row's text
        // exactly. A part left out counts as empty, so "6901" alone matches only a row with
        // neither name nor price.
        const QStringList parts = answer.split(QLatin1Char(';'));
        ds->DisableControls();
        ds->First();
        while (!ds->Eof()) {
            if (ds->FieldByName(QStringLiteral("TIAO_MA"))->AsString() == parts.value(0)
                && ds->FieldByName(QStringLiteral("PIN_MING"))->AsString() == parts.value(1)
                && ds->FieldByName(QStringLiteral("LING_SHOU_JIA"))->AsString() == parts.value(2)) {
                found = true;
                break;
            }
            ds->Next();
        }
        // Without a match the cursor stays on the last row. The controls are off during the walk,
        // so the status line is renewed by hand afterwards.
        if (!found) ds->Last();
        ds->EnableControls();
        updateStatus();
    }
    if (!found) setupGrid();
}

bool Tform_barcodes::Export_Labels(const QString& fileName)
{
    return Write_Csv_File(*MemDataset_TIAO_MA, fileName, 1, true);
}

void Tform_barcodes::SpeedButton_SaveClick()
{
    TDataSet* ds = MemDataset_TIAO_MA;
    if (!ds->Active() || ds->IsEmpty()) return;
    Export_Csv(*ds, 1, windowTitle());
}

int Tform_barcodes::Import_Labels(const QString& fileName)
{
    // The file is read into a list of its own first: a file that cannot be
    // read, is empty or is no label list leaves the window's list as it is.
    {
        const QList<CsvRecord> records = Csv_File_Records(fileName);
        // An empty file passes this check and is turned away below, where the import yields no
        // rows.
        if (!records.isEmpty()) {
            QStringList header;
            for (int k = 0; k < records.first().values.size(); ++k) {
                QString h = records.first().values.at(k);
                // One leading tab and all quote marks are dropped before the names are compared,
                // so a tab followed by "条码" in quotes still counts as 条码.
                if (h.startsWith(QLatin1Char('\t'))) h = h.mid(1);
                header << h.remove(QLatin1Char('"')).remove(QLatin1Char('\''));
            }
            if (!Label_Csv_Header_Fits(header)) {
                Show_Message(Label_Csv_Refused);
                return -1;
            }
        }
    }
    TMemDataset read;
    Define_Label_Fields(read, true);
    int rows = 0;
    try {
        rows = Import_Csv(read, fileName, QString(), true);
    } catch (const DbError& e) {
        Show_Message(User_Error_Text(e) + QStringLiteral("\n条码列表没有改变。"), QString(), DialogIcon::Error);
        return -1;
    }
    // Returns before the window's list is touched, so a file without rows cannot empty it.
    if (rows <= 0) return -1;
    TMemDataset* ds = MemDataset_TIAO_MA;
    ds->DisableControls();
    // From here the import replaces the list rather than adding to it. The controls are off until
    // the last row is in, so the grid does not redraw for each one.
    ds->EmptyTable();
    for (read.First(); !read.Eof(); read.Next()) {
        ds->Append();
        // Only these three fields are carried over. The row's ID is not taken from the file, just
        // as saving from the entry page does not set it.
        for (const char* f : {"TIAO_MA", "PIN_MING", "LING_SHOU_JIA"})
            ds->FieldByName(QString::fromLatin1(f))->SetValue(read.FieldByName(QString::fromLatin1(f))->Value());
        ds->Post();
    }
    ds->First();
    ds->EnableControls();
    setupGrid();
    updateStatus();
    return rows;
}

void Tform_barcodes::SpeedButton_OpenClick()
{
    FileRequest r;
    r.caption = QStringLiteral("导入");
    r.defaultSuffix = QStringLiteral("csv");
    r.filter = QStringLiteral("OpenOffice数据表格文件(*.csv)");
    const QString name = Choose_File(r);
    if (name.isEmpty()) return;
    Import_Labels(name);
}

void Tform_barcodes::SpeedButton_WordClick()
{
    // The box opens with the stored caption or the default; cancelling leaves the stored one
    // unchanged.
    QString caption = Read_Label_Price_Caption(Label_Window_Edit_Default_Caption());
    if (!Input_Box(QStringLiteral("零售价字符"), QStringLiteral("请输入要显示的零售价文字："), caption)) return;
    Write_Label_Price_Caption(caption);
}

bool Tform_barcodes::Print_Labels(const QString& entry)
{
    // An entry that names no known format prints nothing and returns false, as does a roll check
    // that fails.
    const Label_Format* format = Find_Label_Format(Label_Window_Formats(), entry);
    if (!format) return false;
    if (!Label_Roll_Check(*format)) return false;
    // Read at each print, so a caption changed through SpeedButton_WordClick holds from the next
    // print on.
    const QString caption = Read_Label_Price_Caption(Label_Window_Default_Caption());
    // In edit mode a grid row may still be open; it is settled before the report walks the list.
    MemDataset_TIAO_MA->CheckBrowseMode();
    return Preview_Labels(frReport1, *format, QStringLiteral("frDBDataSet_TIAO_MA"), frDBDataSet_TIAO_MA, caption, this);
}

void Tform_barcodes::MenuItem_Edit_ModeClick()
{
    // The click has already flipped the checkable entry by the time this runs. With the list
    // closed there is nothing to edit, so the flip is undone.
    if (!MemDataset_TIAO_MA->Active()) {
        MenuItem_Edit_Mode->setChecked(!MenuItem_Edit_Mode->isChecked());
        return;
    }
    const bool on = MenuItem_Edit_Mode->isChecked();
    // Both switches move together: editing needs single cells to be selectable and the grid
    // writable, while normal use selects whole rows and is read-only.
    DBGrid_TIAO_MA->SetRowSelect(!on);
    DBGrid_TIAO_MA->SetReadOnly(!on);
}

// --- add page ------------------------------------------------------------------------------

bool Tform_barcodes::BitBtn_SaveClick(const QString& senderName)
{
    // Shows the message, puts the cursor in the box at fault and returns false, so each check
    // below can refuse in one line.
    auto refuse = [](const QString& message, QLineEdit* box) {
        Show_Message(message);
        box->setFocus();
        return false;
    };
    if (Edit_Tiao_Ma->text().trimmed().isEmpty()) return refuse(QStringLiteral("请输入条码。"), Edit_Tiao_Ma);
    if (Edit_Pin_Ming->text().trimmed().isEmpty()) return refuse(QStringLiteral("请输入品名。"), Edit_Pin_Ming);
    if (Edit_Ling_Shou_Jia->text().trimmed().isEmpty()) return refuse(QStringLiteral("请输入零售价。"), Edit_Ling_Shou_Jia);
    // The mode is read from the count box, which the add and edit commands enable or disable, and
    // not from the radio buttons.
    const bool addMode = Edit_Da_Yin_Shu_Liang->isEnabled();
    int count = 1;
    if (addMode) {
        const QString typed = Edit_Da_Yin_Shu_Liang->text().trimmed();
        if (typed.isEmpty()) return refuse(QStringLiteral("请输入打印数量。"), Edit_Da_Yin_Shu_Liang);
        bool ok = false;
        // Text such as "12a" and numbers too large for an int, such as 3000000000, both leave ok
        // false and get the same message.
        count = typed.toInt(&ok, 10);
        if (!ok) return refuse(QStringLiteral("“%1”不是有效的整数。").arg(typed), Edit_Da_Yin_Shu_Liang);
        if (count <= 0) {
            Edit_Da_Yin_Shu_Liang->clear();
            return refuse(QStringLiteral("请输入大于0的数字。"), Edit_Da_Yin_Shu_Liang);
        }
        if (count > Label_Count_Limit)
            return refuse(QStringLiteral("打印数量不能大于%1。").arg(Label_Count_Limit), Edit_Da_Yin_Shu_Liang);
    }
    TDataSet* ds = MemDataset_TIAO_MA;
    // The list may still be closed at the first save.
    if (!ds->Active()) ds->Open();
    const QString barcode = Edit_Tiao_Ma->text().trimmed();
    const QString name = Edit_Pin_Ming->text().trimmed();
    const double price = Text_To_Currency(Edit_Ling_Shou_Jia->text()).toDouble();
    // Fills and posts the current row; the caller must have put the list into append or edit state
    // first.
    auto fill = [ds, &barcode, &name, price] {
        ds->FieldByName(QStringLiteral("TIAO_MA"))->SetAsString(barcode);
        ds->FieldByName(QStringLiteral("PIN_MING"))->SetAsString(name);
        ds->FieldByName(QStringLiteral("LING_SHOU_JIA"))->SetAsFloat(price);
        ds->Post();
    };
    if (addMode) {
        // A count of 3 appends three equal rows, each a label of its own that can be edited or
        // deleted singly.
        ds->DisableControls();
        for (int i = 0; i < count; ++i) {
            ds->Append();
            fill();
        }
        ds->EnableControls();
    } else {
        // Editing an empty list has no current row to change, so the values become its first row.
        if (ds->IsEmpty()) ds->Append();
        else ds->Edit();
        fill();
    }
    // Safe only after the values were copied out above, as this empties the boxes they came from.
    Clear_Inputs(Panel_Center);
    ListBox_Barcodes->hide();
    // "BitBtn_Save_New" contains "New" and "BitBtn_Save" does not; case matters here. Saving an
    // edit goes back to the list whichever button was used.
    if (addMode && senderName.contains(QLatin1String("New"))) {
        Edit_Tiao_Ma->setFocus();
    } else {
        showPage(TabSheet_List);
        setupGrid();
    }
    return true;
}

void Tform_barcodes::BitBtn_Close1Click()
{
    Clear_Inputs(Panel_Center);
    showPage(TabSheet_List);
    setupGrid();
}

void Tform_barcodes::BitBtn_Select_ItemClick()
{
    // The picker writes the chosen item into the boxes of this window.
    const Picker_Target_Token token = Register_Item_Picker_Target(Picker_Key::Labels, [this](Picker_Pick& pick) {
        return Pick_Into_Label_Boxes(pick.item, {Edit_Tiao_Ma, Edit_Pin_Ming, Edit_Ling_Shou_Jia, Edit_Da_Yin_Shu_Liang,
                                                 ListBox_Barcodes});
    });
    Item_Picker_Request request;
    request.callerKey = QStringLiteral("memdataset_barcodes");
    request.warehouse = ComboBox_CANG_KU->currentText();
    // Opened last, because the target registered above must be in place when the picker hands an
    // item back.
    Open_Item_Picker(request);
}

// --- live search -----------------------------------------------------------------------------

qint64 Tform_barcodes::keyTime(const QKeyEvent& event) const
{
    // A Key_Clock, when set, takes the place of the event's time. An event with timestamp 0
    // carries no time, so the window's own clock is read instead.
    if (Key_Clock) return Key_Clock(event);
    return event.timestamp() ? qint64(event.timestamp()) : labelWindowTick();
}

void Tform_barcodes::Edit_Tiao_MaChange()
{
    // Done first and for any change, so a search for the former text stops even when no new one
    // follows.
    ++m_hitRun;
    const QString text = Edit_Tiao_Ma->text().trimmed();
    const bool pinyin = TIniFile(Program_Path(QStringLiteral("Privates/panelshow.ini")))
                            .ReadBool(QStringLiteral("set"), QStringLiteral("MenuItem_PIN_YIN"), false);
    // An emptied box forgets earlier keys and starts from a hold of 30 ms. The text changes while
    // a key is still down, so the hold tested below is that of the key released before it; the
    // first character has none and uses this value.
    if (text.isEmpty()) {
        Key_Down_Tick = 0;
        Key_Up_Tick = 30;
        Key_Hold_Ms = 30;
    }
    // The 64-bit hold is capped at 1073741824 before the cast. Without the cap 5000000000 ms would
    // wrap to 705032704 in a 32-bit int.
    if (!Key_Hold_Passes(int(qMin<qint64>(Key_Hold_Ms, 1 << 30)))) {
        ListBox_Barcodes->hide();
        return;
    }
    if (text.isEmpty()) {
        ListBox_Barcodes->hide();
        ListBox_Barcodes->clear();
        return;
    }
    Item_Hit_Search::Query query;
    query.text = text;
    query.pinyin = pinyin;
    ListBox_Barcodes->hide();
    if (!Start_Hit_Search(m_hitSearch, query)) return;
    // showHitList only appends lines beyond those present, so the old search's lines must go
    // before the new hits come in.
    ListBox_Barcodes->clear();
    if (!m_hitSearch.Hits().isEmpty()) showHitList();
    // Copied by value: the search goes on only while m_hitRun still equals this number.
    const int run = m_hitRun;
    // The search also ends when the window is hidden or when the list was closed after hits had
    // arrived. While there are no hits yet, a hidden list is normal and does not stop it.
    Continue_Hit_Search(
        this, m_hitSearch,
        [this, run] { return run == m_hitRun && isVisible() && (m_hitSearch.Hits().isEmpty() || !ListBox_Barcodes->isHidden()); },
        [this] { showHitList(); });
}

void Tform_barcodes::showHitList()
{
    const QList<Hit_Row>& hits = m_hitSearch.Hits();
    const bool pinyin = m_hitSearch.Current_Query().pinyin;
    // The line text is told to show the warehouse when none is chosen or the box is disabled.
    const bool showWarehouse = !ComboBox_CANG_KU->isEnabled() || ComboBox_CANG_KU->currentText().trimmed().isEmpty();
    // Called again as more hits arrive. With 20 lines present and 50 hits, only hits 20 to 49 are
    // added, so the lines already there and the chosen one stay put.
    for (int i = ListBox_Barcodes->count(); i < hits.size(); ++i)
        ListBox_Barcodes->addItem(Hit_List_Text(hits[i], pinyin, showWarehouse, Current_Money_Format(), Settings().Quantity_Format, false));
    QListWidget* list = ListBox_Barcodes;
    // An empty list has no positive row hint; the font's height stands in for it.
    const int lineHeight = list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height();
    const QPoint at = Edit_Tiao_Ma->mapTo(this, QPoint(0, Edit_Tiao_Ma->height()));
    // Each line whole: at least as wide as the barcode box, wider for a long
    // line while the window has room; as high as its lines and a half, within
    // the window. A line that needed a sideways scroll bar would push the
    // last line out of sight.
    const int frame = 2 * list->frameWidth();
    const int longest = list->sizeHintForColumn(0);
    // The upper bound is never below the lower, which std::clamp requires. With a box of 260, a
    // window of 900, the box at x 300 and a frame of 2, the room is 596: a longest line of 400
    // gives 406, one of 700 gives 596.
    const int width = std::clamp(longest + frame + 4, Edit_Tiao_Ma->width(), std::max(Edit_Tiao_Ma->width(), this->width() - at.x() - 4));
    // Three lines of 20 with a frame of 2 give 3.5 * 20 + 2 = 72. The limit two lines below keeps
    // the list inside the window but no lower than one line.
    int height = qRound(lineHeight * (list->count() + 0.5)) + frame;
    if (longest + frame + 4 > width) height += list->horizontalScrollBar()->sizeHint().height();
    height = std::min(height, std::max(lineHeight + frame, this->height() - at.y() - 4));
    list->setGeometry(at.x(), at.y(), width, height);
    ListBox_Barcodes->show();
    ListBox_Barcodes->raise();
}

void Tform_barcodes::ListBox_BarcodesClick()
{
    // Hiding the list also ends a search that has already found hits, as its continue test looks
    // at this.
    ListBox_Barcodes->hide();
    QListWidgetItem* line = ListBox_Barcodes->currentItem();
    if (!line || ListBox_Barcodes->count() == 0) return;
    if (line->text().isEmpty()) return;
    // The item is known only through the line's text, so what Hit_List_Text writes and Hit_List_Id
    // reads must stay in step. A line without a numeric ID is ignored.
    const QString id = Hit_List_Id(line->text());
    bool isNumber = false;
    const int itemId = id.toInt(&isNumber);
    if (!isNumber) return;
    ZQuery1->Close();
    ZQuery1->SetSQL(QStringLiteral("select * from SHANG_PIN_BIAO where ID=:ID"));
    ZQuery1->ParamByName(QStringLiteral("ID"))->SetAsInteger(itemId);
    try {
        if (!Open_Waiting(this, *ZQuery1)) return;
    } catch (const DbError& e) {
        Show_Message(User_Error_Text(e), QString(), DialogIcon::Error);
        return;
    }
    // The item may be gone since the search found it; the boxes then stay as typed.
    if (ZQuery1->RecordCount() != 1) return;
    fillFromItemRow();
}

bool Tform_barcodes::Look_Up_Typed_Barcode()
{
    const QString text = Edit_Tiao_Ma->text().trimmed();
    if (text.isEmpty()) return false;
    try {
        if (!Look_Up_Entry(this, ZQuery1, text, Entry_Warehouse_Filter(ComboBox_CANG_KU))) return false;
    } catch (const DbError& e) {
        Show_Message(e.message(), QString(), DialogIcon::Error);
        return false;
    }
    if (!ZQuery1->Active() || ZQuery1->IsEmpty()) return false;
    // When several items answer to the barcode, the first row is taken.
    ZQuery1->First();
    fillFromItemRow();
    return true;
}

void Tform_barcodes::fillFromItemRow()
{
    // Stops the running search before the boxes change. Setting the barcode next runs
    // Edit_Tiao_MaChange once more.
    ++m_hitRun;
    Edit_Tiao_Ma->setText(ZQuery1->FieldByName(QStringLiteral("TIAO_MA"))->AsString());
    Edit_Pin_Ming->setText(ZQuery1->FieldByName(QStringLiteral("PIN_MING"))->AsString());
    Edit_Ling_Shou_Jia->setText(Format_Money(Current_Money_Format(), ZQuery1->FieldByName(QStringLiteral("LING_SHOU_JIA"))->AsCurrency()));
    // The count box is visible only while adding. Then the cursor moves to it, since the number of
    // copies is all that is left to enter; during an edit the focus stays where it is.
    if (Edit_Da_Yin_Shu_Liang->isVisible()) {
        Edit_Da_Yin_Shu_Liang->clear();
        Edit_Da_Yin_Shu_Liang->setFocus();
        ListBox_Barcodes->hide();
    }
}

bool Tform_barcodes::barcodeKey(QKeyEvent* event)
{
    const int key = event->key();
    // Returns true when the key is used up. With the list closed, Enter tries a look-up first and
    // moves the focus only if that finds nothing, while Up and Down move it at once.
    if (ListBox_Barcodes->isHidden()) {
        // Enter on a typed barcode fills the item's name and price, as a pick does.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && Look_Up_Typed_Barcode()) return true;
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) {
            Move_Focus_On_Key(this, key, true);
            return true;
        }
        return false;
    }
    const int row = ListBox_Barcodes->currentRow();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row >= 0) {
            ListBox_BarcodesClick();
            return true;
        }
        // No line chosen in the list: a typed barcode fills the boxes as a
        // scanned one does (and as Tab on to the next box would leave it).
        ListBox_Barcodes->hide();
        if (!Look_Up_Typed_Barcode()) Move_Focus_On_Key(this, key, true);
        return true;
    case Qt::Key_Up:
        // Up stops at the first line and Down at the last. With nothing chosen the row is -1, so
        // the first Down chooses row 0 and Up does nothing.
        if (row > 0) ListBox_Barcodes->setCurrentRow(row - 1);
        return true;
    case Qt::Key_Down:
        if (row < ListBox_Barcodes->count() - 1) ListBox_Barcodes->setCurrentRow(row + 1);
        return true;
    default:
        return false;
    }
}

bool Tform_barcodes::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_Tiao_Ma) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Repeats of a held key are skipped, or each would reset the start and make a long
            // hold look short. The time is noted before barcodeKey and before the box changes its
            // text.
            if (!k->isAutoRepeat()) Key_Down_Tick = keyTime(*k);
            if (barcodeKey(k)) return true;
        } else if (event->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (!k->isAutoRepeat()) {
                Key_Up_Tick = keyTime(*k);
                // A press at 1000 and a release at 1040 give a hold of 40, which is used at the
                // next change of text.
                Key_Hold_Ms = Key_Up_Tick - Key_Down_Tick;
            }
        }
    } else if (watched == Edit_Pin_Ming || watched == Edit_Ling_Shou_Jia) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) {
                Move_Focus_On_Key(this, key, true);
                return true;
            }
        }
    } else if (watched == Edit_Da_Yin_Shu_Liang) {
        if (event->type() == QEvent::FocusIn) ListBox_Barcodes->hide();
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            const int key = k->key();
            // Enter walks on to the first box again: the save stays a key or button the user chooses.
            if (key == Qt::Key_Up || key == Qt::Key_Return || key == Qt::Key_Enter) {
                Move_Focus_On_Key(this, key, true);
                return true;
            }
            // Digits and Backspace only.
            const QString t = k->text();
            // A printable character other than a digit is swallowed: "7" passes, "a" does not.
            // Backspace and Ctrl combinations carry control characters or no text and pass, so
            // pasted text can still hold letters; BitBtn_SaveClick checks the number again.
            if (!t.isEmpty() && t.at(0).isPrint() && !(t.size() == 1 && t.at(0).isDigit())) return true;
        }
    } else if (watched == DBGrid_TIAO_MA && event->type() == QEvent::KeyPress) {
        // In edit mode Delete stays with the grid, where it belongs to the cell being edited.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && !MenuItem_Edit_Mode->isChecked()) {
            SpeedButton_DeleteClick();
            return true;
        }
    }
    return TModuleForm::eventFilter(watched, event);
}

bool Tform_barcodes::FormKeyDown(QKeyEvent* e)
{
    const bool addPage = PageControl1->currentWidget() == TabSheet_Add;
    // End saves from any box; the other editing keys stay with a box that holds text.
    if (Text_Box_Keeps_Key(e)) return TModuleForm::FormKeyDown(e);
    QPushButton* b = nullptr;
    // The keypad flag is masked out, so End on the keypad works like the main key, while Ctrl+End
    // or Shift+Insert is not taken as a command.
    if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_End: if (addPage) b = BitBtn_Save; break;
        case Qt::Key_Insert: if (addPage) b = BitBtn_Save_New; break;
        // Escape steps back: from the entry page to the list, from the list out of the window.
        case Qt::Key_Escape: b = addPage ? BitBtn_Close1 : BitBtn_Close; break;
        default: break;
        }
    }
    // A button that is hidden or disabled is not clicked; its key goes on to the base class.
    if (b && b->isVisible() && b->isEnabled()) {
        b->click();
        return true;
    }
    return TModuleForm::FormKeyDown(e);
}
