#pragma once
// A scanner's burst goes only into a box that takes a code.
//
// A barcode scanner types its digits and Enter within a few milliseconds,
// each key held down for a few milliseconds only; a person holds each key
// longer, however quickly they type. Whether two key presses belong to one
// burst is told by Key_Burst_Clock, without a guess at how busy the machine
// is: presses the window system stamped are one burst when their stamps
// (taken as the keys were pressed, however late the program reads them) lie
// within Burst_Gap_Ms and the key before was held no longer than
// Scanner_Hold_Ms (its release's stamp, or the time up to this press while
// it is still down); a press the program or a test made has no stamp, and
// belongs to the burst of the press before it when the event loop made no
// pass in between (the keys were sent one after the other, as a scanner's
// queued keys are read).
//
// Boxes. A run of at least Min_Burst_Keys characters typed into one editable
// box as one burst and ended by Enter in the same burst is a scan (a
// character the window system marks as a key held down counts: a scanner's
// equal characters come so close that it marks them so). What a box does
// with it is its kind's (widgets/box_kinds.h): a box of codes (the barcode
// box, card and member boxes, gift card and promo code boxes, search boxes,
// the item editor's barcode) takes it as typed. Every other editable box, in
// every window and in the grids' cell editors, refuses it whole: its text
// (value, selection) goes back to what it was before the run, in a way that
// tells the box's own handlers as typing does, the Enter goes no further (no
// command runs on it) and the refusal is shown through the dialog service:
// Amount_Burst_Text in a box of money or prices, Box_Burst_Text in any
// other. Nothing needs to declare that it refuses.
//
// One key is one key. A key a control does not take travels on to the
// control's parents (a question's button, then the question), and the
// watcher sees it at each: it is counted, held or refused where it is seen
// first, and passes on untouched after that.
//
// Keys the till cannot act on at once. While a box is up or a wait for the
// server runs, the keys typed meanwhile meet a Key_Hold (the innermost one
// decides): it keeps a key for later, drops it, or lets it act now. One
// rule holds for every kept key: it belongs to the window and the control
// the keyboard was on when it was typed (a key comes through the window
// first, then goes to the window's control with the focus; a key typed
// while the waiting notice has the keyboard belongs to what the wait took
// it from). Once no hold is left, the kept keys act in their order, each
// through its own window, to that window's control with the focus, as the
// keyboard gives them (with the stamps they were typed with), only while
// that window is in front; a window that one of them brings up (the line
// editor "*" opens) takes the keys typed after it. A key whose window is
// gone or hidden, or has another window in front that no kept key brought
// up and that is no box over it, is dropped; behind such a box it waits
// until the box is gone. Escape in a wait gives the wait's step up and
// drops every key kept and not yet acted on.
//
// Boxes that pop up. While a Key_Burst_Guard lives (the dialog service's
// message boxes, questions and input boxes):
//   - a message box ("找不到此商品。" a moment after the last scan) holds the
//     keys that arrive within Open_Guard_Ms of its opening (nobody has read
//     it yet), that continue the burst of a held key or that are characters
//     (they answer nothing there). A key typed while a box is up belongs to
//     that box or to nothing: of the held keys, only characters (typed
//     without Ctrl, Alt or Meta) and an Enter that ends a burst of at least
//     Min_Burst_Keys of them (a scan cut by the box) are kept, in their
//     order, for the box they were typed toward: the typing box that had the
//     focus when the first of the boxes opened (the barcode box); they act
//     only while that box is still there, has its window's focus, shows, is
//     enabled and takes typing, no box is up and no other window is active
//     (its own, or none yet as the box has just closed); else nothing goes
//     anywhere. Escape, Tab, function keys, keys with Ctrl, Alt or Meta and
//     any other Enter are dropped. A kept key that brings up a box leaves
//     the rest, in order, before what that box holds, for when it is gone.
//     So the scan is rung up after the message is closed.
//   - a question or an input box takes no key within Open_Guard_Ms of its
//     opening, nor one that continues the burst of a key it did not take,
//     and hands none on; a burst ended by Enter among them is refused with
//     the message of its kind. A question takes no digit and no character of
//     a burst, and refuses a burst ended by Enter with Question_Burst_Text;
//     an input box's line refuses a burst as any other box does (an input
//     box asking for a code takes it).
#include "core/value_kinds.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QElapsedTimer>
#include <QString>
#include <functional>

class QDialog;
class QKeyEvent;
class QWidget;

