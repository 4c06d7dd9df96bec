// Holding the open sale as a held-order file, and the sales window's
// take-back and return commands.
#include "sales/held_orders.h"

#include "checkout/sale_lines.h"
#include "core/csv.h"
#include "core/dialogs.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "core/rights_table.h"
#include "sales/return_exchange_link.h"
#include "sales/sale_line_rows.h"
#include "sales/unit_sales.h"
#include "sales/unit_unhold_order.h"
#include "window_base/employee_rights.h"
#include "window_base/module_form.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <algorithm>

namespace {

std::function<QDateTime()>& heldClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

Return_Exchange_Opener& returnOpener()
{
    static Return_Exchange_Opener opener;
    return opener;
}

} // namespace

QString Held_Orders_Folder()
{
    const QString folder = Program_Path(QStringLiteral("orders\\"));
    QDir().mkpath(folder);
    return folder;
}

QString Held_Order_Path(const QString& name)
{
    // Joined as text under the folder's absolute path: a name is never read
    // as a path of its own (an absolute one, or ":..." of Qt's resources).
    return QDir(Held_Orders_Folder()).absolutePath() + QLatin1Char('/') + name + QStringLiteral(".ord");
}

QStringList Held_Order_Names()
{
    QStringList names = Find_Files(Held_Orders_Folder(), QStringLiteral(".ord"));
    // Descending order: default-named orders show the newest first.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toUtf8() > b.toUtf8(); });
    return names;
}

QString Default_Held_Order_Name(const QDateTime& at)
{
    return at.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

QString Held_Order_Name_Of(const QString& typed, const QDateTime& at, QString* refusal)
{
    const QString name = typed.trimmed();
    if (name.isEmpty()) return Default_Held_Order_Name(at);
    // A plain file name inside the held-orders folder, nothing else.
    bool bad = name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))
               || name.contains(QStringLiteral("..")) || name == QLatin1String(".");
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control) bad = true;
    if (bad) {
        if (refusal) *refusal = QStringLiteral("单据名称不能含有“/”、“\\”、“:”、“..”或控制字符，请重新挂单。");
        return QString();
    }
    return name;
}

void Set_Held_Order_Clock(std::function<QDateTime()> clock) { heldClock() = std::move(clock); }

QDateTime Held_Order_Now() { return heldClock() ? heldClock()() : QDateTime::currentDateTime(); }

bool Write_Held_Order(const QList<Order_Money_Line>& lines, const QString& file)
{
    TMemDataset rows;
    Define_Sale_Lines(rows);
    for (const Order_Money_Line& l : lines) {
        rows.Append();
        Write_Sale_Line_Row(rows, l);
        rows.Post();
    }
    return Write_Csv_File(rows, file, 1, false, CsvNumbers::Full);
}

QList<Order_Money_Line> Held_Order_Lines(TDataSet& rows)
{
    QList<Order_Money_Line> lines;
    if (!rows.Active()) return lines;
    const TBookmark back = rows.GetBookmark();
    rows.DisableControls();
    for (rows.First(); !rows.Eof(); rows.Next()) lines << Sale_Line_Of_Row(rows);
    if (back.isValid()) rows.GotoBookmark(back);
    rows.EnableControls();
    return lines;
}

void Set_Return_Exchange_Opener(Return_Exchange_Opener opener) { returnOpener() = std::move(opener); }

// ============================================================================
// The sales window's commands
// ============================================================================

QList<int> Tform_sales::Take_Back_Held_Lines(const QList<Order_Money_Line>& lines)
{
    if (!DBGrid_Sales->isEnabled()) BitBtn_Empty_ItemsClick();
    QList<int> refused;
    Currency discountSum;
    if (!lines.isEmpty()) {
        // The present sale is held first (the cashier names it); after a
        // Cancel there both sets of lines stay.
        if (!m_sale.lines.isEmpty()) BitBtn_Hold_OrderClick();
        Set_Price_Type_Term(lines.first().priceType.value_or(0));
        // Each line goes on the sale through the sale's line check.
        for (int position = 0; position < lines.size(); ++position) {
            if (Take_Back_Line(lines[position])) discountSum += m_sale.lines.constLast().discount;
            else refused << position;
        }
    }
    // The sale-level values from the last line taken back.
    if (!m_sale.lines.isEmpty()) {
        const Order_Money_Line last = m_sale.lines.constLast();
        Edit_Card_Id->setText(last.memberCard);
        if (!last.memberCard.trimmed().isEmpty()) Find_Member(last.memberCard);
        Edit_Cashier_ID->setText(last.till);
        ComboBox_CANG_KU->setCurrentText(last.warehouse);
        Set_Promo_Code_Term(last.promoCode);
        Set_Order_Discount_Term(Format_Money(Settings().Money_Format, discountSum));
        Set_Order_Rate_Term(Format_Money(Settings().Money_Format, last.rate));
        Sum_Totals();
    }
    return refused;
}

bool Tform_sales::BitBtn_Hold_OrderClick()
{
    // Only an open sale with lines (not a paid sale kept on screen).
    if (!DBGrid_Sales->isEnabled() || !MemDataset_Sales->Active() || MemDataset_Sales->IsEmpty()) return false;
    const QString folder = Held_Orders_Folder();
    const QDateTime now = Held_Order_Now();
    QString answer = Default_Held_Order_Name(now);
    if (!Input_Box(QStringLiteral("单据名称"), QStringLiteral("请输入要挂起的单据名称："), answer)) return false;
    QString refusal;
    const QString name = Held_Order_Name_Of(answer, now, &refusal);
    if (name.isEmpty()) {
        Show_Message(refusal);
        return false;
    }
    const QString file = Held_Order_Path(name);
    if (QFileInfo::exists(file)
        && Ask(QStringLiteral("挂起的单据“") + name + QStringLiteral("”已存在，要替换它吗？"), QStringLiteral("确认"),
               DialogButtons::YesNo, DialogDefault::No, DialogIcon::Question) != DialogAnswer::Yes)
        return false;
    // The sale is emptied only when its lines are in the file.
    if (!Write_Held_Order(m_sale.lines, file)) return false;
    BitBtn_Empty_ItemsClick();
    return true;
}

void Tform_sales::BitBtn_Unhold_OrderClick()
{
    if (Find_Component(QStringLiteral("form_unhold_order"))) return;
    auto* w = new Tform_unhold_order;
    w->setWindowTitle(QStringLiteral("取单"));
    w->Fill_List(Held_Order_Names());
    w->Show_Modal();
}

void Tform_sales::BitBtn_Return_Exchange_ItemsClick()
{
    if (!Check_Employee_Right("Q_TUI_HUO_HUAN_HUO")) return;
    if (Find_Component(QStringLiteral("form_return_exchange_item"))) return;
    if (!returnOpener()) {
        Show_Message(QStringLiteral("此功能尚未提供。"));
        return;
    }
    returnOpener()();
}
