// The form-side text rules: blanks are U+0020 only, the numeric test, the date test and
// how a stored date is shown.

#include "forms/common/text.h"

#include <QTest>

#include "forms/common/field_binding.h"

namespace velmora {

// Feeds rows of sample text to IsNumeric, NormalDate and AsDate, and checks TrimBlanks and
// IsFilled with direct calls. Qt Test runs a slot once for each row that the slot of the same name
// plus _data has added, so the column names and types given to addColumn must match those in
// QFETCH. The class holds no state, so the slots can run alone or in any order.
class TextRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void numeric_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    // The whole text must be the number: " 1" and "12\n" are refused, so nothing is trimmed first.
    // An exponent needs digits on both sides, and full-width digits do not count.
    const std::pair<const char*, bool> cases[] = {
        {"12", true},  {"-3", true},     {"+0.5", true}, {".5", true},    {"5.", true},
        {"1e3", true}, {"2.5E-2", true}, {"01", true},   {"", false},     {"1a", false},
        {"a1", false}, {"1 2", false},   {" 1", false},  {"12\n", false}, {"1,000", false},
        {".", false},  {"e3", false},    {"1e", false},  {"--1", false},  {"１２", false},
    };
    // The quotes keep the row name of an empty or blank-edged text readable, and the escape keeps
    // it on one line.
    for (const auto& [text, numeric] : cases)
      QTest::newRow(QByteArray("\"") + QByteArray(text).replace('\n', "\\n") + '"')
          << QString::fromUtf8(text) << numeric;
  }
  void numeric() {
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QCOMPARE(IsNumeric(text), numeric);
  }

  // A null `normal` means the text is refused.
  void dates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normal");
    // Both separators must be the same, the year has four digits, month and day one or two.
    // 2000-2-29 passes and 1900-02-29 does not, as a century is a leap year only when divisible by
    // 400.
    const std::pair<const char*, const char*> cases[] = {
        {"2001-9-1", "2001-09-01"},
        {"2001-09-01", "2001-09-01"},
        {"2001-9-01", "2001-09-01"},
        {"2001/9/1", "2001-09-01"},
        {"2001/09/01", "2001-09-01"},
        {"2001.9.1", "2001-09-01"},
        {"2001年9月1日", "2001-09-01"},
        {"2001年09月01日", "2001-09-01"},
        {"  2001-9-1 ", "2001-09-01"},
        {"2000-2-29", "2000-02-29"},
        {"2004-02-29", "2004-02-29"},
        {"1999-12-31", "1999-12-31"},
        {"2001-02-30", nullptr},
        {"2001-13-01", nullptr},
        {"2001-00-10", nullptr},
        {"2001-01-00", nullptr},
        {"2001-04-31", nullptr},
        {"2001-02-29", nullptr},
        {"1900-02-29", nullptr},
        {"0000-01-01", nullptr},
        {"2001-Sep-01", nullptr},
        {"2001-9-1a", nullptr},
        {"abcd-ef-gh", nullptr},
        {"01-9-1", nullptr},
        {"20010901", nullptr},
        {"2001-009-01", nullptr},
        {"2001-9-001", nullptr},
        {"2001-9/1", nullptr},
        {"2001--9-1", nullptr},
        {"2001-/9/1", nullptr},
        {"2001- 9-1", nullptr},
        {"2001年9月1", nullptr},
        {"2001-9-1 08:00", nullptr},
        {"2001-9-1\t", nullptr},
        {"２００１-9-1", nullptr},
        {"", nullptr},
        {"   ", nullptr},
    };
    // A refused text gets a null QString, not an empty one, because dates() tells the two cases
    // apart with isNull().
    for (const auto& [text, normal] : cases)
      QTest::newRow(QByteArray("\"") + QByteArray(text).replace('\t', "\\t") + '"')
          << QString::fromUtf8(text) << (normal ? QString::fromUtf8(normal) : QString());
  }
  void dates() {
    QFETCH(QString, text);
    QFETCH(QString, normal);
    // A refusal comes back without a value and becomes a null QString, which matches the row's
    // null `normal`.
    QCOMPARE(NormalDate(text).value_or(QString()), normal);
    // What a stored text shows: its date form, or the text itself.
    QCOMPARE(AsDate(text.toStdString()), normal.isNull() ? text : normal);
  }
  void nullDateShowsEmpty() { QCOMPARE(AsDate(std::nullopt), QString()); }

  // The QString face keeps every character, beyond the BMP too, and trims as the rule does.
  void blanksAreSpacesOnly() {
    QCOMPARE(TrimBlanks(QStringLiteral("  班 号\U0001F600  ")), QStringLiteral("班 号\U0001F600"));
    QCOMPARE(TrimBlanks(QStringLiteral("\t1\n")), QStringLiteral("\t1\n"));
    QCOMPARE(TrimBlanks(std::string("  班 号  ")), std::string_view("班 号"));
    QVERIFY(!IsFilled(QStringLiteral("   ")));
    // A tab is not a blank here, so a text of one tab counts as filled.
    QVERIFY(IsFilled(QStringLiteral("\t")));
    QVERIFY(!IsFilled(std::string("   ")));
  }
};

}  // namespace velmora

QTEST_APPLESS_MAIN(velmora::TextRulesTest)
#include "text_test.moc"
