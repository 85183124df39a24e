// A service whose command makes a file, keeps it in the file store and records it (a generated
// document, an upload, a reminder letter). The command layer runs it on its file-then-write frame,
// which holds the store throughout and makes the file between the service's two steps:
//
//   prepare(store::Store&, const store::OperationContext&) const
//       -> Result<Prepared<Answer, Plan>> or ServiceResult<...>: the reads and rules before the file,
//          outside every write transaction; an Answer ends the run without a file
//   record(store::Transaction&, const store::OperationContext&, const Plan&, const store::DocumentFile&) const
//       -> Result<Answer>: the write, inside the frame's write transaction
//   static constexpr bool takes_back_file = true;  (optional) a file the recording refused is
//       removed again when this run added it to the file store; without it the file stays. A
//       COMMIT of unknown outcome is no refusal: the row may be stored, and its file stays
//       (store/store.hpp)
//
// The file is made by the command (a renderer lives above core) from the plan alone.
#pragma once

#include <variant>

namespace korvanta::core {

// The command's answer when there is nothing to make (a replay, a file made before), else the
// plan the file is made from.
template <class Answer, class Plan>
using Prepared = std::variant<Answer, Plan>;

}  // namespace korvanta::core
