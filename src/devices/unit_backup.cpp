/*
 * Backs up the shop database to a default file or to one the user names. The radio buttons decide
 * which way BitBtn_OKClick goes: the default name is used as it stands, while a typed path must
 * first pass Check_Backup_File_Name. Both ways meet in backUpTo, which runs the copy through
 * Run_Copy, reports the result and closes the window. Chosen_Backup_Name completes the name that
 * comes from the file dialog.
 */
#include "devices/unit_backup.h"
#include "widgets/widget_factory.h"
#include "devices/db_maintenance.h"

#include "core/connection.h"
#include "core/dialogs.h"
#include "core/program_paths.h"
#include "window_base/module_form.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

Tform_backup* form_backup = nullptr;
CORVANE_DIALOG_WINDOW(Tform_backup, form_backup, Backup_Entries)

bool Check_Backup_File_Name(const QString& path)
{
    if (path.isEmpty()) return false;
    // Splits off the part after the last slash: "/data/shop.bak" gives the name "shop.bak" and the
    // extension ".bak". Without a slash lastIndexOf gives -1, so the name is the whole path, which
    // the first test below refuses.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    if (name == path) return false;                     // no folder part
    if (name.isEmpty()) return false;                   // no file name
    if (ext.isEmpty()) return false;                    // no extension
    if (ext == name) return false;                      // an extension alone
    // Lengths are counted in UTF-8 bytes, not characters, and the dot counts too: ".bak" has 4 and
    // passes, ".backup" has 7 and is refused. A Chinese character usually takes three bytes, so
    // 225 bytes hold about 75 of them.
    if (ext.toUtf8().size() > 5) return false;
    if (name.toUtf8().size() > 225) return false;
    if (!path.startsWith(QLatin1Char('/'))) return false;   // not an absolute path
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : name)
        if (forbidden.contains(c)) return false;
    static const QString noDoubles = QStringLiteral("/\\:.");
    // Compares each character with the one before it: "/data//shop.bak" fails at index 6. Doubled
    // letters pass, since only the four characters of noDoubles count.
    for (int i = 1; i < path.size(); ++i)
        if (path[i] == path[i - 1] && noDoubles.contains(path[i])) return false;
    return true;
}

QString Chosen_Backup_Name(const QString& chosenPath, bool backupFilterSelected)
{
    // The comparison ignores case: "/data/shop" becomes "/data/shop.bak", while "/data/SHOP.BAK"
    // stays as it is. With the other filter the name is left as chosen.
    if (backupFilterSelected && !chosenPath.endsWith(QStringLiteral(".bak"), Qt::CaseInsensitive))
        return chosenPath + QStringLiteral(".bak");
    return chosenPath;
}

Tform_backup::Tform_backup(QWidget* parent) : TMaintenanceDialog(QStringLiteral("form_backup"), QStringLiteral("数据备份"), parent)
{
    form_backup = this;
    auto* grid = new QGridLayout(this);

    RadioButton_Backup_To_Default_Location = Make<QRadioButton>(this, "RadioButton_Backup_To_Default_Location", QStringLiteral("备份到默认位置(&D)"));
    grid->addWidget(RadioButton_Backup_To_Default_Location, 0, 0, 1, 3);
    Label1 = New_Label(QStringLiteral("Label1"), QStringLiteral("文件名(&F)："));
    Edit_Default_File = Make<QLineEdit>(this, "Edit_Default_File");
    Label1->setBuddy(Edit_Default_File);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit_Default_File, 1, 1, 1, 2);

    const File_Choice chosen = Add_File_Choice(
        grid, 2, QStringLiteral("RadioButton_Backup_To_Special_Location"),
        QStringLiteral("备份到指定位置(&L)---选择位置后请输入文件名，然后点打开。"), QStringLiteral("文件名(&H)："));
    RadioButton_Backup_To_Special_Location = chosen.radio;
    Label2 = chosen.label;
    Edit_Special_File = chosen.edit;
    Edit_Special_File->setMinimumWidth(360);
    BitBtn_Select_File = chosen.select;
    Add_OK_Cancel(grid, 4, 3);

    // clicked is sent for the user's clicks and not for setChecked, so the constructor calls
    // Enable_File_Choice itself after choosing the default button.
    connect(RadioButton_Backup_To_Default_Location, &QRadioButton::clicked, this,
            &Tform_backup::RadioButton_Backup_To_Default_LocationClick);
    connect(RadioButton_Backup_To_Special_Location, &QRadioButton::clicked, this,
            &Tform_backup::RadioButton_Backup_To_Special_LocationClick);
    connect(BitBtn_Select_File, &QPushButton::clicked, this, &Tform_backup::BitBtn_Select_FileClick);
    Bind_Keep(BitBtn_OK, this, [this] { BitBtn_OKClick(); });
    Watch_Edit(Edit_Default_File);
    Watch_Edit(Edit_Special_File);

    // FormCreate
    Program_Dir(QStringLiteral("backups"));
    RadioButton_Backup_To_Default_Location->setChecked(true);
    // The stem is taken from the clock when the window is created, not when OK is pressed. The box
    // is disabled, so the user sees the name but cannot change it.
    Edit_Default_File->setText(Backup_Stem(QDateTime::currentDateTime()));
    Edit_Default_File->setEnabled(false);
    Enable_File_Choice();
    Fix_Size();
}

