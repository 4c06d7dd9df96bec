// A scanner's burst on bare boxes and on the real boxes of the dialog
// service: every kind of box refuses a burst whole (its text and value as
// they were, its Enter never arrives, the exact refusal said once), an
// amount box with the amount boxes' message, a box that takes a code takes
// it; keys typed by hand are no burst; an input box and a question refuse a
// burst and stay up; a question's Enter answers its stated default.
// The keys come as the program sends them (no stamp: a burst is keys sent
// with no pass of the event loop between) and as the window system sends
// them, each stamped: a burst is keys at most Burst_Gap_Ms apart, however
// late they are read; a question takes the letters of its buttons; an input
// box refuses what its kind refuses and asks again. Keys held by a message
// box go back only to the box of codes they were typed toward, only the
// characters and a scan's Enter, only while that box is there and in front.
#include "core/dialogs.h"
#include "support/box_script.h"
#include "support/scripted_dialogs.h"
#include "support/stamped_keys.h"
#include "support/window_input.h"
#include "widgets/box_kinds.h"
#include "widgets/key_burst_guard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace {

const QString Code = QStringLiteral("6923456789012");
const QString Box_Refusal = QStringLiteral("此框不能扫描条码，请用键盘输入。");
const QString Money_Refusal = QStringLiteral("金额框不能扫描条码，请用键盘输入金额。");
const QString Question_Refusal = QStringLiteral("请先用键盘回答提问，扫描的条码不能作为回答。");

// A window holding one box of the kind named, with a value in it, focused.
struct One_Box {
    QWidget window;
    QWidget* box = nullptr;
    int enters = 0;   // Enter presses that reached the box's own handling

    explicit One_Box(const QString& kind)
    {
        auto* layout = new QVBoxLayout(&window);
        if (kind == "line") {
            auto* e = new QLineEdit(QStringLiteral("12"));
            QObject::connect(e, &QLineEdit::returnPressed, [this] { ++enters; });
            box = e;
        } else if (kind == "editable combo") {
            auto* c = new QComboBox;
            c->setEditable(true);
            c->addItems({QStringLiteral("现金"), QStringLiteral("银行")});
            c->setCurrentIndex(1);
            QObject::connect(c->lineEdit(), &QLineEdit::returnPressed, [this] { ++enters; });
            box = c;
        } else if (kind == "drop-down") {
            // A month list that takes no typing: a key chooses the entry it begins.
            auto* c = new QComboBox;
            for (int m = 1; m <= 12; ++m) c->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
            c->setCurrentIndex(4);
            box = c;
        } else if (kind == "number box") {
            auto* s = new QSpinBox;
            s->setRange(0, 999999);
            s->setValue(12);
            box = s;
        } else if (kind == "money box") {
            auto* s = new QDoubleSpinBox;
            s->setRange(0, 99999999);
            s->setValue(12.5);
            box = s;
        } else if (kind == "date box") {
            auto* d = new QDateEdit(QDate(2024, 1, 2));
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            box = d;
        } else if (kind == "memo") {
            box = new QPlainTextEdit(QStringLiteral("备注"));
        } else if (kind == "rich memo") {
            box = new QTextEdit(QStringLiteral("<b>备注</b>"));
        }
        layout->addWidget(box);
        window.show();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
        box->setFocus();
    }
};

// The window a box opens over, its line focused: whatever reaches it after
// the box is gone was handed on.
struct Window_Behind {
    QWidget window;
    QLineEdit* line = new QLineEdit(&window);
    bool active()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window)) return false;
        line->setFocus();
        return true;
    }
};

// A window like the main window: its box takes codes, and Escape or a
// function key its box does not take brings up a question or a box, as the
// main window's keys do; every such box fails the test through the box
// script. Enter presses that reached the box are counted.
struct Window_Of_Codes : QObject {
    QPointer<QWidget> window = new QWidget;
    QLineEdit* line = new QLineEdit(window);
    int enters = 0;

