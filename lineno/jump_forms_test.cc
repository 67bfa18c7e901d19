// Jump forms: declaring them, which words they make targets, and whole
// programs renumbered and stripped with every jump followed before and
// after.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/TextEdit.h"
#include "lineno/lineno_testing.h"
#include "tests/support/jump_follower.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

TEST(JumpFormTest, DeclaringChecksTheBlockWordAndTheAddresses) {
  struct Case {
    const char* blockWord;  // nullptr: a null argument
    const char* addresses;
    int status;
  };
  const Case cases[] = {
      {"M97", "P", 0},
      {"M097", "P", 0},
      {"G70", "PQ", 0},
      {"GOTOX1", "P", 0},       // any letters, any
                                // digits
      {"M0000000097", "P", 0},  // leading zeros are no digits of the number
      {"M123456789", "P", 0},
      {"M1234567890", "P", -1},  // ten digits
      {"M", "P", -1},
      {"97", "P", -1},
      {"", "P", -1},
      {"M97X", "P", -1},
      {"M 97", "P", -1},
      {"M97.", "P", -1},
      {"M97", "", -1},
      {"M97", "P1", -1},
      {"M97", "P Q", -1},
      {nullptr, "P", -1},
      {"M97", nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.blockWord ? c.blockWord : "(null)") << " / "
                                    << (c.addresses ? c.addresses : "(null)"));
    CTextEdit edit;
    const Text word = c.blockWord ? T(c.blockWord) : Text();
    const Text addresses = c.addresses ? T(c.addresses) : Text();
    EXPECT_EQ(edit.AddJumpForm(c.blockWord ? word.c_str() : nullptr, c.addresses ? addresses.c_str() : nullptr),
              c.status);
  }

  // A refused form changes nothing; the limit refuses the form past it.
  CTextEdit edit;
  EXPECT_EQ(edit.AddJumpForm(T("M97").c_str(), T("P1").c_str()), -1);
  EXPECT_EQ(Show(Renumber(edit, Lines({"N5 X", "M97 P5"}))), Show(Lines({"N0 X", "N5 M97 P5"})));
  for (int i = 0; i < CTextEdit::kMaxJumpForms; ++i) {
    ASSERT_EQ(edit.AddJumpForm(T("G" + std::to_string(100 + i)).c_str(), T("P").c_str()), 0);
  }
  EXPECT_EQ(edit.AddJumpForm(T("M97").c_str(), T("P").c_str()), -1);
  EXPECT_EQ(Show(Renumber(edit, Lines({"N5 X", "M97 P5", "G163 P5"}))),
            Show(Lines({"N0 X", "N5 M97 P5", "N10 G163 P0"})));
}

