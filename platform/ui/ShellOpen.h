#pragma once

#include "platform/base/String.h"

#include <QUrl>

#include <functional>

// Opens an address or a document with the desktop's handler for it. The
// address goes to the handler as one argument, never through a shell command
// line. Tests replace the opener, so that no browser starts and the address
// asked for is recorded.

using UrlOpener = std::function<bool(const QUrl&)>;

// True when the desktop took the address.
bool OpenUrl(const QUrl& url);
// A local file by its path.
bool OpenLocalFile(const CString& path);
// Replaces the opener (an empty one restores the desktop's); returns the one
// it replaces.
UrlOpener SetUrlOpenerForTesting(UrlOpener opener);
