// The built harness sending real messages: the password kept in the real Secret Service
// (--secret-service, under tests/with_secret_service.sh of the secret store) from one harness
// process to the next, and the SMTP server's certificate trusted only through --smtp-ca-file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/base64.hpp"
#include "base/identifier.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "desktop/mail/tests/mail_peers.hpp"

namespace korvanta::desktop::mail {
namespace {

using harness::testing::line_value;
using harness::testing::run_harness;
using harness::testing::TempFolder;

// Joins the raw bytes of the regular files at any depth below the folder into one string, so that
// a single search covers them. The order of the directory entries is unspecified, so the result
// suits a search and not a comparison.
std::string contents_of(const std::filesystem::path& folder) {
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    all += text.str();
  }
  return all;
}

// Sends the same command in three runs over one data folder: with the Secret Service and the CA
// file, without the CA file, and without either. Since the request does not change, a different
// answer comes from the options of the run.
TEST(HarnessMail, SendsWithThePasswordFromTheSecretServiceAndTrustsOnlyTheGivenCa) {
  if (std::getenv("KORVANTA_SECRET_SERVICE") == nullptr) {
    GTEST_SKIP() << "no private Secret Service (run through tests/with_secret_service.sh)";
  }
  testing::TestCertificates certificates;
  // The peer's TLS mode has to match the "security":"tls" saved below; the other test pairs
  // StartTls with "start_tls".
  testing::SmtpPeer peer(testing::PeerTls::Implicit, "PLAIN LOGIN", certificates);
  peer.wait_until_ready();
  TempFolder folder;
  const std::vector<std::string> secret_service = {"--secret-service"};
  // Differs from the list above by the CA file alone, so the refused connection further down can
  // be laid to the certificate.
  const std::vector<std::string> trusting = {"--secret-service", "--smtp-ca-file", certificates.ca_file().string()};
  const std::string send = R"({"command":"send_test_email","args":{"to":"kundin@example.de"}})";

  // In the fmt text a doubled brace stands for one literal brace, so just the id, the port and the
  // password are filled in. The place for the password has no quotes around it because
  // json_string_text brings them along with the escapes.
  auto saved = run_harness(
      folder.path(),
      {R"({"command":"initialize_workspace","args":{"input":["Dellen-Doktor","PC","Ina"]}})",
       fmt::format(R"({{"command":"update_email_settings","args":{{"opId":"{}","expectedVersion":null,)"
                   R"("settings":{{"host":"localhost","port":{},"security":"tls","username":"werkstatt",)"
                   R"("from_address":"werkstatt@dellen-doktor.de"}},"password":{}}}}})",
                   uuid_string(new_id()), peer.port(), json_string_text(testing::peer_password)),
       R"({"command":"get_email_setup"})"},
      secret_service);
  // An assertion and not an expectation, because the lines below index into the answers.
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[1], R"({"ok":1})");
  EXPECT_EQ(line_value(saved[2])["ok"]["password_set"], true);

  // A new process: the password comes from the Secret Service, the certificate from the CA file.
  EXPECT_EQ(run_harness(folder.path(), {send}, trusting), std::vector<std::string>{R"({"ok":null})"});
  const auto accepted = peer.accepted();
  ASSERT_EQ(accepted.size(), 1u);
  // The peer reports the password it was given at login, so this compares the text after its way
  // through the JSON request, the Secret Service and libcurl.
  EXPECT_EQ(accepted[0].envelope["password"], testing::peer_password);
  EXPECT_EQ(accepted[0].envelope["rcpt_tos"], Json::parse(R"(["kundin@example.de"])"));

  // Without the CA file the system's roots do not know the server.
  const Json untrusted = line_value(run_harness(folder.path(), {send}, secret_service).at(0));
  EXPECT_EQ(untrusted["error"]["code"], "smtp_connection_failed");
  // This is the TLS library's own wording, handed on by libcurl and the classification as the
  // client's description. A TLS library that words it differently would need another text here.
  EXPECT_EQ(untrusted["error"]["message"], "SSL certificate problem: unable to get local issuer certificate");
  // Without --secret-service the secrets are the harness's own, in memory: none yet.
  const Json in_memory = line_value(run_harness(folder.path(), {send}).at(0));
  // This run has no CA file either, so a connection attempt would have ended in
  // smtp_connection_failed. The other code shows that a missing password stops the command before
  // that.
  EXPECT_EQ(in_memory["error"]["code"], "email_password_missing");

  // The password is in none of the data folder's files: not in the database, not in the log.
  EXPECT_EQ(contents_of(folder.path() / "data").find(testing::peer_password), std::string::npos);
}

