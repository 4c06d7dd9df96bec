/*
 * Draws one prepared page onto a QPainter, or into a white image of its own. Each placed item has
 * its millimetre box scaled to device units and is then drawn by the kind of its object: fill
 * first, text or bars over it, frame last so that the fill does not cover it. Fonts are measured
 * against the painter's own device and kept for the length of one page. The image path only
 * prepares a painter at the wanted resolution and then runs the same page drawing.
 */
#include "platform/report/report_painter.h"

#include "platform/report/report_barcode.h"
#include "platform/report/report_text_fit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

QRectF Mm_To_Device(const QRectF& mm, double k)
{
    return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
}

void Report_Paint_Frames(QPainter& p, const ReportObject& o, const QRectF& r, double k)
{
    if (!o.frames) return;
    QPen pen(o.frameColor);
    // Half a device unit is the floor, so a hairline at low resolution does not fade away.
    pen.setWidthF(std::max(o.frameWidth * k, 0.5));
    // Square caps run half a pen width past each end, which closes the corners where two sides
    // meet.
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    if (o.frames & ReportObject::FrameLeft) p.drawLine(r.topLeft(), r.bottomLeft());
    if (o.frames & ReportObject::FrameTop) p.drawLine(r.topLeft(), r.topRight());
    if (o.frames & ReportObject::FrameRight) p.drawLine(r.topRight(), r.bottomRight());
    if (o.frames & ReportObject::FrameBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
}

// The metrics belong to this font on the painter's device, so measured widths match what is drawn.
struct ReportPaintFont {
    QFont font;
    QFontMetricsF metrics;
};

// Draws a text in its box; `broken` says the layout broke it into lines
// (one under the other, as they are).
void Report_Paint_Text(QPainter& p, const ReportPaintFont& pf, const ReportObject& o, const QRectF& box,
                       const QString& text, double k, bool broken = false)
{
    const QFont& font = pf.font;
    const QFontMetricsF& fm = pf.metrics;
    if (text.isEmpty()) return;
    const double pad = o.padding * k;
    // Padding narrows the text at the left and right only; the clip further down uses the full
    // box.
    const QRectF inner = box.adjusted(pad, 0, -pad, 0);
    if (inner.width() <= 0 || inner.height() <= 0) return;
    p.setFont(font);
    p.setPen(o.color);
    int flags = int(o.hAlign | o.vAlign);
    // Broken text gets neither flag: wrapping it again could split lines the layout has already
    // settled.
    if (!broken) flags |= o.wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    // Clip only text that would spill over its neighbours: clipping every
    // cell makes big files and slow pages.
    bool spills = false;
    if (o.wrap || broken) {
        const QRectF need = fm.boundingRect(inner, flags, text);
        spills = need.height() > inner.height() + 0.5 || need.width() > inner.width() + 0.5;
    } else {
        // A single-line text holding a line feed counts as spilling, whatever its width, and is
        // also kept out of the shrinking below.
        spills = text.contains(QLatin1Char('\n')) || fm.horizontalAdvance(text) > inner.width() + 0.5
                 || fm.height() > box.height() + 0.5;
    }
    // A number wider than its cell is drawn smaller, down to 60 % of its
    // size, rather than losing its leading digits to the clip.
    if (spills && !o.wrap && !broken && o.format == ReportObject::Format::Number && !text.contains(QLatin1Char('\n'))) {
        QFont smaller = font;
        // Glyph widths do not scale exactly with the size, so the fit is approached in up to four
        // steps, each aiming 2 % under the goal. With 10 pt, an advance of 100 and room for 80,
        // the first step gives 7.84 pt.
        for (int step = 0; step < 4; ++step) {
            const double advance = QFontMetricsF(smaller, p.device()).horizontalAdvance(text);
            if (advance <= inner.width() + 0.5) break;
            const double size = std::max(font.pointSizeF() * Report_Number_Min_Scale, smaller.pointSizeF() * inner.width() / advance * 0.98);
            if (size >= smaller.pointSizeF()) break;
            smaller.setPointSizeF(size);
        }
        const QFontMetricsF sm(smaller, p.device());
        // The smaller font reaches the painter only when it really fits; otherwise the text falls
        // through to the clip at its full size.
        if (sm.horizontalAdvance(text) <= inner.width() + 0.5 && sm.height() <= box.height() + 0.5) {
            p.setFont(smaller);
            p.drawText(inner, flags, text);
            return;
        }
    }
    if (spills) {
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
        p.drawText(inner, flags, text);
        p.restore();
    } else {
        p.drawText(inner, flags, text);
    }
}

// Centres the bars in what the caption leaves of the box, or sets them to the side hAlign names.
// The quiet zone counts as part of the symbol, so it stays inside the box at either side.
void Report_Paint_Barcode(QPainter& p, const ReportPaintFont& pf, const ReportObject& o, const QRectF& box,
                          const QString& text, double k)
{
    const QFont& font = pf.font;
    const QFontMetricsF& fm = pf.metrics;
    const ReportBarcode code = Encode_Code128(text, o.barcodeType == QLatin1String("code128b"));
    double textHeight = 0;
    if (o.humanReadable || !code.ok) textHeight = std::min(fm.height(), box.height());
    if (!code.ok) {
        // Show the data that could not be encoded instead of the bars.
        Report_Paint_Text(p, pf, o, box, text, k);
        return;
    }
    const QRectF barsBox(box.left(), box.top(), box.width(), box.height() - textHeight);
    const int total = code.modules + 2 * Report_Barcode_Quiet_Modules;
    double module = barsBox.width() / total;
    // Whole device units per module keep every bar the same width on raster
    // devices, which is what scanners need.
    if (module >= 1.0) module = std::floor(module);
    // A box 300 units wide and 123 modules give 2.44, floored to 2: 246 units used, 27 left over
    // at each side when centred. Below one unit the fraction stays, since flooring would give 0.
    const double used = module * total;
    double left = barsBox.left() + (barsBox.width() - used) / 2 + module * Report_Barcode_Quiet_Modules;
    if (o.hAlign == Qt::AlignLeft) left = barsBox.left() + module * Report_Barcode_Quiet_Modules;
    else if (o.hAlign == Qt::AlignRight) left = barsBox.right() - used + module * Report_Barcode_Quiet_Modules;
    // With a whole start and whole modules, each bar edge falls on a device unit.
    left = std::round(left);
    const double top = std::round(barsBox.top());
    const double height = std::round(barsBox.bottom()) - top;
    p.save();
    // Smoothed edges would turn grey and blur the bar widths; the restore brings smoothing back
    // for the items that follow.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& bar : code.bars)
        p.fillRect(QRectF(left + bar.first * module, top, bar.second * module, height), o.color);
    p.restore();
    if (o.humanReadable && textHeight > 0) {
        p.setFont(font);
        p.setPen(o.color);
        const QRectF textBox(box.left(), barsBox.bottom(), box.width(), textHeight);
        p.drawText(textBox, int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine), text);
    }
}

} // namespace

