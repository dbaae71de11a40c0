// Top-level windows of an X display as a window manager sees them: names, dialog type, closing.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <vector>

// Xlib last: its macros clash with names in other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kvtest::x11 {

// A connection to the test's X server. Windows come and go between a listing and the next call about one:
// such a vanished window is skipped, not fatal (Xlib's own handler would end the test process and leave
// the program and its X server running).
inline Display* openDisplay(const QString& name) {
    Display* d = XOpenDisplay(name.toLatin1().constData());
    if (d) XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    return d;
}

inline QString windowName(Display* d, Window w) {
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    QString s;
    if (XGetWindowProperty(d, w, netName, 0, 4096, False, utf8, &type, &format, &n, &after, &data) == Success &&
        data)
        s = QString::fromUtf8(reinterpret_cast<char*>(data), static_cast<int>(n));
    if (data) XFree(data);
    return s;
}

inline bool isDialog(Display* d, Window w) {
    const Atom typeAtom = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, w, typeAtom, 0, 16, False, XA_ATOM, &type, &format, &n, &after, &data) == Success &&
        data) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < n; ++i)
            found = found || atoms[i] == dialog;
    }
    if (data) XFree(data);
    return found;
}

struct TopWindow {
    Window id;
    QString name;
    bool dialog;
};

inline std::vector<TopWindow> viewableWindows(Display* d) {
    std::vector<TopWindow> out;
    Window r, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &r, &parent, &children, &count)) return out;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        const QString name = windowName(d, children[i]);
        if (!name.isEmpty()) out.push_back({children[i], name, isDialog(d, children[i])});
    }
    if (children) XFree(children);
    return out;
}

inline void closeAsWindowManager(Display* d, Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &ev);
    XFlush(d);
}

// Whether a second box would come after the user answered the first: the user closes the main window. A
// box the program shows holds that close back (it blocks the windows under it), so either the program ends
// with no box shown, or the box shows and the program stays. Waits, within the bound, for one of the two;
// returns the boxes named boxName that came up meanwhile.
inline std::vector<Window> closeMainAndCatchBoxes(QProcess& app, Display* d, Window main, const QString& boxName,
                                                  int boundMs) {
    closeAsWindowManager(d, main);
    std::vector<Window> boxes;
    QElapsedTimer waited;
    waited.start();
    while (boxes.empty() && app.state() == QProcess::Running && waited.elapsed() < boundMs) {
        for (const TopWindow& w : viewableWindows(d))
            if (w.dialog && w.name == boxName) boxes.push_back(w.id);
        if (boxes.empty()) app.waitForFinished(50); // polls the X server while the program runs
    }
    return boxes;
}

} // namespace kvtest::x11
