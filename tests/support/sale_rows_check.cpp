/*
 * Compares what the sales window shows with the sale model behind it and describes the first
 * difference, or returns an empty string when they agree. The order boxes are checked first, then
 * the number of lines, then each row against the model's line at the same position.
 */
#include "support/sale_rows_check.h"

#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "sale_model/item_lines.h"
#include "sales/sale_line_rows.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Empty when every order box shows its term, else the first that does not.
QString Terms_Boxes_Disagreement(const Tform_sales& w)
{
    const Sale_Order_Terms& t = w.Open_Sale_Model().terms;
    // Compares amounts, not their writing; an empty result means the box agrees.
    auto money = [](const char* box, const QString& text, Currency term) {
        return Text_To_Currency(text) == term
                   ? QString()
                   : QStringLiteral("%1 shows %2, the term is %3").arg(QLatin1String(box), text, term.toPlainString());
    };
    for (const QString& d : {money("Edit_Shipping", w.Edit_Shipping->text(), t.shipping),
                             money("Edit_Discount_Rate", w.Edit_Discount_Rate->text(), t.rate),
                             money("Edit_Discount", w.Edit_Discount->text(), t.discount)})
        if (!d.isEmpty()) return d;
    if (w.ComboBox_Price_Type->currentIndex() != t.priceType)
        return QStringLiteral("ComboBox_Price_Type shows %1, the term is %2")
            .arg(w.ComboBox_Price_Type->currentIndex())
            .arg(t.priceType);
    if (w.Edit_Promo_Code->text().trimmed() != t.promoCode)
        return QStringLiteral("Edit_Promo_Code shows %1, the term is %2").arg(w.Edit_Promo_Code->text(), t.promoCode);
    // The two menu items must be opposites: with perLineRounding true, the first is checked and
    // the second is not. Both checked, or neither, disagrees whatever the term is.
    if (w.MenuItem_Mei_Xiang->isChecked() != t.perLineRounding || w.MenuItem_Zheng_Ti->isChecked() == t.perLineRounding)
        return QStringLiteral("the rounding scope menu disagrees with the term %1").arg(t.perLineRounding ? 1 : 0);
    return QString();
}

} // namespace

QString Sale_Rows_Disagreement(const Tform_sales& w)
{
    if (const QString d = Terms_Boxes_Disagreement(w); !d.isEmpty()) return d;
    const QList<Order_Money_Line>& lines = w.Open_Sale_Model().lines;
    const TMemDataset* ds = w.MemDataset_Sales;
    // A closed dataset counts as no rows, so it agrees only with a sale without lines. Equal
    // counts also keep lines[r] within range below.
    const int rows = ds->Active() ? ds->ViewRowCount() : 0;
    if (rows != lines.size()) return QStringLiteral("%1 lines in the sale, %2 rows").arg(lines.size()).arg(rows);
    QString differs;
    for (int r = 0; r < rows && differs.isEmpty(); ++r)
        ds->WithViewRow(r, [&] {
            Order_Money_Line shown = Sale_Line_Of_Row(*ds);
            // The line rebuilt from the row is marked under the shop's current below-cost setting
            // before it is compared with the model's line.
            Mark_Sale_Line(shown, Settings().Allow_Below_Cost);
            if (const QString d = Sale_Line_Difference(lines[r], shown); !d.isEmpty())
                differs = QStringLiteral("line %1: %2").arg(r + 1).arg(d);
        });
    return differs;
}
