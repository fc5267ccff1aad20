// The rows one parameter set adds to INSERT ... VALUES, compiled once from
// the tree so that thousands of sets cost little more than their values'
// digits. Per target column the plan holds fixed text (a literal, or NULL
// for a column the statement does not name), a marker with the writer its
// SQL type chose, or a value the generator writes again for every set.
// Running it for a set appends straight to the statement's text.
#pragma once

#include "DruneParameterWriters.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace DSI {
class IParameterSource;
} // namespace DSI

namespace SQLEngine {
class AENode;
class AEParameter;
} // namespace SQLEngine

namespace Drune {

class DruneSQLizer;

class DruneInsertRowPlan
{
public:
    // in_table holds the rows of values; in_columnNumbers the listed target
    // columns, or null for all in_columnCount columns of the table. The
    // types of the first set's sources choose the writers.
    DruneInsertRowPlan(DruneSQLizer& in_generator, SQLEngine::AENode* in_table,
                       const std::vector<uint16_t>* in_columnNumbers, size_t in_columnCount,
                       const std::vector<DSI::IParameterSource*>& in_sources, bool in_isValuesForm);

    // Appends the rows of the set whose sources the generator writes now,
    // after the separator from earlier rows unless they are the first.
    void Append(const std::vector<DSI::IParameterSource*>& in_sources, bool in_isFirst, std::string& io_out);

    // The most one set's pieces of known length write, which is also the
    // room Append asks for beyond what it writes.
    size_t GetBoundedLength() const { return m_boundedLength; }

private:
    enum PieceKind
    {
        PIECE_TEXT,
        PIECE_PARAMETER,
        PIECE_VALUE
    };

    struct Piece
    {
        PieceKind m_kind;
        // PIECE_TEXT: the text.
        std::string m_text;
        // PIECE_PARAMETER: the marker, its 0-based position among the
        // sources, and the writer chosen for the type and sign (null when
        // only the generator can write the type).
        SQLEngine::AEParameter* m_parameter;
        size_t m_position;
        ParameterWriter m_writer;
        int16_t m_sqlType;
        bool m_isUnsigned;
        // PIECE_VALUE: the index of its text among the set's value texts.
        size_t m_valueSlot;
    };

    // A value written again for every set, with its position in its row.
    struct SetValue
    {
        SQLEngine::AENode* m_node;
        size_t m_index;
    };

    void CompileRow(SQLEngine::AENode* in_row, const std::vector<uint16_t>* in_columnNumbers, size_t in_columnCount,
                    const std::vector<DSI::IParameterSource*>& in_sources);
    void CompileValue(SQLEngine::AENode* in_value, size_t in_index,
                      const std::vector<DSI::IParameterSource*>& in_sources);
    void AddText(const std::string& in_text);
    void AddPiece(const Piece& in_piece);
    char* WriteParameter(const Piece& in_piece, const std::vector<DSI::IParameterSource*>& in_sources, char* out_text,
                         std::string& io_out);

    DruneSQLizer& m_generator;
    std::string m_separator;
    std::vector<Piece> m_pieces;
    // The pieces of the values of the row being compiled, by value index.
    std::vector<Piece> m_rowPieces;
    std::vector<SetValue> m_setValues;
    std::vector<std::string> m_setValueTexts;
    std::string m_scratch;
    // The most one set's pieces of known length write: the texts, and the
    // plain writers' longest values.
    size_t m_boundedLength;
    bool m_hasRows;
};

} // namespace Drune
} // namespace Tavro
