/*
 * Checks that text is trimmed when it is set, not when read: Qt's own clipboard already holds the
 * short form.
 */
#include "core/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

TEST(Clipboard, TextIsTrimmedOfBlanksAndControlCharacters)
{
    SetClipboardText(QStringLiteral("\t 初一(1)班 \r\n"));
    EXPECT_EQ(GetClipboardText(), QStringLiteral("初一(1)班"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("初一(1)班"));
}
