// Every kind of document a window saves, saved as a clerk saves it, its
// commit cut after the server received it (or before): the window tells
// exactly that the outcome is not known and that saving again stores it
// once; saved again as told (a little later when the earlier commit may
// still end), the database holds one document (its rows, stock, balances,
// points and uses counted by arithmetic from the shop's figures) and the
// window shows it saved. A save whose window's values changed meanwhile
// stores the kept document and tells the clerk the changes were not saved.
// A write that is the same however often it runs (a delete by key) says
// only that its outcome is not known, and done again changes nothing more.
// On the embedded engine, and two kinds on a private server. Every kind that
// draws a number also after a server lost before its commit (the steps of
// its generators lost with it), then its answer lost, then a new document,
// on both engines.
// ctest: one program per case
// ctest: processors 2
#include "document_kinds.h"

#include "inventory/stock_store.h"
#include "purchasing/order_store.h"

#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace Document_Kinds;

class TestKeptDocuments : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    std::unique_ptr<ServerDatabaseFixture> server;
    QWidget* w = nullptr;
    ScriptedDialogs& dialogs() { return server ? *server->dialogs : *db->dialogs; }

    bool start(bool onServer)
    {
        if (onServer) {
            server = std::make_unique<ServerDatabaseFixture>();
            if (!server->start()) return false;
        } else {
            db = std::make_unique<EmployeeDatabaseFixture>();
            if (!db->start()) return false;
        }
        Change_Session().Employee_Code = QStringLiteral("001");
        Set_Shop_And_Till();
        Set_Current_Formats(QStringLiteral("0.00"), QStringLiteral("0.00"));
        return true;
    }
    // Saves as told until the document is known stored: while the earlier
    // commit may still end either way the window says to save again a
    // little later (nothing written then), and the clerk does once the
    // engine has let that commit's attachment go.
    void saveAgainAsTold(Kind& k, qint64 attachment, const QString& before)
    {
        for (int round = 0;; ++round) {
            dialogs().clear();
            k.again(w);
            if (dialogs().messages() != QStringList{Document_Pending_Text}) return;
            QCOMPARE(k.figures(), before);
            QVERIFY2(round < 3, "still pending after the earlier commit's attachment went");
            QTRY_VERIFY_WITH_TIMEOUT(!Attachment_Still_Known(Db(), attachment), 60000);
        }
    }
    // The kind's document saved with its commit cut, then saved again.
    void cutThenSavedAgain(const QString& name, Commit_Cut::Kind cutKind)
    {
        Kind k = Kind_Named(name);
        w = k.open(dialogs());
        QVERIFY(w);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(k.figures(), k.none);
        const int marks = Count("select count(*) from DAN_JU_BIAO_JI_BIAO");
        const bool stored = cutKind == Commit_Cut::Cut_After_Commit;
        qint64 attachment = 0;
        {
            // Every window writes off its thread, on a connection of its own.
            Commit_Cut cut(cutKind);
            dialogs().clear();
            k.save(w, dialogs());
            QCOMPARE(cut.cut(), 1);
            attachment = cut.attachment();
        }
        const qint64 drawn = k.generator.isEmpty() ? 0 : Current_Generator_Id(Db(), k.generator);
        // What the window tells: not known, and saving again stores it once.
        QCOMPARE(dialogs().messages(), QStringList{Document_Outcome_Unknown_Text});
        const QString afterCut = stored ? k.one : k.none;
        QCOMPARE(k.figures(), afterCut);
        saveAgainAsTold(k, attachment, afterCut);
        // One document, shown saved, under the number its first send drew;
        // nothing asked again.
        QCOMPARE(dialogs().texts(), k.shown(stored));
        Stored_Once(k, w, marks, drawn);
    }

    // The kind's document opened and saved, and the server lost before the
    // commit: nothing stored, and the steps its generators took lost with
    // it; the window says only that the outcome is not known. The attachment
    // of the cut commit.
    void savedAndServerLost(Kind& k, qint64& attachment)
    {
        w = k.open(dialogs());
        QVERIFY(w);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(k.figures(), k.none);
        {
            const Lost_Generator_Steps steps(Db());
            // Every window writes off its thread, on a connection of its own.
            Commit_Cut cut(Commit_Cut::Cut_Before_Commit);
            dialogs().clear();
            k.save(w, dialogs());
            QCOMPARE(cut.cut(), 1);
            attachment = cut.attachment();
            QVERIFY(steps.lose(Db()) > 0);
        }
        QCOMPARE(dialogs().messages(), QStringList{Document_Outcome_Unknown_Text});
        QCOMPARE(k.figures(), k.none);
    }
    // A new document of the kind, in a window of its own: saved at its first
    // try, under a number of its own (the generator moved past the highest
    // number stored, then the next).
    void nextSavedAtItsFirstTry(Kind& k, qint64 first)
    {
        delete w;
        w = nullptr;
        Flush_Closed_Windows();
        w = k.compose(dialogs(), 1);
        QVERIFY(w);
        QVERIFY(!QTest::currentTestFailed());
        dialogs().clear();
        k.save(w, dialogs());
        QCOMPARE(dialogs().messages(), k.shownNext);
        QCOMPARE(k.figures(), k.two);
        QCOMPARE(k.numbers(), (QList<qint64>{first, first + 1}));
    }

