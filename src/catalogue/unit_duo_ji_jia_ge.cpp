/*
 * Keeps the tier list in step with the barcode box and adds or deletes tiers of
 * DUO_JI_JIA_GE_BIAO. The barcode box drives the window: a change relists the tiers, and leaving
 * the box looks up the item's name. An item arrives through Set_Item or from the item picker,
 * which reaches the window through a target registered at program start. Button1Click looks the
 * item up again by barcode, has the input checked, writes one row and relists. Reads and writes go
 * through waiting helpers, so work that depends on their rows is passed along as a callback.
 */
#include "catalogue/unit_duo_ji_jia_ge.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"

#include "catalogue/catalogue_links.h"
#include "catalogue/item_rules.h"

#include "window_base/module_form.h"

#include "core/user_texts.h"
#include "core/lookup_sql.h"
#include "core/db_helpers.h"
#include "widgets/dbgrid.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "widgets/lookups.h"
#include "core/session.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "widgets/database_wait.h"
#include "core/document.h"
#include "widgets/widget_factory.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

TForm_DUO_JI_JIA_GE* form_duo_ji_jia_ge = nullptr;

CORVANE_DIALOG_WINDOW(TForm_DUO_JI_JIA_GE, form_duo_ji_jia_ge, Multi_Price_Entries)

namespace {
// The constant exists for its side effect: its initialiser registers the picker's target before
// any window is created. The lambda therefore looks at the global pointer when it is called, not
// when it is registered, and answers true when no window exists.
const bool tiersTarget = [] {
    Register_Picked_Items_Target(QStringLiteral("form_duo_ji_jia_ge"), [](const QList<Picked_Item_Row>& rows) {
        return form_duo_ji_jia_ge ? form_duo_ji_jia_ge->Take_Picked_Items(rows) : true;
    });
    return true;
}();

// Auto-default is switched off so that Enter in one of the edit boxes, which a barcode scanner may
// send too, does not press a button of the dialog.
QPushButton* tierButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = Make<QPushButton>(parent, name, caption);
    b->setAutoDefault(false);
    return b;
}
} // namespace

