#pragma once
// The member window Tform_members (global form_members): the list of
// HUI_YUAN_BIAO on TabSheet_HUI_YUAN_LIE_BIAO, the editor of one member on
// TabSheet_TIAN_JIA_HUI_YUAN, the top-up page TabSheet_CHONG_ZHI_JIAO_FEI
// and the card-change page TabSheet_HUI_YUAN_HUAN_KA.
//
// Members are known everywhere by their card number (KA_HAO): sale lines,
// payments and point redemptions copy it. Saving an edited member and
// changing a card carry the number into those copies, in the same
// transaction as the member row. An edit never writes the balance (JIN_E)
// or the uses (CI_SHU), and writes the points (JI_FEN) only when their box
// was changed, so that a sale or top-up at another till is kept.
//
// A top-up writes nothing here: the payment window settles it (one
// transaction, relative updates of the member) and reports back.
#include "members/member_redemption.h"
#include "members/member_save.h"
#include "window_base/kept_document.h"
#include "window_base/list_window.h"
#include "window_base/module_entries.h"

#include "core/currency.h"

#include <QImage>
#include <QList>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class Connection;
struct Member_Values_Typed;
struct Member_Boxes;

class Tform_members : public TListWindow, public Members_Entries {
    Q_OBJECT
public:
    Tform_members();
    ~Tform_members() override;

    // --- the launcher's entry points --------------------------------------------------
    void Show_List() override;
    void Show_Add() override;
    // A new window: the card into the card box, points 0. An open one only
    // shows the page.
    void Show_Points_Exchange(const QString& card) override;
    // A new window: the card into the card box, the four amounts 0. An open
    // one only shows the page.
    void Show_Top_Up(const QString& card) override;
    void Show_Change_Card() override;
    // The toolbar (every page but the one opened) usable or not.
    void Allow_Other_Pages(bool allowed) override;
    QWidget* Focus_Target() const override;

    // --- list page -------------------------------------------------------------------
    QWidget* TabSheet_HUI_YUAN_LIE_BIAO = nullptr;   // = TabSheet_List
    TDBGrid* DBGrid_HUI_YUAN_BIAO = nullptr;         // = List_Grid
    TZQuery* ZQuery_HUI_YUAN_BIAO = nullptr;         // = List_Query
    TDataSource* Datasource_HUI_YUAN_BIAO = nullptr; // = List_Source
    QPushButton* SpeedButton_Add = nullptr;
    QPushButton* SpeedButton_Edit = nullptr;
    QPushButton* SpeedButton_Delete = nullptr;
    QPushButton* SpeedButton_Export = nullptr;
    QPushButton* SpeedButton_Import = nullptr;       // hidden
    QPushButton* BitBtn_Import = nullptr;            // "批量导入(&I)": the member import window
    QPushButton* SpeedButton_Print = nullptr;
    QPushButton* SpeedButton_List = nullptr;
    QPushButton* SpeedButton_Search = nullptr;
    QPushButton* SpeedButton_Birthday_Remind = nullptr;
    QPushButton* SpeedButton_All = nullptr;
    QPushButton* SpeedButton_Sort = nullptr;
    QPushButton* SpeedButton_Member_Charge = nullptr;
    QPushButton* SpeedButton_Change_Card_ID = nullptr;
    QPushButton* SpeedButton_Locate = nullptr;        // 发短信: the SMS window
    QPushButton* SpeedButton_Print_Label = nullptr;   // hidden: member card labels
    QAction* MenuItem_Add = nullptr;
    QAction* MenuItem_Edit = nullptr;
    QAction* MenuItem_Delete = nullptr;
    QAction* MenuItem_Locate = nullptr;
    QAction* MenuItem_Search = nullptr;
    QAction* MenuItem_Go_To_First = nullptr;
    QAction* MenuItem_Go_To_Last = nullptr;
    QAction* MenuItem_Duplicates = nullptr;
    QAction* MenuItem_Print_Label = nullptr;          // hidden, = SpeedButton_Print_Label
    QAction* MenuItem_Level_Filter = nullptr;         // "级别浏览"
    QAction* MenuItem_Edit_Mode = nullptr;
    QAction* MenuItem_All = nullptr;
    QMenu* MenuItem6 = nullptr;                      // "批量置零"
    QAction* MenuItem_batch_edit = nullptr;
    QAction* MenuItem_Send_SMS = nullptr;
    QAction* MenuItem_Member_Records = nullptr;
    QAction* MenuItem_member_payment = nullptr;
    QAction* MenuItem_Export_Mobile = nullptr;