    Window_Of_Codes()
    {
        window->setObjectName(QStringLiteral("window"));
        line->setObjectName(QStringLiteral("codes"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        Set_Box_Kind(line, Value_Kind::Code);
        QObject::connect(line, &QLineEdit::returnPressed, this, [this] { ++enters; });
        window->installEventFilter(this);
    }
    ~Window_Of_Codes() override { delete window.data(); }
    bool active()
    {
        window->show();
        QApplication::setActiveWindow(window);
        if (!QTest::qWaitForWindowActive(window)) return false;
        line->setFocus();
        return true;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window || event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) (void)Ask_Yes_No(QStringLiteral("确认退出收银系统 ？"), QStringLiteral("确认"), DialogDefault::Yes);
        else if (key >= Qt::Key_F1 && key <= Qt::Key_F35) Show_Message(QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1));
        else return false;
        return true;
    }
};

// Every key press a control gets from now on, once ("name:key"; a key
// travelling on to the control's parents is counted where it arrived first).
struct Key_Witness : QObject {
    QStringList presses;
    bool on = false;
    Key_Witness() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!on || event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool travelling = event == m_last && key == m_lastKey && m_lastReceiver && widget->isAncestorOf(m_lastReceiver);
        m_last = event;
        m_lastKey = key;
        m_lastReceiver = widget;
        if (!travelling) presses << watched->objectName() + QLatin1Char(':') + QString::number(key);
        return false;
    }
private:
    const QEvent* m_last = nullptr;
    int m_lastKey = 0;
    QPointer<QWidget> m_lastReceiver;
};

// Keys as they come in, one after the other, with nothing read between:
// "scan" (the code and Enter), "esc", "enter", "f5", "f12", "tab",
// "ctrl+a", "alt+x", or characters as typed.
void Queue_Keys(const QStringList& keys)
{
    for (const QString& k : keys) {
        if (k == "scan") {
            Window_Type(Code);
            Window_Key_Click(Qt::Key_Return);
        } else if (k == "esc") Window_Key_Click(Qt::Key_Escape);
        else if (k == "enter") Window_Key_Click(Qt::Key_Return);
        else if (k == "f5") Window_Key_Click(Qt::Key_F5);
        else if (k == "f12") Window_Key_Click(Qt::Key_F12);
        else if (k == "tab") Window_Key_Click(Qt::Key_Tab);
        else if (k == "ctrl+a") Window_Key_Click(Qt::Key_A, Qt::ControlModifier);
        else if (k == "alt+x") Window_Key_Click(Qt::Key_X, Qt::AltModifier);
        else Window_Type(k);
    }
}

} // namespace

class TestKeyBurstGuard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Install_Key_Guards(); }

    void everyBoxRefusesABurstWhole_data();
    void everyBoxRefusesABurstWhole();
    void handTypingIsNoBurst_data();
    void handTypingIsNoBurst();
    void theBoxHearsItsTextPutBack();
    void cellEditorRefusesABurst();
    void inputBoxRefusesABurst_data();
    void inputBoxRefusesABurst();
    void questionEnterAnswersItsDefault_data();
    void questionEnterAnswersItsDefault();
    void questionRefusesABurst_data();
    void questionRefusesABurst();
    void stampedKeysTellABurst_data();
    void stampedKeysTellABurst();
    void repeatedCharactersStayInTheBurst_data();
    void repeatedCharactersStayInTheBurst();
    void questionTakesItsLetters_data();
    void questionTakesItsLetters();
    void inputBoxAsksAgainWhatItsKindRefuses();
    void messageBoxGivesBackOnlyTyping_data();
    void messageBoxGivesBackOnlyTyping();
    void windowClosedDuringTheReplay_data();
    void windowClosedDuringTheReplay();
    void noReplayWhereTheBoxCannotTakeIt_data();
    void noReplayWhereTheBoxCannotTakeIt();
    void aKeyGivenBackBringsUpABox();
};

void TestKeyBurstGuard::everyBoxRefusesABurstWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("declared");   // "", "amount" or "code"
    for (const char* kind : {"line", "editable combo", "drop-down", "number box", "money box", "date box", "memo", "rich memo"})
        QTest::newRow(kind) << kind << "";
    QTest::newRow("line of money") << "line" << "amount";
    QTest::newRow("number box of money") << "money box" << "amount";
    QTest::newRow("line taking codes") << "line" << "code";
    QTest::newRow("combo taking codes") << "editable combo" << "code";
}

