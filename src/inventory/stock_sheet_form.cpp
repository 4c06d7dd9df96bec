// The entry and list pages shared by the count sheet and transfer windows.
#include "inventory/stock_sheet_form.h"
#include "widgets/window_fill.h"

#include "item_entry/entry_hit_list.h"
#include "inventory/stock_rules.h"
#include "item_entry/hit_list_choice.h"
#include "sale_model/sale_rules.h"
#include "window_base/document_entry.h"
#include "widgets/database_wait.h"
#include "widgets/text_limits.h"
#include "core/document.h"
#include "core/document_send.h"
#include "widgets/widget_factory.h"
#include "widgets/work_progress.h"

#include "core/csv.h"
#include "widgets/date_presets.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "widgets/lookups.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "platform/report/report_dataset_source.h"
#include "platform/report/report_engine.h"
#include "widgets/date_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

// The memory table holds numbers as floats. Each value is turned into Currency before it is added
// or compared, so sums over many lines are made in Currency and not in doubles.
Currency Line_Money(const TDataSet* lines, const char* field)
{
    return Currency::fromDouble(lines->FieldByName(QString::fromLatin1(field))->AsFloat());
}

// Copies the current line of m into l and leaves the cursor where it is, so a caller walking the
// lines must place the cursor before each call.
void Read_Line_Item(const TDataSet* m, Stock_Line_Item& l)
{
    auto s = [m](const char* f) { return m->FieldByName(QString::fromLatin1(f))->AsString(); };
    bool ok = false;
    const int id = s("ID1").trimmed().toInt(&ok);
    // ID1 is a text field in the lines. A text that is no whole number, an empty one included,
    // becomes a null value here and not 0, which would read as an item id.
    l.id1 = ok ? QVariant(id) : QVariant();
    l.tiaoMa = s("TIAO_MA");
    l.pinMing = s("PIN_MING");
    l.danWei = s("DAN_WEI");
    l.guiGe = s("GUI_GE");
    l.leiBie = s("LEI_BIE");
    l.huoHao = s("HUO_HAO");
    l.pinPai = s("PIN_PAI");
    l.yanSe = s("YAN_SE");
    l.chiMa = s("CHI_MA");
    l.caiZhi = s("CAI_ZHI");
    l.chanDi = s("CHAN_DI");
    l.beiZhu = s("BEI_ZHU");
    l.shiJian = m->FieldByName(QStringLiteral("SHI_JIAN"))->AsDateTime();
}

// Joins the parts in the order given, each as its caption followed by its value from the current
// row. A Row part shows the row's position, so on the third row the caption is followed by 3;
// quantities use the shop's quantity format, texts go in as they stand.
QString Row_Status_Text(const TDataSet* ds, const QList<Status_Part>& parts)
{
    QString text;
    for (const Status_Part& p : parts) {
        text += p.caption;
        switch (p.kind) {
        case Status_Part::Row: text += QString::number(ds->RecNo()); break;
        case Status_Part::Quantity:
            text += Format_Money(Settings().Quantity_Format, ds->FieldByName(QString::fromLatin1(p.field))->AsCurrency());
            break;
        case Status_Part::Text: text += ds->FieldByName(QString::fromLatin1(p.field))->AsString(); break;
        }
    }
    return text;
}

// The lines must be in edit or insert state, as Edit_Item_Line leaves them. The item's ID goes to
// ID1 because the lines have an ID field of their own; the listed fields must bear the same name
// on both sides.
void Copy_Item_Texts(TDataSet* lines, const TDataSet* row, std::initializer_list<const char*> fields)
{
    lines->FieldByName(QStringLiteral("ID1"))->SetAsString(row->FieldByName(QStringLiteral("ID"))->AsString());
    for (const char* f : fields) {
        const QString name = QString::fromLatin1(f);
        lines->FieldByName(name)->SetAsString(row->FieldByName(name)->AsString());
    }
}

