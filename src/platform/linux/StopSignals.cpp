#include "platform/StopSignals.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace orv::StopRequest {

namespace {

volatile std::sig_atomic_t noted = 0;

void note(int sig) { noted = sig; }

}  // namespace

void catchSignals() {
    noted = 0;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, note);
}

int signal() { return noted; }

void endBySignal(int sig) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    std::_Exit(128 + sig);  // not reached unless the signal is ignored
}

}  // namespace orv::StopRequest
