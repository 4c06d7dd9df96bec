#pragma once
// The shift hand-over dialog Tform_hand_over (global form_hand_over, caption
// "收银交班"): the cash a cashier's drawer should hold for a shift at one
// till of one shop, the cash counted and the over/short; OK records the
// hand-over (one JIAO_BAN_BIAO row), prints the slip once, twice or not at
// all, and offers to log the user out. Opened modally by
// Open_Hand_Over_Form.
#include "reports/hand_over_rules.h"
#include "window_base/dialog_form.h"
#include "window_base/kept_document.h"
#include "window_base/module_entries.h"

#include "core/currency.h"

#include <QComboBox>
#include <QString>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// A combo box whose list is read when its drop-down first opens (the
// DISTINCT lists of the sale lines take seconds on a big table); its text is
// set at once.
class Lazy_List_Combo : public QComboBox {
    Q_OBJECT
public:
    Lazy_List_Combo(std::function<QStringList(Connection& c)> reader, QWidget* parent = nullptr);
    bool List_Read() const { return m_read; }
    void showPopup() override;
private:
    std::function<QStringList(Connection& c)> m_reader;
    bool m_read = false;
};

class Tform_hand_over : public TDialogForm, public Hand_Over_Entries {
    Q_OBJECT
public:
    explicit Tform_hand_over(QWidget* parent = nullptr);
    ~Tform_hand_over() override;

    Lazy_List_Combo* ComboBox_Cashier = nullptr;
    Lazy_List_Combo* ComboBox_Cashier_Id = nullptr;
    Lazy_List_Combo* ComboBox_Company_Name = nullptr;
    QDateEdit* DateEdit_Start_Date = nullptr;
    QLineEdit* Edit_Start_Time = nullptr;
    QDateEdit* DateEdit_End_Date = nullptr;
    QLineEdit* Edit_End_Time = nullptr;
    QLineEdit* Edit_YING_JIAO_JIN_E = nullptr;
    QLineEdit* Edit_SHI_JIAO_JIN_E = nullptr;
    QLineEdit* Edit_CHANG_DUAN_KUAN_JIN_E = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QCheckBox* CheckBox_Print_Receipt = nullptr;
    QCheckBox* CheckBox_Doubles = nullptr;

    // Reads the boxes, writes the expected cash, then the over/short.
    void Recalc_Expected_Cash();
    // The shift the boxes describe now.
    Handover_Window shiftWindow() const;
    // The over/short from the counted and expected boxes.
    void Edit_SHI_JIAO_JIN_EChange();
    // The hand-over (confirmation, row, slips, logout question).
    void BitBtn_OKClick();
    void CheckBox_DoublesClick();

protected:
    void FormShow() override;
    void done(int result) override;

private:
    void formCreate();
    void saveCheckBoxes();
    bool m_saved = false;
    // The hand-over as the boxes hold it.
    Handover_Row rowOfBoxes() const;
    // The hand-over whose save's outcome was not known, sent again by the next OK.
    Kept_Document<Handover_Row> m_handover;
};

extern Tform_hand_over* form_hand_over;
