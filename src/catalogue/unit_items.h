#pragma once
// The item window TForm_Items (component "Form_Items", global form_items):
// the list of SHANG_PIN_BIAO on its list page, the editor of one item on
// TabSheet_Add, and the size grid with which one style is entered in several
// colours and sizes at once.
//
// The list never reads the whole item table: every filter (warehouse, stock
// not zero, low stock, duplicates, expiry, category, supplier) and every
// sort is part of its SQL statement, with the values bound, and the row
// count comes from COUNT(*) with the same conditions, read off the window's
// thread after the first rows are shown.
//
// A save (save, save-and-new, copy, or the multi-size save) is one document
// written in one transaction (item_save.h); nothing of it stays when any part
// fails, and the editor keeps every value for another try.
#include "catalogue/item_rules.h"
#include "catalogue/item_save.h"
#include "window_base/batch_changes.h"
#include "window_base/kept_document.h"
#include "window_base/list_window.h"
#include "window_base/module_entries.h"

#include "core/background_query.h"
#include "core/connection.h"
#include "core/currency.h"

#include <QImage>
#include <QList>
#include <QString>
#include <functional>

class Background_Read;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TMemDataset;

// Gives every item without a pinyin search code (JIAN_MA NULL) the code of
// its name. Finds them through the search-code index first: nothing is read
// when none lacks its code, and up to fewRows rows lacking it are filled
// there and then (one transaction). More are filled by ranges of keys, a
// transaction each, on several connections side by side; progress (if
// given) hears the share of ranges done. A failure keeps the ranges written
// before it. Returns the rows filled.
//
// When this connection is the database's only user, the search-code index
// is made inactive for a big fill and active again at its end (rebuilt by
// one sort, instead of rewritten at every range's commit). An index a fill
// cut short (or another till's arrival) left inactive is made active by the
// next call; the look-ups meanwhile read the table without it. The
// attachments named in ownAttachments (Attachment_Id) are this program's,
// waiting for the fill with no statement of theirs under way (the window's
// connection, when the fill runs on one of its own): no other till's.
constexpr int Item_Search_Codes_Few_Rows = 2000;
int Fill_Item_Search_Codes(Connection& c, const std::function<void(double done)>& progress = {},
                           int fewRows = Item_Search_Codes_Few_Rows,
                           const QList<qint64>& ownAttachments = {});
// True when a fill has work: an item lacks its code, or the search-code
// index was left inactive.
bool Item_Search_Codes_Pending(Connection& c);

class TForm_Items : public TListWindow, public Items_Entries {
    Q_OBJECT
public:
    TForm_Items();
    ~TForm_Items() override;

    // --- the launcher's entry points ----------------------------------------------------
    void Show_List() override;
    // The editor in add mode as it stands (no reset).
    void Show_Add() override;
    void Refresh_Stock() override;
    QWidget* Focus_Target() const override;

