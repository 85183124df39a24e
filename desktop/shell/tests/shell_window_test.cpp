// The window against a real WebKit under Xvfb: its size on the screen and its icon, the page on
// its own origin, the policy at work, and commands carried to the command layer and back, also
// from another thread.
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/list_text.hpp"
#include "desktop/assets/asset_table.hpp"
#include "desktop/assets/request_bound.hpp"
#include "desktop/shell/app_context.hpp"
#include "desktop/shell/gtk_file_dialogs.hpp"
#include "desktop/shell/main_window.hpp"
#include "desktop/shell/scheme_handler.hpp"
#include "desktop/shell/tests/page_driver.hpp"

namespace korvanta::desktop::shell {
namespace {

namespace fs = std::filesystem;

// A still page: the real front end calls commands of its own on load, which would mix with the
// calls these tests count.
const assets::AssetTable& fixture_table() {
  // The statics are built in this order because each one uses those before it, and they last as
  // long as the table that is handed out.
  static const std::string index = "<!doctype html><html><head><title>Korvanta</title></head><body></body></html>";
  static const std::vector<std::uint8_t> compressed = [] {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(index.size()));
    std::size_t size = out.size();
    // `size` goes in as the buffer's capacity and comes back as the number of bytes written, to
    // which the buffer is then cut.
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, index.size(),
                          reinterpret_cast<const std::uint8_t*>(index.data()), &size, out.data());
    out.resize(size);
    return out;
  }();
  static const assets::Asset entries[] = {{"/index.html", compressed, "text/html", index.size()}};
  static const assets::AssetTable table(entries, {});
  return table;
}

// A JSON result long enough to go packed, with letters beyond ASCII and beyond Latin-1.
const std::string& long_answer() {
  // Each of the 4000 items takes 34 bytes and its digits, which makes about 155 kB with the
  // commas.
  static const std::string text = [] {
    std::string list = "[";
    for (int i = 0; i < 4000; ++i) list += (i ? "," : "") + std::string("{\"n\":") + std::to_string(i) + ",\"c\":\"Jürgen Weiß, Škoda\"}";
    return list + "]";
  }();
  return text;
}

// An item of the length of a job with its names.
std::string pieced_item(int n) {
  // The filler brings an item to a little over 1000 bytes, so 101 items are well past the 64 Ki
  // characters the page reads before it signals.
  return "{\"n\":" + std::to_string(n) + ",\"c\":\"Jürgen Weiß, Škoda\",\"d\":\"" + std::string(1000, 'd') + "\"}";
}

// One command as it reached the command layer, kept for the tests to compare.
struct Call {
  std::string command;
  std::string media_type;
  std::string body;
};

