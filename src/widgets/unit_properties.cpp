/*
 * Reads, writes and edits the pick lists, each kept as line-separated text in its own column of
 * the single row of SHU_XING_BIAO. A mode name selects the column through kPickListModes, both for
 * the free functions and for the dialog, which holds it in the hidden Edit_Mode. The dialog loads
 * the row through ZQuery1 as it opens, and Edit_ModeChange shows the column asked for. From then
 * on ListBox1 is the working copy: the buttons change only that, and save writes it back as a
 * whole when the dialog closes.
 */
#include "widgets/unit_properties.h"
#include "core/document.h"
#include "widgets/database_wait.h"
#include "widgets/widget_factory.h"

#include "core/dialogs.h"
#include "core/lookup_statements.h"
#include "widgets/form_helpers.h"
#include "widgets/lookups.h"
#include "core/sql.h"
#include "widgets/unit_filter.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <algorithm>

Tform_properties* form_properties = nullptr;

namespace {

// Each row gives the mode name, which is also the column in SHU_XING_BIAO, then the window title
// and the statement that regathers the entries. The flag tells how to read that statement's
// result: true means one row holding the saved list text, false means one value per row.
const PickListMode kPickListModes[] = {
    {"DAN_WEI", "单位管理", "SELECT DISTINCT DAN_WEI FROM SHANG_PIN_BIAO", false},
    {"GUI_GE", "规格管理", "SELECT DISTINCT GUI_GE FROM SHANG_PIN_BIAO", false},
    {"LEI_BIE", "类别管理", "SELECT DISTINCT LEI_BIE FROM SHANG_PIN_BIAO", false},
    {"PIN_PAI", "品牌管理", "SELECT DISTINCT PIN_PAI FROM SHANG_PIN_BIAO", false},
    {"YAN_SE", "颜色管理", "SELECT DISTINCT YAN_SE FROM SHANG_PIN_BIAO", false},
    {"CHI_MA", "尺码管理", "SELECT DISTINCT CHI_MA FROM SHANG_PIN_BIAO", false},
    {"CHAN_DI", "产地管理", "SELECT DISTINCT CHAN_DI FROM SHANG_PIN_BIAO", false},
    {"CAI_ZHI", "材质管理", "SELECT DISTINCT CAI_ZHI FROM SHANG_PIN_BIAO", false},
    {"LEI_XING", "级别管理", "SELECT DISTINCT LEI_XING FROM HUI_YUAN_BIAO", false},
    {"ZHI_WU", "职务管理", "SELECT DISTINCT ZHI_WU FROM YUAN_GONG_BIAO", false},
    {"SHENG_FEN", "省份管理", "SELECT  SHENG_FEN FROM SHU_XING_BIAO", true},
    {"CHENG_SHI", "城市管理", "SELECT  CHENG_SHI FROM SHU_XING_BIAO", true},
    {"GUO_JIA", "国家管理", "SELECT  GUO_JIA FROM SHU_XING_BIAO", true},
    // A text blob takes no DISTINCT; the one row's text is read as it is.
    {"XING_BIE", "性别管理", "SELECT XING_BIE FROM SHU_XING_BIAO", true},
    {"GONG_SI_MING_CHENG", "店铺名称管理", "SELECT DISTINCT GONG_SI_MING_CHENG FROM XIAO_SHOU_BIAO", false},
    {"SHOU_YIN_TAI", "收银台管理", "SELECT DISTINCT SHOU_YIN_TAI FROM XIAO_SHOU_BIAO", false},
};

// Ends every entry, the last included, with a line break, which is the form Pick_List_Lines
// undoes. {"A", ""} is stored as "A\r\n\r\n" and comes back as the same two entries, because just
// one trailing empty piece is dropped there.
QString storedText(const QStringList& entries)
{
    QString text;
    for (const QString& e : entries) text += e + QStringLiteral("\r\n");
    return text;
}

// A text blob can arrive as raw bytes, which are decoded as UTF-8 here rather than left to the
// variant's own conversion.
QString blobText(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

} // namespace

// Needs the exact column name, with letter case and without blanks around it. Callers must check
// for null, which means an unknown mode; the pointer otherwise stays valid for the whole run.
const PickListMode* Pick_List_Mode(const QString& modeName)
{
    for (const PickListMode& m : kPickListModes)
        if (modeName == QLatin1String(m.column)) return &m;
    return nullptr;
}

QStringList Pick_List_Mode_Names()
{
    QStringList names;
    for (const PickListMode& m : kPickListModes) names << QString::fromLatin1(m.column);
    return names;
}

// Replaces the choices of a combo box without disturbing what the user has in it. The signals are
// blocked so that the rebuilding does not look like a change of selection, and lastEntry always
// ends up below the stored entries.
void Refill_Pick_Combo(Connection& c, QComboBox* combo, const QString& modeName, const QString& lastEntry)
{
    if (!combo) return;
    const QString text = combo->currentText();
    const QSignalBlocker block(combo);
    combo->clear();
    for (const QString& line : Read_Pick_List(c, modeName))
        if (!line.trimmed().isEmpty()) combo->addItem(line.trimmed());
    combo->addItem(lastEntry);
    // Adding items to an empty box selects the first one, so the selection is dropped before the
    // earlier text is put back. That text survives even when it is no longer among the entries.
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

// An unknown mode or a missing row gives an empty list, while giving up the wait throws, so
// callers can tell "nothing stored" from "not read".
QStringList Read_Pick_List(Connection& c, const QString& modeName)
{
    const PickListMode* m = Pick_List_Mode(modeName);
    if (!m) return {};
    // Read as boxes and editors open: a small read (no transaction started
    // in the engine for it), off the window's thread from a window. Given
    // up, nothing is read: an error, never an empty list that a save would
    // store over the entries.
    const QString sql = QStringLiteral("SELECT FIRST 1 %1 FROM SHU_XING_BIAO").arg(QLatin1String(m->column));
    // The result is shared with the reading function, so it stays alive for that function even if
    // this one has already left with the exception.
    auto found = std::make_shared<Lookup_Rows>();
    if (!Read_Off_Window_Thread(c, [found, sql](Connection& own) { *found = Read_Small(own, sql, {}, 1); }))
        throw DbError(QStringLiteral("已经不再等待数据库服务器。"));
    if (found->rows.isEmpty()) return {};
    return Pick_List_Lines(blobText(found->rows.constFirst().value(0)));
}

// Replaces the whole list of one mode; the other columns keep their contents. An unknown mode
// writes nothing and raises no error.
void Write_Pick_List(Connection& c, const QString& modeName, const QStringList& entries)
{
    const PickListMode* m = Pick_List_Mode(modeName);
    if (!m) return;
    // The column comes from the table of modes, not from the argument, because it is pasted into
    // the statement; the text itself is bound.
    const QString column = QLatin1String(m->column);
    const QString text = storedText(entries);
    // The table holds one row, which has no key: it is created when missing
    // and otherwise written as a whole.
    if (Sql_Value(c, QStringLiteral("SELECT COUNT(*) FROM SHU_XING_BIAO")).toInt() == 0)
        Sql_Exec(c, QStringLiteral("INSERT INTO SHU_XING_BIAO (%1) VALUES (?)").arg(column), {text});
    else
        Sql_Exec(c, QStringLiteral("UPDATE SHU_XING_BIAO SET %1=?").arg(column), {text});
}

Tform_properties::Tform_properties(QWidget* parent) : QDialog(parent)
{
    form_properties = this;
    setObjectName(QStringLiteral("form_properties"));
    setWindowTitle(QStringLiteral("form_properties"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(443, 492);

    ListBox1 = Make<QListWidget>(this, "ListBox1");
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Without this, Qt could make one of the buttons the dialog's default and press it on
        // Enter.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn_Add = button("BitBtn_Add", QStringLiteral("添加(&A)"));
    BitBtn_Edit = button("BitBtn_Edit", QStringLiteral("编辑(&E)"));
    BitBtn_Move_Up = button("BitBtn_Move_Up", QStringLiteral("上移(&U)"));
    BitBtn_Move_Down = button("BitBtn_Move_Down", QStringLiteral("下移(&M)"));
    BitBtn_Delete = button("BitBtn_Delete", QStringLiteral("删除(&D)"));
    BitBtn_Get_Sales_List = button("BitBtn_Get_Sales_List", QStringLiteral("重新获取所有记录"));
    BitBtn_OK = button("BitBtn_OK", QStringLiteral("保存(End)"));
    BitBtn_Cancel = button("BitBtn_Cancel", QStringLiteral("取消(Esc)"));
    // Carries the mode name. Changing its text is what switches the dialog to another list.
    Edit_Mode = Make<QLineEdit>(this, "Edit_Mode");
    Edit_Mode->hide();
    ZQuery1 = Make<TZQuery>(this, "ZQuery1", &Shared_Connection());
    ZQuery2 = Make<TZQuery>(this, "ZQuery2", &Shared_Connection());
    ZQuery2->SetReadOnly(true);

    PopupMenu1 = Make<QMenu>(this, "PopupMenu1");
    MenuItem_Add = PopupMenu1->addAction(QStringLiteral("添加"));
    MenuItem_Edit = PopupMenu1->addAction(QStringLiteral("编辑"));
    PopupMenu1->addSeparator();
    MenuItem_Move_Up = PopupMenu1->addAction(QStringLiteral("上移"));
    MenuItem_Move_Down = PopupMenu1->addAction(QStringLiteral("下移"));
    MenuItem_Sort = PopupMenu1->addMenu(QStringLiteral("排序"));
    MenuItem6 = MenuItem_Sort->addAction(QStringLiteral("升序"));
    MenuItem4 = MenuItem_Sort->addAction(QStringLiteral("降序"));
    MenuItem_Sort->addSeparator();
    MenuItem9 = MenuItem_Sort->addAction(QStringLiteral("还原"));
    PopupMenu1->addSeparator();
    MenuItem_Delete = PopupMenu1->addAction(QStringLiteral("删除"));
    MenuItem6->setObjectName(QStringLiteral("MenuItem6"));
    MenuItem4->setObjectName(QStringLiteral("MenuItem4"));
    MenuItem9->setObjectName(QStringLiteral("MenuItem9"));
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the requested position is relative to the viewport, so it is mapped
    // from there and not from the list box.
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(p)); });

    auto* main = new QHBoxLayout(this);
    main->addWidget(ListBox1, 1);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {BitBtn_Add, BitBtn_Edit, BitBtn_Move_Up, BitBtn_Move_Down, BitBtn_Delete,
                           BitBtn_Get_Sales_List})
        side->addWidget(b);
    side->addStretch(1);
    side->addWidget(BitBtn_OK);
    side->addWidget(BitBtn_Cancel);
    main->addLayout(side);

