/*
 * Holds one process-wide handler under a mutex; AfxMessageBox uses it when set, else prints the
 * text and answers by itself.
 */
#include "platform/base/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

std::mutex g_lock;
MessageBoxHandler g_handler;

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard lock(g_lock);
    return std::exchange(g_handler, std::move(handler));
}

int AfxMessageBox(const CString& text, UINT type)
{
    MessageBoxHandler handler;
    {
        std::lock_guard lock(g_lock);
        // Copied so the handler runs without the lock held and may replace itself.
        handler = g_handler;
    }
    if (handler)
        return handler(text, type);
    std::fprintf(stderr, "tandemwisp: %s\n", text.c_str());
    // The low four bits pick the buttons: MB_YESNO answers IDYES, MB_OK answers IDOK.
    return (type & 0x0F) == MB_YESNO || (type & 0x0F) == MB_YESNOCANCEL ? IDYES : IDOK;
}
