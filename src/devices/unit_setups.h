#pragma once
// The settings window Tform_setups (global form_setups, caption "系统设置"):
// shop information, hardware (receipt printer, cash drawer, pole display,
// scale barcodes), receipt texts, till options and the tax list, on five
// pages whose tabs are hidden. The controls hold the working copy of every
// setting; the window stores all of it (settings_storage.h) on OK, when it
// closes, and when the user leaves it for another window of the program, and
// reloads the settings cache after each store. Its own message boxes and
// dialogs never count as leaving it.
//
// The main window opens it through its launcher (Open_Setups_Form); the
// window registers itself under "form_setups".
#include "devices/settings_storage.h"
#include "core/dataset.h"
#include "widgets/dbgrid.h"
#include "platform/report/report_dataset_source.h"
#include "platform/report/report_engine.h"
#include "window_base/module_entries.h"
#include "window_base/module_form.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QToolButton;

// What the window's file dialogs (OpenDialog1, SaveDialog1) ask the dialog
// service for.
struct Setups_File_Request {
    bool save = false;
    QString title;
    QString defaultSuffix;   // without the dot
    QString filter;          // the window's filter text ("描述|*.ext;*.ext")
};

// The installed printers the window lists (by default those of the print
// system, platform/printers.h); tests may replace them.
void Set_Setups_Printer_Query(std::function<Installed_Printers()> query);

// The scale-barcode layout test without the window: the message for a layout
// that cannot be tested (empty when it can), the total length and the prompt.
struct Scale_Layout_Check {
    QString refusal;          // "请输入标识码。", "重量码/金额码位数必须大于0。", ...
    int total = 0;
    QString prompt;           // 请输入13位以"88"开头的条码：
};
Scale_Layout_Check Check_Scale_Layout(const QString& identificationCode, const QString& barcodeDigits,
                                      const QString& moneyWeightDigits, const QString& integerDigits,
                                      const QString& decimalDigits, const QString& randomCodeDigits);
// The refusal of the settings save for scale-barcode digit counts that cannot
// fit a barcode (a count that is not a whole number from 0 up, a barcode
// longer than Max_Scale_Barcode_Length, too many integer digits); empty when
// they fit.
QString Scale_Digits_Refusal(const QString& identificationCode, const QString& barcodeDigits,
                             const QString& moneyWeightDigits, const QString& integerDigits,
                             const QString& decimalDigits, const QString& randomCodeDigits);
// The answer to the prompt split by the layout: the refusal (too short, wrong
// start) or the six lines of the result message joined by CR LF.
QString Split_Scale_Barcode(const QString& answer, const QString& identificationCode, int itemDigits,
                            int valueDigits, int integerDigits, int decimalDigits, int randomDigits, int total,
                            bool* ok);

class Tform_setups : public TModuleForm, public Setups_Entries {
    Q_OBJECT
public:
    explicit Tform_setups(QWidget* parent = nullptr);   // FormCreate
    ~Tform_setups() override;
    // Entry point of the openers: caption "系统设置" on a new window, then the
    // page of the index alone (0 company ... 4 tax), no page for another index.
    void Show_Setups_Page(int pageIndex) override;

    // --- pages ----------------------------------------------------------------
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_Company = nullptr;
    QWidget* TabSheet_Hardware = nullptr;
    QWidget* TabSheet_Receipt = nullptr;
    QWidget* TabSheet_Cashier = nullptr;
    QWidget* TabSheet_Tax = nullptr;
    QWidget* Panel_Center = nullptr;
    QWidget* Panel_Center1 = nullptr;
    QWidget* Panel_Center2 = nullptr;
    QWidget* Panel_Center3 = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* Panel3 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    QToolButton* SpeedButton_Company_Info = nullptr;
    QToolButton* SpeedButton_HardWare_Set = nullptr;
    QToolButton* SpeedButton_Receipt_Set = nullptr;
    QToolButton* SpeedButton_Cashier_Set = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QPushButton* BitBtn_Default = nullptr;

    // --- shop -----------------------------------------------------------------
    QLineEdit* Edit_Company_Name = nullptr;
    QLineEdit* Edit_Company_Address = nullptr;
    QLineEdit* Edit_Company_City = nullptr;
    QLineEdit* Edit_Company_State = nullptr;
    QLineEdit* Edit_Company_Country = nullptr;
    QLineEdit* Edit_Company_Zip = nullptr;
    QLineEdit* Edit_Company_Phone = nullptr;
    QLineEdit* Edit_Company_Fax = nullptr;
    QLineEdit* Edit_Company_Email = nullptr;
    QLineEdit* Edit_Company_Website = nullptr;

