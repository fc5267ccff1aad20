#include "SQLEngine/ETree/Statement/DML/ETDMLStatements.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

#define ET_DEFINE_DML_STATEMENT(cls, wrapper, operation, nodeType, visit)               \
    cls::cls(operation::Params in_params) : wrapper<operation>(std::move(in_params)) {} \
    cls::~cls() = default;                                                              \
    ET_DEFINE_NODE_OPERATIONS(cls, nodeType, visit)
ET_DML_STATEMENT_LIST(ET_DEFINE_DML_STATEMENT)
#undef ET_DEFINE_DML_STATEMENT

} // namespace SQLEngine
} // namespace Tavro
