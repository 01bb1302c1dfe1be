/*
 * Turns a command posted by the page into a checked call. read_request parses the JSON text into a
 * name and an argument object, and CommandTable keeps one spec and handler per name. dispatch
 * looks the name up, validates the arguments against the spec's ArgKind list with check_arguments,
 * and only then runs the handler on the calling thread. Every refusal is a sentence for the page.
 * Names that came from the page pass through shown_name first, so a long name or one with control
 * characters cannot fill or break the message.
 */
#include "core/commands.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace velmaro {
namespace {

// These words appear in refusal sentences. Each one has to describe what fits accepts for the same
// kind.
std::string_view kind_words(ArgKind kind) {
  switch (kind) {
    case ArgKind::Boolean:
      return "true or false";
    case ArgKind::Text:
      return "text";
    case ArgKind::UnsignedInt32:
      return "a whole number from 0 to 4294967295";
    case ArgKind::WholeNumber:
      return "a whole number of 0 or more";
    case ArgKind::ObjectOrNull:
      return "an object or null";
    case ArgKind::Credential:
      return "an object with token, expiresAt and account as text";
    case ArgKind::ToastTarget:
      return "an object whose members are all text, or null";
  }
  return "something else";
}

// Only these two kinds accept a missing member, because JSON drops undefined members.
// check_arguments skips them when they are absent.
bool nullable(ArgKind kind) { return kind == ArgKind::ObjectOrNull || kind == ArgKind::ToastTarget; }

// Both number kinds take the integer from as_integer, if there is one, and then check its range;
// for example, 4294967296 fails the UnsignedInt32 upper bound. Credential needs its three text
// members but allows extra ones. ToastTarget only requires every member to be text, so {} passes.
bool fits(ArgKind kind, const json& value) {
  switch (kind) {
    case ArgKind::Boolean:
      return value.is_boolean();
    case ArgKind::Text:
      return value.is_string();
    case ArgKind::UnsignedInt32: {
      const auto n = as_integer(value);
      return n && *n >= 0 && *n <= std::numeric_limits<std::uint32_t>::max();
    }
    case ArgKind::WholeNumber: {
      const auto n = as_integer(value);
      return n && *n >= 0;
    }
    case ArgKind::ObjectOrNull:
      return value.is_null() || value.is_object();
    case ArgKind::Credential:
      if (!value.is_object()) return false;
      for (const char* member : {"token", "expiresAt", "account"}) {
        const auto found = value.find(member);
        if (found == value.end() || !found->is_string()) return false;
      }
      return true;
    case ArgKind::ToastTarget:
      if (value.is_null()) return true;
      if (!value.is_object()) return false;
      for (const auto& member : value.items()) {
        if (!member.value().is_string()) return false;
      }
      return true;
  }
  return false;
}

// A name from the page goes into a sentence; a long or odd one is shortened, not repeated whole.
std::string shown_name(std::string_view name) {
  constexpr std::size_t kLongest = 64;
  // Example: a 70-byte ASCII name keeps its first 64 bytes plus "...", 67 bytes in all. If byte 64
  // is a UTF-8 continuation byte, the cut moves back to that character's lead byte, so the whole
  // character is dropped.
  std::size_t cut = std::min(name.size(), kLongest);
  // Never split a UTF-8 sequence: the sentence reaches the page as text.
  while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0U) == 0x80U) --cut;
  std::string shown;
  for (const char c : name.substr(0, cut)) {
    // Bytes below 0x20 become '?', so a newline in a name cannot split the sentence. Bytes from
    // 0x80 up pass through, which keeps UTF-8 intact.
    shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  }
  if (cut < name.size()) shown += "...";
  return shown;
}

}  // namespace

Result<CommandRequest> read_request(std::string_view text) {
  const auto parsed = parse_json(text);
  // Every parse_json failure gives the same fixed sentence, so none of the posted text reaches the
  // message.
  if (!parsed)
    return fail("The host command could not be read (its arguments are not plain data, or nest too deeply).");
  if (!parsed->is_object()) return fail("The host command could not be read (it is not an object).");
  const auto cmd = parsed->find("cmd");
  if (cmd == parsed->end() || !cmd->is_string()) return fail("The host command has no name.");
  // args starts as an empty object, so a request without args, or with args set to null,
  // dispatches with {}.
  CommandRequest request{cmd->get<std::string>(), json::object()};
  if (const auto args = parsed->find("args"); args != parsed->end() && !args->is_null()) {
    // The name is shortened through shown_name because it came from the page and has not been
    // checked.
    if (!args->is_object()) return fail("The arguments of " + shown_name(request.name) + " must be an object.");
    request.args = *args;
  }
  return request;
}

Status check_arguments(const CommandSpec& spec, const json& args) {
  // The object test is repeated here because dispatch accepts any json. spec.name is used whole
  // because it comes from the registered spec, not from the page.
  if (!args.is_object()) return fail("The arguments of " + spec.name + " must be an object.");
  // Only the listed arguments are checked and extra members pass. The first failing argument, in
  // spec order, is the one reported.
  for (const ArgSpec& arg : spec.args) {
    const auto found = args.find(arg.name);
    if (found == args.end()) {
      if (nullable(arg.kind)) continue;
      return fail(spec.name + " needs " + arg.name + " (" + std::string(kind_words(arg.kind)) + ").");
    }
    if (!fits(arg.kind, *found)) {
      return fail(spec.name + " needs " + arg.name + " to be " + std::string(kind_words(arg.kind)) + ".");
    }
  }
  return {};
}

void CommandTable::add(CommandSpec spec, CommandHandler run) {
  // The key is copied before spec is moved into the Command; moving first would leave spec.name
  // empty.
  std::string name = spec.name;
  // With insert_or_assign, adding the same name twice keeps the later spec and handler.
  commands_.insert_or_assign(std::move(name), Command{std::move(spec), std::move(run)});
}

const Command* CommandTable::find(std::string_view name) const {
  // The std::less<> comparator lets the string_view name be looked up without building a
  // std::string.
  const auto found = commands_.find(name);
  return found == commands_.end() ? nullptr : &found->second;
}

// The names come out in std::map order, which means sorted.
std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  out.reserve(commands_.size());
  for (const auto& entry : commands_) out.push_back(entry.first);
  return out;
}

// The steps run in a fixed order: unknown name, then the argument check, then the handler. A
// handler is reached only with arguments that match its spec, which is why handlers read members
// with get<> without guards.
Result<json> CommandTable::dispatch(std::string_view name, const json& args) const {
  const Command* command = find(name);
  if (command == nullptr) return unknown_command(name);
  if (const Status checked = check_arguments(command->spec, args); !checked) return checked.error();
  return command->run(args);
}

Error unknown_command(std::string_view name) {
  return fail("Velmaro has no host command named " + shown_name(name) + ".");
}

}  // namespace velmaro
