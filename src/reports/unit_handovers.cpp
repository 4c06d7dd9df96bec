/*
 * Lists the shift hand-overs of JIAO_BAN_BIAO for a date range, narrowed on request to one shop,
 * cashier and till. The constructor builds the boxes and runs the first search; a search takes the
 * filter boxes through filterText into Handover_List_Sql, and Open_List opens the bound statement.
 * List_After_Open then empties the totals and has them summed off the window's thread, while
 * Status_Panels describes the current row. The filter boxes get their entries from a background
 * read of their own, so a search has to work while they hold only their first entry.
 */
#include "reports/unit_handovers.h"

#include "widgets/date_presets.h"
#include "core/background_read.h"
#include "core/lookup_basics.h"
#include "core/lookup_statements.h"
#include "core/dialogs.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "window_base/employee_rights.h"
#include "window_base/main_window_link.h"
#include "widgets/widget_factory.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>

Tform_handovers* form_handovers = nullptr;

CORVANE_MODULE_WINDOW(Tform_handovers, form_handovers, Handovers_Entries)

QString Handover_List_Sql(const Handover_Filters& f, QVariantMap& params)
{
    // Both ends of the date range belong to it, so from and to on the same day give that day's
    // hand-overs. ID is read although Grid_Columns does not show it: Reopen_List_Queries needs it
    // to find the row again.
    QString sql = QStringLiteral(
        "Select ID,RI_QI,SHOU_YIN_YUAN,SHOU_YIN_TAI,YING_JIAO_JIN_E,SHI_JIAO_JIN_E,CHANG_DUAN_KUAN_JIN_E,KAI_SHI_SHI_JIAN,"
        "JIE_SHU_SHI_JIAN,CAO_ZUO_YUAN,SHI_JIAN from JIAO_BAN_BIAO Where (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI)");
    // Values left in the caller's map would be bound to names the statement no longer has, so it
    // starts empty.
    params.clear();
    params.insert(QStringLiteral("MIN_RI_QI"), f.from);
    params.insert(QStringLiteral("MAX_RI_QI"), f.to);
    // The column's name serves as the name of its bound value too, so a column can be added once
    // per statement. A till of " a1 " adds and(UPPER(SHOU_YIN_TAI)=UPPER(:SHOU_YIN_TAI)) and binds
    // "a1"; a blank value adds neither text nor parameter, which is how a filter is off.
    auto add = [&](const char* column, const QString& value) {
        if (value.trimmed().isEmpty()) return;
        const QString c = QString::fromLatin1(column);
        sql += QStringLiteral(" and(UPPER(%1)=UPPER(:%1)) ").arg(c);
        params.insert(c, value.trimmed());
    };
    add("GONG_SI_MING_CHENG", f.shop);
    add("SHOU_YIN_YUAN", f.cashier);
    add("SHOU_YIN_TAI", f.till);
    return sql + QStringLiteral(" order by id");
}

namespace {

// The hand-overs' shops, cashiers and tills of the filter boxes, after each
// box's first entry: read off the window's thread (each reads every
// hand-over the shop has kept), added once they are in.
void fillFilters(Background_Read& read, const QList<std::pair<QComboBox*, QString>>& boxes, const QStringList& columns)
{
    // The first entry is set before the read starts and stays at index 0, the index filterText
    // takes for "no filter".
    for (const auto& [combo, first] : boxes) {
        combo->clear();
        combo->addItem(first);
        combo->setCurrentIndex(0);
    }
    // Shared by the two functions below: the reading one fills it, the finishing one empties it
    // into the boxes, and both run on after fillFilters has returned.
    auto found = std::make_shared<QList<QStringList>>();
    // The reading function gets a connection of its own and touches no widget, since Qt widgets
    // may be used only on the window's thread. It captures the column names by value for the same
    // reason as the shared list: the caller's are gone by then.
    read.start(
        Shared_Connection().params(),
        std::function<void(Connection&)>([found, columns](Connection& c) {
            // A column name cannot be bound as a value, so it is put into the statement as text;
            // the names passed in are the constructor's literals. The lists are kept in the order
            // of the columns.
            for (const QString& column : columns) {
                QSqlQuery q = Sql_Exec(c, QStringLiteral("SELECT DISTINCT %1 FROM JIAO_BAN_BIAO").arg(column));
                QStringList values;
                while (Fetch_Next(q)) values << q.value(0).toString();
                *found << values;
            }
        }),
        [found, boxes](const QString& error) {
            // After a failed read the boxes keep their first entry alone, and the list can still
            // be searched by date.
            if (!error.isEmpty()) return;
            // Box and list belong together by position, so the boxes and columns passed in must be
            // in the same order. The second bound stops at the lists that were read.
            for (int i = 0; i < boxes.size() && i < found->size(); ++i) boxes[i].first->addItems(found->at(i));
        });
}

} // namespace

