#pragma once
// Font choice and text fitting shared by the layout and the painter.
#include <QFont>
#include <QRectF>
#include <QString>

// The family to draw with: the default family ("宋体") and any family the
// machine lacks become the fallback family.
QString ReportResolveFamily(const QString &family);
// A font of `points` for drawing in report units (96 per inch).
QFont ReportFont(const QString &family, double points, bool bold, bool italic, bool underline);
// Qt text flags of an alignment and wrap setting.
int ReportTextFlags(Qt::Alignment align, bool wordWrap);
// True when the text fits into a box of the given size (report units).
bool ReportTextFits(const QFont &font, const QString &text, const QSizeF &box, int flags);
// The text with its own lines broken only between names, to lines no wider
// than `width` (report units) where a name alone fits: the lines a
// timetable cell prints, joined by "\n". With a height, only the lines that
// fit it, each within the width: a name wider alone is shortened with "…",
// and so is the last line when some are left over.
QString ReportNameLines(const QFont &font, const QString &text, double width, double height = 0);
