#pragma once
// The batch edit dialog Tform_batch_edit (global form_batch_edit, caption
// "批量修改"): sets one chosen column of every row a list window shows (the
// item list or the member list) to one typed value. The caller names its
// table (Batch_Edit_Table_Key) and hands over its list window; the column
// list offers the list's shown fields from the fourth on, by caption.
//
// The value is checked against the column's type before anything is asked;
// the run then writes every listed row in one transaction (all or none) and
// says "批量修改完成。" only when every row took the value.
#include "window_base/module_entries.h"

#include "core/dataset.h"

#include <QDialog>
#include <QString>
#include <QVariant>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TListWindow;

// The typed value (already trimmed) as a column of the given type and size
// (characters of a text column, 0 for no limit) takes it: the value to
// write, or the refusal to show. Text: as typed, the empty text empties the
// column. Whole numbers, decimal numbers, dates ("2026-01-31"), times and
// date-times ("2026-01-31 08:30:00"): read strictly; a blank value is no
// number or date. Byte columns are never written.
struct Batch_Edit_Value {
    QVariant value;
    QString refusal;   // empty: the value is fine
};
Batch_Edit_Value Check_Batch_Edit_Value(TFieldType type, int size, const QString& text);

class Tform_batch_edit : public QDialog, public Batch_Edit_Entries {
    Q_OBJECT
public:
    explicit Tform_batch_edit(QWidget* parent = nullptr);
    ~Tform_batch_edit() override;

    // The list and its table; fills the column list from the list's fields
    // and empties the value box.
    void Set_Target(TListWindow* list, const QString& tableKey) override;

    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;   // "确定"
    QPushButton* BitBtn2 = nullptr;   // "取消"

    // "SHANG_PIN_BIAO" or "HUI_YUAN_BIAO" (letter case ignored).
    QString Batch_Edit_Table_Key;

    // The run; true when every listed row was changed (the dialog closes).
    bool BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TListWindow* m_list = nullptr;
};

extern Tform_batch_edit* form_batch_edit;
