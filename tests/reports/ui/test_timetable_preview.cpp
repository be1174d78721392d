// The class timetables of the built-in template in the program's preview.
#include "reports/service/ServiceFixture.h"

#include "reports/ui/TfrmReportPreview.h"
#include "support/Screenshot.h"

#include <QCoreApplication>
#include <QLabel>

namespace
{

// Prints the class timetables through the service, opens the recorded output in the real preview
// window and checks title, page count, picture and the texts of the first page.
class TimetablePreview : public ServiceFixture
{
};

TEST_F(TimetablePreview, TheFirstClassFillsTheFirstPage)
{
    // Set before printing, because the school name becomes part of the page heading when the
    // report is built: 演示中学, then the class, then 课程表.
    setSetting("asschoolname", S("演示中学"));
    printClasses();
    ASSERT_EQ(ui->Kinds(), QStringList{QStringLiteral("preview")});
    const TReportRecorder::TOutput &out = ui->Outputs.first();
    TfrmReportPreview preview(out.Doc, out.Title, out.Info);
    EXPECT_EQ(preview.windowTitle(), S("打印预览-【课程表】"));
    EXPECT_EQ(preview.PageCount(), 2);
    preview.resize(1000, 760);
    preview.show();
    QCoreApplication::processEvents();
    const QImage shot = Screenshot::save(&preview, QStringLiteral("timetable_print_preview"));
    EXPECT_TRUE(Screenshot::notBlank(shot));
    const QStringList texts = pageTexts(out.Doc, 0);
    EXPECT_TRUE(texts.contains(S("演示中学 初一(1)班 课程表"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(S("第一学期")));
    EXPECT_TRUE(texts.contains(S("星期一")));
}

} // namespace
