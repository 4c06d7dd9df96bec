/*
 * Keeps the list of unpack rules, each a row of CHAI_LING_BIAO that pairs a big-pack barcode with
 * a small-unit barcode and a quantity. The constructor builds the controls, starts the read of the
 * list and wires the buttons; FormShow then fills the warehouse box and lays out the grid. Adding,
 * enabling and disabling work through one list query, and its current row is the shared state: the
 * grid and the handlers stand on the same row. A new rule passes the box checks, then the
 * duplicate check, then the drawing of its id and time, and only then is a row appended, so a
 * refusal before that leaves the table as it was. Barcodes are typed or come from the item picker.
 */
#include "picker/unit_zero.h"
#include "widgets/window_fill.h"

#include "core/dataset.h"
#include "core/db_helpers.h"
#include "widgets/text_limits.h"
#include "core/connection.h"
#include "widgets/dbgrid.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "widgets/lookups.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "window_base/picker_targets.h"
#include "window_base/module_form.h"
#include "widgets/widget_factory.h"
#include "window_base/window_parts.h"
#include "widgets/database_wait.h"
#include "widgets/window_reads.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

TForm_Zero* form_zero = nullptr;

CORVANE_DIALOG_WINDOW(TForm_Zero, form_zero, Zero_Entries)

namespace {

const QString Confirm = QStringLiteral("确认");

// Only the Ok answer counts as agreement, so a caller can return at once on anything else.
bool Confirmed(const QString& question)
{
    return Ask(question, Confirm, DialogButtons::OkCancel, DialogDefault::Yes, DialogIcon::Question) == DialogAnswer::Ok;
}

QPushButton* Zero_Button(QWidget* parent, const char* name, const QString& text, const QString& hint = QString())
{
    auto* b = Make<QPushButton>(parent, name, text);
    // Buttons in a QDialog are auto-default, so Enter in a text box could press one; here Enter
    // has to move between the boxes instead (see eventFilter).
    b->setAutoDefault(false);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}


// Tells after a failed post whether a row is still open and has to be cancelled.
bool Zero_Editing(const TDataSet& ds) { return ds.State() == dsEdit || ds.State() == dsInsert; }

// Posts the current row's new QI_YONG; an edit left open by an error is cancelled.
void Post_Enabled(TDataSet& ds, bool on)
{
    try {
        ds.Edit();
        ds.FieldByName(QStringLiteral("QI_YONG"))->SetAsInteger(on ? 1 : 0);
        // Post can fail by returning false as well as by throwing; either way the open edit is
        // dropped, so the row does not stay in edit state.
        if (!ds.Post() && Zero_Editing(ds)) ds.Cancel();
    } catch (...) {
        if (Zero_Editing(ds)) ds.Cancel();
        // Passed on so that Set_All_Enabled stops its walk and switches the controls back on, and
        // no success message follows.
        throw;
    }
}

} // namespace

