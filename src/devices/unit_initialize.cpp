/*
 * Empties chosen tables of the shop database and sets their generators to the highest number left.
 * The window shows one check box for each entry of Initialize_Entries; BitBtn_OKClick turns the
 * ticked ones into table names, has the user confirm, stops the database upkeep and hands
 * Initialize_Data to Run_Write_Waiting. Initialize_Data asks its questions, deletes in one
 * transaction while it collects generator values, commits, and only then sets the generators.
 * Boxes and table names are paired by their position in the entry list.
 */
#include "devices/unit_initialize.h"
#include "widgets/database_wait.h"
#include "widgets/widget_factory.h"

#include "core/user_texts.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "core/lookup_sql.h"
#include "core/sql.h"
#include "window_base/module_form.h"
#include "window_base/main_window_link.h"
#include "widgets/date_box.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

Tform_initialize* form_initialize = nullptr;
CORVANE_DIALOG_WINDOW(Tform_initialize, form_initialize, Initialize_Window_Entries)

const std::array<Initialize_Entry, Initialize_Entry_Count>& Initialize_Entries()
{
    // The order matters: the constructor creates the boxes in it, BitBtn_OKClick pairs box i with
    // entry i, and Initialize_Data works through the tables in it. The check box names are also
    // looked up by Check_Box, so renaming one means changing the lookup too.
    static const std::array<Initialize_Entry, Initialize_Entry_Count> entries = {{
        {"CheckBox_SHANG_PIN_BIAO", "商品信息数据", "SHANG_PIN_BIAO"},
        {"CheckBox_HUI_YUAN_BIAO", "会员信息数据", "HUI_YUAN_BIAO"},
        {"CheckBox_YUAN_GONG_BIAO", "员工信息数据", "YUAN_GONG_BIAO"},
        {"CheckBox_XIAO_SHOU_BIAO", "销售记录数据", "XIAO_SHOU_BIAO"},
        {"CheckBox_JIN_HUO_BIAO", "进货记录数据", "JIN_HUO_BIAO"},
        {"CheckBox_GONG_YING_SHANG_BIAO", "供应商资料数据", "GONG_YING_SHANG_BIAO"},
        {"CheckBox_SONG_HUO_BIAO", "送货信息数据", "SONG_HUO_BIAO"},
        {"CheckBox_ZHI_FU_BIAO", "销售收入数据", "ZHI_FU_BIAO"},
        {"CheckBox_YOU_HUI_MA_BIAO", "优惠码数据", "YOU_HUI_MA_BIAO"},
        {"CheckBox_LI_PIN_KA_BIAO", "礼品卡记录数据", "LI_PIN_KA_BIAO"},
        {"CheckBox_SHU_XING_BIAO", "单位属性数据", "SHU_XING_BIAO"},
        {"CheckBox_YI_DONG_BIAO", "库存异动数据", "YI_DONG_BIAO"},
        {"CheckBox_SHUI_LV_BIAO", "税率信息数据", "SHUI_LV_BIAO"},
        {"CheckBox_QIAN_ZHANG_BIAO", "欠账记录数据", "QIAN_ZHANG_BIAO"},
        {"CheckBox_RI_ZHI_BIAO", "系统日志记录", "RI_ZHI_BIAO"},
        {"CheckBox_Jiao_Ban_Biao", "交班记录数据", "JIAO_BAN_BIAO"},
        {"CheckBox_Shou_Zhi_Biao", "收支记录数据", "SHOU_ZHI_BIAO"},
        {"CheckBox_Ji_Shi_Biao", "店铺记事记录", "JI_SHI_BIAO"},
        {"CheckBox_Ji_Fen_Dui_Huan_Biao", "积分兑换表", "JI_FEN_DUI_HUAN_BIAO"},
        {"CheckBox_Pan_Dian_Biao", "盘点记录数据", "PAN_DIAN_BIAO"},
        {"CheckBox_zhang_hu_biao", "银行账户记录", "ZHANG_HU_BIAO"},
        {"CheckBox_lei_bie_gui_ze", "类别规则记录", "LEI_BIE_GUI_ZE_BIAO"},
        {"CheckBox_hui_yuan_gui_ze", "会员规则记录", "HUI_YUAN_GUI_ZE_BIAO"},
        {"CheckBox_ying_shou_ying_fu_biao", "应收应付记录", "YING_SHOU_YING_FU_BIAO"},
        {"CheckBox_cang_ku_xin_xi", "仓库记录信息", "CANG_KU_BIAO"},
        {"CheckBox_diao_bo_ji_lu", "调拔记录信息", "DIAO_BO_BIAO"},
        {"CheckBox_chai_ling_ji_lu", "商品拆零信息", "CHAI_LING_BIAO"},
        {"CheckBox_duo_ji_jia_ge", "多级价格信息", "DUO_JI_JIA_GE_BIAO"},
    }};
    return entries;
}

