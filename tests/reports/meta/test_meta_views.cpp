/*
 * Checks that each metadata view can be opened from its id through the registry and is listed
 * among the ids kept out of the local menu. The editor classes are only looked up by name.
 */
#include "MetaFixture.h"

#include "reports/meta/ReportMetaViews.h"
#include "reports/meta/TfrmIrModel.h"
#include "reports/meta/TfrmModelFields.h"
#include "reports/meta/TfrmReportFields.h"
#include "shell/registry/ViewRegistry.h"

#include <memory>

namespace
{

using MetaViews = MetaFixture;

TEST_F(MetaViews, OpenByViewIdAndStayOutOfTheLocalMenu)
{
    RegisterViews();
    RegisterReportMetaViews();
    struct Case {
        int id;
        const char *cls;
        // The registered names differ in case from the C++ classes, so the cast tests the type of
        // the created form, not its name.
        std::function<bool(QWidget *)> is;
    };
    const Case cases[] = {
        {100076, "Tfrmirmodel", [](QWidget *w) { return qobject_cast<TfrmIrModel *>(w) != nullptr; }},
        {100077, "Tfrmmodelfields", [](QWidget *w) { return qobject_cast<TfrmModelFields *>(w) != nullptr; }},
        {100079, "Tfrmreportfields",
         [](QWidget *w) { return qobject_cast<TfrmReportFields *>(w) != nullptr; }},
    };
    for (const Case &c : cases) {
        const TUIData *data = FindViewData(c.id);
        ASSERT_TRUE(data) << c.id;
        EXPECT_EQ(data->FormClass, QString::fromLatin1(c.cls));
        std::unique_ptr<QWidget> form(CreateViewForm(data->FormClass, c.id));
        EXPECT_TRUE(c.is(form.get())) << c.cls;
        EXPECT_TRUE(ExceptLocalMenuIds().contains(c.id)) << c.id;
    }
    // No form is created for these; the test needs them registered and nothing more.
    for (const char *cls : {"TfrmSQLTools", "Tfrmmodelinfo", "Tfrmmodelfieldsinfo", "Tfrmreportfieldsinfo",
                            "Tfrmreportcategory"})
        EXPECT_TRUE(HasViewClass(QString::fromLatin1(cls))) << cls;
}

} // namespace
