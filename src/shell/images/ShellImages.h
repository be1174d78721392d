#pragma once
// The shell's pictures: numbered tool images (the tool bars' "image
// number", 1-based) and named glyphs ("gridadd", "pg_NEXT", "tree0",
// "LOGO", ...), drawn from the SVGs the program carries. An unknown number
// or name gives the neutral glyph, never an empty picture.
#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

class TDBControl;

// Image numbers the tool image list defines, ascending.
QList<int> ToolImageNumbers();
// The resource path of a numbered image; "" when the number is not listed.
QString ToolImagePath(int number);
QIcon ToolImage(int number);
QString GlyphPath(const QString &name);
QIcon ShellGlyph(const QString &name);
QPixmap ShellPixmap(const QString &name, const QSize &size);
// size x size PNG of an SVG resource.
QByteArray RenderPng(const QString &resourcePath, int size);

// Fills the data centre's image lists: the tool lists hold image number n
// at index n - 1 up to the highest listed number (16 and 32 pixels), the
// tree list the three tree glyphs.
void FillImageLists(TDBControl &control);
