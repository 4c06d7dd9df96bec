/*
 * Lays a template out into pages of placed items, with positions in page millimetres and field
 * values already turned into text. Prepare_Report runs one ReportLayouter: it compiles the
 * objects' texts, then moves a vertical position down the page as it places title, headers, data
 * rows and summary, starting pages as the room runs out. Data rows either keep the band's height,
 * possibly in several columns, or stretch with their broken lines and may continue on the next
 * page. Page numbers stay as marks until an item's text is asked for, because the page count is
 * known only at the end.
 */
#include "platform/report/report_layout.h"

#include "platform/report/report_format.h"
#include "platform/report/report_text_fit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// A piece of an object's text. Source and column are set for a Field, and text for a Literal.
struct ReportTextSegment {
    enum class Kind { Literal, Field, LineNo };
    Kind kind = Kind::Literal;
    QString text;
    int source = -1;
    int column = -1;
};

// An object's text split once before layout, so rows look up no names again.
struct ReportCompiledText {
    QList<ReportTextSegment> segments;
    bool pageRefs = false;
};

// One row of a band: the texts of its objects (in the band's order), the
// lines of those broken to fit their boxes, and the row's height.
struct ReportBandRow {
    QStringList texts;
    QList<QStringList> lines;   // empty: the text as one
    double height = 0;
};

// A box reaching the band's foot grows with its row.
bool Report_Reaches_Foot(const ReportBand& band, const ReportObject& o)
{
    return std::abs(o.rect.bottom() - band.height) < 0.01;
}

// Works for a single run(): position, page flags and current rows carry over from one placement to
// the next. It holds references to the inputs, which have to outlive it, and needs a layout that
// is not null.
class ReportLayouter {
public:
    explicit ReportLayouter(const ReportInputs& in) : m_in(in), m_t(*in.layout), m_measure(*in.layout) {}

    PreparedReport run();

private:
    int findSource(const QString& name) const;
    int bandSource(const ReportBand& band) const;
    ReportCompiledText compile(const ReportObject& o, int defaultSource) const;
    QString evaluate(const ReportObject& o, const ReportCompiledText& c, int lineNo) const;
    QString fieldText(const ReportObject& o, const ReportTextSegment& s) const;

    void startPage(bool first);
    void finishPage();
    ReportBandRow fillBand(const ReportBand* band, int lineNo, bool stretch);
    double objectNeed(const ReportObject& o, const QStringList& lines);
    double rowHeight(const ReportBand* band, const ReportBandRow& row);
    bool splitRow(const ReportBand* band, const ReportBandRow& row, double room, ReportBandRow& part, ReportBandRow& rest);
    void placeRow(const ReportBand* band, const ReportBandRow& row, double x0, double y0);
    void placeBand(const ReportBand* band, double x0, double y0, int lineNo);
    void placeStretchedRow(const ReportBand* band, int lineNo, const std::function<void()>& placeColumnHeader);
    bool fits(double height) const { return m_auto || m_y + height <= m_limit + 1e-6; }

    const ReportInputs& m_in;
    const ReportTemplate& m_t;
    ReportTextMeasure m_measure;
    PreparedReport m_out;
    // Keyed by the object's address, which holds as the layout is not changed during the run.
    QHash<const ReportObject*, ReportCompiledText> m_compiled;
    // One row index per source, in the order of the sources; field texts read from it.
    QList<int> m_currentRow;
    bool m_auto = false;
    double m_y = 0;
    // Lowest position for content: page height less bottom margin and footer.
    double m_limit = 0;
    // Where the page's headers ended. A position beyond it means the page already has content and
    // may be left for a new one.
    double m_headerEnd = 0;
    bool m_columnHeaderPlaced = false;
};

