#pragma once

#include "DSI/ICollator.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/ETWholeLongValues.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// Orders two rows by a key set: rows of row blocks (block mode), rows given
// as values (value mode, rows 0 and 1), or raw row buffers of a row layout.
// Without virtual operations and cheap to copy, so that sort routines take
// it by value; it never owns the keys or the data.
class ETRowComparator
{
public:
    ETRowComparator()
        : m_data0(nullptr),
          m_data1(nullptr),
          m_rowData0(nullptr),
          m_rowData1(nullptr),
          m_keySet(nullptr),
          m_rowProperties(nullptr),
          m_isBlockData(false),
          m_plainLayout(nullptr),
          m_plainKeyCount(0),
          m_areBlocksPlain(false),
          m_plainKeys(),
          m_wholeValues(nullptr),
          m_longColumns(nullptr),
          m_bookmarkColumn(0)
    {
    }

    explicit ETRowComparator(const DSI::RowProperties& in_rowProperties) : ETRowComparator()
    {
        m_rowProperties = &in_rowProperties;
    }

    explicit ETRowComparator(const ETKeySet& in_keySet) : ETRowComparator() { SetKeySet(in_keySet); }

    void SetKeySet(const ETKeySet& in_keySet)
    {
        m_keySet = &in_keySet.GetKeySet();
        PrepareKeyKinds();
        if (nullptr != m_rowProperties)
        {
            BindPlainLayout(*m_rowProperties);
        }
    }
    bool IsKeySetSet() const { return nullptr != m_keySet; }

    // Rows keeping only the first bytes of a long value (as many as
    // in_longColumns gives its column, 0 for none) compare such values whole
    // where those bytes may not order them as their whole values, through
    // the bookmark each row holds in in_bookmarkColumn. Only rows of blocks
    // or raw rows have bookmarks, never rows given as values.
    void SetWholeLongValues(IWholeLongValues* in_wholeValues, const std::vector<uint32_t>* in_longColumns,
                            uint16_t in_bookmarkColumn)
    {
        m_wholeValues = in_wholeValues;
        m_longColumns = in_longColumns;
        m_bookmarkColumn = in_bookmarkColumn;
        if (nullptr != m_plainLayout)
        {
            // The bound keys learn their kept bytes.
            BindPlainLayout(*m_plainLayout);
        }
    }

    // Block mode: the left row lies in the first block, the right in the second.
    void SetData(const DSI::RowBlock* in_left, const DSI::RowBlock* in_right)
    {
        m_data0 = in_left;
        m_data1 = in_right;
        m_rowData0 = nullptr;
        m_rowData1 = nullptr;
        m_isBlockData = true;
        // Blocks of one plain layout compare their rows' bytes directly.
        m_areBlocksPlain = (nullptr != in_left) && (nullptr != in_right) &&
                           (&in_left->GetProperties() == &in_right->GetProperties()) &&
                           BindPlainLayout(in_left->GetProperties());
    }
    void SetData(const DSI::RowBlock* in_block) { SetData(in_block, in_block); }

    // Value mode: the rows as values indexed by column.
    void SetData(const std::vector<Support::SqlData*>* in_left, const std::vector<Support::SqlData*>* in_right)
    {
        m_rowData0 = in_left;
        m_rowData1 = in_right;
        m_data0 = nullptr;
        m_data1 = nullptr;
        m_isBlockData = false;
        m_areBlocksPlain = false;
    }

    // Works out, for rows of the layout, where each key's cell lies and how
    // it compares, so that plain rows compare without the layout's lookups.
    // False (and nothing bound) for a compressed layout, too many keys or no
    // key set. Binding costs a few loads per key.
    bool BindPlainLayout(const DSI::RowProperties& in_layout);
    // Whether the blocks last set are of the bound plain layout.
    bool AreBlocksPlain() const { return m_areBlocksPlain; }
    // The layout plain rows are compared in, or null.
    const DSI::RowProperties* GetPlainLayout() const { return m_plainLayout; }