    // --- hardware: receipt printer ---------------------------------------------
    QGroupBox* GroupBox_Printer_Setup = nullptr;
    QCheckBox* CheckBox_Enable_Printer = nullptr;
    QRadioButton* RadioButton_Print_By_Driver = nullptr;
    QComboBox* ComboBox_Printer_Name = nullptr;
    QCheckBox* CheckBox_Raw_Mode = nullptr;
    QRadioButton* RadioButton_Print_By_Port = nullptr;
    QComboBox* ComboBox_Printer_Port = nullptr;
    QLineEdit* Edit_Print_Test_Text = nullptr;
    QCheckBox* CheckBox_Print_Receipt = nullptr;
    QPushButton* BitBtn_Test_Printer = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // --- hardware: cash drawer ---------------------------------------------------
    QGroupBox* GroupBox_Cash_Drawer_Setup = nullptr;
    QCheckBox* CheckBox_Enable_Cash_Drawer = nullptr;
    QRadioButton* RadioButton_Open_Cash_Drawer_By_Driver = nullptr;
    QComboBox* ComboBox_Cash_Drawer_Printer_Name = nullptr;
    QLineEdit* Edit_Cash_Drawer_Command[5] = {};        // Edit_Cash_Drawer_Command1..5
    QRadioButton* RadioButton_Open_Cash_Drawer_By_Port = nullptr;
    QComboBox* ComboBox_Cash_Drawer_Port = nullptr;
    QLineEdit* Edit_Cash_Drawer_Port_Command[5] = {};   // Edit_Cash_Drawer_Port_Command1..5
    QRadioButton* RadioButton_Open_Cash_Drawer_By_Card = nullptr;
    QLineEdit* Edit_Card_File = nullptr;
    QPushButton* BitBtn_Select_Card_File = nullptr;
    QCheckBox* CheckBox_Open_Cash_Drawer = nullptr;
    QPushButton* BitBtn_Test_Cash_Drawer = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // --- hardware: pole display -------------------------------------------------
    QGroupBox* GroupBox_Customer_Display_Setup = nullptr;
    QCheckBox* CheckBox_Enable_Customer_Display = nullptr;
    QComboBox* ComboBox_Customer_Display_Port = nullptr;
    QComboBox* ComboBox_Customer_Display_Bit_Rate = nullptr;
    QLineEdit* Edit_Customer_Display_Test_Text = nullptr;
    QPushButton* BitBtn_Test_Customer_Display = nullptr;
    QPushButton* BitBtn3 = nullptr;

    // --- hardware: scale barcodes ----------------------------------------------
    QGroupBox* GroupBox_Barcode_Scale_Setup = nullptr;
    QCheckBox* CheckBox_Enable_Barcode_Scale = nullptr;
    QRadioButton* RadioButton_Money_Code_Mode = nullptr;
    QRadioButton* RadioButton_Weight_Code_Mode = nullptr;
    QLineEdit* Edit_Identification_Code = nullptr;
    QLineEdit* Edit_Barcode_Digits = nullptr;
    QLineEdit* Edit_Money_Weight_Digits = nullptr;
    QLineEdit* Edit_Integer_Digits = nullptr;
    QLineEdit* Edit_Decimal_Digits = nullptr;
    QLineEdit* Edit_Random_Code_Digits = nullptr;
    QPushButton* BitBtn_Test_Barcode_Scale = nullptr;
    QLabel* Label42 = nullptr;
    QPushButton* BitBtn4 = nullptr;

    // --- receipt ----------------------------------------------------------------
    QPlainTextEdit* Memo_Receipt_Title = nullptr;
    QPlainTextEdit* Memo_Receipt_Message = nullptr;
    QPlainTextEdit* Memo_Receipt_template = nullptr;
    QPlainTextEdit* Memo_Print_Preview = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label36 = nullptr;
    QPushButton* BitBtn_Receipt_Preview = nullptr;
    QPushButton* BitBtn_Receipt_Print_Test = nullptr;
    QPushButton* BitBtn_Default_Template = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QPushButton* BitBtn7 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QCheckBox* CheckBox_Not_Zero_Receipt = nullptr;

