#include "cli/file_job.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/encoding.h"
#include "cli/file_io.h"
#include "cli/jump_report.h"
#include "cli/library_text.h"
#include "cli/line_ends.h"
#include "cli/progress.h"
#include "cli/standard_error.h"
#include "cli/unified_diff.h"

namespace brenlo::cli {

namespace {

// Inputs from this size on show progress by default (on a terminal).
constexpr std::size_t kLargeInput = std::size_t{4} << 20;

// The refusal of a job whose findings stop it; they stand above it.
Status Refusal(Operation op, bool strict, std::size_t errors) {
  const char* verb = op == Operation::kRenumber  ? "renumber it"
                     : op == Operation::kComment ? "comment it out"
                                                 : "delete its numbers";
  if (strict) {
    const std::string count = std::to_string(errors) + (errors == 1 ? " jump finding" : " jump findings");
    return Status::Error(count + " (above), so --strict leaves it as it was; correct the program, or leave out " +
                         "--strict to " + verb + " anyway");
  }
  const std::string count = std::to_string(errors) + (errors == 1 ? " error" : " errors");
  if (op == Operation::kComment) {
    return Status::Error(count + " (above), so it was left as it was: close or unnest those comments first, or " +
                         "give --literal to wrap every line as it is");
  }
  return Status::Error(count + " (above), so it was left as it was: correct the program, or give the options " +
                       "the messages name, and " + verb + " again");
}

// Encodes the result into the input's own block while the host handles
// WM_TEXTEDIT_RESULT. With a check running beside the operation it first
// waits for it, since the encoding overwrites the text the check reads; a
// refusal of --strict then leaves the result unencoded.
//
// A file with lone carriage returns (lone_) gets them back first; the input
// text is still intact then, since the encoding has not begun.
//
// A check that detects the forms of control auto (BackgroundCheck::
// Detecting) runs beside an operation that declared `guess`, or the
// operation's own findings are judged (JudgeOwnFindings); when they show
// other forms, the result is not taken (retake()) and nothing is encoded,
// so the operation can run again on the intact input with the forms found.
class EncodingSink : public ResultSink {
 public:
  EncodingSink(TextFormat format, BigBuffer& out, BackgroundCheck* check, JumpFormSet guess, Operation op, bool strict,
               const LoneCarriageReturns* lone, const char16_t* input, bool dropsLines)
      : format_(format),
        out_(out),
        check_(check),
        guess_(guess),
        op_(op),
        strict_(strict),
        lone_(lone),
        input_(input),
        dropsLines_(dropsLines) {}

  // Judge the run's own findings (renumber and delete-numbers with the
  // program-aware reading) instead of a check's: format them as `settings`
  // label them, and with `detects` (control auto) take the result only if
  // the forms they name were all declared.
  void JudgeOwnFindings(const OperationSettings* settings, const std::string* fileName, Severity severity,
                        bool detects) {
    own_ = settings;
    fileName_ = fileName;
    severity_ = severity;
    detects_ = detects;
  }
  bool WantsFindings() const override { return own_ != nullptr; }
  void TakeFindings(const std::vector<CTextEdit::JumpFinding>& findings) override { findings_ = &findings; }

