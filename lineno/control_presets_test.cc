// The control presets (DeclareControl), the forms a program shows
// (DetectControlForms), the names, and which findings stop an operation
// (FindingStops).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/TextEdit.h"
#include "lineno/lineno_testing.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

using Control = CTextEdit::Control;
using Kind = CTextEdit::JumpFinding::Kind;

// The lines of the probe whose jumps an object follows: every target here
// names a missing line, so each followed form gives a missing-target.
std::vector<int> FollowedLines(const CTextEdit& edit) {
  const Text text =
      T("N1 X1\nM99 P91\nM97 P92\nG70 P93 Q94\nG71 P93 Q94\nG72 P93 Q94\nG73 P93 Q94\nG65 P95\nM98 P96\n");
  std::vector<int> lines;
  for (const CTextEdit::JumpFinding& f : edit.CheckJumps(text.c_str())) {
    // G70 to G73 each name two missing lines, P93 and Q94, so one probe line can give more than
    // one finding. Only the last entry is compared, which lists a line once as long as its
    // findings stand next to each other.
    if (lines.empty() || lines.back() != f.line) lines.push_back(f.line);
  }
  return lines;
}

TEST(ControlPresetTest, EachControlFollowsItsForms) {
  struct Case {
    Control control;
    const char* name;
    std::vector<int> followed;  // lines of the probe
  };
  const Case cases[] = {
      {Control::kAuto, "auto", {2}},
      {Control::kFanuc, "fanuc", {2}},
      {Control::kHaas, "haas", {2, 3}},
      {Control::kFanucLathe, "fanuc-lathe", {2, 4, 5, 6, 7}},
      {Control::kHaasLathe, "haas-lathe", {2, 3, 4, 5, 6, 7}},
      {Control::kGeneric, "generic", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(CTextEdit::ControlName(c.control), c.name);
    // The start value differs from the expected one in every row, so a lookup that returned true
    // without storing a control would fail the comparison below.
    Control parsed = Control::kGeneric == c.control ? Control::kAuto : Control::kGeneric;
    ASSERT_TRUE(CTextEdit::ControlByName(c.name, &parsed));
    EXPECT_EQ(parsed, c.control);
    CTextEdit edit;
    edit.SetGotoKeyWord(T("GOTO").c_str());
    edit.AddJumpForm(T("G65").c_str(), T("P").c_str());  // replaced by the preset
    edit.DeclareControl(c.control);
    EXPECT_EQ(FollowedLines(edit), c.followed);
  }
  Control untouched = Control::kHaas;
  // A failed lookup must leave the caller's value alone. The second name differs from a known one
  // only in its capital letter, so matching is by exact case.
  EXPECT_FALSE(CTextEdit::ControlByName("mill", &untouched));
  EXPECT_FALSE(CTextEdit::ControlByName("Fanuc", &untouched));
  EXPECT_EQ(untouched, Control::kHaas);
}

TEST(ControlPresetTest, AutoDeclaresTheDetectedForms) {
  CTextEdit edit;
  edit.DeclareControl(Control::kAuto, CTextEdit::kFormM97 | CTextEdit::kFormG73);
  EXPECT_EQ(FollowedLines(edit), (std::vector<int>{2, 3, 7}));
  // The detected forms mean nothing to the other controls.
  edit.DeclareControl(Control::kFanuc, CTextEdit::kFormM97);
  // The same object is declared again, so this also shows that the M97 and G73 forms of the first
  // call are gone.
  EXPECT_EQ(FollowedLines(edit), (std::vector<int>{2}));
}

TEST(ControlPresetTest, DetectsTheFormsAProgramUsesAsJumpsToItsLines) {
  struct Case {
    const char* program;
    unsigned forms;
  };
  // A range form needs both its ends: G72 P10 Q21 gives nothing although N10 exists. In the
  // drilling row P10 and Q20 both match existing numbers, so looking up the targets is not enough
  // to tell the two uses of G73 apart.
  const Case cases[] = {
      {"N10 X1\nM97 P10\nM30\n", CTextEdit::kFormM97},
      {"N10 X1\nM97 P11\nM30\n", 0},  // names no line of the program
      {"N10 X1\nN20 Z1\nG71 P10 Q20 U1\nG70 P10 Q20\nM30\n", CTextEdit::kFormG70 | CTextEdit::kFormG71},
      {"N10 X1\nN20 Z1\nG73 Z-20. R2. Q20 P10\nM30\n", 0},  // a drilling cycle
      {"N10 X1\nN20 Z1\nG72 P10 Q21\nM30\n", 0},            // its last block is missing
      {"N10 X1 (M97 P10)\nM30\n", 0},                       // in a comment
      {"N10 X1\nM99 P10\n", 0},                             // M99 P is always declared
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(T(c.program)));
    CTextEdit edit;
    edit.DeclareControl(Control::kGeneric);  // the object's own forms do not matter
    EXPECT_EQ(edit.DetectControlForms(T(c.program).c_str()), c.forms);
    // No line is numbered 5, so an M97 form left behind by the detection would show here as a
    // missing target.
    EXPECT_TRUE(edit.CheckJumps(T("M97 P5\n").c_str()).empty()) << "the object's forms are its own";
  }
  EXPECT_EQ(CTextEdit().DetectControlForms(nullptr), 0u);
}

TEST(ControlPresetTest, NamesTheControlThatFollowsAForm) {
  struct Case {
    const char* word;
    bool known;
    Control control;
  };
  // Several controls can follow one form: M97 belongs to both Haas presets and G70 to both lathe
  // presets, and the rows pin which one is named. M9 shows that the beginning of a known word is
  // not enough.
  const Case cases[] = {
      {"M97", true, Control::kHaas},  {"G70", true, Control::kFanucLathe}, {"G73", true, Control::kFanucLathe},
      {"M99", true, Control::kFanuc}, {"G74", false, Control::kAuto},      {"M9", false, Control::kAuto},
      {"", false, Control::kAuto},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Control control = Control::kAuto;
    EXPECT_EQ(CTextEdit::ControlFollowing(T(c.word).c_str(), &control), c.known);
    EXPECT_EQ(control, c.control);
  }
}

TEST(ControlPresetTest, FindingsThatLeaveEveryJumpInPlaceDoNotStop) {
  struct Case {
    Kind kind;
    bool related;
    bool stops;
  };
  // The two kReturnIntoCaller rows differ only in their related lines, and that alone turns the
  // answer. The kDuplicateTarget row has related lines too and does not stop, so they count only
  // together with the kind.
  const Case cases[] = {
      {Kind::kMissingTarget, false, false},  {Kind::kDuplicateTarget, true, false},
      {Kind::kSkipLevel, false, false},      {Kind::kReturnIntoCaller, false, false},
      {Kind::kReturnIntoCaller, true, true}, {Kind::kComputedTarget, false, true},
      {Kind::kNumbersRepeat, false, true},   {Kind::kRetargeted, false, true},
      {Kind::kOtherCase, false, true},       {Kind::kUnfollowedJump, true, true},
      {Kind::kNestedComment, false, true},   {Kind::kNegativeNumber, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CTextEdit::JumpFindingKindName(c.kind));
    CTextEdit::JumpFinding f;
    f.kind = c.kind;
    // The number 3 has no meaning of its own; the rows vary only whether the list is empty.
    if (c.related) f.relatedLines = {3};
    EXPECT_EQ(CTextEdit::FindingStops(f), c.stops);
  }
}

}  // namespace
}  // namespace brenlo::test
