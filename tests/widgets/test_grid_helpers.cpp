/*
 * Drives the form helpers through real widgets and in-memory datasets, with key presses, mouse
 * drags and scripted dialog answers in place of a user. The helpers read the program's settings
 * from one process-wide environment, so a test that depends on them installs an EnvScope before it
 * calls a helper. Layout tests share a small list window whose form and grid names decide the ini
 * file, and a fixture gives them a program folder to write it in. A typical layout test shows the
 * window, drags a column, saves, and then loads the file into a second window of the same name.
 * The other tests feed one helper at a time and compare the widget, text or dataset row it leaves
 * behind.
 */
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/sql.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/user_input.h"
#include "support/window_input.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace {

// Sets the helpers' view of the program for one test and restores it.
struct EnvScope {
    // The numbers are captured by value, so the installed functions stay valid after the
    // constructor returns. Both widths are made up, which lets a test choose whether the main
    // window counts as full width without resizing a real one.
    EnvScope(bool remembered, int mainWidth, int screenWidth)
    {
        FormHelperEnvironment e;
        e.gridLayoutRemembered = [remembered] { return remembered; };
        e.mainWindowWidth = [mainWidth] { return mainWidth; };
        e.screenWidth = [screenWidth] { return screenWidth; };
        e.moneyFormat = [] { return QStringLiteral("0.00"); };
        Set_Form_Helper_Environment(e);
    }
    // What is put back is an empty environment, not the one in force before. When two scopes
    // overlap, the later one rules, and after the first of them ends neither one's values remain.
    ~EnvScope() { Set_Form_Helper_Environment(FormHelperEnvironment()); }
};

// A list window "form_items" with one grid over five fields.
struct ListWindow {
    // Members are destroyed in reverse order: the dataset goes first, then the form, which deletes
    // the panel and the grid. The grid is therefore still alive when its dataset disappears.
    QWidget form;
    TDBGrid* grid;
    TMemDataset ds;
    ListWindow()
    {
        // The names matter: form and grid names together make the ini file's name and its section
        // names, so two windows built from this struct share one stored layout.
        form.setObjectName("form_items");
        auto* panel = new QWidget(&form);            // the grid sits on a panel
        panel->setObjectName("Panel_List");
        grid = new TDBGrid(panel);
        grid->setObjectName("DBGrid_Items");
        // The order of these definitions fixes the column numbers 0 to 4 used throughout, and the
        // field types decide alignment and default width when a layout is loaded.
        ds.FieldDefs.Add("ID", ftInteger);
        ds.FieldDefs.Add("TIAO_MA", ftString, 100);
        ds.FieldDefs.Add("JIN_E", ftCurrency);
        ds.FieldDefs.Add("SHU_LIANG", ftFloat);
        ds.FieldDefs.Add("BEI_ZHU", ftString, 255);
        ds.Open();
        ds.AppendRecord({1, "A", QVariant::fromValue(Currency::fromInt(3)), 1.0, "x"});
        grid->SetDataSet(&ds);
    }
};

// Shows a window offscreen as the active one, so that the mouse and keys reach it.
bool Show_Window(QWidget* w)
{
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    // Key presses and focus go only to an active window. The wait gives false when it times out,
    // so callers wrap it in QVERIFY and stop there, before later checks fail for a misleading
    // reason.
    return QTest::qWaitForWindowActive(w);
}

// The mask drops the vertical bits, so a field aligned right and centred vertically still compares
// equal to AlignRight.
Qt::Alignment hAlign(const TField* f) { return f->Alignment() & Qt::AlignHorizontal_Mask; }
Qt::Alignment hTitle(const TField* f) { return f->TitleAlignment() & Qt::AlignHorizontal_Mask; }

} // namespace

class TestGridHelpers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void layoutRoundTrip();
    void layoutKeepsOnlyWhatTheUserSet();
    void layoutSavedOnlyWhenAllowed_data();
    void layoutSavedOnlyWhenAllowed();
    void layoutDefaultsShareTheMainWindowWidth_data();
    void layoutDefaultsShareTheMainWindowWidth();
    void layoutNotLoadedOnNarrowWindowOrWithoutFile();
    void savingSwallowsErrors();
    void setupGridColumns();

    void numericKeyFilter_data();
    void numericKeyFilter();
    void installedKeyFilterDropsKeys();
    void amountBoxTakesWhatIsTyped();
    void editingKeysStayWithTextBoxes();
    void moveFocusOnKey();
    void colorOnEnter_data();
    void colorOnEnter();
    void clearInputsAndEnableChildren();

    void listTexts_data();
    void listTexts();
    void uniqueLinesAndComboItems();
    void sortStrings();
    void splitField_data();
    void splitField();

    void confirmDelete_data();
    void confirmDelete();
    void goNextWrapsOnSecondAsk();
    void locateByFields_data();
    void locateByFields();
    void emptyMemDataset();
    void reopenQueryKeepsRow();
    void hideTabsAndCenter();
};

void TestGridHelpers::initTestCase()
{
    // The answer is thrown away; the call is made for its side effect of creating Qt's list of
    // connections before a test opens the shared one. QtTest runs this slot once, ahead of the
    // others.
    QSqlDatabase::contains(QStringLiteral("none")); // registry before the shared connection
}

