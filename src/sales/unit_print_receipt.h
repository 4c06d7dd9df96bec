#pragma once
// The receipt browser Tform_print_receipt (global form_print_receipt),
// "当天小票浏览": steps through the day's receipts of every till, shows each
// as the receipt printer prints it (rebuilt from the stored rows with the
// template in force now), prints it again, and previews its sales sheet.
// Opened by the main window's Open_Print_Receipt_Form with a receipt number.
#include "platform/report/report_dataset_source.h"
#include "platform/report/report_engine.h"
#include "window_base/dialog_form.h"
#include "window_base/module_entries.h"

#include <functional>

struct Lookup_Rows;
struct Stored_Receipt_Rows;

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDataSource;
class TLookupQuery;
class TZQuery;

class Tform_print_receipt : public TDialogForm, public Print_Receipt_Entries {
    Q_OBJECT
public:
    explicit Tform_print_receipt(QWidget* parent = nullptr);   // FormCreate
    ~Tform_print_receipt() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;                 // 单号(F1)
    QPushButton* BitBtn_Search = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;            // 小票内容(F2)
    QPushButton* BitBtn_First = nullptr;
    QPushButton* BitBtn_Up = nullptr;
    QPushButton* BitBtn_Down = nullptr;
    QPushButton* BitBtn_Last = nullptr;
    QPushButton* BitBtn_Print = nullptr;
    QPushButton* BitBtn_Print_Order = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    QLabel* Label_Sales_Amount1 = nullptr;
    QLineEdit* Edit_Sales_Amount1 = nullptr;    // the shown receipt's amount (never shown)
    TZQuery* ZQuery_XIAO_SHOU_BIAO_GROUP = nullptr;    // the day: one row per receipt, newest first
    TLookupQuery* ZQUERY_XIAO_SHOU_BIAO_DETIAL = nullptr;   // the shown receipt's lines (a prepared look-up)
    TZQuery* ZQuery1 = nullptr;
    TDataSource* Datasource_XIAO_SHOU_BIAO_DETIAL = nullptr;
    ReportDataSetSource frDBDataSet_XIAO_SHOU_BIAO_DETIAL;
    ReportDataSetSource frDBDataSet_Sales;
    ReportEngine frReport1;

    // Print_Receipt_Entries: the opener's receipt number.
    void Set_Receipt_Number(const QString& receiptNumber) override;

    // The shown receipt's exchange files rebuilt and its text composed from
    // its rows read off the window's thread; empty when no receipt is shown
    // (or the read was given up).
    QString Rebuild_Receipt();

    void BitBtn_SearchClick();
    void BitBtn_FirstClick();
    void BitBtn_LastClick();
    void BitBtn_UpClick();
    void BitBtn_DownClick();
    void BitBtn_PrintClick();
    void BitBtn_Print_OrderClick();
    void BitBtn_CloseClick();
    // The window's keys, seen before its controls' (never consumed).
    bool FormKeyDown(QKeyEvent* event);
    // Digits, Backspace and Enter only; false drops the character.
    static bool Edit1KeyPress(const QString& text);
    void ZQUERY_XIAO_SHOU_BIAO_DETIALAfterOpen();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void FormCreate();
    void Load_Last_Receipt();
    void Step_To(const std::function<void(TZQuery&)>& move);
    bool Day_Has_Rows() const;
    QString Rebuild_Receipt(const Stored_Receipt_Rows& rows);
};

extern Tform_print_receipt* form_print_receipt;
