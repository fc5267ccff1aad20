/*
 * Refuses the parse node kinds listed here by default: each visit method passes its node to
 * DefaultVisit, which throws an invalid parse tree error. A visitor therefore accepts only the
 * kinds it provides its own visit for.
 */
#include "SQLEngine/AEBuilder/AEParseTreeVisitor.h"

#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

// Class is pasted into both names, so FlagParseNode yields VisitFlagParseNode taking a
// PSFlagParseNode. A new node kind needs a line in the list below to be refused the same way.
#define AE_VISIT_BY_DEFAULT(Class)                                                          \
    void AEParseTreeVisitor::Visit##Class(PS##Class* in_node) { DefaultVisit(in_node); }
AE_VISIT_BY_DEFAULT(NonTerminalParseNode)
AE_VISIT_BY_DEFAULT(NullParseNode)
AE_VISIT_BY_DEFAULT(FlagParseNode)
AE_VISIT_BY_DEFAULT(IdentifierParseNode)
AE_VISIT_BY_DEFAULT(ParameterParseNode)
AE_VISIT_BY_DEFAULT(LiteralParseNode)
AE_VISIT_BY_DEFAULT(IntervalLiteralParseNode)
AE_VISIT_BY_DEFAULT(IntervalDataTypeParseNode)
AE_VISIT_BY_DEFAULT(ScalarOrAggrFnParseNode)
#undef AE_VISIT_BY_DEFAULT

void AEParseTreeVisitor::DefaultVisit(PSParseNode*)
{
    SETHROW_INVALID_PT_IN("AEBuilder/AEParseTreeVisitor");
}

} // namespace SQLEngine
} // namespace Tavro
