// A generated program of a few thousand lines with jumps forward and back,
// renumbered and stripped; every jump is followed before and after.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/TextEdit.h"
#include "lineno/lineno_testing.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

constexpr int kNoJump = -1;

struct GeneratedLine {
  int oldNo = -1;  // -1: the line carries no number
  int target = kNoJump;
  std::string text;  // without '\n'
};

// Deterministic on every platform (no library distribution).
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed) {}
  std::uint32_t Below(std::uint32_t n) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % n;
  }

 private:
  std::uint32_t state_;
};

std::vector<GeneratedLine> GenerateProgram(int count, std::uint32_t seed) {
  Random random(seed);
  std::vector<GeneratedLine> lines(count);
  int next = 1;
  std::vector<int> numbers;
  for (GeneratedLine& line : lines) {
    if (random.Below(8) != 0) {
      line.oldNo = next;
      numbers.push_back(next);
      next += 1 + static_cast<int>(random.Below(40));  // up to six digits by the end
    }
  }
  for (GeneratedLine& line : lines) {
    std::string body;
    switch (random.Below(6)) {
      case 0: body = ""; break;
      case 1: body = " (NOTE)"; break;
      default: body = "G01 X" + std::to_string(random.Below(500)); break;
    }
    if (random.Below(3) == 0) {
      // Mostly a line of the program, above or below; now and then a number
      // no line carries.
      line.target = random.Below(20) == 0 ? 999999 + static_cast<int>(random.Below(1000))
                                          : numbers[random.Below(static_cast<std::uint32_t>(numbers.size()))];
      const std::string jump = "GOTO " + std::to_string(line.target);
      body += random.Below(4) == 0 ? " (" + jump + ")" : " " + jump + " M99";
    }
    line.text = line.oldNo >= 0 ? "N" + std::to_string(line.oldNo) + " " + body : body;
  }
  return lines;
}

Text Join(const std::vector<GeneratedLine>& lines) {
  std::string text;
  for (const GeneratedLine& line : lines) text += line.text + "\n";
  return T(text);
}

std::vector<std::string> SplitLines(const Text& text) {
  std::vector<std::string> lines;
  std::string all = U8(text);
  std::size_t begin = 0;
  for (std::size_t nl; (nl = all.find('\n', begin)) != std::string::npos; begin = nl + 1)
    lines.push_back(all.substr(begin, nl - begin));
  EXPECT_EQ(begin, all.size()) << "the result must end with a newline";
  return lines;
}

// The jump target of a line as a reader sees it: the digits after the first
// "GOTO" and its spaces. Also gives the line with those digits replaced by
// '#' and every space removed, to compare the rest of the line.
struct JumpView {
  long long target = kNoJump;
  std::string shape;
};

JumpView ViewJump(const std::string& line) {
  JumpView view;
  std::string marked = line;
  const std::size_t keyword = line.find("GOTO");
  if (keyword != std::string::npos) {
    std::size_t d = keyword + 4;
    while (d < line.size() && line[d] == ' ') ++d;
    std::size_t e = d;
    while (e < line.size() && line[e] >= '0' && line[e] <= '9') ++e;
    if (e > d) {
      view.target = std::stoll(line.substr(d, e - d));
      marked = line.substr(0, d) + "#" + line.substr(e);
    }
  }
  for (char c : marked)
    if (c != ' ') view.shape += c;
  return view;
}

// Splits "N<digits> rest" into the number and the rest; -1 without a word.
long long LeadingNumber(const std::string& line, std::string* rest) {
  if (line.size() < 2 || line[0] != 'N' || line[1] < '0' || line[1] > '9') {
    *rest = line;
    return -1;
  }
  std::size_t e = 1;
  while (e < line.size() && line[e] >= '0' && line[e] <= '9') ++e;
  *rest = line.substr(e);
  return std::stoll(line.substr(1, e - 1));
}

