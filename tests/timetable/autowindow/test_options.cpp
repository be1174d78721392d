// The switch table of an automatic run: what each stored value loads as,
// what it saves back as and what the job receives.
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "engine/job/ScheduleRequest.h"
#include "support/ProjectFixture.h"
#include "timetable/AutoScheduleOptions.h"

#include <set>

namespace
{

// The tests write rows of res_config directly and then call TSettings::Load(), since the ticks are
// taken from the loaded settings. Results are checked in the table again, so both directions are
// tested against the database.
class AutoScheduleOptionsTest : public ProjectFixture
{
protected:
    // Deleting first leaves at most one row for the key, however often a test stores it.
    void store(const QString &key, const QString &value)
    {
        exec(QStringLiteral("delete from res_config where keyname='%1';").arg(key));
        // A null value means that the key is to be missing; an empty but non-null string would
        // still be inserted as a row.
        if (!value.isNull())
            exec(QStringLiteral("insert into res_config(keyname,keyvalue) values('%1','%2');")
                     .arg(key, value));
    }
    // Reads the table and not the loaded settings, so it shows what a save has really written.
    QVariant stored(const QString &key)
    {
        return value(QStringLiteral("select keyvalue from res_config where keyname='%1'").arg(key));
    }
    // The visibility set for tests in which no box is hidden, so that ticks alone decide what the
    // job gets.
    static TAutoScheduleTicks allVisible()
    {
        TAutoScheduleTicks v;
        v.fill(true);
        return v;
    }
};

TEST(AutoScheduleOptionTable, HoldsTwentySevenDistinctKeysAndEighteenCancelBoxes)
{
    // Sets swallow duplicates, so a size of 27 proves 27 different names, not just 27 rows.
    std::set<QString> keys, controls;
    int negated = 0;
    for (const TAutoScheduleOption &o : AutoScheduleOptions()) {
        keys.insert(QLatin1String(o.Key));
        controls.insert(QLatin1String(o.Control));
        negated += o.Negated ? 1 : 0;
    }
    EXPECT_EQ(keys.size(), 27u);
    EXPECT_EQ(controls.size(), 27u);
    // No two rows set the same job field.
    const auto &table = AutoScheduleOptions();
    // Pointers to members can be compared for equality but have no order, so they do not fit a
    // std::set. Each pair is compared instead, which for 27 rows makes 27 * 26 / 2 = 351
    // comparisons.
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t k = i + 1; k < table.size(); ++k)
            EXPECT_NE(table[i].Field, table[k].Field) << table[i].Key << " " << table[k].Key;
    EXPECT_EQ(negated, 18);
    // Load order: period range first, the rotation last.
    EXPECT_STREQ(AutoScheduleOptions().front().Key, "asmorningselfstudy");
    EXPECT_STREQ(AutoScheduleOptions().back().Key, "asteacherrotation");
    // The lookup takes the control's name or the settings key and gives the same row for both.
    EXPECT_EQ(AutoScheduleOptionIndex(QStringLiteral("chkprefixed")),
              AutoScheduleOptionIndex(QStringLiteral("asprefixed")));
    // 全选 is a box of the window but no row of the table, so the lookup answers -1.
    EXPECT_EQ(AutoScheduleOptionIndex(QStringLiteral("chkallcancel")), -1);
}

