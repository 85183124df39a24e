// The harness's HTTP mode as a browser test meets it: the real binary on a data folder of the
// test's own, talked to over a loopback socket.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/list_text.hpp"
#include "desktop/assets/pieced_answer.hpp"
#include "desktop/assets/request_bound.hpp"
#include "desktop/harness/http_server.hpp"
#include "desktop/harness/tests/http_harness.hpp"

namespace korvanta::desktop::harness {
namespace {

using testing::HttpHarness;
using testing::Reply;

// One harness in HTTP mode for the whole suite: starting it runs the real start-up.
class HttpMode : public ::testing::Test {
 protected:
  // The folder has to exist before the harness, which is started on its path. The start address,
  // port and token are copied out once, so the tests read them without asking the harness again.
  // If the binary prints no first line, the HttpHarness constructor throws here, before any test
  // of the suite runs.
  static void SetUpTestSuite() {
    folder = std::make_unique<testing::TempFolder>();
    harness = std::make_unique<HttpHarness>(folder->path());
    start_url = harness->start_url();
    port = harness->port();
    token = harness->token();
  }

  static void TearDownTestSuite() {
    // The harness goes first: its destructor sends SIGTERM and waits for the process to end, so
    // the process is gone before the folder it works on is given up.
    harness.reset();
    folder.reset();
  }

  // Goes through HttpHarness::send, which opens a new connection for each request and adds Host
  // and Content-Length only where the headers lack them. A test about a foreign or doubled host
  // therefore has to write its own Host line.
  static Reply send(std::string method, std::string target, std::string headers = "", std::string body = "") {
    return harness->send(method, target, headers, body);
  }
  static std::string own_host() { return harness->own_host(); }
  static std::string with_token() { return harness->with_token(); }
  // Sends the token header and a JSON content type along with the body. `extra` is appended to the
  // header text as it is, so it must be made of whole lines, each ending in CRLF.
  static Reply command(const std::string& name, const std::string& body, const std::string& extra = "") {
    return harness->command(name, body, extra);
  }

