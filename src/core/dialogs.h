#pragma once
// The one road for talking to the user: messages, questions, input boxes,
// file choosers and the beep. Windows call the free functions below; tests install a scripted
// service that answers in order and records every text.
#include "core/value_kinds.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

enum class DialogIcon { None, Information, Warning, Error, Question };
enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class DialogAnswer { Ok, Cancel, Yes, No };
// The button Enter presses in a question (and a question's box opens on):
// Yes is Yes or OK, No is No or Cancel. Every question states it. A question
// whose yes discards a sale, a document or typed work (closing over lines
// not yet settled or saved, deleting, clearing, replacing, restoring
// defaults, zeroing) is DialogDefault::No: an Enter meant for the window
// behind, or a scanner's Enter, keeps the work.
enum class DialogDefault { Yes, No };
// What an input box takes: the kind of the value asked (core/value_kinds.h).
// A scanner's burst typed into it is refused with its kind's message and
// changes nothing, but in a box that asks for a code; Password shows the
// text masked.
using InputKind = Value_Kind;

// A file chooser: a file to open (it must exist), a file to save to, or a folder.
enum class FileChoice { Open, Save, Folder };
struct FileRequest {
    FileChoice kind = FileChoice::Open;
    QString caption;
    QString start;           // folder or file the chooser starts at
    QString filter;          // Qt filter text: "CSV文件(*.csv);;所有文件(*.*)"
    QString defaultSuffix;   // without the dot, added to a name typed without one
    bool confirmOverwrite = false;   // Save: ask before replacing a file
};

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual void message(const QString& text, const QString& caption, DialogIcon icon) = 0;
    virtual DialogAnswer question(const QString& text, const QString& caption, DialogButtons buttons,
                                  DialogIcon icon, DialogDefault enter) = 0;
    // Returns false when the user cancels; value holds the default on entry.
    virtual bool input(const QString& caption, const QString& prompt, QString& value, InputKind kind) = 0;
    virtual void beep(int frequency, int milliseconds) = 0;
    // The chosen path; empty when the user cancels. selectedFilter (when
    // given) receives the filter the user left selected.
    virtual QString choose_file(const FileRequest& request, QString* selectedFilter) = 0;
    // Colour and font choosers; the value holds the starting choice on entry
    // and the chosen one after a confirmed choice. False when cancelled (a
    // service without them cancels).
    virtual bool choose_color(QColor& color) { (void)color; return false; }
    virtual bool choose_font(QFont& font) { (void)font; return false; }
};

// The service in use (the real one until a test installs another).
DialogService& Dialogs();
// Installs a service (not owned); nullptr returns to the real one.
void Set_Dialog_Service(DialogService* service);
// The real one: the message boxes of the window layer, which installs them
// (widgets/widget_dialogs.h); until then messages only go to the log.
void Set_Default_Dialog_Service(DialogService* service);

// Plain message box ("提示" unless a caption is given).
void Show_Message(const QString& text, const QString& caption = QString(),
                  DialogIcon icon = DialogIcon::Information);
// Yes/No question ("确认" unless a caption is given); true for Yes. Enter
// answers as `enter` says (see DialogDefault).
bool Ask_Yes_No(const QString& text, const QString& caption, DialogDefault enter);
// OK/Cancel question; true for OK.
bool Ask_Ok_Cancel(const QString& text, const QString& caption, DialogDefault enter);
DialogAnswer Ask(const QString& text, const QString& caption, DialogButtons buttons, DialogDefault enter,
                 DialogIcon icon = DialogIcon::Question);
// Input box; returns false on cancel. An answer its kind refuses
// (Value_Refusal: a quantity beyond its bound, a till number of a barcode)
// is told and asked again, the box showing value as it came.
bool Input_Box(const QString& caption, const QString& prompt, QString& value, InputKind kind = InputKind::Text);
// File chooser; the chosen path, empty on cancel.
QString Choose_File(const FileRequest& request, QString* selectedFilter = nullptr);
// Colour and font choosers; false when cancelled (the value is unchanged).
bool Choose_Color(QColor& color);
bool Choose_Font(QFont& font);
// The 500 Hz, 100 ms beep before the not-found and insufficient-payment messages.
void Beep(int frequency = 500, int milliseconds = 100);
