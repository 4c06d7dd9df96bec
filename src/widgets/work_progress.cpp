#include "widgets/work_progress.h"

#include <QProgressDialog>

namespace {
int g_delayMs = 1000;
int g_timesShown = 0;
// Rows between two looks at the clock or two updates of the bar.
constexpr int Rows_Per_Look = 200;
} // namespace

Work_Progress::Work_Progress(QWidget* parent, const QString& label, int total)
    : m_parent(parent), m_label(label), m_total(total)
{
    m_clock.start();
}

Work_Progress::~Work_Progress() = default;

void Work_Progress::Step(int done)
{
    if (done < m_next && done < m_total) return;
    m_next = done + Rows_Per_Look;
    if (!m_dialog) {
        if (m_clock.elapsed() < g_delayMs) return;
        m_dialog = std::make_unique<QProgressDialog>(m_label, QString(), 0, qMax(1, m_total), m_parent);
        m_dialog->setObjectName(QStringLiteral("Work_Progress"));
        m_dialog->setWindowTitle(QStringLiteral("请稍候"));
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->show();
        ++g_timesShown;
    }
    // No event is processed here: the work may be inside a transaction,
    // and nothing else (a timer, a click) may run in the middle of it. The
    // bar is painted at once instead.
    m_dialog->setValue(qMin(done, m_total));
    m_dialog->repaint();
}

int Work_Progress::Times_Shown() { return g_timesShown; }

void Work_Progress::Set_Delay_Ms(int ms) { g_delayMs = ms; }