private slots:
    void cleanup()
    {
        Set_Report_Output_Hook({});
        delete w;
        w = nullptr;
        Flush_Closed_Windows();
        db.reset();
        server.reset();
    }

    void savedAgainAfterACut_data();
    void savedAgainAfterACut();
    void savedAgainOnAServer_data();
    void savedAgainOnAServer();
    void changedValuesAfterACut_data();
    void changedValuesAfterACut();
    void deleteSaysOnlyWhatHolds_data();
    void deleteSaysOnlyWhatHolds();
    void topUpSettledAgainAfterACut_data();
    void topUpSettledAgainAfterACut();
    void lostServerThenLostAnswer_data();
    void lostServerThenLostAnswer();
    void keptNumberTakenMeanwhile_data();
    void keptNumberTakenMeanwhile();
};

void TestKeptDocuments::savedAgainAfterACut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("cut");
    const int after = Commit_Cut::Cut_After_Commit, before = Commit_Cut::Cut_Before_Commit;
    QTest::newRow("repayment, cut after commit") << QStringLiteral("repayment") << after;
    QTest::newRow("income or expense, cut after commit") << QStringLiteral("income or expense") << after;
    QTest::newRow("purchase order, cut after commit") << QStringLiteral("purchase order") << after;
    QTest::newRow("purchase return, cut after commit") << QStringLiteral("purchase return") << after;
    QTest::newRow("count sheet, cut after commit") << QStringLiteral("count sheet") << after;
    QTest::newRow("count sheet update, cut after commit") << QStringLiteral("count sheet update") << after;
    QTest::newRow("transfer, cut after commit") << QStringLiteral("transfer") << after;
    QTest::newRow("stock change, cut after commit") << QStringLiteral("stock change") << after;
    QTest::newRow("member save, cut after commit") << QStringLiteral("member save") << after;
    QTest::newRow("item save, cut after commit") << QStringLiteral("item save") << after;
    QTest::newRow("hand-over, cut after commit") << QStringLiteral("hand-over") << after;
    QTest::newRow("redemption, cut after commit") << QStringLiteral("redemption") << after;
    QTest::newRow("point change, cut after commit") << QStringLiteral("point change") << after;
    QTest::newRow("count card, cut after commit") << QStringLiteral("count card") << after;
    QTest::newRow("item import, cut after commit") << QStringLiteral("item import") << after;
    QTest::newRow("repayment, cut before commit") << QStringLiteral("repayment") << before;
    QTest::newRow("purchase order, cut before commit") << QStringLiteral("purchase order") << before;
    QTest::newRow("stock change, cut before commit") << QStringLiteral("stock change") << before;
    QTest::newRow("item import, cut before commit") << QStringLiteral("item import") << before;
}

// Saved, its commit cut after the server received it (or before: then it
// was not stored), the window says exactly that it is not known and that
// saving again stores it once; saved again as told: one document.
void TestKeptDocuments::savedAgainAfterACut()
{
    QFETCH(QString, kind);
    QFETCH(int, cut);
    QVERIFY(start(false));
    cutThenSavedAgain(kind, Commit_Cut::Kind(cut));
}

void TestKeptDocuments::savedAgainOnAServer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("repayment") << QStringLiteral("repayment");
    QTest::newRow("purchase order") << QStringLiteral("purchase order");
}

// The same on a private server, on the windows' writing connection off
// their thread.
void TestKeptDocuments::savedAgainOnAServer()
{
    QFETCH(QString, kind);
    QVERIFY(start(true));
    cutThenSavedAgain(kind, Commit_Cut::Cut_After_Commit);
}

