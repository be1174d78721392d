/*
 * Implements a tree of named nodes in which a node owns its children and points back to its
 * parent. Path calls split the text with forEachName and go down one name at a time: ForcePath
 * through addChild, which creates what is missing, and ItemByPath through childNamed, which
 * creates no node. Setters go through SetNull first, so a node holds either one value or children,
 * and the typed reads convert whatever is there. A node with many children gets a name index on
 * demand; it holds raw child pointers, so it has to be dropped before children are removed or
 * replaced.
 */
#include "core/api/QMsgPack.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace
{

// Shifts 'A'..'Z' by 32 ('A' 65 becomes 'a' 97) and leaves every other code unit alone, so
// accented or Chinese names match only exactly.
ushort foldAscii(ushort c)
{
    return c >= 'A' && c <= 'Z' ? ushort(c + ('a' - 'A')) : c;
}

bool asciiEqualNoCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldAscii(a.at(i).unicode()) != foldAscii(b.at(i).unicode()))
            return false;
    return true;
}

// Below this count a plain scan is used and no index is built.
constexpr size_t kIndexFrom = 32; // children before a node keeps a name index

bool isPathSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Calls f with each non-empty name of the path in turn while it answers
// true; false when f stopped the walk.
template <class F> bool forEachName(QStringView path, F &&f)
{
    qsizetype start = 0;
    // Runs one step past the end so that the last name is handed out as well. For "cmd.funname"
    // the stop at 3 gives "cmd" and the stop at 11 gives "funname".
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isPathSeparator(path.at(i)))
            continue;
        // Empty names are skipped, so "a..b", "/a/b" and "a.b" all walk a, then b.
        if (i > start && !f(path.mid(start, i - start)))
            return false;
        start = i + 1;
    }
    return true;
}

// Hashes the folded characters, so names that TNameSame calls equal get the same hash. Both must
// keep using foldAscii, or lookups in the index would miss.
struct TNameFold {
    using is_transparent = void;
    // With is_transparent here and in TNameSame, find() can take a QStringView without building a
    // QString for each name of a path.
    size_t operator()(QStringView s) const noexcept
    {
        size_t h = 1469598103934665603ull;
        for (const QChar c : s)
            h = (h ^ foldAscii(c.unicode())) * 1099511628211ull;
        return h;
    }
    size_t operator()(const QString &s) const noexcept { return (*this)(QStringView(s)); }
};

struct TNameSame {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return asciiEqualNoCase(a, b); }
    bool operator()(const QString &a, const QString &b) const noexcept { return asciiEqualNoCase(a, b); }
    bool operator()(const QString &a, QStringView b) const noexcept { return asciiEqualNoCase(a, b); }
    bool operator()(QStringView a, const QString &b) const noexcept { return asciiEqualNoCase(a, b); }
};

} // namespace

// A struct of its own, so that the header can declare it by name and leave the map type and its
// functors in this file.
struct TQMsgPack::TNameIndex : std::unordered_map<QString, TQMsgPack *, TNameFold, TNameSame> {
};

TQMsgPack::TQMsgPack() = default;

TQMsgPack::TQMsgPack(const QString &name) : m_name(name) {}

TQMsgPack::TQMsgPack(const TQMsgPack &other) : m_name(other.m_name)
{
    copyFrom(other);
}

// Takes over type, value and children but neither name nor parent, so the node stays where it is
// in its own tree.
TQMsgPack &TQMsgPack::operator=(const TQMsgPack &other)
{
    if (this != &other) {
        // Copy first: other may live inside this node's own subtree.
        TQMsgPack tmp(other);
        // From here on other may be destroyed, if it was a descendant of this node; only tmp is
        // read below.
        Clear();
        m_type = tmp.m_type;
        m_str = std::move(tmp.m_str);
        m_bytes = std::move(tmp.m_bytes);
        m_int = tmp.m_int;
        m_float = tmp.m_float;
        m_bool = tmp.m_bool;
        m_items = std::move(tmp.m_items);
        dropIndex();
        // The moved children still point to tmp, which dies at the end of this block.
        for (auto &c : m_items)
            c->m_parent = this;
    }
    return *this;
}

