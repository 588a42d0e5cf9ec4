// Which host functions the stand-in leaves out or fails, and when.
#pragma once

#include <map>
#include <set>
#include <string>

namespace standin {

class Faults {
  public:
    void Without(const std::string& function) { absent_.insert(function); }
    bool Absent(const std::string& function) const { return absent_.count(function) != 0; }

    // Fails every call of the function from the nth on (from 1).
    void FailFrom(const std::string& function, int nth) { failingFrom_[function] = nth; }
    // Fails only the nth call of the function (from 1), so a later call can
    // fail after an earlier one succeeded: the second of two saves, say.
    void FailCall(const std::string& function, int nth) { failingCalls_[function].insert(nth); }

    // Counts one call of the function; true when this call is to fail.
    bool Failing(const std::string& function);

  private:
    std::set<std::string> absent_;
    std::map<std::string, int> failingFrom_;
    std::map<std::string, std::set<int>> failingCalls_;
    std::map<std::string, int> callCounts_;
};

} // namespace standin
