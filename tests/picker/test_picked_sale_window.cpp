// Items chosen in the item picker onto the open sale, on the real windows: a
// blank in the empty barcode box opens the picker, the cashier searches and
// chooses with keys, a second pick of an item grows its line, Enter settles;
// the stored sale lines, the payment and the stock are read back.
#include "picker/picker_fixture.h"
#include "sales/till_on_main_window.h"

#include "support/scripted_dialogs.h"
#include "support/window_input.h"

class TestPickedSaleWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pickedLinesSettled();

private:
    Connection& db() { return Shared_Connection(); }
    // Blank in the empty barcode box; in the picker the search typed, F3,
    // Enter on the first row found.
    void pick(const QString& search);

    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestPickedSaleWindow::init()
{
    m_main = std::make_unique<MainWindowFixture>();
    QVERIFY2(m_main->folder.ok(), qPrintable(m_main->folder.error()));
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    Prepare_Test_Till(db());
    // Rounding to the cent, percent off, the same item merged, a point a
    // unit of money.
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, XIAN_SHI_LIE_BIAO=0, "
                   "XIAN_JIN_DENG_YING_FU=1, FU_SHU_XIAO_SHOU=1, DI_YU_JIN_JIA=0, LEI_JI_SHU_LIANG=1, "
                   "HUI_YUAN_JIA_GE_LEI_XING=0, MO_LING_LEI_XING=0, HUO_BI_GE_SHI='0.00', ZHE_KOU_LEI_XING=0, JI_FEN_BI=1");
    Sql_Exec(db(), "update SHUI_LV_SHE_ZHI_BIAO set SHUI_LV_MO_SHI=0");
    Sql_Exec(db(), "insert into SHUI_LV_BIAO (ID, MING_CHENG, SHUI_LV, ZHUANG_TAI) values (?,'增值税',10,1)",
             {Next_Generator_Id(db(), QStringLiteral("SHUI_LV_BIAO"))});
    Load_Global_Settings();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    Payment_Done = false;
}

void TestPickedSaleWindow::cleanup()
{
    m_dialogs.reset();
    m_main.reset();
}

void TestPickedSaleWindow::pick(const QString& search)
{
    auto open = [] {
        form_sales->Edit_Barcode->clear();
        Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Space);
    };
    Picker_Fixture::drivePicker(open, [&](Tform_select_item* p) {
        // The keys go to the picker once it is the active window (the
        // offscreen platform has no window manager to activate it).
        p->activateWindow();
        QVERIFY(QTest::qWaitFor([p] { return QApplication::activeWindow() == p; }));
        p->CheckBox_Not_Close->setChecked(false);
        p->Edit_Search_Text->clear();
        Window_Type_Into(p->Edit_Search_Text, search);
        Window_Key_Into(p->Edit_Search_Text, Qt::Key_F3);
        Wait_For_Searches(p);
        Window_Key_Into(p->Edit_Search_Text, Qt::Key_Return);

    });
}

