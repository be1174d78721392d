/*
 * Turns the node tree into MsgPack bytes and back, with an nlohmann ordered_json value as the step
 * between. Writing goes through toJson and then the library's encoder. Reading first walks the raw
 * bytes with checkNesting, since the decoder and fromJson both recurse, then decodes, builds a
 * separate tree and assigns it last, so a failure leaves the target node as it was.
 */
#include "core/api/QMsgPack.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// ordered: a map keeps the order in which its keys were written
using json = nlohmann::ordered_json;

namespace
{

// Deepest nesting accepted from MsgPack bytes: the decoder recurses, and a
// frame of nothing but array headers must not exhaust the stack.
constexpr int kMaxDepth = 256;

// Walks the MsgPack bytes without recursion and answers an error text for
// nesting deeper than kMaxDepth (empty when fine). Truncated data is left to
// the decoder, which reports it.
QString checkNesting(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const size_t n = static_cast<size_t>(bytes.size());
    size_t pos = 0;
    // Its size is the current depth, and its last entry belongs to the innermost open container.
    std::vector<uint64_t> pending; // items still to read per open container
    // Reads a big-endian number and moves pos past it. At the end of the data it uses the bytes
    // there are, but pos still moves by the full width, which ends the main loop.
    auto readBE = [&](size_t width) -> uint64_t {
        uint64_t v = 0;
        for (size_t i = 0; i < width && pos + i < n; ++i)
            v = (v << 8) | p[pos + i];
        pos += width;
        return v;
    };
    // A document is one top-level value; whatever follows it is not walked here.
    uint64_t remainingTop = 1;
    while (pos < n && remainingTop > 0) {
        const unsigned char b = p[pos++];
        uint64_t children = 0; // items this value opens
        bool container = false;
        // Small integers, nil and booleans are complete in their first byte, so there is nothing
        // to skip.
        if (b <= 0x7f || b >= 0xe0 || (b >= 0xc0 && b <= 0xc3)) {
        } else if (b >= 0x80 && b <= 0x8f) {
            container = true;
            // The low four bits count pairs, and key and value are separate items: 0x82 opens 4
            // items.
            children = 2ull * (b & 0x0f);
        } else if (b >= 0x90 && b <= 0x9f) {
            container = true;
            children = b & 0x0f;
        } else if (b >= 0xa0 && b <= 0xbf) {
            // The low five bits are the text length: 0xa3 skips 3 bytes.
            pos += b & 0x1f;
        } else {
            switch (b) {
            case 0xc4:
                // The right side is evaluated first, so the step readBE makes over the length is
                // kept. With 0xc4 at 0 and a length of 3, pos goes from 1 to 2 and then to 5.
                pos += readBE(1);
                break;
            case 0xc5:
                pos += readBE(2);
                break;
            case 0xc6:
                pos += readBE(4);
                break;
            case 0xc7:
                // Extension data has a type byte between its length and its payload, hence the
                // extra 1.
                pos += readBE(1) + 1;
                break;
            case 0xc8:
                pos += readBE(2) + 1;
                break;
            case 0xc9:
                pos += readBE(4) + 1;
                break;
            case 0xca:
                pos += 4;
                break;
            case 0xcb:
                pos += 8;
                break;
            case 0xcc:
            case 0xd0:
                pos += 1;
                break;
            case 0xcd:
            case 0xd1:
                pos += 2;
                break;
            case 0xce:
            case 0xd2:
                pos += 4;
                break;
            case 0xcf:
            case 0xd3:
                pos += 8;
                break;
            // Fixed-size extensions carry no length: the skip is the type byte plus 1, 2, 4, 8 or
            // 16 bytes of data.
            case 0xd4:
                pos += 2;
                break;
            case 0xd5:
                pos += 3;
                break;
            case 0xd6:
                pos += 5;
                break;
            case 0xd7:
                pos += 9;
                break;
            case 0xd8:
                pos += 17;
                break;
            case 0xd9:
                pos += readBE(1);
                break;
            case 0xda:
                pos += readBE(2);
                break;
            case 0xdb:
                pos += readBE(4);
                break;
            case 0xdc:
                container = true;
                children = readBE(2);
                break;
            case 0xdd:
                container = true;
                children = readBE(4);
                break;
            case 0xde:
                container = true;
                // The count is of pairs, so it is doubled; in 64 bits this cannot overflow, even
                // for the four-byte form.
                children = 2 * readBE(2);
                break;
            case 0xdf:
                container = true;
                children = 2 * readBE(4);
                break;
            default:
                break; // 0xc1 is invalid: the decoder says so
            }
        }
        // This value is one item of its container.
        if (pending.empty())
            --remainingTop;
        else
            --pending.back();
        // An empty container opens no level, as nothing inside it would ever bring its count down
        // to 0.
        if (container && children > 0) {
            pending.push_back(children);
            if (static_cast<int>(pending.size()) > kMaxDepth)
                return QStringLiteral("MsgPack nesting deeper than %1 levels").arg(kMaxDepth);
        }
        // One value can close several containers. In 0x91 0x91 0x05 the 5 finishes the inner
        // array, and the outer one, whose only item was that array, goes with it.
        while (!pending.empty() && pending.back() == 0)
            pending.pop_back();
    }
    return {};
}

// Recurses through the children in document order, which ordered_json keeps for the keys of a map.
json toJson(const TQMsgPack &n)
{
    switch (n.DataType()) {
    case TQMsgPackType::Null:
        return nullptr;
    case TQMsgPackType::String:
        return n.AsString().toStdString();
    case TQMsgPackType::Integer:
        return static_cast<std::int64_t>(n.AsInt64());
    case TQMsgPackType::Float:
        return n.AsFloat();
    case TQMsgPackType::Boolean:
        return n.AsBoolean();
    case TQMsgPackType::Binary: {
        const QByteArray b = n.AsBytes();
        // A json binary is written as MsgPack binary, so bytes come back as Binary and not as
        // String.
        return json::binary(std::vector<std::uint8_t>(b.begin(), b.end()));
    }
    case TQMsgPackType::Array: {
        json a = json::array();
        for (int i = 0; i < n.Count(); ++i)
            a.push_back(toJson(*n.Items(i)));
        return a;
    }
    case TQMsgPackType::Node: {
        json o = json::object();
        for (int i = 0; i < n.Count(); ++i)
            o[n.Items(i)->Name().toStdString()] = toJson(*n.Items(i));
        return o;
    }
    }
    // Reached only by a type value outside the enum.
    return nullptr;
}

// Overwrites n completely and recurses for arrays and objects; its depth is bounded by the check
// made before decoding.
void fromJson(TQMsgPack &n, const json &j)
{
    switch (j.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
        n.SetNull();
        break;
    case json::value_t::string:
        n.SetString(QString::fromStdString(j.get_ref<const std::string &>()));
        break;
    case json::value_t::boolean:
        n.SetBoolean(j.get<bool>());
        break;
    case json::value_t::number_integer:
        n.SetInteger(j.get<std::int64_t>());
        break;
    case json::value_t::number_unsigned:
        // The decoder delivers plain non-negative numbers such as 5 as unsigned too. A value above
        // the qint64 maximum keeps its bits and turns negative.
        n.SetInteger(static_cast<qint64>(j.get<std::uint64_t>()));
        break;
    case json::value_t::number_float:
        n.SetFloat(j.get<double>());
        break;
    case json::value_t::binary: {
        const auto &b = j.get_binary();
        n.SetBytes(QByteArray(reinterpret_cast<const char *>(b.data()), static_cast<qsizetype>(b.size())));
        break;
    }
    case json::value_t::array:
        n.SetNull();
        for (const json &e : j)
            fromJson(*n.AddArrayItem(), e);
        if (j.empty()) { // keep an empty array an array
            // Adding an item and deleting it again leaves the type at Array with no children;
            // SetNull alone would leave Null.
            n.AddArrayItem();
            n.Delete(0);
        }
        break;
    case json::value_t::object:
        // Add answers an existing child for keys that differ only in ASCII case, such as "A" and
        // "a". Clearing first makes the later value replace the earlier one instead of merging
        // with it.
        n.SetNull();
        for (auto it = j.begin(); it != j.end(); ++it)
            fromJson(*n.Add(QString::fromStdString(it.key())), it.value());
        break;
    }
}

} // namespace

