#pragma once
// What the tools (`orv --new`, `orv --bundle`) ask of the operating system beyond the standard
// library.
#include <ctime>
#include <string>

namespace orv {

// "" where `orv --bundle` runs; otherwise one line saying why it does not (without "orv: ").
std::string bundlingUnavailable();

// A new, empty folder in the system's temporary folder, named `prefix` and a unique ending, only
// its owner may enter; "" when none could be made.
std::string makePrivateTemporaryFolder(const std::string& prefix);

// `time` as calendar fields in UTC.
std::tm utcTime(std::time_t time);

// The full path of the running program as the system knows it, "" when it cannot say.
std::string runningProgramPath();

}  // namespace orv