// Gives each test a fresh window with the fixture page loaded and a command layer that plays
// several kinds of answer. The test's own thread drives the main loop, so requests are served
// while a helper such as `page` waits. The worker threads started here share only the two atomics
// with the test and leave `calls` alone.
class ShellWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // `gtk_init` would end the process without a display; this form reports it, so the suite can
    // fail with a hint.
    if (!gtk_init_check(nullptr, nullptr)) GTEST_FAIL() << "no display (run under xvfb-run)";
  }

  void SetUp() override {
    // The process id keeps parallel runs apart. Tests of one process share the name, hence the
    // removal before use.
    data = fs::temp_directory_path() / ("korvanta-shell-" + std::to_string(::getpid()));
    std::error_code ignored;
    fs::remove_all(data, ignored);
    // Set before the page is loaded, since commands are answered 503 until then.
    scheme.set_ipc([this](std::string_view command, std::string_view media_type, std::string body, AnswerPieces* pieces,
                          WebResponder done) {
      // The body is copied here, not moved, because the branches below still build their answers
      // from it.
      calls.push_back({std::string(command), std::string(media_type), body});
      assets::WebResponse response;
      response.media_type = "application/json";
      if (command == "later") {
        // An asynchronous command answers from a worker thread.
        std::thread([done = std::move(done), body]() mutable {
          assets::WebResponse late;
          late.media_type = "application/json";
          late.body = "{\"late\":" + body + "}";
          done(std::move(late));
        }).detach();
        return;
      }
      if (command == "long") {
        response.body = long_answer();
        done(std::move(response));
        return;
      }
      if (command == "pieced" || command == "pieced_failing") {
        // A long list written on a worker as the real ones are: it waits after its first piece
        // until the page says it has read it, so the page can only go on if the piece came alone.
        std::thread([this, done = std::move(done), pieces, failing = command == "pieced_failing"]() mutable {
          // When `pieces` is null the list is gathered whole and leaves through `finish` below.
          ListText text(pieces);
          for (int i = 0; i < 300; ++i) {
            text.next_item() += pieced_item(i);
            // Waits only when the answer goes in pieces: a page that takes it whole could not read
            // anything before the end.
            if (i == 100 && pieces != nullptr) {
              // Gives up after 1000 waits of 10 ms, about ten seconds, so that a piece held back
              // fails the test instead of hanging it.
              for (int waited = 0; !first_piece_read && waited < 1000; ++waited) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
              // Stays false when the wait ran out, which the test reads as the first piece having
              // come only with the rest.
              held_until_read = first_piece_read.load();
            }
          }
          assets::WebResponse last;
          last.media_type = "application/json";
          // In the failing run this status comes after pieces were sent, too late to change the
          // 200 the page has seen.
          last.status = failing ? 400 : 200;
          // The failing run never calls `finish`, so the list's end is not sent.
          last.body = failing ? std::string("{\"code\":\"storage\"}") : std::move(text).finish();
          done(std::move(last));
        }).detach();
        return;
      }
      // Sent by the page to release the waiting worker; the command itself then gets the ordinary
      // echo below.
      if (command == "first_piece_read") first_piece_read = true;
      if (command == "refuse") {
        response.status = 400;
        response.body = "\"Command refuse not found\"";
      } else {
        response.body = "{\"echo\":" + body + "}";
      }
      done(std::move(response));
    });
    // The settings are the program's own, so the size, title and icon tests check what the real
    // window gets; only the page is a fixture.
    window = std::make_unique<MainWindow>(scheme, data, generate_context().window);
    testing::load_page(*window);
  }

  void TearDown() override {
    gtk_widget_destroy(GTK_WIDGET(window->window()));
    window.reset();
    // WebKit's own processes may still be writing the page's storage there; what they leave
    // behind goes with the next test's folder or stays in the temporary folder.
    std::error_code ignored;
    fs::remove_all(data, ignored);
  }

  // Turns the main loop until the script's promise has settled, so commands the script sends are
  // handled within this call.
  std::string page(const std::string& body) { return testing::run_in_page(window->view(), body); }

  // `body` is put into the script as a JavaScript expression, so text needs its own quotes, as in
  // '{}', while `new Uint8Array(...)` goes in bare. The result joins status, media type and text
  // with spaces.
  std::string post(const std::string& path, const std::string& body, const std::string& type = "application/json") {
    return page("const r = await fetch('" + path + "', {method: 'POST', headers: {'Content-Type': '" + type +
                "'}, body: " + body + "}); return r.status + ' ' + r.headers.get('Content-Type') + ' ' + await r.text();");
  }

  fs::path data;
  // Declared before `window` because the handler has to outlive the web context it is registered
  // on.
  SchemeHandler scheme{fixture_table()};
  std::unique_ptr<MainWindow> window;
  std::vector<Call> calls;
  // Set on the main loop and read by the worker that waits for it.
  std::atomic<bool> first_piece_read = false;
  // Set by the worker and read by the test once the whole answer has arrived.
  std::atomic<bool> held_until_read = false;
};

