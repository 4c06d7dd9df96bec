#pragma once
// A table of a sale's lines as a view of the sale: the sales grid's
// MemDataset_Sales over the open sale, a document grid's table (held-order
// take-back, return, exchange) over the document's lines. The rows are
// written from the lines (Write_Sale_Line_Row) and never read back into
// them; the sale changes only through its commands (sale_model/sale_model.h).
//
// A row written by someone else is handed to the owner as what was typed,
// for the owner to run as a command of its sale:
//   - an edited row (a cell typed into) as the line its row now holds
//     (Sale_Line_Of_Row); the owner answers with the line as the sale holds
//     it after the command, which the row then shows, or with nothing when
//     the command was refused, and the row goes back to what it was;
//   - a row appended at the end the same way, when the owner takes one at
//     all (a document grid); the open sale takes none: its lines come from
//     its entry points alone. A row inserted above others is taken by
//     nobody;
//   - a deleted row as the removal of its line.
#include "core/dataset.h"
#include "sale_model/order_money.h"
#include "sale_model/sale_model.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

class Sale_Rows_View {
public:
    // The table must have the sale lines' fields and outlive the view, or
    // go first (the view then does nothing).
    explicit Sale_Rows_View(TMemDataset* rows);
    ~Sale_Rows_View();
    Sale_Rows_View(const Sale_Rows_View&) = delete;
    Sale_Rows_View& operator=(const Sale_Rows_View&) = delete;

    TMemDataset* Rows() const { return m_rows; }

    // The owner of the lines, for rows written by hand (see above): what a
    // command of its sale runs on, what it keeps of a result, how it tells
    // a refusal (the row already back as it was), and, when it takes rows
    // appended by hand, what a line entering its sale gets.
    struct Owner {
        std::function<const Sale_Model&()> now;
        std::function<void(const Sale_Command_Result&)> keep;
        std::function<void(const QString&)> refuse;
        std::function<bool(Order_Money_Line&)> enters;   // empty: no row appended by hand is taken; false: refused
        // After a row written or deleted by hand was taken (the totals).
        std::function<void()> taken;
    };
    void Serve(Owner owner) { m_owner = std::move(owner); }
    // After the table opened (display formats).
    std::function<void(TDataSet&)> Opened;

    // The rows as the lines stand: the rows of the lines changed are written
    // again and rows for lines added at the end are appended; when the
    // number of rows and lines differs otherwise, every row is written
    // anew. The cursor goes to the current line.
    void Show(const QList<Order_Money_Line>& lines, const QList<int>& changed, int current);
    // Every row written anew.
    void Show_All(const QList<Order_Money_Line>& lines, int current);
    // The row of a line removed from the sale goes; the cursor goes to the
    // current line.
    void Show_Removed(int position, int current);
    // The cursor on the line (nothing when out of range).
    void Go_To(int line);

    // True while the view writes its rows.
    bool Writing() const { return m_writing > 0; }

private:
    bool Before_Post(TDataSet& ds);
    void After_Post(TDataSet& ds);
    bool Before_Delete(TDataSet& ds);
    void After_Delete(TDataSet& ds);
    void Write_Row(const Order_Money_Line& line, bool append);
    // A command of the owner's sale for a row written by hand; the line as
    // the sale now holds it at that position, or nothing (refused).
    std::optional<Order_Money_Line> Run(const Sale_Command_Result& r, TDataSet& ds, int position);

    Owner m_owner;
    QPointer<TMemDataset> m_rows;
    int m_writing = 0;
    bool m_handTaken = false;
    int m_deleting = -1;
};
