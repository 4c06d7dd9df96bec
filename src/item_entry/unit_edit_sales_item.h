#pragma once
// The line editor Tform_edit_sales_item (global form_edit_sales_item): one
// modal dialog that changes the quantity, price, amount, discount rate,
// discount amount or salesman of the current line of a line table: the open
// sale, a held order under review, the returned and exchanged lines of the
// returns window, or a purchase order being entered.
//
// A window opens it with Open_Line_Editor and a request naming its caller
// key and its line table:
//
//     Line_Editor_Request r;
//     r.callerKey = QStringLiteral("MemDataSet_Return");
//     r.lines = MemDataset_Return;
//     r.mode = Line_Editor_Mode::Price;
//     r.salesmen = <the window's salesman list>;
//     r.caption = QStringLiteral("编辑商品");
//     Open_Line_Editor(r);
//
// Leaving one of the five boxes recomputes the others (line_editor_rules.h).
// OK on the open sale's lines hands the commit to the sale as a command
// (Line_Editor_Sale_Link::commitSaleLine), which checks the line and writes
// its row; on any other line table it writes the boxes into the current
// line and posts it, so the owner's own line handlers run.
#include "core/rights_table.h"
#include "sale_model/line_editor_rules.h"
#include "sale_model/sale_model.h"
#include "window_base/dialog_form.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataSet;
class TZQuery;

enum class Line_Editor_Mode { Quantity, Price, Amount, Discount_Rate, Discount, Salesman };

struct Line_Editor_Request {
    // "memdataset_sales", "MemDataSet_Unhold_Order", "MemDataSet_Return",
    // "MemDataSet_Exchange", "MemDataSet_Orders" (letter case only matters for
    // the sale: exactly "memdataset_sales" makes the sale's discount come
    // from its lines again).
    QString callerKey;
    TDataSet* lines = nullptr;        // its current row is the line edited
    Line_Editor_Mode mode = Line_Editor_Mode::Price;
    QStringList salesmen;             // the caller's salesman list
    QString caption;                  // empty: the design caption
    bool checkRight = true;           // the command's right is checked first
    // The rate box shows the rate with the quantity format (the sales
    // window); otherwise with the money format.
    bool rateInQuantityFormat = false;
};

// The right a command of the mode needs (none for the salesman command).
std::optional<Right_Name> Line_Editor_Right(Line_Editor_Mode mode);

// The caller protocol: checks the right (with its refusal message), that the
// line table is open and not empty and that no editor is open; creates the
// editor, fills it from the current line and shows it modally. False when
// nothing was shown.
bool Open_Line_Editor(const Line_Editor_Request& request);

// What became of a commit handed to the open sale.
enum class Sale_Line_Commit {
    Not_The_Sale,   // the editor's lines are not the open sale's: it writes the row itself
    Taken,          // the sale took the command; the row shows the result
    Refused,        // the sale refused it (the refusal shown); the line is as it was
};

// What the editor needs of the open sale, installed by the sales window's
// unit (while none is installed: no member, nothing to tell, every commit
// written into the row by the editor).
struct Line_Editor_Sale_Link {
    // The points ratio (JI_FEN_BI) of the sale's member, 0 without one; a
    // committed line whose points take the member's rule reads it
    // (Line_Points_Scope::All).
    std::function<Currency()> memberPointsRatio;
    // Called when the editor is shown on the sale's own lines
    // ("memdataset_sales"): the sale's discount comes from its lines again.
    std::function<void()> saleLinesEdited;
    // The commit of an editor opened on the sale's own lines
    // ("memdataset_sales" on the sale's line table), handed to the sale as a
    // command on its current line.
    std::function<Sale_Line_Commit(TDataSet& lines, const Line_Edit_Commit& commit)> commitSaleLine;
};
void Set_Line_Editor_Sale_Link(Line_Editor_Sale_Link link);

class Tform_edit_sales_item : public TDialogForm {
    Q_OBJECT
public:
    explicit Tform_edit_sales_item(QWidget* parent = nullptr);   // FormCreate
    ~Tform_edit_sales_item() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit_Quantity = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit_Price = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit_Amount = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Edit_Discount_Rate = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Edit_Discount = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* ComboBox_Salesman = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QCheckBox* CheckBox_is_change_quantity = nullptr;
    TZQuery* ZQuery1 = nullptr;

    // --- set by the caller -------------------------------------------------------
    QString Line_Editor_Caller_Key;
    // quantity, price, amount, discount rate, discount, salesman
    std::array<bool, 6> Line_Editor_Mode_Flags{};
    TDataSet* Line_Editor_Lines = nullptr;
    // The texts the boxes were filled with (a box still showing its text
    // writes the line's own value back).
    std::array<QString, 5> Line_Editor_Filled_Texts;

    // --- the dialog's own --------------------------------------------------------
    Currency Line_Editor_Max_Discount;   // 0: no limit
    Currency Line_Editor_Loaded_Quantity;
    Currency Line_Editor_Loaded_Price;
    Currency Line_Editor_Original_Price;
    Currency Line_Editor_Loaded_Amount;
    Currency Line_Editor_Loaded_Rate;
    Currency Line_Editor_Loaded_Discount;
    bool Line_Editor_Values_Accepted = true;

    // The exit steps of the five boxes.
    void Edit_QuantityExit();
    void Edit_PriceExit();
    void Edit_AmountExit();
    void Edit_Discount_RateExit();
    void Edit_DiscountExit();
    // Entering a box (selects its text, focus colour, accepts the boxes).
    void Edit_QuantityEnter(QLineEdit* box);
    void CheckBox_is_change_quantityClick();
    void FormDblClick();
    void BitBtn_OKClick();
    void BitBtn_CancelClick();

    QLineEdit* Box(Line_Box box) const;
    // The dialog's key preview; true when it consumed the key.
    bool FormKeyPress(QKeyEvent* event);

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Box_Left(Line_Box box);
    // Runs the exit step of the box being edited, if any.
    void Leave_Open_Box();
    Line_Box_Values Read_Boxes() const;
    // The first of the quantity, price and amount no line can hold: its
    // refusal (empty when all fit) and its box.
    // The values are the quantity, price and amount, in that order.
    QString Bound_Refusal(const std::array<double, 3>& values, Line_Box* box) const;
    // The quantity, price and amount as typed into their boxes.
    std::array<double, 3> Typed_Values() const;
    // Shows a refusal and puts the focus back into the box once the focus
    // change under way is over.
    void Refuse_In_Box(const QString& refusal, QLineEdit* box);
    void Commit();
    QPointer<QLineEdit> m_openBox;
    // The box the focus goes back to after a refused rate.
    QPointer<QLineEdit> m_refocus;
    bool m_outOfBounds = false;   // the boxes were refused for a value out of bounds
    // What the boxes' values follow: the box that last re-priced them.
    Line_Edit_Commit::Priced_By m_pricedBy = Line_Edit_Commit::Priced_By::Line;
};

extern Tform_edit_sales_item* form_edit_sales_item;
