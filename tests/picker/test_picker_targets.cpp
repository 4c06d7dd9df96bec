// The caller keys and the targets that are not sale lines: purchase orders,
// count sheets, transfers, points exchange, labels, stock changes, quantity
// breaks, the item editor and the unpack rule boxes; and the frame that runs
// them from the picker (stops, closing, several rows).
#include "picker_fixture.h"
#include "window_base/document_entry.h"
#include "support/window_input.h"

#include <QComboBox>
#include <QListWidget>

// Checks what choosing an item writes into each kind of caller, using in-memory line tables and
// plain edit boxes in place of the real windows. Before a test, init resets the fixture and adds
// two items, whose ids m_tea and m_cup are used to fetch the item rows. The target tests hand such
// a row to a Pick_Into function, then check the returned Picker_Close value and the cells, boxes,
// messages or focus it left. The last test goes through the real picker with a registered target,
// so it also covers how those return values are obeyed row by row. Dialog answers have to be
// queued in the fixture before the call that asks for them.
class TestPickerTargets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void keysInOrderAnyCase();
    void orderLines_data();
    void orderLines();
    void countSheetTwice();
    void transferChecks_data();
    void transferChecks();
    void transferMergesAndCounts();
    void pointsExchange_data();
    void pointsExchange();
    void boxTargets();
    void stockChangePrompt();
    void frameStopsClosesAndTakesSeveralRows();

private:
    // Builds and opens a line table from bare field names, deciding the type by name. A numeric
    // column has to be in the list below; a name missing from it silently becomes a text column of
    // size 100. The dataset passed in should be a fresh one, since the fields are added to
    // whatever it already defines.
    static void lineTable(TMemDataset& t, const QStringList& fields)
    {
        for (const QString& name : fields) {
            const bool number = name == "SHU_LIANG" || name == "JIN_E" || name == "JIN_JIA" || name == "LING_SHOU_JIA"
                             || name == "HUI_YUAN_JIA" || name == "KU_CUN_SHU_LIANG" || name == "PAN_DIAN_SHU_LIANG"
                             || name == "KU_CUN_CHA_E" || name == "DAN_JIA" || name == "JI_FEN";
            // SHI_JIAN is tested first and becomes a date; it still gets size 100 because it does
            // not count as a number. Numeric fields get size 0.
            t.FieldDefs.Add(name, name == "SHI_JIAN" ? ftDateTime : number ? ftFloat : ftString, number ? 0 : 100);
        }
        t.CreateTable();
        t.Open();
    }
    // The descriptive columns shared by the order and count sheet tables. The transfer tables
    // spell out their own list, because they hold two warehouse columns instead of CANG_KU.
    static const QStringList Item_Fields;
    Picker_Fixture f;
    // Both ids are assigned anew by init for each test and each data row, so they must not be kept
    // across tests.
    int m_tea = 0;
    int m_cup = 0;
};

const QStringList TestPickerTargets::Item_Fields{"TIAO_MA", "PIN_MING", "HUO_HAO", "LEI_BIE", "CANG_KU", "PIN_PAI",
                                                  "DAN_WEI", "GUI_GE", "YAN_SE", "CHI_MA", "CHAN_DI", "CAI_ZHI"};

void TestPickerTargets::initTestCase()
{
    // A failing QVERIFY2 here makes Qt Test skip the test functions, so none of them has to check
    // that the fixture started.
    QString error;
    QVERIFY2(f.start(&error), qPrintable(error));
}

void TestPickerTargets::init()
{
    f.reset();
    // The later checks rest on these numbers: the tea sells at 12, has 30 in stock and costs 8.
    // Its member price of 11 differs from the retail price, so a mix-up of the two shows.
    Test_Item tea{"T-1", "红茶", "12", "30", "8"};
    tea.member = "11";
    m_tea = f.addItem(tea);
    // The cup gets no member price on purpose of the fallback check in orderLines, which expects
    // its retail price 5 instead.
    m_cup = f.addItem({"C-1", "茶杯", "5", "7", "2"});
}

void TestPickerTargets::cleanup()
{
    f.close();
}

