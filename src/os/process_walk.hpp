#pragma once

#include <functional>
#include <string>

namespace vemra::os {

// Walks a fresh list of every process of the machine, calling `visit` with each
// executable file name until it returns true; returns whether it did. A list
// that cannot be taken is an empty one.
bool for_each_process_name(const std::function<bool(const std::string& image)>& visit);

}  // namespace vemra::os
