// The tool-dialog launchers: a dialog is created by class name, set up
// through its interface before it shows, and OK answers true; a class
// without a factory, or a form that is not such a dialog, answers
// "该功能尚未完成" and false.
#include "core/notice/Messages.h"
#include "grids/launch/LaunchSetup.h"
#include "grids/launch/ToolDialogLaunchers.h"
#include "shell/registry/ViewRegistry.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// Notes every set-up call and the moment it was shown, then closes with
// the answer the test chose.
class TToolStandIn : public QDialog, public TToolDialogSetup
{
public:
    static inline QStringList Log;
    static inline bool Accept = true;

    void SetRuleId(int ruleId) override { Log << QStringLiteral("id %1").arg(ruleId); }
    void SetRuleKind(int ruleKind) override { Log << QStringLiteral("kind %1").arg(ruleKind); }
    void SetScheduleType(int scheduleType) override
    {
        Log << QStringLiteral("schedule %1").arg(scheduleType);
    }
    void LoadRows() override { Log << QStringLiteral("rows"); }

protected:
    void showEvent(QShowEvent *e) override
    {
        Log << QStringLiteral("show ") + windowTitle();
        QDialog::showEvent(e);
        QTimer::singleShot(0, this, [this] { done(Accept ? QDialog::Accepted : QDialog::Rejected); });
    }
};

class ToolDialogLaunchers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registrations last for the program; each class once.
        static const bool registered = [] {
            for (const char *cls : {"Tfrmcleardisableobject", "Tfrmcopydisableobject"})
                RegisterViewClass(QString::fromLatin1(cls), [](QWidget *) { return new TToolStandIn; });
            // A form that is no tool dialog.
            RegisterViewClass(QStringLiteral("Tfrmclearmutexobject"), [](QWidget *) { return new QDialog; });
            return true;
        }();
        (void)registered;
        TToolStandIn::Log.clear();
        TToolStandIn::Accept = true;
        TMessageWindows windows;
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return ID::OK;
        };
        SetMessageWindows(windows);
    }
    void TearDown() override { SetMessageWindows({}); }

    QStringList boxes;
};

} // namespace

TEST_F(ToolDialogLaunchers, DialogsNotBuiltAnswerNotDone)
{
    const struct {
        const char *name;
        std::function<bool()> launch;
    } cases[] = {
        {"batch add", [] { return ShowBatchAddSectionDialog(1500); }},
        {"copy exclusions", [] { return ShowCopyMutexGroupDialog(7, 2001, QStringLiteral("组")); }},
        {"not a tool dialog", [] { return ShowClearMutexDialog(2001); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        EXPECT_FALSE(c.launch());
        EXPECT_EQ(boxes, QStringList{QStringLiteral("该功能尚未完成")});
    }
    EXPECT_TRUE(TToolStandIn::Log.isEmpty());
}

TEST_F(ToolDialogLaunchers, ClearDialogGetsItsKindAndRowsBeforeShowing)
{
    EXPECT_TRUE(ShowClearDisableDialog(1002));
    ASSERT_EQ(TToolStandIn::Log.size(), 3);
    EXPECT_EQ(TToolStandIn::Log.at(0), QStringLiteral("kind 1002"));
    EXPECT_EQ(TToolStandIn::Log.at(1), QStringLiteral("rows"));
    EXPECT_TRUE(TToolStandIn::Log.at(2).startsWith(QStringLiteral("show")));
    EXPECT_TRUE(boxes.isEmpty());

    TToolStandIn::Log.clear();
    TToolStandIn::Accept = false;
    EXPECT_FALSE(ShowClearDisableDialog(1006));
    EXPECT_EQ(TToolStandIn::Log.value(0), QStringLiteral("kind 1006"));
}

TEST_F(ToolDialogLaunchers, CopyDialogGetsRuleKindRowsAndCaption)
{
    EXPECT_TRUE(ShowCopyDisableGroupDialog(1500, 1002, QStringLiteral("1班")));
    EXPECT_EQ(TToolStandIn::Log,
              (QStringList{QStringLiteral("id 1500"), QStringLiteral("kind 1002"), QStringLiteral("rows"),
                           QStringLiteral("show 复制对象组[1班]的禁排到其它对象组")}));
}
