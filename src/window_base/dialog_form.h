#pragma once
// The base of the program's modal dialogs (the payment window, the delivery
// details, ...): the plumbing each of them needs once.
//
// - FormShow runs once, when the dialog is first shown;
// - FormActivate runs whenever the dialog becomes the active window after
//   that (with Activate_On_Show, also at every show);
// - the dialog takes its component name as its object name.
//
// Like the module windows (TModuleForm), a dialog's status-line hints and
// focus colours are set up through the base (Use_Status_Line, Set_Hint,
// Use_Focus_Colors), and its keep goes through the keep road (Keep_Button).
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class QAbstractButton;
class Status_Hints;
class TStatusBar;

class TDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TDialogForm(const QString& componentName, QWidget* parent = nullptr);

    // True once FormShow has run.
    bool Was_Shown() const { return m_shown; }

    // While the mouse is over a control, its hint stands in the dialog's
    // status line (the second panel of bar, or what show writes); leaving
    // the control puts the dialog's own texts back (reset).
    void Use_Status_Line(TStatusBar* bar);
    void Use_Status_Line(std::function<void(const QString&)> show, std::function<void()> reset);
    void Set_Hint(QWidget* control, const QString& hint);
    void Set_Hints(std::initializer_list<std::pair<QWidget*, QString>> hints);
    QString Hint_Of(const QWidget* control) const;
    // The controls take Look().Edit_Enter_Color while they have the focus and
    // Look().Edit_Exit_Color when they lose it.
    void Use_Focus_Colors(const QList<QWidget*>& controls);

    // The dialog's keep (its OK, save or End that stores or accepts what its
    // boxes hold): a click on the button checks every box of the dialog (of
    // its page, for a button on a page of the dialog's page control) by its
    // kind first, and keep runs only when each holds what its kind takes
    // (Bind_Keep, widgets/box_kinds.h).
    // (A dialog's accept() comes after its keep has stored what it keeps,
    // so the check is the button's, never the accept's.)
    void Keep_Button(QAbstractButton* button, std::function<void()> keep);

    // Shown for the first time, the dialog's opening reads run
    // (widgets/window_fill.h) before show() returns.
    void setVisible(bool visible) override;

protected:
    virtual void FormShow() {}
    virtual void FormActivate() {}
    // FormActivate runs at every show as well (after the first FormShow).
    void Set_Activate_On_Show(bool on) { m_activateOnShow = on; }

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Status_Hints* m_hints = nullptr;
    bool m_shown = false;
    bool m_activateOnShow = false;
};
