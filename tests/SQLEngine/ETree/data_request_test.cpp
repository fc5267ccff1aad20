// The data request: its constructors, copies and re-creation, and the
// piece-by-piece delivery of character and binary values.
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "ExceptionTesting.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;

namespace {

// Exercises data requests directly, without any expression node: a request holds a data holder, an
// offset and a maximum size, and SatisfyWith copies the matching piece of a value into the holder
// and answers whether more is left. The reading loop plays the consumer, moving the offset on
// after each piece. The other tests follow ownership: a request either makes its own holder, with
// metadata it borrows or copies, or looks at a holder that belongs to the caller, and copying,
// assigning and re-creating behave differently in each case.
AutoPtr<SqlTypeMetadata> TypeOf(int16_t in_sqlType)
{
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
        ->CreateNewSqlTypeMetadata(in_sqlType);
}

// Copies by length and not up to a terminator, so zero bytes inside wide text are kept.
std::string Bytes(Tavro::Support::SqlData* in_data)
{
    return std::string(static_cast<const char*>(in_data->GetBuffer()), in_data->GetLength());
}

// Reads the whole value the way a consumer does: piece after piece, the
// offset advanced by each piece's length, until the producer answers false.
template <class Producer>
std::vector<std::string> ReadInPieces(ETDataRequest& io_request, int64_t in_maxSize, Producer in_produce)
{
    std::vector<std::string> pieces;
    io_request.SetOffset(0);
    io_request.SetMaxSize(in_maxSize);
    // The limit of 10 pieces ends the loop when a producer never answers false, so that such a
    // fault shows as a failed check and not as a hang.
    for (bool more = true; more && pieces.size() < 10;)
    {
        more = in_produce();
        pieces.push_back(Bytes(io_request.GetSqlData()));
        // Advances by what was delivered, not by the maximum size. The two differ when a piece is
        // cut short to end on a whole code unit, and adding the maximum would then skip bytes.
        io_request.SetOffset(io_request.GetOffset() + io_request.GetSqlData()->GetLength());
    }
    return pieces;
}

} // namespace

// Ten bytes with a limit of 4 are read at offsets 0, 4 and 8. The last piece holds the remaining 2
// bytes and comes with the answer false, so no empty piece follows.
TEST(DataRequestTest, LongValuesArriveInPiecesOfTheMaximumSize)
{
    const std::string value = "0123456789";
    const std::vector<std::string> expected = {"0123", "4567", "89"};
    AutoPtr<SqlTypeMetadata> binary = TypeOf(SQL_VARBINARY);
    ETDataRequest bytes(binary.Get(), false);
    EXPECT_EQ(expected, ReadInPieces(bytes, 4, [&] { return bytes.SatisfyWith(value.data(), 10); }));

    AutoPtr<SqlTypeMetadata> text = TypeOf(SQL_VARCHAR);
    ETDataRequest characters(text.Get(), false);
    EXPECT_EQ(expected, ReadInPieces(characters, 4, [&] { return characters.SatisfyWith(tavro_wstring(value)); }));

    // The whole value when the consumer sets no limit.
    EXPECT_EQ(std::vector<std::string>{value}, ReadInPieces(characters, ETDataRequest::RETRIEVE_ALL_DATA, [&] {
                  return characters.SatisfyWith(tavro_wstring(value));
              }));
}

// Five characters of 2 bytes make 10 bytes. A limit of 5 leaves room for two whole units, so the
// pieces hold 4, 4 and 2 bytes.
TEST(DataRequestTest, WideTextCutAtAnOddSizeEndsOnACodeUnit)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_WVARCHAR);
    ETDataRequest request(type.Get(), false);
    const std::vector<std::string> pieces =
        ReadInPieces(request, 5, [&] { return request.SatisfyWith(tavro_wstring(L"abcde")); });
    const size_t unit = Tavro::Support::EncodingInfo::GetNumBytesInCodeUnit(type->GetEncoding());
    // An assertion that stops the test, because the counts at the end hold only for units of 2
    // bytes.
    ASSERT_EQ(2u, unit);
    std::string all;
    for (const std::string& piece : pieces)
    {
        EXPECT_EQ(0u, piece.size() % unit);
        // An empty piece would leave the offset where it was, and the reader would ask for the
        // same place again.
        EXPECT_FALSE(piece.empty());
        all += piece;
    }
    EXPECT_EQ(3u, pieces.size());
    EXPECT_EQ(10u, all.size());
}

