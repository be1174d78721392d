#include "engine/search/ExactClauses.h"

#include <algorithm>
#include <array>
#include <limits>

#include <cadical.hpp>

namespace engine
{

namespace
{

class TStopWatch : public CaDiCaL::Terminator
{
public:
    TStopWatch(std::chrono::steady_clock::time_point deadline, const std::function<bool()> &stop)
        : deadline_(deadline), stop_(stop)
    {
    }
    bool terminate() override
    {
        stopped_ = stopped_ || std::chrono::steady_clock::now() >= deadline_ || (stop_ && stop_());
        return stopped_;
    }

private:
    std::chrono::steady_clock::time_point deadline_;
    const std::function<bool()> &stop_;
    bool stopped_ = false;
};

// The library keeps its statistics to itself; each conflict it analyses
// hands its learned clause out here, and that is counted.
class TConflictCount : public CaDiCaL::Learner
{
public:
    bool learning(int) override
    {
        ++Count;
        return false;
    }
    void learn(int) override {}
    int64_t Count = 0;
};

} // namespace

struct TExactClauses::TSolver {
    CaDiCaL::Solver Sat;
    TConflictCount Conflicts;
};

TExactClauses::TExactClauses(TLength length) : solver_(std::make_unique<TSolver>())
{
    solver_->Sat.configure("sat");
    // the stage speaks through the run's log alone
    solver_->Sat.set("quiet", 1);
    // A week's clauses are settled in a few thousand conflicts: simplifying
    // them, dropping learned clauses and resetting phases cost more there
    // than they save. (A solve held to the search's week as its guess the
    // whole way keeps returning to the week it is to change: see Prefer.)
    // A long solve needs all three: without them a 72-class week without
    // slack was not settled in 300 000 conflicts, with them in 160 000-230 000.
    if (length != TLength::Long) {
        solver_->Sat.configure("plain");
        solver_->Sat.set("reduce", 0);
        solver_->Sat.set("rephase", 0);
    }
    // Each solve call first tries every variable true, then false, in
    // order: a week begun at is no such guess, and on brazil's spreading
    // the tries cost 0.7 M instructions of an 11 M solve for nothing (seeds
    // 0-39 keep their clumps). Its learned clauses are short: shrinking
    // them by a plain sort, not a radix heap, finds the same clauses for
    // less.
    if (length == TLength::Near) {
        solver_->Sat.set("lucky", 0);
        solver_->Sat.set("shrinkreap", 0);
    }
    solver_->Sat.connect_learner(&solver_->Conflicts);
}

TExactClauses::~TExactClauses() = default;

int32_t TExactClauses::NewVar()
{
    return ++vars_;
}

int32_t TExactClauses::True()
{
    if (true_ == 0) {
        true_ = NewVar();
        AddKept(std::array<int32_t, 1>{true_});
        Note(true_);
    }
    return true_;
}

void TExactClauses::Add(std::span<const int32_t> clause)
{
    if (!simplify_) {
        AddKept(clause);
        return;
    }
    // room for the whole clause first: no check of room per literal
    if (kept_.size() < clause.size())
        kept_.resize(clause.size());
    size_t n = 0;
    for (int32_t lit : clause) {
        const int8_t k = Known(lit);
        if (k > 0)
            return;
        if (k == 0)
            kept_[n++] = lit;
    }
    if (n == 1)
        Note(kept_[0]);
    AddKept(std::span<const int32_t>(kept_.data(), n));
}

void TExactClauses::Note(int32_t lit)
{
    const size_t v = size_t(lit < 0 ? -lit : lit);
    if (known_.size() <= v)
        known_.resize(std::max(v + 1, known_.size() * 2), 0);
    known_[v] = lit < 0 ? -1 : 1;
}

void TExactClauses::AddKept(std::span<const int32_t> clause)
{
    for (int32_t lit : clause)
        solver_->Sat.add(lit);
    solver_->Sat.add(0);
    empty_ = empty_ || clause.empty();
    ++clauses_;
}

void TExactClauses::Add(std::initializer_list<int32_t> clause)
{
    Add(std::span<const int32_t>(clause.begin(), clause.size()));
}

void TExactClauses::AtMostOne(std::span<const int32_t> lits, int32_t when)
{
    // a clause of two, with the guard's negation when there is one
    const auto exclude = [&](int32_t a, int32_t b) {
        if (when != 0)
            Add({-when, a, b});
        else
            Add({a, b});
    };
    // pairwise for a few, else along a ladder: s[i] holds once one of the
    // first i + 1 does (3n clauses, n - 1 variables); guarded, always along
    // the ladder (the guard then stands in n - 1 clauses, not n(n - 1) / 2)
    if (lits.size() > 8 || when != 0) {
        int32_t before = 0;
        for (size_t i = 0; i < lits.size(); ++i) {
            const bool last = i + 1 == lits.size();
            const int32_t seen = last ? 0 : NewVar();
            if (seen != 0)
                Add({-lits[i], seen});
            if (before != 0) {
                exclude(-lits[i], -before);
                if (seen != 0)
                    Add({-before, seen});
            }
            before = seen;
        }
        return;
    }
    for (size_t i = 0; i < lits.size(); ++i)
        for (size_t j = i + 1; j < lits.size(); ++j)
            exclude(-lits[i], -lits[j]);
}

std::vector<int32_t> TExactClauses::Count(std::span<const int32_t> lits, int32_t most)
{
    return Count(lits, most, kBoth);
}

std::vector<int32_t> TExactClauses::Count(std::span<const int32_t> lits, int32_t most, TWays ways)
{
    if (lits.empty() || most <= 0)
        return {};
    if (lits.size() == 1)
        return {lits[0]};
    const size_t half = lits.size() / 2;
    return Merge(Count(lits.first(half), most, ways), Count(lits.subspan(half), most, ways), most, ways);
}

std::vector<int32_t> TExactClauses::Sum(std::span<const std::vector<int32_t>> counts, int32_t most)
{
    if (counts.empty() || most <= 0)
        return {};
    if (counts.size() == 1) {
        // a part's count may reach further than the sum is asked to
        std::vector<int32_t> only = counts[0];
        only.resize(std::min(only.size(), size_t(most)));
        return only;
    }
    const size_t half = counts.size() / 2;
    return Merge(Sum(counts.first(half), most), Sum(counts.subspan(half), most), most, kBoth);
}

std::vector<int32_t> TExactClauses::Merge(const std::vector<int32_t> &a, const std::vector<int32_t> &b,
                                          int32_t most, TWays ways)
{
    if (a.empty() || b.empty()) {
        std::vector<int32_t> one = a.empty() ? b : a;
        one.resize(std::min(one.size(), size_t(most)));
        return one;
    }
    const int32_t size = std::min(int32_t(a.size() + b.size()), most);
    std::vector<int32_t> out(static_cast<size_t>(size));
    for (int32_t &v : out)
        v = NewVar();
    const int32_t na = int32_t(a.size()), nb = int32_t(b.size());
    // at least i of a and j of b: at least i + j
    for (int32_t i = 0; i <= na && (ways & kUp); ++i)
        for (int32_t j = 0; j <= nb; ++j) {
            if (i + j == 0)
                continue;
            std::array<int32_t, 3> c{};
            size_t n = 0;
            if (i > 0)
                c[n++] = -a[size_t(i - 1)];
            if (j > 0)
                c[n++] = -b[size_t(j - 1)];
            c[n++] = out[size_t(std::min(i + j, size) - 1)];
            Add(std::span<const int32_t>(c.data(), n));
        }
    // fewer than i + 1 of a and j + 1 of b: fewer than i + j + 1
    for (int32_t i = 0; i <= na && (ways & kDown); ++i)
        for (int32_t j = 0; j <= nb; ++j) {
            if (i + j + 1 > size)
                continue;
            std::array<int32_t, 3> c{};
            size_t n = 0;
            if (i < na)
                c[n++] = a[size_t(i)];
            if (j < nb)
                c[n++] = b[size_t(j)];
            c[n++] = -out[size_t(i + j)];
            Add(std::span<const int32_t>(c.data(), n));
        }
    return out;
}

void TExactClauses::AtMost(std::span<const int32_t> lits, int32_t k)
{
    if (k < 0) {
        Add(std::span<const int32_t>());
        return;
    }
    if (int32_t(lits.size()) <= k)
        return;
    if (k == 0) {
        for (int32_t lit : lits)
            Add({-lit});
        return;
    }
    const std::vector<int32_t> c = Count(lits, k + 1, kUp);
    Add({-c[size_t(k)]});
}

void TExactClauses::AtLeast(std::span<const int32_t> lits, int32_t k)
{
    if (k <= 0)
        return;
    if (int32_t(lits.size()) < k) {
        Add(std::span<const int32_t>());
        return;
    }
    if (k == 1) {
        Add(lits);
        return;
    }
    const std::vector<int32_t> c = Count(lits, k, kDown);
    Add({c[size_t(k - 1)]});
}

void TExactClauses::Exactly(std::span<const int32_t> lits, int32_t k)
{
    if (k < 0 || int32_t(lits.size()) < k) {
        Add(std::span<const int32_t>());
        return;
    }
    if (k == 0) {
        AtMost(lits, 0);
        return;
    }
    if (int32_t(lits.size()) == k) {
        for (int32_t lit : lits)
            Add({lit});
        return;
    }
    const std::vector<int32_t> c = Count(lits, k + 1);
    Add({c[size_t(k - 1)]});
    Add({-c[size_t(k)]});
}

void TExactClauses::Between(std::span<const int32_t> lits, int32_t least, int32_t most,
                            std::span<const int32_t> when)
{
    const int32_t n = int32_t(lits.size());
    if (most < 0) {
        Add(std::span<const int32_t>());
        return;
    }
    least = std::min(least, most);
    std::vector<int32_t> clause;
    for (int32_t lit : when)
        clause.push_back(-lit);
    if (least > n) {
        // `when` cannot hold
        Add(clause);
        least = 0;
    }
    const int32_t cut = most < n ? most + 1 : least;
    // A nearly full count is cheaper counted by the literals left false:
    // the counter's clauses grow with the count it has to reach.
    const int32_t cutFalse = least > 0 ? n - least + 1 : n - most;
    if (cutFalse < cut) {
        std::vector<int32_t> negated(lits.begin(), lits.end());
        for (int32_t &lit : negated)
            lit = -lit;
        const std::vector<int32_t> c =
            Count(negated, cutFalse, TWays((most < n ? kDown : 0) | (least > 0 ? kUp : 0)));
        if (most < n)
            Add({c[size_t(n - most - 1)]});
        if (least > 0) {
            clause.push_back(-c[size_t(n - least)]);
            Add(clause);
        }
        return;
    }
    const std::vector<int32_t> c = Count(lits, cut, TWays((most < n ? kUp : 0) | (least > 0 ? kDown : 0)));
    if (most < n)
        Add({-c[size_t(most)]});
    if (least > 0) {
        clause.push_back(c[size_t(least - 1)]);
        Add(clause);
    }
}

TExactClauses::TAnswer TExactClauses::Solve(std::span<const int32_t> assumptions, int64_t conflicts,
                                            std::chrono::steady_clock::time_point deadline,
                                            const std::function<bool()> &stop)
{
    if (empty_)
        return TAnswer::NoAnswer;
    TStopWatch watch(deadline, stop);
    if (conflicts <= 0 || watch.terminate())
        return TAnswer::Stopped;
    solver_->Sat.connect_terminator(&watch);
    const auto run = [&](int64_t limit) {
        for (int32_t lit : assumptions)
            solver_->Sat.assume(lit);
        solver_->Sat.limit("conflicts", int(std::min<int64_t>(limit, std::numeric_limits<int>::max())));
        return solver_->Sat.solve();
    };
    int result = 0;
    // the preferred literals hold the decisions for a share of the work,
    // then the solver goes on from where they led it
    if (!preferred_.empty()) {
        for (int32_t lit : preferred_)
            solver_->Sat.phase(lit);
        const int64_t before = Conflicts();
        result = run(std::clamp<int64_t>(preferredFor_, 1, conflicts));
        for (int32_t lit : preferred_)
            solver_->Sat.unphase(lit);
        preferred_.clear();
        conflicts -= Conflicts() - before;
    }
    if (result != 10 && result != 20 && conflicts > 0 && !watch.terminate())
        result = run(conflicts);
    solver_->Sat.disconnect_terminator();
    if (result == 10)
        return TAnswer::Solved;
    if (result == 20)
        return TAnswer::NoAnswer;
    return TAnswer::Stopped;
}

bool TExactClauses::IsTrue(int32_t lit) const
{
    return solver_->Sat.val(lit) > 0;
}

bool TExactClauses::Failed(int32_t lit) const
{
    return !empty_ && solver_->Sat.failed(lit);
}

int64_t TExactClauses::Conflicts() const
{
    return solver_->Conflicts.Count;
}

} // namespace engine