TEST_F(ShellWindow, IsTheMainWindowOnTheOwnOrigin) {
  EXPECT_STREQ(gtk_window_get_title(window->window()), "Korvanta");
  EXPECT_STREQ(gtk_window_get_role(window->window()), "main");
  GtkRequisition minimum{};
  gtk_widget_get_preferred_size(GTK_WIDGET(window->window()), &minimum, nullptr);
  EXPECT_EQ(minimum.width, 1024);
  EXPECT_EQ(minimum.height, 680);

  // The document's title comes from the fixture's index.html, so this also shows that the
  // compressed asset was unpacked.
  EXPECT_EQ(page("return location.href + ' ' + document.title"), "korvanta://localhost/ Korvanta");
}

// The suite runs on a large screen and on the 1366 x 768 of many workshop laptops (see
// CMakeLists.txt), which has no room for 860 pixels.
TEST_F(ShellWindow, OpensAtItsSizeWhereTheScreenHasTheRoomElseWithinIt) {
  GdkRectangle screen{};
  gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);
  struct Case {
    WindowSize screen;
    WindowSize window;
  };
  // On the large screen 1320 x 860 fits as it is. On the laptop 1320 fits into 1366 but 860 not
  // into 768, so only the height gives way.
  const Case cases[] = {{{1600, 1000}, {1320, 860}}, {{1366, 768}, {1320, 768}}};
  const Case* expected = nullptr;
  for (const auto& c : cases) {
    if (c.screen == WindowSize{screen.width, screen.height}) expected = &c;
  }
  // A screen of another size fails here, so the test cannot pass without having compared anything.
  ASSERT_NE(expected, nullptr) << "no expectation for a screen of " << screen.width << "x" << screen.height;

  while (!gtk_widget_get_mapped(GTK_WIDGET(window->window()))) g_main_context_iteration(nullptr, TRUE);
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  // Read only after the window is mapped and the pending events are handled, because the final
  // size arrives with events from the display server.
  gint width = 0;
  gint height = 0;
  gtk_window_get_size(window->window(), &width, &height);
  EXPECT_EQ((WindowSize{width, height}), expected->window);
  GdkRectangle frame{};
  // The frame includes the window manager's borders, if there are any, so the checks cover more
  // than the window's content.
  gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(window->window())), &frame);
  EXPECT_GE(frame.x, screen.x);
  EXPECT_GE(frame.y, screen.y);
  EXPECT_LE(frame.x + frame.width, screen.x + screen.width);
  EXPECT_LE(frame.y + frame.height, screen.y + screen.height);
}

TEST_F(ShellWindow, CarriesTheProgramsIconInEverySize) {
  GList* icons = gtk_window_get_icon_list(window->window());
  std::vector<WindowSize> sizes;
  for (GList* it = icons; it != nullptr; it = it->next) {
    auto* pixbuf = GDK_PIXBUF(it->data);
    sizes.push_back({gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf)});
  }
  // The caller owns the list but not the icons in it, so only the list is freed.
  g_list_free(icons);
  EXPECT_EQ(sizes, (std::vector<WindowSize>{{32, 32}, {128, 128}, {256, 256}}));
}

TEST_F(ShellWindow, CommandsTravelWithTheirBodyAndAnswer) {
  // The quotes belong to the script; the command layer receives {"a":1} and puts it unquoted into
  // its echo.
  EXPECT_EQ(post("/ipc/app_status", "'{\"a\":1}'"), "200 application/json {\"echo\":{\"a\":1}}");
  EXPECT_EQ(post("/ipc/refuse", "'{}'"), "400 application/json \"Command refuse not found\"");
  // Here the responder is called on a worker thread, and the answer still has to reach the page.
  EXPECT_EQ(post("/ipc/later", "'[1,2]'"), "200 application/json {\"late\":[1,2]}");
  // A raw byte body arrives unchanged, with its own type.
  EXPECT_EQ(post("/ipc/bytes", "new Uint8Array([0x31, 0x00, 0xff])", "application/octet-stream").substr(0, 20),
            "200 application/json");
  // One entry per request above, the refused and the asynchronous one included, in the order they
  // were sent.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].command, "app_status");
  EXPECT_EQ(calls[0].media_type, "application/json");
  EXPECT_EQ(calls[3].media_type, "application/octet-stream");
  // The explicit length is needed because the zero byte would otherwise end the string after its
  // first character.
  EXPECT_EQ(calls[3].body, std::string("1\0\xff", 3));
}