// The program ‹N5 X›, the case's line, ‹N7 Y›, with the forms M97 (P) and
// G70 (P, Q) and the keyword GOTO: renumbered with start 10, step 10 and
// maximum 9999 (5 -> 10, 7 -> 30), and stripped.
TEST(JumpFormTest, WhichWordsAreTargets) {
  struct Case {
    const char* line;
    const char* renumbered;  // the line after its new word ‹N20 ›
    const char* kept;        // the numbers that stripping keeps
  };
  const Case cases[] = {
      // Block words as words of their own, with any leading zeros, anywhere.
      {"M97 P5", "M97 P10", "5"},
      {"M097 P5", "M097 P10", "5"},
      {"M0097P5", "M0097P10", "5"},
      {"G01X5.M97P5", "G01X5.M97P10", "5"},
      {"P5 M97", "P10 M97", "5"},
      // Every target of the line: known ones rewritten, forward ones reserved
      // (a field of four) and filled in, the keyword's among them.
      {"M97 P5 P5 P05", "M97 P10 P10 P10", "5"},
      {"M97 P7 L2", "M97 P30   L2", "7"},
      {"G70 P5 Q7", "G70 P10 Q30  ", "57"},
      {"G70 Q7 P5", "G70 Q30   P10", "57"},
      {"M97 P5 (NOTE) P7", "M97 P10 (NOTE) P30  ", "57"},
      {"M97 P5 GOTO 7", "M97 P10 GOTO 30  ", "57"},
      {"GOTO 7 M97 P5", "GOTO 30   M97 P10", "57"},
      {"M97 P5Q7", "M97 P10Q7", "5"},  // Q is no address of M97
      // Not block words.
      {"M970 P5", "M970 P5", ""},
      {"M9 P5", "M9 P5", ""},
      {"M97.1 P5", "M97.1 P5", ""},
      {"m97 P5", "m97 P5", ""},
      {"M 97 P5", "M 97 P5", ""},
      {"XM97 P5", "XM97 P5", ""},
      {"(M97) P5", "(M97) P5", ""},
      {"(M97 P5", "(M97 P5", ""},
      {"G04 P5", "G04 P5", ""},
      {"M98 P5", "M98 P5", ""},
      {"G65 P5", "G65 P5", ""},
      {"G73 Z-20. R2. Q5", "G73 Z-20. R2. Q5", ""},
      // Not targets.
      {"(M97 P5)", "(M97 P5)", ""},
      {"M97 (P5)", "M97 (P5)", ""},
      {"M97 p5", "M97 p5", ""},
      {"M97 P5.", "M97 P5.", ""},
      {"M97 P-5", "M97 P-5", ""},
      {"M97 P 5", "M97 P 5", ""},
      {"M97 XP5", "M97 XP5", ""},
      {"M97 P#5", "M97 P#5", ""},
      {"M97 P[#1+5]", "M97 P[#1+5]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Text input = Lines({"N5 X", c.line, "N7 Y"});
    CTextEdit edit;
    edit.SetLineNoStart(10);
    edit.SetLineNoStep(10);
    edit.SetLineNoMax(9999);
    edit.SetGotoKeyWord(T("GOTO").c_str());
    DeclareForms(edit, {{"M97", "P"}, {"G70", "PQ"}});
    CTextEdit stripper(edit);
    EXPECT_EQ(Show(Renumber(edit, input)),
              Show(Lines({"N10 X", ("N20 " + std::string(c.renumbered)).c_str(), "N30 Y"})));
    const std::string kept = c.kept;
    EXPECT_EQ(Show(StripNumbers(stripper, input)),
              Show(Lines({kept.find('5') != std::string::npos ? "N5 X" : "X", c.line,
                          kept.find('7') != std::string::npos ? "N7 Y" : "Y"})));
  }
}

// When the keyword's target is a form's target too, it is rewritten once.
TEST(JumpFormTest, TheKeywordsTargetAndAFormsTargetAreOneTarget) {
  struct Case {
    const char* keyword;
    const char* line;
    const char* renumbered;
  };
  const Case cases[] = {
      {"P", "M97 P5", "M97 P10"},
      {"P", "M97 P7", "M97 P40  "},
      {"P1", "M97 P15", "M97 P20"},  // the keyword's digits are the tail of P15
      {"P1", "M97 P17", "M97 P50  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keyword << ": " << c.line);
    CTextEdit edit;
    edit.SetLineNoStart(10);
    edit.SetLineNoStep(10);
    edit.SetLineNoMax(9999);
    edit.SetGotoKeyWord(T(c.keyword).c_str());
    DeclareForms(edit, {{"M97", "P"}});
    EXPECT_EQ(Show(Renumber(edit, Lines({"N5 X", "N15 X", c.line, "N7 Y", "N17 Y"}))),
              Show(Lines({"N10 X", "N20 X", ("N30 " + std::string(c.renumbered)).c_str(), "N40 Y", "N50 Y"})));
  }
}

// A mill program with two local subprograms called with M97, a return with
// M99 P, a keyword jump, words that jump nowhere, and one computed target.
const char* const kMillProgram[] = {
    "%",
    "O1000 (MILL: LOCAL SUBPROGRAMS)",
    "N1 G90 G54 G00 X0 Y0",
    "N2 M97 P1000 L2",
    "N3 M97 P2000",
    "N4 G04 P1000",
    "N5 M98 P1000",
    "N6 G65 P9010 A1.",
    "N7 G73 Z-20. R2. Q2000 F100.",
    "N8 #4=2000",
    "N9 M97 P#4",
    "N10 M30",
    "N1000 (POCKET)",
    "N1001 G01 X10. Y10. F200.",
    "N1002 IF [#1 GT 0] GOTO 1004",
    "N1003 G01 X20.",
    "N1004 M99",
    "N2000 (FACE)",
    "N2001 G01 X-10.",
    "N2002 M99 P3",
    "%",
};

// A lathe program: a two-block G71 roughing cycle whose P and Q name the
// first and last block of the contour below it, and the G70 finishing
// cycle after the contour naming the same blocks.
const char* const kLatheProgram[] = {
    "%",
    "O2000 (LATHE: ROUGH AND FINISH)",
    "N5 G28 U0. W0.",
    "N10 T0101",
    "N15 G96 S200 M03",
    "N20 G00 X52. Z2.",
    "N25 G71 U2. R0.5",
    "N30 G71 P100 Q190 U0.4 W0.1 F0.25",
    "N100 G00 X20. S1500",
    "N110 G01 Z-15. F0.1",
    "N120 X30. Z-20.",
    "N130 Z-35.",
    "N140 G02 X40. Z-40. R5.",
    "N150 G01 Z-55.",
    "N160 X48.",
    "N170 Z-70.",
    "N190 X52.",
    "N200 G70 P100 Q190",
    "N210 G00 X100. Z100.",
    "N220 M30",
    "%",
};

template <std::size_t N>
Text Program(const char* const (&lines)[N]) {
  Text text;
  for (const char* line : lines) text += T(line) + T("\n");
  return text;
}

// Filter "%O" (the tape marks and the program number keep their lines),
// the keyword GOTO, maximum 9999 (fields of four).
void UseProgramSettings(CTextEdit& edit, int start, int step, const std::vector<FormDeclaration>& forms) {
  edit.SetLineNoFilterChar(T("%O").c_str());
  edit.SetLineNoStart(start);
  edit.SetLineNoStep(step);
  edit.SetLineNoMax(9999);
  edit.SetGotoKeyWord(T("GOTO").c_str());
  DeclareForms(edit, forms);
}

TEST(JumpFormTest, MillProgramWithLocalSubprograms) {
  const Text program = Program(kMillProgram);
  CTextEdit edit;
  UseProgramSettings(edit, 10, 10, kMillForms);
  CTextEdit stripper(edit);
  const JumpFollower follower(kMillForms);

  const Text renumbered = Renumber(edit, program);
  EXPECT_EQ(Show(renumbered), Show(Lines({
                                  "%",
                                  "O1000 (MILL: LOCAL SUBPROGRAMS)",
                                  "N10 G90 G54 G00 X0 Y0",
                                  "N20 M97 P110  L2",
                                  "N30 M97 P160 ",
                                  "N40 G04 P1000",
                                  "N50 M98 P1000",
                                  "N60 G65 P9010 A1.",
                                  "N70 G73 Z-20. R2. Q2000 F100.",
                                  "N80 #4=2000",
                                  "N90 M97 P#4",
                                  "N100 M30",
                                  "N110 (POCKET)",
                                  "N120 G01 X10. Y10. F200.",
                                  "N130 IF [#1 GT 0] GOTO 150 ",
                                  "N140 G01 X20.",
                                  "N150 M99",
                                  "N160 (FACE)",
                                  "N170 G01 X-10.",
                                  "N180 M99 P30",
                                  "%",
                              })));
  EXPECT_EQ(follower.ExpectSameLandings(program, renumbered), 4);

  const Text stripped = StripNumbers(stripper, program);
  EXPECT_EQ(Show(stripped), Show(Lines({
                                "%",
                                "O1000 (MILL: LOCAL SUBPROGRAMS)",
                                "G90 G54 G00 X0 Y0",
                                "M97 P1000 L2",
                                "N3 M97 P2000",
                                "G04 P1000",
                                "M98 P1000",
                                "G65 P9010 A1.",
                                "G73 Z-20. R2. Q2000 F100.",
                                "#4=2000",
                                "M97 P#4",
                                "M30",
                                "N1000 (POCKET)",
                                "G01 X10. Y10. F200.",
                                "IF [#1 GT 0] GOTO 1004",
                                "G01 X20.",
                                "N1004 M99",
                                "N2000 (FACE)",
                                "G01 X-10.",
                                "M99 P3",
                                "%",
                            })));
  EXPECT_EQ(follower.ExpectSameLandings(program, stripped), 4);

  // What neither operation can keep: the computed call, whose #4 names 2000.
  const std::vector<CTextEdit::JumpFinding> findings = edit.CheckJumps(program.c_str());
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].line, 11);
  EXPECT_EQ(findings[0].column, 8);
  EXPECT_EQ(findings[0].kind, CTextEdit::JumpFinding::Kind::kComputedTarget);
}

