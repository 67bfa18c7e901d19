// The line-numbering operations in chunks against the same runs on one
// thread: the chunk size is forced (engine/text_chunks.h), so that small
// texts are cut into many chunks, down to one line each, and every result
// a host can see is compared: the text, the messages in order, the line
// map, the jump map's positions (as offsets into the text they point to).
// Then storage that runs out at every allocation check of a chunked run,
// and the pool without helpers.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/TextEdit.h"
#include "engine/fault_injection.h"
#include "engine/parallel.h"
#include "engine/text_chunks.h"
#include "engine/worker_count.h"
#include "lineno/findings_testing.h"
#include "lineno/lineno_testing.h"
#include "lineno/program_reading.h"
#include "tests/support/recording_host.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

// What a host sees of one run.
struct Outcome {
  std::string trace;
  Text text;
  std::map<int, int> lineMap;
  // Per target, its positions as "in:<offset>" (in the host's text) or
  // "out:<offset>" (in the result), in the order the map holds them.
  std::map<int, std::vector<std::string>> jumps;
  // What the object kept of the run's findings (SetRunFindings), one line
  // each.
  std::string findings;
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.trace == b.trace && a.text == b.text && a.lineMap == b.lineMap && a.jumps == b.jumps &&
         a.findings == b.findings;
}

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  os << o.trace << "\n" << Show(o.text) << "\nline map:";
  for (const auto& [from, to] : o.lineMap) os << " " << from << "->" << to;
  os << "\njumps:";
  for (const auto& [number, at] : o.jumps) {
    os << " " << number << "@";
    for (const std::string& a : at) os << a << ",";
  }
  return os << "\nfindings:\n" << o.findings;
}

using Setup = std::function<void(CTextEdit&)>;

// Runs `op` on a fresh object prepared by `setup`, with chunks of
// `chunkChars` forced (0: the policy, which keeps these texts on one
// thread). `before` is the line map the object holds when the run starts.
Outcome RunChunked(const Setup& setup, Operation op, const Text& input, std::size_t chunkChars,
                   const std::map<int, int>& before = {}) {
  brenlo::testing::ForceChunkChars(chunkChars);
  RecordingHost host;
  CTextEdit edit;
  edit.SetHWnd(host.hwnd());
  setup(edit);
  edit.InitMapTables();
  for (const auto& [from, to] : before) edit.m_LineMapTable[from] = to;
  Outcome o;
  EXPECT_EQ((edit.*op)(input.c_str()), 0);
  EXPECT_TRUE(host.PumpUntilResult());
  EXPECT_TRUE(brenlo::testing::WaitForWorkersIdle(20000));
  host.PumpPending(0);
  brenlo::testing::ForceChunkChars(0);
  o.trace = host.Trace();
  o.text = host.result();
  o.lineMap.insert(edit.m_LineMapTable.begin(), edit.m_LineMapTable.end());
  o.findings = FindingLines(edit.RunFindings());
  const WCHAR* result = nullptr;
  for (const Message& m : host.messages()) {
    if (m.msg == WM_TEXTEDIT_RESULT && !m.textNull) result = reinterpret_cast<const WCHAR*>(m.lParam);
  }
  for (const auto& [number, positions] : edit.m_GotoMapTable) {
    std::vector<std::string>& at = o.jumps[number];
    for (const WCHAR* p : positions) {
      // Compared as numbers only: the result's block is gone by now.
      if (p >= input.c_str() && p <= input.c_str() + input.size()) {
        at.push_back("in:" + std::to_string(p - input.c_str()));
      } else {
        at.push_back("out:" + std::to_string(p - result));
      }
    }
  }
  return o;
}

// The settings of the worked example (lineno_testing.h).
void Example(CTextEdit& edit) { UseExampleSettings(edit); }

// Numbers 1 to 7 over and over: new numbers repeat across chunks.
void ShortCycle(CTextEdit& edit) {
  edit.SetGotoKeyWord(T("GOTO").c_str());
  edit.SetLineNoStart(1);
  edit.SetLineNoStep(1);
  edit.SetLineNoMax(7);
  edit.SetLineNoDigitNumber(-1);
}

// The block-skip mark stays first; M98 P<n> is a jump form too.
void SkipAndForms(CTextEdit& edit) {
  Example(edit);
  edit.SetSkipChar(T("/").c_str());
  edit.SetSkipFirst(true);
  ASSERT_EQ(edit.AddJumpForm(T("M98").c_str(), T("P").c_str()), 0);
}

