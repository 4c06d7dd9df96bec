#pragma once
// Code 128 symbols for the report's barcode object, encoded by libzint.
#include <QList>
#include <QString>

struct ReportBarcode {
    bool ok = false;
    QString error;
    int modules = 0;                 // width of the symbol in modules, quiet zones excluded
    QList<QPair<int, int>> bars;     // (first module, width in modules) of each bar
};

// Encodes data as Code 128; codeSetB keeps the symbol to code set B (the
// printable ASCII characters). An empty text or a character the symbology
// cannot carry gives ok = false with zint's reason.
ReportBarcode Encode_Code128(const QString& data, bool codeSetB);

// Quiet zone on each side of the bars, in modules, that the report keeps
// free inside the barcode object.
constexpr int Report_Barcode_Quiet_Modules = 10;
