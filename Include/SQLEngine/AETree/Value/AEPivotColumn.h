#pragma once

#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Tavro {
namespace SQLEngine {

// One IN entry of a PIVOT: the values it stands for (child 0, shared) and its
// alias. Held by reference in its list.
class AEPivotColumn : public AEUnaryExprT<AENode, AEValueList, Support::SharedPtr<AEValueList>>,
                      public Support::UnsafeSharedObject
{
public:
    AEPivotColumn(Support::SharedPtr<AEValueList> in_values, const Support::tavro_wstring& in_name)
        : AEUnaryExprT(std::move(in_values)), m_name(in_name)
    {
    }
    AEPivotColumn(const AEPivotColumn&) = default;

    AE_DECLARE_NODE_OPERATIONS();

    // The alias written after the entry (AS name); empty when none was.
    const Support::tavro_wstring& GetName() const { return m_name; }

private:
    Support::tavro_wstring m_name;
};

// The IN list of a PIVOT.
class AEPivotColumnList : public AENodeListT<AENode, AEPivotColumn>
{
public:
    AEPivotColumnList() = default;
    AEPivotColumnList(const AEPivotColumnList&) = default;

    AE_DECLARE_NODE_OPERATIONS();
};

} // namespace SQLEngine
} // namespace Tavro