// The program-aware reading, with code lines numbered: programs as
// scopes, data blocks, labels, tight targets.
void Aware(CTextEdit& edit) {
  Example(edit);
  edit.SetSkipChar(T("/").c_str());
  edit.SetSkipFirst(true);
  edit.SetProgramAware(true);
  edit.SetNumberedLines(CTextEdit::NumberedLines::kCode);
}

// Aware, the numbering going on across programs, every line numbered.
void AwareAcross(CTextEdit& edit) {
  Aware(edit);
  edit.SetNumberedLines(CTextEdit::NumberedLines::kAll);
  edit.SetNumberAcrossPrograms(true);
}

// Two programs with their own N10 and GOTO 10, a G10 data block, a label,
// a jump inside a comment, a duplicated number the control's search
// resolves, a return into the one caller, CR/LF and LF mixed.
Text Programs() {
  return T(
      "%\n"
      "O1000\r\n"
      "N10 G00 X0\r\n"
      "N20 M98 P2000\n"
      "(SEE GOTO 7) IF [#1 LT 3] GOTO 10\n"
      "G10 L50\n"
      "N1234 R100\n"
      "G11\n"
      "N30 GOTO 40\r\n"
      "\n"
      "N40 M30\n"
      "O2000\n"
      "NLOOP G01 X1\n"
      "N10 #1=#1+1\n"
      "/2 N19 GOTO 19\r\n"
      "N19 X2\n"
      "N10 GOTO 10\n"
      "M99 P20\n"
      "%");
}

// A program with what chunk bounds could get wrong: jumps forward and
// back, to numbers carried twice (once in each half), to a number no line
// carries, lines that are only a number or only digits, CR/LF and LF
// endings mixed, empty lines, comments, a computed target, a jump form,
// marked lines and no line end at the end.
Text Mixed() {
  return T(
      "%\n"
      "N10 G00 X0 GOTO 60\r\n"
      "GOTO 30\n"
      "N20\n"
      "30\r\n"
      "\n"
      "(GOTO 10 in a comment)\n"
      "/N40 GOTO 20 GOTO 99\n"
      "N30 M00 GOTO 10\r\n"
      "M98 P40\n"
      "N10 G01 X5\n"
      "IF [#1 GT 0] GOTO #2\n"
      "N50 GOTO 60 GOTO 10\r\n"
      "N60\r\n"
      "/ G01 Y1 GOTO 50\n"
      "N20 X2\n"
      "N60 M30");
}

// A generated program of `lines` lines: each line carries number i % 97
// times 10 (so numbers repeat), every third jumps to another line's number
// forward or back, every fifth ends in CR/LF, every eleventh is empty.
Text Generated(int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) {
    if (i % 11 == 10) {
      s += "\n";
      continue;
    }
    s += "N" + std::to_string((i % 97) * 10) + " G01 X" + std::to_string(i);
    if (i % 3 == 0) s += " GOTO " + std::to_string(((i * 37 + 11) % 120) * 10);
    s += i % 5 == 0 ? "\r\n" : "\n";
  }
  return T(s);
}

struct Case {
  const char* name;
  Setup setup;
  Operation op;
  Text input;
  std::map<int, int> before;  // the line map when the run starts
};

std::vector<Case> Cases() {
  const Operation add = &CTextEdit::AddLineNo;
  const Operation reset = &CTextEdit::ResetLineNo;
  const Operation del = &CTextEdit::DeleteLineNo;
  return {
      {"add, example settings, mixed", Example, add, Mixed(), {}},
      {"reset, example settings, mixed", Example, reset, Mixed(), {}},
      {"delete, example settings, mixed", Example, del, Mixed(), {}},
      {"add, short cycle, mixed", ShortCycle, add, Mixed(), {}},
      {"add, skip mark and jump form, mixed", SkipAndForms, add, Mixed(), {}},
      {"delete, skip mark and jump form, mixed", SkipAndForms, del, Mixed(), {}},
      {"add, a line map from before the run", Example, add, Mixed(), {{30, 7}, {60, -1}, {99, 5}}},
      {"add, generated", Example, add, Generated(400), {}},
      {"add, short cycle, generated", ShortCycle, add, Generated(400), {}},
      {"delete, generated", Example, del, Generated(400), {}},
      {"add, one line without end", Example, add, T("N5 GOTO 5"), {}},
      {"add, empty lines only", Example, add, T("\n\n\n"), {}},
      {"add, program-aware, programs", Aware, add, Programs(), {}},
      {"add, program-aware across programs, programs", AwareAcross, add, Programs(), {}},
      {"add, program-aware, mixed", Aware, add, Mixed(), {{30, 7}}},
      {"add, program-aware, generated", Aware, add, Generated(400), {}},
      {"add, program-aware, one line without end", Aware, add, T("N5 GOTO 5"), {}},
  };
}

