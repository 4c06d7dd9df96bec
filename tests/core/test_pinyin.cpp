/*
 * Checks how Chinese product names become searchable pinyin, from single GBK byte pairs up to
 * whole names. The search code cases cover the end result, initials followed by the full spelling,
 * while the character cases pin the readings it can be checked against. The generated table is
 * inspected directly for its size, its syllable order and the rows it must leave empty. Separate
 * cases cover upper-case pinyin from GBK text and the initials of ASCII words.
 */
#include "core/pinyin.h"
#include "core/pinyin_table.h"

#include <QtTest>

// Qt Test pairs each "_data" slot with the test slot of the same name and runs the test once per
// row, so the two must be renamed together.
class TestPinyin : public QObject {
    Q_OBJECT
private slots:
    void searchCode_data();
    void searchCode();
    void readingOfChar_data();
    void readingOfChar();
    void tableCoversTheGbkCharacters();
    void fullPinyinSeparated();
    void wordInitials_data();
    void wordInitials();
};

void TestPinyin::searchCode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("two characters") << QString("中国") << QString("zg zhongguo");
    QTest::newRow("characters and ascii") << QString("可口可乐500ml") << QString("kkkl500ml kekoukele500ml");
    QTest::newRow("blank inside is dropped") << QString("康师傅 红烧牛肉面")
                                             << QString("ksfhsnrm kangshifuhongshaoniuroumian");
    // A name wholly in ASCII yields only its word initials, with no blank and no second part.
    QTest::newRow("ascii words") << QString("Coca Cola") << QString("cc");
    QTest::newRow("ascii with digit word") << QString("iPhone 6s") << QString("i6");
    // An initial is the first character of a reading, not the whole of it: Ⅻ reads "12", so it
    // gives "1" on the left and "12" on the right.
    QTest::newRow("roman numeral") << QString("Ⅻ号") << QString("1h 12hao");
    QTest::newRow("full-width parentheses") << QString("（大）") << QString("(d) (da)");
    QTest::newRow("greek letter") << QString("α-乳") << QString("a-r a-ru");
    // An ASCII question mark anywhere in the name empties the whole code. The mark has to be
    // looked for in the name itself, since a character outside GBK also turns into '?' and must
    // still give "k? ke?".
    QTest::newRow("question mark") << QString("可乐?") << QString();
    QTest::newRow("full-width question mark is not one") << QString("可乐？") << QString("kl kele");
    QTest::newRow("ascii question mark") << QString("what?") << QString();
    QTest::newRow("blank") << QString("   ") << QString();
    QTest::newRow("empty") << QString() << QString();
    // Neither symbol has a reading, so both halves are empty and the blank that joins them is all
    // that remains.
    QTest::newRow("symbols without reading") << QString("※◆") << QString(" ");
    QTest::newRow("fixed readings") << QString("长乐行重") << QString("zlhz zhanglehangzhong");
    // The readings are 1, 2 and 20: their first digits make "122", the whole readings "1220".
    QTest::newRow("circled and parenthesised") << QString("①⑵⒛") << QString("122 1220");
    QTest::newRow("dropped ascii signs") << QString("奶_茶,/;=") << QString("nc naicha");
    QTest::newRow("kept ascii signs") << QString("茶!#$%&*+.:<>@[]^") << QString("c!#$%&*+.:<>@[]^ cha!#$%&*+.:<>@[]^");
    // Latin letters beside Chinese are lowered and kept one by one in both halves, rather than
    // reduced to a word initial.
    QTest::newRow("upper-case latin inside chinese") << QString("牛ABC") << QString("nabc niuabc");
    QTest::newRow("compatibility ideograph") << QString::fromUcs4(U"\uF92C") << QString("l lang");
    QTest::newRow("character outside gbk becomes '?'") << QString::fromUcs4(U"可\U0001F600") << QString("k? ke?");
    // The code goes into a column of 100 characters: 25 characters of "名"
    // give 25 initials, a blank and 100 letters of pinyin, cut after 100.
    QTest::newRow("long name cut to the column")
        << QString("名").repeated(25) << (QString(25, 'm') + " " + QString("ming").repeated(25)).left(100);
    // 150 one-letter words would give 150 initials; the limit of 100 holds for ASCII names too.
    QTest::newRow("long ascii name") << QString("a ").repeated(150) << QString(100, 'a');
}

void TestPinyin::searchCode()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(Pinyin_Search_Code(name), code);
}

