/*
 * Tests callbacks that are registered by hook kind and see an event before the widget it is meant
 * for. The small callbacks below log their names in g_calls and read or overwrite the result they
 * are handed, which shows the call order and what consumes an event. Registrations outlive a test,
 * so the fixture removes them and resets the shared variables each time.
 */
#include "controls/HookController.h"
#include "core/ui/GuardedApplication.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
QStringList g_calls;
// -1 means that First has not run, as distinct from a result of 0.
int g_sawResult = -1;

void First(QObject *, QEvent *, int &result)
{
    g_calls << QStringLiteral("first");
    g_sawResult = result;
}
void Second(QObject *, QEvent *, int &result)
{
    g_calls << QStringLiteral("second");
    result = 7;
}
void Clear(QObject *, QEvent *, int &result)
{
    g_calls << QStringLiteral("clear");
    result = 0;
}
void Throws(QObject *, QEvent *, int &)
{
    g_calls << QStringLiteral("throws");
    throw std::runtime_error("boom");
}
} // namespace

class HookControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reporter captures this fixture, so TearDown has to take it out before the fixture is
        // destroyed.
        TGuardedApplication::SetExceptionReporter([this](const QString &m) { reported << m; });
    }
    void TearDown() override
    {
        // One call removes one registration, so four rounds clear a callback added up to four
        // times. Removing one that is not registered does no harm.
        for (int i = 0; i < 4; ++i)
            for (auto s : {&First, &Second, &Clear, &Throws})
                RemoveHookSubscriber(s);
        TGuardedApplication::SetExceptionReporter(nullptr);
        g_calls.clear();
        g_sawResult = -1;
    }
    QStringList reported;
};

TEST_F(HookControllerTest, LastAddedRunsFirstAndANonZeroOverrideConsumes)
{
    QPushButton button(QStringLiteral("按钮"));
    button.show();
    int clicked = 0;
    // Listens to pressed, which would already fire on the press if the event got through.
    QObject::connect(&button, &QPushButton::pressed, [&] { ++clicked; });
    AddHookSubscriber(hkMouse, &First);
    AddHookSubscriber(hkMouse, &Second);
    QTest::mousePress(&button, Qt::LeftButton);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(g_calls, (QStringList{"second", "first"}));
    EXPECT_EQ(g_sawResult, 7); // the later-called subscriber sees the value stored before it
    EXPECT_EQ(clicked, 0);     // consumed

    g_calls.clear();
    AddHookSubscriber(hkMouse, &Clear);
    QTest::mousePress(&button, Qt::LeftButton);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(g_calls, (QStringList{"clear", "second", "first"}));
    EXPECT_EQ(clicked, 0); // "second" stored 7 after "clear" ran
}

TEST_F(HookControllerTest, InstalledOnlyWhileSomeoneListens)
{
    EXPECT_FALSE(HookInstalled(hkMouse));
    RemoveHookSubscriber(&First); // never added: nothing changes
    EXPECT_FALSE(HookInstalled(hkMouse));
    AddHookSubscriber(hkMouse, &First);
    AddHookSubscriber(hkMouse, &First);
    // Added twice, removed once: one registration is left and keeps the hook installed.
    RemoveHookSubscriber(&First);
    EXPECT_EQ(HookSubscriberCount(hkMouse), 1);
    EXPECT_TRUE(HookInstalled(hkMouse));
    RemoveHookSubscriber(&First);
    EXPECT_FALSE(HookInstalled(hkMouse));
    EXPECT_FALSE(HookInstalled(hkKeyboard));
}

TEST_F(HookControllerTest, AnExceptionIsReportedAndTheWalkGoesOn)
{
    QPushButton button(QStringLiteral("按钮"));
    button.show();
    AddHookSubscriber(hkMessage, &First);
    AddHookSubscriber(hkMessage, &Throws);
    QTest::keyClick(&button, Qt::Key_A);
    EXPECT_EQ(g_calls, (QStringList{"throws", "first"}));
    // Throws left the result alone, so First sees the initial 0.
    EXPECT_EQ(g_sawResult, 0);
    EXPECT_EQ(reported, QStringList{"boom"});
}
