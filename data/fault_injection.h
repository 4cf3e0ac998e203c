#pragma once

// A seam for tests: a hook that the ODBC wrappers ask before each connect,
// statement execution, fetch, commit and rollback, and the password module before each hash
// and verification, whether that step is to fail. Nothing but a test installs one;
// without it every step runs as usual.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::data::fault {

enum class Step { Connect, Execute, Fetch, Commit, Rollback, Hash };

const char* StepName(Step step);

// Asked before each step, with the statement's text for Execute and the connection
// string for Connect (empty otherwise): the SQLSTATE the step fails with, or
// std::nullopt to let it run.
using Hook = std::function<std::optional<std::string>(Step step, std::string_view sql)>;

// Installs the process-wide hook; an empty one removes it. The hook runs on the
// thread of the step, unlocked, and may wait there: a test holds one connection
// between two steps while another runs.
void SetHook(Hook hook);

// Throws the DbError that the hook chooses for this step, as the driver would
// report it: the category follows from the SQLSTATE. A failed connect echoes its
// connection string, password included, as the most careless driver would, so that
// a path that does not scrub its errors shows.
void Before(Step step, std::string_view text = {});

}  // namespace velmora::data::fault
