#pragma once
// How a grid cell lays its text into the room it has: each of the text's
// own lines ("\n" ends one) wrapped to the width where the text may break,
// and only whole lines shown, from the first; what does not fit stays in
// the cell's tooltip. The painters and the row fitting measure with the
// same functions, so a row given the height a text needs shows all of it.
#include <QFont>
#include <QRect>
#include <QStringList>

class QPainter;

namespace CellLines
{
// The lines the text takes at the width: each own line wrapped between
// characters where line breaking allows (between Chinese characters, at
// spaces), never inside a Latin word or number unless it alone is wider.
QStringList Wrap(const QString &text, const QFont &font, int width);
// Height of that many lines in the font.
int Height(int lines, const QFont &font);
// The height the whole text needs at the width; 0 for no text.
int NeededHeight(const QString &text, const QFont &font, int width);

struct TShown {
    QStringList Lines; // what the cell shows, each whole
    bool Whole = true; // every line of the text is among them
};
// The lines shown in the room: the wrapped lines of the text's own lines,
// in order, as long as each own line fits with all its wrapped lines.
TShown Shown(const QString &text, const QFont &font, const QSize &room);
// Draws the shown lines centred in rect with the painter's font and pen.
void Draw(QPainter &painter, const QRect &rect, const QString &text);

// A line of items parted by spaces ("总课时：30  已排：12"), packed into as
// many lines as fit the room, breaking only at the spaces; an item wider
// than the room alone is shortened with "…". Items that find no line are
// left out.
QStringList PackAtSpaces(const QString &text, const QFont &font, const QSize &room);
} // namespace CellLines