TEST(ChunkedLineNoTest, EveryChunkSizeGivesTheOneThreadResult) {
  for (const Case& c : Cases()) {
    const Outcome serial = RunChunked(c.setup, c.op, c.input, 0, c.before);
    for (const std::size_t chunkChars : {std::size_t{1}, std::size_t{7}, std::size_t{40}, std::size_t{1000}}) {
      SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunkChars));
      EXPECT_EQ(RunChunked(c.setup, c.op, c.input, chunkChars, c.before), serial);
    }
  }
}

// A program-aware renumbering of a text read in pieces (here of a few
// characters each) writes in those pieces, each where the reading says its
// output begins: the one-thread result again, every piece size.
TEST(ChunkedLineNoTest, ATextReadInPiecesIsWrittenInItsPieces) {
  for (const Case& c : Cases()) {
    if (std::string(c.name).find("program-aware") == std::string::npos) continue;
    const Outcome serial = RunChunked(c.setup, c.op, c.input, 0, c.before);
    for (const std::size_t pieceChars : {std::size_t{1}, std::size_t{7}, std::size_t{40}}) {
      SCOPED_TRACE(std::string(c.name) + ", read in pieces of " + std::to_string(pieceChars));
      const std::size_t fallbacks = brenlo::testing::ProgramWritingFallbacks();
      brenlo::testing::SetReadingPieceSize(pieceChars);
      const Outcome pieced = RunChunked(c.setup, c.op, c.input, 7, c.before);
      brenlo::testing::SetReadingPieceSize(0);
      EXPECT_EQ(pieced, serial);
      EXPECT_EQ(brenlo::testing::ProgramWritingFallbacks(), fallbacks) << "the pieces' lengths were the reading's";
    }
  }
}

// SetTextLength: a program-aware renumbering, whole or read in pieces,
// takes a length told right and gives the measured run's outcome; a length
// that falls short of the NUL, one past a NUL that ends the text early, and
// one told for another text are not taken, and the run measures the text
// as without the setting.
TEST(ChunkedLineNoTest, ATextLengthToldIsTakenOnlyWhenRight) {
  const Operation add = &CTextEdit::AddLineNo;
  Text early = Programs();
  const std::size_t end = early.size();
  early += u'\0';
  early += Mixed();  // past the NUL that ends the text
  const Text other = Mixed();
  const struct {
    const char* name;
    const Text& text;
    const WCHAR* toldFor;  // null: the text run
    std::size_t told;
    bool taken;
  } kTold[] = {
      {"right", early, nullptr, end, true},
      {"short of the NUL", early, nullptr, end - 1, false},
      {"past a NUL", early, nullptr, early.size(), false},
      {"for another text", early, other.c_str(), end, false},
  };
  for (const std::size_t pieceChars : {std::size_t{0}, std::size_t{7}, std::size_t{40}}) {
    brenlo::testing::SetReadingPieceSize(pieceChars);
    const Outcome measured = RunChunked(Aware, add, early, 7);
    for (const auto& t : kTold) {
      SCOPED_TRACE(std::string("told ") + t.name + ", read in pieces of " + std::to_string(pieceChars));
      const std::size_t taken = brenlo::testing::ToldLengthsTaken();
      const Outcome told = RunChunked(
          [&t](CTextEdit& edit) {
            Aware(edit);
            edit.SetTextLength(t.toldFor != nullptr ? t.toldFor : t.text.c_str(), t.told);
          },
          add, t.text, 7);
      EXPECT_EQ(told, measured);
      EXPECT_EQ(brenlo::testing::ToldLengthsTaken() - taken, t.taken ? 1u : 0u);
    }
  }
  brenlo::testing::SetReadingPieceSize(0);
  EXPECT_EQ(RunChunked(Aware, add, early, 7).text, RunChunked(Aware, add, Programs(), 7).text);
}

