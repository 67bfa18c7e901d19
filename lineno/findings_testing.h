// Test helpers for the checker: the findings a test expects, compared field
// by field with what CheckJumps found, and the program-aware settings the
// tests start from.
#ifndef BRENLO_LINENO_FINDINGS_TESTING_H_
#define BRENLO_LINENO_FINDINGS_TESTING_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/TextEdit.h"
#include "tests/support/text.h"

namespace brenlo::test {

struct ExpectedFinding {
  int line;
  int column;
  CTextEdit::JumpFinding::Kind kind;
  bool renumberingOnly;
  const char* message;
  std::vector<int> related = {};
  const char* blockWord = "";
  const char* addresses = "";
};

inline void ExpectFindings(const std::vector<CTextEdit::JumpFinding>& found,
                           const std::vector<ExpectedFinding>& expected) {
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const CTextEdit::JumpFinding& f = found[i];
    const ExpectedFinding& e = expected[i];
    EXPECT_EQ(f.line, e.line);
    EXPECT_EQ(f.column, e.column);
    EXPECT_STREQ(CTextEdit::JumpFindingKindName(f.kind), CTextEdit::JumpFindingKindName(e.kind));
    EXPECT_EQ(f.renumberingOnly, e.renumberingOnly);
    EXPECT_EQ(U8(f.message), e.message);
    EXPECT_EQ(f.relatedLines, e.related);
    EXPECT_EQ(U8(f.blockWord), e.blockWord);
    EXPECT_EQ(U8(f.addresses), e.addresses);
  }
}

// The findings as a user reads them, one line each:
// "line:column: kind: message".
inline std::string FindingLines(const std::vector<CTextEdit::JumpFinding>& findings) {
  std::string out;
  for (const CTextEdit::JumpFinding& f : findings) {
    out += std::to_string(f.line) + ":" + std::to_string(f.column) + ": " + CTextEdit::JumpFindingKindName(f.kind) +
           ": " + U8(f.message) + "\n";
  }
  return out;
}

// Start 10, step 10, maximum 99999, keyword GOTO, M99 P declared, comment
// lines filtered, the program-aware reading on.
inline void ConfigureProgramAware(CTextEdit& edit) {
  edit.SetLineNoStart(10);
  edit.SetLineNoStep(10);
  edit.SetLineNoMax(99999);
  edit.SetGotoKeyWord(T("GOTO").c_str());
  edit.SetLineNoFilterChar(T("(").c_str());
  edit.AddJumpForm(T("M99").c_str(), T("P").c_str());
  edit.SetProgramAware(true);
}

}  // namespace brenlo::test

#endif  // BRENLO_LINENO_FINDINGS_TESTING_H_
