#pragma once

#include "SQLEngine/ETree/ETNode.h"

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

class DSIExtSeekCondition;

// What a generation says of the seek condition against the previous one.
enum ETSeekConditionStatus
{
    // Seek again.
    ET_SEEK_CONDITION_CHANGED = 0,
    // The condition of the previous seek: its position may be reused.
    ET_SEEK_CONDITION_UNCHANGED = 1,
    // No row can satisfy it (a NULL key value, an empty range): no seek.
    ET_SEEK_CONDITION_NO_MATCH = 2
};

// Keeps the seek condition of an index operator up to date from the current
// values of the expressions it is built from (the outer row of a join,
// parameters, literals), and says before each seek whether the condition
// changed. The generators of the index push-down derive from it.
class ETSeekConditionGenerator : public ETNode
{
public:
    ~ETSeekConditionGenerator() override;

    ET_DECLARE_NODE_OPERATIONS();
    // The value expressions the condition is built from; none here.
    size_t GetChildCount() const override;
    // An index past the children raises the invalid-argument error.
    ETNode* GetChild(size_t in_index) override;

    // Pass to the value expressions.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // A new outer row: the values are read again at the next generation.
    virtual void Reset() = 0;

    // Refreshes the condition from the current values.
    virtual ETSeekConditionStatus GenerateSeekCondition() = 0;
    // The condition of the last generation; the invalid-operation error
    // ("GetGeneratedSeekCondition") when it built none.
    virtual const DSIExtSeekCondition& GetGeneratedSeekCondition() const = 0;

protected:
    ETSeekConditionGenerator() = default;
};

} // namespace SQLEngine
} // namespace Tavro