// Tells whether each key press continues the burst of the press before it.
class Key_Burst_Clock {
public:
    Key_Burst_Clock();
    // Notes the press; true when it belongs to the burst of the press noted
    // before it.
    bool Continues_Burst(const QKeyEvent* press);
    // Notes a key's release: how long the press before was held.
    void Released(const QKeyEvent* release);

private:
    bool m_any = false;
    int m_key = 0;            // the last press's key
    quint64 m_stamp = 0;      // the window system's stamp of the last press, 0 for none
    qint64 m_held = -1;       // how long it was held, -1 while it is down
    quint64 m_passes = 0;     // event loop passes counted at the last press
};

// What holds the keys typed while it lives (the innermost hold decides).
class Key_Hold {
public:
    Key_Hold(const Key_Hold&) = delete;
    Key_Hold& operator=(const Key_Hold&) = delete;
    virtual ~Key_Hold();   // what is kept acts once no hold is left

    // A key typed now: where the keyboard was (the window it came through
    // and that window's control with the focus).
    struct Typed {
        QKeyEvent* key;
        QWidget* window;   // a top-level window
        QWidget* control;  // its control with the focus, or the window itself
    };

protected:
    Key_Hold();
    // Decides on a key seen first while this is the innermost hold: true
    // when it is taken (kept with Keep, or dropped), false to let it act.
    virtual bool Take(const Typed& typed) = 0;
    // True when no key may start a shortcut while this is the innermost hold.
    virtual bool Takes_Shortcuts() const { return false; }
    // Keeps the key for the control, to act once no hold is left (boxOnly:
    // into that control alone, never on anything else).
    static void Keep(const QKeyEvent* key, QWidget* control, bool boxOnly = false);
    // Drops every key kept and not yet acted on.
    static void Drop_Kept();

private:
    friend class Key_Guard_Hub;
};

// The hold of a wait for the server (Database_Wait, the settle's write):
// Escape gives up (the giveUp given runs; every key kept and not yet acted
// on is dropped; a wait without a giveUp gives nothing up: its Escape does
// nothing, and what was typed before it stays kept); any other key typed
// into window (or into the waiting notice, standing for the control
// typedInto) is kept when keep is set, else dropped; keys typed into other
// windows are dropped.
class Wait_Key_Hold : public Key_Hold {
public:
    Wait_Key_Hold(QWidget* window, QWidget* typedInto, bool keep, std::function<void()> giveUp);

protected:
    bool Take(const Typed& typed) override;
    bool Takes_Shortcuts() const override { return true; }

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_typedInto;
    bool m_keep;
    std::function<void()> m_giveUp;
};

class Key_Burst_Guard : public Key_Hold {
public:
    enum class Box { Message, Question, Input };
    static constexpr int Open_Guard_Ms = 250;
    static constexpr int Burst_Gap_Ms = 40;
    static constexpr int Scanner_Hold_Ms = 10;
    static constexpr int Min_Burst_Keys = 3;

    Key_Burst_Guard(QDialog* box, Box kind);
    ~Key_Burst_Guard() override;

    struct Held_Key {
        bool press = true;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        quint64 stamp = 0;
        bool endsBurst = false;   // an Enter after a burst of Min_Burst_Keys characters or more
    };

protected:
    bool Take(const Typed& typed) override;

private:
    bool inBox(QObject* watched) const;
    bool hold(QKeyEvent* key, bool endsBurst = false);
    bool swallow(QKeyEvent* key);
    void refuse();

    QPointer<QDialog> m_box;
    Box m_kind;
    QPointer<QWidget> m_target;        // the typing box the held keys were typed toward
    QElapsedTimer m_clock;
    Key_Burst_Clock m_bursts;
    bool m_holding = false;            // the keys now arriving belong to a held burst
    QList<int> m_heldDown;             // keys whose press was held, until released
    QList<Held_Key> m_held;
    int m_run = 0;                     // characters of the burst now arriving
};

// The refusal of a scanner's burst into a question; the boxes' own are
// their kinds' (Kind_Scan_Refusal: Amount_Burst_Text, Box_Burst_Text).
extern const QString Question_Burst_Text;   // "请先用键盘回答提问，扫描的条码不能作为回答。"

// The editable box a key sent to target types into: a line, a combo box (an
// editable one, or a drop-down that takes no typing, whose keys choose its
// entries), a number or date box, a memo (the line of a combo or number box
// stands for that box); nullptr for anything else and for a read-only box.
QWidget* Typing_Box(QObject* target);
// The refusal a burst typed into the box gets, by the box's kind; empty when
// the box takes codes.
QString Burst_Refusal_Text(const QWidget* box);

// The guards see keys through one watcher of the application's keys, put in
// place once and never taken off while the program runs (a watcher put in or
// taken out while a key is on its way would make another watcher see that key
// twice). Puts it in front of the watchers put in before: called by the
// windows' key preview as it puts itself in place, and by the application
// as it starts.
void Install_Key_Guards();
