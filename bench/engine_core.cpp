// The two operations every build and every manual move lean on: writing a
// gene (with all its index upkeep) and the placement check, on a generated
// school of 60 classes whose timetable is about half filled.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/base/EngineRandom.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "engine/timetable/Individual.h"

namespace
{

// The timetable is built with a pointer to the store. Members are destroyed in reverse order, so
// the store, declared first, outlives it.
struct School {
    engine::TClassManager store;
    std::unique_ptr<engine::TIndividual> timetable;
    std::vector<int32_t> lessons;          // every lesson of the run
    std::vector<std::vector<int32_t>> own; // lessons per class index
};

// Builds the school on the first call and hands the same one to every benchmark, so its cost stays
// out of their loops. It is never deleted. A benchmark that writes must work on a clone, as
// BM_SetGene does, or the later ones would measure a different timetable.
School &Shared()
{
    static School *school = [] {
        auto *s = new School;
        schoolgen::TSchoolParams params = schoolgen::LargeSchool(7);
        params.Classes = 60;
        schoolgen::GenerateSchool(params, s->store);
        s->store.FillSurplusCells();
        s->timetable = std::make_unique<engine::TIndividual>(&s->store);
        engine::TIndividual &t = *s->timetable;
        engine::TScheduleWorker worker;
        worker.RuleStore = &s->store;
        // Forbidden cells are marked while the timetable is still empty, before the random
        // placements start.
        worker.MarkForbiddenCells(t);
        for (int32_t c = 0; c < s->store.GetClassCount(); ++c) {
            int32_t classId;
            engine::TClassInfo *info = nullptr;
            s->store.GetClassIdByIndex(c, classId);
            s->store.TryGetClassInfo(classId, info);
            s->own.push_back(info->LessonOrder);
            for (int32_t l : info->LessonOrder)
                s->lessons.push_back(l);
        }
        // Fill about half the cells with lessons the rules accept.
        engine::RandSeed(12345);
        // Both random sources have fixed seeds, so every run of the program measures the same
        // timetable.
        std::mt19937 rng(1);
        const size_t target = t.Genes.size() / 2;
        size_t placed = 0;
        // The cap on tries ends the filling when the rules accept too few lessons; the timetable
        // then stays below half full.
        for (int tries = 0; tries < 400000 && placed < target; ++tries) {
            const int32_t lesson = s->lessons[rng() % s->lessons.size()];
            const int d = 1 + int(rng() % uint32_t(s->store.DayCount));
            const int p = 1 + int(rng() % uint32_t(s->store.PeriodsPerDay));
            if (t.CanPlace(lesson, d, p, true, true) && t.PlaceLesson(lesson, d, p, false))
                ++placed;
        }
        return s;
    }();
    return *school;
}

void BM_SetGene(benchmark::State &state)
{
    School &s = Shared();
    auto t = s.timetable->Clone();
    std::mt19937 rng(2);
    const int32_t cells = s.store.CellsPerClass;
    // The writes are drawn beforehand to keep the random generator out of the timing. 4096 is a
    // power of two, so the mask 4095 in the loop wraps the index: 4095 is followed by 0.
    std::vector<std::pair<int32_t, int32_t>> writes(4096);
    for (auto &w : writes) {
        const int32_t c = int32_t(rng() % s.own.size());
        const auto &mine = s.own[size_t(c)];
        // Genes lie class by class. With 40 cells per class, class index 2 owns the genes 80 to
        // 119.
        w.first = c * cells + int32_t(rng() % uint32_t(cells));
        // About one write in four is 0 and empties the cell, so removing is measured along with
        // placing. The others take a lesson of the class that owns the cell.
        w.second = rng() % 4 == 0 ? 0 : mine[rng() % mine.size()];
    }
    size_t i = 0;
    for (auto _ : state) {
        const auto &w = writes[i++ & 4095];
        t->SetGene(w.first, w.second, false);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetGene);

void BM_CanPlace(benchmark::State &state)
{
    School &s = Shared();
    engine::TIndividual &t = *s.timetable;
    std::mt19937 rng(3);
    struct Probe {
        int32_t lesson, day, period;
    };
    std::vector<Probe> probes(4096);
    for (auto &p : probes)
        p = {s.lessons[rng() % s.lessons.size()], 1 + int32_t(rng() % uint32_t(s.store.DayCount)),
             1 + int32_t(rng() % uint32_t(s.store.PeriodsPerDay))};
    // The registration below runs this once with 1 and once with 0, over the same probes because
    // the seed is fixed.
    const bool checkTaken = state.range(0) != 0;
    size_t i = 0, accepted = 0;
    for (auto _ : state) {
        const Probe &p = probes[i++ & 4095];
        accepted += t.CanPlace(p.lesson, p.day, p.period, checkTaken, true);
    }
    // Using the count keeps the compiler from dropping the calls whose answers feed it.
    benchmark::DoNotOptimize(accepted);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CanPlace)->Arg(1)->Arg(0)->ArgName("checkTaken");

void BM_HasMutexConflictAt(benchmark::State &state)
{
    School &s = Shared();
    engine::TIndividual &t = *s.timetable;
    const int D = s.store.DayCount, P = s.store.PeriodsPerDay;
    int d = 1, p = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.HasMutexConflictAt(d, p));
        // Days and periods count from 1. With 5 days of 8 periods, day 1 period 8 is followed by
        // day 2 period 1, and day 5 period 8 by day 1 period 1.
        if (++p > P) {
            p = 1;
            if (++d > D)
                d = 1;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HasMutexConflictAt);

void BM_Clone(benchmark::State &state)
{
    School &s = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.timetable->Clone());
}
BENCHMARK(BM_Clone);

} // namespace

BENCHMARK_MAIN();
