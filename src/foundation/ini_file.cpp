/*
 * Keeps an INI file in memory through SimpleIni: the constructor loads it whole, reads look in
 * that copy, and each write or delete changes the copy and then rewrites the whole file through
 * UpdateFile. The typed readers and writers convert to and from text on top of ReadString and
 * WriteString. The file is not read again after construction, so a later save replaces what others
 * wrote in between.
 */
#include "foundation/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#define SI_NO_CONVERSION
// Debian's header keeps the template bodies behind this switch (they are
// otherwise only in libsimpleini.so, which we do not link).
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <string>

// Keeps SimpleIni's types out of the header.
struct TIniFile::Impl {
    // With multi key off, the last of several equal keys in a section wins.
    CSimpleIniA ini{true /*utf8*/, false /*multi key*/, false /*multi line*/};
};

namespace {
// The returned string is a temporary: its c_str() holds until the end of the calling statement.
std::string u8(const QString& s) { return s.toUtf8().toStdString(); }
}

TIniFile::TIniFile(const QString& fileName)
    : d(std::make_unique<Impl>()), m_fileName(fileName)
{
    // Writes "key=value" with no blanks around the equals sign.
    d->ini.SetSpaces(false);
    QFile f(fileName);
    // A file that cannot be opened leaves the copy empty, so reads give their defaults.
    if (f.open(QIODevice::ReadOnly)) {
        QByteArray data = f.readAll();
        d->ini.LoadData(data.constData(), size_t(data.size()));
    }
}

// Defined here because unique_ptr needs the complete Impl to delete it.
TIniFile::~TIniFile() = default;

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    // The null default tells a missing key from an empty value: "key=" gives an empty text, not
    // def.
    const char* v = d->ini.GetValue(u8(section).c_str(), u8(key).c_str(), nullptr);
    if (!v) return def;
    return QString::fromUtf8(v);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    QString s = ReadString(section, key, QString()).trimmed();
    if (s.isEmpty()) return def;
    bool ok = false;
    // "0x1F" and "$1F" both give 31; "12abc" or a number too large for int gives def.
    int v = s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? s.mid(2).toInt(&ok, 16)
          : s.startsWith(QLatin1Char('$')) ? s.mid(1).toInt(&ok, 16) : s.toInt(&ok);
    return ok ? v : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // Any nonzero number is true, so "2" is true, while the word "true" is no number and gives
    // def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    QString s = ReadString(section, key, QString()).trimmed();
    bool ok = false;
    double v = s.toDouble(&ok);
    return ok ? v : def;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    QString v = value;
    // A line break would end the value in the file, so "a\r\nb" is stored as "a b".
    v.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    d->ini.SetValue(u8(section).c_str(), u8(key).c_str(), u8(v).c_str());
    UpdateFile();
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is stored as 0.3.
    WriteString(section, key, QString::number(value, 'g', 15));
}

bool TIniFile::SectionExists(const QString& section) const
{
    return d->ini.GetSection(u8(section).c_str()) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return d->ini.GetValue(u8(section).c_str(), u8(key).c_str(), nullptr) != nullptr;
}

QStringList TIniFile::ReadSections() const
{
    CSimpleIniA::TNamesDepend names;
    d->ini.GetAllSections(names);
    // SimpleIni hands names out sorted by name; this restores the file's order.
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto& n : names) out << QString::fromUtf8(n.pItem);
    return out;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    CSimpleIniA::TNamesDepend names;
    d->ini.GetAllKeys(u8(section).c_str(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto& n : names) out << QString::fromUtf8(n.pItem);
    return out;
}

void TIniFile::EraseSection(const QString& section)
{
    // A null key deletes the section with all its keys.
    d->ini.Delete(u8(section).c_str(), nullptr);
    UpdateFile();
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    d->ini.Delete(u8(section).c_str(), u8(key).c_str());
    UpdateFile();
}

bool TIniFile::UpdateFile()
{
    std::string out;
    if (d->ini.Save(out) < 0) { m_writeFailed = true; return false; }
    QFileInfo fi(m_fileName);
    // QSaveFile does not create missing folders.
    QDir().mkpath(fi.absolutePath());
    // The old file stays untouched until commit renames the new one over it.
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly)) { m_writeFailed = true; return false; }
    // The shop's INI files keep the CR LF line ends they have always had.
    QByteArray bytes(out.data(), qsizetype(out.size()));
    // Reducing to LF first keeps an existing CR LF from becoming CR CR LF.
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        m_writeFailed = true;
        return false;
    }
    if (!f.commit()) { m_writeFailed = true; return false; }
    return true;
}
