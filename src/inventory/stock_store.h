#pragma once
// Warehouses, count sheets, transfers and write-offs in the database. Every
// document runs in one transaction that is retried when another till held a
// row it changes (Write_Document); stock moves by relative updates, except
// that a count sheet in replace mode sets the stock to the counted quantity.
// On any error nothing is written and DbError reaches the caller.
#include "core/connection.h"
#include "core/currency.h"
#include "core/document_send.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

// --- warehouses ----------------------------------------------------------------------

enum class Warehouse_Change { Done, Blank, Exists, Same_Name, No_Old_Name };
// The messages of the refusals ("仓库名称不能为空。" ...); empty for Done.
QString Warehouse_Change_Text(Warehouse_Change r);
// Adds a warehouse with the trimmed name (unique ignoring letter case).
Warehouse_Change Add_Warehouse(Connection& c, const QString& name, const QString& operatorCode, int* newId = nullptr);
// Renames the warehouse row and every copy of the old name in the seven
// warehouse columns (letter case of the old name ignored), in one transaction.
// A big table's rows are rewritten in steps of key ranges; between the steps
// progress (if given) is told the share done so far (0 to 1). A failure or a
// cut anywhere leaves every row as it was (DbError reaches the caller).
Warehouse_Change Rename_Warehouse(Connection& c, int id, const QString& oldName, const QString& newName,
                                  const QString& operatorCode,
                                  const std::function<void(double done)>& progress = {});
// True when the trimmed name is a warehouse (letter case ignored).
bool Warehouse_Exists(Connection& c, const QString& name);

// --- count sheets --------------------------------------------------------------------

// What every saved sheet line copies of its item row.
struct Stock_Line_Item {
    QVariant id1;    // the item row's ID (int), invalid when none
    QString tiaoMa, pinMing, danWei, guiGe, leiBie, huoHao, pinPai, yanSe, chiMa, caiZhi, chanDi, beiZhu;
    QDateTime shiJian;   // when the line was entered
    bool operator==(const Stock_Line_Item&) const = default;
};

struct Count_Line : Stock_Line_Item {
    QString cangKu;
    Currency stock, counted, difference, retail, amount;
    bool operator==(const Count_Line&) const = default;
};
struct Count_Header {
    QDate date;
    QString person;        // trimmed
    QString warehouse;     // limits the stock writes; empty: every warehouse
    bool updateStock = true;
    bool accumulate = false;
    bool operator==(const Count_Header&) const = default;
};
struct Count_Save_Result {
    int sheetNo = 0;
    // Indexes of the lines whose stock statement changed no row (another
    // warehouse, a deleted item, no item id); empty unless updateStock.
    QList<int> unchanged;
    // Sent again, it was stored before: nothing was written now (sheetNo is
    // the stored sheet's, unchanged is not known and empty).
    bool storedBefore = false;
};
// Draws the sheet number, writes one PAN_DIAN_BIAO row per line and (with
// updateStock) each line's stock, in one transaction, with the send's mark
// (core/document_send.h; the sheet number drawn once, kept in the send).
Count_Save_Result Save_Count_Sheet(Connection& c, Document_Send& send, const Count_Header& header,
                                   const QList<Count_Line>& lines);
// The same as a new document.
Count_Save_Result Save_Count_Sheet(Connection& c, const Count_Header& header, const QList<Count_Line>& lines);
// "更新" of a saved sheet: each row's stored count written into the stock as
// the options say (written with the send's mark: a count added to the
// stock is added once however often it is sent); "清零": the
// stock of each row's item set to 0. One transaction each; returns the rows
// whose statement changed no row (-1: sent again, stored before, not known).
int Write_Saved_Count(Connection& c, Document_Send& send, int sheetNo, bool accumulate, const QString& warehouse);
int Write_Saved_Count(Connection& c, int sheetNo, bool accumulate, const QString& warehouse);
int Clear_Saved_Count_Stock(Connection& c, int sheetNo, const QString& warehouse);

// --- transfers -----------------------------------------------------------------------

struct Transfer_Line : Stock_Line_Item {   // id1: the source row
    QString from, to;   // source and target warehouse
    Currency quantity, price;
    bool operator==(const Transfer_Line&) const = default;
};
struct Transfer_Header {
    QDate date;
    QString person;   // trimmed
    bool operator==(const Transfer_Header&) const = default;
};
struct Transfer_Save_Result {
    int sheetNo = 0;                        // 0 when no line was moved
    QList<int> moved;                       // indexes of the lines moved
    QList<QPair<int, QString>> refused;     // index and reason of each line kept
    // Sent again, it was stored before: nothing was written now; moved are
    // the lines the stored sheet holds, refused the others (reason
    // Transfer_Not_Moved_Before_Text).
    bool storedBefore = false;
};
// The reason of a line the stored sheet does not hold, when the transfer
// was found stored: "上一次保存时未能调拔。"
extern const QString Transfer_Not_Moved_Before_Text;
// Moves every line that can be moved: the target row gains (a missing target
// row is created as a copy of the source without its picture), the source row
// loses, one DIAO_BO_BIAO row under the sheet number drawn for the first moved
// line. A line is refused when its warehouses fail the transfer checks, its
// source row is not found exactly once, or its target matches several rows.
// Written with the send's mark (the sheet number and the new rows' ids
// drawn once, kept in the send); a transfer that moves no line writes
// nothing, its mark neither.
Transfer_Save_Result Save_Transfer(Connection& c, Document_Send& send, const Transfer_Header& header,
                                   const QList<Transfer_Line>& lines);
// The same as a new document.
Transfer_Save_Result Save_Transfer(Connection& c, const Transfer_Header& header, const QList<Transfer_Line>& lines);

// --- write-offs ----------------------------------------------------------------------

struct Write_Off {
    int itemId = 0;
    QString tiaoMa, pinMing, danWei, guiGe, yuanYin, caoZuoYuan, beiZhu;
    Currency quantity, price;
    QDate date;
    bool operator==(const Write_Off&) const = default;
};
enum class Write_Off_Result { Saved, No_Item, Over_Stock };
// Lowers the item row's stock and appends the YI_DONG_BIAO row (with the item
// row's warehouse) in one transaction; the check and the lowering are one
// statement, so two tills cannot both pass it. Written with the send's mark
// (the row's id drawn once, kept in the send; found stored: Saved, the
// stored row's id); a refusal writes nothing, its mark neither.
Write_Off_Result Save_Write_Off(Connection& c, Document_Send& send, const Write_Off& w, int* newId = nullptr);
// The same as a new document.
Write_Off_Result Save_Write_Off(Connection& c, const Write_Off& w, int* newId = nullptr);
// Gives the stock back to the item row (when it still exists) and deletes the
// row; false when the row was gone.
bool Delete_Write_Off(Connection& c, int id);