TForm_Zero::TForm_Zero(QWidget* parent) : TDialogForm(QStringLiteral("Form_Zero"), parent)
{
    form_zero = this;
    setWindowTitle(QStringLiteral("商品拆零"));
    auto* root = new QVBoxLayout(this);
    PageControl1 = Make<QTabWidget>(this, "PageControl1");
    TabSheet_Zero = Make<QWidget>(PageControl1, "TabSheet_Zero");
    PageControl1->addTab(TabSheet_Zero, QStringLiteral("商品拆零"));
    root->addWidget(PageControl1);

    auto* page = new QVBoxLayout(TabSheet_Zero);
    Label1 = Make<QLabel>(TabSheet_Zero, "Label1", QStringLiteral("拆零商品列表："));
    page->addWidget(Label1);
    DBGrid_CHAI_LING_BIAO = Make<TDBGrid>(TabSheet_Zero, "DBGrid_CHAI_LING_BIAO");
    page->addWidget(DBGrid_CHAI_LING_BIAO, 1);
    auto* commands = new QHBoxLayout;
    BitBtn_Qi_Yong1 = Zero_Button(TabSheet_Zero, "BitBtn_Qi_Yong1", QStringLiteral("启用当前"), QStringLiteral("启用当前选择项拆零功能．"));
    BitBtn_Guan_Bi1 = Zero_Button(TabSheet_Zero, "BitBtn_Guan_Bi1", QStringLiteral("关闭当前"), QStringLiteral("关闭当前选择项拆零功能．"));
    BitBtn6 = Zero_Button(TabSheet_Zero, "BitBtn6", QStringLiteral("启用所有"), QStringLiteral("启用所有项目拆零功能．"));
    BitBtn7 = Zero_Button(TabSheet_Zero, "BitBtn7", QStringLiteral("关闭所有"), QStringLiteral("关闭所有项目拆零功能．"));
    BitBtn8 = Zero_Button(TabSheet_Zero, "BitBtn8", QStringLiteral("删除选择"), QStringLiteral("删除当前选择项目．"));
    for (QPushButton* b : {BitBtn_Qi_Yong1, BitBtn_Guan_Bi1, BitBtn6, BitBtn7, BitBtn8}) commands->addWidget(b);
    commands->addStretch();
    page->addLayout(commands);

    auto* form = new QGridLayout;
    Label2 = Make<QLabel>(TabSheet_Zero, "Label2", QStringLiteral("大包装商品条码(&D)："));
    Edit1 = Make<QLineEdit>(TabSheet_Zero, "Edit1", Value_Kind::Code);
    BitBtn3 = Zero_Button(TabSheet_Zero, "BitBtn3", QStringLiteral("选择(&A)..."));
    Label3 = Make<QLabel>(TabSheet_Zero, "Label3", QStringLiteral("小包装商品条码(&X)："));
    Edit2 = Make<QLineEdit>(TabSheet_Zero, "Edit2", Value_Kind::Code);
    BitBtn4 = Zero_Button(TabSheet_Zero, "BitBtn4", QStringLiteral("选择(&B)..."));
    Label4 = Make<QLabel>(TabSheet_Zero, "Label4", QStringLiteral("每单位拆零数量(&S)："));
    Edit3 = Make<QLineEdit>(TabSheet_Zero, "Edit3", Value_Kind::Quantity);   // small units per big pack
    Set_Box_Refusal_Name(Edit3, QStringLiteral("每单位拆零数量"));
    Label2->setBuddy(Edit1);
    Label3->setBuddy(Edit2);
    Bind_Text_Columns(QStringLiteral("CHAI_LING_BIAO"), {{Edit1, "DA_TIAO_MA", QStringLiteral("大包装商品条码")},
                                                         {Edit2, "XIAO_TIAO_MA", QStringLiteral("小包装商品条码")}});
    Label4->setBuddy(Edit3);
    CheckBox1 = Make<QCheckBox>(TabSheet_Zero, "CheckBox1", QStringLiteral("启用拆零(&O)"));
    // Checked and locked, so the user cannot change it: BitBtn1Click reads it and stores QI_YONG
    // as 1 for a new rule.
    CheckBox1->setChecked(true);
    CheckBox1->setEnabled(false);
    Label_CANG_KU = Make<QLabel>(TabSheet_Zero, "Label_CANG_KU", QStringLiteral("仓库(&W)："));
    ComboBox_CANG_KU = Make<QComboBox>(TabSheet_Zero, "ComboBox_CANG_KU");
    Label_CANG_KU->setBuddy(ComboBox_CANG_KU);
    BitBtn1 = Zero_Button(TabSheet_Zero, "BitBtn1", QStringLiteral("添加(&P)"));
    BitBtn_Close = Zero_Button(TabSheet_Zero, "BitBtn_Close", QStringLiteral("关闭(&E)"));
    form->addWidget(Label2, 0, 0);
    form->addWidget(Edit1, 0, 1);
    form->addWidget(BitBtn3, 0, 2);
    form->addWidget(Label3, 1, 0);
    form->addWidget(Edit2, 1, 1);
    form->addWidget(BitBtn4, 1, 2);
    form->addWidget(Label4, 2, 0);
    form->addWidget(Edit3, 2, 1);
    form->addWidget(CheckBox1, 2, 2);
    form->addWidget(Label_CANG_KU, 3, 0);
    form->addWidget(ComboBox_CANG_KU, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn_Close);
    form->addLayout(buttons, 4, 0, 1, 3);
    page->addLayout(form);

    // Only the unpack page, without tabs; a fixed frame.
    Hide_All_Tabs(PageControl1);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);

    ZQuery_CHAI_LING_BIAO = Make<TZQuery>(this, "ZQuery_CHAI_LING_BIAO");
    ZQuery1 = Make<TZQuery>(this, "ZQuery1");
    Datasource_CHAI_LING_BIAO = new TDataSource(this);
    Datasource_CHAI_LING_BIAO->SetDataSet(ZQuery_CHAI_LING_BIAO);
    // Must be in place before Open_And_Fill below, or the first opening could pass without the
    // quantity getting its format.
    ZQuery_CHAI_LING_BIAO->AfterOpen = [](TDataSet& ds) {
        if (TField* f = ds.FindField(QStringLiteral("SHU_LIANG"))) f->SetDisplayFormat(Settings().Money_Format);
    };
    // New rules are appended through this same query, so every column BitBtn1Click fills has to be
    // selected here, including SHI_JIAN, which is not among the columns Setup_Grid_Columns lists.
    ZQuery_CHAI_LING_BIAO->SetSQL(
        QStringLiteral("select ID,DA_TIAO_MA,XIAO_TIAO_MA, SHU_LIANG,CANG_KU,QI_YONG,SHI_JIAN from CHAI_LING_BIAO"));
    // Read with the window's opening, off its thread.
    Open_And_Fill(this, ZQuery_CHAI_LING_BIAO);
    DBGrid_CHAI_LING_BIAO->SetDataSource(Datasource_CHAI_LING_BIAO);
    DBGrid_CHAI_LING_BIAO->SetRowSelect(true);
    Show_Row_Numbers(DBGrid_CHAI_LING_BIAO);
    // The box starts at a formatted zero, which BitBtn1Click refuses, so a quantity has to be
    // entered for each rule.
    Edit3->setText(Format_Money(Settings().Money_Format, Currency()));

    Use_Focus_Colors({Edit1, Edit2, Edit3});
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->installEventFilter(this);
    Install_Numeric_Key_Filter(Edit3);

    Keep_Button(BitBtn1, [this] { BitBtn1Click(); });
    connect(BitBtn_Qi_Yong1, &QPushButton::clicked, this, [this] { BitBtn_Qi_Yong1Click(); });
    connect(BitBtn_Guan_Bi1, &QPushButton::clicked, this, [this] { BitBtn_Guan_Bi1Click(); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
    connect(BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { BitBtn8Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { reject(); });
}

TForm_Zero::~TForm_Zero()
{
    // Cleared only while it still points here; a window created later has put itself into the
    // global, and that pointer must survive this one.
    if (form_zero == this) form_zero = nullptr;
}

void TForm_Zero::FormShow()
{
    // The label follows the box once the warehouses are known. isHidden is asked rather than
    // isVisible because isVisible is also false while the window itself is not on screen.
    Warehouse_Combo_Later(this, ComboBox_CANG_KU, false, [this] { Label_CANG_KU->setVisible(!ComboBox_CANG_KU->isHidden()); });
    Setup_Grid_Columns();
}

// Shares its name with the global helper it calls at the end; the :: there is needed because the
// member's name hides the helper inside the class.
void TForm_Zero::Setup_Grid_Columns()
{
    QList<GridColumnSetup> columns = {
        {QStringLiteral("ID"), QStringLiteral("序号"), 0.1, Qt::AlignCenter, {}},
        {QStringLiteral("DA_TIAO_MA"), QStringLiteral("大包装条码"), 0.2, {}, {}},
        {QStringLiteral("XIAO_TIAO_MA"), QStringLiteral("小包装条码"), 0.2, {}, {}},
        {QStringLiteral("SHU_LIANG"), QStringLiteral("拆零数量"), 0.12, Qt::AlignRight | Qt::AlignVCenter, {}},
    };
    // The warehouse column is listed only while the warehouse box is not hidden, and goes in
    // before QI_YONG so that the state stays last.
    if (!ComboBox_CANG_KU->isHidden())
        columns << GridColumnSetup{QStringLiteral("CANG_KU"), QStringLiteral("仓库"), 0.12, Qt::AlignRight | Qt::AlignVCenter, {}};
    columns << GridColumnSetup{QStringLiteral("QI_YONG"), QStringLiteral("启用状态"), 0, {}, {}};
    ::Setup_Grid_Columns(DBGrid_CHAI_LING_BIAO, columns, Settings().Grid_Layout_Remembered);
    // SHI_JIAN is not in the column list above, so its caption is set on the field itself; a field
    // that is not there is passed over.
    if (TField* f = ZQuery_CHAI_LING_BIAO->FindField(QStringLiteral("SHI_JIAN"))) f->SetDisplayLabel(QStringLiteral("时间"));
    if (TField* f = ZQuery_CHAI_LING_BIAO->FindField(QStringLiteral("ID"))) f->SetTitleAlignment(Qt::AlignCenter);
}

bool TForm_Zero::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == Edit1 || watched == Edit2 || watched == Edit3)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the keypad. Returning true keeps the key
        // from the box and from the dialog; other keys go on to the base class.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) {
            Move_Focus_On_Key(this, key, true);
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}

