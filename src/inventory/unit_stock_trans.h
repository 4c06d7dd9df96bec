#pragma once
// The transfer window Tform_stock_trans ("库存调拔"): its entry page collects
// the lines of a transfer between two warehouses; the save moves each line's
// quantity from the source row to the target row. Its list page finds,
// prints, exports and deletes saved transfer sheets.
#include "inventory/stock_sheet_form.h"
#include "inventory/stock_store.h"
#include "window_base/kept_document.h"
#include "window_base/module_entries.h"

class Tform_stock_trans : public TStock_Sheet_Form, public Stock_Trans_Entries {
    Q_OBJECT
public:
    explicit Tform_stock_trans(QWidget* parent = nullptr);
    ~Tform_stock_trans() override;

    TMemDataset* MemDataset_Trans = nullptr;
    TDataSource* Datasource_Trans = nullptr;
    TDBGrid* DBGrid_Trans = nullptr;
    QMenu* PopupMenu_DBGrid_Trans = nullptr;
    QLabel* Label_CANG_KU2 = nullptr;
    QComboBox* ComboBox_CANG_KU2 = nullptr;
    QLineEdit* Edit_DIAO_BO_SHU_LIANG = nullptr;
    QLineEdit* Edit_PING_JUN_DAN_JIA = nullptr;
    QLineEdit* Edit_DIAO_BO_JIN_E = nullptr;

    void Show_Sheet() override;
    bool Add_Item_Row(TZQuery* row);

protected:
    void Add_Found_Row(TZQuery* row) override { Add_Item_Row(row); }
    void Save_Sheet(bool print) override;
    bool Before_Read(bool clearEntry) override;
    void Fill_Picker_Call(Inventory_Picker_Call& call) override;
    void Recompute_Line(bool imported) override;
    void Update_Totals() override;
    QString Line_Status_Text() const override;
    void Setup_Line_Columns() override;
    void Setup_List_Columns() override;
    QString Group_Status_Text() const override;
    QList<QPair<QString, QString>> Print_Texts(bool group) const override;
    void Refresh_Warehouse_Boxes() override;

private:
    QString m_target;   // the target as the warehouse list spells it (set by Before_Read)
    QStringList m_warehouseNames;   // the warehouses a line's checks take, read with the boxes
    void warehouseChosen(QComboBox* box);
    // The sheet the save writes: the header's boxes and the lines.
    struct Transfer_Document {
        Transfer_Header header;
        QList<Transfer_Line> lines;
        bool operator==(const Transfer_Document&) const = default;
    };
    Transfer_Document transferDocument() const;
    // The sheet whose save's outcome was not known, sent again by the next save.
    Kept_Document<Transfer_Document, Transfer_Save_Result> m_sheet;
};

extern Tform_stock_trans* form_stock_trans;