int ReportLayouter::findSource(const QString& name) const
{
    for (int i = 0; i < m_in.sources.size(); ++i)
        if (m_in.sources[i].first.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// A band without a dataset takes the first source; an unknown name gives -1 when several sources
// are bound.
int ReportLayouter::bandSource(const ReportBand& band) const
{
    if (m_in.sources.isEmpty()) return -1;
    if (band.dataset.isEmpty()) return 0;
    const int i = findSource(band.dataset);
    if (i >= 0) return i;
    // A template written for another source name still prints the one list it was given.
    return m_in.sources.size() == 1 ? 0 : -1;
}

// Joins plain text, the date, the time and page marks into literals, and cuts a segment for line
// numbers and fields. With "No. [Line#]: [Name]" the segments are "No. ", the line number, ": "
// and the field.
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
        // A bracket that is not closed is ordinary text.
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
            // Written in one spelling whatever case the template used, and left in the text for
            // Report_Fill_Page_Refs.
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
            // Where the part before the point names no source, the whole token is looked up as a
            // column of the default source.
            if (named >= 0) { source = named; field = token.mid(dot + 1).trimmed(); }
        }
        if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
            field = field.mid(1, field.size() - 2);
        const int column = source >= 0 ? m_in.sources[source].second->columnOf(field) : -1;
        // An unknown reference prints as written, brackets included, which shows the template's
        // mistake on the page.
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

// Reads the current row of the segment's source. A row outside the source, as with an empty one,
// gives empty text.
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

// Evaluates the band for the current row without placing it, so the height is known before a page
// is chosen. Texts and lines get an entry for each object, also for those without text, because
// later steps index them by the object's position.
ReportBandRow ReportLayouter::fillBand(const ReportBand* band, int lineNo, bool stretch)
{
    ReportBandRow row;
    for (const ReportObject& o : band->objects) {
        QString text;
        QStringList lines;
        if (o.kind == ReportObject::Kind::Text || o.kind == ReportObject::Kind::Barcode) {
            text = evaluate(o, m_compiled[&o], lineNo);
            if (stretch && o.kind == ReportObject::Kind::Text && !text.isEmpty()) {
                lines = m_measure.lines(o, text);
                // A text that fits on one line unchanged needs no list of lines and does not
                // affect the height.
                if (lines.size() < 2 && lines.value(0) == text) lines.clear();
            }
        }
        row.texts << text;
        row.lines << lines;
    }
    row.height = stretch ? rowHeight(band, row) : band->height;
    return row;
}

// The height a broken text's box needs: the lines, with the room its box
// leaves around one line.
double ReportLayouter::objectNeed(const ReportObject& o, const QStringList& lines)
{
    const double text = m_measure.height(o, lines);
    // A box 6 high around a line of 4 leaves 2 of room; three lines of 12 in all then need 14. The
    // second value covers a box lower than its line.
    return std::max(o.rect.height() + text - m_measure.height(o, QStringList{lines.value(0)}), text);
}

// The tallest broken text decides, measured from the band's top; the band's own height is the
// least.
double ReportLayouter::rowHeight(const ReportBand* band, const ReportBandRow& row)
{
    double height = band->height;
    for (int i = 0; i < band->objects.size(); ++i)
        if (!row.lines[i].isEmpty()) height = std::max(height, band->objects[i].rect.top() + objectNeed(band->objects[i], row.lines[i]));
    return height;
}

// A row taller than the room left on a page: what the room holds of each
// broken text, and the rest for the next page (the other texts print on
// the first part only). False when the room holds no line of any of them.
bool ReportLayouter::splitRow(const ReportBand* band, const ReportBandRow& row, double room, ReportBandRow& part,
                              ReportBandRow& rest)
{
    part = row;
    rest = row;
    bool progress = false;
    for (int i = 0; i < band->objects.size(); ++i) {
        const ReportObject& o = band->objects[i];
        // Cleared for every object first, so texts that were not broken are left out of the
        // continuation.
        rest.texts[i].clear();
        rest.lines[i].clear();
        const QStringList& lines = row.lines[i];
        if (lines.isEmpty()) continue;
        // Takes lines away from the end until the box fits. Each text is cut on its own, so two
        // columns of a row can break after different line counts.
        int n = int(lines.size());
        while (n > 0 && o.rect.top() + objectNeed(o, lines.mid(0, n)) > room + 1e-6) --n;
        progress = progress || n > 0;
        part.lines[i] = lines.mid(0, n);
        part.texts[i] = part.lines[i].join(QString());
        rest.lines[i] = lines.mid(n);
        rest.texts[i] = rest.lines[i].join(QString());
    }
    // The part fills the room, which carries boxes reaching the foot down to the end of the page's
    // content.
    part.height = room;
    rest.height = rowHeight(band, rest);
    return progress;
}

// Copies the finished texts into items of the last page. Needs a started page and a row filled
// from the same band.
void ReportLayouter::placeRow(const ReportBand* band, const ReportBandRow& row, double x0, double y0)
{
    ReportPage& page = m_out.pages.last();
    const double grow = row.height - band->height;
    for (int i = 0; i < band->objects.size(); ++i) {
        const ReportObject& o = band->objects[i];
        ReportPlacedItem item;
        // Points into the layout, which the result shares so that the object lives as long as the
        // item.
        item.object = &o;
        item.rect = o.rect.translated(x0, y0);
        if (grow > 1e-9 && Report_Reaches_Foot(*band, o)) {
            // A line along the foot moves down with it; a box reaching it grows.
            if (o.rect.height() < 0.01) item.rect.translate(0, grow);
            else item.rect.setHeight(o.rect.height() + grow);
        }
        if (o.kind == ReportObject::Kind::Text || o.kind == ReportObject::Kind::Barcode) {
            item.text = row.texts[i];
            item.pageRefs = m_compiled[&o].pageRefs;
            item.lines = row.lines[i];
            // Covers a text box that ends above the foot: it did not grow with the row but still
            // has to hold its lines.
            if (!item.lines.isEmpty()) item.rect.setHeight(std::max(item.rect.height(), objectNeed(o, item.lines)));
        }
        page.items << item;
    }
}

// Places the band at its fixed height with texts unbroken. Bands outside the data pass line number
// 0.
void ReportLayouter::placeBand(const ReportBand* band, double x0, double y0, int lineNo)
{
    placeRow(band, fillBand(band, lineNo, false), x0, y0);
}

// Places one row, over several pages if needed. Each turn of the loop places the row, moves it to
// a new page, or places what fits and goes on with the rest. The column header is placed after
// that choice, so it does not end up alone at a page's foot.
void ReportLayouter::placeStretchedRow(const ReportBand* band, int lineNo, const std::function<void()>& placeColumnHeader)
{
    const ReportBand* columnHeader = m_t.band(ReportBand::Kind::ColumnHeader);
    // The room a later page has for rows.
    const ReportBand* pageHeader = m_t.band(ReportBand::Kind::PageHeader);
    const double pageRoom = m_limit - m_t.margins.top() - (pageHeader ? pageHeader->height : 0)
                            - (columnHeader ? columnHeader->height : 0);
    ReportBandRow row = fillBand(band, lineNo, true);
    for (;;) {
        // Worked out anew each turn, because a new page needs its column header again.
        const double header = columnHeader && !m_columnHeaderPlaced ? columnHeader->height : 0;
        ReportBandRow part, rest;
        bool split = false;
        if (!fits(header + row.height)) {
            // A row a later page holds whole starts on the next page; one
            // taller than a page starts here, with what this page holds of it.
            const bool empty = m_y <= m_headerEnd + 1e-9;
            if (empty || row.height > pageRoom + 1e-6) split = splitRow(band, row, m_limit - m_y - header, part, rest);
            // Nothing has been placed for this row yet, so the loop starts over with the new
            // page's room.
            if (!split && !empty) {
                finishPage();
                startPage(false);
                continue;
            }
        }
        placeColumnHeader();
        if (!split) {
            // A row no page holds a line of (a box below the page's room) is cut at the page's foot.
            if (!fits(row.height)) row.height = std::max(band->height, m_limit - m_y);
            placeRow(band, row, m_t.margins.left(), m_y);
            m_y += row.height;
            return;
        }
        placeRow(band, part, m_t.margins.left(), m_y);
        m_y += part.height;
        finishPage();
        startPage(false);
        // The rest is an ordinary row from here on and may be split again.
        row = rest;
    }
}

// The title comes on the first page, above the page header. The column header waits for the first
// row, as it is placed together with it.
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
    // Includes the title, so a first page holding just title and header counts as empty.
    m_headerEnd = m_y;
}

