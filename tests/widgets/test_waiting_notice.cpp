// The notice of a write that waits for the database (a settle from the
// payment dialog) shows over the window that waits: the modal box in front,
// else the active window; a window that goes while the notice shows takes
// the notice with it and the wait still ends cleanly. The keys typed while
// the write waits are held as every wait holds them: they act, in order, in
// the window and box they were typed into once the write has ended, or are
// dropped when that window has gone; none acts while the write runs.
#include "core/connection.h"
#include "support/fixtures.h"
#include "support/notice_watch.h"
#include "support/window_input.h"
#include "widgets/progress_window.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QtTest>
#include <future>
#include <memory>

class TestWaitingNotice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY2(folder->ok(), qPrintable(folder->error()));
        QVERIFY(like.open(folder->params()));
    }
    void cleanupTestCase()
    {
        like.close();
        folder.reset();
    }
    void noticeShowsOverTheWindowThatWaits_data();
    void noticeShowsOverTheWindowThatWaits();
    void keysTypedWhileItWaitsActAfterwards_data();
    void keysTypedWhileItWaitsActAfterwards();

private:
    std::unique_ptr<ProgramFolderFixture> folder;
    Connection like{QStringLiteral("window")};
};

void TestWaitingNotice::noticeShowsOverTheWindowThatWaits_data()
{
    QTest::addColumn<bool>("modal");          // the write starts from a modal dialog over the window
    QTest::addColumn<bool>("windowGoes");     // the window that waits is deleted while the notice shows
    QTest::newRow("from a modal dialog") << true << false;
    QTest::newRow("from the active window") << false << false;
    QTest::newRow("the dialog deleted while it shows") << true << true;
}

void TestWaitingNotice::noticeShowsOverTheWindowThatWaits()
{
    QFETCH(bool, modal);
    QFETCH(bool, windowGoes);
    QWidget main;
    main.setObjectName(QStringLiteral("main"));
    main.resize(400, 300);
    main.show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QPointer<QDialog> dialog;
    if (modal) {
        dialog = new QDialog(&main);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(dialog.data()));
    }
    QWidget* const waiting = modal ? static_cast<QWidget*>(dialog.data()) : &main;

    // The write waits until the notice has been looked at.
    std::promise<void> release;
    bool overTheWaitingWindow = false;
    bool visible = false;
    QTimer look;
    look.setInterval(10);
    connect(&look, &QTimer::timeout, this, [&] {
        QProgressDialog* notice = Notice_Watch::Shown_Notice();
        if (!notice) return;
        look.stop();
        visible = notice->isVisible();
        overTheWaitingWindow = notice->parentWidget() && notice->parentWidget()->window() == waiting;
        if (windowGoes) delete dialog.data();
        release.set_value();
    });
    look.start();
    Write_Waiting_In_Background(like, Waiting_For_Server_Text(), [&](Connection&) { release.get_future().wait(); });
    QVERIFY(!look.isActive());
    QVERIFY(visible);
    QVERIFY(overTheWaitingWindow);
    if (windowGoes) QVERIFY(!dialog);
    QVERIFY(!Notice_Watch::Shown_Notice());
    QVERIFY(!QApplication::overrideCursor());
    delete dialog.data();
}

void TestWaitingNotice::keysTypedWhileItWaitsActAfterwards_data()
{
    QTest::addColumn<bool>("atNotice");     // typed once the notice shows (it has the keyboard), else at once
    QTest::addColumn<bool>("windowGoes");   // typed into a dialog that is gone when the write ends
    QTest::newRow("typed as the write starts") << false << false;
    QTest::newRow("typed while the notice shows") << true << false;
    QTest::newRow("their window gone") << true << true;
}

void TestWaitingNotice::keysTypedWhileItWaitsActAfterwards()
{
    QFETCH(bool, atNotice);
    QFETCH(bool, windowGoes);
    // The window typed into: a box of a dialog (Esc would close it).
    QWidget main;
    main.resize(400, 300);
    auto* mainBox = new QLineEdit(&main);
    main.show();
    QPointer<QDialog> dialog = new QDialog(&main);
    dialog->resize(300, 200);
    if (windowGoes) dialog->setWindowModality(Qt::ApplicationModal);
    auto* box = new QLineEdit(dialog);
    box->setObjectName(QStringLiteral("box"));
    dialog->show();
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    box->setFocus();
    std::promise<void> release;
    QString meanwhile = QStringLiteral("<not typed>");
    QTimer look;
    look.setInterval(10);
    connect(&look, &QTimer::timeout, this, [&] {
        if (atNotice && !Notice_Watch::Shown_Notice()) return;
        look.stop();
        // A person's keys: "12", a Backspace, "34" and Esc, each followed by
        // a turn of the loop.
        for (const int key : {Qt::Key_1, Qt::Key_2, Qt::Key_Backspace, Qt::Key_3, Qt::Key_4, Qt::Key_Escape}) {
            Window_Key_Click(key);
            QCoreApplication::processEvents();
        }
        meanwhile = box->text();
        if (windowGoes) delete dialog.data();
        release.set_value();
    });
    look.start();
    Write_Waiting_In_Background(like, Waiting_For_Server_Text(), [&](Connection&) { release.get_future().wait(); });
    QVERIFY(!look.isActive());
    QCOMPARE(meanwhile, QString());
    QVERIFY(!Notice_Watch::Shown_Notice());
    if (windowGoes) {
        // Gone with their window: nothing reaches another.
        QVERIFY(!dialog);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(main.isVisible());
        QCOMPARE(mainBox->text(), QString());
        return;
    }
    // They act, in order, once the caller's step has ended; Esc gave nothing
    // up and does nothing (the dialog stays).
    QTRY_COMPARE_WITH_TIMEOUT(box->text(), QStringLiteral("134"), 2000);
    QCoreApplication::processEvents();
    QCOMPARE(box->text(), QStringLiteral("134"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(mainBox->text(), QString());
    delete dialog.data();
}

QTEST_MAIN(TestWaitingNotice)
#include "test_waiting_notice.moc"
