#pragma once
// Pick lists: the sixteen shop-wide lists of entry values (units, categories,
// brands, colours, sizes, member levels, provinces, tills ...) that live in
// the one row of SHU_XING_BIAO, one text column per list, one entry per line
// (every entry followed by CR LF). The column name is the list's mode name.
//
// Tform_properties (form_properties) is the editor of one list: add, edit,
// delete, move, sort, restore, rebuild from the values in use, and save.
// Every way of closing it saves the list.
#include "core/dataset.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

// One pick list.
struct PickListMode {
    const char* column;     // column of SHU_XING_BIAO = mode name
    const char* caption;    // editor caption
    const char* rebuild;    // statement of "重新获取所有记录"
    bool savedText;         // rebuilt from its own saved text
};
// The mode of a column name (exact, upper case); nullptr for any other text.
const PickListMode* Pick_List_Mode(const QString& modeName);
// Every mode name, in table order.
QStringList Pick_List_Mode_Names();

// The entries of a pick list as stored (empty when the row or the column is
// missing or empty).
QStringList Read_Pick_List(Connection& c, const QString& modeName);
// Stores a pick list: every entry followed by CR LF; the row is created when
// the table is empty. The mode must be one of the sixteen names.
void Write_Pick_List(Connection& c, const QString& modeName, const QStringList& entries);
// Refills a pick-list combo: the stored entries (trimmed, empty ones left
// out), then lastEntry (the "add" entry); the typed text stays.
void Refill_Pick_Combo(Connection& c, class QComboBox* combo, const QString& modeName, const QString& lastEntry);

class Tform_properties : public QDialog {
    Q_OBJECT
public:
    explicit Tform_properties(QWidget* parent = nullptr);
    ~Tform_properties() override;

    QListWidget* ListBox1;
    QPushButton* BitBtn_Add;
    QPushButton* BitBtn_Edit;
    QPushButton* BitBtn_Move_Up;
    QPushButton* BitBtn_Move_Down;
    QPushButton* BitBtn_Delete;
    QPushButton* BitBtn_Get_Sales_List;
    QPushButton* BitBtn_OK;
    QPushButton* BitBtn_Cancel;
    QLineEdit* Edit_Mode;        // hidden: the mode name; setting it loads the list
    TZQuery* ZQuery1;            // the pick-list row
    TZQuery* ZQuery2;            // the rebuild statements
    QMenu* PopupMenu1;
    QAction* MenuItem_Add;       // "添加"
    QAction* MenuItem_Edit;      // "编辑"
    QAction* MenuItem_Move_Up;   // "上移"
    QAction* MenuItem_Move_Down; // "下移"
    QMenu* MenuItem_Sort;        // "排序"
    QAction* MenuItem6;          // "升序"
    QAction* MenuItem4;          // "降序"
    QAction* MenuItem9;          // "还原"
    QAction* MenuItem_Delete;    // "删除"

    // The entries as the list shows them.
    QStringList Entries() const;
    // The restore text ("还原").
    QStringList RestoreEntries() const { return m_restore; }

    // Handlers.
    void Edit_ModeChange();
    void FormShow();
    void BitBtn_AddClick();
    void BitBtn_EditClick();
    void BitBtn_DeleteClick();
    void BitBtn_Move_UpClick();
    void BitBtn_Move_DownClick();
    void MenuItem6Click();
    void MenuItem4Click();
    void MenuItem9Click();
    void BitBtn_Get_Sales_ListClick();
    void BitBtn_OKClick();
    void BitBtn_CancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save();
    void setEntries(const QStringList& entries);
    void keepRestore() { m_restore = Entries(); }
    QString prompt() const;
    QStringList m_restore;
    bool m_closingAfterSave = false;
};

// The editor while it exists (nullptr otherwise).
extern Tform_properties* form_properties;

// Opening protocol (after the caller has checked the pick-list right): when
// no editor exists, creates one, sets the mode (which loads the list) and
// shows it modally; it is freed when closed.
void Show_Properties_Form(const QString& modeName);
