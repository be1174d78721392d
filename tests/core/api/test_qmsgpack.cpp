/*
 * Pins down the behaviour of TQMsgPack, a tree of named values addressed by paths and stored as
 * MessagePack bytes. Setters create the nodes on a path, while the typed getters convert what they
 * find and fall back to a default when nothing is there. The later tests send documents through
 * ToMsgPack and the two load calls, covering damaged input, bytes from another writer and a root
 * with thousands of children. Lookups ignore letter case but keep the spelling and order of the
 * first write.
 */
#include "core/api/QMsgPack.h"

#include <gtest/gtest.h>

TEST(QMsgPack, UnwrittenPathsReadAsDefaultsAndStayMissing)
{
    TQMsgPack doc;
    EXPECT_EQ(doc.AsString(QStringLiteral("cmd.funname")), QString());
    EXPECT_EQ(doc.AsInteger(QStringLiteral("__result.id")), 0);
    EXPECT_FALSE(doc.AsBoolean(QStringLiteral("__result.result")));
    EXPECT_EQ(doc.AsFloat(QStringLiteral("a.b.c")), 0.0);
    EXPECT_TRUE(doc.AsBytes(QStringLiteral("__result.data")).isEmpty());
    // The reads above must not create nodes as a side effect, so even the first name of a path
    // that was read is still absent.
    EXPECT_FALSE(doc.Exists(QStringLiteral("cmd")));
    EXPECT_FALSE(doc.ResultOk());
}

TEST(QMsgPack, PathSeparatorsAndLetterCaseAddressTheSameNode)
{
    TQMsgPack doc;
    doc.SetString(QStringLiteral("Group1.data.name"), QStringLiteral("初一(1)班"));
    EXPECT_EQ(doc.AsString(QStringLiteral("Group1/data\\name")), QStringLiteral("初一(1)班"));
    EXPECT_EQ(doc.AsString(QStringLiteral("group1.DATA.Name")), QStringLiteral("初一(1)班"));
    // The different spelling finds the existing Group1 instead of adding a second root entry, so
    // the root count stays 1 and the stored name keeps its first form.
    doc.SetInteger(QStringLiteral("GROUP1.data.id"), 1001);
    ASSERT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.Items(0)->Name(), QStringLiteral("Group1"));
    EXPECT_EQ(doc.ItemByPath(QStringLiteral("Group1.data"))->Count(), 2);
    EXPECT_EQ(doc.ItemByPath(QStringLiteral("Group1.data.id"))->Path(), QStringLiteral("Group1.data.id"));
    // empty names between separators are skipped; a path of none names nothing
    EXPECT_EQ(doc.AsInteger(QStringLiteral(".group1..data//id.")), 1001);
    EXPECT_EQ(doc.ItemByPath(QString()), nullptr);
    EXPECT_EQ(doc.ItemByPath(QStringLiteral("./\\")), nullptr);
    // ItemByPath gives null for a path without names, but ForcePath has nothing to create and
    // returns the document itself; the count below confirms that no nameless child was added.
    EXPECT_EQ(doc.ForcePath(QStringLiteral("..")), &doc);
    EXPECT_EQ(doc.Count(), 1);
}

TEST(QMsgPack, ValuesConvertBetweenKinds)
{
    TQMsgPack doc;
    // The blanks around 42 are ignored when the text is read as a number, whereas text that is no
    // number reads as 0 without an error.
    doc.SetString(QStringLiteral("t"), QStringLiteral(" 42 "));
    doc.SetString(QStringLiteral("junk"), QStringLiteral("abc"));
    doc.SetInteger(QStringLiteral("i"), -7);
    doc.SetFloat(QStringLiteral("f"), 2.5);
    doc.SetBoolean(QStringLiteral("b"), true);
    EXPECT_EQ(doc.AsInteger(QStringLiteral("t")), 42);
    EXPECT_EQ(doc.AsInteger(QStringLiteral("junk")), 0);
    EXPECT_EQ(doc.AsString(QStringLiteral("i")), QStringLiteral("-7"));
    EXPECT_EQ(doc.AsString(QStringLiteral("f")), QStringLiteral("2.5"));
    EXPECT_EQ(doc.AsInteger(QStringLiteral("f")), 2);
    // A number other than zero counts as true, negative ones such as -7 included.
    EXPECT_TRUE(doc.AsBoolean(QStringLiteral("i")));
    EXPECT_EQ(doc.AsInteger(QStringLiteral("b")), 1);
    // Writing a value over a node with children replaces the subtree.
    doc.SetInteger(QStringLiteral("g.x"), 1);
    doc.SetString(QStringLiteral("g"), QStringLiteral("v"));
    EXPECT_FALSE(doc.Exists(QStringLiteral("g.x")));
    EXPECT_EQ(doc.AsString(QStringLiteral("g")), QStringLiteral("v"));
}

