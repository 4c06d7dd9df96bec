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
#include <memory>

struct ReportPlacedItem {
    const ReportObject* object = nullptr;
    QRectF rect;            // mm from the page's top left
    QString text;           // filled; page references still in brackets when pageRefs
    bool pageRefs = false;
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

// Replaces [Page#] and [TOTALPAGES] (letter case ignored).
QString Report_Fill_Page_Refs(const QString& text, int page, int pageCount);