// The two command buttons and the close button come first because the frame is built around them;
// the frame in turn supplies PageControl1 and StatusBar1, which both page builders use. The lines
// get their fields later from Define_Lines, and the list page its filters and boxes from
// Build_List_Filters.
TStock_Sheet_Form::TStock_Sheet_Form(const QString& componentName, const Stock_Sheet_Texts& texts, QWidget* parent)
    : TModuleForm(componentName, parent), m_texts(texts)
{
    ZQuery1 = Make<TZQuery>(this, "ZQuery1");
    BitBtn_Purchase_Order = Make<QPushButton>(this, "BitBtn_Purchase_Order", texts.entryButton);
    BitBtn_List = Make<QPushButton>(this, "BitBtn_List", texts.listButton);
    BitBtn_Close = Make<QPushButton>(this, "BitBtn_Close", QStringLiteral("关闭(Esc)"));
    const Document_Frame frame = Build_Document_Frame(this, {BitBtn_Purchase_Order, BitBtn_List}, BitBtn_Close);
    PageControl1 = frame.pages;
    StatusBar1 = frame.status;
    buildEntryPage();
    buildListPage();
    // The controls are looked up by object name, so this has to follow the building of both pages.
    Set_Hints({
        {"BitBtn_Read_Barcode", QStringLiteral("点此按钮查找加载商品。 快捷键：Enter。")},
        {"BitBtn_Locate_Barcode", QStringLiteral("点此按钮查找定位商品。 快捷键：Alt+L。")},
        {"BitBtn_Select_Items", QStringLiteral("点此按钮选择商品。 快捷键：Alt+X。")},
        {"BitBtn_Delete_Order_Detial", QStringLiteral("点击此按钮删除记录。")},
        {"BitBtn_Close", QStringLiteral("点此按钮关闭本窗口。 快捷键：ESC。")},
    });
    connect(BitBtn_Purchase_Order, &QPushButton::clicked, this, [this] { BitBtn_Purchase_OrderClick(); });
    connect(BitBtn_List, &QPushButton::clicked, this, [this] { BitBtn_ListClick(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { Close_Form(); });
}

// Builds the scan row, the header, the lines grid with its menu, and the bottom row. The grid
// stays without fields until Define_Lines. Members set near the end, such as BitBtn_Save, are
// tested or used by handlers connected earlier, so the order of the steps matters.
void TStock_Sheet_Form::buildEntryPage()
{
    // Made without a parent: addTab hands the page over to the tab widget, which owns it from then
    // on.
    TabSheet_Add = Make<QWidget>(nullptr, "TabSheet_Add");
    PageControl1->addTab(TabSheet_Add, QStringLiteral("录入"));
    auto* v = new QVBoxLayout(TabSheet_Add);
    auto* scan = new QHBoxLayout;
    scan->addWidget(new QLabel(QStringLiteral("输入条码或品名(F1)："), TabSheet_Add));
    Edit_Enter = Make<QLineEdit>(TabSheet_Add, "Edit_Enter", Value_Kind::Code);
    QFont f = Edit_Enter->font();
    f.setPointSize(12);
    Edit_Enter->setFont(f);
    BitBtn_Read_Barcode = Make<QPushButton>(TabSheet_Add, "BitBtn_Read_Barcode", QStringLiteral("读取条码(Enter)"));
    BitBtn_Locate_Barcode = Make<QPushButton>(TabSheet_Add, "BitBtn_Locate_Barcode", QStringLiteral("定位商品(&L)"));
    BitBtn_Select_Items = Make<QPushButton>(TabSheet_Add, "BitBtn_Select_Items", QStringLiteral("选择商品(&X) >>"));
    BitBtn_Export_Data = Make<QPushButton>(TabSheet_Add, "BitBtn_Export_Data", QStringLiteral("导出数据(&E)"));
    BitBtn_Import_Data = Make<QPushButton>(TabSheet_Add, "BitBtn_Import_Data", QStringLiteral("导入数据(&I)"));
    BitBtn_Empty_Data = Make<QPushButton>(TabSheet_Add, "BitBtn_Empty_Data", QStringLiteral("清空数据(&C)"));
    scan->addWidget(Edit_Enter, 1);
    for (QPushButton* b : {BitBtn_Read_Barcode, BitBtn_Locate_Barcode, BitBtn_Select_Items, BitBtn_Export_Data,
                           BitBtn_Import_Data, BitBtn_Empty_Data})
        scan->addWidget(b);
    v->addLayout(scan);

    Header_Grid = new QGridLayout;
    Edit_Order_Id = Make_Summary_Box(TabSheet_Add, "Edit_Order_Id");
    Edit_Order_Id->clear();
    DateEdit1 = Make<Date_Box>(TabSheet_Add, "DateEdit1");
    DateEdit1->setDate(QDate::currentDate());
    ComboBox_Person = Make<QComboBox>(TabSheet_Add, "ComboBox_Person");
    ComboBox_Person->setEditable(true);
    Label_CANG_KU = Make<QLabel>(TabSheet_Add, "Label_CANG_KU", QStringLiteral("仓库(&W)："));
    ComboBox_CANG_KU = Make<QComboBox>(TabSheet_Add, "ComboBox_CANG_KU");
    Show_Warehouse_Names_Whole(ComboBox_CANG_KU);
    // Label and box start hidden. Refresh_Warehouse_Boxes fills the box later and lets the label
    // follow whether the box is hidden.
    Label_CANG_KU->hide();
    ComboBox_CANG_KU->hide();
    Header_Grid->addWidget(new QLabel(m_texts.orderIdLabel, TabSheet_Add), 0, 0);
    Header_Grid->addWidget(Edit_Order_Id, 0, 1);
    Header_Grid->addWidget(new QLabel(m_texts.dateLabel, TabSheet_Add), 0, 2);
    Header_Grid->addWidget(DateEdit1, 0, 3);
    Header_Grid->addWidget(new QLabel(QStringLiteral("操作员(A)："), TabSheet_Add), 0, 4);
    Header_Grid->addWidget(ComboBox_Person, 0, 5);
    Header_Grid->addWidget(Label_CANG_KU, 1, 0);
    Header_Grid->addWidget(ComboBox_CANG_KU, 1, 1);
    v->addLayout(Header_Grid);

    Lines = new TMemDataset(this);
    Lines_Source = new TDataSource(this);
    Lines_Grid = new TDBGrid(TabSheet_Add);
    Lines_Grid->SetRowSelect(true);
    Show_Row_Numbers(Lines_Grid);
    v->addWidget(Lines_Grid, 1);
    // Any posted or deleted line sums the totals again, so single edits need no call of their own.
    // Commands that change many lines open a Batch_Of_Rows and call Update_Totals themselves once
    // the work is done.
    Lines->AfterPost = [this](TDataSet&) { Update_Totals(); };
    Lines->AfterDelete = [this](TDataSet&) { Update_Totals(); };
    // Runs whenever the current line or its data changes: the first panel shows the number of
    // lines, the second the text the window gives for the current line. With no lines left the bar
    // returns to its default texts.
    Lines_Source->OnDataChange = [this](TDataSource&) {
        if (!BitBtn_Save) return;   // still being built
        if (Lines->IsEmpty()) {
            StatusBar1->Show_Default_Texts();
            return;
        }
        StatusBar1->SetPanelText(0, QStringLiteral("共 %1 项").arg(Lines->RecordCount()));
        StatusBar1->SetPanelText(1, Line_Status_Text());
    };

    Lines_Menu = new QMenu(this);
    // Returns the action so that the commands used or altered elsewhere can be kept in members.
    // The Delete key, for one, triggers MenuItem_Delete and so takes the same path as the menu.
    auto entry = [this](const char* name, const QString& text, std::function<void()> fn) {
        QAction* a = Lines_Menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    MenuItem_Add = entry("MenuItem_Add", QStringLiteral("数量 +"), [this] { Quantity_Step(1); });
    MenuItem_Sub = entry("MenuItem_Sub", QStringLiteral("数量 -"), [this] { Quantity_Step(-1); });
    MenuItem_Modify = entry("MenuItem_Modify", QStringLiteral("修改数量 *"), [this] { Modify_Quantity(); });
    MenuItem_Accumulate = entry("MenuItem_Accumulate", QStringLiteral("累加数量  /"), [this] { Accumulate_Quantity(); });
    entry("MenuItem_Copy", QStringLiteral("复制条码　"), [this] { Copy_Barcode_Column(*Lines); });
    Lines_Menu->addSeparator();
    MenuItem_Export = entry("MenuItem_Export", QStringLiteral("导出数据"), [this] { Export_Lines(); });
    MenuItem_Import = entry("MenuItem_Import", QStringLiteral("导入数据"), [this] { Import_Lines(); });
    Lines_Menu->addSeparator();
    MenuItem_Empty = entry("MenuItem_Empty", QStringLiteral("清空数据"), [this] { Empty_Lines(); });
    Lines_Menu->addSeparator();
    MenuItem_Delete = entry("MenuItem_Delete", QStringLiteral("删除选择"), [this] {
        if (Lines->Active() && !Lines->IsEmpty()) Confirm_Delete(Lines);
    });
    Lines_Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Lines_Grid, &QWidget::customContextMenuRequested, this, [this] { Lines_Menu->popup(QCursor::pos()); });
    connect(Lines_Grid, &QAbstractItemView::doubleClicked, this, [this] { Modify_Quantity(); });

    Totals_Row = new QHBoxLayout;
    v->addLayout(Totals_Row);
    Bottom_Row = new QHBoxLayout;
    CheckBox_Auto_Quantity = Make<QCheckBox>(TabSheet_Add, "CheckBox_Auto_Quantity", QStringLiteral("自动累加盘点数量"));
    Bottom_Row->addWidget(CheckBox_Auto_Quantity);
    Bottom_Row->addStretch();
    // BitBtn_Save, BitBtn_Save_Print and BitBtn_Cancel are set by this call. The sheet is saved
    // only when the text boxes of the page pass the check against their bound columns; a failed
    // check leaves the lines as they are.
    Add_Document_Save_Buttons(TabSheet_Add, Bottom_Row, BitBtn_Save, BitBtn_Save_Print, BitBtn_Cancel,
                              [this](bool print) {
                                  if (Check_Text_Columns(Shared_Connection(), TabSheet_Add)) Save_Sheet(print);
                              }, [this] { BitBtn_CancelClick(); });
    v->addLayout(Bottom_Row);

    ListBox_Barcodes = Make<QListWidget>(this, "ListBox_Barcodes");
    ListBox_Barcodes->hide();
    m_hitList = new Entry_Hit_List(this, Edit_Enter, ListBox_Barcodes, ComboBox_CANG_KU, Entry_Hit_List::Amount::Stock,
                                   false);

    connect(BitBtn_Read_Barcode, &QPushButton::clicked, this, [this] { BitBtn_Read_BarcodeClick(); });
    connect(BitBtn_Locate_Barcode, &QPushButton::clicked, this, [this] { BitBtn_Locate_BarcodeClick(); });
    connect(BitBtn_Select_Items, &QPushButton::clicked, this, [this] { Open_Picker(QString(), true); });
    connect(BitBtn_Export_Data, &QPushButton::clicked, this, [this] { Export_Lines(); });
    connect(BitBtn_Import_Data, &QPushButton::clicked, this, [this] { Import_Lines(); });
    connect(BitBtn_Empty_Data, &QPushButton::clicked, this, [this] { Empty_Lines(); });
    // The operator box is stored with every line.
    Bind_Text_Column(ComboBox_Person, m_texts.table, QStringLiteral("CAO_ZUO_YUAN"), QStringLiteral("操作员"));
    // Keeps three things right at each change of the text: the key times of the entry box, command
    // characters that must not stay in it, and the hit list below it.
    connect(Edit_Enter, &QLineEdit::textChanged, this, [this] {
        if (Edit_Enter->text().trimmed().isEmpty()) {
            // An emptied box starts the next entry with a hold time of 30 ms, so the time measured
            // for the last key of the entry before does not decide about the first character of
            // the new one.
            Key_Down_Tick = 0;
            Key_Up_Tick = 30;
            Key_Hold_Ms = 30;
        }
        // commandCharacter runs commands such as "*" but lets the character go on into the box;
        // here it is taken out again. clear() sends textChanged once more, so this handler runs
        // nested with an empty text before the outer call goes on.
        if (Is_Lone_Command_Character(Edit_Enter->text().trimmed())) Edit_Enter->clear();
        if (!Settings().Smart_Suggest) return;
        // Judges by the hold time of the last key released. When it does not pass, a lookup under
        // way is stopped and the list hidden, so that no hits for a former text stay on screen.
        if (!Key_Hold_Passes(int(Key_Hold_Ms))) {
            m_hitList->Stop();
            ListBox_Barcodes->hide();
            return;
        }
        m_hitList->Refresh();
    });
    connect(ListBox_Barcodes, &QListWidget::itemClicked, this, [this] { ListBox_BarcodesClick(); });
    Edit_Enter->installEventFilter(this);
    Use_Focus_Colors({Edit_Enter});
    // Enter in the header boxes walks on to the next box (the barcode box reads its entry).
    Install_Enter_Moves(TabSheet_Add, {DateEdit1, ComboBox_Person, ComboBox_CANG_KU, CheckBox_Auto_Quantity});
}

// Makes the controls and queries of the list page, but places only some of them. The search
// button, the sheets' command buttons and the summary boxes go into the layout in
// Build_List_Filters, which a window has to call before the page is complete.
void TStock_Sheet_Form::buildListPage()
{
    TabSheet_List = Make<QWidget>(nullptr, "TabSheet_List");
    PageControl1->addTab(TabSheet_List, QStringLiteral("列表"));
    auto* v = new QVBoxLayout(TabSheet_List);
    m_listLayout = v;
    auto* filters = new QHBoxLayout;
    List_Filters = filters;
    const Document_Date_Strip dates = Add_Document_Date_Strip(TabSheet_List, filters);
    ComboBox_Select_Date = dates.preset;
    DateEdit_Min = dates.from;
    DateEdit_Max = dates.to;
    ComboBox_Select_Person = Make<QComboBox>(TabSheet_List, "ComboBox_Select_Person");
    ComboBox_Select_Person->setEditable(true);
    BitBtn_Search = Make<QPushButton>(TabSheet_List, "BitBtn_Search", QStringLiteral("查询"));
    BitBtn_Find_Order = Make<QPushButton>(TabSheet_List, "BitBtn_Find_Order", QStringLiteral("查找"));
    BitBtn_Delete_Order_Group = Make<QPushButton>(TabSheet_List, "BitBtn_Delete_Order_Group", QStringLiteral("删除"));
    BitBtn_Print_Order_Group = Make<QPushButton>(TabSheet_List, "BitBtn_Print_Order_Group", QStringLiteral("打印"));
    BitBtn_Export_Order_Group = Make<QPushButton>(TabSheet_List, "BitBtn_Export_Order_Group", QStringLiteral("导出"));
    filters->addWidget(new QLabel(QStringLiteral("操作员："), TabSheet_List));
    filters->addWidget(ComboBox_Select_Person);
    v->addLayout(filters);

    // The two queries read the sheets and the lines of one sheet; the two Background_Read objects
    // read their totals apart from them. A new search can thus cancel a totals read without
    // touching the other list.
    ZQuery_Group = Make<Background_Query>(this, "ZQuery_Group");
    m_groupTotalsRead = new Background_Read(this);
    m_detailTotalsRead = new Background_Read(this);
    ZQuery_Group->SetReadOnly(true);
    Datasource_Group = new TDataSource(this);
    Datasource_Group->SetDataSet(ZQuery_Group);
    DBGrid_Group = Make<TDBGrid>(TabSheet_List, "DBGrid_Group");
    DBGrid_Group->SetDataSource(Datasource_Group);
    DBGrid_Group->SetRowSelect(true);
    // Still empty here, as is the row below the lines grid; Build_List_Filters fills both with the
    // summary boxes of the window.
    m_groupBoxRow = new QHBoxLayout;
    v->addLayout(m_groupBoxRow);
    v->addWidget(DBGrid_Group, 1);

    auto* lineButtons = new QHBoxLayout;
    Detail_Buttons = lineButtons;
    lineButtons->addWidget(new QLabel(QStringLiteral(" ") + m_texts.detailTitle + QStringLiteral("："), TabSheet_List));
    lineButtons->addStretch();
    BitBtn_Delete_Order_Detial = Make<QPushButton>(TabSheet_List, "BitBtn_Delete_Order_Detial", QStringLiteral("删除"));
    BitBtn_Print_Order_Detial = Make<QPushButton>(TabSheet_List, "BitBtn_Print_Order_Detial", QStringLiteral("打印"));
    BitBtn_Export_Order_Detial = Make<QPushButton>(TabSheet_List, "BitBtn_Export_Order_Detial", QStringLiteral("导出"));
    for (QPushButton* b : {BitBtn_Delete_Order_Detial, BitBtn_Print_Order_Detial, BitBtn_Export_Order_Detial})
        lineButtons->addWidget(b);
    v->addLayout(lineButtons);
    ZQuery_Detail = Make<Background_Query>(this, "ZQuery_Detail");
    Datasource_Detail = new TDataSource(this);
    Datasource_Detail->SetDataSet(ZQuery_Detail);
    DBGrid_Detail = Make<TDBGrid>(TabSheet_List, "DBGrid_Detail");
    DBGrid_Detail->SetDataSource(Datasource_Detail);
    DBGrid_Detail->SetRowSelect(true);
    Show_Row_Numbers(DBGrid_Detail);
    v->addWidget(DBGrid_Detail, 1);
    m_detailBoxRow = new QHBoxLayout;
    v->addLayout(m_detailBoxRow);

    // The grids' menus, each while its grid has rows.
    PopupMenu_Group = Make<QMenu>(this, "PopupMenu_DBGrid_Group");
    PopupMenu_Detail = Make<QMenu>(this, "PopupMenu_DBGrid_Detail");
    // The menu entries click the page's buttons instead of calling the handlers, so a disabled
    // button disables its menu command too: click() does nothing on it.
    auto entry = [this](QMenu* menu, const char* name, const QString& text, std::function<void()> fn) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, fn);
    };
    entry(PopupMenu_Group, "MenuItem_Group_Find", QStringLiteral("查找"), [this] { BitBtn_Find_Order->click(); });
    entry(PopupMenu_Group, "MenuItem_Group_Export", QStringLiteral("导出"), [this] { BitBtn_Export_Order_Group->click(); });
    entry(PopupMenu_Group, "MenuItem_Group_Print", QStringLiteral("打印"), [this] { BitBtn_Print_Order_Group->click(); });
    entry(PopupMenu_Group, "MenuItem_Group_Delete", QStringLiteral("删除"), [this] { BitBtn_Delete_Order_Group->click(); });
    PopupMenu_Group->addSeparator();
    entry(PopupMenu_Group, "MenuItem_Group_First", QStringLiteral("最前"), [this] { Go_First(ZQuery_Group); });
    entry(PopupMenu_Group, "MenuItem_Group_Last", QStringLiteral("最后"), [this] { Go_Last(ZQuery_Group); });
    entry(PopupMenu_Detail, "MenuItem_Detail_Export", QStringLiteral("导出"), [this] { BitBtn_Export_Order_Detial->click(); });
    entry(PopupMenu_Detail, "MenuItem_Detail_Print", QStringLiteral("打印"), [this] { BitBtn_Print_Order_Detial->click(); });
    entry(PopupMenu_Detail, "MenuItem_Detail_Delete", QStringLiteral("删除"), [this] { BitBtn_Delete_Order_Detial->click(); });
    entry(PopupMenu_Detail, "MenuItem_Detail_Copy", QStringLiteral("复制"), [this] { Copy_Barcode_Column(*ZQuery_Detail); });
    PopupMenu_Detail->addSeparator();
    entry(PopupMenu_Detail, "MenuItem_Detail_First", QStringLiteral("最前"), [this] { Go_First(ZQuery_Detail); });
    entry(PopupMenu_Detail, "MenuItem_Detail_Last", QStringLiteral("最后"), [this] { Go_Last(ZQuery_Detail); });
    // Both grids open their menu by the same rule, only over an active query with rows. The casts
    // give the two tuples one type, which the initializer list needs, and menu and query are
    // captured as copies because the loop variables are gone when the menu is asked for.
    for (auto [grid, menu, query] : {std::tuple{DBGrid_Group, PopupMenu_Group, static_cast<TZQuery*>(ZQuery_Group)},
                                     std::tuple{DBGrid_Detail, PopupMenu_Detail, static_cast<TZQuery*>(ZQuery_Detail)}}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [menu = menu, query = query] {
            if (query->Active() && !query->IsEmpty()) menu->popup(QCursor::pos());
        });
    }

    Use_Status_Line(StatusBar1);
    // This joins the two lists: moving the cursor among the sheets reads the lines of the sheet it
    // lands on. Moving it among the lines only changes the status bar.
    ZQuery_Group->AfterScroll = [this](TDataSet&) { groupRowChanged(); };
    ZQuery_Detail->AfterScroll = [this](TDataSet&) { detailRowChanged(); };
    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    connect(BitBtn_Find_Order, &QPushButton::clicked, this, [this] { BitBtn_Find_OrderClick(); });
    connect(BitBtn_Delete_Order_Group, &QPushButton::clicked, this, [this] { BitBtn_Delete_Order_GroupClick(); });
    connect(BitBtn_Print_Order_Group, &QPushButton::clicked, this, [this] { BitBtn_Print_Order_GroupClick(); });
    connect(BitBtn_Print_Order_Detial, &QPushButton::clicked, this, [this] { BitBtn_Print_Order_DetialClick(); });
    connect(BitBtn_Export_Order_Group, &QPushButton::clicked, this, [this] {
        // The query is paged, so while the user scrolls it may hold just the first sheets. The
        // running search is finished and the remaining pages are fetched first, otherwise the file
        // would end with the last page read.
        if (Finish_Background_Search(ZQuery_Group)) {
            ZQuery_Group->FetchAll();
            Export_Csv(*ZQuery_Group, 0, windowTitle());
        }
    });
    connect(BitBtn_Export_Order_Detial, &QPushButton::clicked, this, [this] {
        // Finish_Detail also waits for totals still being read and tells whether there is an open
        // list to export. FetchAll then brings in the pages not yet scrolled to.
        if (Finish_Detail()) {
            ZQuery_Detail->FetchAll();
            Export_Csv(*ZQuery_Detail, 0, windowTitle());
        }
    });
    connect(BitBtn_Delete_Order_Detial, &QPushButton::clicked, this, [this] {
        // Deleting a saved line changes no stock; the sheet's row keeps its
        // totals until the next search. While the lines are still being
        // read no line is chosen: nothing is deleted.
        if (!ZQuery_Detail->Active() || ZQuery_Detail->IsEmpty()) return;
        if (!Ask_Yes_No(QStringLiteral("删除记录 ？"), QStringLiteral("确认"), DialogDefault::No)) return;
        if (!deleteSaved(QStringLiteral("delete from %1 where ID=?").arg(m_texts.table),
                         {ZQuery_Detail->FieldByName(QStringLiteral("ID"))->AsInteger()}))
            return;
        const int at = ZQuery_Detail->RecNo();
        openDetail(Current_Sheet_Value(), [this, at] {
            if (!ZQuery_Detail->IsEmpty()) ZQuery_Detail->SetRecNo(qMin(at, ZQuery_Detail->RecordCount()));
        });
    });
}

