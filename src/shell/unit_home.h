#pragma once
// The home panel Tform_home (component name form_home): the navigation page
// of eighteen large buttons in nine groups, each with a letter key, and the
// quick-start page showing "fguide.txt" with the web site and contact line.
#include "window_base/module_entries.h"
#include "window_base/module_form.h"

#include <QHash>
#include <optional>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

class Tform_home : public TModuleForm, public Home_Entries {
    Q_OBJECT
public:
    explicit Tform_home(QWidget* parent = nullptr);   // FormCreate
    ~Tform_home() override;

    bool FormKeyDown(QKeyEvent* event) override;
    void TabSheet_NavShow();
    void TabSheet_HelpShow();
    // The button of a letter key (A, I, S ...), or null.
    QToolButton* Button_For_Key(int key) const;
    // Entry points of the openers.
    void Show_Navigation() override;
    void Show_Quick_Start() override;

    QWidget* Panel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_Nav = nullptr;
    QWidget* TabSheet_Help = nullptr;
    QWidget* Panel_Bak = nullptr;
    QWidget* Panel_A = nullptr;
    QWidget* Panel_C = nullptr;
    QWidget* Panel_B = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Panel_Bottom = nullptr;

    QGroupBox* GroupBox_Items = nullptr;
    QGroupBox* GroupBox_Sales = nullptr;
    QGroupBox* GroupBox_Members = nullptr;
    QGroupBox* GroupBox_Orders = nullptr;
    QGroupBox* GroupBox_Employees = nullptr;
    QGroupBox* GroupBox_Suppliers = nullptr;
    QGroupBox* GroupBox_Datas = nullptr;
    QGroupBox* GroupBox_Reports = nullptr;
    QGroupBox* GroupBox_Helps = nullptr;

    QToolButton* SpeedButton_Add_Item = nullptr;
    QToolButton* SpeedButton_Items = nullptr;
    QToolButton* SpeedButton_Sales = nullptr;
    QToolButton* SpeedButton_end_of_day = nullptr;
    QToolButton* SpeedButton_Add_Customer = nullptr;
    QToolButton* SpeedButton_Customers = nullptr;
    QToolButton* SpeedButton_Add_Order = nullptr;
    QToolButton* SpeedButton_Orders = nullptr;
    QToolButton* SpeedButton_Add_Employee = nullptr;
    QToolButton* SpeedButton_Employees = nullptr;
    QToolButton* SpeedButton_Add_Supplier = nullptr;
    QToolButton* SpeedButton_Suppliers = nullptr;
    QToolButton* SpeedButton_Backup = nullptr;
    QToolButton* SpeedButton_Restore = nullptr;
    QToolButton* SpeedButton_Report = nullptr;
    QToolButton* SpeedButton_Setups = nullptr;
    QToolButton* SpeedButton_Helps = nullptr;
    QToolButton* SpeedButton_WebSites = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* addButton(QGroupBox* box, const char* name, const QString& caption, const QString& hint,
                           int key, std::function<void()> action);
    QGroupBox* addGroup(QWidget* row, const char* name, const QString& caption);
    void setCaption(const QString& caption);

    QHash<int, QToolButton*> m_keys;
};

extern Tform_home* form_home;

// The text of the home panel's status line, while the panel is open.
std::optional<QString> Home_Status_Text();
