#include "cli/lsp/server.h"

#include <new>
#include <optional>
#include <utility>

#include "cli/lsp/code_actions.h"
#include "cli/lsp/commands.h"
#include "cli/lsp/protocol_json.h"
#include "cli/options.h"

namespace brenlo::cli::lsp {

namespace {

using nlohmann::json;

constexpr int kErrorMessage = 1;  // window/showMessage and logMessage types
constexpr int kWarningMessage = 2;

// A parameter the handler could not take: the answer's code and message.
struct BadParams {
  int code;
  std::string message;
};

const json* Field(const json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// params.textDocument.uri, or an error that says what is missing.
std::string DocumentUri(const json& params, const std::string& method) {
  const json* document = Field(params, "textDocument");
  const json* uri = document != nullptr ? Field(*document, "uri") : nullptr;
  if (uri == nullptr || !uri->is_string()) {
    throw BadParams{kInvalidParams, method + " needs textDocument.uri, the document's URI as a string"};
  }
  return uri->get<std::string>();
}

int DocumentVersion(const json& params, const std::string& method) {
  const json* document = Field(params, "textDocument");
  const json* version = document != nullptr ? Field(*document, "version") : nullptr;
  if (version == nullptr || !version->is_number_integer()) {
    throw BadParams{kInvalidParams, method + " needs textDocument.version, a whole number"};
  }
  return version->get<int>();
}

BadParams NotOpen(const std::string& uri) {
  return BadParams{kInvalidParams, uri + " is not open: open it (textDocument/didOpen) first"};
}

// The parse error's own words, without the library's prefix.
std::string ParseErrorText(const json::parse_error& e) {
  const std::string what = e.what();
  const std::size_t at = what.find("] ");
  return at == std::string::npos ? what : what.substr(at + 2);
}

json Capabilities() {
  return json{
      {"positionEncoding", "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", 2}}},  // incremental
      {"codeActionProvider", {{"codeActionKinds", {"quickfix", "refactor.rewrite", "source"}}}},
      {"executeCommandProvider", {{"commands", CommandNames()}}},
  };
}

json ServerInfo() {
  // VersionLine() is "brenlo VERSION".
  const std::string line = VersionLine();
  const std::size_t space = line.find(' ');
  return json{{"name", "brenlo"}, {"version", space == std::string::npos ? line : line.substr(space + 1)}};
}

}  // namespace

Server::Server(MessageSink& sink, ServerOptions options)
    : options_(options),
      connection_(sink),
      diagnostics_(store_, settings_,
                   [this](const std::string& uri, int version, const std::vector<DocumentFinding>& findings) {
                     PublishDiagnostics(uri, version, findings);
                   }) {}

Server::~Server() = default;

bool Server::Handle(std::string_view body) {
  json message;
  try {
    message = json::parse(body);
  } catch (const json::parse_error& e) {
    connection_.RespondError(nullptr, kParseError, "the message is not JSON: " + ParseErrorText(e));
    return true;
  } catch (const std::bad_alloc&) {
    connection_.RespondError(nullptr, kInternalError, "there was not enough memory to read the message");
    return true;
  }
  if (!message.is_object()) {
    connection_.RespondError(nullptr, kInvalidRequest,
                             std::string("a message is a JSON object, not a JSON ") + message.type_name());
    return true;
  }
  const json* id = Field(message, "id");
  if (id != nullptr && !id->is_number_integer() && !id->is_string()) {
    connection_.RespondError(nullptr, kInvalidRequest, "the id " + Dump(*id) + " is neither a number nor a string");
    return true;
  }
  const json answerId = id != nullptr ? *id : json(nullptr);
  const json* version = Field(message, "jsonrpc");
  if (version == nullptr || *version != "2.0") {
    connection_.RespondError(answerId, kInvalidRequest, "the message lacks \"jsonrpc\": \"2.0\"");
    return true;
  }
  const json* method = Field(message, "method");
  if (method == nullptr) {
    if (id != nullptr && (message.contains("result") || message.contains("error"))) {
      HandleAnswer(*id, message);
      return true;
    }
    connection_.RespondError(answerId, kInvalidRequest, "the message has no method and is no answer");
    return true;
  }
  if (!method->is_string()) {
    connection_.RespondError(answerId, kInvalidRequest, "the method " + Dump(*method) + " is not a string");
    return true;
  }
  const json* params = Field(message, "params");
  if (params != nullptr && !params->is_object() && !params->is_array() && !params->is_null()) {
    connection_.RespondError(answerId, kInvalidRequest, "params is " + Dump(*params) + ", not an object or an array");
    return true;
  }
  const json noParams = json::object();
  const json& p = params != nullptr && !params->is_null() ? *params : noParams;
  const std::string name = method->get<std::string>();
  if (id != nullptr) {
    HandleRequest(*id, name, p);
    return true;
  }
  if (name == "exit") {
    exited_ = true;
    return false;
  }
  HandleNotification(name, p);
  return true;
}