// The clerk changes the write-off after the cut (2 becomes 1): the next save
// stores the kept write-off of 2, says the change was not saved and leaves
// it in the boxes; saved once more, the change is a write-off of its own.
// The clerk chooses another debtor after the cut: the next "还款" stores the
// kept repayment of the first and says the one chosen was not paid.
void TestKeptDocuments::changedValuesAfterACut_data()
{
    QTest::addColumn<bool>("writeOff");
    QTest::newRow("write-off changed") << true;
    QTest::newRow("another debtor chosen") << false;
}

void TestKeptDocuments::changedValuesAfterACut()
{
    QFETCH(bool, writeOff);
    QVERIFY(start(false));
    Kind k = writeOff ? Stock_Change() : Repayment();
    if (!writeOff) {
        const int id = Next_Generator_Id(Db(), QStringLiteral("QIAN_ZHANG_BIAO"));
        Sql_Exec(Db(),
                 "insert into QIAN_ZHANG_BIAO (ID, KE_HU_XING_MING, LIAN_XI_DIAN_HUA, ZONG_JIN_E, YE_WU_LEI_XING, "
                 "YE_WU_HAO_MA, SHI_JIAN) values (?, 'E', '246', -50, '1', 'R2', ?)",
                 {id, QDateTime::currentDateTime().addSecs(-3600)});
    }
    w = k.open(dialogs());
    if (!writeOff) {
        auto* debts = static_cast<TForm_debts*>(w);
        QVERIFY(debts->ZQuery_Debt_Group->Locate(QStringLiteral("KE_HU_XING_MING"), QStringLiteral("D")));
        QVERIFY(Wait_For_Searches(w));
    }
    qint64 attachment = 0;
    {
        Commit_Cut cut(Commit_Cut::Cut_After_Commit);
        k.save(w, dialogs());
        QCOMPARE(cut.cut(), 1);
        attachment = cut.attachment();
    }
    QCOMPARE(dialogs().messages(), QStringList{Document_Outcome_Unknown_Text});
    if (writeOff) {
        Type_Into(w, "Edit_SHU_LIANG", QStringLiteral("1"));
    } else {
        QVERIFY(static_cast<TForm_debts*>(w)->ZQuery_Debt_Group->Locate(QStringLiteral("KE_HU_XING_MING"), QStringLiteral("E")));
        QVERIFY(Wait_For_Searches(w));
    }
    saveAgainAsTold(k, attachment, k.figures());
    if (!writeOff) {
        // D's repayment of 30 stored once; E owes what E owed.
        QCOMPARE(dialogs().messages(), (QStringList{QStringLiteral("本次还款成功,还款金额：30，仍欠金额：-70"), Kept_Document_Sent_Text}));
        QCOMPARE(Money_Of("select sum(ZONG_JIN_E) from QIAN_ZHANG_BIAO where KE_HU_XING_MING='D'"), QStringLiteral("-70.00"));
        QCOMPARE(Money_Of("select sum(ZONG_JIN_E) from QIAN_ZHANG_BIAO where KE_HU_XING_MING='E'"), QStringLiteral("-50.00"));
        QCOMPARE(Count("select count(*) from QIAN_ZHANG_BIAO where ZONG_JIN_E>0"), 1);
        return;
    }
    QCOMPARE(dialogs().messages(), QStringList{Kept_Document_Sent_Text});
    QCOMPARE(k.figures(), k.one);
    QCOMPARE(Child<QLineEdit>(w, "Edit_SHU_LIANG")->text(), QStringLiteral("1"));
    QCOMPARE(Money_Of("select SHU_LIANG from YI_DONG_BIAO"), QStringLiteral("2.00"));
    dialogs().clear();
    Click(w, "BitBtn_Save");
    QCOMPARE(dialogs().messages(), QStringList());
    QCOMPARE(k.figures(), QStringLiteral("2 rows, stock 2.00"));   // 5 - 2 - 1
}

void TestKeptDocuments::deleteSaysOnlyWhatHolds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("write-off deleted") << QStringLiteral("write-off");
    QTest::newRow("purchase order deleted") << QStringLiteral("purchase order");
}