// Completes the list page for a window, to be called once after construction. The lists given are
// kept in members: openGroup, showBoxes and the totals reads work from them later, and
// m_warehouses, the labels and the boxes are matched by index, so the three must stay the same
// length and order.
void TStock_Sheet_Form::Build_List_Filters(const QList<Stock_List_Warehouse>& warehouses,
                                           const QList<Stock_List_Box>& groupBoxes, const QList<Stock_List_Box>& detailBoxes)
{
    m_warehouses = warehouses;
    m_groupBoxes = groupBoxes;
    m_detailBoxes = detailBoxes;
    for (const Stock_List_Warehouse& w : warehouses) {
        auto* label = new QLabel(w.caption, TabSheet_List);
        auto* box = Make<QComboBox>(TabSheet_List, w.boxName);
        List_Filters->addWidget(label);
        List_Filters->addWidget(box);
        List_Warehouse_Labels << label;
        List_Warehouse_Boxes << box;
        // Only the first warehouse label gets this object name, since a second label with it could
        // not be told apart in a lookup by name.
        if (List_Warehouse_Boxes.size() == 1) label->setObjectName(QStringLiteral("Label_CANG_KU1"));
    }
    List_Filters->addWidget(BitBtn_Search);
    List_Filters->addStretch();
    // The sheets' commands on a strip of their own, as the lines' are: on one
    // row with the filters they squeezed the dates and boxes at 1024 pixels.
    auto* groupStrip = new QHBoxLayout;
    groupStrip->addWidget(new QLabel(QStringLiteral(" ") + m_texts.groupTitle + QStringLiteral("："), TabSheet_List));
    groupStrip->addStretch();
    for (QPushButton* b : {BitBtn_Find_Order, BitBtn_Delete_Order_Group, BitBtn_Print_Order_Group, BitBtn_Export_Order_Group})
        groupStrip->addWidget(b);
    // The position is looked up and not fixed, so the strip lands right below the filters even
    // when a window has put rows above them.
    m_listLayout->insertLayout(m_listLayout->indexOf(List_Filters) + 1, groupStrip);
    auto addBoxes = [this](QHBoxLayout* row, const QList<Stock_List_Box>& boxes) {
        for (const Stock_List_Box& b : boxes) {
            row->addWidget(new QLabel(b.caption, TabSheet_List));
            row->addWidget(Make_Summary_Box(TabSheet_List, b.name));
        }
        row->addStretch();
    };
    // Each box is made under the name in its Stock_List_Box, and showBoxes later finds it by that
    // name. A name used twice would leave one of the boxes without a value.
    addBoxes(m_groupBoxRow, groupBoxes);
    addBoxes(m_detailBoxRow, detailBoxes);
    Refresh_List_Warehouse_Boxes();
    refillPersonBox();
}

void TStock_Sheet_Form::Show_Warehouse_Names_Whole(QComboBox* box)
{
    // Ten Chinese characters and the drop-down arrow.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(10, QChar(0x4ED3))) + 40);
}