void TestGridHelpers::layoutRoundTrip()
{
    ProgramFolderFixture f(false);
    // A main window exactly as wide as the screen meets the width condition that both saving and
    // loading check.
    EnvScope env(true, 1280, 1280);
    ListWindow w;
    QCOMPARE(Grid_Owner_Name(w.grid), QString("form_items"));
    QCOMPARE(Grid_Layout_File(w.grid), f.path() + "/Privates/form_items.DBGrid_Items.ini");

    w.ds.FieldByName("TIAO_MA")->SetDisplayLabel("条码");
    w.ds.FieldByName("JIN_E")->SetDisplayLabel("金额");
    w.grid->SetColumnVisible(4, false);
    // Widths set in code do not count as the user's. Only the drags further down mark a column,
    // and that mark decides what is stored.
    w.grid->SetColumnWidth(0, 40);
    w.grid->SetColumnWidth(1, 100);
    w.grid->SetColumnWidth(2, 60);
    w.grid->SetColumnWidth(3, 70);
    w.grid->SetColumnWidth(4, 120);
    w.form.resize(800, 300);
    w.grid->resize(780, 280);
    // The drags are mouse actions on the header, so the window must be laid out and active first.
    QVERIFY(Show_Window(&w.form));
    // The user widens two columns; the others keep the widths the program gave them.
    Drag_Column_Width(w.grid, 1, 150);
    Drag_Column_Width(w.grid, 2, 90);
    QCOMPARE(w.grid->ColumnWidth(1), 150);
    QCOMPARE(w.grid->ColumnWidth(2), 90);
    QVERIFY(w.grid->Column_Width_Set_By_User(1));
    QVERIFY(!w.grid->Column_Width_Set_By_User(3));
    Save_Grid_Layout(w.grid);
    QVERIFY(QFile::exists(Grid_Layout_File(w.grid)));
    TIniFile ini(Grid_Layout_File(w.grid));
    // Each property has its own section, "form.grid.property", with the column number as key.
    // Labels and visibility are written for columns the user never dragged as well.
    QCOMPARE(ini.ReadString("form_items.DBGrid_Items.DisplayLabel", "1", ""), QString("条码"));
    QCOMPARE(ini.ReadString("form_items.DBGrid_Items.DisplayLabel", "0", ""), QString("ID"));
    QCOMPARE(ini.ReadString("form_items.DBGrid_Items.Visible", "4", ""), QString("0"));
    QCOMPARE(ini.ReadString("form_items.DBGrid_Items.Visible", "3", ""), QString("1"));
    QCOMPARE(ini.ReadInteger("form_items.DBGrid_Items.Width", "1", 0), 150);
    QCOMPARE(ini.ReadInteger("form_items.DBGrid_Items.Width", "2", 0), 90);
    for (const char* set : {"0", "3", "4"})
        QVERIFY2(!ini.ValueExists("form_items.DBGrid_Items.Width", set), set);   // the program's widths are not stored

    // A fresh window of the same name gets the layout back; a column without
    // a stored width keeps the width its window gives it.
    ListWindow again;
    // 44 and 66 differ from the 40 and 70 of the first window, so finding them again after the
    // load proves they came from this window and not from the file.
    again.grid->SetColumnWidth(0, 44);
    again.grid->SetColumnWidth(3, 66);
    Load_Grid_Layout(again.grid);
    // The new window set no captions, so both titles can only have come from the file.
    QCOMPARE(again.grid->ColumnTitle(1), QString("条码"));
    QCOMPARE(again.grid->ColumnTitle(2), QString("金额"));
    QVERIFY(!again.grid->ColumnVisible(4));
    QVERIFY(again.grid->isColumnHidden(4));
    QCOMPARE(again.grid->ColumnWidth(0), 44);
    QCOMPARE(again.grid->ColumnWidth(1), 150);
    QCOMPARE(again.grid->ColumnWidth(2), 90);
    QCOMPARE(again.grid->ColumnWidth(3), 66);
    // Alignment rules apply whether or not a width was stored.
    QCOMPARE(hAlign(again.ds.Fields(0)), Qt::AlignHCenter);
    // Loading centres the integer column and its title, aligns money and float to the right and
    // text titles to the left.
    QCOMPARE(hTitle(again.ds.Fields(0)), Qt::AlignHCenter);
    QCOMPARE(hAlign(again.ds.Fields(2)), Qt::AlignRight);
    QCOMPARE(hTitle(again.ds.Fields(3)), Qt::AlignRight);
    QCOMPARE(hTitle(again.ds.Fields(1)), Qt::AlignLeft);
}

// A grid the program lays out, shown or never shown (its columns cut to the
// share of a viewport that has no size yet), stores no width; a title that is
// only the column's name never comes back over the window's caption.
void TestGridHelpers::layoutKeepsOnlyWhatTheUserSet()
{
    ProgramFolderFixture f(false);
    EnvScope env(true, 1000, 1000);
    {
        ListWindow hidden;
        // A width such as 0.4 is a share of the grid's viewport, not pixels. This grid was never
        // shown, so its shares are taken from a meaningless size and must not reach the file.
        Setup_Grid_Columns(hidden.grid, {{"TIAO_MA", "条码", 0.4, {}, {}}, {"JIN_E", "金额", 0.3, {}, {}}}, false);
        QVERIFY(hidden.grid->ColumnWidth(2) < 60);            // a share of a viewport never laid out
        // ... but a barcode column never narrower than a 13-digit barcode.
        QVERIFY(hidden.grid->ColumnWidth(1) > hidden.grid->fontMetrics().horizontalAdvance(QStringLiteral("6901234567891")));
        Save_Grid_Layout(hidden.grid);
        // Captions were set and columns hidden, yet no file appears: without a column the user has
        // dragged, nothing is written at all.
        QVERIFY(!QFile::exists(Grid_Layout_File(hidden.grid)));
    }
    {
        // The same set-up on a visible grid gives sensible widths, but they are still the
        // program's own, so again there is no file.
        ListWindow shown;
        shown.form.resize(800, 300);
        shown.grid->resize(780, 280);
        QVERIFY(Show_Window(&shown.form));
        Setup_Grid_Columns(shown.grid, {{"TIAO_MA", "条码", 0.4, {}, {}}, {"JIN_E", "金额", 0.3, {}, {}}}, false);
        Save_Grid_Layout(shown.grid);
        QVERIFY(!QFile::exists(Grid_Layout_File(shown.grid)));
    }
    {
        // The temporary window lives until the end of this statement, long enough for the path to
        // be built from its names. The file is then written by hand.
        TIniFile ini(Grid_Layout_File(ListWindow().grid));
        // Two stored labels must not be applied: one that repeats the field name and one that is
        // empty. Either would otherwise replace the Chinese caption set before the load.
        ini.WriteString("form_items.DBGrid_Items.DisplayLabel", "1", "TIAO_MA");
        ini.WriteString("form_items.DBGrid_Items.DisplayLabel", "2", "");
    }
    ListWindow w;
    w.ds.FieldByName("TIAO_MA")->SetDisplayLabel("条码");
    w.ds.FieldByName("JIN_E")->SetDisplayLabel("金额");
    Load_Grid_Layout(w.grid);
    QCOMPARE(w.grid->ColumnTitle(1), QString("条码"));
    QCOMPARE(w.grid->ColumnTitle(2), QString("金额"));
}

void TestGridHelpers::layoutSavedOnlyWhenAllowed_data()
{
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<int>("mainWidth");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("saved");
    // Saving needs three things at once: the option on, a main window close to full width and an
    // open dataset. Each failing row breaks just one of them.
    QTest::newRow("all hold") << true << 1000 << true << true;
    QTest::newRow("option off") << false << 1000 << true << false;
    // The limit is five pixels: with a screen of 1000, a main window of 995 still saves and one of
    // 994 does not.
    QTest::newRow("main window 6 pixels narrower") << true << 994 << true << false;
    QTest::newRow("main window 5 pixels narrower") << true << 995 << true << true;
    QTest::newRow("dataset closed") << true << 1000 << false << false;
}

