// A migrated in-memory database with one organization, its device and its local owner: enough
// for the change frame and the service helpers, which need the tables and the referenced rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "store/store.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::testing {

class FrameDatabase {
 public:
  FrameDatabase();

  store::Store& store() { return store_; }
  const store::OperationContext& context() const { return context_; }

  // Another organization with its own device and actor in the same database.
  store::OperationContext add_organization(std::string_view name);

  std::int64_t count(std::string_view table);
  // The rows the operation frame writes for an action: its applied operation, audit entries and
  // outbox events.
  std::int64_t frame_rows();
  std::int64_t scalar(std::string_view sql);
  std::string text(std::string_view sql);
  // The rows of a query, each as an object of its columns (INTEGER as numbers, TEXT as strings,
  // NULL as null).
  Json rows(std::string_view sql);
  void exec(std::string_view sql);

 private:
  store::Store store_;
  store::OperationContext context_;
};

}  // namespace korvanta::core::testing