// Without helpers the chunks run one after another on the worker's thread,
// to the same result.
TEST(ChunkedLineNoTest, WithoutHelpersTheChunksRunOnTheWorker) {
  brenlo::testing::SetParallelHelpers(0);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunChunked(c.setup, c.op, c.input, 7, c.before), RunChunked(c.setup, c.op, c.input, 0, c.before));
  }
  brenlo::testing::SetParallelHelpers(-1);
}

// SetLineMapSkipped: a program-aware renumbering, whole or in chunks, leaves
// the line map as it was and changes nothing else a host sees; the literal
// reading fills the map either way.
TEST(ChunkedLineNoTest, ASkippedLineMapChangesOnlyTheMap) {
  const Operation add = &CTextEdit::AddLineNo;
  const std::map<int, int> before{{30, 7}};
  for (const std::size_t chunkChars : {std::size_t{0}, std::size_t{7}}) {
    SCOPED_TRACE("chunks of " + std::to_string(chunkChars));
    const Outcome kept = RunChunked(Aware, add, Programs(), chunkChars, before);
    Outcome skipped = RunChunked(
        [](CTextEdit& edit) {
          Aware(edit);
          edit.SetLineMapSkipped(true);
        },
        add, Programs(), chunkChars, before);
    EXPECT_EQ(skipped.lineMap, before);
    EXPECT_NE(kept.lineMap, before);
    skipped.lineMap = kept.lineMap;
    EXPECT_EQ(skipped, kept);
    EXPECT_EQ(RunChunked(
                  [](CTextEdit& edit) {
                    Example(edit);
                    edit.SetLineMapSkipped(true);
                  },
                  add, Mixed(), chunkChars, before),
              RunChunked(Example, add, Mixed(), chunkChars, before));
  }
}

// SetRunFindings: renumbering and deleting, whole or in chunks, keep what
// CheckJumps finds for their text and change nothing else a host sees; the
// forms the findings name are those DetectControlForms detects.
TEST(ChunkedLineNoTest, RunFindingsAreTheCheckersAndChangeNothingElse) {
  const auto withFindings = [](const ::brenlo::test::Setup& setup) {
    return [setup](CTextEdit& edit) {
      setup(edit);
      edit.SetRunFindings(true);
    };
  };
  const ::brenlo::test::Setup autoControl = [](CTextEdit& edit) {
    Aware(edit);
    edit.DeclareControl(CTextEdit::Control::kAuto);
  };
  const Text subprograms =
      T("O1\nN10 G00 X0\nM97 P20\nGOTO 70\nM30\nN20 G01 X1\nM99\n"
        "O2\nN5 X0\nN5 X1\nGOTO 5\n/0 N6 X2\nn7 X3\nGOTO #1\nM99 P5\n");
  const struct {
    const char* name;
    ::brenlo::test::Setup setup;
    Text input;
    unsigned forms;
  } cases[] = {
      {"aware, programs", Aware, Programs(), 0},
      {"aware, mixed", Aware, Mixed(), 0},
      {"aware across programs, generated", AwareAcross, Generated(400), 0},
      {"control auto, subprograms", autoControl, subprograms, CTextEdit::kFormM97},
  };
  for (const auto& c : cases) {
    CTextEdit checker;
    c.setup(checker);
    const std::vector<CTextEdit::JumpFinding> expected = checker.CheckJumps(c.input.c_str());
    ASSERT_FALSE(expected.empty()) << c.name;
    EXPECT_EQ(CTextEdit::ControlFormsNamed(expected), c.forms) << c.name;
    EXPECT_EQ(checker.DetectControlForms(c.input.c_str()), c.forms) << c.name;
    for (const Operation op : {&CTextEdit::AddLineNo, &CTextEdit::DeleteLineNo}) {
      for (const std::size_t chunkChars : {std::size_t{0}, std::size_t{7}}) {
        SCOPED_TRACE(std::string(c.name) + (op == &CTextEdit::AddLineNo ? ", add" : ", delete") + ", chunks of " +
                     std::to_string(chunkChars));
        Outcome kept = RunChunked(withFindings(c.setup), op, c.input, chunkChars);
        EXPECT_EQ(kept.findings, FindingLines(expected));
        const Outcome plain = RunChunked(c.setup, op, c.input, chunkChars);
        EXPECT_EQ(plain.findings, "");
        kept.findings.clear();
        EXPECT_EQ(kept, plain);
      }
    }
  }
  // The literal reading keeps none.
  EXPECT_EQ(RunChunked(withFindings(Example), &CTextEdit::AddLineNo, Mixed(), 7).findings, "");
}

