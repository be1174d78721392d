/*
 * Turns image numbers and glyph names into SVG paths by way of two resource tables, each read once
 * on first use, and renders those paths as icons, pixmaps or PNG bytes. The path functions answer
 * an empty string for an unknown key; the neutral picture is substituted only when something is
 * drawn. FillImageLists uses the same lookups to fill the data centre's lists.
 */
#include "shell/images/ShellImages.h"

#include "core/service/DBControl.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

namespace
{
const QString Neutral = QStringLiteral(":/images/neutral.svg");

// Two-column tables: key, relative SVG path; row 1 is the header.
QMap<QString, QString> ReadTable(const QString &path)
{
    QMap<QString, QString> table;
    QFile f(path);
    // An unreadable table counts as empty, so each of its keys later draws the neutral picture.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return table;
    QTextStream in(&f);
    in.readLine();
    while (!in.atEnd()) {
        const QStringList cells = in.readLine().split(QLatin1Char('\t'));
        // Rows with fewer than two cells or a blank key are skipped, and a repeated key keeps its
        // last row. Key 7 with path a.svg is stored as 7 and :/images/a.svg.
        if (cells.size() >= 2 && !cells.at(0).trimmed().isEmpty())
            table.insert(cells.at(0).trimmed(), QStringLiteral(":/images/") + cells.at(1).trimmed());
    }
    return table;
}

const QMap<int, QString> &Tools()
{
    static const QMap<int, QString> tools = [] {
        // Integer keys make the map sort by value, 9 before 10, where text keys would put 10
        // first. FillImageLists relies on this to find the highest number.
        QMap<int, QString> m;
        const auto rows = ReadTable(QStringLiteral(":/images/tools.tsv"));
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            bool ok = false;
            const int n = it.key().toInt(&ok);
            if (ok && n > 0)
                m.insert(n, it.value());
        }
        return m;
    }();
    return tools;
}

const QMap<QString, QString> &Glyphs()
{
    static const QMap<QString, QString> glyphs = ReadTable(QStringLiteral(":/images/glyphs.tsv"));
    return glyphs;
}

QIcon SvgIcon(const QString &path)
{
    static QHash<QString, QIcon> cache;
    // Resolved before the cache lookup, so all missing paths share a single neutral icon. The
    // cache has no lock; keep calls on the GUI thread.
    const QString p = QFile::exists(path) ? path : Neutral;
    auto it = cache.find(p);
    if (it == cache.end())
        it = cache.insert(p, QIcon(p));
    return *it;
}
} // namespace

QList<int> ToolImageNumbers()
{
    return Tools().keys();
}

QString ToolImagePath(int number)
{
    return Tools().value(number);
}

QIcon ToolImage(int number)
{
    return SvgIcon(ToolImagePath(number));
}

QString GlyphPath(const QString &name)
{
    return Glyphs().value(name);
}

QIcon ShellGlyph(const QString &name)
{
    return SvgIcon(GlyphPath(name));
}

QPixmap ShellPixmap(const QString &name, const QSize &size)
{
    QSvgRenderer r(QFile::exists(GlyphPath(name)) ? GlyphPath(name) : Neutral);
    QPixmap pm(size);
    // A new pixmap's contents are undefined, and an SVG need not cover its whole area.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    r.render(&p);
    return pm;
}

QByteArray RenderPng(const QString &resourcePath, int size)
{
    QSvgRenderer r(QFile::exists(resourcePath) ? resourcePath : Neutral);
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter p(&img);
        r.render(&p);
    }
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png;
}

void FillImageLists(TDBControl &control)
{
    const QList<int> numbers = ToolImageNumbers();
    const int last = numbers.isEmpty() ? 0 : numbers.last();
    QHash<QString, QByteArray> rendered; // most numbers share the neutral glyph
    auto fillTools = [last, &rendered](TImageList &list, int size) {
        list.Images.clear();
        // Runs through the gaps too, so that number n always lands at index n - 1. Unlisted
        // numbers have an empty path and share one key, such as @16, so the neutral picture is
        // rendered once per size.
        for (int n = 1; n <= last; ++n) {
            const QString key = ToolImagePath(n) + QLatin1Char('@') + QString::number(size);
            auto it = rendered.find(key);
            if (it == rendered.end())
                it = rendered.insert(key, RenderPng(ToolImagePath(n), size));
            list.Images << *it;
        }
    };
    fillTools(control.ilBaseTools, 16);
    fillTools(control.ilBaseToolsBig, 32);
    fillTools(control.ImageList1, 16);
    fillTools(control.imgTools, 16);
    control.ilVst.Images.clear();
    for (const char *name : {"tree0", "tree1", "tree2"})
        control.ilVst.Images << RenderPng(GlyphPath(QString::fromLatin1(name)), 16);
    control.imgFRtools.Images.clear();
    // Here the index follows this order and not the number: image 7 is at index 0, 5 at 1, 8 at 2
    // and 10 at 3.
    for (int n : {7, 5, 8, 10})
        control.imgFRtools.Images << RenderPng(ToolImagePath(n), 16);
}
