#include "widgets/widget_dialogs.h"

#include "core/dialogs.h"
#include "platform/beep.h"
#include "widgets/box_kinds.h"
#include "widgets/key_burst_guard.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include "core/os_helpers.h"
#include "widgets/window_room.h"
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <algorithm>

// The program's file chooser (Choose_File): Qt's own chooser, never the
// desktop's, with its lists in Chinese whatever the machine's locale (column
// titles, a folder's type "文件夹", a file's type from its extension, dates
// in the program's format) and sized for the screen, each column wide enough
// for its values.

// The type the chooser's list shows for a file or folder: "文件夹", "PDF 文件",
// "文件" (no extension).
static QString File_Type_Text(bool folder, const QString& fileName);

namespace {

enum File_Column { Name_Column = 0, Size_Column = 1, Type_Column = 2, Date_Column = 3 };

QString Date_Text(const QDateTime& when)
{
    return when.isValid() ? when.toString(Program_Date_Formats().shortDate + QStringLiteral(" HH:mm")) : QString();
}

QString Column_Title(int column)
{
    switch (column) {
    case Name_Column: return QStringLiteral("名称");
    case Size_Column: return QStringLiteral("大小");
    case Type_Column: return QStringLiteral("类型");
    case Date_Column: return QStringLiteral("修改日期");
    default: return QString();
    }
}

QString Size_Text(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// The file system's list as the chooser shows it: the model's own values but
// the titles, types, sizes and dates, which Qt writes in the machine's locale
// (often English) and in a format cut at a narrow screen.
class Chooser_List_Texts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid()) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                switch (index.column()) {
                case Size_Column:
                    return files->isDir(source) ? QString() : Size_Text(files->size(source));
                case Type_Column:
                    return File_Type_Text(files->isDir(source), files->fileName(source.siblingAtColumn(Name_Column)));
                case Date_Column:
                    return Date_Text(files->lastModified(source));
                default:
                    break;
                }
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && !Column_Title(section).isEmpty())
            return Column_Title(section);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

} // namespace

static QString File_Type_Text(bool folder, const QString& fileName)
{
    if (folder) return QStringLiteral("文件夹");
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
}

static void Set_Up_File_Chooser(QFileDialog& dialog)
{
    // The desktop's chooser would speak the desktop's language and take none
    // of the lists below.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setProxyModel(new Chooser_List_Texts(&dialog));

    // As large as a 1024 x 768 screen allows, no larger than a list needs.
    const QRect area = Program_Window_Room();
    dialog.resize(std::min(area.width() - 40, 900), std::min(area.height() - 80, 560));

    // Each column as wide as its widest value; the names take the rest.
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return;
    QHeaderView* header = list->header();
    const QFontMetrics fm = list->fontMetrics();
    const int pad = 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 16;
    auto widest = [&](int column, const QStringList& values) {
        int w = fm.horizontalAdvance(Column_Title(column)) + 24;   // the title and its sort mark
        for (const QString& v : values) w = std::max(w, fm.horizontalAdvance(v) + pad);
        return w;
    };
    header->setStretchLastSection(false);
    header->setSectionResizeMode(Name_Column, QHeaderView::Stretch);
    header->setMinimumSectionSize(40);
    header->resizeSection(Size_Column, widest(Size_Column, {Size_Text(999'900'000'000LL), Size_Text(999'900)}));
    header->resizeSection(Type_Column, widest(Type_Column, {File_Type_Text(true, {}), File_Type_Text(false, QStringLiteral("x.JPEG"))}));
    header->resizeSection(Date_Column, widest(Date_Column, {Date_Text(QDateTime(QDate(2088, 12, 28), QTime(23, 58)))}));
}


namespace {

// The window a box belongs to: the modal window in front (a lock screen
// gets no activation without a frame), else the active window, else the
// program's main window; the box opens centred over it.
QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    QWidget* fallback = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
        if (w->inherits("QMainWindow")) return w;
        if (!fallback) fallback = w;
    }
    return fallback;
}

