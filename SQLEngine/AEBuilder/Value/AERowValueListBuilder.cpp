#include "SQLEngine/AEBuilder/Value/AERowValueListBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Value/AERowValueListBuilder";

} // namespace

AERowValueListBuilder::AERowValueListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AERowValueListBuilder::~AERowValueListBuilder() = default;

Support::AutoPtr<AEValueList> AERowValueListBuilder::Build(PSParseNode* in_node)
{
    if (nullptr == in_node)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    Support::AutoPtr<AEValueList> row(new AEValueList());
    AEValueExprBuilder values(m_queryScope);
    if (!IsOfKind(in_node, PS_NT_ROW_VALUE_LIST))
    {
        row->AddNode(values.Build(in_node));
        return row;
    }
    const size_t count = in_node->GetChildCount();
    if (0 == count)
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    for (size_t index = 0; index < count; ++index)
    {
        row->AddNode(values.Build(in_node->GetChild(index)));
    }
    return row;
}

} // namespace SQLEngine
} // namespace Tavro
