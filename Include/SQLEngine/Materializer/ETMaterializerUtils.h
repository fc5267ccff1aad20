#pragma once

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class ETNode;

// The materializer's type rules, shared with the execution tree.
class ETMaterializerUtils
{
public:
    // Whether a value of one type can go where the other is asked for
    // without a conversion node. Character lengths count only when asked
    // (where a value is stored into a column); binary lengths, and the
    // lengths of a driver's own character types, always count.
    static bool IsMetadataEqual(const Support::SqlTypeMetadata& in_first, const Support::SqlTypeMetadata& in_second,
                                bool in_compareCharacterLengths);

    // Whether the node is a literal, or a negation whose operand is one (how
    // a negative constant arrives): its value is the same on every row. The
    // node must not be null (an internal assertion).
    static bool HasDirectLiteralChild(ETNode* in_operand);
};

} // namespace SQLEngine
} // namespace Tavro
