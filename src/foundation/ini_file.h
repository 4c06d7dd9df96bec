#pragma once
// INI files with the Windows semantics the shop's files rely on: section and
// key names compared without regard to case, keys with blanks, values stored
// as written, booleans as 1/0, UTF-8 text, and a missing file or key giving
// the default. One object is created, used and dropped within one handler.
// A write goes to disk at once (one atomic save), or, between BeginUpdate and
// EndUpdate, is kept in memory and saved with the others in one atomic save.
// A save that fails raises File_Write_Error naming the file.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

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

// While one lives (on this thread), Save_File_Atomically still replaces a file
// in one atomic step but does not wait for it to reach the disk: for files
// rebuilt from the database whenever they are wanted (a stored receipt's
// exchange files), whose loss in a power cut costs nothing.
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
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Batch mode: from BeginUpdate on, changes stay in memory; EndUpdate saves
    // them in one atomic save (nothing when nothing changed) and raises
    // File_Write_Error when that fails. Changes of a batch left without
    // EndUpdate (an error unwound it) are dropped. Batches may nest; the
    // outermost EndUpdate saves.
    void BeginUpdate();
    void EndUpdate();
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
