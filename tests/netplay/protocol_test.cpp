// The pieces of the message frame: cutting messages off a buffer, tags, fields and numbers.
#include "tests/netplay/netfixture.h"

namespace {
using nettest::S;

// Runs the net:: text helpers on plain strings, with no socket or window open. NUL-ended messages
// come off the front of a buffer, a message is split into tag and payload, and fields and numbers
// are read from the text. Only the seat table test touches the shared game tables, so it resets
// them first.
struct CutCase {
  std::string buffer;
  std::vector<std::string> messages;
  std::string left;
};

TEST(Frame, CutsCompleteMessagesInOrderAndKeepsTheRest) {
  const std::string z(1, '\0');
  const std::vector<CutCase> cases = {
      {"", {}, ""},
      {"GMSG}a", {}, "GMSG}a"},
      {"GMSG}a" + z, {"GMSG}a"}, ""},
      {"GMSG}a" + z + "GCHT}b" + z + "GUG", {"GMSG}a", "GCHT}b"}, "GUG"},
      {z + z, {"", ""}, ""},
  };
  for (const auto& c : cases) {
    // CutMessage shortens the buffer it is given, so each case works on a copy and the remainder
    // can be compared afterwards.
    std::string buffer = c.buffer, msg;
    std::vector<std::string> got;
    while (net::CutMessage(buffer, msg)) got.push_back(msg);
    EXPECT_EQ(got, c.messages);
    EXPECT_EQ(buffer, c.left);
  }
}

TEST(Frame, TagIsBeforeTheFirstBraceAndPayloadAfterIt) {
  std::string tag, payload;
  EXPECT_TRUE(net::SplitMessage("GCHT}a}b}", tag, payload));
  EXPECT_EQ(tag, "GCHT");
  EXPECT_EQ(payload, "a}b}");
  EXPECT_TRUE(net::SplitMessage("GUGS}", tag, payload));
  EXPECT_EQ(payload, "");
  // A message without a brace reuses nothing of an earlier one.
  EXPECT_FALSE(net::SplitMessage("GMSG", tag, payload));
  EXPECT_EQ(tag, "");
  EXPECT_EQ(payload, "");
}

TEST(Frame, NumbersAreTheLeadingNumberOfAField) {
  // A half goes to the even neighbour: 2.5 gives 2, but 3.5 gives 4.
  const std::vector<std::pair<std::string, int>> cases = {
      {"", 0}, {"abc", 0}, {"12", 12}, {"12abc", 12}, {"-7", -7}, {" 5", 5}, {"2.5", 2}, {"3.5", 4},
      {"2147483647", 2147483647},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(net::Number(text), value) << text;
  // One past the largest int, one far below the smallest, and 400 digits, more than a double can
  // hold: each must throw, not wrap.
  for (const std::string& big : {std::string("2147483648"), std::string("-99999999999"), std::string(400, '9')}) {
    try {
      net::Number(big);
      ADD_FAILURE() << big;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number, ErrOverflow);
    }
  }
  EXPECT_THROW(net::NumberIn("17", 0, 16), RuntimeError);
  EXPECT_EQ(net::NumberIn("16", 0, 16), 16);
}

TEST(Frame, FieldsAreCutOneByOneAndAMissingOneIsAnError) {
  // The closing separator ends the second field, so two cuts empty the string and a third throws
  // instead of returning an empty field.
  std::string rest = "3" + S + "x}y" + S;
  EXPECT_EQ(net::CutField(rest), "3");
  EXPECT_EQ(net::CutField(rest), "x}y");
  EXPECT_EQ(rest, "");
  try {
    net::CutField(rest);
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, ErrInvalidCall);
  }
}

TEST(Frame, SeatTableHasEightFieldsWithoutATrailingSeparator) {
  ResetGameState();
  ResetSharedState();
  PlayerType(1) = 1;
  SeatNode(2) = 2;
  PlayerType(3) = 3;
  // Each seat gives its type, then its node: seat 2 reads 0 and 2, seat 3 reads 3 and 0.
  EXPECT_EQ(net::SeatTableText(), "0" + S + "0" + S + "1" + S + "0" + S + "0" + S + "2" + S + "3" + S + "0");
}
}  // namespace
