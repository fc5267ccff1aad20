#include "SQLEngine/ETSeekConditionGenerator.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETSeekConditionGenerator";

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETSeekConditionGenerator, ET_NT_SEEK_CONDITION_GENERATOR, VisitSeekConditionGenerator)

ETSeekConditionGenerator::~ETSeekConditionGenerator() = default;

size_t ETSeekConditionGenerator::GetChildCount() const
{
    return 0;
}

ETNode* ETSeekConditionGenerator::GetChild(size_t)
{
    SETHROW_INVALID_ARG_IN(SOURCE);
}

} // namespace SQLEngine
} // namespace Tavro
