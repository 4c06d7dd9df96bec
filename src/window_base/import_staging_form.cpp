/*
 * Holds rows in a memory table until they are imported, and lets the user fill that table by
 * pasting one column at a time. The constructor makes the fixed frame, and Build then adds the
 * fields, the paste buttons and the grid columns. The first column's paste brings the rows into
 * being and later ones fill them, with the Paste member carrying what the paste dialog needs from
 * one click to the next. For the import itself, Import_Confirmed asks, Staged_Rows hands the rows
 * out, and Import_Written closes the window or leaves the refused rows with their reasons.
 */
#include "window_base/import_staging_form.h"

#include "widgets/widget_factory.h"
#include "window_base/window_parts.h"

#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/shop_settings.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

const QString TImport_Staging_Form::Reason_Field = QStringLiteral("WEI_DAO_RU_YUAN_YIN");

namespace {
const QString Staging_Help_Text = QStringLiteral(
    "打开要导入的Excel表格文件，双击任意一列的列标题，选中整列数据内容，然后点击鼠标右键，弹出菜单，点[复制]菜单项。\r\n"
    "复制完毕在这里点导入数据，粘贴复制的内容，然后点确定。这样直到把所有的数据一列列粘贴完毕，没有内容的列可以不管，"
    "最后点[开始导入]即可。");
}