    // The first key of a plain row as a pair that orders rows as that key
    // does: by rank (NULLs that sort first, values, NULLs that sort last),
    // then by value. Rows of equal pairs are left to IsLessPlain.
    struct Prefix
    {
        uint64_t m_value;
        uint8_t m_rank;
    };

    // Whether the bound layout's first key is an integer key, which has a
    // prefix of its value's bits.
    bool HasPlainPrefix() const { return HasPlainRowPrefix() && (PlainKind::BINARY_TEXT != m_plainKeys[0].m_kind); }

    // Whether plain rows have a prefix: the first key is an integer key or
    // text of the binary collation, whose prefix is its first bytes.
    bool HasPlainRowPrefix() const
    {
        return (nullptr != m_plainLayout) && (0 < m_plainKeyCount) && (PlainKind::GENERIC != m_plainKeys[0].m_kind);
    }

    Prefix GetPlainPrefix(const unsigned char* in_row) const
    {
        TAVRO_ASSERT(HasPlainRowPrefix());
        const PlainKey& key = m_plainKeys[0];
        const unsigned char* cell = in_row + key.m_offset;
        if (PlainKind::BINARY_TEXT != key.m_kind)
        {
            return GetPlainPrefixOfValue((0 == cell[DSI::RowProperties::NULL_INDICATOR_OFFSET])
                                             ? nullptr
                                             : cell + DSI::RowProperties::FIXED_HEADER);
        }
        if (0 == cell[DSI::RowProperties::NULL_INDICATOR_OFFSET])
        {
            return Prefix{0, static_cast<uint8_t>(key.m_isNullFirst ? 0 : 2)};
        }
        const uint64_t ordered = TextPrefixOf(key, cell, in_row);
        return Prefix{key.m_isAscending ? ordered : ~ordered, 1};
    }

    // The prefix of a plain row whose first key holds the value (null for
    // NULL): its bytes as the row's cell holds them, GetPlainPrefixWidth of
    // them.
    Prefix GetPlainPrefixOfValue(const unsigned char* in_value) const
    {
        TAVRO_ASSERT(HasPlainPrefix());
        const PlainKey& key = m_plainKeys[0];
        if (nullptr == in_value)
        {
            return Prefix{0, static_cast<uint8_t>(key.m_isNullFirst ? 0 : 2)};
        }
        const uint64_t ordered = OrderedBitsOf(key.m_kind, in_value);
        return Prefix{key.m_isAscending ? ordered : ~ordered, 1};
    }

    // The prefix value of a non-NULL value of T, the first key's integer
    // type as WithPlainPrefixType names it, is its ordered bits XOR this
    // mask: a loop over many values keeps the mask at hand.
    uint64_t GetPlainPrefixMask() const
    {
        TAVRO_ASSERT(HasPlainPrefix());
        return m_plainKeys[0].m_isAscending ? 0 : ~uint64_t{0};
    }
    template <typename T>
    static uint64_t GetOrderedBits(const unsigned char* in_value)
    {
        return OrderedBitsOf<T>(in_value);
    }

    // Calls in_action with a zero of the first key's integer type, so that
    // a loop over many values picks the type once, not per value.
    template <typename Action>
    void WithPlainPrefixType(const Action& in_action) const
    {
        TAVRO_ASSERT(HasPlainPrefix());
        switch (m_plainKeys[0].m_kind)
        {
        case PlainKind::INT8:
            return in_action(static_cast<signed char>(0));
        case PlainKind::UINT8:
            return in_action(static_cast<unsigned char>(0));
        case PlainKind::INT16:
            return in_action(static_cast<short>(0));
        case PlainKind::UINT16:
            return in_action(static_cast<unsigned short>(0));
        case PlainKind::INT32:
            return in_action(0);
        case PlainKind::UINT32:
            return in_action(0u);
        case PlainKind::INT64:
            return in_action(0LL);
        case PlainKind::UINT64:
            return in_action(0ULL);
        case PlainKind::GENERIC:
        case PlainKind::BINARY_TEXT:
            break;
        }
        TAVRO_ASSERT(false);
    }

