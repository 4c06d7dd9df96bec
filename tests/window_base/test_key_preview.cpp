// A window's key preview sees each key pressed once, also when its handler
// lets the key go on after work that filtered the application's events
// meanwhile (a wait for the database drops what the user types: F11's
// login again, F12's lock screen).
#include "window_base/key_preview.h"
#include "support/window_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

namespace {

// An application filter made and gone again, as a wait makes one.
struct Passing_Filter : QObject {
    bool eventFilter(QObject*, QEvent*) override { return false; }
};

} // namespace

class TestKeyPreview : public QObject {
    Q_OBJECT
private slots:
    void eachKeyPreviewedOnce_data();
    void eachKeyPreviewedOnce();
};

void TestKeyPreview::eachKeyPreviewedOnce_data()
{
    QTest::addColumn<int>("filters");   // application filters made while the handler runs
    QTest::addColumn<bool>("taken");    // what the handler returns
    QTest::newRow("no filter, let go") << 0 << false;
    QTest::newRow("one filter, let go") << 1 << false;
    QTest::newRow("two filters, let go") << 2 << false;
    QTest::newRow("one filter, taken") << 1 << true;
}

void TestKeyPreview::eachKeyPreviewedOnce()
{
    QFETCH(int, filters);
    QFETCH(bool, taken);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QLineEdit(&window);
    layout->addWidget(box);
    int seen = 0;
    Install_Key_Preview(&window, [&](QKeyEvent* e) {
        if (e->key() != Qt::Key_F11) return false;
        ++seen;
        for (int i = 0; i < filters; ++i) {
            Passing_Filter f;
            qApp->installEventFilter(&f);
            QCoreApplication::processEvents();
            qApp->removeEventFilter(&f);
        }
        return taken;
    });
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    Window_Key_Into(box, Qt::Key_F11);
    QCOMPARE(seen, 1);
    // Pressed again, as a person presses it again: seen again.
    Window_Key_Into(box, Qt::Key_F11);
    QCOMPARE(seen, 2);
}

QTEST_MAIN(TestKeyPreview)
#include "test_key_preview.moc"
