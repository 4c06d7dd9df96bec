// The gift card and promo code windows on a real database: codes are unique
// without regard to letter case, found whole, saved with their amounts, the
// hidden state box starts every new code usable, amount and rate exclude
// each other, labels carry a barcode that reads back as the code, the list
// print's title, print time and page number, the close button's hint.
#include "catalogue_fixture.h"

#include "catalogue/unit_gift_cards.h"
#include "catalogue/unit_promo_codes.h"
#include "core/gbk.h"
#include "support/window_input.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// Drives the gift card and promo code windows with clicks, keys and direct handler calls on a
// database set up anew for each test, then compares stored rows, dialog texts and window state. A
// test usually inserts its rows by SQL, opens a window and queues the dialog answers before the
// action that asks for them. Rows changed by SQL behind an open list are read again with Refresh
// before the list is checked. Printing is caught by a report hook, so labels and list titles are
// examined without a printer. init and cleanup share the fixture and the two window pointers with
// the tests.
class TestCodeWindows : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CatalogueFixture> db;
    Tform_gift_cards* g = nullptr;
    Tform_promo_codes* p = nullptr;

    // The ID comes from the table's generator, so cards added later have higher IDs; checks that
    // read the rows "order by ID" rely on this. The state defaults to 1, the usable one; pass 0
    // for an inactive card.
    void addCard(const QString& number, const QString& amount, int state = 1)
    {
        db->exec("insert into LI_PIN_KA_BIAO (ID, KA_HAO, JIN_E, ZHUANG_TAI, SHI_JIAN) "
                 "values (gen_id(S_LI_PIN_KA_BIAO_ID, 1), ?, ?, ?, CURRENT_TIMESTAMP)",
                 {number, amount, state});
    }
    // The state is fixed at 1 here, so a test that needs an inactive code must update the row
    // afterwards. Amount and rate may both be non-zero, which the window itself does not let a
    // user enter.
    void addCode(const QString& name, const QVariant& condition, const QVariant& amount, const QVariant& rate)
    {
        db->exec("insert into YOU_HUI_MA_BIAO (ID, MING_CHENG, TIAO_JIAN, JIN_E, ZHE_KOU_LV, ZHUANG_TAI, SHI_JIAN) "
                 "values (gen_id(S_YOU_HUI_MA_BIAO_ID, 1), ?, ?, ?, ?, 1, CURRENT_TIMESTAMP)",
                 {name, condition, amount, rate});
    }
    // A failed QVERIFY leaves only this helper, not the test that called it. The pointer is set
    // before the check, so cleanup can still delete the window.
    void openGiftCards()
    {
        g = new Tform_gift_cards;
        g->resize(900, 600);
        // The window has to be active, not just visible: the tests ask
        // QApplication::focusWidget(), which is null while no window of the program is active.
        QVERIFY(Show_Active(g));
    }
    void openPromoCodes()
    {
        p = new Tform_promo_codes;
        p->resize(900, 600);
        QVERIFY(Show_Active(p));
    }
    // The barcodes on the first page of the labels shown last, as zbarimg
    // reads them (one entry for equal barcodes).
    QStringList decodeLabels(ReportEngine& report)
    {
        const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        // Without the external reader the marker text is returned. It equals no expected barcode,
        // so a label test then fails with a readable reason instead of passing unread.
        if (zbar.isEmpty()) return {QStringLiteral("<no zbarimg>")};
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("labels.png"));
        report.renderPage(0, 300).save(png);
        QProcess z;
        // The raw option makes zbarimg print the bare content, one code per line, without the
        // barcode type in front, so the lines can be compared directly with the code text.
        z.start(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
        z.waitForFinished(60000);
        // The output ends with a line break, which would give an empty last entry; trimming each
        // line then drops a carriage return where the platform writes one.
        QStringList codes = QString::fromUtf8(z.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString& c : codes) c = c.trimmed();
        return codes;
    }