    // The first key's column and the bytes of its value, where a prefix is had.
    uint16_t GetPlainPrefixColumn() const
    {
        TAVRO_ASSERT(HasPlainPrefix());
        return m_plainKeys[0].m_column;
    }
    uint32_t GetPlainPrefixWidth() const
    {
        TAVRO_ASSERT(HasPlainPrefix());
        return m_plainKeys[0].m_fixedLength;
    }

    // Whether a row of prefix in_left sorts strictly after every row of
    // prefix in_right, whatever their other keys.
    static bool IsPrefixAfter(const Prefix& in_left, const Prefix& in_right)
    {
        return (in_left.m_rank != in_right.m_rank) ? (in_left.m_rank > in_right.m_rank)
                                                   : (in_left.m_value > in_right.m_value);
    }

    // Whether the plain row in_left, of prefix in_leftPrefix, sorts strictly
    // before in_right.
    bool IsLessPlain(const Prefix& in_leftPrefix, const unsigned char* in_left, const Prefix& in_rightPrefix,
                     const unsigned char* in_right) const
    {
        if (in_leftPrefix.m_rank != in_rightPrefix.m_rank)
        {
            return in_leftPrefix.m_rank < in_rightPrefix.m_rank;
        }
        if (in_leftPrefix.m_value != in_rightPrefix.m_value)
        {
            return in_leftPrefix.m_value < in_rightPrefix.m_value;
        }
        return IsLessPlain(in_left, in_right);
    }

    // Whether the plain row in_left (of the bound layout) sorts strictly
    // before in_right.
    bool IsLessPlain(const unsigned char* in_left, const unsigned char* in_right) const
    {
        TAVRO_ASSERT(nullptr != m_plainLayout);
        for (uint32_t i = 0; i < m_plainKeyCount; ++i)
        {
            const PlainKey& key = m_plainKeys[i];
            const unsigned char* left = in_left + key.m_offset;
            const unsigned char* right = in_right + key.m_offset;
            const bool isLeftNull = (0 == left[DSI::RowProperties::NULL_INDICATOR_OFFSET]);
            if (0 == right[DSI::RowProperties::NULL_INDICATOR_OFFSET])
            {
                if (isLeftNull)
                {
                    continue;
                }
                return !key.m_isNullFirst;
            }
            if (isLeftNull)
            {
                return key.m_isNullFirst;
            }
            const int32_t result = (0 == key.m_keptBytes) ? ComparePlainCells(key, left, right)
                                                          : ComparePlainKeptCells(key, left, right, in_left, in_right);
            if (0 != result)
            {
                return key.m_isAscending ? (result < 0) : (result > 0);
            }
        }
        return false;
    }

    // Whether row0 (left data) sorts strictly before row1 (right data).
    bool operator()(uint64_t in_row0, uint64_t in_row1) const
    {
        if (m_areBlocksPlain)
        {
            return IsLessPlain(m_data0->GetPlainRow(in_row0), m_data1->GetPlainRow(in_row1));
        }
        return IsLess(
            [this, in_row0](uint16_t in_column, uint32_t& out_length) {
                return GetCellData(out_length, in_column, in_row0, true);
            },
            [this, in_row1](uint16_t in_column, uint32_t& out_length) {
                return GetCellData(out_length, in_column, in_row1, false);
            });
    }