void TestGridHelpers::layoutSavedOnlyWhenAllowed()
{
    QFETCH(bool, remembered);
    QFETCH(int, mainWidth);
    QFETCH(bool, open);
    QFETCH(bool, saved);
    ProgramFolderFixture f(false);
    EnvScope env(remembered, mainWidth, 1000);
    ListWindow w;
    w.form.resize(600, 300);
    w.grid->resize(580, 280);
    QVERIFY(Show_Window(&w.form));
    // The drag gives each case something to store. Without it the file would be missing anyway,
    // and the rows expecting no file would prove nothing.
    Drag_Column_Width(w.grid, 1, 130);
    // Closing comes after the drag, so the column is already marked as the user's and only the
    // closed dataset can stop the save.
    if (!open) w.ds.Close();
    Save_Grid_Layout(w.grid);
    QCOMPARE(QFile::exists(Grid_Layout_File(w.grid)), saved);
}

void TestGridHelpers::layoutDefaultsShareTheMainWindowWidth_data()
{
    QTest::addColumn<int>("mainWidth");
    QTest::addColumn<QString>("visible");      // stored Visible keys 0..4, '-' = none stored
    QTest::addColumn<QList<int>>("widths");    // expected widths of columns 1 (text), 2 (money), 3 (float)
    QTest::addColumn<int>("idWidth");
    // Each visible column's share is 1000 / 3 = 333.3. Text gets the whole share, 333; money and
    // float fit the share divided by 1.1, 303; the integer fits the share divided by 1.5, 222.
    QTest::newRow("three of five visible") << 1000 << "11100" << QList<int>{333, 303, 303} << 222;
    // 1001 / 2 is 500.5 and becomes 500, not 501, so an exact half goes to the even number. The
    // other columns follow from the unrounded share: 500.5 / 1.1 = 455 and 500.5 / 1.5 = 333.7,
    // hence 334.
    QTest::newRow("half goes to the even neighbour") << 1001 << "11000" << QList<int>{500, 455, 455} << 334;
    // With nothing visible the divisor is 10, which avoids dividing by zero and gives a share of
    // 100.
    QTest::newRow("none visible counts as ten") << 1000 << "00000" << QList<int>{100, 91, 91} << 67;
}

void TestGridHelpers::layoutDefaultsShareTheMainWindowWidth()
{
    QFETCH(int, mainWidth);
    QFETCH(QString, visible);
    QFETCH(QList<int>, widths);
    QFETCH(int, idWidth);
    ProgramFolderFixture f(false);
    EnvScope env(false, mainWidth, mainWidth);  // loading does not ask for the option
    ListWindow w;
    {
        TIniFile ini(Grid_Layout_File(w.grid));
        // Only visibility is stored, and the window sets no widths either. That is when the
        // calculated share applies; in layoutRoundTrip a width given by the window won over it.
        for (int i = 0; i < 5; ++i)
            ini.WriteString("form_items.DBGrid_Items.Visible", QString::number(i), QString(visible[i]));
    }
    Load_Grid_Layout(w.grid);
    for (int i = 0; i < 5; ++i) QCOMPARE(w.grid->ColumnVisible(i), visible[i] == '1');
    QCOMPARE(w.grid->ColumnWidth(0), idWidth);
    QCOMPARE(w.grid->ColumnWidth(1), widths[0]);
    QCOMPARE(w.grid->ColumnWidth(2), widths[1]);
    QCOMPARE(w.grid->ColumnWidth(3), widths[2]);
    QCOMPARE(w.grid->ColumnTitle(1), QString("TIAO_MA"));   // no stored label: unchanged
}

void TestGridHelpers::layoutNotLoadedOnNarrowWindowOrWithoutFile()
{
    ProgramFolderFixture f(false);
    {
        EnvScope env(true, 1000, 1000);
        ListWindow w;
        w.form.resize(600, 300);
        w.grid->resize(580, 280);
        QVERIFY(Show_Window(&w.form));
        // 77 is stored by a full-width window first, so there is a real file that the narrow
        // window could have loaded.
        Drag_Column_Width(w.grid, 1, 77);
        Save_Grid_Layout(w.grid);
        QVERIFY(QFile::exists(Grid_Layout_File(w.grid)));
    }
    // 800 of 1000 pixels is far below the limit. The column must keep 55 although the file says
    // 77.
    EnvScope env(true, 800, 1000);
    ListWindow narrow;
    narrow.grid->SetColumnWidth(1, 55);
    Load_Grid_Layout(narrow.grid);
    QCOMPARE(narrow.grid->ColumnWidth(1), 55);
    QCOMPARE(hAlign(narrow.ds.Fields(0)), Qt::AlignRight);   // the integer default, untouched

    // This scope replaces the narrow one while that is still alive, so the width no longer blocks
    // loading and only the missing file is left as a reason.
    EnvScope wide(true, 1000, 1000);
    ListWindow other;
    // Another grid name means another file name, and none has been written under it.
    other.grid->setObjectName("DBGrid_Other");
    other.grid->SetColumnWidth(1, 55);
    Load_Grid_Layout(other.grid);                            // no file for this grid
    QCOMPARE(other.grid->ColumnWidth(1), 55);
}

void TestGridHelpers::savingSwallowsErrors()
{
    ProgramFolderFixture f(false);
    EnvScope env(true, 1000, 1000);
    // A plain file takes the name Privates, so the folder cannot be created and the write is bound
    // to fail.
    QFile blocker(f.path() + "/Privates");                   // a file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ListWindow w;
    w.form.resize(600, 300);
    w.grid->resize(580, 280);
    QVERIFY(Show_Window(&w.form));
    Drag_Column_Width(w.grid, 1, 130);
    // Losing a layout is minor, so the helper must return normally. An exception here would break
    // the test before its last check.
    Save_Grid_Layout(w.grid);                                // no exception
    QVERIFY(!QFile::exists(f.path() + "/Privates/form_items.DBGrid_Items.ini"));
}

