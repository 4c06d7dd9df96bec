#pragma once
// Keys typed in a burst are no answer to a box that pops up, and no amount.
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
// A scan that arrives while a message, question or input box is up (the box
// "找不到此商品。" a moment after the last scan, the first-run questions)
// would close the box with its Enter, or become the box's answer, and the
// barcode would be lost. While a Key_Burst_Guard lives, keys meant for the
// box (or its children) are held instead when they:
//   - arrive within Open_Guard_Ms of the box opening (nobody has read it yet),
//   - continue the burst of a held key,
//   - are characters typed into a message box, or digits into a question
//     (they answer nothing there);
// and, in an input box, a run of at least Min_Burst_Keys characters typed
// as one burst and ended by Enter in the same burst is taken out of the box
// again and held with its Enter, whole.
// When the last guard goes, held keys that carry characters are handed, in
// their order, to the control that has the focus once the caller has
// finished (the barcode box): the scan is rung up after the box is closed.
// Held keys without characters (an Enter pressed before the box could be
// read) are dropped.
//
// A box where an amount is typed (Guard_Amount_Box) refuses such a burst:
// the run of characters is taken out of the box again, its Enter goes no
// further (no command runs on it) and Amount_Burst_Text is shown.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QElapsedTimer>
#include <QString>

class QDialog;
class QKeyEvent;
class QLineEdit;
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
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inBox(QObject* watched) const;
    bool hold(QKeyEvent* key);
    void keepRun(QKeyEvent* key, bool inRun);

    QPointer<QDialog> m_box;
    Box m_kind;
    QElapsedTimer m_clock;
    Key_Burst_Clock m_bursts;
    bool m_holding = false;            // the keys now arriving belong to a held burst
    QList<int> m_heldDown;             // keys whose press was held, until released
    QList<Held_Key> m_held;
    // The input box's run of burst characters and the text before it.
    QList<Held_Key> m_run;
    QString m_textBeforeRun;
    QPointer<QLineEdit> m_runEdit;
};

// The refusal of a scanner's burst typed into an amount box.
extern const QString Amount_Burst_Text;   // "金额框不能扫描条码，请用键盘输入金额。"

// Makes the box an amount box that refuses a scanner's burst (see above).
// The guard lives as long as the box; it sees the box's keys before the
// window's own key handling does.
void Guard_Amount_Box(QLineEdit* box);

// The guards see keys through one watcher of the application's keys, put in
// place once and never taken off while the program runs (a watcher put in or
// taken out while a key is on its way would make another watcher see that key
// twice). Puts it in front of the watchers put in before: called by the
// windows' key preview as it puts itself in place.
void Install_Key_Guards();
