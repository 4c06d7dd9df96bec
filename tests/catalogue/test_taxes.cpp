// The tax window and the settings window's tax dialog on a real database:
// a rename follows into the items' tax slots in one transaction, duplicates
// are refused, save-and-new counts, the tax settings are stored at a click.
#include "catalogue_fixture.h"

#include "catalogue/unit_add_tax.h"
#include "catalogue/unit_taxes.h"
#include "support/window_input.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

// Each test starts on a database that init has just made, puts in taxes and items, opens the
// window and works it through clicks or direct handler calls. Results are then read back from the
// tables, from the window's titles and pages, and from the messages the fixture's dialogs
// collected. The window pointer and the fixture are shared by the helpers and the tests, so rows
// go in before openWindow, and cleanup ends both after each test.
class TestTaxes : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CatalogueFixture> db;
    Tform_taxes* w = nullptr;

    void openWindow()
    {
        w = new Tform_taxes;
        w->resize(900, 600);
        // The pointer is set before this check, so cleanup still has the window to end when it
        // fails to become active.
        QVERIFY(Show_Active(w));
    }
    void addItemWithTaxes(const QString& barcode, const QString& t1, const QString& t2, const QString& t3)
    {
        const int id = db->addItem(barcode, barcode);
        // The three slots hold the tax's name as text, not its ID, which is why a rename has to be
        // carried into the items.
        db->exec("update SHANG_PIN_BIAO set SHUI_LV1=?, SHUI_LV2=?, SHUI_LV3=? where ID=?", {t1, t2, t3, id});
    }

private slots:
    void init()
    {
        db = std::make_unique<CatalogueFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
    }
    void cleanup() { End_Window_Test(w, db); }

    void renameFollowsIntoItems();
    void duplicateAndBlankNames();
    void addAndSaveNew();
    void taxSettingsStayChosen();
    void dialogRenameFollowsIntoItems();
};

void TestTaxes::renameFollowsIntoItems()
{
    db->addTax("VAT", "13");
    db->addTax("GST", "5");
    // The rows cover the matching rule: I1 has the old name twice in different case, I2 already
    // has the new spelling, and VATX in I3 must not be taken for VAT.
    addItemWithTaxes("I1", "vat", "GST", "VAT");
    addItemWithTaxes("I2", "Vat", "", "");
    addItemWithTaxes("I3", "GST", "VATX", "");
    openWindow();
    QVERIFY(w->ZQuery_SHUI_LV_BIAO->Locate("MING_CHENG", "VAT"));
    Window_Click(w->SpeedButton_Edit);
    QCOMPARE(w->windowTitle(), QStringLiteral("编辑税率"));
    QVERIFY(!w->BitBtn_Save_New->isEnabled());
    // Only the case changes, so the duplicate check must not count the tax being edited as its own
    // duplicate.
    w->Edit_MING_CHENG->setText("Vat");
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->dialogs->messages(), QStringList());
    QCOMPARE(db->column("select SHUI_LV1 || '|' || coalesce(SHUI_LV2, '') || '|' || coalesce(SHUI_LV3, '') from SHANG_PIN_BIAO "
                        "order by TIAO_MA"),
             (QStringList{"Vat|GST|Vat", "Vat||", "GST|VATX|"}));
    QCOMPARE(db->money("select SHUI_LV from SHUI_LV_BIAO where MING_CHENG='Vat'"), M("13"));
    QCOMPARE(w->PageControl1->currentWidget()->objectName(), QStringLiteral("TabSheet_List"));
}

void TestTaxes::duplicateAndBlankNames()
{
    db->addTax("VAT", "13");
    openWindow();
    w->SpeedButton_AddClick();
    QCOMPARE(w->Edit_SHUI_LV->text(), QStringLiteral("0.00"));
    // The name is still blank here, which gives the first of the two messages expected below.
    QVERIFY(!w->BitBtn_SaveClick("BitBtn_Save"));
    w->Edit_MING_CHENG->setText("vat");
    // "vat" is refused against the stored "VAT", so names are compared without regard to case. The
    // refusal also empties the name box.
    QVERIFY(!w->BitBtn_SaveClick("BitBtn_Save"));
    QCOMPARE(db->dialogs->messages(), (QStringList{"请输入税率名称。", "此税率已存在，请重新输入。"}));
    QCOMPARE(w->Edit_MING_CHENG->text(), QString());
    QCOMPARE(db->count("select count(*) from SHUI_LV_BIAO"), 1);
}

void TestTaxes::addAndSaveNew()
{
    openWindow();
    w->SpeedButton_AddClick();
    w->Edit_MING_CHENG->setText("消费税");
    w->Edit_SHUI_LV->setText("");
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save_New"));
    QCOMPARE(w->windowTitle(), QStringLiteral("添加税率 - 1"));
    QCOMPARE(w->PageControl1->currentWidget()->objectName(), QStringLiteral("TabSheet_Add"));
    w->Edit_MING_CHENG->setText("印花税");
    // 0.1 is read back below as 0.1000, with four decimals.
    w->Edit_SHUI_LV->setText("0.1");
    QVERIFY(w->BitBtn_SaveClick("BitBtn_Save_New"));
    QCOMPARE(w->windowTitle(), QStringLiteral("添加税率 - 2"));
    // A new tax is active; an empty rate stays NULL.
    QCOMPARE(db->column("select MING_CHENG || ' ' || coalesce(cast(SHUI_LV as varchar(20)), 'null') || ' ' || ZHUANG_TAI "
                        "from SHUI_LV_BIAO order by ID"),
             (QStringList{"消费税 null 1", "印花税 0.1000 1"}));
}

void TestTaxes::taxSettingsStayChosen()
{
    openWindow();
    QVERIFY(w->RadioButton_Tax_mode0->isChecked());
    QVERIFY(w->RadioButton_Cal_Mode0->isChecked());
    Window_Click(w->RadioButton_Tax_Mode1);
    QCOMPARE(db->value("select SHUI_LV_LEI_XING from SHOU_YIN_TAI_SHE_ZHI_BIAO").toInt(), 1);
    // Only a second window shows that the choice came from the database and not from the button's
    // own state.
    delete w;
    w = nullptr;
    openWindow();
    QVERIFY(w->RadioButton_Tax_Mode1->isChecked());
    QVERIFY(w->RadioButton_Cal_Mode0->isChecked());
}

void TestTaxes::dialogRenameFollowsIntoItems()
{
    db->addTax("VAT", "13");
    addItemWithTaxes("I1", "vat", "", "VAT");
    TZQuery list;
    list.SetSQL("Select * from SHUI_LV_BIAO");
    list.Open();
    auto* d = new Tform_add_tax;
    d->Tax_List = &list;
    // The checked box makes the dialog change the existing tax: the last query finds one name, not
    // two.
    d->CheckBox_Edit->setChecked(true);
    d->Edit_MING_CHENG->setText("增值税");
    d->Edit_SHUI_LV->setText("13");
    QVERIFY(d->BitBtn_OKClick());
    // The dialog was given the address of list, so it is deleted while list is still in scope.
    delete form_add_tax;
    QCOMPARE(db->column("select SHUI_LV1 || '|' || SHUI_LV3 from SHANG_PIN_BIAO"), QStringList{"增值税|增值税"});
    QCOMPARE(db->column("select MING_CHENG from SHUI_LV_BIAO"), QStringList{"增值税"});
}

QTEST_MAIN(TestTaxes)
#include "test_taxes.moc"