QList<GridColumnSetup> TStock_Sheet_Form::Line_Item_Columns()
{
    return QList<GridColumnSetup>{{QStringLiteral("ID"), QStringLiteral("序号"), 0, Qt::AlignCenter, {}},
                                  {QStringLiteral("ID1"), QStringLiteral("商品编号"), 0, {}, {}}}
         + Item_Text_Columns();
}

QList<GridColumnSetup> TStock_Sheet_Form::Detail_Item_Columns()
{
    return QList<GridColumnSetup>{{QStringLiteral("ID"), QStringLiteral("序号"), 0.05, Qt::AlignCenter, {}}}
         + Item_Text_Columns(0.10, 0.15, 0.10);
}

// Expects the lines to be defined and the list filters built, since the totals, the columns and
// the first search all work on them.
void TStock_Sheet_Form::Fill_Pages()
{
    Update_Totals();
    Setup_Line_Columns();
    // The search reads the warehouse filters: once they are filled (the
    // window's opening, widgets/window_fill.h).
    Read_And_Fill(this, {}, [this] { BitBtn_SearchClick(); });
    Show_Next_Sheet_Number();
}

// Works by object name, so a window can add hints for its own controls once they are made and
// named.
void TStock_Sheet_Form::Set_Hints(const QList<QPair<const char*, QString>>& hints)
{
    for (const auto& h : hints) Set_Hint(Control(QString::fromLatin1(h.first)), h.second);
}

// Fills the operator filter off the window's thread. The text in the box is read when the codes
// arrive, not when they are asked for, so what the user typed meanwhile survives the clear().
void TStock_Sheet_Form::refillPersonBox()
{
    Read_Value_And_Fill<QStringList>(this, [](Connection& c) { return Employee_Codes(c); }, [this](const QStringList& codes) {
        const QString keep = ComboBox_Select_Person->currentText();
        ComboBox_Select_Person->clear();
        ComboBox_Select_Person->addItem(QStringLiteral("所有员工"));
        ComboBox_Select_Person->addItems(codes);
        // An empty filter becomes "所有员工". Any other text is put back as edit text, because a typed
        // operator need not be among the codes read.
        if (keep.trimmed().isEmpty()) ComboBox_Select_Person->setCurrentIndex(0);
        else ComboBox_Select_Person->setEditText(keep);
    });
}

// --- pages -----------------------------------------------------------------------------

void TStock_Sheet_Form::showEntryPage()
{
    Show_Page(TabSheet_Add);
    Refresh_Warehouse_Boxes();
    // An empty box gets the signed-in employee at once, so the operator is there even before the
    // list of codes has been read.
    if (ComboBox_Person->currentText().trimmed().isEmpty()) ComboBox_Person->setEditText(Session().Employee_Code);
    Read_Value_And_Fill<QStringList>(this, [](Connection& c) { return Employee_Codes(c); }, [this](const QStringList& codes) {
        // Read again now because the user may have changed the operator while the codes were on
        // their way; clear() would otherwise lose it.
        const QString person = ComboBox_Person->currentText();
        ComboBox_Person->clear();
        ComboBox_Person->addItems(codes);
        ComboBox_Person->setEditText(person.trimmed().isEmpty() ? Session().Employee_Code : person);
    });
    // Date and sheet number are renewed at each opening of the page, while lines already entered
    // stay. A date chosen before leaving the page is therefore set back to today.
    DateEdit1->setDate(QDate::currentDate());
    Show_Next_Sheet_Number();
    Setup_Line_Columns();
    // Giving the focus to a hidden or disabled box is pointless, so the box is asked first.
    if (Edit_Enter->isVisible() && Edit_Enter->isEnabled()) Edit_Enter->setFocus();
}

void TStock_Sheet_Form::BitBtn_Purchase_OrderClick() { Open_Entry_Page(); }

void TStock_Sheet_Form::Open_Entry_Page()
{
    showEntryPage();
    Set_Module_Caption(this, m_texts.entryCaption);
}

// The label follows the box only after the names have been read. isHidden() is asked because
// isVisible() is also false while the page itself is not on screen.
void TStock_Sheet_Form::Refresh_Warehouse_Boxes()
{
    Warehouse_Combo_Later(this, ComboBox_CANG_KU, false, [this] { Label_CANG_KU->setVisible(!ComboBox_CANG_KU->isHidden()); });
    Refresh_List_Warehouse_Boxes();
}

void TStock_Sheet_Form::Refresh_List_Warehouse_Boxes()
{
    // The list's filters: "所有仓库" first; a filter kept shown stays usable
    // also when no warehouse is defined.
    for (int i = 0; i < List_Warehouse_Boxes.size(); ++i) {
        QComboBox* box = List_Warehouse_Boxes.at(i);
        // Each filter is filled by a read of its own. The callback takes the index and fetches the
        // box again on arrival, after checking that the index still fits the list.
        Read_Value_And_Fill<QStringList>(this, [](Connection& c) { return Warehouse_Box_Names(c); }, [this, i](const QStringList& names) {
            if (i >= List_Warehouse_Boxes.size()) return;
            QComboBox* box = List_Warehouse_Boxes.at(i);
            const QString keep = box->currentText();
            Fill_Warehouse_Combo(box, names, true);
            // Comes after the fill, which may have hidden the box, and before the label, which
            // copies the box's state.
            if (m_warehouses.at(i).alwaysShown) box->show();
            List_Warehouse_Labels.at(i)->setVisible(!box->isHidden());
            // The choice is kept by its text, as the positions may shift with the new names. A
            // warehouse that is gone gives -1 from findText and falls back to index 0, all
            // warehouses.
            const int at = box->findText(keep);
            box->setCurrentIndex(at >= 0 ? at : 0);
        });
        (void)box;
    }
}

// Shows the page with the sheets it already holds and refreshes only the filters and columns; no
// search is started here. Callers that need fresh sheets, such as Show_Saved_Sheet, call openGroup
// afterwards.
void TStock_Sheet_Form::BitBtn_ListClick()
{
    Show_Page(TabSheet_List);
    Set_Module_Caption(this, m_texts.listCaption);
    refillPersonBox();
    Refresh_List_Warehouse_Boxes();
    Setup_List_Columns();
}

QWidget* TStock_Sheet_Form::Focus_Target() const
{
    return PageControl1->currentWidget() == TabSheet_Add ? static_cast<QWidget*>(Edit_Enter) : TModuleForm::Focus_Target();
}

void TStock_Sheet_Form::Show_Next_Sheet_Number()
{
    // Peeked off the window's thread, shown when read.
    const QString generator = m_texts.generator;
    // The number shown is one above the generator's current value: 41 shows as 42. It is a
    // forecast for display, since reading the current value reserves nothing and another till may
    // take the number first.
    Read_Value_And_Fill<int>(this, [generator](Connection& c) { return Current_Generator_Id(c, generator); },
                             [this](int id) { Edit_Order_Id->setText(QString::number(id + 1)); });
}

// --- reading an entry ------------------------------------------------------------------

void TStock_Sheet_Form::BitBtn_Read_BarcodeClick()
{
    // A hit list left open would cover the lines or a message while the entry is read.
    ListBox_Barcodes->hide();
    auto done = [this] {
        Edit_Enter->clear();
        Edit_Enter->setFocus();
    };
    // The window may refuse the scan, for instance until its header is filled in. The entry then
    // stays in the box, since done() is not run.
    if (!Before_Read(true)) return;
    const QString s = Edit_Enter->text().trimmed();
    if (s.isEmpty()) {
        Show_Message(QStringLiteral("请输入商品条码。"));
        done();
        return;
    }
    const std::optional<Entry_Lookup> how = Look_Up_Entry(this, ZQuery1, s, Entry_Warehouse_Filter(ComboBox_CANG_KU));
    if (!how) return;   // given up: the entry stays for another try
    const int n = ZQuery1->RecordCount();
    // An entry found by item id is added only when it is exactly one row. Any other number of rows
    // ends here with the box cleared, without the picker or a message.
    if (*how == Entry_Lookup::By_Id) {
        if (n == 1) Add_Found_Row(ZQuery1);
        done();
        return;
    }
    if (n == 1) {
        Add_Found_Row(ZQuery1);
        done();
    } else if (n > 1) {
        // Several items match, so the user chooses in the picker, which starts with the same text.
        // Before_Read has already agreed above, hence false. The box is not cleared here; the
        // picker call carries a pointer to it.
        Open_Picker(s, false);
    } else {
        // The sound comes before the message so that someone scanning without looking at the
        // screen notices the miss.
        Beep(500, 100);
        Show_Message(QStringLiteral("找不到此商品。"));
        done();
    }
}

// Gives the lines their names and fields, once per window and before any line command. The order
// of the fields counts: export and import skip field 0, so ID has to stay first, and a file
// written before a change of the order no longer matches the header check of Import_Lines.
void TStock_Sheet_Form::Define_Lines(const char* datasetName, const char* gridName, const char* menuName,
                                    std::initializer_list<const char*> numbers, std::initializer_list<const char*> texts)
{
    Lines->setObjectName(QString::fromLatin1(datasetName));
    Lines_Grid->setObjectName(QString::fromLatin1(gridName));
    Lines_Menu->setObjectName(QString::fromLatin1(menuName));
    auto& d = Lines->FieldDefs;
    d.Add(QStringLiteral("ID"), ftString, 20);
    d.Add(QStringLiteral("ID1"), ftString, 20);
    for (const char* n : {"TIAO_MA", "PIN_MING", "DAN_WEI", "GUI_GE", "LEI_BIE"}) d.Add(QString::fromLatin1(n), ftString, 250);
    for (const char* n : numbers) d.Add(QString::fromLatin1(n), ftFloat);
    for (const char* n : texts) d.Add(QString::fromLatin1(n), ftString, 250);
    d.Add(QStringLiteral("SHI_JIAN"), ftDateTime);
    // The table is created and opened before the source and the grid are attached, so that they
    // find a complete set of fields.
    Lines->CreateTable();
    Lines->Open();
    Lines_Source->SetDataSet(Lines);
    Lines_Grid->SetDataSource(Lines_Source);
}

