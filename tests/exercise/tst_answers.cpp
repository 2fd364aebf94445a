// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include <string>

#include "answers.h"

using namespace exercise;

// Pins down two functions of the exercise with tables of cases: how a number is written as the
// expected answer, and which typed keys the dry field accepts. Each data slot fills the table for
// the test slot of the same name, which runs once per row. The functions take standard C++ types,
// so the tests convert from the Qt types that the tables hold. No state passes from one row to the
// next.
class TestAnswers : public QObject {
  Q_OBJECT

 private slots:
  void expectedText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::newRow("reading") << 22.0 << ","
                             << "22";
    QTest::newRow("difference") << 3.0 << ","
                                << "3";
    QTest::newRow("computed difference") << 22.0 - 19.0 << ","
                                         << "3";
    QTest::newRow("zero") << 0.0 << ","
                          << "0";
    // Minus zero compares equal to zero but keeps its sign bit, which ordinary number formatting
    // would print as "-0".
    QTest::newRow("negative zero") << -0.0 << ","
                                   << "0";
    QTest::newRow("half, comma") << 0.5 << ","
                                 << "0,5";
    QTest::newRow("half, full stop") << 0.5 << "."
                                     << "0.5";
    QTest::newRow("negative") << -2.5 << ","
                              << "-2,5";
    QTest::newRow("no thousands separator") << 123456.75 << ","
                                            << "123456,75";
    // The sum is stored as about 0.30000000000000004. Rounded to fifteen significant digits it is
    // 0.3, while seventeen would show the error.
    QTest::newRow("fifteen digits, not seventeen") << 0.1 + 0.2 << ","
                                                   << "0,3";
    // Fifteen nines still fit in fifteen digits. The next whole number, 1e15, needs sixteen and so
    // switches to an exponent.
    QTest::newRow("largest plain whole number") << 999999999999999.0 << ","
                                                << "999999999999999";
    QTest::newRow("exponent from 1e15") << 1e15 << ","
                                        << "1e+15";
    // The chosen separator also applies inside the exponent form.
    QTest::newRow("exponent with fraction") << 1.5e20 << ","
                                            << "1,5e+20";
  }
  void expectedText() {
    QFETCH(double, value);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(expectedAnswerText(value, separator.toStdString())), text);
  }

  // Keys are held as uint and turned into char32_t in the test. In the refused rows the last
  // column is just a filler, because nothing is inserted.
  void dryFieldKey_data() {
    QTest::addColumn<uint>("key");
    QTest::addColumn<bool>("hasComma");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<uint>("inserted");
    QTest::newRow("backspace") << 0x08u << false << true << 0x08u;
    QTest::newRow("backspace after a comma") << 0x08u << true << true << 0x08u;
    QTest::newRow("0") << uint('0') << false << true << uint('0');
    QTest::newRow("9 after a comma") << uint('9') << true << true << uint('9');
    // The full stop is replaced, so the comma rule covers both keys: once the field has a comma,
    // either one is refused.
    QTest::newRow("full stop becomes comma") << uint('.') << false << true << uint(',');
    QTest::newRow("second full stop") << uint('.') << true << false << 0u;
    QTest::newRow("comma") << uint(',') << false << true << uint(',');
    QTest::newRow("second comma") << uint(',') << true << false << 0u;
    // The slash, 0x2F, and the colon, 0x3A, are the direct neighbours of the digits 0x30 to 0x39,
    // so a range check that is off by one shows here.
    QTest::newRow("before 0 in ASCII") << uint('/') << false << false << 0u;
    QTest::newRow("after 9 in ASCII") << uint(':') << false << false << 0u;
    QTest::newRow("latin letter") << uint('a') << false << false << 0u;
    QTest::newRow("cyrillic letter") << 0x0436u << false << false << 0u;
    QTest::newRow("minus") << uint('-') << false << false << 0u;
    QTest::newRow("space") << uint(' ') << false << false << 0u;
    QTest::newRow("Enter") << 0x0Du << false << false << 0u;
    // Control characters arrive as codes below the space. Backspace is the one that passes, the
    // others here are refused.
    QTest::newRow("Ctrl+C") << 0x03u << false << false << 0u;
    QTest::newRow("Ctrl+V") << 0x16u << false << false << 0u;
    QTest::newRow("Ctrl+X") << 0x18u << false << false << 0u;
    // Unicode counts this and the next row as digits, so a general digit test would let them in.
    // Just ASCII 0 to 9 may pass.
    QTest::newRow("arabic-indic three") << 0x0663u << false << false << 0u;
    QTest::newRow("fullwidth five") << 0xFF15u << false << false << 0u;
  }
  void dryFieldKey() {
    QFETCH(uint, key);
    QFETCH(bool, hasComma);
    QFETCH(bool, passes);
    QFETCH(uint, inserted);
    const std::optional<char32_t> result = filterDryFieldKey(char32_t(key), hasComma);
    // A mismatch ends the test here, so the result is read below only when it holds a key.
    QCOMPARE(result.has_value(), passes);
    if (passes) QCOMPARE(uint(*result), inserted);
  }
};

// Runs without an application object, as neither function needs an event loop.
QTEST_APPLESS_MAIN(TestAnswers)
#include "tst_answers.moc"
