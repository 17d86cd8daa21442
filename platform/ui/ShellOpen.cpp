/*
 * Hands valid, non-empty addresses to an opener kept in a function-local static when one is set,
 * otherwise to QDesktopServices.
 */
#include "platform/ui/ShellOpen.h"

#include "platform/ui/QtString.h"

#include <QDesktopServices>

namespace {

UrlOpener& Opener()
{
    static UrlOpener opener;
    return opener;
}

} // namespace

bool OpenUrl(const QUrl& url)
{
    // Such addresses return false before any opener sees them.
    if (!url.isValid() || url.isEmpty())
        return false;
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

bool OpenLocalFile(const CString& path)
{
    return OpenUrl(QUrl::fromLocalFile(ToQString(path)));
}

UrlOpener SetUrlOpenerForTesting(UrlOpener opener)
{
    // Moving out of the static leaves it empty until the new opener is moved in.
    UrlOpener old = std::move(Opener());
    Opener() = std::move(opener);
    return old;
}
