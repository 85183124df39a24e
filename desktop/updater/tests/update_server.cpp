/*
 * Runs the outside programs the update tests rely on: openssl for certificates, minisign for keys
 * and signatures, and a Python https server as a child process. The tests steer the server through
 * files: a body, or a marker with an added suffix, is written below its root folder, and the
 * requests it saw are read back from a log there. The server's port comes back once, over a pipe,
 * while the constructor waits. A tool that fails throws, which ends the test that needed it.
 */
#include "desktop/updater/tests/update_server.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/base64.hpp"

extern char** environ;

namespace korvanta::desktop::updater::testing {

namespace fs = std::filesystem;

namespace {

// The argument array only borrows the strings of `args`, which must therefore hold at least the
// program name and live until the call returns. posix_spawnp returns an error number and does not
// set errno.
pid_t spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions) {
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0].c_str(), actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + args[0]);
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  // A child ended by a signal has no exit status; -1 keeps it from passing for success where
  // callers compare with 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The certificate signs itself, so the same .pem file serves as the server's certificate and as
// the authority a client trusts. The address has to be in subjectAltName, because clients check
// the host against that and not against the CN. "-nodes" leaves the key without a passphrase, so
// nothing prompts.
void make_certificate(const fs::path& folder, const std::string& name, const std::string& subject_alt_name) {
  const std::vector<std::string> args = {
      "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
      "-keyout", (folder / (name + ".key")).string(), "-out", (folder / (name + ".pem")).string(), "-days", "2",
      "-subj", "/CN=korvanta update test", "-addext", "subjectAltName=" + subject_alt_name};
  if (run_tool(args) != 0) throw std::runtime_error("openssl could not make a test certificate");
}

}  // namespace

int run_tool(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With /dev/null as input, a tool that asks a question reads end of file instead of waiting for
  // the terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const pid_t pid = spawn(argv, &actions);
  posix_spawn_file_actions_destroy(&actions);
  return wait_for(pid);
}

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened is noticed here too, as the write then leaves the stream
  // failed.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

TestHttpsServer::TestHttpsServer(const fs::path& folder) : folder_(folder), root_(folder / "root") {
  fs::create_directories(root_);
  make_certificate(folder_, "server", "IP:127.0.0.1");
  ca_file_ = folder_ / "server.pem";

  int out[2];
  // Close-on-exec keeps both pipe ends out of the server; the copy that dup2 makes as its standard
  // output does not inherit the flag and stays open.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_ = spawn({"/usr/bin/python3", KORVANTA_UPDATER_TEST_SERVER, ca_file_.string(), (folder_ / "server.key").string(),
                root_.string()},
               &actions);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's own write end must be closed before reading. Otherwise a server that dies early
  // would never produce end of file, and the loop below would block for good.
  close(out[1]);
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  // The server's first line is its port, "8443" giving 8443. An empty line means it ended without
  // naming one.
  port_ = line.empty() ? 0 : std::stoi(line);
  if (port_ == 0) throw std::runtime_error("the test https server did not start");
}

TestHttpsServer::~TestHttpsServer() {
  // kill with -1 would signal every process it may reach, so the initial pid_ must not get there.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Reaps the child, so the server is gone before its folder can be removed.
    wait_for(pid_);
  }
}

std::string TestHttpsServer::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/" + std::string(path);
}

// Made on the first call and reused after that. It names the same address as the server's
// certificate, so a client that trusts it refuses the server because of the signer and not the
// host name.
fs::path TestHttpsServer::other_ca_file() const {
  if (!fs::exists(folder_ / "other.pem")) make_certificate(folder_, "other", "IP:127.0.0.1");
  return folder_ / "other.pem";
}

// A leading slash in `path` would make the join drop root_ and write outside the served folder.
void TestHttpsServer::put(std::string_view path, std::string_view body) const { write_file(root_ / path, body); }

void TestHttpsServer::answer_status(std::string_view path, int status) const {
  // For the path "a.bin" and 404 this writes "a.bin.status" holding "404".
  write_file(root_ / (std::string(path) + ".status"), std::to_string(status));
}

void TestHttpsServer::redirect(std::string_view path, std::string_view location) const {
  write_file(root_ / (std::string(path) + ".redirect"), location);
}

void TestHttpsServer::send_chunked(std::string_view path) const {
  // The marker has no content; its presence is the whole message.
  write_file(root_ / (std::string(path) + ".chunked"), "");
}

void TestHttpsServer::send_endless(std::string_view path) const {
  write_file(root_ / (std::string(path) + ".endless"), "");
}

// Without a log file the list is empty, which is how a test sees that nothing was asked.
std::vector<std::string> TestHttpsServer::requests() const {
  std::vector<std::string> lines;
  std::ifstream in(root_ / "requests.log");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

SigningKey::SigningKey(const fs::path& folder) : folder_(folder) {
  fs::create_directories(folder_);
  const auto pub = folder_ / "minisign.pub";
  // "-W" makes a key without a password, since there is no terminal to type one at, and "-f"
  // replaces a key already in the folder.
  if (run_tool({"minisign", "-G", "-f", "-W", "-p", pub.string(), "-s", (folder_ / "minisign.key").string()}) != 0) {
    throw std::runtime_error("minisign could not make a test key");
  }
  std::ifstream in(pub);
  std::string comment;
  // The file's first line is its comment; the key line is the second.
  std::getline(in, comment);
  std::getline(in, public_key_);
  public_key_file_ = encode_base64(read_file(pub));
}

// Each call writes the same package.minisig, so the text is returned and not the path, which the
// next call would overwrite.
std::string SigningKey::sign(const fs::path& file, std::string_view trusted_comment, bool legacy) const {
  const auto signature = folder_ / "package.minisig";
  std::vector<std::string> args = {"minisign", "-S", "-W", "-s", (folder_ / "minisign.key").string(), "-m",
                                   file.string(), "-x", signature.string(), "-t", std::string(trusted_comment)};
  if (legacy) args.push_back("-l");
  if (run_tool(args) != 0) throw std::runtime_error("minisign could not sign " + file.string());
  return read_file(signature);
}

}  // namespace korvanta::desktop::updater::testing