    connect(Edit_Mode, &QLineEdit::textChanged, this, [this] { Edit_ModeChange(); });
    connect(BitBtn_Add, &QPushButton::clicked, this, [this] { BitBtn_AddClick(); });
    connect(MenuItem_Add, &QAction::triggered, this, [this] { BitBtn_AddClick(); });
    connect(BitBtn_Edit, &QPushButton::clicked, this, [this] { BitBtn_EditClick(); });
    connect(MenuItem_Edit, &QAction::triggered, this, [this] { BitBtn_EditClick(); });
    connect(BitBtn_Delete, &QPushButton::clicked, this, [this] { BitBtn_DeleteClick(); });
    connect(MenuItem_Delete, &QAction::triggered, this, [this] { BitBtn_DeleteClick(); });
    connect(BitBtn_Move_Up, &QPushButton::clicked, this, [this] { BitBtn_Move_UpClick(); });
    connect(MenuItem_Move_Up, &QAction::triggered, this, [this] { BitBtn_Move_UpClick(); });
    connect(BitBtn_Move_Down, &QPushButton::clicked, this, [this] { BitBtn_Move_DownClick(); });
    connect(MenuItem_Move_Down, &QAction::triggered, this, [this] { BitBtn_Move_DownClick(); });
    connect(MenuItem6, &QAction::triggered, this, [this] { MenuItem6Click(); });
    connect(MenuItem4, &QAction::triggered, this, [this] { MenuItem4Click(); });
    connect(MenuItem9, &QAction::triggered, this, [this] { MenuItem9Click(); });
    connect(BitBtn_Get_Sales_List, &QPushButton::clicked, this, [this] { BitBtn_Get_Sales_ListClick(); });
    Bind_Keep(BitBtn_OK, this, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });

    // Installed last, so that every widget made above passes its End, Escape and Delete keys
    // through eventFilter.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    ZQuery1->SetSQL(QStringLiteral("Select * from SHU_XING_BIAO"));
    // This query only supplies the stored texts; changes go back through Write_Pick_List.
    ZQuery1->SetReadOnly(true);
    // The one row of lists, read with the window's opening off its thread;
    // the list asked for shows from it.
    Open_And_Fill(this, ZQuery1, [this] {
        // The mode is normally set while the query is still closed, and Edit_ModeChange then does
        // nothing. Repeating it once the row has arrived fills the list.
        Edit_ModeChange();
        keepRestore();
    });
}