  // googletest builds a new fixture object for each test, so what the suite shares has to be
  // static. The pointers stay empty until SetUpTestSuite fills them.
  static inline std::unique_ptr<testing::TempFolder> folder;
  static inline std::unique_ptr<HttpHarness> harness;
  static inline std::string start_url;
  static inline int port = 0;
  static inline std::string token;
};

TEST_F(HttpMode, FirstLineIsTheLoopbackAddressWithAFreshToken) {
  EXPECT_TRUE(start_url.starts_with("http://127.0.0.1:")) << start_url;
  EXPECT_NE(port, 0);
  // 48 lower-case hex digits are 24 bytes. The next check finds the first character outside that
  // alphabet, and npos means there is none.
  EXPECT_EQ(token.size(), 48u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(HttpMode, FirstPageLoadSetsTheCookieWhichThenServes) {
  // The token travels in the query here, as it does in the start address. The reply hands it back
  // as a cookie, so later requests need no token in their address.
  const Reply page = send("GET", "/?token=" + token);
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.header("content-type"), "text/html");
  EXPECT_EQ(page.header("set-cookie"), "korvanta_token=" + token + "; Path=/; HttpOnly; SameSite=Strict");
  EXPECT_TRUE(page.header("content-security-policy").starts_with("default-src 'self'; img-src 'self' data: blob:;"));
  EXPECT_NE(page.body.find("<title>Korvanta</title>"), std::string::npos);

  // The cookie alone lets this request in, even standing second after another cookie. A path
  // inside the app gets the same page as /, and a request that came by cookie is not given the
  // cookie again.
  const Reply route = send("GET", "/kunden", "Cookie: other=1; korvanta_token=" + token + "\r\n");
  EXPECT_EQ(route.status, 200);
  EXPECT_EQ(route.body, page.body);
  EXPECT_EQ(route.header("set-cookie"), "<absent>");

  // The entry page under its file name takes the token query just as / does and sets the same
  // cookie.
  const Reply entry = send("GET", "/index.html?token=" + token);
  EXPECT_EQ(entry.status, 200);
  EXPECT_EQ(entry.header("set-cookie"), page.header("set-cookie"));

  // HEAD tells the length GET would send, without the body.
  const Reply head = send("HEAD", "/", with_token());
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-length"), std::to_string(page.body.size()));
  EXPECT_EQ(head.body, "");
}

TEST_F(HttpMode, RequestsWithoutTheTokenOrFromElsewhereAreRefused) {
  // `what` names the case in a failure message, `headers` holds whole CRLF-ended lines, and
  // `refusal` is the exact body expected.
  struct Case {
    const char* what;
    std::string method, target, headers, body;
    std::string refusal;
  };
  // The host and origin cases carry a valid token, so only the host or origin can be the cause of
  // their refusal. Sending the right token header twice is refused as if there were none. The
  // query token counts on a GET of the first page but not on a command, another path or a HEAD,
  // and the HEAD case expects an empty text because a reply to HEAD has no body.
  const Case cases[] = {
      {"no token", "GET", "/", "", "", "forbidden: no token"},
      {"wrong token", "GET", "/?token=0000", "", "", "forbidden: no token"},
      {"wrong cookie", "GET", "/", "Cookie: korvanta_token=" + token + "x\r\n", "", "forbidden: no token"},
      {"token query on a command", "POST", "/ipc/app_status?token=" + token, "Content-Type: application/json\r\n",
       "{}", "forbidden: no token"},
      {"token query past the first page load", "GET", "/kunden?token=" + token, "", "", "forbidden: no token"},
      {"token query on a HEAD", "HEAD", "/?token=" + token, "", "", ""},
      {"token header twice", "GET", "/", with_token() + with_token(), "", "forbidden: no token"},
      {"foreign host", "GET", "/", with_token() + "Host: evil.example:" + std::to_string(port) + "\r\n", "",
       "forbidden: foreign host"},
      {"localhost by name", "GET", "/", with_token() + "Host: localhost:" + std::to_string(port) + "\r\n", "",
       "forbidden: foreign host"},
      {"own host twice", "GET", "/", with_token() + "Host: " + own_host() + "\r\nHost: " + own_host() + "\r\n", "",
       "forbidden: foreign host"},
      {"another host in the request line", "GET", "http://evil.example:" + std::to_string(port) + "/", with_token(), "",
       "forbidden: foreign host"},
      {"foreign origin", "POST", "/ipc/app_status",
       with_token() + "Origin: http://evil.example\r\nContent-Type: application/json\r\n", "{}",
       "forbidden: foreign origin"},
  };
  for (const Case& c : cases) {
    const Reply reply = send(c.method, c.target, c.headers, c.body);
    EXPECT_EQ(reply.status, 403) << c.what;
    // All the refusals share status 403, so the text is what tells which check turned the request
    // away.
    EXPECT_EQ(reply.body, c.refusal) << c.what;
  }
}

TEST_F(HttpMode, CommandsAnswerAsInTheWindow) {
  // The harness's own address as Origin is accepted, the counterpart to the foreign origin that is
  // refused with 403.
  const Reply status = command("app_status", "{}", "Origin: http://" + own_host() + "\r\n");
  ASSERT_EQ(status.status, 200) << status.body;
  EXPECT_EQ(status.header("content-type"), "application/json");
  EXPECT_TRUE(status.body.starts_with("{\"state\":\"needs_setup\"")) << status.body;

  // A failed command answers 400 with its message as a JSON string, hence the quotes inside the
  // expected text.
  const Reply unknown = command("no_such_command", "{}");
  EXPECT_EQ(unknown.status, 400);
  EXPECT_EQ(unknown.header("content-type"), "application/json");
  EXPECT_EQ(unknown.body, "\"Command no_such_command not found\"");

  // The object breaks off after the colon. Only the start of the message is compared, since what
  // follows is the detail of the parse error.
  const Reply broken = command("app_status", "{\"a\":");
  EXPECT_EQ(broken.status, 400);
  EXPECT_TRUE(broken.body.starts_with("\"invalid JSON body: ")) << broken.body;

  // Answered from a worker thread, which hands the answer back to the server.
  const Reply asynchronous = command("send_test_email", R"({"to": false})");
  EXPECT_EQ(asynchronous.status, 400);
  EXPECT_EQ(asynchronous.body,
            R"("invalid args `to` for command `send_test_email`: invalid type: boolean `false`, expected a string")");

  // HttpHarness::send adds no Content-Length once Transfer-Encoding is given. The body is one
  // chunk of 2 bytes, {}, then the zero chunk that ends it.
  const Reply chunked = send("POST", "/ipc/app_status", with_token() + "Content-Type: application/json\r\n"
                             "Transfer-Encoding: chunked\r\n", "2\r\n{}\r\n0\r\n\r\n");
  EXPECT_EQ(chunked.status, 200) << chunked.body;

  // These three carry the token, so it is the method or the name that is refused: 405 for a method
  // the path does not take, 404 for a command name of the wrong form.
  EXPECT_EQ(send("GET", "/ipc/app_status", with_token()).status, 405);
  EXPECT_EQ(send("POST", "/ipc/Bad-Name", with_token(), "{}").status, 404);
  EXPECT_EQ(send("DELETE", "/", with_token()).status, 405);
}

TEST_F(HttpMode, BodiesPastTheBoundAreRefused) {
  // The bound itself is still allowed: a body of exactly max_request_bytes is answered with 200,
  // and one byte more is refused. The content type is octet-stream, as a run of x is not JSON.
  const std::string bound(assets::max_request_bytes, 'x');
  const std::string bytes = with_token() + "Content-Type: application/octet-stream\r\n";
  EXPECT_EQ(send("POST", "/ipc/app_status", bytes, bound).status, 200);

  const std::string refusal = R"("request refused: larger than 16777216 bytes")";
  // HttpHarness::send declares the length, here 16777217. It ignores a failed write and goes on to
  // read the reply, so an answer given before the whole body was taken can still be seen.
  const Reply declared = send("POST", "/ipc/app_status", bytes, bound + "x");
  EXPECT_EQ(declared.status, 400);
  EXPECT_EQ(declared.header("content-type"), "application/json");
  EXPECT_EQ(declared.body, refusal);

  // Without a declared length the body is measured as it comes.
  const std::string chunk(1024 * 1024, 'x');
  std::string chunks;
  // Chunk sizes are hexadecimal: 100000 is 1048576 bytes. The loop runs 17 times, which makes
  // 17825792 bytes; 16 chunks would only just meet the bound of 16777216.
  for (int i = 0; i <= 16; ++i) chunks += "100000\r\n" + chunk + "\r\n";
  const Reply measured = send("POST", "/ipc/app_status", bytes + "Transfer-Encoding: chunked\r\n", chunks + "0\r\n\r\n");
  EXPECT_EQ(measured.status, 400);
  EXPECT_EQ(measured.body, refusal);

  // The dialog path keeps the same bound with the same text, and the plain command after it shows
  // that the harness still serves once the large bodies are dealt with.
  EXPECT_EQ(send("POST", "/harness/dialog", with_token(), bound + "x").body, refusal);
  EXPECT_EQ(command("app_status", "{}").status, 200);
}

TEST_F(HttpMode, DialogAnswersAreQueuedWithTheToken) {
  const std::string json = "Content-Type: application/json\r\n";
  // One list may mix an absolute path and a file URI. A bare null is taken as well, and both are
  // acknowledged with a null result.
  const Reply queued = send("POST", "/harness/dialog", with_token() + json, R"(["/tmp/a.jpg", "file:///tmp/b.jpg"])");
  EXPECT_EQ(queued.status, 200);
  EXPECT_EQ(queued.header("content-type"), "application/json");
  EXPECT_EQ(queued.body, R"({"ok":null})");
  EXPECT_EQ(send("POST", "/harness/dialog", with_token() + json, "null").body, R"({"ok":null})");

  // A single string is read as one entry, and this one is relative. Errors on this path are an
  // object with an `error` key, unlike the plain JSON string a command gives.
  const Reply relative = send("POST", "/harness/dialog", with_token() + json, R"("fotos/a.jpg")");
  EXPECT_EQ(relative.status, 400);
  EXPECT_EQ(relative.body, R"({"error":"invalid harness request: the dialog entry \"fotos/a.jpg\" is neither an absolute path nor a URI"})");
  const Reply broken = send("POST", "/harness/dialog", with_token() + json, "[");
  EXPECT_EQ(broken.status, 400);
  EXPECT_TRUE(broken.body.starts_with(R"({"error":"invalid harness request: not JSON: )")) << broken.body;

  // The same body that was accepted above, now without the token header: the token is asked for
  // here too.
  const Reply stranger = send("POST", "/harness/dialog", json, "null");
  EXPECT_EQ(stranger.status, 403);
  EXPECT_EQ(stranger.body, "forbidden: no token");
  EXPECT_EQ(send("GET", "/harness/dialog", with_token()).status, 405);
}

// A long list goes in pieces to a page that takes them, and the pieces join to the answer taken
// whole; a short answer comes whole either way.
TEST(HttpPieces, ALongListComesInPiecesThatJoinToTheWholeAnswer) {
  testing::TempFolder folder;
  // The workspace is requested first and the customers follow in the same run, so there is one
  // answer for each of the 201 requests.
  std::vector<std::string> requests = {R"({"command":"initialize_workspace","args":{"input":["Werkstatt","PC","Ina"]}})"};
  for (int i = 0; i < 200; ++i) {
    // Doubled braces are literal ones in a fmt format. The first argument pads the operation id to
    // 12 digits, so i = 0 gives 000000000001 and no two requests share an id; the other three
    // number the name, street and e-mail.
    requests.push_back(fmt::format(
        R"({{"command":"create_customer","args":{{"opId":"0190a0b0-c0d0-7abc-8def-{:012d}","data":{{"kind":"individual",)"
        R"("first_name":"Anne-Kathrin","last_name":"Müller-Lüdenscheidt {}","street":"Hinter den Gärten {}",)"
        R"("postal_code":"55116","city":"Mainz","country_code":"de","email":"anne.{}@example.de"}}}}}})",
        i + 1, i, i, i));
  }
  const auto made = testing::run_harness(folder.path(), requests);
  ASSERT_EQ(made.size(), requests.size());
  // Started only after the filling run has returned its answers, on the `data` folder below the
  // one that run was given.
  HttpHarness harness(folder.path() / "data");
  const std::string args = R"({"search":"","includeArchived":false})";
  const std::string takes_pieces = std::string(assets::accept_pieces_header) + ": yes\r\n";

  const Reply whole = harness.command("list_customers", args);
  ASSERT_EQ(whole.status, 200) << whole.body;
  // The list has to be longer than one first piece, or the request for pieces below would have
  // nothing to split.
  EXPECT_GT(whole.body.size(), ListText::first_piece_bytes);
  EXPECT_EQ(whole.header("x-korvanta-pieces"), "<absent>");
  EXPECT_EQ(whole.header("content-length"), std::to_string(whole.body.size()));

  // The same command with the header that asks for pieces. read_reply has already joined the
  // chunks, so the body can be compared directly with the whole answer.
  const Reply pieced = harness.command("list_customers", args, takes_pieces);
  EXPECT_EQ(pieced.status, 200);
  EXPECT_EQ(pieced.header("x-korvanta-pieces"), "yes");
  EXPECT_EQ(pieced.header("transfer-encoding"), "chunked");
  EXPECT_EQ(pieced.header("content-type"), "application/json");
  EXPECT_EQ(pieced.body, whole.body);

  // The narrower search keeps the answer short, so it comes without the pieces header although the
  // request allowed pieces.
  const Reply few = harness.command("list_customers", R"({"search":"Lüdenscheidt 7","includeArchived":false})",
                                    takes_pieces);
  EXPECT_EQ(few.status, 200);
  EXPECT_EQ(few.header("x-korvanta-pieces"), "<absent>");
  EXPECT_TRUE(few.body.starts_with("[{")) << few.body;
  // A number where `search` wants a string makes the command fail, and an error is not sent in
  // pieces either.
  const Reply refused = harness.command("list_customers", R"({"search":1})", takes_pieces);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.header("x-korvanta-pieces"), "<absent>");
}

TEST(HttpPort, OnlyDigitsUpTo65535) {
  // Port 0 is valid: HttpHarness passes it on the command line and then reads the port really in
  // use from the first line printed.
  EXPECT_EQ(parse_port("0"), std::optional<std::uint16_t>(0));
  EXPECT_EQ(parse_port("65535"), std::optional<std::uint16_t>(65535));
  // One past the largest 16-bit value. A plain narrowing would turn it into 0, which is itself an
  // accepted port, so it has to be refused before the conversion.
  EXPECT_EQ(parse_port("65536"), std::nullopt);
  EXPECT_EQ(parse_port("-1"), std::nullopt);
  EXPECT_EQ(parse_port("80x"), std::nullopt);
  EXPECT_EQ(parse_port(""), std::nullopt);
}

}  // namespace
}  // namespace korvanta::desktop::harness