    // --- editor page -----------------------------------------------------------------
    QWidget* TabSheet_TIAN_JIA_HUI_YUAN = nullptr;
    QWidget* Panel_Center = nullptr;
    QLineEdit* Edit_KA_HAO = nullptr;
    QLineEdit* Edit_MI_MA = nullptr;
    QLineEdit* Edit_XING_MING = nullptr;
    QComboBox* ComboBox_XING_BIE = nullptr;
    QComboBox* ComboBox_YUE = nullptr;
    QComboBox* ComboBox_RI = nullptr;
    QCheckBox* CheckBox_NONG_LI = nullptr;
    QComboBox* ComboBox_LEI_XING = nullptr;
    QLineEdit* Edit_ZHE_KOU_LV = nullptr;
    QLineEdit* Edit_JI_FEN_BI = nullptr;
    QLineEdit* Edit_JI_FEN = nullptr;
    QLineEdit* Edit_JIN_E = nullptr;                 // hidden
    QLineEdit* Edit_CI_SHU = nullptr;                // hidden
    QLineEdit* Edit_DIAN_HUA = nullptr;
    QLineEdit* Edit_YOU_XIANG = nullptr;
    QLineEdit* Edit_DI_ZHI = nullptr;
    QLineEdit* Edit_IM_HAO = nullptr;                // hidden
    QLineEdit* Edit_YOU_BIAN = nullptr;              // hidden
    QComboBox* ComboBox_CHENG_SHI = nullptr;         // hidden
    QComboBox* ComboBox_SHENG_FEN = nullptr;         // hidden
    QComboBox* ComboBox_GUO_JIA = nullptr;           // hidden
    QCheckBox* CheckBox_MIAN_SHUI = nullptr;         // hidden
    QDateEdit* DateEdit_KAI_KA_RI_QI = nullptr;
    QDateEdit* DateEdit_JIE_SHU_RI_QI = nullptr;     // hidden
    QLineEdit* Edit_BEI_ZHU = nullptr;
    QCheckBox* CheckBox_Zhuang_Tai = nullptr;        // hidden
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* SpeedButton_Tian_Jia_Tu_Pian = nullptr;
    QPushButton* SpeedButton_Tian_Jia_Tu_Pian1 = nullptr;
    QRadioButton* RadioButton_Tian_Jia = nullptr;    // add mode
    QRadioButton* RadioButton_Bian_Ji = nullptr;     // edit mode
    QWidget* Panel3 = nullptr;
    QPushButton* BitBtn_Save = nullptr;
    QPushButton* BitBtn_Save_New = nullptr;
    QPushButton* BitBtn_Copy_One = nullptr;
    QPushButton* BitBtn_Close1 = nullptr;

    // --- top-up page -----------------------------------------------------------------
    QWidget* TabSheet_CHONG_ZHI_JIAO_FEI = nullptr;
    QWidget* Panel_Center1 = nullptr;
    QGroupBox* GroupBox_HUI_YUAN_XIN_XI = nullptr;
    QLabel* Label_Chong_Zhi_Ka_Hao = nullptr;
    QLineEdit* Edit_Chong_Zhi_Ka_Hao = nullptr;
    QLabel* LabelInformation = nullptr;
    QRadioButton* RadioButton_Chu_Zhi_Ka = nullptr;
    QRadioButton* RadioButton_Ji_Ci_Ka = nullptr;
    QGroupBox* GroupBox_CHU_ZHI_KA = nullptr;
    QLineEdit* Edit_Jiao_Fei_Jin_E = nullptr;
    QLineEdit* Edit_Zeng_Song_Jin_E = nullptr;
    QLineEdit* Edit_Bei_Zhu2 = nullptr;
    QGroupBox* GroupBox_JI_CI_KA = nullptr;
    QLineEdit* Edit_Jiao_Fei_Jin_E1 = nullptr;
    QLineEdit* Edit_Ke_Yong_Ci_Shu = nullptr;
    QLineEdit* Edit_Bei_Zhu1 = nullptr;
    QPushButton* BitBtn_Charge = nullptr;
    QPushButton* BitBtn_Cancel_Charge = nullptr;

