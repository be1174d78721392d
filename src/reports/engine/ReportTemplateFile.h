#pragma once
// Reads a template file handed over from outside (".rdb"): only a regular
// file is opened (a pipe or device named x.rdb would block the reader or
// never end), no larger than a template may be, what it holds must read as
// a template, and the template alone must lay out within the layout's
// bounds.
#include "reports/engine/ReportTemplate.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Asked between steps; false stops the read (answered as "取消").
using TReportReadWatch = std::function<bool()>;

// The file's bytes, exactly as stored, and the template they hold. False
// with a message when the file cannot be read, is not a template, or the
// watch said stop.
bool ReadReportTemplateFile(const QString &fileName, QByteArray &bytes, TReportTemplate &report,
                            QString &error, const TReportReadWatch &watch = {});