Tform_properties::~Tform_properties()
{
    if (form_properties == this) form_properties = nullptr;
}

// Reads the entries back from the list box in their shown order, which is the order save stores.
QStringList Tform_properties::Entries() const
{
    QStringList out;
    for (int i = 0; i < ListBox1->count(); ++i) out << ListBox1->item(i)->text();
    return out;
}

void Tform_properties::setEntries(const QStringList& entries)
{
    ListBox1->clear();
    ListBox1->addItems(entries);
}

// Builds the question from the first half of the window title: "单位管理" has four characters, the
// first two are kept, and the result is "请输入单位名称：". It therefore depends on the title set by
// Edit_ModeChange.
QString Tform_properties::prompt() const
{
    const QString caption = windowTitle();
    return QStringLiteral("请输入") + caption.left(caption.size() / 2) + QStringLiteral("名称：");
}

void Tform_properties::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // Shown with its lists: the opening's read is waited for here.
    if (visible) Run_Window_Opening(this);
}

void Tform_properties::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// These keys work wherever the focus is, so End saves instead of jumping to the last entry. Escape
// closes the dialog and thereby saves as well, through closeEvent.
bool Tform_properties::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_End:
            BitBtn_OK->click();
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_Delete:
            BitBtn_Delete->click();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Shows the list of the current mode from the row read at opening. Entries changed in the box but
