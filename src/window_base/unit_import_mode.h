#pragma once
// The paste-a-column dialog Tform_import_mode (global form_import_mode,
// caption "添加数据"): the user pastes one column of a spreadsheet, one value
// per line, and the dialog writes it into one field of a caller's in-memory
// grid. The item import (target "shangpinbiao"), the purchase order window
// ("jinhuobiao") and the member import ("huiyuanbiao") use it.
//
// The caller owns a Paste_Target for its grid and opens the dialog with
// Open_Import_Mode (prompt, keys, target). The first column (barcode or card)
// appends one row per line and the target remembers those rows; every later
// column fills exactly those rows, line n into row n. The rules of the lines
// are in window_base/import_mode_rules.h; a refused paste changes nothing and the
// dialog stays open.
#include "window_base/dialog_form.h"
#include "window_base/import_mode_rules.h"

#include "core/dataset.h"

#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A caller's grid as the dialog writes it.
class Paste_Target {
public:
    explicit Paste_Target(TMemDataset* grid = nullptr) : Grid(grid) {}

    TMemDataset* Grid = nullptr;
    // Fills the other fields of a row the first column appends (in insert
    // state, before the post): the purchase order's warehouse.
    std::function<void(TDataSet&)> On_First_Column_Row;
    // The message when a later column comes before any first column
    // ("请先导入条码。").
    QString No_Rows_Text = QStringLiteral("请先导入条码。");

    // The rows the last paste of the first column appended, in order, that
    // still exist.
    QList<TBookmark> Rows_To_Fill() const;
    void Forget_Rows() { m_pasted.clear(); }

    // Checks and writes one column; the refusal ("" when written). Nothing
    // is written on a refusal.
    QString Write_Column(const Paste_Field& field, const QStringList& lines);

private:
    QList<TBookmark> m_pasted;
};

class Tform_import_mode : public TDialogForm {
    Q_OBJECT
public:
    explicit Tform_import_mode(QWidget* parent = nullptr);
    ~Tform_import_mode() override;

    QLabel* Panel1 = nullptr;          // the prompt
    QPlainTextEdit* Memo1 = nullptr;   // the pasted column
    QLineEdit* Edit1 = nullptr;        // target key (hidden)
    QLineEdit* Edit2 = nullptr;        // column key (hidden)
    QPushButton* BitBtn1 = nullptr;    // "确定"
    QPushButton* BitBtn2 = nullptr;    // "取消"

    void Set_Call(const QString& prompt, const Import_Mode_Keys& keys, Paste_Target* target);
    Import_Mode_Keys Keys() const;

    // "确定": writes the column and closes, or shows the refusal, focuses the
    // memo and stays open.
    void BitBtn1Click();

private:
    Paste_Target* m_target = nullptr;
};

extern Tform_import_mode* form_import_mode;

// Opens the dialog modally over the parent for one column of the target;
// nothing when a paste dialog is open already.
void Open_Import_Mode(QWidget* parent, const QString& prompt, const Import_Mode_Keys& keys, Paste_Target& target);
