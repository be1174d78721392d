#pragma once
// What the bulk mark dialogs need to know of a family of slot rules: the
// header and line models, the kind and value columns, whether marks carry a
// group index, and the family's own captions and refusal texts. The clear
// and copy dialogs are one pair of classes over these descriptions.

struct TMarkModel {
    const char *Model;      // rule headers ("course.disable")
    const char *LineModel;  // slot marks ("course.disable.line")
    const char *KindField;  // "disable_type" / "mutex_type"
    const char *ValueField; // "is_schedule" / "is_mutex"
    bool HasGroupIndex;     // marks keep their group_index

    const char *ClearCaption;
    const char *ClearColumn;
    const char *ClearLayoutKey;
    const char *CopyCaption;
    const char *CopyColumn;
    const char *CopyLayoutKey;
    const char *PageCaption;

    const char *NoClearGroupText;
    const char *NoSourceText;
    const char *EmptySourceText;
    const char *NoTargetText;
};

// Forbidden and fixed slots (course.disable / course.disable.line).
const TMarkModel &DisableMarkModel();
// Mutual exclusions (course.mutex / course.mutex.line), by group index.
const TMarkModel &MutexMarkModel();
