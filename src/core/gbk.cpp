#include "core/gbk.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <vector>

namespace {

struct Converter {
    UConverter* cnv = nullptr;
    Converter()
    {
        UErrorCode err = U_ZERO_ERROR;
        cnv = ucnv_open("GBK", &err);
        if (U_FAILURE(err)) cnv = nullptr;
    }
    ~Converter() { if (cnv) ucnv_close(cnv); }
};

// One converter per thread: a converter keeps state while it converts.
UConverter* gbk()
{
    thread_local Converter c;
    return c.cnv;
}

} // namespace

QByteArray To_Ansi(const QString& text)
{
    UConverter* cnv = gbk();
    if (!cnv || text.isEmpty()) return text.toLatin1();
    UErrorCode err = U_ZERO_ERROR;
    ucnv_reset(cnv);
    int32_t cap = int32_t(text.size()) * 4 + 16;
    std::vector<char> out;
    out.resize(static_cast<size_t>(cap));
    int32_t n = ucnv_fromUChars(cnv, out.data(), cap, reinterpret_cast<const UChar*>(text.utf16()),
                                int32_t(text.size()), &err);
    if (U_FAILURE(err)) return QByteArray();
    return QByteArray(out.data(), n);
}

QString From_Ansi(const QByteArray& bytes)
{
    UConverter* cnv = gbk();
    if (!cnv || bytes.isEmpty()) return QString::fromLatin1(bytes);
    UErrorCode err = U_ZERO_ERROR;
    ucnv_reset(cnv);
    int32_t cap = int32_t(bytes.size()) * 2 + 16;
    std::vector<UChar> out;
    out.resize(static_cast<size_t>(cap));
    int32_t n = ucnv_toUChars(cnv, out.data(), cap, bytes.constData(), int32_t(bytes.size()), &err);
    if (U_FAILURE(err)) return QString();
    return QString(reinterpret_cast<const QChar*>(out.data()), n);
}

