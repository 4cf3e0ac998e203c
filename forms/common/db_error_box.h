#pragma once

// The one place where a database failure becomes what the user reads, and the
// helpers through which forms reach the database without telling a failed query
// from a successful command themselves.

#include <QString>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "data/db_error.h"
#include "data/module1.h"
#include "data/record_set.h"

class QWidget;

namespace velmora {

// The text shown for a database failure: a plain Chinese sentence chosen by the
// error's category, then the description the data layer gives, then
// `consequence` (what the form did about it), each on a line of its own.
QString DbErrorText(const data::DbError& error, const QString& consequence = {});

// Shows DbErrorText in the warning box.
void ShowDbError(QWidget* parent, const data::DbError& error, const QString& consequence = {});

// The text shown for any failure: DbErrorText for a DbError; for anything else (a
// fault of the program itself, memory exhausted) a plain sentence, what the
// exception says, then `consequence`.
QString FailureText(const std::exception& failure, const QString& consequence = {});

// Shows FailureText in the warning box.
void ShowFailure(QWidget* parent, const std::exception& failure, const QString& consequence = {});

// Opens a query (data::Query). On failure shows the error and gives nullptr, so
// a caller never goes on with a missing record set.
std::unique_ptr<data::RecordSet> OpenOrWarn(QWidget* parent, const std::string& statement,
                                            const std::vector<std::string>& params = {},
                                            data::Access access = data::Access::Updatable);

// Opens read-only queries on one connection (data::QueryAll). On failure shows the
// error and gives no record set.
std::vector<std::unique_ptr<data::RecordSet>> OpenAllOrWarn(
    QWidget* parent, const std::vector<data::QueryStatement>& statements);

}  // namespace velmora
