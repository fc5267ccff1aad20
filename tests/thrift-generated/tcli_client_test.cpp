// The call framing of the generated client, from canned replies: what each
// call puts on the wire, exception replies, replies without a result, extra
// fields, and sequence ids that are not ours.
#include "tcli_testing.h"

#include <thrift/TApplicationException.h>

using namespace TCLITest;
using apache::thrift::TApplicationException;
using apache::thrift::protocol::T_EXCEPTION;
using apache::thrift::protocol::T_I32;
using apache::thrift::protocol::T_LIST;
using apache::thrift::protocol::T_REPLY;
using apache::thrift::protocol::T_STRING;
using apache::thrift::protocol::T_STRUCT;

namespace
{

// A client reading canned replies and writing its calls into a buffer.
class CannedReplies : public ::testing::Test
{
protected:
    // The client reads from m_replies and writes to m_calls: the first protocol is its input, the
    // second its output. m_replyWriter shares m_replies with that input, so whatever a test writes
    // there is what the client reads next.
    CannedReplies()
        : m_replies(std::make_shared<TMemoryBuffer>()),
          m_calls(std::make_shared<TMemoryBuffer>()),
          m_replyWriter(m_replies),
          m_client(std::make_shared<TBinaryProtocol>(m_replies), std::make_shared<TBinaryProtocol>(m_calls))
    {
    }

    // A reply message whose result struct the callback writes.
    void Reply(const std::string& in_call, int32_t in_sequenceId, const std::function<void(TProtocol&)>& in_result)
    {
        m_replyWriter.writeMessageBegin(in_call, T_REPLY, in_sequenceId);
        m_replyWriter.writeStructBegin("");
        in_result(m_replyWriter);
        // The stop byte is written here, so a callback writes fields only. One that writes nothing
        // gives a valid but empty result struct.
        m_replyWriter.writeFieldStop();
        m_replyWriter.writeStructEnd();
        m_replyWriter.writeMessageEnd();
    }

    // A reply carrying the response as field 0.
    template <class Response>
    void Reply(const std::string& in_call, const Response& in_response, int32_t in_sequenceId = 0)
    {
        // Thrift puts a call's return value in field 0 of the result struct, and the response goes
        // there as a nested struct.
        Reply(in_call, in_sequenceId, [&](TProtocol& out) {
            out.writeFieldBegin("", T_STRUCT, 0);
            in_response.write(&out);
            out.writeFieldEnd();
        });
    }

    // The body of an exception message is the TApplicationException struct itself, not a result
    // struct with fields around it, so this does not go through Reply.
    void ExceptionReply(const std::string& in_call, TApplicationException::TApplicationExceptionType in_kind,
                        const std::string& in_text)
    {
        m_replyWriter.writeMessageBegin(in_call, T_EXCEPTION, 0);
        TApplicationException(in_kind, in_text).write(&m_replyWriter);
        m_replyWriter.writeMessageEnd();
    }

    // The calls written so far, and the buffer emptied.
    std::string TakeCalls()
    {
        // The text has to be taken before the reset, which drops it. After the reset the next
        // TakeCalls gives only the calls made since.
        std::string calls = m_calls->getBufferAsString();
        m_calls->resetBuffer();
        return calls;
    }

    // Bytes left over from one reply would be read as the start of the next, so the tests end by
    // checking that nothing remains.
    bool AllRepliesRead() { return 0 == m_replies->available_read(); }

