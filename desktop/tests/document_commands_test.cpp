// The issued-document commands through the real dispatcher table, on a database file of the test's
// own: every argument is read, in key order, before an identifier is parsed, and an identifier
// before the body runs; none of the refusals draws a number or writes a row.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "base/identifier.hpp"
#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

// Starts from a workspace without drafts or issued documents, so a well-formed id ends in
// not_found and the row counts at the end can be compared with zero.
class DocumentCommands : public CommandTest {
 protected:
  void SetUp() override {
    open_workspace();
  }
};

TEST_F(DocumentCommands, ArgumentsAreRefusedInKeyOrderBeforeTheBody) {
  // Both ids are fresh and belong to no row. They get a call past the parsing of identifiers, and
  // the command body then looks for something that does not exist.
  const std::string id = uuid_string(new_id());
  const std::string op = uuid_string(new_id());
  // Builds the refusal for an absent key; command and key each appear twice in it, once as fields
  // of the error and once in its message.
  const auto missing = [](std::string_view command, std::string_view key) {
    return bad_arg(key, command, fmt::format("command {} missing required key {}", command, key));
  };
  struct Case {
    std::string command;
    std::string args;
    std::string answer;
  };
  // Rows with several bad values show which one wins. With version at 2^63 and issueDate "x", the
  // version is reported because it is read first. With opId "o" and draftId "d", both are readable
  // strings, so the first identifier to be parsed, "o", is reported; once opId is a UUID, "d" is
  // next. A date can fail in three ways: 2026-02-30 is out of range, 5.3.2026 has the wrong
  // characters and 2026-03 ends too early. A from later than to is no error and gives an empty
  // list.
  const Case cases[] = {
      // issue_invoice: opId, draftId, version, issueDate, then the two ids.
      {"issue_invoice", R"({"draftId":"d","version":1,"issueDate":"2026-03-05"})", missing("issue_invoice", "opId")},
      {"issue_invoice", R"({"opId":"o","version":1,"issueDate":"x"})", missing("issue_invoice", "draftId")},
      {"issue_invoice", R"({"opId":"o","draftId":"d","version":9223372036854775808,"issueDate":"x"})",
       bad_arg("version", "issue_invoice", "invalid value: integer `9223372036854775808`, expected i64")},
      {"issue_invoice", R"({"opId":"o","draftId":"d","version":1})", missing("issue_invoice", "issueDate")},
      {"issue_invoice", R"({"opId":"o","draftId":"d","version":1,"issueDate":"2026-02-30"})",
       bad_arg("issueDate", "issue_invoice", "input is out of range")},
      {"issue_invoice", R"({"opId":"o","draftId":"d","version":1,"issueDate":"2026-03-05"})",
       error_of("validation", "invalid_id", "invalid id o")},
      {"issue_invoice", fmt::format(R"({{"opId":"{}","draftId":"d","version":1,"issueDate":"2026-03-05"}})", op),
       error_of("validation", "invalid_id", "invalid id d")},
      {"issue_invoice", fmt::format(R"({{"opId":"{}","draftId":"{}","version":1,"issueDate":"2026-03-05"}})", op, id),
       error_of("not_found", "invoice_draft", fmt::format("invoice_draft {} not found", id))},
      // cancel_invoice: opId, id, issueDate, reason; the reason is read even when it will be refused.
      {"cancel_invoice", R"({"opId":"o","id":"i","issueDate":"2026-03-05"})", missing("cancel_invoice", "reason")},
      {"cancel_invoice", R"({"opId":"o","id":"i","issueDate":"2026-03-05","reason":5})",
       bad_arg("reason", "cancel_invoice", "invalid type: integer `5`, expected a string")},
      {"cancel_invoice", R"({"opId":"o","id":"i","issueDate":"5.3.2026","reason":5})",
       bad_arg("issueDate", "cancel_invoice", "input contains invalid characters")},
      {"cancel_invoice", R"({"opId":"o","issueDate":"2026-03-05","reason":"r"})", missing("cancel_invoice", "id")},
      {"cancel_invoice", fmt::format(R"({{"opId":"{}","id":"i","issueDate":"2026-03-05","reason":"r"}})", op),
       error_of("validation", "invalid_id", "invalid id i")},
      {"cancel_invoice", fmt::format(R"({{"opId":"{}","id":"{}","issueDate":"2026-03-05","reason":"r"}})", op, id),
       error_of("not_found", "issued_document", fmt::format("issued_document {} not found", id))},
      // copy_document_to_draft: opId, id.
      {"copy_document_to_draft", R"({"id":"i"})", missing("copy_document_to_draft", "opId")},
      {"copy_document_to_draft", R"({"opId":"o"})", missing("copy_document_to_draft", "id")},
      {"copy_document_to_draft", R"({"opId":"o","id":"i"})", error_of("validation", "invalid_id", "invalid id o")},
      {"copy_document_to_draft", fmt::format(R"({{"opId":"{}","id":"{}"}})", op, id),
       error_of("not_found", "issued_document", fmt::format("issued_document {} not found", id))},
      // list_documents: from, to; both required, both full dates.
      {"list_documents", R"({"from":"2026-03-01"})", missing("list_documents", "to")},
      {"list_documents", R"({"from":"2026-03","to":"x"})", bad_arg("from", "list_documents", "premature end of input")},
      {"list_documents", R"({"from":"2026-03-01","to":null})",
       bad_arg("to", "list_documents", "invalid type: null, expected a formatted date string")},
      {"list_documents", R"({"from":"2026-03-31","to":"2026-03-01"})", "ok []"},
      // get_document: id.
      {"get_document", "{}", missing("get_document", "id")},
      {"get_document", R"({"id":7})", bad_arg("id", "get_document", "invalid type: integer `7`, expected a string")},
      {"get_document", R"({"id":"RE-2026-0001"})", error_of("validation", "invalid_id", "invalid id RE-2026-0001")},
      {"get_document", fmt::format(R"({{"id":"{}"}})", id), error_of("not_found", "issued_document", "issued_document not found")},
  };
  // The rows share one database, which works because none of them changes it; a row that succeeded
  // in writing would upset the counts below.
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.args), c.answer) << c.command << " " << c.args;
  // Several rows carry a valid opId and reach the body before they fail. Zero here means that a
  // failed call does not use up its operation id.
  EXPECT_EQ(count("applied_operation"), 0);
  // A number drawn for a refused invoice would leave a gap in the series, so not even the sequence
  // row may exist.
  EXPECT_EQ(count("number_sequence"), 0);
  EXPECT_EQ(count("issued_document"), 0);
  EXPECT_EQ(count("invoice_draft"), 0);
}

}  // namespace
}  // namespace korvanta::desktop