    // The same over two raw rows of the row layout.
    bool operator()(const unsigned char* in_rowBuffer1, const unsigned char* in_rowBuffer2) const
    {
        TAVRO_ASSERT(in_rowBuffer1);
        TAVRO_ASSERT(in_rowBuffer2);
        TAVRO_ASSERT(m_rowProperties);
        if (m_plainLayout == m_rowProperties)
        {
            return IsLessPlain(in_rowBuffer1, in_rowBuffer2);
        }
        return IsLess(
            [this, in_rowBuffer1](uint16_t in_column, uint32_t& out_length) {
                return m_rowProperties->RetrieveData(in_column, in_rowBuffer1, out_length);
            },
            [this, in_rowBuffer2](uint16_t in_column, uint32_t& out_length) {
                return m_rowProperties->RetrieveData(in_column, in_rowBuffer2, out_length);
            });
    }

    // Whether every key is equal, two NULLs counting as equal.
    bool AreEqual(uint64_t in_row0, uint64_t in_row1) const
    {
        TAVRO_ASSERT(IsKeySetSet());
        for (const ETColumnKey& key : *m_keySet)
        {
            uint32_t leftLength = 0;
            uint32_t rightLength = 0;
            const unsigned char* left = GetCellData(leftLength, key.m_column, in_row0, true);
            const unsigned char* right = GetCellData(rightLength, key.m_column, in_row1, false);
            if ((nullptr == left) != (nullptr == right))
            {
                return false;
            }
            if (nullptr == left)
            {
                continue;
            }
            const int32_t result = CompareCells(
                key, left, leftLength, right, rightLength,
                [this, in_row0](uint16_t in_column, uint32_t& out_length) {
                    return GetCellData(out_length, in_column, in_row0, true);
                },
                [this, in_row1](uint16_t in_column, uint32_t& out_length) {
                    return GetCellData(out_length, in_column, in_row1, false);
                });
            if (0 != result)
            {
                return false;
            }
        }
        return true;
    }

private:
    // How a key's cells compare: the common fixed-width integer types
    // inline, every other type through its cell comparator.
    enum class PlainKind : uint8_t
    {
        GENERIC,
        // Variable-length UTF-8 text of the binary collation: compared
        // inline, with a prefix of its first bytes.
        BINARY_TEXT,
        INT8,
        UINT8,
        INT16,
        UINT16,
        INT32,
        UINT32,
        INT64,
        UINT64
    };

    // One key's cell in a plain row of the bound layout.
    struct PlainKey
    {
        uint64_t m_offset;
        uint32_t m_fixedLength;
        uint16_t m_column;
        bool m_isVarLength;
        // How the cells compare in the bound layout, and by the key alone.
        PlainKind m_kind;
        PlainKind m_comparatorKind;
        bool m_isAscending;
        bool m_isNullFirst;
        const ICellComparator* m_cellComparator;
        // The bytes a row keeps of a value kept whole elsewhere; 0 for none.
        uint32_t m_keptBytes;
    };

    // Keys beyond this many compare through the general path.
    static constexpr uint32_t MAX_PLAIN_KEYS = 8;

    template <typename T>
    static int32_t CompareIntegers(const unsigned char* in_left, const unsigned char* in_right)
    {
        T left;
        T right;
        std::memcpy(&left, in_left + DSI::RowProperties::FIXED_HEADER, sizeof left);
        std::memcpy(&right, in_right + DSI::RowProperties::FIXED_HEADER, sizeof right);
        return static_cast<int32_t>(right < left) - static_cast<int32_t>(left < right);
    }

    template <typename T>
    static uint64_t OrderedBitsOf(const unsigned char* in_value)
    {
        T value;
        std::memcpy(&value, in_value, sizeof value);
        if (std::is_signed<T>::value)
        {
            // Flipping the sign bit orders signed values as unsigned ones.
            return static_cast<uint64_t>(static_cast<int64_t>(value)) ^ (uint64_t{1} << 63);
        }
        return static_cast<uint64_t>(value);
    }

