#pragma once
// The program folder holds the shop's files ("data.db", "Privates/",
// "settings/", "receipts/", "orders/", "backups/", "reports/", "AppInfo.ini").
// It is $CORVANE_HOME when set, otherwise ~/.local/share/corvane.
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

QString Program_Folder();
// Overrides the folder (tests); an empty text returns to the default.
void Set_Program_Folder(const QString& folder);
// Resolves a relative path under the program folder. Backslashes count as
// separators, and each part matches an existing entry without regard to letter
// case ("Privates" and "privates" are one folder).
QString Program_Path(const QString& relative);
// The folders whose entries Program_Path(relative) looks at to answer (each
// level's folder of every spelling it tries). While none of them gains,
// loses or renames an entry (which moves the folder's change stamp), the
// answer stays the same: a caller that asks often may keep it.
QStringList Program_Path_Folders(const QString& relative);

// While one lives (on this thread), Program_Path answers a relative path it
// has resolved during the memo's life from memory: for a short run of work
// that removes and writes the same few files again (a stored receipt's
// exchange files), which then looks for their names once instead of before
// every step. A file the run removes and makes again keeps the name it had.
class Program_Path_Memo {
public:
    Program_Path_Memo();
    ~Program_Path_Memo();
    Program_Path_Memo(const Program_Path_Memo&) = delete;
    Program_Path_Memo& operator=(const Program_Path_Memo&) = delete;
private:
    friend QString Program_Path(const QString& relative);
    Program_Path_Memo* m_outer;
    QString m_folder;
    QList<std::pair<QString, QString>> m_paths;
};
// Program_Path of a folder, created when missing.
QString Program_Dir(const QString& relative);
// Folder of the files the program ships (report templates, guide texts).
QString Shipped_Resources_Folder();
// Copies every shipped file that the program folder lacks.
void Install_Shipped_Files();