void TestPickerTargets::cleanupTestCase()
{
    f.finish();
}

void TestPickerTargets::keysInOrderAnyCase()
{
    // The position in this list must equal the numeric value of the Picker_Key. Inserting a key in
    // the middle of the enum without moving it here makes the comparisons fail from that point on.
    const QStringList keys{"memdataset_sales", "memdataset_return", "memdataset_exchange", "memdataset_orders",
                           "form_zero_edit1", "form_zero_edit2", "form_duo_ji_jia_ge", "memdataset_stocks",
                           "memdataset_ji_fen_dui_huan", "memdataset_trans", "memdataset_barcodes",
                           "form_stock_change", "form_item"};
    // The loop is bounded by Picker_Key_Count and indexes the list directly, so a new key needs
    // its text added above, or the index runs past the end.
    for (int i = 0; i < Picker_Key_Count; ++i) {
        QCOMPARE(Picker_Key_Text(Picker_Key(i)), keys[i]);
        QCOMPARE(Picker_Key_Of(keys[i].toUpper()), std::optional<Picker_Key>(Picker_Key(i)));
    }
    QCOMPARE(Picker_Key_Of("MemDataSet_Orders"), std::optional<Picker_Key>(Picker_Key::Orders));
    // One letter short of a real key: the lookup has to match the whole text and not just a
    // prefix.
    QVERIFY(!Picker_Key_Of("memdataset_order"));
    QVERIFY(!Picker_Key_Of(""));
}

// The lines column counts the tea's lines only; orderLines adds one for the cup. The tea is chosen
// twice, so a merged return gives one line of -1 - 1 = -2, and an unmerged one gives two lines of
// -1 each.
void TestPickerTargets::orderLines_data()
{
    QTest::addColumn<int>("documentType");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("quantity");   // of the last line
    QTest::newRow("purchase, merged") << 0 << true << 1 << 2.0;
    QTest::newRow("purchase, not merged") << 0 << false << 2 << 1.0;
    QTest::newRow("purchase return, merged") << 1 << true << 1 << -2.0;
    QTest::newRow("purchase return, not merged") << 1 << false << 2 << -1.0;
}

// Chooses tea, cup, tea. With the cup in between, merging has to search the table for the tea's
// line rather than look at the current one.
void TestPickerTargets::orderLines()
{
    QFETCH(int, documentType);
    QFETCH(bool, merge);
    QFETCH(int, lines);
    QFETCH(double, quantity);
    TMemDataset order;
    lineTable(order, QStringList{"ID1"} + Item_Fields
                         + QStringList{"LING_SHOU_JIA", "HUI_YUAN_JIA", "JIN_JIA", "SHU_LIANG", "JIN_E", "BEI_ZHU"});
    QLineEdit entry;
    entry.setText("T-1");
    auto tea = f.itemRow(m_tea);
    auto cup = f.itemRow(m_cup);
    // The entry box is handed over for the first choice only and must come back empty. The later
    // calls pass nullptr, which the function has to accept.
    QCOMPARE(Pick_Into_Order_Line(*tea, order, documentType, merge, &entry), Picker_Close::Unless_Keep_Open);
    QCOMPARE(entry.text(), QString());
    // The line just written is still the current one, so this edit puts a handwritten note on the
    // tea's first line.
    order.Edit();
    order.FieldByName("BEI_ZHU")->SetAsString("手写");
    order.Post();
    Pick_Into_Order_Line(*cup, order, documentType, merge, nullptr);
    // The tea's line is found although the cup's line is current.
    Pick_Into_Order_Line(*tea, order, documentType, merge, nullptr);
    QCOMPARE(order.RecordCount(), lines + 1);
    // The last choice leaves the tea's line current, whether merged or newly added, so the checks
    // below need no Locate.
    QCOMPARE(order.FieldByName("ID1")->AsString(), QString::number(m_tea));
    QCOMPARE(order.FieldByName("SHU_LIANG")->AsFloat(), quantity);
    // The amount uses the cost price 8, not the retail price 12: the merged purchase gives 2 * 8 =
    // 16 and the merged return -2 * 8 = -16.
    QCOMPARE(order.FieldByName("JIN_E")->AsFloat(), quantity * 8);
    QCOMPARE(order.FieldByName("HUI_YUAN_JIA")->AsFloat(), 11.0);
    // Without merging this is the new line, which starts with no note. With merging it is the line
    // that carried the handwritten note, so merging empties the note.
    QCOMPARE(order.FieldByName("BEI_ZHU")->AsString(), QString());
    // Moves to the cup's line; everything checked before this point belongs to the tea's.
    order.Locate("ID1", QString::number(m_cup));
    QCOMPARE(order.FieldByName("HUI_YUAN_JIA")->AsFloat(), 5.0);   // no member price: the retail price
}

