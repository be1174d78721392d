/*
 * Checks key-value settings in three places: the in-memory store with its typed reads, the
 * res_config table of a project and the localsetting table of config.db. A value set through
 * TSettings stays in memory until SaveToServer writes it, and Load brings the stored values back
 * over those in memory. AddSettingRow takes another way, adding rows to a TRemoteApi request that
 * Execute then writes. The project tests look into the table with their own SQL, so a mistake
 * shared by saving and loading would still show.
 */
#include "support/ProjectFixture.h"

#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/SettingRow.h"
#include "core/settings/Settings.h"

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(CfgSettings, TypedReadsOfStoredTexts)
{
    TCfgSettings cfg;
    struct Case {
        const char *stored;
        int asInt;
        bool asBool;
    };
    // The two typed reads judge a text separately: "TRUE" is true as a bool yet 0 as an integer,
    // and "-3" is true because it is a number other than 0. Text that is neither reads as 0 and
    // false.
    const Case cases[] = {
        {"", 0, false},      {"abc", 0, false}, {"TRUE", 0, true}, {"1", 1, true},
        {"false", 0, false}, {"0", 0, false},   {"42", 42, true},  {"-3", -3, true},
    };
    for (const Case &c : cases) {
        cfg.SetStr(S("asyear"), S(c.stored));
        EXPECT_EQ(cfg.GetStr(S("asyear")), S(c.stored));
        EXPECT_EQ(cfg.GetInt(S("asyear")), c.asInt) << c.stored;
        EXPECT_EQ(cfg.GetBool(S("asyear")), c.asBool) << c.stored;
    }
    // Eight writes to one key leave one record, so setting a key again replaces its value.
    EXPECT_EQ(cfg.Table()->RecordCount(), 1);
    // Keys are matched with their letter case; a missing key reads as nothing.
    EXPECT_EQ(cfg.GetStr(S("ASYEAR")), QString());
    EXPECT_EQ(cfg.GetInt(S("asmissing")), 0);
    EXPECT_FALSE(cfg.GetBool(S("asmissing")));

    // An integer is kept as its decimal text and can be read back as a string.
    TSettings::SetInt(S("asyear"), 2026);
    EXPECT_EQ(TSettings::GetStr(S("asyear")), S("2026"));
}

using SettingsStores = ProjectFixture;

TEST_F(SettingsStores, ProjectSettingsRoundTripThroughResConfig)
{
    TCfgSettings empty;
    TRemoteApi api;
    // Saving a store that holds no settings reports false.
    EXPECT_FALSE(empty.SaveToServer(api));

    ASSERT_TRUE(TSettings::Load());
    const int before = count(S("res_config"));
    // Picks a key the project already stores, other than the two set by name below, so that
    // updating a row in place is surely exercised.
    const QString existing = value(S("select keyname from res_config where keyname not in "
                                     "('asschoolname','asmorningsessioncount') order by id limit 1"))
                                 .toString();
    ASSERT_FALSE(existing.isEmpty());
    TSettings::SetStr(existing, S("changed"));
    // The apostrophe would end an SQL literal early if the value were not escaped on its way to
    // the table.
    TSettings::SetStr(S("asschoolname"), S("O'Brien 中学"));
    TSettings::SetInt(S("asmorningsessioncount"), 4);
    EXPECT_EQ(count(S("res_config"), S("keyvalue='changed'")), 0); // memory only so far
    ASSERT_TRUE(TSettings::Store().SaveToServer(api));

    EXPECT_EQ(count(S("res_config"), QStringLiteral("keyname='%1'").arg(existing)), 1);
    EXPECT_EQ(
        value(QStringLiteral("select keyvalue from res_config where keyname='%1'").arg(existing)).toString(),
        S("changed"));
    EXPECT_EQ(value(S("select keyvalue from res_config where keyname='asschoolname'")).toString(),
              S("O'Brien 中学"));
    // Existing keys were updated in place, new ones added once.
    EXPECT_EQ(value(S("select count(*) - count(distinct keyname) from res_config")).toInt(), 0);
    EXPECT_GE(count(S("res_config")), before);

    // Changed in memory and not saved, so Load has to bring back the stored name.
    TSettings::SetStr(S("asschoolname"), S("stale"));
    ASSERT_TRUE(TSettings::Load());
    EXPECT_EQ(TSettings::GetStr(S("asschoolname")), S("O'Brien 中学"));
    EXPECT_EQ(TSettings::GetInt(S("asmorningsessioncount")), 4);
}

TEST_F(SettingsStores, SettingRowUpdatesAStoredKeyAndAddsAMissingOnce)
{
    // The first key is already in the table and the other two are not, hence the before + 2 below.
    // The third carries quotes in both key and value, which must arrive as plain data.
    const struct {
        const char *key, *value;
    } rows[] = {{"asschoolname", "新中学"}, {"asnotseeded", "1"}, {"as'quoted", "a' or '1'='1"}};
    const int before = count(S("res_config"));
    TRemoteApi api;
    // The second round sends the same rows when all three keys exist, so it must update them and
    // leave the row count alone.
    for (const char *round : {"first", "again"}) {
        SCOPED_TRACE(round);
        api.ResetRequest();
        for (const auto &r : rows)
            AddSettingRow(api, S(r.key), S(r.value));
        QString msg;
        ASSERT_GT(api.Execute(msg, true, true, false), 0) << msg.toStdString();
        for (const auto &r : rows) {
            // Doubles the quote for the SQL literal: as'quoted is looked up as
            // keyname='as''quoted'.
            const QString where =
                QStringLiteral("keyname='%1'").arg(S(r.key).replace(QLatin1Char('\''), S("''")));
            EXPECT_EQ(count(S("res_config"), where), 1) << r.key;
            EXPECT_EQ(value(S("select keyvalue from res_config where ") + where).toString(), S(r.value))
                << r.key;
        }
        EXPECT_EQ(count(S("res_config")), before + 2);
    }
}

TEST_F(SettingsStores, LocalSettingsReadFromConfigDb)
{
    QString msg;
    // Inserted by SQL, not through TLocalSettings, so the reads below depend on Load fetching the
    // rows.
    ASSERT_TRUE(LocalExecSQLText(S("insert into localsetting(keyname,keyvalue) values('asautobak','1'),"
                                   "('asbackuppath','/tmp/备份'),('asscheduledebug','是');"),
                                 msg, S("asConfig")))
        << msg.toStdString();
    ASSERT_TRUE(TLocalSettings::Load());
    EXPECT_TRUE(TLocalSettings::GetBool(S("asautobak")));
    EXPECT_EQ(TLocalSettings::GetStr(S("asbackuppath")), S("/tmp/备份"));
    EXPECT_FALSE(TLocalSettings::GetBool(S("asscheduledebug"))); // unreadable: False, no crash
    EXPECT_FALSE(TLocalSettings::GetBool(S("aschktaskmin")));
    // The project store is a different table.
    EXPECT_EQ(TSettings::GetStr(S("asbackuppath")), QString());
}
