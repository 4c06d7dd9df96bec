#pragma once
// What a reader copying text out of a report's PDF finds in each of its
// cells: the words of the PDF's text layer (pdftotext -bbox) matched to the
// text items the layout placed. A value cut at its cell's edge, run into the
// next cell or pushed out of its cell's foot does not come back whole.
#include "platform/report/report_layout.h"

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>

struct PdfWord {
    int page = 0;       // 0-based
    QRectF mm;          // from the page's top left
    QString text;
};

// Every word of the file's text layer, page by page.
inline QList<PdfWord> Pdf_Words(const QString& pdf)
{
    QList<PdfWord> words;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000)) return words;
    QXmlStreamReader xml(p.readAllStandardOutput());
    const double k = 25.4 / 72;
    int page = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            PdfWord w;
            w.page = page;
            w.mm = QRectF(QPointF(a.value(QLatin1String("xMin")).toDouble() * k, a.value(QLatin1String("yMin")).toDouble() * k),
                          QPointF(a.value(QLatin1String("xMax")).toDouble() * k, a.value(QLatin1String("yMax")).toDouble() * k));
            w.text = xml.readElementText();
            words << w;
        }
    }
    return words;
}

// The text items of the report whose value the PDF's text layer does not
// give back whole inside the item's box: the words whose middle lies in the
// box, read line by line, are the value (blanks aside), and none of them
// reaches out of the box. `only` limits the check to some items.
inline QStringList Report_Cells_Not_Whole(const PreparedReport& report, const QString& pdf,
                                          const std::function<bool(const ReportPlacedItem&)>& only = {})
{
    QStringList faults;
    const QList<PdfWord> words = Pdf_Words(pdf);
    if (words.isEmpty()) return {QStringLiteral("%1: no text layer").arg(pdf)};
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const double slack = 0.3;   // mm: the glyph boxes' own overhang
    for (int page = 0; page < report.pageCount(); ++page) {
        for (const ReportPlacedItem& item : report.pages[page].items) {
            if (item.object->kind != ReportObject::Kind::Text || (only && !only(item))) continue;
            const QString value = report.itemText(page, item).remove(blanks);
            if (value.isEmpty()) continue;
            QList<PdfWord> inside;
            for (const PdfWord& w : words)
                if (w.page == page && item.rect.contains(w.mm.center())) inside << w;
            // Line by line, each from the left.
            std::sort(inside.begin(), inside.end(), [](const PdfWord& a, const PdfWord& b) {
                return a.mm.center().y() < b.mm.center().y();
            });
            QList<QList<PdfWord>> lines;
            for (const PdfWord& w : inside) {
                if (lines.isEmpty() || w.mm.center().y() - lines.last().first().mm.center().y() > lines.last().first().mm.height() / 2)
                    lines.append(QList<PdfWord>());
                lines.last() << w;
            }
            QString read;
            bool out = false;
            for (QList<PdfWord>& line : lines) {
                std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.mm.left() < b.mm.left(); });
                for (const PdfWord& w : line) {
                    read += w.text;
                    out = out || w.mm.left() < item.rect.left() - slack || w.mm.right() > item.rect.right() + slack
                          || w.mm.top() < item.rect.top() - slack || w.mm.bottom() > item.rect.bottom() + slack;
                }
            }
            read.remove(blanks);
            if (read != value || out)
                faults << QStringLiteral("page %1, %2 (%3,%4 %5x%6 mm): \"%7\" reads \"%8\"%9")
                              .arg(page + 1)
                              .arg(item.object->name.isEmpty() ? QStringLiteral("line %1").arg(item.object->sourceLine) : item.object->name)
                              .arg(item.rect.left(), 0, 'f', 1).arg(item.rect.top(), 0, 'f', 1)
                              .arg(item.rect.width(), 0, 'f', 1).arg(item.rect.height(), 0, 'f', 1)
                              .arg(value, read, out ? QStringLiteral(" and reaches out of its box") : QString());
        }
    }
    return faults;
}
