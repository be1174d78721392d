#pragma once
// A generated school written into the open project (slot 1) through command
// documents, as a user's data would arrive: the benchmarks' projects and the
// demo project.

#include <QString>

namespace engine {
class TClassManager;
}
namespace schoolgen {
struct TSchoolParams;
}

// Writes the school `store` was generated from with `params`. Answers false
// with the refusal in `msg`.
bool WriteSampleSchool(const schoolgen::TSchoolParams &params, const engine::TClassManager &store, QString &msg);