    // --- list page -------------------------------------------------------------------
    TDBGrid* DBGrid_SHANG_PIN_BIAO = nullptr;          // = List_Grid
    TZQuery* ZQuery_SHANG_PIN_BIAO = nullptr;          // = List_Query
    TDataSource* Datasource_SHANG_PIN_BIAO = nullptr;  // = List_Source
    QPushButton* SpeedButton_Add = nullptr;
    QPushButton* SpeedButton_Edit = nullptr;
    QPushButton* SpeedButton_Delete = nullptr;
    QPushButton* SpeedButton_Export = nullptr;
    QPushButton* SpeedButton_Import = nullptr;
    QPushButton* SpeedButton_Print = nullptr;
    QPushButton* SpeedButton_List = nullptr;
    QPushButton* SpeedButton_Search = nullptr;
    QPushButton* SpeedButton_Low_Inventorys = nullptr;
    QPushButton* SpeedButton_All = nullptr;
    QPushButton* SpeedButton_Sort = nullptr;
    QPushButton* SpeedButton_Print_Barcode = nullptr;
    QPushButton* SpeedButton_Locate = nullptr;
    QPushButton* SpeedButton_Stock_Taking = nullptr;
    QLabel* Label_CANG_KU1 = nullptr;
    QComboBox* ComboBox_CANG_KU1 = nullptr;
    QLabel* Label26 = nullptr;
    QComboBox* ComboBox_Categorys_List = nullptr;      // hidden
    QLabel* Label28 = nullptr;
    QComboBox* ComboBox_Suppliers_List = nullptr;      // hidden
    QCheckBox* CheckBox_Hide_Zero = nullptr;
    QCheckBox* CheckBox_Low_Red_Color = nullptr;
    QAction* MenuItem_Add = nullptr;
    QAction* MenuItem_Edit = nullptr;
    QAction* MenuItem_Delete = nullptr;
    QAction* MenuItem_Locate = nullptr;
    QAction* MenuItem_Search = nullptr;
    QMenu* MenuItem_Go_To = nullptr;
    QAction* MenuItem_Go_First = nullptr;
    QAction* MenuItem_Go_Last = nullptr;
    QAction* MenuItem_Stock_Change = nullptr;
    QAction* MenuItem_Show_double = nullptr;
    QAction* MenuItem_Zero = nullptr;                  // hidden
    QAction* MenuItem_Item_Date = nullptr;
    QAction* MenuItem_Item_Records = nullptr;
    QAction* MenuItem_Supplier_Records = nullptr;
    QAction* MenuItem_Copy_Barcode = nullptr;
    QAction* MenuItem_Edit_Mode = nullptr;
    QAction* MenuItem_Categorys_filter = nullptr;
    QAction* MenuItem_Category_Rule = nullptr;
    QAction* MenuItem_Show_All = nullptr;
    // Labels of the current item (items_labels.cpp).
    QMenu* MenuItem_Print_Barcode = nullptr;
    QMenu* PopupMenu_Print_Barcodes = nullptr;

