/*
 * Hooks a table's post and delete events so that rows changed by hand become commands of the
 * owner's sale, and writes the sale's lines back into the rows. A hand edit goes from Before_Post
 * through Run to the owner, and the resulting line is written into the row before it posts;
 * After_Post then reports it. A deletion is split the same way between Before_Delete and
 * After_Delete. The view's own writes raise m_writing, which makes these handlers step aside, so
 * showing a line does not run a command again.
 */
#include "sales/sale_rows_view.h"

#include "core/shop_settings.h"
#include "sale_model/item_lines.h"
#include "sales/sale_line_rows.h"

#include <QScopeGuard>
#include <utility>

Sale_Rows_View::Sale_Rows_View(TMemDataset* rows) : m_rows(rows)
{
    if (!m_rows) return;
    m_rows->BeforePost = [this](TDataSet& ds) { return Before_Post(ds); };
    m_rows->AfterPost = [this](TDataSet& ds) { After_Post(ds); };
    m_rows->BeforeDelete = [this](TDataSet& ds) { return Before_Delete(ds); };
    m_rows->AfterDelete = [this](TDataSet& ds) { After_Delete(ds); };
    m_rows->AfterOpen = [this](TDataSet& ds) {
        if (Opened) Opened(ds);
    };
}

Sale_Rows_View::~Sale_Rows_View()
{
    // The handlers capture this, so they are taken off a table that outlives the view; the
    // QPointer is null when the table went first.
    if (!m_rows) return;
    m_rows->BeforePost = nullptr;
    m_rows->AfterPost = nullptr;
    m_rows->BeforeDelete = nullptr;
    m_rows->AfterDelete = nullptr;
    m_rows->AfterOpen = nullptr;
}

std::optional<Order_Money_Line> Sale_Rows_View::Run(const Sale_Command_Result& r, TDataSet& ds, int position)
{
    if (r.refused()) {
        ds.Cancel();
        if (m_owner.refuse) m_owner.refuse(r.refusal);
        return std::nullopt;
    }
    if (m_owner.keep) m_owner.keep(r);
    // Read from the result itself, at the position the line has after the command.
    return r.sale.lines.value(position);
}

bool Sale_Rows_View::Before_Post(TDataSet& ds)
{
    if (Writing()) return true;
    const bool inserting = ds.State() == dsInsert;
    const int position = ds.CurrentViewRow();
    Order_Money_Line typed = Sale_Line_Of_Row(ds);
    std::optional<Order_Money_Line> taken;
    if (m_owner.now) {
        if (!inserting) {
            // A cell typed into: the row as typed, a command of the sale.
            Mark_Sale_Line(typed, Settings().Allow_Below_Cost);
            taken = Run(Set_Sale_Line_Cells(m_owner.now(), position, typed), ds, position);
        } else if (m_owner.enters && position == ds.ViewRowCount() - 1) {
            if (m_owner.enters(typed)) {
                const Sale_Model& sale = m_owner.now();
                // The size before the command is the new line's index: with 3 lines in the sale,
                // the added one is at 3.
                taken = Run(Add_Sale_Line(sale, typed), ds, int(sale.lines.size()));
            }
        }
    }
    if (!taken) {
        // Refused, or no line of the sale: the row goes back as it was.
        if (ds.State() == dsEdit || ds.State() == dsInsert) ds.Cancel();
        if (m_owner.taken) m_owner.taken();
        return false;
    }
    // The row shows the line as the sale now holds it.
    {
        // A counter rather than a flag, so a write nested in another does not end the outer one's
        // protection.
        ++m_writing;
        auto done = qScopeGuard([this] { --m_writing; });
        Write_Sale_Line_Row(ds, *taken);
    }
    // The owner's taken call waits for After_Post, when the row itself is posted.
    m_handTaken = true;
    return true;
}

void Sale_Rows_View::After_Post(TDataSet&)
{
    if (Writing() || !m_handTaken) return;
    m_handTaken = false;
    if (m_owner.taken) m_owner.taken();
}

