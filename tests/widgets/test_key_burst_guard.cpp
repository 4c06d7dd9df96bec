// A scanner's burst on bare boxes and on the real boxes of the dialog
// service: every kind of box refuses a burst whole (its text and value as
// they were, its Enter never arrives, the exact refusal said once), an
// amount box with the amount boxes' message, a box that takes a code takes
// it; keys typed by hand are no burst; an input box and a question refuse a
// burst and stay up; a question's Enter answers its stated default.
#include "core/dialogs.h"
#include "support/box_script.h"
#include "support/scripted_dialogs.h"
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
};

void TestKeyBurstGuard::everyBoxRefusesABurstWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("declared");   // "", "amount" or "code"
    for (const char* kind : {"line", "editable combo", "number box", "money box", "date box", "memo", "rich memo"})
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
    if (declared == "amount") Mark_Amount_Box(b.box);
    if (declared == "code") Take_Codes(b.box);
    const QString before = Box_Text(b.box);
    const QVariant value = b.box->metaObject()->userProperty().read(b.box);
    QTest::keyClicks(QApplication::focusWidget(), Code);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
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
        QTest::keyClicks(e, QString(c));
        if (pauses) QCoreApplication::processEvents();
    }
    if (pauseBeforeEnter) QCoreApplication::processEvents();
    QTest::keyClick(e, Qt::Key_Return);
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
    QTest::keyClicks(e, Code);
    QCOMPARE(stored, QStringLiteral("1") + Code + QStringLiteral("2"));
    QTest::keyClick(e, Qt::Key_Return);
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
    QTest::keyClicks(editor, Code);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(dialogs.messages(), QStringList{Box_Refusal});
    QCOMPARE(Box_Text(editor), QStringLiteral("5"));
    QTest::keyClick(editor, Qt::Key_Return);   // a person's Enter, later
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
    QTest::newRow("amount") << int(InputKind::Amount) << Money_Refusal << Key_Burst_Guard::Open_Guard_Ms + 100;
    QTest::newRow("amount, as it opens") << int(InputKind::Amount) << Money_Refusal << 0;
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
                          if (auto* question = qobject_cast<QMessageBox*>(box)) question->button(QMessageBox::Yes)->click();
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

QTEST_MAIN(TestKeyBurstGuard)
#include "test_key_burst_guard.moc"