    // --- editor page -----------------------------------------------------------------
    QWidget* TabSheet_Add = nullptr;
    QWidget* Panel_Center = nullptr;
    QLineEdit* Edit_Tiao_Ma = nullptr;
    QPushButton* BitBtn_Repeat = nullptr;
    QLineEdit* Edit_Pin_Ming = nullptr;
    QLineEdit* Edit_HUO_HAO = nullptr;
    QComboBox* ComboBox_Dan_Wei = nullptr;
    QComboBox* Combobox_Gui_Ge = nullptr;
    QComboBox* ComboBox_Lei_Bie = nullptr;
    QComboBox* ComboBox_Gong_Ying_Shang = nullptr;
    QLineEdit* Edit_Shu_Liang = nullptr;
    QLineEdit* Edit_Jin_Jia = nullptr;
    QLineEdit* Edit_Ling_Shou_Jia = nullptr;
    QLineEdit* Edit_Hui_Yuan_Jia = nullptr;
    QLineEdit* Edit_Pi_Fa_Jia = nullptr;
    QLineEdit* Edit_Ku_Cun_Xia_Xian = nullptr;
    QLineEdit* Edit_Ti_Cheng = nullptr;
    QLineEdit* Edit_Ji_Fen = nullptr;
    QLabel* Label_CANG_KU = nullptr;
    QComboBox* ComboBox_CANG_KU = nullptr;
    QLabel* Label_YOU_XIAO_QI = nullptr;
    QLineEdit* DateEdit_YOU_XIAO_QI = nullptr;         // the expiry date as text ("" = none)
    QCheckBox* CheckBox_Can_Yu_Ji_Fen = nullptr;
    QCheckBox* CheckBox_Can_Yu_Da_Zhe = nullptr;
    QCheckBox* CheckBox_Chong_Fu_Tiao_Ma = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* SpeedButton_Tian_Jia_Tu_Pian = nullptr;
    QPushButton* SpeedButton_Tian_Jia_Tu_Pian1 = nullptr;
    QCheckBox* CheckBox_DBGrid1_Visible = nullptr;
    QPushButton* Button2 = nullptr;                    // "多级价格"
    // never shown
    QComboBox* ComboBox_SHUI_LV1 = nullptr;
    QComboBox* ComboBox_SHUI_LV2 = nullptr;
    QComboBox* ComboBox_SHUI_LV3 = nullptr;
    QLineEdit* Edit_Yuan_Gong_Jia = nullptr;
    QLineEdit* Edit_Li_Run_Lv = nullptr;
    QComboBox* ComboBox_Pin_Pai = nullptr;
    QComboBox* ComboBox_Yan_Se = nullptr;
    QComboBox* ComboBox_CHI_MA = nullptr;
    QComboBox* ComboBox_CAI_ZHI = nullptr;
    QComboBox* ComboBox_CHAN_DI = nullptr;
    QLineEdit* Edit_Bei_Zhu = nullptr;
    QCheckBox* CheckBox_Zhuang_Tai = nullptr;
    QCheckBox* CheckBox_Can_Yu_Ti_Cheng = nullptr;
    QCheckBox* CheckBox_lei_bie = nullptr;
    QRadioButton* RadioButton_Tian_Jia = nullptr;
    QRadioButton* RadioButton_Bian_Ji = nullptr;
    // bottom panel
    QWidget* Panel3 = nullptr;
    QPushButton* BitBtn_Close1 = nullptr;
    QPushButton* BitBtn_Save = nullptr;
    QPushButton* BitBtn_Save_New = nullptr;
    QPushButton* BitBtn_Copy_One = nullptr;
    QLabel* Label42 = nullptr;                         // "商品拆零>>"
    // size grid
    TMemDataset* MemDataset1 = nullptr;
    TDataSource* Datasource1 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    QMenu* PopupMenu_MemDataSet1 = nullptr;
    QAction* MenuItem_Add_Size = nullptr;              // hidden
    QAction* MenuItem_Edit_Size = nullptr;             // hidden, checkable
    QAction* MenuItem_Delete_Size = nullptr;
    QPushButton* Button1 = nullptr;                    // hidden: the multi-size save

    // --- state -------------------------------------------------------------------------
    bool Add_Mode() const;
    const Item_List_Filter& List_Filter() const { return m_filter; }
    const Item_List_Order& List_Order() const { return m_order; }
    QImage Picture() const { return m_picture; }
    void Set_Picture(const QImage& picture);
    // Whether a list row is drawn in red (CheckBox_Low_Red_Color and stock <= 0).
    bool Row_Drawn_Red(int row) const;

    // --- list commands ----------------------------------------------------------------
    // The list with the window's filter and order (warehouse from ComboBox_CANG_KU1),
    // its first rows there on return: read off the window's thread while the
    // window waits (Open_List_Waiting; false when given up or failed).
    bool Open_Item_List();
    // The same list read off the window's thread (as the window opens): the
    // rows show once they are there, the status line says the read runs and
    // Esc stops it (List_Searching meanwhile; any Open_Item_List stops it).
    void Open_Item_List_In_Background();
    void SpeedButton_AllClick();
    void SpeedButton_Low_InventorysClick();
    void MenuItem_Show_doubleClick();
    void CheckBox_Hide_ZeroClick();
    void MenuItem_Item_DateClick();
    void ComboBox_CANG_KU1Select();
    void ComboBox_Categorys_ListSelect();
    void ComboBox_Suppliers_ListSelect();
    void Sort_By_Field(const QString& field, bool descending = false);
    void SpeedButton_LocateClick();
    void SpeedButton_DeleteClick() { Delete_Command(); }
    void SpeedButton_ExportClick() { Export_Command(1); }
    void SpeedButton_PrintClick();
    void SpeedButton_SearchClick();
    void SpeedButton_ListClick();
    void SpeedButton_ImportClick();
    void SpeedButton_Print_BarcodeClick();
    void SpeedButton_Stock_TakingClick();
    void MenuItem_Stock_ChangeClick();
    void MenuItem_Item_RecordsClick();
    void MenuItem_Supplier_RecordsClick();
    void MenuItem_Copy_BarcodeClick();
    void MenuItem_Edit_ModeClick() { Edit_Mode_Command(MenuItem_Edit_Mode); }
    void MenuItem_Categorys_filterClick();
    void MenuItem_Category_RuleClick();
    void MenuItem_ZeroClick();
    // One label format's print (the entry's name in PopupMenu_Print_Barcodes):
    // as many labels of the current row as the user asks for. True when the
    // preview was shown.
    bool Print_Item_Labels(const QString& entry);
    // Whether the window's opening still asks, off the window's thread,
    // whether items lack their search code (on a big shop just updated the
    // engine may spend seconds there); when they do, the main window's
    // upkeep fills them behind the till (Start_Database_Upkeep,
    // shell/database_upkeep.h), the window working meanwhile. Esc on the
    // list stops the check: the next opening asks again.
    bool Search_Codes_Checking() const;