TEST(JumpFormTest, LatheProgramWithRoughingAndFinishingContours) {
  const Text program = Program(kLatheProgram);
  CTextEdit edit;
  UseProgramSettings(edit, 1, 1, kLatheForms);
  CTextEdit stripper(edit);
  const JumpFollower follower(kLatheForms);

  const Text renumbered = Renumber(edit, program);
  EXPECT_EQ(Show(renumbered), Show(Lines({
                                  "%",
                                  "O2000 (LATHE: ROUGH AND FINISH)",
                                  "N1 G28 U0. W0.",
                                  "N2 T0101",
                                  "N3 G96 S200 M03",
                                  "N4 G00 X52. Z2.",
                                  "N5 G71 U2. R0.5",
                                  "N6 G71 P7    Q15   U0.4 W0.1 F0.25",
                                  "N7 G00 X20. S1500",
                                  "N8 G01 Z-15. F0.1",
                                  "N9 X30. Z-20.",
                                  "N10 Z-35.",
                                  "N11 G02 X40. Z-40. R5.",
                                  "N12 G01 Z-55.",
                                  "N13 X48.",
                                  "N14 Z-70.",
                                  "N15 X52.",
                                  "N16 G70 P7   Q15 ",
                                  "N17 G00 X100. Z100.",
                                  "N18 M30",
                                  "%",
                              })));
  EXPECT_EQ(follower.ExpectSameLandings(program, renumbered), 4);

  const Text stripped = StripNumbers(stripper, program);
  EXPECT_EQ(Show(stripped), Show(Lines({
                                "%",
                                "O2000 (LATHE: ROUGH AND FINISH)",
                                "G28 U0. W0.",
                                "T0101",
                                "G96 S200 M03",
                                "G00 X52. Z2.",
                                "G71 U2. R0.5",
                                "G71 P100 Q190 U0.4 W0.1 F0.25",
                                "N100 G00 X20. S1500",
                                "G01 Z-15. F0.1",
                                "X30. Z-20.",
                                "Z-35.",
                                "G02 X40. Z-40. R5.",
                                "G01 Z-55.",
                                "X48.",
                                "Z-70.",
                                "N190 X52.",
                                "G70 P100 Q190",
                                "G00 X100. Z100.",
                                "M30",
                                "%",
                            })));
  EXPECT_EQ(follower.ExpectSameLandings(program, stripped), 4);
  EXPECT_TRUE(edit.CheckJumps(program.c_str()).empty());
}

