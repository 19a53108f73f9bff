#pragma once
// Multi-line fields whose text ends up in a Windows-1252 file keep only the
// characters that file can hold.

class QTextDocument;

namespace qtplatform {

// Removes, from the `added` characters inserted at `position`, those that
// Windows-1252 cannot hold; line breaks stay. Returns how many it removed.
// Call it from the document's contentsChange, before anything else reads
// the insertion: typing, pasting, dropping and input methods all pass there.
int RemoveCharactersOutsideCp1252(QTextDocument* document, int position, int added);

} // namespace qtplatform