TForm_DUO_JI_JIA_GE::TForm_DUO_JI_JIA_GE(QWidget* parent) : TDialogForm(QStringLiteral("Form_DUO_JI_JIA_GE"), parent)
{
    setWindowTitle(QStringLiteral("多级价格"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    form_duo_ji_jia_ge = this;
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    root->addLayout(grid);
    Edit_ID = Make<QLineEdit>(this, "Edit_ID", Value_Kind::Code);
    // The id can be set by code only. The other methods take a filled id box as the sign that an
    // item was chosen.
    Edit_ID->setReadOnly(true);
    Edit_TIAO_MA = Make<QLineEdit>(this, "Edit_TIAO_MA", Value_Kind::Code);
    Edit_PIN_MING = Make<QLineEdit>(this, "Edit_PIN_MING", Value_Kind::Text);
    Edit_SHU_LIANG = Make<QLineEdit>(this, "Edit_SHU_LIANG", Value_Kind::Quantity);
    Edit_JIA_GE = Make<QLineEdit>(this, "Edit_JIA_GE", Value_Kind::Price);
    Set_Box_Refusal_Name(Edit_JIA_GE, QStringLiteral("售价"));
    Install_Numeric_Key_Filter(Edit_SHU_LIANG);
    Install_Numeric_Key_Filter(Edit_JIA_GE);
    Label_CANG_KU = Make<QLabel>(this, "Label_CANG_KU", QStringLiteral("仓库(&W)："));
    ComboBox_CANG_KU = Make<QComboBox>(this, "ComboBox_CANG_KU");
    Label_CANG_KU->setBuddy(ComboBox_CANG_KU);
    // The order of this list is the row order in the grid. The warehouse row takes the index after
    // the last entry (5), and the picker button sits in row 1 beside the barcode box, so a new
    // entry placed above the barcode needs that button's row changed too.
    const QList<QPair<QString, QWidget*>> rows = {
        {QStringLiteral("商品编号："), Edit_ID},       {QStringLiteral("商品条码:"), Edit_TIAO_MA},
        {QStringLiteral("商品品名："), Edit_PIN_MING}, {QStringLiteral("数量>=时："), Edit_SHU_LIANG},
        {QStringLiteral("售价："), Edit_JIA_GE},
    };
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows[i].first, this), i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    grid->addWidget(Label_CANG_KU, int(rows.size()), 0);
    grid->addWidget(ComboBox_CANG_KU, int(rows.size()), 1);
    Button3 = tierButton(this, "Button3", QStringLiteral("选择商品"));
    grid->addWidget(Button3, 1, 2);
    auto* buttons = new QHBoxLayout;
    Button1 = tierButton(this, "Button1", QStringLiteral("添加"));
    Button_Delete = tierButton(this, "Button_Delete", QStringLiteral("删除选择"));
    Button_Close = tierButton(this, "Button_Close", QStringLiteral("关闭(Esc)"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button_Delete);
    buttons->addStretch();
    buttons->addWidget(Button_Close);
    root->addLayout(buttons);
    ZQuery_DUO_JI_JIA_GE = Make<TZQuery>(this, "ZQuery_DUO_JI_JIA_GE");
    Datasource_DUO_JI_JIA_GE = Make<TDataSource>(this, "Datasource_DUO_JI_JIA_GE");
    Datasource_DUO_JI_JIA_GE->SetDataSet(ZQuery_DUO_JI_JIA_GE);
    DBGrid_Duo_Ji_Jia_Ge = Make<TDBGrid>(this, "DBGrid_Duo_Ji_Jia_Ge");
    DBGrid_Duo_Ji_Jia_Ge->SetDataSource(Datasource_DUO_JI_JIA_GE);
    DBGrid_Duo_Ji_Jia_Ge->SetRowSelect(true);
    root->addWidget(DBGrid_Duo_Ji_Jia_Ge, 1);
    auto* note1 = Make<QLabel>(this, "Label6", QStringLiteral("说明：必须在系统设置---收银台设置中，设置同一商品累积数量，多级价格才能生效。"));
    auto* note2 = Make<QLabel>(this, "Label7", QStringLiteral("当选择价格类型为会员价或批发价最低时，以当前最低的会员价和批发价为主。"));
    root->addWidget(note1);
    root->addWidget(note2);
    resize(640, 480);

    // The columns are set up after each open, because listTiers closes the query and replaces its
    // SQL every time.
    ZQuery_DUO_JI_JIA_GE->AfterOpen = [this](TDataSet&) { setupGrid(); };
    connect(Edit_TIAO_MA, &QLineEdit::textChanged, this, [this] { Edit_TIAO_MAChange(); });
    // The name can be typed only while no item is chosen. Filling or clearing the id box by code
    // switches this as well, so no other method has to set the read-only state.
    connect(Edit_ID, &QLineEdit::textChanged, this, [this] { Edit_PIN_MING->setReadOnly(!Edit_ID->text().trimmed().isEmpty()); });
    Edit_TIAO_MA->installEventFilter(this);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    Keep_Button(Button1, [this] { Button1Click(); });
    connect(Button_Delete, &QPushButton::clicked, this, [this] { Button_DeleteClick(); });
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
    zeroBoxes();
}

TForm_DUO_JI_JIA_GE::~TForm_DUO_JI_JIA_GE()
{
    // The query is a child object and is destroyed by the QObject base, after this class's own
    // part is gone. Its hook captures this and is removed first so that it cannot call into a
    // half-destroyed window.
    ZQuery_DUO_JI_JIA_GE->AfterOpen = nullptr;
    if (form_duo_ji_jia_ge == this) form_duo_ji_jia_ge = nullptr;
}

// Resets quantity and price only; the item boxes are left alone, which Button1Click relies on
// after a save.
void TForm_DUO_JI_JIA_GE::zeroBoxes()
{
    Edit_SHU_LIANG->setText(Format_Money(Currency()));
    Edit_JIA_GE->setText(Format_Money(Currency()));
}

void TForm_DUO_JI_JIA_GE::Set_Item(const QString& itemIdText, const QString& barcode)
{
    // Setting the barcode fires Edit_TIAO_MAChange. Before the window has been shown, that handler
    // does not query, and the first listing is left to FormShow.
    Edit_ID->setText(itemIdText);
    Edit_TIAO_MA->setText(barcode);
}

void TForm_DUO_JI_JIA_GE::FormShow()
{
    // The label follows the warehouse box once the box has been dealt with. isHidden() reports
    // whether the box itself was hidden; isVisible() would also be false while the window around
    // it is not on screen yet.
    Warehouse_Combo_Later(this, ComboBox_CANG_KU, false, [this] { Label_CANG_KU->setVisible(!ComboBox_CANG_KU->isHidden()); });
    Read_And_Fill(this, {}, [this] { listTiers(); });
}

void TForm_DUO_JI_JIA_GE::listTiers(std::function<void()> after)
{
    TZQuery* q = ZQuery_DUO_JI_JIA_GE;
    const QString barcode = Edit_TIAO_MA->text().trimmed();
    // Closed before the SQL text is replaced, since the old rows belong to the old statement.
    q->Close();
    if (barcode.isEmpty()) {
        q->SetSQL(QStringLiteral("select *  from DUO_JI_JIA_GE_BIAO "));
    } else {
        // Both sides are put in upper case, so "ab12" finds "AB12". It is a comparison of the
        // whole code, not a prefix search: a half-typed barcode lists only tiers stored under
        // exactly that text. The cast gives the parameter a text type of its own.
        q->SetSQL(QStringLiteral("select *  from DUO_JI_JIA_GE_BIAO WHERE UPPER(TIAO_MA)=UPPER(CAST(:TIAO_MA AS VARCHAR(8191)))"));
        q->ParamByName(QStringLiteral("TIAO_MA"))->SetValue(Lookup_Sql::Text(barcode));
    }
    Open_And_Fill(this, q, std::move(after));
}

void TForm_DUO_JI_JIA_GE::setupGrid()
{
    TZQuery* q = ZQuery_DUO_JI_JIA_GE;
    // FindField lets a missing column pass without an error, and the test skips it. Quantity and
    // price share the money format.
    for (const char* f : {"SHU_LIANG", "JIA_GE"})
        if (TField* field = q->FindField(QString::fromLatin1(f))) field->SetDisplayFormat(Current_Money_Format());
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    Setup_Grid_Columns(DBGrid_Duo_Ji_Jia_Ge,
                       {{QStringLiteral("ID"), QStringLiteral("序号"), 0.1, Qt::AlignCenter, {}},
                        {QStringLiteral("TIAO_MA"), QStringLiteral("条码"), 0.2, {}, {}},
                        {QStringLiteral("PIN_MING"), QStringLiteral("品名"), 0.2, {}, {}},
                        {QStringLiteral("SHU_LIANG"), QStringLiteral("数量"), 0.12, right, {}},
                        {QStringLiteral("JIA_GE"), QStringLiteral("售价"), 0.12, right, {}},
                        {QStringLiteral("RI_QI"), QStringLiteral("日期"), 0.2, {}, {}}},
                       false);
}

void TForm_DUO_JI_JIA_GE::Edit_TIAO_MAChange()
{
    // An emptied barcode box means no item: id, name, quantity and price are dropped together, so
    // nothing of the former item can slip into the next tier. Clearing the id also makes the name
    // box editable again.
    if (Edit_TIAO_MA->text().trimmed().isEmpty()) {
        Edit_ID->clear();
        Edit_PIN_MING->clear();
        zeroBoxes();
    }
    // Set_Item and the constructor may change the box before the window is up; listing waits until
    // it has been shown.
    if (Was_Shown()) listTiers();
}

void TForm_DUO_JI_JIA_GE::Edit_TIAO_MAExit()
{
    const QString barcode = Edit_TIAO_MA->text().trimmed();
    if (barcode.isEmpty()) return;
    // The list is shared with the read's callback, which fills it, and is looked at here only
    // after Read_Waiting has reported success.
    auto names = std::make_shared<QStringList>();
    if (!Read_Waiting(this, [names, barcode](Connection& c) {
            // Two rows are enough to tell a unique barcode from an ambiguous one. With one match
            // the name is filled in; with none or two the name box keeps what it holds. The id box
            // is not touched, so leaving the box does not choose an item.
            const Lookup_Rows r = Read_Small(
                c, QStringLiteral("select first 2 PIN_MING from SHANG_PIN_BIAO where UPPER(TIAO_MA)=UPPER(CAST(? AS VARCHAR(8191)))"),
                {Lookup_Sql::Text(barcode)});
            for (const QVariantList& row : r.rows) *names << row.value(0).toString();
        }))
        return;
    if (names->size() == 1) Edit_PIN_MING->setText(names->constFirst());
}

void TForm_DUO_JI_JIA_GE::Button3Click()
{
    // One picker at a time: while a component of that name exists, the click does nothing.
    if (Find_Component(QStringLiteral("form_select_item"))) return;
    // The key must equal the one registered at the top of the file, since it decides which window
    // gets the chosen rows. The warehouse currently selected goes along with the request.
    Open_Catalogue_Item_Picker({QStringLiteral("form_duo_ji_jia_ge"), QString(), ComboBox_CANG_KU->currentText(), false});
}

bool TForm_DUO_JI_JIA_GE::Take_Picked_Items(const QList<QVariantMap>& rows)
{
    if (rows.isEmpty()) return true;
    // The window holds one item, so the last of the chosen rows fills the boxes. Setting the
    // barcode relists the tiers through Edit_TIAO_MAChange; the name is set after it because that
    // handler clears the name when the barcode is empty.
    const QVariantMap& row = rows.constLast();
    Edit_ID->setText(row.value(QStringLiteral("ID")).toString());
    Edit_TIAO_MA->setText(row.value(QStringLiteral("TIAO_MA")).toString());
    Edit_PIN_MING->setText(row.value(QStringLiteral("PIN_MING")).toString());
    if (rows.size() > 1) return true;
    zeroBoxes();
    Edit_SHU_LIANG->setFocus();
    return true;
}

bool TForm_DUO_JI_JIA_GE::Button1Click()
{
    const QString barcode = Edit_TIAO_MA->text().trimmed();
    // The item comes from the barcode's own look-up: the id box only says an
    // item was chosen.
    int rowsFound = 0;
    QVariant itemId;
    // Without a chosen item or a barcode the look-up is skipped and rowsFound stays 0, which is
    // what Check_Tier then gets.
    if (!Edit_ID->text().trimmed().isEmpty() && !barcode.isEmpty()) {
        auto found = std::make_shared<Lookup_Rows>();
        if (!Read_Waiting(this, [found, barcode](Connection& c) {
                *found = Read_Small(c, QStringLiteral("select first 2 ID, PIN_MING from SHANG_PIN_BIAO "
                                                      "where UPPER(TIAO_MA)=UPPER(CAST(? AS VARCHAR(8191)))"),
                                    {Lookup_Sql::Text(barcode)});
            }))
            return false;
        // The count ends as 0, 1 or 2, so Check_Tier can tell an unknown barcode from one shared
        // by several items. The name box takes the name from the item table, and that name is what
        // gets saved.
        for (const QVariantList& row : found->rows) {
            ++rowsFound;
            itemId = row.value(0);
            Edit_PIN_MING->setText(row.value(1).toString());
        }
    }
    const Currency quantity = Text_To_Currency(Edit_SHU_LIANG->text());
    const Currency price = Text_To_Currency(Edit_JIA_GE->text());
    // The refusal names the box to focus by its object name, which is why the names given to Make
    // in the constructor matter here. An unknown name only skips the focus; the message still
    // appears.
    if (auto refusal = Check_Tier(Edit_ID->text(), rowsFound, quantity, price)) {
        if (QWidget* w = findChild<QWidget*>(refusal->focus)) w->setFocus();
        Show_Message(refusal->message);
        return false;
    }
    // From here on the id box shows the item the barcode led to, which may differ from the id that
    // was there before.
    Edit_ID->setText(itemId.toString());
    try {
        // Off the window's thread: what it writes is copied here.
        if (!Run_Write_Waiting([item = itemId.toInt(), barcode, name = Edit_PIN_MING->text().trimmed(), quantity, price,
                                warehouse = ComboBox_CANG_KU->currentText(), employee = Session().Employee_Code](Connection& w) {
                Write_Document(w, [&] {
                    // The server's time is read once, so the date in RI_QI and the moment in
                    // SHI_JIAN cannot fall on different days around midnight.
                    const QDateTime now = Server_Now(w);
                    // The values follow the column order by position. ID is the tier's own new
                    // number, ID1 the item's id; swapping them would attach the tier to another
                    // item.
                    Sql_Exec(w, QStringLiteral("INSERT INTO DUO_JI_JIA_GE_BIAO (ID, ID1, TIAO_MA, PIN_MING, SHU_LIANG, JIA_GE, CANG_KU, "
                                               "RI_QI, CAO_ZUO_YUAN, SHI_JIAN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {Next_Generator_Id(w, QStringLiteral("DUO_JI_JIA_GE_BIAO")), item, barcode, name,
                              QVariant::fromValue(quantity), QVariant::fromValue(price), warehouse, now.date(), employee, now});
                });
            }))
            return false;
    } catch (const DbError& e) {
        Show_Message(QStringLiteral("保存失败：") + User_Error_Text(e), QString(), DialogIcon::Error);
        return false;
    }
    // Moving to the last row has to wait until the rows have been read, so it is handed over as
    // the callback instead of following as the next statement.
    listTiers([this] { ZQuery_DUO_JI_JIA_GE->Last(); });
    // Item and barcode stay, so several tiers of one item can be entered in a row, for example
    // from 10 pieces and then from 20, by typing only quantity and price.
    zeroBoxes();
    Edit_SHU_LIANG->setFocus();
    Edit_SHU_LIANG->selectAll();
    return true;
}

void TForm_DUO_JI_JIA_GE::Button_DeleteClick() { Confirm_Delete(ZQuery_DUO_JI_JIA_GE); }

bool TForm_DUO_JI_JIA_GE::eventFilter(QObject* watched, QEvent* event)
{
    // Watches for the focus leaving, which also happens when the user switches to another window.
    // The event is then passed on, so the box still handles it itself.
    if (watched == Edit_TIAO_MA && event->type() == QEvent::FocusOut) Edit_TIAO_MAExit();
    return TDialogForm::eventFilter(watched, event);
}
