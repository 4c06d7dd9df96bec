// A held order's file written from the open sale and read back into it: the
// bytes of a hold, a file of today's format read into lines and written
// again, and a sale held, taken back and held again.
#include "sales/sales_window_fixture.h"

#include "core/gbk.h"
#include "sales/document_grid.h"
#include "sales/held_orders.h"
#include "sales/sale_line_rows.h"
#include "sales/unit_unhold_order.h"
#include "shown_window.h"
#include "core/csv.h"
#include "support/window_input.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Sale_Line;

namespace {

const QString Header = QStringLiteral(
    "TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,SHU_LIANG,YUAN_JIA,ZHE_KOU_LV,SHOU_JIA,SHI_SHOU_JIN_E,KU_CUN_SHU_LIANG,ID1,"
    "HUO_HAO,LEI_BIE,PIN_PAI,YAN_SE,CHI_MA,CAI_ZHI,CHAN_DI,ZONG_JIN_E,ZHE_KOU_JIN_E,CHENG_BEN_JIA,CHENG_BEN_JIN_E,"
    "TI_CHENG_JIN_E,LI_RUN_JIN_E,JI_FEN,Tax_Name1,Tax_Rate1,Tax_Value1,Tax_Name2,Tax_Rate2,Tax_Value2,Tax_Name3,"
    "Tax_Rate3,Tax_Value3,CAN_YU_DA_ZHE,CAN_YU_JI_FEN,CAN_YU_TI_CHENG,XIAO_SHOU_YUAN,SHOU_YIN_YUAN,SHOU_YIN_TAI,"
    "GONG_YING_SHANG,GONG_SI_MING_CHENG,JIA_GE_LEI_XING,YE_WU_LEI_XING,HUI_YUAN_KA_HAO,SHI_JIAN,YOU_HUI_MA,CANG_KU,"
    "BEI_ZHU,JIN_JIA\r\n");

// A text value as the held file writes it.
QString T(const QString& v) { return Csv_Quote_Value(QLatin1Char('\t') + v); }

QByteArray File_Bytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

} // namespace

class TestHeldOrderFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void holdWritesTheLinesAsBefore();
    void fileOfTodayReadsBackIntoTheSameLines();
    void heldTakenBackAndHeldAgainIsTheSameFile();
    void lineCommandKeepsTheEmptyFigures();
    void nameGbkLacksComesBackWhole();

private:
    Sales_Window_Fixture f;
    int m_towel = 0;
};

void TestHeldOrderFile::initTestCase()
{
    QString error;
    QVERIFY2(f.start(&error), qPrintable(error));
}

void TestHeldOrderFile::init()
{
    f.reset();
    QDir(Program_Path(QStringLiteral("orders"))).removeRecursively();
    f.addTax(QStringLiteral("增值税"), QStringLiteral("13"));
    Test_Item towel{QStringLiteral("333"), QStringLiteral("毛巾"), QStringLiteral("12.5"), QStringLiteral("20"),
                    QStringLiteral("4"), QStringLiteral("增值税")};
    m_towel = f.addItem(towel);
    Sql_Exec(Shared_Connection(), "insert into LI_PIN_KA_BIAO (ID, KA_HAO, JIN_E) values (1, 'GC100', 50)");
    f.open();
    f.form->DateEdit1->setDate(QDate(2024, 1, 31));
}

void TestHeldOrderFile::cleanup() { f.close(); }

void TestHeldOrderFile::cleanupTestCase() { f.finish(); }

void TestHeldOrderFile::holdWritesTheLinesAsBefore()
{
    f.scan(QStringLiteral("333"));
    f.scan(QStringLiteral("GC100"));
    QCOMPARE(f.lines().RecordCount(), 2);
    const QString salesman = f.form->ComboBox_Salesman->currentText();
    const QString cashier = f.form->Edit_Cashier->text().trimmed();
    const QString warehouse = f.form->ComboBox_CANG_KU->currentText().trimmed();
    f.dialogs->answerInput(QStringLiteral("午餐"));
    QVERIFY(f.form->BitBtn_Hold_OrderClick());
    QCOMPARE(f.lines().RecordCount(), 0);

    // The towel: 12.50 x 1 at no discount, cost 4, 13% tax, a point per
    // unit of money (the shop's ratio 1), 19 left of 20.
    const QStringList towel{T("333"), T("毛巾"), T("个"), T(""), "1", "12.5", "0", "12.5", "12.5", "19",
                            T(QString::number(m_towel)), T(""), T(""), T(""), T(""), T(""), T(""), T(""),
                            "12.5", "0", "4", "4", "0", "8.5", "12.5",
                            T("增值税"), "13", "1.625", T(""), "0", "0", T(""), "0", "0",
                            T("True"), T("True"), T("True"), T(salesman), T(cashier), T("01"), T(""),
                            T("测试小店"), T("0"), T("0"), T(""), T("2024-01-31"), T(""), T(""), T(""), "4"};
    // The gift card: 50.00, no cost, no tax, no points (no item's points).
    const QStringList card{T("GC100"), T("GC100"), T(""), T(""), "1", "50", "0", "50", "50", "0",
                           T("-1"), T(""), T(""), T(""), T(""), T(""), T(""), T(""),
                           "50", "0", "0", "0", "0", "50", "0",
                           T(""), "0", "0", T(""), "0", "0", T(""), "0", "0",
                           T("True"), T("True"), T("False"), T(salesman.trimmed()), T(cashier), T("01"), T(""),
                           T("测试小店"), T("0"), T("0"), T(""), T("2024-01-31"), T(""), T(warehouse), T(""), "50"};
    const QString expected = Header + towel.join(QLatin1Char(',')) + QStringLiteral("\r\n")
                           + card.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    QCOMPARE(From_Ansi(File_Bytes(Held_Order_Path(QStringLiteral("午餐")))), expected);
}

