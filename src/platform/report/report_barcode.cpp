/*
 * Encodes a text with libzint and reduces the drawing to bars counted in whole modules. Zint first
 * encodes the text, then lays it out as vector rectangles, whose positions are divided by the size
 * of one module. Each failure returns early with ok still false and a text in error.
 */
#include "platform/report/report_barcode.h"

#include <zint.h>

#include <cmath>
#include <memory>

ReportBarcode Encode_Code128(const QString& data, bool codeSetB)
{
    ReportBarcode out;
    if (data.isEmpty()) { out.error = QStringLiteral("条码内容为空"); return out; }
    // The deleter frees the symbol, with its vector, on every return.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) { out.error = QStringLiteral("条码库不可用"); return out; }
    symbol->symbology = codeSetB ? BARCODE_CODE128B : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    // Without margins or borders, positions count from the symbol's own left edge.
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    symbol->scale = 1.0f;
    const QByteArray bytes = data.toUtf8();
    int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                             int(bytes.size()));
    // Codes below ZINT_ERROR are warnings, and the symbol is still used.
    if (rc >= ZINT_ERROR) {
        out.error = QString::fromUtf8(symbol->errtxt);
        return out;
    }
    rc = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->width <= 0) {
        out.error = QString::fromUtf8(symbol->errtxt);
        return out;
    }
    out.modules = symbol->width;
    // Drawing units per module. With a vector 200 wide for 100 modules the unit is 2, so a
    // rectangle at x = 22 with width 4 becomes the bar (11, 2).
    const double unit = double(symbol->vector->width) / double(symbol->width);
    for (zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        const int first = int(std::lround(r->x / unit));
        const int width = int(std::lround(r->width / unit));
        if (width > 0) out.bars.append(qMakePair(first, width));
    }
    // Pairs sort by first module, which puts the bars in order from left to right.
    std::sort(out.bars.begin(), out.bars.end());
    out.ok = !out.bars.isEmpty();
    if (!out.ok) out.error = QStringLiteral("条码没有线条");
    return out;
}