private slots:
    void init()
    {
        db = std::make_unique<CatalogueFixture>();
        // If this check fails, Qt Test does not run the test function, so no test works on a
        // database that did not start.
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
        // Both tables are emptied so that counts and "order by ID" lists hold only what the test
        // adds itself.
        db->exec("delete from LI_PIN_KA_BIAO");
        db->exec("delete from YOU_HUI_MA_BIAO");
    }
    void cleanup()
    {
        // Many tests open only the promo code window; deleting a null pointer does nothing.
        // Setting it to null afterwards keeps the next cleanup from deleting the same window
        // twice.
        delete g;
        g = nullptr;
        End_Window_Test(p, db);
    }

    void giftCardLocateIsWholeAndCaseBlind_data();
    void giftCardLocateIsWholeAndCaseBlind();
    void giftCardDuplicatesAndBlanks();
    void giftCardSaveNewCountsAndFormats();
    void addStartsUsableAfterAnInactiveCode();
    void giftCardLabelsReadBack_data();
    void giftCardLabelsReadBack();
    void giftCardExportStartsAtTheNumber();
    void promoAmountAndRateExclude();
    void promoSaveKeepsEmptiedBoxes();
    void promoLabelsAndStatus();
    void promoExportStartsAtTheName();
    void listPrintAndCloseHint_data();
    void listPrintAndCloseHint();
    void amountBoxesRefuseABarcode_data();
    void amountBoxesRefuseABarcode();
};

void TestCodeWindows::giftCardLocateIsWholeAndCaseBlind_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("other case finds the card") << "ab12" << "AB12" << QStringList();
    QTest::newRow("blanks around") << "  ab12 " << "AB12" << QStringList();
    // "AB" is the beginning of AB12 but not a whole number of any card: the message appears and
    // the list stays on C3, the card that was current before.
    QTest::newRow("a prefix finds nothing") << "AB" << "C3" << QStringList{QStringLiteral("未找到此卡号。")};
}

void TestCodeWindows::giftCardLocateIsWholeAndCaseBlind()
{
    QFETCH(QString, typed);
    QFETCH(QString, current);
    QFETCH(QStringList, messages);
    addCard("C3", "5");
    addCard("AB12", "50");
    openGiftCards();
    // Starting from the first card makes a hit visible as a move to AB12, and a miss as no move.
    g->ZQuery_LI_PIN_KA_BIAO->First();
    // The answer is queued first because the input box is asked for, answered and evaluated inside
    // the click.
    db->dialogs->answerInput(typed);
    Window_Click(g->SpeedButton_Locate);
    QCOMPARE(db->dialogs->entries().first().caption, QStringLiteral("查找卡号"));
    QCOMPARE(db->dialogs->messages(), messages);
    QCOMPARE(g->ZQuery_LI_PIN_KA_BIAO->FieldByName("KA_HAO")->AsString(), current);
}

void TestCodeWindows::giftCardDuplicatesAndBlanks()
{
    addCard("AB12", "50");
    openGiftCards();
    g->SpeedButton_AddClick();
    g->Edit_KA_HAO->setText("   ");
    // The save handler returns false when it refuses. Three blanks count as an empty number, so
    // the check works on the trimmed text.
    QVERIFY(!g->BitBtn_SaveClick("BitBtn_Save"));
    g->Edit_KA_HAO->setText("ab12");
    QVERIFY(!g->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->dialogs->messages(), (QStringList{"礼品卡卡号不能为空。", "礼品卡已存在，请重新输入。"}));
    // After the duplicate message the number box is emptied for a new entry, and the count below
    // shows that the card was not stored.
    QCOMPARE(g->Edit_KA_HAO->text(), QString());
    QCOMPARE(db->count("select count(*) from LI_PIN_KA_BIAO"), 1);
    // The edited card itself does not count as a duplicate.
    g->BitBtn_CancelClick();
    QVERIFY(g->ZQuery_LI_PIN_KA_BIAO->Locate("KA_HAO", "AB12"));
    g->SpeedButton_EditClick();
    QCOMPARE(g->windowTitle(), QStringLiteral("编辑礼品卡"));
    // Saving and going on to a new card belongs to adding, so the button is off while an existing
    // card is edited.
    QVERIFY(!g->BitBtn_Save_New->isEnabled());
    g->Edit_KA_HAO->setText("ab12");
    QVERIFY(g->BitBtn_SaveClick("BitBtn_Save"));
    // The changed letter case is stored as typed: comparing without case does not alter the text
    // that is written.
    QCOMPARE(db->value("select KA_HAO from LI_PIN_KA_BIAO").toString(), QString("ab12"));
    QCOMPARE(g->PageControl1->currentWidget(), g->TabSheet_List);
    QCOMPARE(g->windowTitle(), QStringLiteral("礼品卡列表"));
}