// Every key with each stored value: the box, the saved value and the job
// field (negated for the cancel boxes).
TEST_F(AutoScheduleOptionsTest, EachKeyLoadsSavesAndReachesTheJob)
{
    struct Case {
        QString stored; // null: key missing
        bool ticked;
        QString saved;
    };
    // Only a stored "1" ticks a box. A "2" loads as unticked and is saved as "0", and a missing
    // key gains a "0" row, so one load and save brings each key to 0 or 1.
    const Case cases[] = {
        {QStringLiteral("1"), true, QStringLiteral("1")},
        {QStringLiteral("0"), false, QStringLiteral("0")},
        {QStringLiteral("2"), false, QStringLiteral("0")},
        {QString(), false, QStringLiteral("0")},
    };
    TRemoteApi api;
    for (std::size_t i = 0; i < AutoScheduleOptionCount; ++i) {
        const TAutoScheduleOption &o = AutoScheduleOptions()[i];
        const QString key = QLatin1String(o.Key);
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1=%2")
                             .arg(key, c.stored.isNull() ? QStringLiteral("missing") : c.stored)
                             .toStdString());
            // The save of the round before has left rows behind. All keys of the table are
            // removed, so that the one under test is the only one stored.
            QStringList keys;
            for (const TAutoScheduleOption &other : AutoScheduleOptions())
                keys << QStringLiteral("'%1'").arg(QLatin1String(other.Key));
            exec(QStringLiteral("delete from res_config where keyname in (%1);")
                     .arg(keys.join(QLatin1Char(','))));
            store(key, c.stored);
            ASSERT_TRUE(TSettings::Load());

            const TAutoScheduleTicks ticks = LoadAutoScheduleTicks();
            // Every slot is checked, not just slot i, so a key that loads into another option's
            // place is caught.
            for (std::size_t k = 0; k < AutoScheduleOptionCount; ++k)
                EXPECT_EQ(ticks[k], k == i && c.ticked) << AutoScheduleOptions()[k].Key;

            TScheduleOptions options;
            CopyAutoScheduleTicksIntoOptions(ticks, allVisible(), options);
            // Field is a pointer to a member of the options. For a cancel box the sense turns
            // round: stored "1" gives false in the job, while "0", "2" or a missing key gives
            // true.
            EXPECT_EQ(options.*o.Field, o.Negated ? !c.ticked : c.ticked);

            ASSERT_TRUE(SaveAutoScheduleTicks(ticks, api));
            EXPECT_EQ(stored(key).toString(), c.saved);
        }
    }
}

TEST_F(AutoScheduleOptionsTest, HiddenBoxesReachTheJobAsOffAndSaveAsLoaded)
{
    store(QStringLiteral("asDailyDuplicateCourse"), QStringLiteral("1"));
    store(QStringLiteral("asteacherrotation"), QStringLiteral("1"));
    store(QStringLiteral("asmorningselfstudy"), QStringLiteral("1"));
    ASSERT_TRUE(TSettings::Load());
    const TAutoScheduleTicks ticks = LoadAutoScheduleTicks();

    // Starts from all boxes visible and hides three, so only those three may differ from their
    // ticks in the job.
    TAutoScheduleTicks visible = allVisible();
    for (const char *hidden : {"chkDailyDuplicateCourse", "chkteacherrotation", "chkmorningselfstudy"})
        visible[std::size_t(AutoScheduleOptionIndex(QLatin1String(hidden)))] = false;

    TScheduleOptions options;
    // The fields start as true, so the copy has to write false itself; merely skipping hidden
    // boxes would leave them on.
    options.DailyDuplicateCourse = options.TeacherRotation = options.MorningSelfStudyEnabled = true;
    CopyAutoScheduleTicksIntoOptions(ticks, visible, options);
    EXPECT_FALSE(options.DailyDuplicateCourse);
    EXPECT_FALSE(options.TeacherRotation);
    EXPECT_FALSE(options.MorningSelfStudyEnabled);
    // Unticked cancel boxes: every rule kind is used.
    EXPECT_TRUE(options.UsePrefixed);
    EXPECT_TRUE(options.UseTeacherLimitCondition);

    TRemoteApi api;
    // The save is given the ticks without the visibility, which is why the hidden boxes keep their
    // stored "1".
    ASSERT_TRUE(SaveAutoScheduleTicks(ticks, api));
    EXPECT_EQ(stored(QStringLiteral("asDailyDuplicateCourse")).toString(), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("asteacherrotation")).toString(), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("asmorningselfstudy")).toString(), QStringLiteral("1"));
}

TEST_F(AutoScheduleOptionsTest, OtherSettingsSurviveTheSave)
{
    store(QStringLiteral("asschoolname"), QStringLiteral("演示中学"));
    ASSERT_TRUE(TSettings::Load());
    // The braces clear every tick; slot 0, the first row of the table, is then the only one set.
    TAutoScheduleTicks ticks{};
    ticks[0] = true;
    TRemoteApi api;
    ASSERT_TRUE(SaveAutoScheduleTicks(ticks, api));
    EXPECT_EQ(stored(QStringLiteral("asschoolname")).toString(), QStringLiteral("演示中学"));
    // Exactly one row for the key of slot 0: the save neither skips it nor adds a second.
    EXPECT_EQ(count(QStringLiteral("res_config"), QStringLiteral("keyname='asmorningselfstudy'")), 1);
}

} // namespace

