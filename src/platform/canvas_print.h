#pragma once
// Drawing a job on a printer's page through the printer driver, in the
// printer's own device units (dots). Tests send the jobs to a PDF file of a
// chosen resolution instead of a printer.
#include <QString>
#include <memory>

class QPainter;
class QPrinter;

class Canvas_Print_Job {
public:
    Canvas_Print_Job();
    ~Canvas_Print_Job();
    Canvas_Print_Job(const Canvas_Print_Job&) = delete;
    Canvas_Print_Job& operator=(const Canvas_Print_Job&) = delete;

    // Starts a job on the named print queue with the copy count. False, with
    // the reason in error, when the job cannot start.
    bool begin(const QString& printerName, const QString& title, int copies, QString* error = nullptr);
    // The page's painter; valid between begin() and end().
    QPainter& painter();
    // Dots per inch across and down.
    int dpiX() const;
    int dpiY() const;
    bool newPage();
    // Ends the job; the driver then prints it.
    bool end();

private:
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
};

// While set (tests), canvas jobs go to this PDF file at this resolution, on a
// receipt-roll page 80 mm wide and 400 mm long, instead of to a printer. An
// empty file name goes back to printing.
void Set_Canvas_Print_File(const QString& pdfFile, int dpi = 200);