void TestCodeWindows::giftCardSaveNewCountsAndFormats()
{
    openGiftCards();
    Window_Click(g->SpeedButton_Add);
    QCOMPARE(g->windowTitle(), QStringLiteral("添加礼品卡"));
    QCOMPARE(g->Edit_JIN_E->text(), QString("0.00"));
    // The blanks around the number are typed on purpose: the row is later found as '1001', so the
    // save trims them.
    g->Edit_KA_HAO->setText(" 1001 ");
    g->Edit_JIN_E->setText("12.5");
    // The amount is formatted when the box is left, not while it is typed: "12.5" becomes "12.50"
    // here.
    Leave_Box(g->Edit_JIN_E);
    QCOMPARE(g->Edit_JIN_E->text(), QString("12.50"));
    // The argument is the name of the button that saves. With this name the window stays on the
    // input page, clears the boxes and counts the saved card in its title, where "BitBtn_Save"
    // returns to the list.
    QVERIFY(g->BitBtn_SaveClick("BitBtn_Save_New"));
    QCOMPARE(g->windowTitle(), QStringLiteral("添加礼品卡 - 1"));
    QCOMPARE(g->PageControl1->currentWidget(), g->TabSheet_Add);
    QCOMPARE(g->Edit_KA_HAO->text(), QString());
    QCOMPARE(g->Edit_JIN_E->text(), QString("0.00"));
    g->Edit_KA_HAO->setText("1002");
    // The Insert key does the same as the save-and-new button, so the title counts to 2. The key
    // goes to the focused widget, as a real key would, or to the window if nothing has focus.
    Window_Key_Into(QApplication::focusWidget() ? QApplication::focusWidget() : g, Qt::Key_Insert);
    QCOMPARE(g->windowTitle(), QStringLiteral("添加礼品卡 - 2"));
    // The amounts come back with the column's four decimals. Card 1002 has 0 because the box was
    // reset after the first save and 12.50 was not carried over.
    QCOMPARE(db->column("select KA_HAO || ' ' || JIN_E || ' ' || ZHUANG_TAI from LI_PIN_KA_BIAO order by ID"),
             (QStringList{"1001 12.5000 1", "1002 0.0000 1"}));
    QVERIFY(db->value("select SHI_JIAN from LI_PIN_KA_BIAO where KA_HAO='1001'").toDateTime().isValid());
}

// A code opened inactive no longer makes every later code inactive.
void TestCodeWindows::addStartsUsableAfterAnInactiveCode()
{
    addCard("OLD", "5", 0);
    openGiftCards();
    QVERIFY(g->ZQuery_LI_PIN_KA_BIAO->Locate("KA_HAO", "OLD"));
    g->SpeedButton_EditClick();
    QVERIFY(!g->CheckBox_ZHUANG_TAI->isChecked());
    QVERIFY(g->BitBtn_SaveClick("BitBtn_Save"));
    // The same window goes from the inactive card to a new one. The state box is hidden, so a
    // value left over from OLD would be stored as 0 for NEW without the user seeing it.
    g->SpeedButton_AddClick();
    g->Edit_KA_HAO->setText("NEW");
    QVERIFY(g->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->column("select KA_HAO || ' ' || ZHUANG_TAI from LI_PIN_KA_BIAO order by ID"),
             (QStringList{"OLD 0", "NEW 1"}));

    addCode("OFF", 0, 5, 0);
    // No condition is needed, as OFF is the only promo code at this point.
    db->exec("update YOU_HUI_MA_BIAO set ZHUANG_TAI=0");
    openPromoCodes();
    QVERIFY(p->ZQuery_YOU_HUI_MA_BIAO->Locate("MING_CHENG", "OFF"));
    p->SpeedButton_EditClick();
    // Here the edit is left by Cancel, while the gift card above was left by a save, so both ways
    // out of an inactive row are covered.
    p->BitBtn_CancelClick();
    p->SpeedButton_AddClick();
    p->Edit_MING_CHENG->setText("ON");
    QVERIFY(p->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->value("select ZHUANG_TAI from YOU_HUI_MA_BIAO where MING_CHENG='ON'").toInt(), 1);
}

void TestCodeWindows::giftCardLabelsReadBack_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("labels");
    QTest::newRow("three") << "3" << 3;
    // Text that is no number does not stop the print; it counts as one label.
    QTest::newRow("not a number prints one") << "x" << 1;
}