TEST(DataRequestTest, NoTextAndNoBytesMakeTheValueNull)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_VARCHAR);
    ETDataRequest request(type.Get(), false);
    // A new request starts with a maximum size of 0, so the limit has to be set before a value is
    // asked for.
    request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    EXPECT_FALSE(request.SatisfyWith(tavro_wstring()));
    EXPECT_TRUE(request.GetSqlData()->IsNull());

    // Takes back the NULL mark set by the previous step, so that the next checks start from a
    // holder that is not NULL.
    request.GetSqlData()->SetNull(false);
    EXPECT_FALSE(request.SatisfyWith(tavro_wstring("")));
    EXPECT_FALSE(request.GetSqlData()->IsNull());
    EXPECT_EQ(0u, request.GetSqlData()->GetLength());

    // A null pointer makes the value NULL even though a length of 3 comes with it.
    EXPECT_FALSE(request.SatisfyWith(nullptr, 3));
    EXPECT_TRUE(request.GetSqlData()->IsNull());
}

TEST(DataRequestTest, RequestsMadeFromMetadataOrATypeCodeOwnTheirHolder)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_VARCHAR);
    // A length set by hand, so that the copied metadata below can be seen to carry it over.
    type->SetLengthOrIntervalPrecision(40);
    {
        // The second argument decides about the metadata: false borrows the caller's pointer, true
        // makes a copy that the request owns. The holder belongs to the request in both cases and
        // refers to the same metadata as the request.
        const ETDataRequest borrowed(type.Get(), false);
        EXPECT_EQ(type.Get(), borrowed.GetMetadata());
        EXPECT_TRUE(borrowed.OwnsSqlData());
        EXPECT_FALSE(borrowed.OwnsMetadata());
        EXPECT_EQ(type.Get(), borrowed.GetSqlData()->GetMetadata());
        EXPECT_EQ(0, borrowed.GetOffset());
        EXPECT_EQ(0, borrowed.GetMaxSize());
        EXPECT_FALSE(borrowed.IsDefault());

        const ETDataRequest copied(type.Get(), true);
        ASSERT_NE(type.Get(), copied.GetMetadata());
        EXPECT_TRUE(copied.OwnsMetadata());
        EXPECT_EQ(SQL_VARCHAR, copied.GetMetadata()->GetSqlType());
        EXPECT_EQ(40u, copied.GetMetadata()->GetLengthOrIntervalPrecision());
        EXPECT_EQ(copied.GetMetadata(), copied.GetSqlData()->GetMetadata());
    }
    // The caller's metadata outlives the requests untouched (AddressSanitizer
    // would see a request freeing it).
    EXPECT_EQ(40u, type->GetLengthOrIntervalPrecision());

    // With a type code the second argument means something else: it marks the type as unsigned.
    // The metadata is owned by the request in any case, as there is none to borrow.
    const ETDataRequest byCode(SQL_INTEGER, true);
    EXPECT_TRUE(byCode.OwnsMetadata());
    EXPECT_TRUE(byCode.GetMetadata()->IsUnsigned());
    EXPECT_EQ(SQL_INTEGER, byCode.GetSqlData()->GetMetadata()->GetSqlType());
}

