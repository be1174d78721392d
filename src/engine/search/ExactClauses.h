#pragma once
// Clauses for the exact stage: a thin layer over the SAT solver that hands
// out variables and writes at-most-one and counting constraints. The solver
// stays out of this header, so only the stage's own files see it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace engine
{

class TExactClauses
{
public:
    enum class TAnswer { Solved, NoAnswer, Stopped };
    // Short: a part of the week, settled in a few thousand conflicts. Long:
    // a whole week of many classes, hundreds of thousands of conflicts.
    // Near: a short solve begun at a known week (see Prefer).
    enum class TLength { Short, Long, Near };

    explicit TExactClauses(TLength length = TLength::Short);
    ~TExactClauses();
    TExactClauses(const TExactClauses &) = delete;
    TExactClauses &operator=(const TExactClauses &) = delete;

    // Literals are DIMACS style: a variable v > 0, its negation -v.
    int32_t NewVar();
    int32_t VarCount() const { return vars_; }
    int64_t ClauseCount() const { return clauses_; }
    void Add(std::span<const int32_t> clause);
    void Add(std::initializer_list<int32_t> clause);
    // From now on each clause is cut by what is known as it is written (the
    // literal True and every unit written): one that holds already is left
    // out, a false literal dropped. Writing costs more than solving in a
    // small part of the week, and the solver pays for every clause it keeps.
    void SimplifyAsWritten() { simplify_ = true; }
    // A literal that always holds (made on the first call).
    int32_t True();
    // The literal is known to hold as the clauses are written.
    bool KnownTrue(int32_t lit) const { return Known(lit) > 0; }
    // At most one of the literals; with `when`, only where it holds.
    void AtMostOne(std::span<const int32_t> lits, int32_t when = 0);
    // count(lits) <= k, >= k, == k; an impossible bound adds the empty clause.
    void AtMost(std::span<const int32_t> lits, int32_t k);
    void AtLeast(std::span<const int32_t> lits, int32_t k);
    void Exactly(std::span<const int32_t> lits, int32_t k);
    // count(lits) <= most, and >= least where every literal of `when` holds.
    void Between(std::span<const int32_t> lits, int32_t least, int32_t most, std::span<const int32_t> when);
    // Unary counter of the literals, cut at `most`: out[j] holds exactly
    // when at least j + 1 of them do (empty for no literal).
    std::vector<int32_t> Count(std::span<const int32_t> lits, int32_t most);
    // The unary counter of several counters' sum (of disjoint literals),
    // cut at `most`: so a lesson's count can be built from its days'.
    std::vector<int32_t> Sum(std::span<const std::vector<int32_t>> counts, int32_t most);

    // Solves with the assumed literals holding. Stopped when the solver has
    // gone through `conflicts` more conflicts, `stop` answers true (asked now
    // and then while solving) or the deadline passes first.
    TAnswer Solve(std::span<const int32_t> assumptions, int64_t conflicts,
                  std::chrono::steady_clock::time_point deadline, const std::function<bool()> &stop);
    // The next Solve decides as these literals say for its first
    // `conflicts` conflicts, then freely from where that led: a start near a
    // known week that is not held to it.
    void Prefer(std::span<const int32_t> lits, int64_t conflicts)
    {
        preferred_.assign(lits.begin(), lits.end());
        preferredFor_ = conflicts;
    }
    // After Solved: the literal holds.
    bool IsTrue(int32_t lit) const;
    // After NoAnswer: the assumed literal is part of why there is no answer.
    bool Failed(int32_t lit) const;
    // The conflicts every solve so far went through: the solver's own work,
    // the same on any machine.
    int64_t Conflicts() const;

private:
    struct TSolver;
    std::unique_ptr<TSolver> solver_;
    int32_t vars_ = 0;
    int64_t clauses_ = 0;
    bool empty_ = false; // the empty clause was added
    bool simplify_ = false;
    int32_t true_ = 0;
    // by variable: 1 known true, -1 known false (True, and the units
    // written while simplifying)
    std::vector<int8_t> known_;
    std::vector<int32_t> kept_;
    std::vector<int32_t> preferred_;
    int64_t preferredFor_ = 0;
    int8_t Known(int32_t lit) const
    {
        const size_t v = size_t(lit < 0 ? -lit : lit);
        const int8_t k = v < known_.size() ? known_[v] : 0;
        return lit < 0 ? int8_t(-k) : k;
    }
    void AddKept(std::span<const int32_t> clause);
    void Note(int32_t lit);

    // Which halves of Count's equivalence a bound needs: an upper bound only
    // that enough literals force a count up, a lower bound only that a count
    // needs its literals.
    enum TWays { kUp = 1, kDown = 2, kBoth = 3 };
    std::vector<int32_t> Count(std::span<const int32_t> lits, int32_t most, TWays ways);
    std::vector<int32_t> Merge(const std::vector<int32_t> &a, const std::vector<int32_t> &b, int32_t most,
                               TWays ways);
};

} // namespace engine
