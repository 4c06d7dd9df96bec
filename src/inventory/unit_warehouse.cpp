/*
 * Shows the warehouses of CANG_KU_BIAO in a grid, changes them through its buttons, and keeps the
 * name this computer is pinned to. The constructor builds the widgets and starts the read. Adding
 * and renaming then follow one path: ask for a name, check its length, write away from the
 * window's thread, show why a change was refused, or reopen the grid on the row concerned. The pin
 * box is checked against and filled from the same query as the grid, so it depends on that query
 * being open. FormShow reads the pin, and the destructor writes it back.
 */
#include "inventory/unit_warehouse.h"
#include "widgets/database_wait.h"
#include "widgets/progress_window.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"

#include "inventory/stock_store.h"
#include "core/document_send.h"
#include "window_base/module_form.h"
#include "widgets/text_limits.h"
#include "widgets/widget_factory.h"
#include "window_base/window_parts.h"

#include "core/user_texts.h"
#include "core/connection.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/sql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <memory>

Tform_warehouse* form_warehouse = nullptr;

CORVANE_DIALOG_WINDOW(Tform_warehouse, form_warehouse, Warehouse_Entries)

QString Warehouse_Pin_File() { return Program_Path(QStringLiteral("Privates\\warehouse.ini")); }

// The read is started last because its callback, setupColumns, works on the grid created further
// up.
Tform_warehouse::Tform_warehouse(QWidget* parent) : TDialogForm(QStringLiteral("form_warehouse"), parent)
{
    form_warehouse = this;
    setWindowTitle(QStringLiteral("仓库管理[  ***连锁店专用模块，单机单店使用请不要添加任何仓库，谢谢！*** ]"));
    resize(620, 415);
    auto* v = new QVBoxLayout(this);
    Label1 = Make<QLabel>(this, "Label1", QStringLiteral("多店连锁使用可以添加多个仓库，如果是单店单机使用，请不要添加任何仓库："));
    Label1->setStyleSheet(QStringLiteral("color: blue"));
    v->addWidget(Label1);
    ZQuery_CANG_KU_BIAO = new TZQuery(this);
    ZQuery_CANG_KU_BIAO->setObjectName(QStringLiteral("ZQuery_CANG_KU_BIAO"));
    ZQuery1 = new TZQuery(this);
    ZQuery1->setObjectName(QStringLiteral("ZQuery1"));
    Datasource_CANG_KU_BIAO = new TDataSource(this);
    Datasource_CANG_KU_BIAO->SetDataSet(ZQuery_CANG_KU_BIAO);
    DBGrid_CANG_KU_BIAO = Make<TDBGrid>(this, "DBGrid_CANG_KU_BIAO");
    DBGrid_CANG_KU_BIAO->SetDataSource(Datasource_CANG_KU_BIAO);
    DBGrid_CANG_KU_BIAO->SetRowSelect(true);
    Show_Row_Numbers(DBGrid_CANG_KU_BIAO);
    v->addWidget(DBGrid_CANG_KU_BIAO, 1);
    auto* pin = new QHBoxLayout;
    CheckBox_Lock_CANGKU = Make<QCheckBox>(this, "CheckBox_Lock_CANGKU", QStringLiteral("将当前电脑固定为下面的仓库名称："));
    ComboBox_CANG_KU = Make<QComboBox>(this, "ComboBox_CANG_KU");
    ComboBox_CANG_KU->setEditable(true);
    pin->addWidget(CheckBox_Lock_CANGKU);
    pin->addWidget(ComboBox_CANG_KU, 1);
    v->addLayout(pin);
    auto* buttons = new QHBoxLayout;
    BitBtn_Add = Make<QPushButton>(this, "BitBtn_Add", QStringLiteral("添加(&A)"));
    BitBtn_Edit = Make<QPushButton>(this, "BitBtn_Edit", QStringLiteral("编辑(&E)"));
    BitBtn_Delete = Make<QPushButton>(this, "BitBtn_Delete", QStringLiteral("删除(&D)"));
    BitBtn_Close = Make<QPushButton>(this, "BitBtn_Close", QStringLiteral("关闭(Esc)"));
    for (QPushButton* b : {BitBtn_Add, BitBtn_Edit, BitBtn_Delete, BitBtn_Close}) {
        // Push buttons in a QDialog are auto-default, so Enter typed in the pin box would
        // otherwise press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each menu entry clicks its button instead of calling the handler, so the menu and the button
    // cannot drift apart, and a disabled button disables the entry's effect too.
    auto entry = [this](const char* name, const QString& text, QPushButton* b) {
        QAction* a = PopupMenu1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, b, &QPushButton::click);
    };
    entry("MenuItem_Add", QStringLiteral("添加(&A)"), BitBtn_Add);
    PopupMenu1->addSeparator();
    entry("MenuItem_Edit", QStringLiteral("编辑(&E)"), BitBtn_Edit);
    PopupMenu1->addSeparator();
    entry("MenuItem_Delete", QStringLiteral("删除(&D)"), BitBtn_Delete);
    DBGrid_CANG_KU_BIAO->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid_CANG_KU_BIAO, &QWidget::customContextMenuRequested, this, [this] { PopupMenu1->popup(QCursor::pos()); });
    connect(BitBtn_Add, &QPushButton::clicked, this, [this] { BitBtn_AddClick(); });
    connect(BitBtn_Edit, &QPushButton::clicked, this, [this] { BitBtn_EditClick(); });
    connect(BitBtn_Delete, &QPushButton::clicked, this, [this] { BitBtn_DeleteClick(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, &QDialog::reject);
    // QComboBox has no signal for taking the focus, so the window watches the box's events and
    // eventFilter picks out FocusIn.
    ComboBox_CANG_KU->installEventFilter(this);

    ZQuery_CANG_KU_BIAO->SetSQL(QStringLiteral("select * from CANG_KU_BIAO order by ID"));
    ZQuery_CANG_KU_BIAO->SetTableName(QStringLiteral("CANG_KU_BIAO"));
    ZQuery_CANG_KU_BIAO->SetKeyFields(QStringLiteral("ID"));
    // Read off the window's thread as the window opens.
    Open_And_Fill(this, ZQuery_CANG_KU_BIAO, [this] { setupColumns(); });
}

// The child widgets are deleted by the base class destructors, after this body, so Save_Pin can
// still read the check box, the pin box and the query.
Tform_warehouse::~Tform_warehouse()
{
    Save_Pin();
    // Cleared only while it still points here: a window built later has put itself into the
    // pointer, and that one must stay.
    if (form_warehouse == this) form_warehouse = nullptr;
}

// The saved name goes into the box unchecked, since the warehouses may still be on their way; the
// check comes when the box takes the focus and again on saving.
void Tform_warehouse::FormShow()
{
    const TIniFile ini(Warehouse_Pin_File());
    CheckBox_Lock_CANGKU->setChecked(ini.ReadBool(QStringLiteral("set"), QStringLiteral("locked"), false));
    ComboBox_CANG_KU->setEditText(ini.ReadString(QStringLiteral("set"), QStringLiteral("warehouse_name"), QString()));
    setupColumns();
}

void Tform_warehouse::setupColumns()
{
    // FormShow can run before the read has ended. The columns are then left to the callback given
    // to Open_And_Fill.
    if (!ZQuery_CANG_KU_BIAO->Active()) return;
    Setup_Grid_Columns(DBGrid_CANG_KU_BIAO, {{QStringLiteral("ID"), QStringLiteral("序号"), 0, Qt::AlignCenter, {}},
                                             {QStringLiteral("MING_CHENG"), QStringLiteral("仓库名称"), 0, {}, {}},
                                             {QStringLiteral("CAO_ZUO_YUAN"), QStringLiteral("操作员"), 0, {}, {}},
                                             {QStringLiteral("SHI_JIAN"), QStringLiteral("时间"), 0, {}, {}}});
}

// An empty result means either that the query is closed or that there are no warehouses. A caller
// that must tell these apart tests Active itself, as listed does.
QStringList Tform_warehouse::listedNames() const
{
    QStringList names;
    TZQuery* q = ZQuery_CANG_KU_BIAO;
    if (!q->Active()) return names;
    const int field = q->FieldByName(QStringLiteral("MING_CHENG"))->Index();
    for (int r = 0; r < q->ViewRowCount(); ++r) names << q->ViewValue(r, field).toString().trimmed();
    return names;
}

// Both sides are trimmed and case is ignored, so " a1 " matches a warehouse "A1". Answering true
// while the query is closed keeps the saved pin when the window goes before its rows have arrived;
// false would make Save_Pin erase it.
bool Tform_warehouse::listed(const QString& name) const
{
    // Before the warehouses are read nothing is known against the name.
    if (!ZQuery_CANG_KU_BIAO->Active()) return true;
    return listedNames().contains(name.trimmed(), Qt::CaseInsensitive);
}

// The query is closed first, so if the new read is given up, add, edit and delete return at once
// on their Active test until it is open again.
void Tform_warehouse::reopen(int keepId)
{
    ZQuery_CANG_KU_BIAO->Close();
    // Given up: the list is shown again when the window opens next.
    if (!Open_Waiting(this, *ZQuery_CANG_KU_BIAO)) return;
    setupColumns();
    // A keepId of 0 stands for no row to find, which is also the value Added::id starts with.
    if (keepId) ZQuery_CANG_KU_BIAO->Locate(QStringLiteral("ID"), keepId);
}

// Each pair is a table and a column. DIAO_BO_BIAO appears twice because a transfer holds a source
// and a target warehouse. Both callers run this before they write anything.
bool Tform_warehouse::Check_Warehouse_Name(const QString& name)
{
    // The name is copied into the items, the sale and stock lines and the
    // count sheets: it must fit the narrowest of them.
    return Check_Text_Length(Shared_Connection(), QStringLiteral("仓库名称"), name,
                             {{"CANG_KU_BIAO", "MING_CHENG"}, {"SHANG_PIN_BIAO", "CANG_KU"}, {"XIAO_SHOU_BIAO", "CANG_KU"},
                              {"JIN_HUO_BIAO", "CANG_KU"}, {"PAN_DIAN_BIAO", "CANG_KU"}, {"YI_DONG_BIAO", "CANG_KU"},
                              {"DIAO_BO_BIAO", "DIAO_CHU_CANG_KU"}, {"DIAO_BO_BIAO", "DIAO_RU_CANG_KU"}});
}

void Tform_warehouse::BitBtn_AddClick()
{
    if (!ZQuery_CANG_KU_BIAO->Active()) return;
    QString name;
    if (!Input_Box(QStringLiteral("添加"), QStringLiteral("请输入要添加的仓库名称："), name)) return;
    if (!Check_Warehouse_Name(name)) return;
    // Off the window's thread: the change and the new row's id come back.
    struct Added {
        Warehouse_Change change = Warehouse_Change::Done;
        int id = 0;
    };
    // The write captures this pointer, the name and the employee code by value. It refers to
    // nothing on this function's stack, so it stays valid even if it outlasts the wait.
    auto added = std::make_shared<Added>();
    try {
        if (!Run_Write_Waiting([added, name, employee = Session().Employee_Code](Connection& c) {
                added->change = Add_Warehouse(c, name, employee, &added->id);
            }))
            return;
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e, QStringLiteral("添加失败：")));
        return;
    }
    // A refusal comes back as a value and a database failure as DbError, so both must be handled
    // before the grid is reopened.
    if (added->change != Warehouse_Change::Done) {
        Show_Message(Warehouse_Change_Text(added->change));
        return;
    }
    reopen(added->id);
}

