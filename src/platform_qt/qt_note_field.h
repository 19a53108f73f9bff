#pragma once
// A multi-line text field as a Windows memo: its lines as it displays them,
// a height that changes while the top stays, a length limit counted with
// CR LF line breaks, and the keys and focus changes its window handles.

#include <functional>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace qtplatform {

// The lines as the field displays them, word-wrapped pieces included; an
// empty last line does not count and an empty field has none. UTF-8.
std::vector<std::string> DisplayedLines(QPlainTextEdit* field);

// Lays the text out at the field's width now, before the field is first
// shown (Qt sizes its viewport, and so the text width, only then).
void LayOutAtCurrentWidth(QPlainTextEdit* field);

// Only the height changes; the field grows and shrinks downwards.
void SetFieldHeight(QPlainTextEdit* field, int height);

// Drops the end of the `added` characters inserted at `position` until the
// text, counted with a line break as two characters, holds at most
// maxLength. One undo step with the insertion.
void LimitInsertion(QPlainTextEdit* field, int position, int added, int maxLength);

struct FieldFocusHandlers {
    std::function<void(int key)> keyUp;  // Qt's key code of the released key
    std::function<void()> enter;
    std::function<void()> exit;
};

// Calls the handlers for the field's key releases and for focus moving to
// or from it within its window; the window losing or regaining activation
// (a dialog, another program) is no focus change.
void WatchKeysAndFocus(QPlainTextEdit* field, FieldFocusHandlers handlers);

} // namespace qtplatform
