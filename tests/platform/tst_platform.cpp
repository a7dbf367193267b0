/*
 * Exercises the integer parser, the CP932 codec, the RichEdit editor and the message box whose
 * contents can be copied as text. A test with a matching _data slot runs once for each row of that
 * table, and QFETCH looks its columns up by name, so names and types must agree in both slots.
 * Each editor test builds its own RichEdit, so no text, selection or undo history carries over.
 * Editor positions count a line break as two characters, CR and LF, while the underlying
 * QTextDocument counts it as one; most of the editor checks rest on that difference.
 */
#include "platform/CopyableMessageBox.h"
#include "platform/Cp932.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"
#include "platform/StrToInt.h"

#include <QPushButton>
#include <QTest>

class TestPlatform : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void strToInt_data();
    void strToInt();
    void strToIntErrorMessage();

    void cp932RoundTrip_data();
    void cp932RoundTrip();
    void cp932InvalidBytesSurvive();
    void cp932VariantsEncodeToTheirBytes_data();
    void cp932VariantsEncodeToTheirBytes();
    void cp932RefusesWhatItCannotEncode();
    void cp932ByteLength();

    void positionsCountBreaksAsTwo();
    void positionInsideBreakRoundsForward();
    void replaceSelectionIsOutsideUndo();
    void addLineAndClear();
    void linesWithoutWrap_data();
    void linesWithoutWrap();
    void shiftEnterInsertsAPlainBreak();

    void messageBoxCopiesAsText();
};

void TestPlatform::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "60" << true << 60;
    QTest::newRow("leading zero") << "060" << true << 60;
    QTest::newRow("plus") << "+60" << true << 60;
    QTest::newRow("minus") << "-5" << true << -5;
    QTest::newRow("dollar hex") << "$A" << true << 10;
    QTest::newRow("0x hex") << "0x200" << true << 512;
    QTest::newRow("0X hex") << "0X1f" << true << 31;
    // The sign applies to the value behind the prefix: -$10 is minus 16.
    QTest::newRow("negative hex") << "-$10" << true << -16;
    // Hex is read as a 32-bit pattern in two's complement, so $FFFFFFFF is -1 and $80000000 is the
    // smallest int.
    QTest::newRow("hex full pattern") << "$FFFFFFFF" << true << -1;
    QTest::newRow("hex sign bit") << "$80000000" << true << int(-2147483648LL);
    QTest::newRow("int max") << "2147483647" << true << 2147483647;
    QTest::newRow("int min") << "-2147483648" << true << int(-2147483648LL);
    // Decimal has to fit the int range. 2147483648 fails here although $80000000, the same
    // magnitude in hex, is accepted.
    QTest::newRow("beyond int max") << "2147483648" << false << 0;
    QTest::newRow("beyond 32 bits hex") << "$100000000" << false << 0;
    QTest::newRow("huge") << "99999999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("prefix only") << "$" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("inner blank") << "1 2" << false << 0;
    // QChar counts these as digits too, so a parser built on its digit test would wrongly take
    // them.
    QTest::newRow("full-width digits") << "１２" << false << 0;
    QTest::newRow("upper case word") << "ALL" << false << 0;
}

void TestPlatform::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const auto parsed = tryStrToInt(text);
    // Checked before the value is read, because dereferencing an empty optional is undefined. In
    // the failing rows the 0 is only a filler.
    QCOMPARE(parsed.has_value(), ok);
    if (ok)
        QCOMPARE(*parsed, value);
}

void TestPlatform::strToIntErrorMessage()
{
    try {
        StrToInt(QStringLiteral("abc"));
        // QFAIL records the failure and leaves the slot. Without it a call that threw nothing
        // would pass unnoticed.
        QFAIL("no error");
    } catch (const PlatformError& e) {
        QCOMPARE(e.message(), QStringLiteral("'abc' は整数ではありません"));
    }
}

void TestPlatform::cp932RoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii with backslash and tilde") << QByteArray("a\\b~c") << QStringLiteral("a\\b~c");
    QTest::newRow("hiragana") << QByteArray("\x82\xa0\x82\xa2") << QStringLiteral("あい");
    QTest::newRow("half-width kana") << QByteArray("\xb1\xb2") << QStringLiteral("ｱｲ");
    // 81 60 decodes to U+FF5E, the full-width tilde, not to the wave dash U+301C; that one is
    // covered by the one-way table further down.
    QTest::newRow("wave dash row") << QByteArray("\x81\x60") << QStringLiteral("\uff5e");
    QTest::newRow("NEC special") << QByteArray("\x87\x40") << QStringLiteral("①");
    // CP932 holds this character at ED 40 as well, so the row also fixes which of the two codes
    // the encoder picks.
    QTest::newRow("IBM extension") << QByteArray("\xfa\x5c") << QStringLiteral("\u7e8a");
    QTest::newRow("user-defined area") << QByteArray("\xf0\x40") << QStringLiteral("\ue000");
    QTest::newRow("control bytes unchanged") << QByteArray("\x1a\x1c\x7f", 3) << QStringLiteral("\x1a\x1c\x7f");
    // The trail byte equals an ASCII backslash. Code that looks at single bytes would split the
    // character here.
    QTest::newRow("second byte is 0x5c") << QByteArray("\x95\x5c") << QStringLiteral("表");
}