    // An integer cell's value as bits whose unsigned order is the value's.
    static uint64_t OrderedBitsOf(PlainKind in_kind, const unsigned char* in_value)
    {
        switch (in_kind)
        {
        case PlainKind::INT8:
            return OrderedBitsOf<signed char>(in_value);
        case PlainKind::UINT8:
            return OrderedBitsOf<unsigned char>(in_value);
        case PlainKind::INT16:
            return OrderedBitsOf<short>(in_value);
        case PlainKind::UINT16:
            return OrderedBitsOf<unsigned short>(in_value);
        case PlainKind::INT32:
            return OrderedBitsOf<int>(in_value);
        case PlainKind::UINT32:
            return OrderedBitsOf<unsigned int>(in_value);
        case PlainKind::INT64:
            return OrderedBitsOf<long long>(in_value);
        case PlainKind::UINT64:
            return OrderedBitsOf<unsigned long long>(in_value);
        case PlainKind::GENERIC:
        case PlainKind::BINARY_TEXT:
            break;
        }
        TAVRO_ASSERT(false);
        return 0;
    }

    // Two non-NULL cells of the key, as its cell comparator orders them.
    static int32_t ComparePlainCells(const PlainKey& in_key, const unsigned char* in_left,
                                     const unsigned char* in_right)
    {
        switch (in_key.m_kind)
        {
        case PlainKind::INT8:
            return CompareIntegers<signed char>(in_left, in_right);
        case PlainKind::UINT8:
            return CompareIntegers<unsigned char>(in_left, in_right);
        case PlainKind::INT16:
            return CompareIntegers<short>(in_left, in_right);
        case PlainKind::UINT16:
            return CompareIntegers<unsigned short>(in_left, in_right);
        case PlainKind::INT32:
            return CompareIntegers<int>(in_left, in_right);
        case PlainKind::UINT32:
            return CompareIntegers<unsigned int>(in_left, in_right);
        case PlainKind::INT64:
            return CompareIntegers<long long>(in_left, in_right);
        case PlainKind::UINT64:
            return CompareIntegers<unsigned long long>(in_left, in_right);
        case PlainKind::BINARY_TEXT:
            return CompareBinaryTextCells(in_left, in_right);
        case PlainKind::GENERIC:
            break;
        }
        return CompareGenericCells(in_key, in_left, in_right);
    }

    // The length of a single-byte encoded text without its trailing blanks
    // and tabs, which the binary collation ignores.
    static uint32_t TrimmedLength(const unsigned char* in_value, uint32_t in_length)
    {
        while ((0 < in_length) && ((' ' == in_value[in_length - 1]) || ('\t' == in_value[in_length - 1])))
        {
            --in_length;
        }
        return in_length;
    }

    // A variable-length text cell's value; its trimmed length goes out.
    static const unsigned char* TextOf(const unsigned char* in_cell, uint32_t& out_length)
    {
        uint32_t length = 0;
        std::memcpy(&length, in_cell + DSI::RowProperties::LENGTH_OFFSET, sizeof length);
        const unsigned char* value = in_cell + DSI::RowProperties::VARIABLE_HEADER;
        out_length = TrimmedLength(value, length);
        return value;
    }

    // As the binary collator orders them: the trimmed bytes, then the
    // longer value after.
    static int32_t CompareBinaryTextCells(const unsigned char* in_left, const unsigned char* in_right)
    {
        uint32_t leftLength = 0;
        uint32_t rightLength = 0;
        const unsigned char* left = TextOf(in_left, leftLength);
        const unsigned char* right = TextOf(in_right, rightLength);
        const uint32_t common = (leftLength < rightLength) ? leftLength : rightLength;
        const int order = (0 == common) ? 0 : std::memcmp(left, right, common);
        if (0 != order)
        {
            return (order < 0) ? -1 : 1;
        }
        return static_cast<int32_t>(rightLength < leftLength) - static_cast<int32_t>(leftLength < rightLength);
    }