    // --- batch changes of the listed items (grid pop-up) ----------------------------------
    QMenu* MenuItem_Modifys = nullptr;                 // "批量置零"
    QAction* MenuItem_Delete_CangKu = nullptr;         // "清空仓库": while the warehouse box shows
    QAction* MenuItem_batch_edit = nullptr;
    QAction* MenuItem_Pi_Liang_Hui_Yuan_Jia = nullptr;
    QAction* MenuItem_Pi_Liang_Pi_Fa_Jia = nullptr;
    QAction* MenuItem_PI_LANG_JIN_FEN_BI = nullptr;
    QAction* MenuItem_Pi_Liang_Jin_Jia = nullptr;
    QAction* MenuItem8 = nullptr;                      // "批量税率1"
    QAction* MenuItem7 = nullptr;                      // "批量税率2"
    void MenuItem_batch_editClick();
    // Each true when the run changed the listed rows.
    bool MenuItem_Pi_Liang_Jin_JiaClick();
    bool MenuItem_Pi_Liang_Hui_Yuan_JiaClick();
    bool MenuItem_Pi_Liang_Pi_Fa_JiaClick();
    bool MenuItem_PI_LANG_JIN_FEN_BIClick();
    bool MenuItem8Click();
    bool MenuItem7Click();
    void MenuItem_ModifysClick();
    // A "批量置零" entry: the column set to 0 (or emptied) on every listed row
    // after the question asked three times.
    bool Batch_Zero(const QString& column, const QVariant& value, const QString& question);
    bool MenuItem_Batch_PinYinClick();

    // --- editor ----------------------------------------------------------------------------
    void SpeedButton_AddClick();
    void SpeedButton_EditClick();
    void TabSheet_AddShow();
    void FormActivate();
    // Save with the given button's name ("BitBtn_Save", "BitBtn_Save_New",
    // "BitBtn_Copy_One"); true when saved.
    bool BitBtn_SaveClick(const QString& senderName);
    void BitBtn_Close1Click();
    void Edit_Tiao_MaExit();
    void BitBtn_RepeatClick();
    // The price colours from the box texts.
    void Apply_Price_Colors();
    void Edit_Jin_JiaExit(QLineEdit* box);
    void CheckBox_Can_Yu_Ji_FenClick();
    void ComboBox_Lei_BieDblClick();
    void ComboBox_Dan_WeiDblClick(QComboBox* box);
    void CheckBox_DBGrid1_VisibleClick();
    void SpeedButton_Tian_Jia_Tu_PianClick();
    void SpeedButton_Tian_Jia_Tu_Pian1Click();
    void Button2Click();
    // Reloads a pick-list combo from SHU_XING_BIAO (unit, spec (规格),
    // category) or GONG_YING_SHANG_BIAO (supplier), keeping its text: read
    // off the window's thread (widgets/window_fill.h), filled when read.
    void Refill_Pick_Combo(QComboBox* combo);
    // The same reads waited for, for a save that merges the combos'
    // entries: false when given up (the combos stay as they were).
    bool Refill_Pick_Combos_Now(const QList<QComboBox*>& combos);
    void Pick_Combo_Select(QComboBox* combo, int index);
    // The picker's hand-over for the key "form_item".
    bool Take_Picked_Item(const QVariantMap& row);