void Server::HandleBadHeader(const std::string& error) {
  connection_.RespondError(nullptr, kParseError,
                           "a message's header could not be read: " + error + "; the message was passed over");
}

void Server::HandleRequest(const json& id, const std::string& method, const json& params) {
  if (shutdown_) {
    connection_.RespondError(id, kInvalidRequest, "shutdown has come already: only exit is taken now");
    return;
  }
  if (!initialized_ && method != "initialize") {
    connection_.RespondError(id, kServerNotInitialized, "the server is not initialized: send initialize first");
    return;
  }
  try {
    if (method == "initialize") {
      Initialize(id, params);
    } else if (method == "shutdown") {
      shutdown_ = true;
      connection_.Respond(id, nullptr);
    } else if (method == "workspace/executeCommand") {
      ExecuteCommand(id, params);
    } else if (method == "textDocument/codeAction") {
      CodeAction(id, params);
    } else {
      connection_.RespondError(id, kMethodNotFound, "brenlo lsp does not know the method " + method);
    }
  } catch (const BadParams& bad) {
    connection_.RespondError(id, bad.code, bad.message);
  } catch (const std::bad_alloc&) {
    connection_.RespondError(id, kInternalError, method + ": there was not enough memory; free some and try again");
  } catch (const std::exception& e) {
    connection_.RespondError(id, kInternalError, method + " failed: " + e.what());
  }
}

void Server::HandleAnswer(const json& id, const json& answer) {
  // The answer to workspace/applyEdit needs nothing: the client applies or
  // refuses the edit itself and says so to the user.
  if (!configurationRequest_ || id != *configurationRequest_) return;
  configurationRequest_.reset();
  const json* result = Field(answer, "result");
  if (result == nullptr || !result->is_array() || result->empty() || !(*result)[0].is_object()) return;
  TakeConfiguration((*result)[0]);
}

void Server::RequestConfiguration() {
  if (!configurationPull_) return;
  const int id = connection_.NextRequestId();
  configurationRequest_ = id;
  connection_.SendText(Dump(json{{"jsonrpc", "2.0"},
                                 {"id", id},
                                 {"method", "workspace/configuration"},
                                 {"params", {{"items", {{{"section", "brenlo"}}}}}}}));
}

void Server::HandleNotification(const std::string& method, const json& params) {
  if (!initialized_ || shutdown_) return;  // nothing but exit counts then
  try {
    if (method == "initialized") {
      RequestConfiguration();
    } else if (method == "textDocument/didOpen") {
      DidOpen(params);
    } else if (method == "textDocument/didChange") {
      DidChange(params);
    } else if (method == "textDocument/didClose") {
      DidClose(params);
    } else if (method == "workspace/didChangeConfiguration") {
      DidChangeConfiguration(params);
    }
    // Any other notification (didSave, $/cancelRequest,
    // $/setTrace...) asks for nothing the server does.
  } catch (const BadParams& bad) {
    connection_.LogMessage(kErrorMessage, "brenlo: " + method + " was not taken: " + bad.message);
  } catch (const std::bad_alloc&) {
    connection_.LogMessage(kErrorMessage, "brenlo: " + method + " was not taken: there was not enough memory");
  } catch (const std::exception& e) {
    connection_.LogMessage(kErrorMessage, "brenlo: " + method + " was not taken: " + e.what());
  }
}

void Server::Initialize(const json& id, const json& params) {
  if (initialized_) throw BadParams{kInvalidRequest, "initialize has come already"};
  const json* capabilities = Field(params, "capabilities");
  const json* workspace = capabilities != nullptr ? Field(*capabilities, "workspace") : nullptr;
  const json* edit = workspace != nullptr ? Field(*workspace, "workspaceEdit") : nullptr;
  const json* changes = edit != nullptr ? Field(*edit, "documentChanges") : nullptr;
  documentChanges_ = changes != nullptr && changes->is_boolean() && changes->get<bool>();
  const json* configuration = workspace != nullptr ? Field(*workspace, "configuration") : nullptr;
  configurationPull_ = configuration != nullptr && configuration->is_boolean() && configuration->get<bool>();

  std::optional<std::string> settingsError;
  const json* options = Field(params, "initializationOptions");
  if (options != nullptr && !options->is_null()) {
    // The settings themselves, or nested as in the configuration.
    const json* nested = Field(*options, "brenlo");
    OperationSettings s;
    const Status read = ReadSettings(nested != nullptr ? *nested : *options, &s);
    if (read.ok()) {
      settings_.Set(s);
    } else {
      settingsError = read.message();
    }
  }
  initialized_ = true;
  connection_.Respond(id, {{"capabilities", Capabilities()}, {"serverInfo", ServerInfo()}});
  if (settingsError) {
    connection_.ShowMessage(kErrorMessage, "brenlo: the initialization options were not taken: " + *settingsError +
                                               "; the defaults are used");
  }
}

