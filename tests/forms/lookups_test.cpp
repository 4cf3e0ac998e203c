// The lookups that only read: they ask the database for no row identity, which a
// record set needs only to write.

#include "forms/common/lookups.h"

#include <QtTest>

#include "data/class_store.h"
#include "data/student_store.h"
#include "tests/support/fault_plan.h"
#include "tests/support/gui.h"
#include "tests/support/test_database.h"

namespace velmora {

class LookupsTest : public QObject {
  Q_OBJECT

 private slots:
  void readOnlyLookupsReadNoRowIdentity();
};

void LookupsTest::readOnlyLookupsReadNoRowIdentity() {
  test::TestDatabase db;
  db.execute("insert into class_Info values ('101', '初中一年级', '王老师', '201')");
  test::MessageBoxRecorder boxes;
  test::FaultPlan plan;

  QCOMPARE(ColumnTexts(nullptr, "select * from class_Info ", {}, 0), QStringList{"101"});
  QCOMPARE(KeyIsTaken(nullptr, data::ClassStore(), {"101"}), true);
  QCOMPARE(KeyIsTaken(nullptr, data::StudentStore(), {"102"}), false);

  QCOMPARE(boxes.texts(), QStringList());
  const QStringList executed = plan.log().filter(QStringLiteral(" execute "));
  QCOMPARE(executed.size(), 3);
  for (const QString& step : executed)
    QVERIFY2(!step.contains(QStringLiteral("velmora_row_identity")), qPrintable(step));
}

}  // namespace velmora

QTEST_MAIN(velmora::LookupsTest)
#include "lookups_test.moc"