    // --- size grid -------------------------------------------------------------------------
    // 20 empty rows numbered 1 to 20, editing on, first row current.
    void Reset_Size_Grid();
    QList<Size_Grid_Row> Size_Grid_Rows() const;
    // Appends a row (the add-size dialog).
    void Append_Size_Row(const QString& colour, const QString& size, Currency quantity);
    bool Button1Click();
    void MenuItem_Delete_SizeClick();
    void MenuItem_Edit_SizeClick();

    void Main_Option_Changed(const QString& option, bool value) override;
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;
    void Reopen_List_Queries() override;

protected:
    QString List_Caption() const override { return QStringLiteral("商品列表"); }
    QList<GridColumnSetup> Grid_Columns() const override;
    void List_After_Open() override;
    void Status_Panels(QString& first, QString& second) override;
    void Page_Shown(QWidget* page) override;
    bool Editor_Focus_Key(QWidget* focus, int key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildToolbar();
    void buildPopupMenu();
    void buildLabelMenus();
    void buildEditor();
    void buildSizeGrid(QWidget* parent);
    void buildBatchMenu();
    bool batchPrice(const QString& column, const QString& caption, const QString& question, const QString& done);
    bool batchTax(const QString& column, int number);
    bool runBatchWalk(const QStringList& readColumns, const QString& setClause,
                      const std::function<QVariantList(const Listed_Row&)>& values, const QString& done);
    void setItemListStatement();
    void refillWarehouseCombos();
    void setZeroTexts();
    // What the editor of a row shows besides the row, read before it loads.
    struct Row_Tax {
        QString name;
        bool exists = false;
        QString rate;
    };
    struct Row_Reads {
        QList<Row_Tax> taxes;   // SHUI_LV1..3
        int sharing = 0;        // items with the row's barcode
    };
    void loadCurrentRow(const Row_Reads& reads);
    Item_Record editorRecord(bool forVariant) const;
    // A save of the editor: the request, and the editor as it stood then,
    // which tells whether the clerk changed it since (compared alone).
    struct Item_Document {
        Item_Save_Request request;
        Item_Record boxes;
        QString quantity;
        QList<QStringList> sizes;
        bool adding = false;
        int editId = 0;
        bool operator==(const Item_Document& o) const
        {
            return boxes == o.boxes && quantity == o.quantity && sizes == o.sizes && adding == o.adding && editId == o.editId;
        }
    };
    Item_Document editorDocument(const Item_Save_Request& request) const;
    enum class Items_Sent { Failed, Saved, Changed };
    // Writes the request (none: the save kept), shows the list on the saved
    // row; Changed: the kept save was written while the editor holds other
    // values (they stay, the clerk is told).
    Items_Sent writeSave(const Item_Save_Request* request);
    // The editor after a save, as the sender's command leaves it.
    bool showSaved(bool adding, const QString& senderName);
    // The save whose outcome was not known, sent again by the next save.
    Kept_Document<Item_Document, Item_Save_Result> m_items;
    void afterAddSave(bool keepValues);
    void updateCaptionCount();
    void showEditor(bool addMode);
    bool expiryShown() const;
    QString warehouseFilterText() const;
    Connection& connection() const;
    void startSearchCodesCheck();
    void stopSearchCodesCheck();

    Item_List_Filter m_filter;
    Item_List_Order m_order;
    QString m_builtSql;
    QImage m_picture;
    int m_editId = 0;
    QString m_loadedQuantity;   // the quantity box as the edit loaded it
    QList<QComboBox*> m_pickCombos;
    bool m_expiryOption = false;
    Background_Read* m_codesCheck = nullptr;
    bool m_codesChecking = false;
};

extern TForm_Items* form_items;