void TestPlatform::cp932RoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // Both directions are checked against the same row: neither may report a problem, and the
    // bytes must come back exactly.
    const Cp932::Decoded decoded = Cp932::decode(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.invalidBytes, 0);
    const Cp932::Encoded encoded = Cp932::encode(text);
    QCOMPARE(encoded.badIndex, -1);
    QCOMPARE(encoded.bytes, bytes);
}

void TestPlatform::cp932InvalidBytesSurvive()
{
    // A lead byte followed by ASCII, bytes CP932 never uses, and a lead byte at the very end.
    const QByteArray bytes("a\x81 b\xa0\xfd\xfe\xff\x82", 10);
    const Cp932::Decoded decoded = Cp932::decode(bytes);
    // The six are 81, A0, FD, FE, FF and 82.
    QCOMPARE(decoded.invalidBytes, 6);
    QVERIFY(decoded.text.startsWith(QStringLiteral("a")));
    QCOMPARE(decoded.text.mid(2, 2), QStringLiteral(" b")); // the ASCII after the bad lead stays
    // An undecodable byte becomes one marked character, so "a" is at index 0, the escaped 81 at 1
    // and the blank at 2.
    QVERIFY(Cp932::isEscapedByte(decoded.text.at(1)));
    // Encoding turns the marked characters back into their bytes, which lets a damaged file be
    // loaded and saved without loss.
    QCOMPARE(Cp932::encode(decoded.text).bytes, bytes);
}

// These characters encode but are never the result of decoding: 81 60 reads back as U+FF5E. They
// would fail the round-trip test, so only the encoding direction is checked.
void TestPlatform::cp932VariantsEncodeToTheirBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("wave dash") << QStringLiteral("\u301c") << QByteArray("\x81\x60");
    QTest::newRow("double vertical line") << QStringLiteral("\u2016") << QByteArray("\x81\x61");
    QTest::newRow("minus sign") << QStringLiteral("\u2212") << QByteArray("\x81\x7c");
    QTest::newRow("cent") << QStringLiteral("\u00a2") << QByteArray("\x81\x91");
    QTest::newRow("pound") << QStringLiteral("\u00a3") << QByteArray("\x81\x92");
    QTest::newRow("not") << QStringLiteral("\u00ac") << QByteArray("\x81\xca");
}

void TestPlatform::cp932VariantsEncodeToTheirBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const Cp932::Encoded encoded = Cp932::encode(text);
    QCOMPARE(encoded.badIndex, -1);
    QCOMPARE(encoded.bytes, bytes);
}

void TestPlatform::cp932RefusesWhatItCannotEncode()
{
    const QString text = QStringLiteral("ab\U0001F600c");
    // The index counts UTF-16 units and points at the first half of the surrogate pair, behind "a"
    // and "b".
    QCOMPARE(Cp932::encode(text).badIndex, 2);
    // A failure at the very first character gives 0, so success has to be tested as -1 and not as
    // zero.
    QCOMPARE(Cp932::encode(QStringLiteral("한")).badIndex, 0);
}

void TestPlatform::cp932ByteLength()
{
    QCOMPARE(Cp932::byteLength(u"abc"), 3);
    // Two bytes for each hiragana and one for the half-width kana: 2 + 2 + 1 = 5.
    QCOMPARE(Cp932::byteLength(u"あいｱ"), 5);
    // An escaped byte counts as the single byte it will be written as.
    QCOMPARE(Cp932::byteLength(Cp932::decode("\xff").text), 1);
}

