#pragma once

#include "SQLEngine/DSIExtColumnCondition.h"
#include "SQLEngine/DSIExtSeekCondition.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/Value/ETSeekConditionDataSource.h"
#include "Support/AutoPtr.h"

#include <cstddef>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class ETValueExpr;
class IUseableIndexMetadata;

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
// parameters, literals), one data source per leading key column, and says
// before each seek whether the condition changed. The generators of an IN
// list or a range on the next key column derive from it and maintain that
// column's condition.
class ETSeekConditionGenerator : public ETNode
{
public:
    // Takes the data sources over (the caller's list is left empty); the
    // condition on the column after them may be none.
    ETSeekConditionGenerator(const IUseableIndexMetadata& in_index,
                             Support::AutoVector<ETSeekConditionDataSource>& io_dataSources,
                             Support::AutoPtr<DSIExtColumnCondition> in_lastColumnCondition);
    ~ETSeekConditionGenerator() override;

    ET_DECLARE_NODE_OPERATIONS();
    // The value expressions the condition is built from.
    size_t GetChildCount() const override { return m_children.size(); }
    // An index past the children raises the invalid-argument error.
    ETNode* GetChild(size_t in_index) override;

    // Pass to the value expressions. Virtual so that an index can be driven
    // by a scripted generator.
    virtual void Open();
    virtual void Close();
    virtual void Reset();

    // Refreshes the condition from the current values: a NULL or inexact
    // equality value matches no row.
    virtual ETSeekConditionStatus GenerateSeekCondition();
    // The condition of the last generation; the invalid-operation error
    // ("GetGeneratedSeekCondition") when it ended in no match.
    virtual const DSIExtSeekCondition& GetGeneratedSeekCondition() const;

    size_t GetDataSourceCount() const { return m_dataSources.size(); }

    // The condition on the column after the equality keys; none here.
    virtual ETSeekConditionStatus UpdateLastColumnConditionData();

protected:
    // Shown and opened after the equality sources' expressions.
    void AppendChild(ETValueExpr* in_child) { m_children.push_back(in_child); }

    DSIExtSeekCondition m_seekCondition;

private:
    Support::AutoVector<ETSeekConditionDataSource> m_dataSources;
    std::vector<ETValueExpr*> m_children;
    bool m_isGenerated;
};

} // namespace SQLEngine
} // namespace Tavro
