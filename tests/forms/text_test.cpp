// The form-side text rules: blanks are U+0020 only, and the numeric test.

#include "forms/common/text.h"

#include <QTest>

namespace velmora {

class TextRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void numeric_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    const std::pair<const char*, bool> cases[] = {
        {"12", true},  {"-3", true},     {"+0.5", true}, {".5", true},    {"5.", true},
        {"1e3", true}, {"2.5E-2", true}, {"01", true},   {"", false},     {"1a", false},
        {"a1", false}, {"1 2", false},   {" 1", false},  {"12\n", false}, {"1,000", false},
        {".", false},  {"e3", false},    {"1e", false},  {"--1", false},  {"１２", false},
    };
    for (const auto& [text, numeric] : cases)
      QTest::newRow(QByteArray("\"") + QByteArray(text).replace('\n', "\\n") + '"')
          << QString::fromUtf8(text) << numeric;
  }
  void numeric() {
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QCOMPARE(IsNumeric(text), numeric);
  }

  void blanksAreSpacesOnly() {
    QCOMPARE(TrimBlanks(QStringLiteral("  班 号  ")), QStringLiteral("班 号"));
    QCOMPARE(TrimBlanks(QStringLiteral("\t1\n")), QStringLiteral("\t1\n"));
    QVERIFY(!IsFilled(QStringLiteral("   ")));
    QVERIFY(IsFilled(QStringLiteral("\t")));
  }
};

}  // namespace velmora

QTEST_APPLESS_MAIN(velmora::TextRulesTest)
#include "text_test.moc"
