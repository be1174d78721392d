// Shared main() of the Qt-based test programs: an offscreen QApplication and
// the program's folders in a temporary folder, so tests never touch the
// user's files.
#include "core/AppPaths.h"
#include "support/test_env.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace TestEnv
{
QString &rootRef();
}

int main(int argc, char **argv)
{
    // Test discovery runs this program without the CTest environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("courseschedule-tests"));
    QTemporaryDir dir;
    TestEnv::rootRef() = dir.path();
    AppPaths::setRoot(dir.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
