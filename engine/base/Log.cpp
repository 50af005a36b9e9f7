/*
 * Formats log text and hands each line to the current sink, or to stderr when none is set. Both
 * log and logBug end in logLine, which copies the sink under the global lock and calls it after
 * letting go. A LogCapture swaps its own sink in and puts the former state back when it dies, so
 * captures must end in the reverse order of their creation.
 */
#include "engine/base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex gLogMutex;
LogSink gSink;
std::atomic<bool> gDiscard{false};

LogSink& sinkRef() { return gSink; }
}  // namespace

void logLine(const std::string& line) {
    if (gDiscard.load(std::memory_order_relaxed)) return;
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(gLogMutex);
        sink = sinkRef();
    }
    // Called without the global lock, which is not recursive, so a sink may itself log or replace
    // the sink without a deadlock.
    if (sink) {
        sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void log(const char* format, ...) {
    if (gDiscard.load(std::memory_order_relaxed)) return;
    va_list ap;
    va_start(ap, format);
    va_list copy;
    // The measuring pass uses up its argument list, so the writing pass needs a second one.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // The extra byte is for the terminating zero: a text of 5 characters gets 6 bytes, then is
        // cut back to 5. An empty or failed format still logs an empty line.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&out[0], out.size(), format, ap);
        out.resize(static_cast<size_t>(n));
    }
    va_end(ap);
    logLine(out);
}

void logBug(const char* what) { logLine(std::string("engine: bug: ") + what); }

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    sinkRef() = std::move(sink);
    gDiscard = false;
}

void discardLog() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gDiscard = true;
}

bool logEnabled() { return !gDiscard.load(std::memory_order_relaxed); }

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    previous_ = sinkRef();
    // Discarding is switched off for the capture's lifetime, and the old setting is kept for the
    // destructor.
    previousDiscard_ = gDiscard.exchange(false);
    sinkRef() = [this](const std::string& line) {
        std::lock_guard<std::mutex> l(mutex_);
        lines_.push_back(line);
    };
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    sinkRef() = previous_;
    gDiscard = previousDiscard_;
}

bool LogCapture::contains(const std::string& fragment) const { return count(fragment) > 0; }

// Counts matching lines, not matches: a line that holds the fragment twice adds one.
size_t LogCapture::count(const std::string& fragment) const {
    std::lock_guard<std::mutex> l(mutex_);
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

std::string LogCapture::joined() const {
    std::lock_guard<std::mutex> l(mutex_);
    std::string s;
    for (const auto& l : lines_) {
        s += l;
        s += '\n';
    }
    return s;
}

}  // namespace engine