namespace {

// A generator and the number it is to be set to. The values are collected inside the transaction
// and applied after the commit.
struct Generator_Reset {
    QString generator;
    qint64 value;
};

// The highest value of a column, 0 for an empty table.
qint64 maxOf(Connection& c, const QString& column, const QString& table)
{
    // Max over no rows gives null, which becomes 0 here.
    const QVariant v = Sql_Value(c, QStringLiteral("select Max(%1) from %2").arg(column, table));
    return v.isNull() ? 0 : v.toLongLong();
}

// The rows of the table created within the range go (the statement's extra
// condition and value are appended as they are given).
void deleteInRange(Connection& c, const QString& table, const QDateTime& from, const QDateTime& to,
                   const QString& extraCondition = QString(), const QVariantList& extraParams = {})
{
    // A table without the SHI_JIAN column has nothing to compare with the range, so its rows are
    // kept.
    if (!Table_Exists(c, table) || !Column_Exists(c, QStringLiteral("SHI_JIAN"), table)) return;
    // The values must follow the order of the question marks: first the two ends of the range,
    // both included, then those of the extra condition.
    QVariantList params{from, to};
    params += extraParams;
    Sql_Exec(c, QStringLiteral("DELETE FROM %1 WHERE SHI_JIAN>=? AND SHI_JIAN<=?").arg(table) + extraCondition, params);
}

// A question to the user and the column that is set to 0 when the answer is yes.
struct Counter_Zeroing {
    const char* question;
    const char* table;
    const char* column;
};

// The answers are kept in a list with the same order, so entry i here belongs to answer i in
// Initialize_Data.
const Counter_Zeroing Sales_Counters[] = {
    {"同步清零商品数据中的已售数量 ？", "SHANG_PIN_BIAO", "XIAO_SHOU_SHU_LIANG"},
    {"同步清零会员数据中的消费次数 ？", "HUI_YUAN_BIAO", "XIAO_FEI_CI_SHU"},
    {"同步清零会员数据中的消费数量 ？", "HUI_YUAN_BIAO", "XIAO_FEI_SHU_LIANG"},
    {"同步清零会员数据中的消费金额 ？", "HUI_YUAN_BIAO", "XIAO_FEI_JIN_E"},
};

// Sets the column to 0 in the whole table, whatever the date range. A table or column that this
// database does not have is passed over.
void zeroCounter(Connection& c, const QString& table, const QString& column)
{
    if (!Table_Exists(c, table) || !Column_Exists(c, column, table)) return;
    Sql_Exec(c, QStringLiteral("UPDATE %1 SET %2=0").arg(table, column));
}

} // namespace