    // --- till ---------------------------------------------------------------------
    QGroupBox* GroupBox_Member_Price = nullptr;
    QRadioButton* RadioButton_SalesPriceAndDiscount = nullptr;
    QRadioButton* RadioButton_MemberPrice = nullptr;
    QRadioButton* RadioButton_SalesPrice = nullptr;
    QLineEdit* Edit_Money = nullptr;
    QComboBox* ComboBox_Discount_Type = nullptr;
    QLineEdit* Edit_Cashier_ID = nullptr;
    QCheckBox* CheckBox_Accumulate = nullptr;
    QCheckBox* CheckBox_ShowSalesList = nullptr;
    QCheckBox* CheckBox_Zhi_Neng_Ti_Shi = nullptr;
    QCheckBox* CheckBox_Fu_Shu_Xiao_Shou = nullptr;
    QCheckBox* CheckBox_DI_YU_JIN_JIA = nullptr;
    QCheckBox* CheckBox_Xian_Jin_Deng_Ying_Fu = nullptr;
    QCheckBox* CheckBox_XIU_GAI_RI_QI = nullptr;
    QCheckBox* CheckBox_HUI_YUAN_TOU_ZHI = nullptr;
    QCheckBox* CheckBox_Salesman_Is_Cashier = nullptr;
    QCheckBox* CheckBox_Member_No_Confirm = nullptr;
    QCheckBox* CheckBox_Orders_Not_Preview = nullptr;
    QCheckBox* CheckBox_ShowKeys = nullptr;
    QCheckBox* CheckBox_YOU_XIAO_QI = nullptr;
    QCheckBox* CheckBox_Open_CashBox_By_Password = nullptr;
    QGroupBox* GroupBox_MO_LING = nullptr;
    QRadioButton* RadioButton_MO_LING[6] = {};           // RadioButton_MO_LING0..5
    QGroupBox* GroupBox_Format = nullptr;
    QRadioButton* RadioButton_formatcurr[4] = {};        // RadioButton_formatcurr0..3
    QLineEdit* Edit_FormatCurr = nullptr;
    QLineEdit* Edit_FormatCurr1 = nullptr;

    // --- tax list -------------------------------------------------------------------
    TZQuery* ZQuery_SHUI_LV_BIAO = nullptr;
    TDataSource* Datasource_SHUI_LV_BIAO = nullptr;
    TDBGrid* DBGrid_SHUI_LV_BIAO = nullptr;
    ReportEngine frReport1;
    ReportDataSetSource frDBDataSet_SHUI_LV_BIAO;
    QToolButton* SpeedButton_Add = nullptr;
    QToolButton* SpeedButton_Edit = nullptr;
    QToolButton* SpeedButton_Delete = nullptr;
    QToolButton* SpeedButton_List = nullptr;
    QToolButton* SpeedButton_First = nullptr;
    QToolButton* SpeedButton_Up = nullptr;
    QToolButton* SpeedButton_Down = nullptr;
    QToolButton* SpeedButton_Last = nullptr;
    QToolButton* SpeedButton_All = nullptr;
    QToolButton* SpeedButton_Search = nullptr;
    QToolButton* SpeedButton_Sort = nullptr;
    QToolButton* SpeedButton_Import = nullptr;
    QToolButton* SpeedButton_Export = nullptr;
    QToolButton* SpeedButton_Print = nullptr;
    QToolButton* SpeedButton_Menu_Item = nullptr;
    QPushButton* BitBtn_OK1 = nullptr;
    QPushButton* BitBtn_Cancel1 = nullptr;
    QRadioButton* RadioButton_Tax_mode0 = nullptr;
    QRadioButton* RadioButton_Tax_Mode1 = nullptr;
    QMenu* PopupMenu_Sort = nullptr;
    QMenu* PopupMenu_DBGrid = nullptr;
    QMenu* MenuItem_Sort = nullptr;
    QAction* MenuItem_Add = nullptr;
    QAction* MenuItem_Edit = nullptr;
    QAction* MenuItem_Delete = nullptr;
    QAction* MenuItem_Show_All = nullptr;
    QAction* MenuItem_Search = nullptr;

    // --- loading and storing ---------------------------------------------------------
    // Fills every control from the per-machine files or the settings rows
    // (read off the window's thread; given up: EAbort, nothing changed).
    void Load_Settings();
    // The printer lists and the discount modes, before the settings are
    // read: the printers installed.
    Installed_Printers Prepare_Settings_Load();
    // The controls as one value, and the value put into the controls (as a
    // user would set them: changed check boxes and radio buttons turned on
    // run their handlers).
    Setups_Values Values() const;
    void Set_Values(const Setups_Values& v);
    void Save_Server_Settings();
    void Save_Local_Settings();
    // The silent store of close and leave: both savers, then the settings
    // cache. Errors are shown; false when the store failed.
    bool Save_All();

    // --- commands ----------------------------------------------------------------------
    void BitBtn_OKClick();
    void BitBtn_CancelClick();
    void BitBtn_DefaultClick();
    void BitBtn_Default_TemplateClick();
    void Save_Default_Template();   // F3 on the receipt page
    void SpeedButton_Company_InfoClick();
    void SpeedButton_HardWare_SetClick();
    void SpeedButton_Receipt_SetClick();
    void SpeedButton_Cashier_SetClick();
    void PageControl1Change();
    void TabSheet_CompanyShow();
    void TabSheet_HardwareShow();
    void TabSheet_ReceiptShow();
    void TabSheet_CashierShow();
    void TabSheet_TaxShow();