// Defaulted here and not in the header because destroying m_index needs the complete TNameIndex.
TQMsgPack::~TQMsgPack() = default;

// Recurses through the copy constructor, which calls copyFrom for each child. The index is not
// copied, since its pointers lead to the children of other; the copy builds its own when needed.
void TQMsgPack::copyFrom(const TQMsgPack &other)
{
    m_type = other.m_type;
    m_str = other.m_str;
    m_bytes = other.m_bytes;
    m_int = other.m_int;
    m_float = other.m_float;
    m_bool = other.m_bool;
    dropIndex();
    m_items.clear();
    m_items.reserve(other.m_items.size());
    for (const auto &c : other.m_items) {
        auto copy = std::make_unique<TQMsgPack>(*c);
        copy->m_parent = this;
        m_items.push_back(std::move(copy));
    }
}

// The root has no parent and its name is left out, so the result can be given to ItemByPath on the
// root. The root itself answers an empty text.
QString TQMsgPack::Path() const
{
    QStringList names;
    for (const TQMsgPack *n = this; n && n->m_parent; n = n->m_parent)
        names.prepend(n->m_name);
    return names.join(QLatin1Char('.'));
}

// --- values of this node ---------------------------------------------------

QString TQMsgPack::AsString() const
{
    switch (m_type) {
    case TQMsgPackType::String:
        return m_str;
    case TQMsgPackType::Integer:
        return QString::number(m_int);
    case TQMsgPackType::Float:
        // Writes the fewest digits that read back as the same double, so 0.1 gives "0.1".
        return QString::number(m_float, 'g', QLocale::FloatingPointShortest);
    case TQMsgPackType::Boolean:
        return m_bool ? QStringLiteral("true") : QStringLiteral("false");
    case TQMsgPackType::Binary:
        return QString::fromUtf8(m_bytes);
    default:
        return {};
    }
}

qint64 TQMsgPack::AsInt64() const
{
    switch (m_type) {
    case TQMsgPackType::Integer:
        return m_int;
    case TQMsgPackType::Float:
        if (!std::isfinite(m_float))
            return 0;
        // Casting a double outside the qint64 range is undefined behaviour, so large values are
        // clamped before the cast; 1e19 gives the largest qint64.
        if (m_float >= 9.2e18 || m_float <= -9.2e18)
            return m_float > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return static_cast<qint64>(m_float);
    case TQMsgPackType::Boolean:
        return m_bool ? 1 : 0;
    case TQMsgPackType::String: {
        const QString t = m_str.trimmed();
        bool ok = false;
        // Whole numbers are parsed as integers first, because a double would lose low digits:
        // 9007199254740993 would come back as 9007199254740992.
        const qint64 v = t.toLongLong(&ok);
        if (ok)
            return v;
        // Catches texts such as "12.7", which gives 12, and "1e3", which gives 1000. The range
        // check keeps the cast defined.
        const double d = t.toDouble(&ok);
        if (ok && std::isfinite(d) && d < 9.2e18 && d > -9.2e18)
            return static_cast<qint64>(d);
        if (asciiEqualNoCase(t, QStringLiteral("true")))
            return 1;
        return 0;
    }
    default:
        return 0;
    }
}

