#pragma once
// Fonts and colours as the saved grid layouts write them.
//   font text: "Arial", 9, [Bold|Italic], [clRed]
// the name in double quotes, the size in points, the styles (Bold, Italic,
// Underline, Strikeout in that order), and optionally the colour: a colour
// name (the basic names and the system names, which follow the palette) or
// a hexadecimal value "$00BBGGRR". The default text is
//   "default", 0, [], [clWindowText]
// where "default" is the application's font and size 0 keeps the size.
#include "core/data/GridSetInfo.h"

#include <QColor>
#include <QFont>
#include <QString>

QColor TColorToQColor(TColor color);        // invalid for clNone / clDefault
TColor QColorToTColor(const QColor &color); // clNone for an invalid colour

// The colour of a colour name or "$..."/"0x..." value; invalid when unknown.
QColor ColorFromName(const QString &name);
// The name of a basic colour, else "$00BBGGRR".
QString ColorName(const QColor &color);

QString DefaultFontText();
QString FontToText(const QFont &font, const QColor &color, bool withColor);
// Reads as much of the text as parses and keeps the rest of font and color
// as they were; never throws. Answers whether the whole text was read.
bool TextToFont(const QString &text, QFont &font, QColor &color, bool withColor);
