#pragma once
// What the data-maintenance windows (backup, restore, data initialisation,
// automatic backup plan) share: a fixed-size dialog centred on the screen,
// edit boxes that take the focus colours and pass the focus on with Enter,
// a progress bar at the bottom edge that shows while a copy runs, and the
// refresh of the open module windows after the data changed.
#include <QDialog>
#include <functional>

class QProgressBar;

class TMaintenanceDialog : public QDialog {
    Q_OBJECT
public:
    explicit TMaintenanceDialog(const QString& componentName, const QString& caption, QWidget* parent = nullptr);

    // Hidden until a copy runs; the copy advances it from 0 to 100.
    QProgressBar* ProgressBar1 = nullptr;

protected:
    // Fixes the size to the laid-out size and centres the window (the end of
    // FormCreate).
    void Fix_Size();
    // Focus colours for the control and, when enterMoves, Enter moves the
    // focus on from it.
    void Watch_Edit(QWidget* control, bool enterMoves = true);
    // The copy's progress callback: shows the bar and moves it.
    std::function<void(int)> Progress_Feed();
    void Hide_Progress();
    // Refresh_Module_Forms of the main window, when there is one.
    static void Refresh_Module_Forms();
    // While a copy or a clearing runs the window takes no input and cannot
    // be closed.
    void Set_Busy(bool busy);
    bool Busy() const { return m_busy; }
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    void reject() override;

private:
    QList<QWidget*> m_enterMoves;
    bool m_busy = false;
};