// Storage that runs out at any check of a chunked run, on whichever thread:
// renumbering gives no result and the failure notice (after BEGIN, or with
// nothing before it), deleting the notice or, without it, the empty text.
// The host's text is never changed, and the run after the last failing
// check gives the one-thread result.
class ChunkedFaultTest : public ::testing::Test {
 protected:
  void TearDown() override {
    brenlo::testing::ClearAllocationFailure();
    brenlo::testing::ForceChunkChars(0);
  }

  // Runs `op` with the check after `passes` failing; true when it failed.
  bool RunFailing(Operation op, bool notice, long passes, const Text& input, std::string* trace, Text* text,
                  const test::Setup& setup = Example) {
    brenlo::testing::ForceChunkChars(20);
    RecordingHost host;
    CTextEdit edit;
    edit.SetHWnd(host.hwnd());
    setup(edit);
    edit.SetFailureNotice(notice);
    const long failedBefore = brenlo::testing::FailedAllocations();
    brenlo::testing::FailAllocationAfter(passes);
    EXPECT_EQ((edit.*op)(input.c_str()), 0);
    // A result or the notice waits for this thread to handle it; a run
    // without either just ends.
    EXPECT_TRUE(host.PumpUntil([&] { return host.results() > 0 || brenlo::testing::WaitForWorkersIdle(0); }));
    EXPECT_TRUE(brenlo::testing::WaitForWorkersIdle(20000));
    host.PumpPending(0);
    brenlo::testing::ClearAllocationFailure();
    brenlo::testing::ForceChunkChars(0);
    *trace = host.Trace();
    *text = host.result();
    return brenlo::testing::FailedAllocations() != failedBefore;
  }
};

TEST_F(ChunkedFaultTest, RenumberingFailsWithTheNoticeAndNoText) {
  struct Run {
    const char* name;
    test::Setup setup;
    Text input;
  };
  const test::Setup keepingFindings = [](CTextEdit& edit) {
    Aware(edit);
    edit.SetRunFindings(true);
  };
  for (const Run& run : {Run{"literal", Example, Mixed()}, Run{"program-aware", Aware, Programs()},
                         Run{"program-aware, keeping its findings", keepingFindings, Mixed()}}) {
    const Text copy = run.input;
    const Outcome serial = RunChunked(run.setup, &CTextEdit::AddLineNo, run.input, 0);
    long passes = 0;
    for (;; ++passes) {
      SCOPED_TRACE(std::string(run.name) + ", the check after " + std::to_string(passes) + " fails");
      std::string trace;
      Text text;
      if (!RunFailing(&CTextEdit::AddLineNo, true, passes, run.input, &trace, &text, run.setup)) {
        EXPECT_EQ(trace, serial.trace);
        EXPECT_EQ(Show(text), Show(serial.text));
        break;
      }
      EXPECT_TRUE(trace == "FAILED" || trace == "BEGIN FAILED") << trace;
      EXPECT_EQ(run.input, copy);
      ASSERT_LT(passes, 10000);
    }
    EXPECT_GT(passes, 5);  // the reading, numbering and writing steps all check
  }
}

TEST_F(ChunkedFaultTest, DeletingFailsWithTheNoticeOrTheEmptyText) {
  const Text input = Mixed();
  const Text copy = input;
  const Outcome serial = RunChunked(Example, &CTextEdit::DeleteLineNo, input, 0);
  for (const bool notice : {true, false}) {
    long passes = 0;
    for (;; ++passes) {
      SCOPED_TRACE((notice ? "notice, the check after " : "no notice, the check after ") + std::to_string(passes));
      std::string trace;
      Text text;
      if (!RunFailing(&CTextEdit::DeleteLineNo, notice, passes, input, &trace, &text)) {
        EXPECT_EQ(trace, serial.trace);
        EXPECT_EQ(Show(text), Show(serial.text));
        break;
      }
      if (passes == 0) {
        EXPECT_EQ(trace, notice ? "FAILED" : "");  // the output block
      } else {
        EXPECT_EQ(trace, notice ? "BEGIN FAILED" : "BEGIN RESULT");
        EXPECT_EQ(Show(text), Show(T("")));
      }
      EXPECT_EQ(input, copy);
      ASSERT_LT(passes, 10000);
    }
    EXPECT_GT(passes, 2);
  }
}

}  // namespace
}  // namespace brenlo::test
