/*
 * Builds the restore window and carries the user's choice of backup through to the database. The
 * choice is either a name in ListBox1, which Default_Backup_File turns into a path, or a path
 * typed or picked for Edit_Special_File. BitBtn_OKClick checks the choice, asks for confirmation
 * and hands one path to restoreFrom, which stops the main window's database upkeep, runs the copy
 * and starts the upkeep again. List_Backups should run before the window is first shown, because
 * only the first showEvent sorts the list and selects its top row.
 */
#include "devices/unit_restore.h"
#include "widgets/widget_factory.h"
#include "devices/db_maintenance.h"

#include "core/connection.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/program_paths.h"
#include "window_base/main_window_link.h"
#include "window_base/module_form.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

Tform_restore* form_restore = nullptr;
CORVANE_DIALOG_WINDOW(Tform_restore, form_restore, Restore_Entries)

void Tform_restore::List_Backups(const QStringList& files)
{
    // Replaces the whole list, so a second call does not add the same names twice. Names given
    // after the first show stay in the order they came in, as FormShow does not run again.
    ListBox1->clear();
    ListBox1->addItems(files);
}

const QString Restore_Other_Tills_Text =
    QStringLiteral("其他收银台正在连接数据库，不能恢复数据。请先退出其他收银台的收银系统，再进行恢复。");

namespace {
const QString Pick_Entry_Text = QStringLiteral("请用上下方向键选择要恢复的文件。");
}

// Deleting and restoring both find their file through this path, so an entry must carry no
// extension: "shop1" gives backups/shop1.bak, while "shop1.bak" would look for shop1.bak.bak.
QString Default_Backup_File(const QString& entry)
{
    return Program_Path(QStringLiteral("backups")) + QLatin1Char('/') + entry + QStringLiteral(".bak");
}

Tform_restore::Tform_restore(QWidget* parent)
    : TMaintenanceDialog(QStringLiteral("form_restore"), QStringLiteral("数据还原"), parent)
{
    form_restore = this;
    auto* grid = new QGridLayout(this);

    RadioButton_Restore_From_Default_Location = Make<QRadioButton>(this, "RadioButton_Restore_From_Default_Location", QStringLiteral("从默认位置恢复(&D)"));
    grid->addWidget(RadioButton_Restore_From_Default_Location, 0, 0, 1, 3);

    ListBox1 = Make<QListWidget>(this, "ListBox1");
    ListBox1->setMinimumSize(360, 180);
    grid->addWidget(ListBox1, 1, 0, 1, 2);
    auto* side = new QVBoxLayout;
    BitBtn_Delete_Item = New_Button(QStringLiteral("BitBtn_Delete_Item"), QStringLiteral("删除(&D)"));
    BitBtn_Delete_All = New_Button(QStringLiteral("BitBtn_Delete_All"), QStringLiteral("全部删除(&A)"));
    side->addWidget(BitBtn_Delete_Item);
    side->addWidget(BitBtn_Delete_All);
    side->addStretch();
    grid->addLayout(side, 1, 2);

    PopupMenu_Delete = Make<QMenu>(this, "PopupMenu_Delete");
    MenuItem_Delete_Select = PopupMenu_Delete->addAction(QStringLiteral("删除选择"));
    MenuItem_Delete_Select->setObjectName(QStringLiteral("MenuItem_Delete_Select"));
    PopupMenu_Delete->addSeparator();
    MenuItem_Delete_All = PopupMenu_Delete->addAction(QStringLiteral("全部删除"));
    MenuItem_Delete_All->setObjectName(QStringLiteral("MenuItem_Delete_All"));
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this point relative to its viewport, so it is mapped from there;
    // mapping from the list itself would be off by the width of its frame.
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu_Delete->popup(ListBox1->viewport()->mapToGlobal(at)); });

    const File_Choice chosen =
        Add_File_Choice(grid, 2, QStringLiteral("RadioButton_Restore_From_Special_Location"),
                        QStringLiteral("从指定位置恢复(&L)"), QStringLiteral("文件名(&F)："));
    RadioButton_Restore_From_Special_Location = chosen.radio;
    Label2 = chosen.label;
    Edit_Special_File = chosen.edit;
    BitBtn_Select_File = chosen.select;
    Add_OK_Cancel(grid, 4, 3);

    connect(RadioButton_Restore_From_Default_Location, &QRadioButton::clicked, this,
            &Tform_restore::RadioButton_Restore_From_Default_LocationClick);
    connect(RadioButton_Restore_From_Special_Location, &QRadioButton::clicked, this,
            &Tform_restore::RadioButton_Restore_From_Special_LocationClick);
    connect(BitBtn_Delete_Item, &QPushButton::clicked, this, &Tform_restore::BitBtn_Delete_ItemClick);
    connect(MenuItem_Delete_Select, &QAction::triggered, this, &Tform_restore::BitBtn_Delete_ItemClick);
    connect(BitBtn_Delete_All, &QPushButton::clicked, this, &Tform_restore::BitBtn_Delete_AllClick);
    connect(MenuItem_Delete_All, &QAction::triggered, this, &Tform_restore::BitBtn_Delete_AllClick);
    connect(BitBtn_Select_File, &QPushButton::clicked, this, &Tform_restore::BitBtn_Select_FileClick);
    Bind_Keep(BitBtn_OK, this, [this] { BitBtn_OKClick(); });
    Watch_Edit(Edit_Special_File);
    Watch_Edit(ListBox1, false);
    ListBox1->installEventFilter(this);

    // FormCreate
    Program_Dir(QStringLiteral("backups"));
    // setChecked emits no clicked signal, so the handlers connected above do not run; the enabled
    // states that depend on this choice are therefore set by hand in the next lines.
    RadioButton_Restore_From_Default_Location->setChecked(true);
    ListBox1->setEnabled(RadioButton_Restore_From_Default_Location->isChecked());
    Enable_File_Choice();
    Fix_Size();
}

