#pragma once
// Text forms the grids keep in their saved layouts and show in their cells:
// number display formats, colour texts, blank zeros.
#include "core/data/GridSetInfo.h"

#include <QMap>
#include <QString>

// The display format of a number column for its decimals and number style
// code: empty when decimals < 0; base "¥0" (code 2), "###,###,###,##0"
// (codes 3, 4), "0" (code 1 and above 4), "##0" (0 and below with decimals),
// then "." and one "0" per decimal.
QString NumberDisplayFormat(int decimals, int code);

// A number written by a display format of the form above: literal text
// before and after the digits, ',' in the digits groups thousands, the
// zeros after '.' give the decimals, the zeros before it the least digits.
// An empty format gives the shortest exact form.
QString FormatByDisplayFormat(double value, const QString &format);

// "#RRGGBB" (upper-case hex) of a colour held with red in the lowest byte.
QString ColorToText(TColor color);
// The colour of "#RRGGBB"; clNone for any other text.
TColor TextToColor(const QString &text);

// A date display format written with "m" for months and "n" for minutes,
// as Qt writes it ("M" months, "m" minutes).
QString DateFormatToQt(const QString &format);

// True for "0", "0." followed by 1 to 8 zeros (trimmed, any case) and any
// text that holds "1900-01-01": the texts grids show blank.
bool IsBlankZeroText(const QString &text);

// The key of the first definition whose field_name equals name (trimmed,
// without case); -1 when none.
int FindDefinitionKey(const QMap<int, GridSetInfo> &map, const QString &name);
