// Runs that follow one another without InitMapTables in between. The jump
// map then still holds positions that an earlier run recorded: into its own
// output, freed since, or into the host's text. A run never writes through
// them (the sanitizer build would report a write into freed memory), while
// positions the host put in itself are written as always.

#include <gtest/gtest.h>

#include <string>

#include "engine/TextEdit.h"
#include "lineno/lineno_testing.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

// Two texts of the same length and line count, so that the second run's
// output block has the size of the first's and is likely to sit at its
// address. The first leaves a field waiting for 5 early in its output; the
// second numbers a line with old number 5 after that spot has been written.
const char kFirst[] = "GOTO 5\nAAAAAA\nBBBBBB\nCCCCCC\n";
const char kSecond[] = "AAAAAA\nBBBBBB\nCCCCCC\nN5 XYZ\n";

TEST(StalePositionsTest, SecondRunDoesNotWriteThroughTheFirstRunsPositions) {
  CTextEdit edit;
  edit.SetLineNoMax(9999);
  edit.SetGotoKeyWord(T("GOTO").c_str());
  EXPECT_EQ(Show(Renumber(edit, T(kFirst))), Show(Lines({"N0 GOTO 5   ", "N5 AAAAAA", "N10 BBBBBB", "N15 CCCCCC"})));
  ASSERT_EQ(edit.FindGotoMapLine(5), 1);
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(Show(Renumber(edit, T(kSecond))), Show(Lines({"N0 AAAAAA", "N5 BBBBBB", "N10 CCCCCC", "N15 XYZ"})));
  }
  // The old entries stay, and old pairs still rewrite jumps.
  EXPECT_EQ(edit.FindGotoMapLine(5), 1);
  EXPECT_EQ(Show(Renumber(edit, Lines({"GOTO 5"}))), Show(Lines({"N0 GOTO 15"})));
}

// A copy of the object carries the knowledge of where its positions came
// from.
TEST(StalePositionsTest, CopyRefusesTheSourcesPositionsToo) {
  CTextEdit edit;
  edit.SetLineNoMax(9999);
  edit.SetGotoKeyWord(T("GOTO").c_str());
  Renumber(edit, T(kFirst));
  CTextEdit copy(edit);
  CTextEdit assigned;
  assigned = edit;
  EXPECT_EQ(Show(Renumber(copy, T(kSecond))), Show(Lines({"N0 AAAAAA", "N5 BBBBBB", "N10 CCCCCC", "N15 XYZ"})));
  EXPECT_EQ(Show(Renumber(assigned, T(kSecond))), Show(Lines({"N0 AAAAAA", "N5 BBBBBB", "N10 CCCCCC", "N15 XYZ"})));
}

// DeleteLineNo records positions into the host's text; a renumbering of the
// same text that follows leaves that text byte for byte as it was.
TEST(StalePositionsTest, RenumberingAfterDeleteLeavesTheHostsTextAlone) {
  const Text text = Lines({"N10 GOTO 40", "N20 X", "N40 GOTO 20", "N50 GOTO 40"});
  const Text copy = text;
  CTextEdit edit;
  edit.SetGotoKeyWord(T("GOTO").c_str());
  EXPECT_EQ(Show(StripNumbers(edit, text)), Show(Lines({"GOTO 40", "N20 X", "N40 GOTO 20", "GOTO 40"})));
  EXPECT_EQ(Show(Renumber(edit, text)), Show(Lines({"N0 GOTO 10        ", "N5 X", "N10 GOTO 5 ", "N15 GOTO 10"})));
  EXPECT_EQ(Show(text), Show(copy));
}

// Positions the host put in with InsertGotoMapTable, or recorded by calling
// the scanner itself outside any run, are still written during a run.
TEST(StalePositionsTest, HostPositionsAreWrittenDuringARun) {
  CTextEdit edit;
  edit.SetLineNoMax(9999);
  edit.SetGotoKeyWord(T("GOTO").c_str());
  Text inserted = T("....|");
  edit.InsertGotoMapTable(30, inserted.data());
  Text scanned = T("GOTO 31") + Text(3, WCHAR(u'#'));
  WCHAR* end = edit.FindGotoLineNo(scanned.data(), scanned.data() + 7);
  *end = u'|';
  EXPECT_EQ(Show(Renumber(edit, Lines({"A", "N30 B", "N31 C"}))), Show(Lines({"N0 A", "N5 B", "N10 C"})));
  EXPECT_EQ(Show(inserted), Show(T("5   |")));
  EXPECT_EQ(Show(scanned), Show(T("GOTO 10  |")));
}

}  // namespace
}  // namespace brenlo::test
