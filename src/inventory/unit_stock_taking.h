#pragma once
// The stock-taking window Tform_stock_taking ("库存盘点"): its entry page
// counts items on a count sheet beside their book stock; the save writes the
// sheet and (with "更新库存") the counted stock. Its list page finds, prints,
// exports and deletes saved sheets, and writes a saved sheet's counts into
// the stock again ("更新") or clears the stock of its items ("清零").
#include "core/dialogs.h"
#include "inventory/stock_sheet_form.h"
#include "inventory/stock_store.h"
#include "window_base/kept_document.h"
#include "window_base/module_entries.h"

#include <QHash>

class QCheckBox;
class QLabel;

class Tform_stock_taking : public TStock_Sheet_Form, public Stock_Taking_Entries {
    Q_OBJECT
public:
    explicit Tform_stock_taking(QWidget* parent = nullptr);
    ~Tform_stock_taking() override;

    TMemDataset* MemDataset_Stocks = nullptr;
    TDataSource* Datasource_Stocks = nullptr;
    TDBGrid* DBGrid_Stocks = nullptr;
    QMenu* PopupMenu_DBGrid_Stocks = nullptr;
    QPushButton* BitBtn1 = nullptr;                 // "盘数清零(&C)"
    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit_PAN_DIAN_SHU_LIANG = nullptr;
    QLineEdit* Edit_PAN_CUN_CHA_E = nullptr;
    QLineEdit* Edit_KU_CUN_SHU_LIANG = nullptr;
    QCheckBox* CheckBox_Update_Ku_Cun = nullptr;
    QCheckBox* CheckBox_Lei_Jia = nullptr;
    QPushButton* BitBtn_Update_Orders = nullptr;    // "更新"
    QPushButton* BitBtn_Clear = nullptr;            // "清零"

    // Launcher: the entry page, options as stored.
    void Show_Sheet() override;
    void BitBtn_Purchase_OrderClick() override;
    void BitBtn1Click();
    void BitBtn_Update_OrdersClick();
    void BitBtn_ClearClick();
    // Adds the found item row as a line (count asked unless auto quantity).
    bool Add_Item_Row(TZQuery* row);

protected:
    void Add_Found_Row(TZQuery* row) override { Add_Item_Row(row); }
    void Save_Sheet(bool print) override;
    void Fill_Picker_Call(Inventory_Picker_Call& call) override;
    void Recompute_Line(bool imported) override;
    bool Read_Import_Inputs(const CsvImport& rows) override;
    void Update_Totals() override;
    QString Line_Status_Text() const override;
    void Setup_Line_Columns() override;
    void Setup_List_Columns() override;
    QString Group_Status_Text() const override;
    QString Detail_Status_Text() const override;
    QList<QPair<QString, QString>> Print_Texts(bool group) const override;

private:
    void saveOption(QCheckBox* box);
    QHash<QString, Currency> m_importPrices;   // the imported lines' items' retail prices, by item id
    void reportUnchanged(int count);
    // Asks the question, then runs write on the saved sheet under the list's
    // cursor; false when there is none, the answer is no or the write failed
    // (its message shown: failure and the error's text when nothing
    // changed, the error's own when that is not known).
    // The write runs on the window's write road (Run_Write_Waiting), so it
    // holds what it uses itself; false too when the clerk gave its wait up.
    bool writeSavedSheet(const QString& question, DialogDefault enter, const QString& failure,
                         const std::function<void(Connection& c, int sheet)>& write);
    // The saved sheet under the list's cursor once the question is answered
    // yes (its lines read); 0 when there is none or the answer is no.
    int askSavedSheet(const QString& question, DialogDefault enter);
    // The sheet the save writes: the header's boxes and the lines.
    struct Count_Document {
        Count_Header header;
        QList<Count_Line> lines;
        bool operator==(const Count_Document&) const = default;
    };
    Count_Document countDocument() const;
    // "更新" of a saved sheet, with its options.
    struct Count_Update {
        int sheet = 0;
        bool accumulate = false;
        QString warehouse;
        bool operator==(const Count_Update&) const = default;
    };
    // The sheet and the "更新" whose outcome was not known, sent again by the
    // next save and the next "更新".
    Kept_Document<Count_Document, Count_Save_Result> m_sheet;
    Kept_Document<Count_Update, int> m_update;
};

extern Tform_stock_taking* form_stock_taking;

// "Privates/sort.ini" [set]: the three options of the count sheet.
QString Stock_Taking_Options_File();
