#pragma once
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

// What a node of a request or response document holds.
enum class TQMsgPackType {
    Null,  // never written: reads as empty text, 0 or False
    Node,  // named children (a map)
    Array, // unnamed children, kept only as read from MsgPack
    String,
    Integer,
    Float,
    Boolean,
    Binary,
};

// Raised by LoadFromMsgPack for bytes that are not a MsgPack document.
class EQMsgPackError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The path-addressed request/response document of the named API and of the
// command documents. A document is its root node; every node has a name, a
// value or children in the order they were first written.
//
// Paths are names joined by '.', '/' or '\' ("cmd.funname",
// "__result.result", "Group1.data.name"). Names are matched without regard
// to ASCII letter case and keep the spelling of their first writer.
// Writing a path creates every missing node on the way. Reading a path that
// was never written answers an empty text, 0, 0.0, False or empty bytes and
// leaves the document as it was; Exists() tells a missing answer from one
// that holds the default.
//
// Objects (connections, tables, image lists) travel as 64-bit integers that
// hold the object's address (SetObject / AsObject); the provider keeps
// ownership.
class TQMsgPack
{
public:
    TQMsgPack();
    explicit TQMsgPack(const QString &name);
    TQMsgPack(const TQMsgPack &other);            // deep copy, no parent
    TQMsgPack &operator=(const TQMsgPack &other); // deep copy of value and children; keeps own name
    ~TQMsgPack();

    // --- this node -------------------------------------------------------
    QString Name() const { return m_name; }
    QString Path() const; // names from the root, joined by '.'
    TQMsgPackType DataType() const { return m_type; }
    bool IsNull() const { return m_type == TQMsgPackType::Null; }
    bool HasChildren() const { return !m_items.empty(); }
    TQMsgPack *Parent() const { return m_parent; }

    QString AsString() const; // numbers in decimal, True/False as "true"/"false", bytes as UTF-8
    qint64 AsInt64() const;   // text parsed (0 when not a number), float truncated, True 1
    int AsInteger() const { return static_cast<int>(AsInt64()); }
    double AsFloat() const;
    bool AsBoolean() const;     // non-zero numbers, "true"/"1" texts
    QByteArray AsBytes() const; // binary as stored, text as UTF-8

    void SetString(const QString &v);
    void SetInteger(qint64 v);
    void SetFloat(double v);
    void SetBoolean(bool v);
    void SetBytes(const QByteArray &v);
    void SetNull();

    // Children in document order.
    int Count() const { return static_cast<int>(m_items.size()); }
    TQMsgPack *Items(int index) const; // nullptr when out of range
    TQMsgPack *ItemByName(const QString &name) const;
    int IndexOf(const QString &name) const; // -1 when absent
    TQMsgPack *Add(const QString &name);    // the existing child of that name, else a new one
    TQMsgPack *AddArrayItem();              // unnamed child; makes this node an array
    bool Delete(int index);
    void Clear(); // drops value and every child

    // --- by path ---------------------------------------------------------
    TQMsgPack *ForcePath(const QString &path);        // creates missing nodes
    TQMsgPack *ItemByPath(const QString &path) const; // nullptr when missing
    bool Exists(const QString &path) const { return ItemByPath(path) != nullptr; }
    bool Remove(const QString &path);

    QString AsString(const QString &path) const;
    qint64 AsInt64(const QString &path) const;
    int AsInteger(const QString &path) const { return static_cast<int>(AsInt64(path)); }
    double AsFloat(const QString &path) const;
    bool AsBoolean(const QString &path) const;
    QByteArray AsBytes(const QString &path) const;

    void SetString(const QString &path, const QString &v) { ForcePath(path)->SetString(v); }
    void SetInteger(const QString &path, qint64 v) { ForcePath(path)->SetInteger(v); }
    void SetFloat(const QString &path, double v) { ForcePath(path)->SetFloat(v); }
    void SetBoolean(const QString &path, bool v) { ForcePath(path)->SetBoolean(v); }
    void SetBytes(const QString &path, const QByteArray &v) { ForcePath(path)->SetBytes(v); }

    // Objects as integer handles; the receiver turns the number back.
    void SetObject(const QString &path, const void *obj)
    {
        SetInteger(path, static_cast<qint64>(reinterpret_cast<std::uintptr_t>(obj)));
    }
    template <class T> T *AsObject(const QString &path) const
    {
        return reinterpret_cast<T *>(static_cast<std::uintptr_t>(AsInt64(path)));
    }

    // Replaces the subtree at path (created when missing) with a copy of src.
    void CopyTo(const QString &path, const TQMsgPack &src) { *ForcePath(path) = src; }

    // Answer helpers of the handlers.
    void SetResult(bool ok) { SetBoolean(QStringLiteral("__result.result"), ok); }
    void SetResult(bool ok, const QString &msg)
    {
        SetResult(ok);
        SetString(QStringLiteral("__result.msg"), msg);
    }
    // True only when "__result.result" exists and is True.
    bool ResultOk() const;
    QString ResultMsg() const { return AsString(QStringLiteral("__result.msg")); }

    // --- MsgPack form ----------------------------------------------------
    QByteArray ToMsgPack() const;
    // Replaces this node's value and children; throws EQMsgPackError on
    // malformed input and then leaves the node unchanged.
    void LoadFromMsgPack(const QByteArray &bytes);
    // Same, answering False with the reason instead of throwing.
    bool TryLoadFromMsgPack(const QByteArray &bytes, QString *error = nullptr);

private:
    struct TNameIndex;

    void copyFrom(const TQMsgPack &other);
    void makeContainer(TQMsgPackType t);
    void dropIndex();
    // Child lookups by one name of a path, without copying it.
    TQMsgPack *childNamed(QStringView name) const;
    TQMsgPack *addChild(QStringView name, const QString *spelled);

    QString m_name;
    TQMsgPackType m_type = TQMsgPackType::Null;
    QString m_str;
    QByteArray m_bytes;
    qint64 m_int = 0;
    double m_float = 0.0;
    bool m_bool = false;
    TQMsgPack *m_parent = nullptr;
    std::vector<std::unique_ptr<TQMsgPack>> m_items;
    // Name (without regard to ASCII case) to child, built on demand for nodes
    // with many children (command documents hold thousands of "Group%d"
    // nodes, id reservations thousands of "ID%d").
    mutable std::unique_ptr<TNameIndex> m_index;
};
