// The widths of the order boxes: each shows its whole value up to
// 9,999,999.99 in its own font (the total box's big type included), so a
// total never scrolls inside its box.
#include "sales/unit_sales.h"

#include "foundation/settings_cache.h"
#include "foundation/unit_money.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QEvent>

int Line_Edit_Width_For(const QLineEdit* e, const QString& text)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QMargins tm = e->textMargins();
    const QMargins cm = e->contentsMargins();
    // QLineEdit keeps 2 pixels free on either side of its text.
    const int textWidth = QFontMetrics(e->font()).horizontalAdvance(text) + 2 * 2 + tm.left() + tm.right()
                        + cm.left() + cm.right() + 2;
    const QSize contents(textWidth, QFontMetrics(e->font()).height());
    return e->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, contents, e).width();
}

QString Tform_sales::Widest_Total_Text() const
{
    return Format_Money(Money_Format, Currency::fromString(QStringLiteral("9999999.99")));
}

void Tform_sales::Fit_Total_Boxes()
{
    const QString widest = Widest_Total_Text();
    for (QLineEdit* e : {Edit_Quantity, Edit_Subtotal, Edit_SubTotal1, Edit_Discount, Edit_Point, Edit_Tax, Edit_Shipping,
                         Edit_Total})
        e->setMinimumWidth(Line_Edit_Width_For(e, widest));
    // The big total beside the boxes draws a text wider than itself in
    // smaller type (Steady_Label).
    Panel_Total->setMinimumWidth(qMin(150, QFontMetrics(Panel_Total->font()).horizontalAdvance(widest) + 8));
}

namespace {
// Sets the box's type to the largest size up to its own at which the box
// shows its whole text.
class Sales_Box_Type_Fitter : public QObject {
public:
    Sales_Box_Type_Fitter(QLineEdit* box, int largest) : QObject(box), m_box(box), m_largest(largest)
    {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this] { fit(); });
        fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::Resize) fit();
        return false;
    }

private:
    void fit()
    {
        if (m_fitting) return;
        m_fitting = true;
        QFont f = m_box->font();
        for (int size = m_largest; size >= 6; --size) {
            f.setPointSize(size);
            m_box->setFont(f);
            if (Line_Edit_Width_For(m_box, m_box->text()) <= m_box->width()) break;
        }
        m_fitting = false;
    }

    QLineEdit* m_box;
    int m_largest;
    bool m_fitting = false;
};
} // namespace

void Keep_Text_In_Box(QLineEdit* box, int largestPointSize)
{
    new Sales_Box_Type_Fitter(box, largestPointSize);
}