void TStock_Sheet_Form::ListBox_BarcodesClick()
{
    // An empty entry means no hit was chosen, and the box is left alone. Otherwise the hit takes
    // the way of a typed entry: its text goes into the box and the normal read follows, with all
    // its checks.
    const QString entry = Chosen_Hit_Entry(ListBox_Barcodes);
    if (entry.isEmpty()) return;
    Edit_Enter->setText(entry);
    BitBtn_Read_BarcodeClick();
}

// checked asks Before_Read before the picker opens. The button passes true; the read of an entry
// passes false because it has asked already, and the space key and the double click open the
// picker without asking.
void TStock_Sheet_Form::Open_Picker(const QString& search, bool checked)
{
    if (checked && !Before_Read(false)) return;
    // The call lives on the stack and hands out plain pointers to the lines and the box. That
    // holds because the picker is modal: the function returns only after it is closed.
    // Fill_Picker_Call comes last so the window can add to or replace these defaults.
    Inventory_Picker_Call call;
    call.searchText = search;
    call.warehouse = ComboBox_CANG_KU->currentText();
    call.lines = Lines;
    call.entry = Edit_Enter;
    Fill_Picker_Call(call);
    Open_Inventory_Item_Picker(call);
}

// Finds the line that a scan of itemId is to be added to, as an index from 0; a negative result
// makes Edit_Item_Line append a new line. The choice itself is made by Accumulate_Line from the
// ids in line order, the current line and the shop's merge setting.
int TStock_Sheet_Form::Accumulate_Target(const QString& itemId) const
{
    QList<QString> ids;
    int current = -1;
    if (!Lines->IsEmpty()) {
        For_Each_Line([&] { ids << Lines->FieldByName(QStringLiteral("ID1"))->AsString(); });
        // RecNo counts from 1 and the list of ids from 0: the third line is index 2. For_Each_Line
        // has put the cursor back, so this is still the user's line.
        current = Lines->RecNo() - 1;
    }
    return Accumulate_Line(ids, current, itemId, Settings().Merge_Same_Item);
}

// --- line commands ---------------------------------------------------------------------

void TStock_Sheet_Form::changeQuantity(const std::function<Currency(Currency)>& change)
{
    if (!Lines->Active() || Lines->IsEmpty()) return;
    TField* q = Lines->FieldByName(m_texts.quantityField);
    // The new quantity is worked out before the line goes into edit state. Difference and amount
    // are then recomputed within the same edit, so the line is posted with all its values in step.
    const Currency now = change(Currency::fromDouble(q->AsFloat()));
    Edit_Guard guard(Lines);
    Lines->Edit();
    q->SetAsFloat(now.toDouble());
    Recompute_Line(false);
    // A refused post is cancelled, which puts the old values back and takes the dataset out of
    // edit state for the next command.
    if (!Lines->Post()) Lines->Cancel();
}

void TStock_Sheet_Form::Quantity_Step(int delta)
{
    if (!Lines->Active() || Lines->IsEmpty()) return;
    changeQuantity([delta](Currency c) { return c + Currency::fromInt(delta); });
    // The field is read again after the change, so the warning goes by what the line now holds. A
    // quantity of 1 stepped by -1 gives 0 and the message; the line itself stays in the sheet.
    if (Currency::fromDouble(Lines->FieldByName(m_texts.quantityField)->AsFloat()).isZero()) Show_Message(m_texts.zeroWarning);
}

void TStock_Sheet_Form::Modify_Quantity()
{
    if (!Lines->Active() || Lines->IsEmpty()) return;
    // The current quantity is offered as the answer, or 1 when the field is empty. The text typed
    // replaces the quantity, and one that is no number counts as 1 by Typed_Count.
    QString answer = Lines->FieldByName(m_texts.quantityField)->AsString();
    if (answer.trimmed().isEmpty()) answer = QStringLiteral("1");
    if (!Input_Box(QStringLiteral("修改数量"), m_texts.modifyPrompt, answer, InputKind::Quantity)) return;
    changeQuantity([&answer](Currency) { return Typed_Count(answer); });
}

void TStock_Sheet_Form::Accumulate_Quantity()
{
    if (!Lines->Active() || Lines->IsEmpty()) return;
    // With 0 offered, confirming the box unchanged adds nothing. A line of 5 answered with 3
    // becomes 8; an answer that is no number adds 1.
    QString answer = QStringLiteral("0");
    if (!Input_Box(QStringLiteral("累加数量"), m_texts.accumulatePrompt, answer, InputKind::Quantity)) return;
    changeQuantity([&answer](Currency c) { return c + Typed_Count(answer); });
}

void TStock_Sheet_Form::Clear_All_Lines()
{
    if (!Lines->Active()) return;
    {
        // The inner block ends the batch before Update_Totals runs, so the totals are summed once
        // over the emptied lines and not after each delete.
        Batch_Of_Rows batch(Lines);
        // With the controls off, the grid does not redraw for every row. The loop needs no Next(),
        // since after a delete the cursor stands on a remaining row until none is left.
        Lines->DisableControls();
        Lines->First();
        while (!Lines->IsEmpty()) Lines->Delete();
        Lines->EnableControls();
    }
    Update_Totals();
}

void TStock_Sheet_Form::Empty_Lines()
{
    if (!Lines->Active() || Lines->IsEmpty()) return;
    // No is the default answer, so an Enter pressed by habit, or sent by a scanner, does not throw
    // the lines away.
    if (Ask(m_texts.emptyQuestion, QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No,
            DialogIcon::Question) == DialogAnswer::Yes)
        Clear_All_Lines();
}

void TStock_Sheet_Form::Export_Lines()
{
    if (!Lines->Active() || Lines->IsEmpty()) return;
    FileRequest r;
    r.kind = FileChoice::Save;
    r.filter = QStringLiteral("OpenOffice数据表格文件(*.csv)");
    r.defaultSuffix = QStringLiteral("csv");
    r.confirmOverwrite = true;
    const QString file = Choose_File(r);
    if (file.isEmpty()) return;
    // Every field from ID1 on, hidden ones too: the file comes back by import.
    if (!Write_Csv_File(*Lines, file, 1, false, CsvNumbers::Full)) return;
    // Reached only after the file has been written. A cancelled file choice or a failed write
    // returns earlier, so the lines are not offered for clearing before they are on disk.
    if (!Lines->IsEmpty()
        && Ask(QStringLiteral("要清空当前数据吗 ？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No,
               DialogIcon::Question)
               == DialogAnswer::Yes)
        Clear_All_Lines();
}

void TStock_Sheet_Form::Import_Lines()
{
    if (!Lines->Active()) return;
    // The lines go only once a file of the right layout is chosen.
    const bool replace = !Lines->IsEmpty()
        && Ask(QStringLiteral("要清空当前数据吗 ？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No,
               DialogIcon::Question)
               == DialogAnswer::Yes;
    FileRequest r;
    r.kind = FileChoice::Open;
    r.filter = QStringLiteral("OpenOffice数据表格文件(*.csv)");
    const QString file = Choose_File(r);
    if (file.isEmpty()) return;
    // A file of another layout is refused whole: its first line must name
    // the fields that the export writes.
    {
        const QList<CsvRecord> records = Csv_File_Records(file);
        QStringList expected;
        // The export heads its columns with the display labels, so the labels are compared and not
        // the field names. Counting starts at 1 because ID is not exported. Changing a column's
        // label therefore makes files exported earlier unreadable here.
        for (int i = 1; i < Lines->FieldCount(); ++i) expected << Lines->Fields(i)->DisplayLabel();
        QStringList header;
        if (!records.isEmpty())
            for (const QString& h : records.constFirst().values) header << h.trimmed();
        // The header must match in number, order and text, apart from blanks around each label. A
        // file without any record skips this test and is left to the reader below.
        if (!records.isEmpty() && header != expected) {
            Show_Message(QStringLiteral("导入文件的格式不正确，没有导入任何数据。"));
            return;
        }
    }
    // Every line is read and checked before the lines there are go: a file
    // refused (a value that is no number, a line cut short) changes nothing.
    CsvImport rows;
    // Reads the whole file into rows and leaves the lines alone. Read_Import_Inputs can still
    // refuse after it, so clearing the old lines has to wait until both have agreed.
    if (!Read_Csv_Import(*Lines, file, false, rows)) return;
    if (!Read_Import_Inputs(rows)) return;
    if (replace) Clear_All_Lines();
    // The totals are summed once, after the whole file.
    Batch_Of_Rows batch(Lines);
    // Marks where the imported lines begin. With 10 lines kept, before is 10 and the first new
    // line is number 11; after a clear it is 0. Only lines from here on are recomputed.
    const int before = Lines->RecordCount();
    // Reading the lines is half the work, pricing them the other half.
    Work_Progress progress(this, QStringLiteral("正在导入数据，请稍候……"), 2000);
    // This half runs from 0 to 1000: 50 of 200 lines give 250. The product is made in 64 bits
    // because a few million lines times 1000 would overflow an int, and qMax keeps an empty file
    // from dividing by 0.
    Append_Csv_Import(*Lines, rows, QString(), false, [&](int done, int total) {
        progress.Step(int(qint64(done) * 1000 / qMax(1, total)));
    });
    // The imported lines: difference and amount again, the price as it stands.
    Lines->DisableControls();
    // Remembers the line the import left the cursor on, to return to it after the recomputing has
    // walked through the new lines.
    const int at = Lines->RecNo();
    Lines->SetRecNo(before + 1);
    const int count = Lines->RecordCount();
    for (int k = before; k < count; ++k) {
        // The second half runs from 1000 to 2000: the first of 200 imported lines gives 1005, the
        // last 2000.
        progress.Step(1000 + int(qint64(k - before + 1) * 1000 / qMax(1, count - before)));
        Lines->SetRecNo(k + 1);
        Edit_Guard guard(Lines);
        Lines->Edit();
        Recompute_Line(true);
        // A line that cannot be posted keeps the values it was imported with, and the loop goes on
        // with the next one.
        if (!Lines->Post()) Lines->Cancel();
    }
    // RecNo is 0 or less when there is no current line, for instance after an empty file, and
    // there is then no place to return to.
    if (at > 0) Lines->SetRecNo(at);
    Lines->EnableControls();
    Update_Totals();
}

void TStock_Sheet_Form::BitBtn_Locate_BarcodeClick()
{
    QString answer;
    if (!Input_Box(QStringLiteral("定位商品"), QStringLiteral("请输入要定位的商品条码："), answer, InputKind::Code)) return;
    if (answer.trimmed().isEmpty()) return;
    if (!Lines->Active()) Lines->Open();
    if (Lines->IsEmpty()) return;
    // Searches the lines of the sheet by barcode and moves the cursor to the hit. Nothing is
    // added, unlike a read of the same barcode in the entry box.
    if (!Locate_By_Fields(Lines, QStringLiteral("TIAO_MA"), answer)) Show_Message(QStringLiteral("未找到此条码。"));
}

void TStock_Sheet_Form::BitBtn_CancelClick()
{
    // Clears without asking, so a caller that wants the user's consent has to get it first. The
    // list page then appears with the sheets it held before.
    Clear_All_Lines();
    Show_Page(TabSheet_List);
}

// --- keys ------------------------------------------------------------------------------

bool TStock_Sheet_Form::commandCharacter(const QString& c)
{
    // Characters are commands only while the box is empty. Once an entry has begun, a "-" belongs
    // to the barcode or name being typed.
    if (!Edit_Enter->text().trimmed().isEmpty() || c.size() != 1) return false;
    if (c == QStringLiteral(" ")) {
        // True swallows the key, so the space does not end up in the box after the picker has
        // closed.
        Open_Picker(QString(), false);
        return true;
    }
    // These return false and the character still reaches the box, where the textChanged handler
    // removes it. Both characters of a key are taken, "-" with "_" and "=" with "+", so that Shift
    // makes no difference.
    if (c == QStringLiteral("*")) Modify_Quantity();
    else if (c == QStringLiteral("-") || c == QStringLiteral("_")) Quantity_Step(-1);
    else if (c == QStringLiteral("=") || c == QStringLiteral("+")) Quantity_Step(1);
    return false;
}

// Returns true for keys the box must not see any more. Enter belongs to the hit list while it is
// shown with a row chosen, otherwise to the text typed.
bool TStock_Sheet_Form::entryKeyDown(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!ListBox_Barcodes->isHidden() && ListBox_Barcodes->currentRow() >= 0) ListBox_BarcodesClick();
        else BitBtn_Read_BarcodeClick();
        return true;
    case Qt::Key_F2:
        BitBtn_Locate_BarcodeClick();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        return Entry_Box_Arrow_Key(ListBox_Barcodes, Lines, e->key());
    case Qt::Key_Delete:
        // In a box that holds text Delete edits the text, never a line.
        if (!Text_Box_Keeps_Key(e)) MenuItem_Delete->trigger();
        // Not swallowed: when the box holds text, the key has to reach it to delete a character.
        return false;
    default:
        return false;
    }
}

