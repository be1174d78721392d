/*
 * Translates fonts and colours to and from the text that saved grid layouts hold. FontToText
 * writes name, size, styles and, on request, the colour through ColorName; TextToFont takes the
 * same pieces apart from left to right, applying each as it goes, and hands the colour to
 * ColorFromName. Both colour name routines share one table, and values outside it pass through the
 * TColor conversions, which swap the red and blue bytes. System names are looked up in the palette
 * at each call, so they follow a palette change.
 */
#include "controls/grid/GridFontText.h"

#include <QApplication>
#include <QPalette>

namespace
{

// rgb is written 0xRRGGBB, the reverse byte order of a TColor: clMaroon is 0x800000 here and
// $00000080 as a TColor.
struct NamedColor {
    const char *name;
    QRgb rgb;                 // basic colours
    QPalette::ColorRole role; // system colours (rgb unused)
    bool system;
};

// Basic colours by value, system colours by the palette role they stand for.
const NamedColor kColors[] = {
    {"clBlack", 0x000000, QPalette::NoRole, false},
    {"clMaroon", 0x800000, QPalette::NoRole, false},
    {"clGreen", 0x008000, QPalette::NoRole, false},
    {"clOlive", 0x808000, QPalette::NoRole, false},
    {"clNavy", 0x000080, QPalette::NoRole, false},
    {"clPurple", 0x800080, QPalette::NoRole, false},
    {"clTeal", 0x008080, QPalette::NoRole, false},
    {"clGray", 0x808080, QPalette::NoRole, false},
    {"clSilver", 0xC0C0C0, QPalette::NoRole, false},
    {"clRed", 0xFF0000, QPalette::NoRole, false},
    {"clLime", 0x00FF00, QPalette::NoRole, false},
    {"clYellow", 0xFFFF00, QPalette::NoRole, false},
    {"clBlue", 0x0000FF, QPalette::NoRole, false},
    {"clFuchsia", 0xFF00FF, QPalette::NoRole, false},
    {"clAqua", 0x00FFFF, QPalette::NoRole, false},
    {"clWhite", 0xFFFFFF, QPalette::NoRole, false},
    {"clMoneyGreen", 0xC0DCC0, QPalette::NoRole, false},
    {"clSkyBlue", 0xA6CAF0, QPalette::NoRole, false},
    {"clCream", 0xFFFBF0, QPalette::NoRole, false},
    {"clMedGray", 0xA0A0A4, QPalette::NoRole, false},
    {"clWindowText", 0, QPalette::WindowText, true},
    {"clWindow", 0, QPalette::Base, true},
    {"clBtnFace", 0, QPalette::Button, true},
    {"clBtnText", 0, QPalette::ButtonText, true},
    {"clHighlight", 0, QPalette::Highlight, true},
    {"clHighlightText", 0, QPalette::HighlightedText, true},
    {"clInfoBk", 0, QPalette::ToolTipBase, true},
    {"clInfoText", 0, QPalette::ToolTipText, true},
    {"clGrayText", 0, QPalette::PlaceholderText, true},
    {"clBtnShadow", 0, QPalette::Mid, true},
    {"clBtnHighlight", 0, QPalette::Light, true},
    {"clMenu", 0, QPalette::Window, true},
    {"clMenuText", 0, QPalette::WindowText, true},
    {"clCaptionText", 0, QPalette::HighlightedText, true},
    {"clDefault", 0, QPalette::Text, true},
};

// Works without an application object too, answering from a default QPalette then.
QColor SystemColor(QPalette::ColorRole role)
{
    const QPalette pal = qApp ? QApplication::palette() : QPalette();
    return pal.color(role);
}

} // namespace