Tform_restore::~Tform_restore()
{
    // The global is cleared only while it still points here, so a window created later keeps its
    // own entry.
    if (form_restore == this) form_restore = nullptr;
}

void Tform_restore::showEvent(QShowEvent* event)
{
    TMaintenanceDialog::showEvent(event);
    // Sorting and selecting the first row happen once; a later show keeps the user's selection and
    // only sets the focus again.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    FormActivate();
}

void Tform_restore::FormShow()
{
    Sort_Strings(ListBox1);
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

void Tform_restore::FormActivate()
{
    if (RadioButton_Restore_From_Default_Location->isChecked()) ListBox1->setFocus();
    else if (RadioButton_Restore_From_Special_Location->isChecked()) Edit_Special_File->setFocus();
}

void Tform_restore::RadioButton_Restore_From_Default_LocationClick()
{
    Enable_File_Choice();
    if (RadioButton_Restore_From_Default_Location->isChecked()) BitBtn_OK->setFocus();
}

void Tform_restore::RadioButton_Restore_From_Special_LocationClick()
{
    Enable_File_Choice();
    if (RadioButton_Restore_From_Special_Location->isChecked()) Edit_Special_File->setFocus();
}

bool Tform_restore::eventFilter(QObject* watched, QEvent* event)
{
    // Delete in the list acts like the delete button, question included; returning true keeps the
    // list from handling the key as well.
    if (watched == ListBox1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        BitBtn_Delete_ItemClick();
        return true;
    }
    return TMaintenanceDialog::eventFilter(watched, event);
}

void Tform_restore::BitBtn_Delete_ItemClick()
{
    if (ListBox1->count() == 0) return;
    if (!Ask_Yes_No(QStringLiteral("确认删除 ？"), QStringLiteral("确认"), DialogDefault::No)) return;
    QListWidgetItem* item = ListBox1->currentItem();
    // A list can have a current row that is not selected, so both are tested before a file is
    // removed.
    if (!item || !item->isSelected()) return;
    const QString file = Default_Backup_File(item->text());
    if (QFileInfo(file).isFile()) QFile::remove(file);
    // takeItem hands the item over to the caller, so it must be deleted here. The row also goes
    // when its file was no longer on the disk.
    delete ListBox1->takeItem(ListBox1->row(item));
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

void Tform_restore::BitBtn_Delete_AllClick()
{
    if (ListBox1->count() == 0) return;
    if (!Ask_Yes_No(QStringLiteral("确认全部删除 ？"), QStringLiteral("确认"), DialogDefault::No)) return;
    const int count = ListBox1->count();
    // The count is taken before the loop because every pass shortens the list. Row 0 is removed
    // each time: with 3 entries, three passes empty it, whereas removing row i would miss the
    // entry that moved up.
    for (int i = 0; i < count; ++i) {
        const QString file = Default_Backup_File(ListBox1->item(0)->text());
        if (QFileInfo(file).isFile()) QFile::remove(file);
        delete ListBox1->takeItem(0);
    }
}

void Tform_restore::BitBtn_Select_FileClick()
{
    FileRequest request;   // OpenDialog1
    request.filter = QStringLiteral("备份文件(*.bak);;所有文件(*.*)");
    const QString file = Choose_File(request);
    if (file.isEmpty()) return;
    Edit_Special_File->setText(file);
}

void Tform_restore::BitBtn_OKClick()
{
    if (RadioButton_Restore_From_Default_Location->isChecked()) {
        if (ListBox1->count() == 0) {
            Show_Message(QStringLiteral("默认位置没有可供恢复的文件。"));
            return;
        }
        QListWidgetItem* item = ListBox1->currentItem();
        if (!item || !item->isSelected()) {
            Show_Message(Pick_Entry_Text);
            ListBox1->setFocus();
            return;
        }
        const QString file = Default_Backup_File(item->text());
        // The file may have vanished since the list was filled; the user is then asked to pick
        // again, before any confirmation.
        if (!QFileInfo(file).isFile()) {
            Show_Message(Pick_Entry_Text);
            ListBox1->setFocus();
            return;
        }
        if (!Confirm_Three_Times(QStringLiteral("确认要恢复数据(原有数据将被删除，必须连续3次确认才能执行) ？"), true)) return;
        restoreFrom(file);
        return;
    }
    if (!RadioButton_Restore_From_Special_Location->isChecked()) return;
    const QString chosen = Edit_Special_File->text();
    // Trimming serves only this test for a blank box; the path is used below exactly as typed.
    if (chosen.trimmed().isEmpty()) {
        Show_Message(QStringLiteral("请输入要恢复的文件名。"));
        Edit_Special_File->setFocus();
        return;
    }
    if (!QFileInfo(chosen).isFile()) {
        Show_Message(QStringLiteral("文件不存在。"));
        Edit_Special_File->clear();
        return;
    }
    if (!Confirm_Three_Times(QStringLiteral("确认要恢复数据库(当前数据将全部被清空,必须确认3次才能执行恢复) ？"), false))
        return;
    restoreFrom(chosen);
}

void Tform_restore::restoreFrom(const QString& file)
{
    QString error;
    // Starting from Failed means that a copy which ends without setting a result is reported as a
    // failure.
    Restore_Result result = Restore_Result::Failed;
    // The upkeep behind the till ends before its database is replaced (its
    // connection would pass for another till's) and starts again on the one
    // restored.
    if (Main_Window()) Main_Window()->End_Database_Upkeep();
    Run_Copy([&](Connection& shared, const std::function<void(int)>& progress) {
        result = Restore_Database(shared, file, progress, &error);
    });
    // Runs after a refused or failed restore too, so the upkeep does not stay stopped.
    if (Main_Window()) Main_Window()->Start_Database_Upkeep();
    if (result == Restore_Result::Other_Tills) {
        Show_Message(Restore_Other_Tills_Text);
        // Leaves the window open, so the user can close the other tills and press OK again.
        return;
    }
    if (result != Restore_Result::Restored) qWarning("restore failed: %s", qPrintable(error));
    Show_Message(result == Restore_Result::Restored ? QStringLiteral("数据恢复成功。") : QStringLiteral("数据恢复失败。"));
    // Reached after success and failure alike; only the refusal above returns before the refresh
    // and the closing.
    Refresh_Module_Forms();
    accept();
}