// The one answer of one harness run over `requests`, the password kept in the Secret Service and
// the peer trusted through the CA file.
std::vector<Json> answers_of(const std::filesystem::path& folder, const std::vector<std::string>& requests,
                             const testing::TestCertificates& certificates) {
  std::vector<Json> answers;
  // Requests given in one call share a harness process, while a second call starts another one
  // over the same folder. What a later call knows therefore comes from what the earlier one
  // stored.
  for (const auto& line : run_harness(folder, requests,
                                      {"--secret-service", "--smtp-ca-file", certificates.ca_file().string()})) {
    answers.push_back(line_value(line));
  }
  return answers;
}

// Leaves quoting and escaping to the JSON library, so names with umlauts or a password with quotes
// need no care at the call.
std::string command(std::string_view name, const Json& args) {
  return to_compact_text(Json{{"command", name}, {"args", args}});
}

// A job's uploaded document mailed as the proposal has it, over STARTTLS: what the server
// received, the log of the job, and a retry under the same operation id that sends nothing.
TEST(HarnessMail, PreparesSendsAndListsADocumentMail) {
  if (std::getenv("KORVANTA_SECRET_SERVICE") == nullptr) {
    GTEST_SKIP() << "no private Secret Service (run through tests/with_secret_service.sh)";
  }
  testing::TestCertificates certificates;
  // Covers the upgrade of a plain connection, where the test above has TLS from the first byte.
  testing::SmtpPeer peer(testing::PeerTls::StartTls, "PLAIN LOGIN", certificates);
  peer.wait_until_ready();
  TempFolder folder;
  // The exact bytes matter: the last check compares them with the attachment that the server
  // received.
  const std::string pdf = "%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n";
  // The "ü" and the blank are deliberate test data: the name has to come back unchanged in the
  // proposal, in the log and in the received message, where a name outside ASCII needs the
  // extended parameter form.
  const auto upload = folder.path() / "Schadenbild Tür.pdf";
  std::ofstream(upload, std::ios::binary) << pdf;
  // Gives a new operation id on each call. The send request below is built once and used twice,
  // which is how its retry comes to carry the same id.
  auto id = [] { return uuid_string(new_id()); };

  // Two values set here return later: the customer's address as the recipient in the proposal, and
  // bcc_self as the blind copy in the log and in the envelope.
  auto set_up = answers_of(
      folder.path(),
      {R"({"command":"initialize_workspace","args":{"input":["Dellen-Doktor","PC","Ina"]}})",
       command("update_email_settings",
               Json{{"opId", id()},
                    {"expectedVersion", nullptr},
                    {"settings",
                     {{"host", "localhost"},
                      {"port", peer.port()},
                      {"security", "start_tls"},
                      {"username", "werkstatt"},
                      {"from_address", "werkstatt@dellen-doktor.de"},
                      {"from_name", "Dellen-Doktor"},
                      {"bcc_self", true}}},
                    {"password", testing::peer_password}}),
       command("create_customer", Json{{"opId", id()},
                                       {"data",
                                        {{"kind", "individual"},
                                         {"first_name", "Jürgen"},
                                         {"last_name", "Berg"},
                                         {"email", "juergen.berg@example.de"},
                                         {"country_code", "DE"}}}})},
      certificates);
  ASSERT_EQ(set_up.size(), 3u);
  // The extra parentheses keep the preprocessor from splitting the braced value at its commas,
  // here and in the comparisons below.
  ASSERT_EQ(set_up[1], (Json{{"ok", 1}}));
  const std::string customer = set_up[2]["ok"]["id"];
  // The steps from here on take a run each, because a request needs an id from an earlier answer:
  // the customer for the vehicle, both for the job, the job for the document.
  const std::string vehicle = answers_of(folder.path(),
                                         {command("create_vehicle", Json{{"opId", id()},
                                                                         {"data",
                                                                          {{"customer_id", customer},
                                                                           {"make", "VW"},
                                                                           {"model", "Golf"},
                                                                           {"registration_number", "M-AB 1"}}}})},
                                         certificates)
                                  .at(0)["ok"]["id"];
  const Json job = answers_of(folder.path(),
                              {command("create_job", Json{{"opId", id()},
                                                          {"data", {{"customer_id", customer}, {"vehicle_id", vehicle}}}})},
                              certificates)
                       .at(0)["ok"];
  const std::string job_id = job["id"];
  const std::string job_number = job["job_number"];
  // The upload command names just the job; the path comes from the "dialog" line before it. That
  // line has an answer of its own, so the document is found at index 1.
  const auto uploaded = answers_of(folder.path(),
                                   {to_compact_text(Json{{"dialog", upload.string()}}),
                                    command("upload_case_document", Json{{"jobId", job_id}})},
                                   certificates);
  const std::string document = uploaded.at(1)["ok"]["id"];

  const Json proposal =
      answers_of(folder.path(), {command("prepare_email", Json{{"documentId", document}})}, certificates).at(0)["ok"];
  // Compares the whole object, so an added or missing field fails as well. The title is the file
  // name without its extension, and other_documents is empty because the job has this one
  // document.
  EXPECT_EQ(proposal, (Json{{"job_id", job_id},
                            {"to", {"juergen.berg@example.de"}},
                            {"subject", "Datei " + job_number + " \u2013 Dellen-Doktor"},
                            {"body", "Guten Tag Jürgen Berg,\n\nanbei erhalten Sie das Dokument " + job_number +
                                         " zu Ihrem Fahrzeug VW Golf M-AB 1.\n\nMit freundlichen Grüßen\nDellen-Doktor"},
                            {"attachment",
                             {{"id", document}, {"file_name", "Schadenbild Tür.pdf"}, {"title", "Schadenbild Tür"}}},
                            {"other_documents", Json::array()}}));

  // Recipient, subject and body are taken from the proposal unchanged, so the message checked at
  // the end is the one that was proposed.
  const std::string send = command("send_email", Json{{"opId", id()},
                                                      {"input",
                                                       {{"job_id", proposal["job_id"]},
                                                        {"document_ids", {document}},
                                                        {"to", proposal["to"]},
                                                        {"cc", Json::array()},
                                                        {"subject", proposal["subject"]},
                                                        {"body", proposal["body"]}}}});
  // The list is asked for between the two sends, so it cannot show a second entry. That the retry
  // sends nothing is shown by the count of messages accepted by the peer.
  const auto sent = answers_of(
      folder.path(), {send, command("list_sent_emails", Json{{"jobId", job_id}}), send}, certificates);
  ASSERT_EQ(sent.size(), 3u);
  const Json entry = sent[0]["ok"];
  EXPECT_EQ(entry["job_id"], job_id);
  EXPECT_EQ(entry["data"]["to"], proposal["to"]);
  // The request has no blind copy; this one stems from bcc_self in the settings.
  EXPECT_EQ(entry["data"]["bcc"], Json::array({"werkstatt@dellen-doktor.de"}));
  // The extra pair of braces makes one object with two fields inside the array; without it the two
  // pairs would be read as elements of their own.
  EXPECT_EQ(entry["data"]["attachments"], Json::array({{{"document_id", document}, {"file_name", "Schadenbild Tür.pdf"}}}));
  EXPECT_EQ(sent[1]["ok"], Json::array({entry}));
  // The retry has to give the stored answer, message id included; a message built anew would carry
  // another id.
  EXPECT_EQ(sent[2], sent[0]);

  // One message reached the server, to the customer and the sender's blind copy.
  const auto accepted = peer.accepted();
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(accepted[0].envelope["rcpt_tos"], Json::parse(R"(["juergen.berg@example.de","werkstatt@dellen-doktor.de"])"));
  const Json read = testing::read_with_python(accepted[0].content);
  EXPECT_EQ(read["defects"], Json::array());
  Json headers = Json::object();
  // Turns the list of name and value pairs into an object for lookup by name. A name that occurs
  // twice would keep its last value.
  for (const auto& header : read["headers"]) headers[header[0].get<std::string>()] = header[1];
  EXPECT_EQ(headers["Subject"], proposal["subject"]);
  EXPECT_EQ(headers["Message-ID"], entry["data"]["message_id"]);
  // The blind copy stands in the envelope above and must not show in the message that the customer
  // reads.
  EXPECT_FALSE(headers.contains("Bcc"));
  ASSERT_EQ(read["parts"].size(), 2u);
  // The text part comes back with CRLF breaks while the proposal has LF, so the breaks are brought
  // to one form first.
  EXPECT_EQ(std::regex_replace(read["parts"][0]["text"].get<std::string>(), std::regex("\r\n"), "\n"), proposal["body"]);
  EXPECT_EQ(read["parts"][1]["filename"], "Schadenbild Tür.pdf");
  EXPECT_EQ(read["parts"][1]["content_type"], "application/pdf");
  // The reader hands attachment data over as base64, so the original bytes are encoded for the
  // comparison.
  EXPECT_EQ(read["parts"][1]["data"], encode_base64(pdf));
}

}  // namespace
}  // namespace korvanta::desktop::mail