// Counts the same item twice and expects one line whose derived cells follow the counted quantity.
void TestPickerTargets::countSheetTwice()
{
    TMemDataset sheet;
    lineTable(sheet, QStringList{"ID1"} + Item_Fields
                         + QStringList{"LING_SHOU_JIA", "KU_CUN_SHU_LIANG", "PAN_DIAN_SHU_LIANG", "KU_CUN_CHA_E", "JIN_E",
                                       "SHI_JIAN", "BEI_ZHU"});
    auto tea = f.itemRow(m_tea);
    Change_Settings().Merge_Same_Item = false;   // count sheets merge whatever the option says
    Pick_Into_Count_Line(*tea, sheet, nullptr);
    // The time of the first count is kept aside, because the second one must raise the quantity
    // without moving the time.
    const QDateTime first = sheet.FieldByName("SHI_JIAN")->AsDateTime();
    QVERIFY(first.isValid());
    Pick_Into_Count_Line(*tea, sheet, nullptr);
    // The settings are loaded again before the remaining checks, since a failing QCOMPARE leaves
    // the function at once and would skip a reload placed at the end.
    Load_Global_Settings();
    QCOMPARE(sheet.RecordCount(), 1);
    QCOMPARE(sheet.FieldByName("PAN_DIAN_SHU_LIANG")->AsFloat(), 2.0);
    QCOMPARE(sheet.FieldByName("KU_CUN_SHU_LIANG")->AsFloat(), 30.0);
    // The difference is counted minus stock, so a shortage is negative: 2 - 30 = -28. The amount
    // below is the counted quantity at the retail price, 2 * 12 = 24.
    QCOMPARE(sheet.FieldByName("KU_CUN_CHA_E")->AsFloat(), 2.0 - 30.0);
    QCOMPARE(sheet.FieldByName("JIN_E")->AsFloat(), 2 * 12.0);
    QCOMPARE(sheet.FieldByName("SHI_JIAN")->AsDateTime(), first);
}

// An empty message stands for a row that is accepted; otherwise focus names the box that must have
// the focus after the refusal. The spaces in the first two rows show that names are trimmed before
// they are tested: a single space counts as empty, and a trailing one does not make a different
// warehouse.
void TestPickerTargets::transferChecks_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no target") << "一号库" << " " << "调入仓库不能为空." << "target";
    QTest::newRow("same warehouse") << "一号库" << "一号库 " << "调出仓库和调入库存不能相同." << "source";
    QTest::newRow("unknown source") << "九号库" << "一号库" << "调出仓库名称不存在。" << "source";
    QTest::newRow("source any case") << "ABC库" << "一号库" << "" << "";
    // Here the two texts differ only in case, and they still count as one warehouse.
    QTest::newRow("same ignoring case") << "abc库" << "ABC库" << "调出仓库和调入库存不能相同." << "source";
    QTest::newRow("unknown target") << "一号库" << "九号库" << "调入仓库名称不存在。" << "target";
}

