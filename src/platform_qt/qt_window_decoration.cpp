#include "platform_qt/qt_window_decoration.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>

#ifdef NALF_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#endif

namespace platform {

#ifdef NALF_HAVE_XCB
namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr std::uint32_t HintsFunctions = 1u << 0;
constexpr std::uint32_t HintsDecorations = 1u << 1;
constexpr std::uint32_t FunctionMove = 1u << 2;
constexpr std::uint32_t DecorationBorder = 1u << 1;
constexpr std::uint32_t DecorationTitle = 1u << 3;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

void SetMotifHints(xcb_connection_t* connection, xcb_window_t window, std::uint32_t decorations)
{
    const xcb_atom_t hintsAtom = Atom(connection, "_MOTIF_WM_HINTS");
    if (hintsAtom == XCB_ATOM_NONE)
        return;
    const std::uint32_t hints[5] = {HintsFunctions | HintsDecorations, FunctionMove, decorations, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, hintsAtom, hintsAtom, 32, 5, hints);
    xcb_flush(connection);
}

// True when the manager still offers closing or minimising the window.
bool ManagerKeepsButtons(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t allowedActions)
{
    const xcb_atom_t close = Atom(connection, "_NET_WM_ACTION_CLOSE");
    const xcb_atom_t minimize = Atom(connection, "_NET_WM_ACTION_MINIMIZE");
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, allowedActions, XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return false;
    bool keeps = false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i)
        keeps = keeps || atoms[i] == close || atoms[i] == minimize;
    std::free(reply);
    return keeps;
}

// Watches the windows that asked for a title bar without buttons. A manager
// that honours the Motif functions leaves closing and minimising out of
// _NET_WM_ALLOWED_ACTIONS; one that lists them anyway (openbox) would draw
// their buttons on any title bar, so the window gets a frame without one.
class ButtonWatch final : public QAbstractNativeEventFilter {
public:
    ButtonWatch(xcb_connection_t* connection)
        : connection_(connection), allowedActions_(Atom(connection, "_NET_WM_ALLOWED_ACTIONS"))
    {
    }

    // The decorations to ask for: a title bar until the manager showed that
    // it would put buttons on it.
    std::uint32_t Decorations(xcb_window_t window)
    {
        windows_.insert(window);
        return untitled_.count(window) != 0 ? DecorationBorder : DecorationBorder | DecorationTitle;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // Once per window: the manager announces its actions anew after
        // every change of the hints.
        if (notify->atom == allowedActions_ && notify->state == XCB_PROPERTY_NEW_VALUE
            && windows_.count(notify->window) != 0 && untitled_.count(notify->window) == 0
            && ManagerKeepsButtons(connection_, notify->window, allowedActions_)) {
            untitled_.insert(notify->window);
            SetMotifHints(connection_, notify->window, DecorationBorder);
        }
        return false;
    }

private:
    xcb_connection_t* connection_;
    xcb_atom_t allowedActions_;
    std::set<xcb_window_t> windows_;
    std::set<xcb_window_t> untitled_;
};

} // namespace
#endif

void ShowTitleBarWithoutButtons(QWidget* window)
{
#ifdef NALF_HAVE_XCB
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;  // not on X11 (Wayland, offscreen): the window flags suffice
    xcb_connection_t* connection = x11->connection();
    static ButtonWatch* watch = nullptr;  // one per process, for the application's life
    if (!watch) {
        watch = new ButtonWatch(connection);
        qGuiApp->installNativeEventFilter(watch);
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    SetMotifHints(connection, id, watch->Decorations(id));
#else
    (void)window;
#endif
}

} // namespace platform