void Tform_warehouse::BitBtn_EditClick()
{
    if (!ZQuery_CANG_KU_BIAO->Active()) return;
    // An empty table and a row with a blank name end alike. Rename_Warehouse needs the old name
    // besides the ID, so the user is told before being asked for a new one.
    const QString oldName = ZQuery_CANG_KU_BIAO->IsEmpty()
        ? QString() : ZQuery_CANG_KU_BIAO->FieldByName(QStringLiteral("MING_CHENG"))->AsString().trimmed();
    if (oldName.isEmpty()) {
        Show_Message(Warehouse_Change_Text(Warehouse_Change::No_Old_Name));
        return;
    }
    QString name;
    if (!Input_Box(QStringLiteral("编辑仓库: ") + oldName, QStringLiteral("请输入要新仓库名称："), name)) return;
    if (!Check_Warehouse_Name(name)) return;
    // Taken before the rename starts: the background work gets a plain number instead of touching
    // the window's query, and reopen needs it after closing that query.
    const int id = ZQuery_CANG_KU_BIAO->FieldByName(QStringLiteral("ID"))->AsInteger();
    Warehouse_Change r;
    try {
        // Years of sale lines take a while: a bar shows how far it is, and
        // Esc stops it (one transaction: a stop leaves every name as it was).
        // The steps run on a connection and thread of their own: a step slow
        // in the engine (rows to clean up, pages read from disk) holds no
        // window.
        Progress_Window progress(this, QStringLiteral("正在修改仓库名称，请稍候..."),
                                 QStringLiteral("是否停止修改仓库名称？停止后仓库名称和所有记录都保持原来的名称。"));
        const QString employee = Session().Employee_Code;
        // The captures are references to locals, unlike in the add, so this relies on
        // Run_In_Background not returning before the work has ended. r has no starting value and
        // is set only here; both handlers below return without reading it.
        progress.Run_In_Background(Shared_Connection(), [&](Connection& c, const std::function<void(double)>& step) {
            r = Rename_Warehouse(c, id, oldName, name, employee, step);
        });
    } catch (const Progress_Stopped&) {
        Show_Message(QStringLiteral("已停止，仓库名称未改变，所有记录仍是原来的仓库名称。"));
        return;
    } catch (const DbError& e) {
        // One transaction: neither the row nor any copy of the name changed,
        // unless the commit's answer was lost (then that is not known).
        Show_Message(Document_May_Be_Stored(e) ? e.message()
                                               : QStringLiteral("编辑失败，仓库名称未改变，所有记录仍是原来的仓库名称。"));
        return;
    }
    if (r != Warehouse_Change::Done) {
        Show_Message(Warehouse_Change_Text(r));
        return;
    }
    reopen(id);
}

