/*
 * Declares the gift card window on top of the common code-list window: the base calls the
 * protected overrides for the parts that differ, such as the grid columns, the status texts and
 * the number boxes. Each widget and dataset pointer starts as null.
 */
#pragma once
// The gift cards window Tform_gift_cards (global form_gift_cards): the cards
// of LI_PIN_KA_BIAO, each a number the till scans and the amount still on it.
#include "catalogue/code_list_window.h"
#include "window_base/module_entries.h"

class Tform_gift_cards : public TCode_List_Window, public Gift_Cards_Entries {
    Q_OBJECT
public:
    Tform_gift_cards();
    ~Tform_gift_cards() override;

    void Show_List() override;
    void Show_Add() override;
    QVariantList Label_Row() const override;

    TDBGrid* DBGrid_LI_PIN_KA_BIAO = nullptr;
    TZQuery* ZQuery_LI_PIN_KA_BIAO = nullptr;
    TDataSource* Datasource_LI_PIN_KA_BIAO = nullptr;
    QGroupBox* GroupBox_gift_cards = nullptr;
    QLineEdit* Edit_KA_HAO = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit_JIN_E = nullptr;

protected:
    QList<GridColumnSetup> Grid_Columns() const override;
    void Status_Panels(QString& first, QString& second) override;
    void Build_Number_Boxes(QGridLayout* grid, int firstRow) override;
    void Reset_Number_Boxes(bool newCode) override;
    void Load_Number_Boxes() override;
    QList<QPair<QString, QVariant>> Number_Values() const override;
    // Returns null as long as Edit_JIN_E has not been created, so it is of use after the number
    // boxes are built.
    QLineEdit* Last_Box() const override { return Edit_JIN_E; }
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern Tform_gift_cards* form_gift_cards;
