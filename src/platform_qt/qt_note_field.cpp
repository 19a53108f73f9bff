#include "platform_qt/qt_note_field.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>

namespace qtplatform {

std::vector<std::string> DisplayedLines(QPlainTextEdit* field)
{
    std::vector<std::string> lines;
    QTextDocument* document = field->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block);  // lays the block out if it is not yet
        const QTextLayout* blockLayout = block.layout();
        const QString text = block.text();
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            lines.push_back(text.mid(line.textStart(), line.textLength()).toStdString());
        }
    }
    // A text ending with a line break shows an empty last line, which does
    // not count.
    if (!lines.empty() && document->lastBlock().text().isEmpty())
        lines.pop_back();
    return lines;
}

void LayOutAtCurrentWidth(QPlainTextEdit* field)
{
    // The field places its viewport, whose resize sets the text width.
    field->ensurePolished();
    QResizeEvent placeViewport(field->size(), QSize());
    QCoreApplication::sendEvent(field, &placeViewport);
    QResizeEvent layOut(field->viewport()->size(), QSize());
    QCoreApplication::sendEvent(field->viewport(), &layOut);
}

void SetFieldHeight(QPlainTextEdit* field, int height) { field->resize(field->width(), height); }

void LimitInsertion(QPlainTextEdit* field, int position, int added, int maxLength)
{
    QTextDocument* document = field->document();
    // characterCount() includes one separator per block, and one more at the end.
    auto length = [document] { return document->characterCount() - 1 + document->blockCount() - 1; };
    if (added <= 0 || length() <= maxLength)
        return;
    // Drop the end of what was just inserted, so the limit holds whether
    // the text was typed, pasted or dropped.
    int end = std::min(position + added, document->characterCount() - 1);
    QTextCursor cursor(document);
    cursor.joinPreviousEditBlock();
    while (length() > maxLength && end > position) {
        cursor.setPosition(end - 1);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        --end;
    }
    cursor.endEditBlock();
}

namespace {

class KeysAndFocus final : public QObject {
public:
    KeysAndFocus(QPlainTextEdit* field, FieldFocusHandlers handlers)
        : QObject(field), field_(field), handlers_(std::move(handlers))
    {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != field_)
            return false;
        switch (event->type()) {
        case QEvent::KeyRelease:
            handlers_.keyUp(static_cast<QKeyEvent*>(event)->key());
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                break;
            if (event->type() == QEvent::FocusIn)
                handlers_.enter();
            else
                handlers_.exit();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    QPlainTextEdit* field_;
    FieldFocusHandlers handlers_;
};

} // namespace

void WatchKeysAndFocus(QPlainTextEdit* field, FieldFocusHandlers handlers)
{
    new KeysAndFocus(field, std::move(handlers));
}

} // namespace qtplatform
