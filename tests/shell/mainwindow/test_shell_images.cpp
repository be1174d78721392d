// The pictures the data centre hands out and the glyphs the controls name.
#include "core/api/ApiRegistry.h"
#include "core/db/ImageList.h"
#include "shell/images/ShellImages.h"
#include "shell/images/ToolImageNumbers.h"
#include "support/ProjectFixture.h"

#include <QFile>
#include <QImage>
#include <QMap>

namespace
{
// Checks that the pictures behind the tool bars, the tree and the named glyphs exist and contain
// something visible. The first test needs a project fixture, because FillImageLists has to fill
// the data centre's lists before the getters can hand them out; the other two look up pictures by
// number or name and need no project. Drawn decodes a PNG and demands the exact size plus a
// visible pixel. A tool number or glyph name without a picture of its own ends at the neutral
// glyph.
bool Drawn(const QByteArray &png, int size)
{
    QImage img;
    if (!img.loadFromData(png) || img.size() != QSize(size, size))
        return false;
    // One pixel with any opacity is enough; a picture of the right size that is wholly transparent
    // fails.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                return true;
    return false;
}
} // namespace

using ShellImages = ProjectFixture;

TEST_F(ShellImages, ImageListsHandOutRealPictures)
{
    FillImageLists(*dc);
    const auto *tools = static_cast<const TImageList *>(GetToolsImageList());
    ASSERT_NE(tools, nullptr);
    const QList<int> numbers = ToolImageNumbers();
    ASSERT_FALSE(numbers.isEmpty());
    // The list has one entry for each number from 1 to the last listed one, gaps included, so this
    // relies on the numbers ending with the highest.
    ASSERT_EQ(tools->Images.size(), numbers.last());
    // Every number the tool bars use is listed, and drawn at index number - 1.
    for (int n : {1,  2,  3,  4,  5,  6,  7,  8,  10, 15, 21, 35, 46, 48, 61, 62,
                  63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 95}) {
        EXPECT_TRUE(numbers.contains(n)) << n;
        EXPECT_TRUE(Drawn(tools->Images.at(n - 1), 16)) << n;
    }
    // An unlisted number: the neutral glyph, not an empty picture.
    EXPECT_FALSE(numbers.contains(30));
    // Index 29 belongs to number 30. The bytes are compared with a fresh rendering of the neutral
    // glyph at the same size.
    EXPECT_EQ(tools->Images.at(29), RenderPng(QStringLiteral(":/images/neutral.svg"), 16));
    // Guards against a list in which number 1 fell back to the neutral glyph as well.
    EXPECT_NE(tools->Images.at(0), tools->Images.at(29));

    const auto *big = static_cast<const TImageList *>(GetImageList(QStringLiteral("ToolsImageListBig")));
    ASSERT_NE(big, nullptr);
    // The big list holds 32 px pictures, and Drawn would reject a 16 px one.
    EXPECT_TRUE(Drawn(big->Images.at(0), 32));
    const auto *tree = static_cast<const TImageList *>(GetTreeImageList());
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->Images.size(), 3);
    for (const QByteArray &png : tree->Images)
        EXPECT_TRUE(Drawn(png, 16));
}

TEST(ShellToolImages, EveryListedNumberHasAPictureOfItsOwn)
{
    // Each number names a carried picture, and no two numbers share one:
    // a button's picture tells its action apart from the others'.
    QMap<QString, int> numberOf;
    for (int n : ToolImageNumbers()) {
        const QString path = ToolImagePath(n);
        // Paths starting with :/ name Qt resources built into the program, and QFile::exists
        // answers for those too.
        EXPECT_TRUE(QFile::exists(path)) << n << " " << path.toStdString();
        EXPECT_NE(path, QStringLiteral(":/images/neutral.svg")) << n;
        // The map remembers which number claimed a path first, so a failure can name both; the
        // check has to come before the insert, or each number would clash with itself.
        EXPECT_FALSE(numberOf.contains(path))
            << n << " and " << numberOf.value(path) << " share " << path.toStdString();
        numberOf.insert(path, n);
    }
    // The data launchers of the tool bars are among them.
    for (int n : {ToolImageNo::SchoolSettings, ToolImageNo::Department, ToolImageNo::Grade,
                  ToolImageNo::SchoolClass, ToolImageNo::Teacher, ToolImageNo::Course, ToolImageNo::Place,
                  ToolImageNo::TeachingPlan, ToolImageNo::ClassMerge, ToolImageNo::CrossClass,
                  ToolImageNo::TeacherLimit, ToolImageNo::ClassHoursLimit, ToolImageNo::BreakTime,
                  ToolImageNo::SectionTime, ToolImageNo::TeacherGroup, ToolImageNo::Weights})
        EXPECT_TRUE(ToolImageNumbers().contains(n)) << n;
}

TEST(ShellGlyphs, EveryNamedPictureIsCarried)
{
    for (const char *name :
         {"gridadd",  "gridedit", "griddelete", "gridquery", "selall",    "selreverse", "selrestore",
          "selquery", "selok",    "selclose",   "selopen",   "selcancel", "copytext",   "pg_FIRST",
          "pg_PRIOR", "pg_NEXT",  "pg_LAST",    "pg_ALL",    "tree0",     "tree1",      "tree2",
          "close",    "LOGO",     "LOGO48",     "STAR",      "BACK"}) {
        const QString path = GlyphPath(QString::fromLatin1(name));
        // This is the check that proves the picture exists: ShellGlyph gives a usable glyph for an
        // unknown name too, so a non-null result alone says little.
        EXPECT_TRUE(QFile::exists(path)) << name;
        EXPECT_FALSE(ShellGlyph(QString::fromLatin1(name)).isNull()) << name;
    }
    // An empty path is how an unknown name can be told from a known one.
    EXPECT_TRUE(GlyphPath(QStringLiteral("nothing")).isEmpty());
    EXPECT_FALSE(ShellGlyph(QStringLiteral("nothing")).isNull()); // the neutral glyph
    EXPECT_EQ(ShellPixmap(QStringLiteral("LOGO48"), QSize(48, 48)).size(), QSize(48, 48));
}
