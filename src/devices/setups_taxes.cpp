// The tax list page of the settings window.
#include "devices/unit_setups.h"
#include "widgets/window_reads.h"

#include "devices/tax_dialog_link.h"
#include "devices/cash_drawer.h"
#include "devices/customer_display.h"
#include "devices/receipt_composer.h"
#include "devices/receipt_printing.h"
#include "devices/setups_window_helpers.h"
#include "core/csv.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "widgets/settings_cache.h"
#include "core/unit_money.h"
#include "widgets/unit_search.h"
#include "platform/pole_display_lib.h"
#include "platform/ports.h"
#include "platform/printers.h"
#include "window_base/sales_window_link.h"
#include "window_base/shell_os.h"
#include "window_base/main_window_link.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Setups_Window_Detail;

// Drives the tax-rate list from one shared query, ZQuery_SHUI_LV_BIAO, which the grid, the sort
// menus, the row buttons, import, export and the printed report all work on. A full reload closes
// that query, gives it the whole-table SELECT and opens it again. The after-open step sets up the
// columns before it builds the sort menus, because the menus take their captions and their choice
// of fields from what the column setup has just written. Handlers that need an open list or a
// current row test for it themselves and otherwise return without a message.
void Tform_setups::Setup_Grid_Columns()
{
    TZQuery* q = ZQuery_SHUI_LV_BIAO;
    if (!q || !q->Active()) return;
    // These captions also act as keys: the loop below picks each column's width and alignment by
    // comparing the caption text. Change one here and its branch there must change too, or that
    // column gets no layout.
    const QList<QPair<const char*, const char*>> labels = {
        {"ID", "编号"}, {"MING_CHENG", "名称"}, {"SHUI_LV", "税率"}, {"BEI_ZHU", "备注"}, {"SHI_JIAN", "时间"}};
    for (const auto& [field, caption] : labels)
        if (TField* f = q->FindField(QLatin1String(field))) f->SetDisplayLabel(QString::fromUtf8(caption));
    if (TField* f = q->FindField(QStringLiteral("BEI_ZHU"))) f->SetVisible(false);
    // The state flag of a rate is no column of this list.
    if (TField* f = q->FindField(QStringLiteral("ZHUANG_TAI"))) f->SetVisible(false);
    // Widths are shares of the grid's width at the moment of the call, so a later resize needs
    // another call to rescale them. At 800 pixels the number, name, rate and time columns get 80,
    // 240, 240 and 160, which leaves 80 spare.
    const double width = DBGrid_SHUI_LV_BIAO->width();
    auto px = [width](double share) { return int(std::lround(width * share)); };
    // Grid column i is paired with query field i, so the widths land correctly only while both
    // keep the same order.
    for (int i = 0; i < DBGrid_SHUI_LV_BIAO->ColumnCount(); ++i) {
        TField* f = q->Fields(i);
        if (!f) continue;
        const QString title = f->DisplayLabel();
        if (title == QStringLiteral("编号")) {
            DBGrid_SHUI_LV_BIAO->SetColumnWidth(i, px(0.1));
            f->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        } else if (title == QStringLiteral("名称")) {
            DBGrid_SHUI_LV_BIAO->SetColumnWidth(i, px(0.3));
        } else if (title == QStringLiteral("税率")) {
            DBGrid_SHUI_LV_BIAO->SetColumnWidth(i, px(0.3));
            f->SetTitleAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else if (title == QStringLiteral("备注")) {
            DBGrid_SHUI_LV_BIAO->SetColumnWidth(i, px(0.2));
            f->SetVisible(false);
        } else if (title == QStringLiteral("时间")) {
            DBGrid_SHUI_LV_BIAO->SetColumnWidth(i, px(0.2));
            f->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
            f->SetTitleAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}

void Tform_setups::ZQuery_SHUI_LV_BIAOAfterOpen()
{
    TZQuery* q = ZQuery_SHUI_LV_BIAO;
    Setup_Grid_Columns();
    // Both menus are emptied before being refilled; otherwise each reopening of the query would
    // append a second set of entries.
    PopupMenu_Sort->clear();
    MenuItem_Sort->clear();
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField* f = q->Fields(i);
        // Fields hidden by the column setup get no sort entry, which is why that setup has to run
        // first.
        if (!f->Visible()) continue;
        QAction* a = PopupMenu_Sort->addAction(f->DisplayLabel());
        // The object name carries the field name behind a double underscore, and the click handler
        // reads it back from there. The visible caption can therefore change without affecting the
        // sort.
        a->setObjectName(QStringLiteral("MenuItem_Sort__") + f->FieldName());
        connect(a, &QAction::triggered, this, [this, a] { SpeedButton_Menu_ItemClick(a); });
        QAction* b = MenuItem_Sort->addAction(f->DisplayLabel());
        b->setObjectName(QStringLiteral("MenuItem_Sort1__") + f->FieldName());
        connect(b, &QAction::triggered, this, [this, b] { SpeedButton_Menu_ItemClick(b); });
    }
    if (TField* rate = q->FindField(QStringLiteral("SHUI_LV"))) rate->SetDisplayFormat(moneyMask());
}

void Tform_setups::SpeedButton_Menu_ItemClick(QObject* sender)
{
    auto* entry = qobject_cast<QAction*>(sender);
    if (!entry) return;
    TZQuery* q = ZQuery_SHUI_LV_BIAO;
    if (!q->Active() || q->IsEmpty()) return;
    const QString name = entry->objectName();
    // The first double underscore ends the prefix. In "MenuItem_Sort1__SHUI_LV" it sits at index
    // 14, so the text from 16 on gives "SHUI_LV". The prefixes must hold only single underscores,
    // while a field name may contain a double one and still come through whole.
    const int at = name.indexOf(QStringLiteral("__"));
    if (at < 0) return;
    const QString field = name.mid(at + 2);
    // The order is ascending on each click; choosing the same entry again does not reverse it.
    if (!field.isEmpty()) q->Sort(field, stAscending);
}

void Tform_setups::SpeedButton_AddClick()
{
    // The flag is false for a new rate and true for editing the current one. Adding needs no
    // current row, so there is no check for an empty list here, unlike in the edit handler.
    Open_Tax_Dialog(ZQuery_SHUI_LV_BIAO, false);
}

void Tform_setups::SpeedButton_EditClick()
{
    TZQuery* q = ZQuery_SHUI_LV_BIAO;
    if (!q->Active() || q->IsEmpty()) return;
    Open_Tax_Dialog(q, true);
}

void Tform_setups::SpeedButton_DeleteClick()
{
    runGuarded([this] { Confirm_Delete(ZQuery_SHUI_LV_BIAO); });
}

void Tform_setups::SpeedButton_FirstClick() { Go_First(ZQuery_SHUI_LV_BIAO); }
void Tform_setups::SpeedButton_UpClick() { Go_Prior(ZQuery_SHUI_LV_BIAO); }
void Tform_setups::SpeedButton_DownClick() { Go_Next(ZQuery_SHUI_LV_BIAO); }
void Tform_setups::SpeedButton_LastClick() { Go_Last(ZQuery_SHUI_LV_BIAO); }

void Tform_setups::SpeedButton_AllClick()
{
    TZQuery* q = ZQuery_SHUI_LV_BIAO;
    runGuarded([this, q] {
        // Holds the current row's ID across the reload, since closing the query loses the
        // position. It stays invalid when the list was closed or empty, and the Locate at the end
        // is then skipped.
        QVariant id;
        if (q->Active() && !q->IsEmpty()) id = q->FieldByName(QStringLiteral("ID"))->Value();
        // Read off the window's thread; given up, the list is closed until
        // it is read again.
        q->Close();
        // Setting the full SELECT replaces whatever narrower statement the query held, so the
        // reload shows the whole table again.
        q->SetSQL(QStringLiteral("Select * from SHUI_LV_BIAO"));
        if (!Open_Waiting(this, *q)) return;
        if (id.isValid()) q->Locate(QStringLiteral("ID"), id);
    });
}

// Goes through the same path as the button, so a reload requested from elsewhere also tries to
// return to the selected row.
void Tform_setups::Reopen_List_Queries() { SpeedButton_AllClick(); }

void Tform_setups::SpeedButton_SearchClick()
{
    runGuarded([this] { Open_Search_Dialog(ZQuery_SHUI_LV_BIAO, QStringLiteral("SHUI_LV_BIAO"), 0); });
}

void Tform_setups::SpeedButton_ImportClick()
{
    const QString file = chooseFile({false, QStringLiteral("导入"), QStringLiteral("ods"),
                                     QStringLiteral("OpenOffice表格文件(*.ods)|*.ods")});
    if (file.isEmpty()) return;
    // The path is captured by reference, so runGuarded has to finish the lambda before this
    // handler returns. The export handler relies on the same thing.
    runGuarded([this, &file] {
        const int rows = Import_Csv(*ZQuery_SHUI_LV_BIAO, file, QStringLiteral("SHUI_LV_BIAO"), true);
        // A file refused has said why.
        if (rows > 0) Show_Message(Import_Csv_Done_Text(rows));
    });
}

void Tform_setups::SpeedButton_ExportClick()
{
    // Tested before the file dialog so that no name is asked for when the list is closed. An open
    // list without rows still goes on to the export.
    if (!ZQuery_SHUI_LV_BIAO->Active()) return;
    const QString file = chooseFile({true, QStringLiteral("导出"), QStringLiteral("xls"),
                                     QStringLiteral("表格文件(*.xls)|*.xls|所有文件(*.*)|*.*")});
    if (file.isEmpty()) return;
    runGuarded([this, &file] { Write_Tab_File(*ZQuery_SHUI_LV_BIAO, file, 1); });
}

void Tform_setups::SpeedButton_PrintClick()
{
    // The template must be loaded before the data source and texts are set, as these address its
    // objects by name. If loading fails, no preview opens.
    if (!frReport1.load(QStringLiteral("taxes.lrf"))) return;
    frReport1.setDataSource(QStringLiteral("frDBDataSet_SHUI_LV_BIAO"), &frDBDataSet_SHUI_LV_BIAO);
    frReport1.setText(QStringLiteral("Memo_MING_CHENG"), QStringLiteral("名称"));
    frReport1.setText(QStringLiteral("Memo_SHUI_LV"), QStringLiteral("税率"));
    frReport1.setText(QStringLiteral("Memo_BEI_ZHU"), QStringLiteral("备注"));
    frReport1.setText(QStringLiteral("MemoTitle"), QStringLiteral("税率表"));
    // The bracketed parts are passed on as they stand, for the report to fill in when it is
    // rendered; the page text below works the same way.
    frReport1.setText(QStringLiteral("MemoDateTime"), QStringLiteral("时间: [Date] [Time]"));
    frReport1.setText(QStringLiteral("MemoPage"), QStringLiteral("第 [Page#] 页"));
    // Uses the same mask as the rate column in the grid, so the printed rates match those on
    // screen.
    frReport1.setNumberFormat(QStringLiteral("Memo_SHUI_LV_VALUE"), moneyMask());
    frReport1.preview(this);
}

// --- the window --------------------------------------------------------------------------------------
