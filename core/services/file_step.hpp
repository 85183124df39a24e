// A service whose command makes a file, keeps it in the file store and records it (a generated
// document, an upload, a reminder letter). The command layer runs it on its file-then-write frame,
// which holds the store throughout and makes the file between the service's two steps, each a
// function of the service that the command's row names:
//
//   prepare_*(store::Store&, const store::OperationContext&, ...)
//       -> Result<Prepared<Answer, Plan>> or ServiceResult<...>: the reads and rules before the file,
//          outside every write transaction; an Answer ends the run without a file
//   a recording step (store::Transaction&, const store::OperationContext&, ..., plan, const store::DocumentFile&)
//       -> Result<Answer>: the write, inside the frame's write transaction
//
// A file the recording refused stays in the file store, unless the service says that its row asks
// the frame to take it back: then it is removed again when this run added it. A COMMIT of unknown
// outcome is no refusal: the row may be stored, and its file stays (store/store.hpp).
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