void Server::DidOpen(const json& params) {
  const std::string uri = DocumentUri(params, "didOpen");
  const int version = DocumentVersion(params, "didOpen");
  const json* document = Field(params, "textDocument");
  const json* text = Field(*document, "text");
  if (text == nullptr || !text->is_string()) {
    throw BadParams{kInvalidParams, "didOpen needs textDocument.text, the document's text as a string"};
  }
  store_.Open(uri, version, Utf16(text->get_ref<const std::string&>()));
  diagnostics_.Schedule(uri, std::chrono::milliseconds(0));
}

void Server::DidChange(const json& params) {
  const std::string uri = DocumentUri(params, "didChange");
  const int version = DocumentVersion(params, "didChange");
  const json* contentChanges = Field(params, "contentChanges");
  if (contentChanges == nullptr || !contentChanges->is_array()) {
    throw BadParams{kInvalidParams, "didChange needs contentChanges, an array of changes"};
  }
  std::vector<ContentChange> changes;
  for (const json& c : *contentChanges) {
    const json* text = Field(c, "text");
    if (text == nullptr || !text->is_string()) {
      throw BadParams{kInvalidParams, "didChange: a change needs its text as a string"};
    }
    ContentChange change{std::nullopt, Utf16(text->get_ref<const std::string&>())};
    if (const json* range = Field(c, "range")) {
      change.range = RangeFrom(*range);
      if (!change.range) throw BadParams{kInvalidParams, "didChange: the range " + Dump(*range) + " is no range"};
    }
    changes.push_back(std::move(change));
  }
  const Status status = store_.Change(uri, version, changes);
  if (!status.ok()) throw BadParams{kInvalidParams, status.message()};
  diagnostics_.Schedule(uri, options_.debounce);
}

void Server::DidClose(const json& params) {
  const std::string uri = DocumentUri(params, "didClose");
  if (!store_.Close(uri)) throw NotOpen(uri);
  diagnostics_.Cancel(uri);
  connection_.Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
}

void Server::DidChangeConfiguration(const json& params) {
  const json* settings = Field(params, "settings");
  const json* brenlo = settings != nullptr ? Field(*settings, "brenlo") : nullptr;
  if (brenlo != nullptr) {
    TakeConfiguration(*brenlo);
  } else {
    RequestConfiguration();  // a client that is asked for its settings
  }
}

void Server::TakeConfiguration(const json& brenlo) {
  OperationSettings s;
  const Status status = ReadSettings(brenlo, &s);
  if (!status.ok()) {
    connection_.ShowMessage(kErrorMessage,
                            "brenlo: the settings were not taken: " + status.message() + "; the previous ones stay");
    return;
  }
  TakeSettings(s);
}

void Server::TakeSettings(const OperationSettings& settings) {
  settings_.Set(settings);
  for (const std::string& uri : store_.Uris()) diagnostics_.Schedule(uri, std::chrono::milliseconds(0));
}

void Server::PublishDiagnostics(const std::string& uri, int version, const std::vector<DocumentFinding>& findings) {
  json diagnostics = json::array();
  for (const DocumentFinding& f : findings) diagnostics.push_back(f.diagnostic);
  connection_.Notify("textDocument/publishDiagnostics",
                     {{"uri", uri}, {"version", version}, {"diagnostics", std::move(diagnostics)}});
}

