#pragma once

#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

using AEPivotColumnBase = AEUnaryExprT<AENode, AEValueList, Support::SharedPtr<AEValueList>>;

// One IN entry of a PIVOT: the values it stands for (child 0, shared) and the
// output name given with AS. Held by reference in its list.
class AEPivotColumn : public Support::UnsafeSharedObjectT<AEPivotColumnBase>
{
public:
    // Unnamed; a null list raises the invalid-argument error.
    explicit AEPivotColumn(Support::SharedPtr<AEValueList> in_values);
    // Named unless the name is empty.
    AEPivotColumn(Support::SharedPtr<AEValueList> in_values, const Support::tavro_wstring& in_name);
    // The name and a deep copy of the values.
    AEPivotColumn(const AEPivotColumn&) = default;

    // "AEPivotColumn", followed by ": " and the name when there is one.
    AE_DECLARE_NODE_OPERATIONS();

    // The name given with AS; null when none was.
    const Support::tavro_wstring& GetName() const { return m_name; }
    // An empty name raises the invalid-argument error.
    void SetName(const Support::tavro_wstring& in_name);

private:
    Support::tavro_wstring m_name;
};

// The IN list of a PIVOT; its copy holds a copy of each column, in order.
class AEPivotColumnList : public AENodeListT<AENode, AEPivotColumn>
{
public:
    AEPivotColumnList() = default;
    AEPivotColumnList(const AEPivotColumnList&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    virtual AEPivotColumnList* GetAsPivotColumnList() { return this; }
    virtual const AEPivotColumnList* GetAsPivotColumnList() const { return this; }
};

} // namespace SQLEngine
} // namespace Tavro