// Deletes the rows of the named tables that lie within the range and then moves the generators
// back. Names are matched without regard to case against Initialize_Entries, and a name not found
// there has no effect. The SQL text takes its table names from that list and not from the
// argument.
void Initialize_Data(Connection& c, const QStringList& tables, const QDateTime& from, const QDateTime& to)
{
    QList<Generator_Reset> resets;
    // The questions come before the write transaction opens: nothing stays
    // locked while the user thinks.
    QList<bool> zeroing;
    // Without the sales table among the chosen ones no question is asked and the list of answers
    // stays empty, so the counters below are not touched.
    if (tables.contains(QStringLiteral("XIAO_SHOU_BIAO"), Qt::CaseInsensitive)
        && Table_Exists(c, QStringLiteral("XIAO_SHOU_BIAO"))) {
        for (const Counter_Zeroing& z : Sales_Counters)
            zeroing << Ask_Yes_No(QString::fromUtf8(z.question), QStringLiteral("确认"), DialogDefault::No);
    }
    {
        Transaction tx(c);
        for (const Initialize_Entry& entry : Initialize_Entries()) {
            const QString table = QString::fromLatin1(entry.table);
            if (!tables.contains(table, Qt::CaseInsensitive)) continue;
            if (!Table_Exists(c, table)) continue;
            // This table is emptied completely, without the date range, and its generator is left
            // as it is.
            if (table == QLatin1String("SHU_XING_BIAO")) {
                Sql_Exec(c, QStringLiteral("DELETE FROM SHU_XING_BIAO"));
                continue;
            }
            if (table == QLatin1String("YUAN_GONG_BIAO")) {
                // The row with the lowest ID survives, whatever its date: of the IDs 1, 2 and 5,
                // row 1 stays and the other two go if they lie within the range. In an empty table
                // the 1 merely completes the condition.
                const QVariant minId = Sql_Value(c, QStringLiteral("select MIN(ID) from YUAN_GONG_BIAO"));
                const qint64 kept = minId.isNull() ? 1 : minId.toLongLong();
                deleteInRange(c, table, from, to, QStringLiteral(" AND ID<>?"), {kept});
            } else {
                deleteInRange(c, table, from, to);
            }
            // Read after the deletion, so rows that were kept still count. With 57 as the highest
            // ID left the generator is set to 57 and the next step of one gives 58; an empty table
            // gives 0, and numbering starts at 1 again.
            const qint64 maxId = maxOf(c, QStringLiteral("ID"), table);
            resets << Generator_Reset{QStringLiteral("S_%1_ID").arg(table), maxId};
            if (table == QLatin1String("XIAO_SHOU_BIAO")) {
                // The ZHI_FU_BIAO rows of the same range go together with the sales, even when
                // that table was not chosen itself.
                deleteInRange(c, QStringLiteral("ZHI_FU_BIAO"), from, to);
                // The links of returned lines to their sold lines go with
                // either: the line ids start again from the highest kept.
                if (Table_Exists(c, Lookup_Sql::Returned_Lines_Table))
                    Sql_Exec(c, QStringLiteral("DELETE FROM %1 t WHERE NOT EXISTS (SELECT 1 FROM XIAO_SHOU_BIAO x WHERE x.ID=t.ID) "
                                               "OR NOT EXISTS (SELECT 1 FROM XIAO_SHOU_BIAO x WHERE x.ID=t.YUAN_ID)")
                                    .arg(Lookup_Sql::Returned_Lines_Table));
                // Answer i belongs to Sales_Counters[i]. The counters are changed in the same
                // transaction as the sales are deleted, so both take effect with one commit.
                for (int i = 0; i < zeroing.size(); ++i)
                    if (zeroing[i])
                        zeroCounter(c, QString::fromLatin1(Sales_Counters[i].table),
                                    QString::fromLatin1(Sales_Counters[i].column));
                // This number has its own generator beside that of the ID, and it too goes on from
                // the highest value still in the table. A database without the column has nothing
                // to read it from and is passed over.
                if (Column_Exists(c, QStringLiteral("LIU_SHUI_HAO"), table))
                    resets << Generator_Reset{QStringLiteral("S_LIU_SHUI_HAO_ID"),
                                              maxOf(c, QStringLiteral("LIU_SHUI_HAO"), table)};
            } else if (table == QLatin1String("JIN_HUO_BIAO")) {
                // Handled like the extra sales number: the second generator follows the highest
                // value left in its own column.
                if (Column_Exists(c, QStringLiteral("PI_CI_RI_QI"), table))
                    resets << Generator_Reset{QStringLiteral("S_PI_CI_ID"),
                                              maxOf(c, QStringLiteral("PI_CI_RI_QI"), table)};
            } else if (table == QLatin1String("PAN_DIAN_BIAO")) {
                // Here the second generator follows the row IDs, so the value already read is used
                // again.
                resets << Generator_Reset{QStringLiteral("S_PAN_DIAN_DAN_HAO_ID"), maxId};
            } else if (table == QLatin1String("DIAO_BO_BIAO")) {
                resets << Generator_Reset{QStringLiteral("S_DIAO_BO_BIAO_DAN_HAO_ID"), maxId};
            }
        }
        // An exception before this point leaves the function without reaching the loop below, so
        // no generator is moved for rows whose deletion was not committed.
        tx.commit();
    }
    // Generators are outside transactions: they follow once the rows are gone.
    for (const Generator_Reset& r : resets) {
        // A database may lack some of these generators, and setting a missing one would be an
        // error.
        if (!Generator_Exists(c, r.generator)) continue;
        // The name and number are put into the text because this statement takes no parameters.
        // For JIN_HUO_BIAO with 57 as its highest ID it reads "SET GENERATOR S_JIN_HUO_BIAO_ID TO
        // 57".
        Sql_Exec(c, QStringLiteral("SET GENERATOR %1 TO %2").arg(r.generator).arg(r.value));
    }
}

