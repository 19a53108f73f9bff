/*
 * Replaces Qt's accessible interfaces for chosen widgets through a factory installed once. A
 * widget carrying the role property gets a plain QAccessibleWidget with that role. A line edit
 * registered in the routing map gets EntryAccessible, which reads text, selection and caret from
 * the entry but queues every write to the registered callback instead of changing the entry. A
 * registration is removed when its entry is destroyed.
 */
#include "platform_qt/qt_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

#include <map>

namespace qtplatform {

namespace {

// An entry's text as assistive technology reads it, and the way its writes
// take to the program's own rules.
class EntryAccessible final : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    EntryAccessible(QLineEdit* entry, std::function<void(const QString&)> offered)
        : QAccessibleWidget(entry, QAccessible::EditableText), offered_(std::move(offered))
    {
    }

    // Only the two text interfaces are added here; any other request goes to QAccessibleWidget.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Editable and read-only follow the entry's own read-only flag on every query.
        state.editable = !Entry()->isReadOnly();
        state.readOnly = Entry()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text which) const override
    {
        return which == QAccessible::Value ? Entry()->text() : QAccessibleWidget::text(which);
    }

    void setText(QAccessible::Text which, const QString& text) override
    {
        // A value set by assistive technology is offered to the callback and never written into
        // the entry.
        if (which == QAccessible::Value)
            Offer(text);
        else
            QAccessibleWidget::setText(which, text);
    }

    // Reading.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // Only one selection exists. Its end is the start plus the selected text's length, e.g.
        // start 2 with "abc" selected gives offsets 2 to 5.
        if (selectionIndex == 0 && Entry()->hasSelectedText()) {
            *startOffset = Entry()->selectionStart();
            *endOffset = *startOffset + static_cast<int>(Entry()->selectedText().size());
        }
    }
    int selectionCount() const override { return Entry()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { Entry()->deselect(); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        // Offsets become a start and a length, as QLineEdit expects.
        Entry()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return Entry()->cursorPosition(); }
    void setCursorPosition(int position) override { Entry()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        return Entry()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Entry()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QLineEdit* entry = Entry();
        const QFontMetrics metrics(entry->font());
        const QString all = entry->text();
        // The text starts where the caret stands before its first character.
        const int left = entry->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x()
                         - metrics.horizontalAdvance(all.left(entry->cursorPosition()));
        // E.g. a caret after 3 characters centred at x 40, with those characters measuring 24,
        // puts the text start at 16. Offset 1 then lies at 16 plus the first character's width.
        const int x = left + metrics.horizontalAdvance(all.left(offset));
        // Past the last character there is no glyph to measure, so a 1-pixel-wide rectangle marks
        // the end.
        const int width = offset < all.size() ? metrics.horizontalAdvance(all.at(offset)) : 1;
        // Vertically centred in the entry at one line's height, then mapped to screen coordinates.
        const QRect local(x, (entry->height() - metrics.height()) / 2, width, metrics.height());
        return QRect(entry->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Entry()->cursorPositionAt(Entry()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // Moving the caret to the end and then to the start makes the entry scroll to show the
        // substring's end, then its start.
        Entry()->setCursorPosition(endIndex);
        Entry()->setCursorPosition(startIndex);
    }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        // No text attributes: one empty run spans the whole text.
        return {};
    }

    // Writing: the whole new text goes to the program's rules.
    void deleteText(int startOffset, int endOffset) override
    {
        // Each edit is applied to a copy of the current text, and the whole result is offered; the
        // entry itself is left unchanged.
        Offer(Entry()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString& text) override { Offer(Entry()->text().insert(offset, text)); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        Offer(Entry()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    QLineEdit* Entry() const { return static_cast<QLineEdit*>(widget()); }

    void Offer(const QString& text)
    {
        // Queued on the entry, so the callback runs after the accessibility call returns. The
        // lambda copies both the callback and the text, so it does not rely on this interface
        // still existing.
        QMetaObject::invokeMethod(
            Entry(), [offered = offered_, text] { offered(text); }, Qt::QueuedConnection);
    }

    std::function<void(const QString&)> offered_;
};

const char* const RoleProperty = "nalfAccessibleRole";

std::map<const QObject*, std::function<void(const QString&)>>& RoutedEntries()
{
    // Keyed by the entry's address. A function-local static, so it exists before the first
    // registration.
    static std::map<const QObject*, std::function<void(const QString&)>> entries;
    return entries;
}

QAccessibleInterface* Factory(const QString& /*className*/, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // The role property is checked before the routing map, so a widget with both gets the plain
    // interface.
    if (const QVariant role = widget->property(RoleProperty); role.isValid())
        return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
    if (const auto routed = RoutedEntries().find(object); routed != RoutedEntries().end())
        return new EntryAccessible(static_cast<QLineEdit*>(widget), routed->second);
    // Returning nullptr lets Qt build its default interface.
    return nullptr;
}

// Makes the factory take the widget from now on. An interface Qt already
// made for it (setting its accessible name does, while a screen reader is
// listening) is dropped, so that the next query goes to the factory.
void TakeOver(QWidget* widget)
{
    // The factory is installed on the first takeover only.
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(&Factory);
    }
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(widget);
    // An interface of the wanted kind is kept: an EntryAccessible, or one whose role already
    // matches the property.
    if (current && !dynamic_cast<EntryAccessible*>(current)
        && current->role() != static_cast<QAccessible::Role>(widget->property(RoleProperty).toInt()))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

} // namespace

void ExposeAsWindow(QWidget* window)
{
    window->setProperty(RoleProperty, static_cast<int>(QAccessible::Window));
    TakeOver(window);
}

void ExposeAsGroup(QWidget* panel)
{
    panel->setProperty(RoleProperty, static_cast<int>(QAccessible::Grouping));
    TakeOver(panel);
}

void RouteAccessibleText(QLineEdit* entry, std::function<void(const QString&)> offered)
{
    RoutedEntries()[entry] = std::move(offered);
    // Erases by address when the entry is destroyed, so a later widget at the same address is not
    // treated as routed.
    QObject::connect(entry, &QObject::destroyed, [entry] { RoutedEntries().erase(entry); });
    // Comes after the map entry exists, so the factory finds the callback on the next query.
    TakeOver(entry);
}

} // namespace qtplatform