// Each target of a line may widen it by 10 characters: a forward target by
// a field of 11 (the printed width of a negative maximum), a known one by an
// 11-character number over one digit. The sanitizer build proves that the
// output holds it all.
TEST(JumpFormTest, EveryTargetOfALineMayWidenItByTenCharacters) {
  std::string line = "G70", forward = "N0 G70";
  for (int k = 1; k <= 40; ++k) {
    const std::string word = (k % 2 ? "P" : "Q") + std::to_string(k);
    line += " " + word;
    forward += " " + word + std::string(11 - std::to_string(k).size(), ' ');
  }
  CTextEdit fields;
  fields.SetLineNoMax(-1000000000);  // W = 11; every line gets the start, 0
  DeclareForms(fields, {{"G70", "PQ"}});
  EXPECT_EQ(Show(Renumber(fields, Lines({line.c_str()}))), Show(Lines({forward.c_str()})));

  std::string calls = "M97", known = "N-2147483647 M97";
  for (int k = 0; k < 40; ++k) {
    calls += " P1";
    known += " P-2147483648";
  }
  CTextEdit numbers;
  numbers.SetLineNoStart(INT_MIN);
  numbers.SetLineNoStep(1);
  DeclareForms(numbers, {{"M97", "P"}});
  EXPECT_EQ(Show(Renumber(numbers, Lines({"N1 X", calls.c_str()}))), Show(Lines({"N-2147483648 X", known.c_str()})));
}

// A field that a form's target reserved in an earlier run's output is never
// written by a later run (the sanitizer build would report the write into
// freed memory), as for the keyword's fields.
TEST(JumpFormTest, ALaterRunLeavesAnEarlierRunsFieldsAlone) {
  CTextEdit edit;
  edit.SetLineNoMax(9999);
  DeclareForms(edit, {{"M97", "P"}});
  EXPECT_EQ(Show(Renumber(edit, Lines({"M97 P5", "AAAAAA", "BBBBBB", "CCCCCC"}))),
            Show(Lines({"N0 M97 P5   ", "N5 AAAAAA", "N10 BBBBBB", "N15 CCCCCC"})));
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(Show(Renumber(edit, Lines({"AAAAAA", "BBBBBB", "CCCCCC", "N5 XYZ"}))),
              Show(Lines({"N0 AAAAAA", "N5 BBBBBB", "N10 CCCCCC", "N15 XYZ"})));
  }
}

