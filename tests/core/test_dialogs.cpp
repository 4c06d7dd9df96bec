// The real dialog service: where its boxes open and what their captions read.
#include "core/dialogs.h"
#include "support/dialog_guard.h"

#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

// Opens a real message or question box over a main window, with or without a frameless modal
// dialog in front, and checks the box's parent and caption. The box call blocks in its own event
// loop, so a timer queued beforehand must find the box, note both values and close it.
class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void boxBelongsToTheWindowInFront_data();
    void boxBelongsToTheWindowInFront();
};

void TestDialogs::boxBelongsToTheWindowInFront_data()
{
    QTest::addColumn<bool>("modalInFront");
    QTest::addColumn<bool>("question");
    QTest::newRow("message over a frameless modal window") << true << false;
    QTest::newRow("question over a frameless modal window") << true << true;
    QTest::newRow("message with only the main window") << false << false;
}

void TestDialogs::boxBelongsToTheWindowInFront()
{
    QFETCH(bool, modalInFront);
    QFETCH(bool, question);
    RealDialogs real;
    QMainWindow main;
    main.resize(800, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QDialog lock(&main);
    lock.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    lock.resize(300, 120);
    if (modalInFront) {
        // open() returns at once; exec() would block here before the box is asked for.
        lock.open();
        QVERIFY(QTest::qWaitForWindowExposed(&lock));
    }
    QWidget* parent = nullptr;
    QString caption;
    bool seen = false;
    // The box is looked for until it shows, then closed.
    std::function<void()> look = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // While only the modal dialog is up, the cast of it gives null and the search runs again
        // 10 ms later.
        if (!box) {
            QTimer::singleShot(10, look);
            return;
        }
        seen = true;
        parent = box->parentWidget();
        caption = box->windowTitle();
        box->done(QMessageBox::No);
    };
    QTimer::singleShot(0, look);
    if (question) Ask_Yes_No(QStringLiteral("确认退出收银系统 ？"), QString(), DialogDefault::Yes);
    else Show_Message(QStringLiteral("密码错误,请重新输入。"));
    QVERIFY(seen);
    // The dialog exists in every row but is unshown in the third, which therefore expects the main
    // window.
    QCOMPARE(parent, modalInFront ? static_cast<QWidget*>(&lock) : static_cast<QWidget*>(&main));
    QCOMPARE(caption, question ? QStringLiteral("确认") : QStringLiteral("提示"));
}

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
