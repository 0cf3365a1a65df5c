#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

// A web server on 127.0.0.1 that the test runs, for files that point at it: it logs every
// connection and the request that comes on it, and answers each with an empty 404. A program
// that reaches no network leaves its log empty.
namespace heightconv::cli_testing {

class LoopbackServer {
  public:
    LoopbackServer();  // listening on a free port once constructed
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // "http://127.0.0.1:PORT", or "" when no socket could be opened.
    const std::string& Url() const { return url_; }
    // Every connection so far, one line each ("connection: <request line>").
    std::string Log() const;

  private:
    void Serve();

    int listener_ = -1;
    std::string url_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::string log_;
    std::thread thread_;
};

}  // namespace heightconv::cli_testing
