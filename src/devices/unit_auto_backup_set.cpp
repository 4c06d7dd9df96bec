/*
 * Edits the automatic backup plan: whether it runs, the folder, the ticked times and how many
 * backups to keep. The constructor fills the controls with defaults and then lets loadPlan put the
 * stored plan over them. Shown_Plan reads the controls back into an Auto_Backup_Plan, and
 * Save_Plan writes that. Saving hangs on done(), not on the OK button, so closing the window
 * stores the plan whichever result it closes with.
 */
#include "devices/unit_auto_backup_set.h"
#include "widgets/widget_factory.h"

#include "core/ini_file.h"
#include "core/dialogs.h"
#include "core/program_paths.h"
#include "platform/shell.h"
#include "window_base/module_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

Tform_auto_backup_set* form_auto_backup_set = nullptr;
CORVANE_DIALOG_WINDOW(Tform_auto_backup_set, form_auto_backup_set, Auto_Backup_Set_Entries)

namespace {
QString defaultFolder() { return Program_Path(QStringLiteral("backups")); }
}

Tform_auto_backup_set::Tform_auto_backup_set(QWidget* parent)
    : TMaintenanceDialog(QStringLiteral("form_auto_backup_set"), QStringLiteral("自动备份设置"), parent)
{
    form_auto_backup_set = this;
    auto* grid = new QGridLayout(this);

    CheckBox_Enable_Auto_Backup = Make<QCheckBox>(this, "CheckBox_Enable_Auto_Backup", QStringLiteral("启动自动备份(&E)"));
    CheckBox_Enable_Auto_Backup->setChecked(true);
    grid->addWidget(CheckBox_Enable_Auto_Backup, 0, 0, 1, 4);

    Label1 = New_Label(QStringLiteral("Label1"), QStringLiteral("备份路径(&P)："));
    Edit_Auto_Backup_Path = Make<QLineEdit>(this, "Edit_Auto_Backup_Path");
    Edit_Auto_Backup_Path->setMinimumWidth(320);
    Label1->setBuddy(Edit_Auto_Backup_Path);
    BitBtn_Select_Path = New_Button(QStringLiteral("BitBtn_Select_Path"), QStringLiteral("选择..."));
    BitBtn_Open_Folder = New_Button(QStringLiteral("BitBtn_Open_Folder"), QStringLiteral("打开"));
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit_Auto_Backup_Path, 1, 1);
    grid->addWidget(BitBtn_Select_Path, 1, 2);
    grid->addWidget(BitBtn_Open_Folder, 1, 3);

    Label2 = New_Label(QStringLiteral("Label2"), QStringLiteral("备份时间："));
    ComboBox_Backup_Time = Make<QComboBox>(this, "ComboBox_Backup_Time");
    // The label and combo box are created and filled but stay hidden; the times are chosen in
    // CheckListBox1.
    Label2->setVisible(false);
    ComboBox_Backup_Time->setVisible(false);

    Label3 = New_Label(QStringLiteral("Label3"), QStringLiteral("备份时间(&T)："));
    CheckListBox1 = Make<QListWidget>(this, "CheckListBox1");
    Label3->setBuddy(CheckListBox1);
    grid->addWidget(Label3, 2, 0, Qt::AlignTop);
    grid->addWidget(CheckListBox1, 2, 1, 1, 3);

    CheckBox_Backups = Make<QCheckBox>(this, "CheckBox_Backups", QStringLiteral("只保留最近"));
    CheckBox_Backups->setChecked(true);
    Edit_Backups = Make<QLineEdit>(this, "Edit_Backups", QStringLiteral("10"));
    Edit_Backups->setAlignment(Qt::AlignCenter);
    Edit_Backups->setMaximumWidth(60);
    Label4 = New_Label(QStringLiteral("Label4"), QStringLiteral("次备份"));
    auto* keep = new QHBoxLayout;
    keep->addWidget(CheckBox_Backups);
    keep->addWidget(Edit_Backups);
    keep->addWidget(Label4);
    keep->addStretch();
    grid->addLayout(keep, 3, 1, 1, 3);

    Add_OK_Cancel(grid, 4, 4);

    connect(CheckBox_Enable_Auto_Backup, &QCheckBox::toggled, this,
            &Tform_auto_backup_set::CheckBox_Enable_Auto_BackupClick);
    connect(BitBtn_Select_Path, &QPushButton::clicked, this, &Tform_auto_backup_set::BitBtn_Select_PathClick);
    connect(BitBtn_Open_Folder, &QPushButton::clicked, this, &Tform_auto_backup_set::BitBtn_Open_FolderClick);
    Bind_Keep(BitBtn_OK, this, [this] { BitBtn_OKClick(); });
    Watch_Edit(Edit_Auto_Backup_Path);
    Watch_Edit(CheckListBox1);
    Watch_Edit(ComboBox_Backup_Time);
    Watch_Edit(Edit_Backups, false);
    // The double click on the path and the key and focus rules of the count are handled in
    // eventFilter, which sees these events before the edits do.
    Edit_Auto_Backup_Path->installEventFilter(this);
    Edit_Backups->installEventFilter(this);

    // FormCreate
    ComboBox_Backup_Time->addItems(Backup_Day_Captions());
    ComboBox_Backup_Time->setCurrentIndex(8);
    // One row is added for each caption. loadPlan and Shown_Plan pair row i with plan.days[i], so
    // the captions must keep the order of the day flags and there must be at least
    // Backup_Day_Flag_Count of them.
    for (const QString& line : Backup_Day_Captions()) {
        auto* item = new QListWidgetItem(line, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Makes room for the rows without scrolling: the height of row 0 times the number of flags,
    // plus the frame at top and bottom. It must follow the loop above, because an empty list has
    // no row to measure.
    CheckListBox1->setMinimumHeight(CheckListBox1->sizeHintForRow(0) * Backup_Day_Flag_Count
                                    + 2 * CheckListBox1->frameWidth() + 2);
    CheckListBox1->setCurrentRow(0);
    CheckListBox1->item(0)->setCheckState(Qt::Checked);
    Program_Dir(QStringLiteral("backups"));
    Edit_Auto_Backup_Path->setText(defaultFolder());
    // Comes after the defaults so that the stored plan replaces them.
    loadPlan();
    // toggled is emitted only when the state changes. A stored plan that is enabled leaves the box
    // ticked as it was and sends no signal, so the controls are brought in line by hand here.
    CheckBox_Enable_Auto_BackupClick();
    Fix_Size();
}

Tform_auto_backup_set::~Tform_auto_backup_set()
{
    // The global is cleared only while it still names this window; a window created later may have
    // taken it over.
    if (form_auto_backup_set == this) form_auto_backup_set = nullptr;
}

// Copies the plan into the controls, the reverse of Shown_Plan. The count is shown as its stored
// text, so it appears as it was written and not as a converted number.
void Tform_auto_backup_set::loadPlan()
{
    // A missing key leaves what the window shows now; the window's defaults
    // are the ones Read_Auto_Backup_Plan gives for it.
    const Auto_Backup_Plan plan = Read_Auto_Backup_Plan(true);
    CheckBox_Enable_Auto_Backup->setChecked(plan.enable);
    Edit_Auto_Backup_Path->setText(plan.path);
    for (int i = 0; i < Backup_Day_Flag_Count; ++i)
        CheckListBox1->item(i)->setCheckState(plan.days[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    CheckBox_Backups->setChecked(plan.clear);
    Edit_Backups->setText(plan.backupsText);
}

Auto_Backup_Plan Tform_auto_backup_set::Shown_Plan() const
{
    Auto_Backup_Plan plan;
    plan.enable = CheckBox_Enable_Auto_Backup->isChecked();
    plan.path = Edit_Auto_Backup_Path->text();
    // Row i of the list stands for flag i, the same pairing as in loadPlan.
    for (int i = 0; i < Backup_Day_Flag_Count; ++i)
        plan.days[size_t(i)] = CheckListBox1->item(i)->checkState() == Qt::Checked;
    plan.clear = CheckBox_Backups->isChecked();
    bool ok = false;
    const int count = Edit_Backups->text().trimmed().toInt(&ok);
    // Text that is not a whole number counts as 10, while backupsText keeps what was typed. " 7 "
    // gives 7, and an empty box gives 10 with an empty text.
    plan.backups = ok ? count : 10;
    plan.backupsText = Edit_Backups->text();
    return plan;
}

void Tform_auto_backup_set::CheckBox_Enable_Auto_BackupClick()
{
    const bool on = CheckBox_Enable_Auto_Backup->isChecked();
    // The button that opens the folder is not in this list, so the folder can still be looked at
    // while the automatic backup is switched off.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_Auto_Backup_Path, CheckListBox1, ComboBox_Backup_Time,
                                                      BitBtn_Select_Path, Label1, Label2, Label3, CheckBox_Backups,
                                                      Edit_Backups})
        w->setEnabled(on);
}

void Tform_auto_backup_set::Edit_Auto_Backup_PathDblClick() { Edit_Auto_Backup_Path->setText(defaultFolder()); }

void Tform_auto_backup_set::BitBtn_Select_PathClick()
{
    FileRequest request;
    request.kind = FileChoice::Folder;
    request.caption = QStringLiteral("选择目录：");
    request.start = Edit_Auto_Backup_Path->text();
    const QString folder = Choose_File(request);
    // An empty answer means no folder was chosen, and the path stays as it is.
    if (!folder.isEmpty()) Edit_Auto_Backup_Path->setText(folder);
}

void Tform_auto_backup_set::BitBtn_Open_FolderClick()
{
    const QString folder = Edit_Auto_Backup_Path->text().trimmed();
    // A path that is not an existing folder is passed over without a message.
    if (QFileInfo(folder).isDir()) Open_Document(folder);
}

void Tform_auto_backup_set::Save_Plan()
{
    // The message does not stop the saving: the path is emptied first, so Shown_Plan below puts an
    // empty path into the plan.
    if (!QFileInfo(Edit_Auto_Backup_Path->text()).isDir()) {
        Show_Message(QStringLiteral("备份目录不存在。"));
        Edit_Auto_Backup_Path->clear();
    }
    // The window closes all the same; a plan that cannot be stored is reported.
    try {
        Write_Auto_Backup_Plan(Shown_Plan());
    } catch (const File_Write_Error& e) {
        Show_Message(e.message(), QStringLiteral("错误"), DialogIcon::Error);
    }
}

// accept() ends in done(), which does the saving; a call to Save_Plan here would write the plan
// twice.
void Tform_auto_backup_set::BitBtn_OKClick() { accept(); }

void Tform_auto_backup_set::done(int result)
{
    // Every way of closing saves the plan as the window shows it.
    Save_Plan();
    TMaintenanceDialog::done(result);
}

bool Tform_auto_backup_set::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_Auto_Backup_Path && event->type() == QEvent::MouseButtonDblClick) {
        Edit_Auto_Backup_PathDblClick();
        // The event ends here, so the edit does not also select a word in the path just put in.
        return true;
    }
    if (watched == Edit_Backups) {
        if (event->type() == QEvent::KeyPress) {
            // Keys without text, such as the arrows, and control characters such as Backspace pass
            // through; "5" passes and "a" is dropped. Pasted text does not arrive as typed
            // characters, so Shown_Plan still has to cope with text that is no number.
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Only digits and Backspace are typed into the count.
            if (!text.isEmpty() && text.at(0).isPrint() && !(text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')))
                return true;
        } else if (event->type() == QEvent::FocusOut && Edit_Backups->text().trimmed().isEmpty()) {
            // An emptied count turns back into 10 when the focus leaves. The event still goes on
            // to the base class and the edit.
            Edit_Backups->setText(QStringLiteral("10"));
        }
    }
    return TMaintenanceDialog::eventFilter(watched, event);
}
