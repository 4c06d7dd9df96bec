/*
 * Asks CUPS for its destinations and copies their names and the default into Qt strings. The two
 * single-value functions each run the whole query and keep one part of it, so a caller needing
 * both should use Read_Installed_Printers.
 */
#include "platform/printers.h"

#include <cups/cups.h>

namespace {

QString destName(const cups_dest_t& dest)
{
    QString name = QString::fromUtf8(dest.name);
    if (dest.instance && *dest.instance) name += QLatin1Char('/') + QString::fromUtf8(dest.instance);
    return name;
}

} // namespace

Installed_Printers Read_Installed_Printers()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    Installed_Printers p;
    for (int i = 0; i < count; ++i) {
        p.names << destName(dests[i]);
        // The first destination marked as default wins.
        if (p.defaultName.isEmpty() && dests[i].is_default) p.defaultName = p.names.last();
    }
    if (p.defaultName.trimmed().isEmpty() && count > 0) p.defaultName = p.names.first();
    // The list belongs to the caller of cupsGetDests2; the names were copied, so it can go now.
    cupsFreeDests(count, dests);
    return p;
}

QStringList Installed_Printer_Names() { return Read_Installed_Printers().names; }

QString Default_Printer_Name() { return Read_Installed_Printers().defaultName; }
