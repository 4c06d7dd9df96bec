#pragma once
// The promo codes window Tform_promo_codes (global form_promo_codes): the
// codes of YOU_HUI_MA_BIAO, each with the sale total it needs and either an
// amount off or a discount rate.
#include "catalogue/code_list_window.h"
#include "window_base/module_entries.h"

class Tform_promo_codes : public TCode_List_Window, public Promo_Codes_Entries {
    Q_OBJECT
public:
    Tform_promo_codes();
    ~Tform_promo_codes() override;

    void Show_List() override;
    void Show_Add() override;
    QVariantList Label_Row() const override;

    TDBGrid* DBGrid_YOU_HUI_MA_BIAO = nullptr;
    TZQuery* ZQuery_YOU_HUI_MA_BIAO = nullptr;
    TDataSource* Datasource_YOU_HUI_MA_BIAO = nullptr;
    QGroupBox* GroupBox_promo_codes = nullptr;
    QLineEdit* Edit_MING_CHENG = nullptr;
    QLineEdit* Edit_TIAO_JIAN = nullptr;
    QLineEdit* Edit_JIN_E = nullptr;
    QLineEdit* Edit_ZHE_KOU_LV = nullptr;

    // The amount and the rate exclude each other: a non-zero value typed
    // into one sets the other to 0.
    void Edit_JIN_EChange();
    void Edit_ZHE_KOU_LVChange();

protected:
    QList<GridColumnSetup> Grid_Columns() const override;
    void Status_Panels(QString& first, QString& second) override;
    void Build_Number_Boxes(QGridLayout* grid, int firstRow) override;
    void Reset_Number_Boxes(bool newCode) override;
    void Load_Number_Boxes() override;
    QList<QPair<QString, QVariant>> Number_Values() const override;
    QLineEdit* Last_Box() const override { return Edit_ZHE_KOU_LV; }
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern Tform_promo_codes* form_promo_codes;
