#pragma once
#include <QString>

// The initials of the pinyin of the Chinese characters of text, for quick
// search codes: "初一3班" → "CY3B". ASCII characters stay as they are; a
// Chinese character gives the upper-case initial of its common reading;
// anything else is dropped.
QString GetPinyinInitials(const QString &text);