// not saved are replaced, and an unknown mode leaves both the list and the title as they are.
void Tform_properties::Edit_ModeChange()
{
    if (!ZQuery1->Active()) return;
    const PickListMode* m = Pick_List_Mode(Edit_Mode->text());
    if (!m) return;
    QStringList entries;
    ZQuery1->First();
    if (!ZQuery1->IsEmpty()) entries = Pick_List_Lines(ZQuery1->FieldByName(QLatin1String(m->column))->AsString());
    setEntries(entries);
    setWindowTitle(QString::fromUtf8(m->caption));
}

void Tform_properties::FormShow()
{
    keepRestore();
}

void Tform_properties::BitBtn_AddClick()
{
    QString answer;
    if (!Input_Box(QStringLiteral("添加"), prompt(), answer) || answer.isEmpty()) return;
    if (Line_In_Strings(answer, Entries())) {
        Show_Message(QStringLiteral("要添加的内容已存在!"));
        return;
    }
    // The new entry goes below the selected one, or to the end when nothing is selected. A row can
    // be current without being selected, hence the second test.
    const int selected = ListBox1->currentRow();
    auto* item = new QListWidgetItem(answer);
    if (selected < 0 || !ListBox1->item(selected)->isSelected()) ListBox1->addItem(item);
    else ListBox1->insertItem(selected + 1, item);
    ListBox1->setCurrentItem(item);
    keepRestore();
}

void Tform_properties::BitBtn_EditClick()
{
    QListWidgetItem* item = ListBox1->currentItem();
    if (!item || !item->isSelected()) return;
    // The present text is offered for editing; cancelling or clearing it keeps the entry
    // unchanged.
    QString answer = item->text();
    if (Input_Box(QStringLiteral("编辑"), prompt(), answer) && !answer.isEmpty()) item->setText(answer);
    keepRestore();
}

void Tform_properties::BitBtn_DeleteClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || !ListBox1->item(row)->isSelected()) return;
    if (!Ask_Yes_No(QStringLiteral("确认删除 ？"), QStringLiteral("确认"), DialogDefault::No)) return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete ListBox1->takeItem(row);
    if (ListBox1->count() > 0) {
        // Selects the entry that moved into the gap, or the new last one: after deleting row 2 of
        // three, two remain and min(2, 1) selects row 1. Repeated deleting needs no new click.
        ListBox1->setCurrentRow(std::min(row, ListBox1->count() - 1));
        ListBox1->setFocus();
    }
    keepRestore();
}

void Tform_properties::BitBtn_Move_UpClick()
{
    const int row = ListBox1->currentRow();
    // The first row has nowhere to go, and no current row gives -1; both end here.
    if (row <= 0 || !ListBox1->item(row)->isSelected()) return;
    QListWidgetItem* item = ListBox1->takeItem(row);
    ListBox1->insertItem(row - 1, item);
    ListBox1->setCurrentItem(item);
    keepRestore();
}

