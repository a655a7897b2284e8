#pragma once

#include <cstdint>
#include <string>

namespace vemra::desktop {

// A service that keeps state per page learns when a page (re)loads in a window.
class PageObserver {
 public:
  virtual ~PageObserver() = default;
  virtual void page_started(const std::string& window_label) = 0;
};

// A service that hands the page resource ids (open store files) closes them
// when the page asks the resources group to.
class ResourceOwner {
 public:
  virtual ~ResourceOwner() = default;
  // True when the id was this owner's.
  virtual bool close_resource(std::uint64_t rid) = 0;
};

// A fresh resource id, unique in the process.
std::uint64_t allocate_resource_id();

}  // namespace vemra::desktop
