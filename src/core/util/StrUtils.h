#pragma once
#include <QString>
#include <QStringList>

// Small text routines shared by the whole program.

int BoolToInt(bool b); // False 0, True 1
bool IntToBool(int i); // True only for 1

// A new GUID as 38 characters: braces, upper-case hex groups 8-4-4-4-12.
QString NewGUIDString();

// Adds the pieces of text cut at every occurrence of delimiter to list (an
// empty delimiter makes the whole text one piece); empty pieces only with
// keepEmpty. Nothing happens when list is null.
void SplitString(QStringList *list, const QString &text, const QString &delimiter, bool clear,
                 bool keepEmpty);
QStringList SplitToList(const QString &text, const QString &delimiter, bool keepEmpty);

// Cuts out the passage after the first startMark, up to the next endMark
// (Between) and what follows that endMark (Rest). Without an endMark,
// Between runs to the end and Rest is empty. False when an argument is empty
// or startMark does not occur.
bool SplitAtMarkers(const QString &text, const QString &startMark, const QString &endMark, QString &rest,
                    QString &between);
QString GetTextBetween(const QString &text, const QString &startMark, const QString &endMark);

// Equal after trimming blanks and control characters at both ends, ignoring
// the letter case of A to Z.
bool SameTextTrim(const QString &a, const QString &b);
// Trims characters up to ' ' (blanks and control characters) at both ends.
QString TrimControl(const QString &s);
// Lower case of A to Z only: names in other scripts stay as written.
QString AsciiLower(const QString &s);

QString FirstChar(const QString &text);        // first character (code point)
QString MakeVerticalText(const QString &text); // each character followed by "\r\n"

// Amounts as accountants write them: thousands commas dropped, "(…)" means
// negative; 0 when the rest is not a number.
double ParseSignedAmount(const QString &text);

// value in decimal, padChar in front up to width characters; a width above
// 15 counts as 4.
QString PadNumber(qint64 value, int width, QChar padChar);