void Server::ExecuteCommand(const json& id, const json& params) {
  const json* command = Field(params, "command");
  if (command == nullptr || !command->is_string()) {
    throw BadParams{kInvalidParams, "workspace/executeCommand needs command, the command's name as a string"};
  }
  const std::string name = command->get<std::string>();
  const json* arguments = Field(params, "arguments");
  const json args = arguments != nullptr && arguments->is_array() ? *arguments : json::array();

  if (name == kSetControlCommand) {
    const std::optional<Control> control =
        !args.empty() && args[0].is_string() ? ParseControl(args[0].get<std::string>()) : std::nullopt;
    if (!control) throw BadParams{kInvalidParams, name + " takes the name of a control, such as \"haas\""};
    OperationSettings s = settings_.Get().settings;
    s.control = *control;
    TakeSettings(s);
    connection_.Respond(id, nullptr);
    return;
  }
  const CommandInfo* info = FindCommand(name);
  if (info == nullptr) {
    std::string names;
    for (const std::string& n : CommandNames()) names += (names.empty() ? "" : ", ") + n;
    throw BadParams{kInvalidParams, "there is no command " + name + "; the commands are " + names};
  }
  if (args.empty() || !args[0].is_string()) {
    throw BadParams{kInvalidParams, name + " takes the document's URI as its first argument"};
  }
  const std::string uri = args[0].get<std::string>();
  std::optional<LineSelection> lines;
  if (args.size() > 1 && !args[1].is_null()) {
    const std::optional<Range> range = RangeFrom(args[1]);
    if (!range) throw BadParams{kInvalidParams, name + ": the second argument " + Dump(args[1]) + " is no range"};
    lines = SelectedLines(*range);
  }
  const std::optional<DocumentSnapshot> document = store_.Get(uri);
  if (!document) throw NotOpen(uri);
  const OperationSettings settings = settings_.Get().settings;
  const bool documentChanges = documentChanges_;
  runner_.Post([this, id, info, uri, lines, document = *document, settings, documentChanges](HostWindow& host) {
    try {
      RunAndAnswer(host, id, *info, uri, document, settings, documentChanges, lines);
    } catch (const std::bad_alloc&) {
      connection_.RespondError(id, kInternalError,
                               std::string("brenlo: ") + info->verb + ": there was not enough memory to send the edit");
    }
  });
}

void Server::RunAndAnswer(HostWindow& host, const json& id, const CommandInfo& command, const std::string& uri,
                          const DocumentSnapshot& document, const OperationSettings& settings, bool documentChanges,
                          std::optional<LineSelection> lines) {
  const CommandResult result = RunCommand(host, command, settings, *document.text, lines);
  if (!result.status.ok()) {
    connection_.ShowMessage(kErrorMessage, result.status.message());
    connection_.RespondError(id, kRequestFailed, result.status.message());
    return;
  }
  if (result.edits.empty()) {
    connection_.Respond(id, nullptr);
    return;
  }
  if (!store_.IsCurrent(uri, document.version)) {
    const std::string message = std::string("brenlo: ") + command.verb +
                                ": the document changed while the command ran, so nothing was changed; run it again";
    connection_.ShowMessage(kWarningMessage, message);
    connection_.RespondError(id, kRequestFailed, message);
    return;
  }
  std::string request = "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(connection_.NextRequestId()) +
                        ",\"method\":\"workspace/applyEdit\",\"params\":{\"label\":" +
                        Dump(json(std::string("brenlo: ") + command.verb)) + ",\"edit\":";
  request += WorkspaceEditText(uri, document.version, documentChanges, result.edits);
  request += "}}";
  connection_.SendText(request);
  connection_.Respond(id, nullptr);
}

void Server::CodeAction(const json& id, const json& params) {
  CodeActionQuery query;
  query.uri = DocumentUri(params, "textDocument/codeAction");
  const json* range = Field(params, "range");
  const std::optional<Range> parsed = range != nullptr ? RangeFrom(*range) : std::nullopt;
  if (!parsed) throw BadParams{kInvalidParams, "textDocument/codeAction needs range, the range asked about"};
  query.range = *parsed;
  const std::optional<DocumentSnapshot> document = store_.Get(query.uri);
  if (!document) throw NotOpen(query.uri);
  query.version = document->version;
  query.documentChanges = documentChanges_;
  const json* context = Field(params, "context");
  const json* only = context != nullptr ? Field(*context, "only") : nullptr;
  if (only != nullptr && only->is_array()) {
    for (const json& kind : *only) {
      if (kind.is_string()) query.only.push_back(kind.get<std::string>());
    }
  }
  const std::optional<std::vector<DocumentFinding>> findings = diagnostics_.Latest(query.uri, query.version);
  connection_.Respond(id, CodeActions(query, findings ? &*findings : nullptr));
}

int Serve(FrameReader& reader, Server& server) {
  for (;;) {
    Frame frame;
    try {
      frame = reader.Next();
    } catch (const std::bad_alloc&) {
      // The body was not taken; the reader finds the next header in it.
      server.HandleBadHeader("there was not enough memory to read the message's body");
      continue;
    }
    if (frame.kind == Frame::Kind::kEnd) break;
    if (frame.kind == Frame::Kind::kBadHeader) {
      server.HandleBadHeader(frame.error);
      continue;
    }
    if (!server.Handle(frame.body)) break;
  }
  return server.ExitStatus();
}

}  // namespace brenlo::cli::lsp
