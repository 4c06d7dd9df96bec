#pragma once
// Laying a template out on pages: bands placed top to bottom, data rows
// paginated, texts filled from the bound data. Page numbers are filled in
// when a page is painted, once the page count is known.
#include "platform/report/report_data.h"
#include "platform/report/report_template.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>

struct ReportPlacedItem {
    const ReportObject* object = nullptr;
    QRectF rect;            // mm from the page's top left
    QString text;           // filled; page references still in brackets when pageRefs
    bool pageRefs = false;
    // The text in the lines the layout broke it into (a text longer than its
    // box in a row that grows); empty: drawn as the object says.
    QStringList lines;
};

struct ReportPage {
    QList<ReportPlacedItem> items;
};

struct PreparedReport {
    std::shared_ptr<const ReportTemplate> layout;   // the template the items point into
    QSizeF pageSize;                                // mm
    QList<ReportPage> pages;

    int pageCount() const { return int(pages.size()); }
    // The text of an item on a page, page references filled.
    QString itemText(int page, const ReportPlacedItem& item) const;
    // Every text of a page in placing order (for tests and searching).
    QStringList pageTexts(int page) const;
};

struct ReportInputs {
    // The template with the window's texts and formats already applied.
    std::shared_ptr<const ReportTemplate> layout;
    // Bound sources by name (the name as given, compared without case).
    QList<QPair<QString, const ReportDataSource*>> sources;
    QDateTime now;          // for [Date] and [Time]
};

PreparedReport Prepare_Report(const ReportInputs& inputs);

// Whether a band's rows grow to hold a text longer than its box: a text that
// does not fit its box on one line takes as many lines as it needs, and the
// row grows by what they need more than one line, with every box reaching
// the row's foot (the frames of a list's cells stay one grid). A row taller
// than a whole page goes on over the next. Data bands grow, except those
// printed on labels: several side by side, a band taller than half the
// page's room (one label a page), or a band declared fixed.
bool Report_Band_Stretches(const ReportTemplate& t, const ReportBand& band);

// Replaces [Page#] and [TOTALPAGES] (letter case ignored).
QString Report_Fill_Page_Refs(const QString& text, int page, int pageCount);
