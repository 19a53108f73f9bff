#include "platform_qt/qt_entry_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <string>

#include "platform_qt/qt_accessibility.h"
#include "ui/user_interface.h"
#include "text/code_page.h"

namespace qtplatform {

namespace {

// The 8-bit codes of the characters a key press types, in the form a Windows
// edit field receives them: Backspace 8, Tab 9, Enter 13, Escape 27, and
// Control with a letter the control code (Ctrl+C 3, Ctrl+V 22, Ctrl+X 24),
// whatever text the platform attached. Empty for keys that type nothing
// (arrows, Delete, Home, function keys, modifiers alone).
std::string TypedCodes(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Backspace: return std::string(1, '\b');
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return std::string(1, '\t');
    case Qt::Key_Return:
    case Qt::Key_Enter: return std::string(1, '\r');
    case Qt::Key_Escape: return std::string(1, '\x1b');
    case Qt::Key_Delete: return {};
    default: break;
    }
    if ((key.modifiers() & Qt::ControlModifier) && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z)
        return std::string(1, static_cast<char>(key.key() - Qt::Key_A + 1));
    if ((key.modifiers() & Qt::ControlModifier) && !(key.modifiers() & Qt::AltModifier))
        return {};  // Control with a digit or a sign types nothing
    // Windows reports AltGr as Control+Alt: what it types goes through the
    // filter like any other character.
    // Anything outside Windows-1252 becomes '?', which the filter refuses too.
    return text::Utf8ToCp1252(key.text().toStdString());
}

class EntryKeys final : public QObject {
public:
    EntryKeys(QLineEdit* entry, EntryKeyHandlers handlers)
        : QObject(entry), entry_(entry), handlers_(std::move(handlers))
    {
        entry->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != entry_)
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // Claim Control+letter and the paste keys for the entry, so that
            // no shortcut acts on them; the key press below then decides.
            auto* key = static_cast<QKeyEvent*>(event);
            const bool controlLetter = (key->modifiers() & Qt::ControlModifier)
                                       && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
            if (controlLetter || key->matches(QKeySequence::Paste)) {
                event->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            const std::string codes = TypedCodes(*key);
            if (codes.empty())
                return key->matches(QKeySequence::Paste);  // Shift+Insert would bypass the filter
            for (const char c : codes) {
                auto code = static_cast<unsigned char>(c);
                handlers_.keyPress(code);
                if (code == 0)
                    return true;  // refused: the key does not reach the entry
            }
            return false;
        }
        case QEvent::KeyRelease:
            // A held key repeats; only its final release counts.
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
                handlers_.keyUp();
            return false;
        case QEvent::FocusIn: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason
                && reason != Qt::PopupFocusReason)
                entry_->selectAll();
            return false;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The middle button pastes the X11 selection.
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        default:
            return false;
        }
    }

private:
    QLineEdit* entry_;
    EntryKeyHandlers handlers_;
};

// Text that a screen reader sets meets the rules of typed text: each
// character is offered to the character-typed handler, and the first one it
// refuses leaves the entry as it was; otherwise the text goes in without
// the control characters, which type nothing into a field, and the
// key-released handler applies the length rule.
void TypeOfferedText(QLineEdit* entry, const EntryKeyHandlers& handlers, const QString& text)
{
    std::string kept;
    for (const char c : text::Utf8ToCp1252(text.toStdString())) {
        auto code = static_cast<unsigned char>(c);
        handlers.keyPress(code);
        if (code == 0)
            return;
        if (code >= 32)
            kept.push_back(static_cast<char>(code));
    }
    entry->setText(QString::fromStdString(text::Cp1252ToUtf8(kept)));
    handlers.keyUp();
}

} // namespace

void EmulateWindowsEntryKeys(QLineEdit* entry, EntryKeyHandlers handlers)
{
    // Pasting, dropping and typing through an input method would all bypass
    // the character filter.
    entry->setContextMenuPolicy(Qt::NoContextMenu);
    entry->setAcceptDrops(false);
    entry->setAttribute(Qt::WA_InputMethodEnabled, false);
    RouteAccessibleText(entry, [entry, handlers](const QString& text) {
        ui::RunReportingErrors([&] { TypeOfferedText(entry, handlers, text); });
    });
    new EntryKeys(entry, std::move(handlers));
}

} // namespace qtplatform
