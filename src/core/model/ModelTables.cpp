/*
 * Keeps the process-wide registries of model catalogues and document numbers, and builds a model's
 * view when a read first asks for it. An entry goes in through Put, usually with a recipe; Find
 * copies it out under a shared lock, builds the copy with no lock held and stores it back under an
 * exclusive one. The catalogues sit in the name map under the key of their slot. Each registry has
 * its own lock, and lookups hand out copies or shared pointers.
 */
#include "core/model/ModelTables.h"
#include "core/util/StrUtils.h"

void BuildEntryView(TTableInfo &info)
{
    if (!info.Recipe)
        return;
    const TViewRecipe &r = *info.Recipe;
    TAliasSet aliasSet;
    info.ViewParts = TViewParts();
    // The catalogue checked every chain of relations when it loaded.
    const QString plain =
        BuildViewSQL(r.Rows, *r.FieldTables, aliasSet, r.Model, r.Fields, r.Joins, &info.ViewParts);
    // A table and key the map does not list count as not unique, so NarrowedViewSQL keeps that
    // join.
    for (TViewJoin &j : info.ViewParts.Joins)
        j.Unique =
            r.UniqueKeys && r.UniqueKeys->value(AsciiLower(j.Table) + QLatin1Char('.') + AsciiLower(j.Key));
    const QString view = FixSQLDialect(plain, r.Dialect);
    // ViewParts keep the text before the rewrite; a dialect noted here makes NarrowedViewSQL
    // rewrite what it cuts from them.
    info.ViewDialect = view != plain ? r.Dialect : QString();
    info.ViewSQL = view;
    // Must come last: `r` points into the recipe.
    info.Recipe.reset();
}

bool TModelTables::Find(const QString &model, TTableInfo &info) const
{
    {
        std::shared_lock lock(m_lock);
        const auto it = m_tables.constFind(model);
        if (it == m_tables.constEnd())
            return false;
        info = *it;
    }
    if (!info.Recipe)
        return true;
    // Holding the old recipe keeps its address from being reused, so the comparison below cannot
    // take a newer recipe for it.
    const std::shared_ptr<const TViewRecipe> recipe = info.Recipe;
    // Two readers may build the same view at once; the later one finds no recipe in the stored
    // entry and just returns its own copy.
    BuildEntryView(info);
    std::unique_lock lock(m_lock);
    // Unless a reload replaced the entry meanwhile.
    const auto it = m_tables.find(model);
    if (it != m_tables.end() && it->Recipe == recipe)
        *it = info;
    return true;
}

bool TModelTables::Contains(const QString &model) const
{
    std::shared_lock lock(m_lock);
    return m_tables.contains(model);
}

QString TModelTables::ViewSQL(const QString &model) const
{
    TTableInfo info;
    return Find(model, info) ? info.ViewSQL : QString();
}

void TModelTables::Put(const QString &model, const TTableInfo &info)
{
    std::unique_lock lock(m_lock);
    m_tables.insert(model, info);
}

int TModelTables::Count() const
{
    std::shared_lock lock(m_lock);
    return int(m_tables.size());
}

QStringList TModelTables::Models() const
{
    std::shared_lock lock(m_lock);
    return m_tables.keys();
}

namespace
{

struct NameMap {
    std::mutex lock;
    QHash<QString, std::shared_ptr<TMapObject>> objects;
};

NameMap &nameMap()
{
    static NameMap map;
    return map;
}

} // namespace

std::shared_ptr<TMapObject> TMapTools::GetObject(const QString &name)
{
    NameMap &m = nameMap();
    std::lock_guard lock(m.lock);
    return m.objects.value(name);
}

void TMapTools::PutObject(const QString &name, std::shared_ptr<TMapObject> object)
{
    NameMap &m = nameMap();
    std::shared_ptr<TMapObject> previous;
    {
        std::lock_guard lock(m.lock);
        previous = m.objects.value(name);
        m.objects.insert(name, std::move(object));
    }
    // `previous` is released here, outside the lock; whoever still holds it
    // keeps it alive.
}

std::shared_ptr<TMapObject> TMapTools::PutIfAbsent(const QString &name, std::shared_ptr<TMapObject> object)
{
    NameMap &m = nameMap();
    std::lock_guard lock(m.lock);
    const auto it = m.objects.constFind(name);
    // A name held with a null object counts as free.
    if (it != m.objects.constEnd() && *it)
        return *it;
    m.objects.insert(name, object);
    return object;
}

void TMapTools::FreeAll()
{
    NameMap &m = nameMap();
    // Swapped out so that the map's references are dropped after the lock is released.
    QHash<QString, std::shared_ptr<TMapObject>> objects;
    {
        std::lock_guard lock(m.lock);
        objects.swap(m.objects);
    }
}

QString ModelTablesKey(int slot)
{
    if (slot < 1)
        return QStringLiteral("ModelTables");
    return QStringLiteral("ModelTables-%1").arg(slot);
}

std::shared_ptr<TModelTables> ModelTablesOf(int slot)
{
    // Also null when the object under the key is of another type.
    return TMapTools::Get<TModelTables>(ModelTablesKey(slot));
}

bool TSequenceCache::Contains(const QString &key) const
{
    std::lock_guard lock(m_lock);
    return m_values.contains(key);
}

bool TSequenceCache::Value(const QString &key, int &value) const
{
    std::lock_guard lock(m_lock);
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return false;
    value = *it;
    return true;
}

bool TSequenceCache::AddIfAbsent(const QString &key, int value)
{
    std::lock_guard lock(m_lock);
    if (m_values.contains(key))
        return false;
    m_values.insert(key, value);
    return true;
}

void TSequenceCache::SetValue(const QString &key, int value)
{
    std::lock_guard lock(m_lock);
    m_values.insert(key, value);
}

bool TSequenceCache::Advance(const QString &key, int increment, int &newValue)
{
    // Adding and reading under one lock gives two callers different numbers: from 7 with increment
    // 1, one gets 8 and the other 9.
    std::lock_guard lock(m_lock);
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return false;
    *it += increment;
    newValue = *it;
    return true;
}

void TSequenceCache::Clear()
{
    std::lock_guard lock(m_lock);
    m_values.clear();
}

TSequenceCache &SequenceCache()
{
    static TSequenceCache cache;
    return cache;
}