// Runs its checks from cheap to costly: the boxes first, then the reads from the database, then
// the questions to the user. The boxes are cleared only after the row is posted, so after a
// refusal or an error the entries are still there to correct.
bool TForm_Zero::BitBtn1Click()
{
    const QString big = Edit1->text().trimmed();
    const QString small = Edit2->text().trimmed();
    auto refuse = [](QLineEdit* box, const QString& text) {
        box->setFocus();
        Show_Message(text);
        return false;
    };
    if (big.isEmpty()) return refuse(Edit1, QStringLiteral("大包装条码不能为空．"));
    if (small.isEmpty()) return refuse(Edit2, QStringLiteral("小包装条码不能为空．"));
    if (!Check_Text_Columns(Shared_Connection(), TabSheet_Zero)) return false;
    // The till compares barcodes without regard to letter case.
    if (big.compare(small, Qt::CaseInsensitive) == 0) return refuse(Edit2, QStringLiteral("大小包装条码不能相同．"));
    const Currency count = Text_To_Currency(Edit3->text());
    // Zero and negative quantities are both refused: 0 and -2 stop here, 0.5 passes.
    if (count <= Currency()) return refuse(Edit3, QStringLiteral("请输入大包装拆零数量．"));

    TZQuery* list = ZQuery_CHAI_LING_BIAO;
    // The row is appended to this list further down, so it has to be open first; if it cannot be
    // opened, nothing is added.
    if (!list->Active() && !Open_Waiting(this, *list)) return false;
    // Whether either barcode has a rule already: one read off the window's
    // thread (given up: nothing of the rule is written).
    struct Existing {
        bool big = false;
        bool small = false;
    };
    // Shared with the reading function, as are copies of both barcodes: if the wait is given up,
    // this method returns, and the results must still have a valid place to go.
    const auto existing = std::make_shared<Existing>();
    if (!Read_Waiting(this, [existing, big, small](Connection& c) {
            // Neither read looks at CANG_KU, so a rule for another warehouse counts as existing
            // too. Only whether a row came back matters, not its ID.
            existing->big = !Read_Small(c, QStringLiteral("select ID from CHAI_LING_BIAO where UPPER(DA_TIAO_MA)=UPPER(CAST(? AS VARCHAR(8191)))"),
                                        {big}, 1).rows.isEmpty();
            existing->small = !Read_Small(c, QStringLiteral("select ID from CHAI_LING_BIAO where UPPER(XIAO_TIAO_MA)=UPPER(CAST(? AS VARCHAR(8191)))"),
                                          {small}, 1).rows.isEmpty();
        }))
        return false;
    const bool bigExists = existing->big;
    // A big pack may open into several small items, so a repeated big barcode needs only the
    // user's agreement. A small barcode may stand in one rule only, so a repeat there ends the
    // add. In both cases the list moves to the rule already there.
    if (bigExists) {
        if (!Confirmed(QStringLiteral("大包装条码已存在，要继续拆零其它商品吗 ？"))) return false;
        list->Locate(QStringLiteral("DA_TIAO_MA"), big, loCaseInsensitive);
    }
    if (existing->small) {
        Show_Message(QStringLiteral("小包装条码已存在，要添加必须先删除后再添加。"));
        list->Locate(QStringLiteral("XIAO_TIAO_MA"), small, loCaseInsensitive);
        return false;
    }

    const QString warehouse = ComboBox_CANG_KU->currentText();
    // A rule is tied to a warehouse only if the box is not hidden and its text is neither blank
    // nor the all-warehouses entry. With the box shown, " A " is stored as "A".
    const bool byWarehouse = !ComboBox_CANG_KU->isHidden() && warehouse != All_Warehouses_Text && !warehouse.trimmed().isEmpty();
    // The rule's id and time, drawn off the window's thread (given up:
    // nothing of the rule is written).
    struct Drawn {
        int id = 0;
        QDateTime at;
    };
    const auto drawn = std::make_shared<Drawn>();
    // Both values are fetched before Append, so the list is not left waiting on the database with
    // a half-filled new row.
    if (!Run_Write_Waiting([drawn](Connection& w) {
            drawn->id = Next_Generator_Id(w, QStringLiteral("CHAI_LING_BIAO"));
            drawn->at = Server_Now(w);
        }, QString()))
        return false;
    const QDateTime now = drawn->at;
    try {
        list->Append();
        list->FieldByName(QStringLiteral("ID"))->SetAsInteger(drawn->id);
        list->FieldByName(QStringLiteral("DA_TIAO_MA"))->SetAsString(big);
        list->FieldByName(QStringLiteral("XIAO_TIAO_MA"))->SetAsString(small);
        list->FieldByName(QStringLiteral("SHU_LIANG"))->SetAsCurrency(count);
        list->FieldByName(QStringLiteral("QI_YONG"))->SetAsInteger(CheckBox1->isChecked() ? 1 : 0);
        list->FieldByName(QStringLiteral("CANG_KU"))->SetAsString(byWarehouse ? warehouse.trimmed() : QString());
        list->FieldByName(QStringLiteral("SHI_JIAN"))->SetAsDateTime(now);
        // A post that returns false is handled like one that throws: the pending row is removed
        // from the list, and the boxes keep their text.
        if (!list->Post()) {
            if (Zero_Editing(*list)) list->Cancel();
            return false;
        }
    } catch (...) {
        if (Zero_Editing(*list)) list->Cancel();
        throw;
    }
    // Reached only after a successful post: the boxes are made ready for the next rule, starting
    // again at the big barcode.
    Edit1->clear();
    Edit2->clear();
    Edit3->setText(Format_Money(Settings().Money_Format, Currency()));
    Edit1->setFocus();
    return true;
}

