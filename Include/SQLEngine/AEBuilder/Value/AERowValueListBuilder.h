#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds one row value into a new value list: each child of a row-value-list
// node is one value expression, in written order; any other node is a row of
// the one value it is.
class AERowValueListBuilder : public AEBuilderBaseT<AEValueList>
{
public:
    explicit AERowValueListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AERowValueListBuilder() override;

    // The node's values, built in order.
    Support::AutoPtr<AEValueList> Build(PSParseNode* in_node);

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
