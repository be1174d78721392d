#pragma once
// Sends a built report to a printer, page by page through PaintReportPage.
#include "reports/engine/ReportDocument.h"

#include <QString>

class QPrinter;

// Pages fromPage..toPage (1-based, 0: all) of doc. False with a message
// when the printer is not valid or refuses a page.
bool PrintReportDocument(QPrinter &printer, const TReportDocument &doc, QString &error, int fromPage = 0,
                         int toPage = 0);
