/*
 * Checks the main window, the report service and the guarded application in one process, mostly
 * through the calls that other code makes. Requests travel as TQMsgPack pairs, one filled by the
 * caller and one for the answer, and an unanswered request shows as a missing key or a count of
 * zero. Handlers, filters and reporters are installed through static setters and outlive a single
 * object, so the tests that install them also clear them before their captured locals go away.
 */
#include "core/api/ApiRegistry.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/task/TaskEvents.h"
#include "core/ui/GuardedApplication.h"
#include "reports/ReportService.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QScreen>
#include <gtest/gtest.h>

#include <stdexcept>

TEST(MainWindow, CaptionAndShellHandlers)
{
    TfrmMain w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Lumetra排课"));
    EXPECT_TRUE(TApiProc::Global().IsRegistered(QStringLiteral("asdoglimsui")));
    EXPECT_TRUE(TApiProc::Global().IsRegistered(QStringLiteral("asGetExceptLocalMenuCodeSQL")));
    EXPECT_EQ(GetDesignTimePPI(), 96);

    // Without the view registry plugged in, the menu filter is not answered.
    TQMsgPack rq, rs;
    // The name is spelled here in mixed case, as asDoGlimsUI is below although it was looked up as
    // asdoglimsui; both spellings have to reach the same handler.
    CallApi(QStringLiteral("asGetExceptLocalMenuCodeSQL"), rq, rs);
    EXPECT_FALSE(rs.Exists(QStringLiteral("__result.result")));

    QList<std::pair<int, int>> calls;
    TfrmMain::SetGlimsUIDispatcher([&](int id, int index) { calls.append({id, index}); });
    TfrmMain::SetExceptLocalMenuFilter([] { return QStringLiteral(" ui_view_id <> 1095 "); });
    // The id decides what is passed on, not the index: 1001 and 100006 both carry index 1, yet
    // only 1001 reaches the dispatcher. 1003 and 1004 are dropped as well, which leaves three
    // calls in the order sent.
    for (auto [id, index] : {std::pair{1001, 1}, {1002, 2}, {100112, 3}, {100006, 1}, {1003, 4}, {1004, 0}}) {
        TQMsgPack q, a;
        q.SetInteger(QStringLiteral("ui_id"), id);
        q.SetInteger(QStringLiteral("Index"), index);
        CallApi(QStringLiteral("asDoGlimsUI"), q, a);
        EXPECT_EQ(a.Count(), 0); // nothing is answered
    }
    EXPECT_EQ(calls, (QList<std::pair<int, int>>{{1001, 1}, {1002, 2}, {100112, 3}}));
    TQMsgPack rs2;
    CallApi(QStringLiteral("asGetExceptLocalMenuCodeSQL"), rq, rs2);
    EXPECT_TRUE(rs2.ResultOk());
    EXPECT_EQ(rs2.AsString(QStringLiteral("__result.ExceptLocalMenuCodeSQL")),
              QStringLiteral(" ui_view_id <> 1095 "));
    // The dispatcher holds a reference to the local list, so it must be gone before the test
    // returns.
    TfrmMain::SetGlimsUIDispatcher({});
    TfrmMain::SetExceptLocalMenuFilter({});
}

TEST(MainWindow, RestoreRequestRestoresAndCentres)
{
    TfrmMain w;
    w.resize(400, 300);
    w.move(0, 0);
    w.showMinimized();
    // Lets the minimized state take effect first; otherwise the restore could be checked against a
    // window that never was minimized.
    QApplication::processEvents();
    // The result counts the windows that were sent the request: 1 for the plain caption, 0 further
    // down once the caption has grown.
    EXPECT_EQ(TfrmMain::SendRestoreToMainWindows(), 1);
    QApplication::processEvents();
    EXPECT_FALSE(w.isMinimized());
    EXPECT_TRUE(w.isVisible());
    const QRect screen = w.screen()->geometry();
    // Two pixels of slack, because QRect::center() works in whole numbers and rounds for even
    // sizes.
    EXPECT_NEAR(w.frameGeometry().center().x(), screen.center().x(), 2);
    EXPECT_NEAR(w.frameGeometry().center().y(), screen.center().y(), 2);

    // A window whose caption carries the open project gets nothing.
    w.setWindowTitle(QStringLiteral("Lumetra排课V 1.4 >> 正在打开课表文件 [a]"));
    EXPECT_EQ(TfrmMain::SendRestoreToMainWindows(), 0);
}

TEST(ReportService, TheNamedApiServesTheServiceThatExistsNow)
{
    // Hands back the address of the list rather than its contents, so the tests below can tell
    // which service answered even when two services hold equal printer names.
    auto printerOf = [] {
        TQMsgPack rq, rs;
        rq.SetString(QStringLiteral("cmd.apiname"), QStringLiteral("asGetPrinters"));
        CallApi(QStringLiteral("asPrintAPI"), rq, rs);
        return rs.AsObject<QStringList>(QStringLiteral("__result.Printers"));
    };
    {
        // The inner scope destroys this service before the next request is made.
        TReportService first;
        EXPECT_EQ(printerOf(), &first.Printers());
    }
    EXPECT_EQ(printerOf(), nullptr); // none left: no answer
    TReportService second;
    EXPECT_EQ(printerOf(), &second.Printers());
}

