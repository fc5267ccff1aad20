#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

ET_DEFINE_NODE_OPERATIONS(ETBooleanTrue, ET_NT_BX_BOOLEANTRUE, VisitBooleanTrue)

size_t ETBooleanTrue::GetChildCount() const
{
    return 0;
}

ETNode* ETBooleanTrue::GetChild(size_t)
{
    SETHROW_INVALID_OPR("GetChild");
}

void ETBooleanTrue::Close() {}

bool ETBooleanTrue::IsOpen()
{
    return true;
}

void ETBooleanTrue::Reset() {}

void ETBooleanTrue::Open() {}

ETBoolean ETBooleanTrue::Evaluate()
{
    return ET_TRUE;
}

} // namespace SQLEngine
} // namespace Tavro
