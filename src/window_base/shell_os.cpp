/*
 * Sends open requests to one replaceable function, g_opener, or to the platform's own calls while
 * it is empty.
 */
#include "window_base/shell_os.h"
#include "platform/shell.h"

#include <QStorageInfo>

namespace {
std::function<bool(const QString&)> g_opener;
}

bool Shell_Open(const QString& target)
{
    if (g_opener) return g_opener(target);
    return Open_Document(target);
}

void Shell_Open_Or(const QString& document, QObject* context, std::function<void()> notOpened)
{
    // The opener answers at once, so notOpened runs inside this call and context is not used.
    if (g_opener) {
        if (!g_opener(document) && notOpened) notOpened();
        return;
    }
    Open_Document_Or(document, context, std::move(notOpened));
}

void Set_Shell_Opener(std::function<bool(const QString&)> opener) { g_opener = std::move(opener); }

QString Volume_Root(const QString& folder)
{
    QStorageInfo info(folder);
    if (!info.isValid()) return QStringLiteral("/");
    return info.rootPath();
}
