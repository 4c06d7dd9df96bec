#include "platform/report/report_text_fit.h"

#include <QTextLayout>
#include <algorithm>
#include <QTextOption>

namespace {

// The resolutions a report is drawn at: the PDF files' (600 dpi) and the
// printers' (1200 dpi). Glyphs come out a shade wider at one or the other
// (each advance is rounded to whole dots), so the layout measures at both
// and takes the wider.
constexpr int Measure_Dpi[] = {600, 1200};
// The share of a box's inner width a line of a broken text may take:
// glyphs drawn at a coarser resolution (a 300 or 203 dpi printer, the
// screen, an image) come out up to a few hundredths wider. A text on one
// line may take the whole inner width: the painter clips it at the box's
// edge, beyond the padding, so a shade wider still shows whole (four Chinese
// characters of 9 points fill a 14 mm column's 12.8 mm, and stay on one line).
constexpr double Usable_Share = 0.97;

} // namespace

QFont Report_Object_Font(const ReportTemplate& t, const ReportObject& o)
{
    QFont f;
    f.setFamilies(Report_Font_Families(o.fontFamily.isEmpty() ? t.fontFamily : o.fontFamily));
    f.setPointSizeF(o.fontSize > 0 ? o.fontSize : t.fontSize);
    f.setBold(o.bold);
    f.setItalic(o.italic);
    f.setUnderline(o.underline);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

ReportTextMeasure::ReportTextMeasure(const ReportTemplate& t) : m_t(t)
{
    for (const int dpi : Measure_Dpi) {
        Device d{QImage(1, 1, QImage::Format_RGB32), dpi / 25.4};
        d.image.setDotsPerMeterX(qRound(dpi / 0.0254));
        d.image.setDotsPerMeterY(qRound(dpi / 0.0254));
        m_devices << d;
    }
}

const ReportTextMeasure::Face& ReportTextMeasure::face(const ReportObject& o)
{
    auto it = m_faces.find(&o);
    if (it == m_faces.end()) {
        Face f{Report_Object_Font(m_t, o), {}};
        for (const Device& d : m_devices) f.metrics << Scaled_Metrics{QFontMetricsF(f.font, &d.image), d.dotsPerMm};
        for (char16_t c = 0x20; c < 0x7F; ++c) {
            const double advance = f.width(QString(QChar(c)));
            f.asciiMax = std::max(f.asciiMax, advance);
            if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-' || c == u' ')
                f.figureMax = std::max(f.figureMax, advance);
        }
        // Chinese characters and their full-width signs are square.
        for (const QChar c : QStringLiteral("国龍。（Ｗ"))
            f.wideMax = std::max(f.wideMax, f.width(QString(c)));
        it = m_faces.insert(&o, f);
    }
    return *it;
}

double ReportTextMeasure::Face::width(const QString& text) const
{
    double most = 0;
    for (const Scaled_Metrics& m : metrics) most = std::max(most, m.metrics.horizontalAdvance(text) / m.dotsPerMm);
    return most;
}

bool ReportTextMeasure::Face::surelyFits(const QString& text, double width) const
{
    double most = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || u == u'.' || u == u',' || u == u'-' || u == u' ') most += figureMax;
        else if (u >= 0x20 && u < 0x7F) most += asciiMax;
        else if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF)) most += wideMax;
        else return false;
        if (most > width) return false;
    }
    return true;
}

QStringList ReportTextMeasure::lines(const ReportObject& o, const QString& text)
{
    const double inner = o.rect.width() - 2 * o.padding;   // mm
    if (inner <= 0 || text.isEmpty()) return {text};
    const Face& f = face(o);
    if (f.surelyFits(text, inner)) return {text};
    if (!text.contains(QLatin1Char('\n'))) {
        const double advance = f.width(text);
        if (advance <= inner) return {text};
        if (o.format == ReportObject::Format::Number && advance * Report_Number_Min_Scale <= inner) return {text};
    }
    // Broken at the PDF's resolution, a little short of the box.
    const Scaled_Metrics& first = f.metrics.first();
    const double room = inner * Usable_Share * first.dotsPerMm;
    QStringList out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (int i = 0; i < paragraphs.size(); ++i) {
        const QString& paragraph = paragraphs[i];
        const bool last = i + 1 == paragraphs.size();
        if (paragraph.isEmpty()) {
            if (!last) out << QStringLiteral("\n");
            continue;
        }
        QTextLayout layout(paragraph, f.font, &m_devices.first().image);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room);
            out << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (!last && !out.isEmpty()) out.last() += QLatin1Char('\n');
    }
    if (out.isEmpty()) out << text;
    return out;
}

QString ReportTextMeasure::drawn(const QStringList& lines)
{
    QStringList shown;
    for (const QString& line : lines) {
        int end = int(line.size());
        while (end > 0 && line.at(end - 1).isSpace()) --end;
        shown << line.left(end);
    }
    return shown.join(QLatin1Char('\n'));
}

double ReportTextMeasure::height(const ReportObject& o, const QStringList& lines)
{
    const Face& f = face(o);
    QString shown = lines.isEmpty() ? QString() : drawn(lines);
    if (shown.isEmpty()) shown = QStringLiteral(" ");
    // As the painter sets lines one under the other, at the resolution that
    // sets them furthest apart.
    const QRectF big(0, 0, 1e7, 1e7);
    double most = 0;
    for (const Scaled_Metrics& m : f.metrics)
        most = std::max(most, m.metrics.boundingRect(big, int(Qt::AlignLeft | Qt::AlignTop), shown).height() / m.dotsPerMm);
    return most;
}