    // The buffers are declared before the writer and the client because members are built in
    // declaration order, and both of those are built from the buffers.
    std::shared_ptr<TMemoryBuffer> m_replies;
    std::shared_ptr<TMemoryBuffer> m_calls;
    TBinaryProtocol m_replyWriter;
    hs2::TCLIServiceClient m_client;
};

hs2::TGetInfoResp InfoReply(const std::string& in_text)
{
    hs2::TGetInfoResp reply;
    reply.status = Success();
    reply.infoValue.__set_stringValue(in_text);
    return reply;
}

// The call message header: version and type word, name, sequence id 0, then
// field 1 holding the request.
std::string CallHeader(const std::string& in_call)
{
    // For "GetInfo" this gives 80 01 00 01 (strict binary version 1, type 1 for a call), 00 00 00
    // 07, the seven letters, four zero bytes of sequence id, then 0C 00 01: a struct in field 1.
    // Only the last length byte is filled, which is enough for names up to 255 characters.
    return Bytes({0x80, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, static_cast<int>(in_call.size())}) + in_call +
           Bytes({0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x01});
}

TEST_F(CannedReplies, EveryCallIsFramedWithSequenceIdZero)
{
    hs2::TGetInfoReq infoRequest;
    infoRequest.infoType = hs2::TGetInfoType::CLI_DBMS_NAME;
    // The reply has to be queued before the call: the client reads it as soon as it has sent the
    // request, and an empty buffer would have nothing to give.
    Reply("GetInfo", InfoReply("Spark SQL"));
    hs2::TGetInfoResp info;
    m_client.GetInfo(info, infoRequest);
    // The last zero byte ends the arguments struct around the request; the request's own stop byte
    // is already part of its image.
    EXPECT_EQ(CallHeader("GetInfo") + WriteImage(infoRequest) + Bytes({0x00}), TakeCalls());

    hs2::TFetchResultsResp fetched;
    fetched.status = Success();
    // Two equal calls must give equal bytes, which shows that the sequence id stays 0 instead of
    // counting up.
    Reply("FetchResults", fetched);
    Reply("FetchResults", fetched);
    hs2::TFetchResultsReq fetchRequest;
    m_client.FetchResults(fetched, fetchRequest);
    m_client.FetchResults(fetched, fetchRequest);
    const std::string oneFetch = CallHeader("FetchResults") + WriteImage(fetchRequest) + Bytes({0x00});
    EXPECT_EQ(oneFetch + oneFetch, TakeCalls());

    hs2::TOpenSessionReq openRequest;
    // With the flag cleared the request writes no field at all. Its image is then one stop byte,
    // and the second zero expected below ends the arguments struct.
    openRequest.__isset.client_protocol = false;
    hs2::TOpenSessionResp opened;
    Reply("OpenSession", opened);
    m_client.OpenSession(opened, openRequest);
    EXPECT_EQ(CallHeader("OpenSession") + Bytes({0x00, 0x00}), TakeCalls());
    EXPECT_TRUE(AllRepliesRead());
}

TEST_F(CannedReplies, ExceptionReplyRaisesTheServersKindAndTextAndTheNextCallWorks)
{
    // Both replies are queued at once, so the second call succeeds only if the first read its
    // exception message to the end.
    ExceptionReply("GetInfo", TApplicationException::UNKNOWN_METHOD, "no such call here");
    Reply("GetInfo", InfoReply("3.5.0"));

    // Filled beforehand so that the check after the catch can tell whether a failed call wrote to
    // its output argument.
    hs2::TGetInfoResp info = InfoReply("untouched");
    try
    {
        m_client.GetInfo(info, hs2::TGetInfoReq());
        // ADD_FAILURE records the failure without throwing, so the handler below does not run and
        // the test goes on to the second call.
        ADD_FAILURE() << "no exception";
    }
    catch (const TApplicationException& e)
    {
        EXPECT_EQ(TApplicationException::UNKNOWN_METHOD, e.getType());
        EXPECT_STREQ("no such call here", e.what());
    }
    EXPECT_EQ("untouched", info.infoValue.stringValue);

    m_client.GetInfo(info, hs2::TGetInfoReq());
    EXPECT_EQ("3.5.0", info.infoValue.stringValue);
    EXPECT_TRUE(AllRepliesRead());
}

// A result struct without field 0 as a struct: kind 5 with the call's text,
// after the whole reply was read.
TEST_F(CannedReplies, ReplyWithoutResponseIsMissingResult)
{
    Reply("GetQueryId", 0, [](TProtocol&) {});
    // Here field 0 is present but holds an i32. The number alone is not enough: a field of the
    // wrong type is skipped and the result still counts as missing.
    Reply("GetQueryId", 0, [](TProtocol& out) {
        out.writeFieldBegin("", T_I32, 0);
        out.writeI32(1);
        out.writeFieldEnd();
    });
    hs2::TGetQueryIdResp queryId;
    queryId.queryId = "q-1";
    // A good reply behind the two bad ones shows that each of those was consumed whole before its
    // exception was thrown.
    Reply("GetQueryId", queryId);

    for (int i = 0; i < 2; ++i)
    {
        hs2::TGetQueryIdResp reply;
        try
        {
            m_client.GetQueryId(reply, hs2::TGetQueryIdReq());
            ADD_FAILURE() << "no exception";
        }
        catch (const TApplicationException& e)
        {
            EXPECT_EQ(TApplicationException::MISSING_RESULT, e.getType());
            EXPECT_STREQ("GetQueryId failed: unknown result", e.what());
        }
    }
    hs2::TGetQueryIdResp reply;
    m_client.GetQueryId(reply, hs2::TGetQueryIdReq());
    EXPECT_EQ("q-1", reply.queryId);
    EXPECT_TRUE(AllRepliesRead());
}

TEST_F(CannedReplies, OtherResultFieldsAndForeignSequenceIdsAreAccepted)
{
    // This code differs from the plain Success() sent in field 2, so finding it in the reply shows
    // that the response came from field 0.
    hs2::TCloseOperationResp closed;
    closed.status = Status(hs2::TStatusCode::SUCCESS_WITH_INFO_STATUS);
    Reply("CloseOperation", 0, [&](TProtocol& out) {
        // An unknown field ahead of the response, with a list inside a list, so skipping it must
        // go down through both levels to find where it ends.
        out.writeFieldBegin("", T_LIST, 1);
        out.writeListBegin(T_LIST, 1);
        out.writeListBegin(T_STRING, 1);
        out.writeString("nested");
        out.writeListEnd();
        out.writeListEnd();
        out.writeFieldEnd();
        out.writeFieldBegin("", T_STRUCT, 0);
        closed.write(&out);
        out.writeFieldEnd();
        // A field after the response has to be skipped as well; stopping at field 0 would leave
        // its bytes in front of the second reply.
        out.writeFieldBegin("", T_STRUCT, 2);
        Success().write(&out);
        out.writeFieldEnd();
    });
    // The client sent sequence id 0 and gets 7 back; the reply is taken all the same.
    Reply("CloseOperation", closed, 7);

    for (int i = 0; i < 2; ++i)
    {
        hs2::TCloseOperationResp reply;
        m_client.CloseOperation(reply, hs2::TCloseOperationReq());
        EXPECT_EQ(hs2::TStatusCode::SUCCESS_WITH_INFO_STATUS, reply.status.statusCode);
    }
    EXPECT_TRUE(AllRepliesRead());
}

} // namespace