    // --- card-change page --------------------------------------------------------------
    QWidget* TabSheet_HUI_YUAN_HUAN_KA = nullptr;
    QWidget* Panel_Center3 = nullptr;
    QGroupBox* GroupBox_HUI_YUAN_HUAN_KA = nullptr;
    QLineEdit* Edit_YUAN_KA_HAO = nullptr;
    QLineEdit* Edit_XIN_KA_HAO = nullptr;
    QLabel* LabelInformation2 = nullptr;
    QPushButton* BitBtn_Change_Card = nullptr;
    QPushButton* BitBtn_Cancel_Change_Card = nullptr;

    // --- redemption page -----------------------------------------------------------------
    QWidget* TabSheet_JI_FEN_DUI_HUAN = nullptr;
    QPushButton* SpeedButton_Point_Charge = nullptr;
    QWidget* Panel_Center2 = nullptr;
    QGroupBox* GroupBox_JI_FEN_DUI_HUAN = nullptr;
    QLineEdit* Edit_Dui_Huan_Ka_Hao = nullptr;
    QDateEdit* DateEdit1 = nullptr;
    QLineEdit* Edit_HUI_YUAN_XING_MING = nullptr;
    QLineEdit* Edit_KE_YONG_JI_FEN = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    TMemDataset* MemDataset_DUI_HUAN_SHANG_PIN = nullptr;
    TDataSource* Datasource_DUI_HUAN_SHANG_PIN = nullptr;
    TDBGrid* DBGrid_DUI_HUAN_SHANG_PIN = nullptr;
    QCheckBox* CheckBox_Kou_Jian_Ku_Cun = nullptr;
    QLineEdit* Edit_Point = nullptr;
    QPushButton* BitBtn_Delete_Select = nullptr;
    QPushButton* BitBtn_Select_Items = nullptr;
    TZQuery* ZQuery_Dui_Huan_Li_Shi = nullptr;
    TDataSource* Datasource_DUI_HUAN_LI_SHI = nullptr;
    TDBGrid* DBGrid_Dui_Huan_Li_Shi = nullptr;
    QLineEdit* Edit_Point1 = nullptr;
    QCheckBox* CheckBox_Print_Point_Receipt = nullptr;
    QLineEdit* Edit_Dui_Huan_Ji_Fen = nullptr;       // hidden
    QLineEdit* Edit_Dui_Huan_Nei_Rong = nullptr;     // hidden
    QPushButton* BitBtn_Point_Change = nullptr;
    QPushButton* BitBtn_Point_Change_Cancel = nullptr;

    bool Add_Mode() const;
    QImage Picture() const { return m_picture; }
    void Set_Picture(const QImage& picture);

    // --- commands ----------------------------------------------------------------------
    void SpeedButton_ListClick();
    void SpeedButton_AddClick();
    // False when the editor was not loaded (a question answered No, an empty list).
    bool SpeedButton_EditClick();
    void SpeedButton_AllClick();
    // The birthday reminder for this list; it comes back through
    // Show_Birthday_Members.
    void SpeedButton_Birthday_RemindClick();
    // The list becomes the members born on the reminder's day.
    void Show_Birthday_Members(const struct Birthday_Remind_Keys& keys);
    void MenuItem_LocateClick();
    void MenuItem_DuplicatesClick();
    void SpeedButton_PrintClick();
    void SpeedButton_Print_LabelClick();
    void MenuItem_Level_FilterClick();
    // Save with the given button's name ("BitBtn_Save", "BitBtn_Save_New",
    // "BitBtn_Copy_One"); true when the member was saved.
    bool BitBtn_SaveClick(const QString& senderName);
    void BitBtn_Close1Click();
    void SpeedButton_Tian_Jia_Tu_PianClick();
    void SpeedButton_Tian_Jia_Tu_Pian1Click();
    // A number box left: its value again in its format.
    void Number_Box_Exit(QLineEdit* box);
    // The phone box left in add mode: warns about a phone already stored.
    void Phone_Warning();
    void Refill_Pick_Combo(QComboBox* combo);
    void Pick_Combo_Select(QComboBox* combo, int index);