void TestGridHelpers::setupGridColumns()
{
    ProgramFolderFixture f(false);
    EnvScope env(false, 1000, 1000);
    ListWindow w;
    w.grid->resize(500, 200);
    w.form.resize(600, 300);
    w.form.show();
    int resets = 0;
    // The connection is made before the set-up so that each refresh is counted. A refresh per
    // column would show up as more than one.
    connect(&w.ds, &TDataSet::viewReset, this, [&] { ++resets; });
    // Each entry gives field, caption, width, alignment and display format. 120 is taken as pixels
    // and 0.25 as a share, while NO_SUCH matches no field and must be passed over without an
    // error.
    Setup_Grid_Columns(w.grid, {{"TIAO_MA", "条码", 120, {}, {}},
                                {"JIN_E", "金额", 0.25, Qt::AlignRight, "0.00"},
                                {"NO_SUCH", "x", 10, {}, {}}});
    QCOMPARE(resets, 1);                                     // one refresh for the whole set-up
    // A field that is not listed gets hidden: columns 0, 3 and 4 here.
    QVERIFY(w.grid->isColumnHidden(0));
    QVERIFY(!w.grid->isColumnHidden(1));
    QVERIFY(!w.grid->isColumnHidden(2));
    QVERIFY(w.grid->isColumnHidden(3));
    QVERIFY(w.grid->isColumnHidden(4));
    QCOMPARE(w.grid->ColumnTitle(1), QString("条码"));
    QCOMPARE(w.grid->ColumnWidth(1), 120);
    // The share is of the viewport, which is narrower than the grid by its frame and any row
    // header, so measuring the grid itself would give another number.
    QCOMPARE(w.grid->ColumnWidth(2), qRound(0.25 * w.grid->viewport()->width()));
    // The currency value 3 is shown through the "0.00" given for this column.
    QCOMPARE(w.grid->CellText(0, 2), QString("3.00"));
    QCOMPARE(hTitle(w.ds.Fields(2)), Qt::AlignRight);
}

void TestGridHelpers::numericKeyFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("accepted");
    // The filter judges the text as it would be after the key. "12.50" already has the two
    // decimals that "0.00" allows, so a digit at the end is refused, while one before the point
    // passes.
    QTest::newRow("third decimal at the end") << "12.50" << 5 << 0 << "3" << "0.00" << false;
    QTest::newRow("digit before the point") << "12.50" << 1 << 0 << "3" << "0.00" << true;
    QTest::newRow("third decimal with a longer format") << "12.50" << 5 << 0 << "3" << "0.000" << true;
    QTest::newRow("second decimal") << "12.5" << 4 << 0 << "0" << "0.00" << true;
    // The selected last 0 is replaced, giving "12.59", so the number of decimals does not grow.
    QTest::newRow("digit over a selection") << "12.50" << 4 << 1 << "9" << "0.00" << true;
    QTest::newRow("second point") << "12.50" << 5 << 0 << "." << "0.00" << false;
    QTest::newRow("point over the old point") << "12.50" << 2 << 1 << "." << "0.00" << true;
    // A point typed into whole digits turns what follows into decimals: "56.78" has two and
    // passes, but one place earlier "5.678" would have three.
    QTest::newRow("point, two characters follow") << "5678" << 2 << 0 << "." << "0.00" << true;
    QTest::newRow("point, three characters follow") << "5678" << 1 << 0 << "." << "0.00" << false;
    // A minus is taken only at the very start and only if no other minus remains; one that is
    // selected is about to be replaced and does not count.
    QTest::newRow("minus inside") << "12.50" << 2 << 0 << "-" << "0.00" << false;
    QTest::newRow("minus at the start") << "12.50" << 0 << 0 << "-" << "0.00" << true;
    QTest::newRow("second minus") << "-12" << 0 << 0 << "-" << "0.00" << false;
    QTest::newRow("minus over the whole text") << "-12" << 0 << 3 << "-" << "0.00" << true;
    QTest::newRow("letter") << "12" << 2 << 0 << "a" << "0.00" << false;
    QTest::newRow("comma") << "12" << 2 << 0 << "," << "0.00" << false;
    // Control characters pass untouched, or Backspace and Enter would stop working in the box.
    QTest::newRow("backspace") << "12.50" << 5 << 0 << "\b" << "0.00" << true;
    QTest::newRow("enter") << "12.50" << 5 << 0 << "\r" << "0.00" << true;
}

void TestGridHelpers::numericKeyFilter()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, key);
    QFETCH(QString, format);
    QFETCH(bool, accepted);
    QLineEdit e;
    e.setText(text);
    // setSelection marks the part the key would replace; setCursorPosition only places the caret,
    // with nothing selected.
    if (selLength > 0) e.setSelection(selStart, selLength);
    else e.setCursorPosition(selStart);
    // The key is passed by reference. The filter refuses it by setting it to the null character
    // and leaves an accepted key unchanged, which the two checks below tell apart.
    QChar k = key[0];
    Numeric_Key_Filter(&e, k, format);
    QCOMPARE(!k.isNull(), accepted);
    if (accepted) QCOMPARE(k, key[0]);
}

void TestGridHelpers::installedKeyFilterDropsKeys()
{
    EnvScope env(false, 1000, 1000);
    QLineEdit e;
    Install_Numeric_Key_Filter(&e);
    e.show();
    // Key by key: "-12" goes in without the letter, ".34" follows, 5 is a third decimal, the
    // second minus is not at the start, and 6 is again a third decimal. "-12.34" remains.
    Window_Type_Into(&e, "-1a2.345-6");
    QCOMPARE(e.text(), QString("-12.34"));
    Window_Key_Into(&e, Qt::Key_Backspace);
    QCOMPARE(e.text(), QString("-12.3"));
    Window_Key_Into(&e, Qt::Key_Left);                      // keys that type nothing pass
    Window_Key_Into(&e, Qt::Key_Home);
    // Home has put the caret at the start, the one place where a minus is allowed, so this one is
    // refused only because the text has a minus already.
    Window_Type_Into(&e, "-");
    QCOMPARE(e.text(), QString("-12.3"));                   // one minus only
    e.selectAll();
    Window_Type_Into(&e, "-");
    QCOMPARE(e.text(), QString("-"));                       // replacing the whole text
}