void TestPickerTargets::transferChecks()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // Both warehouses have to be in the table before Warehouse_Names reads it further down, since
    // the known names are passed to the target as a plain list.
    Sql_Exec(Shared_Connection(), "insert into CANG_KU_BIAO (ID, MING_CHENG) values (1, '一号库')");
    Sql_Exec(Shared_Connection(), "insert into CANG_KU_BIAO (ID, MING_CHENG) values (2, 'abc库')");
    QWidget window;
    auto* from = new QComboBox(&window);
    auto* to = new QComboBox(&window);
    // setEditText has no effect on a combo box that is not editable, and these boxes have no items
    // to select either.
    from->setEditable(true);
    to->setEditable(true);
    from->setEditText(source);
    to->setEditText(target);
    window.show();
    // A widget gets the application's focus only in an active window, so the focus check at the
    // end depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    TMemDataset sheet;
    lineTable(sheet, QStringList{"ID1", "TIAO_MA", "PIN_MING", "HUO_HAO", "LEI_BIE", "DIAO_CHU_CANG_KU", "DIAO_RU_CANG_KU",
                                 "PIN_PAI", "DAN_WEI", "GUI_GE", "YAN_SE", "CHI_MA", "CHAN_DI", "CAI_ZHI", "DAN_JIA",
                                 "SHU_LIANG", "JIN_E", "SHI_JIAN", "BEI_ZHU"});
    auto tea = f.itemRow(m_tea);
    const Picker_Close close = Pick_Into_Transfer_Line(*tea, sheet, from, to, Warehouse_Names(Shared_Connection()), nullptr);
    if (message.isEmpty()) {
        QCOMPARE(close, Picker_Close::Unless_Keep_Open);
        QCOMPARE(sheet.RecordCount(), 1);
        QCOMPARE(f.dialogs->messages(), QStringList());
    } else {
        // A refusal returns Stop, writes no line and shows exactly one message, even where more
        // than one thing could be said about the names.
        QCOMPARE(close, Picker_Close::Stop);
        QCOMPARE(sheet.RecordCount(), 0);
        QCOMPARE(f.dialogs->messages(), QStringList{message});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(focus == "source" ? from : to));
    }
}

// Choosing the item three times gives one line of quantity 3 and amount 3 * 12 = 36, at the retail
// price. The target is typed with spaces around it, and the line must hold the trimmed name.
void TestPickerTargets::transferMergesAndCounts()
{
    Sql_Exec(Shared_Connection(), "insert into CANG_KU_BIAO (ID, MING_CHENG) values (1, '一号库')");
    Sql_Exec(Shared_Connection(), "insert into CANG_KU_BIAO (ID, MING_CHENG) values (2, '二号库')");
    QComboBox from, to;
    from.setEditable(true);
    to.setEditable(true);
    from.setEditText("一号库");
    to.setEditText(" 二号库 ");
    TMemDataset sheet;
    lineTable(sheet, QStringList{"ID1", "TIAO_MA", "PIN_MING", "HUO_HAO", "LEI_BIE", "DIAO_CHU_CANG_KU", "DIAO_RU_CANG_KU",
                                 "PIN_PAI", "DAN_WEI", "GUI_GE", "YAN_SE", "CHI_MA", "CHAN_DI", "CAI_ZHI", "DAN_JIA",
                                 "SHU_LIANG", "JIN_E", "SHI_JIAN", "BEI_ZHU"});
    auto tea = f.itemRow(m_tea);
    const QStringList warehouses = Warehouse_Names(Shared_Connection());
    for (int i = 0; i < 3; ++i) Pick_Into_Transfer_Line(*tea, sheet, &from, &to, warehouses, nullptr);
    QCOMPARE(sheet.RecordCount(), 1);
    QCOMPARE(sheet.FieldByName("SHU_LIANG")->AsFloat(), 3.0);
    QCOMPARE(sheet.FieldByName("JIN_E")->AsFloat(), 36.0);
    QCOMPARE(sheet.FieldByName("DIAO_RU_CANG_KU")->AsString(), QString("二号库"));
}

