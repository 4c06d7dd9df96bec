#pragma once
// The work a shop's database still has after the upgrade or after a
// session that did not end, done behind a till that sells: on a connection
// and thread of its own, in steps of a transaction each, while every window
// works as usual. In turn:
// - the items' pinyin search codes where they are missing (an older
//   version's items; catalogue/unit_items.h, Fill_Item_Search_Codes);
// - the receipt rows table's fill (core/receipt_rows.h, Receipt_Rows::Fill);
// - the item search index's fill, or its check after a session that did not
//   end (core/item_fragments_fill.h), the item search table's rows with it
//   on a shop whose older version had none.
// Every step commits whole with its mark: stopped (the main window's stop
// button, the program's end) or cut (the program killed, the power gone),
// the work goes on at the next start from where it stopped, nothing lost
// and nothing done twice. Meanwhile every answer is exact: a sale writes
// nothing a step reads but its own rows, which the triggers keep; a search
// reads what the index does not hold yet by the plain containing scan; the
// end of day groups the lines itself until the receipt rows are filled; an
// item without its code is found by every search but by its code.
//
// The main window shows the work under way in its status line, with a stop
// button (shell/unit_main.cpp).
#include "core/connection.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class Background_Read;

class Database_Upkeep : public QObject {
public:
    enum class Phase { None, Search_Codes, Receipt_Rows, Index_Fill, Index_Check };

    explicit Database_Upkeep(QObject* parent = nullptr);
    ~Database_Upkeep() override;
    Database_Upkeep(const Database_Upkeep&) = delete;
    Database_Upkeep& operator=(const Database_Upkeep&) = delete;

    // Starts the work on a connection of its own to params' database, from
    // its first phase (each looks whether it has work first); nothing while
    // it runs already. Unless asked (a window found work for it: the item
    // window an item without its code), one statement first tells whether
    // anything is left at all: a morning's start asks nothing more.
    void Start(const ConnectionParams& params, bool asked);
    // From Start until the work has ended and told so (or End).
    bool Running() const;
    // The phase under way (None before its first look) and its share done.
    Phase Current_Phase() const { return m_phase; }
    double Done() const { return m_done; }
    // Asks the work to stop after the step under way and returns at once;
    // Changed tells when it has.
    void Stop();
    // The program's end: the work stops after the step under way, waited for
    // at most ms, else that step is cancelled in the engine (rolled back
    // whole) and ends on its own thread. Nothing is told afterwards.
    void End(int ms = 3000);
    // What was left undone at the last end (stopped, or failed: each phase's
    // text); empty when everything was done.
    QStringList Left() const { return m_left; }

    // Runs on this object's thread whenever the phase or its share changes
    // and once the work has ended.
    std::function<void()> Changed;

    // What the status line says while a phase runs, the question a stop
    // asks, and what is said of a phase left for the next start.
    static QString Running_Text(Phase phase, double done);
    static QString Stop_Question(Phase phase);
    static QString Left_Text(Phase phase);

    // The items (lines) of the first step of the index's fill (the receipt
    // rows' fill), the smallest step: the next ones are sized on the last
    // one's time.
    static inline int First_Index_Step = 1260;
    static inline int First_Receipt_Step = 2000;
    // For tests: runs on the work's thread between two steps (before a
    // phase's first step, after its last), with the phase and its share;
    // the one set when a run starts.
    static inline std::function<void(Phase phase, double done)> Between_Steps;

    struct Shared;

private:
    void finished(const QString& error);
    Background_Read* m_read = nullptr;
    std::shared_ptr<Shared> m_shared;
    bool m_running = false;
    Phase m_phase = Phase::None;
    double m_done = 0;
    QStringList m_left;
};