// The order matters at the end: the search reads the date and filter boxes and the opened list
// writes the totals boxes, so all of them must exist before BitBtn_SearchClick runs.
Tform_handovers::Tform_handovers() : TListWindow(QStringLiteral("form_handovers"), QStringLiteral("JIAO_BAN_BIAO"))
{
    PopupMenu_DBGrid->setObjectName(QStringLiteral("PopupMenu_DBGrid_JIAO_BAN_BIAO"));
    auto label = [this](const QString& text) {
        auto* l = new QLabel(text, Panel_Top);
        Add_Tool_Widget(l);
    };
    auto combo = [this](const char* name, bool editable, Value_Kind kind = Value_Kind::Text) {
        auto* c = Make<QComboBox>(Panel_Top, name, kind);
        c->setEditable(editable);
        c->setMinimumWidth(100);
        Add_Tool_Widget(c);
        return c;
    };
    Add_Tool_Date_Strip(ComboBox_Date, DateEdit_Min, DateEdit_Max);
    ComboBox_Date->setMinimumWidth(100);
    label(QStringLiteral("店铺名称："));
    ComboBox_Company_Name = combo("ComboBox_Company_Name", true, Value_Kind::Shop_Name);
    label(QStringLiteral("收银员："));
    ComboBox_Cashier = combo("ComboBox_Cashier", true);
    label(QStringLiteral("收银台："));
    ComboBox_Cashier_ID = combo("ComboBox_Cashier_ID", true, Value_Kind::Till_Number);
    BitBtn_Search = Make<QPushButton>(Panel_Top, "BitBtn_Search", QStringLiteral("查询(F1)"));
    Add_Tool_Widget(BitBtn_Search);
    BitBtn_hand_over = Make<QPushButton>(Panel_Top, "BitBtn_hand_over", QStringLiteral("开始交班(F2)"));
    Add_Tool_Widget(BitBtn_hand_over);
    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    connect(BitBtn_hand_over, &QPushButton::clicked, this, [this] { BitBtn_hand_overClick(); });

    // The totals bar, in front of the close button.
    Add_Foot_Total(Label_JIAO_BAN_CI_SHU, Edit_JIAO_BAN_CI_SHU, "Label_JIAO_BAN_CI_SHU", "Edit_JIAO_BAN_CI_SHU",
          QStringLiteral("交班次数："));
    Add_Foot_Total(Label_YING_JIAO_JIN_E, Edit_YING_JIAO_JIN_E, "Label_YING_JIAO_JIN_E", "Edit_YING_JIAO_JIN_E",
          QStringLiteral("应交金额："));
    Add_Foot_Total(Label_SHI_JIAO_JIN_E, Edit_SHI_JIAO_JIN_E, "Label_SHI_JIAO_JIN_E", "Edit_SHI_JIAO_JIN_E",
          QStringLiteral("实交金额："));
    Add_Foot_Total(Label_CHANG_DUAN_KUAN_JIN_E, Edit_CHANG_DUAN_KUAN_JIN_E, "Label_CHANG_DUAN_KUAN_JIN_E",
          "Edit_CHANG_DUAN_KUAN_JIN_E", QStringLiteral("长短款金额："));

    QMenu* m = PopupMenu_DBGrid;
    // The menu entry clicks the button instead of calling its handler, so a disabled button
    // disables the entry's effect too.
    MenuItem_handover = Popup_Entry(m, "MenuItem_handover", QStringLiteral("开始交班"), [this] { BitBtn_hand_over->click(); });
    Popup_Separator(m);
    MenuItem_Export_Data = Popup_Entry(m, "MenuItem_Export_Data", QStringLiteral("导出数据"), [this] { Export_Command(0); });
    MenuItem_Print_Data = Popup_Entry(m, "MenuItem_Print_Data", QStringLiteral("打印报表"), [this] { MenuItem_Print_DataClick(); });
    Popup_Separator(m);
    MenuItem_Delete_Record = Popup_Entry(m, "MenuItem_Delete_Record", QStringLiteral("删除记录"), [this] { Delete_Command(); });

    // The texts of the boxes and the columns pair up by position: shop, cashier, till.
    fillFilters(*new Background_Read(this),
                {{ComboBox_Company_Name, QStringLiteral("所有店铺")},
                 {ComboBox_Cashier, QStringLiteral("所有收银员")},
                 {ComboBox_Cashier_ID, QStringLiteral("所有收银台")}},
                {QStringLiteral("GONG_SI_MING_CHENG"), QStringLiteral("SHOU_YIN_YUAN"), QStringLiteral("SHOU_YIN_TAI")});
    // This search need not wait for the filter lists: the three boxes stand on their first entry,
    // so only the date range applies.
    BitBtn_SearchClick();
    Show_List_Page();
}