// Works on the row the list stands on, which is the one selected in the grid. A closed or empty
// list ends the command without a question.
void TForm_Zero::Set_Current_Enabled(bool on, const QString& question, const QString& done)
{
    TZQuery* list = ZQuery_CHAI_LING_BIAO;
    if (!list->Active() || list->IsEmpty()) return;
    if (!Confirmed(question)) return;
    Post_Enabled(*list, on);
    Show_Message(done);
}

// Walks the rows and posts each one separately, so the list on screen carries the new values
// without being read again. If the third of five rows throws, the first two keep their new state.
void TForm_Zero::Set_All_Enabled(bool on, const QString& question, const QString& done)
{
    TZQuery* list = ZQuery_CHAI_LING_BIAO;
    if (!list->Active() || list->IsEmpty()) return;
    if (!Confirmed(question)) return;
    // Taken before the walk, because First and Next move the current row away from the user's
    // choice.
    const TBookmark mark = list->GetBookmark();
    list->DisableControls();
    try {
        for (list->First(); !list->Eof(); list->Next()) Post_Enabled(*list, on);
    } catch (...) {
        // DisableControls needs its matching EnableControls on this way out too, or the grid would
        // stay cut off from the list.
        list->EnableControls();
        throw;
    }
    // Back on the user's row before the controls are switched on, so the grid does not show the
    // walk's last position in between.
    list->GotoBookmark(mark);
    list->EnableControls();
    Show_Message(done);
}

