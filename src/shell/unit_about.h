#pragma once
// The about box Tform_about (component name form_about, caption "关于") and
// the branding editor Tform_app_info (component name form_app_info, caption
// "软件信息") of "AppInfo.ini".
#include "window_base/dialog_form.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class Tform_about : public QDialog {
    Q_OBJECT
public:
    explicit Tform_about(QWidget* parent = nullptr);   // FormCreate
    ~Tform_about() override;
    // The text of Label3 for the current branding values.
    static QString About_Text();

    QLabel* Label3 = nullptr;
    QPushButton* BitBtn_OK = nullptr;
};

class Tform_app_info : public TDialogForm {
    Q_OBJECT
public:
    explicit Tform_app_info(QWidget* parent = nullptr);   // FormCreate
    ~Tform_app_info() override;

    void BitBtn1Click();   // save
    void BitBtn2Click();   // close without saving
    bool FormKeyDown(QKeyEvent* event);

    QLineEdit* Edit1 = nullptr;   // sAppTitle
    QLineEdit* Edit2 = nullptr;   // sVersion
    QLineEdit* Edit3 = nullptr;   // sContact
    QLineEdit* Edit4 = nullptr;   // Email
    QLineEdit* Edit5 = nullptr;   // sWebSite
    QLineEdit* Edit6 = nullptr;   // sBuyUrl (hidden)
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

extern Tform_about* form_about;
extern Tform_app_info* form_app_info;