void TestPinyin::readingOfChar_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("reading");
    QTest::newRow("zhang B3A4") << QByteArray("\xB3\xA4") << QByteArray("zhang");
    QTest::newRow("le C0D6") << QByteArray("\xC0\xD6") << QByteArray("le");
    QTest::newRow("hang D0D0") << QByteArray("\xD0\xD0") << QByteArray("hang");
    QTest::newRow("zhong D6D8") << QByteArray("\xD6\xD8") << QByteArray("zhong");
    QTest::newRow("zhong D6D0") << QByteArray("\xD6\xD0") << QByteArray("zhong");
    QTest::newRow("guo B9FA") << QByteArray("\xB9\xFA") << QByteArray("guo");
    QTest::newRow("lv C2C0") << QByteArray("\xC2\xC0") << QByteArray("lv");   // 驴
    QTest::newRow("nv C5AE") << QByteArray("\xC5\xAE") << QByteArray("nv");   // 女
    // The ü is written "v" in "lv" and "nv" but "u" in "lue", so a search must spell them the same
    // way.
    QTest::newRow("lue C2D4") << QByteArray("\xC2\xD4") << QByteArray("lue"); // 略
    QTest::newRow("A2A1 first small roman") << QByteArray("\xA2\xA1") << QByteArray("1");
    QTest::newRow("A2AA tenth small roman") << QByteArray("\xA2\xAA") << QByteArray("10");
    QTest::newRow("A2AB gap") << QByteArray("\xA2\xAB") << QByteArray();
    QTest::newRow("A2B1 first of 20") << QByteArray("\xA2\xB1") << QByteArray("1");
    // Numbers count up from the start of their run: C4 lies 0x13 = 19 places after B1, hence 20.
    // The next code, A2C5, starts again at 1.
    QTest::newRow("A2C4 twentieth") << QByteArray("\xA2\xC4") << QByteArray("20");
    QTest::newRow("A2C5 next run") << QByteArray("\xA2\xC5") << QByteArray("1");
    QTest::newRow("A2D8") << QByteArray("\xA2\xD8") << QByteArray("20");
    QTest::newRow("A2E2") << QByteArray("\xA2\xE2") << QByteArray("10");
    QTest::newRow("A2E3 gap") << QByteArray("\xA2\xE3") << QByteArray();
    QTest::newRow("A2E5") << QByteArray("\xA2\xE5") << QByteArray("1");
    QTest::newRow("A2F0 gap") << QByteArray("\xA2\xF0") << QByteArray();
    QTest::newRow("A2FC") << QByteArray("\xA2\xFC") << QByteArray("12");
    QTest::newRow("A2FD gap") << QByteArray("\xA2\xFD") << QByteArray();
    QTest::newRow("A2A0 low trail") << QByteArray("\xA2\xA0") << QByteArray();
    QTest::newRow("A3C1 full-width A") << QByteArray("\xA3\xC1") << QByteArray("A");
    QTest::newRow("A3E1 full-width a") << QByteArray("\xA3\xE1") << QByteArray("a");
    QTest::newRow("A3B5 full-width 5") << QByteArray("\xA3\xB5") << QByteArray("5");
    QTest::newRow("A3DB full-width [") << QByteArray("\xA3\xDB") << QByteArray("[");
    // The full-width minus has no reading, though the ASCII minus is kept in a search code, as
    // "a-r a-ru" shows.
    QTest::newRow("A3AD full-width minus") << QByteArray("\xA3\xAD") << QByteArray();
    QTest::newRow("A3A1 full-width !") << QByteArray("\xA3\xA1") << QByteArray();
    QTest::newRow("A6A1 alpha capital") << QByteArray("\xA6\xA1") << QByteArray("a");
    QTest::newRow("A6A8 theta capital") << QByteArray("\xA6\xA8") << QByteArray("th");
    QTest::newRow("A6D7 psi small") << QByteArray("\xA6\xD7") << QByteArray("ps");
    QTest::newRow("A6D8 omega small") << QByteArray("\xA6\xD8") << QByteArray("o");
    QTest::newRow("A6B9 gap") << QByteArray("\xA6\xB9") << QByteArray();
    QTest::newRow("A1A1 ideographic space") << QByteArray("\xA1\xA1") << QByteArray();
    QTest::newRow("A4A2 hiragana") << QByteArray("\xA4\xA2") << QByteArray();
    QTest::newRow("lead without trail") << QByteArray("\xB3") << QByteArray();
    // The literal is split because a hex escape takes every hex digit after it, so "\xB31" would
    // be read as one escape. The byte 0x31 is below 0x40, where GBK trail bytes begin.
    QTest::newRow("low second byte is two singles") << QByteArray("\xB3" "1") << QByteArray();
    QTest::newRow("ascii letter") << QByteArray("x") << QByteArray("x");
    QTest::newRow("ascii blank") << QByteArray(" ") << QByteArray();
    QTest::newRow("ascii apostrophe") << QByteArray("'") << QByteArray();
    QTest::newRow("ascii tilde") << QByteArray("~") << QByteArray();
    QTest::newRow("ascii double quote") << QByteArray("\"") << QByteArray("\"");
}

