#pragma once
// Keys typed in a burst are no answer to a box that pops up.
//
// A barcode scanner types its digits and Enter within a few milliseconds. A
// scan that arrives while a message, question or input box is up (the box
// "找不到此商品。" a moment after the last scan, the first-run questions)
// would close the box with its Enter, or become the box's answer, and the
// barcode would be lost. While a Key_Burst_Guard lives, keys meant for the
// box (or its children) are held instead when they:
//   - arrive within Open_Guard_Ms of the box opening (nobody has read it yet),
//   - follow a held key within Burst_Gap_Ms (the rest of a burst),
//   - are characters typed into a message box, or digits into a question
//     (they answer nothing there);
// and, in an input box, a run of at least Min_Burst_Keys characters typed
// within Burst_Gap_Ms of each other and ended by Enter within that gap is
// taken out of the box again and held with its Enter.
// When the last guard goes, held keys that carry characters are handed, in
// their order, to the control that has the focus once the caller has
// finished (the barcode box): the scan is rung up after the box is closed.
// Held keys without characters (an Enter pressed before the box could be
// read) are dropped.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QElapsedTimer>
#include <QString>

class QDialog;
class QKeyEvent;
class QLineEdit;
class QWidget;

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
    qint64 m_lastPress = -1000000;
    bool m_holding = false;            // the keys now arriving belong to a held burst
    QList<int> m_heldDown;             // keys whose press was held, until released
    QList<Held_Key> m_held;
    // The input box's run of fast characters and the text before it.
    QList<Held_Key> m_run;
    QString m_textBeforeRun;
    QPointer<QLineEdit> m_runEdit;
};
