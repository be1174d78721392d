#pragma once
// Colouring of marked passages in a rich log memo.
#include <QColor>
#include <QString>

class QTextEdit;

// Colours (and makes bold) occurrences of text, matched with letter case and
// as whole words, from the start; at most maxCount of them (-1: all).
void ColorOccurrences(QTextEdit *memo, const QString &text, const QColor &color, int maxCount);
// Colours every openMark + passage + closeMark of the memo's text; a passage
// without closeMark runs to the end of the text.
void HighlightBetween(QTextEdit *memo, const QString &openMark, const QString &closeMark,
                      const QColor &color);
// Selection to the start, focus to the memo.
void FocusMemoStart(QTextEdit *memo);
// Empties the memo and returns its typing format to plain: QTextEdit::clear
// keeps the format of the cursor when it stands at the start, so a memo left
// there after a coloured line would write everything after in that colour.
void ClearMemo(QTextEdit *memo);

// Whole-word test of the match [start, start + length) in text. Ideographs
// stand each for a word of their own, as a rich edit breaks words in CJK text.
bool IsWholeWordMatch(const QString &text, qsizetype start, qsizetype length);