class WidgetDialogs : public DialogService {
public:
    void message(const QString& text, const QString& caption, DialogIcon icon) override
    {
        QMessageBox box(toIcon(icon), caption, text, QMessageBox::Ok, dialogParent());
        Key_Burst_Guard guard(&box, Key_Burst_Guard::Box::Message);
        box.exec();
    }

    DialogAnswer question(const QString& text, const QString& caption, DialogButtons buttons, DialogIcon icon,
                          DialogDefault enter) override
    {
        QMessageBox::StandardButtons b;
        QMessageBox::StandardButton go = QMessageBox::Ok, keep = QMessageBox::Ok;
        switch (buttons) {
        case DialogButtons::Ok: b = QMessageBox::Ok; break;
        case DialogButtons::OkCancel:
            b = QMessageBox::Ok | QMessageBox::Cancel;
            keep = QMessageBox::Cancel;
            break;
        case DialogButtons::YesNo:
            b = QMessageBox::Yes | QMessageBox::No;
            go = QMessageBox::Yes;
            keep = QMessageBox::No;
            break;
        case DialogButtons::YesNoCancel:
            b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            go = QMessageBox::Yes;
            keep = QMessageBox::No;
            break;
        }
        QMessageBox box(toIcon(icon), caption, text, b, dialogParent());
        box.setDefaultButton(enter == DialogDefault::Yes ? go : keep);
        Key_Burst_Guard guard(&box, Key_Burst_Guard::Box::Question);
        switch (box.exec()) {
        case QMessageBox::Ok: return DialogAnswer::Ok;
        case QMessageBox::Yes: return DialogAnswer::Yes;
        case QMessageBox::No: return DialogAnswer::No;
        default: return DialogAnswer::Cancel;
        }
    }

    bool input(const QString& caption, const QString& prompt, QString& value, InputKind kind) override
    {
        QInputDialog box(dialogParent());
        box.setWindowTitle(caption);
        box.setLabelText(prompt);
        box.setInputMode(QInputDialog::TextInput);
        box.setTextEchoMode(kind == InputKind::Password ? QLineEdit::Password : QLineEdit::Normal);
        box.setTextValue(value);
        // What a scanner's burst into its line meets.
        if (auto* line = box.findChild<QLineEdit*>()) Set_Box_Kind(line, kind);
        Key_Burst_Guard guard(&box, Key_Burst_Guard::Box::Input);
        if (box.exec() != QDialog::Accepted) return false;
        value = box.textValue();
        return true;
    }

    void beep(int frequency, int milliseconds) override { Platform_Beep(frequency, milliseconds); }

    QString choose_file(const FileRequest& r, QString* selectedFilter) override
    {
        QFileDialog dialog(dialogParent(), r.caption, r.start, r.filter);
        switch (r.kind) {
        case FileChoice::Open:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        case FileChoice::Save:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
            break;
        case FileChoice::Folder:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly, true);
            break;
        }
        if (!r.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(r.defaultSuffix);
        Set_Up_File_Chooser(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        if (selectedFilter) *selectedFilter = dialog.selectedNameFilter();
        return dialog.selectedFiles().constFirst();
    }

    bool choose_color(QColor& color) override
    {
        const QColor c = QColorDialog::getColor(color, dialogParent());
        if (!c.isValid()) return false;
        color = c;
        return true;
    }

    bool choose_font(QFont& font) override
    {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, font, dialogParent());
        if (ok) font = f;
        return ok;
    }

private:
    static QMessageBox::Icon toIcon(DialogIcon icon)
    {
        switch (icon) {
        case DialogIcon::Information: return QMessageBox::Information;
        case DialogIcon::Warning: return QMessageBox::Warning;
        case DialogIcon::Error: return QMessageBox::Critical;
        case DialogIcon::Question: return QMessageBox::Question;
        default: return QMessageBox::NoIcon;
        }
    }
};


// Installed as soon as the window layer is loaded.
const bool installed = (Install_Widget_Services(), true);

} // namespace

void Install_Widget_Services()
{
    static WidgetDialogs dialogs;
    Set_Default_Dialog_Service(&dialogs);
}
