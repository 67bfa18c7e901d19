// Status: the outcome of one step of handling a file, either success or a
// message for the user.
//
// A message says what was wrong and, where it helps, what to do; the caller
// puts the file's name in front of it ("prog.nc: " + message()).
#ifndef BRENLO_CLI_STATUS_H_
#define BRENLO_CLI_STATUS_H_

#include <string>
#include <utility>

namespace brenlo::cli {

class [[nodiscard]] Status {
 public:
  static Status Ok() { return Status(); }
  static Status Error(std::string message) { return Status(std::move(message), false); }

  bool ok() const { return ok_; }
  const std::string& message() const { return message_; }

 private:
  Status() = default;
  Status(std::string message, bool ok) : ok_(ok), message_(std::move(message)) {}

  bool ok_ = true;
  std::string message_;
};

// The text of errno value `err` (strerror), for messages.
std::string ErrnoText(int err);

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_STATUS_H_