TImport_Staging_Form::TImport_Staging_Form(const QString& componentName, const QString& caption,
                                           const QString& targetKey, const QString& firstColumnText)
    : TModuleForm(componentName), m_targetKey(targetKey), m_firstColumnText(firstColumnText)
{
    setWindowTitle(caption);
    auto* v = new QVBoxLayout(this);
    Panel_Top = Make<QWidget>(this, "Panel_Top");
    Panel_Top->setMinimumHeight(87);
    v->addWidget(Panel_Top);

    MemDataset1 = Make<TMemDataset>(this, "MemDataset1");
    Datasource1 = new TDataSource(this);
    Datasource1->SetDataSet(MemDataset1);
    DBGrid1 = Make<TDBGrid>(this, "DBGrid1");
    DBGrid1->SetDataSource(Datasource1);
    DBGrid1->SetRowSelect(true);
    DBGrid1->SetReadOnly(true);
    Show_Row_Numbers(DBGrid1);
    // The filter sits on the viewport because eventFilter compares the watched object with it; on
    // the grid itself the resize test would not match.
    DBGrid1->viewport()->installEventFilter(this);
    v->addWidget(DBGrid1, 1);
    Paste.Grid = MemDataset1;
    Paste.No_Rows_Text = firstColumnText;

    PopupMenu1 = Make<QMenu>(this, "PopupMenu1");
    MenuItem_Edit_Mode = PopupMenu1->addAction(QStringLiteral("编辑模式"));
    MenuItem_Edit_Mode->setObjectName(QStringLiteral("MenuItem_Edit_Mode"));
    MenuItem_Edit_Mode->setCheckable(true);
    PopupMenu1->addSeparator();
    MenuItem_Delete = PopupMenu1->addAction(QStringLiteral("删除记录"));
    MenuItem_Delete->setObjectName(QStringLiteral("MenuItem_Delete"));
    PopupMenu1->addSeparator();
    MenuItem_Empty = PopupMenu1->addAction(QStringLiteral("清空所有"));
    MenuItem_Empty->setObjectName(QStringLiteral("MenuItem_Empty"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt reports this position in viewport coordinates for a scroll area, so it is the viewport
    // that maps it to the screen.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    connect(MenuItem_Edit_Mode, &QAction::triggered, this, [this] { MenuItem_Edit_ModeClick(); });
    connect(MenuItem_Delete, &QAction::triggered, this, [this] { BitBtn_DeleteClick(); });
    connect(MenuItem_Empty, &QAction::triggered, this, [this] { BitBtn_EmptyClick(); });

    Panel_Bottom = Make<QWidget>(this, "Panel_Bottom");
    Panel_Bottom->setMinimumHeight(73);
    auto* bottom = new QHBoxLayout(Panel_Bottom);
    Bottom_Options = new QHBoxLayout;
    bottom->addLayout(Bottom_Options, 1);
    BitBtn_OK = Make<QPushButton>(Panel_Bottom, "BitBtn_OK", QStringLiteral("开始导入"));
    BitBtn_Cancel = Make<QPushButton>(Panel_Bottom, "BitBtn_Cancel", QStringLiteral("取消"));
    BitBtn_OK->setDefault(true);
    bottom->addWidget(BitBtn_OK);
    bottom->addWidget(BitBtn_Cancel);
    v->addWidget(Panel_Bottom);
    Keep_Button(BitBtn_OK, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { Close_Form(); });
    Datasource1->OnDataChange = [this](TDataSource&) { Datasource1DataChange(); };
}

// Qt deletes the child widgets after this body has run, so the grid can still be read here. A form
// whose columns were never set up stores no layout.
TImport_Staging_Form::~TImport_Staging_Form()
{
    if (DBGrid1 && DBGrid1->ColumnCount() > 0) Save_Grid_Layout(DBGrid1);
}

// To be called once per form, after construction: Panel_Top takes a single layout, and each call
// makes a new set of buttons. The field definitions must be complete before CreateTable and Open.
// The ID comes first and the reason last, around the caller's columns, so those two names are not
// free for the caller.
void TImport_Staging_Form::Build(const QList<Staging_Column>& columns, const QList<Staging_Button>& buttons)
{
    m_columns = columns;
    m_buttons = buttons;
    MemDataset1->Close();
    MemDataset1->FieldDefs.Clear();
    MemDataset1->FieldDefs.Add(QStringLiteral("ID"), ftString, 255);
    // Text fields get 255 characters; the other types are defined with size 0, having no text
    // length to state.
    for (const Staging_Column& c : columns) MemDataset1->FieldDefs.Add(c.field, c.type, c.type == ftString ? 255 : 0);
    MemDataset1->FieldDefs.Add(Reason_Field, ftString, 255);
    MemDataset1->CreateTable();
    MemDataset1->Open();
    for (const Staging_Column& c : columns)
        if (c.moneyFormat) MemDataset1->FieldByName(c.field)->SetDisplayFormat(Settings().Money_Format);

    auto* grid = new QGridLayout(Panel_Top);
    int at = 0;
    // Eight buttons to a row, counted on through the three fixed ones: after 14 paste buttons,
    // delete has at 14 and lands in row 1, column 6, and the help button has at 16 and starts row
    // 2.
    const int perRow = 8;
    for (const Staging_Button& b : buttons) {
        auto* w = Make<QPushButton>(Panel_Top, b.name, b.caption);
        m_buttonWidgets.insert(QString::fromLatin1(b.name), w);
        grid->addWidget(w, at / perRow, at % perRow);
        ++at;
        // The click handler lives on after the caller's list may be gone, so it captures a copy
        // and not the loop's reference.
        const Staging_Button copy = b;
        connect(w, &QPushButton::clicked, this, [this, copy] { Column_Button_Click(copy); });
    }
    BitBtn_Delete = Make<QPushButton>(Panel_Top, "BitBtn_Delete", QStringLiteral("删除记录(&D)"));
    BitBtn_Empty = Make<QPushButton>(Panel_Top, "BitBtn_Empty", QStringLiteral("清空所有(&E)"));
    BitBtn_Import_Help = Make<QPushButton>(Panel_Top, "BitBtn_Import_Help", QStringLiteral("如何导入"));
    for (QPushButton* w : {BitBtn_Delete, BitBtn_Empty, BitBtn_Import_Help}) {
        grid->addWidget(w, at / perRow, at % perRow);
        ++at;
    }
    connect(BitBtn_Delete, &QPushButton::clicked, this, [this] { BitBtn_DeleteClick(); });
    connect(BitBtn_Empty, &QPushButton::clicked, this, [this] { BitBtn_EmptyClick(); });
    connect(BitBtn_Import_Help, &QPushButton::clicked, this, [this] { BitBtn_Import_HelpClick(); });
    // The buttons exist only now, so their state is worked out once here; data changes raised
    // while the table was opened came too early for them.
    Setup_Grid();
    Datasource1DataChange();
}

// Rebuilds the grid's columns from m_columns, so it can run again at each resize. A column with
// shown false is left out of the grid but remains a field, and Staged_Rows still returns it.
void TImport_Staging_Form::Setup_Grid()
{
    QList<GridColumnSetup> setup;
    setup << GridColumnSetup{QStringLiteral("ID"), QStringLiteral("序号"), 0.05, Qt::AlignCenter, QString()};
    for (const Staging_Column& c : m_columns)
        if (c.shown) setup << GridColumnSetup{c.field, c.caption, c.width, c.alignment, QString()};
    setup << GridColumnSetup{Reason_Field, QStringLiteral("未导入原因"), 0.12, {}, QString()};
    Setup_Grid_Columns(DBGrid1, setup);
}

// Resizes that come before Build find the table closed and are passed over. The event always goes
// on to the base class, so the grid still handles its own resize.
bool TImport_Staging_Form::eventFilter(QObject* watched, QEvent* event)
{
    // The column widths are shares of the grid's width: set again whenever
    // the grid changes size.
    if (watched == DBGrid1->viewport() && event->type() == QEvent::Resize && MemDataset1->Active()) Setup_Grid();
    return TModuleForm::eventFilter(watched, event);
}

// Gives a null pointer for a name that Build made no button for; the fixed buttons for deleting,
// emptying and help are not in this map.
QPushButton* TImport_Staging_Form::Column_Button(const QString& name) const { return m_buttonWidgets.value(name); }

void TImport_Staging_Form::Column_Button_Click(const Staging_Button& button)
{
    // The first column's button may work on an empty table because its paste makes the rows; any
    // other column would have nothing to fill, and the user is told to start with the first.
    if (!button.first && (!MemDataset1->Active() || MemDataset1->IsEmpty())) {
        Show_Message(m_firstColumnText);
        return;
    }
    MemDataset1->CheckBrowseMode();
    Open_Import_Mode(this, button.prompt, {m_targetKey, button.columnKey}, Paste);
}

// Greys a paste button once its column has a value in the current row, judging by that row alone.
// If the current row has an empty field, the button stays usable even when other rows are filled.
// An empty table enables the buttons again, a closed one disables those that can grey.
void TImport_Staging_Form::Datasource1DataChange()
{
    const bool open = MemDataset1->Active();
    const bool empty = !open || MemDataset1->IsEmpty();
    for (const Staging_Button& b : m_buttons) {
        QPushButton* w = m_buttonWidgets.value(QString::fromLatin1(b.name));
        // m_buttons is set at the start of Build, before the widgets are made, so a data change in
        // between finds no widget yet.
        if (!w) continue;
        if (!b.greysWhenFilled) {
            w->setEnabled(true);
            continue;
        }
        bool enabled = open;
        if (open && !empty) enabled = MemDataset1->FieldByName(b.field)->AsString().isEmpty();
        if (open && empty) enabled = true;
        w->setEnabled(enabled);
    }
}

void TImport_Staging_Form::BitBtn_DeleteClick()
{
    if (!MemDataset1->Active() || MemDataset1->IsEmpty()) return;
    Confirm_Delete(MemDataset1);
}

void TImport_Staging_Form::BitBtn_EmptyClick()
{
    if (Ask(QStringLiteral("确认清空 ？"), QStringLiteral("确认"), DialogButtons::YesNo,
            DialogDefault::No) != DialogAnswer::Yes) return;
    MemDataset1->CheckBrowseMode();
    MemDataset1->DisableControls();
    MemDataset1->EmptyTable();
    MemDataset1->EnableControls();
    // The rows remembered from the last paste of the first column are gone, so a later column must
    // not be matched against them.
    Paste.Forget_Rows();
    Datasource1DataChange();
}

void TImport_Staging_Form::BitBtn_Import_HelpClick() { Show_Message(Staging_Help_Text); }

void TImport_Staging_Form::MenuItem_Edit_ModeClick()
{
    // The click has already ticked the item, so the tick is taken back when there is no table to
    // edit.
    if (!MemDataset1->Active()) {
        MenuItem_Edit_Mode->setChecked(false);
        return;
    }
    const bool editing = MenuItem_Edit_Mode->isChecked();
    // Row selection and read-only change together: a cell can be edited only when the grid does
    // not select whole rows.
    DBGrid1->SetRowSelect(!editing);
    DBGrid1->SetReadOnly(!editing);
}

// Copies each row into a map keyed by field name, the ID and the reason included. It reads by row
// index through the view and does not step the cursor. An edit still open is ended first, and a
// closed table gives an empty list.
QList<QVariantMap> TImport_Staging_Form::Staged_Rows() const
{
    QList<QVariantMap> rows;
    TMemDataset* m = MemDataset1;
    if (!m->Active()) return rows;
    m->CheckBrowseMode();
    for (int r = 0; r < m->ViewRowCount(); ++r) {
        QVariantMap row;
        for (int f = 0; f < m->FieldCount(); ++f) row.insert(m->Fields(f)->FieldName(), m->ViewValue(r, f));
        rows << row;
    }
    return rows;
}

// The reasons are matched to the rows by position, an empty reason meaning imported. With reasons
// "", "X", "" the first and third rows are deleted and the second stays, showing X. Rows beyond
// the end of the list are left as they are.
void TImport_Staging_Form::Keep_Rows_Not_Imported(const QStringList& reasons)
{
    TMemDataset* m = MemDataset1;
    m->CheckBrowseMode();
    m->DisableControls();
    QList<TBookmark> rows;
    // All bookmarks are collected before anything is deleted, because a deletion moves the cursor
    // and shifts the rows behind it, and the positions would no longer match the reasons.
    for (m->First(); !m->Eof(); m->Next()) rows << m->GetBookmark();
    for (int i = 0; i < rows.size() && i < reasons.size(); ++i) {
        if (!m->GotoBookmark(rows[i])) continue;
        if (reasons[i].isEmpty()) {
            m->Delete();
        } else {
            m->Edit();
            m->FieldByName(Reason_Field)->SetAsString(reasons[i]);
            m->Post();
        }
    }
    m->First();
    m->EnableControls();
    Datasource1DataChange();
}

bool TImport_Staging_Form::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Going through the button gives Esc the same path as a mouse click, and Qt ignores the
        // call while the button is disabled. Esc with a modifier is left to the base class.
        BitBtn_Cancel->click();
        return true;
    }
    return TModuleForm::FormKeyDown(event);
}