void TestPickedSaleWindow::pickedLinesSettled()
{
    // 12.35 bought at 8.00, 0.50 commission a unit, taxed 10%, points by the
    // shop's ratio; 3.30 bought at 1.00, untaxed, no commission and no
    // points value (no points).
    const int towel = Next_Generator_Id(db(), QStringLiteral("SHANG_PIN_BIAO"));
    Sql_Exec(db(),
             "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, JIN_JIA, KU_CUN_SHU_LIANG, XIAO_SHOU_SHU_LIANG, "
             "DAN_WEI, ZHUANG_TAI, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG, SHUI_LV1, TI_CHENG, JI_FEN, GONG_YING_SHANG) "
             "values (?,'PK-1','毛巾',12.35,8,100,0,'条',1,1,1,1,'增值税',0.5,0,'供应甲')",
             {towel});
    const int soap = Next_Generator_Id(db(), QStringLiteral("SHANG_PIN_BIAO"));
    Sql_Exec(db(),
             "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, JIN_JIA, KU_CUN_SHU_LIANG, XIAO_SHOU_SHU_LIANG, "
             "DAN_WEI, ZHUANG_TAI, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG) "
             "values (?,'PK-2','肥皂',3.3,1,50,0,'块',1,1,1,1)",
             {soap});
    m_main->main->Open_Sales_Form();
    Wait_For_Openings();
    QCoreApplication::processEvents();
    QVERIFY(form_sales);

    pick(QStringLiteral("PK-1"));
    pick(QStringLiteral("PK-2"));
    // The towel again: its line grows, though the soap's is the current one.
    pick(QStringLiteral("PK-1"));
    QVERIFY2(m_dialogs->messages().isEmpty(), qPrintable(m_dialogs->messages().join('|')));
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 2);

    // 2 x 12.35 = 24.70 with 2.47 tax, and 3.30: 30.47 due.
    QVERIFY(!Checkout_With_Enter().isEmpty());
    const int number = Int_Value(db(), "select max(LIU_SHUI_HAO) from ZHI_FU_BIAO where YE_WU_LEI_XING=0");
    QCOMPARE(Money_Value(db(), "select YING_SHOU_JIN_E from ZHI_FU_BIAO where YE_WU_LEI_XING=0 and LIU_SHUI_HAO=?",
                         {number}),
             Currency::fromString("30.47"));

    struct Row {
        int itemId;
        const char *quantity, *listPrice, *price, *rate, *gross, *discount, *amount, *costPrice, *cost, *profit,
            *points, *taxRate, *tax;
        QString supplier;
    };
    // Towel: cost 2 x 8.00; profit 2 x (12.35 - 8.00) - 2 x 0.50; a point
    // a unit of its amount. Soap: profit 3.30 - 1.00.
    const QList<Row> expected{
        {towel, "2", "12.35", "12.35", "0", "24.7", "0", "24.7", "8", "16", "7.7", "24.7", "10", "2.47",
         QStringLiteral("供应甲")},
        {soap, "1", "3.3", "3.3", "0", "3.3", "0", "3.3", "1", "1", "2.3", "0", "0", "0", QString()}};
    QSqlQuery q = Sql_Exec(db(),
                           "select ID1, SHU_LIANG, YUAN_JIA, SHOU_JIA, ZHE_KOU_LV, ZONG_JIN_E, ZHE_KOU_JIN_E, SHI_SHOU_JIN_E, "
                           "CHENG_BEN_JIA, CHENG_BEN_JIN_E, LI_RUN_JIN_E, JI_FEN, TAX_RATE1, TAX_VALUE1, YE_WU_LEI_XING, "
                           "JIA_GE_LEI_XING, GONG_YING_SHANG, TIAO_MA from XIAO_SHOU_BIAO where LIU_SHUI_HAO=? order by ID",
                           {number});
    for (const Row& e : expected) {
        QVERIFY(q.next());
        auto m = [&](int i) { return Currency::fromVariant(q.value(i)); };
        auto c = [](const char* t) { return Currency::fromString(QString::fromLatin1(t)); };
        const QString line = q.value(17).toString();
        QCOMPARE(q.value(0).toInt(), e.itemId);
        const std::array<const char*, 13> figures{e.quantity, e.listPrice, e.price, e.rate, e.gross, e.discount,
                                                  e.amount, e.costPrice, e.cost, e.profit, e.points, e.taxRate, e.tax};
        for (int k = 0; k < 13; ++k)
            QVERIFY2(m(k + 1) == c(figures[k]), qPrintable(QStringLiteral("%1 column %2: %3, expected %4")
                                                             .arg(line)
                                                             .arg(k + 1)
                                                             .arg(m(k + 1).toPlainString(), QString::fromLatin1(figures[k]))));
        QCOMPARE(q.value(14).toInt(), 0);
        QCOMPARE(q.value(15).toInt(), 0);
        QCOMPARE(q.value(16).toString(), e.supplier);
    }
    QVERIFY(!q.next());
    // The stock after the sale.
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {towel}), Currency::fromInt(98));
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {soap}), Currency::fromInt(49));
}

QTEST_MAIN(TestPickedSaleWindow)
#include "test_picked_sale_window.moc"
