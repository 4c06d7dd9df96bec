#pragma once
// INI files with the Windows semantics the shop's files rely on: section and
// key names compared without regard to case, keys with blanks, values stored
// as written, booleans as 1/0, UTF-8 text, and a missing file or key giving
// the default. One object is created, used and dropped within one handler;
// every write goes to disk at once.
#include <QString>
#include <QStringList>
#include <memory>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);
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
    // Writes pending changes now (writes also happen at once).
    bool UpdateFile();
    // True once any write to disk through this object has failed (the
    // write functions keep their void signatures; callers that must know
    // ask here after writing).
    bool lastWriteFailed() const { return m_writeFailed; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_fileName;
    bool m_writeFailed = false;
};