TEST(JumpFormTest, CopiesCarryTheFormsAndClearingRemovesThem) {
  const Text input = Lines({"N5 X", "M97 P5"});
  CTextEdit edit;
  DeclareForms(edit, kMillForms);
  CTextEdit copy(edit);
  CTextEdit assigned;
  assigned = edit;
  EXPECT_EQ(Show(Renumber(copy, input)), Show(Lines({"N0 X", "N5 M97 P0"})));
  EXPECT_EQ(Show(Renumber(assigned, input)), Show(Lines({"N0 X", "N5 M97 P0"})));
  edit.ClearJumpForms();
  EXPECT_EQ(Show(Renumber(edit, input)), Show(Lines({"N0 X", "N5 M97 P5"})));
  EXPECT_EQ(Show(Renumber(copy, input)), Show(Lines({"N0 X", "N5 M97 P0"})));
}

// Deterministic on every platform.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed) {}
  int Below(int n) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(n));
  }

 private:
  std::uint32_t state_;
};

// A few thousand lines that call, return and branch with every lathe and
// mill form, several targets to a line, forward and back, now and then to a
// number no line carries, amid words that jump nowhere.
Text GenerateProgram(int count, std::uint32_t seed) {
  Random random(seed);
  std::vector<int> numbers;
  std::vector<std::string> heads(count);
  int next = 1;
  for (std::string& head : heads) {
    if (random.Below(6) == 0) continue;
    numbers.push_back(next);
    head = "N" + std::to_string(next) + " ";
    next += 1 + random.Below(60);  // up to six digits by the end
  }
  auto target = [&] {
    return std::to_string(random.Below(25) == 0
                              ? 900000 + random.Below(1000)
                              : numbers[static_cast<std::size_t>(random.Below(static_cast<int>(numbers.size())))]);
  };
  std::string text;
  for (const std::string& head : heads) {
    std::string body;
    switch (random.Below(9)) {
      case 0: body = "M97 P" + target() + " L2"; break;
      case 1: body = "G71 P" + target() + " Q" + target() + " U0.4 W0.1 F0.25"; break;
      case 2: body = "G70P" + target() + "Q" + target(); break;
      case 3: body = "M99 P" + target(); break;
      case 4: body = "IF [#1 GT 0] GOTO " + target() + " (M97 P" + target() + ")"; break;
      case 5: body = "G04 P" + target() + " M98 P" + target(); break;
      case 6: body = "M97 P#4"; break;
      case 7: body = "M97 P" + target() + " GOTO " + target() + " P" + target(); break;
      default: body = "G01 X" + std::to_string(random.Below(500)) + ". Z-2."; break;
    }
    text += head + body + "\n";
  }
  return T(text);
}

TEST(JumpFormTest, GeneratedProgramKeepsEveryJumpLanding) {
  const std::vector<FormDeclaration> forms = {{"M97", "P"}, {"M99", "P"}, {"G70", "PQ"}, {"G71", "PQ"}};
  const JumpFollower follower(forms);
  const Text program = GenerateProgram(3000, 4711u);
  struct Settings {
    int start, step, max, digits;
  };
  const Settings settings[] = {
      {10, 10, 99999, 0},  // W = 5
      {1, 1, INT_MAX, 0},  // W = 10: fields far wider than the numbers
      {1, 1, 9999, 4},     // W = 4: old targets of five and six digits overfill their fields
  };
  for (const Settings& s : settings) {
    SCOPED_TRACE(testing::Message() << "start " << s.start << " step " << s.step << " max " << s.max);
    CTextEdit edit;
    edit.SetLineNoStart(s.start);
    edit.SetLineNoStep(s.step);
    edit.SetLineNoMax(s.max);
    edit.SetLineNoDigitNumber(s.digits);
    edit.SetGotoKeyWord(T("GOTO").c_str());
    DeclareForms(edit, forms);
    EXPECT_GT(follower.ExpectSameLandings(program, Renumber(edit, program)), 2000);
  }

  CTextEdit edit;
  edit.SetGotoKeyWord(T("GOTO").c_str());
  DeclareForms(edit, forms);
  const Text stripped = StripNumbers(edit, program);
  EXPECT_GT(follower.ExpectSameLandings(program, stripped), 2000);
  // Only the numbers that jumps name are left.
  const std::vector<std::string> in = SplitLines(program);
  const std::vector<std::string> out = SplitLines(stripped);
  std::set<int> landed;
  for (const std::vector<int>& lands : follower.Follow(in))
    for (int l : lands) landed.insert(l);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i].rfind("N", 0) == 0) {
      EXPECT_TRUE(landed.count(static_cast<int>(i))) << "line " << i + 1 << " keeps a number no jump names: " << out[i];
    } else if (in[i].rfind("N", 0) == 0) {
      EXPECT_FALSE(landed.count(static_cast<int>(i))) << "line " << i + 1 << " lost a number a jump names";
    }
  }
}

}  // namespace
}  // namespace brenlo::test