// An amount box as the user meets it: a click or a Tab selects its whole
// text, so "1.80" typed over "0.00" gives 1.80; Ctrl+A, the arrows, Delete
// and the keypad's point edit as everywhere; a zero the program put there
// gives way wherever the caret stands; a paste takes a number only.
void TestGridHelpers::amountBoxTakesWhatIsTyped()
{
    EnvScope env(false, 1000, 1000);
    QWidget form;
    auto* lay = new QVBoxLayout(&form);
    auto* other = new QLineEdit(&form);
    auto* price = new QLineEdit(&form);
    lay->addWidget(other);
    lay->addWidget(price);
    Install_Numeric_Key_Filter(price);
    price->setText("0.00");
    QVERIFY(Show_Window(&form));

    // A click at the very start of the text.
    other->setFocus();
    // Focus was on the other box, so this click is what enters the field. It lands near the left
    // edge, where an ordinary click would leave just a caret before the first digit.
    Window_Mouse_Click(price, Qt::LeftButton, Qt::NoModifier, QPoint(3, price->height() / 2));
    // The check is repeated for a while because the selection need not be in place the moment the
    // click returns.
    QTRY_COMPARE(price->selectedText(), QString("0.00"));
    Window_Type_Into(price, "1.80");
    QCOMPARE(price->text(), QString("1.80"));

    // Tab into it: the whole value again.
    other->setFocus();
    Window_Key_Into(other, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), price);
    QCOMPARE(price->selectedText(), QString("1.80"));
    Window_Type_Into(price, "2");
    QCOMPARE(price->text(), QString("2"));

    // Ctrl+A, the arrows, Backspace and Delete edit the text.
    Window_Key_Into(price, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(price->selectedText(), QString("2"));
    // "2" is selected and gives way to "12.5". Left then puts the caret between the point and the
    // 5, so Backspace removes the point and leaves "125".
    Window_Type_Into(price, "12.5");
    Window_Key_Into(price, Qt::Key_Left);
    Window_Key_Into(price, Qt::Key_Backspace);                  // the point
    QCOMPARE(price->text(), QString("125"));
    Window_Key_Into(price, Qt::Key_Home);
    Window_Key_Into(price, Qt::Key_Delete);
    QCOMPARE(price->text(), QString("25"));
    Window_Key_Into(price, Qt::Key_End);
    // The keypad's separator is taken as a decimal point. The keypad comma further down is taken
    // the same way, and is refused because "25.5" already has one.
    Window_Key_Into(price, Qt::Key_Period, Qt::KeypadModifier);   // the keypad's separator
    Window_Key_Into(price, Qt::Key_5, Qt::KeypadModifier);
    QCOMPARE(price->text(), QString("25.5"));
    Window_Key_Into(price, Qt::Key_Comma, Qt::KeypadModifier);    // a second point: nothing
    QCOMPARE(price->text(), QString("25.5"));

    // A zero the program shows gives way, caret after it or before it.
    price->setText("0.00");
    // By the plain rules a digit after "0.00" would be a third decimal and be dropped. The whole
    // zero has to yield for the first key to be taken.
    price->setCursorPosition(4);
    Window_Type_Into(price, "200");
    QCOMPARE(price->text(), QString("200"));
    price->setText("0.00");
    // From the front, plain insertion would turn "0.00" into "10.00" with the first key.
    price->setCursorPosition(0);
    Window_Type_Into(price, "1.80");
    QCOMPARE(price->text(), QString("1.80"));
    // A zero the user typed stays: 0.05 is 0.05.
    price->clear();
    // The box was cleared first, so this zero comes from the keyboard. Had it given way like the
    // program's zero, typing the rest would lose it.
    Window_Type_Into(price, "0.05");
    QCOMPARE(price->text(), QString("0.05"));

    // A paste takes a plain number only.
    QApplication::clipboard()->setText(" 3.25 ");
    Window_Key_Into(price, Qt::Key_A, Qt::ControlModifier);
    Window_Key_Into(price, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(price->text(), QString("3.25"));
    // A comma and a currency sign make the clipboard text no plain number, so the paste is refused
    // as a whole: the selected "3.25" stays and no digits are picked out.
    QApplication::clipboard()->setText("3,25元");
    Window_Key_Into(price, Qt::Key_A, Qt::ControlModifier);
    Window_Key_Into(price, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(price->text(), QString("3.25"));
}

// Home (and End with Shift or Ctrl) keep their editing meaning in a text box
// that holds text, whatever a window binds to them; End alone is the save key
// everywhere, but in a search box whose End is no save; elsewhere the window's
// command runs.
void TestGridHelpers::editingKeysStayWithTextBoxes()
{
    QWidget form;
    auto* lay = new QVBoxLayout(&form);
    auto* filled = new QLineEdit("12.50", &form);
    auto* empty = new QLineEdit(&form);
    auto* shown = new QLineEdit("x", &form);
    shown->setReadOnly(true);
    auto* combo = new QComboBox(&form);
    combo->setEditable(true);
    combo->setEditText("abc");
    auto* button = new QPushButton("OK", &form);
    for (QWidget* w : {static_cast<QWidget*>(filled), static_cast<QWidget*>(empty), static_cast<QWidget*>(shown),
                       static_cast<QWidget*>(combo), static_cast<QWidget*>(button)})
        lay->addWidget(w);
    QVERIFY(Show_Window(&form));
    // The helper looks at the widget that has focus, so focus is set first. The event is only
    // asked about and never sent, so the boxes keep their text from one question to the next.
    auto keeps = [](QWidget* focus, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        focus->setFocus();
        QKeyEvent e(QEvent::KeyPress, key, mods);
        return Text_Box_Keeps_Key(&e);
    };
    QVERIFY(!keeps(filled, Qt::Key_End));
    QVERIFY(keeps(filled, Qt::Key_Home));
    QVERIFY(keeps(filled, Qt::Key_End, Qt::ShiftModifier));
    QVERIFY(keeps(filled, Qt::Key_End, Qt::ControlModifier));
    filled->setFocus();
    QKeyEvent searchEnd(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    // The second argument says that End is not the save key here, as in a search box, so the box
    // keeps End even without a modifier.
    QVERIFY(Text_Box_Keeps_Key(&searchEnd, true));
    QVERIFY(keeps(filled, Qt::Key_Home, Qt::ShiftModifier));
    QVERIFY(keeps(filled, Qt::Key_Delete));
    // Shift+Insert is a paste and belongs to the box; Insert alone is free for the window's
    // commands.
    QVERIFY(keeps(filled, Qt::Key_Insert, Qt::ShiftModifier));
    QVERIFY(!keeps(filled, Qt::Key_Insert));
    QVERIFY(!keeps(filled, Qt::Key_Escape));
    QVERIFY(!keeps(filled, Qt::Key_F1));
    // An editable combo holding text behaves like a line edit: plain End is given up, Home is
    // kept.
    QVERIFY(!keeps(combo, Qt::Key_End));
    QVERIFY(keeps(combo, Qt::Key_Home));
    QVERIFY(!keeps(empty, Qt::Key_End));
    QVERIFY(!keeps(shown, Qt::Key_End));
    QVERIFY(!keeps(button, Qt::Key_End));
}

void TestGridHelpers::moveFocusOnKey()
{
    QWidget form;
    auto* lay = new QVBoxLayout(&form);
    // The boxes are created in the same order as they are laid out, and Qt's focus chain follows
    // creation, so the chain from e1 to e3 matches what is seen on screen.
    auto* e1 = new QLineEdit(&form);
    auto* e2 = new QLineEdit(&form);
    auto* hidden = new QLineEdit(&form);
    auto* disabled = new QLineEdit(&form);
    auto* combo = new QComboBox(&form);
    auto* button = new QPushButton("OK", &form);
    auto* e3 = new QLineEdit(&form);
    for (QWidget* w : {static_cast<QWidget*>(e1), static_cast<QWidget*>(e2), static_cast<QWidget*>(hidden),
                       static_cast<QWidget*>(disabled), static_cast<QWidget*>(combo), static_cast<QWidget*>(button),
                       static_cast<QWidget*>(e3)})
        lay->addWidget(w);
    hidden->hide();
    disabled->setEnabled(false);
    combo->addItems({"a", "b"});
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    e1->setFocus();
    Move_Focus_On_Key(&form, Qt::Key_Return, true);
    QCOMPARE(QApplication::focusWidget(), e2);
    Move_Focus_On_Key(&form, Qt::Key_Down, true);            // skips hidden and disabled boxes
    QCOMPARE(QApplication::focusWidget(), combo);
    Move_Focus_On_Key(&form, Qt::Key_Down, true);            // a combo keeps its arrow keys
    QCOMPARE(QApplication::focusWidget(), combo);
    // Enter passes over buttons, so the step from the combo ends at e3. The arrow keys do stop on
    // a button, as the Up step further down shows.
    Move_Focus_On_Key(&form, Qt::Key_Return, true);          // but Enter moves on, past the button
    QCOMPARE(QApplication::focusWidget(), e3);
    Move_Focus_On_Key(&form, Qt::Key_Return, true);          // from the last box to the first
    QCOMPARE(QApplication::focusWidget(), e1);
    button->setFocus();
    Move_Focus_On_Key(&form, Qt::Key_Return, true);          // Enter stays on a button
    QCOMPARE(QApplication::focusWidget(), button);
    Move_Focus_On_Key(&form, Qt::Key_Down, true);
    QCOMPARE(QApplication::focusWidget(), e3);
    // The last argument governs Enter alone: with false, Enter leaves the focus where it is, while
    // Up still moves it.
    Move_Focus_On_Key(&form, Qt::Key_Return, false);         // Enter not moving
    QCOMPARE(QApplication::focusWidget(), e3);
    Move_Focus_On_Key(&form, Qt::Key_Up, false);
    QCOMPARE(QApplication::focusWidget(), button);
    e2->setFocus();
    Move_Focus_On_Key(&form, Qt::Key_Up, false);
    QCOMPARE(QApplication::focusWidget(), e1);
    Move_Focus_On_Key(&form, Qt::Key_A, true);               // other keys do nothing
    QCOMPARE(QApplication::focusWidget(), e1);
}

void TestGridHelpers::colorOnEnter_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("coloured");
    QTest::newRow("edit") << "edit" << true;
    QTest::newRow("read-only edit") << "readonly edit" << false;
    QTest::newRow("memo") << "memo" << true;
    QTest::newRow("read-only memo") << "readonly memo" << false;
    QTest::newRow("combo") << "combo" << true;
    QTest::newRow("read-only combo") << "readonly combo" << false;
    QTest::newRow("check box") << "check" << true;
}

void TestGridHelpers::colorOnEnter()
{
    QFETCH(QString, kind);
    QFETCH(bool, coloured);
    std::unique_ptr<QWidget> w;
    // Both "edit" and "readonly edit" end with the kind and only the second starts with
    // "readonly", so the two string tests are enough to build each widget.
    if (kind.endsWith("edit")) {
        auto* e = new QLineEdit;
        e->setReadOnly(kind.startsWith("readonly"));
        w.reset(e);
    } else if (kind.endsWith("memo")) {
        auto* m = new QPlainTextEdit;
        m->setReadOnly(kind.startsWith("readonly"));
        w.reset(m);
    } else if (kind.endsWith("combo")) {
        auto* c = new QComboBox;
        // QComboBox has no read-only state of its own, so it is carried as a dynamic property
        // named readOnly, which the colour helpers must look up.
        c->setProperty("readOnly", kind.startsWith("readonly"));
        w.reset(c);
    } else {
        w.reset(new QCheckBox);
    }
    // The original colour is read before entering, because a read-only widget has to show the same
    // one after both calls.
    const QColor before = w->palette().color(QPalette::Base);
    const QColor focus(255, 255, 200);
    Color_On_Enter(w.get(), focus);
    QCOMPARE(w->palette().color(QPalette::Base), coloured ? focus : before);
    // Leaving paints the colour that is passed in, not the one remembered from before entry, so
    // callers have to supply the normal background.
    Color_On_Exit(w.get(), Qt::white);
    QCOMPARE(w->palette().color(QPalette::Base), coloured ? QColor(Qt::white) : before);
}

void TestGridHelpers::clearInputsAndEnableChildren()
{
    QWidget panel;
    auto* e = new QLineEdit("x", &panel);
    auto* c = new QComboBox(&panel);
    c->setEditable(true);
    c->addItems({"a", "b"});
    c->setEditText("typed");
    auto* fixedCombo = new QComboBox(&panel);
    fixedCombo->addItems({"a", "b"});
    auto* m = new QPlainTextEdit("memo", &panel);
    auto* box = new QGroupBox(&panel);
    auto* nested = new QLineEdit("inner", box);
    // Line edits, memos and editable combos lose their text, while a combo without an edit field
    // is set to no selection, since its entries must survive.
    Clear_Inputs(&panel);
    QCOMPARE(e->text(), QString());
    QCOMPARE(c->currentText(), QString());
    QCOMPARE(c->count(), 2);                                  // items stay
    QCOMPARE(fixedCombo->currentIndex(), -1);
    QCOMPARE(m->toPlainText(), QString());
    QCOMPARE(nested->text(), QString("inner"));              // only direct children

    Enable_Children(&panel, false);
    QVERIFY(!e->isEnabled());
    QVERIFY(!box->isEnabled());
    // Qt sets this flag on a widget disabled by its own call, not on one disabled through its
    // parent. It shows that the helper touched the edit but not the box nested in the group.
    QVERIFY(e->testAttribute(Qt::WA_ForceDisabled));
    QVERIFY(!nested->testAttribute(Qt::WA_ForceDisabled));    // its own flag untouched
    QVERIFY(panel.isEnabled());
    Enable_Children(&panel, true);
    QVERIFY(e->isEnabled());
    // The nested edit comes back with its group because it was never disabled itself.
    QVERIFY(nested->isEnabled());
}

void TestGridHelpers::listTexts_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("inList");
    // Both sides are trimmed and compared without regard to case, but the whole line must match;
    // the last row shows that a part is not enough.
    QTest::newRow("same letters, other case and blanks") << " Apple " << "pear\r\n  APPLE\r\nfig" << true;
    QTest::newRow("absent") << "plum" << "pear\r\napple" << false;
    // A list of nothing but blanks counts as having no lines, so even a blank item is not in it.
    // The next row has real lines around an empty one, and there the blank item is found.
    QTest::newRow("blank list") << "" << "  \r\n " << false;
    QTest::newRow("blank item in a list with a blank line") << "" << "pear\r\n\r\napple" << true;
    QTest::newRow("line feeds only") << "fig" << "pear\nfig" << true;
    QTest::newRow("part of a line") << "app" << "apple" << false;
}

void TestGridHelpers::listTexts()
{
    QFETCH(QString, item);
    QFETCH(QString, list);
    QFETCH(bool, inList);
    QCOMPARE(Text_In_List(item, list), inList);
    // The same list, already split into lines, must give the same answer, including for a list
    // made up of blanks.
    QCOMPARE(Line_In_Strings(item, list.split(QRegularExpression("\r\n|\n"))), inList);
}

void TestGridHelpers::uniqueLinesAndComboItems()
{
    // Lines are compared trimmed and without case, the first spelling wins and blank ones are
    // dropped: " A " repeats "a" and "B" repeats "b", so three lines remain.
    QCOMPARE(Unique_Lines({"a", " A ", "", "b", "  ", "B", "c"}), QString("a\r\nb\r\nc"));
    QCOMPARE(Unique_Lines({" x", "y "}), QString("x\r\ny"));  // the joined text is trimmed
    QCOMPARE(Unique_Lines({"", "  "}), QString());
    QComboBox combo;
    combo.setEditable(true);
    // The entry in angle brackets is a command, not a value, and must stay out of the text. What
    // is typed in the edit field is added after the items.
    combo.addItems({"a", "A", "b", "<添加...>"});
    combo.setEditText("c");
    QCOMPARE(Combo_Items_Text(&combo), QString("a\r\nb\r\nc"));
    // The typed "B" already exists as "b", so it adds nothing; nor does the blank text below.
    combo.setEditText("B");
    QCOMPARE(Combo_Items_Text(&combo), QString("a\r\nb"));
    combo.setEditText(" ");
    QCOMPARE(Combo_Items_Text(&combo), QString("a\r\nb"));
}

void TestGridHelpers::sortStrings()
{
    QListWidget list;
    list.addItems({"b", "B", "a10", "a2", "中", "z"});
    Sort_Strings(&list);
    QStringList got;
    for (int i = 0; i < list.count(); ++i) got << list.item(i)->text();
    // The order is descending by character code: the Chinese character first, small letters before
    // the capital. Digits are compared one by one, so "a2" comes ahead of "a10".
    QCOMPARE(got, QStringList({"中", "z", "b", "a2", "a10", "B"}));
    QListWidget one;
    one.addItem("x");
    Sort_Strings(&one);
    QCOMPARE(one.count(), 1);
}

void TestGridHelpers::splitField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("count");
    // Pieces are counted from 1, and an empty separator stands for a comma.
    QTest::newRow("comma by default") << "x,y" << "" << 2 << "y" << 2;
    QTest::newRow("beyond the last") << "x,y" << "" << 3 << "" << 2;
    QTest::newRow("below one") << "x,y" << "," << 0 << "" << 2;
    QTest::newRow("empty pieces count") << "a;;b" << ";" << 3 << "b" << 3;
    QTest::newRow("empty piece") << "a;;b" << ";" << 2 << "" << 3;
    // An empty text has no pieces at all, whereas an empty stretch between two separators counts
    // as one.
    QTest::newRow("empty text") << "" << ";" << 1 << "" << 0;
    QTest::newRow("longer separator") << "a||b" << "||" << 2 << "b" << 2;
}

