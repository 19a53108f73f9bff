#include "platform_qt/qt_text_filter.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "text/code_page.h"

namespace qtplatform {

namespace {

bool Kept(QChar c)
{
    // Block and line separators are the field's line breaks (CR LF in the file).
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
        return true;
    // Surrogates are halves of characters beyond the Basic Multilingual
    // Plane, none of which Windows-1252 holds.
    return !c.isSurrogate() && text::IsCp1252Character(c.unicode());
}

} // namespace

int RemoveCharactersOutsideCp1252(QTextDocument* document, int position, int added)
{
    int removed = 0;
    const int end = std::min(position + added, document->characterCount() - 1);
    QTextCursor cursor(document);
    for (int i = end - 1; i >= position; --i) {
        if (Kept(document->characterAt(i)))
            continue;
        if (removed == 0)
            cursor.joinPreviousEditBlock();  // one undo step with the insertion
        cursor.setPosition(i);
        cursor.setPosition(i + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        ++removed;
    }
    if (removed > 0)
        cursor.endEditBlock();
    return removed;
}

} // namespace qtplatform
