#include "SQLEngine/AETree/Statement/AECloneValidator.h"

#include "SQLEngine/AETree/AENode.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

AECloneValidator::~AECloneValidator() = default;

void AECloneValidator::Validate(AENode* io_node)
{
    TAVRO_ASSERT(io_node);
    io_node->AcceptVisitor(*this);
}

} // namespace SQLEngine
} // namespace Tavro
