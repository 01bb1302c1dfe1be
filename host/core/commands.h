#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_input.h"
#include "core/result.h"

namespace velmaro {

enum class ArgKind {
  Boolean,
  Text,
  UnsignedInt32,  // a JSON integer from 0 to 4294967295 (2.5 and -1 are refused)
  WholeNumber,    // a JSON integer of 0 or more
  ObjectOrNull,   // absent reads as null: JSON drops undefined members
  Credential,     // an object carrying token, expiresAt and account as text
  ToastTarget,    // a flat object of texts, or null (absent reads as null)
};

struct ArgSpec {
  std::string name;
  ArgKind kind;
};

// Where a command runs: window work on the window's thread; work that may block on another
// service (the credential store) on a worker, so the window stays responsive meanwhile.
enum class CommandThread { Window, Worker };

struct CommandSpec {
  std::string name;
  std::vector<ArgSpec> args;
  CommandThread thread = CommandThread::Window;
  // app_quit and app_restart end the process instead of answering.
  bool answers = true;
};

using CommandHandler = std::function<Result<json>(const json& args)>;

struct Command {
  CommandSpec spec;
  CommandHandler run;
};

// A request as the page posts it: the command's name and its named arguments.
struct CommandRequest {
  std::string name;
  json args;
};

// Reads the JSON text of a posted request; `args` is an object (absent or null reads as {}).
Result<CommandRequest> read_request(std::string_view text);

// Refuses a missing or wrong-typed argument with a sentence naming it.
Status check_arguments(const CommandSpec& spec, const json& args);

class CommandTable {
 public:
  void add(CommandSpec spec, CommandHandler run);
  const Command* find(std::string_view name) const;
  std::vector<std::string> names() const;

  // Checks the arguments, then runs the command on the calling thread.
  Result<json> dispatch(std::string_view name, const json& args) const;

 private:
  std::map<std::string, Command, std::less<>> commands_;
};

Error unknown_command(std::string_view name);

}  // namespace velmaro
