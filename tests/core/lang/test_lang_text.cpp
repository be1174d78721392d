/*
 * Exercises text lookup and the stored language choice. A lookup goes to the dictionary, then to
 * the active language of the global pack, and returns the key when neither knows it. The choice is
 * kept as one row of langinfo in the asConfig database, which can be reached while a TDBControl
 * lives. Pack, root folder and notice handler are global, so a test that changes them puts them
 * back.
 */
#include "core/AppPaths.h"
#include "core/data/QMemTable.h"
#include "core/db/DbNotice.h"
#include "core/db/LocalSQL.h"
#include "core/lang/LangPack.h"
#include "core/lang/LangText.h"
#include "core/service/DBControl.h"
#include "support/test_env.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// A pack of two languages, the second knowing "Cancel" and "Cancel ".
struct TwoLanguages {
    TwoLanguages()
    {
        TLangPack::Global().AddLanguage(QStringLiteral("English"),
                                        {{QStringLiteral("cancel"), QStringLiteral("pack-cancel")},
                                         {QStringLiteral("Cancel "), QStringLiteral("pack-cancel-blank")}});
        // The added language lands at index 1, behind the one present at the start, and becomes
        // the active one.
        TLangPack::Global().SetActiveIndex(1);
    }
    // Reset leaves a single language with index 0 active, which later blocks rely on.
    ~TwoLanguages() { TLangPack::Global().Reset(); }
};

int StoredRows()
{
    TQMemTable t;
    QString msg;
    // count(*) returns one row for an empty table as well, so n can be read without an end check.
    EXPECT_TRUE(LocalOpenSQL(t, QStringLiteral("select count(*) as n from langinfo"), msg,
                             QStringLiteral("asConfig")))
        << msg.toStdString();
    return t.FieldByName(QStringLiteral("n"))->AsInteger();
}

} // namespace

TEST(LangText, DictionaryFirstThenPackThenTheKeyItself)
{
    TwoLanguages pack;
    EXPECT_EQ(GetLangText(QStringLiteral("未登记")), QStringLiteral("未登记"));
    SetLangText(QStringLiteral("Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(GetLangText(QStringLiteral("Cancel")), QStringLiteral("取消"));
    // Keys are exact: other case or a blank go on to the pack.
    EXPECT_EQ(GetLangText(QStringLiteral("cancel")), QStringLiteral("pack-cancel"));
    EXPECT_EQ(GetLangText(QStringLiteral("Cancel ")), QStringLiteral("pack-cancel-blank"));
    SetLangText(QStringLiteral("Cancel"), QStringLiteral("撤销"));
    EXPECT_EQ(GetLangText2(QStringLiteral("Cancel")), QStringLiteral("撤销"));
    // At index 0 the added entries are out of reach, so the key itself comes back.
    TLangPack::Global().SetActiveIndex(0);
    EXPECT_EQ(GetLangText(QStringLiteral("cancel")), QStringLiteral("cancel"));
}

TEST(LangText, StoredLanguageRoundTrip)
{
    QTemporaryDir dir;
    AppPaths::setRoot(dir.path());
    // An empty handler swallows the notices that the failures below may raise.
    DbNotice::SetHandler([](const QString &) {});
    {
        // No data centre: nothing can be read or stored.
        EXPECT_EQ(ReadLanguageIndex(), 1);
        EXPECT_FALSE(SaveLanguage());
    }
    {
        TDBControl dc;
        EXPECT_EQ(ReadLanguageIndex(), 1); // empty table
        TwoLanguages pack;
        ASSERT_TRUE(SaveLanguage()); // inserts the row
        EXPECT_EQ(ReadLanguageIndex(), 1);
        // Index 0 differs from the fallback 1 that an empty table gives, so reading 0 shows that
        // the row was used.
        TLangPack::Global().SetActiveIndex(0);
        ASSERT_TRUE(SaveLanguage()); // updates the same row
        EXPECT_EQ(StoredRows(), 1);
        EXPECT_EQ(ReadLanguageIndex(), 0);

        TLangPack::Global().SetActiveIndex(1);
        LoadLanguage();
        EXPECT_EQ(TLangPack::Global().ActiveIndex(), 0);
    }
    {
        // One language: LoadLanguage reads nothing, the stored index is not applied.
        TDBControl dc;
        QString msg;
        // 5 lies outside the pack of one language, whose one valid index is 0.
        ASSERT_TRUE(LocalExecSQLList({QStringLiteral("update langinfo set lang_index=5;")}, msg,
                                     QStringLiteral("asConfig")));
        LoadLanguage();
        EXPECT_EQ(TLangPack::Global().ActiveIndex(), 0);
        EXPECT_EQ(GetLangText(QStringLiteral("x")), QStringLiteral("x"));
    }
    DbNotice::SetHandler({});
    AppPaths::setRoot(TestEnv::root());
}

TEST(LangText, QtStandardDialogsInChinese)
{
    EXPECT_EQ(TranslateUnitFromResource(QStringLiteral("lclstrconsts"), QStringLiteral("xx_YY")), 1);
    ASSERT_EQ(TranslateLCLStrings(QStringLiteral("zh_CN")), 0);
    EXPECT_EQ(TranslateLCLStrings(QStringLiteral("zh_CN")), 0); // a second call changes nothing
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
}