// A delete by key is the same however often it runs: its commit cut after
// the server received it, the window says only that it is not known (no
// "删除失败"); the clerk deletes again from the list as it stood: the stock is
// given back once.
void TestKeptDocuments::deleteSaysOnlyWhatHolds()
{
    QFETCH(QString, kind);
    QVERIFY(start(false));
    const bool writeOff = kind == QStringLiteral("write-off");
    Kind k = writeOff ? Stock_Change() : Purchase(false);
    w = k.open(dialogs());
    k.save(w, dialogs());
    QCOMPARE(k.figures(), k.one);
    const auto deleteListed = [&] {
        dialogs().answer(DialogAnswer::Yes);
        if (writeOff) {
            // The list is read again off the window's thread after the save.
            QVERIFY(Wait_For_Searches(w));
            QVERIFY(Wait_For_Reads(w));
            Click(w, "SpeedButton_Delete");
        } else {
            Click(w, "BitBtn_Delete_Order_Group");
            QVERIFY(Wait_For_Reads(w));
        }
    };
    dialogs().clear();
    {
        Commit_Cut cut(Commit_Cut::Cut_After_Commit);
        deleteListed();
        QCOMPARE(cut.cut(), 1);
    }
    // The stock given back, the rows gone; the order's new supplier stays.
    const QString deleted = writeOff ? k.none : QStringLiteral("0 rows, stock 5.00, 1 suppliers");
    QCOMPARE(dialogs().messages(), QStringList{Document_Outcome_Unmarked_Text});
    QCOMPARE(k.figures(), deleted);
    dialogs().clear();
    deleteListed();
    QCOMPARE(dialogs().messages(), QStringList());
    QCOMPARE(k.figures(), deleted);
}

void TestKeptDocuments::topUpSettledAgainAfterACut_data()
{
    QTest::addColumn<int>("cut");
    QTest::newRow("cut after commit") << int(Commit_Cut::Cut_After_Commit);
    QTest::newRow("cut before commit") << int(Commit_Cut::Cut_Before_Commit);
}

// A member's top-up is settled by the payment window, on the settle's road:
// its commit cut, the payment window says its outcome is not known and stays
// with the same top-up; OK again once the earlier commit has ended: one
// top-up, under its mark.
void TestKeptDocuments::topUpSettledAgainAfterACut()
{
    QFETCH(int, cut);
    QVERIFY(start(false));
    const int id = Add_Member(QStringLiteral("A100"), QStringLiteral("0"));
    const auto figures = [] {
        return Figures({QString::number(Count("select count(*) from ZHI_FU_BIAO where YE_WU_LEI_XING=1")) + " top-ups",
                        "balance " + Money_Of("select JIN_E from HUI_YUAN_BIAO where KA_HAO='A100'")});
    };
    const QString none = QStringLiteral("0 top-ups, balance 0.00"), one = QStringLiteral("1 top-ups, balance 100.00");
    const int marks = Count("select count(*) from DAN_JU_BIAO_JI_BIAO");
    auto* members = new Tform_members;
    form_members = members;
    w = members;
    QVERIFY(Show_Active(w));
    QVERIFY(Wait_For_Searches(w));
    QVERIFY(members->ZQuery_HUI_YUAN_BIAO->Locate(QStringLiteral("ID"), id));
    members->SpeedButton_Member_ChargeClick();
    QCOMPARE(members->Edit_Chong_Zhi_Ka_Hao->text(), QStringLiteral("A100"));
    members->Edit_Jiao_Fei_Jin_E->setText(QStringLiteral("100"));
    QStringList afterCut;
    QString figuresAfterCut;
    bool heldAfterCut = false, ran = false;
    int cuts = 0;
    QTimer::singleShot(0, this, [&] {
        Tform_payment* d = form_payment;
        if (!d) return;
        ran = true;
        d->Edit_XIAN_JIN_JIN_E->setText(QStringLiteral("100.00"));
        qint64 attachment = 0;
        {
            // The settle writes off the window's thread, on a connection of its own.
            Commit_Cut commitCut{Commit_Cut::Kind(cut)};
            d->BitBtn_OKClick();
            cuts = commitCut.cut();
            attachment = commitCut.attachment();
        }
        afterCut = dialogs().messages();
        figuresAfterCut = figures();
        heldAfterCut = form_payment == d && d->isVisible();
        // A failed check leaves no payment window waiting for the clerk.
        const auto closeOnFailure = qScopeGuard([d] {
            if (QTest::currentTestFailed() && form_payment == d) d->QDialog::done(QDialog::Rejected);
        });
        // OK again as told: while the earlier commit may still end either
        // way the window says to wait (nothing written), and the clerk
        // presses again once the engine has let its attachment go.
        for (int round = 0;; ++round) {
            dialogs().clear();
            d->BitBtn_OKClick();
            if (dialogs().messages() != QStringList{Earlier_Settle_Pending_Text}) break;
            QCOMPARE(figures(), figuresAfterCut);
            QVERIFY2(round < 3, "still pending after the earlier commit's attachment went");
            QTRY_VERIFY_WITH_TIMEOUT(!Attachment_Still_Known(Db(), attachment), 60000);
        }
    });
    dialogs().clear();
    const bool settled = members->BitBtn_ChargeClick();
    QVERIFY(ran);
    QCOMPARE(cuts, 1);
    QCOMPARE(afterCut, QStringList{Settle_Outcome_Unknown_Text});
    QCOMPARE(figuresAfterCut, cut == Commit_Cut::Cut_After_Commit ? one : none);
    QVERIFY(heldAfterCut);
    QVERIFY(settled);
    QCOMPARE(dialogs().messages(), QStringList());
    QCOMPARE(figures(), one);
    QCOMPARE(Count("select count(*) from DAN_JU_BIAO_JI_BIAO"), marks + 1);
}