void TestHeldOrderFile::fileOfTodayReadsBackIntoTheSameLines()
{
    // Rows as a hold writes them today: quoted texts, figures left empty,
    // flags unset, a line without a price type, a returned line.
    const QString rows =
        Header
        + QStringLiteral("\t111,\"\t可乐,大瓶\",\t瓶,\"\t500ml\"\"\",1.125,3.5,10,3.15,3.54,98.875,\t7,\t,\t饮料,\t,\t,\t,\t,\t,"
                         "3.9375,0.3938,1,1.125,0,2.4188,3.54,\t,0,0,\t,0,0,\t,0,0,\tTrue,\tFalse,\t,\t李四,\tadmin,"
                         "\t01,\t,\t测试小店,\t1,\t0,\tC-1,\t2024-01-30,\tP9,\t,\t+,1\r\n")
        + QStringLiteral("\t222,\t面包,\t,\t,-2,10,0,10,-20,,\t8,\t,\t,\t,\t,\t,\t,\t,-20,,,,,,,"
                         "\t,,,\t,,,\t,,,\t,\t,\t,\t,\t,\t,\t,\t,\t,\t,\t,\t,\t,\t,\t,\r\n");
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.ord"));
    {
        QFile file(in);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(To_Ansi(rows));
    }
    // Read as the take-back's preview reads it.
    TMemDataset preview;
    Define_Document_Lines(preview, Document_Grid_Kind::Take_Back);
    QCOMPARE(Import_Csv(preview, in, QString(), false), 2);
    const QList<Order_Money_Line> lines = Held_Order_Lines(preview);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].name, QStringLiteral("可乐,大瓶"));
    QCOMPARE(lines[0].spec, QStringLiteral("500ml\""));
    QCOMPARE(lines[0].quantity, Currency::fromDouble(1.125));
    QCOMPARE(lines[0].discount, Money_Of("0.3938"));
    QCOMPARE(lines[0].note, QStringLiteral("+"));
    QCOMPARE(lines[0].pointsRules.earnsPoints, Tri_Flag::False);
    QCOMPARE(lines[0].commissionFlag, Tri_Flag::Unset);
    QCOMPARE(lines[0].priceType, std::optional<int>(1));
    QCOMPARE(lines[0].time, QDateTime(QDate(2024, 1, 30), QTime(0, 0)));
    QCOMPARE(lines[1].quantity, Currency::fromDouble(-2.0));
    QCOMPARE(lines[1].amount, Currency::fromDouble(-20.0));
    QVERIFY(!lines[1].priceType);
    QVERIFY(!lines[1].time.isValid());
    QVERIFY(lines[1].blankNumbers != 0);
    // The lines written again are the file as it was.
    const QString out = dir.filePath(QStringLiteral("out.ord"));
    QVERIFY(Write_Held_Order(lines, out));
    QCOMPARE(From_Ansi(File_Bytes(out)), rows);
}

void TestHeldOrderFile::heldTakenBackAndHeldAgainIsTheSameFile()
{
    f.scan(QStringLiteral("333"));
    f.scan(QStringLiteral("333"));
    f.scan(QStringLiteral("GC100"));
    const int held = f.lines().RecordCount();
    f.dialogs->answerInput(QStringLiteral("甲"));
    QVERIFY(f.form->BitBtn_Hold_OrderClick());
    const QByteArray first = File_Bytes(Held_Order_Path(QStringLiteral("甲")));
    QVERIFY(!first.isEmpty());

    Run_On_Shown_Window<Tform_unhold_order>(
        form_unhold_order, [](Tform_unhold_order* w) { Window_Click(w->BitBtn_OK); },
        [this] { Window_Key_Into(f.form->Edit_Barcode, Qt::Key_F8); });
    QCOMPARE(f.lines().RecordCount(), held);
    QVERIFY(Held_Order_Names().isEmpty());

    f.dialogs->answerInput(QStringLiteral("甲"));
    QVERIFY(f.form->BitBtn_Hold_OrderClick());
    QCOMPARE(File_Bytes(Held_Order_Path(QStringLiteral("甲"))), first);
}

