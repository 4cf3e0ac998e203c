#pragma once

namespace velmora::data {

// Makes the process write no core file and lets no other process of the user read
// its memory: a core or a peek at it would show the database password it holds.
// Call first thing in main. Throws std::system_error when the system refuses.
void ForbidCoreDumps();

}  // namespace velmora::data
