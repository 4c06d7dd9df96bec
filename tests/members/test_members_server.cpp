// Two tills on one Firebird server: a member's note is edited at one till
// while the other settles a sale on the member's card. The edit save must
// keep what the sale changed (balance, points, purchase totals).
#include "checkout/checkout_fixture.h"

#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "members/unit_members.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

// One scenario told in strict order: start editing, sell at the other till, read the member's
// figures, save the note, compare the figures again.
class TestMembersServer : public QObject {
    Q_OBJECT
private slots:
    void noteEditedWhileAnotherTillSells();
};

void TestMembersServer::noteEditedWhileAnotherTillSells()
{
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    ProgramFolderFixture folder(false);
    QVERIFY(folder.ok());
    // The members window is given no connection of its own, so this shared one plays the first
    // till and has to be open before the window is built.
    Connection& shared = Shared_Connection();
    QVERIFY2(shared.open(server.params(QStringLiteral("shop.fdb")), &error), qPrintable(error));
    Upgrade_Schema(shared);
    Load_Global_Settings();
    ScriptedDialogs dialogs;
    const int item = Add_Item(shared, QStringLiteral("T1"), QStringLiteral("可乐"), QStringLiteral("100"));
    // The checks below start from two of these figures: 10 points and a CI_SHU of 3.
    const int member = Add_Member(shared, QStringLiteral("VIP1"), QStringLiteral("赵六"), QStringLiteral("50"),
                                  QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("3"));

    auto* w = new Tform_members;
    // The window is built directly and not by the main window, so the global is set by hand here
    // and cleared again at the end.
    form_members = w;
    w->show();
    QVERIFY(Wait_For_Lists(w));
    QVERIFY(w->ZQuery_HUI_YUAN_BIAO->Locate(QStringLiteral("ID"), member));
    // Editing starts before the sale, so the window was filled with figures that the sale then
    // makes out of date.
    QVERIFY(w->SpeedButton_EditClick());

    // The other till sells 2 x 10.00 to the member (cash).
    {
        // A second named connection to the same database stands for the other till. The block
        // closes it before the figures are read back.
        Connection till(QStringLiteral("till2"));
        QVERIFY2(till.open(server.params(QStringLiteral("shop.fdb")), &error), qPrintable(error));
        Sale_Table t;
        // 2 x 10 gives the 20 used below as the sum due, the cash paid and the points.
        t.add({item, QStringLiteral("T1"), QStringLiteral("可乐"), 2, 10, 10});
        Settle_Request r = Cash_Sale(t, M("20"), M("20"), QDateTime::currentDateTime());
        r.paymentMemberCard = QStringLiteral("VIP1");
        r.sale->memberCard = QStringLiteral("VIP1");
        r.sale->memberId = member;
        r.sale->points = M("20");
        Write_Settlement(till, r);
        till.close();
    }
    // The figures are read back and not calculated, so the test needs no knowledge of the points
    // rules, only that the save leaves them alone.
    const Currency balance = Money_Value(shared, QStringLiteral("select JIN_E from HUI_YUAN_BIAO where ID=?"), {member});
    const Currency points = Money_Value(shared, QStringLiteral("select JI_FEN from HUI_YUAN_BIAO where ID=?"), {member});
    const Currency spent = Money_Value(shared, QStringLiteral("select XIAO_FEI_JIN_E from HUI_YUAN_BIAO where ID=?"), {member});
    // This and the next check prove that the sale reached the member row. Without them the
    // comparisons after the save could pass with nothing to protect.
    QCOMPARE(spent, M("20"));
    QVERIFY(points > M("10"));

    // The note is the only box changed, so it is the only value the save may alter.
    w->Edit_BEI_ZHU->setText(QStringLiteral("老顾客"));
    QVERIFY(w->BitBtn_SaveClick(QStringLiteral("BitBtn_Save")));
    QCOMPARE(Sql_Value(shared, QStringLiteral("select BEI_ZHU from HUI_YUAN_BIAO where ID=?"), {member}).toString(),
             QStringLiteral("老顾客"));
    QCOMPARE(Money_Value(shared, QStringLiteral("select JIN_E from HUI_YUAN_BIAO where ID=?"), {member}), balance);
    QCOMPARE(Money_Value(shared, QStringLiteral("select JI_FEN from HUI_YUAN_BIAO where ID=?"), {member}), points);
    QCOMPARE(Money_Value(shared, QStringLiteral("select XIAO_FEI_JIN_E from HUI_YUAN_BIAO where ID=?"), {member}), spent);
    QCOMPARE(Money_Value(shared, QStringLiteral("select CI_SHU from HUI_YUAN_BIAO where ID=?"), {member}), M("3"));
    // The window goes before the connection it reads from is closed, and the global is cleared so
    // that it does not point at a deleted window.
    delete w;
    form_members = nullptr;
    shared.close();
    Reset_Global_Settings();
}

QTEST_MAIN(TestMembersServer)
#include "test_members_server.moc"
