#include "revit_watcher/event_body.hpp"

#include <gtest/gtest.h>

#include "revit_watcher/event_endpoint.hpp"
#include "support/row_name.hpp"

namespace vemra::revit_watcher {
namespace {

using vemra::testing::RowName;

std::string nested(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

struct AcceptedCase {
  const char* name;
  std::string body;
  std::string sent;
};

class AcceptedBody : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedBody, IsSentAsParsed) {
  const AcceptedCase& c = GetParam();
  const auto value = parse_event_body(c.body);
  ASSERT_TRUE(value.has_value()) << c.body;
  EXPECT_EQ(value->dump(), c.sent) << c.body;
}

const AcceptedCase kAcceptedCases[] = {
    {"object keys sorted",
     R"({"event":"doc-opened","doc_title":"Casa.rvt","timestamp":"2026-03-14T09:26:53.000Z"})",
     R"({"doc_title":"Casa.rvt","event":"doc-opened","timestamp":"2026-03-14T09:26:53.000Z"})"},
    {"white space around", " \t\r\n{ \"b\" : 1 , \"a\" : [ 1 , 2 ] }\n", R"({"a":[1,2],"b":1})"},
    {"repeated key keeps the last", R"({"a":1,"a":2,"b":{"z":0,"a":0}})",
     R"({"a":2,"b":{"a":0,"z":0}})"},
    {"keys sorted by code point", R"({"é":1,"z":2,"Z":3})", R"({"Z":3,"z":2,"é":1})"},
    {"array", "[1,\"x\",null,true]", "[1,\"x\",null,true]"},
    {"string", "\"Casa.rvt\"", "\"Casa.rvt\""},
    {"integer", "1", "1"},
    {"exponent", "-0.5e2", "-50.0"},
    {"largest unsigned", "18446744073709551615", "18446744073709551615"},
    {"null", "null", "null"},
    {"escapes decoded", "\"\\u00e9\\ud83d\\ude00\"", "\"é\U0001F600\""},
    {"deepest nesting", nested(127), nested(127)},
};

INSTANTIATE_TEST_SUITE_P(ParseEventBody, AcceptedBody, ::testing::ValuesIn(kAcceptedCases),
                         RowName{});

struct RefusedCase {
  const char* name;
  std::string body;
};

class RefusedBody : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedBody, IsNotOneWellFormedValue) {
  const std::string& body = GetParam().body;
  EXPECT_FALSE(parse_event_body(body).has_value()) << body;
}

const RefusedCase kRefusedCases[] = {
    RefusedCase{"empty", ""},
    RefusedCase{"white space only", "   "},
    RefusedCase{"text after the value", "{} x"},
    RefusedCase{"two values", "1 2"},
    RefusedCase{"two objects", "{}{}"},
    RefusedCase{"byte order mark", "\xEF\xBB\xBF{}"},
    RefusedCase{"latin 1 byte", "\"Obra\xE9.rvt\""},
    RefusedCase{"encoded surrogate", "{\"a\":\"\xED\xA0\x80\"}"},
    RefusedCase{"escaped lone surrogate", "\"\\ud800\""},
    RefusedCase{"nesting over the bound", nested(128)},
    RefusedCase{"deep nesting", nested(5000)},
    RefusedCase{"trailing comma", "{\"a\":1,}"},
    RefusedCase{"single quotes", "'a'"},
    RefusedCase{"vertical tab before", "\v1"},
    RefusedCase{"no break space before", "\u00A01"},
    RefusedCase{"nan", "NaN"},
    RefusedCase{"number out of range", "1e400"},
    RefusedCase{"nul after the value", std::string("{\"a\":1}\0", 8)},
};

INSTANTIATE_TEST_SUITE_P(ParseEventBody, RefusedBody, ::testing::ValuesIn(kRefusedCases),
                         RowName{});

TEST(ParseEventBody, BracketsInsideStringsDoNotCountTowardsTheNesting) {
  EXPECT_TRUE(parse_event_body("[\"" + std::string(300, '[') + "\\\"\"]").has_value());
}

struct GateCase {
  const char* name;
  RequestHead head;
  int status;
};

RequestHead head(std::string_view method, std::string_view target,
                 std::vector<std::string_view> hosts, bool origin = false,
                 std::optional<std::string_view> length = std::nullopt) {
  return RequestHead{method, target, std::move(hosts), origin, length};
}

class Gate : public ::testing::TestWithParam<GateCase> {};

TEST_P(Gate, RefusesForeignHostsPagesAndOversizedBodiesAndRoutesOnlyTheExactPost) {
  const GateCase& c = GetParam();
  EXPECT_EQ(gate_status(c.head, 47823, 1000), c.status)
      << c.head.method << " " << c.head.target << " " << c.head.content_length.value_or("-");
}

const GateCase kGateCases[] = {
    {"loopback address", head("POST", "/events/revit", {"127.0.0.1:47823"}), 0},
    {"localhost", head("POST", "/events/revit", {"localhost:47823"}), 0},
    {"host in any case", head("POST", "/events/revit", {"LocalHost:47823"}), 0},
    {"foreign host", head("POST", "/events/revit", {"evil.example:47823"}), 403},
    {"no port", head("POST", "/events/revit", {"127.0.0.1"}), 403},
    {"other port", head("POST", "/events/revit", {"127.0.0.1:80"}), 403},
    {"no host", head("POST", "/events/revit", {}), 403},
    {"two hosts", head("POST", "/events/revit", {"127.0.0.1:47823", "127.0.0.1:47823"}), 403},
    {"with an origin", head("POST", "/events/revit", {"127.0.0.1:47823"}, true), 403},
    {"foreign host on another page", head("GET", "/nothing", {"evil.example:47823"}), 403},
    {"get", head("GET", "/events/revit", {"127.0.0.1:47823"}), 404},
    {"method in lower case", head("post", "/events/revit", {"127.0.0.1:47823"}), 404},
    {"trailing slash", head("POST", "/events/revit/", {"127.0.0.1:47823"}), 404},
    {"query", head("POST", "/events/revit?x=1", {"127.0.0.1:47823"}), 404},
    {"fragment", head("POST", "/events/revit#x", {"127.0.0.1:47823"}), 404},
    {"path in another case", head("POST", "/Events/Revit", {"127.0.0.1:47823"}), 404},
    {"escaped path", head("POST", "/events/%72evit", {"127.0.0.1:47823"}), 404},
    {"absolute form", head("POST", "http://127.0.0.1:47823/events/revit", {"127.0.0.1:47823"}),
     404},
    // A declared length over the bound is refused before the body is read.
    {"length at the bound", head("POST", "/events/revit", {"127.0.0.1:47823"}, false, "1000"), 0},
    {"length zero", head("POST", "/events/revit", {"127.0.0.1:47823"}, false, "0"), 0},
    {"length over the bound", head("POST", "/events/revit", {"127.0.0.1:47823"}, false, "1001"),
     400},
    {"length beyond any integer",
     head("POST", "/events/revit", {"127.0.0.1:47823"}, false, "99999999999999999999999"), 400},
    {"negative length", head("POST", "/events/revit", {"127.0.0.1:47823"}, false, "-1"), 400},
    {"length with letters", head("POST", "/events/revit", {"127.0.0.1:47823"}, false, "12abc"),
     400},
    {"empty length", head("POST", "/events/revit", {"127.0.0.1:47823"}, false, ""), 400},
    {"get with a length", head("GET", "/events/revit", {"127.0.0.1:47823"}, false, "5000"), 404},
};

INSTANTIATE_TEST_SUITE_P(GateStatus, Gate, ::testing::ValuesIn(kGateCases), RowName{});

TEST(AnswerBody, SendsBeforeAnsweringAndAnswers200EvenWhenTheSendFails) {
  std::vector<std::string> sent;
  const Emitter failing = [&](const std::string& channel, const desktop::Json& payload) -> Status {
    sent.push_back(channel + " " + payload.dump());
    return Error{"gone"};
  };
  EXPECT_EQ(answer_body("{\"b\":1,\"a\":2}", failing), 200);
  EXPECT_EQ(answer_body("{", failing), 400);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], "vemra://revit-event {\"a\":2,\"b\":1}");
}

}  // namespace
}  // namespace vemra::revit_watcher