TEST_F(ShellWindow, ALongAnswerGoesPackedOnlyToAPageThatAsksAndUnpacksToTheAnswer) {
  // Keeps the fixture honest: if it shrank, the packed case below would no longer test a long
  // answer.
  ASSERT_GT(long_answer().size(), 64u * 1024);
  struct Case {
    std::string command;
    bool asks;
    std::string packed;  // the answer's X-Korvanta-Content-Encoding
    std::string text;
  };
  // A header that is absent reads as null in JavaScript and becomes "null" when joined to the
  // text. The third case asks for packing too, but its answer is short and goes as it is.
  const Case cases[] = {
      {"long", true, "gzip", long_answer()},
      {"long", false, "null", long_answer()},
      {"app_status", true, "null", "{\"echo\":{}}"},
  };
  for (const auto& c : cases) {
    const std::string asks = c.asks ? ", 'X-Korvanta-Accept-Encoding': 'gzip'" : "";
    // The page unpacks by itself, since the browser undoes only the standard Content-Encoding
    // header and not this one.
    EXPECT_EQ(page("const r = await fetch('/ipc/" + c.command + "', {method: 'POST', headers: {'Content-Type': 'application/json'" +
                   asks + "}, body: '{}'}); const packed = r.headers.get('X-Korvanta-Content-Encoding');"
                   " const text = packed === 'gzip' ? await new Response(r.body.pipeThrough(new DecompressionStream('gzip'))).text()"
                   " : await r.text(); return packed + ' ' + text;"),
              c.packed + " " + c.text)
        << c.command << (c.asks ? " asked packed" : "");
  }
}

// The page reads the first piece of a long list while the rest is still being written, and the
// pieces join to the answer taken whole; a failure after the first piece ends the text short.
TEST_F(ShellWindow, ALongListComesInPiecesWhileItIsWritten) {
  for (const bool packed : {true, false}) {
    // Both flags are still true after the first round. Left so, the worker would not wait and the
    // check after the fetch would prove nothing.
    first_piece_read = false;
    held_until_read = false;
    const std::string headers = std::string("{'Content-Type': 'application/json', 'X-Korvanta-Accept-Pieces': 'yes'") +
                                (packed ? ", 'X-Korvanta-Accept-Encoding': 'gzip'" : "") + "}";
    // The page reads until it has 64 Ki characters, signals the worker, then reads to the end. The
    // text decoder is a stream as well, so a letter such as ü split between two chunks is joined
    // correctly. A second fetch without the pieces header supplies the whole answer to compare
    // with. The expected line reads: status 200, sent in pieces, both texts equal, 300 items.
    EXPECT_EQ(page("const r = await fetch('/ipc/pieced', {method: 'POST', headers: " + headers + ", body: '{}'});"
                   " const body = r.headers.get('X-Korvanta-Content-Encoding') === 'gzip'"
                   "   ? r.body.pipeThrough(new DecompressionStream('gzip')) : r.body;"
                   " const reader = body.pipeThrough(new TextDecoderStream()).getReader();"
                   " let text = '';"
                   " while (text.length < 64 * 1024) { const step = await reader.read(); if (step.done) break; text += step.value; }"
                   " await fetch('/ipc/first_piece_read', {method: 'POST', body: '{}'});"
                   " for (;;) { const step = await reader.read(); if (step.done) break; text += step.value; }"
                   " const whole = await (await fetch('/ipc/pieced', {method: 'POST', body: '{}'})).text();"
                   " return [r.status, r.headers.get('X-Korvanta-Pieces'), text === whole, JSON.parse(text).length].join(' ');"),
              "200 yes true 300")
        << (packed ? "packed" : "as it is");
    EXPECT_TRUE(held_until_read) << "the first piece came only with the rest";
  }

  // Set beforehand so that the failing worker runs through without waiting for a signal this page
  // never sends.
  first_piece_read = true;
  // The page sees 200 because the head left with the first pieces. It can tell the failure only by
  // the text: it starts with the first item but lacks the closing bracket, so parsing throws.
  EXPECT_EQ(page("const r = await fetch('/ipc/pieced_failing', {method: 'POST', headers: {'Content-Type': 'application/json',"
                 " 'X-Korvanta-Accept-Pieces': 'yes', 'X-Korvanta-Accept-Encoding': 'gzip'}, body: '{}'});"
                 " const text = await new Response(r.body.pipeThrough(new DecompressionStream('gzip'))).text();"
                 " let parsed = 'parsed'; try { JSON.parse(text); } catch { parsed = 'cut short'; }"
                 " return [r.status, text.startsWith('[{\"n\":0,'), text.endsWith('}'), parsed].join(' ');"),
            "200 true true cut short");
}

