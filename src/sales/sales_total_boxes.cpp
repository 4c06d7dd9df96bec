// The widths of the order boxes: each shows its whole value up to
// 9,999,999.99 in its own font (the total box's big type included), so a
// total never scrolls inside its box. The frames of the boxes whose text
// changes with every scan are drawn once and kept.
#include "sales/unit_sales.h"

#include "core/shop_settings.h"
#include "core/unit_money.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QEvent>
#include <tuple>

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

namespace {
// The smallest type of a box that shrinks its type to show its text whole.
constexpr int Smallest_Box_Point_Size = 6;
} // namespace

QString Tform_sales::Widest_Total_Text() const
{
    return Format_Money(Settings().Money_Format, Currency::fromString(QStringLiteral("9999999.99")));
}

void Tform_sales::Fit_Total_Boxes()
{
    const QString widest = Widest_Total_Text();
    for (QLineEdit* e : {Edit_Quantity, Edit_Subtotal, Edit_SubTotal1, Edit_Discount, Edit_Point, Edit_Tax, Edit_Shipping,
                         Edit_Total})
        e->setMinimumWidth(Line_Edit_Width_For(e, widest));
    // The big total beside the boxes draws a text wider than itself in
    // smaller type (Steady_Label); it never gets narrower than a zero total.
    const QString zero = Format_Money(Settings().Money_Format, Currency());
    Panel_Total->setMinimumWidth(qMin(150, QFontMetrics(Panel_Total->font()).horizontalAdvance(zero) + 2));
    // The last sale's boxes shrink their type down to the smallest size: on a
    // narrow screen they may be as narrow as the widest figure in that type.
    // (The change's box is in bold type.)
    QLineEdit probe;
    QFont smallest = Edit_Zhao_Ling->font();
    smallest.setPointSize(Smallest_Box_Point_Size);
    probe.setFont(smallest);
    const int narrowest = qMax(Edit_Ying_Fu->minimumSizeHint().width(), Line_Edit_Width_For(&probe, widest));
    for (QLineEdit* e : {Edit_Ying_Fu, Edit_Shi_Shou, Edit_Zhao_Ling}) e->setMinimumWidth(narrowest);
    // Its holder in the layout takes the new size.
    if (QWidget* holder = Panel_Total->parentWidget(); holder && holder != this) holder->updateGeometry();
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
        for (int size = m_largest; size >= Smallest_Box_Point_Size; --size) {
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

namespace {
// The application's style, but a line edit's frame and background are drawn
// once for each size, palette and state and then copied: a box whose text
// changes (every scan, every member find) is painted again with its frame
// as it was, without the style drawing the frame's rounded outline anew.
class Kept_Frame_Style : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        const QTransform t = painter ? painter->transform() : QTransform();
        if (element != PE_PanelLineEdit || !frame || !painter || option->rect.isEmpty()
            || option->palette.base().style() != Qt::SolidPattern || painter->opacity() != 1.0
            || painter->compositionMode() != QPainter::CompositionMode_SourceOver
            || t.type() > QTransform::TxTranslate || t.dx() != int(t.dx()) || t.dy() != int(t.dy())
            || !painter->device() || painter->device()->devicePixelRatio() != 1.0) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const Key key{option->rect.width(), option->rect.height(), int(option->state), frame->lineWidth,
                      frame->midLineWidth, int(frame->features), int(option->direction),
                      option->palette.cacheKey(), int(option->palette.currentColorGroup())};
        auto kept = std::find_if(m_kept.cbegin(), m_kept.cend(), [&](const Kept& k) { return k.key == key; });
        if (kept == m_kept.cend()) {
            if (m_kept.size() >= 64) m_kept.clear();
            QImage image(option->rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QStyleOptionFrame at = *frame;
            at.rect.moveTo(0, 0);
            QPainter p(&image);
            QProxyStyle::drawPrimitive(element, &at, &p, widget);
            p.end();
            m_kept.append({key, image});
            kept = m_kept.cend() - 1;
        }
        painter->drawImage(option->rect.topLeft(), kept->image);
    }

private:
    using Key = std::tuple<int, int, int, int, int, int, int, qint64, int>;
    struct Kept {
        Key key;
        QImage image;
    };
    mutable QList<Kept> m_kept;
};
} // namespace

void Keep_Box_Frames(const QList<QLineEdit*>& boxes)
{
    // One style for every window, on top of the application's own.
    static QPointer<QStyle> kept;
    if (!kept) {
        QStyle* own = QApplication::style();
        QStyle* base = QStyleFactory::create(own->name());
        if (!base || base->metaObject() != own->metaObject()) {
            delete base;
            return;
        }
        kept = new Kept_Frame_Style(base);
        kept->setParent(qApp);
    }
    if (static_cast<QProxyStyle*>(kept.data())->baseStyle()->metaObject() != QApplication::style()->metaObject()) return;
    for (QLineEdit* box : boxes) box->setStyle(kept);
}