void TestKeyBurstGuard::everyBoxRefusesABurstWhole()
{
    QFETCH(QString, kind);
    QFETCH(QString, declared);
    ScriptedDialogs dialogs;
    One_Box b(kind);
    if (declared == "amount") Set_Box_Kind(b.box, Value_Kind::Money);
    if (declared == "code") Set_Box_Kind(b.box, Value_Kind::Code);
    const QString before = Box_Text(b.box);
    const QVariant value = b.box->metaObject()->userProperty().read(b.box);
    Window_Type(Code);
    Window_Key_Click(Qt::Key_Return);
    if (declared == "code") {
        QCOMPARE(dialogs.messages(), QStringList());
        QVERIFY2(Box_Text(b.box).contains(Code), qPrintable(Box_Text(b.box)));
        QCOMPARE(b.enters, 1);
        return;
    }
    QCOMPARE(dialogs.messages(), QStringList{declared == "amount" ? Money_Refusal : Box_Refusal});
    QCOMPARE(Box_Text(b.box), before);
    QCOMPARE(b.box->metaObject()->userProperty().read(b.box), value);
    QCOMPARE(b.enters, 0);
    QCOMPARE(QApplication::focusWidget() == b.box || b.box->isAncestorOf(QApplication::focusWidget()), true);
}

void TestKeyBurstGuard::handTypingIsNoBurst_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pauses");       // between the keys
    QTest::addColumn<bool>("pauseBeforeEnter");
    QTest::newRow("a person's keys") << "6923456789012" << true << true;
    QTest::newRow("pasted-fast digits, a pause, Enter") << "6923456789012" << false << true;
    QTest::newRow("two keys and Enter at once") << "12" << false << false;
}

void TestKeyBurstGuard::handTypingIsNoBurst()
{
    QFETCH(QString, typed);
    QFETCH(bool, pauses);
    QFETCH(bool, pauseBeforeEnter);
    ScriptedDialogs dialogs;
    One_Box b(QStringLiteral("line"));
    auto* e = static_cast<QLineEdit*>(b.box);
    e->clear();
    for (const QChar c : typed) {
        Window_Type_Into(e, QString(c));
        if (pauses) QCoreApplication::processEvents();
    }
    if (pauseBeforeEnter) QCoreApplication::processEvents();
    Window_Key_Into(e, Qt::Key_Return);
    QCOMPARE(dialogs.messages(), QStringList());
    QCOMPARE(e->text(), typed);
    QCOMPARE(b.enters, 1);
}

// The text put back reaches what listens to typed text, as typing does: a
// box whose every typed change is stored keeps its value stored.
void TestKeyBurstGuard::theBoxHearsItsTextPutBack()
{
    ScriptedDialogs dialogs;
    One_Box b(QStringLiteral("line"));
    auto* e = static_cast<QLineEdit*>(b.box);
    QString stored = e->text();
    QObject::connect(e, &QLineEdit::textEdited, [&stored](const QString& t) { stored = t; });
    e->setCursorPosition(1);
    Window_Type_Into(e, Code);
    QCOMPARE(stored, QStringLiteral("1") + Code + QStringLiteral("2"));
    Window_Key_Into(e, Qt::Key_Return);
    QCOMPARE(dialogs.messages(), QStringList{Box_Refusal});
    QCOMPARE(stored, QStringLiteral("12"));
    QCOMPARE(e->cursorPosition(), 1);
}

// A grid's cell editor refuses a burst: the cell keeps its value.
void TestKeyBurstGuard::cellEditorRefusesABurst()
{
    ScriptedDialogs dialogs;
    QStandardItemModel model(1, 2);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("面包")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("5")));
    QTableView grid;
    grid.setModel(&model);
    grid.show();
    QApplication::setActiveWindow(&grid);
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    const QModelIndex cell = model.index(0, 1);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && grid.viewport()->isAncestorOf(editor));
    Window_Type_Into(editor, Code);
    Window_Key_Into(editor, Qt::Key_Return);
    QCOMPARE(dialogs.messages(), QStringList{Box_Refusal});
    QCOMPARE(Box_Text(editor), QStringLiteral("5"));
    Window_Key_Into(editor, Qt::Key_Return);   // a person's Enter, later
    QCOMPARE(model.data(cell).toString(), QStringLiteral("5"));
}

