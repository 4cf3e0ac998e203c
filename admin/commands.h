#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velmora::admin {

// Each command prints its result and returns the exit code; failures throw
// std::exception with a one-line description.
int Init();
int Sql(const std::string& statement, const std::vector<std::string>& values);
int Check();
int Sample(std::size_t students);

}  // namespace velmora::admin
