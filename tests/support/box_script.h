#pragma once
// The real boxes of the dialog service, answered with keys as a person or a
// scanner answers them. A scanner types a barcode and Enter within
// milliseconds (QTest::keyClicks at once); a person types with pauses and
// reads a box before answering it.
#include "support/dialog_guard.h"
#include "support/window_input.h"
#include "widgets/box_kinds.h"
#include "widgets/key_burst_guard.h"
#include "widgets/progress_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

// What a box a user types into shows: a line's, a combo box's, a number or
// date box's, a memo's text.
inline QString Box_Text(const QWidget* w) { return Box_Value_Text(w); }

// Where a key goes: the control with the focus, else that of the box in front.
inline QWidget* Key_Target()
{
    if (QWidget* w = QApplication::focusWidget()) return w;
    QWidget* box = QApplication::activeModalWidget();
    if (box && box->focusWidget()) return box->focusWidget();
    return box;
}

// A person answers a box: first reads it, then types with pauses.
inline void Read_The_Box() { QTest::qWait(Key_Burst_Guard::Open_Guard_Ms + 100); }
inline void Type_By_Hand(const QString& text)
{
    for (const QChar c : text) {
        Window_Type(QString(c));
        QTest::qWait(80);
    }
}
inline void Press_By_Hand(Qt::Key key)
{
    QTest::qWait(80);
    Window_Key_Click(key);
}
// What the keys sent so far left posted is delivered before anything is
// looked at: a refusal's refocus, the keys a closed message box hands to the
// barcode box. A check that nothing of a scan came up anywhere is a check
// after this, not after a while.
inline void Deliver_Posted() { QCoreApplication::processEvents(); }
// A scanner: the barcode and Enter at once.
inline void Scan(const QString& code)
{
    Window_Type(code);
    Window_Key_Click(Qt::Key_Return);
}

// The real boxes that come up while it lives, one step each, in order: each
// step gets the box (the modal window in front) once it shows. A step may
// open the next box (its Enter closes one and the next comes up, or a scan
// into it brings up a refusal): that box's step runs inside it. Steps left
// over fail the test, and so does a box beyond the steps (it is closed).
// The one notice that comes and goes by itself, a write's "waiting for the
// database server" (a settle whose write waits, as it may on a busy
// machine), is no box: it is neither a step nor seen.
// Before and after, a box fails the test through the tests' dialog guard.
class Box_Script {
public:
    using Step = std::function<void(QWidget* box)>;
    explicit Box_Script(QList<Step> steps) : m_steps(std::move(steps)) { arm(); }
    int left() const { return int(m_steps.size()); }
    QStringList seen;   // "caption|text" of every box stepped on

    // The text in an input box; the button Enter presses in a question.
    static QString Input_Text(QWidget* box)
    {
        auto* i = qobject_cast<QInputDialog*>(box);
        return i ? i->textValue() : QStringLiteral("<no input box>");
    }

    // The notice a write or a read shows while it waits for the database server.
    static bool Is_Waiting_Notice(const QWidget* box)
    {
        auto* notice = qobject_cast<const QProgressDialog*>(box);
        return notice && notice->objectName() == QLatin1String("Database_Work_Notice");
    }

private:
    // A look every 20 ms, each on a timer of its own: Qt never fires a timer
    // again while its handler runs, and a step runs inside the box's loop.
    void arm()
    {
        QTimer::singleShot(20, &m_context, [this] {
            arm();
            look();
        });
    }
    void look()
    {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || m_handled.contains(box) || !box->isVisible() || Is_Waiting_Notice(box)) return;
        m_handled << box;
        QString text;
        if (auto* m = qobject_cast<QMessageBox*>(box)) text = m->text();
        if (auto* i = qobject_cast<QInputDialog*>(box)) text = i->labelText();
        seen << box->windowTitle() + QLatin1Char('|') + text;
        if (m_steps.isEmpty()) {
            QTest::qFail(qPrintable(QStringLiteral("a box beyond the script: ") + seen.last()), __FILE__, __LINE__);
            box->close();
            return;
        }
        QApplication::setActiveWindow(box);
        (void)QTest::qWaitForWindowActive(box, 100);
        Step step = m_steps.takeFirst();
        step(box);
    }
    RealDialogs m_real;
    QList<Step> m_steps;
    QObject m_context;
    QList<QPointer<QWidget>> m_handled;
};

// Steps: the box read and closed with Enter; the box read, the text typed by
// hand and Enter.
inline Box_Script::Step Read_And_Enter()
{
    return [](QWidget*) {
        Read_The_Box();
        Press_By_Hand(Qt::Key_Return);
    };
}
inline Box_Script::Step Answer_By_Hand(const QString& text)
{
    return [text](QWidget*) {
        Read_The_Box();
        Type_By_Hand(text);
        Press_By_Hand(Qt::Key_Return);
    };
}