// In the 2.5 row both answers are bad, yet only the quantity message is expected: the quantity is
// judged first and ends the attempt. A lines value of 0 also tells the test to expect Stop.
void TestPickerTargets::pointsExchange_data()
{
    QTest::addColumn<bool>("redeemedBefore");
    QTest::addColumn<QString>("quantity");   // "cancel" cancels the prompt
    QTest::addColumn<QString>("points");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("storedQuantity");
    QTest::addColumn<double>("storedPoints");
    QTest::addColumn<QString>("message");
    QTest::newRow("whole numbers") << false << "3" << "40" << 1 << 3.0 << 40.0 << "";
    QTest::newRow("2.5 refused") << false << "2.5" << "x" << 0 << 0.0 << 0.0 << "兑换数量必须是大于0的整数。";
    QTest::newRow("0 refused") << false << "0" << "0" << 0 << 0.0 << 0.0 << "兑换数量必须是大于0的整数。";
    QTest::newRow("points not a number refused") << false << "1" << "x" << 0 << 0.0 << 0.0 << "扣减积分必须是大于0的整数。";
    QTest::newRow("negative points refused") << false << "1" << "-100" << 0 << 0.0 << 0.0 << "扣减积分必须是大于0的整数。";
    QTest::newRow("quantity cancelled") << false << "cancel" << "1" << 0 << 0.0 << 0.0 << "";
    QTest::newRow("redeemed before, asked first") << true << "1" << "5" << 1 << 1.0 << 5.0 << "";
}

