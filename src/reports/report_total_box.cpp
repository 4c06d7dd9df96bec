/*
 * Works out the least width at which a line edit shows a fixed sample amount whole: the sample's
 * advance in the box's own font, plus text margins, inner padding and both frame edges.
 */
#include "reports/report_total_box.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

const QString& Report_Total_Sample()
{
    static const QString sample = QStringLiteral("-9,999,999.99");
    return sample;
}

int Report_Total_Box_Width(const QLineEdit* box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    // A box without a frame gets a frame width of zero.
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QMargins text = box->textMargins();
    // The line edit keeps 2 pixels on either side of its text.
    const int inner = QFontMetrics(box->font()).horizontalAdvance(Report_Total_Sample()) + 4 + text.left() + text.right();
    return inner + 2 * option.lineWidth;
}

void Fit_Report_Total_Box(QLineEdit* box) { box->setMinimumWidth(Report_Total_Box_Width(box)); }