Tform_handovers::~Tform_handovers()
{
    // Only the window the global points at clears it; the end of another instance must not take
    // away the one in use.
    if (form_handovers == this) form_handovers = nullptr;
}

QString Tform_handovers::filterText(const QComboBox* combo) const
{
    // The entry the box shows: the one chosen, or the one whose text was
    // typed (letter case aside when no entry has it exactly). The first
    // entry ("所有…") and a typed text that is no entry drop the filter.
    const QString text = combo->currentText();
    // In an editable combo box typing changes the text but not the current index, so the index
    // counts only when its entry still reads the same. With "Li" at index 2 and "li" typed, the
    // exact look-up fails, the second one finds index 2, and the filter becomes "Li".
    int index = combo->currentIndex();
    if (index < 0 || combo->itemText(index) != text) {
        index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0) index = combo->findText(text, Qt::MatchFixedString);
    }
    // Index 0 is the "所有…" entry and -1 a text found nowhere; both give the empty string that
    // Handover_List_Sql skips.
    if (index <= 0) return QString();
    return combo->itemText(index).trimmed();
}

void Tform_handovers::BitBtn_SearchClick()
{
    // The order follows the fields of Handover_Filters: from, to, shop, cashier, till. A start
    // later than the end is passed on as it is and matches no row.
    Handover_Filters f{DateEdit_Min->date(), DateEdit_Max->date(), filterText(ComboBox_Company_Name),
                       filterText(ComboBox_Cashier), filterText(ComboBox_Cashier_ID)};
    QVariantMap params;
    const QString sql = Handover_List_Sql(f, params);
    Open_List(sql, QString(), params);
}

void Tform_handovers::BitBtn_hand_overClick()
{
    if (Main_Window_Link* main = Main_Window()) main->Open_Hand_Over_Form();
}

bool Tform_handovers::FormKeyDown(QKeyEvent* event)
{
    // The keys count only without a modifier; Shift+F1, for example, goes on to TListWindow. The
    // key is reported as used even when the button is disabled and the click does nothing.
    if (event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_F1) {
            BitBtn_Search->click();
            return true;
        }
        if (event->key() == Qt::Key_F2) {
            BitBtn_hand_over->click();
            return true;
        }
    }
    return TListWindow::FormKeyDown(event);
}

