/*
 * Registers a factory under the class name that creates a designer with the caller's parent.
 */
#include "reports/designer/DesignerViews.h"

#include "reports/designer/TfrmReportDesigner.h"
#include "shell/registry/ViewRegistry.h"

void RegisterReportDesignerViews()
{
    RegisterViewClass(QStringLiteral("TfrmReportDesigner"),
                      [](QWidget *parent) -> QWidget * { return new TfrmReportDesigner(parent); });
}
