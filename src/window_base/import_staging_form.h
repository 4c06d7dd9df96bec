#pragma once
// The base of the two import windows (items, members): a staging grid
// MemDataset1 built up column by column through the paste dialog
// (window_base/unit_import_mode.h), its column buttons on Panel_Top, "删除记录",
// "清空所有", "如何导入", the grid menu with "编辑模式", and "开始导入" /
// "取消" on Panel_Bottom. The window itself defines its fields and buttons,
// adds its options to Panel_Bottom and writes the import (BitBtn_OKClick).
//
// After an import the imported rows leave the grid; a row that was not
// imported stays, with its reason in the last column ("未导入原因").
#include "window_base/module_form.h"
#include "window_base/unit_import_mode.h"

#include "core/dataset.h"
#include "widgets/dbgrid.h"

#include <QList>
#include <functional>
#include <QString>
#include <QVariantMap>

class QAction;
class QHBoxLayout;
class QMenu;
class QPushButton;

// One field of the staging grid.
struct Staging_Column {
    QString field;
    TFieldType type = ftString;   // ftString (255) or ftFloat
    QString caption;
    bool shown = true;
    double width = 0.06;          // share of the grid's width
    Qt::Alignment alignment = {};
    bool moneyFormat = false;     // shown with Money_Format
};

// A text column; a number column, right-aligned (money: shown with Money_Format).
Staging_Column Staging_Text_Column(const char* field, const char* caption, double width, bool shown = true);
Staging_Column Staging_Number_Column(const char* field, const char* caption, double width, bool money = true,
                                     bool shown = true);

// One column button: it opens the paste dialog for its column key.
struct Staging_Button {
    const char* name;             // BitBtn_TIAO_MA
    QString caption;              // "1.导入条码"
    QString columnKey;            // "tiaoma"
    QString prompt;               // "请粘贴要导入的条码列表："
    QString field;                // the field it fills
    bool first = false;           // the first column (allowed on an empty grid)
    bool greysWhenFilled = true;  // disabled while the current row has a value there
};
// A column button whose prompt is "请粘贴要导入的" + what + "列表：".
Staging_Button Paste_Button(const char* name, const char* caption, const char* key, const char* what, const char* field,
                            bool greysWhenFilled = true);

class TImport_Staging_Form : public TModuleForm {
    Q_OBJECT
public:
    // targetKey: the paste target ("shangpinbiao"); firstColumnText: the
    // refusal of a later column on an empty grid ("请先导入条码。").
    TImport_Staging_Form(const QString& componentName, const QString& caption, const QString& targetKey,
                         const QString& firstColumnText);
    ~TImport_Staging_Form() override;

    QWidget* Panel_Top = nullptr;
    QWidget* Panel_Bottom = nullptr;
    QPushButton* BitBtn_Delete = nullptr;
    QPushButton* BitBtn_Empty = nullptr;
    QPushButton* BitBtn_Import_Help = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TDataSource* Datasource1 = nullptr;
    TMemDataset* MemDataset1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem_Edit_Mode = nullptr;
    QAction* MenuItem_Delete = nullptr;
    QAction* MenuItem_Empty = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

    // The grid as the paste dialog writes it.
    Paste_Target Paste;

    QPushButton* Column_Button(const QString& name) const;
    // A column button's command: the empty-grid refusal, then the paste dialog.
    void Column_Button_Click(const Staging_Button& button);
    void BitBtn_DeleteClick();
    void BitBtn_EmptyClick();
    void BitBtn_Import_HelpClick();
    void MenuItem_Edit_ModeClick();
    virtual void BitBtn_OKClick() = 0;
    void Datasource1DataChange();

    // Every staged row in grid order: field name -> value (null for none).
    QList<QVariantMap> Staged_Rows() const;
    // The rows whose reason is empty leave the grid; the others stay with
    // their reason. reasons has one entry per staged row, in grid order.
    void Keep_Rows_Not_Imported(const QStringList& reasons);
    // Before an import: the grid's edit ends; emptyText when no row is
    // staged, then "确认导入 ？". True when the import may go on.
    bool Import_Confirmed(const QString& emptyText);
    // After an import was written: showList lets the list window show the
    // new rows (it may close this window); then, when no row was skipped,
    // doneText and the window closes; else the skipped rows stay with their
    // reasons and partialText is shown.
    void Import_Written(const std::function<void()>& showList, int skipped, const QStringList& reasons,
                        const QString& doneText, const QString& partialText);

    bool FormKeyDown(QKeyEvent* event) override;

    // The field of the reason a row was not imported.
    static const QString Reason_Field;

protected:
    // Defines the grid's fields (and the reason field last) and the buttons.
    void Build(const QList<Staging_Column>& columns, const QList<Staging_Button>& buttons);
    void Setup_Grid();
    QHBoxLayout* Bottom_Options = nullptr;   // the window's own options go here
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_targetKey;
    QString m_firstColumnText;
    QList<Staging_Column> m_columns;
    QList<Staging_Button> m_buttons;
    QHash<QString, QPushButton*> m_buttonWidgets;
};
