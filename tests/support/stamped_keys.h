#pragma once
// Keys as the window system hands them over: every press and release
// carries the window system's stamp (milliseconds, taken as the key went
// down, however late the program reads it), and goes through the window in
// front to its control that has the focus, travelling on to its parents
// when that control does not take it. A scanner's keys come a few milliseconds apart; a person's a
// hundred and more. The stamps given here never go back from one sequence
// to the next.
#include "support/box_script.h"
#include "support/window_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// The stamp the next sequence of keys starts at: well after the last key
// sent by any sequence before.
inline quint64 Next_Key_Stamp()
{
    static quint64 stamp = 10'000'000;
    stamp += 60'000;
    return stamp;
}

// The key a character is typed with (digits and Latin letters; the rest as
// an unknown key carrying its text).
inline int Key_Of(QChar c) { return Key_Of_Character(c); }

// One press and its release, stamped, through the window in front (which
// hands them to its control with the focus). autoRepeat: the window system
// took the press for a key held down (as it does with two equal keys within
// one millisecond's stamp of each other).
inline void Send_Stamped_Key(int key, const QString& text, quint64 stamp, bool autoRepeat = false,
                             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Window_Key(QEvent::KeyPress, key, modifiers, text, stamp, autoRepeat);
    Window_Key(QEvent::KeyRelease, key, modifiers, text, stamp + 1, autoRepeat);
}

// The characters, each gapMs after the one before, then Enter enterGapMs
// after the last (negative: no Enter). repeated: the positions of characters
// the window system marks as repeated. Returns the stamp of the last key.
inline quint64 Send_Stamped_Keys(const QString& text, int gapMs, int enterGapMs, quint64 start = 0,
                                 const QList<int>& repeated = {})
{
    quint64 stamp = start ? start : Next_Key_Stamp();
    for (int i = 0; i < text.size(); ++i) {
        if (i > 0) stamp += quint64(gapMs);
        Send_Stamped_Key(Key_Of(text.at(i)), QString(text.at(i)), stamp, repeated.contains(i));
    }
    if (enterGapMs >= 0) {
        stamp += quint64(enterGapMs);
        Send_Stamped_Key(Qt::Key_Return, QStringLiteral("\r"), stamp);
    }
    return stamp;
}

// A scanner: the code and Enter 2 ms apart, equal characters that follow
// each other marked repeated when they share a stamp window as a busy
// machine's window system marks them (here: every second of a run).
inline quint64 Stamped_Scan(const QString& code, int gapMs = 2)
{
    QList<int> repeated;
    for (int i = 1; i < code.size(); ++i)
        if (code.at(i) == code.at(i - 1) && !repeated.contains(i - 1)) repeated << i;
    return Send_Stamped_Keys(code, gapMs, gapMs, 0, repeated);
}

// A person: the text at 150 ms a key and Enter 150 ms later.
inline quint64 Stamped_Typing(const QString& text, bool enter = true) { return Send_Stamped_Keys(text, 150, enter ? 150 : -1); }

// A quantity question answered as the shop answers it: a scanner's "10001"
// into it (refused: the message read and closed), then a number beyond a
// quantity's bound typed by hand (refused: the message read and closed),
// then the question asked again and answered by hand. afterScan gets what
// the box held after the scan.
inline QList<Box_Script::Step> Quantity_Question_Steps(QString* afterScan, const QString& answer)
{
    return {[afterScan](QWidget* box) {
                Read_The_Box();
                Stamped_Scan(QStringLiteral("10001"));
                Deliver_Posted();
                *afterScan = Box_Script::Input_Text(box);
                Read_The_Box();
                Stamped_Typing(QStringLiteral("999999999"));
            },
            Read_And_Enter(),   // the scan's refusal
            Read_And_Enter(),   // the quantity's bound
            Answer_By_Hand(answer)};
}
