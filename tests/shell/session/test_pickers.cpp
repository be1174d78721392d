// A picker opens its list dialog in selection mode and hands the chosen
// row's values back only on OK.
#include "SessionFixture.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "shell/baseforms/frmbasesview.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/Lookups.h"

#include <QApplication>
#include <QTimer>

namespace
{
// The course list as the pickers see it: the name handed back.
class CoursePickList : public Tfrmbasesview
{
public:
    void SelectCurrent() override
    {
        DataApi->SetResultString(QStringLiteral("name"),
                                 MainData->FieldByName(QStringLiteral("name"))->AsString());
        AcceptCurrent();
    }

protected:
    void BuildQuery() override
    {
        ModelName = QStringLiteral("course.course");
        QueryWhere = QStringLiteral("1=1");
        QueryFields = QStringLiteral("id,name,0 as checked");
    }
};

// Presses OK or Cancel on the list dialog once it is up.
void answerListDialog(bool ok)
{
    QTimer::singleShot(0, [ok] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *list = dynamic_cast<CoursePickList *>(w); list && list->isVisible()) {
                ok ? list->btnokClick() : list->btncancelClick();
                return;
            }
    });
}
} // namespace

class Pickers : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        RegisterViewClass(QStringLiteral("Tfrmselcourse"),
                          [](QWidget *) -> QWidget * { return new CoursePickList(); });
        exec(QStringLiteral("insert into course_course(id,name) values(3001,'语文');"));
    }
};

TEST_F(Pickers, CancelLeavesTheParametersAndOkHandsTheRowBack)
{
    TSqlParams params{{QStringLiteral("keep"), 1}};
    answerListDialog(false);
    EXPECT_FALSE(PickCourses(params));
    ASSERT_EQ(params.size(), 1);

    answerListDialog(true);
    ASSERT_TRUE(PickCourses(params));
    QString name;
    qint64 id = 0;
    for (const TSqlParam &p : params) {
        if (p.Name == QLatin1String("name"))
            name = p.Value.toString();
        if (p.Name == QLatin1String("id"))
            id = p.Value.toLongLong();
    }
    EXPECT_EQ(name, QStringLiteral("语文"));
    EXPECT_EQ(id, 3001);
}
