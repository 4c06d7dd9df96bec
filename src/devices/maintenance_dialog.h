#pragma once
// What the data-maintenance windows (backup, restore, data initialisation,
// automatic backup plan) share: a fixed-size dialog centred on the screen,
// edit boxes that take the focus colours and pass the focus on with Enter,
// the OK / Cancel buttons above a progress bar at the bottom edge that shows
// while a copy runs, the choice of a file the user names, the three-fold
// confirmation, the run of a database copy, and the refresh of the open
// module windows after the data changed.
#include "window_base/batch_changes.h"

#include <QDialog>
#include <functional>

class Connection;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class TMaintenanceDialog : public QDialog {
    Q_OBJECT
public:
    explicit TMaintenanceDialog(const QString& componentName, const QString& caption, QWidget* parent = nullptr);

    // Hidden until a copy runs; the copy advances it from 0 to 100.
    QProgressBar* ProgressBar1 = nullptr;
    // Made by Add_OK_Cancel; Cancel closes the window.
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

    void BitBtn_CancelClick();

protected:
    // Fixes the size to the laid-out size and centres the window (the end of
    // FormCreate).
    void Fix_Size();
    // Focus colours for the control and, when enterMoves, Enter moves the
    // focus on from it.
    void Watch_Edit(QWidget* control, bool enterMoves = true);
    // A button on the window that Enter does not press.
    QPushButton* New_Button(const QString& name, const QString& caption);
    QLabel* New_Label(const QString& name, const QString& caption);
    // BitBtn_OK and BitBtn_Cancel at the right end of the grid's row, spanning
    // the columns, and the progress bar on the row below.
    void Add_OK_Cancel(QGridLayout* grid, int row, int columns);

    // The choice of a file the user names: a radio button across three
    // columns of the row, and on the row below "Label2", "Edit_Special_File"
    // and the "..." button "BitBtn_Select_File" that picks the file.
    struct File_Choice {
        QRadioButton* radio = nullptr;
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;
        QPushButton* select = nullptr;
    };
    File_Choice Add_File_Choice(QGridLayout* grid, int row, const QString& radioName, const QString& radioCaption,
                                const QString& labelCaption);
    // The file box and its button are usable only while the radio button of
    // the file choice is checked.
    void Enable_File_Choice();

    // The three-fold confirmation: Confirm_Three_Times (window_base/batch_changes.h).

    // Runs a copy of the shop database on the shared connection with the
    // window busy and the progress bar fed; afterwards the bar is hidden and
    // the shared connection is open again, whatever happened.
    void Run_Copy(const std::function<void(Connection& shared, const std::function<void(int)>& progress)>& copy);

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
    File_Choice m_fileChoice;
    bool m_busy = false;
};
