/*
 * Small inline helpers for text, money and combo boxes, plus a replaceable printer query. When a
 * function is stored through printerQuery, installedPrinters calls it; otherwise it asks the
 * platform. Amounts pass through moneyMask on their way to Format_Money.
 */
#pragma once
// What the files of the settings window share: texts, the installed file
// chooser and printer query, money and number helpers. Only the settings
// window's own files include this.
#include "devices/unit_setups.h"
#include "core/currency.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "platform/printers.h"

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace Setups_Window_Detail {

inline const QString kSetupsCrLf = QStringLiteral("\r\n");
inline const QString TAB_HINT = QStringLiteral("按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。");
inline const char* const LOGO_FILES[5] = {"logo.jpg", "logo.jpeg", "logo.bmp", "logo.ico", "logo.png"};

inline std::function<Installed_Printers()>& printerQuery()
{
    // A static local of an inline function exists once in the program, so a query set in one
    // source file is seen by the others.
    static std::function<Installed_Printers()> f;
    return f;
}

inline Installed_Printers installedPrinters()
{
    if (printerQuery()) return printerQuery()();
    return Read_Installed_Printers();
}

// A blank mask falls back to "0.00"; any other mask is passed on untrimmed.
inline QString moneyMask() { return Settings().Money_Format.trimmed().isEmpty() ? QStringLiteral("0.00") : Settings().Money_Format; }

inline QString money(std::int64_t units) { return Format_Money(moneyMask(), Currency::fromInt(units)); }

// Blank, non-numeric or overflowing text gives 0: " 12 " gives 12, "12.5" gives 0.
inline int wholeNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// "描述|*.a;*.b" as a Qt file-dialog filter.
inline QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Captions and patterns come in pairs, and a last part without a partner is dropped.
    // "A|*.a;*.b|B|*.*" becomes "A (*.a *.b);;B (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

inline void setComboText(QComboBox* combo, const QString& text)
{
    // In a list that cannot be edited, text that is not found gives index -1, which clears the
    // selection.
    if (combo->isEditable()) combo->setEditText(text);
    else combo->setCurrentIndex(combo->findText(text));
}

} // namespace Setups_Window_Detail
