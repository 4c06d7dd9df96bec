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
//     that box or to nothing: when the last guard goes, only the characters
//     of a scan it cut (typed as it opened, or in one burst with those) or
//     of a scan typed while it was up (a burst of at least Min_Burst_Keys
//     characters) are given back, in their order, once the caller has
//     finished, and only to the box they were typed toward (the control
//     that had the focus when the first box opened), while that box takes
//     codes, still is in the same window, shown and enabled: the barcode
//     box shows the scan after the message is closed, and the cashier's
//     Enter rings it up. No Enter, Esc, Tab, function key or other key
//     held acts after the box, nor does a key typed by hand; nothing is
//     handed to a control or window that is gone.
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

    // A key held to be handed on later.
    struct Held_Key {
        bool press = true;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool autoRepeat = false;
        quint64 stamp = 0;           // the window system's, 0 for none
        QPointer<QWidget> window;    // the window it was typed toward
        // Given back by a message box: to this box of codes (a scan it
        // cut); otherwise to the control with the focus in the window.
        QPointer<QWidget> target;
        bool toBox = false;
        // Held by a message box: typed as it opened (or before it), and in
        // the burst of the key held before it.
        bool early = false;
        bool continues = false;
        quint64 serial = 0;          // the order keys were typed in
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inBox(QObject* watched) const;
    bool hold(QKeyEvent* key, bool early, bool continues);
    bool swallow(QKeyEvent* key);
    void refuse();
    QList<Held_Key> givenBack() const;

    QPointer<QDialog> m_box;
    Box m_kind;
    // The window's control that had the focus when the first of the boxes
    // now up opened: where a scan a message box cut is given back.
    QPointer<QWidget> m_typedToward;
    QElapsedTimer m_clock;
    Key_Burst_Clock m_bursts;
    bool m_holding = false;            // the keys now arriving belong to a held burst
    QList<int> m_heldDown;             // keys whose press was held, until released
    QList<Held_Key> m_held;
    int m_run = 0;                     // characters of the burst now arriving (questions, input boxes)
};

// Keys typed while a window waits for a read it needs (a scan's item looked
// up off the window's thread, widgets/progress_window.h) are kept, in the
// order they were typed, while one of these lives, instead of acting (the
// window system's shortcuts among them); a box's keys stay the box's. When
// the last goes they are still kept until the caller has finished with the
// read's result (the event loop's next pass); then each is handed on as
// typed, to the control that has the focus then in the window that waited,
// as if it had been typed after the result: a scanner's next barcode and
// Enter, +, -, End. What comes up meanwhile ends that:
//   - a message box that opens takes them as keys that came as it opened:
//     the characters of a scan among them are given back to the box of
//     codes after it, nothing else;
//   - a question, an input box, or any other window that opens (the item
//     picker, the payment window) drops them: they were typed toward the
//     window before it; so does a key handed on that brings up a window
//     (the keys after it go nowhere);
//   - a key whose window is gone, or no longer has the focus, goes nowhere.
// stopKey, when given, is asked at an Esc: true takes that Esc as the
// wait's stop (it is neither kept nor handed on).
class Keys_Kept_While_Waiting {
public:
    explicit Keys_Kept_While_Waiting(QWidget* waiting, std::function<bool()> stopKey = {});
    ~Keys_Kept_While_Waiting();
    Keys_Kept_While_Waiting(const Keys_Kept_While_Waiting&) = delete;
    Keys_Kept_While_Waiting& operator=(const Keys_Kept_While_Waiting&) = delete;
    // What was kept goes nowhere (the read did not give what the keys were
    // typed after: it failed or was stopped).
    void Drop();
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