    // Top-up.
    void SpeedButton_Member_ChargeClick();
    // The member line for the card box (also run on every change of the box).
    void Edit_Chong_Zhi_Ka_HaoChange();
    void Top_Up_Mode_Click(QRadioButton* radio);
    // True when the payment window settled the top-up.
    bool BitBtn_ChargeClick();
    void BitBtn_Cancel_ChargeClick();

    // Card change.
    void SpeedButton_Change_Card_IDClick();
    void Edit_YUAN_KA_HAOChange();
    bool BitBtn_Change_CardClick();
    void BitBtn_Cancel_Change_CardClick();

    // Points redemption.
    void SpeedButton_Point_ChargeClick();
    void Edit_Dui_Huan_Ka_HaoChange();
    // Opens the item picker for the goods (through the hook below).
    void BitBtn_Select_ItemsClick();
    // A chosen item joins the goods (the item picker's hand-over).
    void Add_Redemption_Item(const QString& itemId, const QString& name, Currency quantity, Currency points);
    void BitBtn_Delete_SelectClick();
    // True when the points were taken.
    bool BitBtn_Point_ChangeClick();
    void BitBtn_Point_Change_CancelClick();

    // Batch operations on the listed members.
    // Sets the column to 0 on every listed member, after the admin password
    // and three questions; true when the run completed.
    bool Zero_Listed_Members(const QString& column, const QString& question);
    // Writes the listed mobile numbers to a file on the desktop and opens it;
    // the file's path, empty when nothing was written.
    QString MenuItem_Export_MobileClick();
    void MenuItem_batch_editClick();
    void MenuItem_Send_SMSClick();
    void SpeedButton_LocateClick();
    void MenuItem_Member_RecordsClick();
    void MenuItem_member_paymentClick();

    // The operator's discount limit into Employee_Max_Discount (on activation).
    void Read_Operator_Discount_Limit();

protected:
    QString List_Caption() const override;
    QList<GridColumnSetup> Grid_Columns() const override;
    void List_After_Open() override;
    void Status_Panels(QString& first, QString& second) override;
    void Page_Shown(QWidget* page) override;
    bool FormKeyDown(QKeyEvent* event) override;
    bool FormCloseQuery() override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void buildPopupMenu();
    void buildEditor();
    void buildTopUpPage();
    void buildCardChangePage();
    void buildHints();
    void buildRedemptionPage();
    void buildBatchMenu();
    void updateRedemptionTotal();
    void openRedemptionHistory();
    void loadCurrentRow();
    void resetNumberBoxes();
    Member_Values_Typed typedValues() const;
    Member_Boxes boxes() const;
    void closeDayWindows(const QString& question1, const QString& question2, bool& go);
    QString pickColumn(const QComboBox* combo) const;
    Connection& connection() const;
    void reopenListOn(int id);
    void poleDisplayZero();

    QList<QComboBox*> m_pickCombos;
    QList<QLineEdit*> m_numberBoxes;
    QImage m_picture;
    int m_editId = 0;
    QString m_loadedPoints;   // the points box as the edit loaded it
    // The member save and the redemption whose outcome was not known, sent
    // again by the next save and the next redemption.
    Kept_Document<Member_Save_Request, int> m_member;
    Kept_Document<Redemption_Request, Redemption_Result> m_redemption;
};

extern Tform_members* form_members;

// The item picker for the redemption goods, installed by whoever owns the
// picker (it calls Add_Redemption_Item for each chosen item); none installed:
// the goods button says the function is not there yet.
// What the batch commands need of windows that are not here: the admin
// password check, the batch edit dialog and the records, payment-records and
// SMS windows. Unset entries leave their commands saying that the function
// is not there yet.
struct Member_Batch_Services {
    std::function<bool()> checkAdminPassword;
    std::function<void(Tform_members*)> batchEdit;
    std::function<void(const QString& card)> openRecords;
    std::function<void(const QString& card)> openPayments;
    std::function<void(const QString& phone, const QString& text)> openSms;
};
void Set_Member_Batch_Services(Member_Batch_Services services);

using Redemption_Item_Picker = std::function<void(Tform_members*)>;
void Set_Redemption_Item_Picker(Redemption_Item_Picker picker);
