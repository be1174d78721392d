#pragma once
#include "core/model/SqlViewBuilder.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <shared_mutex>

// What a model's view is built from, kept by its entry until a read first
// needs the view: an open builds only the views its reads use.
struct TViewRecipe {
    TModelFieldRows Rows;
    std::shared_ptr<const TModelFieldTables> FieldTables;
    QString Model;
    QString Fields;
    QString Joins;
    QString Dialect;
    // "<table>.<key>" in lower case -> whether the key is unique there.
    std::shared_ptr<const QHash<QString, bool>> UniqueKeys;
};

// One catalogue entry of a model or of a custom view ("<model>.<n>").
struct TTableInfo {
    QString TableName; // model name with "." replaced by "_"
    QString PKName;    // key column, "id" when the catalogue gives none
    QString ViewSQL;   // FROM expression every read uses
    QString Name;      // display name (the view model's own name for a view)
    // The pieces of a built view, for reads that need only some of its
    // columns (NarrowedViewSQL), and the dialect its text is rewritten for
    // (empty when the rewrite changes nothing); no columns for other entries.
    TViewParts ViewParts;
    QString ViewDialect;
    // Set until the view is built; Find hands out entries built.
    std::shared_ptr<const TViewRecipe> Recipe;
};

// Builds the view of an entry from its recipe (ViewSQL, ViewParts,
// ViewDialect) and drops the recipe.
void BuildEntryView(TTableInfo &info);

// Base of the objects kept in the process-wide name map.
class TMapObject
{
public:
    virtual ~TMapObject() = default;
};

// The model catalogue of one connection slot: model name -> entry. Lookups
// are exact and case-sensitive. A reload on one thread may run while reads go
// on on another, so the dictionary is guarded and entries are handed out as
// copies.
class TModelTables : public TMapObject
{
public:
    // The entry of the model, its view built; false when the catalogue does
    // not know it.
    bool Find(const QString &model, TTableInfo &info) const;
    bool Contains(const QString &model) const;
    // The FROM expression of the model; empty when unknown.
    QString ViewSQL(const QString &model) const;
    // Adds the entry, or replaces the entry already held under the name.
    void Put(const QString &model, const TTableInfo &info);
    int Count() const;
    QStringList Models() const;

private:
    mutable std::shared_mutex m_lock;
    mutable QHash<QString, TTableInfo> m_tables; // a view is stored when first built
};

// The process-wide name-to-object map. It owns what it holds; FreeAll drops
// everything (at program end). Objects are shared so that a holder keeps a
// replaced object alive for as long as it uses it.
class TMapTools
{
public:
    TMapTools() = delete;

    static std::shared_ptr<TMapObject> GetObject(const QString &name);
    template <class T> static std::shared_ptr<T> Get(const QString &name)
    {
        return std::dynamic_pointer_cast<T>(GetObject(name));
    }
    static void PutObject(const QString &name, std::shared_ptr<TMapObject> object);
    // Stores the object unless the name is taken; answers what the map holds.
    static std::shared_ptr<TMapObject> PutIfAbsent(const QString &name, std::shared_ptr<TMapObject> object);
    static void FreeAll();
};

// The registry key of a slot's catalogue: "ModelTables" below slot 1, else
// "ModelTables-<slot>".
QString ModelTablesKey(int slot);

// The catalogue of a slot; null when none was loaded for it.
std::shared_ptr<TModelTables> ModelTablesOf(int slot);

// Process-wide next document numbers, key "<table>-<row id>-<slot>".
class TSequenceCache
{
public:
    bool Contains(const QString &key) const;
    // The cached value; false when the key is not held.
    bool Value(const QString &key, int &value) const;
    // Adds the key with the value unless present; true when added.
    bool AddIfAbsent(const QString &key, int value);
    void SetValue(const QString &key, int value);
    // Advances the cached value by `increment` and answers the new value;
    // false (nothing changed) when the key is not held.
    bool Advance(const QString &key, int increment, int &newValue);
    void Clear();

private:
    mutable std::mutex m_lock;
    QHash<QString, int> m_values;
};

TSequenceCache &SequenceCache();
