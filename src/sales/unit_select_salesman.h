#pragma once
// The salesman picker Tform_select_salesman (global form_select_salesman),
// "选择整单销售员": chooses one salesman for a whole document and puts the
// code into XIAO_SHOU_YUAN of every line of the caller's line table (the
// open sale takes it as a command of its own, Salesman_Picker_Request::apply).
//
// A window opens it with Open_Salesman_Picker and a request naming its
// caller key, its line table and what it does with the chosen code:
//
//     Salesman_Picker_Request r;
//     r.callerKey = QStringLiteral("memdataset_return");
//     r.lines = MemDataset_Return;
//     r.chosen = [this](const QString& code) { ComboBox_Salesman->setEditText(code); };
//     Open_Salesman_Picker(r);
#include "window_base/dialog_form.h"

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TDataSet;
class TZQuery;

struct Salesman_Picker_Request {
    // "memdataset_sales", "memdataset_return", "memdataset_exchange" or
    // "memdataset_unhold_order" (any letter case).
    QString callerKey;
    TDataSet* lines = nullptr;
    // When set, the owner puts the chosen code on every line itself (the
    // open sale: a command of the sale) and the picker writes no row.
    std::function<void(const QString& code)> apply;
    // The caller's follow-up once every line has the code (its salesman box,
    // its grid's focus); may be empty.
    std::function<void(const QString& code)> chosen;
};

// The list of the picker: one empty entry, the codes of the active employees
// in ID order (blank codes and "admin" left out, kept as stored), "admin" last.
QStringList Salesman_Picker_Codes(const QStringList& activeCodes);

// Shows a chosen code in a salesman box: its list entry when it has one (so
// the box leaving the focus does not take the code as a new choice), else as
// typed text.
void Show_Salesman_In_Box(QComboBox* box, const QString& code);

// Creates and shows the picker modally unless one is open (false then).
bool Open_Salesman_Picker(const Salesman_Picker_Request& request);

class Tform_select_salesman : public TDialogForm {
    Q_OBJECT
public:
    explicit Tform_select_salesman(QWidget* parent = nullptr);   // FormCreate
    ~Tform_select_salesman() override;

    QLabel* Label5 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* BitBtn_OK1 = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    TZQuery* ZQuery1 = nullptr;

    QString Salesman_Picker_Caller_Key;
    TDataSet* Salesman_Picker_Lines = nullptr;
    std::function<void(const QString& code)> Salesman_Picker_Apply;
    std::function<void(const QString& code)> Salesman_Picker_Chosen;

    void BitBtn_OK1Click();
    void BitBtn_CancelClick();
    // The dialog's key preview; true when it consumed the key.
    bool FormKeyPress(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

extern Tform_select_salesman* form_select_salesman;
