// The member window at the keyboard: Enter walks every box of the editor and
// never saves; the top-up amount takes what is typed from where the page
// puts the caret; End saves, and tops up, from a box that holds text.
#include "shell/employee_window_fixture.h"

#include "checkout/unit_payment.h"
#include "core/db_helpers.h"
#include "core/unit_money.h"
#include "members/unit_members.h"
#include "support/shop_and_till.h"
#include "support/user_input.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

class TestMemberKeys : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    Tform_members* w = nullptr;

    QString page() const { return w->PageControl1->currentWidget()->objectName(); }
    int members() { return db->value(QStringLiteral("select count(*) from HUI_YUAN_BIAO")).toInt(); }
    void openWindow()
    {
        w = new Tform_members;
        form_members = w;
        w->resize(1016, 690);
        QVERIFY(Show_Active(w));
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY(db->start());
    }
    void cleanup()
    {
        delete w;
        w = nullptr;
        Flush_Closed_Windows();
        db.reset();
    }

    void editorEnterRoadNeverSaves()
    {
        openWindow();
        w->SpeedButton_AddClick();
        QCOMPARE(page(), QStringLiteral("TabSheet_TIAN_JIA_HUI_YUAN"));
        w->Edit_KA_HAO->setFocus(Qt::TabFocusReason);
        Type_Text(QStringLiteral("M100"));
        const QList<QWidget*> road = Walk_Enter_Road(40);
        QVERIFY2(Road_Faults(road, w->TabSheet_TIAN_JIA_HUI_YUAN).isEmpty(),
                 qPrintable(Road_Faults(road, w->TabSheet_TIAN_JIA_HUI_YUAN)));
        QCOMPARE(road.indexOf(w->Edit_XING_MING), road.indexOf(w->Edit_MI_MA) + 1);
        QCOMPARE(page(), QStringLiteral("TabSheet_TIAN_JIA_HUI_YUAN"));
        QCOMPARE(members(), 0);
        // Home moves the caret in a box that holds text; End there saves.
        w->Edit_KA_HAO->setFocus(Qt::TabFocusReason);
        Press_Key(Qt::Key_Home);
        QCOMPARE(w->Edit_KA_HAO->cursorPosition(), 0);
        QCOMPARE(members(), 0);
        Press_Key(Qt::Key_End);
        QCOMPARE(members(), 1);
    }

    void topUpAmountTakesWhatIsTyped()
    {
        Set_Shop_And_Till();
        const int id = Next_Generator_Id(Shared_Connection(), QStringLiteral("HUI_YUAN_BIAO"));
        db->exec(QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIN_E, JI_FEN, CI_SHU, ZHUANG_TAI, MIAN_SHUI) "
                                "VALUES (?, 'A100', '会员', 50, 0, 0, 1, 0)"),
                 {id});
        openWindow();
        w->SpeedButton_Member_ChargeClick();
        QCOMPARE(page(), QStringLiteral("TabSheet_CHONG_ZHI_JIAO_FEI"));
        QCOMPARE(Focused_Control(), static_cast<QWidget*>(w->Edit_Jiao_Fei_Jin_E));
        // The caret stands wherever the page left it in "0.00": the typing replaces it.
        w->Edit_Jiao_Fei_Jin_E->deselect();
        w->Edit_Jiao_Fei_Jin_E->end(false);
        Type_Text(QStringLiteral("200"));
        QCOMPARE(w->Edit_Jiao_Fei_Jin_E->text(), QStringLiteral("200"));
        Press_Key(Qt::Key_Home);
        QCOMPARE(w->Edit_Jiao_Fei_Jin_E->cursorPosition(), 0);
        QVERIFY(!form_payment);
        QCOMPARE(page(), QStringLiteral("TabSheet_CHONG_ZHI_JIAO_FEI"));
        QString due;
        QTimer::singleShot(0, this, [&] {
            QVERIFY(form_payment);
            due = form_payment->Edit_YING_SHOU_JIN_E->text();
            form_payment->Edit_XIAN_JIN_JIN_E->setText(QStringLiteral("200.00"));
            form_payment->BitBtn_OKClick();
        });
        Press_Key(Qt::Key_End);                 // "会员充值(End)" from the amount box
        QCOMPARE(due, QStringLiteral("200.00"));
        QCOMPARE(Text_To_Currency(db->value(QStringLiteral("select JIN_E from HUI_YUAN_BIAO where ID=?"), {id}).toString()),
                 Text_To_Currency(QStringLiteral("250")));
    }
};

QTEST_MAIN(TestMemberKeys)
#include "test_member_keys.moc"
