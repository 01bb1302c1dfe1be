/*
 * Keeps one running copy per user and hands the arguments of later launches to it. claim first
 * tries GApplication on the session bus: the first registrant is primary, and a later one runs the
 * application so its command line reaches the primary's command-line handler. Without a bus it
 * falls back to a Unix socket in the runtime folder, guarded by a file lock. If connecting
 * succeeds, another copy is listening and the arguments are written to it; otherwise this copy
 * listens. Both paths end in deliver, which queues on_launch for the next loop turn.
 */
#include "platform/linux/single_instance.h"

#include <fcntl.h>
#include <gio/gunixsocketaddress.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <vector>

#include "core/log.h"

namespace velmaro::linux_host {
namespace {

constexpr const char* kApplicationId = "com.velmaro.desk";
// Reading stops once 64 KiB or more have arrived from one connection.
constexpr gsize kMostForwarded = 64 * 1024;
// Bounds each blocking read in on_incoming, so a client that connects and sends nothing stalls the
// loop for at most two seconds.
constexpr guint kForwardTimeoutSeconds = 2;

// Arguments cross the socket as NUL-terminated texts.
std::string pack(const SingleInstance::Arguments& arguments) {
  std::string packed;
  for (const std::string& argument : arguments) {
    packed += argument;
    // Each argument ends with a NUL, e.g. {"a", "b"} packs as "a\0b\0"; an empty list packs as an
    // empty string.
    packed += '\0';
  }
  return packed;
}

SingleInstance::Arguments unpack(const std::string& packed) {
  SingleInstance::Arguments arguments;
  std::size_t start = 0;
  while (start < packed.size()) {
    const std::size_t end = packed.find('\0', start);
    if (end == std::string::npos) break;  // a cut-off last argument is dropped, not guessed at
    // Unpacking "a\0b\0" gives "a" and then "b", stopping when start reaches the end.
    arguments.push_back(packed.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

// Serialises the connect-or-listen decision between launches that start at the same moment.
class FileLock {
 public:
  // If the file cannot be opened, fd_ stays negative and no lock is taken.
  explicit FileLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    // Blocks until any other launch holding the lock closes its descriptor.
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    // Closing the descriptor releases the flock.
    if (fd_ >= 0) close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

}  // namespace

LinuxSingleInstance::LinuxSingleInstance(std::string program) : program_(std::move(program)) {}

LinuxSingleInstance::~LinuxSingleInstance() {
  // Only the socket path creates service_, so this also removes the socket file and a later launch
  // finds no leftover one.
  if (service_) {
    g_socket_service_stop(service_.get());
    g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
    g_unlink(socket_path_.c_str());
  }
  // Disconnects the command-line handler, so a later signal cannot reach this destroyed object.
  if (app_) g_signal_handlers_disconnect_by_data(app_.get(), this);
}

Result<SingleInstance::Role> LinuxSingleInstance::claim(const Arguments& arguments,
                                                        std::function<void(Arguments)> on_launch) {
  // Stored before the handler is connected, so on_command_line can deliver from its first call.
  on_launch_ = std::move(on_launch);
  app_ = adopt(g_application_new(kApplicationId, G_APPLICATION_HANDLES_COMMAND_LINE));
  g_signal_connect(app_.get(), "command-line", G_CALLBACK(on_command_line), this);
  GErrorSlot error;
  // A failed registration, like registration without a bus connection below, falls back to the
  // socket.
  if (g_application_register(app_.get(), nullptr, error.out()) == FALSE) {
    log_failure("registering the application on the session bus", error.message());
    return claim_socket(arguments);
  }
  if (g_application_get_dbus_connection(app_.get()) == nullptr) return claim_socket(arguments);
  // Not remote means this process owns the bus name.
  if (g_application_get_is_remote(app_.get()) == FALSE) return Role::Primary;

  std::vector<std::string> texts{program_};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  // As a remote instance, g_application_run sends this command line, with the program name as
  // argv[0], to the primary and returns after the primary handles it.
  g_application_run(app_.get(), static_cast<int>(texts.size()), argv.data());
  return Role::Forwarded;
}

void LinuxSingleInstance::deliver(Arguments arguments) {
  // With no launch handler, the arguments are dropped.
  if (!on_launch_) return;
  // Handled on the next turn of the loop, so the second launch is answered at once.
  struct Delivery {
    LinuxSingleInstance* self;
    Arguments arguments;
  };
  // The idle source owns the Delivery and its destroy function deletes it; this object must
  // outlive the queued call.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* delivery = static_cast<Delivery*>(data);
        delivery->self->on_launch_(std::move(delivery->arguments));
        return G_SOURCE_REMOVE;
      },
      new Delivery{this, std::move(arguments)}, [](gpointer data) { delete static_cast<Delivery*>(data); });
}

int LinuxSingleInstance::on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer self) {
  // The primary's own command line is ignored; only remote ones carry another launch's arguments.
  if (g_application_command_line_get_is_remote(command_line) == FALSE) return 0;
  int argc = 0;
  StrvPtr argv(g_application_command_line_get_arguments(command_line, &argc));
  Arguments arguments;
  // Starts at 1 to drop the program name that claim put in argv[0].
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv.get()[i]);
  static_cast<LinuxSingleInstance*>(self)->deliver(std::move(arguments));
  return 0;
}

Result<SingleInstance::Role> LinuxSingleInstance::claim_socket(const Arguments& arguments) {
  const std::string folder = g_get_user_runtime_dir();
  socket_path_ = folder + "/" + kApplicationId + ".socket";
  // The lock is held until this function returns, so the connect attempt and the listen step
  // happen as one step with respect to other launches.
  const FileLock lock(folder + "/" + kApplicationId + ".lock");

  auto address = adopt(g_unix_socket_address_new(socket_path_.c_str()));
  auto client = adopt(g_socket_client_new());
  GErrorSlot connect_error;
  auto connection =
      adopt(g_socket_client_connect(client.get(), G_SOCKET_CONNECTABLE(address.get()), nullptr, connect_error.out()));
  // A successful connection means another copy is listening on the socket.
  if (connection) {
    const std::string packed = pack(arguments);
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection.get()));
    GErrorSlot write_error;
    if (g_output_stream_write_all(out, packed.data(), packed.size(), nullptr, nullptr, write_error.out()) == FALSE) {
      log_failure("handing this launch to the running Velmaro", write_error.message());
    }
    // The connection is closed and the role is Forwarded whether or not the write succeeded.
    g_io_stream_close(G_IO_STREAM(connection.get()), nullptr, nullptr);
    return Role::Forwarded;
  }

  // Nobody answers: whatever socket file is there was left by an instance that has ended.
  g_unlink(socket_path_.c_str());
  service_ = adopt(g_socket_service_new());
  GErrorSlot listen_error;
  if (g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), address.get(), G_SOCKET_TYPE_STREAM,
                                    G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, listen_error.out()) == FALSE) {
    log_failure("listening for later launches", listen_error.message());
    // Without a listener this copy still runs as primary, but later launches cannot reach it.
    service_.reset();
    return Role::Primary;
  }
  // Limits the socket file to its owner; on_incoming also checks the peer's user.
  g_chmod(socket_path_.c_str(), 0600);
  g_signal_connect(service_.get(), "incoming", G_CALLBACK(on_incoming), this);
  g_socket_service_start(service_.get());
  return Role::Primary;
}

gboolean LinuxSingleInstance::on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer self) {
  GSocket* socket = g_socket_connection_get_socket(connection);
  // Only this user's own launches may hand links to the running application.
  auto credentials = adopt(g_socket_get_credentials(socket, nullptr));
  // Returning TRUE marks the connection handled, so one without credentials or from another user
  // is dropped unread.
  if (!credentials || g_credentials_get_unix_user(credentials.get(), nullptr) != getuid()) return TRUE;
  g_socket_set_timeout(socket, kForwardTimeoutSeconds);
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
  std::string packed;
  char buffer[4096];
  while (packed.size() < kMostForwarded) {
    const gssize read = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr);
    // Ends on end of stream, an error, or the read timeout.
    if (read <= 0) break;
    packed.append(buffer, static_cast<std::size_t>(read));
  }
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  // Whatever arrived before the loop ended is delivered.
  static_cast<LinuxSingleInstance*>(self)->deliver(unpack(packed));
  return TRUE;
}

}  // namespace velmaro::linux_host