    // --- field rules -------------------------------------------------------------------
    void CheckBox_Enable_PrinterClick(QCheckBox* box);
    void Edit_FormatCurrChange();
    void Edit_FormatCurr1Change();
    bool Edit_Identification_CodeMouseLeave();
    void CheckBox_Salesman_Is_CashierClick();
    void CheckBox_YOU_XIAO_QIClick();
    void CheckBox_Orders_Not_PreviewClick();
    void ComboBox_Printer_NameSelect(int index);
    void ComboBox_Customer_Display_PortSelect();
    void ComboBox_Customer_Display_Bit_RateSelect();
    void RadioButton_MO_LINGClick(int n);
    void RadioButton_formatcurrClick(int n);
    bool Memo_Receipt_TitleExit();
    void GroupBox_Cash_Drawer_SetupDblClick();
    void Label42Click();
    void BitBtn_Select_Card_FileClick();
    void BitBtn5Click();   // add the logo
    void BitBtn6Click();   // delete the logo
    void BitBtn7Click();   // template placeholders
    void Help_Click(int button);   // BitBtn1..BitBtn4
    void FormActivate();
    void FormDeactivate();
    // Whether the activation moving to `now` leaves this window for another
    // window of the program (and not for its own message boxes or dialogs,
    // nor for another application).
    bool Leaves_For_Program_Window(const QWidget* now) const;

    // --- device and receipt tests ---------------------------------------------------
    void BitBtn_Test_Barcode_ScaleClick();
    void BitBtn_Test_Cash_DrawerClick();
    void BitBtn_Test_Customer_DisplayClick();
    void BitBtn_Test_PrinterClick();
    void BitBtn_Receipt_PreviewClick();
    void BitBtn_Receipt_Print_TestClick();

    // --- tax list ------------------------------------------------------------------------
    void Setup_Grid_Columns();
    void ZQuery_SHUI_LV_BIAOAfterOpen();
    void SpeedButton_Menu_ItemClick(QObject* sender);
    void SpeedButton_AddClick();
    void SpeedButton_EditClick();
    void SpeedButton_DeleteClick();
    void SpeedButton_FirstClick();
    void SpeedButton_UpClick();
    void SpeedButton_DownClick();
    void SpeedButton_LastClick();
    void SpeedButton_AllClick();
    void SpeedButton_SearchClick();
    void SpeedButton_ImportClick();
    void SpeedButton_ExportClick();
    void SpeedButton_PrintClick();
    void Reopen_List_Queries() override;

    // --- window -----------------------------------------------------------------------------
    bool FormKeyDown(QKeyEvent* event) override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void Main_Option_Changed(const QString& option, bool value) override;
    QString Status_Text(int panel) const;
    void Set_Status_Text(int panel, const QString& text);
    QString Caption() const;
    // The hint a control shows in the status bar (empty when it has none).

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildWindow();
    void buildCompanyPage();
    void buildHardwarePage();
    void buildReceiptPage();
    void buildCashierPage();
    void buildTaxPage();
    void wireFields();
    void FormCreate();
    void setCaption(const QString& text);
    void showPage(QWidget* page);
    void centerPanels();
    void enableDeviceGroups();
    void showZeroOnDisplay();
    void fillPrinterLists(bool keepText);
    void showLogo(const QString& file);
    void watch(QWidget* control, const QString& hint, bool colours = true, bool enterMoves = true);
    QString chooseFile(const Setups_File_Request& request);
    void subWindowActivated(QMdiSubWindow* window);
    void setRadio(QRadioButton* button, bool on);
    bool runGuarded(const std::function<void()>& work);

    QList<QWidget*> m_colourControls;   // Edit_FormatCurr: the normal colour when left
    QList<QWidget*> m_enterControls;
    QList<QLabel*> m_statusPanels;
    QPointer<QMdiSubWindow> m_watchedFrame;
    bool m_subWindowActive = false;
    bool m_created = false;
    bool m_saving = false;
    // The window is closing: it saves once, as it closes, not again as its
    // frame goes and another window takes the activation.
    bool m_closing = false;
    // The installed printers the window lists, as last asked (its loading
    // and each activation): a save checks the printer names against them
    // rather than asking the print system again.
    std::optional<Installed_Printers> m_printers;
};

extern Tform_setups* form_setups;

// Opens the settings window on a page (0 shop, 1 hardware, 2 receipt, 3 till,
// 4 tax) when it is not hosted by the main window's launcher (tests, tools):
// creates it when needed, shows only that page and brings it forward.
Tform_setups* Open_Setups_Window(int pageIndex);
