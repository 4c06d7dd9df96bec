#pragma once
// The supply records window Tform_supplier_records ("供应商供货记录"): the
// purchase and return lines of JIN_HUO_BIAO by creation date, supplier, item
// and warehouse, with their totals, a printout and an export. Every filter,
// the warehouse too, is part of the statement, so the totals cover exactly
// the lines shown.
//
// Opener: Open_Supplier_Records_Form(item, supplier) -> Show_Records.
#include "window_base/list_window.h"
#include "window_base/module_entries.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// The search of the records: the statement and its named parameters.
struct Supplier_Records_Search {
    QString sql;
    QVariantMap params;
};
// supplierText / itemText / warehouseText as the boxes show them;
// allDates when the date preset is "所有".
Supplier_Records_Search Build_Supplier_Records_Search(const QDate& from, const QDate& to, bool allDates,
                                                      const QString& supplierText, const QString& itemText,
                                                      const QString& warehouseText, bool warehouseShown);

class Tform_supplier_records : public TListWindow, public Supplier_Records_Entries {
    Q_OBJECT
public:
    Tform_supplier_records();
    ~Tform_supplier_records() override;

    QComboBox* ComboBox_Date = nullptr;
    QDateEdit* DateEdit_Min = nullptr;
    QDateEdit* DateEdit_Max = nullptr;
    QPushButton* BitBtn_Search = nullptr;
    QComboBox* ComboBox_Supplier = nullptr;
    QComboBox* ComboBox_Barcode = nullptr;
    QLabel* Label_CANG_KU = nullptr;
    QComboBox* ComboBox_CANG_KU = nullptr;
    QLineEdit* Edit_DETIAL_Records_Count = nullptr;
    QLineEdit* Edit_DETIAL_Avg_Cost_Price = nullptr;
    QLineEdit* Edit_DETIAL_Quantity = nullptr;
    QLineEdit* Edit_DETIAL_Total = nullptr;

    // The opener's entry: item and supplier boxes when not blank, then a search.
    void Show_Records(const QString& item, const QString& supplier) override;
    void BitBtn_SearchClick();
    bool Print_Records();
    bool FormKeyDown(QKeyEvent* event) override;

protected:
    QString List_Caption() const override { return QStringLiteral("供应商供货记录"); }
    QList<GridColumnSetup> Grid_Columns() const override;
    void Status_Panels(QString& first, QString& second) override;
    void List_After_Open() override;

private:
    Supplier_Records_Search m_search;
};

extern Tform_supplier_records* form_supplier_records;
