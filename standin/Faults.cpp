/*
 * Counts each call before judging it, so the first is number 1 and both fault rules share one
 * count.
 */
#include "standin/Faults.h"

namespace standin {

bool Faults::Failing(const std::string& function) {
    const int nth = ++callCounts_[function];
    const auto from = failingFrom_.find(function);
    const auto nthCalls = failingCalls_.find(function);
    return (from != failingFrom_.end() && nth >= from->second) ||
           (nthCalls != failingCalls_.end() && nthCalls->second.count(nth) != 0);
}

} // namespace standin