void TestKeyBurstGuard::inputBoxRefusesABurst_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("refusal");   // empty: takes it
    QTest::addColumn<int>("after");         // ms after the box opened
    QTest::newRow("text, read first") << int(InputKind::Text) << Box_Refusal << Key_Burst_Guard::Open_Guard_Ms + 100;
    QTest::newRow("text, as it opens") << int(InputKind::Text) << Box_Refusal << 0;
    QTest::newRow("password") << int(InputKind::Password) << Box_Refusal << Key_Burst_Guard::Open_Guard_Ms + 100;
    QTest::newRow("amount") << int(InputKind::Money) << Money_Refusal << Key_Burst_Guard::Open_Guard_Ms + 100;
    QTest::newRow("amount, as it opens") << int(InputKind::Money) << Money_Refusal << 0;
    QTest::newRow("code") << int(InputKind::Code) << QString() << Key_Burst_Guard::Open_Guard_Ms + 100;
}

// The box stays up with what was typed before the scan, and nothing of the
// scan is typed anywhere once it is closed.
void TestKeyBurstGuard::inputBoxRefusesABurst()
{
    QFETCH(int, kind);
    QFETCH(QString, refusal);
    QFETCH(int, after);
    Window_Behind window;
    QVERIFY(window.active());
    QString inBox = QStringLiteral("<not seen>");
    QList<Box_Script::Step> steps;
    steps << [&](QWidget* box) {
        if (after) {
            Read_The_Box();
            Type_By_Hand(QStringLiteral("7"));
        }
        Scan(Code);
        Deliver_Posted();
        inBox = Box_Script::Input_Text(box);
        if (!refusal.isEmpty()) {
            Read_The_Box();
            if (!after) Type_By_Hand(QStringLiteral("7"));
            Press_By_Hand(Qt::Key_Return);
        }
    };
    if (!refusal.isEmpty()) steps << Read_And_Enter();
    Box_Script boxes(steps);
    QString value;
    const bool answered = Input_Box(QStringLiteral("输入"), QStringLiteral("请输入："), value, InputKind(kind));
    QCOMPARE(boxes.left(), 0);
    QVERIFY(answered);
    if (refusal.isEmpty()) {
        QCOMPARE(boxes.seen, QStringList{QStringLiteral("输入|请输入：")});
        QCOMPARE(value, QStringLiteral("7") + Code);
    } else {
        QCOMPARE(boxes.seen, (QStringList{QStringLiteral("输入|请输入："), QStringLiteral("提示|") + refusal}));
        QCOMPARE(inBox, after ? QStringLiteral("7") : QString());
        QCOMPARE(value, QStringLiteral("7"));
    }
    Deliver_Posted();
    QCOMPARE(window.line->text(), QString());
}

void TestKeyBurstGuard::questionEnterAnswersItsDefault_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("enter");
    QTest::addColumn<int>("answer");
    QTest::newRow("yes/no, yes") << int(DialogButtons::YesNo) << int(DialogDefault::Yes) << int(DialogAnswer::Yes);
    QTest::newRow("yes/no, no") << int(DialogButtons::YesNo) << int(DialogDefault::No) << int(DialogAnswer::No);
    QTest::newRow("ok/cancel, ok") << int(DialogButtons::OkCancel) << int(DialogDefault::Yes) << int(DialogAnswer::Ok);
    QTest::newRow("ok/cancel, cancel") << int(DialogButtons::OkCancel) << int(DialogDefault::No) << int(DialogAnswer::Cancel);
    QTest::newRow("yes/no/cancel, no") << int(DialogButtons::YesNoCancel) << int(DialogDefault::No) << int(DialogAnswer::No);
}

void TestKeyBurstGuard::questionEnterAnswersItsDefault()
{
    QFETCH(int, buttons);
    QFETCH(int, enter);
    QFETCH(int, answer);
    Box_Script boxes({Read_And_Enter()});
    const DialogAnswer a = Ask(QStringLiteral("确认删除 ？"), QStringLiteral("确认"), DialogButtons(buttons), DialogDefault(enter));
    QCOMPARE(boxes.left(), 0);
    QCOMPARE(int(a), answer);
}