TEST(DataRequestTest, CopiesOfAnOwningRequestGetAFreshEmptyHolder)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_VARCHAR);
    for (bool copyMetadata : {false, true})
    {
        ETDataRequest source(type.Get(), copyMetadata);
        source.SetOffset(3);
        source.SetMaxSize(7);
        source.SetIsDefault(true);
        source.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
        source.SatisfyWith(tavro_wstring("abc"));

        // The copy takes over the offset and maximum size but neither the value nor the default
        // mark. A request over a caller's holder does pass that mark on.
        const ETDataRequest copy(source);
        EXPECT_NE(source.GetSqlData(), copy.GetSqlData());
        EXPECT_EQ(0u, copy.GetSqlData()->GetLength());
        EXPECT_EQ(3, copy.GetOffset());
        EXPECT_EQ(ETDataRequest::RETRIEVE_ALL_DATA, copy.GetMaxSize());
        EXPECT_FALSE(copy.IsDefault());
        EXPECT_EQ(copyMetadata, copy.OwnsMetadata());
        // An own copy of an own copy, or the caller's metadata shared.
        EXPECT_EQ(copyMetadata, copy.GetMetadata() != source.GetMetadata());
        // Borrowed metadata stays the caller's pointer in the copy, while owned metadata is copied
        // once more, so that no two requests free the same object.
        EXPECT_NE(copyMetadata, copy.GetMetadata() == type.Get());

        ETDataRequest assigned(SQL_INTEGER, false);
        assigned = source;
        EXPECT_NE(source.GetSqlData(), assigned.GetSqlData());
        EXPECT_EQ(SQL_VARCHAR, assigned.GetSqlData()->GetMetadata()->GetSqlType());
        EXPECT_EQ(copyMetadata, assigned.OwnsMetadata());
    }
    EXPECT_EQ(SQL_VARCHAR, type->GetSqlType());
}

TEST(DataRequestTest, CopiesOfARequestOverACallersHolderShareIt)
{
    // Owns the holder that the view and its copies point to, and is declared first so that it is
    // destroyed after them.
    ETDataRequest holderSource(SQL_VARCHAR, false);
    ETDataRequest view(holderSource.GetSqlData(), 2, 9);
    view.SetIsDefault(true);
    EXPECT_EQ(nullptr, view.GetMetadata());
    EXPECT_FALSE(view.OwnsSqlData());

    const ETDataRequest copy(view);
    EXPECT_EQ(holderSource.GetSqlData(), copy.GetSqlData());
    EXPECT_EQ(2, copy.GetOffset());
    EXPECT_EQ(9, copy.GetMaxSize());
    EXPECT_TRUE(copy.IsDefault());

    ETDataRequest assigned(SQL_INTEGER, false);
    // The request gives up the integer holder it made for itself and from here on only refers to
    // the caller's.
    assigned = view;
    EXPECT_EQ(holderSource.GetSqlData(), assigned.GetSqlData());
    EXPECT_FALSE(assigned.OwnsSqlData());
}

TEST(DataRequestTest, CreateSqlDataStartsTheRequestAnew)
{
    AutoPtr<SqlTypeMetadata> binary = TypeOf(SQL_VARBINARY);
    ETDataRequest request(SQL_VARCHAR, false);
    request.SetOffset(5);
    request.SetMaxSize(7);
    request.SetIsDefault(true);

    request.CreateSqlData(binary.Get(), true);
    EXPECT_EQ(0, request.GetOffset());
    EXPECT_EQ(0, request.GetMaxSize());
    EXPECT_FALSE(request.IsDefault());
    EXPECT_TRUE(request.OwnsMetadata());
    EXPECT_EQ(SQL_VARBINARY, request.GetSqlData()->GetMetadata()->GetSqlType());

    // Set again so that the second overload is seen to reset the offset too.
    request.SetOffset(5);
    request.CreateSqlData(SQL_INTEGER, false);
    EXPECT_EQ(0, request.GetOffset());
    EXPECT_EQ(SQL_INTEGER, request.GetSqlData()->GetMetadata()->GetSqlType());
}

TEST(DataRequestTest, NullMetadataRaisesTheInvalidArgumentError)
{
    EXPECT_EQ("InvalidArgument", FerrowTest::RaisedKey([] { ETDataRequest request(nullptr, true); }));

    // A failed re-creation leaves the request as it was.
    ETDataRequest request(SQL_INTEGER, false);
    // Kept to compare the address afterwards. The argument has to be checked before the old holder
    // is given up, or the failed call would leave the request without it.
    Tavro::Support::SqlData* const holder = request.GetSqlData();
    EXPECT_EQ("InvalidArgument", FerrowTest::RaisedKey([&] { request.CreateSqlData(nullptr, false); }));
    EXPECT_EQ(holder, request.GetSqlData());
}
