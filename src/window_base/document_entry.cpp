/*
 * Builds the common parts of document windows (frame, save buttons, date strip) and serves their
 * typing, keys and warehouse checks. The functions keep no state of their own: widgets, queries
 * and callbacks come from the caller. Look_Up_Entry reads off the window's thread and leaves its
 * result in the caller's query. An empty optional differs by function: a lookup was given up, but
 * a transfer has nothing against it.
 */
#include "window_base/document_entry.h"

#include "widgets/box_kinds.h"

#include "widgets/widget_factory.h"
#include "window_base/window_parts.h"

#include "core/lookup_sql.h"
#include "core/dataset.h"
#include "widgets/date_presets.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "widgets/lookups.h"
#include "widgets/window_reads.h"
#include "core/sql.h"
#include "core/unit_money.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

// Gives the index of a line holding itemId, else -1. The current line wins over an earlier one:
// with ids 5, 7, 5 and current 2, item 5 gives 2 and item 7 gives 1. A blank current line gives -1
// even when another line holds the item.
int Accumulate_Line(const QList<QString>& lineItemIds, int current, const QString& itemId, bool mergeSameItem)
{
    if (!mergeSameItem || current < 0 || current >= lineItemIds.size()) return -1;
    if (lineItemIds.at(current).trimmed().isEmpty()) return -1;
    if (lineItemIds.at(current) == itemId) return current;
    return int(lineItemIds.indexOf(itemId));
}

// An empty result means no warehouse condition. isHidden asks about the box itself, so one that
// was shown keeps filtering after its page is left.
QString Entry_Warehouse_Filter(const QComboBox* box)
{
    if (!box || box->isHidden()) return QString();
    const QString w = box->currentText();
    if (w == All_Warehouses_Text) return QString();
    return w.trimmed();
}

// Blank and a read given up leave q closed. By_Code tells how the text was looked up, not that a
// row was found: with no match q is open and empty, so the caller has to test it. "@-12" is looked
// up as ID 12 in all warehouses, while "@-ab" goes on as a barcode or name.
std::optional<Entry_Lookup> Look_Up_Entry(QWidget* window, TZQuery* q, const QString& s, const QString& warehouse)
{
    q->Close();
    if (s.isEmpty()) return Entry_Lookup::Blank;
    // Each statement as the query will stand when it opens on its rows.
    const auto setUp = [&](const QString& sql, const QString& param, const QVariant& value, bool inWarehouse) {
        // The condition is appended as plain text, so a statement used with a warehouse has to end
        // inside its where clause.
        q->SetSQL(sql + (inWarehouse ? QStringLiteral(" and UPPER(CANG_KU)=UPPER(CAST(:CANG_KU AS VARCHAR(8191)))") : QString()));
        q->ParamByName(param)->SetValue(value);
        if (inWarehouse) q->ParamByName(QStringLiteral("CANG_KU"))->SetValue(Lookup_Sql::Text(warehouse));
    };
    if (s.startsWith(QStringLiteral("@-")) && Is_Numeric(s.mid(2))) {
        setUp(Lookup_Sql::Item_By_Code, QStringLiteral("ID"), Lookup_Sql::Number(s.mid(2)), false);
        if (!Open_Waiting(window, *q)) return std::nullopt;
        return Entry_Lookup::By_Id;
    }
    const bool inWarehouse = !warehouse.isEmpty();
    setUp(Lookup_Sql::Item_By_Name, QStringLiteral("PIN_MING"), Lookup_Sql::Text(s), inWarehouse);
    // Query_Read copies the statement and its values here, which frees q to be set up for the
    // barcode next.
    auto byName = std::make_shared<Query_Read>(*q);
    setUp(Lookup_Sql::Item_By_Barcode, QStringLiteral("TIAO_MA"), Lookup_Sql::Text(s), inWarehouse);
    auto byBarcode = std::make_shared<Query_Read>(*q);
    // One wait covers both lookups; a barcode match wins and the name is then not read.
    if (!Read_Waiting(window, [byBarcode, byName](Connection& c) {
            byBarcode->read(c);
            if (byBarcode->rows.rows.isEmpty()) byName->read(c);
        }))
        return std::nullopt;
    if (byBarcode->rows.rows.isEmpty()) {
        // q still carries the barcode statement, and Query_Read::open refuses a query whose text
        // differs from its own, so the name statement is put back first.
        setUp(Lookup_Sql::Item_By_Name, QStringLiteral("PIN_MING"), Lookup_Sql::Text(s), inWarehouse);
        byName->open(*q);
    } else {
        byBarcode->open(*q);
    }
    return Entry_Lookup::By_Code;
}

namespace {
// Answers in the list's spelling: "main" against a listed "Main " gives "Main".
std::optional<QString> listedName(const QStringList& warehouses, const QString& name)
{
    for (const QString& w : warehouses)
        if (w.trimmed().compare(name, Qt::CaseInsensitive) == 0) return w.trimmed();
    return std::nullopt;
}
} // namespace

// The first failed check is answered, with the side to correct. listedTarget may be null and is
// written only when nothing is refused.
std::optional<Transfer_Refusal> Transfer_Warehouse_Refusal(const QString& source, const QString& target,
                                                           const QStringList& warehouses, QString* listedTarget)
{
    const QString from = source.trimmed();
    const QString to = target.trimmed();
    if (to.isEmpty()) return Transfer_Refusal{QStringLiteral("调入仓库不能为空."), Transfer_Refusal::Target};
    if (from.compare(to, Qt::CaseInsensitive) == 0)
        return Transfer_Refusal{QStringLiteral("调出仓库和调入库存不能相同."), Transfer_Refusal::Source};
    // An empty source passes; only a named one has to be in the list.
    if (!from.isEmpty() && !listedName(warehouses, from))
        return Transfer_Refusal{QStringLiteral("调出仓库名称不存在。"), Transfer_Refusal::Source};
    const std::optional<QString> listed = listedName(warehouses, to);
    if (!listed) return Transfer_Refusal{QStringLiteral("调入仓库名称不存在。"), Transfer_Refusal::Target};
    if (listedTarget) *listedTarget = *listed;
    return std::nullopt;
}

