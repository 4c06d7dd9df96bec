// A line sold without a barcode put on the open sale: the no-barcode sale
// window gathers what was typed, the sale builds the line
// (No_Barcode_Sale_Line) and puts it on as a scanned line is put on.
#include "sales/unit_sales.h"

#include "checkout/sale_lines.h"
#include "core/lookup_basics.h"
#include "core/shop_settings.h"
#include "sales/sale_line_rows.h"
#include "sales/sales_services.h"
#include "sales/unit_no_barcode_sales.h"
#include "widgets/dbgrid.h"
#include "widgets/lookups.h"
#include "widgets/window_reads.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <utility>

bool Tform_sales::Add_No_Barcode_Line(No_Barcode_Values values)
{
    // A paid sale still shown is emptied: the line starts a new sale.
    if (!DBGrid_Sales->isEnabled()) BitBtn_Empty_Items->click();

    // The warehouse the box names goes with the line; "所有仓库", a blank or
    // a hidden box leave the line's own.
    const QString warehouse = ComboBox_CANG_KU->currentText().trimmed();
    if (ComboBox_CANG_KU->isVisible() && ComboBox_CANG_KU->currentText() != All_Warehouses_Text
        && !warehouse.isEmpty())
        values.warehouse = warehouse;
    // Item "0"'s points and commission (the line's item), read at once off
    // the window's thread; given up, nothing is added.
    auto item0 = std::make_shared<std::pair<Currency, Currency>>();
    if (!Read_Waiting(this, [item0](Connection& c) {
            item0->first = Item_Points_By_Id(c, QStringLiteral("0"));
            item0->second = Item_Commission_By_Id(c, QStringLiteral("0"));
        }))
        return false;
    values.itemPoints = item0->first;

    Item_Entry_Terms t = Entry_Terms();
    t.salesman = ComboBox_Salesman->currentText().trimmed();

    // The line that takes the quantity: the current one when it is equal,
    // else the first equal one, when the shop merges the same item.
    const Sale_Model& sale = Sale_Now();
    auto equal = [&](int r) {
        const Order_Money_Line& l = sale.lines[r];
        return No_Barcode_Line_Matches(l.name, l.price, l.listPrice, values.name, values.price);
    };
    int row = -1;
    if (Settings().Merge_Same_Item && !sale.lines.isEmpty()) {
        if (sale.currentLine >= 0 && sale.currentLine < sale.lines.size() && equal(sale.currentLine))
            row = sale.currentLine;
        for (int r = 0; row < 0 && r < sale.lines.size(); ++r)
            if (equal(r)) row = r;
    }

    Order_Money_Line line = No_Barcode_Sale_Line(values, t, row >= 0 ? &sale.lines[row] : nullptr);
    // The window never sets the purchase price: an empty one stays empty.
    const quint64 purchase = Sale_Line_Blank_Bit(Sale_Line::JIN_JIA);
    line.blankNumbers = row >= 0 ? sale.lines[row].blankNumbers & purchase : purchase;
    line.commissionPerUnit = item0->second;
    return Put_Sale_Line(line, row);
}
