#pragma once
// The SMS window Tform_sms (global form_sms): the gateway account, free
// messages to a list of numbers (at once or at a set time), the templates
// and switches of the member sale message and the daily sales message, the
// daily message sent by hand, the account's balance and password. It keeps
// "sms.ini": loaded when shown, written when closed.
#include "window_base/dialog_form.h"
#include "window_base/module_entries.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class Tform_sms : public TDialogForm, public Sms_Entries {
    Q_OBJECT
public:
    explicit Tform_sms(QWidget* parent = nullptr);
    ~Tform_sms() override;

    // Sms_Entries: the recipients and the text replace the boxes' contents;
    // the first page comes to the front.
    void Set_Message(const QString& mobileNumbers, const QString& text) override;

    // For the member picker: appends each number to the recipients ("," between
    // numbers); a number the recipients already hold (as any part of the
    // text) is not added again.
    void Add_Numbers(const QStringList& numbers);
    // The recipients' text.
    QString Recipients() const;

    // The number of recipients shown: "0" for a blank text, else one more
    // than the commas, a comma at the end not counted.
    static QString Number_Count_Text(const QString& recipients);
    // Lines as the gateway and the file take them: line breaks as CR LF.
    static QString Memo_Text_Of(const QPlainTextEdit* memo);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label16 = nullptr;
    QLineEdit* Edit_User_Name = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* Memo_Mobile = nullptr;
    QLabel* Label19 = nullptr;
    QPushButton* BitBtn11 = nullptr;
    QLabel* Label4 = nullptr;
    QPlainTextEdit* Memo_Text = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QComboBox* ComboBox_Nian = nullptr;
    QComboBox* ComboBox_Yue = nullptr;
    QComboBox* ComboBox_Ri = nullptr;
    QComboBox* ComboBox_Shi = nullptr;
    QComboBox* ComboBox_Fen = nullptr;
    QComboBox* ComboBox_Miao = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QLabel* Label17 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPlainTextEdit* Memo_text1 = nullptr;
    QPushButton* BitBtn7 = nullptr;
    QPushButton* BitBtn8 = nullptr;
    QPushButton* BitBtn9 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QPlainTextEdit* Memo_text2 = nullptr;
    QPushButton* BitBtn12 = nullptr;
    QPushButton* BitBtn13 = nullptr;
    QPushButton* BitBtn14 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label15 = nullptr;
    QComboBox* ComboBox_Shi1 = nullptr;
    QComboBox* ComboBox_Fen1 = nullptr;
    QComboBox* ComboBox_Miao1 = nullptr;
    QPushButton* BitBtn15 = nullptr;
    QLabel* Label21 = nullptr;
    QLineEdit* Edit_IP = nullptr;
    QLabel* Label22 = nullptr;
    QLineEdit* Edit_Port = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label20 = nullptr;
    QLineEdit* Edit_Sign = nullptr;
    QPushButton* BitBtn10 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QMenu* PopupMenu3 = nullptr;

    // The commands.
    void BitBtn1Click();       // 可用条数
    void BitBtn2Click();       // 修改密码
    void BitBtn4Click();       // 发送
    void BitBtn11Click();      // 选择会员手机号>>
    void BitBtn15Click();      // 发送销售报告>>
    void ComboBox_RiClick();   // the day list follows the month
    void Edit_SignExit();      // the sign is written when the box is left
    void CheckBox3Click();     // the daily switch's admin guard
    void Edit1Change();        // the owner's number unticks the switch for others
    void Memo_MobileChange();  // the number count
    void TabSheet3Show();      // the server boxes become read-only

    // Writes "sms.ini" from the window; false (nothing written, after the
    // message) when the port box is not a whole number.
    bool Save_Settings();
    void Load_Settings();

    void done(int result) override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* insertMenu(const char* name, QPlainTextEdit* target, const QStringList& entries);
    void popUp(QMenu* menu);
    void openText(QPlainTextEdit* memo);
    void saveText(QPlainTextEdit* memo);
    // The port box as a whole number; nothing (after the message) otherwise.
    bool portValue(int& port);
    // The admin's password, when exactly one "admin" row exists.
    bool adminPassword(QString& password);
    bool m_loading = false;
};

extern Tform_sms* form_sms;
