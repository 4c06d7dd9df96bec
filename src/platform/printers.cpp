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

QStringList Installed_Printer_Names()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i) names << destName(dests[i]);
    cupsFreeDests(count, dests);
    return names;
}

QString Default_Printer_Name()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QString name;
    for (int i = 0; i < count && name.isEmpty(); ++i) {
        if (dests[i].is_default) name = destName(dests[i]);
    }
    if (name.trimmed().isEmpty() && count > 0) name = destName(dests[0]);
    cupsFreeDests(count, dests);
    return name;
}
