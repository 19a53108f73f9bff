/*
 * Tells the window manager which frame functions and decorations a window offers by writing the
 * _MOTIF_WM_HINTS property through Qt's XCB connection; built without XCB, or running off X11,
 * nothing is written. OfferOnly writes the hints once, straight away. MakeModalFrame sets dialog
 * window flags and attaches a ModalFrame event filter, owned by the dialog. On every show event
 * that filter writes move and close hints, with resize when asked. Any minimisation is undone by a
 * queued restore. Writing the property needs the native window id, which SetMotifHints takes from
 * winId().
 */
#include "platform_qt/qt_window_decoration.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#ifdef NALF_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#endif

namespace qtplatform {

namespace {

#ifdef NALF_HAVE_XCB
// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr std::uint32_t HintsFunctions = 1u << 0;
constexpr std::uint32_t HintsDecorations = 1u << 1;
constexpr std::uint32_t FunctionResize = 1u << 1;
constexpr std::uint32_t FunctionMove = 1u << 2;
constexpr std::uint32_t FunctionMinimize = 1u << 3;
constexpr std::uint32_t FunctionClose = 1u << 5;
constexpr std::uint32_t DecorationBorder = 1u << 1;
constexpr std::uint32_t DecorationResizeHandle = 1u << 2;
constexpr std::uint32_t DecorationTitle = 1u << 3;
constexpr std::uint32_t DecorationMenu = 1u << 4;
constexpr std::uint32_t DecorationMinimize = 1u << 5;

// Interns the atom by name; with only_if_exists set to 0 the server creates it when it does not
// know it yet. A failed request gives XCB_ATOM_NONE. The reply is allocated by XCB, so it is freed
// here once the atom is copied out.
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
#endif

void SetMotifHints(QWidget* window, unsigned functions)
{
#ifdef NALF_HAVE_XCB
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Both a null native interface and a null connection mean there is no X11 display to write to.
    if (!x11 || !x11->connection())
        return;  // not on X11 (Wayland, offscreen): the window flags suffice
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t hintsAtom = Atom(connection, "_MOTIF_WM_HINTS");
    if (hintsAtom == XCB_ATOM_NONE)
        return;
    std::uint32_t motifFunctions = 0;
    // Border and title are always offered. Each requested function adds its own bit, and resize,
    // minimise and close also add the matching decoration: Move|Close gives
    // FunctionMove|FunctionClose and decorations border|title|menu, with no maximise bit in
    // either.
    std::uint32_t decorations = DecorationBorder | DecorationTitle;
    if (functions & Move)
        motifFunctions |= FunctionMove;
    if (functions & Resize) {
        motifFunctions |= FunctionResize;
        decorations |= DecorationResizeHandle;
    }
    if (functions & Minimise) {
        motifFunctions |= FunctionMinimize;
        decorations |= DecorationMinimize;
    }
    if (functions & Close) {
        motifFunctions |= FunctionClose;
        decorations |= DecorationMenu;
    }
    // Both flags are set, so the manager reads the functions and decorations fields; input mode
    // and status stay zero. The property is five 32-bit items and replaces any hints set before.
    const std::uint32_t hints[5] = {HintsFunctions | HintsDecorations, motifFunctions, decorations, 0, 0};
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, hintsAtom, hintsAtom, 32, 5, hints);
    // The flush sends the property at once, before Qt maps the window.
    xcb_flush(connection);
#else
    (void)window;
    (void)functions;
#endif
}

class ModalFrame final : public QObject {
public:
    ModalFrame(QWidget* dialog, bool resizable) : QObject(dialog), dialog_(dialog), resizable_(resizable)
    {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != dialog_)
            return false;
        // The hints are rewritten on every show, never with Minimise, so a dialog shown again
        // after being hidden still offers the same functions.
        if (event->type() == QEvent::Show)
            SetMotifHints(dialog_, Move | Close | (resizable_ ? Resize : 0u));
        else if (event->type() == QEvent::WindowStateChange && dialog_->isMinimized())
            QMetaObject::invokeMethod(
                dialog_, [d = dialog_] { d->setWindowState(d->windowState() & ~Qt::WindowMinimized); },
                Qt::QueuedConnection);
        // Returning false in every case lets the dialog handle each event as usual; the filter
        // only adds to it.
        return false;
    }

private:
    QWidget* dialog_;
    bool resizable_;
};

} // namespace

void OfferOnly(QWidget* window, unsigned functions) { SetMotifHints(window, functions); }

void MakeModalFrame(QWidget* dialog, bool resizable)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The filter's QObject parent is the dialog, so it is deleted with the dialog and needs no
    // other owner.
    new ModalFrame(dialog, resizable);
}

} // namespace qtplatform
