/*
 * Builds search codes by finding a reading for each character of a name and joining the readings.
 * Plain ASCII needs only its word initials; other text is converted to GBK and walked twice, once
 * for initials and once for full readings. Pinyin_Of_Char supplies both walks: it works out rows
 * A2, A3 and A6 here and looks other pairs up in the generated table. The walk upper-cases, and
 * Pinyin_Search_Code lowers the result at the end.
 */
#include "core/pinyin.h"
#include "core/gbk.h"
#include "core/pinyin_table.h"

#include <cstring>
#include <vector>

namespace {

// Trail bytes 0x40 to 0xFE make 191 cells per lead byte; 126 leads give the table's 24066 cells,
// so both must change together.
constexpr int kTrails = 191;

// The 82 ASCII characters that keep their place in a code.
bool keptSingleByte(unsigned char b)
{
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return true;
    // strchr also finds the closing zero of its list, so a zero byte has to be ruled out
    // separately.
    return std::strchr("!\"#$%&()*+-.:<>?@[]^", b) != nullptr && b != 0;
}

// GBK row A2: small Roman numerals, numbered and circled numbers.
QByteArray numberReading(unsigned char trail)
{
    struct Run {
        unsigned char first, last;
    };
    // Each run counts from 1: trail 0xB3 gives 0xB3 - 0xB1 + 1 = 3. Trails between the runs, such
    // as 0xAB, have no reading.
    static const Run runs[] = {{0xA1, 0xAA}, {0xB1, 0xC4}, {0xC5, 0xD8}, {0xD9, 0xE2}, {0xE5, 0xEE}, {0xF1, 0xFC}};
    for (const Run& r : runs)
        if (trail >= r.first && trail <= r.last) return QByteArray::number(trail - r.first + 1);
    return QByteArray();
}

// GBK row A3: full-width ASCII.
QByteArray fullWidthReading(unsigned char trail)
{
    if (trail < 0xA1) return QByteArray();
    const unsigned char c = static_cast<unsigned char>(trail - 0x80);
    const bool kept = c == '(' || c == ')' || c == '[' || c == ']' || (c >= '0' && c <= '9') ||
                      (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return kept ? QByteArray(1, char(c)) : QByteArray();
}

// GBK row A6: Greek capitals and small letters, the same readings for both.
QByteArray greekReading(unsigned char trail)
{
    static const char* const greek[24] = {"a", "b", "g", "d",  "e", "z", "e", "th", "i",  "k",  "l",  "m",
                                          "n", "x", "o", "p",  "r", "s", "t", "u",  "ph", "kh", "ps", "o"};
    if (trail >= 0xA1 && trail <= 0xB8) return greek[trail - 0xA1];
    if (trail >= 0xC1 && trail <= 0xD8) return greek[trail - 0xC1];
    return QByteArray();
}

QByteArray upper(QByteArray s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

template <typename Reading>
QByteArray walk(const QByteArray& gbk, bool separated, Reading reading)
{
    QByteArray out;
    out.reserve(gbk.size() * 4);
    const char* p = gbk.constData();
    const int n = int(gbk.size());
    int i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(p[i]);
        // The trail is not checked here: a pair with a trail below 0x40 gets no reading and both
        // bytes are skipped. A lead byte at the very end counts as a single byte.
        const int len = (b > 128 && i + 1 < n) ? 2 : 1;
        QByteArray r = reading(p + i, len);
        if (!r.isEmpty()) {
            if (separated && !out.isEmpty()) out += ' ';
            out += upper(r);
        }
        i += len;
    }
    return out;
}

} // namespace

QByteArray Pinyin_Of_Char(const char* bytes, int length)
{
    if (!bytes || length < 1) return QByteArray();
    const unsigned char lead = static_cast<unsigned char>(bytes[0]);
    if (length >= 2 && lead >= 0x81) {
        const unsigned char trail = static_cast<unsigned char>(bytes[1]);
        if (trail >= 0x40) {
            if (lead == 0xA2) return numberReading(trail);
            if (lead == 0xA3) return fullWidthReading(trail);
            if (lead == 0xA6) return greekReading(trail);
            if (lead == 0xFF || trail == 0xFF) return QByteArray();
            // For the bytes D6 D0 (中) the cell is 85 * 191 + 144 = 16379. The test for 0xFF above
            // keeps the index within the last cell, 24065.
            const unsigned short s = pinyin_data::Table[(lead - 0x81) * kTrails + (trail - 0x40)];
            return s ? QByteArray(pinyin_data::Syllables[s]) : QByteArray();
        }
    }
    return keptSingleByte(lead) ? QByteArray(1, char(lead)) : QByteArray();
}

QByteArray Pinyin_Initial_Of_Char(const char* bytes, int length)
{
    return Pinyin_Of_Char(bytes, length).left(1);
}

QByteArray Full_Pinyin(const QByteArray& gbk, bool separated)
{
    return walk(gbk, separated, [](const char* p, int len) { return Pinyin_Of_Char(p, len); });
}

QByteArray Pinyin_Initials_Of_Text(const QByteArray& gbk)
{
    return walk(gbk, false, [](const char* p, int len) { return Pinyin_Initial_Of_Char(p, len); });
}

QString Word_Initials(const QString& text, const QString& separators)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == 0 || separators.contains(text.at(i - 1))) out += text.at(i).toUpper();
    }
    return out;
}

bool Is_All_Ascii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 127) return false;
    return true;
}

QString Pinyin_Search_Code(const QString& text)
{
    if (text.trimmed().isEmpty()) return QString();
    // Only a '?' in the name itself empties the code. This must come before To_Ansi, whose own '?'
    // for a character outside GBK is kept as a reading.
    if (text.contains(QLatin1Char('?'))) return QString();
    QByteArray code;
    if (Is_All_Ascii(text)) {
        code = Word_Initials(text, QStringLiteral(" ")).toLatin1();
    } else {
        const QByteArray gbk = To_Ansi(text);  // '?' where GBK has no code
        code = Pinyin_Initials_Of_Text(gbk) + ' ' + Full_Pinyin(gbk, false);
    }
    for (char& c : code)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // A name of 25 Chinese characters already gives more than the column holds.
    return QString::fromLatin1(code.left(Search_Code_Length));
}
