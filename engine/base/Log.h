// The engine's log. Every line goes to one sink: stderr by default (the desktop
// host), a capture buffer in tests.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

using LogSink = std::function<void(const std::string& line)>;

// printf-style; the line is written without a trailing newline to the sink.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the text as one line, unformatted.
void logLine(const std::string& line);
// A programming error that should not happen: logged, never fatal.
void logBug(const char* what);

// Replaces the sink; an empty function restores stderr.
void setLogSink(LogSink sink);
// Drops every line, unformatted, until the next setLogSink (benchmarks and
// fuzzing, where nobody reads the log and formatting it would only cost).
void discardLog();
// False while the log is discarded: a caller may skip building a text that
// would only be logged.
bool logEnabled();

// Collects log lines while it lives (tests), also while the log is discarded.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& fragment) const;
    size_t count(const std::string& fragment) const;
    void clear() { lines_.clear(); }
    std::string joined() const;

private:
    std::vector<std::string> lines_;
    mutable std::mutex mutex_;
    LogSink previous_;
    bool previousDiscard_ = false;
};

}  // namespace engine
