#include "widgets/file_chooser.h"

#include "core/os_helpers.h"
#include "widgets/window_room.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <algorithm>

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

QString File_Type_Text(bool folder, const QString& fileName)
{
    if (folder) return QStringLiteral("文件夹");
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
}

void Set_Up_File_Chooser(QFileDialog& dialog)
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
