#pragma once
// Painting prepared pages with QPainter: the same code draws PDF files,
// printer pages, the preview and images.
#include "platform/report/report_layout.h"

#include <QImage>

class QPainter;

// Paints one page (0-based). The painter's device coordinates start at the
// page's top left corner; dotsPerMm converts millimetres to device units.
void Paint_Report_Page(QPainter& painter, const PreparedReport& report, int page, double dotsPerMm);
// One page as an image at the given resolution (white background).
QImage Render_Report_Page(const PreparedReport& report, int page, int dpi);
