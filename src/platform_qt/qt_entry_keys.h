#pragma once
// A single-line edit field that receives its keyboard as a Windows edit
// field does: every key that types a character is offered first, as its
// 8-bit code, to the window's character-typed handler, which may drop it;
// the final release of a key reaches the window's key-released handler.
// Nothing reaches the field past that filter: pasting by any key or mouse
// button, dropping and input methods are closed, and the field selects its
// whole text when it gains the focus, except from a mouse click.

#include <functional>

class QLineEdit;

namespace qtplatform {

struct EntryKeyHandlers {
    // The typed character's code; set to 0 to drop the character.
    std::function<void(unsigned char&)> keyPress;
    // A key's final release (not its auto-repeats).
    std::function<void()> keyUp;
};

// Routes the entry's keyboard through the handlers, for the entry's life.
void EmulateWindowsEntryKeys(QLineEdit* entry, EntryKeyHandlers handlers);

} // namespace qtplatform
