#pragma once
// Pinyin search codes: what the JIAN_MA columns of items and members hold, so
// that the till finds a Chinese name by typing its initials or its pinyin.
//   中国 -> "zg zhongguo", Coca Cola -> "cc", a name with '?' -> "".
// Chinese text is read in GBK (a character GBK cannot hold becomes '?').
#include <QByteArray>
#include <QString>

// The search code of a name: for plain ASCII the first letter of every
// blank-separated word; otherwise the initials of all characters, one blank,
// and the full pinyin; lower case. Empty for a blank text or a text with '?'.
// At most Search_Code_Length characters (the JIAN_MA columns): the full
// pinyin of a long name is cut there, its initials come first.
inline constexpr int Search_Code_Length = 100;
QString Pinyin_Search_Code(const QString& text);

// Reading of the character at the start of a GBK byte sequence (upper/lower
// case as stored: syllables lower case, single bytes as they are).
QByteArray Pinyin_Of_Char(const char* bytes, int length);
// First character of Pinyin_Of_Char (empty when there is no reading).
QByteArray Pinyin_Initial_Of_Char(const char* bytes, int length);

// Walk GBK text character by character and append each reading (resp. its
// first character), upper-cased. With separated, one blank between two
// non-empty readings.
QByteArray Full_Pinyin(const QByteArray& gbk, bool separated);
QByteArray Pinyin_Initials_Of_Text(const QByteArray& gbk);

// The first character and every character after one of the separators,
// upper-cased.
QString Word_Initials(const QString& text, const QString& separators);
// True when the text holds ASCII characters only.
bool Is_All_Ascii(const QString& text);