void TestKeyBurstGuard::questionRefusesABurst_data()
{
    QTest::addColumn<int>("after");   // ms after the question opened
    QTest::addColumn<QString>("code");
    QTest::newRow("read first") << Key_Burst_Guard::Open_Guard_Ms + 100 << Code;
    QTest::newRow("as it opens") << 0 << Code;
    QTest::newRow("letters and digits") << Key_Burst_Guard::Open_Guard_Ms + 100 << QStringLiteral("20r99999");
}

// A scan's Enter answers no question: the refusal is said, the question
// stays, and nothing of the scan is typed anywhere afterwards.
void TestKeyBurstGuard::questionRefusesABurst()
{
    QFETCH(int, after);
    QFETCH(QString, code);
    Window_Behind window;
    QVERIFY(window.active());
    bool stayed = false;
    Box_Script boxes({[&](QWidget* box) {
                          QTest::qWait(after);
                          Scan(code);
                          Deliver_Posted();
                          stayed = QApplication::activeModalWidget() == box && box->isVisible();
                          // A person's answer: a click on Yes.
                          Read_The_Box();
                          if (auto* question = qobject_cast<QMessageBox*>(box)) Window_Click(question->button(QMessageBox::Yes));
                      },
                      Read_And_Enter()});
    const bool yes = Ask_Yes_No(QStringLiteral("有商品正在销售，确认要关闭当前窗口吗？"), QStringLiteral("确认"), DialogDefault::No);
    QCOMPARE(boxes.left(), 0);
    QCOMPARE(boxes.seen, (QStringList{QStringLiteral("确认|有商品正在销售，确认要关闭当前窗口吗？"),
                                      QStringLiteral("提示|") + Question_Refusal}));
    QVERIFY(stayed);
    QVERIFY(yes);
    Deliver_Posted();
    QCOMPARE(window.line->text(), QString());
}

void TestKeyBurstGuard::stampedKeysTellABurst_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("gap");        // ms between the characters' stamps
    QTest::addColumn<int>("enterGap");   // ms between the last character and Enter
    QTest::addColumn<bool>("money");     // the box is one of money
    QTest::addColumn<bool>("burst");
    const int edge = Key_Burst_Guard::Burst_Gap_Ms;
    QTest::newRow("3 keys 5 ms apart") << "123" << 5 << 5 << false << true;
    QTest::newRow("3 keys 40 ms apart") << "123" << edge << edge << false << true;
    QTest::newRow("3 keys 41 ms apart") << "123" << edge + 1 << edge + 1 << false << false;
    QTest::newRow("3 keys 150 ms apart") << "123" << 150 << 150 << false << false;
    QTest::newRow("2 keys 5 ms apart") << "12" << 5 << 5 << false << false;
    QTest::newRow("13 digits 5 ms apart, Enter 41 ms later") << "6923456789012" << 5 << edge + 1 << false << false;
    QTest::newRow("13 digits 40 ms apart, Enter 40 ms later") << "6923456789012" << edge << edge << false << true;
    QTest::newRow("money: 3 keys 5 ms apart") << "123" << 5 << 5 << true << true;
    QTest::newRow("money: 3 keys 40 ms apart") << "123" << edge << edge << true << true;
    QTest::newRow("money: 3 keys 41 ms apart") << "123" << edge + 1 << edge + 1 << true << false;
    QTest::newRow("money: 2 keys 5 ms apart") << "12" << 5 << 5 << true << false;
}

// Keys stamped by the window system and all read at once (a busy machine):
// the stamps alone tell a scanner's burst from a person's typing.
void TestKeyBurstGuard::stampedKeysTellABurst()
{
    QFETCH(QString, typed);
    QFETCH(int, gap);
    QFETCH(int, enterGap);
    QFETCH(bool, money);
    QFETCH(bool, burst);
    ScriptedDialogs dialogs;
    One_Box b(QStringLiteral("line"));
    if (money) Set_Box_Kind(b.box, Value_Kind::Money);
    auto* e = static_cast<QLineEdit*>(b.box);
    QCOMPARE(e->text(), QStringLiteral("12"));
    Send_Stamped_Keys(typed, gap, enterGap);
    if (burst) {
        QCOMPARE(dialogs.messages(), QStringList{money ? Money_Refusal : Box_Refusal});
        QCOMPARE(e->text(), QStringLiteral("12"));
        QCOMPARE(b.enters, 0);
    } else {
        QCOMPARE(dialogs.messages(), QStringList());
        QCOMPARE(e->text(), QStringLiteral("12") + typed);
        QCOMPARE(b.enters, 1);
    }
}