TEST_F(ShellWindow, ABodyPastTheBoundIsRefusedBeforeItReachesTheCommands) {
  const std::string bound = std::to_string(assets::max_request_bytes);
  // `size` is a JavaScript expression, so the page itself works out 16777216 + 1 and builds the
  // body.
  const auto send = [&](const std::string& size) {
    return "(await fetch('/ipc/app_status', {method: 'POST', headers: {'Content-Type': 'application/json'}, body: ' '.repeat(" +
           size + ")}))";
  };
  // A body of exactly the bound passes, and one byte more is refused.
  EXPECT_EQ(page("const kept = " + send(bound) + "; const refused = " + send(bound + " + 1") +
                 "; return kept.status + ' ' + refused.status + ' ' + refused.headers.get('Content-Type') + ' ' +"
                 " await refused.text()"),
            "200 400 application/json \"request refused: larger than 16777216 bytes\"");
  // Two requests were sent but one call arrived, so the refusal came before the command layer.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].body.size(), assets::max_request_bytes);
}

TEST_F(ShellWindow, OnlyPostOfAWellFormedNameReachesTheCommands) {
  // `fetch` sends GET by default, which the command path answers with 405 even for a valid name.
  EXPECT_EQ(page("const r = await fetch('/ipc/app_status'); return String(r.status)"), "405");
  // Capitals and a hyphen do not make a well-formed name, and neither does the empty name in the
  // next check.
  EXPECT_EQ(post("/ipc/App-Status", "'{}'").substr(0, 3), "404");
  EXPECT_EQ(post("/ipc/", "'{}'").substr(0, 3), "404");
  EXPECT_TRUE(calls.empty());
}

TEST_F(ShellWindow, PolicyRefusesInlineScriptsAndForeignConnectionsButNotInlineStyles) {
  EXPECT_EQ(page("const s = document.createElement('script'); s.textContent = 'window.__ran = true';"
                 "document.head.appendChild(s); return String(window.__ran === true)"),
            "false");
  EXPECT_EQ(page("const d = document.createElement('div'); d.setAttribute('style', 'width: 7px');"
                 "document.body.appendChild(d); return getComputedStyle(d).width"),
            "7px");
  EXPECT_EQ(page("try { await fetch('http://127.0.0.1:9/'); return 'allowed' } catch (e) { return 'refused' }"),
            "refused");
  // Even a new window on the page's own origin is denied, which `window.open` reports as null.
  EXPECT_EQ(page("return String(window.open('korvanta://localhost/') === null)"), "true");
}

