#pragma once
// The "ANSI code page" edges (CSV and held-order files, raw printer and port
// output, SMS bodies) speak GBK; inside everything is UTF-8.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

QByteArray To_Ansi(const QString& text);
QString From_Ansi(const QByteArray& bytes);

// The bytes of a text file the program writes for the shop (a CSV export, a
// held order): GBK when GBK holds every character of the text and the file
// reader below reads those bytes back as the same text, else UTF-8 behind
// its byte-order mark, so that no character is lost.
QByteArray File_Text_Bytes(const QString& text);

// --- the text of a file brought in ------------------------------------------
// Every file the program reads in from outside (a CSV import of a list, a
// held order, a label list, a count sheet, an SMS text) is decoded here,
// whole, by one rule for the whole file:
//   - a file that begins with UTF-8's byte-order mark is UTF-8 (the mark is
//     not part of the text);
//   - otherwise a file that is UTF-8 throughout (strictly: no overlong form,
//     no surrogate) is UTF-8: short Chinese text in UTF-8 nearly always
//     reads as GBK pairs too, while GBK text is almost never UTF-8;
//   - else GBK when every byte of it reads as GBK: a character of its own
//     for every byte or pair (a byte no code page assigns, 0xFF among them,
//     or a user-defined pair, which the GBK table maps to the private use
//     area, is not read);
//   - a file valid in neither takes the decoding that leaves fewer bytes
//     unread (the origin's preferred one when they tie).
// A byte the decoding cannot read is never dropped nor guessed: it stays in
// the text as a mark of its own (a character no decoding gives), so that
// whoever takes a value from the text refuses that value where it stands.
enum class Text_Encoding { Gbk, Utf8 };
enum class Text_Origin {
    Shop_Code_Page,   // files of the shop and the program's CSV files: GBK preferred
    Program_Utf8      // text files the program writes in UTF-8: UTF-8 preferred
};
struct Decoded_Text {
    QString text;
    Text_Encoding encoding = Text_Encoding::Gbk;
    bool byteOrderMark = false;
    int undecoded = 0;   // bytes the decoding could not read, each marked in the text
};
Decoded_Text Decode_File_Text(const QByteArray& bytes, Text_Origin origin = Text_Origin::Shop_Code_Page);

// Whether the text holds a byte its file's decoding could not read.
bool Has_Undecoded_Bytes(QStringView text);
// The text as a message shows it: each byte not read as "\uFFFD".
QString Shown_Undecoded(const QString& text);
// The line and character (from 1) of the first byte not read; none when
// every byte was read. Lines end at CR LF, LF or CR.
struct Text_Position {
    int line = 0;
    int column = 0;
};
std::optional<Text_Position> First_Undecoded_Position(QStringView text);
// "GBK" or "UTF-8".
QString Text_Encoding_Name(Text_Encoding encoding);