    // The first bytes of a text, zero-filled, as a big-endian integer.
    static uint64_t BigEndianPrefixOf(const unsigned char* in_value, uint32_t in_length)
    {
        unsigned char bytes[sizeof(uint64_t)] = {};
        std::memcpy(bytes, in_value, (in_length < sizeof bytes) ? in_length : sizeof bytes);
        uint64_t prefix = 0;
        for (const unsigned char byte : bytes)
        {
            prefix = (prefix << 8) | byte;
        }
        return prefix;
    }

    // The first eight bytes of a text cell's value without its trailing
    // blanks, zero-filled: their order never contradicts the collation's (a
    // value that ends within them gets zeros, below any byte a longer one has
    // there), and values they cannot tell apart are compared whole. A value
    // cut after its kept bytes (at least eight) has the same first bytes as
    // its whole value unless the kept bytes trim below eight: then only the
    // rest tells whether the blanks end the value or go on into more.
    uint64_t TextPrefixOf(const PlainKey& in_key, const unsigned char* in_cell, const unsigned char* in_row) const
    {
        uint32_t length = 0;
        std::memcpy(&length, in_cell + DSI::RowProperties::LENGTH_OFFSET, sizeof length);
        const unsigned char* value = in_cell + DSI::RowProperties::VARIABLE_HEADER;
        const uint32_t trimmed = TrimmedLength(value, length);
        if ((sizeof(uint64_t) <= trimmed) || !IsCut(in_key.m_keptBytes, length))
        {
            return BigEndianPrefixOf(value, trimmed);
        }
        uint32_t bookmarkLength = 0;
        const unsigned char* bookmark = m_plainLayout->RetrieveData(m_bookmarkColumn, in_row, bookmarkLength);
        const bool isBlankToTheEnd =
            (nullptr == bookmark) ||
            (0 == m_wholeValues->CompareWhole(*in_key.m_cellComparator, in_key.m_column,
                                              KeptValue{value, length, bookmark}, KeptValue{value, trimmed, nullptr}));
        return BigEndianPrefixOf(value, isBlankToTheEnd ? trimmed : length);
    }

    static int32_t CompareGenericCells(const PlainKey& in_key, const unsigned char* in_left,
                                       const unsigned char* in_right)
    {
        if (in_key.m_isVarLength)
        {
            uint32_t leftLength = 0;
            uint32_t rightLength = 0;
            std::memcpy(&leftLength, in_left + DSI::RowProperties::LENGTH_OFFSET, sizeof leftLength);
            std::memcpy(&rightLength, in_right + DSI::RowProperties::LENGTH_OFFSET, sizeof rightLength);
            return in_key.m_cellComparator->Compare(in_left + DSI::RowProperties::VARIABLE_HEADER, leftLength,
                                                    in_right + DSI::RowProperties::VARIABLE_HEADER, rightLength);
        }
        return in_key.m_cellComparator->Compare(in_left + DSI::RowProperties::FIXED_HEADER, in_key.m_fixedLength,
                                                in_right + DSI::RowProperties::FIXED_HEADER, in_key.m_fixedLength);
    }

    static PlainKind KindOf(const ICellComparator& in_comparator);
    static bool IsBinaryCollationOfBytes(const DSI::ICollator& in_collator);
    static PlainKind PlainKindInLayout(PlainKind in_comparatorKind, bool in_isVarLength, uint32_t in_keptBytes);
    // The key set's part of the plain keys, kept until the next key set.
    void PrepareKeyKinds();

    template <typename LeftCells, typename RightCells>
    bool IsLess(const LeftCells& in_left, const RightCells& in_right) const
    {
        TAVRO_ASSERT(IsKeySetSet());
        for (const ETColumnKey& key : *m_keySet)
        {
            TAVRO_ASSERT(key.m_cellComparator);
            uint32_t leftLength = 0;
            uint32_t rightLength = 0;
            const unsigned char* left = in_left(key.m_column, leftLength);
            const unsigned char* right = in_right(key.m_column, rightLength);
            if (nullptr == right)
            {
                if (nullptr == left)
                {
                    continue;
                }
                return !key.m_isNullFirst;
            }
            if (nullptr == left)
            {
                return key.m_isNullFirst;
            }
            const int32_t result = CompareCells(key, left, leftLength, right, rightLength, in_left, in_right);
            if (0 != result)
            {
                return key.m_isAscending ? (result < 0) : (result > 0);
            }
        }
        return false;
    }

