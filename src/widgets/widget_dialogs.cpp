#include "widgets/widget_dialogs.h"

#include "core/dialogs.h"
#include "platform/beep.h"
#include "widgets/file_chooser.h"
#include "widgets/key_burst_guard.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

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

    DialogAnswer question(const QString& text, const QString& caption, DialogButtons buttons,
                          DialogIcon icon) override
    {
        QMessageBox::StandardButtons b;
        switch (buttons) {
        case DialogButtons::Ok: b = QMessageBox::Ok; break;
        case DialogButtons::OkCancel: b = QMessageBox::Ok | QMessageBox::Cancel; break;
        case DialogButtons::YesNo: b = QMessageBox::Yes | QMessageBox::No; break;
        case DialogButtons::YesNoCancel: b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        }
        QMessageBox box(toIcon(icon), caption, text, b, dialogParent());
        Key_Burst_Guard guard(&box, Key_Burst_Guard::Box::Question);
        switch (box.exec()) {
        case QMessageBox::Ok: return DialogAnswer::Ok;
        case QMessageBox::Yes: return DialogAnswer::Yes;
        case QMessageBox::No: return DialogAnswer::No;
        default: return DialogAnswer::Cancel;
        }
    }

    bool input(const QString& caption, const QString& prompt, QString& value, bool password) override
    {
        QInputDialog box(dialogParent());
        box.setWindowTitle(caption);
        box.setLabelText(prompt);
        box.setInputMode(QInputDialog::TextInput);
        box.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
        box.setTextValue(value);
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