// Call it once per page, after the content and before the next startPage(), since it writes to the
// last page.
void ReportLayouter::finishPage()
{
    const ReportBand* footer = m_t.band(ReportBand::Kind::PageFooter);
    if (!footer) return;
    // A fixed page has its footer in the space kept below the limit; a page of automatic height
    // has it right after the content.
    const double y = m_auto ? m_y : m_limit;
    placeBand(footer, m_t.margins.left(), y, 0);
    if (m_auto) m_y += footer->height;
}

// Setup comes first: limit, sources and compiled texts have to be ready before startPage(), which
// already places bands.
PreparedReport ReportLayouter::run()
{
    // Shared with the result because the placed items point at its objects.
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
    // Title, headers, footer and summary read the data band's source, or the first one bound when
    // the data band has none.
    const int defaultSource = dataSource >= 0 ? dataSource : (m_in.sources.isEmpty() ? -1 : 0);
    // Bands placed before the rows read row 0. Sources other than the data band's stay there for
    // the whole run.
    m_currentRow = QList<int>(m_in.sources.size(), 0);
    for (const ReportBand& b : m_t.bands) {
        const int src = b.kind == ReportBand::Kind::Data ? dataSource : defaultSource;
        for (const ReportObject& o : b.objects) m_compiled.insert(&o, compile(o, src));
    }

    startPage(true);
    const int rows = dataSource >= 0 ? m_in.sources[dataSource].second->rowCount() : 0;
    const double contentWidth = m_t.pageSize.width() - m_t.margins.left() - m_t.margins.right();
    const int columns = data ? data->columns : 1;
    // Width 190 with 3 columns and a gap of 5 gives (190 - 10) / 3 = 60, so the columns start at
    // 0, 65 and 130.
    const double columnWidth = columns > 1 ? (contentWidth - data->columnGap * (columns - 1)) / columns : contentWidth;
    auto placeColumnHeader = [&] {
        if (!columnHeader || m_columnHeaderPlaced) return;
        placeBand(columnHeader, m_t.margins.left(), m_y, 0);
        m_y += columnHeader->height;
        m_columnHeaderPlaced = true;
    };

    const bool stretch = data && Report_Band_Stretches(m_t, *data);
    int column = 0;
    double rowTop = m_y;
    for (int r = 0; r < rows; ++r) {
        if (stretch) {
            m_currentRow[dataSource] = r;
            placeStretchedRow(data, r + 1, placeColumnHeader);
            continue;
        }
        // The first cell of a line of columns makes room for all of them; the others reuse rowTop.
        if (column == 0) {
            const double need = data->height + (columnHeader && !m_columnHeaderPlaced ? columnHeader->height : 0);
            // The header's height is counted in, so header and first row move to the next page
            // together. A page without content is kept even if the band is too tall.
            if (!fits(need) && m_y > m_headerEnd + 1e-9) {
                finishPage();
                startPage(false);
            }
            placeColumnHeader();
            // Taken after the column header has moved the position.
            rowTop = m_y;
            m_y += data->height;
        }
        m_currentRow[dataSource] = r;
        placeBand(data, m_t.margins.left() + column * (columnWidth + data->columnGap), rowTop, r + 1);
        column = (column + 1) % columns;
    }
    // Without rows the column header still prints once, showing an empty table.
    if (rows == 0 && columnHeader) {
        if (!fits(columnHeader->height) && m_y > m_headerEnd + 1e-9) {
            finishPage();
            startPage(false);
        }
        placeColumnHeader();
    }
    if (summary) {
        // The summary stays in one piece. Its fields read the last data row, where the loop left
        // the index.
        if (!fits(summary->height) && m_y > m_headerEnd + 1e-9) {
            finishPage();
            startPage(false);
        }
        placeBand(summary, m_t.margins.left(), m_y, 0);
        m_y += summary->height;
    }
    finishPage();

    m_out.pageSize = m_t.pageSize;
    // The position now includes the footer, so the page ends one bottom margin below it.
    if (m_auto) m_out.pageSize.setHeight(m_y + m_t.margins.bottom());
    return m_out;
}

} // namespace

