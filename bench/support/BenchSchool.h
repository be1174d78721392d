#pragma once
// The school a benchmark runs on: a copy of the project file named first on
// its command line, or else the generated school scheduled once
// (ScheduledSchool.h). Prints which, runs the benchmark on the school's
// connection and gives main's exit code.
#include <functional>

class TUniConnection;

int RunOnBenchSchool(int argc, char **argv, const std::function<bool(TUniConnection &)> &run);
