// brenlo lsp as an editor runs it: the built program on two pipes, framed
// messages in and out, and the exit status at the end.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/cli_testing.h"
#include "cli/lsp/framing.h"

namespace brenlo::cli::lsp {
namespace {

using nlohmann::json;
using test::CliTest;

// The server started as `brenlo lsp`, its standard input and output on
// pipes; standard error is the test's.
class LspProcess {
 public:
  LspProcess() {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipes";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      execl(BRENLO_CLI_PATH, BRENLO_CLI_PATH, "lsp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~LspProcess() {
    CloseInput();
    if (out_ >= 0) close(out_);
    if (pid_ > 0) (void)Wait();
  }

  void SendBytes(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(in_, bytes.data() + done, bytes.size() - done);
      ASSERT_GT(n, 0) << "the server's input is closed";
      done += static_cast<std::size_t>(n);
    }
  }
  void Send(const json& message) { SendBytes(FrameOf(message.dump())); }
  void CloseInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }

  // The next message the server writes; null, after a failure, when none
  // comes within 20 seconds or the output ends.
  json Next() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      const std::size_t headerEnd = buffer_.find("\r\n\r\n");
      if (headerEnd != std::string::npos) {
        const std::string header = buffer_.substr(0, headerEnd);
        EXPECT_EQ(header.rfind("Content-Length: ", 0), 0u) << header;
        const std::size_t length = std::stoul(header.substr(16));
        if (buffer_.size() >= headerEnd + 4 + length) {
          const std::string body = buffer_.substr(headerEnd + 4, length);
          buffer_.erase(0, headerEnd + 4 + length);
          return json::parse(body);
        }
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd fd{out_, POLLIN, 0};
      if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
        ADD_FAILURE() << "no message came; so far: " << buffer_;
        return json();
      }
      char chunk[65536];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) {
        ADD_FAILURE() << "the output ended; so far: " << buffer_;
        return json();
      }
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // True when the output has ended with nothing more in it.
  bool OutputEnded() {
    char chunk[1];
    return buffer_.empty() && read(out_, chunk, 1) == 0;
  }

  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
};

json Message(int id, const std::string& method, const json& params) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}
json Notification(const std::string& method, const json& params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
}

// A whole session: initialize, a document and its diagnostics, a command
// and its edit, a header the server cannot read, shutdown and exit, and
// status 0 with the output closed.
TEST(LspBinaryTest, SessionOverPipes) {
  LspProcess server;
  server.Send(Message(1, "initialize", {{"capabilities", json::object()}}));
  EXPECT_EQ(server.Next()["result"]["capabilities"]["textDocumentSync"]["change"], 2);
  server.Send(Notification("initialized", json::object()));
  server.Send(Notification(
      "textDocument/didOpen",
      {{"textDocument",
        {{"uri", "file:///a.nc"}, {"languageId", "nc"}, {"version", 1}, {"text", "N5 G00\r\nGOTO 7\r\nN7 M30\r\n"}}}}));
  const json diagnostics = server.Next();
  EXPECT_EQ(diagnostics["method"], "textDocument/publishDiagnostics");
  EXPECT_EQ(diagnostics["params"]["diagnostics"], json::array());

  server.Send(
      Message(2, "workspace/executeCommand", {{"command", "brenlo.renumber"}, {"arguments", {"file:///a.nc"}}}));
  const json apply = server.Next();
  EXPECT_EQ(apply["method"], "workspace/applyEdit");
  EXPECT_EQ(apply["params"]["edit"]["changes"]["file:///a.nc"], json::parse(R"json([
    {"range": {"start": {"line": 0, "character": 1}, "end": {"line": 0, "character": 2}}, "newText": "10"},
    {"range": {"start": {"line": 1, "character": 0}, "end": {"line": 1, "character": 6}}, "newText": "N20 GOTO 30"},
    {"range": {"start": {"line": 2, "character": 1}, "end": {"line": 2, "character": 2}}, "newText": "30"}])json"));
  EXPECT_EQ(server.Next(), json({{"jsonrpc", "2.0"}, {"id", 2}, {"result", nullptr}}));
  server.Send({{"jsonrpc", "2.0"}, {"id", apply["id"]}, {"result", {{"applied", true}}}});

  // Without a length the reader looks for the next header; the answer
  // comes once it is there.
  server.SendBytes("Content-Type: x\r\n\r\n");
  server.Send(Message(3, "shutdown", nullptr));
  EXPECT_EQ(server.Next()["error"]["code"], -32700);
  EXPECT_EQ(server.Next(), json({{"jsonrpc", "2.0"}, {"id", 3}, {"result", nullptr}}));
  server.Send(Notification("exit", nullptr));
  EXPECT_EQ(server.Wait(), 0);
  EXPECT_TRUE(server.OutputEnded());
}

class LspCommandTest : public CliTest {};

// Without shutdown and exit the status is 1; arguments are a usage error.
TEST_F(LspCommandTest, ExitStatusesAndUsage) {
  test::Outcome o = Run({"lsp"}, test::Piped(FrameOf(R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})")));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(
      o.out,
      FrameOf(
          R"({"error":{"code":-32002,"message":"the server is not initialized: send initialize first"},"id":1,"jsonrpc":"2.0"})"));
  o = Run({"lsp", "a.nc"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err,
            "brenlo: lsp takes no options or files, but got 'a.nc'; an editor starts it and sends its settings "
            "itself (see brenlo lsp --help)\n");
  o = Run({"lsp", "--help"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out.rfind("Usage: brenlo lsp\n", 0), 0u) << o.out;
  o = Run({"--help"});
  EXPECT_NE(o.out.find("\n  lsp             serve the jump check and the operations to an editor"), std::string::npos)
      << o.out;
}

}  // namespace
}  // namespace brenlo::cli::lsp
