#pragma once
// INI files with the Windows semantics the shop's files rely on: section and
// key names compared without regard to case, keys with blanks, values stored
// as written, booleans as 1/0, UTF-8 text, and a missing file or key giving
// the default. One object is created, used and dropped within one handler.
// A write goes to disk at once (one atomic save), or, between BeginUpdate and
// EndUpdate, is kept in memory and saved with the others in one atomic save.
// A save that fails raises File_Write_Error naming the file.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

// A file that could not be written; the message names the file.
class File_Write_Error : public std::runtime_error {
public:
    explicit File_Write_Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

// Replaces the file with `bytes` in one atomic step (written beside it, synced,
// renamed over it); its folder is made when missing. Raises File_Write_Error
// ("无法写入文件 <path>：<reason>").
void Save_File_Atomically(const QString& path, const QByteArray& bytes);

// Replaces several files as one: every new file is written whole beside its
// place first (and, unless Unsynced_File_Saves lives, synced); only then are
// they renamed over the old ones, in their order. A file that cannot be
// written whole (a full disk) raises File_Write_Error before any is renamed:
// every old file stays as it was. Folders are made when missing.
void Save_Files_Atomically(const QList<std::pair<QString, QByteArray>>& files);

// While one lives (on this thread), Save_File_Atomically does not wait for a
// file to reach the disk, and writes a file that is there where it is (a new
// file is still made in one atomic step): for files rebuilt from the database
// whenever they are wanted (a stored receipt's exchange files), whose loss in
// a power cut costs nothing. A write that fails removes the file.
class Unsynced_File_Saves {
public:
    Unsynced_File_Saves();
    ~Unsynced_File_Saves();
    Unsynced_File_Saves(const Unsynced_File_Saves&) = delete;
    Unsynced_File_Saves& operator=(const Unsynced_File_Saves&) = delete;
private:
    bool m_was;
};

// Called with the path of every file saved through Save_File_Atomically (and
// so every INI save); for tests and benchmarks that count writes. Empty: none.
using File_Save_Observer = std::function<void(const QString& path)>;
void Set_File_Save_Observer(File_Save_Observer observer);

// How many files this process has saved through Save_File_Atomically so far:
// a reader that keeps what it read of a file may trust it while this count
// and the file's own stamp (inode, size, times) stay as they were.
quint64 File_Save_Count();

// The keys of one section of an INI file with their values, read at once
// for many reads: a key is found as TIniFile::ReadString finds it (letters
// A to Z match a to z; nothing else is folded).
class Ini_Section_Values {
public:
    QString value(const QString& key, const QString& def = QString()) const;
private:
    friend class TIniFile;
    friend QByteArray Ini_Section_Bytes(const QString&, const QList<std::pair<QString, QString>>&);
    static QString fold(const QString& key);
    QHash<QString, QString> m_values;
};

// The bytes TIniFile saves for a file of one section holding the keys with
// their values, written in their order (a key written again under any case
// of A to Z keeps its first place and spelling and takes the later value),
// without building the file's tree: for a file rewritten whole many times.
QByteArray Ini_Section_Bytes(const QString& section, const QList<std::pair<QString, QString>>& entries);

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);
    // The file as if it held `contents` (nothing is read from disk): a file
    // this process has just saved, read back without reading it.
    TIniFile(const QString& fileName, const QByteArray& contents);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    QString fileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    bool ReadBool(const QString& section, const QString& key, bool def = false) const;
    double ReadFloat(const QString& section, const QString& key, double def = 0.0) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, double value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const; // key names
    Ini_Section_Values ReadSectionValues(const QString& section) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Batch mode: from BeginUpdate on, changes stay in memory; EndUpdate saves
    // them in one atomic save (nothing when nothing changed) and raises
    // File_Write_Error when that fails. Changes of a batch left without
    // EndUpdate (an error unwound it) are dropped. Batches may nest; the
    // outermost EndUpdate saves.
    void BeginUpdate();
    void EndUpdate();
    // Ends a batch as EndUpdate does, but saves nothing when the file holds
    // already what a save would write (and has the mode a save gives it):
    // for files written again with the values they hold at every login, a
    // save waiting for the disk each time.
    void EndUpdate_If_Changed();
    bool inBatch() const { return m_batch > 0; }

    // Saves the file now; raises File_Write_Error when that fails.
    void UpdateFile();
    // The bytes a save writes now.
    QByteArray Contents() const;
    // True once any save through this object has failed.
    bool lastWriteFailed() const { return m_writeFailed; }

private:
    void changed();

    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_fileName;
    bool m_writeFailed = false;
    int m_batch = 0;
    bool m_dirty = false;
};

// Runs `writes` on `ini` as one batch: one save at the end, none when
// `writes` raises.
inline void Ini_Batch(TIniFile& ini, const std::function<void()>& writes)
{
    ini.BeginUpdate();
    writes();
    ini.EndUpdate();
}