QByteArray File_Text_Bytes(const QString& text)
{
    // GBK only when the file reads back as the same text (a text whose GBK
    // bytes read as UTF-8, or hold a byte the reader refuses, goes as UTF-8).
    QByteArray gbk = To_Ansi(text);
    const Decoded_Text back = Decode_File_Text(gbk);
    if (back.undecoded == 0 && back.text == text) return gbk;
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

// --- the text of a file brought in ------------------------------------------

namespace {

// A byte no decoding could read: a lone low surrogate carrying the byte,
// which neither decoder below ever gives (they give a surrogate only as the
// second half of a pair).
constexpr char16_t Undecoded_Base = 0xDC00;
QChar undecodedMark(uchar byte) { return QChar(char16_t(Undecoded_Base + byte)); }
bool isUndecodedMark(QStringView text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    if (c < Undecoded_Base || c > Undecoded_Base + 0xFF) return false;
    return i == 0 || !text.at(i - 1).isHighSurrogate();
}

// Each byte of a sequence the GBK table cannot read becomes its mark.
void markUndecodedBytes(const void* context, UConverterToUnicodeArgs* args, const char* codeUnits, int32_t length,
                        UConverterCallbackReason reason, UErrorCode* err)
{
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
    auto* count = static_cast<int*>(const_cast<void*>(context));
    *count += length;
    *err = U_ZERO_ERROR;
    for (int32_t i = 0; i < length && U_SUCCESS(*err); ++i) {
        const UChar mark = UChar(Undecoded_Base + uchar(codeUnits[i]));
        ucnv_cbToUWriteUChars(args, &mark, 1, 0, err);
    }
}

// A character the GBK table gives for a byte sequence that stands for no
// character: the table maps the bytes no code page assigns (0x80 aside,
// 0xFF among them) and the user-defined pairs to the private use area.
bool isPrivateUse(char16_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// The bytes read as GBK; the bytes it could not read (a cut or unknown pair,
// a byte the table gives only a private-use character for) marked and
// counted.
QString decodeGbk(const char* data, qsizetype size, int* undecoded)
{
    *undecoded = 0;
    // A converter of its own: its callback marks instead of substituting.
    thread_local Converter c;
    if (!c.cnv) {
        // No table: nothing above ASCII can be read.
        QString out;
        out.reserve(size);
        for (qsizetype i = 0; i < size; ++i) {
            const uchar b = uchar(data[i]);
            if (b < 0x80) out += QChar(b);
            else {
                out += undecodedMark(b);
                ++*undecoded;
            }
        }
        return out;
    }
    UErrorCode err = U_ZERO_ERROR;
    ucnv_reset(c.cnv);
    ucnv_setToUCallBack(c.cnv, markUndecodedBytes, undecoded, nullptr, nullptr, &err);
    const size_t room = static_cast<size_t>(size) * 2 + 16;
    std::vector<UChar> out(room);
    // Where in the bytes each character begins.
    std::vector<int32_t> offsets(room, -1);
    UChar* target = out.data();
    const char* source = data;
    ucnv_toUnicode(c.cnv, &target, out.data() + out.size(), &source, data + size, offsets.data(), true, &err);
    ucnv_setToUCallBack(c.cnv, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
    const qsizetype n = qsizetype(target - out.data());
    QString text;
    text.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = out[size_t(i)];
        if (!isPrivateUse(ch) || offsets[size_t(i)] < 0) {
            text += QChar(ch);
            continue;
        }
        // Each byte of the sequence becomes its mark.
        const int32_t from = offsets[size_t(i)];
        int32_t to = int32_t(size);
        for (qsizetype j = i + 1; j < n; ++j)
            if (offsets[size_t(j)] > from) {
                to = offsets[size_t(j)];
                break;
            }
        for (int32_t k = from; k < to; ++k) text += undecodedMark(uchar(data[k]));
        *undecoded += to - from;
    }
    return text;
}

// The whole UTF-8 character that begins at p[i], above ASCII (no overlong
// form, no surrogate, nothing past U+10FFFF): its length, 0 when there is
// none there.
int utf8Character(const uchar* p, qsizetype i, qsizetype size, char32_t* code)
{
    const uchar b = p[i];
    int length = 0;
    char32_t least = 0;
    if (b >= 0xC2 && b <= 0xDF) { length = 2; *code = b & 0x1F; least = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { length = 3; *code = b & 0x0F; least = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { length = 4; *code = b & 0x07; least = 0x10000; }
    if (length == 0 || i + length > size) return 0;
    for (int k = 1; k < length; ++k) {
        const uchar next = p[i + k];
        if ((next & 0xC0) != 0x80) return 0;
        *code = (*code << 6) | (next & 0x3F);
    }
    if (*code < least || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF)) return 0;
    return length;
}

// Whether the bytes are UTF-8 throughout (as decodeUtf8 reads it, nothing
// left unread), and whether any of them is above ASCII; stops at the first
// byte that is not.
bool wholeUtf8(const char* data, qsizetype size, bool* aboveAscii)
{
    *aboveAscii = false;
    const auto* p = reinterpret_cast<const uchar*>(data);
    for (qsizetype i = 0; i < size;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        *aboveAscii = true;
        char32_t code = 0;
        const int length = utf8Character(p, i, size, &code);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// The bytes read as UTF-8; each byte that does not begin a whole character
// is marked and counted.
QString decodeUtf8(const char* data, qsizetype size, int* undecoded)
{
    *undecoded = 0;
    QString out;
    out.reserve(size);
    const auto* p = reinterpret_cast<const uchar*>(data);
    for (qsizetype i = 0; i < size;) {
        const uchar b = p[i];
        if (b < 0x80) {
            out += QChar(b);
            ++i;
            continue;
        }
        char32_t code = 0;
        const int length = utf8Character(p, i, size, &code);
        if (length == 0) {
            out += undecodedMark(b);
            ++*undecoded;
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(char16_t(code));
        }
        i += length;
    }
    return out;
}

} // namespace

Decoded_Text Decode_File_Text(const QByteArray& bytes, Text_Origin origin)
{
    Decoded_Text d;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        d.encoding = Text_Encoding::Utf8;
        d.byteOrderMark = true;
        d.text = decodeUtf8(bytes.constData() + 3, bytes.size() - 3, &d.undecoded);
        return d;
    }
    const Text_Encoding preferred = origin == Text_Origin::Shop_Code_Page ? Text_Encoding::Gbk : Text_Encoding::Utf8;
    // Text in UTF-8 throughout is UTF-8: short Chinese text in UTF-8 nearly
    // always reads as GBK pairs too, GBK text almost never as UTF-8. Plain
    // ASCII reads the same either way.
    bool aboveAscii = false;
    if (wholeUtf8(bytes.constData(), bytes.size(), &aboveAscii)) {
        d.encoding = aboveAscii ? Text_Encoding::Utf8 : preferred;
        d.text = decodeUtf8(bytes.constData(), bytes.size(), &d.undecoded);
        return d;
    }
    d.encoding = Text_Encoding::Gbk;
    d.text = decodeGbk(bytes.constData(), bytes.size(), &d.undecoded);
    if (d.undecoded == 0) return d;
    // Neither: the one that leaves fewer bytes unread, the preferred one
    // when they tie.
    int utf8Undecoded = 0;
    QString utf8 = decodeUtf8(bytes.constData(), bytes.size(), &utf8Undecoded);
    if (utf8Undecoded < d.undecoded || (utf8Undecoded == d.undecoded && preferred == Text_Encoding::Utf8)) {
        d.encoding = Text_Encoding::Utf8;
        d.text = std::move(utf8);
        d.undecoded = utf8Undecoded;
    }
    return d;
}

bool Has_Undecoded_Bytes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isUndecodedMark(text, i)) return true;
    return false;
}

QString Shown_Undecoded(const QString& text)
{
    if (!Has_Undecoded_Bytes(text)) return text;
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (isUndecodedMark(out, i)) out[i] = QChar(QChar::ReplacementCharacter);
    return out;
}

std::optional<Text_Position> First_Undecoded_Position(QStringView text)
{
    Text_Position at{1, 1};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isUndecodedMark(text, i)) return at;
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
            ++at.line;
            at.column = 1;
        } else if (!c.isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate()) {
            ++at.column;   // a pair is one character
        }
    }
    return std::nullopt;
}

QString Text_Encoding_Name(Text_Encoding encoding)
{
    return encoding == Text_Encoding::Gbk ? QStringLiteral("GBK") : QStringLiteral("UTF-8");
}