double TQMsgPack::AsFloat() const
{
    switch (m_type) {
    case TQMsgPackType::Float:
        return m_float;
    case TQMsgPackType::Integer:
        return static_cast<double>(m_int);
    case TQMsgPackType::Boolean:
        return m_bool ? 1.0 : 0.0;
    case TQMsgPackType::String: {
        bool ok = false;
        const double d = m_str.trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    default:
        return 0.0;
    }
}

bool TQMsgPack::AsBoolean() const
{
    switch (m_type) {
    case TQMsgPackType::Boolean:
        return m_bool;
    case TQMsgPackType::Integer:
        return m_int != 0;
    case TQMsgPackType::Float:
        return m_float != 0.0;
    case TQMsgPackType::String:
        // Goes by the rules of AsInt64: "true", "TRUE" and "1" are true, "0", "abc" and an empty
        // text are false.
        return AsInt64() != 0;
    default:
        return false;
    }
}

QByteArray TQMsgPack::AsBytes() const
{
    if (m_type == TQMsgPackType::Binary)
        return m_bytes;
    if (m_type == TQMsgPackType::Null || m_type == TQMsgPackType::Node || m_type == TQMsgPackType::Array)
        return {};
    return AsString().toUtf8();
}

// Every setter calls this first, so no field of an earlier type lingers. It destroys the children,
// so pointers to them obtained earlier become invalid; name and parent stay.
void TQMsgPack::SetNull()
{
    dropIndex();
    m_items.clear();
    m_str.clear();
    m_bytes.clear();
    m_int = 0;
    m_float = 0.0;
    m_bool = false;
    m_type = TQMsgPackType::Null;
}

void TQMsgPack::SetString(const QString &v)
{
    SetNull();
    m_type = TQMsgPackType::String;
    m_str = v;
}

void TQMsgPack::SetInteger(qint64 v)
{
    SetNull();
    m_type = TQMsgPackType::Integer;
    m_int = v;
}

void TQMsgPack::SetFloat(double v)
{
    SetNull();
    m_type = TQMsgPackType::Float;
    m_float = v;
}

void TQMsgPack::SetBoolean(bool v)
{
    SetNull();
    m_type = TQMsgPackType::Boolean;
    m_bool = v;
}

void TQMsgPack::SetBytes(const QByteArray &v)
{
    SetNull();
    m_type = TQMsgPackType::Binary;
    m_bytes = v;
}

void TQMsgPack::Clear()
{
    SetNull();
}

// A switch between Node and Array keeps the children that are there; a caller who wants an empty
// container calls SetNull first.
void TQMsgPack::makeContainer(TQMsgPackType t)
{
    if (m_type == t)
        return;
    if (m_type != TQMsgPackType::Node && m_type != TQMsgPackType::Array)
        SetNull(); // a value node that gets children loses its value
    m_type = t;
}

// --- children ------------------------------------------------------------

TQMsgPack *TQMsgPack::Items(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

// Scans from the front, so among equal names the first one is answered, whereas childNamed answers
// the last.
int TQMsgPack::IndexOf(const QString &name) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (asciiEqualNoCase(m_items[i]->m_name, name))
            return static_cast<int>(i);
    }
    return -1;
}

void TQMsgPack::dropIndex()
{
    m_index.reset();
}

TQMsgPack *TQMsgPack::ItemByName(const QString &name) const
{
    return childNamed(name);
}

// Looks among direct children only and takes the name as it is, without splitting it at
// separators.
TQMsgPack *TQMsgPack::childNamed(QStringView name) const
{
    if (m_items.size() >= kIndexFrom) {
        // Built inside a const call, so even a read may write m_index; threads that read the same
        // node need a common lock.
        if (!m_index) {
            m_index = std::make_unique<TNameIndex>();
            m_index->reserve(m_items.size());
            // the last of equal names wins, as in the search below
            for (const auto &c : m_items)
                m_index->insert_or_assign(c->m_name, c.get());
        }
        const auto found = m_index->find(name);
        return found == m_index->end() ? nullptr : found->second;
    }
    // Search from the end: documents are mostly read right after writing
    // their last groups.
    for (size_t i = m_items.size(); i-- > 0;) {
        if (asciiEqualNoCase(m_items[i]->m_name, name))
            return m_items[i].get();
    }
    return nullptr;
}

TQMsgPack *TQMsgPack::Add(const QString &name)
{
    return addChild(name, &name);
}