bool TStock_Sheet_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_Enter && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The press is stamped before the command check, so the hold time is right even for keys
        // that are swallowed. The text changes during the press, before the release, so the
        // textChanged handler sees the hold time of the key before.
        Key_Down_Tick = QDateTime::currentMSecsSinceEpoch();
        if (commandCharacter(k->text())) return true;
        if (entryKeyDown(k)) return true;
    }
    if (watched == Edit_Enter && event->type() == QEvent::KeyRelease) {
        Key_Up_Tick = QDateTime::currentMSecsSinceEpoch();
        // A key pressed at 1000 and released at 1025 was held 25 ms. The value stays until the
        // next release or until the box is emptied.
        Key_Hold_Ms = Key_Up_Tick - Key_Down_Tick;
    }
    // The event is passed on to the base class afterwards, so the box still gets its double click
    // once the picker is closed.
    if (watched == Edit_Enter && event->type() == QEvent::MouseButtonDblClick) Open_Picker(QString(), false);
    if (watched == Edit_Enter && event->type() == QEvent::FocusIn) Show_Key_Hint_Tooltip(Edit_Enter);
    return TModuleForm::eventFilter(watched, event);
}

bool TStock_Sheet_Form::FormKeyDown(QKeyEvent* e)
{
    // "/" by the character typed, from any control of either page.
    if (Is_Accumulate_Key(e->text())) {
        // Without lines the command does nothing, but the key is swallowed all the same, so a "/"
        // that comes by here does not go on to a control.
        Accumulate_Quantity();
        return true;
    }
    // On the list page a search running (the sheets, or the lines of the
    // sheet chosen) is stopped first; the next Esc closes.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && PageControl1->currentWidget() == TabSheet_List
        && (Stop_Background_Search(ZQuery_Group, StatusBar1) || Stop_Background_Search(ZQuery_Detail, StatusBar1)))
        return true;
    // The remaining page keys are decided by shared code from this snapshot: which page is shown,
    // the buttons to press, and whether there are unsaved lines that call for the question before
    // leaving.
    return Document_Page_Key({PageControl1->currentWidget() == TabSheet_Add, Edit_Enter, BitBtn_Save, BitBtn_Save_Print,
                              BitBtn_Cancel, BitBtn_Close, !Lines->IsEmpty(), m_texts.unsavedQuestion},
                             e);
}

bool TStock_Sheet_Form::FormCloseQuery()
{
    // Lines still in the grid are unsaved work. The window closes without asking only when there
    // are none; otherwise the user has to answer yes, and No is the default.
    return !Lines->Active() || Lines->IsEmpty() || Ask_Yes_No(m_texts.unsavedQuestion, QStringLiteral("确认"),
                                                              DialogDefault::No);
}

void TStock_Sheet_Form::FormClose()
{
    Save_Grid_Layout(Lines_Grid);
    Save_Grid_Layout(DBGrid_Group);
    Save_Grid_Layout(DBGrid_Detail);
}

// --- the list page ---------------------------------------------------------------------

void TStock_Sheet_Form::BitBtn_SearchClick() { openGroup(); }

void TStock_Sheet_Form::openGroup(const QVariant& sheet, std::function<void()> then)
{
    // Operator and warehouse boxes go into the template as filters. A hidden warehouse box is
    // passed as not shown, so that its leftover text can be left out of the search.
    QList<Template_Filter> filters{{QStringLiteral("CAO_ZUO_YUAN"), ComboBox_Select_Person->currentText()}};
    for (int i = 0; i < List_Warehouse_Boxes.size(); ++i) {
        QComboBox* box = List_Warehouse_Boxes.at(i);
        filters.append({m_warehouses.at(i).column, box->currentText(), true, !box->isHidden()});
    }
    const QString where = Search_Template_Where(m_texts.whereTemplate, filters);
    // The last entry of the date presets stands for all dates. A new preset has to be inserted
    // before it, or this test picks the wrong one.
    const bool all = ComboBox_Select_Date->currentIndex() == ComboBox_Select_Date->count() - 1;
    QVariantMap params;
    // Only parameters that the finished condition still names are given a value. With all dates,
    // or a date that is not valid, the bounds become 1999-01-01 and 9999-12-31, so the condition
    // itself can stay the same.
    if (where.contains(QStringLiteral(":MIN_RI_QI")))
        params.insert(QStringLiteral("MIN_RI_QI"),
                      !all && Is_Valid_Date(DateEdit_Min->text()) ? DateEdit_Min->date() : QDate(1999, 1, 1));
    if (where.contains(QStringLiteral(":MAX_RI_QI")))
        params.insert(QStringLiteral("MAX_RI_QI"),
                      !all && Is_Valid_Date(DateEdit_Max->text()) ? DateEdit_Max->date() : QDate(9999, 12, 31));
    for (const Template_Filter& f : filters)
        if (where.contains(QLatin1Char(':') + f.column)) params.insert(f.column, f.boxText.trimmed());

    const QString grouped = m_texts.groupSelect + QLatin1Char(' ') + where.trimmed() + QLatin1Char(' ') + m_texts.groupTail;
    Background_Query* g = ZQuery_Group;
    // Totals still being read belong to the search before. They are given up before the query is
    // closed, so they cannot fill the boxes beside the new sheets.
    ++m_groupTotalsRun;
    m_groupTotalsRead->cancel();
    m_groupTotalsPending = false;
    g->Close();
    g->SetSQL(grouped);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        // Dates are bound as date and time. A QDateTime made from a valid date and an empty QTime
        // stands at midnight, the start of that day.
        if (it.value().typeId() == QMetaType::QDate) g->ParamByName(it.key())->SetAsDateTime(QDateTime(it.value().toDate(), QTime()));
        else g->ParamByName(it.key())->SetAsString(it.value().toString());
    }
    m_groupParams.clear();
    // The totals run the same search as a subselect with positional parameters, so the values are
    // collected in the order the names occur in the text. The sorting is dropped, as it means
    // nothing to a sum. m_groupParams has to be emptied first, or the values of the last search
    // would come before the new ones.
    m_groupSql = Sql_Positional(TZQuery::Without_Order_By(grouped), [this, &params](const QString& name) {
        const QVariant v = params.value(name.toUpper());
        m_groupParams << (v.typeId() == QMetaType::QDate ? QVariant(QDateTime(v.toDate(), QTime())) : v);
    });
    g->SetPaged(true);
    // Off the window's thread, standing on the sheet when one is given.
    Open_Search_On_Row(g, StatusBar1, QStringLiteral("DAN_HAO"), sheet, [this, then](const QString& error) {
        // A failed search lists no sheet: no lines either.
        if (!error.isEmpty()) {
            // With no sheet to stand on, groupRowChanged asks for the lines of a null sheet and so
            // empties the lower list.
            groupRowChanged();
            return;
        }
        // Runs before groupOpened, which reads the lines of the current sheet: a caller that moves
        // the cursor in then gets the lines of the row it chose.
        if (then) then();
        groupOpened();
    });
}

void TStock_Sheet_Form::groupOpened()
{
    groupSummary();
    Setup_List_Columns();
    groupRowChanged();
}

