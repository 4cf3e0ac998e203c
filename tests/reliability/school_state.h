#pragma once

// The school the reliability tests work on, put back between tries, and all that
// the database holds, for comparing before and after.

#include <QStringList>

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

}  // namespace velmora::test