// --- the window --------------------------------------------------------------------

Tform_initialize::Tform_initialize(QWidget* parent)
    : TMaintenanceDialog(QStringLiteral("form_initialize"), QStringLiteral("数据初始化"), parent)
{
    form_initialize = this;
    auto* grid = new QGridLayout(this);
    constexpr int columns = 4;
    int i = 0;
    for (const Initialize_Entry& entry : Initialize_Entries()) {
        auto* box = new QCheckBox(QString::fromUtf8(entry.caption), this);
        box->setObjectName(QString::fromLatin1(entry.checkBox));
        // Fills the grid row by row: with 4 columns, i = 5 lands in row 1, column 1.
        grid->addWidget(box, i / columns, i % columns);
        Table_Check_Boxes << box;
        ++i;
    }
    // Rounds up to whole rows, so the buttons go below the last box: 28 entries give (28 + 3) / 4
    // = 7, and rows 0 to 6 hold the boxes.
    const int row = (Initialize_Entry_Count + columns - 1) / columns;
    // Found by object name, so the loop above must have run. A name missing from the entry list
    // would give null here, and the code below uses both pointers without a test.
    CheckBox_HUI_YUAN_BIAO = Check_Box(QStringLiteral("CheckBox_HUI_YUAN_BIAO"));
    CheckBox_Ji_Fen_Dui_Huan_Biao = Check_Box(QStringLiteral("CheckBox_Ji_Fen_Dui_Huan_Biao"));

    // The date range and its controls are never shown: the range always
    // spans every date.
    Label1 = New_Label(QStringLiteral("Label1"), QStringLiteral("日期："));
    Label2 = New_Label(QStringLiteral("Label2"), QStringLiteral("从"));
    Label3 = New_Label(QStringLiteral("Label3"), QStringLiteral("到"));
    ComboBox_Date = Make<QComboBox>(this, "ComboBox_Date");
    DateEdit_Min = Make<Date_Box>(this, "DateEdit_Min");
    DateEdit_Max = Make<Date_Box>(this, "DateEdit_Max");
    // Hidden like the date controls, but still in use: it remembers between double clicks whether
    // the boxes are to be ticked or cleared.
    CheckBox_Select_All = Make<QCheckBox>(this, "CheckBox_Select_All", QStringLiteral("选择所有(&A)"));
    BitBtn_Backup = New_Button(QStringLiteral("BitBtn_Backup"), QStringLiteral("备份数据"));
    for (QWidget* hidden : std::initializer_list<QWidget*>{Label1, Label2, Label3, ComboBox_Date, DateEdit_Min,
                                                           DateEdit_Max, CheckBox_Select_All, BitBtn_Backup})
        hidden->setVisible(false);

    Add_OK_Cancel(grid, row, columns);

    PopupMenu_Select_CheckBox = Make<QMenu>(this, "PopupMenu_Select_CheckBox");
    MenuItem_Select_All_CheckBox = PopupMenu_Select_CheckBox->addAction(QStringLiteral("全部选中"));
    MenuItem_Select_All_CheckBox->setObjectName(QStringLiteral("MenuItem_Select_All_CheckBox"));
    PopupMenu_Select_CheckBox->addSeparator();
    MenuItem_Cancel_Select_All_Checkbox = PopupMenu_Select_CheckBox->addAction(QStringLiteral("取消全选"));
    MenuItem_Cancel_Select_All_Checkbox->setObjectName(QStringLiteral("MenuItem_Cancel_Select_All_Checkbox"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu_Select_CheckBox->popup(mapToGlobal(at)); });

    // A state set from code runs the box's handler as a click would.
    connect(CheckBox_Select_All, &QCheckBox::toggled, this, &Tform_initialize::CheckBox_Select_AllClick);
    connect(CheckBox_HUI_YUAN_BIAO, &QCheckBox::toggled, this, &Tform_initialize::CheckBox_HUI_YUAN_BIAOClick);
    connect(MenuItem_Select_All_CheckBox, &QAction::triggered, this,
            &Tform_initialize::MenuItem_Select_All_CheckBoxClick);
    connect(MenuItem_Cancel_Select_All_Checkbox, &QAction::triggered, this,
            &Tform_initialize::MenuItem_Cancel_Select_All_CheckboxClick);
    Bind_Keep(BitBtn_OK, this, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Backup, &QPushButton::clicked, this, &Tform_initialize::BitBtn_BackupClick);
    Watch_Edit(ComboBox_Date);
    Watch_Edit(DateEdit_Min);
    Watch_Edit(DateEdit_Max);

    // FormCreate
    DateEdit_Min->setMinimumDate(QDate(1752, 9, 14));
    DateEdit_Max->setMaximumDate(QDate(9999, 12, 31));
    // BitBtn_OKClick passes on these two dates, each as the start of its day. Rows with a SHI_JIAN
    // before 1999-01-01 therefore lie outside the range and are kept.
    DateEdit_Min->setDate(QDate(1999, 1, 1));
    DateEdit_Max->setDate(QDate(9999, 12, 31));
    Fix_Size();
}

