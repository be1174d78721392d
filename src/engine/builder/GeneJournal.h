#pragma once
// The gene writes of one attempt, each with the value and the fixed mark it
// replaced, so the attempt (or its part after a mark) can be taken back.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/timetable/Individual.h"

namespace engine
{

class TGeneJournal
{
public:
    explicit TGeneJournal(TIndividual &ind) : ind_(ind) {}

    void Write(int32_t index, int32_t value, bool marked)
    {
        writes_.push_back(TWrite{index, ind_.Genes[size_t(index)], marked});
        ind_.SetGene(index, value, marked);
    }
    size_t Size() const { return writes_.size(); }
    // The cell of the i-th write and the value it replaced.
    int32_t IndexAt(size_t i) const { return writes_[i].Index; }
    int32_t OldAt(size_t i) const { return writes_[i].Old; }
    void Clear() { writes_.clear(); }
    // Takes back the writes after the first `mark`.
    void Rollback(size_t mark = 0)
    {
        while (writes_.size() > mark) {
            const TWrite w = writes_.back();
            writes_.pop_back();
            ind_.SetGene(w.Index, w.Old, w.Marked);
        }
    }

private:
    struct TWrite {
        int32_t Index = 0, Old = 0;
        bool Marked = false;
    };
    TIndividual &ind_;
    std::vector<TWrite> writes_;
};

} // namespace engine
