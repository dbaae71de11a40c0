/*
 * Decides whether this program can read screen pixels. screenReadable first tries a 1×1 grab of
 * the primary screen. On an X connection it then lists the extensions the server shows, and a list
 * holding nothing but XC-MISC and BIG-REQUESTS counts as untrusted.
 */
#include "platform/view/screenaccess.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <memory>
#include <xcb/xcb.h>

namespace kv::screenaccess {

namespace {

// The extensions the X connection of this program sees; empty off X.
QStringList seenExtensions(bool& onX) {
    // onX stays false on each early return before a connection is found, so the caller treats the
    // desktop as not X.
    onX = false;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return {};
    onX = true;
    // xcb allocates the reply with malloc, so std::free releases it on every return path.
    const std::unique_ptr<xcb_list_extensions_reply_t, decltype(&std::free)> reply(
        xcb_list_extensions_reply(c, xcb_list_extensions(c), nullptr), &std::free);
    // A failed request returns an empty list with onX already true, which untrustedByExtensions
    // counts as untrusted.
    if (!reply) return {};
    QStringList names;
    for (auto it = xcb_list_extensions_names_iterator(reply.get()); it.rem; xcb_str_next(&it))
        names << QString::fromLatin1(xcb_str_name(it.data), xcb_str_name_length(it.data));
    return names;
}

} // namespace

bool untrustedByExtensions(const QStringList& extensions) {
    // A single name outside the two makes the connection trusted; an empty list falls through to
    // true.
    for (const QString& name : extensions)
        if (name != QLatin1String("XC-MISC") && name != QLatin1String("BIG-REQUESTS")) return false;
    return true;
}

bool screenReadable() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // A null grab means no pixels at all, whatever the connection.
    if (!screen || screen->grabWindow(0, 0, 0, 1, 1).isNull()) return false;
    bool onX = false;
    const QStringList extensions = seenExtensions(onX);
    // Off X, the grab's success alone decides.
    return !onX || !untrustedByExtensions(extensions);
}

} // namespace kv::screenaccess