void Tform_properties::BitBtn_Move_DownClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= ListBox1->count() - 1 || !ListBox1->item(row)->isSelected()) return;
    QListWidgetItem* item = ListBox1->takeItem(row);
    // Taking the item out shifts the later ones up, so row + 1 lies just past the old neighbour.
    // Moving A down in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
    ListBox1->insertItem(row + 1, item);
    ListBox1->setCurrentItem(item);
    keepRestore();
}

void Tform_properties::MenuItem6Click()
{
    // Sorting stays switched on afterwards, which is why later refills of the list check for it.
    ListBox1->setSortingEnabled(true);
    ListBox1->sortItems(Qt::AscendingOrder);
}

void Tform_properties::MenuItem4Click()
{
    if (ListBox1->count() == 0) return;
    // Reverses the present order, so it gives a descending list after an ascending sort. Automatic
    // sorting has to go off first, or the refilled entries would be put back in ascending order.
    ListBox1->setSortingEnabled(false);
    QStringList entries = Entries();
    std::reverse(entries.begin(), entries.end());
    setEntries(entries);
}

void Tform_properties::MenuItem9Click()
{
    // Puts back the entries held in m_restore. An active sort is applied again, so the order may
    // differ from the one kept.
    setEntries(m_restore);
    if (ListBox1->isSortingEnabled()) ListBox1->sortItems(Qt::AscendingOrder);
}

// Regathers the entries with the mode's own statement and replaces the whole list with them. Only
// the list box changes; the database keeps the old list until save runs.
void Tform_properties::BitBtn_Get_Sales_ListClick()
{
    const PickListMode* m = Pick_List_Mode(Edit_Mode->text());
    if (!Ask_Yes_No(QStringLiteral("确认获取所有记录 ？"), QStringLiteral("确认"), DialogDefault::Yes)) return;
    if (!m) return;
    ZQuery2->Close();
    ZQuery2->SetSQL(QString::fromLatin1(m->rebuild));
    // Off the window's thread: it reads the sales' columns; given up, the
    // list stays as it was.
    if (!Open_Waiting(this, *ZQuery2)) return;
    QStringList entries;
    // A saved list arrives as one text and is split into lines, its outer blanks trimmed first.
    // Otherwise each row is one entry, and blank values are passed over.
    if (m->savedText) {
        ZQuery2->First();
        if (!ZQuery2->IsEmpty()) entries = Pick_List_Lines(ZQuery2->Fields(0)->AsString().trimmed());
    } else {
        for (ZQuery2->First(); !ZQuery2->Eof(); ZQuery2->Next()) {
            const QString v = ZQuery2->Fields(0)->AsString();
            if (!v.trimmed().isEmpty()) entries << v;
        }
    }
    setEntries(entries);
    if (ListBox1->isSortingEnabled()) ListBox1->sortItems(Qt::AscendingOrder);
}

void Tform_properties::save()
{
    // With the query closed, the stored list was never shown. Writing the empty box would wipe the
    // entries in the database.
    if (!ZQuery1->Active()) return;
    // On the window's write road (one row, absolute values).
    Run_Write_Waiting([mode = Edit_Mode->text(), entries = Entries()](Connection& c) {
        // Works on the mode and entries copied before the write starts, so it does not touch the
        // widgets.
        Write_Document(c, [&] { Write_Pick_List(c, mode, entries); });
    });
}

void Tform_properties::BitBtn_OKClick()
{
    // Saving comes before the flag is set and the window closed, so an exception leaves the dialog
    // open with its entries and the flag still false.
    save();
    // Tells closeEvent that the list has just been stored, which avoids a second write.
    m_closingAfterSave = true;
    close();
    m_closingAfterSave = false;
}

void Tform_properties::BitBtn_CancelClick()
{
    // Closing runs closeEvent, so this button stores the list too.
    close();
}

void Tform_properties::closeEvent(QCloseEvent* event)
{
    // Every way of closing saves the list first; a failed save keeps the
    // window open.
    event->ignore();
    if (!m_closingAfterSave) save();
    // Reached only when save has not thrown; until then the event stays ignored. The base handler
    // then rejects the visible dialog, which ends exec.
    event->accept();
    QDialog::closeEvent(event);
}

void Show_Properties_Form(const QString& modeName)
{
    // Only one such dialog exists at a time; a call made while it is open does nothing.
    if (form_properties) return;
    Tform_properties dlg;
    dlg.Edit_Mode->setText(modeName);
    dlg.exec();
}
