#include "cli/operation_table.h"

namespace brenlo::cli {

namespace {

// The paragraphs of the renumber and delete-numbers help about the check.
constexpr const char* kRenumberChecked =
    "Before anything is written, the jumps are checked as brenlo check checks them, and each "
    "finding is printed on standard error as FILE:LINE:COLUMN: warning: kind: message; the "
    "program is still written. With --strict every finding is an error instead: nothing of "
    "that file is written, -i leaves it as it was, and the run exits with status 1.";
constexpr const char* kDeleteChecked =
    "Before anything is written, the jumps are checked as brenlo check checks them (without "
    "numbers-repeat and retargeted-jump, which only a renumbering brings about), and each "
    "finding is printed on standard error as FILE:LINE:COLUMN: warning: kind: message; the "
    "program is still written. With --strict every finding is an error instead: nothing of "
    "that file is written, -i leaves it as it was, and the run exits with status 1.";

constexpr OperationInfo kOperations[] = {
    {"renumber", Operation::kRenumber,
     "number every line anew; jump targets (GOTO n, and the jump words of --control) follow "
     "their lines",
     kLineNumbers | kNumbering | kSkipMark | kStrict | kWritesText, "brenlo renumber --start 100 --step 5 a.nc > b.nc",
     kRenumberChecked},
    {"delete-numbers", Operation::kDeleteNumbers, "delete the line numbers, except those that a jump names",
     kLineNumbers | kSkipMark | kStrict | kWritesText, "brenlo delete-numbers -i a.nc", kDeleteChecked},
    {"check", Operation::kCheck,
     "list the jumps that renumbering or deleting numbers cannot keep, as FILE:LINE:COLUMN: "
     "kind: message on standard output",
     kLineNumbers | kNumbering | kSkipMark, "brenlo check --control haas *.nc",
     "Each finding is one line, FILE:LINE:COLUMN: kind: message, where COLUMN counts "
     "characters from 1 and FILE is <stdin> for standard input. The kinds: missing-target, a "
     "jump to a number that no line carries; duplicate-target, a jump to a number that several "
     "lines carry; computed-target, a target such as GOTO #5 or M97 P#4 that no renumbering can "
     "follow; numbers-repeat, the renumbering that the numbering options describe would give "
     "two lines one number; retargeted-jump, a jump to a missing number that this renumbering "
     "would send to another line. Nothing is printed for a program without findings. The exit "
     "status is 1 when any file has a finding."},
    {"comment", Operation::kComment, "make every line a comment", kComments | kWritesText,
     "brenlo comment --comment ';' a.nc", nullptr},
    {"uncomment", Operation::kUncomment, "take every comment character out", kComments | kWritesText,
     "brenlo uncomment a.nc", nullptr},
    {"skip", Operation::kSkip, "put the block-skip mark in front of every line", kSkipMark | kWritesText,
     "brenlo skip a.nc -o skipped.nc", nullptr},
    {"unskip", Operation::kUnskip, "take every block-skip mark out", kSkipMark | kWritesText, "brenlo unskip a.nc",
     nullptr},
    {"space", Operation::kSpace, "put a space after every number that touches the next word", kWritesText,
     "brenlo space a.nc", nullptr},
    {"tab", Operation::kTab, "put a tab after every number that touches the next word", kWritesText, "brenlo tab a.nc",
     nullptr},
    {"compact", Operation::kCompact, "remove spaces and tabs, except between two letters", kWritesText,
     "brenlo compact a.nc", nullptr},
    {"upper", Operation::kUpper, "turn the letters a-z into upper case", kWritesText, "brenlo upper -i *.nc", nullptr},
    {"lower", Operation::kLower, "turn the letters A-Z into lower case", kWritesText, "brenlo lower a.nc", nullptr},
    {"delete-empty", Operation::kDeleteEmpty, "remove empty lines and the indentation of every line", kWritesText,
     "brenlo delete-empty a.nc -o clean.nc", nullptr},
};

}  // namespace

std::span<const OperationInfo> Operations() { return kOperations; }

const OperationInfo* FindOperation(std::string_view name) {
  for (const OperationInfo& info : kOperations) {
    if (name == info.name) return &info;
  }
  return nullptr;
}

std::string OperationList() {
  std::string list;
  for (const OperationInfo& info : kOperations) {
    list += (list.empty() ? "" : ", ") + std::string(info.name);
  }
  return list;
}

}  // namespace brenlo::cli