void TestGridHelpers::splitField()
{
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(int, index);
    QFETCH(QString, piece);
    QFETCH(int, count);
    QCOMPARE(Split_Field(text, sep, index), piece);
    QCOMPARE(Field_Count(text, sep), count);
}

void TestGridHelpers::confirmDelete_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("open");
    QTest::newRow("OK deletes") << true << true;
    QTest::newRow("Cancel keeps") << false << true;
    QTest::newRow("closed dataset is opened first") << true << false;
}

void TestGridHelpers::confirmDelete()
{
    QFETCH(bool, ok);
    QFETCH(bool, open);
    ScriptedDialogs dialogs;
    ListWindow w;
    w.ds.AppendRecord({2, "B"});
    // The cursor is put on ID 1, so the row that goes, or stays, is known.
    w.ds.First();
    if (!open) w.ds.Close();
    // The answer is lined up before the call, since the helper puts its question and waits for the
    // reply within it.
    dialogs.answer(ok ? DialogAnswer::Ok : DialogAnswer::Cancel);
    Confirm_Delete(&w.ds);
    QVERIFY(w.ds.Active());
    QCOMPARE(dialogs.questions(), QStringList({"删除记录 ？"}));
    QCOMPARE(dialogs.entries().first().caption, QString("确认"));
    QCOMPARE(w.ds.RecordCount(), ok ? 1 : 2);
    // After a deletion the cursor stands on the following row, ID 2; after Cancel it has not
    // moved.
    QCOMPARE(w.ds.FieldByName("ID")->AsInteger(), ok ? 2 : 1);

    // The first question is forgotten so that an empty list below speaks only for the dataset
    // without rows.
    dialogs.clear();
    TMemDataset empty;
    empty.FieldDefs.Add("X", ftString, 5);
    empty.Open();
    Confirm_Delete(&empty);
    QVERIFY(dialogs.entries().isEmpty());                     // nothing to ask about
    // Deletes the current row directly: one row left falls to none, and after a Cancel two fall to
    // one.
    Delete_Record(&w.ds);
    QCOMPARE(w.ds.RecordCount(), ok ? 0 : 1);
}