namespace
{

// Turns a control's name into an index for the tick arrays. An unknown name gives -1, which as
// std::size_t becomes a huge index, so only names from the table may be passed.
std::size_t at(const char *control)
{
    return std::size_t(AutoScheduleOptionIndex(QLatin1String(control)));
}

TEST(AutoSchedulePeriodRange, SessionCountsDecideWhichPeriodBoxesCount)
{
    struct Case {
        int morning, evening;
        bool storedRegular;
        bool morningReaches, eveningReaches, regularTicked;
    };
    // A session count must be above 0 to matter, so -1 behaves like 0. With {1, 0, false} the
    // morning box counts, the evening box does not, and 正课 stays unticked; with {0, 0, false} no
    // session is left and 正课 is ticked.
    const Case cases[] = {
        {0, 0, false, false, false, true}, // group hidden: 正课 ticked at once
        {0, 0, true, false, false, true},   {1, 0, false, true, false, false}, // group shown: 正课 as stored
        {0, 2, true, false, true, true},    {1, 1, false, true, true, false},
        {-1, 0, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.morning << "/" << c.evening << "/" << c.storedRegular);
        TAutoScheduleTicks ticks{};
        ticks[at("chkregular")] = c.storedRegular;
        ticks[at("chkmorningselfstudy")] = true;
        ticks[at("chkeveningselfstudy")] = true;
        // The call works in two ways: it changes the 正课 tick in the array it is given, and it
        // returns which boxes count. Both results are checked below.
        const TAutoScheduleTicks reach = ApplyPeriodRange(ticks, c.morning, c.evening);
        EXPECT_EQ(reach[at("chkmorningselfstudy")], c.morningReaches);
        EXPECT_EQ(reach[at("chkeveningselfstudy")], c.eveningReaches);
        // 正课 counts in every case here; whether it is used then depends on its tick alone.
        EXPECT_TRUE(reach[at("chkregular")]);
        EXPECT_FALSE(reach[at("chkDailyDuplicateCourse")]);
        EXPECT_FALSE(reach[at("chkteacherrotation")]);
        EXPECT_EQ(ticks[at("chkregular")], c.regularTicked);

        // A morning box hidden by a 0 count never schedules 早读.
        TScheduleOptions options;
        CopyAutoScheduleTicksIntoOptions(ticks, reach, options);
        EXPECT_EQ(options.MorningSelfStudyEnabled, c.morningReaches);
        EXPECT_EQ(options.RegularEnabled, c.regularTicked);
    }
}

TEST(AutoScheduleSelectAll, FollowsTheEighteenCancelBoxes)
{
    TAutoScheduleTicks ticks{};
    EXPECT_FALSE(AllCancelBoxesTicked(ticks));
    SetAllCancelBoxes(ticks, true);
    EXPECT_TRUE(AllCancelBoxesTicked(ticks));
    // Only the cancel boxes change.
    EXPECT_FALSE(ticks[at("chkregular")]);
    EXPECT_FALSE(ticks[at("chkunscheduledlog")]);

    ticks[at("chkplaceweeklymutex")] = false; // clearing one clears 全选
    EXPECT_FALSE(AllCancelBoxesTicked(ticks));
    ticks[at("chkplaceweeklymutex")] = true; // the last missing one ticks it again
    EXPECT_TRUE(AllCancelBoxesTicked(ticks));

    // Ticked cancel boxes leave every optional rule kind out of the run.
    TAutoScheduleTicks reach;
    reach.fill(true);
    TScheduleOptions options;
    // All switches start on, so a false found below must have been written by the copy.
    options.SetAllRuleSwitches(true);
    CopyAutoScheduleTicksIntoOptions(ticks, reach, options);
    for (const TAutoScheduleOption &o : AutoScheduleOptions())
        if (o.Negated) {
            EXPECT_FALSE(options.*o.Field) << o.Key;
        }

    SetAllCancelBoxes(ticks, false);
    EXPECT_FALSE(AllCancelBoxesTicked(ticks));
}

} // namespace
