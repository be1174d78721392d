#pragma once
#include <QString>

// The temporary folder that AppPaths points at for the whole test run.
// Tests that need a folder of their own make a QTemporaryDir.
namespace TestEnv
{
QString root();
}
