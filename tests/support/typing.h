#pragma once
// Typing any character into a widget, as a keyboard layout or an input
// method delivers it: a key press carrying the character as its text.
// (QTest::keyClicks maps only ASCII characters to keys.)

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QWidget>

inline void TypeText(QWidget* widget, const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&c, 1));
        QApplication::sendEvent(widget, &press);
    }
}

// Types `typed`, then pastes `pasted` from the clipboard unless it is empty.
inline void TypeThenPaste(QPlainTextEdit* field, const QString& typed, const QString& pasted)
{
    field->setFocus();
    TypeText(field, typed);
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        field->paste();
    }
}

// The columns of a table of typed and pasted texts with what a field that
// keeps only Windows-1252 characters holds afterwards and how often it beeps,
// and the rows every such field shares.
inline void AddWindows1252FieldRows()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("beeps");
    QTest::newRow("Italian text") << QString::fromUtf8("però ") << QString::fromUtf8("€ città")
                                  << QString::fromUtf8("però € città") << 0;
    QTest::newRow("typed A macron") << QString::fromUtf8("aĀb") << QString() << "ab" << 1;
    QTest::newRow("pasted Greek and emoji") << "x" << QString::fromUtf8("αβ \U0001F600 y") << "x  y" << 1;
}
