#pragma once
// File-system and text helpers that several windows share: the program's
// fixed date formats, free disk space, copying a file with progress, listing
// files, a picture scaled to a box, and full-width punctuation for raw
// printing. Device tests, printers and desktop entries are in src/platform.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

// Errors that the file helpers raise to their caller.
class Os_Error : public std::runtime_error {
public:
    explicit Os_Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

// Date and time formats in Qt notation.
struct Date_Formats {
    QString shortDate;  // "yyyy-MM-dd"
    QString longDate;   // "yyyy'年'M'月'd'日'"
    QString time;       // "HH:mm:ss"
};

// The formats the program writes and reads dates with, whatever the desktop
// uses.
Date_Formats Program_Date_Formats();

// The program keeps its own fixed formats and leaves the desktop's regional
// settings alone, so this changes nothing; it returns the formats in force
// (Program_Date_Formats()).
Date_Formats Set_Windows_Date_Formats();

// Free space for this user on the volume of an existing folder, in units of
// 1,000,000 bytes (truncated: 1,999,999 bytes give 1). -1 when the folder
// does not exist or its free space is unknown.
qint64 Disk_Free_Space(const QString& folder);
// The same from a byte count; a negative count (unknown) gives -1.
qint64 Free_Space_In_Megabytes(qint64 bytes);

// Copies source to target (created or replaced) in steps of one hundredth of
// the source's size (at least one byte; the last step takes what is left).
// Pending events are processed before each step; after each step `progress`
// gets the share copied before that step in whole percent (truncated), so 0
// after the first step and 99 after the last one of a file of 100 bytes or
// more. It also gets 0 before the first step and again at the end. False,
// touching nothing, when the source does not exist; true when copied. Open,
// read and write errors, and a target that is the source itself, raise
// Os_Error (the target may then be partly written).
bool Copy_File_With_Progress(const QString& source, const QString& target,
                             const std::function<void(int)>& progress = {});

// Names (without folder and without extension) of the files below a folder,
// subfolders included, whose extension equals `extension` without regard to
// case (".bak"); ".*" takes every file. Hidden files count; entries come in
// the order the file system gives them; symbolic links to folders are not
// followed. Pending events are processed for each entry. An empty list when
// the folder does not exist.
QStringList Find_Files(const QString& folder, const QString& extension);

// The last `count` characters of the text; the whole text when it is shorter.
QString Right_Chars(const QString& text, int count);

// A ".jpg"/".jpeg" or ".bmp" file (extension without regard to case)
// stretched to width x height (proportions not kept) and encoded as JPEG with
// the given quality (0..100). The JPEG bytes; empty for any other extension,
// a file that cannot be read or a box of no size.
QByteArray Load_Picture_Scaled(const QString& fileName, int width, int height, int quality);

// Replaces, in this order, "：" by ":", "！" by "!", "。" by ".", "；" by ";",
// "“" by "'", "？" by "?" and "，" by ",".
QString Replace_Full_Width_Punctuation(const QString& text);
// The same on GBK bytes, character by character, so that the second byte of
// one character and the first byte of the next never count as a mark.
QByteArray Replace_Full_Width_Punctuation(const QByteArray& gbkText);

// Hands the memory the program has freed back to the system, from every
// thread's heap (after a window let go of a big result): the resident size
// falls again instead of staying at its peak.
void Give_Back_Free_Memory();
// The program's resident memory in kilobytes (0 when unknown).
qint64 Resident_Memory_Kb();
