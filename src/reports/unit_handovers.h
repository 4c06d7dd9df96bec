#pragma once
// The hand-over history Tform_handovers (global form_handovers, caption
// "交班管理"): the shift hand-overs of a date range, for one shop, cashier
// and till or all, with the totals of the expected cash, counted cash and
// over/short; printed list, CSV export, the administrator's delete, and a
// new hand-over (F2).
#include "window_base/list_window.h"
#include "window_base/module_entries.h"

#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// The list statement of the filters that are on (every value bound): the
// business date range, then the shop, cashier and till whose combo has an
// entry other than the first chosen and a text that is not blank.
struct Handover_Filters {
    QDate from, to;
    QString shop, cashier, till;   // empty: off
};
QString Handover_List_Sql(const Handover_Filters& f, QVariantMap& params);

class Tform_handovers : public TListWindow, public Handovers_Entries {
    Q_OBJECT
public:
    Tform_handovers();
    ~Tform_handovers() override;

    QComboBox* ComboBox_Date = nullptr;
    QDateEdit* DateEdit_Min = nullptr;
    QDateEdit* DateEdit_Max = nullptr;
    QComboBox* ComboBox_Company_Name = nullptr;
    QComboBox* ComboBox_Cashier = nullptr;
    QComboBox* ComboBox_Cashier_ID = nullptr;
    QPushButton* BitBtn_Search = nullptr;
    QPushButton* BitBtn_hand_over = nullptr;
    QLabel* Label_JIAO_BAN_CI_SHU = nullptr;
    QLabel* Label_YING_JIAO_JIN_E = nullptr;
    QLabel* Label_SHI_JIAO_JIN_E = nullptr;
    QLabel* Label_CHANG_DUAN_KUAN_JIN_E = nullptr;
    QLineEdit* Edit_JIAO_BAN_CI_SHU = nullptr;
    QLineEdit* Edit_YING_JIAO_JIN_E = nullptr;
    QLineEdit* Edit_SHI_JIAO_JIN_E = nullptr;
    QLineEdit* Edit_CHANG_DUAN_KUAN_JIN_E = nullptr;
    QAction* MenuItem_handover = nullptr;
    QAction* MenuItem_Export_Data = nullptr;
    QAction* MenuItem_Print_Data = nullptr;
    QAction* MenuItem_Delete_Record = nullptr;

    void BitBtn_SearchClick();
    void BitBtn_hand_overClick();
    void MenuItem_Print_DataClick();
    bool FormKeyDown(QKeyEvent* event) override;
    // The hand-overs read again (a hand-over made meanwhile) off the
    // window's thread, on the row shown.
    void Reopen_List_Queries() override;

protected:
    QString List_Caption() const override { return QStringLiteral("交班管理"); }
    QList<GridColumnSetup> Grid_Columns() const override;
    void List_After_Open() override;
    void Status_Panels(QString& first, QString& second) override;
    bool Delete_Refused() override;

private:
    QString filterText(const QComboBox* combo) const;
};

extern Tform_handovers* form_handovers;
