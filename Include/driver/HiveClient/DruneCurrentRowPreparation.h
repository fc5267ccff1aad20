// The current-row context of an executed statement, shared by the backend
// clients of both protocols.
#pragma once

namespace Tavro {
namespace Drune {

class DruneQueryExecutionContext;

// Makes the context's current-row context if it has none and, unless done,
// sizes it to the schema's columns with their types.
void PrepareCurrentRowContext(DruneQueryExecutionContext& io_context);

} // namespace Drune
} // namespace Tavro
