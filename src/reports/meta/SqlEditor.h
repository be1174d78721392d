#pragma once
// An SQL editor as the administrator tools show it: SQL colouring, line
// numbers, change marks and code folding.
#include <QString>

class QWidget;
class QsciScintilla;

QsciScintilla *CreateSqlEditor(QWidget *parent, const QString &objectName, const QString &accessibleName);
