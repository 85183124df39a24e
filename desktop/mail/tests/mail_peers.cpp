/*
 * Runs the programs the mail tests talk to as child processes and reads back what they leave in
 * files. spawn() starts each child with the scripts' folder on PYTHONPATH; the parser and the
 * certificate script are waited for at once, while an SMTP peer runs until its destructor. Call
 * wait_until_ready() before sending to a peer, since its constructor returns without waiting for
 * the server to listen. What a peer saw is read afresh from its records folder on each call.
 */
#include "desktop/mail/tests/mail_peers.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "base/json.hpp"

extern char** environ;

namespace korvanta::desktop::mail::testing {

namespace fs = std::filesystem;

namespace {

const fs::path scripts = KORVANTA_MAIL_TEST_DIR;
constexpr const char* python = "/usr/bin/python3";

// The environment of this process with PYTHONPATH naming the test scripts' folder.
std::vector<std::string> peer_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // An inherited PYTHONPATH is dropped, so the entry added below is the only one.
    if (std::string_view(*e).starts_with("PYTHONPATH=")) continue;
    env.emplace_back(*e);
  }
  env.push_back("PYTHONPATH=" + scripts.string());
  return env;
}

// posix_spawn does not search PATH, so args[0] must be a path. argv and envp only point into args
// and env, which must stay unchanged until the call returns.
pid_t spawn(std::vector<std::string> args, const posix_spawn_file_actions_t* actions) {
  std::vector<std::string> env = peer_environment();
  std::vector<char*> argv;
  std::vector<char*> envp;
  for (auto& arg : args) argv.push_back(arg.data());
  for (auto& entry : env) envp.push_back(entry.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0].c_str(), actions, nullptr, argv.data(), envp.data()) != 0) {
    throw std::runtime_error("cannot start " + args[0]);
  }
  return pid;
}

int wait_exit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code and gives -1, outside the range 0 to 255 of real
  // ones.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as empty text.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

Json read_with_python(std::string_view message_text) {
  TempFolder folder;
  const fs::path input = folder.path() / "message.eml";
  const fs::path output = folder.path() / "parsed.json";
  // The temporary stream closes at the end of this statement, so the message is written out before
  // the child opens the file.
  std::ofstream(input, std::ios::binary) << message_text;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = spawn({python, (scripts / "read_mail.py").string()}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(wait_exit(pid), 0) << "read_mail.py failed";
  auto parsed = parse_json(file_text(output));
  if (!parsed) {
    ADD_FAILURE() << "read_mail.py wrote no JSON";
    return Json();
  }
  return *parsed;
}

TestCertificates::TestCertificates() {
  // The script gets the folder to fill as its argument and must end with 0 before the object
  // counts as constructed.
  const pid_t pid = spawn({(scripts / "make_test_ca.sh").string(), folder_.path().string()}, nullptr);
  if (wait_exit(pid) != 0) throw std::runtime_error("make_test_ca.sh failed (is openssl installed?)");
}

std::uint16_t unused_port() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0 from the zeroed address lets the kernel choose a free port, which getsockname then
  // reads back.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("no free port");
  }
  close(fd);
  return ntohs(address.sin_port);
}

SmtpPeer::SmtpPeer(PeerTls tls, std::string mechanisms, const TestCertificates& certificates) : port_(unused_port()) {
  std::vector<std::string> args = {python, "-m", "aiosmtpd", "-n", "-l", "127.0.0.1:" + std::to_string(port_)};
  if (tls == PeerTls::StartTls) {
    args.insert(args.end(), {"--tlscert", certificates.certificate().string(), "--tlskey", certificates.key().string()});
  } else if (tls == PeerTls::Implicit) {
    args.insert(args.end(),
                {"--smtpscert", certificates.certificate().string(), "--smtpskey", certificates.key().string()});
  }
  // The words after the class are its arguments: the mechanisms to offer and the folder for its
  // records.
  args.insert(args.end(), {"-c", "smtp_peer.Peer", std::move(mechanisms), records_.path().string()});
  pid_ = spawn(std::move(args), nullptr);
}

SmtpPeer::~SmtpPeer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGINT);
  // Up to 50 waits of 20 ms give the server about 1 s to end on SIGINT before SIGKILL follows.
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

void SmtpPeer::wait_until_ready() const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    // A child that has already ended fails the wait at once instead of using up the 30 s.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) throw std::runtime_error("the SMTP peer ended at start");
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    const bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (up) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("the SMTP peer did not start listening");
}

std::vector<AcceptedMail> SmtpPeer::accepted() const {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(records_.path())) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // Directory order is unspecified; oldest first rests on the record names sorting by time.
  std::ranges::sort(files);
  std::vector<AcceptedMail> mails;
  // A copy, because replace_extension changes the path in place to reach the .eml beside the
  // record.
  for (auto file : files) {
    auto envelope = parse_json(file_text(file));
    if (!envelope) throw std::runtime_error("unreadable record " + file.string());
    mails.push_back({*envelope, file_text(file.replace_extension(".eml"))});
  }
  return mails;
}

namespace {

// Counts line ends, so a last line without one is left out; a missing file counts as 0.
std::size_t line_count(const fs::path& path) {
  if (!fs::exists(path)) return 0;
  return static_cast<std::size_t>(std::ranges::count(file_text(path), '\n'));
}

}  // namespace

std::size_t SmtpPeer::sessions() const { return line_count(records_.path() / "sessions"); }

std::size_t SmtpPeer::logins() const { return line_count(records_.path() / "logins"); }

}  // namespace korvanta::desktop::mail::testing
