#pragma once
// The take-back window Tform_unhold_order (global form_unhold_order),
// "取单": lists the held orders, previews the chosen one in a document grid
// where its lines can still be corrected, and on OK appends them to the open
// sale, restores the sale-level values that travelled with them and deletes
// the held file. It also deletes held orders without taking them back.
#include "core/currency.h"
#include "window_base/dialog_form.h"

#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QKeyEvent;
class TDataSource;
class TDBGrid;
class TMemDataset;
class Document_Grid_Controller;

class Tform_unhold_order : public TDialogForm {
    Q_OBJECT
public:
    explicit Tform_unhold_order(QWidget* parent = nullptr);   // FormCreate
    ~Tform_unhold_order() override;                           // FormDestroy

    QLabel* Label1 = nullptr;
    QListWidget* ListBox_Hold_Orders = nullptr;
    QLabel* Label2 = nullptr;
    TDBGrid* DBGrid_Unhold_Order = nullptr;
    TDataSource* Datasource_Unhold_Order = nullptr;
    TMemDataset* MemDataset_Unhold_Order = nullptr;
    QLabel* Label_Information = nullptr;
    QPushButton* BitBtn_Delete_Order = nullptr;
    QPushButton* BitBtn_Empty_Order = nullptr;
    QPushButton* BitBtn_Delete_Record = nullptr;
    QPushButton* BitBtn_Empty_Records = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QMenu* PopupMenu_Delete = nullptr;
    // The line commands of the preview (PopupMenu_DBGrid_Unhold_Order).
    Document_Grid_Controller* Grid = nullptr;

    // The held orders' names (the take-back command fills the list).
    void Fill_List(const QStringList& names);
    // Shows the window modally; it frees itself when it closes.
    void Show_Modal();

    void ListBox_Hold_OrdersClick();   // loads the selected order
    void BitBtn_OKClick();
    void BitBtn_Delete_OrderClick();
    void BitBtn_Empty_OrderClick();
    void BitBtn_Delete_RecordClick();
    void BitBtn_Empty_RecordsClick();
    void Setup_Grid_Columns();
    bool FormKeyDown(QKeyEvent* event);

protected:
    void FormShow() override;

private:
    QString Selected_Name() const;
    // The loaded order: its name and whether every line of its file reached
    // the preview.
    QString m_loadedName;
    bool m_loadedWhole = false;
    // The list's chosen row as the mouse button went down on it.
    int m_rowAtPress = -1;
};

extern Tform_unhold_order* form_unhold_order;
