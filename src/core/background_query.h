#pragma once
// A query whose statement can run off the window's thread: the statement
// runs by a Background_Read (background_read.h), on a connection of its own
// (to the query's database) in a thread of its own, so that the window keeps painting and taking keys and clicks
// while the engine works, and the search can be stopped at any time (the
// engine cancels the statement).
//
//   Background_Query q;            // a TZQuery otherwise
//   q.SetSQL(...); q.SetPaged(true);
//   q.Open_In_Background([&](const QString& error) { ... });  // returns at once
//   ... Esc: q.Cancel_Opening();
//
// The query stays closed until its first rows have arrived; then, on the
// query's thread, it opens on them (fields, rows, views told, AfterOpen) and
// opened runs with an empty error. On failure it stays closed and opened
// gets the text a user may read. A paged query reads its further rows on
// the same thread as they are wanted, a page ahead; an unpaged one reads all
// of them there before it opens. Open, another Open_In_Background
// and Cancel_Opening stop a running opening; its opened never runs.
#include "core/dataset.h"

#include <QSqlRecord>
#include <functional>
#include <memory>

// The result's columns as a query defines its fields, and a value of a
// column as its field stores it (the dataset's own reading).
struct Query_Columns {
    QList<TFieldDef> defs;
    QList<TFieldType> types;
};
Query_Columns Query_Columns_Of(const QSqlRecord& record);
QVariant Query_Value_Of(TFieldType type, const QVariant& value);

class Background_Rows;

// For tests of the windows: work run on the reader's thread, on its
// connection, before the statement of every opening started afterwards (a
// slow statement of its own makes a search slow on small data; the
// engine's cancel stops it as it stops the search). Empty: none.
void Set_Background_Query_Delay(std::function<void(Connection&)> delay);
// True while such work is set.
bool Background_Query_Delayed();

class Background_Query : public TZQuery {
    Q_OBJECT
public:
    explicit Background_Query(QObject* parent = nullptr);
    ~Background_Query() override;

    void Open_In_Background(std::function<void(const QString& error)> opened);
    bool Opening() const { return m_opening != nullptr; }
    void Cancel_Opening();
    // Waits for the running opening and opens now (print, export, tests);
    // false when none was running.
    bool Finish_Opening();

protected:
    void DoOpen() override;
    void DoClose() override;
    bool MoreRows() const override;
    int FetchRows(int count) override;

private:
    struct Pending_Open;
    void arrived(const std::shared_ptr<Pending_Open>& opening);
    void releaseRows();
    std::shared_ptr<Pending_Open> m_opening;       // not yet delivered
    std::unique_ptr<Background_Rows> m_rows;  // a paged result's further rows
};