QList<GridColumnSetup> Tform_handovers::Grid_Columns() const
{
    // The fields named below must be in the select list of Handover_List_Sql. The shop is not: it
    // can be filtered by but is not shown.
    const QString money = Settings().Money_Format;
    return {{QStringLiteral("RI_QI"), QStringLiteral("日期"), 0.1, Qt::AlignLeft | Qt::AlignVCenter, {}},
            {QStringLiteral("SHOU_YIN_YUAN"), QStringLiteral("收银员"), 0.1, Qt::AlignLeft | Qt::AlignVCenter, {}},
            {QStringLiteral("SHOU_YIN_TAI"), QStringLiteral("收银台"), 0.1, Qt::AlignLeft | Qt::AlignVCenter, {}},
            {QStringLiteral("YING_JIAO_JIN_E"), QStringLiteral("应交金额"), 0.08, Qt::AlignRight | Qt::AlignVCenter, money},
            {QStringLiteral("SHI_JIAO_JIN_E"), QStringLiteral("实交金额"), 0.08, Qt::AlignRight | Qt::AlignVCenter, money},
            {QStringLiteral("CHANG_DUAN_KUAN_JIN_E"), QStringLiteral("长短款金额"), 0.08, Qt::AlignRight | Qt::AlignVCenter, money},
            {QStringLiteral("KAI_SHI_SHI_JIAN"), QStringLiteral("开始时间"), 0.1, Qt::AlignLeft | Qt::AlignVCenter, {}},
            {QStringLiteral("JIE_SHU_SHI_JIAN"), QStringLiteral("结束时间"), 0.1, Qt::AlignLeft | Qt::AlignVCenter, {}},
            {QStringLiteral("CAO_ZUO_YUAN"), QStringLiteral("操作员"), 0.1, Qt::AlignLeft | Qt::AlignVCenter, {}},
            {QStringLiteral("SHI_JIAN"), QStringLiteral("操作时间"), 0.25, Qt::AlignLeft | Qt::AlignVCenter, {}}};
}

void Tform_handovers::Reopen_List_Queries()
{
    // The ID is taken before Close, while the current row can still be read. An empty list gives a
    // null value, so there is no row to return to.
    const QVariant id = List_Has_Rows() ? List_Query->FieldValue(QStringLiteral("ID")) : QVariant();
    List_Query->SetFiltered(false);
    List_Query->Close();
    Open_List_Search(id);
}

void Tform_handovers::List_After_Open()
{
    // The totals of the list as it opened; a delete leaves them until the
    // next search or hand-over.
    // Read off the window's thread: the boxes are empty until they are in
    // (never the totals of the list before).
    for (QLineEdit* box : {Edit_JIAO_BAN_CI_SHU, Edit_YING_JIAO_JIN_E, Edit_SHI_JIAO_JIN_E, Edit_CHANG_DUAN_KUAN_JIN_E}) box->clear();
    // The results arrive in the order of these expressions: t.value(0) is the count, 1 the
    // expected cash, 2 the counted cash, 3 the over/short. An expression added in the middle moves
    // the indexes below.
    Start_List_Totals({QStringLiteral("count(*)"), QStringLiteral("sum(YING_JIAO_JIN_E)"), QStringLiteral("sum(SHI_JIAO_JIN_E)"),
                       QStringLiteral("sum(CHANG_DUAN_KUAN_JIN_E)")},
                      [this](const QVariantList& t) {
                          // The count in the quantity format.
                          Edit_JIAO_BAN_CI_SHU->setText(Format_Quantity(Currency::fromInt(t.value(0).toLongLong())));
                          Edit_YING_JIAO_JIN_E->setText(Format_Money(Currency::fromVariant(t.value(1))));
                          Edit_SHI_JIAO_JIN_E->setText(Format_Money(Currency::fromVariant(t.value(2))));
                          Edit_CHANG_DUAN_KUAN_JIN_E->setText(Format_Money(Currency::fromVariant(t.value(3))));
                      });
}

void Tform_handovers::Status_Panels(QString& first, QString& second)
{
    auto text = [this](const char* f) { return List_Query->FieldByName(QString::fromLatin1(f))->DisplayText(); };
    auto money = [this](const char* f) {
        return Format_Money(List_Query->FieldByName(QString::fromLatin1(f))->AsCurrency());
    };
    // The count of a paged list is read off the window's thread.
    const qint64 count = Status_Row_Count();
    // A negative count means it is not known yet. Status_Counting_Panels may then fill both panels
    // itself; if it does not, the first panel keeps its present text and only the second, about
    // the current row, is written.
    if (count < 0 && Status_Counting_Panels(first, second)) return;
    first = count < 0 ? StatusBar1->PanelText(0) : QStringLiteral("共 ") + QString::number(count) + QStringLiteral(" 条");
    second = QStringLiteral("交班日期：") + text("RI_QI") + QStringLiteral("  收银员：") + text("SHOU_YIN_YUAN")
        + QStringLiteral("  应交金额：") + money("YING_JIAO_JIN_E") + QStringLiteral("  实交金额：") + money("SHI_JIAO_JIN_E")
        + QStringLiteral("  长短款金额：") + money("CHANG_DUAN_KUAN_JIN_E") + QStringLiteral("  开始时间：")
        + text("KAI_SHI_SHI_JIAN") + QStringLiteral("  结束时间：") + text("JIE_SHU_SHI_JIAN") + QStringLiteral("  操 作 员：")
        + text("CAO_ZUO_YUAN");
}