Tform_initialize::~Tform_initialize()
{
    if (form_initialize == this) form_initialize = nullptr;
}

// Returns null when no box has the name.
QCheckBox* Tform_initialize::Check_Box(const QString& name) const
{
    for (QCheckBox* box : Table_Check_Boxes)
        if (box->objectName() == name) return box;
    return nullptr;
}

void Tform_initialize::showEvent(QShowEvent* event)
{
    TMaintenanceDialog::showEvent(event);
    // A window can be hidden and shown again; FormShow runs only the first time.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Hides the box whose table this database does not have. A database error counts as a missing
// table, so the window still opens. The hidden box can still become ticked through other handlers,
// which does no harm, as Initialize_Data passes over tables that do not exist.
void Tform_initialize::FormShow()
{
    bool exists = false;
    try {
        exists = Table_Exists(Shared_Connection(), QStringLiteral("JI_FEN_DUI_HUAN_BIAO"));
    } catch (const DbError&) {
        exists = false;
    }
    CheckBox_Ji_Fen_Dui_Huan_Biao->setVisible(exists);
}

void Tform_initialize::mouseDoubleClickEvent(QMouseEvent* event)
{
    TMaintenanceDialog::mouseDoubleClickEvent(event);
    FormDblClick();
}

void Tform_initialize::FormDblClick()
{
    // Flips the remembered state, which also runs CheckBox_Select_AllClick through toggled: one
    // double click ticks the boxes, the next clears them.
    CheckBox_Select_All->setChecked(!CheckBox_Select_All->isChecked());
    for (QCheckBox* box : Table_Check_Boxes) box->setChecked(CheckBox_Select_All->isChecked());
}

void Tform_initialize::CheckBox_Select_AllClick()
{
    for (QCheckBox* box : Table_Check_Boxes) box->setChecked(CheckBox_Select_All->isChecked());
}

// Works in one direction: the second box follows each change of the first, but can afterwards be
// changed on its own without moving the first.
void Tform_initialize::CheckBox_HUI_YUAN_BIAOClick()
{
    CheckBox_Ji_Fen_Dui_Huan_Biao->setChecked(CheckBox_HUI_YUAN_BIAO->isChecked());
}

void Tform_initialize::MenuItem_Select_All_CheckBoxClick()
{
    // isVisibleTo asks whether the box would show with the window, so the one hidden by FormShow
    // is left out of this loop. It may still follow CheckBox_HUI_YUAN_BIAO through that box's
    // handler.
    for (QCheckBox* box : Table_Check_Boxes)
        if (box->isVisibleTo(this)) box->setChecked(true);
}

void Tform_initialize::MenuItem_Cancel_Select_All_CheckboxClick()
{
    for (QCheckBox* box : Table_Check_Boxes)
        if (box->isVisibleTo(this)) box->setChecked(false);
}

void Tform_initialize::BitBtn_OKClick()
{
    QStringList tables;
    // Box i and entry i belong together because the constructor created the boxes in the order of
    // the entries.
    for (int i = 0; i < Initialize_Entry_Count; ++i)
        if (Table_Check_Boxes[i]->isChecked()) tables << QString::fromLatin1(Initialize_Entries()[size_t(i)].table);
    if (tables.isEmpty()) {
        Show_Message(QStringLiteral("未选中任何数据。"));
        return;
    }
    // Nothing has been changed up to here, so declining simply leaves the window open with its
    // ticks.
    if (!Confirm_Three_Times(QStringLiteral("确认要清空数据(必须连续3次确认才能执行) ？"), true)) return;
    // Each way out below has to undo two things: the busy state, and the upkeep that is ended
    // next. The normal path, giving up and a database error all do so.
    Set_Busy(true);
    // The upkeep behind the till works on the rows emptied here: it ends
    // first and starts again on what is left.
    if (Main_Window()) Main_Window()->End_Database_Upkeep();
    // The table names and dates are captured by value, read from the controls before the work
    // starts. When the user gives up waiting, the work goes on after this method has returned, so
    // it must not refer to the window or to locals here.
    try {
        // One transaction, off the window's thread.
        const bool ended = Run_Write_Waiting(
            [tables, from = DateEdit_Min->date().startOfDay(), to = DateEdit_Max->date().startOfDay()](Connection& c) {
                Initialize_Data(c, tables, from, to);
            });
        Set_Busy(false);
        // Given up, the emptying goes on on its own thread: the upkeep's
        // steps that meet it run again or are left for the next start.
        if (Main_Window()) Main_Window()->Start_Database_Upkeep();
        // Given up: the outcome is not known yet, so no completion message appears and the window
        // stays open.
        if (!ended) return;
    } catch (const DbError& e) {
        // The window is released and the upkeep started again before the message, which waits for
        // the user.
        Set_Busy(false);
        if (Main_Window()) Main_Window()->Start_Database_Upkeep();
        Show_Message(User_Error_Text(e), QString(), DialogIcon::Error);
        return;
    }
    // Other open windows may still show rows that are now gone.
    Refresh_Module_Forms();
    Show_Message(QStringLiteral("数据初始化完毕。"));
    accept();
}

void Tform_initialize::BitBtn_BackupClick()
{
    // Does nothing while there is no main window to open the backup form.
    if (Main_Window()) Main_Window()->Open_Backup_Form();
}