// spelled: the name as a string to keep, when the caller has one.
TQMsgPack *TQMsgPack::addChild(QStringView name, const QString *spelled)
{
    // Only a Node is searched; an existing child is returned untouched, with its value and its
    // first spelling.
    if (TQMsgPack *found = (m_type == TQMsgPackType::Node ? childNamed(name) : nullptr))
        return found;
    makeContainer(TQMsgPackType::Node);
    auto child = std::make_unique<TQMsgPack>(spelled ? *spelled : name.toString());
    child->m_parent = this;
    m_items.push_back(std::move(child));
    // Keeps an index in step instead of rebuilding it. With 32 children the lookup above builds
    // it, and the 33rd child is entered here. Growth of m_items moves only the owning pointers, so
    // the child addresses in the index stay valid.
    if (m_index)
        m_index->insert_or_assign(m_items.back()->m_name, m_items.back().get());
    return m_items.back().get();
}

TQMsgPack *TQMsgPack::AddArrayItem()
{
    makeContainer(TQMsgPackType::Array);
    auto child = std::make_unique<TQMsgPack>();
    child->m_parent = this;
    m_items.push_back(std::move(child));
    return m_items.back().get();
}

bool TQMsgPack::Delete(int index)
{
    if (index < 0 || index >= Count())
        return false;
    // The index would otherwise keep a pointer to the destroyed child.
    dropIndex();
    m_items.erase(m_items.begin() + index);
    return true;
}

// --- paths ---------------------------------------------------------------

TQMsgPack *TQMsgPack::ForcePath(const QString &path)
{
    TQMsgPack *node = this;
    // a path of one name keeps the caller's string as the new node's name
    const bool whole = !std::any_of(path.begin(), path.end(), isPathSeparator);
    forEachName(path, [&](QStringView name) {
        node = node->addChild(name, whole ? &path : nullptr);
        return true;
    });
    return node;
}

TQMsgPack *TQMsgPack::ItemByPath(const QString &path) const
{
    const TQMsgPack *node = this;
    // Tells a path without any name from a match: unlike ForcePath, this answers nullptr for an
    // empty path.
    bool any = false;
    const bool found = forEachName(path, [&](QStringView name) {
        any = true;
        // Only a Node is stepped into. Once node is nullptr the walk stops, so it is never
        // dereferenced.
        node = node->m_type == TQMsgPackType::Node ? node->childNamed(name) : nullptr;
        return node != nullptr;
    });
    return found && any ? const_cast<TQMsgPack *>(node) : nullptr;
}

bool TQMsgPack::Remove(const QString &path)
{
    TQMsgPack *node = ItemByPath(path);
    if (!node || !node->m_parent)
        return false;
    // The owner is the direct parent of the found node, which for a path of several names is not
    // this node. The child is found by address, so an equal name beside it is not removed by
    // mistake.
    TQMsgPack *parent = node->m_parent;
    for (size_t i = 0; i < parent->m_items.size(); ++i) {
        if (parent->m_items[i].get() == node) {
            parent->dropIndex();
            parent->m_items.erase(parent->m_items.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

QString TQMsgPack::AsString(const QString &path) const
{
    const TQMsgPack *n = ItemByPath(path);
    return n ? n->AsString() : QString();
}

qint64 TQMsgPack::AsInt64(const QString &path) const
{
    const TQMsgPack *n = ItemByPath(path);
    return n ? n->AsInt64() : 0;
}

double TQMsgPack::AsFloat(const QString &path) const
{
    const TQMsgPack *n = ItemByPath(path);
    return n ? n->AsFloat() : 0.0;
}

bool TQMsgPack::AsBoolean(const QString &path) const
{
    const TQMsgPack *n = ItemByPath(path);
    return n ? n->AsBoolean() : false;
}

QByteArray TQMsgPack::AsBytes(const QString &path) const
{
    const TQMsgPack *n = ItemByPath(path);
    return n ? n->AsBytes() : QByteArray();
}

bool TQMsgPack::ResultOk() const
{
    const TQMsgPack *n = ItemByPath(QStringLiteral("__result.result"));
    // A missing result counts as failure.
    return n && n->AsBoolean();
}