Staging_Column Staging_Text_Column(const char* field, const char* caption, double width, bool shown)
{
    return Staging_Column{QString::fromLatin1(field), ftString, QString::fromUtf8(caption), shown, width, {}, false};
}

// With money set, Build gives the field the shop's money format; otherwise the number keeps the
// field's own display. Field names are read as Latin-1 and captions as UTF-8, since captions may
// be Chinese.
Staging_Column Staging_Number_Column(const char* field, const char* caption, double width, bool money, bool shown)
{
    return Staging_Column{QString::fromLatin1(field), ftFloat, QString::fromUtf8(caption), shown, width,
                          Qt::AlignRight | Qt::AlignVCenter, money};
}

// Builds the dialog's prompt around what: "品名" gives "请粘贴要导入的品名列表：". The result is not marked as
// the first column, so for the button that creates the rows the caller has to set first itself, or
// its click is refused while the table is empty.
Staging_Button Paste_Button(const char* name, const char* caption, const char* key, const char* what, const char* field,
                            bool greysWhenFilled)
{
    return Staging_Button{name,
                          QString::fromUtf8(caption),
                          QString::fromLatin1(key),
                          QStringLiteral("请粘贴要导入的") + QString::fromUtf8(what) + QStringLiteral("列表："),
                          QString::fromLatin1(field),
                          false,
                          greysWhenFilled};
}

bool TImport_Staging_Form::Import_Confirmed(const QString& emptyText)
{
    // Ends an edit still open in the grid, so that the last cell typed counts among the rows to
    // import.
    MemDataset1->CheckBrowseMode();
    if (!MemDataset1->Active() || MemDataset1->IsEmpty()) {
        Show_Message(emptyText);
        return false;
    }
    return Ask(QStringLiteral("确认导入 ？"), QStringLiteral("确认"), DialogButtons::YesNo,
               DialogDefault::Yes) == DialogAnswer::Yes;
}

void TImport_Staging_Form::Import_Written(const std::function<void()>& showList, int skipped, const QStringList& reasons,
                                          const QString& doneText, const QString& partialText)
{
    // showList and the message box may let other events run, and the form can be destroyed
    // meanwhile. The QPointer then turns null, and it is tested before a member is used again.
    QPointer<TImport_Staging_Form> self(this);
    showList();
    if (!self) return;
    if (skipped == 0) {
        Show_Message(doneText);
        if (self) Close_Form();
        return;
    }
    // At least one row was skipped, so the window stays open: the imported rows are removed first,
    // and the message appears over a grid that already shows what is left and why.
    Keep_Rows_Not_Imported(reasons);
    Show_Message(partialText);
}
