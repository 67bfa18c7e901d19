#include "cli/file_job.h"

#include <memory>
#include <optional>

#include "cli/encoding.h"
#include "cli/file_io.h"
#include "cli/jump_report.h"
#include "cli/progress.h"
#include "cli/standard_error.h"

namespace brenlo::cli {

namespace {

// Inputs from this size on show progress by default (on a terminal).
constexpr std::size_t kLargeInput = std::size_t{4} << 20;

// Encodes the result into the input's own block while the host handles
// WM_TEXTEDIT_RESULT. With a check running beside the operation it first
// waits for it, since the encoding overwrites the text the check reads; a
// refusal of --strict then leaves the result unencoded.
class EncodingSink : public ResultSink {
 public:
  EncodingSink(TextFormat format, BigBuffer& out, BackgroundCheck* check, Status (*refuse)(std::size_t))
      : format_(format), out_(out), check_(check), refuse_(refuse) {}

  Status Take(const char16_t* text) override {
    if (check_ != nullptr) {
      Status checked = check_->Wait();
      if (!checked.ok()) return checked;
      if (refuse_ != nullptr && check_->report().findings > 0) {
        return refuse_(check_->report().findings);
      }
    }
    return EncodeText(text, format_, out_, &encoded_);
  }

  std::size_t size() const { return encoded_.size; }

 private:
  TextFormat format_;
  BigBuffer& out_;
  BackgroundCheck* check_;
  Status (*refuse_)(std::size_t findings);  // null: findings are warnings
  EncodedText encoded_;
};

bool ShowProgress(ProgressMode mode, std::size_t inputSize) {
  if (mode == ProgressMode::kOn) return true;
  if (mode == ProgressMode::kOff) return false;
  static const bool terminal = StandardErrorIsTerminal();
  return terminal && inputSize >= kLargeInput;
}

// The errors of a job that --strict stops; its findings stand above them.
Status StrictRefusal(std::size_t findings, const char* verb) {
  const std::string count = std::to_string(findings) + (findings == 1 ? " jump finding" : " jump findings");
  return Status::Error(count + " (above), so --strict leaves it as it was; correct the " +
                       "program, or leave out --strict to " + verb + " anyway");
}
Status RefuseRenumbering(std::size_t findings) { return StrictRefusal(findings, "renumber it"); }
Status RefuseDeleting(std::size_t findings) { return StrictRefusal(findings, "delete its numbers"); }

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
  if (!result.status.ok()) return result;

  InputBytes bytes;
  result.status = ReadAll(file, size, MemoryAvailable(), &bytes);
  file.Close();
  if (!result.status.ok()) return result;

  const TextFormat format = DetectFormat(bytes.bytes(), bytes.size, settings.encoding);
  DecodedText text;
  result.status = DecodeText(bytes, format, &text);
  if (!result.status.ok()) return result;

  const Operation op = settings.operation.operation;
  if (op == Operation::kCheck) {
    JumpReport report;
    result.status = CheckJumpsOf(settings.operation, text.text, FindingFileName(input), nullptr, &report);
    result.report = std::move(report.text);
    result.findings = report.findings > 0;
    return result;
  }
  // Renumber and delete-numbers: their findings are checked while they run.
  std::optional<BackgroundCheck> check;
  if (ChecksJumps(op)) {
    check.emplace(settings.operation, text.text, FindingFileName(input), settings.strict ? "error" : "warning");
  }
  Status (*refuse)(std::size_t) = nullptr;
  if (settings.strict) refuse = op == Operation::kRenumber ? RefuseRenumbering : RefuseDeleting;

  const std::size_t lines = text.lineEnds + (text.length > 0 && text.text[text.length - 1] != u'\n' ? 1 : 0);

  std::unique_ptr<ProgressBar> bar;
  if (ShowProgress(settings.progress, bytes.size)) {
    bar = std::make_unique<ProgressBar>(DisplayName(input), lines);
    if (!SendsProgress(settings.operation.operation)) bar->Start();
  }
  EncodingSink sink(format, bytes.buffer, check ? &*check : nullptr, refuse);
  result.status = host.Run(settings.operation, text.text, lines, bar.get(), sink);
  if (check) {
    // Done by now when a result came; otherwise the check still reads the
    // input, which must outlive it.
    const Status checked = check->Wait();
    if (checked.ok()) result.diagnostics = std::move(check->report().text);
    check.reset();
  }
  if (!result.status.ok()) {
    if (bar) bar->Abandon();
    return result;
  }
  if (bar) bar->Finish();

  switch (settings.output) {
    case OutputMode::kStdout:
      result.bytes = std::move(bytes.buffer);
      result.size = sink.size();
      break;
    case OutputMode::kFile:
      result.status = WriteOutputFile(settings.outputPath, bytes.buffer.data(), sink.size());
      if (!result.status.ok()) {
        result.status = Status::Error("the output " + settings.outputPath + " " + result.status.message());
      }
      break;
    case OutputMode::kInPlace:
      result.status = ReplaceAtomically(target, bytes.buffer.data(), sink.size(), meta);
      if (!result.status.ok()) {
        result.status = Status::Error(result.status.message() + "; the file was left as it was");
      }
      break;
  }
  return result;
}

}  // namespace brenlo::cli
