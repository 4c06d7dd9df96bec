#pragma once
// Text typed into a box one character at a time as a keyboard or an input
// method gives it: one key event per character, its text the whole
// character (a character beyond the basic plane is one key, its two UTF-16
// units together; a combining mark a key of its own). And the items and
// searches of such text the item searches are tried with.
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "support/window_input.h"

inline void Type_Characters(QWidget* box, const QString& text)
{
    Window_Type_Into(box, QString());
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        Window_Key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        Window_Key(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
    }
}

// Items (barcode, name) whose names hold characters beyond the basic plane
// (two UTF-16 units, one character to the engine), an emoji, a combining
// mark and a letter with three cases.
struct Wide_Text_Item {
    QString barcode;
    QString name;
};
inline QList<Wide_Text_Item> Wide_Text_Items()
{
    return {{QStringLiteral("N1"), QString::fromUcs4(U"\U00020000\U00020001\U00020002茶")},
            {QStringLiteral("N2"), QString::fromUcs4(U"a\U00020000b")},
            {QStringLiteral("N3"), QString::fromUcs4(U"茶\U0001F600王e\u0301")},
            {QStringLiteral("N4"), QString::fromUcs4(U"Cafe\u0301 \u01C5")},
            {QStringLiteral("N5"), QString::fromUcs4(U"\U00020001\U00020000")}};
}

// The searches of them: columns "text" and "barcodes" (the items whose
// names hold the text, letter case ignored), under three characters and
// over.
inline void Wide_Text_Searches_Data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("barcodes");
    QTest::newRow("two beyond the basic plane") << QString::fromUcs4(U"\U00020000\U00020001") << QStringList{"N1"};
    QTest::newRow("a letter and one beyond") << QString::fromUcs4(U"a\U00020000") << QStringList{"N2"};
    QTest::newRow("three beyond") << QString::fromUcs4(U"\U00020000\U00020001\U00020002") << QStringList{"N1"};
    QTest::newRow("one beyond and a letter, upper case") << QString::fromUcs4(U"\U00020000B") << QStringList{"N2"};
    QTest::newRow("an emoji between") << QString::fromUcs4(U"茶\U0001F600王") << QStringList{"N3"};
    QTest::newRow("an emoji and a character") << QString::fromUcs4(U"\U0001F600王") << QStringList{"N3"};
    QTest::newRow("a combining mark") << QString::fromUcs4(U"e\u0301") << QStringList{"N3", "N4"};
    QTest::newRow("combining, upper case") << QString::fromUcs4(U"CAFE\u0301") << QStringList{"N4"};
    QTest::newRow("a letter of three cases") << QString::fromUcs4(U"\u0301 \u01C6") << QStringList{"N4"};
    QTest::newRow("found nowhere") << QString::fromUcs4(U"\U00020002\U00020001\U00020000") << QStringList{};
}
