#pragma once
// The no-barcode sale dialog Tform_no_barcode_sales (global
// form_no_barcode_sales), "无码销售": adds a line for goods that are not in
// the item catalogue to the open sale (item id "0", no stock), or adds the
// quantity to an equal line already in the sale.
#include "core/currency.h"
#include "window_base/dialog_form.h"
#include "window_base/module_entries.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TZQuery;

// A line of the sale that a no-barcode line merges into: its trimmed name
// equals the name (Latin letters without regard to case) and both its sale
// price and list price equal the price.
bool No_Barcode_Line_Matches(const QString& lineName, Currency linePrice, Currency lineListPrice,
                             const QString& name, Currency price);

// Opens the dialog over the sales window unless one is open.
void Open_No_Barcode_Sale();

class Tform_no_barcode_sales : public TDialogForm, public No_Barcode_Sales_Entries {
    Q_OBJECT
public:
    explicit Tform_no_barcode_sales(QWidget* parent = nullptr);   // FormCreate
    ~Tform_no_barcode_sales() override;

    QLineEdit* Edit_Item_Name = nullptr;
    QComboBox* ComboBox_Lei_Bie = nullptr;
    QComboBox* ComboBox_GONG_YING_SHANG = nullptr;
    QLineEdit* Edit_Price = nullptr;
    QLineEdit* Edit_Quantity = nullptr;
    QLineEdit* Edit_Amount = nullptr;
    QLineEdit* Edit_Cost_Price = nullptr;
    QLineEdit* Edit_Ti_Cheng = nullptr;
    QPushButton* BitBtn_Ok = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QCheckBox* CheckBox_CAN_YU_DA_ZHE_NO_BARCODE = nullptr;
    QCheckBox* CheckBox_CAN_YU_JI_FEN = nullptr;
    QCheckBox* CheckBox_CAN_YU_TI_CHENG = nullptr;
    QPushButton* BitBtn_Add_New = nullptr;
    QPushButton* BitBtn_Save = nullptr;
    TZQuery* ZQuery1 = nullptr;

    void Show_No_Barcode_Sale() override;

    // Leaving a box (its arithmetic).
    void Box_Exit(QLineEdit* box);
    // Add the line; "继续添加" keeps the dialog open for the next one.
    void BitBtn_OkClick(QPushButton* sender);
    void BitBtn_CancelClick();
    void BitBtn_SaveClick();
    void CheckBox_CAN_YU_DA_ZHE_NO_BARCODEClick();
    // The dialog's key preview; true when it consumed the key.
    bool FormKeyDown(QKeyEvent* event);

protected:
    void FormShow() override;
    void FormActivate() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Leave_Open_Box();
    void Reset_Boxes();
    QPointer<QLineEdit> m_openBox;
    // The pick lists asked for and not filled yet.
    bool m_listsAsked = false;
};

extern Tform_no_barcode_sales* form_no_barcode_sales;
