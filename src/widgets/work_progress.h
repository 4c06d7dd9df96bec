#pragma once
// A progress bar for work over many rows (a paste, an import): it shows
// only once the work has run for a second, and a step costs next to nothing
// until then. It has no cancel button: the work goes on to its end. It
// processes no events (the work may be one transaction): it paints itself.
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QProgressDialog;

class Work_Progress {
public:
    Work_Progress(QWidget* parent, const QString& label, int total);
    ~Work_Progress();
    Work_Progress(const Work_Progress&) = delete;
    Work_Progress& operator=(const Work_Progress&) = delete;
    // done rows of the total.
    void Step(int done);
    // How many progress bars have shown so far (for tests).
    static int Times_Shown();
    // How long the work runs before the bar shows (tests set 0).
    static void Set_Delay_Ms(int ms);

private:
    QPointer<QWidget> m_parent;
    QString m_label;
    int m_total = 0;
    int m_next = 0;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_dialog;
};