void TestKeptDocuments::lostServerThenLostAnswer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("onServer");
    QTest::newRow("repayment, embedded") << QStringLiteral("repayment") << false;
    QTest::newRow("repayment, server") << QStringLiteral("repayment") << true;
    QTest::newRow("income or expense, embedded") << QStringLiteral("income or expense") << false;
    QTest::newRow("income or expense, server") << QStringLiteral("income or expense") << true;
    QTest::newRow("purchase order, embedded") << QStringLiteral("purchase order") << false;
    QTest::newRow("purchase order, server") << QStringLiteral("purchase order") << true;
    QTest::newRow("purchase return, embedded") << QStringLiteral("purchase return") << false;
    QTest::newRow("purchase return, server") << QStringLiteral("purchase return") << true;
    QTest::newRow("count sheet, embedded") << QStringLiteral("count sheet") << false;
    QTest::newRow("count sheet, server") << QStringLiteral("count sheet") << true;
    QTest::newRow("transfer, embedded") << QStringLiteral("transfer") << false;
    QTest::newRow("transfer, server") << QStringLiteral("transfer") << true;
    QTest::newRow("stock change, embedded") << QStringLiteral("stock change") << false;
    QTest::newRow("stock change, server") << QStringLiteral("stock change") << true;
    QTest::newRow("member save, embedded") << QStringLiteral("member save") << false;
    QTest::newRow("member save, server") << QStringLiteral("member save") << true;
    QTest::newRow("item save, embedded") << QStringLiteral("item save") << false;
    QTest::newRow("item save, server") << QStringLiteral("item save") << true;
    QTest::newRow("hand-over, embedded") << QStringLiteral("hand-over") << false;
    QTest::newRow("hand-over, server") << QStringLiteral("hand-over") << true;
    QTest::newRow("redemption, embedded") << QStringLiteral("redemption") << false;
    QTest::newRow("redemption, server") << QStringLiteral("redemption") << true;
    QTest::newRow("point change, embedded") << QStringLiteral("point change") << false;
    QTest::newRow("point change, server") << QStringLiteral("point change") << true;
    QTest::newRow("item import, embedded") << QStringLiteral("item import") << false;
    QTest::newRow("item import, server") << QStringLiteral("item import") << true;
}

