#include "core/gbk.h"

#include <unicode/ucnv.h>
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
