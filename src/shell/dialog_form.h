#pragma once
// The base of the program's modal dialogs (the payment window, the delivery
// details, ...): the plumbing each of them needs once.
//
// - FormShow runs once, when the dialog is first shown;
// - FormActivate runs whenever the dialog becomes the active window after
//   that (with Activate_On_Show, also at every show);
// - the dialog takes its component name as its object name.
#include <QDialog>
#include <QString>

class TDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TDialogForm(const QString& componentName, QWidget* parent = nullptr);

    // True once FormShow has run.
    bool Was_Shown() const { return m_shown; }

protected:
    virtual void FormShow() {}
    virtual void FormActivate() {}
    // FormActivate runs at every show as well (after the first FormShow).
    void Set_Activate_On_Show(bool on) { m_activateOnShow = on; }

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_shown = false;
    bool m_activateOnShow = false;
};
