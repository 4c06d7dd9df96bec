// Every dialog the program registers is made and shown as a window's key or
// click makes it: in answer to an event, on the window's thread, where the
// window-thread statement watch (support/window_thread_watch.h) fails the
// test at the first statement the dialog sends there. Its reads as it is
// made and first shown go off the thread (widgets/window_fill.h), so a
// stopped server never holds the window that opens it. A dialog added later
// is walked without a line here.
#include "shell/main_window_fixture.h"

#include "support/scripted_dialogs.h"
#include "widgets/window_fill.h"
#include "window_base/module_form.h"

#include <QDialog>
#include <QPointer>
#include <QtTest>

class TestDialogOpenings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyDialogOpensOffTheWindowsThread_data();
    void everyDialogOpensOffTheWindowsThread();

private:
    std::unique_ptr<MainWindowFixture> m_main;
};

void TestDialogOpenings::initTestCase()
{
    m_main = std::make_unique<MainWindowFixture>();
    ScriptedDialogs dialogs;
    QVERIFY(m_main->start());
    QVERIFY(Wait_For_Openings());
}

void TestDialogOpenings::cleanupTestCase() { m_main.reset(); }

void TestDialogOpenings::everyDialogOpensOffTheWindowsThread_data()
{
    QTest::addColumn<QString>("name");
    const QStringList names = Registered_Dialog_Forms();
    QVERIFY(!names.isEmpty());
    for (const QString& n : names) QTest::newRow(qPrintable(n)) << n;
}

void TestDialogOpenings::everyDialogOpensOffTheWindowsThread()
{
    QFETCH(QString, name);
    ScriptedDialogs dialogs;
    QPointer<QDialog> dialog;
    bool made = false;
    // Made and shown in answer to an event, as the launcher does.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            dialog = Create_Dialog_Form(name);
            made = true;
            if (dialog) dialog->show();
        },
        Qt::QueuedConnection);
    QTRY_VERIFY(made);
    QVERIFY(dialog);
    QTRY_VERIFY(!dialog || !Window_Fills_Pending(dialog));
    if (dialog) {
        dialog->hide();
        delete dialog.data();
    }
    Clear_Form_Global(name);
}

QTEST_MAIN(TestDialogOpenings)
#include "test_dialog_openings.moc"
