#pragma once
#include <QString>

// Puts text on the clipboard, trimmed of blanks and control characters at
// both ends.
void SetClipboardText(const QString &text);
// The clipboard's text.
QString GetClipboardText();