// Each kind that draws a number: saved, and the server lost before the
// commit (nothing stored, and the steps its generators took lost with it);
// saved again as told, and the commit's answer lost (stored, under the
// numbers the first send drew, which the generator stands behind); saved
// again: found stored, shown saved. Then a new document of the kind meets
// a number of the first: it is saved at its first try, under the next
// number, and each number names one document.
void TestKeptDocuments::lostServerThenLostAnswer()
{
    QFETCH(QString, kind);
    QFETCH(bool, onServer);
    QVERIFY(start(onServer));
    Kind k = Kind_Named(kind);
    QVERIFY(!k.generator.isEmpty());
    const int marks = Count("select count(*) from DAN_JU_BIAO_JI_BIAO");
    qint64 attachment = 0;
    savedAndServerLost(k, attachment);
    if (QTest::currentTestFailed()) return;
    const qint64 lostAt = Current_Generator_Id(Db(), k.generator);
    {
        Commit_Cut cut(Commit_Cut::Cut_After_Commit);
        saveAgainAsTold(k, attachment, k.none);
        QCOMPARE(cut.cut(), 1);
        attachment = cut.attachment();
    }
    QCOMPARE(dialogs().messages(), QStringList{Document_Outcome_Unknown_Text});
    QCOMPARE(k.figures(), k.one);
    // Stored under the number the first send drew, which the generator,
    // its step lost, hands out again next.
    const qint64 first = k.number();
    QCOMPARE(Current_Generator_Id(Db(), k.generator), lostAt);
    QVERIFY2(first > lostAt, qPrintable(QStringLiteral("%1 stored, the generator at %2").arg(first).arg(lostAt)));
    saveAgainAsTold(k, attachment, k.one);
    QCOMPARE(dialogs().texts(), k.shown(true));
    QCOMPARE(k.figures(), k.one);
    k.showsSaved(w);
    QCOMPARE(Count("select count(*) from DAN_JU_BIAO_JI_BIAO"), marks + 1);
    nextSavedAtItsFirstTry(k, first);
}

void TestKeptDocuments::keptNumberTakenMeanwhile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("item import") << QStringLiteral("item import");
    QTest::newRow("stock change") << QStringLiteral("stock change");
}

// Saved, and the server lost before the commit (the steps of its
// generators lost with it); meanwhile another till stores a document under
// the number the kept one holds, handed out again (an order under the
// import's purchase number, a write-off under the write-off's id). Saved
// again as told, the kept document is not found stored: it takes the next
// number and is stored once, with nothing to tell; each number names one
// document.
void TestKeptDocuments::keptNumberTakenMeanwhile()
{
    QFETCH(QString, kind);
    QVERIFY(start(false));
    const bool import = kind == QStringLiteral("item import");
    Kind k = Kind_Named(kind);
    if (import) Add_Item("690002", "5");
    qint64 attachment = 0;
    savedAndServerLost(k, attachment);
    if (QTest::currentTestFailed()) return;
    // The number the kept document holds, which the generator hands out next.
    const qint64 held = Current_Generator_Id(Db(), k.generator) + 1;
    {
        // Another till's document (on a connection of its own): an order of
        // 1 of 690002, a write-off of 1 of T.
        Connection other(QStringLiteral("other_till"));
        QString error;
        QVERIFY2(other.open(Db().params(), &error), qPrintable(error));
        if (import) {
            Order_Header h;
            h.supplier = QStringLiteral("乙供应商");
            h.date = QDate::currentDate();
            h.person = QStringLiteral("001");
            Order_Line l;
            l.tiaoMa = QStringLiteral("690002");
            l.pinMing = QStringLiteral("690002名");
            l.danWei = QStringLiteral("个");
            l.guiGe = QString();
            l.jinJia = Text_To_Currency("2");
            l.shuLiang = Text_To_Currency("1");
            QCOMPARE(qint64(Save_Purchase_Order(other, h, {l}).orderId), held);
        } else {
            Write_Off off;
            off.itemId = Value("select ID from SHANG_PIN_BIAO where TIAO_MA='T'").toInt();
            off.tiaoMa = QStringLiteral("T");
            off.quantity = Text_To_Currency("1");
            off.price = Text_To_Currency("2");
            off.date = QDate::currentDate();
            int id = 0;
            QCOMPARE(Save_Write_Off(other, off, &id), Write_Off_Result::Saved);
            QCOMPARE(qint64(id), held);
        }
        other.close();
    }
    // The other till's document: its order, or 5 - 1.
    const QString afterOther = import ? k.none : QStringLiteral("1 rows, stock 4.00");
    QCOMPARE(k.figures(), afterOther);
    saveAgainAsTold(k, attachment, afterOther);
    QCOMPARE(dialogs().messages(), k.shown(false));
    QCOMPARE(k.figures(), import ? k.one : QStringLiteral("2 rows, stock 2.00"));   // 1 + 4; 5 - 1 - 2
    if (import) {
        k.showsSaved(w);
        QCOMPARE(k.numbers(), QList<qint64>{held + 1});
        QCOMPARE(Value("select PI_CI_RI_QI from JIN_HUO_BIAO where TIAO_MA='690002'").toLongLong(), held);
    } else {
        QCOMPARE(k.numbers(), (QList<qint64>{held, held + 1}));
    }
}

QTEST_MAIN(TestKeptDocuments)
#include "test_kept_documents.moc"