void TestPlatform::positionsCountBreaksAsTwo()
{
    RichEdit edit;
    // The lone LF is turned into CR LF, which makes five pairs of characters and a length of 10.
    edit.setText(QStringLiteral("ab\r\ncd\nef"));
    QCOMPARE(edit.text(), QStringLiteral("ab\r\ncd\r\nef"));
    QCOMPARE(edit.length(), 10);
    QCOMPARE(edit.find(QStringLiteral("cd"), 0), 4);
    // The search starts at 5, inside the only "cd" at 4, and must not wrap round to the top.
    QCOMPARE(edit.find(QStringLiteral("cd"), 5), -1);
    // The bounds may come in either order, and the character at the higher one is excluded.
    QCOMPARE(edit.textBetween(6, 2), QStringLiteral("\r\ncd"));
    edit.setSelection(4, 4); // "cd" and its break
    QCOMPARE(edit.selectedText(), QStringLiteral("cd\r\n"));
    QCOMPARE(edit.selStart(), 4);
    QCOMPARE(edit.selLength(), 4);
    // 3 and 7 are left out: they lie between CR and LF, have no document position of their own and
    // so cannot map back to themselves.
    for (qsizetype p : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        QCOMPARE(edit.toEditorPosition(edit.toDocumentPosition(p)), p);
}

void TestPlatform::positionInsideBreakRoundsForward()
{
    RichEdit edit;
    edit.setText(QStringLiteral("ab\r\ncd"));
    edit.setSelection(3, 0); // between CR and LF
    QCOMPARE(edit.selStart(), 4);
    edit.setSelection(1, 2); // ends between CR and LF: takes the whole break
    QCOMPARE(edit.selectedText(), QStringLiteral("b\r\n"));
    // A position behind the end is pulled back to the text length, 2 + 2 + 2 = 6.
    edit.setSelection(50, 0);
    QCOMPARE(edit.selStart(), 6);
}

void TestPlatform::replaceSelectionIsOutsideUndo()
{
    RichEdit edit;
    edit.setText(QStringLiteral("abc"));
    edit.setCaret(3);
    // Real typing puts a step on the undo stack; without it the later check that the stack is
    // empty would prove nothing.
    QTest::keyClicks(&edit, QStringLiteral("d"));
    QVERIFY(edit.document()->isUndoAvailable());
    edit.setSelection(0, 1);
    edit.replaceSelection(QStringLiteral("X\r\nY"));
    QCOMPARE(edit.text(), QStringLiteral("X\r\nYbcd"));
    QVERIFY(edit.isModified());
    // "X", CR, LF and "Y" make four characters, inserted at 0.
    QCOMPARE(edit.selStart(), 4); // the caret stands behind the inserted text
    QVERIFY(!edit.document()->isUndoAvailable());
    // With the history gone, undo must leave both the typed "d" and the replacement in place.
    edit.undo();
    QCOMPARE(edit.text(), QStringLiteral("X\r\nYbcd"));
}

void TestPlatform::addLineAndClear()
{
    RichEdit edit;
    edit.setText(QStringLiteral("abc"));
    // "abc" has no final break, so one is put before the new line as well as after it. In the
    // emptied editor below no leading break appears.
    edit.addLine(QStringLiteral("x"));
    QCOMPARE(edit.text(), QStringLiteral("abc\r\nx\r\n"));
    edit.clearText();
    QCOMPARE(edit.text(), QString());
    QVERIFY(!edit.isModified());
    edit.addLine(QStringLiteral("5"));
    QCOMPARE(edit.text(), QStringLiteral("5\r\n"));
    QCOMPARE(edit.selStart(), edit.length()); // Enter after a run lands behind the output
}

// A break ends a line and does not open another, so "abc" with a final break is one line, while an
// empty text has none.
void TestPlatform::linesWithoutWrap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one line") << "abc" << QStringList{"abc"};
    QTest::newRow("final break") << "abc\r\n" << QStringList{"abc"};
    QTest::newRow("two breaks") << "abc\r\n\r\n" << QStringList{"abc", ""};
    QTest::newRow("only a break") << "\r\n" << QStringList{""};
}

void TestPlatform::linesWithoutWrap()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    RichEdit edit;
    edit.setText(text);
    QCOMPARE(edit.lines(), lines);
    QCOMPARE(edit.lineCount(), lines.size());
    QCOMPARE(edit.logicalLineCount(), lines.size());
}

void TestPlatform::shiftEnterInsertsAPlainBreak()
{
    RichEdit edit;
    QTest::keyClicks(&edit, QStringLiteral("a"));
    // Qt's own handling inserts U+2028 within the same paragraph. The editor has to produce an
    // ordinary break instead.
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&edit, QStringLiteral("b"));
    QCOMPARE(edit.text(), QStringLiteral("a\r\nb"));
}

void TestPlatform::messageBoxCopiesAsText()
{
    CopyableMessageBox box(QMessageBox::Critical, QStringLiteral("Korvan"),
                           QStringLiteral("'x' は整数ではありません"));
    // The copied text includes the button captions, so a button must be present for the OK check.
    box.addButton(QMessageBox::Ok);
    const QString copied = box.clipboardText();
    QVERIFY(copied.contains(QStringLiteral("Korvan")));
    QVERIFY(copied.contains(QStringLiteral("'x' は整数ではありません")));
    QVERIFY(copied.contains(QStringLiteral("OK")));
    QVERIFY(copied.startsWith(QStringLiteral("---")));
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