void TestCodeWindows::giftCardLabelsReadBack()
{
    QFETCH(QString, count);
    QFETCH(int, labels);
    addCard("1001", "50");
    openGiftCards();
    // The three values are the heading, the text of the barcode and the price line; 50 is shown
    // with two decimals.
    QCOMPARE(g->Label_Row(), (QVariantList{QStringLiteral("礼品卡：1001"), QStringLiteral("1001"), QStringLiteral("￥：50.00")}));
    QStringList decoded;
    int headings = 0;
    // The hook gets the prepared report in place of the normal output and runs inside the click,
    // so both variables are filled when the checks below read them.
    Set_Report_Output_Hook([&](ReportEngine& report, ReportAction) {
        decoded = decodeLabels(report);
        // Equal barcodes are decoded as one entry, so the reader cannot tell three labels from
        // one. The number of labels is counted by their heading on the first page instead.
        headings = int(report.prepare().pageTexts(0).count(QStringLiteral("礼品卡：1001")));
    });
    db->dialogs->answerInput(count);
    Window_Click(g->SpeedButton_Print_Label);
    QCOMPARE(db->dialogs->entries().first().text, QStringLiteral("请输入要打印的礼品卡标签数量："));
    QCOMPARE(decoded, QStringList{QStringLiteral("1001")});
    QCOMPARE(headings, labels);
    // An empty card shows no face value; an empty list prints nothing.
    db->exec("update LI_PIN_KA_BIAO set JIN_E=0");
    g->ZQuery_LI_PIN_KA_BIAO->Refresh();
    QCOMPARE(g->Label_Row().value(2).toString(), QString());
    db->exec("delete from LI_PIN_KA_BIAO");
    g->ZQuery_LI_PIN_KA_BIAO->Refresh();
    g->SpeedButton_Print_LabelClick();
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("请添加要打印的礼品卡。")});
}

void TestCodeWindows::giftCardExportStartsAtTheNumber()
{
    addCard("1001", "50");
    openGiftCards();
    const QString file = db->folder.path() + QStringLiteral("/cards.csv");
    db->dialogs->answerFile(file);
    Window_Click(g->SpeedButton_Export);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is decoded with From_Ansi, not as UTF-8. The header begins with the row number
    // column, followed directly by the card number.
    QVERIFY(From_Ansi(f.readLine()).startsWith(QStringLiteral("序号,礼品卡号")));
}

void TestCodeWindows::promoAmountAndRateExclude()
{
    openPromoCodes();
    p->SpeedButton_AddClick();
    QCOMPARE(p->windowTitle(), QStringLiteral("添加优惠码"));
    p->Edit_ZHE_KOU_LV->setText("15.00");
    p->Edit_JIN_E->selectAll();
    // The old content is selected first, so the typed 10 replaces it; a non-zero amount then sets
    // the rate from 15.00 back to 0.00.
    Window_Type_Into(p->Edit_JIN_E, "10");
    QCOMPARE(p->Edit_ZHE_KOU_LV->text(), QString("0.00"));
    p->Edit_ZHE_KOU_LV->setText("15");
    QCOMPARE(p->Edit_JIN_E->text(), QString("0.00"));
    // A zero amount must leave the rate alone. Setting a rate writes 0.00 into the amount box, and
    // if that zero cleared the rate in turn, no rate could be entered.
    p->Edit_JIN_E->setText("0");
    QCOMPARE(p->Edit_ZHE_KOU_LV->text(), QString("15"));
    // A row holding both opens with the rate: the amount box ends at 0.
    addCode("BOTH", 0, 5, 10);
    p->ZQuery_YOU_HUI_MA_BIAO->Refresh();
    QVERIFY(p->ZQuery_YOU_HUI_MA_BIAO->Locate("MING_CHENG", "BOTH"));
    p->SpeedButton_EditClick();
    QCOMPARE(p->Edit_JIN_E->text(), QString("0.00"));
    QCOMPARE(p->Edit_ZHE_KOU_LV->text(), QString("10.00"));
    QVERIFY(p->BitBtn_SaveClick("BitBtn_Save"));
    // Saving the row unchanged writes what the boxes show, so the stored 5 becomes 0 and only the
    // rate of 10 remains.
    QCOMPARE(db->money("select JIN_E from YOU_HUI_MA_BIAO where MING_CHENG='BOTH'"), M("0"));
}