TEST(GeneratedProgramTest, RenumberedJumpsNameTheNewNumbersOfTheirLines) {
  struct Settings {
    int start, step, max, digits;
  };
  const Settings settings[] = {
      {100, 7, 999, 0},    // W = 3: old targets wider than the field, wraps
      {1, 1, INT_MAX, 0},  // W = 10: new numbers narrower than the old
      {10, 10, 99999, 6},  // W = 5, zero-filled prefixes
  };
  const std::vector<GeneratedLine> program = GenerateProgram(4000, 20240611u);
  const Text input = Join(program);
  for (const Settings& s : settings) {
    SCOPED_TRACE(testing::Message() << "start " << s.start << " step " << s.step << " max " << s.max);
    CTextEdit edit;
    edit.SetLineNoStart(s.start);
    edit.SetLineNoStep(s.step);
    edit.SetLineNoMax(s.max);
    edit.SetLineNoDigitNumber(s.digits);
    edit.SetGotoKeyWord(T("GOTO").c_str());
    const std::vector<std::string> out = SplitLines(Renumber(edit, input));
    ASSERT_EQ(out.size(), program.size());

    // Every line got the next number of the sequence; remember old to new.
    std::map<long long, long long> newOf;
    std::vector<std::string> bodies(out.size());
    long long expected = s.start;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const long long written = LeadingNumber(out[i], &bodies[i]);
      ASSERT_EQ(written, expected) << "line " << i + 1 << ": " << out[i];
      ASSERT_EQ(bodies[i].substr(0, 1), " ");
      bodies[i].erase(0, 1);
      if (program[i].oldNo >= 0) newOf[program[i].oldNo] = written;
      expected = expected + s.step > s.max ? s.start : expected + s.step;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "line " << i + 1 << ": " << program[i].text << " -> " << out[i]);
      std::string inputBody;
      LeadingNumber(program[i].text, &inputBody);
      if (program[i].oldNo >= 0) inputBody.erase(0, 1);  // the word's space
      const JumpView before = ViewJump(inputBody);
      const JumpView after = ViewJump(bodies[i]);
      EXPECT_EQ(after.shape, before.shape);
      if (program[i].target == kNoJump) {
        EXPECT_EQ(after.target, kNoJump);
      } else if (newOf.count(program[i].target)) {
        EXPECT_EQ(after.target, newOf[program[i].target]);
      } else {
        EXPECT_EQ(after.target, program[i].target);  // no such line: unchanged
      }
    }
  }
}

TEST(GeneratedProgramTest, StrippedProgramKeepsExactlyTheNumbersJumpsNeed) {
  const std::vector<GeneratedLine> program = GenerateProgram(4000, 977u);
  std::set<int> targets;
  for (const GeneratedLine& line : program)
    if (line.target != kNoJump) targets.insert(line.target);
  CTextEdit edit;
  edit.SetGotoKeyWord(T("GOTO").c_str());
  const std::vector<std::string> out = SplitLines(StripNumbers(edit, Join(program)));
  ASSERT_EQ(out.size(), program.size());

  std::set<long long> carried;
  for (std::size_t i = 0; i < out.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "line " << i + 1 << ": " << program[i].text << " -> " << out[i]);
    std::string rest;
    const long long number = LeadingNumber(out[i], &rest);
    if (number >= 0) {
      EXPECT_TRUE(targets.count(static_cast<int>(number))) << "a number no jump names is left";
      carried.insert(number);
    }
    // The rest of every line is untouched, jumps included.
    std::string inputRest;
    LeadingNumber(program[i].text, &inputRest);
    if (number >= 0) {
      EXPECT_EQ(out[i], program[i].text);
    } else {
      // A dropped word takes every space after its digits with it.
      EXPECT_EQ(out[i], program[i].oldNo >= 0 ? inputRest.substr(inputRest.find_first_not_of(' ') == std::string::npos
                                                                     ? inputRest.size()
                                                                     : inputRest.find_first_not_of(' '))
                                              : program[i].text);
    }
  }
  int landing = 0;
  for (const GeneratedLine& line : program) {
    if (line.target == kNoJump || line.target > 999998) continue;
    EXPECT_TRUE(carried.count(line.target)) << "GOTO " << line.target << " lost its line";
    ++landing;
  }
  EXPECT_GT(landing, 1000);  // the program does jump a lot
}

}  // namespace
}  // namespace brenlo::test
