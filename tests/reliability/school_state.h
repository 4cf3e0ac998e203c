#pragma once

// The school the reliability tests work on, put back between tries, and all that
// the database holds, for comparing before and after.

#include <QString>
#include <QStringList>

#include "tests/forms/form_driver.h"
#include "tests/support/test_database.h"

namespace velmora::test {

// Hashes the passwords once; call before the other functions.
void PrepareSchoolState();

// The school of StoreSchool, with courses, results and the user "admin" whose
// password is "secret!".
void StoreSchoolState(const TestDatabase& db);

// Empties the six tables and stores the school again.
void RestoreSchoolState(const TestDatabase& db);

// Every row of the six tables as "table|values", sorted. A password hash shows as
// the known password it verifies ("hash of secret!"), so that two hashes of one
// password compare equal; any other stored password shows as it is.
QStringList SchoolState(const TestDatabase& db);

// A test run over the school state that keeps counts across its cases and prints them as one
// line once every case ran: "<title>: <n> <what>, <n> <what>, …", in the order named.
class SchoolStateTestCase : public FormTestCase {
  Q_OBJECT

 public:
  SchoolStateTestCase(QString title, QStringList what)
      : title_(std::move(title)), what_(std::move(what)), counts_(what_.size(), 0) {}

 protected:
  // The count named at `index` of what the constructor was given.
  int& count(int index) { return counts_[index]; }
  // What must hold of the counts, checked after they are printed.
  virtual void checkCounts() {}

 private slots:
  void initTestCase() { PrepareSchoolState(); }
  void cleanupTestCase() {
    QStringList parts;
    for (int i = 0; i < what_.size(); ++i)
      parts.append(QStringLiteral("%1 %2").arg(counts_[i]).arg(what_[i]));
    qInfo("%s: %s", qPrintable(title_), qPrintable(parts.join(QStringLiteral(", "))));
    checkCounts();
  }

 private:
  QString title_;
  QStringList what_;
  QList<int> counts_;
};

}  // namespace velmora::test