void TestCodeWindows::promoSaveKeepsEmptiedBoxes()
{
    addCode("VIP10", 100, 10, 0);
    openPromoCodes();
    p->SpeedButton_AddClick();
    p->Edit_MING_CHENG->setText("vip10");
    // "vip10" collides with the stored VIP10. The input page stays open after the refusal, so the
    // test goes on in the same form.
    QVERIFY(!p->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("优惠码已存在，请重新输入。")});
    // Add: an emptied condition stays unset.
    p->Edit_MING_CHENG->setText("NEW5");
    p->Edit_TIAO_JIAN->clear();
    p->Edit_JIN_E->setText("5");
    QVERIFY(p->BitBtn_SaveClick("BitBtn_Save"));
    // The emptied condition is stored as null, which is not the same as a condition of 0.
    QVERIFY(db->value("select TIAO_JIAN from YOU_HUI_MA_BIAO where MING_CHENG='NEW5'").isNull());
    // Edit: an emptied condition keeps the stored one.
    QVERIFY(p->ZQuery_YOU_HUI_MA_BIAO->Locate("MING_CHENG", "VIP10"));
    p->SpeedButton_EditClick();
    p->Edit_TIAO_JIAN->clear();
    p->Edit_JIN_E->setText("20");
    QVERIFY(p->BitBtn_SaveClick("BitBtn_Save"));
    // The amount changed from 10 to 20 in the same save, so the 100 was really kept and the save
    // did not just fail.
    QCOMPARE(db->money("select TIAO_JIAN from YOU_HUI_MA_BIAO where MING_CHENG='VIP10'"), M("100"));
    QCOMPARE(db->money("select JIN_E from YOU_HUI_MA_BIAO where MING_CHENG='VIP10'"), M("20"));
}

void TestCodeWindows::promoLabelsAndStatus()
{
    addCode("MINUS10", 100, 10, 0);
    addCode("RATE95", 100, 0, 95);
    openPromoCodes();
    QVERIFY(p->ZQuery_YOU_HUI_MA_BIAO->Locate("MING_CHENG", "MINUS10"));
    // The price line joins the condition and the reduction: an amount is shown as "-10", a rate as
    // "*95%" in the next check.
    QCOMPARE(p->Label_Row(), (QVariantList{QStringLiteral("优惠码：MINUS10"), QStringLiteral("MINUS10"), QStringLiteral(">=100 -10")}));
    QVERIFY(p->ZQuery_YOU_HUI_MA_BIAO->Locate("MING_CHENG", "RATE95"));
    QCOMPARE(p->Label_Row().value(2).toString(), QStringLiteral(">=100 *95%"));
    db->exec("update YOU_HUI_MA_BIAO set ZHE_KOU_LV=15 where MING_CHENG='RATE95'");
    p->ZQuery_YOU_HUI_MA_BIAO->Refresh();
    // The status bar describes the current row, so the code is located again after the rows were
    // read anew.
    QVERIFY(p->ZQuery_YOU_HUI_MA_BIAO->Locate("MING_CHENG", "RATE95"));
    // The status text may arrive only after the event loop has run, so the check is repeated until
    // it holds or its time runs out.
    QTRY_VERIFY(p->StatusBar1->PanelText(1).contains(QStringLiteral("优惠折扣：15.00%")));
    QStringList decoded;
    Set_Report_Output_Hook([&](ReportEngine& report, ReportAction) { decoded = decodeLabels(report); });
    db->dialogs->answerInput("1");
    p->SpeedButton_Print_LabelClick();
    QCOMPARE(decoded, QStringList{QStringLiteral("RATE95")});
}

void TestCodeWindows::promoExportStartsAtTheName()
{
    addCode("VIP10", 100, 10, 0);
    openPromoCodes();
    const QString file = db->folder.path() + QStringLiteral("/codes.csv");
    db->dialogs->answerFile(file);
    Window_Click(p->SpeedButton_Export);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(From_Ansi(f.readLine()).startsWith(QStringLiteral("优惠码名称")));
}

void TestCodeWindows::listPrintAndCloseHint_data()
{
    QTest::addColumn<bool>("giftCards");
    QTest::addColumn<QString>("title");
    QTest::newRow("gift cards") << true << QStringLiteral("礼品卡资料表");
    QTest::newRow("promo codes") << false << QStringLiteral("优惠码表");
}