// Red sits in the low byte: $00563412 gives red 0x12, green 0x34 and blue 0x56. Negative values
// give an invalid colour.
QColor TColorToQColor(TColor color)
{
    if (color == clNone || color == clDefault || color < 0)
        return {};
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor QColorToTColor(const QColor &color)
{
    if (!color.isValid())
        return clNone;
    return TColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

// The table is searched first, ignoring case and outer blanks. The name "clDefault" yields the
// palette's text colour, whereas the value clDefault gives an invalid colour in TColorToQColor.
QColor ColorFromName(const QString &name)
{
    const QString n = name.trimmed();
    for (const NamedColor &c : kColors) {
        if (n.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.system ? SystemColor(c.role) : QColor(c.rgb);
    }
    QString hex;
    if (n.startsWith(QLatin1Char('$')))
        hex = n.mid(1);
    else if (n.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex = n.mid(2);
    else
        return {};
    bool ok = false;
    // The 64-bit parse takes values with the top bit set, such as $FF0000FF, without overflow. The
    // mask below then drops the top byte and leaves $0000FF, which is red.
    const qint64 v = hex.toLongLong(&ok, 16);
    if (!ok || hex.isEmpty() || v < 0 || v > 0xFFFFFFFFLL)
        return {};
    return TColorToQColor(TColor(v & 0xFFFFFF));
}

// System names are skipped in the search, so a colour taken from the palette is written as its
// present value and no longer follows the palette. Alpha plays no part in the comparison.
QString ColorName(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("clWindowText");
    for (const NamedColor &c : kColors) {
        if (!c.system && QColor(c.rgb) == QColor(color.rgb()))
            return QLatin1String(c.name);
    }
    return QStringLiteral("$%1").arg(uint(QColorToTColor(color)), 8, 16, QLatin1Char('0')).toUpper();
}

QString DefaultFontText()
{
    return QStringLiteral("\"default\", 0, [], [clWindowText]");
}

QString FontToText(const QFont &font, const QColor &color, bool withColor)
{
    QStringList styles;
    if (font.bold())
        styles << QStringLiteral("Bold");
    if (font.italic())
        styles << QStringLiteral("Italic");
    if (font.underline())
        styles << QStringLiteral("Underline");
    if (font.strikeOut())
        styles << QStringLiteral("Strikeout");
    // pointSize() is -1 for a font sized in pixels. That is written as 0, which TextToFont reads
    // as "keep the size".
    QString text = QStringLiteral("\"%1\", %2, [%3]")
                       .arg(font.family())
                       .arg(font.pointSize() > 0 ? font.pointSize() : 0)
                       .arg(styles.join(QLatin1Char('|')));
    if (withColor)
        text += QStringLiteral(", [%1]").arg(ColorName(color));
    return text;
}

// The font changes step by step, so after a false answer its family, size or styles may already be
// replaced. A caller that needs all or nothing has to pass copies.
bool TextToFont(const QString &text, QFont &font, QColor &color, bool withColor)
{
    const QString src = text.trimmed().isEmpty() ? DefaultFontText() : text;
    // name
    int comma = src.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    QString name = src.left(comma).trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    if (name.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        font.setFamily((qApp ? QApplication::font() : QFont()).family());
    else if (!name.isEmpty())
        font.setFamily(name);
    QString rest = src.mid(comma + 1);
    // size
    comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    bool ok = false;
    const int size = rest.left(comma).trimmed().toInt(&ok);
    if (!ok)
        return false;
    if (size > 0)
        font.setPointSize(size);
    rest = rest.mid(comma + 1);
    // styles
    const int open = rest.indexOf(QLatin1Char('['));
    const int close = rest.indexOf(QLatin1Char(']'));
    // A missing "]" makes close -1, so the second test covers that case as well as brackets in the
    // wrong order.
    if (open < 0 || close < open)
        return false;
    // The leading bar lets one search fit the first style as well as the later ones: "Bold|Italic"
    // becomes "|Bold|Italic". The match is case-sensitive, and "[]" clears all four styles.
    const QString styles = QLatin1Char('|') + rest.mid(open + 1, close - open - 1);
    font.setBold(styles.contains(QLatin1String("|Bold")));
    font.setItalic(styles.contains(QLatin1String("|Italic")));
    font.setUnderline(styles.contains(QLatin1String("|Underline")));
    font.setStrikeOut(styles.contains(QLatin1String("|Strikeout")));
    if (!withColor)
        return true;
    rest = rest.mid(close + 1);
    const int cOpen = rest.indexOf(QLatin1Char('['));
    const int cClose = rest.lastIndexOf(QLatin1Char(']'));
    if (cOpen < 0 || cClose < cOpen)
        return false;
    const QColor c = ColorFromName(rest.mid(cOpen + 1, cClose - cOpen - 1));
    // color is assigned only after this test, so an unknown name keeps the caller's colour.
    if (!c.isValid())
        return false;
    color = c;
    return true;
}