// Writes value and children only: the name of this node is not part of the bytes, while the names
// of its descendants become map keys.
QByteArray TQMsgPack::ToMsgPack() const
{
    std::vector<std::uint8_t> out;
    json::to_msgpack(toJson(*this), out);
    return QByteArray(reinterpret_cast<const char *>(out.data()), static_cast<qsizetype>(out.size()));
}

void TQMsgPack::LoadFromMsgPack(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        throw EQMsgPackError("empty MsgPack data");
    // Has to come before from_msgpack, which would already have recursed into the nesting.
    const QString deep = checkNesting(bytes);
    if (!deep.isEmpty())
        throw EQMsgPackError(deep.toStdString());
    json j;
    try {
        j = json::from_msgpack(bytes.begin(), bytes.end());
    } catch (const json::exception &e) {
        // Library errors are turned into EQMsgPackError, so callers need not know the json
        // library.
        throw EQMsgPackError(std::string("malformed MsgPack: ") + e.what());
    }
    // Built apart and assigned only when complete. The assignment keeps this node's name and
    // parent but destroys its old children.
    TQMsgPack loaded;
    fromJson(loaded, j);
    *this = loaded;
}

bool TQMsgPack::TryLoadFromMsgPack(const QByteArray &bytes, QString *error)
{
    try {
        LoadFromMsgPack(bytes);
        // Catches every std::exception and not just EQMsgPackError, so running out of memory is
        // also answered with false. On success error is left untouched.
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}
