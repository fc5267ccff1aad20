#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds a row value constructor into a new value list: each child of the
// row-value-list node is one value expression, in written order. The count
// is the caller's to check.
class AERowValueListBuilder : public AEBuilderBaseT<AEValueList>
{
public:
    explicit AERowValueListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AERowValueListBuilder() override;

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