void TestKeyBurstGuard::repeatedCharactersStayInTheBurst_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("line") << "line" << Box_Refusal;
    QTest::newRow("money line") << "money" << Money_Refusal;
    QTest::newRow("quantity line") << "quantity" << Box_Refusal;
}

// A scanner's "10001" on a busy machine: two of its equal characters share
// a millisecond's stamp with the release before them, and the window system
// marks them as a key held down. They are still characters of the burst.
void TestKeyBurstGuard::repeatedCharactersStayInTheBurst()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    ScriptedDialogs dialogs;
    One_Box b(QStringLiteral("line"));
    if (kind == "money") Set_Box_Kind(b.box, Value_Kind::Money);
    if (kind == "quantity") Set_Box_Kind(b.box, Value_Kind::Quantity);
    auto* e = static_cast<QLineEdit*>(b.box);
    Send_Stamped_Keys(QStringLiteral("10001"), 1, 1, 0, {2, 3});
    QCOMPARE(dialogs.messages(), QStringList{refusal});
    QCOMPARE(e->text(), QStringLiteral("12"));
    QCOMPARE(b.enters, 0);
}

void TestKeyBurstGuard::questionTakesItsLetters_data()
{
    QTest::addColumn<int>("enter");       // the question's stated default
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<bool>("stamped");    // as the window system sends keys, else as the program does
    QTest::addColumn<bool>("yes");
    for (const bool stamped : {true, false})
        for (const int enter : {int(DialogDefault::Yes), int(DialogDefault::No)}) {
            const QString where = QStringLiteral("%1, Enter answers %2").arg(stamped ? "stamped" : "unstamped",
                                                                             enter == int(DialogDefault::Yes) ? "yes" : "no");
            QTest::newRow(qPrintable(QStringLiteral("Y, ") + where)) << enter << QChar('y') << stamped << true;
            QTest::newRow(qPrintable(QStringLiteral("N, ") + where)) << enter << QChar('n') << stamped << false;
        }
}

// A question's letter answers it, whichever button has the focus: the key
// travels from the focused button (which does not take it) to the question,
// and is one key all the way.
void TestKeyBurstGuard::questionTakesItsLetters()
{
    QFETCH(int, enter);
    QFETCH(QChar, letter);
    QFETCH(bool, stamped);
    QFETCH(bool, yes);
    Window_Behind window;
    QVERIFY(window.active());
    QString focused;
    bool answered = false;
    Box_Script boxes({[&](QWidget* box) {
        Read_The_Box();
        if (QWidget* f = QApplication::focusWidget()) focused = QString::fromLatin1(f->metaObject()->className());
        if (stamped) Send_Stamped_Key(Key_Of(letter), QString(letter), Next_Key_Stamp());
        else Window_Key_Click(Key_Of(letter));
        answered = QTest::qWaitFor([box] { return !box->isVisible(); }, 5000);
        // Left unanswered by its letter: closed, so that the test goes on.
        if (!answered) box->close();
    }});
    const bool answer = Ask_Yes_No(QStringLiteral("确认退出收银系统 ？"), QStringLiteral("确认"), DialogDefault(enter));
    QCOMPARE(boxes.left(), 0);
    QVERIFY(answered);
    QCOMPARE(focused, QStringLiteral("QPushButton"));
    QCOMPARE(answer, yes);
    Deliver_Posted();
    QCOMPARE(window.line->text(), QString());
}

// An input box asking for a quantity: a scan is refused, so is a number
// beyond a quantity's bound, with the bound's message; the box asks again
// and takes what a person types then.
void TestKeyBurstGuard::inputBoxAsksAgainWhatItsKindRefuses()
{
    Window_Behind window;
    QVERIFY(window.active());
    QString afterScan = QStringLiteral("<not seen>");
    Box_Script boxes(Quantity_Question_Steps(&afterScan, QStringLiteral("5")));
    QString value;
    const bool answered = Input_Box(QStringLiteral("数量"), QStringLiteral("请输入进货数量："), value, InputKind::Quantity);
    QCOMPARE(boxes.left(), 0);
    QVERIFY(answered);
    QCOMPARE(afterScan, QString());
    QCOMPARE(boxes.seen, (QStringList{QStringLiteral("数量|请输入进货数量："), QStringLiteral("提示|") + Box_Refusal,
                                      QStringLiteral("提示|数量不能大于999999。"), QStringLiteral("数量|请输入进货数量：")}));
    QCOMPARE(value, QStringLiteral("5"));
    Deliver_Posted();
    QCOMPARE(window.line->text(), QString());
}