void TestGridHelpers::goNextWrapsOnSecondAsk()
{
    ListWindow w;
    w.ds.AppendRecord({2, "B"});
    w.ds.AppendRecord({3, "C"});
    Go_First(&w.ds);
    Go_Next(&w.ds);
    Go_Next(&w.ds);
    QCOMPARE(w.ds.RecNo(), 3);
    Go_Next(&w.ds);                                           // stays on the last row
    QCOMPARE(w.ds.RecNo(), 3);
    Go_Next(&w.ds);                                           // then wraps
    QCOMPARE(w.ds.RecNo(), 1);
    // Moving back does not wrap: on the first row it stays there, unlike Go_Next at the other end.
    Go_Prior(&w.ds);
    QCOMPARE(w.ds.RecNo(), 1);
    Go_Last(&w.ds);
    QCOMPARE(w.ds.RecNo(), 3);
    w.ds.Close();
    Go_Next(&w.ds);                                           // closed: nothing
    QVERIFY(!w.ds.Active());
}

void TestGridHelpers::locateByFields_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("values");
    QTest::addColumn<int>("found");     // ID, 0 = none
    // Names and values are paired by position between semicolons. ID 2 also has "B" but a
    // different second value, so the search must go on to ID 3.
    QTest::newRow("two fields") << "TIAO_MA;CANG_KU" << "B;Main" << 3;
    // The comparison respects letter case, so "main" does not find "Main".
    QTest::newRow("warehouse differs in letter case") << "TIAO_MA;CANG_KU" << "B;main" << 0;
    QTest::newRow("one field") << "TIAO_MA" << "B" << 2;
    // Without names there is no condition to fail, so the first row matches.
    QTest::newRow("no names: the first row") << "" << "" << 1;
    QTest::newRow("number as text") << "JIN_E" << "2.5" << 2;
}

