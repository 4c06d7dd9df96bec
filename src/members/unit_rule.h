#pragma once
// The rules window Tform_rule (global form_rule), opened modally with one
// page: the category rules (TabSheet1 "类别规则", LEI_BIE_GUI_ZE_BIAO) by
// Open_Item_Rules_Form, the member-level rules (TabSheet2 "级别规则",
// HUI_YUAN_GUI_ZE_BIAO) by Open_Member_Rules_Form. Adding a rule for a
// category or threshold that has one replaces it (rule_store.h); the grids
// can also be edited in place in edit mode.
#include "window_base/dialog_form.h"
#include "window_base/module_entries.h"

#include "core/dataset.h"
#include "widgets/dbgrid.h"

#include <functional>

class QAbstractItemDelegate;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class Tform_rule : public TDialogForm, public Rule_Entries {
    Q_OBJECT
public:
    explicit Tform_rule(QWidget* parent = nullptr);   // FormCreate
    ~Tform_rule() override;

    QTabWidget* PageControl1 = nullptr;
    // Category rules.
    QWidget* TabSheet1 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* ComboBox_Category = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit_ZHE_KOU_LV = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit_JI_FEN = nullptr;
    QCheckBox* CheckBox_Not_Tax = nullptr;
    QPushButton* BitBtn_Add = nullptr;
    QPushButton* BitBtn_Delete = nullptr;
    QCheckBox* CheckBox_Edit_Mode = nullptr;
    TDBGrid* DBGrid_LEI_BIE_GUI_ZE = nullptr;
    TDataSource* Datasource_LEI_BIE_GUI_ZE = nullptr;
    TZQuery* ZQuery_LEI_BIE_GUI_ZE = nullptr;
    // Level rules.
    QWidget* TabSheet2 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit_JIN_E = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* ComboBox_Level = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Edit_Zhe_kou_Lv1 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Edit_JI_FEN1 = nullptr;
    QCheckBox* CheckBox_Not_Tax1 = nullptr;
    QPushButton* BitBtn_Add1 = nullptr;
    QPushButton* BitBtn_Delete1 = nullptr;
    QCheckBox* CheckBox_Edit_Mode1 = nullptr;
    TDBGrid* DBGrid_HUI_YUAN_GUI_ZE = nullptr;
    TDataSource* Datasource_HUI_YUAN_GUI_ZE = nullptr;
    TZQuery* ZQuery_HUI_YUAN_GUI_ZE = nullptr;
    // Below the pages.
    QPushButton* BitBtn_Close = nullptr;
    TZQuery* ZQuery1 = nullptr;

    // Rule_Entries: one page alone.
    void Show_Item_Rules() override;
    void Show_Member_Rules() override;

    // True when the rule was written.
    bool BitBtn_AddClick();
    bool BitBtn_Add1Click();
    void BitBtn_DeleteClick();
    void BitBtn_Delete1Click();
    void CheckBox_Edit_ModeClick();
    void CheckBox_Edit_Mode1Click();
    // A number box left: its value again in the money format.
    void Number_Box_Exit(QLineEdit* box);
    // The pick list of the shown page read again (typed text kept).
    void Refill_Pick_Lists();

protected:
    void FormShow() override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPage(QWidget* page);
    void setupCategoryColumns();
    void setupLevelColumns();
    void editMode(bool editing, TDBGrid* grid, QPushButton* add, QPushButton* del, bool categoryGrid);
    void reopen(TZQuery* query, int id);
    // Runs a rule's save on the window's write road (save holds its values
    // itself); on success empties the page, refills the pick lists, shows
    // the saved row and puts the focus on next.
    bool Save_Rule(const std::function<int(Connection& c)>& save, QWidget* page, QComboBox* pickList, TZQuery* rules,
                   QWidget* next);
    QList<QLineEdit*> m_numberBoxes;
    QAbstractItemDelegate* m_readOnlyColumn = nullptr;   // the category column's delegate in edit mode
};

extern Tform_rule* form_rule;
