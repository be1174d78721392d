// Asking whether the open project file is in use must not drop the locks the
// project connection holds on it (closing any descriptor of a file drops
// every record lock of the process on that file).
#include "core/util/FileUtils.h"
#include "core/util/ProjectFileCheck.h"
#include "support/ProjectFixture.h"

class InUseCheck : public ProjectFixture
{
};

TEST_F(InUseCheck, OpenProjectIsInUseAndKeepsItsLock)
{
    value(QStringLiteral("select count(*) from res_config"));
    ASSERT_EQ(LockHolderOf(path), QStringLiteral("本程序"));
    EXPECT_TRUE(IsFileInUse(path));
    EXPECT_TRUE(IsFileInUse(path));
    EXPECT_EQ(LockHolderOf(path), QStringLiteral("本程序"));
}
