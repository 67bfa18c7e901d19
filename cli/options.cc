#include "cli/options.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>
#include <sstream>
#include <thread>

#ifndef BRENLO_VERSION
#define BRENLO_VERSION "unknown"
#endif

namespace brenlo::cli {

namespace {

// Option groups, as the help lists them.
constexpr const char* kLineNumberGroup = "Line numbers";
constexpr const char* kJumpGroup = "Jumps";
constexpr const char* kNumberingGroup = "Numbering";
constexpr const char* kCommentGroup = "Comments";
constexpr const char* kSkipGroup = "Block skip";
constexpr const char* kFilesGroup = "Files";
constexpr const char* kOutputGroup = "Output";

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
  const char* name;
  Operation operation;
  const char* description;
  unsigned options;
  const char* example;  // shown in the operation's own help
  const char* details;  // a paragraph for the operation's own help, or null
};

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

constexpr const char* kExamples =
    "Examples:\n"
    "  brenlo renumber -i *.nc                       renumber every program here in place\n"
    "  brenlo renumber --start 100 --step 5 a.nc > b.nc\n"
    "  brenlo delete-numbers a.nc                    keep only the numbers that jumps name\n"
    "  brenlo comment a.nc        /  brenlo uncomment a.nc\n"
    "  brenlo comment --comment ';' a.nc             comments without a closing character\n"
    "  brenlo skip a.nc           /  brenlo unskip a.nc\n"
    "  brenlo space a.nc          /  brenlo tab a.nc  /  brenlo compact a.nc\n"
    "  brenlo upper a.nc          /  brenlo lower a.nc\n"
    "  brenlo delete-empty a.nc -o clean.nc\n"
    "  cat a.nc | brenlo renumber --digits 4 > b.nc\n"
    "  brenlo check --control haas *.nc              list the jumps that cannot be kept\n"
    "  brenlo renumber --control fanuc-lathe --strict -i *.nc\n"
    "                                                renumber only programs without findings\n";

constexpr const char* kJumpsNote =
    "Jumps: renumber, delete-numbers and check follow the --jump keyword (GOTO n) and the jump "
    "words of --control (M99 P n by default). check prints each jump that cannot be kept as "
    "FILE:LINE:COLUMN: kind: message on standard output; renumber and delete-numbers print the "
    "same findings on standard error as warnings (FILE:LINE:COLUMN: warning: kind: message) "
    "and still write the program, or, with --strict, refuse it.";

// The most zeros a line number may be filled to: wider numbers serve no
// control, and every line of the output grows by the width.
constexpr int kMaxDigits = 40;

// The raw values, as CLI11 fills them; converted into CliOptions afterwards.
struct RawOptions {
  std::string address = "N";
  int start = 10;
  int step = 10;
  int max = 99999;
  int digits = 0;
  std::string filter = "%:O(";
  std::string jump = "GOTO";
  std::string control = "fanuc";
  bool skipFirst = false;
  bool strict = false;
  std::string comment = "()";
  std::string skipMark = "/";
  std::string encoding = "auto";
  bool progress = false;
  bool noProgress = false;
  std::vector<std::string> files;
  std::string output;
  bool inPlace = false;
  int jobs = 1;
};

// Decimal integers only: no hexadecimal, octal, exponent or blanks.
const CLI::Validator& Decimal() {
  static const CLI::Validator validator(
      [](std::string& value) -> std::string {
        std::size_t i = value.size() > 1 && value[0] == '-' ? 1 : 0;
        if (i == value.size()) return "a decimal integer is needed, not '" + value + "'";
        for (; i < value.size(); ++i) {
          if (value[i] < '0' || value[i] > '9') {
            return "a decimal integer is needed, not '" + value + "'";
          }
        }
        return std::string();
      },
      "");
  return validator;
}

void AddOptions(CLI::App* sub, unsigned set, RawOptions& raw) {
  if (set & kLineNumbers) {
    sub->add_option("--address", raw.address, "the letters of a line-number word")
        ->capture_default_str()
        ->group(kLineNumberGroup);
    sub->add_option("--control", raw.control,
                    "which words jump besides the --jump keyword: fanuc: M99 P; haas: M99 P and "
                    "M97 P; fanuc-lathe: M99 P and the P and Q of G70 to G73; haas-lathe: all "
                    "of these; generic: none")
        ->check(CLI::IsMember(ControlNames()).description(""))
        ->type_name("NAME")
        ->capture_default_str()
        ->group(kJumpGroup);
    sub->add_option("--jump", raw.jump, "the keyword in front of a jump's target number")
        ->capture_default_str()
        ->group(kJumpGroup);
  }
  if (set & kStrict) {
    sub->add_flag("--strict", raw.strict,
                  "renumber, delete-numbers: make every jump finding an error that leaves the "
                  "file as it was and writes nothing of it (without it: warnings on standard "
                  "error)")
        ->group(kJumpGroup);
  }
  if (set & kNumbering) {
    sub->add_option("--start", raw.start, "the first line number")
        ->check(Decimal())
        ->capture_default_str()
        ->group(kNumberingGroup);
    sub->add_option("--step", raw.step, "added from one line number to the next")
        ->check(Decimal())
        ->capture_default_str()
        ->group(kNumberingGroup);
    sub->add_option("--max", raw.max, "the largest line number; after it the numbers start again at --start")
        ->check(Decimal())
        ->capture_default_str()
        ->group(kNumberingGroup);
    sub->add_option("--digits", raw.digits,
                    "the least number of digits, filled with zeros on the left (0 to " + std::to_string(kMaxDigits) +
                        "; 0: no zeros added)")
        ->check(Decimal())
        ->check(CLI::Range(0, kMaxDigits).description(""))
        ->capture_default_str()
        ->group(kNumberingGroup);
    sub->add_option("--filter", raw.filter,
                    "lines that begin with one of these characters get no number (tape "
                    "marks, program numbers, comment lines)")
        ->capture_default_str()
        ->group(kNumberingGroup);
  }
  if (set & kComments) {
    sub->add_option("--comment", raw.comment,
                    "the comment characters: two give opening and closing, one a comment "
                    "without a closing character")
        ->capture_default_str()
        ->group(kCommentGroup);
  }
  if (set & kSkipMark) {
    sub->add_option("--skip-mark", raw.skipMark,
                    "the block-skip mark (unskip takes out its first character; --skip-first "
                    "numbers the lines after it)")
        ->capture_default_str()
        ->group(kSkipGroup);
  }
  if (set & kLineNumbers) {
    sub->add_flag("--skip-first", raw.skipFirst,
                  "renumber, delete-numbers, check: a line that begins with the block-skip "
                  "mark keeps it first and is numbered after it (/N30 G01 becomes /N10 G01, "
                  "or /G01 when its number is deleted)")
        ->group(kSkipGroup);
  }
  if (set & kWritesText) {
    CLI::Option* output = sub->add_option("-o,--output", raw.output, "write the output of the one input to PATH")
                              ->type_name("PATH")
                              ->group(kOutputGroup);
    CLI::Option* inPlace = sub->add_flag("-i,--in-place", raw.inPlace,
                                         "edit every FILE in place (atomically: the new file "
                                         "replaces the old one only once it is complete)")
                               ->group(kOutputGroup);
    output->excludes(inPlace);
  }
  sub->add_option("-j,--jobs", raw.jobs, "handle N files in parallel (0 to 1024; 0: one per core)")
      ->check(Decimal())
      ->check(CLI::Range(0, 1024).description(""))
      ->type_name("N")
      ->capture_default_str()
      ->group(kFilesGroup);
  sub->add_option("--encoding", raw.encoding,
                  "auto, utf-8, latin1, utf-16le or utf-16be; auto takes a byte-order mark, "
                  "else UTF-8 when the bytes are valid UTF-8, else latin1. The output keeps "
                  "the input's encoding and byte-order mark")
      ->check(CLI::IsMember({"auto", "utf-8", "latin1", "utf-16le", "utf-16be"}).description(""))
      ->type_name("NAME")
      ->capture_default_str()
      ->group(kFilesGroup);
  if (set & kWritesText) {
    CLI::Option* on = sub->add_flag("--progress", raw.progress,
                                    "show a progress line on standard error (default: only "
                                    "when it is a terminal and the input is large)")
                          ->group(kOutputGroup);
    CLI::Option* off =
        sub->add_flag("--no-progress", raw.noProgress, "never show a progress line")->group(kOutputGroup);
    on->excludes(off);
  }
  sub->add_option("FILE", raw.files, "programs to read; none, or -, reads standard input")->type_name("");
}

std::string OptionLabel(const CLI::Option* opt) {
  std::string label = opt->get_name(false, true);
  for (std::size_t p = label.find(','); p != std::string::npos; p = label.find(',', p + 2)) {
    label.replace(p, 1, ", ");
  }
  if (opt->get_expected_min() > 0 || opt->get_type_size() > 0) {
    if (!opt->get_type_name().empty() && opt->get_items_expected_max() > 0) {
      label += " " + opt->get_type_name();
    }
  }
  return label;
}

// Lists text in columns: a label of `width` characters, then the text,
// wrapped at word boundaries to stay within 79 columns.
void Row(std::ostream& out, const std::string& label, const std::string& text, std::size_t width) {
  constexpr std::size_t kColumns = 79;
  const std::size_t indent = width + 2;
  out << "  " << label;
  if (label.size() + 2 > width) {
    out << "\n" << std::string(indent, ' ');
  } else {
    out << std::string(width - label.size(), ' ');
  }
  std::size_t column = indent;
  std::istringstream words(text);
  std::string word;
  bool first = true;
  while (words >> word) {
    if (!first && column + 1 + word.size() > kColumns) {
      out << "\n" << std::string(indent, ' ');
      column = indent;
      first = true;
    }
    if (!first) {
      out << ' ';
      ++column;
    }
    out << word;
    column += word.size();
    first = false;
  }
  out << "\n";
}

// A default as the help shows it: numbers plain, text quoted.
std::string ShownDefault(const std::string& value) {
  const bool number = !value.empty() && value.find_first_not_of("-0123456789") == std::string::npos;
  return number ? value : "'" + value + "'";
}

// Lists the option groups of `subs`, in a fixed order, each option once
// with its default. With `naming`, each group names the operations that
// take it.
void OptionGroups(std::ostream& out, const std::vector<const CLI::App*>& subs, bool naming) {
  struct Group {
    std::vector<const CLI::Option*> options;
    std::vector<std::string> operations;
  };
  std::map<std::string, Group> groups;
  for (const CLI::App* sub : subs) {
    std::map<std::string, bool> seenHere;
    for (const CLI::Option* opt : sub->get_options()) {
      if (!opt->nonpositional() || opt == sub->get_help_ptr()) continue;
      const std::string& group = opt->get_group();
      Group& g = groups[group];
      if (!seenHere[group]) {
        g.operations.push_back(sub->get_name());
        seenHere[group] = true;
      }
      bool known = false;
      for (const CLI::Option* o : g.options) known = known || o->get_name() == opt->get_name();
      if (!known) g.options.push_back(opt);
    }
  }
  const std::string shownOrder[] = {kLineNumberGroup, kJumpGroup,  kNumberingGroup, kCommentGroup,
                                    kSkipGroup,       kFilesGroup, kOutputGroup};
  for (const std::string& name : shownOrder) {
    if (groups.find(name) == groups.end()) continue;
    const Group& g = groups[name];
    out << "\n" << name;
    if (naming) {
      std::string ops;
      if (g.operations.size() == subs.size()) {
        ops = "every operation";
      } else if (g.operations.size() + 1 == subs.size()) {
        for (const CLI::App* sub : subs) {
          const auto& named = g.operations;
          if (std::find(named.begin(), named.end(), sub->get_name()) == named.end()) {
            ops = "every operation but " + sub->get_name();
          }
        }
      } else {
        for (const std::string& op : g.operations) ops += (ops.empty() ? "" : ", ") + op;
      }
      out << " (" << ops << ")";
    }
    out << ":\n";
    for (const CLI::Option* opt : g.options) {
      std::string text = opt->get_description();
      if (!opt->get_default_str().empty()) {
        text += " (default: " + ShownDefault(opt->get_default_str()) + ")";
      }
      Row(out, OptionLabel(opt), text, 26);
    }
  }
}

constexpr const char* kExitStatus =
    "\nExit status: 0 when every file was handled, 1 when a file could not be (the\n"
    "others are still handled), --strict refused one or check found something, 2 for\n"
    "a usage error.\n\n";

// Writes `text` wrapped at word boundaries within 79 columns.
void Paragraph(std::ostream& out, const std::string& text) {
  constexpr std::size_t kColumns = 79;
  std::istringstream words(text);
  std::string word;
  std::size_t column = 0;
  while (words >> word) {
    if (column > 0 && column + 1 + word.size() > kColumns) {
      out << "\n";
      column = 0;
    }
    if (column > 0) {
      out << ' ';
      ++column;
    }
    out << word;
    column += word.size();
  }
  out << "\n";
}

// The top-level help: every operation, every option (with its default and
// the operations that take it), the exit statuses and examples. Built from
// the subcommands' own options, so it always matches what they accept.
std::string TopHelp(const CLI::App& app) {
  std::ostringstream out;
  out << "Usage: brenlo OPERATION [OPTIONS] [FILE...]\n\n"
      << "Transforms NC part programs (G-code). Each FILE is read, transformed and written to\n"
      << "standard output, in order; no FILE, or -, reads standard input. -i edits the files\n"
      << "in place instead, -o PATH writes the output of one input to PATH.\n\n"
      << "Operations:\n";
  for (const OperationInfo& info : kOperations) Row(out, info.name, info.description, 16);
  out << "\n";
  Paragraph(out, kJumpsNote);
  OptionGroups(out, app.get_subcommands([](const CLI::App*) { return true; }), true);
  out << "\nOther:\n";
  Row(out, "-h, --help", "show this help (OPERATION --help: that operation's options)", 26);
  Row(out, "--version", "show the version", 26);
  out << kExitStatus << kExamples;
  return out.str();
}

// The help of one operation: what it does, its options, an example.
std::string OperationHelp(const CLI::App& sub) {
  const OperationInfo* info = &kOperations[0];
  for (const OperationInfo& i : kOperations) {
    if (sub.get_name() == i.name) info = &i;
  }
  std::ostringstream out;
  out << "Usage: brenlo " << info->name << " [OPTIONS] [FILE...]\n\n";
  Paragraph(out, std::string("brenlo ") + info->name + ": " + info->description + ".");
  if (info->operation == Operation::kCheck) {
    out << "Each FILE is read and its findings are printed on standard output, in order; no\n"
        << "FILE, or -, reads standard input.\n";
  } else {
    out << "Each FILE is read, transformed and written to standard output, in order; no FILE,\n"
        << "or -, reads standard input.\n";
  }
  if (info->details != nullptr) {
    out << "\n";
    Paragraph(out, info->details);
  }
  OptionGroups(out, {&sub}, false);
  out << "\nOther:\n";
  Row(out, "-h, --help", "show this help", 26);
  out << kExitStatus << "Example:\n  " << info->example << "\n";
  return out.str();
}

Status DecodeOption(const char* name, const std::string& value, std::u16string* out) {
  if (!DecodeUtf8String(value, out)) {
    return Status::Error(std::string(name) + " is not valid UTF-8");
  }
  for (char16_t c : *out) {
    if (IsSurrogate(c)) {
      return Status::Error(std::string(name) +
                           " holds a character above U+FFFF; the library works in 16-bit "
                           "characters, so give characters of the Basic Multilingual Plane");
    }
  }
  return Status::Ok();
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Checks and converts what CLI11 parsed.
Status Finish(const RawOptions& raw, Operation operation, bool outputGiven, CliOptions* options) {
  OperationSettings& s = options->settings;
  s.operation = operation;
  Status status = DecodeOption("--address", raw.address, &s.address);
  if (status.ok()) status = DecodeOption("--filter", raw.filter, &s.filter);
  if (status.ok()) status = DecodeOption("--jump", raw.jump, &s.jump);
  s.control = *ParseControl(raw.control);  // CLI11 has checked the name
  s.skipFirst = raw.skipFirst;
  options->strict = raw.strict;
  if (status.ok()) status = DecodeOption("--skip-mark", raw.skipMark, &s.skipMark);
  std::u16string comment;
  if (status.ok()) status = DecodeOption("--comment", raw.comment, &comment);
  if (!status.ok()) return status;
  if (comment.size() != 1 && comment.size() != 2) {
    return Status::Error(
        "--comment takes one character (a comment without a closing "
        "character) or two (opening and closing), not '" +
        raw.comment + "'");
  }
  s.commentOpen = comment[0];
  s.commentHasClose = comment.size() == 2;
  if (s.commentHasClose) s.commentClose = comment[1];
  s.start = raw.start;
  s.step = raw.step;
  s.max = raw.max;
  s.digits = raw.digits;

  options->encoding = *ParseEncodingChoice(raw.encoding);
  options->progress = raw.progress ? ProgressMode::kOn : raw.noProgress ? ProgressMode::kOff : ProgressMode::kAuto;
  options->files = raw.files;
  options->inPlace = raw.inPlace;
  options->jobs = raw.jobs;
  if (options->jobs == 0) {
    const unsigned cores = std::thread::hardware_concurrency();
    options->jobs = cores == 0 ? 1 : static_cast<int>(cores);
  }
  if (outputGiven) {
    if (raw.output.empty()) return Status::Error("-o needs the name of the file to write");
    options->output = raw.output;
  }

  if (options->inPlace) {
    if (options->files.empty()) {
      return Status::Error("-i edits files in place, so it needs FILE arguments");
    }
    for (const std::string& f : options->files) {
      if (f == "-") return Status::Error("-i cannot edit standard input (-) in place");
    }
  }
  if (options->output) {
    if (options->files.size() > 1) {
      return Status::Error("-o writes the output of one input, but " + std::to_string(options->files.size()) +
                           " were given; use -i to edit several files in place");
    }
    if (!options->files.empty() && options->files[0] != "-" && SameFile(options->files[0], *options->output)) {
      return Status::Error("-o names the input itself (" + *options->output + "); use -i to edit a file in place");
    }
  }
  return Status::Ok();
}

bool IsOperationName(const char* arg) {
  for (const OperationInfo& info : kOperations) {
    if (std::strcmp(arg, info.name) == 0) return true;
  }
  return false;
}

std::string OperationList() {
  std::string list;
  for (const OperationInfo& info : kOperations) {
    list += (list.empty() ? "" : ", ") + std::string(info.name);
  }
  return list;
}

}  // namespace

std::string VersionLine() { return std::string("brenlo ") + BRENLO_VERSION; }

std::optional<int> ParseCommandLine(int argc, const char* const* argv, CliOptions* options, std::ostream& out,
                                    std::ostream& err) {
  auto usage = [&](const std::string& message, const std::string& helpFor) {
    err << "brenlo: " << message << " (see brenlo " << helpFor << "--help)\n";
    return 2;
  };
  if (argc < 2) return usage("name an operation: " + OperationList(), "");
  const std::string first = argv[1];
  if (first[0] == '-' && first != "-h" && first != "--help" && first != "--version") {
    return usage("the operation comes first: brenlo OPERATION [OPTIONS] [FILE...]", "");
  }
  if (argv[1][0] != '-' && !IsOperationName(argv[1])) {
    return usage(std::string("unknown operation '") + argv[1] + "'; the operations are " + OperationList(), "");
  }

  // Everything after the first "--" that follows the operation is a FILE,
  // whatever it looks like. (CLI11 hands such arguments back to the parent
  // command once the subcommand has positionals, so they are split off
  // before it parses the rest.)
  std::vector<std::string> args;
  std::vector<std::string> filesAfterDashes;
  bool dashes = false;
  for (int i = argc - 1; i >= 1; --i) args.emplace_back(argv[i]);  // CLI11 takes them reversed
  for (int i = 2; i < argc; ++i) {
    if (!dashes && std::strcmp(argv[i], "--") == 0) {
      dashes = true;
      args.erase(args.begin(), args.begin() + (argc - i));
      continue;
    }
    if (dashes) filesAfterDashes.emplace_back(argv[i]);
  }

  CLI::App app("brenlo: whole-text transformations of NC part programs", "brenlo");
  app.require_subcommand(1);
  app.set_version_flag("--version", VersionLine(), "show the version");
  RawOptions raw;
  std::vector<std::pair<CLI::App*, Operation>> subs;
  for (const OperationInfo& info : kOperations) {
    CLI::App* sub = app.add_subcommand(info.name, info.description);
    AddOptions(sub, info.options, raw);
    sub->formatter_fn([](const CLI::App* a, std::string, CLI::AppFormatMode) { return OperationHelp(*a); });
    subs.emplace_back(sub, info.operation);
  }
  app.formatter_fn([](const CLI::App* a, std::string, CLI::AppFormatMode) { return TopHelp(*a); });

  try {
    app.parse(args);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      app.exit(e, out, err);
      return 0;
    }
    std::string helpFor;
    for (const auto& [sub, op] : subs) {
      if (sub->parsed()) helpFor = sub->get_name() + " ";
    }
    return usage(e.what(), helpFor);
  }

  Operation operation = Operation::kRenumber;
  std::string name;
  bool outputGiven = false;
  for (const auto& [sub, op] : subs) {
    if (sub->parsed()) {
      operation = op;
      name = sub->get_name();
      const CLI::Option* output = sub->get_option_no_throw("--output");
      outputGiven = output != nullptr && output->count() > 0;
    }
  }
  raw.files.insert(raw.files.end(), filesAfterDashes.begin(), filesAfterDashes.end());
  Status status = Finish(raw, operation, outputGiven, options);
  if (!status.ok()) return usage(status.message(), name + " ");
  return std::nullopt;
}

}  // namespace brenlo::cli
