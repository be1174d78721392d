#pragma once
// How a grid cell lays its text into the room it has: each of the text's
// own lines ("\n" ends one: class, course, teacher, place) starts a line
// and breaks only between names, never inside one ("初一(1)班" stays whole);
// a name wider than the cell alone is shortened with "…", and what finds no
// line ends the last line shown with "…". The whole text stays in the
// cell's tooltip. The painters and the row fitting measure with the same
// functions, so a row given the height a text needs shows all of it.
#include <QFont>
#include <QRect>
#include <QStringList>

class QPainter;

namespace CellLines
{
// A row grows for at most this many lines of a cell (its four parts); a
// longer list shows what fits.
inline constexpr int kMostLines = 4;

// The lines the text takes at the width: each own line broken only after
// the marks that join names; a name wider than the width alone shortened
// with "…".
QStringList Wrap(const QString &text, const QFont &font, int width);
// Height of that many lines in the font.
int Height(int lines, const QFont &font);
// The widest piece of the text no line may break inside, in the font: in
// the first part a Latin word (a Chinese name breaks between its
// characters); in a later part, which is shortened rather than broken,
// each name whole ("禁排固排").
int WidestWord(const QString &text, const QFont &font);
// The height the whole text needs at the width; 0 for no text.
int NeededHeight(const QString &text, const QFont &font, int width);

struct TShown {
    QStringList Lines; // what the cell shows, each within the width
    bool Whole = true; // every name of the text is shown whole
};
// The lines shown in the room: the wrapped lines from the first, as many as
// the height holds; when some are left over the last one shown ends with
// "…".
TShown Shown(const QString &text, const QFont &font, const QSize &room);
// The smallest point size a cell's text shrinks to so that its names show
// whole; a screen cell stays readable above the smallest print size.
inline constexpr qreal kLeastPointSize = 7.5;
inline constexpr qreal kShrinkStep = 0.5;

struct TFitted {
    QFont Font;         // the size the cell's text is drawn in
    QStringList Lines;  // what the cell shows, each within the width
    int Needed = 0;     // the height every line of the text takes in Font
    bool Whole = true;  // every line shows, no name shortened
    bool Split = false; // a name goes on over lines
};
// The text laid into the room in the largest size, from the font's own
// down to kLeastPointSize in half points, at which every name fits the
// width alone and all lines fit the height; when none does, the largest
// size at which every name fits alone (else the least). A name of the
// first part (a teacher's classes, a class's course) wider than the room
// even then takes two or more lines of its own, broken at a blank or
// between letters, never cut short; one of a later part is shortened with
// "…". Lines beyond the height: the last one shown ends with "…" after a
// whole name.
TFitted Fit(const QString &text, const QFont &font, const QSize &room);
// Draws the text as Fit lays it into rect, with the painter's pen, centred
// unless `align` says otherwise.
void Draw(QPainter &painter, const QRect &rect, const QString &text, Qt::Alignment align = Qt::AlignCenter);
// Draws what Fit laid into rect's size.
void DrawFitted(QPainter &painter, const QRect &rect, const TFitted &fitted,
                Qt::Alignment align = Qt::AlignCenter);
// The height a row gives the text at the width: every line Fit lays it in,
// up to kMostLines of them (a longer list shows what fits). No margins.
int RowTextHeight(const QString &text, const QFont &font, int width);
// The height every line Fit lays the text in at the width takes, however
// many: for a row that grows for all of them. No margins.
int WholeTextHeight(const QString &text, const QFont &font, int width);

// A line of items parted by spaces ("总课时：30  已排：12"), packed into as
// many lines as fit the room, breaking only at the spaces; an item wider
// than the room alone is shortened with "…". Items that find no line are
// left out.
QStringList PackAtSpaces(const QString &text, const QFont &font, const QSize &room);
} // namespace CellLines
