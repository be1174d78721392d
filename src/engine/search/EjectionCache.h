#pragma once
// What the ejection search looks up of lessons and merged groups in the rules
// alone, kept for a whole run and shared by the threads that repair at once.

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/rules/ClassManager.h"

namespace engine
{

// What the search asks of a lesson again and again, looked up once.
struct TNote {
    int32_t Row = -1;    // first gene of its class's row
    int32_t Group = 0;   // its merged group, when the group has periods of the type
    bool Stays = false;  // a chain link, a locked lesson or one of a class not run
    bool Blocks = false; // it has blocks of the type to keep
    bool MayBeFixed = false;
    bool Known = false;
};

// The same for a merged group: its members with their rows.
struct TGroupNote {
    const TMergedGroup *Group = nullptr;
    std::vector<std::pair<int32_t, int32_t>> Members; // lesson, row
    bool Blocks = false;
    bool MayBeFixed = false;
};

using TLessonRows = std::vector<std::pair<int32_t, int32_t>>; // lesson, row

// Lesson ids are row ids of the teaching plan: those below this bound sit
// in a table, any others in a map.
constexpr int32_t kNoteTableSize = 1 << 16;

// Entries are made once, never changed or removed while the cache lives, so
// a reference taken stays valid. Two threads may both work out a missing
// entry; the first stored is kept (both are the same).
class TEjectionCache
{
public:
    // The note tables reach the rules' largest lesson id (below the bound):
    // a small school does not pay for a table of the bound's size.
    explicit TEjectionCache(const TClassManager &rules)
        : rules_(rules), tableSize_(std::clamp(rules.MaxLessonId() + 1, 1, kNoteTableSize))
    {
    }

    const TClassManager &Rules() const { return rules_; }

    template <class Make> const std::vector<char> &Closed(int32_t lesson, Make make)
    {
        return Shared(closed_, lesson, make);
    }
    template <class Make> const TNote &Note(TPeriodType type, int32_t lesson, Make make)
    {
        return Shared(notes_, TypedKey(type, lesson), make);
    }
    template <class Make> const TGroupNote &Group(TPeriodType type, int32_t groupId, Make make)
    {
        return Shared(groups_, TypedKey(type, groupId), make);
    }

    // The notes of lessons below the table bound, for one type: an entry is
    // read without the lock once its flag is set, and never written again.
    class TNoteTable
    {
    public:
        explicit TNoteTable(int32_t size)
            : notes_(size_t(size)), ready_(new std::atomic<uint8_t>[size_t(size)]()), size_(size)
        {
        }
        // Lessons from 0 up to below this have a place in the table.
        int32_t Size() const { return size_; }
        bool Ready(int32_t lesson) const
        {
            return ready_[size_t(lesson)].load(std::memory_order_acquire) != 0;
        }
        const TNote &At(int32_t lesson) const { return notes_[size_t(lesson)]; }

    private:
        friend class TEjectionCache;
        std::vector<TNote> notes_;
        std::unique_ptr<std::atomic<uint8_t>[]> ready_;
        int32_t size_;
    };

    const TNoteTable &NoteTable(TPeriodType type) { return Table(type); }

    // Works the note out without the lock when the table has none yet.
    template <class Make> const TNote &TableNote(TPeriodType type, int32_t lesson, Make make)
    {
        TNoteTable &t = Table(type);
        if (t.Ready(lesson))
            return t.At(lesson);
        const TNote made = make();
        std::unique_lock lock(mutex_);
        if (!t.ready_[size_t(lesson)].load(std::memory_order_relaxed)) {
            t.notes_[size_t(lesson)] = made;
            t.ready_[size_t(lesson)].store(1, std::memory_order_release);
        }
        return t.notes_[size_t(lesson)];
    }
    template <class Make> const TLessonRows &Rivals(TPeriodType type, int32_t unitKey, Make make)
    {
        return Shared(rivals_, TypedKey(type, unitKey), make);
    }

private:
    const TClassManager &rules_;
    const int32_t tableSize_;
    std::shared_mutex mutex_;
    std::unordered_map<int32_t, std::unique_ptr<const std::vector<char>>> closed_;
    std::unordered_map<int64_t, std::unique_ptr<const TNote>> notes_;
    std::unordered_map<int64_t, std::unique_ptr<const TLessonRows>> rivals_;
    std::unordered_map<int64_t, std::unique_ptr<const TGroupNote>> groups_;
    struct TTypeTable {
        std::once_flag Made;
        std::unique_ptr<TNoteTable> Table;
    };
    std::array<TTypeTable, kPeriodTypeCount> noteTables_;

    TNoteTable &Table(TPeriodType type)
    {
        TTypeTable &t = noteTables_[size_t(type) % noteTables_.size()];
        std::call_once(t.Made, [&] { t.Table = std::make_unique<TNoteTable>(tableSize_); });
        return *t.Table;
    }

    static int64_t TypedKey(TPeriodType type, int32_t key)
    {
        return int64_t(uint64_t(type) << 32 | uint64_t(uint32_t(key)));
    }

    template <class Map, class Make>
    const auto &Shared(Map &map, const typename Map::key_type &key, Make make)
    {
        {
            std::shared_lock lock(mutex_);
            const auto it = map.find(key);
            if (it != map.end())
                return *it->second;
        }
        // Worked out without the lock: making an entry may look up others.
        auto made = std::make_unique<const typename Map::mapped_type::element_type>(make());
        std::unique_lock lock(mutex_);
        return *map.try_emplace(key, std::move(made)).first->second;
    }
};

} // namespace engine