// ---------------------------------------------------------------------------
// Keys held by a message box
// ---------------------------------------------------------------------------

namespace {
const QString Message = QStringLiteral("找不到此商品。");
const QString Message_Seen = QStringLiteral("提示|") + Message;

// The message box over the window, with keys coming in as it opens, read
// and closed with Enter by hand (typed: characters typed by hand first).
QStringList Message_With_Keys(const QStringList& queued, const QString& typed = QString(),
                              const std::function<void()>& meanwhile = {})
{
    Box_Script boxes({[&](QWidget*) {
        Queue_Keys(queued);
        Read_The_Box();
        if (!typed.isEmpty()) Type_By_Hand(typed);
        if (meanwhile) meanwhile();
        Press_By_Hand(Qt::Key_Return);
    }});
    Show_Message(Message);
    if (boxes.left() != 0) return {QStringLiteral("<steps left>")};
    return boxes.seen;
}
} // namespace

void TestKeyBurstGuard::messageBoxGivesBackOnlyTyping_data()
{
    QTest::addColumn<QStringList>("queued");   // as the box opens
    QTest::addColumn<QString>("typed");        // by hand, after reading it
    QTest::addColumn<QString>("text");         // the box of codes afterwards
    QTest::addColumn<int>("enters");           // Enter presses it got
    QTest::newRow("a scan, then Escape, Enter, F5, F12") << QStringList{"scan", "esc", "enter", "f5", "f12"} << QString() << Code << 1;
    QTest::newRow("Escape, then a scan") << QStringList{"esc", "scan"} << QString() << Code << 1;
    QTest::newRow("Escape, Enter, F5, F12") << QStringList{"esc", "enter", "f5", "f12"} << QString() << QString() << 0;
    QTest::newRow("Ctrl+A, Alt+X, Tab") << QStringList{"ctrl+a", "alt+x", "tab"} << QString() << QString() << 0;
    QTest::newRow("two characters and Enter") << QStringList{"12", "enter"} << QString() << QStringLiteral("12") << 0;
    QTest::newRow("characters typed by hand") << QStringList() << QStringLiteral("ab") << QStringLiteral("ab") << 0;
}

// Only the characters, and the Enter of a scan, reach the box of codes the
// keys were typed toward; nothing reaches its window (no question, no box).
void TestKeyBurstGuard::messageBoxGivesBackOnlyTyping()
{
    QFETCH(QStringList, queued);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, enters);
    Window_Of_Codes codes;
    QVERIFY(codes.active());
    Key_Witness witness;
    QCOMPARE(Message_With_Keys(queued, typed), QStringList{Message_Seen});
    {
        Box_Script after({});   // a box the keys bring up fails the test
        witness.on = true;
        Deliver_Posted();
        QCOMPARE(after.seen, QStringList());
    }
    QVERIFY(codes.window && codes.window->isVisible());
    QCOMPARE(codes.line->text(), text);
    QCOMPARE(codes.enters, enters);
    QCOMPARE(witness.presses.size(), text.size() + enters);
    for (const QString& p : witness.presses) QVERIFY2(p.startsWith(QStringLiteral("codes:")), qPrintable(p));
}

void TestKeyBurstGuard::windowClosedDuringTheReplay_data()
{
    QTest::addColumn<bool>("deleted");   // at once, else closed (deleted later)
    QTest::newRow("deleted at the first key") << true;
    QTest::newRow("closed at the first key") << false;
}

