/*
 * Registers a factory for each metadata view under a text name, so a view can be created from that
 * name without its class being known.
 */
#include "reports/meta/ReportMetaViews.h"

#include "reports/meta/TfrmIrModel.h"
#include "reports/meta/TfrmModelFields.h"
#include "reports/meta/TfrmModelFieldsInfo.h"
#include "reports/meta/TfrmModelInfo.h"
#include "reports/meta/TfrmReportCategory.h"
#include "reports/meta/TfrmReportFields.h"
#include "reports/meta/TfrmReportFieldsInfo.h"
#include "reports/meta/TfrmSQLTools.h"
#include "shell/registry/ViewRegistry.h"

namespace
{
// The lambda captures nothing; T alone decides what is built, and parent becomes the owner of the
// new view.
template <class T> void reg(const char *name)
{
    RegisterViewClass(QString::fromLatin1(name), [](QWidget *parent) -> QWidget * { return new T(parent); });
}
} // namespace

void RegisterReportMetaViews()
{
    // The text is the key, and its case differs from the class name.
    reg<TfrmIrModel>("Tfrmirmodel");
    reg<TfrmModelFields>("Tfrmmodelfields");
    reg<TfrmReportFields>("Tfrmreportfields");
    reg<TfrmModelInfo>("Tfrmmodelinfo");
    reg<TfrmModelFieldsInfo>("Tfrmmodelfieldsinfo");
    reg<TfrmReportFieldsInfo>("Tfrmreportfieldsinfo");
    reg<TfrmReportCategory>("Tfrmreportcategory");
    reg<TfrmSQLTools>("TfrmSQLTools");
}