namespace {

// The aggregates of the summary boxes, in the boxes' order (an average is
// its amount's sum, then its quantity's).
QStringList Box_Aggregates(const QList<Stock_List_Box>& boxes)
{
    // A count, a sum of A and an average of B over C give count(*), sum(L.A), sum(L.B), sum(L.C).
    // L is the alias summarise gives the subselect. showBoxes reads the values back by position,
    // so both must treat each kind alike.
    QStringList aggregates;
    for (const Stock_List_Box& b : boxes) {
        if (b.kind == Stock_List_Box::Count) aggregates << QStringLiteral("count(*)");
        else if (b.kind == Stock_List_Box::Sum) aggregates << QStringLiteral("sum(L.") + b.column + QLatin1Char(')');
        else aggregates << QStringLiteral("sum(L.") + b.column + QStringLiteral("), sum(L.") + b.quantityColumn + QLatin1Char(')');
    }
    return aggregates;
}

// The same aggregates over rows read in full.
QVariantList Box_Aggregates_Of_Rows(const QList<Stock_List_Box>& boxes, const TZQuery& rows)
{
    // The field's index is looked up once, before the loop over the rows. The rows are read
    // through the view, so the query's cursor does not move and no AfterScroll is set off.
    auto sum = [&rows](const QString& column) {
        Currency total;
        const int field = rows.FieldByName(column)->Index();
        for (int r = 0; r < rows.ViewRowCount(); ++r) total += Currency::fromVariant(rows.ViewValue(r, field));
        return total.toVariant();
    };
    // Must yield as many values per box, and in the same order, as Box_Aggregates; an average
    // takes two.
    QVariantList values;
    for (const Stock_List_Box& b : boxes) {
        if (b.kind == Stock_List_Box::Count) values << QVariant(qint64(rows.ViewRowCount()));
        else if (b.kind == Stock_List_Box::Sum) values << sum(b.column);
        else values << sum(b.column) << sum(b.quantityColumn);
    }
    return values;
}

} // namespace

void TStock_Sheet_Form::showBoxes(const QList<Stock_List_Box>& boxes, const QVariantList& aggregates)
{
    // An empty list means there are no rows to sum, and every box then shows 0 in the quantity
    // format.
    const bool row = !aggregates.isEmpty();
    int at = 0;
    for (const Stock_List_Box& b : boxes) {
        auto* box = findChild<QLineEdit*>(QString::fromLatin1(b.name));
        Currency value;
        if (b.kind == Stock_List_Box::Count) {
            // Counts go through the quantity format like the sums (3 sheets read "3.00").
            value = Currency::fromInt(row ? aggregates.value(at).toLongLong() : 0);
            ++at;
        } else if (b.kind == Stock_List_Box::Sum) {
            value = row ? Currency::fromVariant(aggregates.value(at)) : Currency();
            ++at;
        } else {
            const Currency amount = row ? Currency::fromVariant(aggregates.value(at)) : Currency();
            const Currency quantity = row ? Currency::fromVariant(aggregates.value(at + 1)) : Currency();
            // An average is the summed amount over the summed quantity, not the mean of the rows:
            // 30 over 4 gives 7.5. A quantity of 0 shows 0, which avoids the division.
            value = quantity == Currency() ? Currency() : Currency::fromDouble(amount.toDouble() / quantity.toDouble());
            at += 2;
        }
        if (box) box->setText(Format_Money(Settings().Quantity_Format, value));
    }
}

// Fills the summary boxes of one list in one of three ways: zeros when the query is closed, sums
// over the rows when all of them are read, otherwise a totals statement in the background. run,
// read and pending belong to that list alone and have to be passed together.
void TStock_Sheet_Form::summarise(const QList<Stock_List_Box>& boxes, const TZQuery& rows, Background_Read& read, int& run,
                                  bool& pending, const QString& fromSql, const QVariantList& params)
{
    // Whatever way follows, a totals read from before must not write into the boxes any more, so
    // it is given up first.
    ++run;
    read.cancel();
    pending = false;
    if (boxes.isEmpty()) return;
    if (!rows.Active()) {
        showBoxes(boxes, {});
        return;
    }
    // False means the last page is in, and no further trip to the database is needed. A list with
    // more pages cannot be summed from its rows, as the totals would cover only what has been
    // scrolled to.
    if (!rows.CanFetchMore()) {
        // Every row is read: the totals are theirs.
        showBoxes(boxes, Box_Aggregates_Of_Rows(boxes, rows));
        return;
    }
    // Over the list's statement itself, so the totals cover exactly the
    // rows listed; read meanwhile on a connection of their own.
    for (const Stock_List_Box& b : boxes)
        if (auto* box = findChild<QLineEdit*>(QString::fromLatin1(b.name))) box->clear();
    // Set before the read starts. Printing and Finish_Detail go by this flag to know that they
    // have to wait for the boxes.
    pending = true;
    // The statement and its parameters are copied into the job, which runs on another connection.
    // The boxes are held by reference until the answer comes, so callers must pass a list that
    // lives as long as the window, as m_groupBoxes and m_detailBoxes do.
    Start_Totals_Read<QVariantList>(
        read, run, pending,
        [sql = QStringLiteral("select ") + Box_Aggregates(boxes).join(QStringLiteral(", ")) + QStringLiteral(" from (") + fromSql
               + QStringLiteral(") L"),
         params](Connection& c) {
            // The statement returns one row of aggregates, taken by position. If no row comes, the
            // list stays empty and showBoxes shows zeros.
            QSqlQuery q = Sql_Exec(c, sql, params);
            QVariantList values;
            if (q.next())
                for (int i = 0; i < q.record().count(); ++i) values << q.value(i);
            return values;
        },
        [this, &boxes](const QVariantList& values) { showBoxes(boxes, values); });
}

void TStock_Sheet_Form::groupSummary()
{
    summarise(m_groupBoxes, *ZQuery_Group, *m_groupTotalsRead, m_groupTotalsRun, m_groupTotalsPending, m_groupSql,
              m_groupParams);
}

// While a just saved sheet is printed, m_detailSheet names it and goes before the row chosen in
// the list, which may be another sheet or none yet.
void TStock_Sheet_Form::detailSummary()
{
    // A long sheet's totals over its lines by the sheet's index.
    const QVariant sheet = m_detailSheet > 0 ? QVariant(m_detailSheet) : Current_Sheet_Value();
    summarise(m_detailBoxes, *ZQuery_Detail, *m_detailTotalsRead, m_detailTotalsRun, m_detailTotalsPending,
              QStringLiteral("select * from %1 where DAN_HAO=?").arg(m_texts.table), {sheet});
}

bool TStock_Sheet_Form::Finish_Detail()
{
    // The order matters: when the lines are in, their callback calls detailSummary, which may only
    // then start the totals read waited for below.
    Finish_Background_Search(ZQuery_Detail);
    if (m_detailTotalsPending) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_detailTotalsRead->finish();
        QApplication::restoreOverrideCursor();
    }
    // False when the lines could not be opened, so the caller has nothing to export.
    return ZQuery_Detail->Active();
}

void TStock_Sheet_Form::Reopen_List_Queries()
{
    // Taken before the search closes the list. 0 stands for no current sheet and becomes a null
    // value, with which the new list has no sheet to look for.
    const int sheet = Current_Sheet();
    openGroup(sheet ? QVariant(sheet) : QVariant());
}

int TStock_Sheet_Form::Current_Sheet() const
{
    if (!ZQuery_Group->Active() || ZQuery_Group->IsEmpty()) return 0;
    return ZQuery_Group->FieldByName(QStringLiteral("DAN_HAO"))->AsInteger();
}

// Like Current_Sheet, but with a null of integer type instead of 0 when no sheet is chosen. The
// null can be told from a number and can be bound as a parameter.
QVariant TStock_Sheet_Form::Current_Sheet_Value() const
{
    if (!ZQuery_Group->Active() || ZQuery_Group->IsEmpty()) return QVariant(QMetaType(QMetaType::Int));
    return ZQuery_Group->FieldByName(QStringLiteral("DAN_HAO"))->AsInteger();
}

// Called for each move of the cursor in the sheets and after a search, failed or not. openDetail
// drops a repeated call for a sheet whose lines are already being read, so the two sources do not
// cause two reads.
void TStock_Sheet_Form::groupRowChanged()
{
    if (PageControl1->currentWidget() == TabSheet_Add) Show_Next_Sheet_Number();
    openDetail(Current_Sheet_Value());
}

void TStock_Sheet_Form::openDetail(const QVariant& sheet, std::function<void()> then)
{
    // The lines of this sheet are being read already (the list opened and
    // its cursor placed, both telling the same sheet): that read goes on.
    Background_Query* d = ZQuery_Detail;
    // Nulls are compared apart from the numbers because a null also gives 0 from toInt(). A call
    // with a follow-up step is not dropped, since the read under way would not run that step.
    if (!then && d->Opening() && m_detailReading.isNull() == sheet.isNull() && m_detailReading.toInt() == sheet.toInt()) return;
    m_detailReading = sheet;
    // The lines and totals shown are the chosen sheet's only: those of the
    // sheet before go at once, and so does a read of them still running.
    ++m_detailTotalsRun;
    m_detailTotalsRead->cancel();
    m_detailTotalsPending = false;
    for (const Stock_List_Box& b : m_detailBoxes)
        if (auto* box = findChild<QLineEdit*>(QString::fromLatin1(b.name))) box->clear();
    d->Close();
    d->SetSQL(QStringLiteral("select * from %1 where DAN_HAO=:DAN_HAO order by ID").arg(m_texts.table));
    // DAN_HAO=NULL is true for no row, so a null sheet opens an empty list of lines with its
    // columns in place.
    if (sheet.isNull()) d->ParamByName(QStringLiteral("DAN_HAO"))->SetValue(QVariant(QMetaType(QMetaType::Int)));
    else d->ParamByName(QStringLiteral("DAN_HAO"))->SetAsInteger(sheet.toInt());
    d->SetPaged(true);
    Open_Search_In_Background(d, StatusBar1, [this, then](const QString& error) {
        // After a failed read the boxes stay blank, as cleared above, and the follow-up step is
        // not run.
        if (!error.isEmpty()) return;
        // The totals come first because they look at how much of the query has been read. The
        // follow-up step is last, so it finds columns and status bar already set and may move the
        // cursor.
        detailSummary();
        Setup_List_Columns();
        showGroupStatus();
        if (then) then();
    });
}

