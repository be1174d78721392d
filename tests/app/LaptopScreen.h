#pragma once
// The offscreen screen of a test program that includes this is the most
// common school laptop's (1366 × 768), set before the shared main() makes
// the application; LaptopProgramTest shows the program on it.
#include "DemoProgramTest.h"

#include <QByteArray>

[[maybe_unused]] inline const bool LaptopScreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" CS_TESTS_DIR "/app/fit/fixtures/screen-1366x768.json");
    return true;
}();

// The demo program with its main window as it opens on that screen.
class LaptopProgramTest : public DemoProgramTest
{
protected:
    void SetUp() override
    {
        DemoProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        main->resize(1358, 732);
        QApplication::processEvents();
    }
};