void TestPinyin::readingOfChar()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, reading);
    QCOMPARE(Pinyin_Of_Char(bytes.constData(), int(bytes.size())), reading);
    // On an empty reading left(1) is empty too, so characters without a reading must have no
    // initial either.
    QCOMPARE(Pinyin_Initial_Of_Char(bytes.constData(), int(bytes.size())), reading.left(1));
}

void TestPinyin::tableCoversTheGbkCharacters()
{
    // The GBK hanzi: close to 21,000 of the 24,066 codes carry a reading.
    QVERIFY2(pinyin_data::Filled_Cells > 20800 && pinyin_data::Filled_Cells < 21100,
             qPrintable(QString::number(pinyin_data::Filled_Cells)));
    // The symbol check below takes cell value 0 as no reading, so syllables count from 1. Pinning
    // "a" and "zuo" catches a list that has shifted against the indexes in the table.
    QCOMPARE(QByteArray(pinyin_data::Syllables[1]), QByteArray("a"));
    QCOMPARE(QByteArray(pinyin_data::Syllables[526]), QByteArray("zuo"));
    // Every GBK code in the hanzi areas GB2312 B0A1..F7FE has a reading.
    int missing = 0;
    // 72 lead bytes by 94 trail bytes, less the five skipped codes, makes 6,763 characters to look
    // up.
    for (int lead = 0xB0; lead <= 0xF7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail >= 0xFA) continue; // unassigned end of row D7
            // The casts keep the byte pattern where char is signed; without them the braces would
            // reject the narrowing from int.
            const char b[2] = {char(lead), char(trail)};
            if (Pinyin_Of_Char(b, 2).isEmpty()) ++missing;
        }
    QCOMPARE(missing, 0);
    // The table holds nothing for the symbol rows.
    int symbols = 0;
    // The table has 191 cells per lead byte, starting at 0x81 and trail 0x40, so A2A1 is cell 33 *
    // 191 + 97 = 6400. That cell must be 0 although A2A1 reads "1": readings in the symbol rows
    // come from outside this table.
    for (int lead = 0xA1; lead <= 0xA9; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            if (pinyin_data::Table[(lead - 0x81) * 191 + (trail - 0x40)]) ++symbols;
    QCOMPARE(symbols, 0);
}

void TestPinyin::fullPinyinSeparated()
{
    const QByteArray gbk("\xD6\xD0 \xB9\xFA" "1"); // 中 国1
    // The blank in the text adds nothing of its own, so the separated form has one blank between
    // readings, not two.
    QCOMPARE(Full_Pinyin(gbk, true), QByteArray("ZHONG GUO 1"));
    QCOMPARE(Full_Pinyin(gbk, false), QByteArray("ZHONGGUO1"));
    QCOMPARE(Pinyin_Initials_Of_Text(gbk), QByteArray("ZG1"));
}

void TestPinyin::wordInitials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separators");
    QTest::addColumn<QString>("initials");
    QTest::newRow("two words") << QString("coca cola") << QString(" ") << QString("CC");
    // The character after each separator counts as an initial, even another separator: "a", then
    // the second blank, then "b".
    QTest::newRow("run of blanks") << QString("a  b") << QString(" ") << QString("A B");
    // The separators are a set of single characters, not one string to match whole.
    QTest::newRow("several separators") << QString("x-y z") << QString(" -") << QString("XYZ");
    QTest::newRow("empty") << QString() << QString(" ") << QString();
}

void TestPinyin::wordInitials()
{
    QFETCH(QString, text);
    QFETCH(QString, separators);
    QFETCH(QString, initials);
    QCOMPARE(Word_Initials(text, separators), initials);
    // The empty row also requires that an empty text counts as all ASCII.
    QVERIFY(Is_All_Ascii(text));
}

QTEST_GUILESS_MAIN(TestPinyin)
#include "test_pinyin.moc"