TEST_F(ShellWindow, EveryRouteOfThePageIsTheEntryDocument) {
  // The fixture table holds only /index.html, so this path has no asset of its own and gets the
  // entry document with its policy header. The final "true" is the result of `startsWith`, joined
  // to the text.
  EXPECT_EQ(page("const r = await fetch('/kunden'); return r.status + ' ' + r.headers.get('Content-Type') + ' ' +"
                 "(r.headers.get('Content-Security-Policy') || '').startsWith(\"default-src 'self'\")"),
            "200 text/html true");
}

TEST_F(ShellWindow, EventsReachThePageAsDomEventsFromAnyThread) {
  // The listener takes the event's name with the korvanta: prefix, while `emit` is given the name
  // without it.
  page("window.seen = []; window.addEventListener('korvanta:update-progress', e => window.seen.push(e.detail));"
       "return ''");
  // Joined at once, so this event is emitted before the next one and the order in `seen` is fixed.
  std::thread([this] { window->emit("update-progress", R"({"phase":"download","downloaded":5,"total":null})"); }).join();
  // The payload is data: quotes in it never end up as script.
  window->emit("update-progress", R"({"phase":"'); window.broken = true; ('"})");
  // Nobody listens for this name, so it must not turn up in `seen`.
  window->emit("something-else", "{}");
  // Events reach the page only while the main loop runs, so the script polls for them, at most 200
  // times 10 ms or about two seconds.
  EXPECT_EQ(page("for (let i = 0; i < 200 && window.seen.length < 2; ++i) await new Promise(r => setTimeout(r, 10));"
                 "return JSON.stringify(window.seen) + ' ' + String(window.broken === true)"),
            R"([{"phase":"download","downloaded":5,"total":null},{"phase":"'); window.broken = true; ('"}] false)");
}

TEST(ExtensionPattern, FiltersMatchTheExtensionRegardlessOfCase) {
  // Each letter becomes a pair of both cases, while a digit stays as it is: MP4 gives [mM][pP]4.
  EXPECT_EQ(extension_pattern("jpg"), "*.[jJ][pP][gG]");
  EXPECT_EQ(extension_pattern("MP4"), "*.[mM][pP]4");
  GtkFileFilter* filter = gtk_file_filter_new();
  // A new filter has a floating reference; sinking it makes it the test's own, to be released at
  // the end.
  g_object_ref_sink(filter);
  gtk_file_filter_add_pattern(filter, extension_pattern("jpg").c_str());
  // The last name fails because the pattern requires a dot before the extension.
  const std::pair<const char*, bool> names[] = {
      {"IMG_0001.JPG", true}, {"logo.jpg", true}, {"logo.Jpg", true}, {"logo.jpeg", false}, {"jpg", false}};
  for (const auto& [name, matches] : names) {
    GtkFileFilterInfo info{};
    // Tells the filter which fields of `info` are filled in; a pattern is matched against the
    // display name.
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = name;
    EXPECT_EQ(gtk_file_filter_filter(filter, &info) == TRUE, matches) << name;
  }
  g_object_unref(filter);
}

TEST(AppUri, OnlyTheOwnOriginIsInside) {
  EXPECT_TRUE(is_app_uri("korvanta://localhost/"));
  EXPECT_TRUE(is_app_uri("korvanta://localhost/#/kunden"));
  // The bare origin without its final slash still counts as inside.
  EXPECT_TRUE(is_app_uri("korvanta://localhost"));
  // Comparing only the beginning would let this through; the host has to end right after
  // localhost.
  EXPECT_FALSE(is_app_uri("korvanta://localhost.evil/"));
  EXPECT_FALSE(is_app_uri("korvanta://other/"));
  EXPECT_FALSE(is_app_uri("https://example.com/"));
  EXPECT_FALSE(is_app_uri("file:///home/user/photo.jpg"));  // a file dropped onto the view
}

}  // namespace
}  // namespace korvanta::desktop::shell
