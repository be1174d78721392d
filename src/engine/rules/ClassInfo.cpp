/*
 * Keeps the lookup tables of classes and lessons in step, and answers for exclusion rules and
 * lesson groups by form or period type. AddClass gives each new class the next index; AddLesson
 * registers its class on demand, then records the hours under both the class and the lesson. A
 * TryGet lookup that fails leaves its output untouched, so the result must be tested before the
 * value is used.
 */
#include "engine/rules/ClassInfo.h"

#include "engine/base/EngineFormat.h"

namespace engine
{

void TClassCourseRegistry::Clear()
{
    // The tables have to be emptied together: a class index left behind would point into an empty
    // ClassIdArray. Pointers handed out by TryGetClassInfo end here too.
    ClassIds.clear();
    ClassIndexOf.clear();
    Classes.clear();
    ClassIdArray.clear();
    LessonClass.clear();
    LessonClassIndex.clear();
    LessonEntries.clear();
}

void TClassCourseRegistry::AddClass(int32_t classId, const std::string &gradeName,
                                    const std::string &className)
{
    // The first registration wins; a repeat changes neither the names nor the index of the class.
    if (classId <= 0 || Classes.count(classId))
        return;
    Classes.emplace(classId, std::make_unique<TClassInfo>(classId, gradeName, className));
    ClassIndexOf[classId] = int32_t(ClassIds.size());
    ClassIds.push_back(classId);
    // Refreshed with every new class, because GetClassIdByIndex reads this copy and not ClassIds.
    ClassIdArray = ClassIds;
}

void TClassCourseRegistry::AddLesson(int32_t classId, const std::string &gradeName,
                                     const std::string &className, int32_t lessonId, int32_t regular,
                                     int32_t morning, int32_t evening)
{
    // A lesson needs hours in at least one period type and stays with the class that first brought
    // it. A second call with the same lesson id is dropped, even for another class, and its hours
    // are not added up.
    if (classId <= 0 || lessonId <= 0 || (regular <= 0 && morning <= 0 && evening <= 0) ||
        LessonClass.count(lessonId))
        return;
    // Does nothing for a known class; for a new one it creates the record that at() needs on the
    // next line.
    AddClass(classId, gradeName, className);
    TClassInfo &info = *Classes.at(classId);
    if (info.Entries.count(lessonId))
        return;
    // The entry is ordered morning, regular, evening, while the parameters come as regular,
    // morning, evening.
    TCourseEntry entry{morning, regular, evening};
    info.Entries.emplace(lessonId, entry);
    info.LessonOrder.push_back(lessonId);
    LessonClass[lessonId] = classId;
    LessonClassIndex[lessonId] = ClassIndexOf.at(classId);
    TCourseEntry &total = LessonEntries[lessonId];
    total.MorningHours += entry.MorningHours;
    total.RegularHours += entry.RegularHours;
    total.EveningHours += entry.EveningHours;
}

bool TClassCourseRegistry::TryGetEntry(int32_t lessonId, TCourseEntry &entry) const
{
    auto it = LessonEntries.find(lessonId);
    if (it == LessonEntries.end())
        return false;
    entry = it->second;
    return true;
}

bool TClassCourseRegistry::TryGetLessonClass(int32_t lessonId, int32_t &classId) const
{
    if (lessonId <= 0)
        return false;
    auto it = LessonClass.find(lessonId);
    if (it == LessonClass.end())
        return false;
    classId = it->second;
    return true;
}

bool TClassCourseRegistry::TryGetLessonClassIndex(int32_t lessonId, int32_t &index) const
{
    auto it = LessonClassIndex.find(lessonId);
    if (it == LessonClassIndex.end())
        return false;
    index = it->second;
    return true;
}

bool TClassCourseRegistry::TryGetClassIndex(int32_t classId, int32_t &index) const
{
    auto it = ClassIndexOf.find(classId);
    if (it == ClassIndexOf.end())
        return false;
    index = it->second;
    return true;
}

bool TClassCourseRegistry::GetClassIdByIndex(int32_t index, int32_t &classId) const
{
    // Unlike the TryGet lookups, a miss overwrites the output, with -1.
    if (index < 0 || index >= int32_t(ClassIdArray.size())) {
        classId = -1;
        return false;
    }
    classId = ClassIdArray[size_t(index)];
    return true;
}

bool TClassCourseRegistry::TryGetClassInfo(int32_t classId, TClassInfo *&info) const
{
    if (classId <= 0)
        return false;
    auto it = Classes.find(classId);
    if (it == Classes.end())
        return false;
    // The registry keeps ownership; the caller gets a plain pointer that must not be deleted.
    info = it->second.get();
    return true;
}

std::string TUnifiedExclusion::Describe() const
{
    switch (Form) {
    case 0:
        return StrFormat("课程对互斥: %s", IntSetText(&Lessons).c_str());
    case 2:
        // Both groups are read by position below, so a rule with fewer than two gets a text of its
        // own.
        if (LessonGroups.size() < 2)
            return "无效的课程组规则";
        return StrFormat("课程组互斥: 组1=%s 组2=%s", IntSetText(&LessonGroups[0]).c_str(),
                         IntSetText(&LessonGroups[1]).c_str());
    case 3: {
        std::string groups;
        for (size_t i = 0; i < SlotGroups.size(); ++i) {
            if (i)
                groups += " vs ";
            groups += SlotSetText(&SlotGroups[i]);
        }
        return StrFormat("时段组互斥: 课程=%s | 时段组=%s", IntSetText(&Lessons).c_str(), groups.c_str());
    }
    default:
        return "未知规则类型";
    }
}

int32_t TMergedGroup::GetSingles(int type) const
{
    switch (type) {
    case ptMorningReading:
        return MorningSingles;
    case ptRegular:
        return RegularSingles;
    case ptNightStudy:
        return EveningSingles;
    default:
        return 0;
    }
}

int32_t TMergedGroup::GetBlocks(int type) const
{
    switch (type) {
    case ptMorningReading:
        return MorningBlocks;
    case ptRegular:
        return RegularBlocks;
    case ptNightStudy:
        return EveningBlocks;
    default:
        return 0;
    }
}

int32_t TMergedGroup::GetBlockLength(int type) const
{
    switch (type) {
    case ptMorningReading:
        return MorningBlockLength;
    case ptRegular:
        return RegularBlockLength;
    case ptNightStudy:
        return EveningBlockLength;
    default:
        // GetBlocks answers 0 for the same types, so blocks times length still comes to 0.
        return 2;
    }
}

int32_t TCrossClassConsecutive::GetChains(int type) const
{
    switch (type) {
    case ptMorningReading:
        return MorningChains;
    case ptRegular:
        return RegularChains;
    case ptNightStudy:
        return EveningChains;
    default:
        return 0;
    }
}

} // namespace engine