void TestCodeWindows::listPrintAndCloseHint()
{
    QFETCH(bool, giftCards);
    QFETCH(QString, title);
    addCard("1001", "50");
    addCode("VIP10", 100, 10, 0);
    // Both windows share this base class, so the print button, the close button and the hint are
    // checked by the same code for either one.
    TCode_List_Window* w = nullptr;
    if (giftCards) {
        openGiftCards();
        w = g;
    } else {
        openPromoCodes();
        w = p;
    }
    QMap<QString, QString> seen;
    // The texts are read as the template holds them: date, time and page numbers are still
    // placeholders in brackets, so the expected strings do not depend on when the test runs.
    Set_Report_Output_Hook([&](ReportEngine& report, ReportAction) {
        for (const char* name : {"MemoTitle", "MemoDateTime", "MemoPage"})
            seen.insert(QString::fromLatin1(name), report.text(QString::fromLatin1(name)));
    });
    Window_Click(w->SpeedButton_Print);
    // The hook writes into the local map, so it is removed once the print is done.
    Set_Report_Output_Hook({});
    QCOMPARE(seen.value("MemoTitle"), title);
    QCOMPARE(seen.value("MemoDateTime"), QStringLiteral("时间: [Date] [Time]"));
    QCOMPARE(seen.value("MemoPage"), QStringLiteral("第 [Page#] 页  共 [TOTALPAGES] 页"));
    QCOMPARE(w->Hint_Of(w->BitBtn_Close), QStringLiteral("点击此按钮，关闭当前窗口。快捷键：Esc。"));
}

QTEST_MAIN(TestCodeWindows)
#include "test_code_windows.moc"

// The money boxes of both windows: a scanner's burst (the barcode and its
// Enter at once) is refused in the box, a barcode typed by hand at the save;
// nothing is stored until an amount is typed.
void TestCodeWindows::amountBoxesRefuseABarcode_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<QString>("message");
    const QString burst = QStringLiteral("金额框不能扫描条码，请用键盘输入金额。");
    const QString bound = QStringLiteral("金额不能大于99999999。");
    QTest::newRow("gift card amount, scanned") << "card" << true << burst;
    // The 13 digits of the barcode, read as an amount, are far above 99999999, so a barcode typed
    // slowly is stopped by the upper limit at the save.
    QTest::newRow("gift card amount, typed") << "card" << false << bound;
    QTest::newRow("promo condition, scanned") << "condition" << true << burst;
    QTest::newRow("promo amount, typed") << "amount" << false << QStringLiteral("优惠金额不能大于99999999。");
}

void TestCodeWindows::amountBoxesRefuseABarcode()
{
    QFETCH(QString, box);
    QFETCH(bool, scanned);
    QFETCH(QString, message);
    const bool card = box == "card";
    if (card) openGiftCards();
    else openPromoCodes();
    // The casts give both branches one type; the two window classes are unrelated to each other
    // except through this base.
    TCode_List_Window* w = card ? static_cast<TCode_List_Window*>(g) : static_cast<TCode_List_Window*>(p);
    Window_Click(w->SpeedButton_Add);
    // The code is typed into whatever box has the focus after Add. Later saves need it, since a
    // blank code would be refused before the amount matters.
    Window_Type_Into(QApplication::focusWidget(), "CODE1");
    QCoreApplication::processEvents();
    QLineEdit* e = card ? g->Edit_JIN_E : box == "condition" ? p->Edit_TIAO_JIAN : p->Edit_JIN_E;
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    // Kept to show that a refused scan puts back the amount that stood in the box before.
    const QString before = e->text();
    Window_Type_Into(e, "6920000000050");
    if (scanned) {
        // Enter follows the digits with no event processing in between, which is what marks the
        // input as a scan. The text is restored and the focus stays in the box.
        Window_Key_Into(e, Qt::Key_Return);
        QCOMPARE(e->text(), before);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e));
    } else {
        // The cashier saves with End from the box.
        QCoreApplication::processEvents();
        // The events processed before this key separate it from the digits, so the input counts as
        // typed. End then starts the save, which the limit refuses with the focus still in the
        // box.
        Window_Key_Into(e, Qt::Key_End);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e));
    }
    QCOMPARE(db->dialogs->messages(), QStringList{message});
    const char* table = card ? "LI_PIN_KA_BIAO" : "YOU_HUI_MA_BIAO";
    QCOMPARE(db->count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0);
    // An amount typed by hand is saved.
    e->selectAll();
    // The box content is selected before typing because the refused digits may still stand there;
    // "25" would otherwise be added to them.
    Window_Type_Into(e, "25");
    QCoreApplication::processEvents();
    Window_Key_Into(e, Qt::Key_End);
    // Still the one message from the refusal: the second save went through without another.
    QCOMPARE(db->dialogs->messages().size(), 1);
    const char* column = box == "condition" ? "TIAO_JIAN" : "JIN_E";
    QCOMPARE(db->count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 1);
    QCOMPARE(db->money(QStringLiteral("select %1 from %2").arg(QLatin1String(column), QLatin1String(table))), M("25"));
}
