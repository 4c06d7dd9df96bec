#include "platform/report/report_layout.h"

#include "platform/report/report_format.h"

#include <limits>

namespace {

struct ReportTextSegment {
    enum class Kind { Literal, Field, LineNo };
    Kind kind = Kind::Literal;
    QString text;
    int source = -1;
    int column = -1;
};

struct ReportCompiledText {
    QList<ReportTextSegment> segments;
    bool pageRefs = false;
};

class ReportLayouter {
public:
    explicit ReportLayouter(const ReportInputs& in) : m_in(in), m_t(*in.layout) {}

    PreparedReport run();

private:
    int findSource(const QString& name) const;
    int bandSource(const ReportBand& band) const;
    ReportCompiledText compile(const ReportObject& o, int defaultSource) const;
    QString evaluate(const ReportObject& o, const ReportCompiledText& c, int lineNo) const;
    QString fieldText(const ReportObject& o, const ReportTextSegment& s) const;

    void startPage(bool first);
    void finishPage();
    void placeBand(const ReportBand* band, double x0, double y0, int lineNo);
    bool fits(double height) const { return m_auto || m_y + height <= m_limit + 1e-6; }

    const ReportInputs& m_in;
    const ReportTemplate& m_t;
    PreparedReport m_out;
    QHash<const ReportObject*, ReportCompiledText> m_compiled;
    QList<int> m_currentRow;
    bool m_auto = false;
    double m_y = 0;
    double m_limit = 0;
    double m_headerEnd = 0;
    bool m_columnHeaderPlaced = false;
};

int ReportLayouter::findSource(const QString& name) const
{
    for (int i = 0; i < m_in.sources.size(); ++i)
        if (m_in.sources[i].first.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int ReportLayouter::bandSource(const ReportBand& band) const
{
    if (m_in.sources.isEmpty()) return -1;
    if (band.dataset.isEmpty()) return 0;
    const int i = findSource(band.dataset);
    if (i >= 0) return i;
    // A template written for another source name still prints the one list it was given.
    return m_in.sources.size() == 1 ? 0 : -1;
}

ReportCompiledText ReportLayouter::compile(const ReportObject& o, int defaultSource) const
{
    ReportCompiledText c;
    const QString& text = o.text;
    QString literal;
    auto flush = [&] {
        if (literal.isEmpty()) return;
        ReportTextSegment s;
        s.text = literal;
        c.segments << s;
        literal.clear();
    };
    int i = 0;
    while (i < text.size()) {
        const QChar ch = text[i];
        const int close = ch == QLatin1Char('[') ? int(text.indexOf(QLatin1Char(']'), i + 1)) : -1;
        if (close < 0) { literal += ch; ++i; continue; }
        const QString token = text.mid(i + 1, close - i - 1).trimmed();
        const QString whole = text.mid(i, close - i + 1);
        i = close + 1;
        if (token.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0) {
            literal += m_in.now.date().toString(QStringLiteral("yyyy-MM-dd"));
            continue;
        }
        if (token.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0) {
            literal += m_in.now.time().toString(QStringLiteral("HH:mm:ss"));
            continue;
        }
        if (token.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0
            || token.compare(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive) == 0) {
            literal += token.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("[Page#]") : QStringLiteral("[TOTALPAGES]");
            c.pageRefs = true;
            continue;
        }
        if (token.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0) {
            flush();
            ReportTextSegment s;
            s.kind = ReportTextSegment::Kind::LineNo;
            c.segments << s;
            continue;
        }
        int source = defaultSource;
        QString field = token;
        const int dot = int(token.indexOf(QLatin1Char('.')));
        if (dot > 0) {
            const int named = findSource(token.left(dot).trimmed());
            if (named >= 0) { source = named; field = token.mid(dot + 1).trimmed(); }
        }
        if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
            field = field.mid(1, field.size() - 2);
        const int column = source >= 0 ? m_in.sources[source].second->columnOf(field) : -1;
        if (column < 0) { literal += whole; continue; }
        flush();
        ReportTextSegment s;
        s.kind = ReportTextSegment::Kind::Field;
        s.source = source;
        s.column = column;
        c.segments << s;
    }
    flush();
    return c;
}

QString ReportLayouter::fieldText(const ReportObject& o, const ReportTextSegment& s) const
{
    const ReportDataSource* src = m_in.sources[s.source].second;
    const int row = m_currentRow[s.source];
    if (row < 0 || row >= src->rowCount()) return QString();
    const QVariant v = src->value(row, s.column);
    switch (o.format) {
    case ReportObject::Format::Number: return Report_Format_Number(o.mask, v);
    case ReportObject::Format::Date: return Report_Format_Date(o.mask, v);
    case ReportObject::Format::None: break;
    }
    return Report_Plain_Text(v);
}

QString ReportLayouter::evaluate(const ReportObject& o, const ReportCompiledText& c, int lineNo) const
{
    if (c.segments.size() == 1 && c.segments[0].kind == ReportTextSegment::Kind::Literal) return c.segments[0].text;
    QString out;
    for (const ReportTextSegment& s : c.segments) {
        switch (s.kind) {
        case ReportTextSegment::Kind::Literal: out += s.text; break;
        case ReportTextSegment::Kind::LineNo: out += QString::number(lineNo); break;
        case ReportTextSegment::Kind::Field: out += fieldText(o, s); break;
        }
    }
    return out;
}

void ReportLayouter::placeBand(const ReportBand* band, double x0, double y0, int lineNo)
{
    ReportPage& page = m_out.pages.last();
    for (const ReportObject& o : band->objects) {
        ReportPlacedItem item;
        item.object = &o;
        item.rect = o.rect.translated(x0, y0);
        if (o.kind == ReportObject::Kind::Text || o.kind == ReportObject::Kind::Barcode) {
            const ReportCompiledText& c = m_compiled[&o];
            item.text = evaluate(o, c, lineNo);
            item.pageRefs = c.pageRefs;
        }
        page.items << item;
    }
}

void ReportLayouter::startPage(bool first)
{
    m_out.pages << ReportPage();
    m_y = m_t.margins.top();
    m_columnHeaderPlaced = false;
    if (first) {
        if (const ReportBand* b = m_t.band(ReportBand::Kind::Title)) {
            placeBand(b, m_t.margins.left(), m_y, 0);
            m_y += b->height;
        }
    }
    if (const ReportBand* b = m_t.band(ReportBand::Kind::PageHeader)) {
        placeBand(b, m_t.margins.left(), m_y, 0);
        m_y += b->height;
    }
    m_headerEnd = m_y;
}

void ReportLayouter::finishPage()
{
    const ReportBand* footer = m_t.band(ReportBand::Kind::PageFooter);
    if (!footer) return;
    const double y = m_auto ? m_y : m_limit;
    placeBand(footer, m_t.margins.left(), y, 0);
    if (m_auto) m_y += footer->height;
}

PreparedReport ReportLayouter::run()
{
    m_out.layout = m_in.layout;
    m_auto = m_t.autoHeight();
    const ReportBand* footer = m_t.band(ReportBand::Kind::PageFooter);
    const ReportBand* columnHeader = m_t.band(ReportBand::Kind::ColumnHeader);
    const ReportBand* data = m_t.band(ReportBand::Kind::Data);
    const ReportBand* summary = m_t.band(ReportBand::Kind::Summary);
    const double footerHeight = footer ? footer->height : 0;
    m_limit = m_auto ? std::numeric_limits<double>::max()
                     : m_t.pageSize.height() - m_t.margins.bottom() - footerHeight;

    const int dataSource = data ? bandSource(*data) : -1;
    const int defaultSource = dataSource >= 0 ? dataSource : (m_in.sources.isEmpty() ? -1 : 0);
    m_currentRow = QList<int>(m_in.sources.size(), 0);
    for (const ReportBand& b : m_t.bands) {
        const int src = b.kind == ReportBand::Kind::Data ? dataSource : defaultSource;
        for (const ReportObject& o : b.objects) m_compiled.insert(&o, compile(o, src));
    }

    startPage(true);
    const int rows = dataSource >= 0 ? m_in.sources[dataSource].second->rowCount() : 0;
    const double contentWidth = m_t.pageSize.width() - m_t.margins.left() - m_t.margins.right();
    const int columns = data ? data->columns : 1;
    const double columnWidth = columns > 1 ? (contentWidth - data->columnGap * (columns - 1)) / columns : contentWidth;
    auto placeColumnHeader = [&] {
        if (!columnHeader || m_columnHeaderPlaced) return;
        placeBand(columnHeader, m_t.margins.left(), m_y, 0);
        m_y += columnHeader->height;
        m_columnHeaderPlaced = true;
    };

    int column = 0;
    double rowTop = m_y;
    for (int r = 0; r < rows; ++r) {
        if (column == 0) {
            const double need = data->height + (columnHeader && !m_columnHeaderPlaced ? columnHeader->height : 0);
            if (!fits(need) && m_y > m_headerEnd + 1e-9) {
                finishPage();
                startPage(false);
            }
            placeColumnHeader();
            rowTop = m_y;
            m_y += data->height;
        }
        m_currentRow[dataSource] = r;
        placeBand(data, m_t.margins.left() + column * (columnWidth + data->columnGap), rowTop, r + 1);
        column = (column + 1) % columns;
    }
    if (rows == 0 && columnHeader) {
        if (!fits(columnHeader->height) && m_y > m_headerEnd + 1e-9) {
            finishPage();
            startPage(false);
        }
        placeColumnHeader();
    }
    if (summary) {
        if (!fits(summary->height) && m_y > m_headerEnd + 1e-9) {
            finishPage();
            startPage(false);
        }
        placeBand(summary, m_t.margins.left(), m_y, 0);
        m_y += summary->height;
    }
    finishPage();

    m_out.pageSize = m_t.pageSize;
    if (m_auto) m_out.pageSize.setHeight(m_y + m_t.margins.bottom());
    return m_out;
}

} // namespace

QString Report_Fill_Page_Refs(const QString& text, int page, int pageCount)
{
    QString out = text;
    out.replace(QLatin1String("[Page#]"), QString::number(page), Qt::CaseInsensitive);
    out.replace(QLatin1String("[TOTALPAGES]"), QString::number(pageCount), Qt::CaseInsensitive);
    return out;
}

QString PreparedReport::itemText(int page, const ReportPlacedItem& item) const
{
    return item.pageRefs ? Report_Fill_Page_Refs(item.text, page + 1, pageCount()) : item.text;
}

QStringList PreparedReport::pageTexts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pages.size()) return out;
    for (const ReportPlacedItem& item : pages[page].items)
        if (item.object->kind == ReportObject::Kind::Text || item.object->kind == ReportObject::Kind::Barcode)
            out << itemText(page, item);
    return out;
}

PreparedReport Prepare_Report(const ReportInputs& inputs)
{
    if (!inputs.layout) return PreparedReport();
    ReportLayouter l(inputs);
    return l.run();
}