void Paint_Report_Page(QPainter& p, const PreparedReport& report, int page, double k)
{
    if (!report.layout || page < 0 || page >= report.pageCount()) return;
    const ReportTemplate& t = *report.layout;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QHash<const ReportObject*, ReportPaintFont> fonts;
    // The reference points into the hash and may dangle after the next insert, so use it before
    // asking for another object's font. One template object serves many data rows, hence the key
    // by address.
    auto fontOf = [&](const ReportObject& o) -> const ReportPaintFont& {
        auto it = fonts.find(&o);
        if (it == fonts.end()) {
            const QFont f = Report_Object_Font(t, o);
            it = fonts.insert(&o, ReportPaintFont{f, QFontMetricsF(f, p.device())});
        }
        return *it;
    };
    for (const ReportPlacedItem& item : report.pages[page].items) {
        const ReportObject& o = *item.object;
        const QRectF box = Mm_To_Device(item.rect, k);
        switch (o.kind) {
        case ReportObject::Kind::Line: {
            QPen pen(o.color);
            pen.setWidthF(std::max(o.lineWidth * k, 0.5));
            p.setPen(pen);
            // Width and height act as an offset from the start point, so a line may slope or, with
            // a negative value, run left or up.
            p.drawLine(box.topLeft(), box.bottomRight());
            break;
        }
        case ReportObject::Kind::Rect:
            if (o.fill.isValid()) p.fillRect(box, o.fill);
            Report_Paint_Frames(p, o, box, k);
            break;
        case ReportObject::Kind::Text: {
            if (o.fill.isValid()) p.fillRect(box, o.fill);
            if (item.lines.isEmpty()) {
                Report_Paint_Text(p, fontOf(o), o, box, report.itemText(page, item), k);
            } else {
                // Page references are filled after the breaking, and page + 1 turns the 0-based
                // index into the printed number.
                const QString shown = ReportTextMeasure::drawn(item.lines);
                Report_Paint_Text(p, fontOf(o), o, box,
                                  item.pageRefs ? Report_Fill_Page_Refs(shown, page + 1, report.pageCount()) : shown, k, true);
            }
            Report_Paint_Frames(p, o, box, k);
            break;
        }
        case ReportObject::Kind::Barcode: {
            if (o.fill.isValid()) p.fillRect(box, o.fill);
            Report_Paint_Barcode(p, fontOf(o), o, box, report.itemText(page, item), k);
            Report_Paint_Frames(p, o, box, k);
            break;
        }
        }
    }
}

QImage Render_Report_Page(const PreparedReport& report, int page, int dpi)
{
    // At 96 dpi k is about 3.78, so a page of 210 x 297 mm becomes 794 x 1123 pixels after
    // rounding up.
    const double k = dpi / 25.4;
    const QSize size(int(std::ceil(report.pageSize.width() * k)), int(std::ceil(report.pageSize.height() * k)));
    if (size.isEmpty()) return QImage();
    QImage image(size, QImage::Format_RGB32);
    // Point sizes are resolved through the image's own resolution, so it has to agree with k or
    // texts would not match their boxes.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter p(&image);
    Paint_Report_Page(p, report, page, k);
    p.end();
    return image;
}