// The first key given back makes the window go: nothing more is sent, to it
// or to anything else.
void TestKeyBurstGuard::windowClosedDuringTheReplay()
{
    QFETCH(bool, deleted);
    Window_Behind other;
    other.window.show();
    auto codes = std::make_unique<Window_Of_Codes>();
    QVERIFY(codes->active());
    // The window goes, and the window system makes the other one active.
    struct Closer : QObject {
        QPointer<QWidget> window;
        Window_Behind* other = nullptr;
        bool deleted = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::KeyPress || !window) return false;
            if (deleted) delete window.data();
            else window->close();
            QApplication::setActiveWindow(&other->window);
            other->line->setFocus();
            return deleted;
        }
    } closer;
    closer.window = codes->window;
    closer.other = &other;
    closer.deleted = deleted;
    codes->line->installEventFilter(&closer);
    Key_Witness witness;
    QCOMPARE(Message_With_Keys({"scan"}), QStringList{Message_Seen});
    {
        Box_Script after({});
        witness.on = true;
        Deliver_Posted();
        QVERIFY(QTest::qWaitFor([&] { return !codes->window; }));
        QCOMPARE(after.seen, QStringList());
    }
    QVERIFY(!codes->window);
    QCOMPARE(witness.presses, QStringList{QStringLiteral("codes:%1").arg(int(Qt::Key_6))});
    QCOMPARE(other.line->text(), QString());
}

void TestKeyBurstGuard::noReplayWhereTheBoxCannotTakeIt_data()
{
    QTest::addColumn<QString>("change");   // made after the box closed, before the keys are given back
    for (const char* change : {"window deleted", "another window in front", "window hidden", "box disabled", "box read-only"})
        QTest::newRow(change) << change;
}

// The box the keys were typed toward is gone, hidden, disabled, takes no
// typing or is behind another window: the keys go nowhere.
void TestKeyBurstGuard::noReplayWhereTheBoxCannotTakeIt()
{
    QFETCH(QString, change);
    Window_Behind other;
    other.window.show();
    Window_Of_Codes codes;
    QVERIFY(codes.active());
    Key_Witness witness;
    QCOMPARE(Message_With_Keys({"scan"}), QStringList{Message_Seen});
    {
        Box_Script after({});
        if (change == "window deleted") delete codes.window.data();
        if (change == "window hidden") codes.window->hide();
        if (change == "box disabled") codes.line->setEnabled(false);
        if (change == "box read-only") codes.line->setReadOnly(true);
        if (change == "window deleted" || change == "another window in front") {
            QApplication::setActiveWindow(&other.window);
            other.line->setFocus();
        }
        witness.on = true;
        Deliver_Posted();
        QCOMPARE(after.seen, QStringList());
    }
    QCOMPARE(witness.presses, QStringList());
    QCOMPARE(other.line->text(), QString());
    if (codes.window) QCOMPARE(codes.line->text(), QString());
}

// Two scans behind the message: the first, given back, is not found either
// and brings up the message again; the second waits until that is closed and
// is then rung up, whole and once.
void TestKeyBurstGuard::aKeyGivenBackBringsUpABox()
{
    const QString unknown = QStringLiteral("1234567");
    Window_Of_Codes codes;
    QVERIFY(codes.active());
    QStringList rung;
    QString typedWhileUp = QStringLiteral("<not seen>");
    connect(codes.line, &QLineEdit::returnPressed, this, [&] {
        const QString code = codes.line->text();
        codes.line->clear();
        if (code == Code) rung << code;
        else Show_Message(Message);
    });
    Box_Script boxes({[&](QWidget*) {
                          Queue_Keys({unknown, "enter", "scan"});
                          Read_The_Box();
                          Press_By_Hand(Qt::Key_Return);
                      },
                      [&](QWidget*) {
                          Read_The_Box();
                          typedWhileUp = codes.line->text();
                          Press_By_Hand(Qt::Key_Return);
                      }});
    Show_Message(Message);
    Deliver_Posted();
    QVERIFY(QTest::qWaitFor([&] { return boxes.left() == 0 && !rung.isEmpty(); }));
    Deliver_Posted();
    QCOMPARE(boxes.seen, (QStringList{Message_Seen, Message_Seen}));
    QCOMPARE(typedWhileUp, QString());
    QCOMPARE(rung, QStringList{Code});
    QCOMPARE(codes.line->text(), QString());
}

QTEST_MAIN(TestKeyBurstGuard)
#include "test_key_burst_guard.moc"
