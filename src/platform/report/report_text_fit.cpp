#include "platform/report/report_text_fit.h"

#include <QTextLayout>
#include <algorithm>
#include <QTextOption>

namespace {

// The printers' and PDF files' resolution, which the layout measures at.
constexpr int Measure_Dpi = 1200;
// The share of a box's inner width a text on one line may take, and a line
// of a broken one: glyphs drawn at another resolution (a 600 dpi printer,
// the screen, an image) come out up to a few hundredths wider.
constexpr double One_Line_Share = 0.99;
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

ReportTextMeasure::ReportTextMeasure(const ReportTemplate& t) : m_t(t), m_device(1, 1, QImage::Format_RGB32)
{
    const int dotsPerMeter = qRound(Measure_Dpi / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
    m_dotsPerMm = Measure_Dpi / 25.4;
}

const ReportTextMeasure::Face& ReportTextMeasure::face(const ReportObject& o)
{
    auto it = m_faces.find(&o);
    if (it == m_faces.end()) {
        const QFont font = Report_Object_Font(m_t, o);
        Face f{font, QFontMetricsF(font, &m_device)};
        for (char16_t c = 0x20; c < 0x7F; ++c) {
            const double advance = f.metrics.horizontalAdvance(QChar(c));
            f.asciiMax = std::max(f.asciiMax, advance);
            if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-' || c == u' ')
                f.figureMax = std::max(f.figureMax, advance);
        }
        // Chinese characters and their full-width signs are square.
        for (const QChar c : QStringLiteral("国龍。（Ｗ"))
            f.wideMax = std::max(f.wideMax, f.metrics.horizontalAdvance(c));
        it = m_faces.insert(&o, f);
    }
    return *it;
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
    const double inner = (o.rect.width() - 2 * o.padding) * m_dotsPerMm;
    if (inner <= 0 || text.isEmpty()) return {text};
    const Face& f = face(o);
    if (f.surelyFits(text, inner * One_Line_Share)) return {text};
    if (!text.contains(QLatin1Char('\n'))) {
        const double advance = f.metrics.horizontalAdvance(text);
        if (advance <= inner * One_Line_Share) return {text};
        if (o.format == ReportObject::Format::Number && advance * Report_Number_Min_Scale <= inner * One_Line_Share) return {text};
    }
    const double room = inner * Usable_Share;
    QStringList out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (int i = 0; i < paragraphs.size(); ++i) {
        const QString& paragraph = paragraphs[i];
        const bool last = i + 1 == paragraphs.size();
        if (paragraph.isEmpty()) {
            if (!last) out << QStringLiteral("\n");
            continue;
        }
        QTextLayout layout(paragraph, f.font, &m_device);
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
    const QString shown = lines.isEmpty() ? QStringLiteral(" ") : drawn(lines);
    // As the painter sets lines one under the other.
    const QRectF big(0, 0, 1e7, 1e7);
    return f.metrics.boundingRect(big, int(Qt::AlignLeft | Qt::AlignTop), shown.isEmpty() ? QStringLiteral(" ") : shown).height()
           / m_dotsPerMm;
}
