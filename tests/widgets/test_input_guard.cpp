// The tests' input guard (support/input_guard.h), installed in every test
// program: a key or a mouse button handed straight to a control fails the
// test (here: ends a program of its own that runs no test function, saying
// why); what came through its window from the window system's entry passes,
// also where Qt or the program hands it on: a kept key acting again through
// the window system's entry (a button's Alt+letter among them, through the
// shortcut map), a window's shortcut, a grid's cell editor opened by a key,
// a drop-down's list chosen from by a click, the pointer over a control.
#include "support/watched_application.h"
#include "support/window_input.h"
#include "widgets/key_burst_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// A window with a line, a button and a grid, shown and active.
struct Window {
    QWidget top;
    QLineEdit* line;
    QPushButton* button;
    QTableWidget* grid;
    QComboBox* choice;
    int clicks = 0;
    int entered = 0;
    Window()
    {
        auto* layout = new QVBoxLayout(&top);
        line = new QLineEdit(&top);
        line->setObjectName(QStringLiteral("line"));
        button = new QPushButton(QStringLiteral("&Go"), &top);
        button->setObjectName(QStringLiteral("button"));
        grid = new QTableWidget(2, 2, &top);
        grid->setObjectName(QStringLiteral("grid"));
        grid->setEditTriggers(QAbstractItemView::AnyKeyPressed);
        choice = new QComboBox(&top);
        choice->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        for (QWidget* w : std::initializer_list<QWidget*>{line, button, grid, choice}) layout->addWidget(w);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        button->installEventFilter(&enterCount);
        enterCount.count = &entered;
        top.resize(300, 300);
        top.show();
        QApplication::setActiveWindow(&top);
    }
    struct Enter_Count : QObject {
        int* count = nullptr;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Enter) ++*count;
            return false;
        }
    } enterCount;
};

// What a test must not do, each in a program of its own.
int runStraight(const QByteArray& kind)
{
    Window w;
    if (!QTest::qWaitForWindowActive(&w.top)) return 2;
    w.line->setFocus();
    if (kind == "QTest::keyClick") {
        QTest::keyClick(w.line, Qt::Key_A);
    } else if (kind == "sendEvent of a key") {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(w.line, &key);
    } else if (kind == "postEvent of a key") {
        QCoreApplication::postEvent(w.line, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        QCoreApplication::processEvents();
    } else if (kind == "a key sent to the window by the program") {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(w.top.windowHandle(), &key);
    } else if (kind == "QTest::mouseClick") {
        QTest::mouseClick(w.button, Qt::LeftButton);
    } else if (kind == "sendEvent of a click") {
        const QPointF at(w.button->rect().center());
        QMouseEvent press(QEvent::MouseButtonPress, at, w.button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w.button, &press);
    } else {
        return 3;
    }
    return 0;
}

} // namespace

class TestInputGuard : public QObject {
    Q_OBJECT
private slots:
    void straightInputFails_data();
    void straightInputFails();
    void windowInputPasses();
    void keptKeysActThroughTheWindowSystem();
};

void TestInputGuard::straightInputFails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("QTest::keyClick") << "QTest::keyClick" << "a key press";
    QTest::newRow("sendEvent of a key") << "sendEvent of a key" << "a key press of key 0x41 \"a\" reached line";
    QTest::newRow("postEvent of a key") << "postEvent of a key" << "a key press of key 0x41 \"a\" reached line";
    QTest::newRow("a key sent to the window by the program") << "a key sent to the window by the program"
                                                             << "a key press of key 0x41 \"a\" reached line";
    QTest::newRow("QTest::mouseClick") << "QTest::mouseClick" << "a mouse press reached button";
    QTest::newRow("sendEvent of a click") << "sendEvent of a click" << "a mouse press reached button";
}

void TestInputGuard::straightInputFails()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--straight"), kind});
    QVERIFY(run.waitForFinished(60000));
    const QString out = QString::fromUtf8(run.readAll());
    QVERIFY2(run.exitStatus() == QProcess::CrashExit || run.exitCode() != 0, qPrintable(out));
    QVERIFY2(out.contains(said) && out.contains(QStringLiteral("without coming through its window")), qPrintable(out));
}

void TestInputGuard::windowInputPasses()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.top));
    // Typed into the line, and a click of the button.
    Window_Type_Into(w.line, QStringLiteral("ab"));
    QCOMPARE(w.line->text(), QStringLiteral("ab"));
    QVERIFY(Window_Click(w.button));
    QCOMPARE(w.clicks, 1);
    // The button's Alt+letter and a window's shortcut: the shortcut map.
    Window_Key_Into(w.line, Qt::Key_G, Qt::AltModifier);
    QTRY_COMPARE(w.clicks, 2);
    int shortcuts = 0;
    QShortcut shortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &w.top);
    connect(&shortcut, &QShortcut::activated, this, [&] { ++shortcuts; });
    Window_Key_Into(w.line, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(shortcuts, 1);
    // A key into the grid opens the cell's editor with it (the grid hands
    // the key on to the editor).
    w.grid->setCurrentCell(0, 0);
    Window_Key_Into(w.grid, 'x');
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("x"));
    Window_Key_Click(Qt::Key_Return);
    QTRY_COMPARE(w.grid->model()->index(0, 0).data().toString(), QStringLiteral("x"));
    // The drop-down's list, chosen from by a click.
    Window_Mouse_Click(w.choice, Qt::LeftButton);
    QAbstractItemView* list = w.choice->view();
    QTRY_VERIFY(list->isVisible());
    const QRect second = list->visualRect(list->model()->index(1, 0));
    Window_Mouse_Click(list->viewport(), Qt::LeftButton, {}, second.center());
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(w.choice->currentText(), QStringLiteral("two"));
    // The pointer over the button.
    const int entered = w.entered;
    QVERIFY(Window_Hover(w.button));
    QCOMPARE(w.entered, entered + 1);
    QVERIFY(Window_Hover_Away(w.button));
}

// Keys typed while a wait holds them act afterwards through the window
// system's entry, as the same keys typed then would: the characters into
// the line, the button's Alt+letter through the shortcut map, once.
void TestInputGuard::keptKeysActThroughTheWindowSystem()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.top));
    w.line->setFocus();
    {
        Wait_Key_Hold hold(&w.top, w.line, true, [] {});
        Window_Type(QStringLiteral("cd"));
        Window_Key_Click(Qt::Key_G, Qt::AltModifier);
        QCOMPARE(w.line->text(), QString());
        QCOMPARE(w.clicks, 0);
    }
    QTRY_COMPARE(w.line->text(), QStringLiteral("cd"));
    QTRY_COMPARE(w.clicks, 1);
    QCoreApplication::processEvents();
    QCOMPARE(w.clicks, 1);
}

int main(int argc, char** argv)
{
    Test_Application app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--straight") == 0) return runStraight(argv[2]);
    TestInputGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_input_guard.moc"