// Answers the prompts of a points exchange from queues and checks that a refusal or a cancel
// leaves the table as it was.
void TestPickerTargets::pointsExchange()
{
    QFETCH(bool, redeemedBefore);
    QFETCH(QString, quantity);
    QFETCH(QString, points);
    QFETCH(int, lines);
    if (redeemedBefore)
        Sql_Exec(Shared_Connection(), "insert into JI_FEN_DUI_HUAN_BIAO (ID, KA_HAO, DUI_HUAN_NEI_RONG) values (1, 'm001', '红茶')");
    TMemDataset redeemed;
    lineTable(redeemed, {"ID", "PIN_MING", "SHU_LIANG", "JI_FEN"});
    // Answers are queued in the order the target asks: the confirmation, if the item was redeemed
    // before, then the quantity, then the points. Swapping the two inputs would feed the points
    // text to the quantity prompt.
    if (redeemedBefore) f.dialogs->answer(DialogAnswer::Ok);
    if (quantity == "cancel") f.dialogs->cancelInput();
    else f.dialogs->answerInput(quantity);
    f.dialogs->answerInput(points);
    auto tea = f.itemRow(m_tea);
    // The card number is passed with spaces and in capitals while the stored one is m001; the
    // question is expected all the same, so the lookup must ignore both.
    const Picker_Close close = Pick_Into_Redemption_Line(*tea, redeemed, " M001 ");
    QCOMPARE(close, lines ? Picker_Close::Unless_Keep_Open : Picker_Close::Stop);
    QCOMPARE(redeemed.RecordCount(), lines);
    // Back in browse state means that no half-entered line is left pending after a refusal or a
    // cancelled prompt.
    QCOMPARE(redeemed.State(), dsBrowse);
    QFETCH(QString, message);
    QCOMPARE(f.dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    if (redeemedBefore)
        QCOMPARE(f.dialogs->questions(), QStringList{"当前选择的商品已被会员兑换过，确认要继续兑换吗 ？"});
    // Without a line there is no record to read the stored values from.
    if (!lines) return;
    QFETCH(double, storedQuantity);
    QFETCH(double, storedPoints);
    QCOMPARE(redeemed.FieldByName("ID")->AsString(), QString::number(m_tea));
    QCOMPARE(redeemed.FieldByName("SHU_LIANG")->AsFloat(), storedQuantity);
    QCOMPARE(redeemed.FieldByName("JI_FEN")->AsFloat(), storedPoints);
}

// Runs the targets that write into boxes one after another on the same five edits. Each block
// relies on texts left or set just before it, so the blocks cannot be reordered freely.
void TestPickerTargets::boxTargets()
{
    auto tea = f.itemRow(m_tea);
    QWidget window;
    auto* e1 = new QLineEdit(&window);
    auto* e2 = new QLineEdit(&window);
    auto* e3 = new QLineEdit(&window);
    auto* e4 = new QLineEdit(&window);
    auto* e5 = new QLineEdit(&window);
    auto* list = new QListWidget(&window);
    window.show();
    // The barcode box target moves the focus to the next box, which can be observed only once the
    // window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Unpack rule box: the barcode, the focus on to the next box.
    QCOMPARE(Pick_Into_Barcode_Box(*tea, e1, e2, true), Picker_Close::Unless_Keep_Open);
    QCOMPARE(e1->text(), QString("T-1"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e2));

    // Quantity breaks: zero texts only after a single row.
    e4->setText("3");
    Pick_Into_Price_Break_Boxes(*tea, {e1, e2, e3, e4, e5}, false);
    QCOMPARE(e1->text(), QString::number(m_tea));
    QCOMPARE(e3->text(), QString("红茶"));
    QCOMPARE(e4->text(), QString("3"));
    // The same call with the single row flag set now replaces the 3 that the call before had to
    // leave alone.
    Pick_Into_Price_Break_Boxes(*tea, {e1, e2, e3, e4, e5}, true);
    QCOMPARE(e4->text(), QString("0.00"));
    QCOMPARE(e5->text(), QString("0.00"));

    // Labels: always closes, hides the hit list, clears the label count.
    e4->setText("9");
    // The price box gets the retail price as text with two decimals, so 12 becomes 12.00. The 9
    // set above makes the clearing of the label count visible.
    QCOMPARE(Pick_Into_Label_Boxes(*tea, {e1, e2, e3, e4, list}), Picker_Close::Always);
    QCOMPARE(e1->text(), QString("T-1"));
    QCOMPARE(e3->text(), QString("12.00"));
    QCOMPARE(e4->text(), QString());
    QVERIFY(list->isHidden());

    // The item editor: every row (several too) closes unless keep-open.
    QComboBox unit, spec, category, supplier, tax1, tax2, tax3, brand;
    // The unit has to be editable, because the box has no items and a text that is not among them
    // could not be shown otherwise.
    unit.setEditable(true);
    // Members not assigned here keep their defaults, so the target is called with an incomplete
    // set of boxes.
    Item_Editor_Boxes boxes;
    boxes.barcode = e1;
    boxes.name = e2;
    boxes.unit = &unit;
    boxes.retail = e3;
    boxes.stock = e4;
    boxes.brand = &brand;
    QCOMPARE(Pick_Into_Item_Editor(*tea, boxes), Picker_Close::Each_Row);
    QCOMPARE(unit.currentText(), QString("个"));
    QCOMPARE(e4->text(), QString("30.00"));
}

// The barcode is filled in before the quantity is asked for. A cancelled prompt therefore keeps
// the new barcode but leaves the old quantity 7, and returns Stop.
void TestPickerTargets::stockChangePrompt()
{
    auto tea = f.itemRow(m_tea);
    QLineEdit barcode, quantity, price;
    quantity.setText("7");
    Stock_Change_Boxes boxes;
    boxes.barcode = &barcode;
    boxes.price = &price;
    boxes.quantity = &quantity;
    f.dialogs->cancelInput();
    QCOMPARE(Pick_Into_Stock_Change_Boxes(*tea, boxes), Picker_Close::Stop);
    QCOMPARE(barcode.text(), QString("T-1"));
    QCOMPARE(quantity.text(), QString("7"));
    // value(0) yields a default entry if no prompt was recorded, so a missing prompt fails the
    // comparison instead of reading past the end.
    QCOMPARE(f.dialogs->entries().value(0).caption, QString("添加异动"));
    f.dialogs->answerInput("abc");
    QCOMPARE(Pick_Into_Stock_Change_Boxes(*tea, boxes), Picker_Close::Always);
    // An answer that is not a number is taken as zero and not refused: the box shows 0.00 and the
    // picker may close.
    QCOMPARE(quantity.text(), QString("0.00"));
    QCOMPARE(price.text(), QString("8"));
}

void TestPickerTargets::frameStopsClosesAndTakesSeveralRows()
{
    // A transfer window's target, registered under its key.
    QComboBox from, to;
    // Only the target warehouse is ever filled in below. The source box stays empty and the lines
    // are still accepted, so an empty source is no reason to refuse.
    from.setEditable(true);
    to.setEditable(true);
    TMemDataset sheet;
    lineTable(sheet, QStringList{"ID1", "TIAO_MA", "PIN_MING", "HUO_HAO", "LEI_BIE", "DIAO_CHU_CANG_KU", "DIAO_RU_CANG_KU",
                                 "PIN_PAI", "DAN_WEI", "GUI_GE", "YAN_SE", "CHI_MA", "CHAN_DI", "CAI_ZHI", "DAN_JIA",
                                 "SHU_LIANG", "JIN_E", "SHI_JIAN", "BEI_ZHU"});
    QLineEdit entry;
    // The warehouses as the transfer window holds them.
    QStringList warehouses = Warehouse_Names(Shared_Connection());
    // The handler refers to the locals above. The token is declared after them and so is destroyed
    // before them; keep that order when adding locals the handler uses.
    const Picker_Target_Token token = Register_Item_Picker_Target(
        Picker_Key::Transfer,
        [&](Picker_Pick& pick) {
            // With several rows the target gets no entry box, so a row cannot clear it.
            // Clear_And_Focus does that when the picker closes.
            return Pick_Into_Transfer_Line(pick.item, sheet, &from, &to, warehouses, pick.singleRow ? &entry : nullptr);
        },
        Clear_And_Focus(&entry));
    Item_Picker_Request request;
    request.callerKey = "MemDataSet_Trans";
    // Several rows with no target warehouse: one refusal per row, nothing written.
    Picker_Fixture::drivePicker([&] { Open_Item_Picker(request); }, [&](Tform_select_item* p) {
        // Multiple selection has to be on first; in single selection mode selectAll would not take
        // both items.
        Window_Click(p->CheckBox_Multi_Select);
        p->DBGrid_SHANG_PIN_BIAO->selectAll();
        QCOMPARE(p->Selected_Rows().size(), 2);
        p->BitBtn_OKClick();
        // Two messages for two rows: Stop ends the work on its own row, and the next row is still
        // tried.
        QCOMPARE(f.dialogs->messages(), QStringList({"调入仓库不能为空.", "调入仓库不能为空."}));
        QCOMPARE(sheet.RecordCount(), 0);
    });
    // Now both rows go in, and the picker closes once, after the last; with
    // keep-open it stays. The target is a listed warehouse.
    Sql_Exec(Shared_Connection(), "update or insert into CANG_KU_BIAO (ID, MING_CHENG) values (2, '二号库') matching (ID)");
    warehouses = Warehouse_Names(Shared_Connection());
    to.setEditText("二号库");
    // Multiple selection is not clicked again, because the picker remembers it from the window
    // before; another click would turn it off.
    for (bool keepOpen : {true, false}) {
        Picker_Fixture::drivePicker([&] { Open_Item_Picker(request); }, [&](Tform_select_item* p) {
            p->CheckBox_Not_Close->setChecked(keepOpen);
            // The entry box gets a text in each round, so an empty box afterwards can only come
            // from closing.
            entry.setText("x");
            p->DBGrid_SHANG_PIN_BIAO->selectAll();
            p->BitBtn_OKClick();
            QCOMPARE(p->isVisible(), keepOpen);
            QCOMPARE(entry.text(), keepOpen ? QString("x") : QString());
        });
    }
    QCOMPARE(sheet.RecordCount(), 2);
    // Each round adds one of each item, so the two rounds merge into two lines of quantity 1 + 1 =
    // 2.
    QCOMPARE(sheet.FieldByName("SHU_LIANG")->AsFloat(), 2.0);
    // Unknown key: choosing does nothing and the picker stays.
    request.callerKey = "memdataset_nothing";
    Picker_Fixture::drivePicker([&] { Open_Item_Picker(request); }, [&](Tform_select_item* p) {
        p->BitBtn_OKClick();
        QVERIFY(p->isVisible());
    });
}

// The generated moc file is included after this because the Q_OBJECT class is declared in a source
// file and not in a header.
QTEST_MAIN(TestPickerTargets)
#include "test_picker_targets.moc"