  Status Take(const char16_t* text, std::size_t length) override {
    if (check_ != nullptr) {
      Status checked = check_->Wait();
      if (!checked.ok()) return checked;
      if (check_->report().errors > 0) return Refusal(op_, strict_, check_->report().errors);
      retake_ = check_->detects() && check_->detected() != guess_;
      detected_ = check_->detected();
      if (retake_) return Status::Ok();
    }
    if (own_ != nullptr && findings_ != nullptr) {
      const JumpFormSet shown = CTextEdit::ControlFormsNamed(*findings_);
      if (detects_ && (shown & ~guess_) != 0) {
        retake_ = true;
        detected_ = guess_ | shown;
        return Status::Ok();
      }
      Status reported = ReportFindings(*own_, input_, *fileName_, severity_, *findings_, &report_);
      if (!reported.ok()) return reported;
      if (report_.errors > 0) return Refusal(op_, strict_, report_.errors);
    }
    // Compared and diffed before the encoding overwrites the input; a
    // comparison that nothing reads is left out (the whole text, twice).
    if (compares_) changed_ = std::u16string_view(text, length) != std::u16string_view(input_);
    try {
      if (diffName_ != nullptr && changed_) {
        diff_ = UnifiedDiff(*diffName_, input_, text, dropsLines_);
      }
      if (lone_ == nullptr) return EncodeText(text, length, format_, out_, &encoded_);
      const std::u16string restored = lone_->Restore(input_, text, dropsLines_);
      return EncodeText(restored.c_str(), format_, out_, &encoded_);
    } catch (const std::bad_alloc&) {
      return Status::Error("not enough memory to hold the result; free some memory and try again");
    }
  }

  // --diff: make the diff too, under `name`.
  void DiffUnder(const std::u16string* name) { diffName_ = name; }
  // Whether changed() is wanted (-i, --check, --diff); off, it stays false.
  void Compare(bool on) { compares_ = on; }
  bool changed() const { return changed_; }
  // The operation guessed other forms than the check detected or its own
  // findings named: its result was dropped, and it must run again with
  // detected() declared.
  bool retake() const { return retake_; }
  JumpFormSet detected() const { return detected_; }
  // The run's own findings, formatted (JudgeOwnFindings).
  const JumpReport& report() const { return report_; }
  const std::u16string& diff() const { return diff_; }

  std::size_t size() const { return encoded_.size; }

 private:
  TextFormat format_;
  BigBuffer& out_;
  BackgroundCheck* check_;
  JumpFormSet guess_;
  Operation op_;  // for the refusal of a check that found errors
  bool strict_;
  const LoneCarriageReturns* lone_;  // null: none to give back
  const char16_t* input_;
  bool dropsLines_;
  const std::u16string* diffName_ = nullptr;
  bool compares_ = true;
  bool retake_ = false;
  JumpFormSet detected_ = 0;
  const OperationSettings* own_ = nullptr;  // JudgeOwnFindings
  const std::string* fileName_ = nullptr;
  Severity severity_ = Severity::kNone;
  bool detects_ = false;
  const std::vector<CTextEdit::JumpFinding>* findings_ = nullptr;
  JumpReport report_;
  bool changed_ = false;
  std::u16string diff_;
  EncodedText encoded_;
};

bool ShowProgress(ProgressMode mode, std::size_t inputSize) {
  if (mode == ProgressMode::kOn) return true;
  if (mode == ProgressMode::kOff) return false;
  static const bool terminal = StandardErrorIsTerminal();
  return terminal && inputSize >= kLargeInput;
}

// upper and lower on a file that `auto` takes for latin1 (it is not UTF-8)
// while a byte of 0x80 or above stands right before an ASCII letter: in
// Shift-JIS that letter is the second byte of a character, which a change
// of case would turn into another character.
Status RefuseCaseOfDoubleBytes(const JobSettings& settings, TextFormat format, const InputBytes& bytes) {
  const Operation op = settings.operation.operation;
  if ((op != Operation::kUpper && op != Operation::kLower) || settings.encoding != EncodingChoice::kAuto ||
      format.encoding != Encoding::kLatin1) {
    return Status::Ok();
  }
  const std::optional<std::size_t> at = DoubleByteLetter(bytes.bytes(), bytes.size);
  if (!at) return Status::Ok();
  std::size_t line = 1;
  for (std::size_t i = 0; i < *at; ++i) line += bytes.bytes()[i] == '\n';
  return Status::Error("is not UTF-8, and the byte at offset " + std::to_string(*at) + " (line " +
                       std::to_string(line) +
                       ") stands right before a letter as the first byte of a Shift-JIS character does, whose "
                       "second byte a change of case would turn into another character; it was left as it was. "
                       "Name its encoding: --encoding shift-jis, or --encoding cp1252 or latin1 if it is one of "
                       "those");
}

std::size_t CountLineEnds(const char16_t* text, std::size_t length) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < length; ++i) n += text[i] == u'\n';
  return n;
}

}  // namespace

