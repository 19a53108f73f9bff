#pragma once
// Typing any character into a widget, as a keyboard layout or an input
// method delivers it: a key press carrying the character as its text.
// (QTest::keyClicks maps only ASCII characters to keys.)

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

inline void TypeText(QWidget* widget, const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&c, 1));
        QApplication::sendEvent(widget, &press);
    }
}