// Several columns share one height per line, so those bands stay fixed.
bool Report_Band_Stretches(const ReportTemplate& t, const ReportBand& band)
{
    if (band.kind != ReportBand::Kind::Data || band.fixed || band.columns > 1) return false;
    if (t.autoHeight()) return true;
    // Tall bands keep their height on fixed pages: with 277 between the margins, a band stretches
    // up to 138.5.
    return band.height * 2 <= t.pageSize.height() - t.margins.top() - t.margins.bottom() + 1e-6;
}

QString Report_Fill_Page_Refs(const QString& text, int page, int pageCount)
{
    QString out = text;
    out.replace(QLatin1String("[Page#]"), QString::number(page), Qt::CaseInsensitive);
    out.replace(QLatin1String("[TOTALPAGES]"), QString::number(pageCount), Qt::CaseInsensitive);
    return out;
}

// Pages count from 0 here and from 1 in print. Filled on request, when pageCount() is final.
QString PreparedReport::itemText(int page, const ReportPlacedItem& item) const
{
    return item.pageRefs ? Report_Fill_Page_Refs(item.text, page + 1, pageCount()) : item.text;
}

// Lists text and barcode items in the order they were placed; a page number out of range gives an
// empty list.
QStringList PreparedReport::pageTexts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pages.size()) return out;
    for (const ReportPlacedItem& item : pages[page].items)
        if (item.object->kind == ReportObject::Kind::Text || item.object->kind == ReportObject::Kind::Barcode)
            out << itemText(page, item);
    return out;
}

// Without a layout the result has no pages. The texts are copied into the items, so the result
// does not read the sources again.
PreparedReport Prepare_Report(const ReportInputs& inputs)
{
    if (!inputs.layout) return PreparedReport();
    ReportLayouter l(inputs);
    return l.run();
}
