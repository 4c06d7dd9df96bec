/*
 * Runs a drawing job on a QPrinter, aimed at a named print queue or, while a file name is set for
 * the whole process, at a PDF file. begin() has to succeed before painter() is used; end() drops
 * the painter, so the next job needs another begin().
 */
#include "platform/canvas_print.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace {
QString g_file;
int g_dpi = 200;
}

void Set_Canvas_Print_File(const QString& pdfFile, int dpi)
{
    g_file = pdfFile;
    g_dpi = dpi > 0 ? dpi : 200;
}

Canvas_Print_Job::Canvas_Print_Job() = default;

Canvas_Print_Job::~Canvas_Print_Job()
{
    // Closes a job that was never ended, while its printer still exists.
    if (m_painter && m_painter->isActive()) m_painter->end();
}

bool Canvas_Print_Job::begin(const QString& printerName, const QString& title, int copies, QString* error)
{
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!g_file.isEmpty()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(g_file);
        m_printer->setResolution(g_dpi);
        m_printer->setPageLayout(QPageLayout(QPageSize(QSizeF(80, 400), QPageSize::Millimeter),
                                             QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    } else {
        m_printer->setPrinterName(printerName);
    }
    m_printer->setDocName(title);
    m_printer->setCopyCount(copies > 0 ? copies : 1);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        if (error) *error = QStringLiteral("cannot start a job on %1").arg(printerName);
        m_painter.reset();
        return false;
    }
    return true;
}

QPainter& Canvas_Print_Job::painter()
{
    return *m_painter;
}

int Canvas_Print_Job::dpiX() const
{
    // 0 until begin() has created a printer, so check before dividing by it.
    return m_printer ? m_printer->logicalDpiX() : 0;
}

int Canvas_Print_Job::dpiY() const
{
    return m_printer ? m_printer->logicalDpiY() : 0;
}

bool Canvas_Print_Job::newPage()
{
    return m_printer && m_printer->newPage();
}

bool Canvas_Print_Job::end()
{
    // A second end(), or one after a failed begin(), finds no painter and reports false.
    if (!m_painter) return false;
    const bool ok = m_painter->end();
    m_painter.reset();
    return ok;
}