TEST(ReportService, PrintApiOperations)
{
    TReportService svc;
    EXPECT_TRUE(TApiProc::Global().IsRegistered(QStringLiteral("asprintapi")));
    // Goes straight to the service instead of through the registry. Operations without parameters
    // leave out the fill function, and an empty std::function tests false.
    auto call = [&](const char *api, const std::function<void(TQMsgPack &)> &fill = {}) {
        TQMsgPack rq, rs;
        rq.SetString(QStringLiteral("cmd.apiname"), QString::fromLatin1(api));
        if (fill)
            fill(rq);
        svc.DoPrintAPI(rq, rs);
        return rs;
    };

    TQMsgPack printers = call("asGetPrinters");
    EXPECT_TRUE(printers.ResultOk());
    const auto *list = printers.AsObject<QStringList>(QStringLiteral("__result.Printers"));
    // Stops the test on a mismatch, since the next check dereferences the pointer.
    ASSERT_EQ(list, &svc.Printers());
    EXPECT_EQ(*list, QPrinterInfo::availablePrinterNames());

    EXPECT_EQ(call("asSetPrinters", [](TQMsgPack &q) { q.SetInteger(QStringLiteral("PrinterIndex"), 9999); })
                  .Count(),
              0);
    EXPECT_EQ(svc.CurrentPrinterName(), QString()); // out of range: unchanged
    call("asSetPrinters", [](TQMsgPack &q) { q.SetInteger(QStringLiteral("PrinterIndex"), -1); });
    EXPECT_EQ(svc.CurrentPrinterName(), QString());

    auto add = [&](const char *display, const char *field, int size) {
        return call("asAddSlaveFields", [&](TQMsgPack &q) {
            q.SetString(QStringLiteral("cmd.displayname"), QString::fromUtf8(display));
            q.SetString(QStringLiteral("cmd.fieldname"), QString::fromUtf8(field));
            q.SetString(QStringLiteral("cmd.fieldType"), QStringLiteral("ftString"));
            q.SetInteger(QStringLiteral("cmd.fieldsize"), size);
        });
    };
    // The blanks around the field name are there on purpose: the row must hold "class_name"
    // without them.
    EXPECT_EQ(add("班级", "  class_name ", 32).Count(), 0);
    // Set before the row is added, so the translation is in place whenever the display name is
    // looked up.
    SetLangText(QStringLiteral("星期一"), QStringLiteral("Monday"));
    add("星期一", "w1", 64);
    TQMemTable *t = svc.SlaveFields();
    // The rows are read by position from here on, so a wrong count ends the test.
    ASSERT_EQ(t->RecordCount(), 2);
    t->First();
    EXPECT_EQ(t->FieldByName(QStringLiteral("fieldname"))->AsString(), QStringLiteral("class_name"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("displayname"))->AsString(), QStringLiteral("班级"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("fieldtype"))->AsString(), QStringLiteral("ftString"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("fieldsize"))->AsInteger(), 32);
    t->Next(); // the display name passes through the text lookup
    EXPECT_EQ(t->FieldByName(QStringLiteral("displayname"))->AsString(), QStringLiteral("Monday"));
    // The table pointer fetched earlier is used again afterwards: the operation has to empty that
    // same table, not put a new one in its place.
    call("asInitSlaveFields");
    EXPECT_EQ(t->RecordCount(), 0);
    EXPECT_EQ(call("asUnknownOperation").Count(), 0);
}

TEST(GuardedApplication, AnExceptionInAnEventHandlerIsReportedNotFatal)
{
    QString seen;
    TGuardedApplication::SetExceptionReporter([&](const QString &m) { seen = m; });
    // A throwing callable yields false, and the reporter receives the text of what() read as
    // UTF-8.
    EXPECT_FALSE(
        TGuardedApplication::CallGuarded([]() -> bool { throw std::runtime_error("表单数量必须大于0"); }));
    EXPECT_EQ(seen, QStringLiteral("表单数量必须大于0"));
    // An int has no what(), so the reporter gets a fixed text instead.
    EXPECT_FALSE(TGuardedApplication::CallGuarded([]() -> bool { throw 7; }));
    EXPECT_EQ(seen, QStringLiteral("未知错误"));
    // Without an exception the callable's own result comes back.
    EXPECT_TRUE(TGuardedApplication::CallGuarded([] { return true; }));
    // The reporter writes into a local string and must not outlive it.
    TGuardedApplication::SetExceptionReporter({});
}
