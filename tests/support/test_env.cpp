/*
 * Holds the test folder's path, which main() sets before tests run.
 */
#include "support/test_env.h"

namespace TestEnv
{
QString &rootRef()
{
    static QString r;
    return r;
}
QString root()
{
    return rootRef();
}
} // namespace TestEnv