bool Sale_Rows_View::Before_Delete(TDataSet& ds)
{
    if (Writing()) return true;
    // Noted now because the row's position can no longer be asked once it is gone.
    m_deleting = ds.CurrentViewRow();
    return true;
}

void Sale_Rows_View::After_Delete(TDataSet&)
{
    if (Writing() || m_deleting < 0) return;
    // Reset before the owner is called, so the position is used for one deletion only.
    const int position = std::exchange(m_deleting, -1);
    // Its line leaves the sale.
    if (m_owner.now && m_owner.keep) m_owner.keep(Remove_Sale_Line(m_owner.now(), position));
    if (m_owner.taken) m_owner.taken();
}

void Sale_Rows_View::Write_Row(const Order_Money_Line& line, bool append)
{
    TMemDataset* ds = m_rows;
    if (append) ds->Append();
    else ds->Edit();
    // A failure half way leaves no half-written row behind.
    Edit_Guard guard(ds);
    Write_Sale_Line_Row(*ds, line);
    ds->Post();
}

void Sale_Rows_View::Show(const QList<Order_Money_Line>& lines, const QList<int>& changed, int current)
{
    TMemDataset* ds = m_rows;
    if (!ds) return;
    if (!ds->Active()) ds->Open();
    if (ds->State() != dsBrowse) ds->Cancel();
    const int rows = ds->RecordCount();
    const int count = int(lines.size());
    // Lines added at the end: each of them among the lines changed.
    bool added = rows <= count;
    // With 3 rows and 5 lines, changed must hold both 3 and 4; with equal counts the loop does not
    // run and only changed rows are rewritten. More rows than lines goes to Show_All.
    for (int i = rows; added && i < count; ++i) added = changed.contains(i);
    if (!added) return Show_All(lines, current);
    ++m_writing;
    auto done = qScopeGuard([this] { --m_writing; });
    ds->DisableControls();
    // Declared after the writing guard, so it ends first: the controls come back while Writing()
    // is still true.
    auto enable = qScopeGuard([ds] { ds->EnableControls(); });
    for (int i : changed) {
        // Indexes from rows upward have no row yet; the append loop below writes them.
        if (i < 0 || i >= rows) continue;
        ds->SetRecNo(i + 1);
        Write_Row(lines[i], false);
    }
    for (int i = rows; i < count; ++i) Write_Row(lines[i], true);
    if (current >= 0 && current < count) ds->SetRecNo(current + 1);
}

void Sale_Rows_View::Show_All(const QList<Order_Money_Line>& lines, int current)
{
    TMemDataset* ds = m_rows;
    if (!ds) return;
    ++m_writing;
    auto done = qScopeGuard([this] { --m_writing; });
    if (!ds->Active()) ds->Open();
    ds->DisableControls();
    auto enable = qScopeGuard([ds] { ds->EnableControls(); });
    ds->EmptyTable();
    for (const Order_Money_Line& l : lines) Write_Row(l, true);
    if (current >= 0 && current < lines.size()) ds->SetRecNo(current + 1);
}

void Sale_Rows_View::Show_Removed(int position, int current)
{
    TMemDataset* ds = m_rows;
    if (!ds || !ds->Active()) return;
    ++m_writing;
    auto done = qScopeGuard([this] { --m_writing; });
    if (ds->State() != dsBrowse) ds->Cancel();
    if (position >= 0 && position < ds->RecordCount()) {
        ds->SetRecNo(position + 1);
        // Before_Delete and After_Delete return early here, as the line has already left the sale
        // and must not be removed twice.
        ds->Delete();
    }
    if (current >= 0 && current < ds->RecordCount()) ds->SetRecNo(current + 1);
}

void Sale_Rows_View::Go_To(int line)
{
    TMemDataset* ds = m_rows;
    if (!ds || !ds->Active() || line < 0 || line >= ds->RecordCount()) return;
    ++m_writing;
    auto done = qScopeGuard([this] { --m_writing; });
    ds->SetRecNo(line + 1);
}
