#pragma once
// The import template workbooks of the teaching plan, kept in the template
// folder for users to fill in: the list layout and the cross-tab layout,
// each a header row the import reads and one example row it accepts.
#include <QString>
#include <QStringList>

// File names inside the template folder: the list layout first.
QString PlanListTemplateName();     // "授课计划.xlsx"
QString PlanCrossTabTemplateName(); // "授课计划横表.xlsx"

// Writes each template workbook missing from `folder` (created when
// missing); a workbook already there is the user's and stays as it is.
// False with `msg` when one could not be written.
bool WriteMissingPlanTemplates(const QString &folder, QString &msg);
