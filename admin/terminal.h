#pragma once

#include <string>

namespace velmora::admin {

// Reads one line from standard input; on a terminal it first shows `prompt` on
// stderr and, for a secret, turns echo off while it reads. Throws
// std::runtime_error at the end of input.
std::string ReadLine(const std::string& prompt, bool secret);

bool InputIsTerminal();

}  // namespace velmora::admin
