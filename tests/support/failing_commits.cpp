/*
 * Sets up the commit failure by one of two routes and takes it down again. `reader_` is set on the
 * SQLite route alone, and the destructor goes by it to choose what to undo.
 */
#include "failing_commits.h"

#include "data/odbc.h"

namespace velmora::test {

FailingCommits::FailingCommits(const TestDatabase& db, std::string table)
    : db_(db), table_(std::move(table)) {
  if (db.engine() == Engine::SQLite) {
    reader_ = std::make_unique<data::odbc::Connection>(db.connectionString());
    reader_->setAutoCommit(false);
    // The statement is gone after this line, but with autocommit off its read transaction stays
    // open until the destructor ends it.
    data::odbc::Statement(*reader_).execute("select * from " + table_, {});
    return;
  }
  db.execute(
      "CREATE FUNCTION refuse_commit() RETURNS trigger LANGUAGE plpgsql AS "
      "$$ BEGIN RAISE EXCEPTION 'commit refused'; END $$");
  // Deferral lets the insert itself succeed.
  db.execute("CREATE CONSTRAINT TRIGGER refuse_commit AFTER INSERT ON " + table_ +
             " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse_commit()");
}

FailingCommits::~FailingCommits() {
  try {
    if (reader_) {
      reader_->endTransaction(false);
    } else {
      // The trigger goes first: PostgreSQL will not drop a function a trigger still uses.
      db_.execute("DROP TRIGGER refuse_commit ON " + table_);
      db_.execute("DROP FUNCTION refuse_commit()");
    }
  } catch (const std::exception&) {
    // the reader's connection closes anyway; the schema goes with the database
  }
}

std::string FailingCommits::message() const {
  return db_.engine() == Engine::SQLite ? "database is locked" : "commit refused";
}

}  // namespace velmora::test
