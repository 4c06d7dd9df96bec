#pragma once
// What the document-entry pages share (purchase orders, count sheets,
// transfers): the accumulate rule that picks the line a scanned item grows,
// the warehouse filter the look-ups take from the page's warehouse box, and
// the fixed look-up order of a barcode box entry.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Connection;
class QComboBox;
class QWidget;
class TZQuery;

// The accumulate rule. lineItemIds are the ID1 values of the lines in order
// (empty when a line has none), current the index of the current line (-1 when
// none). Returns the index of the line to edit, or -1 to append a new line:
// with accumulation on and a current line that has an item id, the current
// line when it is the item's, else the first line of the item.
int Accumulate_Line(const QList<QString>& lineItemIds, int current, const QString& itemId, bool mergeSameItem);

// The warehouse a page's look-ups are limited to: the box's trimmed text when
// the box is shown, not blank and not "所有仓库"; empty otherwise.
QString Entry_Warehouse_Filter(const QComboBox* box);

// How a barcode box entry was read.
enum class Entry_Lookup { Blank, By_Id, By_Code };

// Reads the item rows an entry names into q, in the fixed order: "@-" and a
// number reads the active row with that id (no warehouse filter); otherwise
// the active rows with that barcode (first 100), then those with exactly that
// name, both limited to the warehouse when one is given. The caller reads
// q's record count. The look-ups of one entry run together off the window's
// thread, waiting as Read_Waiting does (widgets/window_reads.h: the keys of
// the next scans typed meanwhile are kept); q opens on their rows. Nothing
// when the user gave the wait up (q is closed). Raises DbError as they do.
std::optional<Entry_Lookup> Look_Up_Entry(QWidget* window, TZQuery* q, const QString& trimmedEntry, const QString& warehouse);

// --- transfers between warehouses ---------------------------------------------------

// Why a transfer line may not be entered or saved, and which box to focus
// (Source or Target).
struct Transfer_Refusal {
    enum Box { Source, Target };
    QString message;
    Box focus = Target;
};
// The warehouse checks of a transfer, in order: a blank target ("调入仓库不能为空."),
// source and target the same name ignoring letter case ("调出仓库和调入库存不能相同."),
// a source that is not blank and not a warehouse ("调出仓库名称不存在。"), a
// target that is not a warehouse ("调入仓库名称不存在。"). warehouses are the
// names of CANG_KU_BIAO; names compare trimmed and ignoring letter case. When
// the transfer may go on, listedTarget (when given) gets the target as the
// warehouse list spells it.
std::optional<Transfer_Refusal> Transfer_Warehouse_Refusal(const QString& source, const QString& target,
                                                           const QStringList& warehouses, QString* listedTarget = nullptr);
// The warehouse names of CANG_KU_BIAO, trimmed, in stored order.
QStringList Warehouse_Names(Connection& c);

class QLineEdit;
class QListWidget;
class QWidget;

// --- the page keys of a document-entry window ----------------------------------------

class QPushButton;

// What the page keys act on. A button acts only while visible and enabled.
struct Document_Page_Keys {
    bool entryPage = false;             // the entry page is shown (else the list page)
    QLineEdit* box = nullptr;           // the barcode box
    QPushButton* save = nullptr;        // End
    QPushButton* savePrint = nullptr;   // Insert
    QPushButton* cancel = nullptr;      // Esc on the entry page
    QPushButton* close = nullptr;       // Esc on the list page
    bool hasLines = false;              // unsaved lines on the entry page
    QString unsavedQuestion;            // asked before Esc drops them
};
// On the entry page End saves, Insert saves and prints, F1 focuses the
// barcode box, and Esc empties a barcode box that holds text or else cancels
// the page (unsaved lines only when the user agrees); on the list page Esc
// closes. End and Home stay with a focused box that holds text (they move its
// caret). True when the key was acted on.
class QKeyEvent;
bool Document_Page_Key(const Document_Page_Keys& page, const QKeyEvent* e);

// The barcode box's hint from "key1.txt" in the program folder (none without
// the file), set when the box takes the focus.
void Show_Key_Hint_Tooltip(QLineEdit* box);

// --- the frame and the list date strip of a document-entry window --------------------

class QBoxLayout;
class QDateEdit;
class QHBoxLayout;
class QTabWidget;
class TStatusBar;

// The save buttons at the foot of the entry page, created on page and added
// to row: BitBtn_Save "保存(End)" runs save(false), BitBtn_Save_Print
// "保存打印(Insert)" save(true), BitBtn_Cancel "取消(Esc)" cancel. Both saves
// keep the page: its boxes are checked by their kinds first (Bind_Keep).
void Add_Document_Save_Buttons(QWidget* page, QBoxLayout* row, QPushButton*& save, QPushButton*& savePrint,
                               QPushButton*& cancel, const std::function<void(bool print)>& onSave,
                               const std::function<void()>& onCancel);

struct Document_Frame {
    QTabWidget* pages = nullptr;    // PageControl1, its tab bar hidden
    TStatusBar* status = nullptr;   // StatusBar1
};
// Lays the window out: the top strip (the page buttons in order, a stretch,
// the close button), the page control taking the rest, the status line.
Document_Frame Build_Document_Frame(QWidget* window, const QList<QPushButton*>& pageButtons, QPushButton* close);

struct Document_Date_Strip {
    QComboBox* preset = nullptr;   // ComboBox_Select_Date, the 17 presets, on "本月"
    QDateEdit* from = nullptr;     // DateEdit_Min
    QDateEdit* to = nullptr;       // DateEdit_Max
};
// Makes the date filter of a list page and adds it to the row: "日期：" with
// the preset combo, "从" and the first day, "到" and the last day.
Document_Date_Strip Add_Document_Date_Strip(QWidget* page, QHBoxLayout* row);

class TDataSet;
// Up and Down in the barcode box: a step in the hit list while it is shown
// (staying at its ends), else to the prior or next line. True for these two
// keys, false for any other.
bool Entry_Box_Arrow_Key(QListWidget* hits, TDataSet* lines, int key);
