// The operations as the command line names them: for each, the subcommand's
// name, what it does, which option sets it takes, and the texts of its own
// help. The one list that the parser, the help and the usage messages read.
//
// Pure data and functions; any thread.
#ifndef BRENLO_CLI_OPERATION_TABLE_H_
#define BRENLO_CLI_OPERATION_TABLE_H_

#include <span>
#include <string>
#include <string_view>

#include "cli/operation.h"

namespace brenlo::cli {

// The option sets an operation takes, as bits.
enum OptionSet : unsigned {
  kNone = 0,
  kLineNumbers = 1,  // --address, --jump, --control, --skip-first
  kNumbering = 2,    // --start, --step, --max, --digits, --filter
  kComments = 4,     // --comment
  kSkipMark = 8,     // --skip-mark
  kStrict = 16,      // --strict
  kWritesText = 32,  // -o, -i, --progress, --no-progress
};

struct OperationInfo {
  const char* name;  // the subcommand, e.g. "delete-numbers"
  Operation operation;
  const char* description;  // one line, without a full stop
  unsigned options;         // OptionSet bits
  const char* example;      // shown in the operation's own help
  const char* details;      // a paragraph for the operation's own help, or null
};

// Every operation, in the order the help lists them.
std::span<const OperationInfo> Operations();

// The operation named `name`, or null.
const OperationInfo* FindOperation(std::string_view name);

// The names, separated by ", ", for messages.
std::string OperationList();

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_OPERATION_TABLE_H_