void TestHeldOrderFile::lineCommandKeepsTheEmptyFigures()
{
    // A held returned towel whose file leaves its discount, cost, commission,
    // profit, points and taxes empty: -2 x 12.50, 5 in stock.
    const QString rows = Header
        + QStringLiteral("\t333,\t毛巾,\t,\t,-2,12.5,0,12.5,-25,5,\t%1,\t,\t,\t,\t,\t,\t,\t,-25,,,,,,,"
                         "\t,,,\t,,,\t,,,\t,\t,\t,\t,\t,\t,\t,\t,\t,\t,\t,\t,\t,\t,\t,\r\n")
              .arg(m_towel);
    QDir().mkpath(QFileInfo(Held_Order_Path(QStringLiteral("乙"))).absolutePath());
    {
        QFile file(Held_Order_Path(QStringLiteral("乙")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(To_Ansi(rows));
    }
    Run_On_Shown_Window<Tform_unhold_order>(
        form_unhold_order, [](Tform_unhold_order* w) { Window_Click(w->BitBtn_OK); },
        [this] { Window_Key_Into(f.form->Edit_Barcode, Qt::Key_F8); });
    QCOMPARE(f.lines().RecordCount(), 1);

    // One unit less back: -1 x 12.50, one more unit out of stock; the
    // profit (12.50 - 0) x -1 - 0 and the points at the shop's ratio 1
    // come to -12.50. The discount, cost, commission and taxes stay 0 and
    // so stay empty.
    f.form->findChild<QAction*>(QStringLiteral("MenuItem_Quantity_Add"))->trigger();
    TMemDataset& ds = f.lines();
    QCOMPARE(ds.State(), dsBrowse);
    auto money = [&](const char* n) { return ds.FieldByName(QLatin1String(n))->AsCurrency(); };
    QCOMPARE(ds.FieldByName(QLatin1String(SHU_LIANG))->AsFloat(), -1.0);
    QCOMPARE(money(KU_CUN_SHU_LIANG), Money_Of("4"));
    QCOMPARE(money(ZONG_JIN_E), Money_Of("-12.5"));
    QCOMPARE(money(SHI_SHOU_JIN_E), Money_Of("-12.5"));
    QCOMPARE(money(LI_RUN_JIN_E), Money_Of("-12.5"));
    QCOMPARE(money(JI_FEN), Money_Of("-12.5"));
    for (const char* n : {ZHE_KOU_JIN_E, CHENG_BEN_JIA, CHENG_BEN_JIN_E, TI_CHENG_JIN_E, Tax_Rate1, Tax_Value1, Tax_Value2,
                          Tax_Value3, JIN_JIA, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG})
        QVERIFY2(ds.FieldByName(QLatin1String(n))->IsNull(), n);
}

// An item whose name holds a character GBK has no code for: its held file
// is UTF-8 behind its mark (a GBK file would have put "?" in its place),
// and the take-back brings the name back whole.
void TestHeldOrderFile::nameGbkLacksComesBackWhole()
{
    const QString name = QStringLiteral("𠮷野家牛丼");
    f.addItem(Test_Item{QStringLiteral("444"), name, QStringLiteral("30"), QStringLiteral("20"), QStringLiteral("10"),
                        QStringLiteral("增值税")});
    f.scan(QStringLiteral("333"));
    f.scan(QStringLiteral("444"));
    f.dialogs->answerInput(QStringLiteral("丙"));
    QVERIFY(f.form->BitBtn_Hold_OrderClick());
    QCOMPARE(f.lines().RecordCount(), 0);
    const QByteArray held = File_Bytes(Held_Order_Path(QStringLiteral("丙")));
    QVERIFY(held.startsWith("\xEF\xBB\xBF"));
    QVERIFY(held.contains(name.toUtf8()));

    Run_On_Shown_Window<Tform_unhold_order>(
        form_unhold_order, [](Tform_unhold_order* w) { Window_Click(w->BitBtn_OK); },
        [this] { Window_Key_Into(f.form->Edit_Barcode, Qt::Key_F8); });
    QCOMPARE(f.dialogs->messages(), QStringList());
    TMemDataset& ds = f.lines();
    QCOMPARE(ds.RecordCount(), 2);
    QStringList names;
    for (ds.First(); !ds.Eof(); ds.Next()) names << ds.FieldByName(QLatin1String(PIN_MING))->AsString();
    QCOMPARE(names, (QStringList{QStringLiteral("毛巾"), name}));
    QVERIFY(Held_Order_Names().isEmpty());
}

QTEST_MAIN(TestHeldOrderFile)
#include "test_held_order_file.moc"