bool Tform_handovers::Delete_Refused()
{
    // An administrator passes without a message. Anyone else is told which login is needed, and
    // the true returned stands for the refusal.
    if (Employee_Is_Administrator(Shared_Connection())) return false;
    Show_Message(QStringLiteral("请以管理员admin身份登陆执行此操作。"));
    return true;
}

void Tform_handovers::MenuItem_Print_DataClick()
{
    // Unlike the search, this takes the text the boxes show, so a filter that is off prints as its
    // "所有…" entry. The function below borrows this string by reference, which holds only while
    // this method is running.
    const QString range = QStringLiteral("日期：") + DateEdit_Min->text() + QStringLiteral("-") + DateEdit_Max->text()
        + QStringLiteral("   店铺名称：") + ComboBox_Company_Name->currentText().trimmed() + QStringLiteral("   收银员：")
        + ComboBox_Cashier->currentText().trimmed();
    Print_Command(
        QStringLiteral("hand_overs.lrf"),
        [&] {
            // Each pair is a memo of the report and its text. The totals join the footer's label
            // and box, so the paper shows the same formatted figures as the window. The bracketed
            // words are passed on as they are, for the report to fill in.
            return List_Print_Texts{
                {QStringLiteral("Memo_RI_QI"), QStringLiteral("交班日期")},
                {QStringLiteral("Memo_SHOU_YIN_YUAN"), QStringLiteral("收银员")},
                {QStringLiteral("Memo_YING_JIAO_JIN_E"), QStringLiteral("应交金额")},
                {QStringLiteral("Memo_SHI_JIAO_JIN_E"), QStringLiteral("实交金额")},
                {QStringLiteral("Memo_CHANG_DUAN_KUAN_JIN_E"), QStringLiteral("长短款")},
                {QStringLiteral("Memo_KAI_SHI_SHI_JIAN"), QStringLiteral("开始时间")},
                {QStringLiteral("Memo_JIE_SHU_SHI_JIAN"), QStringLiteral("结束时间")},
                {QStringLiteral("Memo_CAO_ZUO_YUAN"), QStringLiteral("操作员")},
                {QStringLiteral("Memo_RI_QI_FAN_WEI"), range},
                {QStringLiteral("Memo_ZONG_CI_SHU"), Label_JIAO_BAN_CI_SHU->text() + Edit_JIAO_BAN_CI_SHU->text()},
                {QStringLiteral("Memo_ZONG_YING_JIAO"), Label_YING_JIAO_JIN_E->text() + Edit_YING_JIAO_JIN_E->text()},
                {QStringLiteral("Memo_ZONG_SHI_JIAO"), Label_SHI_JIAO_JIN_E->text() + Edit_SHI_JIAO_JIN_E->text()},
                {QStringLiteral("Memo_CHANG_DUAN_KUAN"),
                 Label_CHANG_DUAN_KUAN_JIN_E->text() + Edit_CHANG_DUAN_KUAN_JIN_E->text()},
                {QStringLiteral("Memo_Title"), QStringLiteral("交班记录表")},
                {QStringLiteral("MemoDateTime"), QStringLiteral("打印时间: [Date] [Time]")},
                {QStringLiteral("MemoPage"), QStringLiteral("第 [PAGE#] 页  共 [TOTALPAGES] 页")},
            };
        },
        Missing_Report_Message(QStringLiteral("hand_overs.lrf")),
        {QStringLiteral("Memo_YING_JIAO_JIN_E_VALUE"), QStringLiteral("Memo_SHI_JIAO_JIN_E_VALUE"),
         QStringLiteral("Memo_CHANG_DUAN_KUAN_JIN_E_VALUE")});
}
