/*
 * Checks text helpers against fixed tables: amounts in Chinese capitals, string encryption, MD5
 * and pinyin initials. The encryption also depends on a passphrase looked up in the keys settings
 * file, so the test that writes this file removes it again before its checks.
 */
#include "core/AppPaths.h"
#include "core/util/ChineseAmount.h"
#include "core/util/CryptUtils.h"
#include "core/util/Pinyin.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

// Digits are read in groups of four. 100000100 is 1 | 0000 | 0100: the empty group and the leading
// zero after it share one 零, giving 壹亿零壹佰元整. 整 closes an amount that stops at 元 or 角, not one that
// goes on to 分 or 厘.
TEST(ChineseAmount, Table)
{
    struct Case {
        double amount;
        const char *want;
    } cases[] = {
        {1200, "壹仟贰佰元整"},
        {1005, "壹仟零伍元整"},
        {10.5, "壹拾元零伍角整"},
        {12.05, "壹拾贰元零伍分"},
        {100000100, "壹亿零壹佰元整"},
        {0, "零整"},
        {-3, "负叁元整"},
        {0.5, "伍角整"},
        {1.25, "壹元贰角伍分"},
        {10.05, "壹拾元零伍分"},
        {100010000, "壹亿零壹万元整"},
        {1000000001, "壹拾亿零壹元整"},
        {20000, "贰万元整"},
        {1.005, "壹元零分伍厘"},
    };
    for (const Case &c : cases) {
        const QString got = AmountToChineseCapital(c.amount);
        EXPECT_EQ(got, QString::fromUtf8(c.want)) << c.amount << " got " << got.toStdString();
        EXPECT_FALSE(got.contains(QStringLiteral("零零"))) << c.amount;
    }
}

TEST(ChineseAmount, NoDoubleZeroAcrossEmptyGroups)
{
    for (double v : {100000000.0, 1000000010.0, 10000000000001.0, 10001.0, 100100.1, 1000.01})
        EXPECT_FALSE(AmountToChineseCapital(v).contains(QStringLiteral("零零"))) << v;
}

TEST(CryptUtils, EncryptStringMatchesTheStoredForm)
{
    // Values made independently with the openssl command line.
    EXPECT_EQ(EncryptString(QString()), QString());
    // The same text and passphrase must give the same result each time; if these values change,
    // strings stored earlier no longer match.
    EXPECT_EQ(EncryptString(QStringLiteral("abc")), QStringLiteral("RTyj"));
    EXPECT_EQ(EncryptString(QStringLiteral("abcdefghijklmnop")), QStringLiteral("sR2L6YAoR/lr3MeNQWE+0Q=="));
    EXPECT_EQ(EncryptString(QStringLiteral("管理员密码123456789")),
              QStringLiteral("+X3x3XhCgwvitbMSJ8b+b+yxNSFB4SpW"));
}

TEST(CryptUtils, PassphraseComesFromTheKeysSettings)
{
    const QString before = EncryptString(QStringLiteral("abc"));
    {
        // The inner block matters: QSettings writes its file at the latest when destroyed, so the
        // new passphrase is on disk before the next EncryptString.
        QSettings s(AppPaths::keysSettingsFile(), QSettings::IniFormat);
        s.setValue(QStringLiteral("keys/stringcrypt"), QStringLiteral("another"));
    }
    const QString changed = EncryptString(QStringLiteral("abc"));
    QFile::remove(AppPaths::keysSettingsFile());
    EXPECT_NE(changed, before);
    // Back to the first value once the file is gone: the passphrase is not kept from the call
    // before.
    EXPECT_EQ(EncryptString(QStringLiteral("abc")), before);
}

TEST(CryptUtils, MD5Hex)
{
    EXPECT_EQ(MD5Hex(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(MD5Hex(QStringLiteral("课表")), QStringLiteral("ad33c71b597955dec4282019eaed1ed5"));
}

// Chinese characters give one capital each, while digits, Latin letters and half-width brackets
// pass through: 高2023级(1)班 becomes G2023J(1)B.
TEST(Pinyin, InitialsTable)
{
    struct Case {
        const char *text, *want;
    } cases[] = {
        {"初一3班", "CY3B"},
        {"张三", "ZS"},
        {"高2023级(1)班", "G2023J(1)B"},
        {"英语Eng", "YYEng"},
        {"阿", "A"},
        {"（语文）", "YW"}, // full-width brackets are dropped
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetPinyinInitials(QString::fromUtf8(c.text)), QString::fromUtf8(c.want)) << c.text;
}
