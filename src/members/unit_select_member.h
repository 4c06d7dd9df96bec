#pragma once
// The member picker Tform_select_member (global form_select_member): lists
// the members, narrowed by a search text, a level, a spending threshold, a
// range of member ids or a birthday, and hands the chosen member to the
// window that opened it. Caller keys (Member_Picker_Caller_Key): "sale" (the
// open sale looks the card up: Open_Sale::Find_Member) and "sms" (mobile
// numbers appended to the recipients, read back with Sms_Recipients).
//
// The list is one statement of bound parameters (member_picker_rules.h),
// read on demand; the password and the picture are never read. A list that
// tests every member (a search text, a level, a sex, a threshold, a
// birthday) is read off the window's thread: the status line says so, the
// first Esc stops it ("查询已停止"), the next closes the window; choosing
// waits for it.
#include "members/member_picker_rules.h"

#include "core/background_query.h"
#include "core/dataset.h"
#include "widgets/dbgrid.h"
#include "window_base/dialog_form.h"
#include "window_base/module_entries.h"

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class TStatusBar;

class Tform_select_member : public TDialogForm, public Select_Member_Entries {
    Q_OBJECT
public:
    explicit Tform_select_member(QWidget* parent = nullptr);   // FormCreate
    ~Tform_select_member() override;                           // FormDestroy

    // Set by the caller after creating the window, before showing it.
    QString Member_Picker_Caller_Key;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit_Search_Text = nullptr;
    QPushButton* BitBtn_Search = nullptr;
    QPushButton* BitBtn_Show_All = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    QPushButton* BitBtn_Birthday = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Select_All = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel_Left = nullptr;
    QListWidget* ListBox_Type = nullptr;
    QListWidget* ListBox_Sex = nullptr;
    TDBGrid* DBGrid_HUI_YUAN_BIAO = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem_Select = nullptr;
    QAction* MenuItem_Show_Level = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    Background_Query* ZQuery_HUI_YUAN_BIAO = nullptr;
    TZQuery* ZQuery1 = nullptr;
    TDataSource* Datasource_HUI_YUAN_BIAO = nullptr;

    // --- entry points ------------------------------------------------------------
    void Start_Sale_Search(const QString& searchText, bool selectAllDisabled) override;
    void Start_Sms_Pick(const QString& recipients) override;
    QString Sms_Recipients() const override { return m_recipients; }
    void List_Birthday_Members(const QString& gregorianKey, const QString& lunarKey) override;

    // --- commands ----------------------------------------------------------------
    void BitBtn_SearchClick();
    void BitBtn_Show_AllClick();
    void BitBtn_OKClick();
    void BitBtn_Select_AllClick();
    void BitBtn1Click();            // the member-number range
    void BitBtn_BirthdayClick();
    void ListBox_TypeClick();
    void ListBox_SexClick();
    void CheckBoxClick(int box);    // 1 to 4
    void Amount_Box_Edited(int box);
    void MenuItem_Show_LevelClick();
    void Setup_Grid();
    bool FormKeyDown(QKeyEvent* event);

    // True while a list is read off the window's thread (Esc stops it).
    bool Searching() const { return ZQuery_HUI_YUAN_BIAO->Opening(); }
    void Stop_Search();

    // What the list shows (for its statement).
    const Member_Picker_Filter& List_Filter() const { return m_filter; }

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWindow();
    // Opens the list of m_filter; one that tests every member off the
    // window's thread (found runs once its rows are there). False when it
    // failed at once.
    bool openList(std::function<void()> found = {});
    // Waits for a list being read (a row is asked for); false when the
    // list is not open afterwards.
    bool listReady();
    void clearThresholds();
    void fillSideList(QListWidget* list, const QString& first, const QString& column);
    QCheckBox* checkBox(int box) const;
    QLineEdit* amountBox(int box) const;
    bool appendPhone(const QString& phone);

    Member_Picker_Filter m_filter;
    QString m_recipients;
    bool m_settingBoxes = false;
};

extern Tform_select_member* form_select_member;