    // The first bytes of the column's values a row keeps where the rest
    // lies elsewhere; 0 where rows hold them whole.
    uint32_t KeptBytesOf(uint16_t in_column) const
    {
        return (nullptr != m_wholeValues) && (in_column < m_longColumns->size()) ? (*m_longColumns)[in_column] : 0;
    }

    // Whether the row kept only the first bytes of the value: it fills them.
    static bool IsCut(uint32_t in_keptBytes, uint32_t in_length)
    {
        return (0 != in_keptBytes) && (in_keptBytes == in_length);
    }

    // A blank the comparator may trim, as text comparisons ignore trailing
    // spaces and tabs (the last byte of one in UTF-8, or in UTF-16 or UTF-32).
    static bool EndsInBlank(const unsigned char* in_value, uint32_t in_length)
    {
        const unsigned char last = in_value[in_length - 1];
        return (' ' == last) || ('\t' == last) || (0 == last);
    }

    // Whether the order in_result of the kept bytes of two values may not be
    // that of their whole values: where a cut value ties, or where it sorts
    // first with kept bytes that end in a blank the comparison trims though
    // more follows (what follows may sort it after). A cut value that sorts
    // last sorts so whole: its kept bytes already passed the other's.
    static bool NeedsWholeValues(uint32_t in_keptBytes, const unsigned char* in_left, uint32_t in_leftLength,
                                 const unsigned char* in_right, uint32_t in_rightLength, int32_t in_result)
    {
        const bool isLeftCut = IsCut(in_keptBytes, in_leftLength);
        const bool isRightCut = IsCut(in_keptBytes, in_rightLength);
        if (!isLeftCut && !isRightCut)
        {
            return false;
        }
        if (0 == in_result)
        {
            return true;
        }
        return (in_result < 0) ? (isLeftCut && EndsInBlank(in_left, in_leftLength))
                               : (isRightCut && EndsInBlank(in_right, in_rightLength));
    }

    // Two non-NULL cells of the key; where their kept bytes may not decide,
    // their whole values read through the rows' bookmarks.
    template <typename LeftCells, typename RightCells>
    int32_t CompareCells(const ETColumnKey& in_key, const unsigned char* in_left, uint32_t in_leftLength,
                         const unsigned char* in_right, uint32_t in_rightLength, const LeftCells& in_leftCells,
                         const RightCells& in_rightCells) const
    {
        const int32_t result = in_key.m_cellComparator->Compare(in_left, in_leftLength, in_right, in_rightLength);
        const uint32_t kept = KeptBytesOf(in_key.m_column);
        if (!NeedsWholeValues(kept, in_left, in_leftLength, in_right, in_rightLength, result))
        {
            return result;
        }
        uint32_t length = 0;
        const KeptValue left{in_left, in_leftLength,
                             IsCut(kept, in_leftLength) ? in_leftCells(m_bookmarkColumn, length) : nullptr};
        const KeptValue right{in_right, in_rightLength,
                              IsCut(kept, in_rightLength) ? in_rightCells(m_bookmarkColumn, length) : nullptr};
        return CompareWhole(*in_key.m_cellComparator, in_key.m_column, left, right, result);
    }

