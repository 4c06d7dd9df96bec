// The notice of a write that waits for the database (a settle from the
// payment dialog) shows over the window that waits: the modal box in front,
// else the active window; a window that goes while the notice shows takes
// the notice with it and the wait still ends cleanly.
#include "core/connection.h"
#include "support/fixtures.h"
#include "support/notice_watch.h"
#include "widgets/progress_window.h"

#include <QApplication>
#include <QDialog>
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

QTEST_MAIN(TestWaitingNotice)
#include "test_waiting_notice.moc"