void TStock_Sheet_Form::showGroupStatus()
{
    if (!ZQuery_Group->Active() || ZQuery_Group->IsEmpty()) {
        StatusBar1->Show_Default_Texts();
        return;
    }
    StatusBar1->SetPanelText(0, QStringLiteral("共 %1 项").arg(ZQuery_Group->RecordCount()));
    StatusBar1->SetPanelText(1, Group_Status_Text());
}

void TStock_Sheet_Form::detailRowChanged()
{
    // A window without a text for its lines returns an empty one, and the status bar then keeps
    // showing the sheet.
    const QString text = Detail_Status_Text();
    if (text.isEmpty() || !ZQuery_Detail->Active() || ZQuery_Detail->IsEmpty()) return;
    StatusBar1->SetPanelText(0, QStringLiteral("共 %1 项").arg(ZQuery_Detail->RecordCount()));
    StatusBar1->SetPanelText(1, text);
}

void TStock_Sheet_Form::BitBtn_Find_OrderClick()
{
    // The search has to be finished first, otherwise a sheet could be reported missing just
    // because its row had not been read yet.
    if (!Finish_Background_Search(ZQuery_Group)) return;
    QString answer;
    if (!Input_Box(QStringLiteral("查找"), QStringLiteral("请输入单号："), answer,
                   InputKind::Code) || answer.trimmed().isEmpty()) return;
    bool ok = false;
    const int no = answer.trimmed().toInt(&ok);
    // Further down the list the sheets are read on to it off the window's thread.
    const auto missing = [message = m_texts.findMissing](bool found) {
        if (!found) Show_Message(message);
    };
    // Sheet numbers are whole numbers, so any other text gets the same message as a number not in
    // the list.
    if (!ok) return missing(false);
    Go_To_Row(ZQuery_Group, StatusBar1, QStringLiteral("DAN_HAO"), no, missing);
}

// Runs one statement as a document write and reports whether it went through. Callers read their
// list again only on true; a database error is shown here and leaves the list as it was.
bool TStock_Sheet_Form::deleteSaved(const QString& sql, const QVariantList& values)
{
    // A delete by key: the same however often it runs; off the window's thread.
    try {
        // Statement and values are captured by value because the job runs on another thread.
        return Run_Write_Waiting([sql, values](Connection& c) { Write_Document(c, [&] { Sql_Exec(c, sql, values); }); });
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e, QStringLiteral("删除失败：")));
        return false;
    }
}

void TStock_Sheet_Form::BitBtn_Delete_Order_GroupClick()
{
    // A sheet row is its number with the values it is listed by: all of its
    // lines, whatever the warehouse filter. Deleting a sheet changes no stock.
    if (!ZQuery_Group->Active() || ZQuery_Group->IsEmpty()) return;
    if (!Ask_Yes_No(QStringLiteral("删除记录 ？"), QStringLiteral("确认"), DialogDefault::No)) return;
    QStringList match;
    QVariantList values;
    for (const QString& column : m_texts.sheetColumns) {
        // IS NOT DISTINCT FROM also matches NULL with NULL. With a plain = a sheet that has an
        // empty column would match no row and could not be deleted. The values are collected in
        // the same loop, so each one meets its own placeholder.
        match << column + QStringLiteral(" IS NOT DISTINCT FROM ?");
        values << ZQuery_Group->FieldByName(column)->Value();
    }
    if (!deleteSaved(QStringLiteral("delete from %1 where ").arg(m_texts.table) + match.join(QStringLiteral(" and ")), values))
        return;
    // Kept before openGroup closes the list. The callback moves the cursor to the same position,
    // or to the last sheet when the deleted one stood at the end, before the lines are read.
    const int at = ZQuery_Group->RecNo();
    openGroup({}, [this, at] {
        if (!ZQuery_Group->IsEmpty()) ZQuery_Group->SetRecNo(qMin(at, ZQuery_Group->RecordCount()));
    });
}

void TStock_Sheet_Form::Show_Saved_Sheet(int sheetNo, bool print)
{
    // The number just used is taken now, so the entry page gets a new forecast before the list is
    // shown.
    Show_Next_Sheet_Number();
    BitBtn_ListClick();
    // The list is read again off the window's thread, on the saved sheet.
    openGroup(sheetNo ? QVariant(sheetNo) : QVariant());
    // A sheet number of 0 names no sheet, so there is nothing to print and only the list is
    // refreshed.
    if (!print || !sheetNo) return;
    // The saved sheet is printed by its number, with its own lines, totals
    // and title, whether or not the list holds it.
    m_detailSheet = sheetNo;
    openDetail(sheetNo);
    // Printing waits for the lines and totals through Finish_Detail, so m_detailSheet is still set
    // when detailSummary asks for it. Setting it back before this call would print the totals of
    // the sheet chosen in the list.
    BitBtn_Print_Order_DetialClick();
    // From here on the totals follow the chosen row again. groupRowChanged then replaces the
    // printed sheet's lines with those of that row.
    m_detailSheet = 0;
    groupRowChanged();
}

bool TStock_Sheet_Form::BitBtn_Print_Order_DetialClick() { return printList(false); }

bool TStock_Sheet_Form::BitBtn_Print_Order_GroupClick() { return printList(true); }

// Prints the sheets or the lines of one sheet. All reads are brought to an end first, because the
// report takes the rows from the query and its texts from the window.
bool TStock_Sheet_Form::printList(bool group)
{
    const QString& file = group ? m_texts.groupReport : m_texts.detailReport;
    TZQuery* q = group ? ZQuery_Group : ZQuery_Detail;
    if (group) {
        // The sheets and their totals as the search running will have them.
        Finish_Background_Search(ZQuery_Group);
        if (m_groupTotalsPending) m_groupTotalsRead->finish();
    } else {
        // The lines of the sheet chosen and their totals, likewise.
        Finish_Detail();
    }
    ReportEngine report;
    // Without a report file that loads, nothing is previewed; the message handed over names the
    // file that is missing.
    if (!report.load(file, Missing_Report_Message(file))) return false;
    // The report goes through the query's rows, so the pages not read yet have to be fetched or
    // the print would stop early.
    if (q->Active()) q->FetchAll();
    ReportDataSetSource rows(q);
    report.setDataSource(group ? QStringLiteral("frDBDataSet_Group") : QStringLiteral("frDBDataSet_Detail"), &rows);
    // Asked for only after the totals are in, since a window may take these texts from the summary
    // boxes through Box_Text.
    for (const auto& t : Print_Texts(group)) report.setText(t.first, t.second);
    report.setText(QStringLiteral("MemoDateTime"), QStringLiteral("时间: [Date] [Time]"));
    report.setText(QStringLiteral("MemoPage"), QStringLiteral("第 [Page#] 页"));
    for (const char* o : {"Memo_PAN_DIAN_SHU_LIANG_VALUE", "Memo_KU_CUN_SHU_LIANG_VALUE", "Memo_PAN_CUN_CHA_E_VALUE"})
        report.setNumberFormat(QString::fromLatin1(o), Settings().Money_Format);
    report.preview(this);
    return true;
}

// A window without a box of this name gets an empty text, so shared code can ask for a box that
// only some windows have.
QString TStock_Sheet_Form::Box_Text(const char* name) const
{
    auto* box = findChild<QLineEdit*>(QString::fromLatin1(name));
    return box ? box->text() : QString();
}

// Calls visit once per line with the cursor on it, then returns to the line the user was on. The
// visitor must not add, delete or move: the loop walks by the same cursor, and the position is
// restored by its number.
void TStock_Sheet_Form::For_Each_Line(const std::function<void()>& visit) const
{
    if (!Lines->Active() || Lines->IsEmpty()) return;
    const int at = Lines->RecNo();
    // Keeps the grid and the status bar from following the cursor through all the lines.
    Lines->DisableControls();
    for (Lines->First(); !Lines->Eof(); Lines->Next()) visit();
    Lines->SetRecNo(at);
    Lines->EnableControls();
}

std::optional<Currency> TStock_Sheet_Form::Scan_Quantity(const QString& caption, const QString& prompt)
{
    // With automatic quantity on, each scan counts 1 and no question interrupts the scanning.
    if (CheckBox_Auto_Quantity->isChecked()) return Currency::fromInt(1);
    QString answer = QStringLiteral("1");
    if (!Input_Box(caption, prompt, answer, InputKind::Quantity)) {
        // A cancelled question drops the whole scan: the box is emptied for the next one, and the
        // empty result tells the caller to add nothing.
        Edit_Enter->clear();
        Edit_Enter->setFocus();
        return std::nullopt;
    }
    return Text_To_Currency(answer);
}

// Opens the line for a scanned item and leaves it in edit or insert state; the caller fills it and
// ends with Post_Item_Line. The result suits Count_After_Scan: a line with 3 returns 3, and a scan
// of 2 makes it 5, while a new line returns nothing and gets 2.
std::optional<Currency> TStock_Sheet_Form::Edit_Item_Line(const QString& itemId)
{
    const int line = Accumulate_Target(itemId);
    if (line >= 0) {
        Lines->SetRecNo(line + 1);
        // Read before the caller writes to the line, as the old quantity is what the scan is added
        // to.
        const Currency before = Line_Money(Lines, m_texts.quantityField.toLatin1().constData());
        Lines->Edit();
        return before;
    }
    Lines->Append();
    // Only a new line gets the time. A line that is added to keeps the time of its first scan.
    Lines->FieldByName(QStringLiteral("SHI_JIAN"))->SetValue(QDateTime::currentDateTime());
    return std::nullopt;
}

// Completes what Edit_Item_Line began. The recomputing has to come before the post, while the line
// can still be written. On false the line is back to its old values, or gone if it was new.
bool TStock_Sheet_Form::Post_Item_Line()
{
    Recompute_Line(false);
    if (Lines->Post()) return true;
    Lines->Cancel();
    return false;
}

// Returns one sum per field in the order given, all zero when there are no lines, so callers may
// index the result without checking its size. One walk through the lines serves all the fields.
QList<Currency> TStock_Sheet_Form::Sum_Lines(std::initializer_list<const char*> fields) const
{
    QList<Currency> sums(int(fields.size()));
    For_Each_Line([&] {
        int i = 0;
        for (const char* f : fields) sums[i++] += Line_Money(Lines, f);
    });
    return sums;
}
