#pragma once
// A scanner's burst goes only into a box that takes a code.
//
// A barcode scanner types its digits and Enter within a few milliseconds.
// Whether two key presses belong to one burst is told by Key_Burst_Clock,
// without a guess at how busy the machine is: presses the window system
// stamped are one burst when their stamps (taken as the keys were pressed,
// however late the program reads them) lie within Burst_Gap_Ms; a press the
// program or a test made has no stamp, and belongs to the burst of the press
// before it when the event loop made no pass in between (the keys were sent
// one after the other, as a scanner's queued keys are read).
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
// Boxes that pop up. While a Key_Burst_Guard lives (the dialog service's
// message boxes, questions and input boxes):
//   - a message box ("找不到此商品。" a moment after the last scan) holds the
//     keys that arrive within Open_Guard_Ms of its opening (nobody has read
//     it yet), that continue the burst of a held key or that are characters
//     (they answer nothing there). A key typed while a box is up belongs to
//     that box or to nothing: of the held keys, only characters (typed
//     without Ctrl, Alt or Meta) and an Enter that ends a burst of at least
//     Min_Burst_Keys of them (a scan cut by the box) may go back, in their
//     order, to the box they were typed toward: the typing box that had the
//     focus when the first of the boxes opened (the barcode box), once the
//     last guard has gone and the caller has finished, and only while that
//     box is still there, shows, is enabled, takes typing, no box is up and
//     no other window is active (its own, or none yet as the box has just
//     closed); else nothing goes anywhere.
//     Escape, Tab, function keys, keys with Ctrl, Alt or Meta and any other
//     Enter are dropped. The box is looked at again before every key given
//     back (a key may close its window); a key that brings up a box leaves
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

private:
    bool m_any = false;
    quint64 m_stamp = 0;      // the window system's stamp of the last press, 0 for none
    quint64 m_passes = 0;     // event loop passes counted at the last press
};

class Key_Burst_Guard : public QObject {
public:
    enum class Box { Message, Question, Input };
    static constexpr int Open_Guard_Ms = 250;
    static constexpr int Burst_Gap_Ms = 40;
    static constexpr int Min_Burst_Keys = 3;

    Key_Burst_Guard(QDialog* box, Box kind);
    ~Key_Burst_Guard() override;

    struct Held_Key {
        bool press = true;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool endsBurst = false;   // an Enter after a burst of Min_Burst_Keys characters or more
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inBox(QObject* watched) const;
    bool hold(QKeyEvent* key, bool endsBurst = false);
    bool swallow(QKeyEvent* key);
    void refuse();

    QPointer<QDialog> m_box;
    Box m_kind;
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
