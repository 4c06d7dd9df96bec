// The member records window and the point redemption dialog: the totals are
// the sums of the rows shown, a redemption takes the points by a relative
// update in one transaction and stores the member's card as stored, refused
// amounts write nothing; driven offscreen on a real database.
#include "shell/employee_window_fixture.h"

#include "core/db_helpers.h"
#include "widgets/date_presets.h"
#include "core/gbk.h"
#include "core/program_paths.h"
#include "core/unit_money.h"
#include "members/unit_member_records.h"
#include "members/unit_point_change.h"
#include "platform/report/report_engine.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Sales lines and members are written straight into a fresh database; then the records window or
// the redemption dialog is driven and its boxes, messages and stored rows are compared. The
// window's totals are checked against sums that shownSums works out from the rows themselves, with
// boxSums returning the window's figures in the same order. Lines and totals arrive in the
// background, so each new search is followed by waitForSearch. Dialogs that block their caller are
// handled by a timer queued beforehand.
class TestMemberRecords : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    // Stays null in the test that uses the redemption dialog alone; cleanup passes it on either
    // way.
    Tform_member_records* w = nullptr;
    // Number of the last sales line, the source of its id and the other numbered fields; init sets
    // it back along with the new database.
    int m_line = 0;

    // The id comes from the table's generator, so the database must be started first. The name is
    // derived from the card: A100 becomes 会员A100, which the checks on shown names rely on.
    int addMember(const QString& card, const QString& points)
    {
        const int id = Next_Generator_Id(Shared_Connection(), QStringLiteral("HUI_YUAN_BIAO"));
        db->exec(QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JI_FEN, ZHUANG_TAI) VALUES (?, ?, ?, ?, 1)"),
                 {id, card, QStringLiteral("会员") + card, points});
        return id;
    }
    // The numbered fields follow m_line: the first line gets ID 1, LIU_SHUI_HAO 101 and TIAO_MA
    // B1. Amounts are passed as decimal text, so a value such as 9.99 does not go through a binary
    // fraction here. An empty card stands for a sale without a member.
    void saleLine(const QString& card, const QDate& day, const char* quantity, const char* amount, const char* points)
    {
        ++m_line;
        db->exec(QStringLiteral("INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, TIAO_MA, PIN_MING, SHU_LIANG, SHI_SHOU_JIN_E, "
                                "CHENG_BEN_JIN_E, LI_RUN_JIN_E, JI_FEN, HUI_YUAN_KA_HAO, RI_QI, SHI_JIAN) "
                                "VALUES (?, ?, ?, ?, ?, ?, 1, 2, ?, ?, ?, ?)"),
                 {m_line, 100 + m_line, QStringLiteral("B%1").arg(m_line), QStringLiteral("品%1").arg(m_line),
                  QString::fromLatin1(quantity), QString::fromLatin1(amount), QString::fromLatin1(points), card, day,
                  QDateTime(day, QTime(10, 0))});
    }
    // Reads the stored row, not a window, so it shows what was really written.
    Currency memberPoints(const QString& card)
    {
        return Currency::fromVariant(db->value(QStringLiteral("select JI_FEN from HUI_YUAN_BIAO where KA_HAO=?"), {card}));
    }
    // Counts the redemptions of all members, so a row stored under a wrong card would be noticed
    // as well.
    int redemptionRows() { return db->value(QStringLiteral("select count(*) from JI_FEN_DUI_HUAN_BIAO")).toInt(); }
    Tform_member_records* openRecords(const QString& card)
    {
        w = new Tform_member_records;
        // The window is created here by hand, so the global pointer has to be set by hand too for
        // code that reaches it that way.
        form_member_records = w;
        w->Show_Records(card);
        w->show();
        waitForSearch();
        return w;
    }
    // The lines are read off the window's thread, and the totals of a long
    // list after them: both there.
    void waitForSearch()
    {
        QVERIFY(Wait_For_Searches(w));
        // An empty box means the totals are still to come. The check is repeated while events are
        // processed, because the totals can arrive after the search itself has finished.
        QTRY_VERIFY(!w->Edit_Sales_Quantity->text().isEmpty());
    }
    // The shown rows' sums: count, quantity, amount, points.
    QList<Currency> shownSums()
    {
        // Loads all lines before adding, as the sums must cover those not read yet. This changes
        // the query's state: afterwards nothing is left to fetch and the cursor stands at the end.
        TZQuery* q = w->ZQuery_Member_Records;
        q->FetchAll();
        Currency quantity, amount, points;
        for (q->First(); !q->Eof(); q->Next()) {
            quantity += q->FieldByName(QStringLiteral("SHU_LIANG"))->AsCurrency();
            amount += q->FieldByName(QStringLiteral("JIN_E"))->AsCurrency();
            points += q->FieldByName(QStringLiteral("JI_FEN"))->AsCurrency();
        }
        return {Currency::fromInt(q->RecordCount()), quantity, amount, points};
    }
    // Same order as shownSums, so the two lists can be compared directly. The line count is the
    // second word of the status text; a word that is no number gives 0 and fails the comparison.
    QList<Currency> boxSums()
    {
        return {Currency::fromInt(w->StatusBar1->PanelText(0).section(QLatin1Char(' '), 1, 1).toInt()),
                Text_To_Currency(w->Edit_Sales_Quantity->text()), Text_To_Currency(w->Edit_Sales_Amount->text()),
                Text_To_Currency(w->Edit_Point_Amount->text())};
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY(db->start());
        m_line = 0;
    }
    void cleanup() { End_Window_Test(w, db); }

    // Six lines, of which three belong to A100 in the starting date range: one of them is written
    // with a small a and one is negative. The others differ in one point each: another card, no
    // card, or a date two years back.
    void totalsAreTheRowsShown()
    {
        const QDate today = QDate::currentDate();
        addMember(QStringLiteral("A100"), QStringLiteral("500"));
        saleLine(QStringLiteral("A100"), today, "2", "20.50", "20");
        saleLine(QStringLiteral("a100"), today, "1", "9.99", "9.5");
        saleLine(QStringLiteral("A100"), today, "-1", "-5", "-5");
        saleLine(QStringLiteral("B200"), today, "3", "30", "30");
        saleLine(QString(), today, "7", "70", "70");                     // no member
        saleLine(QStringLiteral("A100"), today.addYears(-2), "4", "40", "40");   // outside the month

        // The blanks and the small letter must not matter; the information panel still has to show
        // the card as stored.
        openRecords(QStringLiteral(" a100 "));
        // On failure the collected dialog messages are printed, as a database error would be found
        // there.
        QVERIFY2(w->ZQuery_Member_Records->Active(), qPrintable(db->dialogs->messages().join(u'\n')));
        // Quantity 2 + 1 - 1 = 2, amount 20.50 + 9.99 - 5 = 25.49, points 20 + 9.5 - 5 = 24.5.
        QCOMPARE(shownSums(), (QList<Currency>{Currency::fromInt(3), Text_To_Currency("2"), Text_To_Currency("25.49"),
                                               Text_To_Currency("24.5")}));
        QCOMPARE(boxSums(), shownSums());
        QCOMPARE(w->Edit_Sales_Amount->text(), QStringLiteral("25.49"));
        QVERIFY(w->Panel_Member_information->text().startsWith(QStringLiteral("卡号：A100  姓名：会员A100")));
        QVERIFY(w->Panel_Member_information->text().contains(QStringLiteral("当前积分：500.00")));

        // A blank card: every member sale of the range.
        w->Edit_Card_Id->clear();
        w->BitBtn_SearchClick();
        waitForSearch();
        // A100's three lines and the one of B200; the line without a card is no member sale and
        // stays out.
        QCOMPARE(shownSums().first(), Currency::fromInt(4));
        QCOMPARE(boxSums(), shownSums());

        // "所有": every date.
        w->ComboBox_Date->setCurrentIndex(w->ComboBox_Date->count() - 1);
        Apply_Date_Preset(w->ComboBox_Date, w->DateEdit_Min, w->DateEdit_Max);
        w->BitBtn_SearchClick();
        waitForSearch();
        // The line from two years ago joins the four. The amount becomes 25.49 + 30 + 40 = 95.49.
        QCOMPARE(shownSums().first(), Currency::fromInt(5));
        QCOMPARE(boxSums(), shownSums());
        QCOMPARE(w->Edit_Sales_Amount->text(), QStringLiteral("95.49"));
    }

    // More lines than the first read brings: the totals still cover every
    // line, read or not.
    void totalsCoverLinesNotReadYet()
    {
        const QDate today = QDate::currentDate();
        addMember(QStringLiteral("C300"), QStringLiteral("0"));
        // Twenty lines beyond the first read, so a total added up from the loaded rows alone would
        // be too small.
        for (int i = 0; i < Paged_First_Rows + 20; ++i) saleLine(QStringLiteral("C300"), today, "1", "2.25", "0.5");
        openRecords(QStringLiteral("C300"));
        QVERIFY2(w->ZQuery_Member_Records->Active(), qPrintable(db->dialogs->messages().join(u'\n')));
        // Proves that lines are still unread at this point; otherwise the test would say nothing
        // about them.
        QVERIFY(w->ZQuery_Member_Records->CanFetchMore());
        // Taken before shownSums is called, because that loads the remaining lines.
        const QList<Currency> boxes = boxSums();
        const int lines = Paged_First_Rows + 20;
        QCOMPARE(boxes, (QList<Currency>{Currency::fromInt(lines), Currency::fromInt(lines),
                                         Text_To_Currency("2.25") * Currency::fromInt(lines), Text_To_Currency("0.5") * Currency::fromInt(lines)}));
        QCOMPARE(boxes, shownSums());
    }

    // Both lists print through their templates with the totals shown, and
    // export to CSV (the redemptions without their id); a missing template
    // is named.
    void printsAndExportsBothLists()
    {
        const QDate today = QDate::currentDate();
        addMember(QStringLiteral("A100"), QStringLiteral("500"));
        saleLine(QStringLiteral("A100"), today, "2", "20.50", "20");
        saleLine(QStringLiteral("A100"), today, "1", "9.50", "9");
        // Written directly, so the member's points are not reduced: the printed total has 50
        // redeemed and still 500 available.
        db->exec(QStringLiteral("INSERT INTO JI_FEN_DUI_HUAN_BIAO (ID, DUI_HUAN_RI_QI, KA_HAO, DUI_HUAN_JI_FEN, DUI_HUAN_NEI_RONG, "
                                "GONG_SI_MING_CHENG, CAO_ZUO_REN, SHI_JIAN) VALUES (1, CURRENT_DATE, 'A100', 50, '杯子', '本店', "
                                "'op1', CURRENT_TIMESTAMP)"));
        openRecords(QStringLiteral("A100"));
        QMap<QString, QString> texts;
        // Starts at a value no report can have, so a hook that was not called does not pass for a
        // printed page.
        int rows = -1;
        // The hook receives the finished report. The texts are copied out at once, since the
        // engine is only borrowed for the call.
        Set_Report_Output_Hook([&](ReportEngine& r, ReportAction) {
            for (const char* memo : {"Memo_Title", "Memo_ZONG_JIN_E", "Memo_ZONG_JI_FEN", "Memo_DUI_HUAN_JI_FEN",
                                     "Memo_KE_YONG_JI_FEN", "Memo_RI_QI_FAN_WEI"})
                texts[QString::fromLatin1(memo)] = r.text(QString::fromLatin1(memo));
            rows = r.pageCount();
        });
        // The hook refers to local variables of this test, so it has to go even when a failed
        // check leaves the function early.
        auto restore = qScopeGuard([] { Set_Report_Output_Hook({}); });
        Window_Click(w->SpeedButton3);
        QCOMPARE(texts.value(QStringLiteral("Memo_Title")), QStringLiteral("会员消费积分记录表 A100"));
        QCOMPARE(texts.value(QStringLiteral("Memo_ZONG_JIN_E")), QStringLiteral("总金额：30.00"));
        QCOMPARE(texts.value(QStringLiteral("Memo_ZONG_JI_FEN")), QStringLiteral("消费积分：29.00"));
        QCOMPARE(texts.value(QStringLiteral("Memo_RI_QI_FAN_WEI")),
                 QStringLiteral("日期：") + w->DateEdit_Min->text() + u'-' + w->DateEdit_Max->text());
        QCOMPARE(rows, 1);
        Window_Click(w->SpeedButton4);
        QCOMPARE(texts.value(QStringLiteral("Memo_Title")), QStringLiteral("会员积分兑换记录表 A100"));
        QCOMPARE(texts.value(QStringLiteral("Memo_DUI_HUAN_JI_FEN")), QStringLiteral("总兑换积分：50.00"));
        QCOMPARE(texts.value(QStringLiteral("Memo_KE_YONG_JI_FEN")), QStringLiteral("总可用积分：500.00"));
        QVERIFY(db->dialogs->messages().isEmpty());
        // Comes after both printings, as the template is gone from here on.
        QVERIFY(QFile::remove(Program_Path(QStringLiteral("reports/point_records.lrf"))));
        QVERIFY(!w->Print_Redemptions());
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("找不到报表文件point_records.lrf。")});

        // Queues the file name for the save dialog, clicks, and reads the result back. An
        // unreadable file gives an empty list, which fails the size checks that follow.
        auto exported = [&](QPushButton* button, const QString& name) {
            const QString csv = db->folder.path() + QLatin1Char('/') + name;
            db->dialogs->answerFile(csv);
            Window_Click(button);
            QFile f(csv);
            if (!f.open(QIODevice::ReadOnly)) return QStringList();
            return From_Ansi(f.readAll()).split(QStringLiteral("\r\n"));
        };
        const QStringList lines = exported(w->SpeedButton1, QStringLiteral("lines.csv"));
        QCOMPARE(lines.size(), 4);   // header, two lines, the final line end
        QVERIFY(lines.value(0).startsWith(QStringLiteral("会员卡号,条码,品名")));
        const QStringList points = exported(w->SpeedButton5, QStringLiteral("points.csv"));
        // The header, the one redemption and the empty piece after the final line end.
        QCOMPARE(points.size(), 3);
        QVERIFY2(points.value(0).startsWith(QStringLiteral("兑换日期,会员卡号,兑换积分,兑换商品")), qPrintable(points.value(0)));
    }

    void redemptionChecksAndWrites()
    {
        // The stored redemption must carry this code as CAO_ZUO_REN, which is checked after the
        // write.
        Change_Session().Employee_Code = QStringLiteral("op1");
        addMember(QStringLiteral("A100"), QStringLiteral("500"));
        // A local object, so it is destroyed before cleanup ends the database.
        Tform_point_change d;
        // Setting the text already looks the member up; the label below is filled without any
        // further call.
        d.Edit_Dui_Huan_Ka_Hao->setText(QStringLiteral("a100"));
        QCOMPARE(d.LabelInformation1->text(), QStringLiteral("会员姓名：会员A100     可用积分：500.00"));

        // Refused amounts write nothing.
        const QList<QPair<QString, QString>> refused = {
            {QString(), QStringLiteral("请输入要兑换的积分。")},
            {QStringLiteral("0"), QStringLiteral("请输入要兑换的积分。")},
            {QStringLiteral("-5"), QStringLiteral("请输入要兑换的积分。")},
            {QStringLiteral("-"), QStringLiteral("请输入要兑换的积分。")},
            {QStringLiteral("600"), QStringLiteral("当前会员可用积分小于要兑换的积分，请重新输入。")},
        };
        // Messages are cleared in each round, so the comparison also proves that one refusal
        // brings exactly one message.
        for (const auto& r : refused) {
            db->dialogs->clear();
            d.Edit_Dui_Huan_Ji_Fen->setText(r.first);
            QVERIFY(!d.BitBtn_Point_ChangeClick());
            QCOMPARE(db->dialogs->messages(), QStringList{r.second});
        }
        QCOMPARE(redemptionRows(), 0);
        QCOMPARE(memberPoints(QStringLiteral("A100")), Text_To_Currency("500"));

        // Another till spends 50 meanwhile: the redemption takes its points
        // from what the row holds then.
        db->exec(QStringLiteral("UPDATE HUI_YUAN_BIAO SET JI_FEN=JI_FEN-50"));
        db->dialogs->clear();
        d.Edit_Dui_Huan_Ji_Fen->setText(QStringLiteral("120"));
        d.Edit_Dui_Huan_Nei_Rong->setText(QStringLiteral("杯子"));
        QVERIFY(d.BitBtn_Point_ChangeClick());
        QVERIFY(db->dialogs->messages().isEmpty());
        // 500 - 50 = 450 in the row, then 450 - 120 = 330. Working from the 500 the dialog read
        // earlier would give 380 and lose the other till's sale.
        QCOMPARE(memberPoints(QStringLiteral("A100")), Text_To_Currency("330"));
        QCOMPARE(redemptionRows(), 1);
        // The card was typed as a100 but is stored as A100, taken from the member's row.
        QCOMPARE(db->column(QStringLiteral("select KA_HAO || '|' || DUI_HUAN_NEI_RONG || '|' || CAO_ZUO_REN from JI_FEN_DUI_HUAN_BIAO")),
                 QStringList{QStringLiteral("A100|杯子|op1")});
        QCOMPARE(Currency::fromVariant(db->value(QStringLiteral("select DUI_HUAN_JI_FEN from JI_FEN_DUI_HUAN_BIAO"))),
                 Text_To_Currency("120"));

        // Two members with the card: refused, the card box emptied.
        addMember(QStringLiteral("a100"), QStringLiteral("10"));
        db->dialogs->clear();
        d.Edit_Dui_Huan_Ka_Hao->setText(QStringLiteral("A100"));
        d.Edit_Dui_Huan_Ji_Fen->setText(QStringLiteral("1"));
        QVERIFY(!d.BitBtn_Point_ChangeClick());
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("会员卡号不存在，请重新输入。")});
        QVERIFY(d.Edit_Dui_Huan_Ka_Hao->text().isEmpty());
        QCOMPARE(redemptionRows(), 1);
    }

    // F2 opens the redemption dialog with the window's card filled in. When it closes, the window
    // has to show the new count, the redeemed sum and the remaining points without a new search.
    void f2RedeemsAndRefreshes()
    {
        addMember(QStringLiteral("A100"), QStringLiteral("500"));
        openRecords(QStringLiteral("A100"));
        QCOMPARE(w->Edit_Dui_Huan_Ci_Shu->text(), QStringLiteral("0.00"));
        QCOMPARE(w->Edit_Ke_Yong_Ji_Fen->text(), QStringLiteral("500.00"));
        QString card;
        // Queued before the key is sent, because the key handler does not return while the dialog
        // is open. Should the dialog be missing, card stays empty and the check below fails.
        QTimer::singleShot(0, [&] {
            Tform_point_change* d = form_point_change;
            if (!d) return;
            card = d->Edit_Dui_Huan_Ka_Hao->text();
            d->Edit_Dui_Huan_Ji_Fen->setText(QStringLiteral("75"));
            Window_Click(d->BitBtn_Point_Change);
        });
        // Given to the handler directly, so the test does not depend on which widget has the
        // focus; the result tells whether the key was used.
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QVERIFY(w->FormKeyDown(&f2));
        QCOMPARE(card, QStringLiteral("A100"));
        // The accepted redemption closed the dialog and the global pointer was cleared with it.
        QVERIFY(!form_point_change);
        QCOMPARE(w->Edit_Dui_Huan_Ci_Shu->text(), QStringLiteral("1.00"));
        QCOMPARE(w->Edit_Dui_Huan_Ji_Fen->text(), QStringLiteral("75.00"));
        // 500 - 75 = 425, the points left in the member's row.
        QCOMPARE(w->Edit_Ke_Yong_Ji_Fen->text(), QStringLiteral("425.00"));
        QCOMPARE(w->ZQuery_JI_FEN_DUI_HUAN->RecordCount(), 1);

        // The redemption tab, shown later, lays its columns out on its own width.
        w->resize(1000, 500);
        w->PageControl1->setCurrentIndex(1);
        // Lets the pending resize and layout events run, so the width read next is that of the
        // page as shown.
        QCoreApplication::processEvents();
        TDBGrid* g = w->DBGrid_JI_FEN_DUI_HUAN;
        const int width = g->viewport()->width();
        // Guards the shares below: on a grid still at a small starting width they could agree
        // without the columns having been laid out anew.
        QVERIFY(width > 500);
        for (const auto& [field, share] : {std::pair{"DUI_HUAN_RI_QI", 0.12}, std::pair{"DUI_HUAN_NEI_RONG", 0.18}}) {
            const int column = w->ZQuery_JI_FEN_DUI_HUAN->FieldByName(QString::fromLatin1(field))->Index();
            // Each column is a share of the visible width, within one pixel for rounding: at a
            // width of 900 the two would be 108 and 162.
            QVERIFY2(qAbs(g->ColumnWidth(column) - qRound(share * width)) <= 1, field);
        }
    }
};

QTEST_MAIN(TestMemberRecords)
#include "test_member_records.moc"
