#pragma once
// The dialog Tform_add_size_color ("添加 单位/颜色/规格/尺码", global
// form_add_size_color): picks a unit or colour and a spec (规格) or size
// from the pick lists, with a quantity, and appends that row to the item
// window's size grid.
#include "window_base/dialog_form.h"
#include "window_base/module_entries.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class Tform_add_size_color : public TDialogForm, public Add_Size_Color_Entries {
    Q_OBJECT
public:
    explicit Tform_add_size_color(QWidget* parent = nullptr);
    ~Tform_add_size_color() override;

    QListWidget* ListBox_Dan_Wei = nullptr;
    QListWidget* ListBox_Gui_Ge = nullptr;
    QLineEdit* Edit_Shu_Liang = nullptr;
    QPushButton* BitBtn_Ok = nullptr;
    QPushButton* BitBtn_Add_New = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

    // The caption with the chosen unit, size and quantity.
    void Update_Caption();
    // BitBtn_Ok and BitBtn_Add_New; false when the item window is not open.
    bool BitBtn_OkClick(const QString& senderName);

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void selectFirstEntries();
    QString m_caption;
};

extern Tform_add_size_color* form_add_size_color;
