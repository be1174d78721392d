/*
 * Creates a QScintilla editor set up for SQL, with four margins: 0 for marks, 1 for line numbers,
 * 2 for folding and 3 for change marks.
 */
#include "reports/meta/SqlEditor.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>

QsciScintilla *CreateSqlEditor(QWidget *parent, const QString &objectName, const QString &accessibleName)
{
    auto *e = new QsciScintilla(parent);
    e->setObjectName(objectName);
    e->setAccessibleName(accessibleName);
    e->setUtf8(true);
    // Owned by the editor, because setLexer does not take ownership.
    auto *lexer = new QsciLexerSQL(e);
    QFont font(QStringLiteral("Monospace"), 10);
    font.setStyleHint(QFont::TypeWriter);
    lexer->setDefaultFont(font);
    lexer->setFoldComments(true);
    lexer->setFoldCompact(false);
    e->setLexer(lexer);
    // Gutter: marks, line numbers, change marks (a marker margin) and folding.
    e->setMarginType(0, QsciScintilla::SymbolMargin);
    e->setMarginWidth(0, 12);
    e->setMarginType(1, QsciScintilla::NumberMargin);
    e->setMarginWidth(1, QStringLiteral("00000"));
    e->setMarginLineNumbers(1, true);
    e->setMarginType(3, QsciScintilla::SymbolMargin);
    e->setMarginWidth(3, 4);
    const int changed = e->markerDefine(QsciScintilla::FullRectangle, 1);
    e->setMarkerBackgroundColor(QColor(0xF2, 0xA0, 0x3D), changed);
    e->setMarginMarkerMask(3, 1 << changed);
    // Each marker is one bit. If changed is 1, margin 3 gets mask 2 and margin 0 gets 0x01FFFFFD,
    // so change marks do not show twice. Bits 25 to 31 stay out because Scintilla uses them for
    // folding.
    e->setMarginMarkerMask(0, ~(1 << changed) & 0x01FFFFFF);
    // A typed line keeps its change mark until the editor is filled anew.
    QObject::connect(e, &QsciScintilla::textChanged, e, [e, changed] {
        int line = 0, index = 0;
        e->getCursorPosition(&line, &index);
        // Text set by code while the editor lacks focus is not marked as a change.
        if (e->hasFocus())
            e->markerAdd(line, changed);
    });
    e->setFolding(QsciScintilla::BoxedTreeFoldStyle, 2);
    e->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    e->setAutoIndent(true);
    return e;
}
