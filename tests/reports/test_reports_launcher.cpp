// The statistics window through the main window's openers: one window that
// changes its tab, and the records windows its rows open, each checked by a
// stand-in registered under the records window's name.
#include "shell/main_window_fixture.h"
#include "checkout/checkout_fixture.h"

#include "core/db_helpers.h"
#include "reports/unit_reports.h"
#include "shell/unit_main.h"
#include "support/scripted_dialogs.h"

#include <QTabWidget>
#include <QtTest>

namespace {

// Records what the openers hand over.
class Records_Stand_In : public TModuleForm, public End_Of_Day_Entries, public Supplier_Records_Entries,
                         public Item_Records_Entries {
public:
    explicit Records_Stand_In(const QString& name) : TModuleForm(name) {}
    void Show_Period(const QDateTime& from, const QDateTime& to) override
    {
        calls << QStringLiteral("period %1 %2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    }
    // The two Show_Records differ only in their number of arguments, so the words supplier and
    // item tell which one was called. The brackets make an empty argument visible as [].
    void Show_Records(const QString& itemText, const QString& supplier) override
    {
        calls << QStringLiteral("supplier [%1] [%2]").arg(itemText, supplier);
    }
    void Show_Records(const QString& barcode, const QString& guiGe, const QString& unit) override
    {
        calls << QStringLiteral("item [%1] [%2] [%3]").arg(barcode, guiGe, unit);
    }
    // Static because the openers create the forms themselves: all of them write to one list, which
    // keeps the order of the calls across windows.
    static QStringList calls;
};
QStringList Records_Stand_In::calls;

} // namespace

class TestReportsLauncher : public QObject {
    Q_OBJECT
private slots:
    void rowsOpenTheirRecords();
};

void TestReportsLauncher::rowsOpenTheirRecords()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    std::vector<std::shared_ptr<void>> hidden;
    // The handles returned by Hide_Form_Registration are held in hidden to the end of the test, so
    // that the recording forms answer to these names meanwhile.
    for (const char* name : {"form_end_of_day", "form_supplier_records", "form_item_records"}) {
        const QString component = QString::fromLatin1(name);
        hidden.push_back(Hide_Form_Registration(component));
        // The name is captured by value, since the factory runs long after this turn of the loop
        // has ended.
        Register_Module_Form(component, [component]() -> TModuleForm* { return new Records_Stand_In(component); });
    }
    Records_Stand_In::calls.clear();

    // X sold this month, then taken out of the catalogue.
    Connection& c = Shared_Connection();
    // The first of the month lies in the current month on whatever day the test runs.
    const QDate day(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    const int id = Add_Item(c, QStringLiteral("X"), QStringLiteral("X名"), 5);
    Sale_Table t;
    t.add({.itemId = id, .barcode = QStringLiteral("X"), .name = QStringLiteral("X名"), .quantity = 2}, QDateTime(day, QTime(9, 0)));
    Write_Settlement(c, Cash_Sale(t, M("20"), M("20"), QDateTime(day, QTime(9, 30))));
    // With the item gone there is no id to find. The supplier call below therefore reads "[ < X X名
    // >]", with nothing before the blank, and the barcode and name must come from the sale.
    Sql_Exec(c, QStringLiteral("delete from SHANG_PIN_BIAO"));

    f.main->Open_Reports_Form(0);
    Wait_For_Openings();
    QVERIFY(form_reports);
    Tform_reports* w = form_reports;
    QCOMPARE(w->PageControl1->currentWidget(), w->Tab(Tform_reports::Top_Sales).sheet);
    // The search runs off the window's thread: its rows come a moment later.
    QTRY_COMPARE(w->ZQuery_Top_Sale_Items->RecordCount(), 1);
    w->Order_Records_Click(Tform_reports::Top_Sales);
    Wait_For_Openings();
    w->Records_Click(Tform_reports::Top_Sales);
    Wait_For_Openings();

    // The same window comes forward on the profit tab.
    f.main->Open_Reports_Form(4);
    Wait_For_Openings();
    // Comparing with the pointer kept from the first opening shows that the window was reused, not
    // replaced by a new one.
    QCOMPARE(form_reports, w);
    QCOMPARE(w->PageControl1->currentWidget(), w->Tab(Tform_reports::Profits).sheet);
    QCOMPARE(w->windowTitle(), QStringLiteral("销售利润统计"));
    QTRY_COMPARE(w->ZQuery_Profits->RecordCount(), 1);
    w->Records_Click(Tform_reports::Profits);
    Wait_For_Openings();

    // A row of the profit tab stands for one day, so the period has the same midnight as start and
    // end; both %1 take this one text.
    const QString midnight = QDateTime(day, QTime(0, 0)).toString(Qt::ISODate);
    QCOMPARE(Records_Stand_In::calls,
             (QStringList{QStringLiteral("supplier [ < X X名 >] []"), QStringLiteral("item [X] [标准] [个]"),
                          QStringLiteral("period %1 %1").arg(midnight)}));
    QVERIFY(dialogs.messages().isEmpty());

    for (TModuleForm* open : Open_Module_Forms()) open->Close_Form();
    // Deferred deletes are not delivered by processEvents, so they are sent explicitly. The closed
    // forms are thus gone before hidden gives up its handles.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    hidden.clear();
}

QTEST_MAIN(TestReportsLauncher)
#include "test_reports_launcher.moc"