Tform_backup::~Tform_backup()
{
    // Leaves the global alone when it already names another window.
    if (form_backup == this) form_backup = nullptr;
}

void Tform_backup::showEvent(QShowEvent* event)
{
    TMaintenanceDialog::showEvent(event);
    FormActivate();
}

// Puts the focus where the next step is: on OK when the default name will do, otherwise in the box
// that needs a path.
void Tform_backup::FormActivate()
{
    if (RadioButton_Backup_To_Default_Location->isChecked()) BitBtn_OK->setFocus();
    else if (RadioButton_Backup_To_Special_Location->isChecked()) Edit_Special_File->setFocus();
}

void Tform_backup::RadioButton_Backup_To_Default_LocationClick()
{
    Enable_File_Choice();
    if (RadioButton_Backup_To_Default_Location->isChecked()) BitBtn_OK->setFocus();
}

void Tform_backup::RadioButton_Backup_To_Special_LocationClick()
{
    Enable_File_Choice();
    if (RadioButton_Backup_To_Special_Location->isChecked()) Edit_Special_File->setFocus();
}

void Tform_backup::BitBtn_Select_FileClick()
{
    // The same string goes into the filter list and into the comparison at the end, so the two
    // must stay identical for the extension to be added.
    const QString backupFilter = QStringLiteral("备份文件(*.bak)");
    FileRequest request;
    request.kind = FileChoice::Save;   // OpenDialog1; an existing file is replaced without a question
    request.caption = QStringLiteral("另存为");
    request.filter = backupFilter + QStringLiteral(";;所有文件(*.*)");
    QString selectedFilter;
    const QString file = Choose_File(request, &selectedFilter);
    // No file chosen: the text already in the box stays.
    if (file.isEmpty()) return;
    Edit_Special_File->setText(Chosen_Backup_Name(file, selectedFilter == backupFilter));
}

void Tform_backup::BitBtn_OKClick()
{
    // The default file name is built from the program's own folder and time stamp and does not go
    // through Check_Backup_File_Name.
    if (RadioButton_Backup_To_Default_Location->isChecked()) {
        backUpTo(Program_Dir(QStringLiteral("backups")) + QLatin1Char('/') + Edit_Default_File->text()
                 + QStringLiteral(".bak"));
        return;
    }
    if (!RadioButton_Backup_To_Special_Location->isChecked()) return;
    const QString chosen = Edit_Special_File->text().trimmed();
    // An empty or refused path returns before backUpTo, so the window stays open for another try.
    if (chosen.isEmpty()) {
        Show_Message(QStringLiteral("请输入备份文件名。"));
        Edit_Special_File->setFocus();
        return;
    }
    if (!Check_Backup_File_Name(chosen)) {
        Show_Message(QStringLiteral("错误的文件名！"));
        Edit_Special_File->clear();
        return;
    }
    // Blanks around the typed path are no part of the file name.
    backUpTo(chosen);
}

void Tform_backup::backUpTo(const QString& target)
{
    // The callback writes into these locals by reference and they are read right after Run_Copy,
    // so Run_Copy must not return while the callback is still running.
    QString error;
    bool ok = false;
    bool givenUp = false;
    // Off the window's thread; the bar moves here.
    Run_Copy([&](Connection& shared, const std::function<void(int)>& progress) {
        ok = Backup_Database_Waiting(shared.params(), target, this, progress, &error, &givenUp);
    });
    // Given up: the wait's own text said it, and the backup ends by itself.
    if (givenUp) return;
    // The detailed error goes to the log; the user sees only a general message.
    if (!ok) qWarning("backup failed: %s", qPrintable(error));
    Show_Message(ok ? QStringLiteral("数据备份成功！") : QStringLiteral("数据备份失败！"));
    // Success and failure both refresh the other windows and close this one. Only a wait that was
    // given up leaves it open, by the return above.
    Refresh_Module_Forms();
    accept();
}
