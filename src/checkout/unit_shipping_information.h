#pragma once
// The shipping information window Tform_shipping_information (global
// form_shipping_information): the consignee's address and the delivery of
// the open sale. OK keeps them for the sale (checkout/shipping_details.h)
// and in "receipts\shipping_information.ini", shows them in the sales
// window, puts the fee into the sale and keeps the country, province and
// city pick lists; "更新会员地址信息(Insert)" copies the address into the
// sale's member.
#include "checkout/shipping_details.h"

#include "window_base/dialog_form.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class Open_Sale;

class Tform_shipping_information : public TDialogForm {
    Q_OBJECT
public:
    explicit Tform_shipping_information(QWidget* parent = nullptr);
    ~Tform_shipping_information() override;

    QLineEdit* Edit_Name = nullptr;
    QLineEdit* Edit_Address = nullptr;
    QComboBox* ComboBox_Country = nullptr;
    QComboBox* ComboBox_State = nullptr;
    QComboBox* ComboBox_City = nullptr;
    QLineEdit* Edit_Zip = nullptr;
    QLineEdit* Edit_Phone = nullptr;
    QLineEdit* Edit_IM = nullptr;
    QLineEdit* Edit_Email = nullptr;
    QPushButton* BitBtn_Save = nullptr;
    QLineEdit* Edit_Send_Company = nullptr;
    QLineEdit* Edit_Send_PO = nullptr;
    QLineEdit* Edit_Send_Amount = nullptr;
    QDateEdit* DateEdit_Send_Date = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

    // The details as the boxes hold them.
    Shipping_Details Details() const;
    // Fills the boxes (the date from SendDate when it reads as one, else today).
    void Set_Details(const Shipping_Details& d);

    void FormShow() override;
    void FormActivate() override;
    bool FormKeyDown(QKeyEvent* event);
    // Reloads a pick-list box from its SHU_XING_BIAO column, keeping its text.
    void Load_Pick_List(QComboBox* box);
    // The pick-list box's choice: the last entry opens the pick-list manager.
    void Pick_List_Chosen(QComboBox* box, int index);
    void Edit_Send_AmountExit();
    void BitBtn_OKClick();
    void BitBtn_SaveClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Open_Sale* Sales() const;
    bool Member_Matches() const;
};

extern Tform_shipping_information* form_shipping_information;

// The sales window's openers: "送货" on an unpaid sale fills the boxes from
// the sale's member, today's date and the sale's fee; the edit command fills
// them from the sale's stored details. Each creates the window only when
// none exists and shows it modally.
void Open_Shipping_Information_For_Sale();
void Open_Shipping_Information_Edit();