std::string DisplayName(const std::string& input) { return input == "-" ? "standard input" : input; }

JobResult RunJob(HostWindow& host, const std::string& input, const JobSettings& settings) {
  JobResult result;
  host.ReleaseLast();  // the previous input's output has been written by now
  const bool isStdin = input == "-";
  InputFile file;
  std::size_t size = 0;
  std::string target;
  FileMetadata meta;
  if (isStdin) {
    result.status = OpenStandardInput(&file, &size);
  } else if (settings.output == OutputMode::kInPlace) {
    result.status = OpenForEdit(input, &file, &target, &meta, &size);
  } else {
    result.status = OpenForRead(input, &file, &size);
  }
  if (!result.status.ok()) {
    result.fileError = true;
    return result;
  }

  InputBytes bytes;
  result.status = ReadAll(file, size, MemoryFor(size), &bytes);
  file.Close();
  if (!result.status.ok()) {
    result.fileError = true;
    return result;
  }

  const TextFormat format = DetectFormat(bytes.bytes(), bytes.size, settings.encoding);
  result.status = RefuseCaseOfDoubleBytes(settings, format, bytes);
  if (!result.status.ok()) return result;
  DecodedText text;
  result.status = DecodeText(bytes, format, &text);
  if (!result.status.ok()) return result;
  // Lone carriage returns end lines of their own.
  LoneCarriageReturns lone;
  try {
    if (text.mayHaveLoneCr) lone.Normalize(text.text, text.length);
  } catch (const std::bad_alloc&) {
    result.status = Status::Error("there was not enough memory to read its lines; free some memory and try again");
    return result;
  }
  if (lone.any()) text.lineEnds = CountLineEnds(text.text, text.length);

  const Operation op = settings.operation.operation;
  OperationSettings operation = settings.operation;
  const Severity severity = op == Operation::kCheck ? Severity::kNone
                            : settings.strict       ? Severity::kStrict
                                                    : Severity::kOperation;
  const bool showProgress = ShowProgress(settings.progress, bytes.size);
  // --control auto: the forms this program shows, and its findings once
  // they are declared. Renumber and delete-numbers with the program-aware
  // reading judge the findings of their own reading of the program
  // (CTextEdit::SetRunFindings), so that it is read once: they start on
  // the forms most programs show, none but M99 P, and run again only for a
  // program whose findings name another form. With --literal, a large
  // text's forms and findings come from one reading beside the operation,
  // which makes the same guess. With a progress line, whose bar would run
  // twice, and for check, they come from one reading first.
  const bool detects = ChecksJumps(op) && operation.control == Control::kAuto;
  const bool ownFindings =
      ChecksJumps(op) && op != Operation::kCheck && !operation.literal && !(detects && showProgress);
  const bool guesses =
      ownFindings ? detects
                  : detects && op != Operation::kCheck && !showProgress && text.length >= BackgroundCheck::kOwnThread;
  const std::string fileName = FindingFileName(input);
  std::optional<JumpReport> checked;
  if (detects && !guesses) {
    checked.emplace();
    result.status = DetectAndCheckJumpsOf(&operation, text.text, fileName, severity, &*checked);
    if (!result.status.ok()) return result;
  }
  if (op == Operation::kCheck) {
    if (!checked) {
      checked.emplace();
      result.status = CheckJumpsOf(operation, text.text, fileName, severity, &*checked);
    }
    result.report = std::move(checked->text);
    result.findings = checked->findings > 0;
    return result;
  }
  // Renumber, delete-numbers and comment (program-aware): their findings are
  // checked while they run, unless they came with the forms.
  std::optional<BackgroundCheck> check;
  const bool checksComments = op == Operation::kComment && !operation.literal;
  if (guesses) operation.detected = 0;
  if (checked) {
    check.emplace(std::move(*checked));
  } else if (ownFindings) {
    // No check beside: the run finds for itself.
  } else if (guesses) {
    check.emplace(BackgroundCheck::Detecting{}, operation, text.text, text.length, fileName, severity);
  } else if (ChecksJumps(op) || checksComments) {
    check.emplace(operation, text.text, text.length, fileName, severity);
  }

  const std::size_t lines = text.lineEnds + (text.length > 0 && text.text[text.length - 1] != u'\n' ? 1 : 0);

  std::unique_ptr<ProgressBar> bar;
  if (showProgress) {
    bar = std::make_unique<ProgressBar>(DisplayName(input), lines);
    if (!SendsProgress(settings.operation.operation)) bar->Start();
  }
  std::u16string diffName;
  if (settings.output == OutputMode::kDiff) {
    if (!DecodeUtf8String(fileName, &diffName)) diffName.assign(1, u'?');
  }
  std::optional<EncodingSink> sink;
  const auto run = [&] {
    sink.emplace(format, bytes.buffer, check ? &*check : nullptr, operation.detected, op, settings.strict,
                 lone.any() ? &lone : nullptr, text.text, op == Operation::kDeleteEmpty);
    sink->Compare(settings.output == OutputMode::kInPlace || settings.output == OutputMode::kCheck ||
                  settings.output == OutputMode::kDiff);
    if (settings.output == OutputMode::kDiff) sink->DiffUnder(&diffName);
    if (ownFindings) sink->JudgeOwnFindings(&operation, &fileName, severity, detects);
    Status ran = host.Run(operation, text.text, text.length, lines, bar.get(), *sink);
    if (ownFindings) result.diagnostics = sink->report().text;
    return ran;
  };
  result.status = run();
  if (result.status.ok() && sink->retake()) {
    // The program shows forms the guess left out: again with them declared.
    operation.detected = sink->detected();
    result.status = run();
  }
  if (check) {
    // Done by now when a result came; otherwise the check still reads the
    // input, which must outlive it.
    const Status waited = check->Wait();
    if (waited.ok()) result.diagnostics = std::move(check->report().text);
    check.reset();
  }
  if (!result.status.ok()) {
    if (bar) bar->Abandon();
    return result;
  }
  if (bar) bar->Finish();
  result.changed = sink->changed();

  switch (settings.output) {
    case OutputMode::kStdout:
      result.bytes = std::move(bytes.buffer);
      result.size = sink->size();
      break;
    case OutputMode::kFile:
      result.status = WriteOutputFile(settings.outputPath, bytes.buffer.data(), sink->size());
      if (!result.status.ok()) {
        result.fileError = true;
        result.status = Status::Error("the output " + settings.outputPath + " " + result.status.message());
      }
      break;
    case OutputMode::kInPlace:
      if (!result.changed) break;  // the very file stays, its inode and times too
      result.status = ReplaceAtomically(target, bytes.buffer.data(), sink->size(), meta);
      if (!result.status.ok()) {
        result.fileError = true;
        result.status = Status::Error(result.status.message() + "; the file was left as it was");
      }
      break;
    case OutputMode::kCheck: break;
    case OutputMode::kDiff: {
      // In the file's encoding, without its byte-order mark, as patch
      // reads a diff against the file.
      EncodedText encoded;
      TextFormat plain = format;
      plain.bom = false;
      result.status = EncodeText(sink->diff().c_str(), plain, result.bytes, &encoded);
      result.size = encoded.size;
      break;
    }
  }
  return result;
}

}  // namespace brenlo::cli