    // Plain cells of a key kept whole elsewhere (variable-length, non-NULL):
    // the order of their kept bytes, or of their whole values where those
    // may not decide.
    int32_t ComparePlainKeptCells(const PlainKey& in_key, const unsigned char* in_left, const unsigned char* in_right,
                                  const unsigned char* in_leftRow, const unsigned char* in_rightRow) const
    {
        uint32_t leftLength = 0;
        uint32_t rightLength = 0;
        std::memcpy(&leftLength, in_left + DSI::RowProperties::LENGTH_OFFSET, sizeof leftLength);
        std::memcpy(&rightLength, in_right + DSI::RowProperties::LENGTH_OFFSET, sizeof rightLength);
        const unsigned char* left = in_left + DSI::RowProperties::VARIABLE_HEADER;
        const unsigned char* right = in_right + DSI::RowProperties::VARIABLE_HEADER;
        const int32_t result = (PlainKind::BINARY_TEXT == in_key.m_kind)
                                   ? CompareBinaryTextCells(in_left, in_right)
                                   : in_key.m_cellComparator->Compare(left, leftLength, right, rightLength);
        const uint32_t kept = in_key.m_keptBytes;
        if (!NeedsWholeValues(kept, left, leftLength, right, rightLength, result))
        {
            return result;
        }
        uint32_t length = 0;
        const KeptValue leftValue{
            left, leftLength,
            IsCut(kept, leftLength) ? m_plainLayout->RetrieveData(m_bookmarkColumn, in_leftRow, length) : nullptr};
        const KeptValue rightValue{
            right, rightLength,
            IsCut(kept, rightLength) ? m_plainLayout->RetrieveData(m_bookmarkColumn, in_rightRow, length) : nullptr};
        return CompareWhole(*in_key.m_cellComparator, in_key.m_column, leftValue, rightValue, result);
    }

    // A row without a bookmark has no more of the value than it keeps: two
    // such values keep the order of their kept bytes.
    int32_t CompareWhole(const ICellComparator& in_comparator, uint16_t in_column, const KeptValue& in_left,
                         const KeptValue& in_right, int32_t in_keptOrder) const
    {
        if ((nullptr == in_left.m_bookmark) && (nullptr == in_right.m_bookmark))
        {
            return in_keptOrder;
        }
        return m_wholeValues->CompareWhole(in_comparator, in_column, in_left, in_right);
    }

    // Inlined: sorts and merges call it twice per comparison.
    __attribute__((always_inline)) const unsigned char* GetCellData(uint32_t& out_length, uint16_t in_column,
                                                                    uint64_t in_row, bool in_isLeft) const
    {
        if (m_isBlockData)
        {
            const DSI::RowBlock* block = in_isLeft ? m_data0 : m_data1;
            TAVRO_ASSERT(block);
            TAVRO_ASSERT((block->GetStartRowNum() <= in_row) &&
                         (in_row < block->GetStartRowNum() + block->GetNumRows()));
            return block->GetCellBuffer(out_length, in_column, in_row);
        }
        TAVRO_ASSERT(in_isLeft ? (0 == in_row) : (1 == in_row));
        const std::vector<Support::SqlData*>* row = in_isLeft ? m_rowData0 : m_rowData1;
        TAVRO_ASSERT(row);
        Support::SqlData* value = (*row)[in_column];
        if (value->IsNull())
        {
            out_length = 0;
            return nullptr;
        }
        out_length = value->GetLength();
        return static_cast<const unsigned char*>(value->GetBuffer());
    }

    const DSI::RowBlock* m_data0;
    const DSI::RowBlock* m_data1;
    const std::vector<Support::SqlData*>* m_rowData0;
    const std::vector<Support::SqlData*>* m_rowData1;
    const std::vector<ETColumnKey>* m_keySet;
    const DSI::RowProperties* m_rowProperties;
    bool m_isBlockData;
    const DSI::RowProperties* m_plainLayout;
    uint32_t m_plainKeyCount;
    bool m_areBlocksPlain;
    PlainKey m_plainKeys[MAX_PLAIN_KEYS];
    IWholeLongValues* m_wholeValues;
    const std::vector<uint32_t>* m_longColumns;
    uint16_t m_bookmarkColumn;
};

} // namespace SQLEngine
} // namespace Tavro