QStringList Warehouse_Names(Connection& c)
{
    QStringList names;
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select MING_CHENG from CANG_KU_BIAO order by ID"));
    while (q.next()) names << q.value(0).toString().trimmed();
    return names;
}

// True means the key is used up. Keys go through click(), so they run what the mouse would,
// including the box check Bind_Keep puts on a save button; a hidden or disabled button leaves its
// key unused.
bool Document_Page_Key(const Document_Page_Keys& page, const QKeyEvent* e)
{
    if (Text_Box_Keeps_Key(e)) return false;
    auto clickable = [](QPushButton* b) { return b && b->isVisible() && b->isEnabled(); };
    switch (e->key()) {
    case Qt::Key_End:
        if (page.entryPage && clickable(page.save)) { page.save->click(); return true; }
        break;
    case Qt::Key_Insert:
        if (page.entryPage && clickable(page.savePrint)) { page.savePrint->click(); return true; }
        break;
    case Qt::Key_Escape:
        if (page.entryPage && clickable(page.cancel)) {
            // Esc works in steps: typed text is cleared first, and only with the box empty or
            // blank does Esc reach cancel.
            if (!page.box->text().trimmed().isEmpty()) {
                page.box->clear();
                return true;
            }
            // An empty box: the lines are dropped only when the user agrees.
            if (!page.hasLines || Ask_Yes_No(page.unsavedQuestion, QStringLiteral("确认"),
                                             DialogDefault::No)) page.cancel->click();
            // Used up even when the answer was No, so the caller does not treat this Esc as
            // unhandled.
            return true;
        }
        if (!page.entryPage && clickable(page.close)) { page.close->click(); return true; }
        break;
    case Qt::Key_F1:
        if (page.entryPage) { page.box->setFocus(); return true; }
        break;
    default: break;
    }
    return false;
}

void Show_Key_Hint_Tooltip(QLineEdit* box)
{
    QFile f(Program_Path(QStringLiteral("key1.txt")));
    // A file that cannot be opened clears the tooltip.
    box->setToolTip(f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
}

// window must not have a layout yet, since Qt refuses a second one. The buttons are only placed
// here; connecting them and adding pages is left to the caller.
Document_Frame Build_Document_Frame(QWidget* window, const QList<QPushButton*>& pageButtons, QPushButton* close)
{
    auto* root = new QVBoxLayout(window);
    auto* top = new QHBoxLayout;
    for (QPushButton* b : pageButtons) top->addWidget(b);
    top->addStretch();
    top->addWidget(close);
    root->addLayout(top);
    Document_Frame f;
    f.pages = Make<QTabWidget>(window, "PageControl1");
    // With the tab bar hidden the user cannot change pages there, so code has to do it.
    f.pages->tabBar()->hide();
    root->addWidget(f.pages, 1);
    f.status = new TStatusBar(window);
    f.status->setObjectName(QStringLiteral("StatusBar1"));
    root->addWidget(f.status);
    return f;
}

void Add_Document_Save_Buttons(QWidget* page, QBoxLayout* row, QPushButton*& save, QPushButton*& savePrint,
                               QPushButton*& cancel, const std::function<void(bool print)>& onSave,
                               const std::function<void()>& onCancel)
{
    save = Make<QPushButton>(page, "BitBtn_Save", QStringLiteral("保存(End)"));
    savePrint = Make<QPushButton>(page, "BitBtn_Save_Print", QStringLiteral("保存打印(Insert)"));
    cancel = Make<QPushButton>(page, "BitBtn_Cancel", QStringLiteral("取消(Esc)"));
    for (QPushButton* b : {save, savePrint, cancel}) row->addWidget(b);
    // Both keep the page: its boxes are checked by their kinds first.
    Bind_Keep(save, page, [onSave] { onSave(false); });
    Bind_Keep(savePrint, page, [onSave] { onSave(true); });
    // Cancel keeps nothing, so it is connected without the box check. With page as context the
    // connection ends when page is deleted.
    QObject::connect(cancel, &QPushButton::clicked, page, [onCancel] { onCancel(); });
}

Document_Date_Strip Add_Document_Date_Strip(QWidget* page, QHBoxLayout* row)
{
    Document_Date_Strip d;
    Date_Strip_Names names;
    names.comboName = "ComboBox_Select_Date";
    Add_Date_Strip(page, row, d.preset, d.from, d.to, names);
    d.preset->setCurrentIndex(Date_Preset_This_Month);
    // setCurrentIndex signals nothing when the index is already current, so the range is applied
    // outright and both dates are filled on return.
    Apply_Date_Preset(d.preset, d.from, d.to);
    return d;
}

// The arrows move through the hits while that list is shown, else through the document's lines. At
// either end the key is still used up. With no hit selected the row is -1, so Down picks row 0 and
// Up does nothing.
bool Entry_Box_Arrow_Key(QListWidget* hits, TDataSet* lines, int key)
{
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    if (!hits->isHidden()) {
        const int row = hits->currentRow();
        if (key == Qt::Key_Up && row > 0) hits->setCurrentRow(row - 1);
        if (key == Qt::Key_Down && row < hits->count() - 1) hits->setCurrentRow(row + 1);
    } else if (key == Qt::Key_Up) {
        Go_Prior(lines);
    } else {
        Go_Next(lines);
    }
    return true;
}