void TForm_Zero::BitBtn_Qi_Yong1Click()
{
    Set_Current_Enabled(true, QStringLiteral("确认启用当前选择记录的拆零功能 ？"), QStringLiteral("启用成功．"));
}

void TForm_Zero::BitBtn_Guan_Bi1Click()
{
    Set_Current_Enabled(false, QStringLiteral("确认启用关闭选择记录的拆零功能 ？"), QStringLiteral("关闭成功．"));
}

void TForm_Zero::BitBtn6Click()
{
    Set_All_Enabled(true, QStringLiteral("确认启用所有记录的拆零功能 ？"), QStringLiteral("所有项目启用拆零成功."));
}

void TForm_Zero::BitBtn7Click()
{
    Set_All_Enabled(false, QStringLiteral("确认关闭所有记录的拆零功能 ？"), QStringLiteral("所有项目关闭拆零成功."));
}

void TForm_Zero::BitBtn8Click()
{
    Confirm_Delete(ZQuery_CHAI_LING_BIAO);
}

// The big pick fills Edit1 and names Edit2 as the next box; the small pick fills Edit2 and names
// Edit3. Each has its own key, so a choice lands in the box whose button was pressed.
void TForm_Zero::Pick_Barcode(bool big)
{
    const Picker_Key key = big ? Picker_Key::Zero_Big : Picker_Key::Zero_Small;
    QLineEdit* box = big ? Edit1 : Edit2;
    QWidget* next = big ? Edit2 : Edit3;
    // Registered before the picker opens, since the picker finds its target by the caller's key;
    // the request below must carry the text of the same key. The token is held until this method
    // returns.
    const Picker_Target_Token token = Register_Item_Picker_Target(key, [box, next](Picker_Pick& pick) {
        return Pick_Into_Barcode_Box(pick.item, box, next, pick.singleRow);
    });
    Item_Picker_Request request;
    request.callerKey = Picker_Key_Text(key);
    // Handed over as it stands: the picker treats a blank or the all-warehouses entry as no
    // restriction.
    request.warehouse = ComboBox_CANG_KU->currentText();
    Open_Item_Picker(request);
}

void TForm_Zero::BitBtn3Click()
{
    Pick_Barcode(true);
}

void TForm_Zero::BitBtn4Click()
{
    Pick_Barcode(false);
}
