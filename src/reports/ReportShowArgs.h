#pragma once
// The request one report show, print, export or design answers, shared by
// the service's files.
#include "reports/ReportService.h"

#include <QString>

struct TReportService::TShowArgs {
    int TemplateId = 0;
    QString Title;
    bool Direct = false;
    bool Design = false;
    bool SetPrinter = false;
    QString PrinterName;
    QString ExportFile;
    QString PrintNumSQL;
    QString *Refusal = nullptr;
};