void TestGridHelpers::locateByFields()
{
    QFETCH(QString, names);
    QFETCH(QString, values);
    QFETCH(int, found);
    TMemDataset ds;
    ds.FieldDefs.Add("ID", ftInteger);
    ds.FieldDefs.Add("TIAO_MA", ftString, 20);
    ds.FieldDefs.Add("CANG_KU", ftString, 20);
    ds.FieldDefs.Add("JIN_E", ftCurrency);
    ds.Open();
    ds.AppendRecord({1, "A", "Main", QVariant::fromValue(Currency::fromInt(1))});
    ds.AppendRecord({2, "B", "Side", QVariant::fromValue(Currency::fromString("2.5"))});
    ds.AppendRecord({3, "B", "Main", QVariant::fromValue(Currency::fromInt(3))});
    // A failed search leaves the dataset at its end and not on the row it came from, as the last
    // check expects.
    QCOMPARE(Locate_By_Fields(&ds, names, values), found != 0);
    if (found) QCOMPARE(ds.FieldByName("ID")->AsInteger(), found);
    else QVERIFY(ds.Eof());
}

void TestGridHelpers::emptyMemDataset()
{
    ListWindow w;
    w.ds.FieldByName("JIN_E")->SetDisplayLabel("金额");
    // The field object is remembered to prove that emptying removes rows only. If the fields were
    // rebuilt, this pointer would no longer be the dataset's field and the caption would be lost.
    TField* kept = w.ds.FieldByName("JIN_E");
    Empty_Mem_Dataset(&w.ds);
    QVERIFY(w.ds.Active());
    QVERIFY(w.ds.IsEmpty());
    QCOMPARE(w.ds.FieldNames(), QStringList({"ID", "TIAO_MA", "JIN_E", "SHU_LIANG", "BEI_ZHU"}));
    QCOMPARE(w.ds.FieldByName("JIN_E"), kept);
    QCOMPARE(kept->DataType(), ftCurrency);
    QCOMPARE(w.grid->model()->rowCount(), 0);
    QCOMPARE(w.grid->ColumnTitle(2), QString("金额"));
    w.ds.AppendRecord({7});
    // The grid must still be attached after the emptying, so a row added now has to appear in it.
    QCOMPARE(w.grid->model()->rowCount(), 1);
}

void TestGridHelpers::reopenQueryKeepsRow()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    QVERIFY(f.openShared());
    Connection& c = Shared_Connection();
    // Odd numbers get 金卡 and even ones 银卡, so the filter below leaves IDs 1, 3 and 5.
    for (int i = 1; i <= 5; ++i)
        Sql_Exec(c, "insert into HUI_YUAN_BIAO (ID, KA_HAO, LEI_XING) values (?, ?, ?)",
                 {i, QString("K%1").arg(i), i % 2 ? "金卡" : "银卡"});
    TZQuery q;
    q.SetSQL("select * from HUI_YUAN_BIAO order by ID");
    Reopen_Query(&q);                                          // a closed query is opened
    QVERIFY(q.Active());
    q.SetFilter("LEI_XING ='金卡'");
    q.SetFiltered(true);
    QVERIFY(q.Locate("KA_HAO", "K3"));
    // Both statements go past the open query, which cannot show them until it is read again.
    Sql_Exec(c, "update HUI_YUAN_BIAO set XING_MING = 'new' where ID = 3");
    Sql_Exec(c, "delete from HUI_YUAN_BIAO where ID = 1");
    // The row is found again by its data and not by its position: with ID 1 deleted, ID 3 has
    // moved from third to second place. Four rows are counted because the filter is gone.
    Reopen_Query(&q);
    QVERIFY(!q.Filtered());                                    // the filter goes off
    QCOMPARE(q.RecordCount(), 4);
    QCOMPARE(q.FieldByName("ID")->AsInteger(), 3);
    QCOMPARE(q.FieldByName("XING_MING")->AsString(), QString("new"));
    Sql_Exec(c, "delete from HUI_YUAN_BIAO where ID = 3");
    Reopen_Query(&q);                                          // the row is gone: first row
    QCOMPARE(q.RecNo(), 1);
    QCOMPARE(q.FieldByName("ID")->AsInteger(), 2);

    TZQuery notSelect;
    notSelect.SetSQL("delete from HUI_YUAN_BIAO");
    Reopen_Query(&notSelect);
    QVERIFY(!notSelect.Active());
    // IDs 2, 4 and 5 are still there, which proves that the delete statement was turned away and
    // not run.
    QCOMPARE(Sql_Value(c, "select count(*) from HUI_YUAN_BIAO").toInt(), 3);
}

void TestGridHelpers::hideTabsAndCenter()
{
    QTabWidget pages;
    pages.addTab(new QWidget, "列表");
    pages.addTab(new QWidget, "编辑");
    // The pages are shown first, because the tab bar of a window not yet shown would be invisible
    // in any case.
    pages.show();
    Hide_All_Tabs(&pages);
    QVERIFY(!pages.tabBar()->isVisible());
    pages.setCurrentIndex(1);
    QCOMPARE(pages.currentIndex(), 1);

    QWidget parent;
    parent.resize(400, 300);
    auto* panel = new QWidget(&parent);
    panel->resize(101, 50);
    Center_In_Parent(panel);
    // (400 - 101) / 2 is 149.5 and is cut to 149; (300 - 50) / 2 is 125.
    QCOMPARE(panel->pos(), QPoint(149, 125));
    panel->resize(500, 320);
    Center_In_Parent(panel);
    // A panel larger than its parent would get (-50, -10). Both coordinates stop at 0, so its top
    // left corner stays in view.
    QCOMPARE(panel->pos(), QPoint(0, 0));
}

QTEST_MAIN(TestGridHelpers)
#include "test_grid_helpers.moc"
