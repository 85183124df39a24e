// Where the lower layers write what they cannot answer to a caller (a rollback that failed while a
// transaction was being dropped). The desktop points the sink at the program's log when that
// starts; until then, and in programs without a log, such a line is lost.
#pragma once

#include <string_view>

namespace korvanta {

using LogSink = void (*)(std::string_view level, std::string_view message);

// The last sink set wins; null stops the lines.
void set_log_sink(LogSink sink);
// Never fails, whatever the sink does with the line.
void log_line(std::string_view level, std::string_view message);

}  // namespace korvanta
