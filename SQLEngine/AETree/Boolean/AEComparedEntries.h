#pragma once

#include "Support/AutoPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIColumnMetadata;
class IColumn;
} // namespace DSI
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class AERelationalExpr;
class AEValueExpr;
class DSIExtDataEngineContext;
class ICoercionHandler;

// The right side of a predicate that compares one value with several (the
// elements of an IN list, the columns of a subquery): each entry's type,
// column size and column metadata, in three parallel vectors in entry order.
// The entries stay owned by their nodes.
class AEComparedEntries
{
public:
    explicit AEComparedEntries(size_t in_count);

    void Add(DSI::IColumn& in_entry);
    // Every column of the query, in column order.
    void AddColumnsOf(AERelationalExpr& in_query);

    bool IsEmpty() const { return m_types.empty(); }
    const std::vector<Support::SqlTypeMetadata*>& GetTypes() const { return m_types; }
    const std::vector<uint32_t>& GetSizes() const { return m_sizes; }
    DSI::DSIColumnMetadata& GetColumnMetadata(size_t in_index) const { return *m_columnMetadata[in_index]; }

    // The engine's own type for comparing in_left with every entry: the
    // entries' types merged by precedence, checked against the left type,
    // then the character-literal rule or the comparison table; precision and
    // scale folded over the entries and the left value, the length the
    // largest. out_rightColumnMetadata is the column metadata of the entry
    // whose type last changed the merged type (the first entry's if none).
    Support::AutoPtr<Support::SqlTypeMetadata> CoerceType(AEValueExpr& in_left,
                                                          DSI::DSIColumnMetadata*& out_rightColumnMetadata) const;

private:
    std::vector<Support::SqlTypeMetadata*> m_types;
    std::vector<uint32_t> m_sizes;
    std::vector<DSI::DSIColumnMetadata*> m_columnMetadata;
};

// The driver's coercion handler, reached through the statement's context.
ICoercionHandler& CoercionHandlerOf(DSIExtDataEngineContext& in_context);

// Merges the two sides' column properties and collations into io_result as a
// comparison does, then lets the handler adjust the result.
void CoerceComparedColumnMetadata(ICoercionHandler& in_handler, const Support::SqlTypeMetadata& in_type,
                                  const DSI::DSIColumnMetadata& in_left, const DSI::DSIColumnMetadata& in_right,
                                  DSI::DSIColumnMetadata& io_result);

// A character-string literal, whose text is read as the type it meets.
bool IsCharacterStringLiteral(AEValueExpr& in_value);

} // namespace SQLEngine
} // namespace Tavro