TEST(QMsgPack, ObjectsTravelAsIntegers)
{
    int table = 5;
    TQMsgPack doc;
    // The node holds the address as a plain integer, so it is meaningful only inside this process
    // and while the object lives. AsObject casts it back without checking the type.
    doc.SetObject(QStringLiteral("cmd.dsOrder"), &table);
    EXPECT_EQ(doc.ItemByPath(QStringLiteral("cmd.dsOrder"))->DataType(), TQMsgPackType::Integer);
    EXPECT_EQ(doc.AsObject<int>(QStringLiteral("cmd.dsOrder")), &table);
    EXPECT_EQ(doc.AsObject<int>(QStringLiteral("cmd.none")), nullptr);
}

TEST(QMsgPack, CopyToCopiesASubtreeDeeply)
{
    TQMsgPack src;
    src.SetString(QStringLiteral("data.name"), QStringLiteral("x"));
    src.SetInteger(QStringLiteral("data.id"), 3);
    TQMsgPack dst;
    // The second argument is the source and the path names the target inside dst, so the data
    // flows into the object the method is called on.
    dst.CopyTo(QStringLiteral("Group2"), *src.ItemByPath(QStringLiteral("data")));
    src.SetString(QStringLiteral("data.name"), QStringLiteral("changed"));
    EXPECT_EQ(dst.AsString(QStringLiteral("Group2.name")), QStringLiteral("x"));
    EXPECT_EQ(dst.AsInteger(QStringLiteral("Group2.id")), 3);
    // Copying a node into its own subtree does not loop or lose data.
    dst.CopyTo(QStringLiteral("Group2.inner"), dst);
    EXPECT_EQ(dst.AsString(QStringLiteral("Group2.inner.Group2.name")), QStringLiteral("x"));
}

TEST(QMsgPack, RemoveAndClear)
{
    TQMsgPack doc;
    doc.SetResult(false, QStringLiteral("失败"));
    doc.SetInteger(QStringLiteral("Group1.id"), 5);
    // SetResult(false, text) wrote both the flag and the message under __result; removing the
    // message leaves its sibling in place, and removing a path that does not exist just returns
    // false.
    EXPECT_TRUE(doc.Remove(QStringLiteral("__result.msg")));
    EXPECT_FALSE(doc.Exists(QStringLiteral("__result.msg")));
    EXPECT_TRUE(doc.Exists(QStringLiteral("__result.result")));
    EXPECT_FALSE(doc.Remove(QStringLiteral("nothing.here")));
    doc.Clear();
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_FALSE(doc.Exists(QStringLiteral("Group1.id")));
}

TEST(QMsgPack, MsgPackRoundTripKeepsKindsOrderAndBinary)
{
    QByteArray blob;
    // All 256 byte values, zero included, show that binary data is neither cut at a zero byte nor
    // converted as text.
    for (int i = 0; i < 256; ++i)
        blob.append(static_cast<char>(i));
    TQMsgPack doc;
    doc.SetString(QStringLiteral("zeta"), QStringLiteral("课表"));
    // -5000000000 does not fit in 32 bits, and 4000000000 exceeds the signed 32-bit maximum of
    // 2147483647, so both need AsInt64 and a wide enough encoding.
    doc.SetInteger(QStringLiteral("alpha"), -5000000000LL);
    doc.SetInteger(QStringLiteral("big"), 4000000000LL);
    doc.SetFloat(QStringLiteral("cmd.f"), 0.1);
    doc.SetBoolean(QStringLiteral("cmd.flag"), true);
    doc.SetBytes(QStringLiteral("__result.data"), blob);

    TQMsgPack back;
    back.LoadFromMsgPack(doc.ToMsgPack());
    // Six values were written, but cmd.f and cmd.flag share one root node, which leaves five:
    // zeta, alpha, big, cmd and __result.
    ASSERT_EQ(back.Count(), 5);
    EXPECT_EQ(back.Items(0)->Name(), QStringLiteral("zeta")); // written order, not sorted
    EXPECT_EQ(back.AsString(QStringLiteral("zeta")), QStringLiteral("课表"));
    EXPECT_EQ(back.AsInt64(QStringLiteral("alpha")), -5000000000LL);
    EXPECT_EQ(back.AsInt64(QStringLiteral("big")), 4000000000LL);
    EXPECT_DOUBLE_EQ(back.AsFloat(QStringLiteral("cmd.f")), 0.1);
    EXPECT_TRUE(back.AsBoolean(QStringLiteral("cmd.flag")));
    EXPECT_EQ(back.ItemByPath(QStringLiteral("__result.data"))->DataType(), TQMsgPackType::Binary);
    EXPECT_EQ(back.AsBytes(QStringLiteral("__result.data")), blob);
}