void Tform_warehouse::BitBtn_DeleteClick()
{
    // Deleting needs a current row, so an empty list stops here just as a closed query does.
    if (!ZQuery_CANG_KU_BIAO->Active() || ZQuery_CANG_KU_BIAO->IsEmpty()) return;
    Confirm_Delete(ZQuery_CANG_KU_BIAO);
}

void Tform_warehouse::ComboBox_CANG_KUEnter()
{
    // The warehouses are those the window lists.
    if (!listed(ComboBox_CANG_KU->currentText())) ComboBox_CANG_KU->setEditText(QString());
    // The text is kept aside because clear() empties it and filling an empty box selects its first
    // entry. Without putting it back, merely entering the box would change the pin to the first
    // warehouse.
    const QString keep = ComboBox_CANG_KU->currentText();
    ComboBox_CANG_KU->blockSignals(true);
    ComboBox_CANG_KU->clear();
    ComboBox_CANG_KU->addItems(listedNames());
    ComboBox_CANG_KU->addItem(QString());
    ComboBox_CANG_KU->setEditText(keep);
    ComboBox_CANG_KU->blockSignals(false);
}

// The name is checked again because it may have been typed after the box took the focus. The
// destructor calls this, and an exception leaving a destructor ends the program, so a failed file
// write becomes a message here.
void Tform_warehouse::Save_Pin()
{
    try {
        if (!listed(ComboBox_CANG_KU->currentText())) ComboBox_CANG_KU->setEditText(QString());
        TIniFile ini(Warehouse_Pin_File());
        ini.WriteBool(QStringLiteral("set"), QStringLiteral("locked"), CheckBox_Lock_CANGKU->isChecked());
        ini.WriteString(QStringLiteral("set"), QStringLiteral("warehouse_name"), ComboBox_CANG_KU->currentText().trimmed());
    } catch (const File_Write_Error&) {
        Show_Message(QStringLiteral("仓库设置保存失败：无法写入文件 warehouse.ini。"));
    }
}

bool Tform_warehouse::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ComboBox_CANG_KU && event->type() == QEvent::FocusIn) ComboBox_CANG_KUEnter();
    // The event is passed on, so the box still handles its focus as usual, with its list already
    // refilled.
    return TDialogForm::eventFilter(watched, event);
}