TEST(QMsgPack, MalformedMsgPackIsAClearErrorAndLeavesTheDocument)
{
    // Each 0x91 opens an array of one element. A decoder that recurses without a depth limit would
    // exhaust the stack here instead of reporting an error.
    const QByteArray deep(100000, '\x91'); // arrays nested 100000 deep
    // Lengths are given explicitly because the samples are raw bytes, not text. The literal before
    // "a" is split since a hex escape would otherwise swallow the letter as another digit.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\xc1", 1), // never-used type byte
        QByteArray("\x82\xa1"
                   "a",
                   3),                         // map cut short
        QByteArray("\xdb\xff\xff\xff\xff", 5), // string longer than the data
        QByteArray("\x81\x01\x02", 3),         // map key that is not a text
        QByteArray("\xdd\xff\xff\xff\xff", 5), // 4 billion items announced, none there
        QByteArray("\xdf\xff\xff\xff\xff", 5),
        deep,
    };
    for (const QByteArray &bad : cases) {
        TQMsgPack doc;
        doc.SetString(QStringLiteral("keep"), QStringLiteral("me"));
        QString err;
        // The same input goes through both entry points: this one reports by return value and err,
        // LoadFromMsgPack by throwing. The old value must still be there after the failure, so a
        // load may not fill the document step by step.
        EXPECT_FALSE(doc.TryLoadFromMsgPack(bad, &err)) << bad.toHex().left(20).constData();
        EXPECT_FALSE(err.isEmpty());
        EXPECT_EQ(doc.AsString(QStringLiteral("keep")), QStringLiteral("me"));
        EXPECT_THROW(doc.LoadFromMsgPack(bad), EQMsgPackError);
    }
}

TEST(QMsgPack, ReadsMsgPackFromOtherWriters)
{
    // {"a":[1,"x"],"b":nil} written by hand
    const QByteArray bytes("\x82\xa1"
                           "a"
                           "\x92\x01\xa1"
                           "x"
                           "\xa1"
                           "b"
                           "\xc0",
                           10);
    TQMsgPack doc;
    doc.LoadFromMsgPack(bytes);
    const TQMsgPack *a = doc.ItemByPath(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->DataType(), TQMsgPackType::Array);
    ASSERT_EQ(a->Count(), 2);
    EXPECT_EQ(a->Items(1)->AsString(), QStringLiteral("x"));
    EXPECT_TRUE(doc.Exists(QStringLiteral("b")));
    // A nil entry is a node that exists and is null, unlike a path that was not written.
    EXPECT_TRUE(doc.ItemByPath(QStringLiteral("b"))->IsNull());
    // Byte equality requires the writer to keep the map order and to use the shortest form for
    // these small values.
    EXPECT_EQ(doc.ToMsgPack(), bytes);
}

TEST(QMsgPack, ManyGroupsStayAddressableThroughChanges)
{
    TQMsgPack doc;
    const int n = 5000;
    for (int i = 1; i <= n; ++i)
        doc.SetInteger(QStringLiteral("Group%1.id").arg(i), i);
    doc.SetInteger(QStringLiteral("TotalGroup"), n);
    for (int i = 1; i <= n; ++i)
        ASSERT_EQ(doc.AsInteger(QStringLiteral("group%1.ID").arg(i)), i);
    // Removing an entry shifts the position of those after it, so a lookup that relies on stored
    // positions has to follow; Group11 checks the neighbour right behind the gap.
    EXPECT_TRUE(doc.Remove(QStringLiteral("Group10")));
    EXPECT_FALSE(doc.Exists(QStringLiteral("Group10")));
    EXPECT_EQ(doc.AsInteger(QStringLiteral("Group11.id")), 11);
    // Delete takes a position, not a name, hence the IndexOf call just before it.
    EXPECT_TRUE(doc.Delete(doc.IndexOf(QStringLiteral("Group1"))));
    EXPECT_FALSE(doc.Exists(QStringLiteral("Group1.id")));
    doc.SetInteger(QStringLiteral("GROUP1.id"), 77); // written anew, at the end
    EXPECT_EQ(doc.Items(doc.Count() - 1)->Name(), QStringLiteral("GROUP1"));
    EXPECT_EQ(doc.AsInteger(QStringLiteral("Group1.id")), 77);
    TQMsgPack copy(doc);
    EXPECT_EQ(copy.AsInteger(QStringLiteral("Group4999.id")), 4999);
    TQMsgPack back;
    back.LoadFromMsgPack(doc.ToMsgPack());
    EXPECT_EQ(back.Count(), doc.Count());
    EXPECT_EQ(back.AsInteger(QStringLiteral("TotalGroup")), n);
    doc.Clear();
    EXPECT_FALSE(doc.Exists(QStringLiteral("Group2")));
    // Writing a name again after Clear must create a new node and not find a remembered one.
    doc.SetInteger(QStringLiteral("Group2.id"), 2);
    EXPECT_EQ(doc.AsInteger(QStringLiteral("Group2.id")), 2);
}
